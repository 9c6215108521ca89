// Level 1's tutorials in the running level: the player's bike past lap metre 1,075
// pauses the race under the tutorial box with the hairpin's text (naming the brake key);
// Enter rides on, and passing again shows nothing. The box over the paused race matches
// the stored picture.
#include "core/MainProgram.h"
#include "elements/TutorialMessage.h"
#include "frontend/BrisanMenu.h"
#include "frontend/KeyBindings.h"
#include "ingame/IngameFrame.h"
#include "physics/Bike.h"
#include "render/TextManager.h"
#include "riders/BikerManager.h"
#include "riders/Character.h"
#include "tests/ingame/LevelFixture.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using gametest::GameBrisanLevel;

constexpr float kFrame = 1.0f / 60.0f;
constexpr int kHairpinText = 5100;
constexpr float kLapMetres = 1613.59f;
constexpr float kAcrossTheLine = 5.0f;      // lap metres
constexpr float kPastTheTutorial = 1090.0f; // 15 m past the tutorial
constexpr float kMiddleOfTheRoad = 0.5f;

void Ride(GameBrisan& game, int frames) {
    for (int frame = 0; frame < frames; ++frame)
        game.Update(kFrame);
}

TEST_F(GameBrisanLevel, PassingTheHairpinTutorialPausesUnderItsTextOnce) {
    // The tutorials send their text to the main program's state.
    MainProgram* program = MainProgram::Instance();
    program->RequestGame("GameBrisan");
    program->SetGame();
    auto* running = dynamic_cast<GameBrisan*>(program->GetCurrentState());
    ASSERT_NE(running, nullptr);
    GameBrisan& game = *running;
    BrisanMenu* menu = BrisanMenu::Instance();
    TypeEnterOnTheMenu(game, kFrame); // off the start screen
    Ride(game, 300);                  // past the grid's countdown
    ASSERT_FALSE(game.IsPaused()) << "a tutorial fired on the start straight";
    Character* player = BikerManager::Instance()->GetCharacter(0);
    ASSERT_NE(player, nullptr);

    // Across the line (the first lap begins), then on past the tutorial.
    player->GetBike()->ResetBikeToTrackSpacePosition(kAcrossTheLine / kLapMetres, kMiddleOfTheRoad, false);
    Ride(game, 3);
    ASSERT_FALSE(game.IsPaused()) << "a tutorial fired at the start line";
    player->GetBike()->ResetBikeToTrackSpacePosition(kPastTheTutorial / kLapMetres, kMiddleOfTheRoad, false);
    Ride(game, 3);
    ASSERT_TRUE(game.IsPaused());
    EXPECT_EQ(game.GetPauseKind(), kPauseTutorial);
    EXPECT_EQ(menu->menu, "tutorial");
    std::string named = TextManager::Instance()->GetText(kHairpinText);
    ASSERT_TRUE(ReplaceKeyPlaceholders(named)) << "the text names a control";
    EXPECT_EQ(menu->textVariables["%tutorial_text%"], named) << "the brake key in place of its placeholder";
    EXPECT_NE(menu->GetScreen(), nullptr) << "the box shows the text";
    EXPECT_TRUE(testsupport::MatchesStoredPicture("tutorial_box", Drawn(game))) << "the box over the paused race";

    TypeEnterOnTheMenu(game, kFrame);
    EXPECT_FALSE(game.IsPaused());
    player->GetBike()->ResetBikeToTrackSpacePosition(kPastTheTutorial / kLapMetres, kMiddleOfTheRoad, false);
    Ride(game, 60);
    EXPECT_FALSE(game.IsPaused()) << "shown once per race";
    program->Exit();
    program->RequestGame("");
}

} // namespace
