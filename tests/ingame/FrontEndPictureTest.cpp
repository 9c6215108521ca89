// The front end's screens as the menu state shows them, at 400 x 300 with the shipped
// screens, fonts and pictures, the running time fixed at a quarter second (the pulse at its
// peak): the profiles with two profiles in use, the choice of a new profile's slot and
// the confirmation before one is overwritten; the options and the controls screens; the
// two-player map, each player's rider and the two-player debriefing's winner; the
// debriefing's pages, the two-player end and the statistics.
#include "core/FileSystem.h"
#include "core/MainProgram.h"
#include "core/MessageNames.h"
#include "core/TimeInfo.h"
#include "frontend/BrisanMenu.h"
#include "frontend/BrisanMenuBindings.h"
#include "frontend/GameBrisanMenu.h"
#include "frontend/menu/Menu.h"
#include "game/GameParameters.h"
#include "game/SaveData.h"
#include "tests/ingame/LevelFixture.h"
#include "tests/support/Picture.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

constexpr int kWidth = 400, kHeight = 300;
constexpr float kFrame = 1.0f / 30.0f;
constexpr int kSettleFrames = 60; // a screen's fade runs out
constexpr float kPulsePeak = 0.25f;

class FrontEndPicture : public gametest::GameBrisanLevel {
protected:
    FrontEndPicture() {
        windowWidth = kWidth;
        windowHeight = kHeight;
    }
    void SetUp() override {
        gametest::GameBrisanLevel::SetUp();
        FileSystem::Instance()->SetPath("<SP>", "save\\");
        GameParameters::Instance()->GetSaveData(true)->Reset();
        program->RequestGame(GameBrisanMenu::kStateName);
        program->SetGame();
        ASSERT_NE(dynamic_cast<GameBrisanMenu*>(program->GetCurrentState()), nullptr);
        Frames(kSettleFrames);
    }
    void TearDown() override {
        program->Exit();
        TimeInfo::Instance()->Reset();
        FileSystem::Instance()->RemovePath("<SP>");
        gametest::GameBrisanLevel::TearDown();
    }
    void Frames(int count) {
        for (int i = 0; i < count; ++i) {
            program->Update(kFrame);
        }
    }
    // The screen opened and settled, then drawn with the clock at the pulse's peak.
    testsupport::Picture ScreenShown(const char* name) {
        menu->SwitchTo(name);
        Frames(kSettleFrames);
        EXPECT_EQ(menu->menu, name);
        TimeInfo::Instance()->Reset();
        TimeInfo::Instance()->Update(kPulsePeak);
        program->Render();
        return Shown();
    }
    // Profiles in slots 0 and 2, of riders 2 and 5; slot 2 in play.
    static void TwoProfiles() {
        GameParameters* parameters = GameParameters::Instance();
        SaveData* record = parameters->GetSaveData(true);
        const struct {
            int slot;
            const char* name;
            int rider;
        } kProfiles[] = {{0, "ACE", 1}, {2, "WREN", 4}};
        for (const auto& profile : kProfiles) {
            parameters->current_profile = profile.slot;
            record = parameters->GetSaveData(true);
            record->ResetCurrentProfile();
            record->SetProfileName(profile.name);
            record->GetCurrentProfile().character = profile.rider;
        }
    }

    MainProgram* program = MainProgram::Instance();
    BrisanMenu* menu = BrisanMenu::Instance();
};

TEST_F(FrontEndPicture, TheProfileScreens) {
    TwoProfiles();
    const char* const kScreens[] = {"profile_main", "profile_create_1", "profile_create_2"};
    for (const char* screen : kScreens) {
        SCOPED_TRACE(screen);
        EXPECT_TRUE(testsupport::MatchesStoredPicture(std::string("frontend_") + screen, ScreenShown(screen)));
    }
}

// The options at the profile's values, the second row (the effects) chosen: its bar in
// the alternate characters.
TEST_F(FrontEndPicture, TheOptions) {
    TwoProfiles();
    SaveProfile& profile = GameParameters::Instance()->GetSaveData(true)->GetCurrentProfile();
    profile.musicVol = 70, profile.sfxVol = 40, profile.bikesVol = 100, profile.units = 1;
    GameParameters::Instance()->difficulty = 1;
    menu->lastSubOption = 1;
    EXPECT_TRUE(testsupport::MatchesStoredPicture("frontend_options", ScreenShown("options")));
}

