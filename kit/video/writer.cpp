// The content builder's video writer: AVI with MPEG-4 Part 2 pictures and MP2 sound,
// FFmpeg's own encoders, one thread and the bit-exact flags, so a second run writes the
// same bytes.
#include "kit/video/video.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <cmath>
#include <vector>

namespace kit::video {
namespace {

// The upper bound is kMaxSide, which the decoder also applies to a file it opens.
// VideoWriter::Open spells both numbers out in its error text, so a change here has to be made
// there too.
constexpr int kMinSide = 16;
constexpr int kQuantiser = 3;         // fixed picture quality: 2 (best) to 31
constexpr int kKeyFrameSeconds = 1;   // a key frame every second
constexpr int kSoundBitRate = 96000;  // mono MP2
constexpr int kMaxSampleRate = 48000; // the encoder's own list decides the rest
constexpr int kRgbaBytes = 4;
// The bit-exact flag is part of what makes a second run write the same bytes: the encoder can only
// repeat itself if the converted pictures are identical.
constexpr int kConversionFlags = SWS_BILINEAR | SWS_ACCURATE_RND | SWS_BITEXACT;

// Always answers false, so a caller can report and return in one expression. A null `error` drops
// the text.
bool Fail(std::string* error, const std::string& text) {
    if (error) {
        *error = text;
    }
    return false;
}

// An encoder with a list takes exact matches only; the list ends in 0, so a rate of 0 never
// matches. Without a list, 1 to kMaxSampleRate is accepted.
bool EncoderTakesRate(const AVCodec* encoder, int rate) {
    if (!encoder->supported_samplerates) {
        return rate > 0 && rate <= kMaxSampleRate;
    }
    for (const int* at = encoder->supported_samplerates; *at; ++at) {
        if (*at == rate) {
            return true;
        }
    }
    return false;
}

} // namespace

namespace detail {

// One stream of the file being written: its encoder, its frame and its packet.
struct Track {
    AVCodecContext* codec = nullptr;
    // Owned by the format context and freed with it, so the destructor leaves it alone.
    AVStream* stream = nullptr;
    AVFrame* frame = nullptr;
    // Counted in the encoder's time base: pictures for the picture track, samples for the sound
    // track.
    int64_t nextPts = 0;
    ~Track() {
        av_frame_free(&frame);
        avcodec_free_context(&codec);
    }
};

// State of one file from Start to Finish. `width`, `height` and `hasSound` must be set before
// Start, whose steps read them. After a failed Start the object is only good for destroying, which
// frees whatever had been made.
struct Encoding {
    AVFormatContext* format = nullptr;
    // Shared by both tracks; this works because Drain hands each packet on before it receives the
    // next.
    AVPacket* packet = nullptr;
    SwsContext* converter = nullptr;
    Track pictures;
    Track sound;
    bool hasSound = false;
    bool opened = false;
    int width = 0, height = 0;
    // Samples still too few for an encoder frame; they wait for the next AddSamples or for Finish.
    std::vector<float> pendingSamples;

    // Closes the file but writes no trailer; only Finish does that. The file goes first because
    // its handle is reached through `format`. The tracks free their encoders after this body.
    ~Encoding() {
        av_packet_free(&packet);
        sws_freeContext(converter);
        if (format) {
            if (opened) {
                avio_closep(&format->pb);
            }
            avformat_free_context(format);
        }
    }

    // [SECTION] Opening: each step answers an empty text or what went wrong.

