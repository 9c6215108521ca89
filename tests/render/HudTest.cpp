// The HUD's model: popups by priority, shakes with their cool-down, medal flashes,
// what a restart keeps, and the lap taken from the riders.
#include "render/Hud.h"

#include "core/StringUtil.h"
#include "render/TextManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>

namespace {

// The steps run on one HUD, so each starts from the popup the one before left. Priority 1 fails
// against a showing 3 and another 3 replaces it; "late" gets in with priority 1 only because the 5
// second wait outlasts the popup of priority 9.
TEST(HudModel, PopupsGiveWayOnlyToEqualOrHigherPriority) {
    Hud hud;
    hud.Init(1);
    struct Step {
        const char* text;
        int priority;
        float wait; // seconds run before the popup is asked for
        const char* shown;
    };
    const Step steps[] = {
        {"three", 3, 0.0f, "three"}, {"one", 1, 0.5f, "three"}, {"again", 3, 0.0f, "again"},
        {"nine", 9, 0.0f, "nine"},   {"late", 1, 5.0f, "late"},
    };
    for (const Step& step : steps) {
        hud.Update(step.wait);
        hud.ShowPopupMessage(0, step.text, 1.0f, true, step.priority, true);
        EXPECT_EQ(hud.players[0].popupText, step.shown) << step.text;
    }
    EXPECT_FLOAT_EQ(hud.players[0].popupTimer, 2.0f); // double duration
    EXPECT_FLOAT_EQ(hud.players[0].popupAppearTimer, 0.3f);
    EXPECT_TRUE(hud.players[0].popupZoomOut);
    // Index 2 is past the two player states, so this call must do nothing, even with a high
    // priority. Clearing then empties the text of player 0, whose popup was still running.
    hud.ShowPopupMessage(2, "nobody", 1.0f, false, 9);
    hud.ClearPopupMessages();
    EXPECT_EQ(hud.players[0].popupText, "");
}

// One timer holds both phases: above zero the HUD shakes, below zero it cools down and counts back
// up to zero.
TEST(HudModel, ShakeCoolsDownAndNitroDoesNotShakeDuringIt) {
    Hud hud;
    hud.Init(1);
    float x = 0.0f, y = 0.0f;
    hud.GetShakeOffset(0, x, y);
    EXPECT_EQ(x, 0.0f);
    hud.Shake(0, 0.5f);
    // The 0.6 seconds overrun the 0.5 second shake, yet the timer lands on the full -0.5: the 0.1
    // left over is not taken off the cool-down.
    hud.Update(0.6f); // runs out: the cool-down of hudShakeDelay starts
    EXPECT_FLOAT_EQ(hud.players[0].shakeTimer, -0.5f);
    hud.SetNitroActive(0, true);
    EXPECT_FLOAT_EQ(hud.players[0].shakeTimer, -0.5f);
    // One second is longer than the half second of cool-down left, so this also checks that the
    // count up stops at zero and does not run on into a new shake.
    hud.Update(1.0f);
    EXPECT_FLOAT_EQ(hud.players[0].shakeTimer, 0.0f);
    // Nitro is still on from the call made during the cool-down, so it goes off first to make the
    // next call a change from off to on.
    hud.SetNitroActive(0, false);
    hud.SetNitroActive(0, true);
    EXPECT_FLOAT_EQ(hud.players[0].shakeTimer, 1.0f);
    bool moved = false;
    // One offset may come out as zero on both axes, so up to eight are tried before the shake
    // counts as missing.
    for (int i = 0; i < 8 && !moved; ++i) {
        hud.GetShakeOffset(0, x, y);
        moved = x != 0.0f || y != 0.0f;
    }
    EXPECT_TRUE(moved);
}

// Checks three separate rules on one HUD: a medal flashes once, a reset keeps the kills but not
// the race figures, and an update takes the lap from the installed race view.
TEST(HudModel, MedalFlashOnceRestartKeepsKillsAndTheLapComesFromTheRider) {
    Hud hud;
    hud.Init(1);
    hud.SetSilverMedal(0, true);
    // The flash timer reads 0.5 after these 1.5 seconds, so it began at 2. Had the second call
    // restarted the flash, it would read 2 again.
    hud.Update(1.5f);
    hud.SetSilverMedal(0, true); // already set: no new flash
    EXPECT_FLOAT_EQ(hud.players[0].silverFlashTimer, 0.5f);

    hud.players[0].killCount = 4;
    hud.SetRacePosition(0, 2);
    hud.SetLapTime(0, 4, 61.0f);
    hud.SetLapTime(0, 5, 99.0f); // only five laps
    EXPECT_FLOAT_EQ(hud.players[0].lapTimes[4], 61.0f);
    // Hidden on purpose, so that the check after the reset can tell that the reset shows the HUD
    // again.
    hud.visible = false;
    hud.Reset();
    EXPECT_TRUE(hud.visible);
    EXPECT_EQ(hud.players[0].killCount, 4);
    EXPECT_EQ(hud.players[0].racePosition, 0);
    EXPECT_FLOAT_EQ(hud.players[0].woosyBar, -999.0f);

    // A lap of -1 means that the player has no rider. Only player 0 has one here, and what the
    // view does not override comes from the base class.
    struct OneRider : HudRaceView {
        int GetLap(int player) const override { return player == 0 ? 3 : -1; }
    } rider;
    // The view is installed by pointer and lives on this test's stack, so it has to be taken out
    // again before the test returns.
    HudRaceView::Install(&rider);
    hud.SetLap(1, 2);
    hud.Update(0.1f);
    HudRaceView::Install(nullptr);
    EXPECT_EQ(hud.players[0].lap, 3);
    EXPECT_EQ(hud.players[1].lap, 2); // no rider: left as it was
    hud.Update(0.1f);
    EXPECT_EQ(hud.players[0].lap, 3); // the default view has no riders
}

TEST(HudModel, SettersIgnorePlayersOtherThanZeroAndOne) {
    Hud hud;
    hud.Init(2);
    // A copy, not a reference: the checks below compare with the values from before the calls.
    const Hud::PlayerState fresh = hud.players[0];
    // The two indices just outside the valid range of 0 and 1, one on each side.
    for (int player : {-1, 2}) {
        hud.SetWeapon(player, 3);
        hud.SetPlayerLevel(player, 0.5f);
        hud.SetGear(player, 4);
        hud.SetFatalCounter(player, 2);
        hud.SetPositionBlink(player, true);
        hud.FlashNitroBar(player);
        hud.AddNitroDeposit(player, 0.5f);
        hud.ClearPopupMessage(player, "");
        hud.SetGapArrowUp(player, true);
        hud.SetMissionInfoTime(player, "x");
        hud.SetSpeed(player, 9.0f);
        hud.SetWrongWay(player, true);
        hud.ShowPopupMessage(player, "x", 1.0f, false, 1);
    }
    // Both players are checked, because a bad index that was clamped or wrapped would change one
    // of the real players instead of being ignored.
    for (const Hud::PlayerState& state : hud.players) {
        EXPECT_EQ(state.weapon, fresh.weapon);
        EXPECT_EQ(state.gear, 1);
        EXPECT_EQ(state.fatalCounter, fresh.fatalCounter);
        EXPECT_FALSE(state.positionBlink);
        EXPECT_EQ(state.nitroFlashTimer, 0.0f);
        EXPECT_EQ(state.nitroDeposit, 0.0f);
        EXPECT_FALSE(state.gapArrowUp);
        EXPECT_FALSE(state.wrongWay);
        EXPECT_EQ(state.missionInfoTime, "");
        EXPECT_EQ(state.popupText, "");
    }
    // The same setters do work for player 1, which shows that the loop above passed because of the
    // index and not because the setters do nothing.
    hud.SetGear(1, 4);
    hud.SetPositionBlink(1, true);
    EXPECT_EQ(hud.players[1].gear, 4);
    EXPECT_FLOAT_EQ(hud.players[1].positionBlinkPhase, 0.2f);
    hud.ShowPopupMessage(1, "go", 1.0f, false, 1);
    // Clearing by text removes a popup only when the text matches, so a caller cannot take down a
    // message that has since replaced its own.
    hud.ClearPopupMessage(1, "other");
    EXPECT_GT(hud.players[1].popupTimer, 0.0f);
    hud.ClearPopupMessage(1, "go");
    EXPECT_EQ(hud.players[1].popupTimer, 0.0f);
}

// Times are cut down to the hundredth, not rounded up: 59.99999 stays 00:59:99. Float error must
// still not lose a hundredth: 1.15f is stored just under 1.15 and has to show 15, not 14. Negative
// and very large times give dashes, and minutes may take three digits, as in 100:00 for 6000
// seconds.
TEST(HudModel, TimesShowWholeHundredths) {
    struct Case {
        float seconds;
        bool hundredths;
        const char* shown;
    } cases[] = {
        {75.29f, true, "01:15:29"},    {75.25f, true, "01:15:25"},   {1.15f, true, "00:01:15"},
        {59.99999f, true, "00:59:99"}, {0.0f, true, "00:00:00"},     {75.25f, false, "01:15"},
        {-1.0f, true, "--:--:--"},     {2000000.0f, false, "--:--"}, {6000.0f, false, "100:00"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Hud::FormatTime(c.seconds, c.hundredths), c.shown) << c.seconds;
    // Every whole hundredth below 1000 s reads back as itself.
    int wrong = 0;
    // The expected text comes from whole numbers, free of float error: for h = 7529, 7529 / 6000
    // is 1, 75 % 60 is 15 and 7529 % 100 is 29, so 01:15:29. Mismatches are only counted, so a
    // broken format gives one failure and not thousands.
    for (int h = 0; h < 100000; ++h) {
        const std::string shown = Hud::FormatTime(float(h) / 100.0f, true);
        wrong += shown != StringUtil::Format("%02d:%02d:%02d", h / 6000, h / 100 % 60, h % 100);
    }
    EXPECT_EQ(wrong, 0);
}

// A deposit of 0.05 shows its message for 1.1 seconds and one of 0.5 for 1.5 seconds. The bar must
// flash when the message ends, not when the deposit is made.
TEST(HudModel, NitroDepositsFlashTheBarWhenTheirMessageEnds) {
    Hud hud;
    hud.Init(1);
    struct Case {
        float amount, shows;
    } cases[] = {{0.05f, 1.1f}, {0.5f, 1.5f}};
    for (const Case& c : cases) {
        hud.AddNitroDeposit(0, c.amount);
        EXPECT_FLOAT_EQ(hud.players[0].depositTimer, c.shows);
        // Stops 0.05 seconds short of the end, where the message still shows and the flash has not
        // begun. The next update of 0.1 crosses the end, and the flash starts at its full 0.5.
        hud.Update(c.shows - 0.05f);
        EXPECT_GT(hud.players[0].nitroDeposit, 0.0f);
        EXPECT_EQ(hud.players[0].nitroFlashTimer, 0.0f);
        hud.Update(0.1f);
        EXPECT_EQ(hud.players[0].nitroDeposit, 0.0f);
        EXPECT_FLOAT_EQ(hud.players[0].nitroFlashTimer, 0.5f);
        // Lets the 0.5 second flash run out, so that the next case finds the flash timer at zero.
        hud.Update(1.0f);
    }
}

// The steps follow on from each other. The start runs up while nitro is on and back down while it
// is off: 4 frames up, 2 down, then 8 up make 10, where the loop begins at 0. The loop wraps after
// 14 frames. Nitro going off in the loop begins the end, whose 8 frames lead back to the start at
// 0.
TEST(HudModel, NitroFlamesStartLoopAndEndAtTwentyFramesASecond) {
    Hud hud;
    hud.Init(1);
    // At twenty frames a second each update of this length moves the animation on by one frame, so
    // the frame counts in the table are also numbers of updates.
    const float frame = 1.0f / 20.0f;
    struct Step {
        bool nitro;
        int frames;
        int state;
        float at;
    } steps[] = {
        {true, 4, Hud::kFlameStart, 4.0f},  {false, 2, Hud::kFlameStart, 2.0f}, // nitro off: back down
        {true, 8, Hud::kFlameLoop, 0.0f},   {true, 13, Hud::kFlameLoop, 13.0f},
        {true, 1, Hud::kFlameLoop, 0.0f}, // wraps at 14
        {false, 1, Hud::kFlameEnd, 0.0f},   {false, 7, Hud::kFlameEnd, 7.0f},
        {false, 1, Hud::kFlameStart, 0.0f}, // the end runs out
    };
    for (const Step& step : steps) {
        // The field is set directly because SetNitroActive would also start a shake, which has no
        // part in this test.
        hud.players[0].nitroActive = step.nitro;
        for (int k = 0; k < step.frames; ++k)
            hud.Update(frame);
        EXPECT_EQ(hud.players[0].flameState, step.state) << step.frames;
        EXPECT_NEAR(hud.players[0].flameFrame, step.at, 1e-3f) << step.frames;
    }
}

// The popup is scaled about its centre. The vertex lies 10 to the right of the centre, so its new
// x gives the scale: 120 is a scale of 2, and 105.625 is 0.5625. Its y equals the centre's, so
// scaling leaves it alone.
TEST(HudModel, PopupsZoomInWhileAppearingAndOutAtTheirEnd) {
    struct Case {
        float appear, timer;
        bool zoomOut;
        float x, alpha; // of a word 10 right of the centre 100
    };
    const Case cases[] = {
        {0.5f, 1.0f, true, 120.0f, 1.0f},      // just shown: twice the size
        {0.0f, 0.5f, true, 110.0f, 1.0f},      // steady
        {0.0f, 0.05f, true, 105.625f, 0.125f}, // ending: (0.125 + 1) / 2
        {0.0f, 0.05f, false, 110.0f, 1.0f},    // short popups do not zoom out
    };
    for (const Case& c : cases) {
        Hud::PlayerState state;
        state.popupAppearTimer = c.appear;
        state.popupTimer = c.timer;
        state.popupZoomOut = c.zoomOut;
        TextDisplay::TextCache cache(1);
        cache[0].vertices.push_back({110.0f, 50.0f, 0.0f, 1.0f, 0xff204060u, 0.0f, 0.0f});
        Hud::ZoomPopup(cache, state, 100.0f, 50.0f);
        EXPECT_NEAR(cache[0].vertices[0].x, c.x, 1e-3f);
        // Alpha is the top byte of the packed colour. It is stored in whole steps of 1 / 255, so
        // 0.125 cannot be held exactly and one step of error is allowed. The three colour bytes
        // below it must not change.
        EXPECT_NEAR(float(cache[0].vertices[0].colour >> 24) / 255.0f, c.alpha, 1.0f / 255.0f);
        EXPECT_EQ(cache[0].vertices[0].colour & 0xffffffu, 0x204060u);
    }
}

} // namespace

namespace {

// The names of the drawing steps a plan lists, for tables that read like the screen.
struct Seen {
    std::vector<std::string> clumps, texts, textures;
    // Counts textured rectangles as well as plain ones.
    int rects = 0;
};

// Elements are told apart by address, so the HUD passed in must be the very object that made the
// plan; a copy would match nothing. A null element gives "message", as text drawn without an
// element has none to name, and an unknown one gives "?".
std::string ElementName(const Hud& hud, const Hud::TextElement* element) {
    const std::pair<const Hud::TextElement*, const char*> names[] = {
        {&hud.positionNumber, "position"},
        {&hud.positionPostfix, "postfix"},
        {&hud.positionSlash, "slash"},
        {&hud.positionTotal, "total"},
        {&hud.lapCurrent, "lap"},
        {&hud.lapSlash, "lapSlash"},
        {&hud.lapTotal, "laps"},
        {&hud.time, "time"},
        {&hud.speedElement, "speed"},
        {&hud.speedUnitElement, "unit"},
        {&hud.missionInfoTime, "missionTime"},
        {&hud.missionInfoDistance, "missionDistance"},
        {&hud.missionInfoUnit, "missionUnit"},
        {&hud.checkpointsElement, "checkpoints"},
        {&hud.bandanas[0], "bandanas1"},
        {&hud.bandanas[1], "bandanas2"},
        {&hud.killCountElement, "kills"},
        {&hud.fatalCounterElement, "fatal"},
        {&hud.popupMessage, "popup"},
        {&hud.popupMessageRaceMP, "popupMP"},
        {&hud.wrongWayElement, "wrongWay"},
    };
    for (const auto& [known, name] : names) {
        if (known == element)
            return name;
    }
    // Array indices start at 0 and the names at 1, so lapTimeElements[0] is "lapTime1".
    for (int k = 0; k < Hud::kLapTimes; ++k) {
        if (element == &hud.lapTimeElements[k])
            return "lapTime" + std::to_string(k + 1);
    }
    for (int k = 0; k < Hud::kGears; ++k) {
        if (element == &hud.gearElements[k])
            return "gear" + std::to_string(k + 1);
    }
    return element ? "?" : "message";
}

// Keeps only the drawing steps of one player, in plan order, so that tests can compare the order
// of the panels too. A text becomes "element=text", such as "lap=2".
Seen See(const Hud& hud, const std::vector<Hud::Draw>& plan, int player) {
    Seen seen;
    for (const Hud::Draw& draw : plan) {
        if (draw.player != player)
            continue;
        switch (draw.kind) {
        case Hud::Draw::kClump:
            seen.clumps.push_back(HudSegmentFile(draw.segment));
            break;
        case Hud::Draw::kText:
            seen.texts.push_back(ElementName(hud, draw.element) + "=" + draw.text);
            break;
        case Hud::Draw::kTexturedRect:
            seen.textures.push_back(draw.texture);
            // A textured rectangle is listed by its texture and then counted with the plain ones.
            [[fallthrough]];
        default:
            ++seen.rects;
            break;
        }
    }
    return seen;
}

bool Has(const std::vector<std::string>& list, const std::string& item) {
    return std::find(list.begin(), list.end(), item) != list.end();
}

// Gives each test a HUD for one player and the two texts these plans may need. Text 1009 is a
// format: two scales and a percentage are filled in for the nitro message.
class HudPlan : public ::testing::Test {
protected:
    void SetUp() override {
        hud.Init(1);
        TextManager::Instance()->LoadBytes(
            "1007;WRONG WAY!\r1009;<scale %.2f>+%d%%</scale> <scale %.2f>NITRO</scale>\r");
    }
    // The text manager is a single shared object, so its texts would otherwise stay loaded for
    // later tests.
    void TearDown() override { TextManager::Instance()->Clear(); }
    // The default 800 x 600 is the size at which layout units and pixels are the same; at 1600 x
    // 1200 they are doubled. The game time matters to what blinks.
    std::vector<Hud::Draw> Plan(float width = 800.0f, float height = 600.0f, float time = 0.0f) {
        Hud::Frame frame;
        frame.screenWidth = width;
        frame.screenHeight = height;
        frame.gameTime = time;
        return hud.Plan(frame);
    }
    Hud hud;
};

// Each mode is planned from the same figures, so the lists differ only by what the mode chooses to
// show. The hidden texts carry the values that were set, since a text is found only by its exact
// content.
TEST_F(HudPlan, EachModeShowsItsPanelsAndFiguresForOneAndTwoPlayers) {
    struct Case {
        int mode;
        int players;
        std::vector<std::string> clumps; // of player 0, in order
        std::vector<std::string> shown, hidden;
    } cases[] = {
        {0,
         1,
         {"Bottom.dff", "ShiftPane.dff", "Centre.dff", "TopLeft.dff", "CentreCounter.dff", "TopRight.dff"},
         {"bandanas1=2", "bandanas2=5", "missionTime=01:00"},
         {"position=3", "lap=2", "time=00:41:50"}},
        {8, 2, {"mp_Bottom.dff", "mp_CentreCounter.dff", "mp_TopRight.dff"}, {"bandanas1=2"}, {"position=3"}},
        {1,
         1,
         {"Bottom.dff", "ShiftPane.dff", "TopLeftTIMER.dff", "TopRightLAP.dff", "TopRight.dff"},
         {"position=3", "postfix=r", "lap=2", "laps=3", "time=00:41:50", "speed=087", "unit=k",
          "lapTime1=00:40:00"},
         {"bandanas1=2", "missionTime=01:00", "total=0"}},
        {9,
         2,
         {"mp_Bottom.dff", "mp_TopLeftTimer.dff", "mp_TopRightLap.dff", "mp_TopRight.dff"},
         {"position=3", "lap=2", "time=00:41:50"},
         {"speed=087", "lapTime1=00:40:00"}},
        {2,
         1,
         {"Bottom.dff", "ShiftPane.dff", "TopLeftTIMER.dff", "TopRightLAP.dff"},
         {"time=00:40:00", "lap=2", "lapTime1=00:40:00"},
         {"position=3"}},
        {3,
         1,
         {"Bottom.dff", "ShiftPane.dff", "CentreCounter.dff", "CentreRight.dff", "TopRightLAP.dff"},
         {"missionTime=01:00", "lap=2"},
         {"position=3"}},
        {4,
         1,
         {"Bottom.dff", "ShiftPane.dff", "CentreCounter.dff", "CentreRight.dff", "TopRight.dff"},
         {"missionTime=01:00", "kills=12"},
         {"position=3", "lap=2"}},
        {5,
         1,
         {"Bottom.dff", "ShiftPane.dff", "TopRight.dff"},
         {"position=3", "total=0"},
         {"missionTime=01:00"}},
        {6,
         1,
         {"Bottom.dff", "ShiftPane.dff", "CentreRight.dff", "CentreCounter.dff", "TopRight.dff"},
         {"checkpoints=4", "missionTime=01:00", "fatal=7"},
         {"position=3"}},
    };
    for (const Case& c : cases) {
        hud.Init(c.players);
        hud.gameMode = c.mode;
        for (int p = 0; p < c.players; ++p) {
            hud.SetRacePosition(p, 3);
            hud.SetLap(p, 2);
            hud.SetRaceTime(p, 41.5f);
            // Differs from the race time of 41.5 so that the time text tells which of the two it
            // shows: mode 1 expects 00:41:50, mode 2 expects 00:40:00.
            hud.SetLapTime(p, 0, 40.0f);
            // Shown as "087": the fraction is dropped, not rounded, and the number is padded to
            // three digits.
            hud.SetSpeed(p, 87.6f);
            hud.SetMissionInfoTime(p, "01:00");
            hud.SetFatalCounter(p, 7);
            hud.players[p].checkpoints = 4;
            hud.players[p].killCount = 12;
        }
        // The counts differ so that a swap would show. With one player, mode 0 still draws both,
        // the second read from the state of player 1.
        hud.players[0].tokens = 2;
        hud.players[1].tokens = 5;
        const std::vector<Hud::Draw> plan = Plan();
        const Seen seen = See(hud, plan, 0);
        // Only as many panels as the case lists are compared, so others may follow them. A plan
        // with fewer panels still fails, because the lists then differ in length.
        std::vector<std::string> clumps(seen.clumps.begin(),
                                        seen.clumps.begin() + std::min(seen.clumps.size(), c.clumps.size()));
        EXPECT_EQ(clumps, c.clumps) << "mode " << c.mode;
        for (const std::string& text : c.shown)
            EXPECT_TRUE(Has(seen.texts, text)) << "mode " << c.mode << ": " << text;
        for (const std::string& text : c.hidden)
            EXPECT_FALSE(Has(seen.texts, text)) << "mode " << c.mode << ": " << text;
        // Every mode: the nitro bar, its icon and the weapon icon; a second player
        // has the same figures.
        EXPECT_TRUE(Has(seen.textures, "weapon_1_icon")) << "mode " << c.mode;
        // With one player nothing may be written for player 1, and with two there must be
        // something.
        EXPECT_EQ(See(hud, plan, 1).texts.empty(), c.players == 1) << "mode " << c.mode;
    }
}

TEST_F(HudPlan, TwoPlayersHaveTheTwoPlayerPanelsAndTheirOwnFiguresInEveryMode) {
    for (int mode : {0, 1, 2, 3, 4, 5, 6, 8, 9}) {
        hud.Init(2);
        hud.gameMode = mode;
        for (int p = 0; p < 2; ++p) {
            hud.SetRacePosition(p, p + 1);
            hud.SetLap(p, 2);
            hud.SetMissionInfoTime(p, "01:00");
            hud.SetMissionInfoDistance(p, "12");
        }
        const std::vector<Hud::Draw> plan = Plan();
        for (int p = 0; p < 2; ++p) {
            const Seen seen = See(hud, plan, p);
            ASSERT_FALSE(seen.clumps.empty()) << "mode " << mode;
            EXPECT_EQ(seen.clumps[0], "mp_Bottom.dff") << "mode " << mode;
            for (const std::string& clump : seen.clumps)
                EXPECT_EQ(clump.compare(0, 3, "mp_"), 0) << "mode " << mode << ": " << clump;
            // The speed was never set, so a speed text would read exactly "speed=000" if it were
            // drawn.
            EXPECT_FALSE(Has(seen.texts, "speed=000")) << "mode " << mode; // one player only
            EXPECT_TRUE(Has(seen.textures, "weapon_1_icon")) << "mode " << mode;
        }
        // The second player's figures are its own and sit in the lower half.
        const Seen second = See(hud, plan, 1);
        // Only these modes show race positions. The second player was given position 2, so finding
        // it proves that the figure is not the first player's.
        const bool positions = mode == 1 || mode == 5 || mode == 9;
        EXPECT_EQ(Has(second.texts, "position=2"), positions) << "mode " << mode;
        for (const Hud::Draw& draw : plan) {
            if (draw.player == 1 && draw.kind == Hud::Draw::kText && draw.element == &hud.positionNumber) {
                // The lower half of a 600 high screen starts at 300; the text may begin up to 20
                // above that.
                EXPECT_GE(draw.y, 300.0f - 20.0f) << "mode " << mode;
            }
        }
    }
}

// The postfix is one letter, chosen by the last digit except in the teens: 21 takes the "s" of 1,
// but 11 and 12 take "t". A negative position shows as 0.
TEST_F(HudPlan, PositionsLapsAndCountersShowEveryDigit) {
    struct Case {
        int position;
        const char* digits;
        const char* postfix;
    } cases[] = {
        {1, "1", "s"},   {2, "2", "n"},   {3, "3", "r"},   {4, "4", "t"}, {9, "9", "t"},  {10, "10", "t"},
        {11, "11", "t"}, {12, "12", "t"}, {21, "21", "s"}, {0, "0", "t"}, {-1, "0", "t"},
    };
    for (const Case& c : cases) {
        hud.SetRacePosition(0, c.position);
        const Seen seen = See(hud, Plan(), 0);
        EXPECT_TRUE(Has(seen.texts, std::string("position=") + c.digits)) << c.position;
        EXPECT_TRUE(Has(seen.texts, std::string("postfix=") + c.postfix)) << c.position;
    }
    hud.totalLaps = 12;
    hud.SetLap(0, 10);
    // The speed has room for three digits, so it is held between 0 and 999.
    hud.SetSpeed(0, 1234.0f);
    Seen seen = See(hud, Plan(), 0);
    EXPECT_TRUE(Has(seen.texts, "lap=10"));
    EXPECT_TRUE(Has(seen.texts, "laps=12"));
    EXPECT_TRUE(Has(seen.texts, "speed=999"));
    hud.SetSpeed(0, -5.0f);
    hud.speedUnit = 0;
    seen = See(hud, Plan(), 0);
    EXPECT_TRUE(Has(seen.texts, "speed=000"));
    EXPECT_TRUE(Has(seen.texts, "unit=m"));
}

// Seven laps are run but only five times can be stored, so the list must stop at the fifth and not
// read past the array. The times go from 30 to 34 seconds, hence 00:34:00 for the last.
TEST_F(HudPlan, TheLapListStopsAtFiveLapTimes) {
    hud.totalLaps = 7;
    for (int lap = 0; lap < Hud::kLapTimes; ++lap)
        hud.SetLapTime(0, lap, 30.0f + float(lap));
    hud.SetLap(0, 7);
    const Seen seen = See(hud, Plan(), 0);
    EXPECT_TRUE(Has(seen.texts, "lapTime5=00:34:00"));
    EXPECT_EQ(std::count(seen.clumps.begin(), seen.clumps.end(), "TopLeftSPLIT.dff"), 5);
    hud.SetLap(0, 8); // past the race's laps: no list
    EXPECT_FALSE(Has(See(hud, Plan(), 0).clumps, "TopLeftSPLIT.dff"));
}

TEST_F(HudPlan, WoosyBarFillAndBlink) {
    // Returns the width of the first plain rectangle in pure red, which is the bar's fill, or -1
    // when there is none.
    auto redWidth = [&](float time) {
        for (const Hud::Draw& draw : Plan(800.0f, 600.0f, time)) {
            if (draw.kind == Hud::Draw::kRect && draw.colour.r == 1.0f && draw.colour.g == 0.0f)
                return draw.rect[2];
        }
        return -1.0f;
    };
    // A width of 400 makes the fill easy to check: a full bar is 8 narrower than its frame, so
    // 392.
    hud.woosyRect[2] = 400;
    hud.SetWoosyBar(0, Hud::kHiddenWoosyBar);
    EXPECT_EQ(See(hud, Plan(), 0).rects, 2); // the empty nitro bar and the weapon icon only
    // A value of -1 is an empty bar and still draws its frame, unlike the hidden value, which
    // draws nothing.
    hud.SetWoosyBar(0, -1.0f);
    EXPECT_EQ(redWidth(0.0f), -1.0f); // only the black frame
    hud.SetWoosyBar(0, 1.0f);
    EXPECT_FLOAT_EQ(redWidth(0.0f), 400.0f - 8.0f);
    // Blinking: off in the first half of each period of multiplier x 250 ms.
    hud.SetWoosyBarBlink(0, true);
    hud.recoveryBarFlashMultiplier = 1.0f;
    // With a period of 250 ms, 10100 ms is 100 into a period, in the first half, so the fill is
    // off; 10200 ms is 200 into it, so the fill is on.
    EXPECT_EQ(redWidth(10.1f), -1.0f);
    EXPECT_FLOAT_EQ(redWidth(10.2f), 392.0f);
    // 0.001 x 250 is 0.25 ms, which comes to 0 in whole milliseconds, so there is no period to
    // take a remainder by.
    hud.recoveryBarFlashMultiplier = 0.001f; // a period of 0 ms: steady
    EXPECT_FLOAT_EQ(redWidth(10.1f), 392.0f);
}

TEST_F(HudPlan, RadarMarkersComeOnlyWithATrackAndWithinRange) {
    struct Riders : HudRaceView {
        // Progress is measured in laps, so 2.5 is halfway round the third. The bike at 2.45 is
        // 0.05 laps away, within the range of 70 / 1000 = 0.07; the one at 2.3 is 0.2 away.
        float GetProgress(int) const override { return 2.5f; }
        float GetLateral(int) const override { return 0.5f; }
        std::vector<RadarBike> GetOtherBikes(int) const override {
            return {{true, false, 2.45f, 1.0f, 1, true, false},  // just behind, to the right
                    {true, false, 2.3f, 0.0f, 1, true, false},   // far behind: out of range
                    {true, true, 2.49f, 0.5f, 1, true, false},   // knocked out
                    {false, false, 2.49f, 0.5f, 1, true, false}, // inactive
                    {true, false, 2.51f, 0.5f, 1, true, false}}; // ahead
        }
    } riders;
    HudRaceView::Install(&riders);
    auto markers = [&] {
        std::vector<const Hud::Draw*> found;
        // Static because the pointers returned point into it and must outlive the call. The next
        // call fills it anew, so pointers from an earlier call must not be used after that.
        static std::vector<Hud::Draw> plan;
        plan = Plan();
        for (const Hud::Draw& draw : plan) {
            if (draw.kind == Hud::Draw::kClump && draw.segment == HudSegment::kRadarMarker)
                found.push_back(&draw);
        }
        return found;
    };
    hud.trackLength = 0.0f; // no track path
    EXPECT_TRUE(markers().empty());
    hud.maxRadarDistance = 0.0f;
    hud.trackLength = 1000.0f;
    EXPECT_TRUE(markers().empty());
    hud.maxRadarDistance = 70.0f; // 0.07 laps
    std::vector<const Hud::Draw*> found = markers();
    ASSERT_EQ(found.size(), 1u);
    // The angle follows the sideways distance between the riders: 1.0 - 0.5 = 0.5 to the right.
    EXPECT_NEAR(found[0]->angle, 0.5f * -0.34906584f, 1e-6f);
    ASSERT_EQ(found[0]->materials.size(), 1u);
    EXPECT_EQ(found[0]->materials[0].first, 1);
    // Markers fade with distance: at 0.05 of a range of 0.07 about 0.29 of the alpha is left.
    EXPECT_NEAR(found[0]->materials[0].second.a, 1.0f - 0.05f / 0.07f, 1e-3f);
    hud.track = 2; // a mirrored track turns the other way
    EXPECT_NEAR(markers()[0]->angle, 0.5f * 0.34906584f, 1e-6f);
    HudRaceView::Install(nullptr);
    EXPECT_TRUE(markers().empty());
}

TEST_F(HudPlan, TheNitroMessageGrowsAndFliesToTheBarAtAnyScreenSize) {
    // Finds the nitro message by its centred printing and returns a copy, since the plan is gone
    // when the lambda returns. With no message it gives an empty step.
    auto message = [&](float width, float height) {
        for (const Hud::Draw& draw : Plan(width, height, 0.0f)) {
            if (draw.kind == Hud::Draw::kText && draw.centredPrint)
                return draw;
        }
        return Hud::Draw();
    };
    hud.AddNitroDeposit(0, 0.25f);
    EXPECT_FLOAT_EQ(hud.players[0].depositTimer, 1.5f);
    // Arriving: twice the rect, in the middle of the screen, k = 1 + 1.
    Hud::Draw draw = message(1600.0f, 1200.0f);
    EXPECT_EQ(draw.text, "<scale 2.60>+25%</scale> <scale 1.60>NITRO</scale>");
    // The rect is 200 wide in layout units, doubled for the screen of 1600 and doubled again
    // because the message is just arriving, so 800 pixels.
    EXPECT_FLOAT_EQ(draw.printRect[2], 2.0f * 200.0f * 2.0f);
    EXPECT_FLOAT_EQ(draw.printRect[0] + draw.printRect[2] * 0.5f, 800.0f);
    EXPECT_FLOAT_EQ(draw.printRect[1] + draw.printRect[3] * 0.5f, 600.0f);
    // Steady: its own rect, scaled with the screen.
    hud.players[0].depositTimer = 1.0f;
    draw = message(1600.0f, 1200.0f);
    EXPECT_EQ(
        (std::array<float, 4>{draw.printRect[0], draw.printRect[1], draw.printRect[2], draw.printRect[3]}),
        (std::array<float, 4>{1100.0f, 820.0f, 400.0f, 100.0f}));
    // Two players: player 0's moves up by half the screen less 30 virtual pixels.
    hud.Init(2);
    hud.AddNitroDeposit(0, 0.25f);
    hud.players[0].depositTimer = 1.0f;
    draw = message(1600.0f, 1200.0f);
    // Half of 1200 is 600 and 30 layout units are 60 pixels at this size, so y goes from 820 to
    // 280.
    EXPECT_FLOAT_EQ(draw.printRect[1], 820.0f - 600.0f + 60.0f);
    hud.players[0].depositTimer = 0.1f; // flying: halfway to the bar, k halved
    draw = message(800.0f, 600.0f);
    // The steady rect is centred on 550 + 200 / 2 = 650 and the flight ends at 680, so halfway its
    // centre is at 665.
    EXPECT_FLOAT_EQ(draw.printRect[0] + draw.printRect[2] * 0.5f, (650.0f + 680.0f) * 0.5f);
}

} // namespace
