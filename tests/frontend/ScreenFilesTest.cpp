// Every shipped screen and macro as the game reads them: from the run folder's two
// screen archives through FileSystem, each archive alone, as each game state adds its
// own. Each file parses to one root, and every element a screen loads names a
// registered item class, "Group", or "Macro" with a macro file in the same archive.
// The in-game screens answer the race by their buttons. The screens name only the menu
// manager's commands, screens that exist and texts of the text table.
#include "core/FileSystem.h"
#include "core/MessageNames.h"
#include "core/Registries.h"
#include "frontend/BrisanMenu.h"
#include "frontend/FrontendClasses.h"
#include "frontend/menu/XmlParser.h"
#include "render/TextManager.h"
#include "tests/frontend/MenuTestSupport.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <regex>
#include <set>
#include <sstream>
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
     {"macro_backdrop.xml", "macro_title.xml", "pc_read_failed.xml", "pc_read_restored.xml", "pc_write_ok.xml",
      "pc_write_failed.xml", "macro_prompt.xml", "macro_panel.xml"}},
    {"data/pc/Menu/ingame_menu.dat", "<PP>\\Menu\\ingame_menu.dat", "ingame_preload",
     {"ingame_start_race.xml", "tutorial.xml", "ingame_menu.xml", "ingame_mission_summary.xml",
      "ingame_mission_failed_summary.xml", "ingame_mp_summary_race.xml", "ingame_mp_summary_gangwar.xml",
      "start_race_sp.xml", "start_race_mp.xml", "start_gangwar_sp.xml", "start_gangwar_mp.xml",
      "start_timeattack_sp.xml", "error.xml", "macro_briefing.xml", "macro_backdrop.xml", "macro_title.xml",
      "macro_panel.xml", "macro_hints.xml", "pc_read_failed.xml", "pc_read_restored.xml", "pc_write_ok.xml",
      "pc_write_failed.xml", "macro_prompt.xml"}},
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
        MessageServer::Instance()->Init();
        RegisterFrontendClasses();
        FileSystem::Instance()->SetPath("<PP>", "data\\pc");
        FileSystem::Instance()->SetPath("<CP>", "data\\common");
    }
    void TearDown() override {
        FileSystem::Instance()->RemovePath("<PP>");
        FileSystem::Instance()->RemovePath("<CP>");
        MessageServer::Instance()->Shutdown();
    }
    // The run folder's archive as the game state adds it.
    static void AddArchive(const ScreenArchive& archive) {
        const std::string copy = testsupport::TestFolder() + "/" + archive.disk;
        std::filesystem::create_directories(std::filesystem::path(copy).parent_path());
        std::filesystem::copy_file(testsupport::RunFolder() + "/" + archive.disk, copy,
                                   std::filesystem::copy_options::overwrite_existing);
        FileSystem::Instance()->AddDataFile(archive.gameName, false);
    }
};

} // namespace

