// Every shipped screen and macro as the game reads them: from the run folder's two
// screen archives through FileSystem, each archive alone, as each game state adds its
// own. Each file parses to one root, and every element a screen loads names a
// registered item class, "Group", or "Macro" with a macro file in the same archive.
#include "core/FileSystem.h"
#include "core/Registries.h"
#include "frontend/FrontendClasses.h"
#include "frontend/menu/XmlParser.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace {

struct ScreenArchive {
    const char* disk;     // under the run folder
    const char* gameName; // as the game state adds it
    const char* firstScreen;
    // The screens and macros it must hold besides (each macro goes with the screens that use it).
    std::vector<std::string> required;
};
const ScreenArchive kScreenArchives[] = {
    {"data/pc/Menu/menuxml.dat", "<PP>\\Menu\\menuxml.dat", "preload",
     {"macro_backdrop.xml", "macro_title.xml"}},
    {"data/pc/Menu/ingame_menu.dat", "<PP>\\Menu\\ingame_menu.dat", "ingame_preload",
     {"ingame_start_race.xml", "tutorial.xml", "macro_panel.xml", "macro_hints.xml"}},
};
constexpr const char* kScreensPath = "<CP>\\Menu\\Screens\\";
constexpr const char* kEntryFolder = "data\\common\\menu\\screens\\";

// The file names (lower-cased, as packed) of the archive's screen entries.
std::vector<std::string> ScreenEntries(const std::string& archive) {
    const std::string bytes = testsupport::ReadFile(archive);
    std::vector<std::string> names;
    if (bytes.size() < size_t(DataFileInfo::kHeaderSize)) {
        ADD_FAILURE() << archive << " is no archive";
        return names;
    }
    int32_t count = 0;
    std::memcpy(&count, bytes.data() + DataFileInfo::kCountOffset, sizeof(count));
    for (int32_t i = 0; i < count; ++i) {
        DataFileEntry entry;
        const size_t at = size_t(DataFileInfo::kHeaderSize) + size_t(i) * sizeof(DataFileEntry);
        if (at + sizeof(entry) > bytes.size()) {
            ADD_FAILURE() << archive << ": entry " << i << " beyond its end";
            break;
        }
        std::memcpy(&entry, bytes.data() + at, sizeof(entry));
        const std::string name(entry.name, strnlen(entry.name, sizeof(entry.name)));
        EXPECT_EQ(name.rfind(kEntryFolder, 0), 0u) << name;
        names.push_back(name.substr(std::strlen(kEntryFolder)));
    }
    return names;
}

// What Menu::Load makes of the element's children, checked as it would load them.
void CheckLoadedElements(const XmlNode& element, const std::string& file) {
    for (int i = 0; i < element.GetChildCount(); ++i) {
        const XmlNode& child = element.GetChild(i);
        const std::string where = file + " line " + std::to_string(child.GetLine());
        if (child.GetName() == "Group") {
            CheckLoadedElements(child, file);
        } else if (child.GetName() == "Macro") {
            const std::string macro =
                kScreensPath + std::string("macro_") + child.GetAttribute("name") + ".xml";
            EXPECT_TRUE(FileSystem::Instance()->FileExists(macro.c_str())) << where << ": no " << macro;
        } else {
            EXPECT_TRUE(MenuItemRegistry().Has("Menu" + child.GetName()))
                << where << ": no item class for " << child.GetName();
        }
    }
}

class ScreenFiles : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterFrontendClasses();
        FileSystem::Instance()->SetPath("<PP>", "data\\pc");
        FileSystem::Instance()->SetPath("<CP>", "data\\common");
    }
    void TearDown() override {
        FileSystem::Instance()->RemovePath("<PP>");
        FileSystem::Instance()->RemovePath("<CP>");
    }
};

} // namespace

TEST_F(ScreenFiles, EveryScreenAndMacroParsesAndNamesOnlyWhatLoads) {
    std::set<std::string> packed;
    for (const ScreenArchive& archive : kScreenArchives) {
        SCOPED_TRACE(archive.gameName);
        const std::string copy = testsupport::TestFolder() + "/" + archive.disk;
        std::filesystem::create_directories(std::filesystem::path(copy).parent_path());
        std::filesystem::copy_file(testsupport::RunFolder() + "/" + archive.disk, copy,
                                   std::filesystem::copy_options::overwrite_existing);
        FileSystem::Instance()->AddDataFile(archive.gameName, false);
        const std::vector<std::string> entries = ScreenEntries(copy);
        EXPECT_NE(std::find(entries.begin(), entries.end(), std::string(archive.firstScreen) + ".xml"),
                  entries.end());
        for (const std::string& required : archive.required) {
            EXPECT_NE(std::find(entries.begin(), entries.end(), required), entries.end()) << required;
        }
        for (const std::string& entry : entries) {
            std::unique_ptr<XmlNode> root = XmlParser::ParseGameFile(kScreensPath + entry, true);
            ASSERT_NE(root, nullptr) << entry;
            CheckLoadedElements(*root, entry);
            packed.insert(entry);
        }
        FileSystem::Instance()->RemoveDataFile(archive.gameName);
    }
    // Every hand-written file reaches a game state.
    for (const auto& file :
         std::filesystem::directory_iterator(VOSTEK_SOURCE_DIR "/data/common/Menu/Screens")) {
        std::string name = file.path().filename().string();
        std::transform(name.begin(), name.end(), name.begin(),
                       [](unsigned char c) { return char(std::tolower(c)); });
        EXPECT_EQ(packed.count(name), 1u) << name << " is in no screen archive";
    }
    EXPECT_TRUE(testsupport::RecordedBoxes().empty());
}
