/*
 * Puts generated content on disk: text and the menus' two file lists all go through
 * WriteBinaryFile, which returns false on failure, and the level helpers give the numbers and
 * folder names.
 */
#include "tools/content/Content.h"

#include "tools/content/LevelTable.h"

#include <cstdio>
#include <filesystem>
#include <fstream>

namespace content {

std::vector<int> LevelNumbers() {
    std::vector<int> levels;
    for (int level = 1; level <= kLevelCount; ++level) {
        levels.push_back(level);
    }
    return levels;
}

std::string LevelFolderName(int level) {
    char name[16];
    // Pads to two digits: level 3 gives "level03".
    std::snprintf(name, sizeof name, "level%02d", level);
    return name;
}

bool WriteBinaryFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    namespace fs = std::filesystem;
    std::error_code error;
    // A failure here surfaces below, when the stream cannot open its file in the absent folder.
    fs::create_directories(fs::path(path).parent_path(), error);
    std::string temporary = path + ".tmp";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        // Pushes buffered bytes out so that a failed write shows in the stream's state before it
        // is tested.
        out.flush();
        if (!out) {
            std::fprintf(stderr, "vostek-content: cannot write %s\n", path.c_str());
            return false;
        }
    }
    // The block above has closed the stream; Windows can refuse to rename a file still open.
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

bool GenerateMenuContent(const std::string& outputFolder) {
    bool ok = true;
    for (const auto& files : {MenuContentFiles(), MenuObjectFiles()}) {
        for (const GeneratedFile& file : files) {
            // The write stands before "&& ok" so that one failure does not skip the remaining
            // files.
            ok = WriteBinaryFile(outputFolder + "/" + file.path, file.bytes) && ok;
        }
    }
    return ok;
}

} // namespace content