TEST_F(ScreenFiles, EveryScreenAndMacroParsesAndNamesOnlyWhatLoads) {
    std::set<std::string> packed;
    for (const ScreenArchive& archive : kScreenArchives) {
        SCOPED_TRACE(archive.gameName);
        AddArchive(archive);
        const std::string copy = testsupport::TestFolder() + "/" + archive.disk;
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

TEST_F(ScreenFiles, TheInGameScreensAnswerTheRaceByTheirButtons) {
    AddArchive(kScreenArchives[1]);
    // (MenuPanelPicture draws each with its pictures and checks that none warns.)
    // The race's answers: start screen, tutorial and briefings 1; the pause menu 1
    // resume, 2 restart, 3 quit; the results 1 continue, 3 restart, 4 the main menu.
    using Buttons = std::vector<std::pair<const char*, const char*>>;
    const Buttons results = {{"continue", "1"}, {"restart", "3"}, {"main menu", "4"}};
    const Buttons briefing = {{"continue", "1"}};
    struct Case {
        const char* screen;
        Buttons buttons; // the first is selected when the screen opens
        bool backResumes;
    } cases[] = {
        {"ingame_start_race", {{"start", "1"}}, false},
        {"ingame_menu", {{"resume", "1"}, {"restart", "2"}, {"quit", "3"}}, true},
        {"tutorial", {{"ok", "1"}}, true},
        {"ingame_mission_summary", results, false},
        {"ingame_mission_failed_summary", results, false},
        {"ingame_mp_summary_race", results, false},
        {"ingame_mp_summary_gangwar", results, false},
        {"start_race_sp", briefing, false},
        {"start_race_mp", briefing, false},
        {"start_gangwar_sp", briefing, false},
        {"start_gangwar_mp", briefing, false},
        {"start_timeattack_sp", briefing, false},
        {"error", briefing, false},
        {"pc_read_failed", {{"ok", "1"}}, true},
        {"pc_read_restored", {{"ok", "1"}}, true},
        {"pc_write_ok", {{"ok", "1"}}, true},
        {"pc_write_failed", {{"ok", "1"}}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.screen);
        menutest::RecordingOwner owner;
        menutest::RecordingMenu screen;
        screen.SetOwner(&owner);
        ASSERT_TRUE(screen.Load(XmlParser::ParseGameFile(kScreensPath + std::string(c.screen) + ".xml", true)));
        screen.StartTransition(Menu::kTransitionShown);
        screen.Update(0.0f);
        EXPECT_EQ(screen.GetSelectedItemName(), c.buttons.front().first);
        for (const auto& [name, answer] : c.buttons) {
            screen.SelectItem(name);
            MenuItem* button = screen.GetSelectedItem();
            ASSERT_NE(button, nullptr) << name;
            owner.sent.clear();
            button->OnMessage(messages::kMenuSelect.Id(), nullptr);
            EXPECT_EQ(owner.sent, (std::vector<menutest::Sent>{{"Return", answer, button}})) << name;
        }
        owner.sent.clear();
        screen.OnMessage(messages::kMenuBack.Id(), nullptr);
        const std::vector<menutest::Sent> backSends =
            c.backResumes ? std::vector<menutest::Sent>{{"Return", "1", nullptr}} : std::vector<menutest::Sent>{};
        EXPECT_EQ(owner.sent, backSends);
    }
    // The pause menu's buttons stand in a column: down from RESUME reaches QUIT.
    menutest::RecordingMenu pause;
    ASSERT_TRUE(pause.Load(XmlParser::ParseGameFile(std::string(kScreensPath) + "ingame_menu.xml", true)));
    pause.StartTransition(Menu::kTransitionShown);
    pause.Update(0.0f);
    for (const char* expected : {"restart", "quit", "resume"}) {
        pause.GetSelectedItem()->OnMessage(messages::kMenuDown.Id(), nullptr);
        EXPECT_EQ(pause.GetSelectedItemName(), expected);
    }
    FileSystem::Instance()->RemoveDataFile(kScreenArchives[1].gameName);
}

namespace {

// Every element's attributes, depth first.
void ForEachAttribute(const XmlNode& element, const std::function<void(const XmlNode&, const XmlAttribute&)>& visit) {
    for (int i = 0; i < element.GetAttributeCount(); ++i) {
        visit(element, element.GetAttributeAt(i));
    }
    for (int i = 0; i < element.GetChildCount(); ++i) {
        ForEachAttribute(element.GetChild(i), visit);
    }
}

// The words of a command text's commands ("SetMenu main;QuitGame": {"SetMenu", "main"}, {"QuitGame"}).
std::vector<std::vector<std::string>> CommandsOf(const std::string& text) {
    std::vector<std::vector<std::string>> commands;
    std::stringstream pieces(text);
    for (std::string piece; std::getline(pieces, piece, ';');) {
        std::stringstream words(piece);
        std::vector<std::string> command;
        for (std::string word; words >> word;) {
            command.push_back(word);
        }
        if (!command.empty()) {
            commands.push_back(command);
        }
    }
    return commands;
}

} // namespace

// What the hand-written screens name: every command is one the menu manager answers,
// every screen a command goes to is a screen file, every text id "%n%" is in the text table.
TEST_F(ScreenFiles, EveryCommandScreenAndTextTheScreensNameExists) {
    TextManager::Instance()->LoadBytes(testsupport::ReadFile(VOSTEK_SOURCE_DIR "/data/common/text_english.csv"));
    const std::string folder = VOSTEK_SOURCE_DIR "/data/common/Menu/Screens/";
    const std::set<std::string> kScreenArguments = {"SetMenu", "SwitchMenu", "StoreMenu"};
    const std::regex textId(R"(%(\d+)%)");
    int commands = 0;
    for (const auto& file : std::filesystem::directory_iterator(folder)) {
        const std::string name = file.path().filename().string();
        std::unique_ptr<XmlNode> root = XmlParser::ParseText(testsupport::ReadFile(file.path().string()), name);
        ASSERT_NE(root, nullptr) << name;
        ForEachAttribute(*root, [&](const XmlNode& element, const XmlAttribute& attribute) {
            const std::string where = name + " line " + std::to_string(element.GetLine());
            for (std::sregex_iterator id(attribute.GetValue().begin(), attribute.GetValue().end(), textId), end;
                 id != end; ++id) {
                EXPECT_TRUE(TextManager::Instance()->HasText(std::stoi((*id)[1]))) << where << ": text " << (*id)[0];
            }
            if (attribute.GetName().rfind("On", 0) != 0) {
                return;
            }
            for (const std::vector<std::string>& command : CommandsOf(attribute.GetValue())) {
                ++commands;
                EXPECT_TRUE(BrisanMenu::IsCommand(command[0])) << where << ": " << command[0];
                if (kScreenArguments.count(command[0]) && command.size() > 1) {
                    EXPECT_TRUE(std::filesystem::exists(folder + command[1] + ".xml"))
                        << where << ": " << command[0] << " " << command[1];
                }
            }
        });
    }
    EXPECT_GT(commands, 0);
    TextManager::Instance()->Clear();
}
