// The text variables the menu manager refills: the statistics of a profile (nothing
// played, a played one, the units), the best-lap rows, every key and pad row and the pad
// modes, the two-player debriefing's winner rows, and what a value outside its table (a
// statistics page, place, bike, category, rider, game mode) or a missing text costs: an
// empty text and one line in the log, however many frames it is shown.
#include "frontend/BrisanMenu.h"
#include "core/FileSystem.h"
#include "core/GameModes.h"
#include "core/InputParameters.h"
#include "core/MessageServer.h"
#include "frontend/FrontendClasses.h"
#include "game/GameMissions.h"
#include "game/GameParameters.h"
#include "game/SaveData.h"
#include "render/TextManager.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <string>

namespace {

// One "id;text" to a line. Text 11023 has to stay out, because the last test counts the warnings
// for its absence.
constexpr const char* kTexts = "11401;RECORDS\n11420;NOTHING YET\n11421;h\n11422;min\n11437;m\n11438;ft\n11439;km/h\n"
                               "11440;mph\n11612;Canal Heights\n11705;Harbour night\n11645;Drop Out\n11463;Spiked club\n"
                               "11475;Canal Heights at night\n20727;m\n20728;s\n20755;Veloka black\n20757;Soltara white\n"
                               "3100;1ST\n3101;2ND\n3102;3RD\n20610;PLAYER 1\n20611;PLAYER 2\n20730;BEST LAP\n"
                               "3253;Button %d\n3254;No button\n10430;STANDARD\n10431;ALTERNATE\n";

// The game's parameters, mission tables and save data are shared objects that the tests write to
// directly, so the fixture copies the first two, puts them back afterwards, and resets the save
// data on both sides.
class MenuTextVariables : public ::testing::Test {
protected:
    void SetUp() override {
        MessageServer::Instance()->Init();
        RegisterFrontendClasses();
        FileSystem::Instance()->SetPath("<CP>", "data\\common");
        FileSystem::Instance()->SetPath("<PP>", "project\\");
        testsupport::WriteFile("data/common/Menu/Screens/vars.xml", "<Screen><StaticText name=\"a\"/></Screen>");
        // Taken before the first change to the parameters, or TearDown would put back altered
        // values.
        kept = *parameters;
        std::copy(std::begin(missions->missionType), std::end(missions->missionType), keptTypes);
        std::copy(std::begin(missions->mpTrackType), std::end(missions->mpTrackType), keptTwoPlayerTypes);
        parameters->GetSaveData(true)->Reset();
        parameters->textsLoaded = true;
        TextManager::Instance()->Clear();
        TextManager::Instance()->LoadBytes(kTexts);
        menu->Init(false);
        // A failed ASSERT here skips the test body, but TearDown still runs.
        ASSERT_TRUE(menu->SetMenu("vars"));
    }
    // The menu goes first, while the texts, paths and message server it was started with are still
    // there. It also runs after a failed test, so changed values do not reach the next one.
    void TearDown() override {
        menu->Shutdown();
        TextManager::Instance()->Clear();
        *parameters = kept;
        std::copy(std::begin(keptTypes), std::end(keptTypes), missions->missionType);
        std::copy(std::begin(keptTwoPlayerTypes), std::end(keptTwoPlayerTypes), missions->mpTrackType);
        parameters->GetSaveData(true)->Reset();
        FileSystem::Instance()->RemovePath("<PP>");
        FileSystem::Instance()->RemovePath("<CP>");
        MessageServer::Instance()->Shutdown();
    }
    // The text as the screen shows it, its text ids expanded.
    std::string Shown(const char* variable) {
        // Refreshed on every call, so a test can set a field and ask at once. A name the menu does
        // not fill comes back as written, percent signs included, so a misspelt one cannot pass
        // for an empty text.
        menu->UpdateTextVariables();
        return menu->GetScreen()->ReplaceTextVariables(variable);
    }
    SaveProfile& Profile() { return parameters->GetSaveData(true)->GetCurrentProfile(); }
    static int Count(const std::string& text, const std::string& part) {
        int count = 0;
        // The search goes on one character after each match, so overlapping ones count too: "aa"
        // is found twice in "aaa".
        for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
            ++count;
        }
        return count;
    }

