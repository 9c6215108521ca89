// The race summary's and the debriefing's commands on screens of their items: what the
// summary hides and says, the debriefing's pages from the unlocks to the best-lap table
// with its name entry, the save it writes and the credits after the last gold, and the
// two-player debriefing's winner, name entries and table.
#include "frontend/BrisanMenu.h"
#include "core/FileSystem.h"
#include "core/MessageServer.h"
#include "frontend/FrontendClasses.h"
#include "frontend/SaveGameMenu.h"
#include "frontend/SaveGamePC.h"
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

// Builds the summary screen with a lap row for laps 0 to 5, more than a case here rides, so the
// test can also see rows hidden: with two laps, the rows of laps 0, 3, 4 and 5 must not show. The
// command in "OnLoad" does the hiding, so loading the screen is the whole run.
std::string SummaryScreen() {
    std::string items;
    for (int lap = 0; lap <= 5; ++lap) {
        // Each pattern holds exactly one %d, which takes the lap number. The longest result, such
        // as "lap5_p2_time", has 12 characters and fits the buffer.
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
    // The same items serve the one-player and the two-player debriefing; only the "OnLoad" command
    // passed in differs. The tests fetch items by these names without a null check, so a name
    // removed here must also go from the tests.
    std::string items = "<TextButton name=\"continue\"/><TextButton name=\"leftbar\"/>"
                        "<VirtualKeyboard name=\"keyboard\"/><Image name=\"unlocked_item_image\"/>"
                        "<Image name=\"winner_img\"/><Image name=\"looser_img\"/>";
    for (const char* name : {"keyboardclump", "keyboardclump2", "keyboardclump3", "subhead", "namefield", "trackname",
                             "dot_icon", "dot_text", "winner_points", "looser_points",
                             "winner_name", "looser_name", "winner_bike", "looser_bike"}) {
        items += std::string("<StaticText name=\"") + name + "\"/>";
    }
    // Dots count from 0 but table rows count from 1: i = 0 gives "dot_icon_0" together with "1",
    // "name1" and "min1".
    for (int i = 0; i < 5; ++i) {
        items += "<StaticText name=\"dot_icon_" + std::to_string(i) + "\"/>";
        for (const char* row : {"", "name", "min"}) {
            items += "<StaticText name=\"" + std::string(row) + std::to_string(i + 1) + "\"/>";
        }
    }
    return std::string("<Screen selected=\"continue\" OnLoad=\"") + onLoad + "\">" + items + "</Screen>";
}

// Runs the result screens by loading them, not by frame updates: each load sends the screen's
// "OnLoad" command, and the tests then read the items, the text variables and the shared game
// state. That state lives in singletons, so the fixture keeps copies and puts them back.
class BrisanMenuResults : public ::testing::Test {
protected:
    // Messages and item classes are registered before a screen is loaded, since loading creates
    // items by class and sends commands by name. The path aliases must stand before the menu or
    // the save file is used.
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
        // Taken before the first change below, so that TearDown restores the values from before
        // the test. The mission tables belong to another singleton and need their own copies.
        kept = *parameters;
        std::copy(std::begin(missions->missionTrack), std::end(missions->missionTrack), keptTracks);
        std::copy(std::begin(missions->missionType), std::end(missions->missionType), keptTypes);
        parameters->GetSaveData(true)->Reset();
        Record()->ResetCurrentProfile();
        // The name entry offers this profile name first, and the debriefing puts it back after the
        // table; the tests check both.
        Record()->SetProfileName("Mara");
        parameters->ResetLapTimes();
        parameters->textsLoaded = true;
        TextManager::Instance()->Clear();
        // Each line is a text number, a semicolon and the text. Tests load further lines on top of
        // these and still rely on the ones given here.
        TextManager::Instance()->LoadBytes("20730;BEST LAP\n20731;TRACK\n20732;BIKE\n20734;EXTRA\n20712;New best lap\n"
                                           "20713;New track\n20714;New bike\n20715;New extra\n20727;m\n20728;s\n"
                                           "20610;PLAYER 1\n20611;PLAYER 2\n");
        menu->Init(false); // the front end's manager
    }
    // The menu is shut down while the messages and paths it was started with still exist; the
    // message server goes last.
    void TearDown() override {
        menu->Shutdown();
        SaveGameMenu::Instance()->Close();
        TextManager::Instance()->Clear();
        *parameters = kept;
        // The save record is emptied, not restored, so profile, golds and best laps of one test do
        // not reach the next.
        parameters->GetSaveData(true)->Reset();
        std::copy(std::begin(keptTracks), std::end(keptTracks), missions->missionTrack);
        std::copy(std::begin(keptTypes), std::end(keptTypes), missions->missionType);
        for (const char* alias : {"<SP>", "<PP>", "<CP>"}) {
            FileSystem::Instance()->RemovePath(alias);
        }
        MessageServer::Instance()->Shutdown();
    }
    // Sends a command straight to the manager, without an item that triggers it. The command
    // object lives only for the duration of the call.
    intptr_t Send(const char* name, const char* argument = "") {
        MenuCommand command{nullptr, argument};
        return menu->OnMessage(MessageServer::Instance()->GetMessageId(name), &command);
    }
    SaveData* Record() { return parameters->GetSaveData(true); }
    // Looks the item up on the screen loaded now. A pointer from an earlier load should not be
    // kept across Show, so the tests ask again by name.
    MenuItem* Item(const std::string& name) { return menu->GetScreen()->GetItem(name); }
    bool Visible(const std::string& name) { return Item(name)->IsVisible(); }
    std::string Variable(const char* name) { return menu->GetScreen()->textVariables[name]; }
    // The screen loaded again, as "continue" fades to it.
    void Show(const char* screen) {
        // The load runs "OnLoad", so each call moves the debriefing on by one page and the number
        // and order of calls matter. A failed assertion leaves only this helper; the calling test
        // goes on.
        ASSERT_TRUE(menu->SetMenu(screen)) << screen;
    }
    // Gives the names of the visible dots in rising order. The tests use the count as a measure of
    // how far the debriefing has come.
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

// Each row sets up a race result, loads the summary and compares the visibility of the items with
// the listed names, so an item shown by mistake fails as well as a missing one. Mode 0 expects the
// gang result in place of lap rows.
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
        // Player 1 comes first and player 2 second, which is why the two-player row expects
        // "p1_winner" and "p2_looser". The same values stand in the one-player rows.
        parameters->racePosition[0] = 1;
        parameters->racePosition[1] = 2;
        parameters->enemiesKilled = 3;
        Show("summary");
        for (int i = 0; i < menu->GetScreen()->GetItemCount(); ++i) {
            const MenuItem* item = &menu->GetScreen()->GetItemAt(i);
            // The search is for a part of the name, so it also catches the second player's lap
            // rows, such as "lap1_p2_time".
            const bool twoPlayerItem = item->GetName().find("p1_") != std::string::npos ||
                                       item->GetName().find("p2_") != std::string::npos;
            if (c.players == 1 && twoPlayerItem) {
                continue; // not on a one-player screen
            }
            // With two players the prefixes stand for all eight items of laps 1 and 2, so the row
            // lists only two of them. They match that row's two laps; another lap count there
            // needs other prefixes.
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
    // The texts loaded above have a %d that the manager fills. The second reason gets its 3 from
    // enemiesKilled, still set by the last pass of the loop.
    EXPECT_EQ(Variable("%failure_text1%"), "Silver needs 10");
    EXPECT_EQ(Variable("%failure_text2%"), "3 riders knocked off");
    parameters->medal = 2;
    Show("summary");
    EXPECT_EQ(Variable("%failure_text1%"), "") << "gold keeps no reason of the race before";
    Send("BackToSummary");
    // The command only asks for the screen. No update follows, so the name stays pending and the
    // screen needs no file here.
    EXPECT_EQ(menu->GetPendingMenu(), "ingame_mission_summary");
}

// Walks one debriefing from first to last page, one Show per page: two tracks, a bike, an extra,
// the best lap, the name entry, the table and the end. The checks build on each other, so a page
// added or dropped shifts the ones after it.
TEST_F(BrisanMenuResults, TheDebriefingShowsTheUnlocksThenTheBestLapItsNameAndTheTable) {
    TextManager::Instance()->LoadBytes("11705;Harbour night\n11641;Race\n20755;Veloka black\n20780;Vortan green\n");
    // The unlocked entries 9 and 4 are looked up here and both lead to track 6, so the first two
    // pages show the same image and name.
    missions->missionTrack[4] = 6;
    missions->missionTrack[9] = 6;
    missions->missionType[6] = 1;
    parameters->unlockedTracks[0] = 9;
    parameters->unlockedTracks[1] = 4;
    parameters->unlockedTrackCount = 2;
    parameters->jackUnlockedBikes[0] = 5;
    parameters->jackUnlockedBikeCount = 1;
    parameters->unlockedBikes[0] = 1;
    parameters->unlockedBikeCount = 1;
    parameters->track = 2; // the location's second mission: its laps go to the location's table
    parameters->laps = 3;
    // The first index is the lap, the second the player, both from 0. Only two of the three laps
    // get a time, so the table gains two new rows and the third stays unmarked.
    parameters->lapTimes[0][0] = 70.0f;
    parameters->lapTimes[1][0] = 65.0f;
    // Bike and character are indexed by player number from 1, unlike the lap times and names,
    // where player 1 has index 0.
    parameters->bike[1] = 7;
    parameters->player_character[1] = 2;
    const struct {
        int dots;
        const char* headline;
        const char* image;
        const char* unlockName;
    } pages[] = {
        {1, "New track", "track_6.tga", "Harbour night - Race"}, {1, "New track", "track_6.tga", "Harbour night - Race"},
        {2, "New bike", "bike_5.tga", "Veloka black"},           {3, "New extra", "bike_16.tga", "Vortan green"},
        {4, "New best lap", nullptr, "<color 255 96 0>1m 05.00s</color>"},
    };
    // Both track pages share the first dot, so five pages end with four dots. The last page picks
    // the faster lap: 65 seconds is one minute and five seconds, shown as "1m 05.00s".
    for (const auto& page : pages) {
        Show("debriefing");
        EXPECT_EQ(int(VisibleDots().size()), page.dots) << page.unlockName;
        EXPECT_EQ(Variable("%deb_headline%"), page.headline);
        EXPECT_EQ(Variable("%deb_unlockname%"), page.unlockName);
        EXPECT_EQ(Visible("unlocked_item_image"), page.image != nullptr) << page.unlockName;
        if (page.image) {
            const std::string& texture = static_cast<MenuImage*>(Item("unlocked_item_image"))->GetTexturePath();
            EXPECT_NE(texture.find(page.image), std::string::npos) << texture;
        }
        EXPECT_FALSE(Visible("keyboard"));
    }
    EXPECT_EQ(Variable("%deb_dot3%"), "BEST LAP");
    // The page has replaced mission 2 by 1, the table that the checks below read.
    EXPECT_EQ(parameters->track, 1);

    Show("debriefing"); // the name entry: the keys reach the keyboard alone
    EXPECT_TRUE(Visible("keyboard"));
    EXPECT_TRUE(Item("keyboard")->IsEnabled());
    EXPECT_FALSE(Item("continue")->IsEnabled());
    for (int i = 0; i < menu->GetScreen()->GetItemCount(); ++i) {
        const MenuItem& item = menu->GetScreen()->GetItemAt(i);
        EXPECT_EQ(item.IsSelected(), item.GetName() == "keyboard") << item.GetName();
    }
    EXPECT_STREQ(parameters->playerNames[0], "Mara");
    // Stands for the player's typing. The next load takes the name from this slot, so it must be
    // set before the Show that follows.
    parameters->SetPlayerName(0, "Zed"); // typed on the keyboard

    Show("debriefing"); // the table, the new rows marked
    const HighscoreTrack& table = Record()->highscores[1];
    EXPECT_STREQ(table.name[0], "Zed");
    EXPECT_STREQ(table.name[1], "Zed");
    // Rows are ordered by time, not by lap: the second lap's 65 seconds stands above the first
    // lap's 70.
    EXPECT_EQ(table.time[0], 65.0f);
    EXPECT_EQ(table.bikeId[1], 7);
    EXPECT_EQ(table.characterId[0], 2);
    EXPECT_TRUE(Item("name1")->IsAlter());
    EXPECT_FALSE(Item("name3")->IsAlter());
    EXPECT_TRUE(Visible("min5"));
    EXPECT_STREQ(parameters->playerNames[0], "Mara");
    EXPECT_EQ(parameters->lapTimes[1][0], -1.0f) << "the laps are spent";

    Show("debriefing"); // the end: the save written, back to the map
    // Emptying the table in memory first means the name found after reading can only have come
    // from the file.
    Record()->highscores[1].Reset();
    EXPECT_EQ(SaveGamePC::Instance()->Read(), SaveGamePC::ReadOutcome::kLoaded);
    EXPECT_STREQ(Record()->highscores[1].name[1], "Zed") << "the file holds the table";
    EXPECT_EQ(menu->GetPendingMenu(), "track_selection");
    // Back at stage 0, the next debriefing starts from its first page.
    EXPECT_EQ(parameters->debriefingStage, 0);
    EXPECT_EQ(Variable("%deb_dot0%"), "");
}

// The golds stay the same for both loads, yet only the first asks for the credits; the second goes
// to the map and clears creditsAtEnd.
TEST_F(BrisanMenuResults, TheLastGoldLeadsToTheCreditsOnce) {
    SaveProfile& profile = Record()->GetCurrentProfile();
    for (int track = 1; track <= 24; ++track) {
        Record()->SetTrackCompleted(track);
        Record()->SetGoldTrack(track);
    }
    for (const char* next : {"credits", "track_selection"}) {
        Show("debriefing"); // nothing unlocked, no lap: straight to the end
        EXPECT_EQ(menu->GetPendingMenu(), next);
        EXPECT_EQ(parameters->creditsAtEnd, std::string(next) == "credits");
    }
    EXPECT_TRUE(profile.ftaGold && profile.ftaSilver);
}

// Follows the two-player pages in order: winner, player 1's name, player 2's name, table, end.
// Both names pass through slot 0 of playerNames, so each load has to collect the name typed before
// it offers the next.
TEST_F(BrisanMenuResults, TwoPlayersGetTheWinnerANameEntryEachAndTheTable) {
    parameters->player_count = 2;
    parameters->game_mode = 9;
    // The better place wins, so player 2 with place 1 beats player 1 with place 3. Player 2's
    // character is 4 and the expected image is "male_5.tga", one higher.
    parameters->racePosition[0] = 3;
    parameters->racePosition[1] = 1;
    parameters->player_character[1] = 0;
    parameters->player_character[2] = 4;
    missions->missionTrack[5] = 11;
    parameters->activeTrack = 11; // mission 5: the table of location 2's first entry, 4
    parameters->laps = 1;
    parameters->lapTimes[0][0] = 80.0f;
    parameters->lapTimes[0][1] = 75.0f;
    Show("debriefing_mp");
    EXPECT_TRUE(Visible("winner_img"));
    EXPECT_NE(static_cast<MenuImage*>(Item("winner_img"))->GetTexturePath().find("male_5.tga"), std::string::npos);
    EXPECT_FALSE(Visible("keyboard"));
    // The mission was not set by the test: it was found from active track 11 through the mission
    // table, where entry 5 holds 11.
    EXPECT_EQ(parameters->track, 5);

    Show("debriefing_mp"); // player 1's name
    EXPECT_TRUE(Visible("keyboard") && Item("keyboard")->IsSelected() && !Item("continue")->IsSelected());
    EXPECT_STREQ(parameters->playerNames[0], "PLAYER 1");
    parameters->SetPlayerName(0, "Ann");
    Show("debriefing_mp"); // player 2's, above player 1's
    EXPECT_STREQ(parameters->playerNames[0], "PLAYER 2");
    EXPECT_EQ(parameters->turn_player, 2);
    parameters->SetPlayerName(0, "Bob");
    Show("debriefing_mp"); // the table
    const HighscoreTrack& table = Record()->highscores[4];
    // Bob is player 2, whose 75 seconds beats Ann's 80. One lap each gives two new rows, so the
    // third is not marked.
    EXPECT_STREQ(table.name[0], "Bob");
    EXPECT_STREQ(table.name[1], "Ann");
    EXPECT_TRUE(Item("name1")->IsAlter() && Item("min2")->IsAlter());
    EXPECT_FALSE(Item("name3")->IsAlter());
    // The turn is back with player 1 once both names are in the table.
    EXPECT_EQ(parameters->turn_player, 1);
    Show("debriefing_mp");
    EXPECT_EQ(menu->GetPendingMenu(), "debriefing_mp_end");
}

} // namespace