// The controls screens at a new profile's bindings: the keyboard's three columns of keys,
// the pads' two columns of buttons with their sticks, and the keyboard's again with the
// one-player accelerate (the first row, chosen) waiting for its key.
TEST_F(FrontEndPicture, TheControlsScreens) {
    TwoProfiles();
    EXPECT_TRUE(testsupport::MatchesStoredPicture("frontend_controls_keyboard", ScreenShown("controls_keyboard")));
    EXPECT_TRUE(testsupport::MatchesStoredPicture("frontend_controls_pad", ScreenShown("controls_pad")));
    ScreenShown("controls_keyboard");
    menu->GetScreen()->GetSelectedItem()->OnMessage(messages::kMenuSelect.Id(), nullptr);
    EXPECT_EQ(menu->keyCaptureAction, 0) << "accelerate waits for its key";
    program->Update(kFrame);
    TimeInfo::Instance()->Reset();
    TimeInfo::Instance()->Update(kPulsePeak);
    program->Render();
    EXPECT_TRUE(testsupport::MatchesStoredPicture("frontend_controls_keyboard_waiting", Shown()));
    BrisanMenu::Bindings::CancelCaptures(*menu);
}

// The two-player screens: the map on location 2 (its gang war), each player's rider, and
// the debriefing with both places.
TEST_F(FrontEndPicture, TheTwoPlayerScreens) {
    GameParameters* parameters = GameParameters::Instance();
    TwoProfiles();
    for (int track = 1; track <= 24; ++track) {
        parameters->GetSaveData(true)->UnlockTrack(track);
    }
    parameters->player_count = 2;
    parameters->track = 4;
    EXPECT_TRUE(testsupport::MatchesStoredPicture("frontend_mp_track_selection", ScreenShown("mp_track_selection")));
    const struct {
        int player;
        int rider;
    } kTurns[] = {{1, 2}, {2, 5}};
    for (const auto& turn : kTurns) {
        parameters->turn_player = turn.player;
        parameters->player_character[turn.player] = turn.rider;
        EXPECT_TRUE(testsupport::MatchesStoredPicture(
            "frontend_mp_character_selection_" + std::to_string(turn.player), ScreenShown("mp_character_selection")));
    }
    parameters->racePosition[0] = 2, parameters->racePosition[1] = 1;
    EXPECT_TRUE(testsupport::MatchesStoredPicture("frontend_debriefing_mp", ScreenShown("debriefing_mp")));
}

// The debriefing of a won mission: the page of the mission it unlocked, the name entry
// of its new best lap and the table with the new row marked; the two-player end; and the
// statistics of a profile that has played.
TEST_F(FrontEndPicture, TheDebriefingPagesAndTheStatistics) {
    GameParameters* parameters = GameParameters::Instance();
    TwoProfiles();
    parameters->unlockedTracks[0] = 2;
    parameters->unlockedTrackCount = 1;
    parameters->track = 1;
    parameters->laps = 2;
    parameters->lapTimes[0][0] = 71.25f;
    parameters->lapTimes[1][0] = 69.5f;
    parameters->player_character[1] = 4;
    EXPECT_TRUE(testsupport::MatchesStoredPicture("frontend_debriefing_unlock", ScreenShown("debriefing")));
    ScreenShown("debriefing"); // the best lap's page
    EXPECT_TRUE(testsupport::MatchesStoredPicture("frontend_debriefing_name", ScreenShown("debriefing")));
    parameters->SetPlayerName(0, "WREN");
    EXPECT_TRUE(testsupport::MatchesStoredPicture("frontend_debriefing_table", ScreenShown("debriefing")));
    EXPECT_TRUE(testsupport::MatchesStoredPicture("frontend_debriefing_mp_end", ScreenShown("debriefing_mp_end")));
    SaveProfile& profile = parameters->GetSaveData(true)->GetCurrentProfile();
    profile.playTime = 3725.0f;
    profile.trackPlayed[1] = 3;
    profile.trackPlayed[9] = 2;
    profile.bikeUsed[3] = 4;
    profile.weaponUsed[5] = 6;
    profile.highestJump = 12.4f;
    profile.highestJumpTrack = 9;
    profile.longestJump = 41.0f;
    profile.longestJumpTrack = 1;
    profile.highestSpeed = 187.5f;
    profile.highestSpeedTrack = 17;
    parameters->GetSaveData(true)->SetTrackCompleted(1);
    parameters->stat = 0;
    EXPECT_TRUE(testsupport::MatchesStoredPicture("frontend_statistics", ScreenShown("statistics")));
}

} // namespace
