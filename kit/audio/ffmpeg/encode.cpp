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

// Encodes interleaved float samples into an Ogg file, with the work split into steps on one
// object. WriteOggVorbis runs Start, Encode and Finish in that order and stops at the first that
// returns a text, which becomes the caller's error. Start opens the encoder and the file, Encode
// sends the samples a frame at a time, and Finish flushes. Encode and Finish share Drain, which
// moves packets to the file.
constexpr int kBitRatePerChannel = 64000;
constexpr int kFallbackFrameSize = 1024; // samples a frame when the encoder names none

// The Vorbis encoder: libvorbis when FFmpeg has it, else FFmpeg's own, which is
// marked experimental.
const AVCodec* FindVorbisEncoder(bool& experimental) {
    // Tells Configure whether the encoder must be allowed explicitly, as FFmpeg refuses to open an
    // experimental one by default.
    experimental = false;
    if (const AVCodec* encoder = avcodec_find_encoder_by_name("libvorbis")) {
        return encoder;
    }
    experimental = true;
    return avcodec_find_encoder(AV_CODEC_ID_VORBIS);
}

// One Ogg file being written; each step answers an empty text or what went wrong.
struct Encoding {
    AVFormatContext* format = nullptr;
    AVCodecContext* codec = nullptr;
    AVFrame* frame = nullptr;
    AVPacket* packet = nullptr;
    AVStream* stream = nullptr;
    bool opened = false;
    // Start can fail at any point, so this copes with members that are still null. The file is
    // closed before the context that holds its handle is freed.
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

    // The Ogg writer with one Vorbis stream, its header written to `path`.
    std::string Start(const std::string& path, int sampleRate, int channels) {
        bool experimental = false;
        const AVCodec* encoder = FindVorbisEncoder(experimental);
        if (!encoder) {
            return "no Vorbis encoder";
        }
        if (avformat_alloc_output_context2(&format, nullptr, "ogg", path.c_str()) < 0 || !format) {
            return "no Ogg writer";
        }
        // The same bytes on every run: the stream's serial number and the writers'
        // names and versions are left out of the file.
        format->flags |= AVFMT_FLAG_BITEXACT;
        // The stream belongs to the format context and is freed with it, so the destructor does
        // not free it separately.
        stream = avformat_new_stream(format, nullptr);
        codec = avcodec_alloc_context3(encoder);
        if (!stream || !codec) {
            return "out of memory";
        }
        // These settings are read when the encoder opens, so they must be in place before
        // avcodec_open2.
        Configure(encoder, sampleRate, channels, experimental);
        if (avcodec_open2(codec, encoder, nullptr) < 0 ||
            avcodec_parameters_from_context(stream->codecpar, codec) < 0) {
            return "cannot start the Vorbis encoder";
        }
        // A suggestion to the Ogg writer, which may choose another time base when the header is
        // written; Drain converts for that.
        stream->time_base = codec->time_base;
        if (avio_open(&format->pb, path.c_str(), AVIO_FLAG_WRITE) < 0) {
            return "cannot write " + path;
        }
        opened = true;
        if (avformat_write_header(format, nullptr) < 0) {
            return "cannot write the Ogg header";
        }
        // Comes after the encoder is open because the frame length is known only then.
        return AllocateFrame(sampleRate);
    }

    void Configure(const AVCodec* encoder, int sampleRate, int channels, bool experimental) {
        // Takes the first format the encoder lists. FillFrame writes floats, so it counts on this
        // being a float format, planar or packed.
        codec->sample_fmt = encoder->sample_fmts ? encoder->sample_fmts[0] : AV_SAMPLE_FMT_FLTP;
        codec->sample_rate = sampleRate;
        av_channel_layout_default(&codec->ch_layout, channels);
        // 64000 for mono, 128000 for stereo.
        codec->bit_rate = kBitRatePerChannel * channels;
        // Ticks are sample frames, so Encode can use a frame's start position as its pts.
        codec->time_base = AVRational{1, sampleRate};
        if (experimental) {
            codec->strict_std_compliance = FF_COMPLIANCE_EXPERIMENTAL;
        }
        // The container keeps the codec headers in its own header, so the encoder has to supply
        // them apart from the packets.
        if (format->oformat->flags & AVFMT_GLOBALHEADER) {
            codec->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        }
        codec->flags |= AV_CODEC_FLAG_BITEXACT;
    }

