// kit::video's Video: the decoding is the module vostek-video-decoder.so (video.cpp),
// loaded on a thread of its own when Preload asks for it, else at the first Open; FFmpeg
// comes with it, so a program that plays no video never maps it.
#include "kit/os/module.h"
#include "kit/video/detail/decoding.h"
#include "kit/video/video.h"

namespace kit::video {
namespace {

constexpr const char* kModuleName = "vostek-video-decoder.so";
#ifdef VOSTEK_VIDEO_DECODER_MODULE
constexpr const char* kBuiltPath = VOSTEK_VIDEO_DECODER_MODULE;
#else
constexpr const char* kBuiltPath = nullptr;
#endif

kit::os::Module& DecoderModule() {
    static kit::os::Module module(kModuleName, kBuiltPath, detail::kOpenDecodingEntry);
    return module;
}

} // namespace

Video::Video() = default;
Video::~Video() = default;

void Video::Preload() { DecoderModule().Preload(); }

bool Video::Open(const std::string& diskPath, std::string* error) {
    Close();
    std::string fault;
    const auto open = reinterpret_cast<detail::OpenDecodingFunction>(DecoderModule().Entry(&fault));
    detail::Decoding* opened = nullptr;
    if (!open || !open(diskPath.c_str(), &opened, &fault) || !opened) {
        if (error) {
            *error = fault;
        }
        return false;
    }
    decoding.reset(opened);
    return true;
}

bool Video::IsOpen() const { return decoding != nullptr; }
int Video::Width() const { return decoding ? decoding->Width() : 0; }
int Video::Height() const { return decoding ? decoding->Height() : 0; }
double Video::FrameRate() const { return decoding ? decoding->FrameRate() : 0.0; }
double Video::Duration() const { return decoding ? decoding->Duration() : 0.0; }

bool Video::FrameAt(double seconds, uint8_t* rgba) { return decoding && rgba && decoding->FrameAt(seconds, rgba); }

bool Video::AtEnd() const { return !decoding || decoding->AtEnd(); }

const std::string& Video::EndReason() const {
    static const std::string none;
    return decoding ? decoding->EndReason() : none;
}

int Video::FrameIndex() const { return decoding ? decoding->FrameIndex() : -1; }

void Video::Close() { decoding.reset(); }

} // namespace kit::video
