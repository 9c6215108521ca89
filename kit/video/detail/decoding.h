#pragma once
// A video being decoded, as kit::video::Video forwards to it. The decoding lives in a
// module of its own (kit/video/video.cpp, built as vostek-video-decoder.so) so that FFmpeg
// is mapped only by a program that plays a video; its one C entry point makes these.
#include <cstdint>
#include <string>

namespace kit::video::detail {

struct Decoding {
    virtual ~Decoding() = default;
    virtual int Width() const = 0;
    virtual int Height() const = 0;
    virtual double FrameRate() const = 0;
    virtual double Duration() const = 0;
    virtual bool FrameAt(double seconds, uint8_t* rgba) = 0;
    virtual bool AtEnd() const = 0;
    virtual const std::string& EndReason() const = 0;
    virtual int FrameIndex() const = 0;
};

// The module's entry point: a decoding of the file in `*decoding`, or false with the
// reason in `*error`.
using OpenDecodingFunction = bool (*)(const char* path, Decoding** decoding, std::string* error);
constexpr const char* kOpenDecodingEntry = "VostekOpenVideoDecoder";

} // namespace kit::video::detail
