// The mode rules of one rider: the countdown texts, the bandana and survival
// countdowns, gang-war checkpoints and scores, drop out's elimination, the jack-bike
// distance messages, the per-frame cooldowns and the raised lap points.
#include "RosterRider.h"
#include "core/GameModes.h"
#include "game/GameParameters.h"
#include "game/GameSettings.h"
#include "game/LevelSettings.h"
#include "game/SaveData.h"
#include "game/TrackSettings.h"
#include "physics/Bike.h"
#include "render/Hud.h"
#include "render/ScreenFlash.h"
#include "render/TextManager.h"
#include "riders/BikerManager.h"
#include "riders/Character.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

using ridertest::AddRider;

namespace {

// Every sound name a test's riders have sent out since the last clear, in order. It is file-wide
// because the sound output is a plain function with no fixture to write to, so a loop that counts
// sounds per case has to clear it itself.
std::vector<std::string> sounds;
int RecordSound(const char* name, const Vector3*, float) {
    sounds.push_back(name);
    return 1;
}

// Matches the whole name, so a test must give the exact string the rider code plays.
int Count(const char* name) { return static_cast<int>(std::count(sounds.begin(), sounds.end(), name)); }

std::string Text(int id) { return TextManager::Instance()->GetText(id); }

// Riders whose progress, speed and timers the tests write by hand before calling a single rule, so
// no physics frame has to run. The rules answer through singletons (scores, HUD, screen flash,
// biker manager), which SetUp and TearDown put back around each test.
class RiderModes : public ::testing::Test {
protected:
    void SetUp() override {
        *GameParameters::Instance() = GameParameters();
        parameters->activeTrack = 1;
        // Four checkpoints a lap turn progress into a running index: 1.3 laps * 4 = 5.2 is
        // checkpoint 5, 1.55 is 6, 1.8 is 7 and 2.05 is 8. The progress values in the tests below
        // depend on this 4.
        TrackSettings::Instance()->GetTrack(1).gangwarNumCheckPoints = 4;
        *LevelSettings::Instance() = LevelSettings();
        manager->Reset();
        manager->bandanaTeam = 0;
        Hud::Instance()->Reset();
        // One "id;text" per line. The tests compare popups with these entries by id, and the %d of
        // 3233 is filled in by the drop-out rule.
        TextManager::Instance()->LoadBytes(
            "3204;GANG WAR POINT!\n3205;Their leader scored!\n"
            "3225;Ten seconds left!\n3233;Out! %d were left\n"
            "3234;You are last!\n3236;Time is up!\n3246;The other player scored!\n");
        // The output belongs to the class, not to a rider, so it outlives the test unless TearDown
        // sets it back to null.
        Character::SetSoundOutput(RecordSound);
        sounds.clear();
    }
    void TearDown() override {
        manager->Clear();
        manager->trackLength = 0.0f;
        Character::SetSoundOutput(nullptr);
        *GameParameters::Instance() = GameParameters();
        *GameSettings::Instance() = GameSettings();
        *GameSettings2::Instance() = GameSettings2();
    }
    // Rider `id` at a progress, riding, in team `team`.
    Character* Rider(int id, int team, int humans) {
        Character* rider = AddRider(id, 0.0f, humans);
        rider->team = team;
        // The countdowns run for a riding rider; tests that need the time before the start set
        // CHAR_STATE_NONE afterwards.
        rider->state = CHAR_STATE_RIDING;
        return rider;
    }
    // The rider rides on to `progress` laps and its checkpoint rules run.
    static void RideTo(Character* rider, float progress) {
        // Progress is set directly and may jump over checkpoints; the rule sees just the new
        // value.
        rider->race.progress = progress;
        rider->UpdateCheckpoints();
    }
    static const Hud::PlayerState& Player(int id) { return Hud::Instance()->players[id]; }
    static const Color& FlashOf(int id) { return ScreenFlash::Instance()->GetSlot(id).color; }
    // Overwrites the slot with a default colour, so a blue of 0 read afterwards means that no
    // feedback has flashed since.
    static void ClearFlash(int id) { ScreenFlash::Instance()->Flash(id, Color(), 0.0f, 0.0f, 0.0f, 0.0f); }

