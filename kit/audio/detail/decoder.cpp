// The sound decoder module's loader: the decoding (kit/audio/ffmpeg/SoundDecoder.cpp) and
// FFmpeg with it load as a module of their own (kit::os::Module), started once the game's
// audio is up (Device::PreloadStreamDecoder), so that they are loaded by the time the
// first song starts.
#include "kit/audio/detail/decoder.h"

#include "kit/os/module.h"

namespace kit::audio::detail {
namespace {

using OpenFunction = bool (*)(const char* path, Decoder** decoder, std::string* error);

constexpr const char* kModuleName = "vostek-sound-decoder.so";
constexpr const char* kEntryName = "VostekOpenSoundDecoder";
#ifdef VOSTEK_SOUND_DECODER_MODULE
constexpr const char* kBuiltPath = VOSTEK_SOUND_DECODER_MODULE;
#else
constexpr const char* kBuiltPath = nullptr;
#endif

kit::os::Module& DecoderModule() {
    static kit::os::Module module(kModuleName, kBuiltPath, kEntryName);
    return module;
}

} // namespace

void PreloadDecoder() { DecoderModule().Preload(); }

std::unique_ptr<Decoder> Decoder::Open(const std::string& path, std::string* error) {
    std::string reason;
    const auto open = reinterpret_cast<OpenFunction>(DecoderModule().Entry(&reason));
    Decoder* decoder = nullptr;
    if (open && open(path.c_str(), &decoder, &reason) && decoder) {
        return std::unique_ptr<Decoder>(decoder);
    }
    if (error) {
        *error = reason;
    }
    return nullptr;
}

} // namespace kit::audio::detail
