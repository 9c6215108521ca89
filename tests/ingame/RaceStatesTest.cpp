// The race states over a race of plain riders: the grid countdown, the goal checks of
// every game mode, the end of the race and the results menu's answer.
#include "core/GameModes.h"
#include "tests/ingame/FakeRace.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using racetest::FakeRace;
using racetest::FakeRider;

namespace {

// Fixture for the state tests. The race member is built before SetUp runs and destroyed after
// TearDown, so the states on the stack have a race to work on for as long as they exist. Tests
// either drive StateStack frame by frame and read what the race recorded, or call one goal check
// on a RaceState of their own and read the figures in params.
class RaceStatesTest : public ::testing::Test {
protected:
    void SetUp() override {
        racetest::ResetRace();
        // These are static members and outlive a test, so a count left by an earlier countdown
        // must not carry over into the next one.
        GridState::lastCountShown = -1;
        GridState::raceStateName = "RaceState";
        params = GameParameters::Instance();
        level = LevelSettings::Instance();
        params->player_count = 1;
        params->game_mode = kGameModeRace;
        params->raceType = kRaceTypeRace;
        params->laps = 3;
    }
    // Clears the states while the fixture's race is still alive.
    void TearDown() override { StateStack::Clear(); }

    State* Top() { return StateStack::GetTop(); }
    // Names the state on top by its dynamic type. GangRaceState is asked before RaceState, so a
    // gang race keeps its own name even if it also casts to RaceState. With an empty stack each
    // cast of the null pointer fails and the answer is "none".
    std::string TopName() {
        State* top = Top();
        if (dynamic_cast<WinState*>(top))
            return "WinState";
        if (dynamic_cast<GangRaceState*>(top))
            return "GangRaceState";
        if (dynamic_cast<RaceState*>(top))
            return "RaceState";
        if (dynamic_cast<GridState*>(top))
            return "GridState";
        return top ? "other" : "none";
    }