    BrisanMenu* menu = BrisanMenu::Instance();
    GameParameters* parameters = GameParameters::Instance();
    GameMissions* missions = GameMissions::Instance();
    GameParameters kept;
    int keptTypes[GameMissions::kMissions] = {};
    int keptTwoPlayerTypes[GameMissions::kMpTracks] = {};
};

TEST_F(MenuTextVariables, TheStatisticsOfAProfileThatPlayedNothingAndOfOneThatDid) {
    // With nothing played the favourites show a text of their own, while the counts and track
    // names below stay empty.
    for (const char* favourite : {"%stat_favoritetrack%", "%stat_favoritemission%", "%stat_mostusedbike%",
                                  "%stat_mostpickedweapon%"}) {
        EXPECT_EQ(Shown(favourite), "NOTHING YET") << favourite;
    }
    for (const char* empty : {"%stat_favoritetrackcount%", "%stat_favoritemissioncount%", "%stat_mostusedbikecount%",
                              "%stat_mostpickedweaponcount%", "%stat_highestjumptrack%", "%stat_highestspeedtrack%"}) {
        EXPECT_EQ(Shown(empty), "") << empty;
    }
    EXPECT_EQ(Shown("%stat_header%"), "RECORDS");
    EXPECT_EQ(Shown("%stat_percentcomplete%"), "0%");

    SaveProfile& profile = Profile();
    // 3600 s make the hour, 125.9 s remain, and the odd seconds are dropped: "1 h 02 min".
    profile.playTime = 3725.9f;
    // Venues are added up, missions are not. Entries 3 and 11 give venue 3 a total of 5, more than
    // the 4 of entry 6, while as a single mission entry 6 beats both. The two favourites therefore
    // differ.
    profile.trackPlayed[3] = 2;
    profile.trackPlayed[11] = 3; // venue 3 five times
    profile.trackPlayed[6] = 4;
    missions->missionType[6] = kGameModeDropOut; // the page names the mission's mode nowhere else
    // Bike 5 shows text 20755, and bike 7 in the other tests text 20757: the number is added to
    // 20750.
    profile.bikeUsed[5] = 7;
    profile.weaponUsed[3] = 9;
    profile.highestJump = 10.0f;
    profile.highestJumpTrack = 6;
    // Crashed and cancelled count together as failed: 2 + 1 = 3.
    profile.jacksCrashed = 2;
    profile.jacksCancelled = 1;
    const struct {
        const char* variable;
        const char* shown;
    } played[] = {
        {"%stat_playtime%", "1 h 02 min"},
        {"%stat_favoritetrack%", "Canal Heights"},
        {"%stat_favoritetrackcount%", "(5)"},
        {"%stat_favoritemission%", "Harbour night - Drop Out"},
        {"%stat_favoritemissioncount%", "(4)"},
        {"%stat_mostusedbike%", "Veloka black"},
        {"%stat_mostusedbikecount%", "(7)"},
        {"%stat_mostpickedweapon%", "Spiked club"},
        {"%stat_highestjump%", "10.0 m"},
        {"%stat_highestjumptrack%", "Canal Heights at night"},
        {"%stat_jacksfailed%", "3"},
    };
    for (const auto& row : played) {
        EXPECT_EQ(Shown(row.variable), row.shown) << row.variable;
    }
    // The same 10 m again in feet: 10 x 3.28 = 32.8. Nothing else changes between the two
    // readings.
    parameters->units = 0;
    EXPECT_EQ(Shown("%stat_highestjump%"), "32.8 ft");
}

