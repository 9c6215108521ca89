// The front end's stand-in panels as the player sees them, on level 1's fonts at
// 400 x 300 over a plain screen: the results of a won race (position, race time, best
// lap, medal and the key that races again).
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

class MenuPanelPicture : public gametest::GameBrisanLevel {
protected:
    void LoadAtSize() {
        SDL_SetWindowSize(static_cast<SDL_Window*>(window), kWidth, kHeight);
        RwGraphics::Instance()->SetScreenSize(kWidth, kHeight);
        Load();
        TextDisplay::Instance()->SetViewport(0.0f, 0.0f, float(kWidth), float(kHeight));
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
    // A screen without a panel draws nothing over the race.
    BrisanMenu::Instance()->SetMenu("ingame_start_race");
    testsupport::Picture plain = DrawMenu();
    const uint8_t* middle = plain.At(kWidth / 2, kHeight / 2);
    EXPECT_EQ(middle[0], 89);
    Unload();
}

} // namespace
