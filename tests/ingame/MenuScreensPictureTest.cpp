// The front end's screens as the menu state shows them at 400 x 300, the running time
// fixed at a quarter second (the selected item's pulse at its peak): the title, the main
// menu, the rider and name of a new profile, the track selection's map (on location 1
// and on its way to location 2), the bike selection of the first mission (its showroom
// three seconds along the camera's path, with the unlocked first bike and with a locked
// one) and the debriefing, each fully slid in.
#include "core/FileSystem.h"
#include "core/GameModes.h"
#include "core/MainProgram.h"
#include "core/MessageNames.h"
#include "core/TimeInfo.h"
#include "frontend/BrisanMenu.h"
#include "frontend/GameBrisanMenu.h"
#include "frontend/menu/Menu.h"
#include "game/GameParameters.h"
#include "game/SaveData.h"
#include "tests/ingame/LevelFixture.h"
#include "tests/support/Picture.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <string>

namespace {

constexpr int kWidth = 400, kHeight = 300;
constexpr float kFrame = 1.0f / 30.0f;
constexpr int kSlideFrames = 90;
constexpr float kPulsePeak = 0.25f;

class MenuScreensPicture : public gametest::GameBrisanLevel {
protected:
    void SetUp() override {
        gametest::GameBrisanLevel::SetUp();
        FileSystem::Instance()->SetPath("<SP>", "save\\");
        SDL_SetWindowSize(static_cast<SDL_Window*>(window), kWidth, kHeight);
        RwGraphics::Instance()->SetScreenSize(kWidth, kHeight);
    }
    void TearDown() override {
        program->Exit();
        FileSystem::Instance()->RemovePath("<SP>");
        gametest::GameBrisanLevel::TearDown();
    }
    // The screen, switched to and slid in; then one frame drawn at the fixed time.
    testsupport::Picture Show(const char* screen) {
        BrisanMenu* menu = BrisanMenu::Instance();
        menu->SwitchTo(screen);
        for (int frame = 0; frame < kSlideFrames; ++frame) {
            program->Update(kFrame);
        }
        EXPECT_EQ(menu->menu, screen);
        EXPECT_NE(menu->GetScreen(), nullptr);
        if (menu->GetScreen()) {
            EXPECT_EQ(menu->GetScreen()->GetTransitionState(), Menu::kTransitionShown);
        }
        TimeInfo::Instance()->Reset();
        TimeInfo::Instance()->Update(kPulsePeak);
        program->Render();
        return Shown();
    }

    MainProgram* program = MainProgram::Instance();
};

TEST_F(MenuScreensPicture, EveryFrontEndScreen) {
    GameParameters* parameters = GameParameters::Instance();
    parameters->GetSaveData(true)->Reset();
    program->RequestGame(GameBrisanMenu::kStateName);
    program->SetGame();
    ASSERT_NE(dynamic_cast<GameBrisanMenu*>(program->GetCurrentState()), nullptr);
    parameters->SetPlayerName(0, "ACE");
    parameters->activeTrack = 1;
    parameters->game_mode = kGameModeRace;
    parameters->unlockedTracks[0] = 2; // the debriefing's page: the mission the race unlocked
    parameters->unlockedTrackCount = 1;
    for (const char* screen : {"profile_startup", "start", "main", "profile_character_selection",
                               "profile_enter_name", "track_selection", "bike_selection", "debriefing"}) {
        SCOPED_TRACE(screen);
        const testsupport::Picture shown = Show(screen);
        EXPECT_TRUE(testsupport::MatchesStoredPicture(std::string("menu_screen_") + screen, shown));
    }
    // The map on its way from location 1 to location 2, a sixth of a second after the press.
    constexpr int kMoveFrames = 5;
    Show("track_selection");
    BrisanMenu::Instance()->GetScreen()->GetSelectedItem()->OnMessage(messages::kMenuRight.Id(), nullptr);
    for (int frame = 0; frame < kMoveFrames; ++frame) {
        program->Update(kFrame);
    }
    TimeInfo::Instance()->Reset();
    TimeInfo::Instance()->Update(kPulsePeak);
    program->Render();
    EXPECT_TRUE(BrisanMenu::Instance()->mapMoving);
    EXPECT_TRUE(testsupport::MatchesStoredPicture("menu_screen_track_selection_moving", Shown()));

    constexpr int kPlayer = GameParameters::kFirstPlayerSlot, kLockedSubCategory = 1;
    ASSERT_FALSE(parameters->GetSaveData(true)->IsBikeUnlocked(kLockedSubCategory));
    Show("bike_selection");
    BrisanMenu::Instance()->GetScreen()->GetSelectedItem()->OnMessage(messages::kMenuDown.Id(), nullptr);
    EXPECT_EQ(parameters->player_subcatbike[kPlayer], kLockedSubCategory);
    program->Update(kFrame);
    TimeInfo::Instance()->Reset();
    TimeInfo::Instance()->Update(kPulsePeak);
    program->Render();
    EXPECT_TRUE(testsupport::MatchesStoredPicture("menu_screen_bike_selection_locked", Shown()));
    TimeInfo::Instance()->Reset();
}

} // namespace
