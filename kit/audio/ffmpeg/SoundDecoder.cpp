// The sound decoder module: FFmpeg decoding of streamed sound (music, the video player's
// sound track): demux, decode, and convert with the channel-layout API into interleaved
// 16-bit frames. Built as a module of its own that kit::audio loads when it first needs it
// (detail/decoder.cpp), so that FFmpeg and the ~120 libraries it pulls in are not mapped
// and relocated at every start.
#include "kit/audio/detail/decoder.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/log.h>
#include <libswresample/swresample.h>
}

#include <algorithm>
#include <cstring>
#include <vector>

namespace kit::audio::detail {
namespace {

// Turns a sound file into 16-bit frames on demand. VostekOpenSoundDecoder hands out a decoder only
// after Open has set up the demuxer, codec and resampler. Read copies from a buffer of converted
// samples; when that runs dry it takes the next frame from the codec through Convert, and calls
// Feed when the codec asks for packets. The buffer and its read position last between calls, so a
// decoded frame may be spread over several reads.
std::string ErrorText(int code) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return text;
}

class FfmpegDecoder : public Decoder {
public:
    // Also cleans up after an Open that stopped half way: the members start as null and the FFmpeg
    // free functions accept that.
    ~FfmpegDecoder() override {
        av_frame_free(&frame);
        av_packet_free(&packet);
        swr_free(&resampler);
        avcodec_free_context(&codec);
        avformat_close_input(&format);
    }

    // Writes to `error` without a null check, so the caller must pass a string. On failure the
    // objects made so far are left to the destructor.
    bool Open(const std::string& path, std::string* error) {
        int result = avformat_open_input(&format, path.c_str(), nullptr, nullptr);
        if (result < 0) {
            *error = "cannot open " + path + " (" + ErrorText(result) + ")";
            return false;
        }
        if (avformat_find_stream_info(format, nullptr) < 0) {
            *error = "no stream information in " + path;
            return false;
        }
        const AVCodec* decoder = nullptr;
        streamIndex = av_find_best_stream(format, AVMEDIA_TYPE_AUDIO, -1, -1, &decoder, 0);
        if (streamIndex < 0 || !decoder) {
            *error = "no sound in " + path;
            return false;
        }
        codec = avcodec_alloc_context3(decoder);
        if (!codec || avcodec_parameters_to_context(codec, format->streams[streamIndex]->codecpar) < 0 ||
            avcodec_open2(codec, decoder, nullptr) < 0) {
            *error = "cannot decode the sound of " + path;
            return false;
        }
        // Some files give only a channel count. The resampler needs a real layout, so the default
        // one for that count is used, with at least one channel.
        if (codec->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC) {
            int count = std::max(1, codec->ch_layout.nb_channels);
            av_channel_layout_uninit(&codec->ch_layout);
            av_channel_layout_default(&codec->ch_layout, count);
        }
        // Mono stays mono and anything else comes out as stereo, so a six-channel track is mixed
        // down to 2.
        channels = codec->ch_layout.nb_channels == 1 ? 1 : 2;
        sampleRate = codec->sample_rate;
        if (sampleRate <= 0) {
            *error = "no sample rate in " + path;
            return false;
        }
        AVChannelLayout outLayout;
        av_channel_layout_default(&outLayout, channels);
        // Input and output rates are equal, so only the sample format and the layout are
        // converted.
        result = swr_alloc_set_opts2(&resampler, &outLayout, AV_SAMPLE_FMT_S16, sampleRate, &codec->ch_layout,
                                     codec->sample_fmt, codec->sample_rate, 0, nullptr);
        // The resampler has its own copy by now; releasing this one before the test covers both
        // outcomes.
        av_channel_layout_uninit(&outLayout);
        if (result < 0 || swr_init(resampler) < 0) {
            *error = "cannot convert the sound of " + path;
            return false;
        }
        packet = av_packet_alloc();
        frame = av_frame_alloc();
        return packet && frame;
    }

    int Channels() const override { return channels; }
    int SampleRate() const override { return sampleRate; }

