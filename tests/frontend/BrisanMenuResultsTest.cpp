// The race summary's and the debriefing's commands on screens of their items: what the
// summary hides and says, the debriefing's pages from the unlocks to the best-lap table
// with its name entry, the save it writes and the credits after the last gold, and the
// two-player debriefing's winner, name entries and table.
#include "frontend/BrisanMenu.h"
#include "core/FileSystem.h"
#include "core/MessageServer.h"
#include "frontend/FrontendClasses.h"
#include "frontend/SaveGameMenu.h"
#include "frontend/menu/MenuImage.h"
#include "game/GameMissions.h"
#include "game/GameParameters.h"
#include "game/SaveData.h"
#include "render/TextManager.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <initializer_list>
#include <iterator>
#include <string>

namespace {

std::string SummaryScreen() {
    std::string items;
    for (int lap = 0; lap <= 5; ++lap) {
        for (const char* row : {"lap%d_time", "lap%d_head", "lap%d_p2_time", "lap%d_p2_head"}) {
            char name[32];
            std::snprintf(name, sizeof name, row, lap);
            items += std::string("<StaticText name=\"") + name + "\"/>";
        }
    }
    for (const char* name : {"gangwon", "ganglost", "silver_img", "gold_img", "silver_txt", "gold_txt", "failed_txt",
                             "p1_winner", "p1_looser", "p2_winner", "p2_looser"}) {
        items += std::string("<StaticText name=\"") + name + "\"/>";
    }
    return "<Screen OnLoad=\"LoadSummary\">" + items + "</Screen>";
}

// The debriefing's items, as the shipped screen has them.
std::string DebriefingScreen(const char* onLoad) {
    std::string items = "<TextButton name=\"continue\"/><TextButton name=\"leftbar\"/>"
                        "<VirtualKeyboard name=\"keyboard\"/><Image name=\"unlocked_item_image\"/>";
    for (const char* name : {"keyboardclump", "keyboardclump2", "keyboardclump3", "subhead", "namefield", "trackname",
                             "dot_icon", "dot_text", "winner_img", "looser_img", "winner_points", "looser_points",
                             "winner_name", "looser_name", "winner_bike", "looser_bike"}) {
        items += std::string("<StaticText name=\"") + name + "\"/>";
    }
    for (int i = 0; i < 5; ++i) {
        items += "<StaticText name=\"dot_icon_" + std::to_string(i) + "\"/>";
        for (const char* row : {"", "name", "min"}) {
            items += "<StaticText name=\"" + std::string(row) + std::to_string(i + 1) + "\"/>";
        }
    }
    return std::string("<Screen selected=\"continue\" OnLoad=\"") + onLoad + "\">" + items + "</Screen>";
}

class BrisanMenuResults : public ::testing::Test {
protected:
    void SetUp() override {
        MessageServer::Instance()->Init();
        RegisterFrontendClasses();
        FileSystem::Instance()->SetPath("<CP>", "data\\common");
        FileSystem::Instance()->SetPath("<PP>", "project\\");
        FileSystem::Instance()->SetPath("<SP>", "save\\");
        testsupport::WriteFile("data/common/Menu/Screens/summary.xml", SummaryScreen());
        testsupport::WriteFile("data/common/Menu/Screens/debriefing.xml", DebriefingScreen("LoadDebriefing"));
        testsupport::WriteFile("data/common/Menu/Screens/debriefing_mp.xml",
                               DebriefingScreen("LoadMultiplayerDebriefing"));
        kept = *parameters;
        std::copy(std::begin(missions->missionTrack), std::end(missions->missionTrack), keptTracks);
        std::copy(std::begin(missions->missionType), std::end(missions->missionType), keptTypes);
        parameters->GetSaveData(true)->Reset();
        Record()->ResetCurrentProfile();
        Record()->SetProfileName("Mara");
        parameters->ResetLapTimes();
        parameters->textsLoaded = true;
        TextManager::Instance()->Clear();
        TextManager::Instance()->LoadBytes("20730;BEST LAP\n20731;TRACK\n20732;BIKE\n20734;EXTRA\n20712;New best lap\n"
                                           "20713;New track\n20714;New bike\n20715;New extra\n20727;m\n20728;s\n"
                                           "20610;PLAYER 1\n20611;PLAYER 2\n");
        menu->Init(true);
    }
    void TearDown() override {
        menu->Shutdown();
        SaveGameMenu::Instance()->Close();
        TextManager::Instance()->Clear();
        *parameters = kept;
        parameters->GetSaveData(true)->Reset();
        std::copy(std::begin(keptTracks), std::end(keptTracks), missions->missionTrack);
        std::copy(std::begin(keptTypes), std::end(keptTypes), missions->missionType);
        for (const char* alias : {"<SP>", "<PP>", "<CP>"}) {
            FileSystem::Instance()->RemovePath(alias);
        }
        MessageServer::Instance()->Shutdown();
    }
    intptr_t Send(const char* name, const char* argument = "") {
        MenuCommand command{nullptr, argument};
        return menu->OnMessage(MessageServer::Instance()->GetMessageId(name), &command);
    }
    SaveData* Record() { return parameters->GetSaveData(true); }
    MenuItem* Item(const std::string& name) { return menu->GetScreen()->GetItem(name); }
    bool Visible(const std::string& name) { return Item(name)->IsVisible(); }
    std::string Variable(const char* name) { return menu->GetScreen()->textVariables[name]; }
    // The screen loaded again, as "continue" fades to it.
    void Show(const char* screen) {
        ASSERT_TRUE(menu->SetMenu(screen)) << screen;
    }
    std::vector<std::string> VisibleDots() {
        std::vector<std::string> dots;
        for (int dot = 0; dot < 5; ++dot) {
            const std::string name = "dot_icon_" + std::to_string(dot);
            if (Visible(name)) {
                dots.push_back(name);
            }
        }
        return dots;
    }

