// The whole HUD as the player sees it, on level 1's fonts, panels and textures, drawn
// over a plain screen at 400 x 300 and compared with stored pictures: one player in a
// race and two players in the two-player race.
#include "core/GameModes.h"
#include "core/MathUtil.h"
#include "game/GameParameters.h"
#include "game/ingame/GameBrisan.h"
#include "kit/gfx/raster.h"
#include "render/Camera.h"
#include "render/Hud.h"
#include "render/RwGraphics.h"
#include "render/TextDisplay.h"
#include "tests/game/ingame/LevelFixture.h"
#include "tests/support/Picture.h"
#include "tests/support/TestSupport.h"

#include <SDL.h>
#include <gtest/gtest.h>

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
    testsupport::Picture Draw() {
        Camera* primary = RwGraphics::Instance()->GetPrimaryCamera();
        EXPECT_TRUE(primary->BeginUpdate());
        primary->Clear(Color::FromRGBA(0.35f, 0.45f, 0.55f, 1.0f), 3);
        Hud::Instance()->Render();
        primary->EndUpdate();
        testsupport::Picture picture;
        picture.width = kWidth;
        picture.height = kHeight;
        EXPECT_TRUE(kit::gfx::RasterReadPixels(primary->GetRaster(), picture.rgba));
        return picture;
    }
};

TEST_F(HudPicture, OnePlayerRace) {
    LoadAtSize(1);
    Hud& hud = *Hud::Instance();
    hud.gameMode = kGameModeRace;
    hud.trackLength = 1000.0f;
    RaceMoment(hud, 0);
    TwoBehind riders;
    HudRaceView::Install(&riders);
    SeedRandom(1);
    const testsupport::Picture picture = Draw();
    HudRaceView::Install(nullptr);
    EXPECT_TRUE(testsupport::MatchesStoredPicture("hud_one_player_race", picture));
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
