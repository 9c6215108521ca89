// The whole HUD as the player sees it, on level 1's fonts, panels and textures, drawn
// over a plain screen at 400 x 300 and compared with stored pictures: one player in a
// race (also with the level lit a dim red: the HUD draws under its own light), two
// players in the two-player race, and each half of the two-player gang war; and the
// throw target marker's arrow the HUD keeps.
#include "core/GameModes.h"
#include "core/MathUtil.h"
#include "game/GameParameters.h"
#include "ingame/GameBrisan.h"
#include "kit/gfx/geometry.h"
#include "kit/gfx/raster.h"
#include "render/AnimatedClump.h"
#include "render/Camera.h"
#include "render/Hud.h"
#include "render/Light.h"
#include "render/RwGraphics.h"
#include "render/TextDisplay.h"
#include "render/World.h"
#include "tests/ingame/LevelFixture.h"
#include "tests/support/Picture.h"
#include "tests/support/TestSupport.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cmath>

namespace {

constexpr int kWidth = 400, kHeight = 300;

// Two bikes just behind the player, one to each side.
struct TwoBehind : HudRaceView {
    float GetProgress(int) const override { return 1.5f; }
    float GetLateral(int) const override { return 0.5f; }
    int GetActiveRiderCount() const override { return 6; }
    std::vector<RadarBike> GetOtherBikes(int) const override {
        return {{true, false, 1.49f, 0.1f, 1, true, false}, {true, false, 1.47f, 0.9f, 2, true, false}};
    }
};

class HudPicture : public gametest::GameBrisanLevel {
protected:
    // The level loads on a 400 x 300 window.
    GameBrisan& LoadAtSize(int players) {
        SDL_SetWindowSize(static_cast<SDL_Window*>(window), kWidth, kHeight);
        RwGraphics::Instance()->SetScreenSize(kWidth, kHeight);
        SetConfig("playerCount", std::to_string(players));
        GameBrisan& game = Load();
        TextDisplay::Instance()->SetViewport(0.0f, 0.0f, float(kWidth), float(kHeight));
        return game;
    }
    // A race moment for player p: 2nd, lap 2 of 3 after a 41.23 s lap, 87 km/h, nitro
    // at 0.6 burning, gear 3, the woozy bar, a popup mid-zoom and a nitro pick-up.
    static void RaceMoment(Hud& hud, int p) {
        hud.SetRacePosition(p, 2);
        hud.SetLap(p, 2);
        hud.totalLaps = 3;
        hud.SetLapTime(p, 0, 41.23f);
        hud.SetRaceTime(p, 63.45f);
        hud.SetSpeed(p, 87.4f);
        hud.SetNitroAmount(p, 0.6f);
        hud.players[p].nitroActive = true;
        hud.players[p].flameState = Hud::kFlameLoop;
        hud.players[p].flameFrame = 3.0f;
        hud.SetGear(p, 3);
        hud.SetWeapon(p, 5);
        hud.SetWoosyBar(p, 0.2f);
        hud.ShowPopupMessage(p, "GO!", 1.0f, true, 9);
        hud.players[p].popupAppearTimer = 0.15f;
        hud.AddNitroDeposit(p, 0.25f);
        hud.players[p].depositTimer = 1.0f;
        hud.players[p].shakeTimer = 0.0f;
    }
    // Player 0's race moment on a 1000 m track, with two bikes just behind.
    Hud& LoadOnePlayerRaceMoment() {
        LoadAtSize(1);
        Hud& hud = *Hud::Instance();
        hud.gameMode = kGameModeRace;
        hud.trackLength = 1000.0f;
        RaceMoment(hud, 0);
        HudRaceView::Install(&twoBehind);
        return hud;
    }
    TwoBehind twoBehind;
    testsupport::Picture Draw() {
        Camera* primary = RwGraphics::Instance()->GetPrimaryCamera();
        EXPECT_TRUE(primary->BeginUpdate());
        primary->Clear(Color::FromRGBA(0.35f, 0.45f, 0.55f, 1.0f), 3);
        Hud::Instance()->Render();
        primary->EndUpdate();
        return Shown();
    }
};

TEST_F(HudPicture, OnePlayerRace) {
    LoadOnePlayerRaceMoment();
    SeedRandom(1);
    const testsupport::Picture picture = Draw();
    HudRaceView::Install(nullptr);
    EXPECT_TRUE(testsupport::MatchesStoredPicture("hud_one_player_race", picture));
    Unload();
}

// The level's lights turned a dim red change nothing on the HUD.
TEST_F(HudPicture, OnePlayerRaceUnderRedLights) {
    Hud& hud = LoadOnePlayerRaceMoment();
    World* world = RwGraphics::Instance()->GetWorld();
    ASSERT_NE(world, nullptr);
    for (Light* light : world->GetLights()) {
        if (light != hud.GetLight())
            light->SetColor(Color::FromRGB(0.3f, 0.0f, 0.0f), 1.0f);
    }
    SeedRandom(1);
    const testsupport::Picture picture = Draw();
    HudRaceView::Install(nullptr);
    EXPECT_TRUE(testsupport::MatchesStoredPicture("hud_one_player_race", picture));
    Unload();
}

// The arrow in its three bands, 1.25 times its size, 4 m before the camera and turned to
// it, drawn under the HUD's light alone (as the marker draws it under a light of its own).
TEST_F(HudPicture, TargetIndicatorArrow) {
    LoadAtSize(1);
    Hud& hud = *Hud::Instance();
    AnimatedClump* arrow = hud.GetTargetIndicator();
    ASSERT_NE(arrow, nullptr);
    ASSERT_EQ(hud.GetTargetIndicatorMaterials().size(), 3u);
    const kit::gfx::Rgba bands[3] = {{255, 60, 40, 255}, {255, 200, 40, 255}, {80, 220, 90, 255}};
    for (int k = 0; k < 3; ++k)
        hud.GetTargetIndicatorMaterials()[size_t(k)]->colour = bands[k];
    RwGraphics* graphics = RwGraphics::Instance();
    Camera* primary = graphics->GetPrimaryCamera();
    const Vector3 eye = graphics->GetCameraPosition(primary);
    const Vector3 at = graphics->GetCameraAt(primary);
    arrow->SetScale(Vector3(1.25f, 1.25f, 1.25f));
    arrow->SetPosition(eye + at * 4.0f - Vector3(0.0f, 0.75f, 0.0f));
    arrow->SetRotation(Quaternion::FromAxisAngle(std::atan2(at.x, at.z), Vector3(0.0f, 1.0f, 0.0f)));
    arrow->Update(0.0f);
    World* world = graphics->GetWorld();
    std::vector<bool> states;
    world->GetLightStates(states);
    world->DisableLights();
    hud.GetLight()->SetEnabled(true);
    EXPECT_TRUE(primary->BeginUpdate());
    primary->Clear(Color::FromRGBA(0.35f, 0.45f, 0.55f, 1.0f), 3);
    arrow->Render();
    primary->EndUpdate();
    hud.GetLight()->SetEnabled(false);
    world->SetLightStates(states);
    EXPECT_TRUE(testsupport::MatchesStoredPicture("hud_target_indicator", Shown()));
    Unload();
}

// One rider just behind the player on the given side of the road.
struct OneBehind : HudRaceView {
    float lateral = 0.5f;
    float GetProgress(int) const override { return 1.5f; }
    float GetLateral(int) const override { return 0.5f; }
    int GetActiveRiderCount() const override { return 6; }
    std::vector<RadarBike> GetOtherBikes(int) const override {
        return {{true, false, 1.495f, lateral, 1, true, false}};
    }
};

// The mean column of the radar's red blip in the top fifth of the picture (-1 for none).
float RedBlipColumn(testsupport::Picture& picture) {
    float sum = 0.0f;
    int count = 0;
    for (int y = 0; y < picture.height / 5; ++y) {
        for (int x = 0; x < picture.width; ++x) {
            const uint8_t* p = picture.At(x, y);
            if (p[0] > 150 && p[1] < 100 && p[2] < 100) {
                sum += float(x);
                ++count;
            }
        }
    }
    return count ? sum / float(count) : -1.0f;
}

// The radar's blip swings to the side of the road the rider behind is on (mirrored on
// the tracks ridden the other way round), and stays in the HUD's top band.
TEST_F(HudPicture, TheRadarShowsARiderBehindOnItsSide) {
    LoadAtSize(1);
    Hud& hud = *Hud::Instance();
    hud.gameMode = kGameModeRace;
    hud.trackLength = 1000.0f;
    OneBehind rider;
    HudRaceView::Install(&rider);
    struct Case {
        int track;
        float lateral;
        bool left;
    };
    for (const Case& c :
         {Case{1, 0.0f, true}, Case{1, 1.0f, false}, Case{2, 0.0f, false}, Case{2, 1.0f, true}}) {
        SCOPED_TRACE(testing::Message() << "track " << c.track << ", lateral " << c.lateral);
        hud.track = c.track;
        rider.lateral = c.lateral;
        testsupport::Picture picture = Draw();
        const float column = RedBlipColumn(picture);
        ASSERT_GE(column, 0.0f) << "no blip";
        EXPECT_EQ(column < kWidth * 0.5f, c.left) << "blip at column " << column;
        EXPECT_GT(std::abs(column - kWidth * 0.5f), 4.0f) << "blip at column " << column;
    }
    HudRaceView::Install(nullptr);
    Unload();
}

// A text is kept from frame to frame until it changes; a new screen size (the window
// resized) builds it again at its new place: the race moment drawn first at half the
// size and then at the whole is the stored picture of it.
TEST_F(HudPicture, TextsFollowTheScreenSize) {
    LoadOnePlayerRaceMoment();
    SeedRandom(1);
    TextDisplay::Instance()->SetViewport(0.0f, 0.0f, float(kWidth / 2), float(kHeight / 2));
    Draw();
    TextDisplay::Instance()->SetViewport(0.0f, 0.0f, float(kWidth), float(kHeight));
    const testsupport::Picture picture = Draw();
    HudRaceView::Install(nullptr);
    EXPECT_TRUE(testsupport::MatchesStoredPicture("hud_one_player_race", picture));
    Unload();
}

// Player 1's team holds the bandana.
struct FirstTeamHoldsTheBandana : HudRaceView {
    bool PlayerTeamHoldsBandana(int player) const override { return player == 0; }
};

// A half of the screen: player 0's the top one, player 1's the bottom one.
testsupport::Picture Half(testsupport::Picture& whole, int player) {
    testsupport::Picture half;
    half.width = whole.width;
    half.height = whole.height / 2;
    const uint8_t* first = whole.At(0, player * half.height);
    half.rgba.assign(first, first + size_t(half.width) * size_t(half.height) * 4);
    return half;
}

// The two-player gang war, each half with what the layout lists for its player: both
// teams' bandanas, nitro bar, weapon icon and, while its fatal counter runs, the
// counter; the player whose team lacks the bandana also the gap arrow (the other
// leader ahead) and the gap to the other leader. Neither half has speed, gears or the
// radar: those are the one-player HUD's.
TEST_F(HudPicture, TwoPlayerGangWarHalves) {
    LoadAtSize(2);
    Hud& hud = *Hud::Instance();
    ASSERT_TRUE(hud.twoPlayers);
    hud.gameMode = kGameModeTwoPlayerGangWar;
    hud.raceType = kRaceTypeGangWar;
    FirstTeamHoldsTheBandana bandana;
    HudRaceView::Install(&bandana);
    for (int p = 0; p < Hud::kPlayers; ++p) {
        hud.SetSpeed(p, 87.4f);
        hud.SetGear(p, 3);
        hud.SetNitroAmount(p, 0.4f + 0.3f * float(p));
        hud.SetWeapon(p, p == 0 ? 2 : 5);
        hud.players[p].shakeTimer = 0.0f;
    }
    hud.players[0].tokens = 3;
    hud.players[1].tokens = 1;
    hud.SetFatalCounter(0, 4);
    hud.SetFatalCounter(1, -1);
    hud.SetMissionInfoDistance(1, "<color 251 80 56>bb42</color>");
    hud.SetGapArrowUp(1, true);
    testsupport::Picture picture = Draw();
    HudRaceView::Install(nullptr);
    EXPECT_TRUE(testsupport::MatchesStoredPicture("hud_two_player_gang_war_top", Half(picture, 0)));
    EXPECT_TRUE(testsupport::MatchesStoredPicture("hud_two_player_gang_war_bottom", Half(picture, 1)));
    Unload();
}

TEST_F(HudPicture, TwoPlayerRace) {
    LoadAtSize(2);
    Hud& hud = *Hud::Instance();
    ASSERT_TRUE(hud.twoPlayers);
    hud.gameMode = kGameModeTwoPlayerRace;
    RaceMoment(hud, 0);
    RaceMoment(hud, 1);
    hud.SetRacePosition(1, 1);
    const testsupport::Picture picture = Draw();
    EXPECT_TRUE(testsupport::MatchesStoredPicture("hud_two_player_race", picture));
    Unload();
}

} // namespace
