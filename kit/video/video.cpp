// Video decoding through FFmpeg: demux, decode forwards, convert the newest due frame to
// RGBA8 with libswscale. Built as the module vostek-video-decoder.so, which kit::video's
// Video loads (reader.cpp), so that FFmpeg stays out of the programs until a video plays.
#include "kit/video/detail/decoding.h"
#include "kit/video/video.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/log.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <cstdio>
#include <memory>

namespace kit::video {
namespace {

constexpr double kAssumedFrameRate = 25.0; // for a stream that names no rate
constexpr double kMinFrameRate = 1.0;      // fewer frames a second: a damaged header
constexpr int kMaxFailuresInARow = 50;     // damaged packets or pictures before the video ends
constexpr int kMaxPacketsPerCall = 64;     // the read work one FrameAt may do
constexpr double kEndSlackSeconds = 1.0;   // past the declared duration the video is over
constexpr double kTimeTolerance = 1e-6;     // a frame stamped at t is due at t despite rounding
constexpr double kMaxFrameGapSeconds = 5.0; // a later stamp is damaged: the frame follows on
constexpr int kRgbaBytes = 4;
constexpr size_t kReasonSize = 96;
// Same size in and out: libswscale's direct YUV to RGB converter, about 0.07 ms for a
// 640 x 360 picture. Exact rounding (SWS_ACCURATE_RND) would take its general scaler,
// nine times slower, for colours that differ by at most 3 levels in 255.
constexpr int kConversionFlags = SWS_POINT;

std::string ErrorText(int code) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return text;
}

bool SideFits(int side) { return side > 0 && side <= kMaxSide; }

double Seconds(int64_t value, AVRational base) { return double(value) * av_q2d(base); }

} // namespace

namespace detail {
namespace {

struct FfmpegDecoding final : Decoding {
    AVFormatContext* format = nullptr;
    AVCodecContext* codec = nullptr;
    SwsContext* converter = nullptr;
    AVPacket* packet = nullptr;
    AVFrame* decoded = nullptr; // the next frame, waiting for its time
    AVFrame* due = nullptr;     // the newest frame whose time has come, not yet converted
    AVStream* stream = nullptr;
    int width = 0, height = 0;
    double frameRate = kAssumedFrameRate;
    double duration = 0.0;
    double startTime = 0.0;
    bool decodedWaiting = false;
    double decodedTime = 0.0;
    bool dueWaiting = false;
    int decodedCount = 0;
    int dueIndex = -1;
    int givenIndex = -1;
    double lastFrameTime = -1.0;
    double askedTime = 0.0;
    bool flushing = false; // the data has ended; the decoder gives its last frames
    bool drained = false;  // the decoder has given every frame
    int failuresInARow = 0;
    bool faulted = false; // too many failures in a row
    std::string endReason;

    ~FfmpegDecoding() override {
        av_frame_free(&decoded);
        av_frame_free(&due);
        av_packet_free(&packet);
        sws_freeContext(converter);
        avcodec_free_context(&codec);
        avformat_close_input(&format);
    }

    // [SECTION] Opening: each step answers an empty text or what went wrong.

    std::string Open(const std::string& path) {
        int result = avformat_open_input(&format, path.c_str(), nullptr, nullptr);
        if (result < 0) {
            return "cannot open " + path + " (" + ErrorText(result) + ")";
        }
        if (avformat_find_stream_info(format, nullptr) < 0) {
            return "no stream information in " + path;
        }
        std::string fault = FindStream(path);
        if (fault.empty()) {
            fault = OpenDecoder(path);
        }
        if (fault.empty()) {
            fault = ReadTiming(path);
        }
        return fault;
    }

