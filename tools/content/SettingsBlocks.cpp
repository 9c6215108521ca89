/*
 * Copies a settings file into memory and scans it line by line for the lines that open an object
 * block. One pass peeks at a block's name and hands the block to the serializer when the caller
 * has an object of that name. The other collects class and name pairs without loading an object.
 * Both rely on the class line and the name line directly following the start line.
 */
#include "tools/content/SettingsBlocks.h"

#include "core/AsciiSerializer.h"
#include "core/File.h"
#include "core/Object.h"

#include <cstring>
#include <fstream>
#include <iterator>

namespace content {

namespace {

constexpr const char* kBlockStart = "OBJECT START";
constexpr const char* kDynamicBlockStart = "DYNAMIC OBJECT START";

// Matches at position 0 only, so the dynamic form needs its own test; text after the prefix is
// accepted.
bool StartsBlock(const std::string& line) {
    return line.rfind(kBlockStart, 0) == 0 || line.rfind(kDynamicBlockStart, 0) == 0;
}

// The text between the first two double quotes of a line ("" without them).
std::string Quoted(const std::string& line) {
    // Without a quote, open + 1 wraps to 0 and the second search fails too. For a "bc" d, open is
    // 2 and close is 5, giving the two characters bc.
    const size_t open = line.find('"'), close = line.find('"', open + 1);
    return open != std::string::npos && close != std::string::npos ? line.substr(open + 1, close - open - 1)
                                                                   : std::string();
}

// The file in memory; false when it cannot be read.
bool OpenInMemory(const std::string& diskPath, MemFile& file) {
    std::ifstream in(diskPath, std::ios::binary);
    if (!in) {
        return false;
    }
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    char* block = new char[text.size() + 1];
    std::memcpy(block, text.data(), text.size());
    file.SetBuffer(block, int(text.size()), true);
    return true;
}

} // namespace

bool ReadSettingsBlocks(const std::string& diskPath, const std::map<std::string, Object*>& objects) {
    MemFile file;
    if (!OpenInMemory(diskPath, file)) {
        return false;
    }
    std::string line;
    while (file.ReadLine(line)) {
        if (!StartsBlock(line)) {
            continue;
        }
        int start = file.Tell();
        std::string typeLine, nameLine;
        file.ReadLine(typeLine);
        file.ReadLine(nameLine);
        const std::string name = Quoted(nameLine);
        // Back to the class line, so that the serializer reads the block from there and not from
        // after the name.
        file.seek(start, 0);
        auto it = objects.find(name);
        // A block with an unknown name is passed over as ordinary lines, and the result stays
        // true.
        if (it != objects.end()) {
            AsciiSerializer reader(&file, false, diskPath.c_str());
            reader.SerializeObject(name.c_str(), it->second);
        }
    }
    return true;
}

std::vector<SettingsBlockName> ListSettingsBlocks(const std::string& diskPath) {
    std::vector<SettingsBlockName> blocks;
    MemFile file;
    if (!OpenInMemory(diskPath, file)) {
        return blocks;
    }
    std::string line;
    while (file.ReadLine(line)) {
        if (!StartsBlock(line)) {
            continue;
        }
        std::string typeLine, nameLine;
        file.ReadLine(typeLine);
        file.ReadLine(nameLine);
        blocks.push_back({Quoted(typeLine), Quoted(nameLine)});
    }
    return blocks;
}

} // namespace content