TEST_F(MenuTextVariables, TheBestLapRowsNameEachEntryAndDashAnEmptyOne) {
    HighscoreTrack& table = parameters->GetSaveData(true)->highscores[4];
    table.Reset();
    // One time in two forms: 75.5 s is "1m 15.50s" in the statistics and "01:15:50" in the %eg_
    // row. The %stat_best rows count from 1 and the %eg_ rows from 0, so both name entry 0.
    table.time[0] = 75.5f;
    std::snprintf(table.name[0], sizeof table.name[0], "Mara");
    table.bikeId[0] = 7;
    table.date[0] = {3, 9, 2026};
    parameters->track = 5; // location 2: the table of its first entry, 4
    EXPECT_EQ(Shown("%stat_bestname1%"), "Mara");
    EXPECT_EQ(Shown("%stat_besttime1%"), "1m 15.50s");
    EXPECT_EQ(Shown("%stat_bestbike1%"), "Soltara white");
    EXPECT_EQ(Shown("%stat_bestdate1%"), "03/09/2026");
    // Entry 1 was only reset, and an empty entry shows dashes, not a zero time or bike 0.
    EXPECT_EQ(Shown("%stat_besttime2%"), "---");
    EXPECT_EQ(Shown("%stat_bestbike2%"), "---");
    parameters->track = 4;
    EXPECT_EQ(Shown("%eg_bestTime0%"), "01:15:50");
    EXPECT_EQ(Shown("%eg_bestTimeName0%"), "Mara");
}

TEST_F(MenuTextVariables, EveryKeyAndPadRowNamesItsBinding) {
    // A binding of its own for every row: layout, action, pad and slot told apart.
    struct Bindings : InputParameters {
        bool IsTwoPlayer() const override { return false; }
        int GetJoypadMode(int) const override { return 0; }
        // Each layout starts 17 letters further on, so the same action differs between layouts:
        // layout 1, action 10 is 27, which wraps to 1, "B".
        int GetKey(int layout, int action) const override { return 'A' + (layout * kKeyActions + action) % 26; }
        int GetPadButton(int pad, int slot) const override { return pad * kPadSlots + slot; }
    } bindings;
    // Installs the address of a local object, so it has to be taken out again before the test
    // returns.
    InputParameters::Install(&bindings);
    menu->UpdateTextVariables();
    for (int layout = 0; layout < InputParameters::kKeyLayouts; ++layout) {
        for (int action = 0; action < InputParameters::kKeyActions; ++action) {
            const std::string row = "%key_" + std::to_string(layout) + "_" + std::to_string(action) + "%";
            // The row lengths stand here as the numbers 17 and 8, not as the constants, so a
            // changed table size fails the test.
            EXPECT_EQ(Shown(row.c_str()), std::string(1, char('A' + (layout * 17 + action) % 26))) << row;
        }
    }
    for (int pad = 0; pad < InputParameters::kPads; ++pad) {
        for (int slot = 0; slot < InputParameters::kPadSlots; ++slot) {
            const std::string row = "%pad_" + std::to_string(pad) + "_" + std::to_string(slot) + "%";
            // Buttons are shown counting from 1: pad 1, slot 2 is button 10 and reads "Button 11".
            EXPECT_EQ(Shown(row.c_str()), "Button " + std::to_string(pad * 8 + slot + 1)) << row;
        }
    }
    InputParameters::Install(nullptr);
    // The next check reads the variable itself and not through Shown, so the refresh has to be
    // asked for.
    menu->UpdateTextVariables();
    EXPECT_EQ(menu->GetScreen()->textVariables["%key_2_4%"], "%60105%") << "Shift, for the screen to expand";
    parameters->joypad_mode_1 = 1;
    EXPECT_EQ(Shown("%joypad_mode_0%"), "STANDARD");
    EXPECT_EQ(Shown("%joypad_mode_1%"), "ALTERNATE");
}

