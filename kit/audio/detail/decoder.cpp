// The sound decoder module's loader. FFmpeg pulls ~120 shared libraries into a process;
// linked into the program they are mapped and relocated at every start, and every later
// dlopen (the GL driver's LLVM) looks its symbols up across them. The decoder is a module
// of its own instead (kit/audio/ffmpeg/SoundDecoder.cpp), opened with its libraries kept
// local, on a thread of its own from the moment an audio device opens, so that it is
// loaded by the time the first song starts.
#include "kit/audio/detail/decoder.h"

#include <dlfcn.h>
#include <unistd.h>

#include <climits>
#include <future>
#include <vector>

namespace kit::audio::detail {
namespace {

using OpenFunction = bool (*)(const char* path, Decoder** decoder, std::string* error);

constexpr const char* kModuleName = "vostek-sound-decoder.so";
constexpr const char* kEntryName = "VostekOpenSoundDecoder";

struct Module {
    OpenFunction open = nullptr;
    std::string failure; // why there is none
};

// Beside the program first (the run folder's game), then where the build put it.
std::vector<std::string> ModulePlaces() {
    std::vector<std::string> places;
    char self[PATH_MAX] = {};
    const ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
    if (length > 0) {
        std::string folder(self, size_t(length));
        folder.resize(folder.find_last_of('/') + 1);
        places.push_back(folder + kModuleName);
    }
#ifdef VOSTEK_SOUND_DECODER_MODULE
    places.push_back(VOSTEK_SOUND_DECODER_MODULE);
#endif
    return places;
}

Module LoadModule() {
    Module module;
    module.failure = std::string("no sound decoder module ") + kModuleName;
    for (const std::string& place : ModulePlaces()) {
        void* handle = dlopen(place.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!handle) {
            module.failure += std::string("; ") + dlerror();
            continue;
        }
        module.open = reinterpret_cast<OpenFunction>(dlsym(handle, kEntryName));
        if (module.open) {
            module.failure.clear();
            return module;
        }
        module.failure += "; " + place + " has no " + kEntryName;
    }
    return module;
}

// The one loading, started by whichever comes first: a device's preload or an Open.
const std::shared_future<Module>& Loading() {
    static const std::shared_future<Module> loading = std::async(std::launch::async, LoadModule).share();
    return loading;
}

} // namespace

void PreloadDecoder() { Loading(); }

std::unique_ptr<Decoder> Decoder::Open(const std::string& path, std::string* error) {
    const Module& module = Loading().get();
    std::string reason = module.failure;
    Decoder* decoder = nullptr;
    if (module.open && module.open(path.c_str(), &decoder, &reason) && decoder) {
        return std::unique_ptr<Decoder>(decoder);
    }
    if (error) {
        *error = reason;
    }
    return nullptr;
}

} // namespace kit::audio::detail