    std::string Start(const std::string& path, int framesPerSecond, int sampleRate) {
        if (avformat_alloc_output_context2(&format, nullptr, "avi", path.c_str()) < 0 || !format) {
            return "no AVI writer";
        }
        // No writer names, versions or dates in the file.
        format->flags |= AVFMT_FLAG_BITEXACT;
        packet = av_packet_alloc();
        if (!packet) {
            return "out of memory";
        }
        std::string fault = StartPictures(framesPerSecond);
        if (fault.empty() && hasSound) {
            fault = StartSound(sampleRate);
        }
        if (!fault.empty()) {
            return fault;
        }
        // The file is created only after the encoders have started, so a refused setting, such as
        // an unsupported sample rate, leaves an existing file at this path untouched.
        if (avio_open(&format->pb, path.c_str(), AVIO_FLAG_WRITE) < 0) {
            return "cannot write " + path;
        }
        // Set before the header is written, so that the destructor also closes the file when the
        // header fails.
        opened = true;
        if (avformat_write_header(format, nullptr) < 0) {
            return "cannot write the AVI header of " + path;
        }
        return "";
    }

    // Second half of making a track, called once the codec's settings are filled in. The
    // parameters are copied after avcodec_open2 because opening the encoder completes them.
    std::string OpenTrack(Track& track, const AVCodec* encoder) {
        if (avcodec_open2(track.codec, encoder, nullptr) < 0 ||
            avcodec_parameters_from_context(track.stream->codecpar, track.codec) < 0) {
            return std::string("cannot start the encoder ") + encoder->name;
        }
        // Only a request: avformat_write_header may choose another time base, which is why Drain
        // rescales every packet.
        track.stream->time_base = track.codec->time_base;
        track.frame = av_frame_alloc();
        return track.frame ? "" : "out of memory";
    }

    // First half of making a track: what pictures and sound have in common. The caller then sets
    // the size or sound format and calls OpenTrack.
    std::string NewTrack(Track& track, const AVCodec* encoder) {
        track.stream = avformat_new_stream(format, nullptr);
        track.codec = avcodec_alloc_context3(encoder);
        if (!track.stream || !track.codec) {
            return "out of memory";
        }
        track.codec->thread_count = 1;
        track.codec->flags |= AV_CODEC_FLAG_BITEXACT;
        if (format->oformat->flags & AVFMT_GLOBALHEADER) {
            track.codec->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        }
        return "";
    }

    std::string StartPictures(int framesPerSecond) {
        const AVCodec* encoder = avcodec_find_encoder(AV_CODEC_ID_MPEG4);
        if (!encoder) {
            return "no MPEG-4 encoder";
        }
        std::string fault = NewTrack(pictures, encoder);
        if (!fault.empty()) {
            return fault;
        }
        AVCodecContext* codec = pictures.codec;
        codec->width = width;
        codec->height = height;
        // The colour planes have half the width and height, 320 x 180 for a 640 x 360 picture,
        // hence the rule that both sides are even.
        codec->pix_fmt = AV_PIX_FMT_YUV420P;
        // One tick is one picture: at 25 frames a second, pts 50 is shown at 2 s.
        codec->time_base = AVRational{1, framesPerSecond};
        codec->framerate = AVRational{framesPerSecond, 1};
        codec->gop_size = framesPerSecond * kKeyFrameSeconds;
        // Without B-frames the packets leave the encoder in the order the pictures went in.
        codec->max_b_frames = 0;
        // Selects constant quality instead of a target bit rate. The value is in lambda units: 3 x
        // 118 (FF_QP2LAMBDA) = 354.
        codec->flags |= AV_CODEC_FLAG_QSCALE;
        codec->global_quality = FF_QP2LAMBDA * kQuantiser;
        fault = OpenTrack(pictures, encoder);
        if (!fault.empty()) {
            return fault;
        }
        AVFrame* frame = pictures.frame;
        frame->format = codec->pix_fmt;
        frame->width = width;
        frame->height = height;
        if (av_frame_get_buffer(frame, 0) < 0) {
            return "out of memory";
        }
        converter = sws_getContext(width, height, AV_PIX_FMT_RGBA, width, height, AV_PIX_FMT_YUV420P,
                                   kConversionFlags, nullptr, nullptr, nullptr);
        return converter ? "" : "cannot convert RGBA pictures";
    }