    std::string FindStream(const std::string& path) {
        int index = av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
        if (index < 0) {
            return "no video stream in " + path;
        }
        stream = format->streams[index];
        width = stream->codecpar->width;
        height = stream->codecpar->height;
        if (!SideFits(width) || !SideFits(height)) {
            return "the size " + std::to_string(width) + " x " + std::to_string(height) + " of " + path +
                   " is outside 1 to " + std::to_string(kMaxSide);
        }
        if (stream->time_base.num <= 0 || stream->time_base.den <= 0) {
            return "a time base of 0 in " + path;
        }
        return "";
    }

    std::string OpenDecoder(const std::string& path) {
        const AVCodec* decoder = avcodec_find_decoder(stream->codecpar->codec_id);
        if (!decoder) {
            return "no decoder for the pictures of " + path;
        }
        codec = avcodec_alloc_context3(decoder);
        if (!codec || avcodec_parameters_to_context(codec, stream->codecpar) < 0) {
            return "out of memory";
        }
        codec->thread_count = 1;
        if (avcodec_open2(codec, decoder, nullptr) < 0) {
            return "cannot decode the pictures of " + path;
        }
        packet = av_packet_alloc();
        decoded = av_frame_alloc();
        due = av_frame_alloc();
        return packet && decoded && due ? "" : "out of memory";
    }

    // A rate below kMinFrameRate would hold each picture for minutes.
    std::string ReadTiming(const std::string& path) {
        AVRational rate = av_guess_frame_rate(format, stream, nullptr);
        if (rate.num > 0 && rate.den > 0) {
            frameRate = av_q2d(rate);
        }
        if (frameRate < kMinFrameRate) {
            char text[kReasonSize];
            std::snprintf(text, sizeof text, "a frame rate of %.4f a second in ", frameRate);
            return text + path;
        }
        if (stream->start_time != AV_NOPTS_VALUE) {
            startTime = Seconds(stream->start_time, stream->time_base);
        }
        if (stream->duration != AV_NOPTS_VALUE && stream->duration > 0) {
            duration = Seconds(stream->duration, stream->time_base);
        } else if (format->duration != AV_NOPTS_VALUE && format->duration > 0) {
            duration = double(format->duration) / AV_TIME_BASE;
        } else if (stream->nb_frames > 0) {
            duration = double(stream->nb_frames) / frameRate;
        }
        return "";
    }

    // [SECTION] Decoding

    bool Ended() const { return faulted || (drained && !decodedWaiting); }

    int Width() const override { return width; }
    int Height() const override { return height; }
    double FrameRate() const override { return frameRate; }
    double Duration() const override { return duration; }
    const std::string& EndReason() const override { return endReason; }
    int FrameIndex() const override { return givenIndex; }

    bool FrameAt(double seconds, uint8_t* rgba) override {
        askedTime = std::max(askedTime, seconds);
        int packets = 0;
        while (!Ended() && packets < kMaxPacketsPerCall) {
            if (decodedWaiting) {
                if (decodedTime > askedTime + kTimeTolerance) {
                    break;
                }
                TakeDecoded();
                continue;
            }
            if (!Receive()) {
                ++packets;
                Feed();
            }
        }
        NoteShortData();
        if (!dueWaiting) {
            return false;
        }
        dueWaiting = false;
        return Convert(rgba);
    }

    // The next frame from the decoder; false when it needs a packet first.
    bool Receive() {
        int result = avcodec_receive_frame(codec, decoded);
        if (result == 0) {
            NoteDecoded();
            return true;
        }
        if (result == AVERROR(EAGAIN)) {
            return false;
        }
        if (result == AVERROR_EOF) {
            drained = true;
            return true;
        }
        CountFailure("the decoder failed (" + ErrorText(result) + ")");
        return true;
    }