    // The frame the samples go through, one encoder frame long.
    std::string AllocateFrame(int sampleRate) {
        frame = av_frame_alloc();
        packet = av_packet_alloc();
        frame->format = codec->sample_fmt;
        frame->sample_rate = sampleRate;
        // The buffer is allocated at full frame size; FillFrame later lowers the count for a short
        // last frame but never needs more room.
        frame->nb_samples = FrameSize();
        av_channel_layout_copy(&frame->ch_layout, &codec->ch_layout);
        if (av_frame_get_buffer(frame, 0) < 0) {
            return "out of memory";
        }
        return "";
    }

    int FrameSize() const { return codec->frame_size > 0 ? codec->frame_size : kFallbackFrameSize; }

    // Interleaved samples, clamped to -1..1, frame by frame through the encoder.
    std::string Encode(const std::vector<float>& samples, int channels) {
        const size_t frameSize = size_t(FrameSize());
        // Only whole frames count, which keeps every index in FillFrame inside `samples`. With no
        // samples the loop is skipped, and the file gets just its header and trailer.
        size_t totalFrames = samples.size() / size_t(channels);
        for (size_t at = 0; at < totalFrames; at += frameSize) {
            // The encoder may still refer to the buffer of the previous send; writing into it then
            // would change sound not yet encoded.
            if (av_frame_make_writable(frame) < 0) {
                return "out of memory";
            }
            FillFrame(samples, channels, at, int(std::min(frameSize, totalFrames - at)));
            // At a frame size of 1024, 2500 frames are sent with pts 0, 1024 and 2048, the last
            // one holding 452.
            frame->pts = int64_t(at);
            if (avcodec_send_frame(codec, frame) < 0 || !Drain()) {
                return "Vorbis encoding failed";
            }
        }
        return "";
    }

    // Copies `count` frames starting at frame `at`. In stereo, frame 1027's second channel is read
    // from sample 1027 * 2 + 1 = 2055.
    void FillFrame(const std::vector<float>& samples, int channels, size_t at, int count) {
        bool planar = av_sample_fmt_is_planar(codec->sample_fmt);
        frame->nb_samples = count;
        for (int i = 0; i < count; ++i) {
            for (int c = 0; c < channels; ++c) {
                float value =
                    std::clamp(samples[(at + size_t(i)) * size_t(channels) + size_t(c)], -1.0f, 1.0f);
                // A planar frame has one buffer per channel, a packed one a single interleaved
                // buffer.
                if (planar) {
                    reinterpret_cast<float*>(frame->data[c])[i] = value;
                } else {
                    reinterpret_cast<float*>(frame->data[0])[i * channels + c] = value;
                }
            }
        }
    }

    // The encoder's last packets and the Ogg trailer.
    std::string Finish() {
        // The null frame marks the end of input and makes the encoder release what it holds. The
        // order matters: those packets must be written before the trailer closes the file.
        if (avcodec_send_frame(codec, nullptr) < 0 || !Drain() || av_write_trailer(format) < 0) {
            return "Vorbis encoding failed";
        }
        return "";
    }

    // Empties the encoder after each send. Being out of packets, for now (EAGAIN) or for good
    // (EOF), is the normal way out.
    bool Drain() {
        for (;;) {
            int result = avcodec_receive_packet(codec, packet);
            if (result == AVERROR(EAGAIN) || result == AVERROR_EOF) {
                return true;
            }
            if (result < 0) {
                return false;
            }
            av_packet_rescale_ts(packet, codec->time_base, stream->time_base);
            packet->stream_index = stream->index;
            // The writer takes over the packet's data and leaves `packet` blank, ready for the
            // next round.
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
    // Refused before any file is touched. The channel count is also a divisor in Encode, and the
    // rate a denominator in Configure.
    if (channels < 1 || channels > 2 || sampleRate <= 0) {
        return Fail(error, "bad sound layout");
    }
    Encoding e;
    std::string fault = e.Start(path, sampleRate, channels);
    if (fault.empty()) {
        fault = e.Encode(samples, channels);
    }
    if (fault.empty()) {
        fault = e.Finish();
    }
    // An empty text means success; otherwise Fail stores the reason and gives the false result.
    return fault.empty() || Fail(error, fault);
}

} // namespace kit::audio
