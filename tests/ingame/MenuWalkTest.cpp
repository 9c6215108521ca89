// The game's loop walked by keys, as a new player plays it: the title, a rider and a typed
// name for the new profile, the main menu, the track selection, the first mission and a
// bike; the exit fade then starts the race on level 1 with those choices, Enter starts
// it, Esc and QUIT come back to the track selection's map; Esc walks back from the bike
// selection to the main menu, and QUIT there closes the game. The profiles: made in two
// slots, one loaded and given options, one overwritten, all read back at the next start.
// The controls: a key and a pad button rebound on their screens, kept at the next start
// and ridden in the race after it. Keys go through the keyboard, as the window hands them
// on, and a fed pad's buttons through the pads; the program switches the game states.
#include "core/DXInput.h"
#include "core/FileSystem.h"
#include "core/GameModes.h"
#include "core/InputController.h"
#include "core/KeyboardInput.h"
#include "core/MainProgram.h"
#include "core/MessageNames.h"
#include "core/MessageServer.h"
#include "frontend/BrisanMenu.h"
#include "frontend/GameBrisanMenu.h"
#include "frontend/SaveGamePC.h"
#include "game/GameParameters.h"
#include "game/PlayerInfo.h"
#include "game/SaveData.h"
#include "ingame/GameBrisan.h"
#include "kit/input/null.h"
#include "tests/ingame/LevelFixture.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <iostream>
#include <ostream>
#include <string>
#include <vector>

