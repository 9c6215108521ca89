// The menu screens and macros of data/common/Menu/Screens/, packed into the two screen
// archives: the front end's screens into "<PP>\Menu\menuxml.dat", the in-game ones
// ("ingame_*", "tutorial", "start_*", "error") into "<PP>\Menu\ingame_menu.dat", the
// prompts ("pc_*") into both, and each macro into every archive one of whose screens
// uses it, directly or through other macros (one that no screen uses yet goes with the
// front end's screens). Every file is parsed as the game parses it: a shipped screen
// that does not parse fails the build with a line naming it.
#include "frontend/menu/XmlParser.h"
#include "tools/content/Content.h"
#include "tools/packer/packer.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace content {

namespace {

namespace fs = std::filesystem;

constexpr const char* kScreensFolder = "common/Menu/Screens"; // under data/
constexpr const char* kMacroPrefix = "macro_";
constexpr const char* kScreenExtension = ".xml";

// Which archives a screen belongs in, by its name.
struct ScreenPlace {
    const char* name; // a whole name, or a prefix when it ends in "*"
    bool frontEnd;
    bool inGame;
};
constexpr ScreenPlace kInGameScreens[] = {
    {"ingame_*", false, true}, {"tutorial", false, true}, {"start_*", false, true},
    {"error", false, true},    {"pc_*", true, true},
};

std::string Lowered(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    return text;
}

ScreenPlace PlaceOf(const std::string& screen) {
    for (const ScreenPlace& place : kInGameScreens) {
        const std::string pattern = place.name;
        const bool prefix = pattern.back() == '*';
        if (prefix ? screen.compare(0, pattern.size() - 1, pattern, 0, pattern.size() - 1) == 0
                   : screen == pattern) {
            return place;
        }
    }
    return {"", true, false};
}

// The macro names (lower-cased) the element and its descendants use.
void CollectMacros(const XmlNode& element, std::set<std::string>& macros) {
    for (int i = 0; i < element.GetChildCount(); ++i) {
        const XmlNode& child = element.GetChild(i);
        if (child.GetName() == "Macro") {
            macros.insert(Lowered(child.GetAttribute("name")));
        }
        CollectMacros(child, macros);
    }
}

struct ScreenFile {
    std::string fileName; // lower-cased, as the archive names it
    std::vector<uint8_t> bytes;
    std::set<std::string> macros; // used, lower-cased names
};

bool ReadScreenFiles(const fs::path& folder, std::map<std::string, ScreenFile>& files) {
    std::error_code error;
    if (!fs::is_directory(folder, error)) {
        std::fprintf(stderr, "vostek-content: no folder %s\n", folder.c_str());
        return false;
    }
    bool ok = true;
    for (const auto& item : fs::directory_iterator(folder)) {
        const std::string fileName = Lowered(item.path().filename().string());
        if (!item.is_regular_file() || item.path().extension() != kScreenExtension) {
            continue;
        }
        std::ifstream in(item.path(), std::ios::binary);
        ScreenFile file{fileName, {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()}, {}};
        std::unique_ptr<XmlNode> root =
            XmlParser::ParseText(std::string(file.bytes.begin(), file.bytes.end()), item.path().string());
        if (!root) {
            std::fprintf(stderr, "vostek-content: the screen file %s does not parse\n", item.path().c_str());
            ok = false;
            continue;
        }
        CollectMacros(*root, file.macros);
        files[fileName.substr(0, fileName.size() - std::string(kScreenExtension).size())] = std::move(file);
    }
    return ok;
}

bool IsMacro(const std::string& name) { return name.rfind(kMacroPrefix, 0) == 0; }

// The screens' macros and theirs in turn, as file names without the extension.
std::set<std::string> MacrosUsedBy(const std::map<std::string, ScreenFile>& files,
                                   const std::vector<std::string>& screens) {
    std::set<std::string> used;
    std::vector<std::string> open(screens);
    while (!open.empty()) {
        const std::string name = open.back();
        open.pop_back();
        auto found = files.find(name);
        if (found == files.end()) {
            continue; // a missing macro is skipped by the game too
        }
        for (const std::string& macro : found->second.macros) {
            if (used.insert(kMacroPrefix + macro).second) {
                open.push_back(kMacroPrefix + macro);
            }
        }
    }
    return used;
}

void AddEntry(const ScreenFile& file, std::vector<packer::Entry>& entries) {
    entries.push_back({packer::EntryName(std::string("data/") + kScreensFolder, file.fileName), file.bytes});
}

} // namespace

bool MenuScreenEntries(const std::string& dataFolder, std::vector<packer::Entry>& frontEnd,
                       std::vector<packer::Entry>& inGame) {
    std::map<std::string, ScreenFile> files;
    bool ok = ReadScreenFiles(fs::path(dataFolder) / kScreensFolder, files);
    std::vector<std::string> frontEndScreens, inGameScreens;
    for (const auto& [name, file] : files) {
        if (IsMacro(name)) {
            continue;
        }
        const ScreenPlace place = PlaceOf(name);
        if (place.frontEnd) {
            frontEndScreens.push_back(name);
            AddEntry(file, frontEnd);
        }
        if (place.inGame) {
            inGameScreens.push_back(name);
            AddEntry(file, inGame);
        }
    }
    const std::set<std::string> frontEndMacros = MacrosUsedBy(files, frontEndScreens);
    const std::set<std::string> inGameMacros = MacrosUsedBy(files, inGameScreens);
    for (const auto& [name, file] : files) {
        if (!IsMacro(name)) {
            continue;
        }
        const bool unused = frontEndMacros.count(name) == 0 && inGameMacros.count(name) == 0;
        if (unused) {
            std::printf("vostek-content: no screen uses %s; packed with the front end's screens\n",
                        file.fileName.c_str());
        }
        if (unused || frontEndMacros.count(name) != 0) {
            AddEntry(file, frontEnd);
        }
        if (inGameMacros.count(name) != 0) {
            AddEntry(file, inGame);
        }
    }
    return ok;
}

} // namespace content
