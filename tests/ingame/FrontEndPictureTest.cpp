// The front end's screens as the menu state shows them, at 400 x 300 with the shipped
// screens, fonts and pictures, the running time fixed at a quarter second (the pulse at its
// peak): the profiles with two profiles in use, the choice of a new profile's slot and
// the confirmation before one is overwritten.
#include "core/FileSystem.h"
#include "core/MainProgram.h"
#include "core/TimeInfo.h"
#include "frontend/BrisanMenu.h"
#include "frontend/GameBrisanMenu.h"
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

} // namespace
