#pragma once
// Shared by the fuzz targets: each runs in a folder of its own under /tmp with the
// log started there, writes its input to a file when it needs one, and traps when the
// code under test breaks a promise (the sanitizers catch the rest).
#include "core/Debug.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace fuzz {

inline void SetUpFolder() {
    char name[] = "/tmp/vostek-fuzz-XXXXXX";
    if (!mkdtemp(name)) {
        std::abort();
    }
    static std::string folder = name;
    std::filesystem::create_directories(folder + "/data");
    std::filesystem::current_path(folder);
    std::atexit([] {
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    });
    Debug::SetMessageBoxHook([](const char*) {});
    Debug::Instance()->Init();
}

// Empties the log now and then so that it does not grow over the runs.
inline void RestartLog() {
    static unsigned runs = 0;
    if (++runs % 256 == 0) {
        Debug::Instance()->SetLogFile("data\\log.txt");
    }
}

inline void WriteInput(const char* path, const uint8_t* data, size_t size) {
    std::FILE* file = std::fopen(path, "wb");
    if (!file) {
        std::abort();
    }
    if (size > 0 && std::fwrite(data, 1, size, file) != size) {
        std::abort();
    }
    std::fclose(file);
}

inline void Check(bool promise) {
    if (!promise) {
        __builtin_trap();
    }
}

} // namespace fuzz
