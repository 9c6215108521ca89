// What the race summary and the debriefing decide: the summary's two lines of every mode
// and outcome against the level's goals, the two-player marks and winner, the laps that
// enter a best-lap table and the debriefing's unlock pages.
#include "frontend/RaceResults.h"

#include "core/GameModes.h"
#include "game/GameMissions.h"
#include "game/GameParameters.h"
#include "game/LevelSettings.h"
#include "render/TextManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <limits>
#include <string>

namespace {

// Every text shows its id; those that take a value show it after the id.
std::string TextsShowingTheirIds() {
    std::string texts;
    // An ordinal joins two texts, 2000 and 2010 plus the place less one, so place 3 reads
    // "(2002)(2012)". The loop runs one id past both ends, 1999 and 2020, so that a place outside
    // the range finds a text and shows itself.
    for (int id = 1999; id <= 2020; ++id) {
        texts += std::to_string(id) + ";(" + std::to_string(id) + ")\n";
    }
    // No value follows these ids. Among them are the wordings for a single one: 4 enemy tokens
    // give 20050 with the number, 1 gives 20073 without it.
    const int plain[] = {20025, 20026, 20033, 20040, 20041, 20065, 20070, 20071, 20072, 20073, 20074, 20075};
    for (int id = 20020; id <= 20075; ++id) {
        const bool takesNone = std::find(std::begin(plain), std::end(plain), id) != std::end(plain);
        // These ids take ready-made text, a lap time or an ordinal, and the rest take a whole
        // number. The kind has to match what the summary passes for the id.
        const bool takesText = id == 20021 || id == 20022 || id == 20023 || id == 20024 || id == 20030 ||
                               id == 20051 || id == 20052 || id == 20053 || id == 20054 || id == 20060;
        texts += std::to_string(id) + ";[" + std::to_string(id) + (takesNone ? "" : takesText ? " %s" : " %d") + "]\n";
    }
    // A subheadline lies ten above its headline, 20723 for 20713, and the unlock page test checks
    // the pair by number. The ids from 20730 on serve as titles of the debriefing's pages.
    for (int id : {20712, 20713, 20714, 20715, 20722, 20723, 20724, 20725, 20730, 20731, 20732, 20734}) {
        texts += std::to_string(id) + ";<" + std::to_string(id) + ">\n";
    }
    texts += "11705;Harbour night\n11641;Race\n20755;Veloka black\n20780;Vortan green\n";
    return texts;
}

// The parameters and missions are shared by the whole process and the tests write into them, so
// each test runs between a kept copy and its restoring. Of the missions only two arrays are kept:
// a test that changes another field has to keep that one here too.
class RaceResults : public ::testing::Test {
protected:
    void SetUp() override {
        keptParameters = *parameters;
        std::copy(std::begin(missions->missionTrack), std::end(missions->missionTrack), keptTracks);
        std::copy(std::begin(missions->missionType), std::end(missions->missionType), keptTypes);
        // Cleared first, so that a text loaded earlier cannot answer for an id missing from the
        // test's own table.
        TextManager::Instance()->Clear();
        TextManager::Instance()->LoadBytes(TextsShowingTheirIds());
    }
    void TearDown() override {
        TextManager::Instance()->Clear();
        *parameters = keptParameters;
        std::copy(std::begin(keptTracks), std::end(keptTracks), missions->missionTrack);
        std::copy(std::begin(keptTypes), std::end(keptTypes), missions->missionType);
    }
    GameParameters* parameters = GameParameters::Instance();
    GameMissions* missions = GameMissions::Instance();
    GameParameters keptParameters;
    int keptTracks[GameMissions::kMissions] = {};
    int keptTypes[GameMissions::kMissions] = {};
};

// Outcome 0 is measured against the silver goals and outcome 1 against the gold ones. In mode 4, 4
// kills at outcome 0 give 20027 with the silver goal 6 and 20028 with the 4; 7 kills at outcome 1
// give 20058 with the 7 and 20057 with the gold goal 9.
TEST_F(RaceResults, EveryModeSaysWhyTheMedalWasMissedAndWhatGoldNeeds) {
    LevelSettings goals;
    goals.totalTokens = 10;
    goals.silverPosition = 3;
    goals.goldPosition = 2;
    // Times are shown as minutes, seconds and hundredths: 80 s becomes 01:20:00 and 75.5 s becomes
    // 01:15:50.
    goals.silverLapTime = 80.0f;
    goals.goldLapTime = 75.5f;
    goals.goldLap = 2;
    goals.silverEnemiesKilled = 6;
    goals.goldEnemiesKilled = 9;
    goals.silverRemainingNum = 3;
    goals.goldRemainingNum = 2;
    goals.checkpointsForSilver = 5;
    goals.checkpointsForGold = 8;
    struct Case {
        int mode, outcome;
        // A plain function pointer is enough because none of the lambdas captures anything. Each
        // edits the record and the goals it is given in place.
        void (*change)(results::RaceRecord&, LevelSettings&);
        const char* first;
        const char* second;
    };
    using RR = results::RaceRecord&;
    using G = LevelSettings&;
    const auto none = [](RR, G) {};
    const Case cases[] = {
        {0, 0, none, "[20020 10]", ""},
        {0, 1, [](RR r, G g) { r.enemyTokens = 4, g.goldMaxTokensEnemy = 2; }, "[20050 4]", "[20064 2]"},
        {0, 1, [](RR r, G g) { r.enemyTokens = 1, g.goldMaxTokensEnemy = 1; }, "[20073]", "[20065]"},
        {0, 1, [](RR, G g) { g.goldMaxTokensEnemy = 0; }, "[20050 0]", "[20074]"},
        {1, 0, [](RR r, G) { r.position = 5; }, "[20021 (2004)(2014)]", "[20022 (2002)(2012)]"},
        {1, 1, [](RR r, G) { r.position = 3; }, "[20051 (2002)(2012)]", "[20052 (2001)(2011)]"},
        {1, 1, [](RR r, G g) { r.position = 2, g.goldPosition = 1; }, "[20051 (2001)(2011)]", "[20075]"},
        {2, 0, [](RR r, G) { r.bestLap = 81.25f; }, "[20023 01:20:00]", "[20024 01:21:25]"},
        {2, 1, [](RR r, G) { r.bestLap = 78.0f; }, "[20054 01:18:00]", "[20053 01:15:50]"},
        {3, 0, none, "[20025]", "[20026]"},
        {3, 0, [](RR r, G) { r.targetEscaped = true; }, "[20033]", "[20026]"},
        {3, 1, [](RR r, G) { r.jackLap = 3; }, "[20055 3]", "[20056 2]"},
        {4, 0, [](RR r, G) { r.enemiesKilled = 4; }, "[20027 6]", "[20028 4]"},
        {4, 0, [](RR r, G) { r.enemiesKilled = 1; }, "[20027 6]", "[20040]"},
        {4, 1, [](RR r, G) { r.enemiesKilled = 7; }, "[20058 7]", "[20057 9]"},
        {4, 1, [](RR r, G) { r.enemiesKilled = 1; }, "[20070]", "[20057 9]"},
        {5, 0, [](RR r, G) { r.position = 4; }, "[20029 3]", "[20030 (2003)(2013)]"},
        {5, 1, [](RR r, G) { r.position = 3; }, "[20060 (2002)(2012)]", "[20059 2]"},
        {5, 1, [](RR r, G g) { r.position = 2, g.goldRemainingNum = 1; }, "[20060 (2001)(2011)]", "[20072]"},
        {6, 0, [](RR r, G) { r.playerTokens = 3; }, "[20031 5]", "[20032 3]"},
        {6, 0, [](RR r, G) { r.playerTokens = 1; }, "[20031 5]", "[20041]"},
        {6, 1, [](RR r, G) { r.playerTokens = 6; }, "[20062 6]", "[20061 8]"},
        {6, 1, [](RR r, G) { r.playerTokens = 1; }, "[20071]", "[20061 8]"},
    };
    for (const Case& c : cases) {
        results::RaceRecord race;
        race.mode = c.mode;
        race.outcome = c.outcome;
        // A fresh copy for each case, so that a goal changed by one, such as goldRemainingNum 1 in
        // mode 5, does not carry over into the next.
        LevelSettings levelGoals = goals;
        c.change(race, levelGoals);
        const auto lines = results::SummaryLinesFor(race, levelGoals);
        // Ends the test when there are no lines, since the two checks after it dereference the
        // optional.
        ASSERT_TRUE(lines.has_value()) << c.mode << " " << c.outcome;
        EXPECT_EQ(lines->first, c.first) << c.mode << " " << c.outcome;
        EXPECT_EQ(lines->second, c.second) << c.mode << " " << c.outcome;
    }
    // Gold gives no value at all, which is not the same as empty lines: mode 0 at outcome 0 has a
    // real answer whose second line is empty.
    for (int mode = 0; mode <= 6; ++mode) {
        results::RaceRecord gold;
        gold.mode = mode;
        gold.outcome = results::kGold;
        EXPECT_FALSE(results::SummaryLinesFor(gold, goals).has_value()) << "gold keeps its screen's texts";
    }
}

TEST_F(RaceResults, AValueOutsideItsTextsGivesAnEmptyText) {
    LevelSettings goals;
    results::RaceRecord race;
    race.mode = 1;
    race.position = 0; // no place known
    // The first line puts silverPosition into 20021. As -1 is no place, only the ordinal comes out
    // empty and the sentence around it stays.
    goals.silverPosition = -1;
    const auto lines = results::SummaryLinesFor(race, goals);
    EXPECT_EQ(lines->first, "[20021 ]");
    // Place 11 would join the texts 2010 and 2020. Both are loaded, so only a check of the range
    // can give the empty text.
    EXPECT_EQ(results::OrdinalText(11), "");
    // An unknown mode still returns a value, with an empty first line, whereas gold returns none.
    race.mode = 12;
    EXPECT_EQ(results::SummaryLinesFor(race, goals)->first, "");
}

TEST_F(RaceResults, TwoPlayersWinnersAndLosers) {
    struct Case {
        int mode;
        int places[2];
        int tokens[2];
        int winningTeam;
        // The marks to take off the screen, player 1's first. A winner has the loser mark hidden
        // and a loser the winner mark, so each player keeps one.
        const char* hidden[2];
        int winner;
    } cases[] = {
        {9, {1, 2}, {0, 0}, 0, {"p1_looser", "p2_winner"}, 0},
        {9, {3, 1}, {0, 0}, 0, {"p2_looser", "p1_winner"}, 1},
        {9, {2, 2}, {0, 0}, 0, {"p1_looser", "p2_looser"}, 0}, // both win the summary, player 1 the debriefing
        {8, {0, 0}, {8, 3}, 0, {"p1_looser", "p2_winner"}, 0},
        {8, {0, 0}, {2, 8}, 1, {"p2_looser", "p1_winner"}, 1},
        {8, {0, 0}, {5, 5}, 0, {"p1_looser", "p2_winner"}, 1}, // a tie of tokens goes to player 2
    };
    for (const Case& c : cases) {
        // In mode 8 the two functions go by different values: the marks follow winningTeam, the
        // winner follows the tokens. At 5 to 5 with team 0 the marks favour player 1 while the
        // winner is index 1, player 2.
        const results::HiddenMarks marks = results::TwoPlayerHiddenMarks(c.mode, c.places, c.winningTeam);
        EXPECT_STREQ(marks.first, c.hidden[0]) << c.mode << c.places[0] << c.tokens[0];
        EXPECT_STREQ(marks.second, c.hidden[1]) << c.mode << c.places[0] << c.tokens[0];
        EXPECT_EQ(results::TwoPlayerWinner(c.mode, c.places, c.tokens), c.winner) << c.mode << c.places[0];
    }
}

// A table of 60, 70, 80, 90 and 100 s by "old0" to "old4".
HighscoreTrack Table() {
    HighscoreTrack table;
    // Reset gives the fields not filled below the same start in each table; the byte compare of
    // two tables in the next test needs that. Bike 3 then tells an old row from a new one.
    table.Reset();
    for (int p = 0; p < HighscoreTrack::kEntries; ++p) {
        table.time[p] = 60.0f + 10.0f * p;
        std::snprintf(table.name[p], sizeof table.name[p], "old%d", p);
        table.bikeId[p] = 3;
    }
    return table;
}

TEST_F(RaceResults, OnlyBetterFiniteLapsEnterTheTableInOrder) {
    const results::LapOwner owner{"Mara", 7, 2, {24, 12, 2026}};
    {
        SCOPED_TRACE("an equal time stays below: the fifth's equal stays out");
        HighscoreTrack table = Table();
        // Positions count from 0: best is the index of the owner's fastest new row, or -1 when no
        // lap entered.
        results::NewEntries own;
        // 100 does not beat the last row's 100 and stays out. 70 goes in below the equal 70 at
        // index 2, which moves "old2" to 3 and "old3" to 4 and pushes "old4" out.
        const float laps[] = {100.0f, 70.0f};
        EXPECT_EQ(results::EnterLaps(table, laps, 2, owner, own), 1);
        EXPECT_EQ(own.best, 2);
        EXPECT_STREQ(table.name[1], "old1");
        EXPECT_STREQ(table.name[2], "Mara");
        EXPECT_STREQ(table.name[4], "old3"); // the fifth dropped out
    }
    {
        SCOPED_TRACE("two laps enter in order, the better one the best");
        HighscoreTrack table = Table();
        results::NewEntries own;
        // 85 enters at index 3 and pushes out the 100. 65 then enters at 1 and pushes out the 90,
        // which moves the 85 to index 4, and its marker has to move with it. 200 is slower than
        // the last row.
        const float laps[] = {85.0f, 65.0f, 200.0f};
        EXPECT_EQ(results::EnterLaps(table, laps, 3, owner, own), 2);
        const float times[] = {60.0f, 65.0f, 70.0f, 80.0f, 85.0f};
        const int markers[] = {-1, 1, -1, -1, 1};
        for (int p = 0; p < HighscoreTrack::kEntries; ++p) {
            EXPECT_EQ(table.time[p], times[p]) << p;
            EXPECT_EQ(own.marker[p], markers[p]) << p;
        }
        EXPECT_EQ(own.best, 1);
        EXPECT_EQ(table.bikeId[1], 7);
        EXPECT_EQ(table.characterId[4], 2);
        EXPECT_EQ(table.date[1].year, 2026);
        // Row 2 now holds "old1", moved down from 1. Its bike 3 shows that whole rows move, not
        // the times alone.
        EXPECT_EQ(table.bikeId[2], 3);
    }
    {
        SCOPED_TRACE("no time, 0, negative and non-finite times stay out");
        HighscoreTrack table = Table();
        results::NewEntries own;
        // Negative times would sort ahead of the old ones and NaN fails each comparison, so asking
        // only whether a lap is faster would not keep all of these out.
        const float laps[] = {-1.0f, 0.0f, -3.0f, std::numeric_limits<float>::quiet_NaN(),
                              std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity()};
        EXPECT_EQ(results::EnterLaps(table, laps, int(std::size(laps)), owner, own), 0);
        EXPECT_EQ(own.best, -1);
        const HighscoreTrack untouched = Table();
        // Comparing the whole table shows that a refused lap leaves the names, dates and counts
        // alone as well.
        EXPECT_EQ(std::memcmp(&table, &untouched, sizeof table), 0);
    }
}

TEST_F(RaceResults, TheSecondPlayersEntriesMoveTheFirstPlayersDown) {
    HighscoreTrack table = Table();
    results::NewEntries first, second;
    // 95 lands at index 4, between the 90 and the 100, and the 100 drops out.
    const float firstLaps[] = {95.0f};
    results::EnterLaps(table, firstLaps, 1, {"One", 0, 0, {}}, first);
    ASSERT_EQ(first.best, 4);
    // The last row is the first player's 95 by now, so 99 stays out although it would have beaten
    // the 100 of the untouched table.
    const float below[] = {99.0f};
    EXPECT_EQ(results::EnterLaps(table, below, 1, {"Two", 1, 1, {}}, second, &first), 0);
    const float above[] = {75.0f};
    // 75 enters at index 2, so 80 and 90 take 3 and 4 and the 95 falls off the end. The first
    // player's entries are passed in so that their markers follow the rows.
    results::EnterLaps(table, above, 1, {"Two", 1, 1, {}}, second, &first);
    EXPECT_EQ(first.best, -1) << "pushed out at 5";
    EXPECT_EQ(second.best, 2);
    HighscoreTrack other = Table();
    results::NewEntries p1, p2;
    // 72 enters at index 2. The second player's 61 enters at 1 and moves it to 3, then 65 enters
    // at 2 and moves it to 4, the last row that still counts.
    const float p1Laps[] = {72.0f};
    results::EnterLaps(other, p1Laps, 1, {"One", 0, 0, {}}, p1);
    const float p2Laps[] = {61.0f, 65.0f};
    results::EnterLaps(other, p2Laps, 2, {"Two", 1, 1, {}}, p2, &p1);
    EXPECT_EQ(p1.best, 4);
    EXPECT_EQ(p1.marker[4], 1);
    EXPECT_STREQ(other.name[4], "One");
}

TEST_F(RaceResults, TwoTracksABikeAndAnExtraGiveFourPagesOnThreeDots) {
    // An unlocked track is looked up in two steps: missionTrack gives its level, and missionType
    // of that level gives the mode. Entries 9 and 4 both lead to level 6, so their pages are the
    // same whichever comes first.
    missions->missionTrack[4] = 6;
    missions->missionType[6] = 1;
    missions->missionTrack[9] = 6;
    parameters->unlockedTracks[0] = 9;
    parameters->unlockedTracks[1] = 4;
    parameters->unlockedTrackCount = 2;
    parameters->jackUnlockedBikes[0] = 5;
    parameters->jackUnlockedBikeCount = 1;
    parameters->unlockedBikes[0] = 1;
    parameters->unlockedBikeCount = 1;
    parameters->debriefingStage = 1;
    parameters->debriefingPageCount = 0;
    struct Page {
        // Pages of one kind share a dot: both tracks use 0, the bike has 1 and the extra 2. That
        // is why four pages leave debriefingPageCount at 3.
        int dot;
        int headline;
        const char* image;
        const char* name;
    } expected[] = {
        {0, 20713, "track_6.tga", "Harbour night - Race"},
        {0, 20713, "track_6.tga", "Harbour night - Race"},
        {1, 20714, "bike_5.tga", "Veloka black"},
        {2, 20715, "bike_16.tga", "Vortan green"},
    };
    for (const Page& want : expected) {
        const auto page = results::NextUnlockPage(*parameters);
        ASSERT_TRUE(page.has_value()) << want.image;
        EXPECT_EQ(page->dot, want.dot);
        EXPECT_EQ(page->headlineText, want.headline);
        EXPECT_EQ(page->subheadlineText, want.headline + 10);
        EXPECT_EQ(page->image, want.image);
        EXPECT_EQ(page->unlockName, want.name);
    }
    // The fifth call finds nothing left to show, so it returns no page and leaves the stage at 4.
    EXPECT_FALSE(results::NextUnlockPage(*parameters).has_value());
    EXPECT_EQ(parameters->debriefingStage, 4) << "the best laps next";
    EXPECT_EQ(parameters->debriefingPageCount, 3);
    const char* titles[] = {"<20731>", "<20732>", "<20734>", "", ""};
    for (int dot = 0; dot < GameParameters::kDebriefingPages; ++dot) {
        EXPECT_EQ(parameters->debriefingPageTitles[dot], titles[dot]) << dot;
    }
    // Each page used up its unlock, so none can be shown a second time.
    EXPECT_EQ(parameters->unlockedTrackCount + parameters->jackUnlockedBikeCount + parameters->unlockedBikeCount, 0);
}

// A mission's name says where it is ridden; the title adds its mode, once. A level that is
// no mission's has no title, on an unlock page too.
TEST_F(RaceResults, AMissionIsTitledByItsNameAndItsModeOnce) {
    // Without a mode the title is the name alone, with no dash left at its end. Level 0 lies
    // inside the arrays and still gets the same empty title as the levels outside them.
    const struct {
        int level, mode;
        const char* title;
    } cases[] = {
        {6, kGameModeRace, "Harbour night - Race"},
        {6, kGameModeNone, "Harbour night"},
        {0, kGameModeRace, ""},
        {-1, kGameModeRace, ""},
        {GameMissions::kMissions, kGameModeRace, ""},
    };
    for (const auto& c : cases) {
        // Levels -1 and kMissions lie just outside the array, so their type must not be written;
        // only MissionTitle gets to see them.
        if (c.level >= 0 && c.level < GameMissions::kMissions) {
            missions->missionType[c.level] = c.mode;
        }
        EXPECT_EQ(results::MissionTitle(c.level), c.title) << c.level << " " << c.mode;
    }
    // An unlock that leads to level -1 still gets its page, and only the name on it stays empty.
    missions->missionTrack[4] = -1;
    parameters->unlockedTracks[0] = 4;
    parameters->unlockedTrackCount = 1;
    parameters->debriefingStage = 1;
    parameters->debriefingPageCount = 0;
    const auto page = results::NextUnlockPage(*parameters);
    ASSERT_TRUE(page.has_value());
    EXPECT_EQ(page->unlockName, "");
}

} // namespace
