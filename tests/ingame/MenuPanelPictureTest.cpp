// The in-game menus as the player sees them, on level 1's fonts over a plain screen: a
// results screen that did not load draws nothing over the race (400 x 300); level 1's
// start screen at 320 x 240, the screen built from its file in the in-game
// screen archive; and, at 320 x 240 over black, the pause menu, the tutorial box, the
// four results screens and two briefings, each built without a warning.
#include "core/Debug.h"
#include "core/FileSystem.h"
#include "core/GameModes.h"
#include "core/TimeInfo.h"
#include "frontend/BrisanMenu.h"
#include "frontend/KeyBindings.h"
#include "game/GameParameters.h"
#include "ingame/GameBrisan.h"
#include "riders/BikerManager.h"
#include "riders/Character.h"
#include "render/Camera.h"
#include "render/RwGraphics.h"
#include "render/TextDisplay.h"
#include "render/TextManager.h"
#include "tests/ingame/LevelFixture.h"
#include "tests/support/Picture.h"

#include <SDL.h>
#include <gtest/gtest.h>

namespace {

constexpr int kWidth = 400, kHeight = 300;
constexpr int kScreenWidth = 320, kScreenHeight = 240;
constexpr const char* kScreenArchive = "<PP>\\Menu\\ingame_menu.dat";
constexpr float kPulsePeak = 0.25f; // the selected button at its brightest
constexpr int kFadeFrames = 10;
constexpr float kFrame = 0.1f;
constexpr int kHairpinText = 5100;

class MenuPanelPicture : public gametest::GameBrisanLevel {
protected:
    void LoadAtSize(int width = kWidth, int height = kHeight) {
        SDL_SetWindowSize(static_cast<SDL_Window*>(window), width, height);
        RwGraphics::Instance()->SetScreenSize(width, height);
        Load();
        TextDisplay::Instance()->SetViewport(0.0f, 0.0f, float(width), float(height));
    }
    static testsupport::Picture DrawMenu(Color background = Color::FromRGBA(0.35f, 0.45f, 0.55f, 1.0f)) {
        Camera* primary = RwGraphics::Instance()->GetPrimaryCamera();
        EXPECT_TRUE(primary->BeginUpdate());
        primary->Clear(background, 3);
        BrisanMenu::Instance()->Render();
        primary->EndUpdate();
        return Shown();
    }
};

TEST_F(MenuPanelPicture, AScreenThatDidNotLoadDrawsNothingOverTheRace) {
    LoadAtSize();
    GameParameters* parameters = GameParameters::Instance();
    parameters->racePosition[0] = 1;
    parameters->medal = 2;
    parameters->raceWon = true;
    // Without the in-game screens' archive the results screen does not load.
    FileSystem::Instance()->RemoveDataFile(kScreenArchive);
    for (const char* name : {"ingame_mission_summary", "ingame_no_such_screen"}) {
        EXPECT_FALSE(BrisanMenu::Instance()->SetMenu(name)) << name;
        EXPECT_EQ(BrisanMenu::Instance()->GetScreen(), nullptr) << name;
        testsupport::Picture plain = DrawMenu();
        const uint8_t* middle = plain.At(kWidth / 2, kHeight / 2);
        EXPECT_EQ(middle[0], 89) << name;
    }
    Unload();
}

TEST_F(MenuPanelPicture, TheStartScreenOfLevelOne) {
    LoadAtSize(kScreenWidth, kScreenHeight);
    // The load opens the start screen with the level's texts.
    ASSERT_EQ(BrisanMenu::Instance()->menu, "ingame_start_race");
    ASSERT_NE(BrisanMenu::Instance()->GetScreen(), nullptr);
    BrisanMenu::Instance()->Update(1.0f); // the slide ends
    TimeInfo::Instance()->Reset();
    TimeInfo::Instance()->Update(kPulsePeak); // the selected start button
    EXPECT_TRUE(testsupport::MatchesStoredPicture("menu_start_race_level_1", DrawMenu()));
    Unload();
}

TEST_F(MenuPanelPicture, TheInGameScreens) {
    LoadAtSize(kScreenWidth, kScreenHeight);
    GameParameters* parameters = GameParameters::Instance();
    BrisanMenu* menu = BrisanMenu::Instance();
    std::string hairpin = TextManager::Instance()->GetText(kHairpinText);
    ReplaceKeyPlaceholders(hairpin);
    menu->SetTextVariable("%tutorial_text%", hairpin);
    parameters->laps = 3;
    parameters->racePosition[0] = 2;
    parameters->racePosition[1] = 1;
    parameters->scores[0] = 8;
    parameters->scores[1] = 5;
    for (int lap = 0; lap < parameters->laps; ++lap) {
        parameters->lapTimes[lap][0] = 65.42f + float(lap);
        parameters->lapTimes[lap][1] = 64.5f + float(lap);
    }
    // The results name the player's rider's place: silver for 2nd, none for 5th.
    struct Case {
        const char* screen;
        int players, mode, medal, riderPlace;
    } cases[] = {
        {"ingame_menu", 1, kGameModeRace, 0, 1},
        {"tutorial", 1, kGameModeRace, 0, 1},
        {"ingame_mission_summary", 1, kGameModeRace, 1, 2},
        {"ingame_mission_failed_summary", 1, kGameModeRace, 0, 5},
        {"ingame_mp_summary_race", 2, kGameModeTwoPlayerRace, 0, 2},
        {"ingame_mp_summary_gangwar", 2, kGameModeTwoPlayerGangWar, 0, 2},
        {"start_race_sp", 1, kGameModeRace, 0, 1},
        {"error", 1, kGameModeRace, 0, 1},
    };
    Character* rider = BikerManager::Instance()->GetCharacter(0);
    ASSERT_NE(rider, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.screen);
        parameters->player_count = c.players;
        parameters->game_mode = c.mode;
        parameters->medal = c.medal;
        rider->racePosition = c.riderPlace;
        Debug::Instance()->ClearRecentLines();
        menu->SetMenu(c.screen);
        ASSERT_NE(menu->GetScreen(), nullptr);
        for (int frame = 0; frame < kFadeFrames; ++frame) {
            menu->Update(kFrame);
        }
        TimeInfo::Instance()->Reset();
        TimeInfo::Instance()->Update(kPulsePeak);
        const testsupport::Picture shown = DrawMenu(Color::FromRGBA(0.0f, 0.0f, 0.0f, 1.0f));
        EXPECT_TRUE(Debug::Instance()->GetRecentLines().empty()) << Debug::Instance()->GetRecentLines().front();
        EXPECT_TRUE(testsupport::MatchesStoredPicture(std::string("menu_") + c.screen, shown));
    }
    parameters->player_count = 1;
    parameters->ResetLapTimes();
    Unload();
}

} // namespace