    // Kept for the whole test: SetUp assigns new contents to the singleton and does not replace
    // the object, so the pointer stays good.
    GameParameters* parameters = GameParameters::Instance();
    BikerManager* manager = BikerManager::Instance();
};

TEST(RiderCountdown, BlinksBelowTenFourTimesAsFastBelowTwo) {
    // Green and blue are 155 + 100 * the fraction of x, where x is the timer, or four times the
    // timer below 2 s. So 9.5 gives 155 + 50 = 205, and 1.6 gives x = 6.4 and 195. Exactly 10 is
    // still plain, and a time below 0 blinks only with the bandana.
    const struct {
        float timer;
        bool bandana;
        const char* colour; // null: plain
    } cases[] = {
        {9.5f, false, "<color 255 205 205>"},
        {9.25f, false, "<color 255 180 180>"},
        {1.5f, false, "<color 255 155 155>"}, // 6.0: the blink's start
        {1.6f, false, "<color 255 195 195>"}, // 6.4
        {10.0f, false, nullptr},
        {25.0f, true, nullptr},
        {-0.5f, false, nullptr},
        {-0.5f, true, "<color 255 155 155>"}, // x = -2
    };
    for (const auto& c : cases) {
        // Starts true so that the plain cases prove the call writes false and does not just leave
        // the flag alone.
        bool blinking = true;
        const std::string text = Character::CountdownText(c.timer, c.bandana, &blinking);
        // The text shows the size of the time without its sign: -0.5 reads as 0.5.
        const std::string time = Hud::FormatTime(std::fabs(c.timer), true);
        EXPECT_EQ(blinking, c.colour != nullptr) << c.timer;
        EXPECT_EQ(text, c.colour ? std::string(c.colour) + time + "</color>" : time) << c.timer;
    }
}

TEST_F(RiderModes, TheBandanaCountdownBeepsEachSecondAndWarnsOnceAtTen) {
    parameters->raceType = kRaceTypeGangWar;
    parameters->game_mode = kGameModeGangWar;
    for (int players : {1, 2}) {
        parameters->player_count = players;
        sounds.clear();
        Character* rider = Rider(0, 0, players);
        rider->checkpointTimer = 10.05f;
        // The popup count runs on from the first pass to the second, so the test compares against
        // its value at this point.
        const int shown = Player(0).popupCount;
        rider->UpdateBandanaCountdown(0.1f); // 9.95
        EXPECT_EQ(Player(0).popupText, Text(3225)) << players;
        // The fatal counter shows whole seconds, 9 for 9.95, and stays off at -1 with two players.
        EXPECT_EQ(Player(0).fatalCounter, players == 1 ? 9 : -1);
        EXPECT_EQ(Player(0).missionInfoTime.rfind("<color 255 ", 0), 0u);
        for (int frame = 0; frame < 20; ++frame)
            rider->UpdateBandanaCountdown(0.1f); // 7.95
        // One beep for each whole second crossed on the way from 10.05 to 7.95: 10, 9 and 8.
        EXPECT_EQ(Count("bandana countdown beep"), 3) << players;
        EXPECT_EQ(Player(0).popupCount, shown + 1) << players;
        // Ten seconds of frames against less than eight left, so the timer has to stop at 0 and
        // stay there.
        for (int frame = 0; frame < 100; ++frame)
            rider->UpdateBandanaCountdown(0.1f);
        EXPECT_FLOAT_EQ(rider->checkpointTimer, 0.0f); // not below 0
        manager->Clear();
    }
    // A team without the bandana sees no fatal counter; before the start it stands.
    parameters->player_count = 1;
    Character* rider = Rider(0, 1, 1);
    rider->checkpointTimer = 5.0f;
    rider->UpdateBandanaCountdown(0.1f);
    EXPECT_EQ(Player(0).fatalCounter, -1);
    manager->bandanaTeam = 1;
    rider->state = CHAR_STATE_NONE;
    rider->UpdateBandanaCountdown(0.1f);
    // Still 5 after both updates: neither the one without the bandana nor the one before the start
    // has taken 0.1 off. The counter below shows all the same, now that the team holds the
    // bandana.
    EXPECT_FLOAT_EQ(rider->checkpointTimer, 5.0f);
    EXPECT_EQ(Player(0).fatalCounter, 5);
}

TEST_F(RiderModes, SurvivalCountsCheckpointsAndTheTimeRunsOut) {
    parameters->game_mode = kGameModeSurvival;
    Character* rider = Rider(0, 0, 1);
    // The first update starts the timer: the way to the checkpoint after next, plus 2 s.
    rider->UpdateSurvivalCountdown(0.1f);
    EXPECT_GT(rider->checkpointTimer, 0.0f);
    EXPECT_LT(rider->checkpointTimer, 1e10f);
    EXPECT_NE(Player(0).missionInfoTime, Hud::FormatTime(0.0f, true));
    // Two frames of 0.1 from the end: the first leaves 0.05, which shows as 0 without the time-up
    // text, and the second goes to -0.05.
    rider->checkpointTimer = 0.15f;
    // Well above walking pace, so running out of time alone must not end the survival.
    rider->GetBike()->speed = 60.0f;
    rider->UpdateSurvivalCountdown(0.1f);
    EXPECT_EQ(Player(0).fatalCounter, 0);
    EXPECT_NE(Player(0).popupText, Text(3236));
    rider->UpdateSurvivalCountdown(0.1f); // passes 0
    EXPECT_EQ(Player(0).popupText, Text(3236));
    EXPECT_EQ(Player(0).fatalCounter, -1);
    EXPECT_LT(rider->GetSurvivalTime(), 0.0f); // the controller brakes from now on
    // The survival ends once the brake has the bike down to walking pace.
    EXPECT_FALSE(rider->survivalEnded);
    rider->GetBike()->speed = 2.5f;
    rider->UpdateSurvivalCountdown(0.1f);
    EXPECT_TRUE(rider->survivalEnded);

    // The count: checkpoints after the first; the next one clears the time-up text.
    const float progress[] = {0.1f, 0.3f, 0.55f, 0.8f};
    // With four checkpoints a lap, 1.1, 1.3, 1.55 and 1.8 laps are checkpoints 4 to 7. The first
    // one passed scores nothing and gives no flash or sound, so the score stays one behind
    // checkpointsPassed.
    const int counts[] = {0, 1, 2, 3};
    for (int i = 0; i < 4; ++i) {
        ClearFlash(0);
        RideTo(rider, 1.0f + progress[i]);
        EXPECT_EQ(parameters->scores[0], counts[i]) << i;
        EXPECT_EQ(FlashOf(0).b, i == 0 ? 0.0f : 1.0f) << i;
    }
    EXPECT_EQ(rider->checkpointsPassed, 4);
    EXPECT_FLOAT_EQ(Player(0).popupTimer, 0.0f);
    EXPECT_EQ(Count("player neutral checkpoint"), 3);
    // The countdown stops counting before the start.
    rider->state = CHAR_STATE_NONE;
    const float timer = rider->checkpointTimer;
    rider->UpdateSurvivalCountdown(0.1f);
    EXPECT_FLOAT_EQ(rider->checkpointTimer, timer);
}

// A point needs three things: the rider is the human leader of the team with the bandana, the
// checkpoint is not the rider's first, and no one has reached it before. The last is judged by the
// manager's bestGangWarCheckpoint and is waived by the score-twice setting.
TEST_F(RiderModes, GangWarScoresOnceAtEachCheckpointFromTheSecondOn) {
    parameters->raceType = kRaceTypeGangWar;
    parameters->game_mode = kGameModeGangWar;
    struct Case {
        bool twice;  // "humansCanScoreTwiceOnSameCheckPoint"
        // The two-player case comes last, so the one-player cases read rider 1's popup before any
        // case has written to it.
        int players; // rider 1 is human with two players
    } cases[] = {{false, 1}, {true, 1}, {false, 2}};
    for (const Case& c : cases) {
        parameters->player_count = c.players;
        parameters->scores[0] = parameters->scores[1] = 0;
        // Any value but 0 will do: it shows that scoring resets the streak.
        parameters->scoreStreaks[0] = 3;
        GameSettings2::Instance()->humansCanScoreTwiceOnSameCheckPoint = c.twice;
        manager->Reset();
        sounds.clear();
        Character* leader = Rider(0, 0, c.players);
        Character* rival = Rider(1, 1, c.players);
        Character* member = Rider(2, 0, c.players);
        rival->position = Vector3(0.0f, 0.0f, 30.0f);

        ClearFlash(0);
        // The first checkpoint gives no point but still raises the shared best to 5.
        RideTo(leader, 1.3f); // the first checkpoint: no score, no feedback
        EXPECT_EQ(parameters->scores[0], 0);
        EXPECT_EQ(FlashOf(0).b, 0.0f);
        EXPECT_EQ(manager->bestGangWarCheckpoint, 5);

        RideTo(leader, 1.55f); // k = 6
        EXPECT_EQ(parameters->scores[0], 1);
        EXPECT_EQ(parameters->scoreStreaks[0], 0);
        EXPECT_EQ(Player(0).popupText, Text(3204));
        EXPECT_EQ(Count("player gangwar point"), 1);
        EXPECT_FLOAT_EQ(FlashOf(0).g, 0.8f);
        EXPECT_EQ(Player(1).popupText, c.players == 2 ? Text(3246) : "");
        EXPECT_EQ(Count("AI gangwar point"), c.players == 2 ? 1 : 0);
        EXPECT_EQ(Character::GetPendingVoiceCount(), 1); // "gangwar_point" after 0.5 s

        // The member takes checkpoint 7 first (members never score); the leader gets it
        // only when humans may score twice.
        RideTo(member, 1.8f);
        // The same progress again, to show that standing on a checkpoint already taken changes
        // nothing.
        RideTo(member, 1.8f);
        EXPECT_EQ(manager->bestGangWarCheckpoint, 7);
        ClearFlash(0);
        RideTo(leader, 1.8f);
        EXPECT_EQ(parameters->scores[0], c.twice ? 2 : 1);
        // Blue tells the two feedbacks apart: 0.8 for a point, 1.0 for a neutral checkpoint.
        EXPECT_FLOAT_EQ(FlashOf(0).b, c.twice ? 0.8f : 1.0f); // else the neutral feedback
        // The team without the bandana never scores.
        RideTo(rival, 1.3f);
        // Checkpoint 8 is beyond the best so far and the rival's second, so only the missing
        // bandana keeps the score at 0.
        RideTo(rival, 2.05f);
        EXPECT_EQ(parameters->scores[1], 0);
        manager->Clear();
    }
}

// A rider goes out when it is behind the others in checkpoints and has passed at least one itself.
TEST_F(RiderModes, DropOutRemovesTheLastRiderOnceItPassedACheckpoint) {
    parameters->game_mode = kGameModeDropOut;
    Character* player = Rider(0, 0, 1);
    Character* a = Rider(1, 0, 1);
    Character* b = Rider(2, 0, 1);
    struct Step {
        int player, a, b; // drop-out checkpoints
        bool aOut;
    } steps[] = {
        {1, 1, 1, false}, // level
        {1, 0, 1, false}, // a is last but has passed none
        {2, 1, 2, true},  // a is last: out
    };
    for (const Step& s : steps) {
        player->dropOutCheckpoints = s.player;
        a->dropOutCheckpoints = s.a;
        b->dropOutCheckpoints = s.b;
        a->UpdateDropOut();
        EXPECT_EQ(a->requestedInactive, s.aOut) << s.a;
    }
    // The number counts the rider going out: three were still in.
    EXPECT_EQ(Player(0).popupText, "Out! 3 were left");
    // The rule only requests the removal; the test carries it out by hand, which leaves the player
    // and b.
    a->inactive = true;

    // The player last of two: eliminated once behind; warned once per split.
    player->dropOutCheckpoints = 1;
    player->racePosition = 2;
    LevelSettings::Instance()->silverRemainingNum = 1;
    // A progress of 0.6 is past the split at 0.5, which sets off the warning. The rule then moves
    // the split to 1e6, out of reach, so the next update stays silent.
    player->race.halfSplit = 0.5f;
    player->race.progress = 0.6f;
    player->UpdateDropOut();
    EXPECT_TRUE(player->droppedOut);
    EXPECT_EQ(Player(0).popupText, Text(3234));
    EXPECT_FLOAT_EQ(player->race.halfSplit, 1e6f);
    EXPECT_TRUE(Player(0).positionBlink);
    const int shown = Player(0).popupCount;
    player->UpdateDropOut();
    EXPECT_EQ(Player(0).popupCount, shown);
    player->racePosition = 1;
    player->UpdateDropOut();
    EXPECT_FALSE(Player(0).positionBlink);
}

// The flags remember what has been announced, so each text comes once, and they switch off at
// another distance than they switch on: near is on at 90, still on at 250 and off at 310. The
// very-far flag rises first, at 720, and the far flag only at 760.
TEST(RiderJackBike, TheThreeFlagsOverTheDistance) {
    const float R = 800.0f;
    struct Step {
        float d;
        bool beforeStart;
        int text;
        bool near, far, veryFar;
    } steps[] = {
        {120.0f, false, 0, false, false, false},   {90.0f, false, 3241, true, false, false},
        {50.0f, false, 0, true, false, false},     {250.0f, false, 0, true, false, false},
        {310.0f, false, 0, false, false, false},   {70.0f, false, 0, true, false, false}, // no text so close
        {720.0f, false, 3242, false, false, true}, {760.0f, false, 3243, false, true, true},
        {770.0f, false, 0, false, true, true},     {730.0f, false, 0, false, false, true},
    };
    // Carried from step to step, so the order of the steps matters: 250 is near only because 90
    // and 50 came before it.
    bool flags[Character::kJackBikeFlags] = {};
    for (const Step& s : steps) {
        EXPECT_EQ(Character::StepJackBikeMessages(flags, s.d, R, s.beforeStart), s.text) << s.d;
        EXPECT_EQ(flags[Character::kJackBikeNear], s.near) << s.d;
        EXPECT_EQ(flags[Character::kJackBikeFar], s.far) << s.d;
        EXPECT_EQ(flags[Character::kJackBikeVeryFar], s.veryFar) << s.d;
    }
    // Before the start the far messages wait.
    bool fresh[Character::kJackBikeFlags] = {};
    EXPECT_EQ(Character::StepJackBikeMessages(fresh, 780.0f, R, true), 0);
    // The flag stays down as well, so the message is still to come after the start.
    EXPECT_FALSE(fresh[Character::kJackBikeVeryFar]);
}

// Both timers stop at 0 rather than going below: 0.15 takes two frames of 0.1, 0.05 just one.
TEST_F(RiderModes, UpdateRunsTheCooldownsAndFeedsTheHud) {
    Character* rider = Rider(0, 0, 1);
    rider->attackCommandCooldown = 0.15f;
    rider->droneAlertTime = 0.05f;
    rider->stamina = 0.4f;
    rider->GetBike()->vehicleReadings.groundContact = true;
    rider->GetBike()->vehicleReadings.gear = 3;
    rider->Update(0.1f);
    EXPECT_NEAR(rider->attackCommandCooldown, 0.05f, 1e-6f);
    EXPECT_FLOAT_EQ(rider->droneAlertTime, 0.0f);
    rider->Update(0.1f);
    EXPECT_FLOAT_EQ(rider->attackCommandCooldown, 0.0f);
    EXPECT_FLOAT_EQ(Player(0).playerLevel, 0.4f);
    EXPECT_EQ(Player(0).gear, 3);
    EXPECT_EQ(Player(0).weapon, rider->GetWeaponKind());
}

// The lap takes 50 s, which beats a slowest entry of 60 but not one of 40. Beating it doubles the
// points from 130 to 260 in a race or time attack, while gang war leaves them alone.
TEST_F(RiderModes, AHumanLapBeatingAHighScoreRaisesTheLapPoints) {
    struct Case {
        int mode;
        float highScore;
        float points; // "pointsbeatLaptime" after the lap
    } cases[] = {{kGameModeRace, 60.0f, 260.0f},
                 {kGameModeRace, 40.0f, 130.0f},
                 {kGameModeGangWar, 60.0f, 130.0f},
                 {kGameModeTimeAttack, 60.0f, 260.0f}};
    for (const Case& c : cases) {
        *GameSettings::Instance() = GameSettings();
        // Set again for each case, or a doubled value would carry over into the next.
        GameSettings::Instance()->pointsbeatLaptime = 130.0f;
        parameters->game_mode = c.mode;
        SaveData* save = parameters->GetSaveData(true);
        *save = SaveData();
        // Entries of 30 s are out of reach for a 50 s lap, so the result hangs on the last entry
        // alone. Index 1 is the active track set in SetUp.
        std::fill(std::begin(save->highscores[1].time), std::end(save->highscores[1].time), 30.0f);
        save->highscores[1].time[4] = c.highScore; // the table's slowest
        Character* rider = Rider(0, 0, 1);
        rider->InitCheckpoints(0.98f);
        float time = 0.0f;
        // The fraction wraps twice, from 0.99 to 0.01 and from 0.9 to 0.02, so one whole lap lies
        // between the two crossings.
        for (float f : {0.98f, 0.99f, 0.01f, 0.3f, 0.6f, 0.9f, 0.02f}) {
            rider->GetBike()->trackPlace.lapFraction = f;
            parameters->raceTime = time;
            rider->UpdateRaceProgress(0.1f);
            time += 10.0f;
        }
        // Stops the test if the lap time is off, since the expected points mean something only for
        // a 50 s lap.
        ASSERT_FLOAT_EQ(rider->GetLapTime(0), 50.0f);
        EXPECT_FLOAT_EQ(GameSettings::Instance()->pointsbeatLaptime, c.points)
            << c.mode << " " << c.highScore;
        manager->Clear();
    }
}

} // namespace
