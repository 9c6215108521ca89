// The in-game frame's rules: race-end choices, pause kinds, the race-end fade, the
// boost blur, the two-player idle menu, the camera speed distortion, slow motion, the
// gate scrolling and the fly-by camera.
#include "ingame/IngameFrame.h"
#include "core/GameModes.h"
#include "core/MathUtil.h"
#include "game/GameSettings.h"
#include "render/Camera.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

// Each row feeds a menu choice and a game mode to DecideRaceEnd and checks both the kind of
// decision and the menu it names.
TEST(IngameFrame, RaceEndChoices) {
    struct Case {
        int choice, gameMode;
        RaceEndDecision::Kind kind;
        const char* menu;
    };
    // Only choice 0 is tried across modes: 1 and 6 lead to "debriefing", 9 to "debriefing_mp", and
    // 7 still gives kMenu but with a null menu name. Choices 1 and -1 decide nothing.
    const Case cases[] = {
        {0, 1, RaceEndDecision::kMenu, "debriefing"},    {0, 6, RaceEndDecision::kMenu, "debriefing"},
        {0, 9, RaceEndDecision::kMenu, "debriefing_mp"}, {0, 7, RaceEndDecision::kMenu, nullptr},
        {2, 1, RaceEndDecision::kRestart, nullptr},      {4, 9, RaceEndDecision::kRestart, nullptr},
        {3, 1, RaceEndDecision::kMenu, "main"},          {5, 8, RaceEndDecision::kMenu, "main"},
        {1, 1, RaceEndDecision::kNone, nullptr},         {-1, 1, RaceEndDecision::kNone, nullptr},
    };
    for (const Case& c : cases) {
        RaceEndDecision d = DecideRaceEnd(c.choice, c.gameMode);
        EXPECT_EQ(d.kind, c.kind) << c.choice << " " << c.gameMode;
        // A std::string must not be built from a null pointer, so a null name becomes "-" on both
        // sides. This also makes a null differ from a real menu name.
        EXPECT_EQ(std::string(d.nextMenu ? d.nextMenu : "-"), std::string(c.menu ? c.menu : "-")) << c.choice;
    }
}

TEST(IngameFrame, PauseKinds) {
    // With the paused flag false the world runs even though the kind passed is kPauseMenu, so the
    // kind counts only during a pause.
    EXPECT_TRUE(FrameRunsWorld(false, kPauseMenu));
    EXPECT_TRUE(FrameRunsWorld(true, kPauseStartScreen)); // physics and riders run
    EXPECT_FALSE(FrameRunsTraffic(true));                 // but traffic waits
    EXPECT_FALSE(FrameRunsWorld(true, kPauseMenu));       // the menu stands still
    EXPECT_FALSE(FrameRunsWorld(true, kPauseTutorial));
    EXPECT_TRUE(FrameRunsTraffic(false));
}

TEST(IngameFrame, RaceEndFadeDarkensThenClearsOnTheFlyBy) {
    struct Case {
        float time, alpha;
        bool flyBy;
    };
    // With the end at 4 s, -1 means no overlay, still so at exactly 3 s. The alpha then falls as 4
    // minus the time (3.5 s gives 0.5), reaches 0 at 4 s, where the fly-by begins, and climbs back
    // to 1 by 5 s, where it stays.
    const Case cases[] = {{0.0f, -1.0f, false}, {3.0f, -1.0f, false}, {3.01f, 0.99f, false},
                          {3.5f, 0.5f, false},  {4.0f, 0.0f, true},   {4.5f, 0.5f, true},
                          {5.0f, 1.0f, true},   {7.0f, 1.0f, true}};
    for (const Case& c : cases) {
        // Cleared for every row, so a true left by an earlier row cannot pass for this one's
        // answer.
        bool flyBy = false;
        EXPECT_NEAR(RaceEndOverlayAlpha(c.time, 4.0f, &flyBy), c.alpha, 1e-4f) << c.time;
        EXPECT_EQ(flyBy, c.flyBy) << c.time;
    }
    EXPECT_FLOAT_EQ(RaceEndVolume(0.0f, 4.0f), 1.0f);
    // The volume falls evenly over the 4 s: 1 - 1/4 = 0.75. Past the end it is held at 0 and does
    // not go negative.
    EXPECT_FLOAT_EQ(RaceEndVolume(1.0f, 4.0f), 0.75f);
    EXPECT_FLOAT_EQ(RaceEndVolume(4.5f, 4.0f), 0.0f);
}

