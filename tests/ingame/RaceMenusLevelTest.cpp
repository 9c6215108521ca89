// The race's menus answered by their buttons in the running level, as a player drives
// them through input actions: Enter on the start screen starts the race; Esc opens the
// pause menu, down and Enter on RESTART put the field back on the grid for the
// countdown; QUIT asks for the menus at the track selection's map.
#include "core/InputController.h"
#include "core/MainProgram.h"
#include "frontend/BrisanMenu.h"
#include "game/GameParameters.h"
#include "ingame/GameBrisan.h"
#include "riders/BikerManager.h"
#include "riders/Character.h"
#include "tests/ingame/LevelFixture.h"
#include "tests/support/ScriptedInput.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

namespace {

using gametest::GameBrisanLevel;

constexpr float kFrame = 1.0f / 60.0f;
constexpr int kActionPause = 18;
constexpr int kFadeInFrames = 60; // every button's slide is over
constexpr int kCountdownFrames = 600;

// One frame as the shell runs it: the input first (a press lasts one frame), then the game.
void Frame(GameBrisan& game) {
    InputController::Instance()->Update(kFrame);
    game.Update(kFrame);
}

void Ride(GameBrisan& game, int frames) {
    for (int frame = 0; frame < frames; ++frame) {
        Frame(game);
    }
}

// One frame with the action pressed, then one without.
void Press(testsupport::ScriptedInput& input, GameBrisan& game, int action) {
    input.Press(action);
    game.Update(kFrame);
    Frame(game);
}

int PlayerState() { return BikerManager::Instance()->GetCharacter(0)->GetState(); }

TEST_F(GameBrisanLevel, TheRaceMenusAnswerByTheirButtons) {
    testsupport::ScriptedInput input; // registered before the game's mapper: its answers win
    GameBrisan& game = Load();
    BrisanMenu* menu = BrisanMenu::Instance();
    ASSERT_EQ(menu->menu, "ingame_start_race");
    ASSERT_NE(menu->GetScreen(), nullptr);
    Ride(game, kFadeInFrames);
    ASSERT_EQ(PlayerState(), CHAR_STATE_NONE);
    Press(input, game, BrisanMenu::kActionSelect);
    int frames = 0;
    while (PlayerState() == CHAR_STATE_NONE && frames++ < kCountdownFrames) {
        Frame(game);
    }
    ASSERT_EQ(PlayerState(), CHAR_STATE_RIDING) << "Enter on the start screen starts the race";

    // Esc, down, Enter: RESTART puts the field back on the grid, and the countdown runs.
    Press(input, game, kActionPause);
    ASSERT_TRUE(game.IsPaused());
    EXPECT_EQ(menu->menu, "ingame_menu");
    Ride(game, kFadeInFrames);
    Press(input, game, BrisanMenu::kActionDown);
    EXPECT_EQ(menu->GetScreen()->GetSelectedItemName(), "restart");
    Press(input, game, BrisanMenu::kActionSelect);
    EXPECT_FALSE(game.IsPaused());
    EXPECT_EQ(PlayerState(), CHAR_STATE_NONE) << "back on the grid";
    frames = 0;
    while (PlayerState() == CHAR_STATE_NONE && frames++ < kCountdownFrames) {
        Frame(game);
    }
    ASSERT_EQ(PlayerState(), CHAR_STATE_RIDING);

    // Esc, down twice, Enter: QUIT goes to the menus' track selection, its map.
    Press(input, game, kActionPause);
    ASSERT_TRUE(game.IsPaused());
    Ride(game, kFadeInFrames);
    Press(input, game, BrisanMenu::kActionDown);
    Press(input, game, BrisanMenu::kActionDown);
    EXPECT_EQ(menu->GetScreen()->GetSelectedItemName(), "quit");
    menu->trackSelected = 1;
    Press(input, game, BrisanMenu::kActionSelect);
    EXPECT_EQ(MainProgram::Instance()->GetRequestedGame(), "GameBrisanMenu");
    EXPECT_STREQ(GameParameters::Instance()->nextMenu, "track_selection");
    EXPECT_EQ(menu->trackSelected, 0);
    MainProgram::Instance()->RequestGame("");
    GameParameters::Instance()->SetNextMenu("");
}

} // namespace