namespace {

constexpr float kFrame = 1.0f / 30.0f;
constexpr int kVkReturn = 13, kVkShift = 16, kVkEscape = 27, kVkLeft = 37, kVkUp = 38, kVkRight = 39, kVkDown = 40;
constexpr int kMapEntries = 24, kBikes = 18;
// Frames enough for a screen's fade or the exit fade (1 s) to run out.
constexpr int kSettleFrames = 60;
constexpr int kMaxRows = 8; // more items than a screen's column holds
constexpr uint8_t kButtonDown = 0x80;

class MenuWalk : public gametest::GameBrisanLevel {
protected:
    void SetUp() override {
        gametest::GameBrisanLevel::SetUp();
        FileSystem::Instance()->SetPath("<SP>", "save\\"); // the profile's save game
        GameParameters::Instance()->firstStart = false; // the walks start past the intro
    }
    void TearDown() override {
        if (HasFailure()) {
            PrintLogTail(); // the test's folder, with the whole log, may be cleaned away
        }
        program->Exit();
        DXInput::Instance()->Shutdown();
        kit::input::UseFedPads(false);
        FileSystem::Instance()->RemovePath("<SP>");
        gametest::GameBrisanLevel::TearDown();
    }
    // The game's last log lines, to tell why a walk went astray.
    static void PrintLogTail() {
        constexpr size_t kTailLines = 40;
        const std::string log = testsupport::ReadLog();
        size_t from = log.size();
        for (size_t lines = 0; from > 0 && lines <= kTailLines; --from) {
            lines += log[from - 1] == '\n' ? 1 : 0;
        }
        std::cout << "The end of the game's log:\n" << log.substr(from) << std::flush;
    }
    // One frame of the program: the keyboard, the input, the state, its picture.
    void Frame() {
        KeyboardInput::Instance()->Update(kFrame);
        DXInput::Instance()->Update(kFrame);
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
    // A pad plugged in: the first fed pad, read from the next frame on.
    static void PlugInAPad() {
        kit::input::UseFedPads(true);
        kit::input::AddFedPad();
        ASSERT_TRUE(DXInput::Instance()->Init());
    }
    // The first pad's button down for one frame, up for the next, then the screen settles.
    void PressButton(int button) {
        kit::input::PadState state;
        state.buttons[button] = kButtonDown;
        kit::input::FeedPadState(0, state);
        Frame();
        kit::input::FeedPadState(0, {});
        Frames(kSettleFrames);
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
        // Typed fast: all three keys down and up again within one frame.
        for (int key : {'A', 'C', 'E'}) {
            KeyboardInput::Instance()->OnKeyDown(key);
            KeyboardInput::Instance()->OnKeyUp(key);
        }
        Frames(kSettleFrames);
        EXPECT_STREQ(parameters->playerNames[0], "ACE");
        Press(kVkReturn);
        ASSERT_EQ(Screen(), "main");
        EXPECT_STREQ(parameters->GetSaveData(true)->GetCurrentProfile().name, "ACE");
        EXPECT_TRUE(std::filesystem::exists("save/savegame.txt")) << "the new profile is saved";
    }
    // A profile in use with every mission and bike unlocked, saved (the title reads it
    // back); the menus started and walked to the track selection's map.
    void StartWithEverythingUnlocked() {
        SaveData* record = GameParameters::Instance()->GetSaveData(true);
        record->Reset();
        record->ResetCurrentProfile(); // in use
        record->SetProfileName("ACE");
        for (int entry = 1; entry <= kMapEntries; ++entry) {
            record->UnlockTrack(entry);
        }
        for (int bike = 0; bike < kBikes; ++bike) {
            record->UnlockBike(bike);
        }
        ASSERT_TRUE(SaveGamePC::Instance()->Write(true));
        StartMenus();
        Press(kVkReturn);
        ASSERT_EQ(Screen(), "main");
        Press(kVkReturn);
        ASSERT_EQ(Screen(), "track_selection");
    }
    // Enter on the bike selection: the exit fade, then the race's state.
    void RideTheChosenBike() {
        KeyboardInput::Instance()->OnKeyDown(kVkReturn);
        Frame();
        KeyboardInput::Instance()->OnKeyUp(kVkReturn);
        ASSERT_TRUE(menu->IsExitFading()) << "the bike suits the mode";
        for (int frame = 0; frame < kSettleFrames && dynamic_cast<GameBrisanMenu*>(State()); ++frame) {
            Frame();
        }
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
    RideTheChosenBike();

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

// Profiles made in slots 0 and 2, slot 2 loaded and its options changed, slot 0
// overwritten after the confirmation: at the next start both are read back with their
// names, riders and options.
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

    // WREN's options: the music two steps down, the other units; Esc keeps and saves them.
    Press(kVkEscape);
    ASSERT_EQ(Screen(), "main");
    PressTo(kVkDown, "options");
    Press(kVkReturn);
    ASSERT_EQ(Screen(), "options");
    const int units = record->profiles[2].units;
    Press(kVkLeft);
    Press(kVkLeft);
    PressTo(kVkDown, "suboption3");
    Press(kVkRight);
    Press(kVkEscape);
    ASSERT_EQ(Screen(), "main");
    EXPECT_EQ(record->profiles[2].musicVol, 80);
    PressTo(kVkUp, "profiles");
    Press(kVkReturn);
    ASSERT_EQ(Screen(), "profile_main");
    EXPECT_EQ(parameters->current_profile, 2);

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
        int rider, music, units;
    } kKept[] = {{0, "MOTH", 3, 100, units}, {2, "WREN", 3, 80, 1 - units}};
    for (const auto& kept : kKept) {
        const SaveProfile& profile = record->profiles[kept.slot];
        EXPECT_EQ(profile.empty, 0) << kept.slot;
        EXPECT_STREQ(profile.name, kept.name);
        EXPECT_EQ(profile.character, kept.rider) << kept.name;
        EXPECT_EQ(profile.musicVol, kept.music) << kept.name;
        EXPECT_EQ(profile.units, kept.units) << kept.name;
    }
    EXPECT_NE(record->profiles[1].empty, 0);
}

// Two players: a location, each player's rider and bike in turn, the race in the
// location's two-player mode on its level with both choices and a split screen; after
// the results the two-player debriefing, then the two-player map. Location 2 fights the
// gang war on level 2 (all tracks unlocked by their cheat sequence), location 1 races
// on level 1.
TEST_F(MenuWalk, TwoPlayersChooseInTurnAndRaceOnTheSplitScreen) {
    GameParameters* parameters = GameParameters::Instance();
    parameters->GetSaveData(true)->Reset();
    StartMenus();
    MakeProfile();
    KeyboardInput::Instance()->OnKeyDown(kVkShift);
    for (int arrow : {kVkRight, kVkDown, kVkLeft, kVkLeft, kVkUp, kVkDown}) {
        Press(arrow);
    }
    KeyboardInput::Instance()->OnKeyUp(kVkShift);
    ASSERT_TRUE(parameters->GetSaveData(true)->IsTrackUnlocked(4)) << "the cheat unlocks every track";

    const struct {
        int arrow; // on the map, from where the last race left it
        int track, mode, level;
        int riders[2]; // steps right from the rider shown
        int bike;      // the first unlocked bike that suits the mode
    } kRaces[] = {
        {kVkRight, 4, kGameModeTwoPlayerGangWar, 2, {1, 1}, 3},
        {kVkLeft, 1, kGameModeTwoPlayerRace, 1, {0, 2}, 0},
    };
    PressTo(kVkDown, "two");
    Press(kVkReturn);
    for (const auto& race : kRaces) {
        SCOPED_TRACE(race.level);
        ASSERT_EQ(Screen(), "mp_track_selection");
        EXPECT_EQ(parameters->player_count, 2);
        Press(race.arrow);
        EXPECT_EQ(parameters->track, race.track);
        Press(kVkReturn);
        EXPECT_EQ(parameters->game_mode, race.mode);
        EXPECT_EQ(parameters->activeTrack, race.level);
        int chosen[3] = {};
        for (int player = 1; player <= 2; ++player) {
            ASSERT_EQ(Screen(), "mp_character_selection") << "player " << player;
            EXPECT_EQ(parameters->turn_player, player);
            for (int step = 0; step < race.riders[player - 1]; ++step) {
                Press(kVkRight);
            }
            chosen[player] = parameters->player_character[player];
            Press(kVkReturn);
            ASSERT_EQ(Screen(), "bike_selection") << "player " << player;
            if (player == 1) {
                Press(kVkReturn);
            }
        }
        RideTheChosenBike();

        // The race with both players' choices, on the split screen.
        ASSERT_NE(dynamic_cast<GameBrisan*>(State()), nullptr);
        EXPECT_EQ(parameters->player_count, 2);
        EXPECT_EQ(parameters->game_mode, race.mode);
        EXPECT_EQ(parameters->activeTrack, race.level);
        for (int player = 1; player <= 2; ++player) {
            EXPECT_EQ(parameters->player_character[player], chosen[player]) << "player " << player;
            EXPECT_EQ(parameters->bike[player], race.bike) << "player " << player;
        }
        EXPECT_NE(PlayerInfo::Instance()->player2Camera, nullptr) << "the screen is split";
        Frames(kSettleFrames);
        Press(kVkReturn); // the start screen
        // Both players win by the cheat's forced result (each takes it in turn).
        for (int frame = 0; frame < 10 * kSettleFrames && menu->menu.rfind("ingame_mp_summary", 0) != 0; ++frame) {
            parameters->forcedResult = 1;
            Frame();
        }
        parameters->forcedResult = 0;
        ASSERT_EQ(menu->menu.rfind("ingame_mp_summary", 0), 0u) << menu->menu;
        Frames(kSettleFrames); // the results slide in
        Press(kVkReturn);      // CONTINUE
        for (int frame = 0; frame < kSettleFrames && dynamic_cast<GameBrisan*>(State()); ++frame) {
            Frame();
        }
        ASSERT_NE(dynamic_cast<GameBrisanMenu*>(State()), nullptr);
        Frames(kSettleFrames);
        ASSERT_EQ(Screen(), "debriefing_mp"); // the winner
        Press(kVkReturn); // no lap of either took a place in the table: the end
        ASSERT_EQ(Screen(), "debriefing_mp_end");
        Press(kVkReturn);
    }
    EXPECT_EQ(Screen(), "mp_track_selection");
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

// The idle time counts on the title screens only, stands still under a save prompt, and
// a menu key sets it back.
TEST_F(MenuWalk, TheIdleTimeCountsOnTheTitleScreensUntilAKey) {
    GameParameters::Instance()->GetSaveData(true)->Reset();
    StartMenus();
    auto* state = dynamic_cast<GameBrisanMenu*>(State());
    ASSERT_NE(state, nullptr);
    EXPECT_EQ(state->GetIdleTime(), 0.0f) << "not on the profile's title";

    menu->SwitchTo("main");
    Frames(kSettleFrames);
    ASSERT_EQ(Screen(), "main");
    EXPECT_NEAR(state->GetIdleTime(), kSettleFrames * kFrame, 2 * kFrame);
    Press(kVkDown);
    EXPECT_NEAR(state->GetIdleTime(), kSettleFrames * kFrame, 2 * kFrame) << "counted again from the key";

    SaveGamePC::Instance()->SetMenu(SaveGamePC::kWriteOkPrompt, 0, SaveGamePC::kPromptDelay);
    const float before = state->GetIdleTime();
    Frames(kSettleFrames);
    EXPECT_EQ(state->GetIdleTime(), before) << "a prompt is open";
}

// Layout 2's accelerate rebound to Z on the keyboard's controls and the first pad's boost
// to button 7 on the pads', each accepted: the save game holds both at the next start,
// and the race after it accelerates on Z (no longer on the up arrow) and boosts on the
// button.
TEST_F(MenuWalk, ControlsReboundOnTheirScreensAreKeptAndRideTheNextRace) {
    constexpr int kOnePlayerLayout = 2, kAccelerateAction = 0, kPad = 0, kBoostSlot = 0, kNewButton = 7;
    constexpr int kAccelerateInput = 1, kBoostInput = 4, kPlayer = 0;
    constexpr int kMaxRaceStartFrames = 300;
    SaveData* record = GameParameters::Instance()->GetSaveData(true);
    record->Reset();
    record->ResetCurrentProfile();
    record->SetProfileName("ACE");
    ASSERT_TRUE(SaveGamePC::Instance()->Write(true));
    PlugInAPad();
    StartMenus();
    Press(kVkReturn);
    ASSERT_EQ(Screen(), "main");
    PressTo(kVkDown, "options");
    Press(kVkReturn);
    ASSERT_EQ(Screen(), "options");

    PressTo(kVkDown, "suboption7");
    Press(kVkReturn);
    ASSERT_EQ(Screen(), "controls_keyboard");
    ASSERT_EQ(menu->GetScreen()->GetSelectedItemName(), "key_2_0");
    Press(kVkReturn);
    EXPECT_EQ(menu->keyCaptureAction, kAccelerateAction) << "waiting for the key";
    Press('Z');
    EXPECT_EQ(record->GetKeyBinding(kOnePlayerLayout, kAccelerateAction), 'Z');
    Press(kVkUp); // round to the last row
    ASSERT_EQ(menu->GetScreen()->GetSelectedItemName(), "accept");
    Press(kVkReturn);
    ASSERT_EQ(Screen(), "options");

    PressTo(kVkDown, "suboption8");
    Press(kVkReturn);
    ASSERT_EQ(Screen(), "controls_pad");
    ASSERT_EQ(menu->GetScreen()->GetSelectedItemName(), "pad_0_0");
    Press(kVkReturn);
    EXPECT_EQ(menu->padCaptureSlot, kBoostSlot) << "waiting for the button";
    PressButton(kNewButton);
    EXPECT_EQ(record->GetButtonBinding(kPad, kBoostSlot), kNewButton);
    Press(kVkUp);
    ASSERT_EQ(menu->GetScreen()->GetSelectedItemName(), "accept");
    Press(kVkReturn);
    ASSERT_EQ(Screen(), "options");

    // The next start reads them back.
    QuitAndStartAgain();
    record->Reset();
    PlugInAPad();
    StartMenus();
    EXPECT_EQ(record->GetKeyBinding(kOnePlayerLayout, kAccelerateAction), 'Z');
    EXPECT_EQ(record->GetButtonBinding(kPad, kBoostSlot), kNewButton);

    // The first mission's race, its start screen passed; the riders held until the start.
    Press(kVkReturn);
    ASSERT_EQ(Screen(), "main");
    Press(kVkReturn);
    ASSERT_EQ(Screen(), "track_selection");
    Press(kVkReturn);
    Press(kVkReturn);
    ASSERT_EQ(Screen(), "bike_selection");
    RideTheChosenBike();
    ASSERT_NE(dynamic_cast<GameBrisan*>(State()), nullptr);
    Frames(kSettleFrames);
    ASSERT_EQ(Screen(), "ingame_start_race");
    Press(kVkReturn);
    InputController* input = InputController::Instance();
    KeyboardInput* keyboard = KeyboardInput::Instance();
    keyboard->OnKeyDown('Z');
    for (int frame = 0; frame < kMaxRaceStartFrames && input->GetValue(kAccelerateInput, kPlayer) == 0.0f; ++frame) {
        Frame();
    }
    EXPECT_EQ(input->GetValue(kAccelerateInput, kPlayer), 1.0f) << "Z accelerates";
    keyboard->OnKeyUp('Z');
    keyboard->OnKeyDown(kVkUp);
    Frame();
    EXPECT_EQ(input->GetValue(kAccelerateInput, kPlayer), 0.0f) << "the up arrow no longer does";
    keyboard->OnKeyUp(kVkUp);
    kit::input::PadState state;
    state.buttons[kNewButton] = kButtonDown;
    kit::input::FeedPadState(kPad, state);
    Frame();
    EXPECT_EQ(input->GetValue(kBoostInput, kPlayer), 1.0f) << "the pad's new button boosts";
    kit::input::FeedPadState(kPad, {});
}

// The seven game modes, each from its mission on the map: with every mission and bike of
// the profile unlocked, the keys pick the location and the mission, the bike screen's
// Enter starts the race, and the level of that mission loads in that mode.
struct ModeWalk {
    int level, mode;
    std::vector<int> mapKeys; // from the first location
    int missionDowns;         // from the first mission
};
const ModeWalk kModeWalks[] = {
    {1, kGameModeRace, {}, 0},
    {9, kGameModeGangWar, {}, 1},
    {17, kGameModeTimeAttack, {}, 2},
    {18, kGameModeJackBike, {kVkRight}, 2},
    {19, kGameModeTimedAssault, {kVkRight, kVkRight}, 2},
    {20, kGameModeDropOut, {kVkRight, kVkRight, kVkRight}, 2},
    {21, kGameModeSurvival, {kVkDown}, 2},
};

void PrintTo(const ModeWalk& walk, std::ostream* out) { *out << "level " << walk.level << ", mode " << walk.mode; }

class MenuModeWalk : public MenuWalk, public ::testing::WithParamInterface<ModeWalk> {};

TEST_P(MenuModeWalk, TheMissionsLevelLoadsInItsMode) {
    const ModeWalk& walk = GetParam();
    GameParameters* parameters = GameParameters::Instance();
    StartWithEverythingUnlocked();
    for (int key : walk.mapKeys) {
        Press(key);
    }
    Press(kVkReturn);
    ASSERT_EQ(menu->trackSelected, 1) << "the missions of the location";
    for (int i = 0; i < walk.missionDowns; ++i) {
        Press(kVkDown);
    }
    Press(kVkReturn);
    ASSERT_EQ(Screen(), "bike_selection");
    EXPECT_EQ(parameters->activeTrack, walk.level);
    EXPECT_EQ(parameters->game_mode, walk.mode);
    RideTheChosenBike();
    auto* race = dynamic_cast<GameBrisan*>(State());
    ASSERT_NE(race, nullptr);
    EXPECT_EQ(race->GetLevelNumber(), walk.level);
    EXPECT_EQ(parameters->game_mode, walk.mode);
    Frames(kSettleFrames);
    EXPECT_EQ(Screen(), "ingame_start_race") << "the level loaded";
}

INSTANTIATE_TEST_SUITE_P(SevenModes, MenuModeWalk, ::testing::ValuesIn(kModeWalks),
                         [](const ::testing::TestParamInfo<ModeWalk>& info) {
                             return "Level" + std::to_string(info.param.level);
                         });

// A race won comes back through its results: CONTINUE opens the debriefing in the menus,
// where a lap among the five best is signed on the keyboard; the debriefing's last
// CONTINUE saves it and goes on to the track selection.
TEST_F(MenuWalk, AWonRaceContinuesThroughTheDebriefingToTheTrackSelection) {
    StartWithEverythingUnlocked();
    Press(kVkReturn);
    Press(kVkReturn);
    ASSERT_EQ(Screen(), "bike_selection");
    RideTheChosenBike();
    ASSERT_NE(dynamic_cast<GameBrisan*>(State()), nullptr);
    Frames(kSettleFrames);
    ASSERT_EQ(Screen(), "ingame_start_race");
    Press(kVkReturn);

    constexpr int kForcedGold = 2;
    constexpr int kRaceEndFrames = 600;
    GameParameters::Instance()->forcedResult = kForcedGold;
    for (int frame = 0; frame < kRaceEndFrames && Screen() != "ingame_mission_summary"; ++frame) {
        Frame();
    }
    ASSERT_EQ(Screen(), "ingame_mission_summary");
    GameParameters* parameters = GameParameters::Instance();
    EXPECT_TRUE(parameters->raceWon);
    // The forced result ended the race before a lap: the rider is given one of 72.5 s.
    constexpr float kLap = 72.5f;
    parameters->laps = 1;
    parameters->lapTimes[0][0] = kLap;
    Frames(kSettleFrames);
    Press(kVkReturn);
    for (int frame = 0; frame < kRaceEndFrames && dynamic_cast<GameBrisan*>(State()); ++frame) {
        Frame();
    }
    ASSERT_NE(dynamic_cast<GameBrisanMenu*>(State()), nullptr);
    // Nothing to unlock (everything was): the best lap's page, then its name entry on the
    // keyboard, then the table; its CONTINUE writes the save and goes to the map.
    Frames(kSettleFrames);
    ASSERT_EQ(Screen(), "debriefing");
    EXPECT_TRUE(menu->GetScreen()->GetItem("continue")->IsEnabled());
    Press(kVkReturn);
    ASSERT_EQ(Screen(), "debriefing");
    ASSERT_EQ(menu->GetScreen()->GetSelectedItemName(), "keyboard");
    EXPECT_STREQ(parameters->playerNames[0], "ACE");
    Press(kVkReturn);
    ASSERT_EQ(Screen(), "debriefing");
    EXPECT_TRUE(menu->GetScreen()->GetItem("name1")->IsVisible());
    Press(kVkReturn);
    EXPECT_EQ(Screen(), "track_selection");
    SaveData* record = parameters->GetSaveData(true);
    record->highscores[1].Reset();
    ASSERT_EQ(SaveGamePC::Instance()->Read(), SaveGamePC::ReadOutcome::kLoaded);
    EXPECT_EQ(record->highscores[1].time[0], kLap) << "the save holds the lap";
    EXPECT_STREQ(record->highscores[1].name[0], "ACE");
}

} // namespace