TEST_F(MenuTextVariables, TheTwoPlayerWinnerByModeWithTies) {
    // In mode 9 the lower place wins and a tie goes to player 1; in mode 8 the higher token count
    // wins and a tie goes to player 2. The winner's figure is listed first: places 2 and 1 give
    // "1ST" to player 2 and "2ND" to player 1.
    const struct {
        int mode;
        int places[2];
        int tokens[2];
        const char* winner;
        const char* points[2];
    } cases[] = {
        {9, {2, 1}, {0, 0}, "PLAYER 2", {"1ST", "2ND"}},
        {9, {3, 3}, {0, 0}, "PLAYER 1", {"3RD", "3RD"}},
        {8, {0, 0}, {7, 4}, "PLAYER 1", {"7", "4"}},
        {8, {0, 0}, {5, 5}, "PLAYER 2", {"5", "5"}},
    };
    // The two players' bikes are in slots 1 and 2, while their places and scores start at 0.
    parameters->bike[1] = 5;
    parameters->bike[2] = 7;
    for (const auto& c : cases) {
        parameters->game_mode = c.mode;
        parameters->racePosition[0] = c.places[0];
        parameters->racePosition[1] = c.places[1];
        parameters->scores[0] = c.tokens[0];
        parameters->scores[1] = c.tokens[1];
        EXPECT_EQ(Shown("%deb_mp_winner%"), c.winner) << c.mode << c.places[0] << c.tokens[0];
        EXPECT_EQ(Shown("%deb_mp_winnerpoints%"), c.points[0]) << c.mode << c.places[0] << c.tokens[0];
        EXPECT_EQ(Shown("%deb_mp_looserpoints%"), c.points[1]) << c.mode << c.places[0] << c.tokens[0];
    }
    // Rests on the last row above, the tie at 5 tokens: player 2 has won, so the winner's bike is
    // number 7.
    EXPECT_EQ(Shown("%deb_mp_winnerbike%"), "Soltara white");
    EXPECT_EQ(Shown("%deb_mp_looser%"), "PLAYER 1");
}

TEST_F(MenuTextVariables, OutOfRangeValuesAndMissingTextsAreLoggedOncePerScreen) {
    std::fill(std::begin(missions->missionType), std::end(missions->missionType), 12);
    // Has no effect yet: the two-player types are read only once player_count is 2, further down.
    std::fill(std::begin(missions->mpTrackType), std::end(missions->mpTrackType), 5);
    constexpr int kPlayer = GameParameters::kFirstPlayerSlot;
    parameters->stat = 9;
    parameters->racePosition[0] = 30;
    HighscoreTrack& table = parameters->GetSaveData(true)->highscores[1];
    table.Reset();
    // Entry 2 is the third row, %stat_bestbike3%.
    table.bikeId[2] = 40;
    parameters->track = 1;
    parameters->player_character[kPlayer] = 3; // its name, 11023, is no text
    parameters->bike[kPlayer] = 25;
    parameters->player_category[kPlayer] = 7;
    // Ten seconds of frames with the same bad values; each warning may still appear only once.
    for (int frame = 0; frame < 600; ++frame) {
        menu->Update(1.0f / 60.0f);
    }
    const struct {
        const char* variable;
        const char* warning;
    } outside[] = {
        {"%stat_header%", "no statistics page 9"},    {"%stat_bestbike3%", "no bike 40"},
        {"%eg_position%", "no place 30"},             {"%bike_name%", "no bike 25"},
        {"%bike_category%", "no bike category 7"},    {"%trackmission_2_name%", "no game mode 12"},
    };
    // A copy of the log as it stands now. It is read again after the next round of frames.
    std::string log = testsupport::ReadLog();
    for (const auto& row : outside) {
        EXPECT_EQ(Shown(row.variable), "") << row.variable;
        EXPECT_EQ(Count(log, row.warning), 1) << row.warning;
    }
    EXPECT_EQ(Shown("%subcatbike1_name%"), "");
    EXPECT_EQ(Count(log, "Could not find Text #11023"), 1);
    // A rider outside the six, and two players on a location without a two-player mode.
    parameters->player_character[kPlayer] = -4;
    parameters->player_count = 2;
    for (int frame = 0; frame < 600; ++frame) {
        menu->Update(1.0f / 60.0f);
    }
    EXPECT_EQ(Shown("%character_name%"), "");
    EXPECT_EQ(Shown("%trackmission_1_name%"), "");
    log = testsupport::ReadLog();
    EXPECT_EQ(Count(log, "no rider -4"), 1);
    EXPECT_EQ(Count(log, "no two-player mode 5"), 1);
    // Back to the rider whose name is missing, so the reload meets the same gap. No update
    // follows: loading the screen alone brings the second line.
    parameters->player_character[kPlayer] = 3;
    ASSERT_TRUE(menu->SetMenu("vars")); // a screen loaded again says it again
    EXPECT_EQ(Count(testsupport::ReadLog(), "Could not find Text #11023"), 2);
}

} // namespace