    FakeRace race;
    // Both point at singletons fetched in SetUp; the fixture does not own them, and what a test
    // writes there stays until something resets it.
    GameParameters* params = nullptr;
    LevelSettings* level = nullptr;
};

TEST_F(RaceStatesTest, GridCountsDownAndEndsOnTheFramePast3Seconds) {
    race.riders.resize(2);
    params->controller_layout_2 = 1;
    ASSERT_TRUE(StateStack::Start("GridState", nullptr));
    EXPECT_EQ(race.actions, (std::vector<std::string>{"0:81", "1:81"}));
    // The clock reaches 0.5, 1.5, 2.5 and 2.9 s, which leaves 2.5, 1.5, 0.5 and 0.1 s. Rounded up,
    // the counts are 3, 2, 1 and 1, hence three sounds from four updates.
    EXPECT_TRUE(StateStack::Update(0.5f));
    EXPECT_TRUE(StateStack::Update(1.0f));
    EXPECT_TRUE(StateStack::Update(1.0f));
    EXPECT_TRUE(StateStack::Update(0.4f)); // 2.9 s: count 1 again, nothing new
    EXPECT_EQ(race.sounds,
              (std::vector<std::string>{"moderator_count3", "moderator_count2", "moderator_count1"}));
    EXPECT_FALSE(StateStack::Update(0.3f)); // 3.2 s: the start popup, and the grid ends
    EXPECT_EQ(race.sounds.back(), "moderator_go");
    // Three counts for two riders make six popups, and the start adds one for each rider: 3 * 2 +
    // 2 = 8. The start texts are therefore at indexes 6 and 7.
    ASSERT_EQ(race.popups.size(), 8u);
    EXPECT_EQ(race.popups[0], "0:<scale 2><font hud>3</font></scale>:0.35:9");
    EXPECT_EQ(race.popups[6], "0:text3207:0.50:9");
    EXPECT_EQ(race.popups[7], "1:text4207:0.50:9");
    // The start is not broadcast on the frame that ends the grid; that comes with the next update,
    // once the race state has taken over.
    EXPECT_TRUE(race.broadcasts.empty());

    EXPECT_TRUE(StateStack::Update(0.1f)); // the grid leaves; the race state runs
    EXPECT_EQ(race.broadcasts, (std::vector<std::string>{"race start"}));
    EXPECT_EQ(TopName(), "RaceState");
    // The race state replaces the grid on the stack instead of lying on top of it.
    EXPECT_EQ(StateStack::GetSize(), 1);
}

TEST_F(RaceStatesTest, GridAtExactly3SecondsShowsTheStartAndEndsNextFrame) {
    race.riders.resize(1);
    ASSERT_TRUE(StateStack::Start("GridState", nullptr));
    // Steps of 1.0 add up to exactly 3.0 in floating point, so this reaches the limit itself. The
    // start is announced at 3.0 s, but the grid ends only once the clock is past it.
    EXPECT_TRUE(StateStack::Update(1.0f));
    EXPECT_TRUE(StateStack::Update(1.0f));
    EXPECT_TRUE(StateStack::Update(1.0f));
    EXPECT_EQ(race.sounds.back(), "moderator_go");
    size_t announced = race.sounds.size();
    EXPECT_FALSE(StateStack::Update(0.01f));
    EXPECT_EQ(race.sounds.size(), announced); // the start is announced once
}

TEST_F(RaceStatesTest, GridEnterResetsTheRaceFigures) {
    // Each figure starts from a value other than the one expected, so that a reset which did not
    // happen would show.
    params->scores[0] = 4;
    params->menuSelections[3] = 2;
    params->raceOver = true;
    ASSERT_TRUE(StateStack::Start("GridState", nullptr));
    EXPECT_EQ(params->scores[0], 0);
    EXPECT_EQ(params->menuSelections[3], -1);
    EXPECT_FALSE(params->raceOver);
    EXPECT_FLOAT_EQ(params->progressMarks[1], 1000.0f);
}

// One row of the race table. In all these tables medal is 2 for gold, 1 for silver and 0 for none.
struct RaceGoalCase {
    int position;
    float bestLap;
    float gap; // metres behind the leader
    int medal;
};

// Gold needs position 1 and a best lap within 60 s. Silver needs position 3 or better and a gap
// within 100 m, so despite its name silverMinDistFromLeader acts as an upper limit. First place
// with a 70 s lap falls to silver, third place 150 m back gets nothing, and fourth place gets
// nothing however fast its lap.
TEST_F(RaceStatesTest, RaceMedalByPositionGapAndBestLap) {
    level->goldPosition = 1;
    level->silverPosition = 3;
    level->goldBestLapTime = 60.0f;
    level->silverMinDistFromLeader = 100;
    const RaceGoalCase cases[] = {
        {1, 55.0f, 0.0f, 2},   {1, 70.0f, 0.0f, 1},  {2, 70.0f, 50.0f, 1},
        {3, 70.0f, 150.0f, 0}, {4, 50.0f, 10.0f, 0},
    };
    for (const RaceGoalCase& c : cases) {
        race.riders.assign(2, FakeRider());
        race.riders[0].position = c.position;
        race.riders[1].computer = true;
        // The computer rider takes the lead unless the player has it, so that the gap is measured
        // to a real leader.
        race.riders[1].position = c.position == 1 ? 2 : 1;
        race.riders[1].trackDistance = c.gap; // the leader ahead of the player
        RaceState state;
        // The result is 0 because the computer rider has not passed the laps yet; the medal and
        // the message are nevertheless brought up to date on each check.
        EXPECT_EQ(state.CheckRaceGoal(c.position, c.bestLap, 0), 0) << c.position;
        EXPECT_EQ(params->medal, c.medal) << c.position << " " << c.bestLap;
        EXPECT_EQ(params->raceWon, c.medal > 0);
        EXPECT_STREQ(params->raceEndMessage, c.medal > 0 ? "text20001" : "text20004");
    }
    // A negative lap time switches the lap condition off: first place with a 500 s lap is still
    // gold. The rider's own position is still 4 from the last case, so it is the position passed
    // in that counts.
    level->goldBestLapTime = -1.0f;
    RaceState state;
    state.CheckRaceGoal(1, 500.0f, 0);
    EXPECT_EQ(params->medal, 2);
}

TEST_F(RaceStatesTest, RaceGoalIsDecidedOnlyWhenComputerRidersExistAndAllPassed) {
    level->goldPosition = 1;
    race.riders.assign(3, FakeRider());
    race.riders[1].computer = race.riders[2].computer = true;
    // With 3 laps to ride, lap 4 means the rider has passed them all. One of the two computer
    // riders is still riding, so the race stays undecided.
    race.riders[1].lap = 4;
    RaceState state;
    EXPECT_EQ(state.CheckRaceGoal(1, 50.0f, 0), 0);
    race.riders[2].lap = 4;
    EXPECT_EQ(state.CheckRaceGoal(1, 50.0f, 0), 1);
    // With no computer rider left this check never decides the race; the player's own finish ends
    // it instead, as RaceWithoutOpponentsEndsOnThePlayersFinish shows.
    race.riders.resize(1); // alone on the track
    EXPECT_EQ(state.CheckRaceGoal(1, 50.0f, 0), 0);
}

// Every bike under a computer controller (a demo, the headless harness): no human racer
// is counted, and the race ends once every rider still in it has passed the laps.
TEST_F(RaceStatesTest, WithNoHumanRacerTheRaceEndsWhenEveryRiderStillInItPassedTheLaps) {
    struct Mode {
        int mode;
        int players;
    };
    const Mode modes[] = {{kGameModeRace, 1},         {kGameModeTimeAttack, 1}, {kGameModeTimedAssault, 1},
                          {kGameModeDropOut, 1},      {kGameModeSurvival, 1},   {kGameModeTwoPlayerRace, 2}};
    for (const Mode& m : modes) {
        params->game_mode = m.mode;
        params->player_count = m.players;
        params->raceType = kRaceTypeRace;
        // The countdown lives in the shared parameters, so it is set back for each mode.
        params->countdown = 0.0f;
        race.riders.assign(3, FakeRider());
        for (FakeRider& rider : race.riders) {
            rider.computer = true;
        }
        race.riders[2].inRace = false; // dropped out on its first lap
        ASSERT_TRUE(StateStack::Push("RaceState", nullptr)) << m.mode;
        EXPECT_TRUE(StateStack::Update(0.1f)) << m.mode;
        race.riders[0].lap = 4;
        EXPECT_TRUE(StateStack::Update(0.1f)) << m.mode << ": one still riding its laps";
        // Rider 2 is still on its first lap, but it is out of the race and is not waited for.
        race.riders[1].lap = 4;
        EXPECT_FALSE(StateStack::Update(0.1f)) << m.mode;
        EXPECT_EQ(TopName(), "WinState") << m.mode;
        // Only a human racer's finish hands a bike over; here the bikes are already under computer
        // control.
        EXPECT_TRUE(race.handedOver.empty()) << m.mode;
        StateStack::Clear();
    }
}

TEST_F(RaceStatesTest, RaceWithoutOpponentsEndsOnThePlayersFinish) {
    level->goldPosition = 1;
    race.riders.resize(1);
    race.riders[0].lapTimes = {61.0f, 59.5f, 60.0f};
    ASSERT_TRUE(StateStack::Push("RaceState", nullptr));
    EXPECT_TRUE(StateStack::Update(1.0f / 60.0f));
    // Lap 3 of 3 is the last lap still being ridden, so the race goes on; the finish comes when
    // the lap counter reaches 4.
    race.riders[0].lap = 3;
    EXPECT_TRUE(StateStack::Update(1.0f / 60.0f));
    EXPECT_EQ(race.hudLap[0], 3);
    EXPECT_FLOAT_EQ(params->lapTimes[1][0], 59.5f);
    race.riders[0].lap = 4;
    EXPECT_FALSE(StateStack::Update(1.0f / 60.0f));
    EXPECT_TRUE(race.riders[0].finished);
    EXPECT_EQ(race.handedOver, (std::vector<int>{0}));
    EXPECT_EQ(params->medal, 2);
    EXPECT_EQ(TopName(), "WinState");
    EXPECT_EQ(race.menus, (std::vector<std::string>{"ingame_mission_summary"}));
    EXPECT_TRUE(params->raceOver);
    EXPECT_EQ(params->racePoints, 1000);
    EXPECT_EQ(race.voices, (std::vector<std::string>{"0:win"}));
    EXPECT_TRUE(race.hudHidden);
}

TEST_F(RaceStatesTest, JackBikeEndsWhenTheTargetCompletesTheLaps) {
    params->game_mode = kGameModeJackBike;
    race.riders.assign(2, FakeRider());
    race.riders[1].computer = true;
    ASSERT_TRUE(StateStack::Push("RaceState", nullptr));
    EXPECT_TRUE(StateStack::Update(0.1f));
    // The computer rider is the target here. The player has not finished, and the race still ends
    // at once, as a failed mission.
    race.riders[1].lap = 4;
    EXPECT_FALSE(StateStack::Update(0.1f));
    EXPECT_EQ(race.menus, (std::vector<std::string>{"ingame_mission_failed_summary"}));
}

TEST_F(RaceStatesTest, TwoPlayerRaceGivesTheSecondTheCountdown) {
    params->player_count = 2;
    params->game_mode = kGameModeTwoPlayerRace;
    params->laps = 1;
    GameSettings::Instance()->extraTimeForPlayer2 = 2.0f;
    race.riders.assign(2, FakeRider());
    ASSERT_TRUE(StateStack::Push("RaceState", nullptr));
    // With a single lap to ride, lap 2 means that rider 0 has finished. That starts rider 1's
    // countdown at the full extra time; nothing is taken off it on this frame.
    race.riders[0].lap = 2;
    EXPECT_TRUE(StateStack::Update(0.1f));
    EXPECT_FLOAT_EQ(params->countdown, 2.0f);
    EXPECT_EQ(race.popups, (std::vector<std::string>{"1:Time left 2.0:0.50:3", "0:text3239:0.50:9"}));
    race.popups.clear();
    // The popup shows the countdown without this frame's 0.1 s taken off. 1.25 lies exactly
    // between two tenths and prints as 1.2.
    params->countdown = 1.25f;
    EXPECT_TRUE(StateStack::Update(0.1f));
    EXPECT_EQ(race.popups, (std::vector<std::string>{"1:Time left 1.2:0.50:3"}));
    race.countdownText = "Time left %d %s"; // not one string conversion: shown as it stands
    race.popups.clear();
    EXPECT_TRUE(StateStack::Update(0.1f));
    EXPECT_EQ(race.popups, (std::vector<std::string>{"1:Time left %d %s:0.50:3"}));
    params->countdown = 0.0f;
    EXPECT_FALSE(StateStack::Update(0.1f)); // time is up; rider 1 never finished
    EXPECT_FALSE(race.riders[1].finished);
    EXPECT_EQ(race.menus, (std::vector<std::string>{"ingame_mp_summary_race"}));
}

TEST_F(RaceStatesTest, TimeAttackEndsAfter600Seconds) {
    level->goldJumpLength = 0.0f;
    RaceState state;
    EXPECT_EQ(state.CheckTimeAttackGoal(599.9f), 0);
    EXPECT_EQ(params->medal, 0);
    params->silverTimeReached = true;
    // The silver flag stays set over both checks, but the medal is counted only once.
    EXPECT_EQ(state.CheckTimeAttackGoal(10.0f), 0);
    EXPECT_EQ(state.CheckTimeAttackGoal(20.0f), 0);
    EXPECT_EQ(params->medal, 1);
    EXPECT_EQ(race.silverMedals, 1);
    params->goldTimeReached = true;
    EXPECT_EQ(state.CheckTimeAttackGoal(600.1f), 1);
    EXPECT_EQ(params->medal, 2);
}

struct AssaultCase {
    float time;
    int kills;
    int done;
    int medal;
};

// Ten kills within 100 s give gold and end the race. Five give silver, and the race goes on
// because gold is still possible. At 120 s gold is out of reach but silver is open until 150 s, so
// two kills do not end it yet. At 160 s the race is over either way, and six kills still earn
// silver.
TEST_F(RaceStatesTest, TimedAssaultTable) {
    level->goldGoalTime = 100.0f;
    level->silverGoalTime = 150.0f;
    level->goldEnemiesKilled = 10;
    level->silverEnemiesKilled = 5;
    const AssaultCase cases[] = {
        {50.0f, 10, 1, 2}, {50.0f, 5, 0, 1},  {50.0f, 2, 0, 0},
        {120.0f, 2, 0, 0}, {160.0f, 2, 1, 0}, {160.0f, 6, 1, 1},
    };
    for (const AssaultCase& c : cases) {
        params->medal = 0;
        race.popups.clear();
        // A new state for each case, so that nothing a state remembers of earlier checks reaches
        // the next row.
        RaceState state;
        EXPECT_EQ(state.CheckTimedAssaultGoal(c.time, c.kills, 0), c.done) << c.time << " " << c.kills;
        EXPECT_EQ(params->medal, c.medal) << c.time << " " << c.kills;
    }
    params->medal = 0;
    RaceState state;
    state.CheckTimedAssaultGoal(50.0f, 5, 0);
    state.CheckTimedAssaultGoal(60.0f, 5, 0);
    // The list was last cleared before the final table row, so a popup from that row would count
    // here too.
    EXPECT_EQ(race.popups, (std::vector<std::string>{"0:text3235:1.50:9"})); // once
}

struct DropOutCase {
    int active;
    float firstLap;
    bool droppedOut;
    int done;
    int medal;
};

// The last rider left gets gold if its first lap took at most 60 s: 50 s is gold, 70 s only
// silver. Two left is silver with the race still running. A player who has dropped out ends the
// race without a medal, even with three riders active.
TEST_F(RaceStatesTest, DropOutTable) {
    level->goldRemainingNum = 1;
    level->silverRemainingNum = 2;
    level->goldLapNum = 1;
    level->dropOutGoldLapTime = 60.0f;
    const DropOutCase cases[] = {
        {3, 50.0f, false, 0, 0}, {2, 50.0f, false, 0, 1}, {1, 50.0f, false, 1, 2},
        {1, 70.0f, false, 1, 1}, {3, 50.0f, true, 1, 0},
    };
    for (const DropOutCase& c : cases) {
        race.riders.assign(1, FakeRider());
        race.riders[0].lapTimes = {c.firstLap};
        race.riders[0].droppedOut = c.droppedOut;
        race.activeRiders = c.active;
        params->medal = 0;
        RaceState state;
        EXPECT_EQ(state.CheckDropOutGoal(0), c.done) << c.active;
        EXPECT_EQ(params->medal, c.medal) << c.active << " " << c.firstLap;
    }
}

struct SurvivalCase {
    int checkpoints;
    CharState riderState;
    float survivalTime;
    int done;
    int medal;
};

// Eight checkpoints are gold and end the race at once. Six are silver and the race goes on, unless
// the rider falls, which ends it with the silver kept. Survival time below zero ends it as well.
TEST_F(RaceStatesTest, SurvivalTable) {
    level->checkpointsForGold = 8;
    level->checkpointsForSilver = 5;
    const SurvivalCase cases[] = {
        {8, CHAR_STATE_RIDING, 10.0f, 1, 2}, {3, CHAR_STATE_RIDING, 10.0f, 0, 0},
        {6, CHAR_STATE_RIDING, 10.0f, 0, 1}, {6, CHAR_STATE_FALLEN, 10.0f, 1, 1},
        {2, CHAR_STATE_RIDING, -3.0f, 1, 0},
    };
    for (const SurvivalCase& c : cases) {
        race.riders.assign(1, FakeRider());
        race.riders[0].state = c.riderState;
        race.riders[0].survivalTime = c.survivalTime;
        // In this mode the player's score holds the number of checkpoints passed.
        params->scores[0] = c.checkpoints;
        params->medal = 0;
        RaceState state;
        EXPECT_EQ(state.CheckSurvivalGoal(0), c.done) << c.checkpoints;
        EXPECT_EQ(params->medal, c.medal) << c.checkpoints;
    }
}

struct GangCase {
    int team0;
    int team1;
    int medal;
    int winningTeam;
    const char* screen;
};

// A team holding all 10 tokens wins. The player's team gets gold if the enemy has at most 2, so
// 10:1 is gold and 10:5 is silver. Silver still brings up the failed summary, though winningTeam
// is 0.
TEST_F(RaceStatesTest, GangWarTable) {
    params->game_mode = kGameModeGangWar;
    params->raceType = kRaceTypeGangWar;
    level->totalTokens = 10;
    level->goldMaxTokensEnemy = 2;
    const GangCase cases[] = {
        {10, 1, 2, 0, "ingame_mission_summary"},
        {10, 5, 1, 0, "ingame_mission_failed_summary"},
        {3, 10, 0, 1, "ingame_mission_failed_summary"},
    };
    for (const GangCase& c : cases) {
        // The previous case left its results state on the stack.
        StateStack::Clear();
        race.menus.clear();
        race.riders.assign(2, FakeRider());
        race.riders[1].computer = true;
        // An even 3:3 leaves the race open on the first update, so it is the scores set afterwards
        // that end it.
        params->scores[0] = params->scores[1] = 3;
        params->medal = 0;
        ASSERT_TRUE(StateStack::Push("GangRaceState", nullptr));
        EXPECT_TRUE(StateStack::Update(0.1f));
        params->scores[0] = c.team0;
        params->scores[1] = c.team1;
        EXPECT_FALSE(StateStack::Update(0.1f));
        EXPECT_EQ(params->medal, c.medal) << c.team0 << ":" << c.team1;
        EXPECT_EQ(params->winningTeam, c.winningTeam);
        EXPECT_EQ(race.menus, (std::vector<std::string>{c.screen}));
    }
}

struct ForcedCase {
    int gameMode;
    int forced;
    int medal;
    const char* screen;
};

// A forced 2 or 1 gives that medal and counts as won, while 3 is a loss without a medal. Only gold
// gets the mission summary; a forced silver sets raceWon and still shows the failed one.
TEST_F(RaceStatesTest, ForcedResultsEndTheRace) {
    const ForcedCase cases[] = {
        {kGameModeRace, 2, 2, "ingame_mission_summary"},
        {kGameModeRace, 1, 1, "ingame_mission_failed_summary"},
        {kGameModeRace, 3, 0, "ingame_mission_failed_summary"},
        {kGameModeGangWar, 1, 1, "ingame_mission_failed_summary"},
        {kGameModeGangWar, 2, 2, "ingame_mission_summary"},
    };
    for (const ForcedCase& c : cases) {
        StateStack::Clear();
        race.menus.clear();
        race.riders.assign(2, FakeRider());
        race.riders[1].computer = true;
        params->game_mode = c.gameMode;
        params->raceType = c.gameMode == kGameModeGangWar ? kRaceTypeGangWar : kRaceTypeRace;
        params->forcedResult = c.forced;
        const char* name = c.gameMode == kGameModeGangWar ? "GangRaceState" : "RaceState";
        ASSERT_TRUE(StateStack::Push(name, nullptr));
        EXPECT_FALSE(StateStack::Update(0.1f)) << c.forced;
        // The forced result is used up, so it cannot end the next race as well.
        EXPECT_EQ(params->forcedResult, 0);
        EXPECT_EQ(params->medal, c.medal);
        EXPECT_EQ(params->raceWon, c.forced != 3);
        EXPECT_EQ(race.menus, (std::vector<std::string>{c.screen}));
    }
}

TEST_F(RaceStatesTest, ResultsAnswersOneToSixGiveChoicesZeroToFive) {
    for (int answer = 1; answer <= 6; ++answer) {
        StateStack::Clear();
        ASSERT_TRUE(StateStack::Push("WinState", "ingame_mission_summary"));
        // Entering the results state sets the choice back to -1, which from the second round on
        // clears the previous round's answer.
        EXPECT_EQ(GetRaceEndChoice(), -1);
        // One answer is read per update. 0 and 7 lie outside 1 to 6 and leave the menu open; the
        // third answer closes it.
        race.answers = {0, 7, answer};
        EXPECT_TRUE(StateStack::Update(0.1f));
        EXPECT_TRUE(params->raceMenuOpen);
        EXPECT_TRUE(StateStack::Update(0.1f));
        EXPECT_FALSE(StateStack::Update(0.1f));
        EXPECT_EQ(GetRaceEndChoice(), answer - 1);
        EXPECT_FALSE(params->raceMenuOpen);
    }
}

TEST_F(RaceStatesTest, PreRaceShowsTheBriefingAndPushesTheGrid) {
    params->game_mode = kGameModeTimeAttack;
    ASSERT_TRUE(StateStack::Push("PreRaceState", nullptr));
    EXPECT_EQ(race.menus, (std::vector<std::string>{"start_timeattack_sp"}));
    EXPECT_TRUE(params->raceMenuOpen);
    race.answers = {1};
    // The answer ends the briefing on this update, and the grid is on top after the next one.
    EXPECT_FALSE(StateStack::Update(0.1f));
    EXPECT_TRUE(StateStack::Update(0.1f));
    EXPECT_EQ(TopName(), "GridState");
    EXPECT_FALSE(params->raceMenuOpen);
}

// A screen that did not load keeps no race waiting: without its briefing the grid comes
// at once, without its results screen the race end takes "continue".
TEST_F(RaceStatesTest, AScreenThatDidNotLoadKeepsNoRaceWaiting) {
    // One screen for each half of the test: the briefing of a plain race and the results screen
    // pushed below.
    race.missingScreens = {"start_race_sp", "ingame_mission_summary"};
    params->game_mode = kGameModeRace;
    ASSERT_TRUE(StateStack::Push("PreRaceState", nullptr));
    EXPECT_FALSE(StateStack::Update(0.1f));
    EXPECT_TRUE(StateStack::Update(0.1f));
    EXPECT_EQ(TopName(), "GridState");

    StateStack::Clear();
    ASSERT_TRUE(StateStack::Push("WinState", "ingame_mission_summary"));
    EXPECT_FALSE(StateStack::Update(0.1f));
    // The same choice that answer 1 gives on a results screen that did load.
    EXPECT_EQ(GetRaceEndChoice(), 0) << "continue";
    EXPECT_FALSE(params->raceMenuOpen);
}

} // namespace
