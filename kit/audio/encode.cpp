// Ogg Vorbis writing through FFmpeg (libvorbis, else FFmpeg's own Vorbis encoder).
#include "kit/audio/encode.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
}

#include <algorithm>

namespace kit::audio {
namespace {

// Encodes a block of interleaved float samples into an Ogg file in one call. WriteOggVorbis sets
// up the container, stream and encoder, opens the file, writes the header, then sends fixed-size
// frames and finally a null frame and the trailer. Drain runs after each send and moves finished
// packets from the encoder to the file. The struct owns the FFmpeg objects, so a return at any
// step releases whatever had been made by then.
struct Encoding {
    AVFormatContext* format = nullptr;
    AVCodecContext* codec = nullptr;
    AVFrame* frame = nullptr;
    AVPacket* packet = nullptr;
    AVStream* stream = nullptr;
    bool opened = false;
    // Runs on failed starts too: the FFmpeg free functions accept null pointers, and the I/O
    // handle is closed only if avio_open succeeded. The handle has to be closed before the format
    // context that holds it is freed.
    ~Encoding() {
        av_frame_free(&frame);
        av_packet_free(&packet);
        avcodec_free_context(&codec);
        if (format) {
            if (opened) {
                avio_closep(&format->pb);
            }
            avformat_free_context(format);
        }
    }
    // Takes packets until the encoder has none ready. EAGAIN means it wants more input and EOF
    // that it is fully flushed, so both count as success.
    bool Drain() {
        for (;;) {
            int result = avcodec_receive_packet(codec, packet);
            if (result == AVERROR(EAGAIN) || result == AVERROR_EOF) {
                return true;
            }
            if (result < 0) {
                return false;
            }
            // Writing the header may change the stream's time base, so the packet's times are
            // converted from the encoder's units to the stream's.
            av_packet_rescale_ts(packet, codec->time_base, stream->time_base);
            packet->stream_index = stream->index;
            if (av_interleaved_write_frame(format, packet) < 0) {
                return false;
            }
        }
    }
};

bool Fail(std::string* error, const std::string& text) {
    if (error) {
        *error = text;
    }
    return false;
}

} // namespace

bool WriteOggVorbis(const std::string& path, const std::vector<float>& samples, int sampleRate, int channels,
                    std::string* error) {
    if (channels < 1 || channels > 2 || sampleRate <= 0) {
        return Fail(error, "bad sound layout");
    }
    Encoding e;
    const AVCodec* encoder = avcodec_find_encoder_by_name("libvorbis");
    bool experimental = false;
    if (!encoder) {
        encoder = avcodec_find_encoder(AV_CODEC_ID_VORBIS);
        experimental = true;
    }
    if (!encoder) {
        return Fail(error, "no Vorbis encoder");
    }
    if (avformat_alloc_output_context2(&e.format, nullptr, "ogg", path.c_str()) < 0 || !e.format) {
        return Fail(error, "no Ogg writer");
    }
    e.stream = avformat_new_stream(e.format, nullptr);
    e.codec = avcodec_alloc_context3(encoder);
    if (!e.stream || !e.codec) {
        return Fail(error, "out of memory");
    }
    e.codec->sample_fmt = encoder->sample_fmts ? encoder->sample_fmts[0] : AV_SAMPLE_FMT_FLTP;
    e.codec->sample_rate = sampleRate;
    av_channel_layout_default(&e.codec->ch_layout, channels);
    // The rate grows with the channels: 64000 for mono, 128000 for stereo.
    e.codec->bit_rate = 64000 * channels;
    // One tick is one sample frame, which lets a frame's pts be its plain sample position.
    e.codec->time_base = AVRational{1, sampleRate};
    if (experimental) {
        e.codec->strict_std_compliance = FF_COMPLIANCE_EXPERIMENTAL;
    }
    // Such a container stores the codec headers itself, and the encoder must know this before it
    // is opened.
    if (e.format->oformat->flags & AVFMT_GLOBALHEADER) {
        e.codec->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    }
    if (avcodec_open2(e.codec, encoder, nullptr) < 0 ||
        avcodec_parameters_from_context(e.stream->codecpar, e.codec) < 0) {
        return Fail(error, "cannot start the Vorbis encoder");
    }
    e.stream->time_base = e.codec->time_base;
    if (avio_open(&e.format->pb, path.c_str(), AVIO_FLAG_WRITE) < 0) {
        return Fail(error, "cannot write " + path);
    }
    // Set only after avio_open succeeds, since the destructor closes the file on this flag.
    e.opened = true;
    if (avformat_write_header(e.format, nullptr) < 0) {
        return Fail(error, "cannot write the Ogg header");
    }
    e.frame = av_frame_alloc();
    e.packet = av_packet_alloc();
    // The encoder sets frame_size while opening, so it is read only now.
    int frameSize = e.codec->frame_size > 0 ? e.codec->frame_size : 1024;
    e.frame->format = e.codec->sample_fmt;
    e.frame->sample_rate = sampleRate;
    e.frame->nb_samples = frameSize;
    av_channel_layout_copy(&e.frame->ch_layout, &e.codec->ch_layout);
    if (av_frame_get_buffer(e.frame, 0) < 0) {
        return Fail(error, "out of memory");
    }
    bool planar = av_sample_fmt_is_planar(e.codec->sample_fmt);
    // Rounds down to whole frames: 5 samples in stereo make 2 frames, and the odd sample is left
    // out.
    size_t totalFrames = samples.size() / size_t(channels);
    for (size_t at = 0; at < totalFrames; at += size_t(frameSize)) {
        // The encoder may still hold a reference to the buffer sent last time, so the frame gets a
        // private one before it is overwritten.
        if (av_frame_make_writable(e.frame) < 0) {
            return Fail(error, "out of memory");
        }
        // The last frame may be short: 2500 frames at a size of 1024 go out as 1024, 1024 and 452.
        int count = int(std::min(size_t(frameSize), totalFrames - at));
        e.frame->nb_samples = count;
        for (int i = 0; i < count; ++i) {
            for (int c = 0; c < channels; ++c) {
                float value =
                    std::clamp(samples[(at + size_t(i)) * size_t(channels) + size_t(c)], -1.0f, 1.0f);
                // Planar formats keep one buffer per channel; packed ones interleave the channels
                // in the first buffer.
                if (planar) {
                    reinterpret_cast<float*>(e.frame->data[c])[i] = value;
                } else {
                    reinterpret_cast<float*>(e.frame->data[0])[i * channels + c] = value;
                }
            }
        }
        e.frame->pts = int64_t(at);
        if (avcodec_send_frame(e.codec, e.frame) < 0 || !e.Drain()) {
            return Fail(error, "Vorbis encoding failed");
        }
    }
    // A null frame tells the encoder that the input has ended, so this Drain collects what it was
    // holding back. The trailer must follow the last packet.
    if (avcodec_send_frame(e.codec, nullptr) < 0 || !e.Drain() || av_write_trailer(e.format) < 0) {
        return Fail(error, "Vorbis encoding failed");
    }
    return true;
}

} // namespace kit::audio
