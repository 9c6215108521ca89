// The game's loop walked by keys, as a new player plays it: the title, a rider and a typed
// name for the new profile, the main menu, the track selection, the first mission and a
// bike; the exit fade then starts the race on level 1 with those choices, Enter starts
// it, Esc and QUIT come back to the track selection's map; Esc walks back from the bike
// selection to the main menu, and QUIT there closes the game. The profiles: made in two
// slots, one loaded, one overwritten, all read back at the next start. Keys go through
// the keyboard, as the window hands them on; the program switches the game states.
#include "core/FileSystem.h"
#include "core/InputController.h"
#include "core/KeyboardInput.h"
#include "core/MainProgram.h"
#include "core/MessageNames.h"
#include "core/MessageServer.h"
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
constexpr int kVkReturn = 13, kVkEscape = 27, kVkLeft = 37, kVkUp = 38, kVkRight = 39, kVkDown = 40;
// Frames enough for a screen's fade or the exit fade (1 s) to run out.
constexpr int kSettleFrames = 60;
constexpr int kMaxRows = 8; // more items than a screen's column holds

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
    // The program ends (its paths go) and starts again, as the next run of the game.
    void QuitAndStartAgain() {
        program->Exit();
        FileSystem* files = FileSystem::Instance();
        files->SetPath("<PP>", "data\\pc\\");
        files->SetPath("<TP>", "pc\\\\");
        files->SetPath("<CP>", commonPath.c_str());
        files->SetPath("<SP>", "save\\");
    }
    // The menu state started on a fresh record, on its first screen.
    void StartMenus() {
        program->RequestGame(GameBrisanMenu::kStateName);
        program->SetGame();
        ASSERT_NE(dynamic_cast<GameBrisanMenu*>(State()), nullptr);
        Frames(kSettleFrames);
        EXPECT_EQ(Screen(), "profile_startup");
    }
    // No profile in use: the title, a rider (the second), then the name "ACE"; the main menu.
    void MakeProfile() {
        GameParameters* parameters = GameParameters::Instance();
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
    }
    // Down (or up) the screen until its item of the name is selected.
    void PressTo(int key, const std::string& item) {
        for (int row = 0; row < kMaxRows && menu->GetScreen()->GetSelectedItemName() != item; ++row) {
            Press(key);
        }
        ASSERT_EQ(menu->GetScreen()->GetSelectedItemName(), item);
    }
    void Type(const char* text) {
        for (const char* letter = text; *letter; ++letter) {
            Press(*letter);
        }
    }
    std::string Screen() const { return menu->menu; }
    GameState* State() const { return program->GetCurrentState(); }

    MainProgram* program = MainProgram::Instance();
    BrisanMenu* menu = BrisanMenu::Instance();
};

TEST_F(MenuWalk, TheMenusStartTheRaceAndTheRaceComesBackToThem) {
    GameParameters* parameters = GameParameters::Instance();
    parameters->GetSaveData(true)->Reset();
    StartMenus();
    MakeProfile();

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
    PressTo(kVkDown, "quit");
    const std::string before = testsupport::ReadLog();
    Press(kVkReturn);
    EXPECT_NE(testsupport::ReadLog().find("QuitGame", before.size()), std::string::npos);
}