    std::string StartSound(int sampleRate) {
        const AVCodec* encoder = avcodec_find_encoder(AV_CODEC_ID_MP2);
        if (!encoder) {
            return "no MP2 encoder";
        }
        if (!EncoderTakesRate(encoder, sampleRate)) {
            return "MP2 cannot take the sample rate " + std::to_string(sampleRate);
        }
        std::string fault = NewTrack(sound, encoder);
        if (!fault.empty()) {
            return fault;
        }
        AVCodecContext* codec = sound.codec;
        codec->sample_fmt = AV_SAMPLE_FMT_S16;
        codec->sample_rate = sampleRate;
        av_channel_layout_default(&codec->ch_layout, 1);
        codec->bit_rate = kSoundBitRate;
        codec->time_base = AVRational{1, sampleRate};
        fault = OpenTrack(sound, encoder);
        if (!fault.empty()) {
            return fault;
        }
        AVFrame* frame = sound.frame;
        frame->format = codec->sample_fmt;
        frame->sample_rate = sampleRate;
        // The encoder sets frame_size when it is opened, so this must follow OpenTrack. For MP2 it
        // is 1152 samples, 24 ms at 48000.
        frame->nb_samples = codec->frame_size;
        av_channel_layout_copy(&frame->ch_layout, &codec->ch_layout);
        return av_frame_get_buffer(frame, 0) < 0 ? "out of memory" : "";
    }

    // [SECTION] Writing

    std::string AddFrame(const uint8_t* rgba) {
        // The encoder may still hold the buffer of the picture sent before; this gives the frame a
        // fresh one in that case, so that picture is not overwritten.
        if (av_frame_make_writable(pictures.frame) < 0) {
            return "out of memory";
        }
        const uint8_t* source[1] = {rgba};
        const int stride[1] = {width * kRgbaBytes};
        sws_scale(converter, source, stride, 0, height, pictures.frame->data, pictures.frame->linesize);
        return Send(pictures, pictures.frame, "picture");
    }

    // Sends every whole encoder frame and keeps the rest. With frames of 1152, 3000 samples send
    // two frames (2304) and leave 696. A block that fails is dropped as well, since `at` moves
    // past it before the loop tests `fault`.
    std::string AddSamples(const float* samples, size_t count) {
        pendingSamples.insert(pendingSamples.end(), samples, samples + count);
        const size_t frameSize = size_t(sound.codec->frame_size);
        size_t at = 0;
        std::string fault;
        for (; fault.empty() && pendingSamples.size() - at >= frameSize; at += frameSize) {
            fault = SendSamples(pendingSamples.data() + at, frameSize);
        }
        pendingSamples.erase(pendingSamples.begin(), pendingSamples.begin() + ptrdiff_t(at));
        return fault;
    }

    // One encoder frame of samples; a short last one is padded with silence.
    std::string SendSamples(const float* samples, size_t count) {
        if (av_frame_make_writable(sound.frame) < 0) {
            return "out of memory";
        }
        auto* target = reinterpret_cast<int16_t*>(sound.frame->data[0]);
        const size_t frameSize = size_t(sound.codec->frame_size);
        for (size_t i = 0; i < frameSize; ++i) {
            // Clamping comes first, as a larger value would not fit 16 bits. 1.0 becomes 32767,
            // -1.0 becomes -32767 and 0.5 becomes 16384.
            float value = i < count ? std::clamp(samples[i], -1.0f, 1.0f) : 0.0f;
            target[i] = int16_t(std::lround(value * INT16_MAX));
        }
        return Send(sound, sound.frame, "sound");
    }

    // Stamps a frame, encodes it and writes the packets that result. A null frame tells the
    // encoder that its input is over; it then gives its last packets and takes no more frames. The
    // third sound frame of 1152 samples gets pts 2304.
    std::string Send(Track& track, AVFrame* frame, const char* what) {
        if (frame) {
            frame->pts = track.nextPts;
            track.nextPts += track.codec->codec_type == AVMEDIA_TYPE_AUDIO ? frame->nb_samples : 1;
        }
        // Draining after each send keeps the encoder ready for the next frame, so any negative
        // answer to a send counts as a failure.
        if (avcodec_send_frame(track.codec, frame) < 0 || !Drain(track)) {
            return std::string("cannot encode the ") + what;
        }
        return "";
    }