TEST(IngameFrame, BoostBlurOnlyInTheFirst1Point7Seconds) {
    EXPECT_NEAR(BoostMotionBlur(0.0f, 0.5f), 0.5f, 1e-4f);
    // Halfway through the 1.7 s, half of the starting 0.5 is left.
    EXPECT_NEAR(BoostMotionBlur(0.85f, 0.5f), 0.25f, 1e-4f);
    EXPECT_GT(BoostMotionBlur(1.69f, 0.5f), 0.0f);
    // The limit itself is already outside: 1.7 s returns -1, the value for no blur, while 1.69 s
    // still gives a little above 0.
    EXPECT_EQ(BoostMotionBlur(1.7f, 0.5f), -1.0f);
    EXPECT_EQ(BoostMotionBlur(3.0f, 0.5f), -1.0f);
}

TEST(IngameFrame, TwoPlayerIdleOpensTheMenuAt1800Seconds) {
    float idle = 0.0f;
    EXPECT_FALSE(UpdateTwoPlayerIdle(idle, false, 1799.0f));
    EXPECT_FALSE(UpdateTwoPlayerIdle(idle, true, 10.0f)); // input resets
    EXPECT_FLOAT_EQ(idle, 0.0f);
    // Counting starts again from 0 after the input, so 1799.5 s is still short. The next 0.5 s
    // makes exactly 1800, which is enough.
    EXPECT_FALSE(UpdateTwoPlayerIdle(idle, false, 1799.5f));
    EXPECT_TRUE(UpdateTwoPlayerIdle(idle, false, 0.5f));
}

TEST(IngameFrame, SpeedDistortionWidensAroundThePerLevelBaseAndRestoresIt) {
    *GameSettings::Instance() = GameSettings();
    Camera first, second;
    first.SetViewWindow(0.5f, 0.375f);
    SpeedDistortion distortion;
    SpeedDistortion::Input input;
    input.signedSpeed = 200.0f; // the maximum: the full factor 0.2
    distortion.Apply(0, &first, input);
    float w = 0.0f, h = 0.0f;
    first.GetViewWindow(w, h);
    // The factor is added to both sides of the window, not multiplied: 0.5 + 0.2 = 0.7 and 0.375 +
    // 0.2 = 0.575.
    EXPECT_NEAR(w, 0.7f, 1e-4f);
    EXPECT_NEAR(h, 0.575f, 1e-4f);
    // If the second call started from the widened window, the width would come to 0.9 instead of
    // 0.7.
    distortion.Apply(0, &first, input); // around the same base, not a growing one
    first.GetViewWindow(w, h);
    EXPECT_NEAR(w, 0.7f, 1e-4f);
    distortion.Restore();
    first.GetViewWindow(w, h);
    EXPECT_FLOAT_EQ(w, 0.5f);
    EXPECT_FLOAT_EQ(h, 0.375f);

    // The next level's camera brings its own base; equal speeds give no NaN.
    GameSettings::Instance()->cameraSpeedDistortionMaxSpeed = 20.0f;
    // A base different from the first camera's shows that Restore let go of the old one: a kept
    // 0.5 would give 0.8 below, not 0.7.
    second.SetViewWindow(0.4f, 0.3f);
    input.signedSpeed = 50.0f;
    input.boostDown = true;
    input.boostHeldTime = 0.0f;
    distortion.Apply(0, &second, input);
    second.GetViewWindow(w, h);
    EXPECT_TRUE(std::isfinite(w));
    // Base 0.4, plus the full speed factor 0.2, plus 0.1 for a boost just pressed.
    EXPECT_NEAR(w, 0.4f + 0.2f + 0.1f, 1e-4f);
    *GameSettings::Instance() = GameSettings();
}

TEST(IngameFrame, SlowMotionWhileJackingItsFirst1Point6SecondsOrWoozy) {
    struct Case {
        bool setting, jacking;
        float jackTime;
        bool woozy;
        bool active;
        float divisor;
        int mode;
    };
    // Jacking slows time only with the setting on and before 1.6 s, that moment excluded. Woozy
    // gives divisor 2 and mode 3. Inactive rows expect divisor 1, so dividing by it changes
    // nothing.
    const Case cases[] = {
        {true, true, 0.5f, false, true, 25.0f, 2},   {true, true, 1.6f, false, false, 1.0f, 0},
        {false, true, 0.5f, false, false, 1.0f, 0},  {true, false, 0.0f, true, true, 2.0f, 3},
        {false, false, 0.0f, false, false, 1.0f, 0},
    };
    for (const Case& c : cases) {
        // The last argument is the divisor handed back for jacking; the woozy row gets 2 although
        // 25 is passed here too.
        SlowMotion slow = ChooseSlowMotion(c.setting, c.jacking, c.jackTime, c.woozy, 25.0f);
        EXPECT_EQ(slow.active, c.active);
        EXPECT_FLOAT_EQ(slow.divisor, c.divisor);
        EXPECT_EQ(slow.effectsMode, c.mode);
    }
}

