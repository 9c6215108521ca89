#include "tools/content/SettingsBlocks.h"

#include "core/AsciiSerializer.h"
#include "core/File.h"
#include "core/Object.h"

#include <cstring>
#include <fstream>
#include <iterator>

namespace content {

bool ReadSettingsBlocks(const std::string& diskPath, const std::map<std::string, Object*>& objects) {
    std::ifstream in(diskPath, std::ios::binary);
    if (!in) {
        return false;
    }
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    MemFile file;
    char* block = new char[text.size() + 1];
    std::memcpy(block, text.data(), text.size());
    file.SetBuffer(block, int(text.size()), true);
    std::string line;
    while (file.ReadLine(line)) {
        if (line.rfind("OBJECT START", 0) != 0) {
            continue;
        }
        int start = file.Tell();
        std::string typeLine, nameLine;
        file.ReadLine(typeLine);
        file.ReadLine(nameLine);
        size_t open = nameLine.find('"'), close = nameLine.find('"', open + 1);
        std::string name = open != std::string::npos && close != std::string::npos
                               ? nameLine.substr(open + 1, close - open - 1)
                               : std::string();
        file.seek(start, 0);
        auto it = objects.find(name);
        if (it != objects.end()) {
            AsciiSerializer reader(&file, false, diskPath.c_str());
            reader.SerializeObject(name.c_str(), it->second);
        }
    }
    return true;
}

} // namespace content