    bool Drain(Track& track) {
        for (;;) {
            int result = avcodec_receive_packet(track.codec, packet);
            // EAGAIN means the encoder wants another frame first, EOF that it has been flushed and
            // is empty. Both are the normal end.
            if (result == AVERROR(EAGAIN) || result == AVERROR_EOF) {
                return true;
            }
            if (result < 0) {
                return false;
            }
            av_packet_rescale_ts(packet, track.codec->time_base, track.stream->time_base);
            packet->stream_index = track.stream->index;
            // Takes over the packet's data and leaves the packet blank for reuse. It may hold
            // packets back to put pictures and sound in time order.
            if (av_interleaved_write_frame(format, packet) < 0) {
                return false;
            }
        }
    }

    // The order matters: leftover samples must go in before the sound encoder is flushed, and the
    // trailer comes last because it also writes out packets still held for interleaving. The first
    // failure skips the remaining steps.
    std::string Finish() {
        std::string fault;
        if (hasSound && !pendingSamples.empty()) {
            fault = SendSamples(pendingSamples.data(), pendingSamples.size());
            pendingSamples.clear();
        }
        if (fault.empty()) {
            fault = Send(pictures, nullptr, "picture");
        }
        if (fault.empty() && hasSound) {
            fault = Send(sound, nullptr, "sound");
        }
        if (fault.empty() && av_write_trailer(format) < 0) {
            fault = "cannot finish the AVI file";
        }
        return fault;
    }
};

} // namespace detail

// Defined here, where detail::Encoding is complete, because the unique_ptr member needs the full
// type to delete it.
VideoWriter::VideoWriter() = default;
VideoWriter::~VideoWriter() = default;

bool VideoWriter::Open(const std::string& path, int width, int height, int framesPerSecond, int sampleRate,
                       std::string* error) {
    // An earlier video is given up first, without a trailer if it was not finished, even when the
    // new settings are then refused.
    encoding.reset();
    bool sizeFits = width >= kMinSide && height >= kMinSide && width <= kMaxSide && height <= kMaxSide &&
                    width % 2 == 0 && height % 2 == 0;
    if (!sizeFits) {
        return Fail(error, "a video must be 16 to 4096 pixels each way, even");
    }
    if (framesPerSecond <= 0 || sampleRate < 0) {
        return Fail(error, "a video needs a frame rate and a sample rate of 0 or more");
    }
    // Kept aside until Start succeeds, so a failed Open leaves the writer closed and frees the
    // partial encoding on return.
    auto starting = std::make_unique<detail::Encoding>();
    starting->width = width;
    starting->height = height;
    starting->hasSound = sampleRate > 0;
    std::string fault = starting->Start(path, framesPerSecond, sampleRate);
    if (!fault.empty()) {
        return Fail(error, fault);
    }
    encoding = std::move(starting);
    return true;
}

bool VideoWriter::AddFrame(const uint8_t* rgba, std::string* error) {
    if (!encoding || !rgba) {
        return Fail(error, "no video open for writing");
    }
    std::string fault = encoding->AddFrame(rgba);
    return fault.empty() || Fail(error, fault);
}

bool VideoWriter::AddSamples(const float* samples, size_t count, std::string* error) {
    if (!encoding || !encoding->hasSound) {
        return Fail(error, "no video with sound open for writing");
    }
    std::string fault = encoding->AddSamples(samples, count);
    return fault.empty() || Fail(error, fault);
}

bool VideoWriter::Finish(std::string* error) {
    if (!encoding) {
        return Fail(error, "no video open for writing");
    }
    std::string fault = encoding->Finish();
    // Closes the file whether or not finishing worked, so a failed Finish cannot be repeated.
    encoding.reset();
    return fault.empty() || Fail(error, fault);
}

} // namespace kit::video