    // Counts in frames, so `out` needs room for frames x channels samples. Returns fewer than
    // asked at the end of the sound or on a decoding fault.
    int Read(int16_t* out, int frames, bool loop) override {
        int produced = 0;
        // Counts ends of file reached since samples were last delivered. It stops a looped file
        // that yields no sound from rewinding forever.
        int emptyRounds = 0;
        while (produced < frames) {
            size_t available = (pending.size() - pendingAt) / size_t(channels);
            if (available > 0) {
                // With 2304 stereo samples pending and 500 frames wanted, 1000 samples are copied
                // and 652 frames stay for the next call.
                size_t take = std::min(available, size_t(frames - produced));
                std::memcpy(out + size_t(produced) * channels, pending.data() + pendingAt,
                            take * channels * sizeof(int16_t));
                pendingAt += take * channels;
                produced += int(take);
                emptyRounds = 0;
                continue;
            }
            // Reached only with the buffer used up, so Convert may replace its contents.
            int result = avcodec_receive_frame(codec, frame);
            if (result == 0) {
                Convert();
                av_frame_unref(frame);
                continue;
            }
            // The codec needs another packet before it can give a frame.
            if (result == AVERROR(EAGAIN)) {
                if (!Feed()) {
                    break;
                }
                continue;
            }
            // The first end since the last samples rewinds; a second one in a row falls through to
            // the break.
            if (result == AVERROR_EOF && loop && ++emptyRounds < 2) {
                Rewind();
                continue;
            }
            break;
        }
        return produced;
    }

private:
    // Gives the codec one packet of the chosen stream, passing over those of other streams. At the
    // end of the file it sends the null packet instead, after which Read gets the remaining frames
    // and then EOF.
    bool Feed() {
        for (;;) {
            int result = av_read_frame(format, packet);
            if (result < 0) {
                return avcodec_send_packet(codec, nullptr) >= 0; // drain at the end
            }
            bool ours = packet->stream_index == streamIndex;
            int sent = ours ? avcodec_send_packet(codec, packet) : 0;
            // The codec keeps its own reference to the data, so the packet can be released before
            // the result is looked at.
            av_packet_unref(packet);
            if (ours) {
                // A damaged packet counts as fed: Read then asks for the next one, and the sound
                // goes on after the gap.
                return sent >= 0 || sent == AVERROR_INVALIDDATA;
            }
        }
    }

    void Convert() {
        // An upper bound that includes samples held inside the resampler. The buffer is made this
        // large and then cut to what was really converted, which is nothing if the conversion
        // fails.
        int capacity = swr_get_out_samples(resampler, frame->nb_samples);
        if (capacity <= 0) {
            return;
        }
        pending.assign(size_t(capacity) * channels, 0);
        uint8_t* target = reinterpret_cast<uint8_t*>(pending.data());
        int converted = swr_convert(resampler, &target, capacity,
                                    const_cast<const uint8_t**>(frame->extended_data), frame->nb_samples);
        pending.resize(size_t(std::max(converted, 0)) * channels);
        pendingAt = 0;
    }

    void Rewind() {
        av_seek_frame(format, streamIndex, 0, AVSEEK_FLAG_BACKWARD);
        // After draining, the codec accepts no packets until it is flushed; the flush also drops
        // state from before the seek.
        avcodec_flush_buffers(codec);
    }

    AVFormatContext* format = nullptr;
    AVCodecContext* codec = nullptr;
    SwrContext* resampler = nullptr;
    AVPacket* packet = nullptr;
    AVFrame* frame = nullptr;
    int streamIndex = -1;
    // Channels of the output, 1 or 2, not those of the file.
    int channels = 1;
    int sampleRate = 0;
    std::vector<int16_t> pending;
    // Index of the next unread value in `pending`, counted in samples, not frames.
    size_t pendingAt = 0;
};

} // namespace
} // namespace kit::audio::detail

// The module's one entry point (detail/decoder.cpp's kEntryName): a decoder of the file
// in `*decoder`, or false with the reason in `*error`.
extern "C" __attribute__((visibility("default"))) bool
VostekOpenSoundDecoder(const char* path, kit::audio::detail::Decoder** decoder, std::string* error) {
    using kit::audio::detail::FfmpegDecoder;
    av_log_set_level(AV_LOG_ERROR);
    // Frees the decoder if Open fails; on success release() passes ownership to the caller.
    auto opened = std::make_unique<FfmpegDecoder>();
    // Open needs a string to write to, while `error` may be null here.
    std::string reason;
    if (!opened->Open(path, &reason)) {
        if (error) {
            *error = reason;
        }
        return false;
    }
    *decoder = opened.release();
    return true;
}
