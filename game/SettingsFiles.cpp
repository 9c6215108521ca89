#include "game/SettingsFiles.h"

#include "core/AsciiSerializer.h"
#include "core/Cast.h"
#include "core/Debug.h"
#include "core/File.h"
#include "core/FileSystem.h"
#include "core/Object.h"
#include "core/StringUtil.h"

#include <new>
#include <string>

namespace {

constexpr int kMaxLine = 999;

// The text between the line's first two double quotes ("" when there are none).
std::string FirstQuoted(const std::string& line) {
    const size_t open = line.find('"');
    if (open == std::string::npos) {
        return std::string();
    }
    const size_t close = line.find('"', open + 1);
    if (close == std::string::npos) {
        return std::string();
    }
    return line.substr(open + 1, close - open - 1);
}

bool ReadLimitedLine(File* file, std::string& line) {
    if (!file->ReadLine(line)) {
        return false;
    }
    if (line.size() > static_cast<size_t>(kMaxLine)) {
        line.resize(static_cast<size_t>(kMaxLine));
    }
    return true;
}

} // namespace

bool LoadSettings(Cast* cast, const char* folder, const char* fileName, bool scrambled) {
    const std::string path = std::string(folder ? folder : "") + (fileName ? fileName : "");
    FileSystem* files = FileSystem::Instance();
    File* file = scrambled ? files->OpenCryptedRead(path.c_str()) : files->OpenReadBinary(path.c_str(), true);
    if (!file) {
        return false;
    }
    const int length = file->Length();
    char* buffer = new (std::nothrow) char[length > 0 ? length : 1];
    const int read = buffer && length > 0 ? file->Read(buffer, length) : 0;
    files->Close(file);
    if (!buffer) {
        DebugError("LoadSettings - no memory for %s\n", path.c_str());
        return false;
    }
    File* memory = files->OpenMemory(buffer, read);
    if (!memory) {
        return false;
    }

    std::string line;
    while (ReadLimitedLine(memory, line)) {
        const bool dynamic = line.compare(0, 20, "DYNAMIC OBJECT START") == 0;
        if (!dynamic && line.compare(0, 12, "OBJECT START") != 0) {
            continue;
        }
        const int start = memory->Tell();
        std::string typeLine;
        std::string nameLine;
        ReadLimitedLine(memory, typeLine);
        ReadLimitedLine(memory, nameLine);
        std::string name = FirstQuoted(nameLine);
        memory->seek(start, 0);
        if (dynamic) {
            DebugTrace("LoadSettings: dynamic object %s skipped\n", name.c_str());
            continue;
        }
        std::string lowerName = name;
        StringUtil::ToLower(lowerName);
        int after = start;
        bool matched = false;
        if (cast) {
            for (const auto& member : cast->GetMembers()) {
                std::string memberName = member->GetName();
                StringUtil::ToLower(memberName);
                if (memberName != lowerName || !member->object) {
                    continue;
                }
                memory->seek(start, 0);
                AsciiSerializer reader(memory, false, path.c_str());
                reader.SerializeObject(member->GetName().c_str(), member->object);
                after = memory->Tell();
                matched = true;
            }
        }
        if (!matched) {
            DebugTrace("LoadSettings: Object %s not found\n", name.c_str());
        }
        memory->seek(after, 0);
    }
    files->Close(memory);
    DebugTrace("GameBrisan::LoadSettings ok\n");
    return true;
}

bool SaveSettings(Cast* cast, const char* folder, const char* fileName, bool scrambled) {
    const std::string path = std::string(folder ? folder : "") + (fileName ? fileName : "");
    FileSystem* files = FileSystem::Instance();
    File* file = scrambled ? files->OpenCryptedWrite(path.c_str()) : files->OpenWrite(path.c_str(), false);
    if (!file) {
        DebugError("Could not save settings to %s\n", path.c_str());
        return false;
    }
    if (cast) {
        AsciiSerializer writer(file, true, path.c_str());
        for (const auto& member : cast->GetMembers()) {
            file->Printf("# ------------------------------------------------ %s\n",
                         member->GetName().c_str());
            file->Printf(member->dynamic ? "DYNAMIC OBJECT START\n" : "OBJECT START\n");
            if (member->object) {
                writer.SerializeObject(member->GetName().c_str(), member->object);
            }
        }
    }
    if (!files->Close(file)) {
        DebugError("Could not save settings to %s\n", path.c_str());
        return false;
    }
    return true;
}
