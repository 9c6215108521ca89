// The archives the level load adds. The hand-written settings files of data/ are
// packed here, not copied loose (data/CMakeLists.txt leaves them out), so that the
// game reads the delivered settings from the archives and an editor save on disk,
// being newer, wins. Archives that hold nothing yet are written empty, so that every
// archive the load adds exists.
#include "tools/content/Content.h"
#include "tools/content/ItemContent.h"
#include "tools/content/LevelTable.h"
#include "tools/content/Meshes.h"
#include "tools/content/RiderContent.h"
#include "tools/content/WeaponContent.h"
#include "tools/packer/packer.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace content {

namespace {

namespace fs = std::filesystem;

// A folder of data/ packed under its in-game name.
struct PackedFolder {
    const char* folder;  // under data/, with "/"
    const char* archive; // under the run folder
};

constexpr const char* kLevelArchive = "data/pc/level01/level01.dat"; // level 1's, of data/'s files
constexpr const char* kItemArchive = "data/pc/items/items.dat";
constexpr const char* kTrafficArchive = "data/pc/traffic/traffic.dat";
// Inside the far plane of every view: a split-screen half sees half the level's 500.
constexpr float kSkydomeRadius = 200.0f;
constexpr const char* kSkyTexture = "skydome";

const PackedFolder kPackedFolders[] = {
    {"common/settings/global", "data/pc/settings/settings.dat"},
    {"pc/settings/global", "data/pc/settings/settings.dat"},
    {"common/level01/settings", kLevelArchive},
    {"pc/level01/settings", kLevelArchive},
    {"common/Items", kItemArchive},
    {"common/traffic", kTrafficArchive},
};

// Archives the level load adds that hold nothing of ours yet.
const char* const kEmptyArchives[] = {"data/pc/sfx/sfx.dat"};
constexpr const char* kMiscArchive = "data/pc/misc/misc.dat";
constexpr const char* kFrontEndScreensArchive = "data/pc/Menu/menuxml.dat";
constexpr const char* kInGameScreensArchive = "data/pc/Menu/ingame_menu.dat";
constexpr const char* kHudArchive = "data/pc/hud/hud.dat";
constexpr const char* kWeaponArchive = "data/pc/weapons/weapons.dat";

// Generated settings packed beside data/'s: the riders' slot table.
struct GeneratedSetting {
    const char* folder; // the in-game folder under data/, with "/"
    const char* file;
    const char* archive;
    std::string (*text)();
};

const GeneratedSetting kGeneratedSettings[] = {
    {"common/settings/global", "anims.txt", "data/pc/settings/settings.dat", RiderAnimsText},
};

bool AddFolder(const std::string& dataFolder, const std::string& folder,
               std::vector<packer::Entry>& entries) {
    const fs::path root = fs::path(dataFolder) / folder;
    std::error_code error;
    if (!fs::is_directory(root, error)) {
        std::fprintf(stderr, "vostek-content: no folder %s\n", root.c_str());
        return false;
    }
    for (const auto& item : fs::recursive_directory_iterator(root)) {
        if (!item.is_regular_file()) {
            continue;
        }
        std::ifstream in(item.path(), std::ios::binary);
        packer::Entry entry;
        entry.name = packer::EntryName("data/" + folder, fs::relative(item.path(), root).generic_string());
        entry.bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        entries.push_back(std::move(entry));
    }
    return true;
}

bool WriteArchive(const std::string& path, std::vector<packer::Entry> entries) {
    std::vector<uint8_t> archive;
    std::string error;
    if (!packer::PackEntries(std::move(entries), false, archive, error)) {
        std::fprintf(stderr, "vostek-content: %s: %s\n", path.c_str(), error.c_str());
        return false;
    }
    return WriteBinaryFile(path, archive);
}

// A level's sky: the dome and the gradient texture of its light, under the level folder.
bool AddSky(int level, std::vector<packer::Entry>& entries) {
    const std::string folder = std::string(kProjectFolder) + "/" + LevelFolderName(level);
    const LightLook& look = LookOf(LevelRowOf(level)->light);
    kit::gfx::Clump* dome = MakeSkydomeClump(kSkydomeRadius, kSkyTexture);
    packer::Entry model;
    model.name = packer::EntryName(folder, "objects/skydome.dff");
    const bool written = kit::gfx::ClumpWrite(dome, model.bytes);
    kit::gfx::ClumpDestroy(dome);
    packer::Entry texture;
    texture.name = packer::EntryName(folder, std::string(kTextureSetFolder) + "/" + kSkyTexture + ".tga");
    texture.bytes = EncodeTga(4, 64, 24, SkyTexels(4, 64, look.zenith, look.horizon));
    entries.push_back(std::move(model));
    entries.push_back(std::move(texture));
    return written;
}

// The archive "level%02d.dat" of a level after the first: its settings (LevelContent.cpp),
// its sky and the placed models of level 1's objects.txt, which it rides too.
bool WriteLevelArchive(int level, const std::string& outputFolder, const std::string& dataFolder) {
    std::vector<packer::Entry> entries;
    bool ok = LevelSettingsEntries(level, outputFolder, dataFolder, entries);
    ok = AddSky(level, entries) && ok;
    ok = ElementEntries(level, entries) && ok;
    const std::string name = LevelFolderName(level);
    return WriteArchive(outputFolder + "/" + kProjectFolder + "/" + name + "/" + name + ".dat",
                        std::move(entries)) &&
           ok;
}

} // namespace