    BrisanMenu* menu = BrisanMenu::Instance();
    GameParameters* parameters = GameParameters::Instance();
    GameMissions* missions = GameMissions::Instance();
    GameParameters kept;
    int keptTracks[GameMissions::kMissions] = {};
    int keptTypes[GameMissions::kMissions] = {};
};

TEST_F(BrisanMenuResults, TheSummaryShowsTheMedalItsReasonsAndTheLapsRidden) {
    TextManager::Instance()->LoadBytes("20028;%d riders knocked off\n20027;Silver needs %d\n");
    const struct {
        int players, mode, medal, laps;
        std::initializer_list<const char*> shown;
    } cases[] = {
        {1, 4, 0, 2, {"lap1_time", "lap1_head", "lap2_time", "lap2_head", "failed_txt"}},
        {1, 1, 1, 3, {"lap1_time", "lap1_head", "lap2_time", "lap2_head", "lap3_time", "lap3_head", "silver_img",
                      "silver_txt"}},
        {1, 2, 2, 1, {"lap1_time", "lap1_head", "gold_img", "gold_txt", "failed_txt"}},
        {1, 0, 1, 3, {"gangwon", "silver_img", "silver_txt"}},
        {1, 0, 0, 3, {"ganglost", "failed_txt"}},
        {2, 9, 0, 2, {"lap1_time", "lap2_p2_head", "p1_winner", "p2_looser", "silver_img", "gold_img", "silver_txt",
                      "gold_txt", "failed_txt", "gangwon", "ganglost"}},
    };
    for (const auto& c : cases) {
        parameters->player_count = c.players;
        parameters->game_mode = c.mode;
        parameters->medal = c.medal;
        parameters->laps = c.laps;
        parameters->racePosition[0] = 1;
        parameters->racePosition[1] = 2;
        parameters->enemiesKilled = 3;
        Show("summary");
        for (int i = 0; i < menu->GetScreen()->GetItemCount(); ++i) {
            const MenuItem* item = &menu->GetScreen()->GetItemAt(i);
            const bool twoPlayerItem = item->GetName().find("p1_") != std::string::npos ||
                                       item->GetName().find("p2_") != std::string::npos;
            if (c.players == 1 && twoPlayerItem) {
                continue; // not on a one-player screen
            }
            const bool expected = std::find_if(c.shown.begin(), c.shown.end(), [&](const char* name) {
                                      return item->GetName() == name;
                                  }) != c.shown.end() ||
                                  (c.players == 2 && (item->GetName().find("lap1_") == 0 ||
                                                      item->GetName().find("lap2_") == 0));
            EXPECT_EQ(item->IsVisible(), expected) << c.mode << " " << c.medal << " " << item->GetName();
        }
    }
    parameters->player_count = 1;
    parameters->game_mode = 4;
    parameters->medal = 0;
    Show("summary");
    EXPECT_EQ(Variable("%failure_text1%"), "Silver needs 10");
    EXPECT_EQ(Variable("%failure_text2%"), "3 riders knocked off");
    parameters->medal = 2;
    Show("summary");
    EXPECT_EQ(Variable("%failure_text1%"), "") << "gold keeps no reason of the race before";
    Send("BackToSummary");
    EXPECT_EQ(menu->GetPendingMenu(), "ingame_mission_summary");
}

} // namespace