    void NoteDecoded() {
        int64_t stamp = decoded->best_effort_timestamp;
        double time = stamp != AV_NOPTS_VALUE ? Seconds(stamp, stream->time_base) - startTime
                                              : double(decodedCount) / frameRate;
        // Stamps that go backwards keep the order the frames came in; one that leaps
        // ahead would hold the picture, so its frame follows the last one.
        const double previous = std::max(lastFrameTime, 0.0);
        if (time > previous + kMaxFrameGapSeconds) {
            time = lastFrameTime < 0.0 ? 0.0 : previous + 1.0 / frameRate;
        }
        decodedTime = std::max(time, lastFrameTime);
        lastFrameTime = decodedTime;
        decodedWaiting = true;
        failuresInARow = 0;
    }

    void TakeDecoded() {
        av_frame_unref(due);
        av_frame_move_ref(due, decoded);
        decodedWaiting = false;
        dueWaiting = true;
        dueIndex = decodedCount++;
    }

    // One packet of the video stream to the decoder, or the end of the data.
    void Feed() {
        int result = av_read_frame(format, packet);
        if (result < 0) {
            if (!flushing) {
                flushing = true;
                avcodec_send_packet(codec, nullptr);
            } else {
                drained = true;
            }
            return;
        }
        if (packet->stream_index == stream->index) {
            int sent = avcodec_send_packet(codec, packet);
            if (sent < 0 && sent != AVERROR(EAGAIN)) {
                CountFailure("damaged packets (" + ErrorText(sent) + ")");
            }
        }
        av_packet_unref(packet);
    }

    void CountFailure(const std::string& what) {
        if (++failuresInARow >= kMaxFailuresInARow && !faulted) {
            faulted = true;
            endReason = std::to_string(kMaxFailuresInARow) + " failures in a row: " + what;
        }
    }

    // Data that ends more than a frame before the declared duration was cut short.
    void NoteShortData() {
        if (!drained || !endReason.empty()) {
            return;
        }
        double dataEnd = std::max(lastFrameTime, 0.0) + 1.0 / frameRate;
        if (lastFrameTime < 0.0) {
            endReason = "no picture could be decoded";
        } else if (dataEnd + 1.0 / frameRate < duration) {
            char text[kReasonSize];
            std::snprintf(text, sizeof text, "the data ends at %.2f s of the %.2f s declared", dataEnd, duration);
            endReason = text;
        }
    }

    // The due frame into the caller's pixels; a picture of another size or an unknown
    // format counts as damaged.
    bool Convert(uint8_t* rgba) {
        if (!SideFits(due->width) || !SideFits(due->height) || due->format < 0) {
            CountFailure("a picture of the wrong size");
            return false;
        }
        converter = sws_getCachedContext(converter, due->width, due->height, AVPixelFormat(due->format), width,
                                         height, AV_PIX_FMT_RGBA, kConversionFlags, nullptr, nullptr, nullptr);
        if (!converter) {
            CountFailure("a picture that cannot be converted");
            return false;
        }
        uint8_t* target[1] = {rgba};
        const int stride[1] = {width * kRgbaBytes};
        sws_scale(converter, due->data, due->linesize, 0, due->height, target, stride);
        givenIndex = dueIndex;
        return true;
    }

    bool AtEnd() const override {
        if (faulted || (drained && lastFrameTime < 0.0)) {
            return true;
        }
        if (duration > 0.0 && askedTime >= duration + kEndSlackSeconds) {
            return true;
        }
        return Ended() && askedTime >= lastFrameTime + 1.0 / frameRate;
    }
};

} // namespace
} // namespace detail
} // namespace kit::video

// The module's one entry point (detail/decoding.h's kOpenDecodingEntry).
extern "C" __attribute__((visibility("default"))) bool
VostekOpenVideoDecoder(const char* path, kit::video::detail::Decoding** decoding, std::string* error) {
    av_log_set_level(AV_LOG_ERROR);
    auto opening = std::make_unique<kit::video::detail::FfmpegDecoding>();
    std::string fault = opening->Open(path);
    if (!fault.empty()) {
        if (error) {
            *error = fault;
        }
        return false;
    }
    *decoding = opening.release();
    return true;
}
