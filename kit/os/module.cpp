/*
 * Opens a shared library on a background thread and hands out one symbol from it. Preload starts
 * Load once through the once_flag; Entry calls Preload itself, then blocks on the shared future.
 * Callers therefore see the same stored result, and a failed load is not tried again.
 */
#include "kit/os/module.h"

#include <dlfcn.h>
#include <unistd.h>

#include <climits>
#include <vector>

namespace kit::os {
namespace {

// The folder of the running program, with its closing '/'; empty when the system does not say.
std::string ProgramFolder() {
    char self[PATH_MAX] = {};
    const ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
    if (length <= 0) {
        return "";
    }
    std::string folder(self, size_t(length));
    // Keeps the slash: "/opt/game/run" has its last one at index 9, so 10 characters stay,
    // "/opt/game/".
    folder.resize(folder.find_last_of('/') + 1);
    return folder;
}

} // namespace

// Only the pointers are kept, so the three strings must outlive the Module.
Module::Module(const char* fileName, const char* builtPath, const char* entryName)
    : fileName(fileName), builtPath(builtPath), entryName(entryName) {}

void Module::Preload() {
    std::call_once(started, [this] { loading = std::async(std::launch::async, [this] { return Load(); }).share(); });
}

void* Module::Entry(std::string* failure) {
    Preload();
    const Loaded& loaded = loading.get();
    if (!loaded.entry && failure) {
        *failure = loaded.failure;
    }
    return loaded.entry;
}

Module::Loaded Module::Load() const {
    std::vector<std::string> places;
    const std::string folder = ProgramFolder();
    if (!folder.empty()) {
        places.push_back(folder + fileName);
    }
    // When both paths are the same text, the file is tried and reported once.
    if (builtPath && (places.empty() || places.front() != builtPath)) {
        places.push_back(builtPath);
    }
    Loaded loaded;
    loaded.failure = std::string("cannot load the module ") + fileName;
    for (const std::string& place : places) {
        void* handle = dlopen(place.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!handle) {
            loaded.failure += std::string("; ") + dlerror();
            continue;
        }
        // On success the handle stays open, because closing it could unmap the entry point.
        loaded.entry = dlsym(handle, entryName);
        if (loaded.entry) {
            loaded.failure.clear();
            return loaded;
        }
        loaded.failure += "; " + place + " has no " + entryName;
        dlclose(handle);
    }
    return loaded;
}

} // namespace kit::os