// The modes that ride checkpoints draw the track's gates (with their scores when the
// race shows them); the others the start gate alone, whatever the track and the flag.
TEST(IngameFrame, CheckpointGatesOfTheModesThatRideCheckpoints) {
    struct Case {
        int mode;
        bool showScores;
        int count;
        bool shown;
    };
    // Every row passes 6 track gates. Modes that ride checkpoints keep the 6 and their flag
    // follows showScores; the others get 0 and false, even with showScores true.
    const Case cases[] = {
        {kGameModeGangWar, true, 6, true},          {kGameModeGangWar, false, 6, false},
        {kGameModeDropOut, false, 6, false},        {kGameModeSurvival, true, 6, true},
        {kGameModeTwoPlayerGangWar, true, 6, true}, {kGameModeRace, true, 0, false},
        {kGameModeTimeAttack, true, 0, false},      {kGameModeJackBike, false, 0, false},
        {kGameModeTimedAssault, true, 0, false},    {kGameModeTwoPlayerRace, true, 0, false},
    };
    for (const Case& c : cases) {
        const CheckpointGates gates = ChooseCheckpointGates(c.mode, 6, c.showScores);
        EXPECT_EQ(gates.count, c.count) << "mode " << c.mode;
        EXPECT_EQ(gates.includeStart, c.shown) << "mode " << c.mode;
    }
}

TEST(IngameFrame, GatesScrollFasterBeforeTheRaceEndsAndTheFlyByFollowsTheTrack) {
    // The step is a distance divided by the track length, so it shrinks on longer tracks: 50 * 0.1
    // / 1000 = 0.005 here, and 20 * 0.1 / 1000 = 0.002 once the race has ended.
    EXPECT_FLOAT_EQ(GateScrollStep(1000.0f, 0.1f, false), 0.005f);
    EXPECT_FLOAT_EQ(GateScrollStep(1000.0f, 0.1f, true), 0.002f);
    EXPECT_FLOAT_EQ(GateScrollStep(0.0f, 0.1f, false), 0.0f); // no track: no step

    // The first step starts at the heading and the point, then swings after them.
    float yaw = kFlyByUnset, bank = kFlyByUnset;
    Vector3 centre;
    StepFlyBy(yaw, bank, centre, Vector3(10.0f, 0.0f, 20.0f), 1.0f);
    EXPECT_FLOAT_EQ(yaw, 1.0f);
    EXPECT_FLOAT_EQ(bank, 0.0f);
    EXPECT_FLOAT_EQ(centre.x, 10.0f);
    EXPECT_FLOAT_EQ(centre.z, 20.0f);
    StepFlyBy(yaw, bank, centre, Vector3(20.0f, 0.0f, 20.0f), 2.0f);
    // One step covers a tenth of what remains: yaw goes from 1.0 towards 2.0 and gets to 1.1, and
    // the centre goes from 10 towards 20 and gets to 11.
    EXPECT_NEAR(yaw, 1.1f, 1e-5f);
    // Compared as a signed difference from 0, so the check holds even if the bank is stored
    // wrapped round a full turn.
    EXPECT_NEAR(AngleDifference(0.0f, bank), -0.05f, 1e-5f); // leans into the turn
    EXPECT_FLOAT_EQ(centre.x, 11.0f);
}

TEST(IngameFrame, TheFlyByRisesHalfAMetreAFrameWhileARampLiesWithinSevenMetres) {
    struct Case {
        std::vector<Vector3> ramps;
        bool rises;
    };
    // The rows at 6.9 and 7.1 m bracket the limit. The last row puts a far ramp first, so a search
    // that stopped at the first ramp would fail.
    const Case cases[] = {
        {{}, false},
        {{Vector3(6.9f, 0.0f, 0.0f)}, true},
        {{Vector3(0.0f, 0.0f, 7.1f)}, false},
        {{Vector3(3.0f, -4.0f, 4.0f)}, true},                            // 6.4 m, below
        {{Vector3(2.0f, 0.0f, 0.0f), Vector3(-1.0f, 0.0f, 0.0f)}, true}, // two count once
        {{Vector3(50.0f, 0.0f, 0.0f), Vector3(0.0f, 0.0f, -5.0f)}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.ramps.size() << " ramps, the first at x "
                                        << (c.ramps.empty() ? 0.0f : c.ramps[0].x));
        // A new centre for each row, because the call moves it and an earlier rise would add to
        // the next.
        Vector3 centre(0.0f, 0.0f, 0.0f);
        EXPECT_EQ(RaiseFlyByOverRamps(centre, c.ramps), c.rises);
        // Two ramps in range must still give 0.5, not 1.0.
        EXPECT_FLOAT_EQ(centre.y, c.rises ? 0.5f : 0.0f);
        EXPECT_FLOAT_EQ(centre.x, 0.0f);
    }
}

} // namespace
