// vostek-default-settings <repository folder> [--sample-content]: writes the default
// settings files of data\common\ (see DefaultSettings.h); with --sample-content also
// the first version of tracks.txt and level.txt. Run by hand after changing a
// constructor value.
#include "tools/settings-defaults/DefaultSettings.h"

#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

int main(int argc, char** argv) {
    const bool sample = argc == 3 && std::string(argv[2]) == "--sample-content";
    if (argc != 2 && !sample) {
        std::fprintf(stderr, "usage: vostek-default-settings <repository folder> [--sample-content]\n");
        return 2;
    }
    std::error_code error;
    std::filesystem::current_path(argv[1], error);
    if (error) {
        std::fprintf(stderr, "vostek-default-settings: cannot enter %s\n", argv[1]);
        return 1;
    }
    std::filesystem::create_directories("data/common/settings/global", error);
    std::filesystem::create_directories("data/common/level01/settings/level", error);
    if (!defaults::WriteDefaultSettings("data\\common\\")) {
        std::fprintf(stderr, "vostek-default-settings: a file could not be written\n");
        return 1;
    }
    if (sample && !defaults::WriteSampleContent("data\\common\\")) {
        std::fprintf(stderr, "vostek-default-settings: a content file could not be written\n");
        return 1;
    }
    for (const char* file : defaults::kDefaultFiles) {
        std::printf("wrote data\\common\\%s\n", file);
    }
    return 0;
}