// Profiles made in slots 0 and 2, slot 2 loaded, slot 0 overwritten after the
// confirmation: at the next start both are read back with their names and riders.
TEST_F(MenuWalk, ProfilesAreMadeLoadedAndOverwrittenAndKept) {
    GameParameters* parameters = GameParameters::Instance();
    SaveData* record = parameters->GetSaveData(true);
    record->Reset();
    StartMenus();
    MakeProfile(); // "ACE" in slot 0

    // NEW: slot 2 (two steps right), a rider two on, "WREN"; back to the profiles.
    PressTo(kVkDown, "profiles");
    Press(kVkReturn);
    ASSERT_EQ(Screen(), "profile_main");
    PressTo(kVkDown, "new");
    Press(kVkReturn);
    ASSERT_EQ(Screen(), "profile_create_1");
    Press(kVkRight);
    Press(kVkRight);
    EXPECT_EQ(parameters->current_profile, 2);
    Press(kVkReturn);
    ASSERT_EQ(Screen(), "profile_character_selection") << "a free slot asks for no confirmation";
    Press(kVkRight);
    Press(kVkRight);
    Press(kVkReturn);
    ASSERT_EQ(Screen(), "profile_enter_name");
    Type("WREN");
    Press(kVkReturn);
    ASSERT_EQ(Screen(), "profile_main");
    EXPECT_STREQ(record->profiles[2].name, "WREN");
    EXPECT_EQ(record->profiles[2].character, 3);

    // The toggle skips the free slot 1 both ways; LOAD takes slot 2.
    Press(kVkLeft);
    EXPECT_EQ(parameters->current_profile, 0);
    Press(kVkRight);
    EXPECT_EQ(parameters->current_profile, 2);
    PressTo(kVkDown, "load");
    Press(kVkReturn);
    ASSERT_EQ(Screen(), "profile_main");
    EXPECT_STREQ(parameters->playerNames[0], "WREN");

    // OVERWRITE slot 0: the confirmation, then a rider and "MOTH"; the main menu.
    PressTo(kVkUp, "slots");
    Press(kVkLeft);
    EXPECT_EQ(parameters->current_profile, 0);
    PressTo(kVkDown, "prosel");
    Press(kVkReturn);
    ASSERT_EQ(Screen(), "profile_create_2");
    PressTo(kVkUp, "yes");
    Press(kVkReturn);
    ASSERT_EQ(Screen(), "profile_character_selection");
    Press(kVkReturn);
    Type("MOTH");
    Press(kVkReturn);
    ASSERT_EQ(Screen(), "main");

    // The next start reads both back.
    QuitAndStartAgain();
    record->Reset();
    StartMenus();
    const struct {
        int slot;
        const char* name;
        int rider;
    } kKept[] = {{0, "MOTH", 3}, {2, "WREN", 3}};
    for (const auto& kept : kKept) {
        EXPECT_EQ(record->profiles[kept.slot].empty, 0) << kept.slot;
        EXPECT_STREQ(record->profiles[kept.slot].name, kept.name);
        EXPECT_EQ(record->profiles[kept.slot].character, kept.rider) << kept.name;
    }
    EXPECT_NE(record->profiles[1].empty, 0);
}

// The profile made in the menus is there when the game starts again: the title goes
// straight to the main menu with its name.
TEST_F(MenuWalk, AProfileMadeInTheMenusIsThereAtTheNextStart) {
    GameParameters* parameters = GameParameters::Instance();
    parameters->GetSaveData(true)->Reset();
    StartMenus();
    MakeProfile();
    QuitAndStartAgain();
    parameters->GetSaveData(true)->Reset();
    parameters->SetPlayerName(0, "");
    StartMenus();
    Press(kVkReturn);
    EXPECT_EQ(Screen(), "main") << "no new profile is asked for";
    EXPECT_STREQ(parameters->GetSaveData(true)->GetCurrentProfile().name, "ACE");
    EXPECT_EQ(parameters->GetSaveData(true)->GetCurrentProfile().character, 1);
}

// The menu state does the save game's file work when asked: "write game data" writes the
// live record, "read game data" brings it back; a state's answer says whether it did.
TEST_F(MenuWalk, TheMenuStateReadsAndWritesTheSaveGameWhenAsked) {
    SaveData* record = GameParameters::Instance()->GetSaveData(true);
    record->Reset();
    StartMenus();
    record->SetProfileName("WREN");
    MessageServer* server = MessageServer::Instance();
    EXPECT_EQ(server->SendMessageTo(State(), messages::kWriteGameData.Id(), nullptr), 1);
    EXPECT_TRUE(std::filesystem::exists("save/savegame.txt"));
    EXPECT_FALSE(menu->IsExitFading());

    record->SetProfileName("MOTH");
    EXPECT_EQ(server->SendMessageTo(State(), messages::kReadGameData.Id(), nullptr), 1);
    EXPECT_STREQ(record->GetCurrentProfile().name, "WREN");
    EXPECT_EQ(server->SendMessageTo(State(), MessageServer::Instance()->GetMessageId("no such message"), nullptr), 0);
}

} // namespace
