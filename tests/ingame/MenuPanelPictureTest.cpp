// The in-game menus as the player sees them, on level 1's fonts over a plain screen:
// the stand-in's results panel of a won race (position, race time, best lap, medal and
// the key that races again) at 400 x 300, and level 1's start screen at 320 x 240, the
// screen built from its file in the in-game screen archive.
#include "frontend/BrisanMenu.h"
#include "game/GameParameters.h"
#include "ingame/GameBrisan.h"
#include "render/Camera.h"
#include "render/RwGraphics.h"
#include "render/TextDisplay.h"
#include "tests/ingame/LevelFixture.h"
#include "tests/support/Picture.h"

#include <SDL.h>
#include <gtest/gtest.h>

namespace {

constexpr int kWidth = 400, kHeight = 300;
constexpr int kScreenWidth = 320, kScreenHeight = 240;

class MenuPanelPicture : public gametest::GameBrisanLevel {
protected:
    void LoadAtSize(int width = kWidth, int height = kHeight) {
        SDL_SetWindowSize(static_cast<SDL_Window*>(window), width, height);
        RwGraphics::Instance()->SetScreenSize(width, height);
        Load();
        TextDisplay::Instance()->SetViewport(0.0f, 0.0f, float(width), float(height));
    }
    static testsupport::Picture DrawMenu() {
        Camera* primary = RwGraphics::Instance()->GetPrimaryCamera();
        EXPECT_TRUE(primary->BeginUpdate());
        primary->Clear(Color::FromRGBA(0.35f, 0.45f, 0.55f, 1.0f), 3);
        BrisanMenu::Instance()->Render();
        primary->EndUpdate();
        return Shown();
    }
};

TEST_F(MenuPanelPicture, ResultsOfAWonRace) {
    LoadAtSize();
    GameParameters* parameters = GameParameters::Instance();
    parameters->racePosition[0] = 1;
    parameters->raceTime = 201.37f;
    parameters->bestLapTime[0] = 65.42f;
    parameters->medal = 2;
    parameters->raceWon = true;
    BrisanMenu::Instance()->SetMenu("ingame_mission_summary");
    EXPECT_TRUE(testsupport::MatchesStoredPicture("menu_results_panel", DrawMenu()));
    // A screen without a panel or a file draws nothing over the race.
    BrisanMenu::Instance()->SetMenu("ingame_no_such_screen");
    EXPECT_EQ(BrisanMenu::Instance()->GetScreen(), nullptr);
    testsupport::Picture plain = DrawMenu();
    const uint8_t* middle = plain.At(kWidth / 2, kHeight / 2);
    EXPECT_EQ(middle[0], 89);
    Unload();
}

TEST_F(MenuPanelPicture, TheStartScreenOfLevelOne) {
    LoadAtSize(kScreenWidth, kScreenHeight);
    // The load opens the start screen with the level's texts.
    ASSERT_EQ(BrisanMenu::Instance()->menu, "ingame_start_race");
    ASSERT_NE(BrisanMenu::Instance()->GetScreen(), nullptr);
    BrisanMenu::Instance()->Update(1.0f); // the slide ends
    EXPECT_TRUE(testsupport::MatchesStoredPicture("menu_start_race_level_1", DrawMenu()));
    Unload();
}

} // namespace