bool GenerateArchives(const std::string& outputFolder, const std::string& dataFolder) {
    bool ok = true;
    std::vector<std::string> archives;
    for (const PackedFolder& row : kPackedFolders) {
        if (std::find(archives.begin(), archives.end(), row.archive) == archives.end()) {
            archives.push_back(row.archive);
        }
    }
    for (const std::string& archive : archives) {
        std::vector<packer::Entry> entries;
        for (const PackedFolder& row : kPackedFolders) {
            if (archive == row.archive) {
                ok = AddFolder(dataFolder, row.folder, entries) && ok;
            }
        }
        for (const GeneratedSetting& setting : kGeneratedSettings) {
            if (archive == setting.archive) {
                const std::string text = setting.text();
                entries.push_back({packer::EntryName(std::string("data/") + setting.folder, setting.file),
                                   std::vector<uint8_t>(text.begin(), text.end())});
            }
        }
        if (archive == kLevelArchive) {
            ok = AddSky(1, entries) && ok;
            ok = ElementEntries(1, entries) && ok;
            ok = TrafficRouteEntries(entries) && ok;
        }
        if (archive == kTrafficArchive) {
            ok = TrafficEntries(entries) && ok;
        }
        if (archive == kItemArchive) {
            ok = ProjectileEntries(entries) && ok;
            ok = GuideEntries(entries) && ok;
            ok = ItemEntries(entries) && ok;
            ok = AdModelEntries(entries) && ok;
            AddWeaponGlow(entries);
        }
        ok = WriteArchive(outputFolder + "/" + archive, std::move(entries)) && ok;
    }
    std::vector<packer::Entry> misc;
    FlareEntries(misc);
    ok = WriteArchive(outputFolder + "/" + kMiscArchive, std::move(misc)) && ok;
    std::vector<packer::Entry> hud;
    ok = HudEntries(hud) && ok;
    ok = WriteArchive(outputFolder + "/" + kHudArchive, std::move(hud)) && ok;
    std::vector<packer::Entry> weapons;
    ok = WeaponEntries(weapons) && ok;
    ok = WriteArchive(outputFolder + "/" + kWeaponArchive, std::move(weapons)) && ok;
    std::vector<packer::Entry> frontEndScreens, inGameScreens;
    ok = MenuScreenEntries(dataFolder, frontEndScreens, inGameScreens) && ok;
    ok = WriteArchive(outputFolder + "/" + kFrontEndScreensArchive, std::move(frontEndScreens)) && ok;
    ok = WriteArchive(outputFolder + "/" + kInGameScreensArchive, std::move(inGameScreens)) && ok;
    for (const char* archive : kEmptyArchives) {
        ok = WriteArchive(outputFolder + "/" + archive, {}) && ok;
    }
    for (int level : LevelNumbers()) {
        if (level != 1) {
            ok = WriteLevelArchive(level, outputFolder, dataFolder) && ok;
        }
    }
    return ok;
}

} // namespace content
