#include "tools/content/Content.h"

#include <cstdio>
#include <filesystem>
#include <fstream>

namespace content {

std::vector<int> LevelNumbers() { return {1, 2, 3, 4, 5, 6, 7, 8}; }

std::string LevelFolderName(int level) {
    char name[16];
    std::snprintf(name, sizeof name, "level%02d", level);
    return name;
}

bool WriteBinaryFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    namespace fs = std::filesystem;
    std::error_code error;
    fs::create_directories(fs::path(path).parent_path(), error);
    std::string temporary = path + ".tmp";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        out.flush();
        if (!out) {
            std::fprintf(stderr, "vostek-content: cannot write %s\n", path.c_str());
            return false;
        }
    }
    fs::rename(temporary, path, error);
    if (error) {
        std::fprintf(stderr, "vostek-content: cannot write %s (%s)\n", path.c_str(), error.message().c_str());
        return false;
    }
    return true;
}

bool WriteTextFile(const std::string& path, const std::string& text) {
    return WriteBinaryFile(path, std::vector<uint8_t>(text.begin(), text.end()));
}

} // namespace content
