// The game's loop walked by keys, as a new player plays it: the title, a rider and a typed
// name for the new profile, the main menu, the track selection, the first mission and a
// bike; the exit fade then starts the race on level 1 with those choices, Enter starts
// it, Esc and QUIT come back to the track selection's map; Esc walks back from the bike
// selection to the main menu, and QUIT there closes the game. Keys go through the
// keyboard, as the window hands them on; the program switches the game states.
#include "core/FileSystem.h"
#include "core/InputController.h"
#include "core/KeyboardInput.h"
#include "core/MainProgram.h"
#include "frontend/BrisanMenu.h"
#include "frontend/GameBrisanMenu.h"
#include "game/GameParameters.h"
#include "game/SaveData.h"
#include "ingame/GameBrisan.h"
#include "tests/ingame/LevelFixture.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

constexpr float kFrame = 1.0f / 30.0f;
constexpr int kVkReturn = 13, kVkEscape = 27, kVkRight = 39, kVkDown = 40;
// Frames enough for a screen's fade or the exit fade (1 s) to run out.
constexpr int kSettleFrames = 60;

class MenuWalk : public gametest::GameBrisanLevel {
protected:
    void SetUp() override {
        gametest::GameBrisanLevel::SetUp();
        FileSystem::Instance()->SetPath("<SP>", "save\\"); // the profile's save game
    }
    void TearDown() override {
        program->Exit();
        FileSystem::Instance()->RemovePath("<SP>");
        gametest::GameBrisanLevel::TearDown();
    }
    // One frame of the program: the keyboard, the input, the state, its picture.
    void Frame() {
        KeyboardInput::Instance()->Update(kFrame);
        InputController::Instance()->Update(kFrame);
        program->Update(kFrame);
        program->Render();
    }
    void Frames(int count) {
        for (int i = 0; i < count; ++i) {
            Frame();
        }
    }
    // A key down for one frame, up for the next, then the screen's change settles.
    void Press(int key) {
        KeyboardInput::Instance()->OnKeyDown(key);
        Frame();
        KeyboardInput::Instance()->OnKeyUp(key);
        Frames(kSettleFrames);
    }
    std::string Screen() const { return menu->menu; }
    GameState* State() const { return program->GetCurrentState(); }

    MainProgram* program = MainProgram::Instance();
    BrisanMenu* menu = BrisanMenu::Instance();
};

TEST_F(MenuWalk, TheMenusStartTheRaceAndTheRaceComesBackToThem) {
    GameParameters* parameters = GameParameters::Instance();
    parameters->GetSaveData(true)->Reset();
    program->RequestGame(GameBrisanMenu::kStateName);
    program->SetGame();
    ASSERT_NE(dynamic_cast<GameBrisanMenu*>(State()), nullptr);
    Frames(kSettleFrames);
    EXPECT_EQ(Screen(), "profile_startup");

    // No profile in use: a rider, then a name.
    Press(kVkReturn);
    ASSERT_EQ(Screen(), "profile_character_selection");
    Press(kVkRight);
    EXPECT_EQ(parameters->player_character[1], 1);
    Press(kVkReturn);
    ASSERT_EQ(Screen(), "profile_enter_name");
    EXPECT_EQ(parameters->GetSaveData(true)->GetCurrentProfile().character, 1);
    for (int key : {'A', 'C', 'E'}) {
        Press(key);
    }
    EXPECT_STREQ(parameters->playerNames[0], "ACE");
    Press(kVkReturn);
    ASSERT_EQ(Screen(), "main");
    EXPECT_STREQ(parameters->GetSaveData(true)->GetCurrentProfile().name, "ACE");
    EXPECT_TRUE(std::filesystem::exists("save/savegame.txt")) << "the new profile is saved";

    // SINGLE PLAYER, the first location, its first mission, the first bike.
    Press(kVkReturn);
    ASSERT_EQ(Screen(), "track_selection");
    EXPECT_EQ(parameters->track, 1);
    Press(kVkReturn);
    EXPECT_EQ(menu->trackSelected, 1);
    EXPECT_EQ(menu->submission, 1);
    Press(kVkReturn);
    ASSERT_EQ(Screen(), "bike_selection");
    EXPECT_EQ(parameters->activeTrack, 1);
    EXPECT_EQ(parameters->game_mode, kGameModeRace);
    KeyboardInput::Instance()->OnKeyDown(kVkReturn);
    Frame();
    KeyboardInput::Instance()->OnKeyUp(kVkReturn);
    EXPECT_TRUE(menu->IsExitFading());
    for (int frame = 0; frame < kSettleFrames && dynamic_cast<GameBrisanMenu*>(State()); ++frame) {
        Frame();
    }

    // The race with the menus' choice.
    ASSERT_NE(dynamic_cast<GameBrisan*>(State()), nullptr);
    EXPECT_EQ(parameters->activeTrack, 1);
    EXPECT_EQ(parameters->game_mode, kGameModeRace);
    EXPECT_EQ(parameters->bike[1], 0);
    EXPECT_EQ(parameters->player_character[1], 1);
    EXPECT_FALSE(parameters->startFromConfig);
    EXPECT_TRUE(parameters->GetSaveData(true)->IsTrackTried(1));
    Frames(kSettleFrames);
    ASSERT_EQ(Screen(), "ingame_start_race");
    Press(kVkReturn);
    Press(kVkEscape);
    ASSERT_EQ(Screen(), "ingame_menu");
    Press(kVkDown);
    Press(kVkDown);
    Press(kVkReturn);
    for (int frame = 0; frame < kSettleFrames && dynamic_cast<GameBrisan*>(State()); ++frame) {
        Frame();
    }
    ASSERT_NE(dynamic_cast<GameBrisanMenu*>(State()), nullptr);
    Frames(kSettleFrames);
    EXPECT_EQ(Screen(), "track_selection");
    EXPECT_EQ(menu->trackSelected, 0) << "the map, not the missions";

    // Back from the bike selection to the main menu, where QUIT closes the game.
    Press(kVkReturn);
    Press(kVkReturn);
    ASSERT_EQ(Screen(), "bike_selection");
    const struct {
        const char* screen;
        int trackSelected;
    } kBack[] = {{"track_selection", 1}, {"track_selection", 0}, {"main", 0}};
    for (const auto& step : kBack) {
        Press(kVkEscape);
        EXPECT_EQ(Screen(), step.screen);
        EXPECT_EQ(menu->trackSelected, step.trackSelected) << step.screen;
    }
    Press(kVkDown);
    const std::string before = testsupport::ReadLog();
    Press(kVkReturn);
    EXPECT_NE(testsupport::ReadLog().find("QuitGame", before.size()), std::string::npos);
}

} // namespace
