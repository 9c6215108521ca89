// vostek-pack [--store] <folder> <prefix> <archive>
// Packs every file under <folder> into <archive>, naming each entry <prefix>\<path>.
#include "tools/packer/packer.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

int main(int argc, char** argv) {
    bool store = false;
    // Index of the folder argument, moved on by one when --store comes first. With the option,
    // argc is 5 and 5 - 2 leaves the three names required.
    int first = 1;
    if (argc > 1 && std::strcmp(argv[1], "--store") == 0) {
        store = true;
        first = 2;
    }
    if (argc - first != 3) {
        std::fprintf(stderr, "usage: vostek-pack [--store] <folder> <prefix> <archive>\n");
        return 2;
    }
    std::vector<uint8_t> archive;
    std::string error;
    if (!packer::PackFolder(argv[first], argv[first + 1], store, archive, error)) {
        std::fprintf(stderr, "vostek-pack: %s\n", error.c_str());
        return 1;
    }
    std::string output = argv[first + 2];
    // The archive is written beside its final name and renamed only when complete, so a failed
    // write leaves an earlier archive as it was.
    std::string temporary = output + ".part";
    {
        // The block closes the stream before the rename; Windows would otherwise refuse to rename
        // the open file.
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(archive.data()),
                  static_cast<std::streamsize>(archive.size()));
        if (!out.flush()) {
            std::fprintf(stderr, "vostek-pack: cannot write %s\n", temporary.c_str());
            std::remove(temporary.c_str());
            return 1;
        }
    }
    if (std::rename(temporary.c_str(), output.c_str()) != 0) {
        std::fprintf(stderr, "vostek-pack: cannot write %s\n", output.c_str());
        std::remove(temporary.c_str());
        return 1;
    }
    return 0;
}
