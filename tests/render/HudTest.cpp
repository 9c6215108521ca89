// The HUD's model: popups by priority, shakes with their cool-down, medal flashes,
// what a restart keeps, and the lap taken from the riders.
#include "render/Hud.h"

#include <gtest/gtest.h>

namespace {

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
    hud.ShowPopupMessage(2, "nobody", 1.0f, false, 9);
    hud.ClearPopupMessages();
    EXPECT_EQ(hud.players[0].popupText, "");
}

TEST(HudModel, ShakeCoolsDownAndNitroDoesNotShakeDuringIt) {
    Hud hud;
    hud.Init(1);
    float x = 0.0f, y = 0.0f;
    hud.GetShakeOffset(0, x, y);
    EXPECT_EQ(x, 0.0f);
    hud.Shake(0, 0.5f);
    hud.Update(0.6f); // runs out: the cool-down of hudShakeDelay starts
    EXPECT_FLOAT_EQ(hud.players[0].shakeTimer, -0.5f);
    hud.SetNitroActive(0, true);
    EXPECT_FLOAT_EQ(hud.players[0].shakeTimer, -0.5f);
    hud.Update(1.0f);
    EXPECT_FLOAT_EQ(hud.players[0].shakeTimer, 0.0f);
    hud.SetNitroActive(0, false);
    hud.SetNitroActive(0, true);
    EXPECT_FLOAT_EQ(hud.players[0].shakeTimer, 1.0f);
    bool moved = false;
    for (int i = 0; i < 8 && !moved; ++i) {
        hud.GetShakeOffset(0, x, y);
        moved = x != 0.0f || y != 0.0f;
    }
    EXPECT_TRUE(moved);
}

TEST(HudModel, MedalFlashOnceRestartKeepsKillsAndTheLapComesFromTheRider) {
    Hud hud;
    hud.Init(1);
    hud.SetSilverMedal(0, true);
    hud.Update(1.5f);
    hud.SetSilverMedal(0, true); // already set: no new flash
    EXPECT_FLOAT_EQ(hud.players[0].silverFlashTimer, 0.5f);

    hud.players[0].killCount = 4;
    hud.SetRacePosition(0, 2);
    hud.SetLapTime(0, 4, 61.0f);
    hud.SetLapTime(0, 5, 99.0f); // only five laps
    EXPECT_FLOAT_EQ(hud.players[0].lapTimes[4], 61.0f);
    hud.visible = false;
    hud.Reset();
    EXPECT_TRUE(hud.visible);
    EXPECT_EQ(hud.players[0].killCount, 4);
    EXPECT_EQ(hud.players[0].racePosition, 0);
    EXPECT_FLOAT_EQ(hud.players[0].woosyBar, -999.0f);

    hud.lapSource = [](int player) { return player == 0 ? 3 : -1; };
    hud.SetLap(1, 2);
    hud.Update(0.1f);
    EXPECT_EQ(hud.players[0].lap, 3);
    EXPECT_EQ(hud.players[1].lap, 2); // no rider: left as it was
}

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
        TextDisplay::Word word;
        word.x = 110.0f;
        word.y = 50.0f;
        std::vector<TextDisplay::Word> words{word};
        Hud::ZoomPopup(words, state, 100.0f, 50.0f);
        EXPECT_NEAR(words[0].x, c.x, 1e-3f);
        EXPECT_NEAR(words[0].style.top.a, c.alpha, 1e-4f);
    }
}

} // namespace
