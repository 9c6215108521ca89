// The menu manager in the race: a loaded screen takes player 0's menu input and answers
// its "Return"; a screen that did not load is said so, shows nothing and answers nothing.
#include "frontend/BrisanMenu.h"
#include "core/InputController.h"
#include "core/InputMapper.h"
#include "core/MessageServer.h"
#include "frontend/FrontendClasses.h"
#include "core/FileSystem.h"
#include "core/GameModes.h"
#include "game/GameParameters.h"
#include "render/TextManager.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <utility>

#include <string>
#include <vector>

namespace {

// Drives the menu manager with a scripted input mapper and checks the numbers its Update answers
// and what the open screen shows. A test sets a flag in the mapper, the manager reads it as an
// action's value, and Update gives 0 or the number of the screen's "Return". The fixture sets up
// the classes, paths, archive and mapper before a test calls SetMenu. The flags say that a key is
// down, not that it was just pressed, so a press takes two updates, and FadeIn comes first because
// a sliding item does not answer.
class MenuKeys : public InputMapper {
public:
    bool select = false, back = false, up = false, down = false;
    char typed = 0;
    char GetTypedChar() override { return typed; }
    bool EnableDevice(const char*) override { return true; }
    bool DisableDevice(const char*) override { return true; }
    // kNotHandled, for other players and other actions, is not the same as 0.0f, which says that a
    // known key of player 0 is up.
    float GetValue(int action, int player) override {
        if (player != 0)
            return kNotHandled;
        if (action == BrisanMenu::kActionSelect)
            return select ? 1.0f : 0.0f;
        if (action == BrisanMenu::kActionBack)
            return back ? 1.0f : 0.0f;
        if (action == BrisanMenu::kActionUp)
            return up ? 1.0f : 0.0f;
        if (action == BrisanMenu::kActionDown)
            return down ? 1.0f : 0.0f;
        return kNotHandled;
    }
    void Update(float) override {}
    bool AnyInput() override { return select || back || up || down; }
};

// The in-game screens from the run folder's archive, and screens of the test's own in
// the test's folder.
class BrisanMenuScreens : public ::testing::Test {
protected:
    // Updates without a key until every item's slide is over.
    static void FadeIn() {
        for (int frame = 0; frame < kFadeFrames; ++frame) {
            BrisanMenu::Instance()->Update(0.1f);
        }
    }
    // Ten updates of 0.1 s give the slides 1 s of menu time.
    static constexpr int kFadeFrames = 10;
    void SetUp() override {
        MessageServer::Instance()->Init();
        RegisterFrontendClasses();
        FileSystem::Instance()->SetPath("<PP>", "data\\pc");
        FileSystem::Instance()->SetPath("<CP>", "data\\common");
        // "<PP>" stands for a relative path, so the archive has to lie in the test's folder before
        // AddDataFile names it.
        testsupport::WriteFile("data/pc/Menu/ingame_menu.dat",
                               testsupport::ReadFile(testsupport::RunFolder() + "/data/pc/Menu/ingame_menu.dat"));
        FileSystem::Instance()->AddDataFile(kArchive, false);
        InputController::Instance()->RegisterInputMapper(&keys);
    }
    void TearDown() override {
        BrisanMenu::Instance()->Shutdown();
        // The controller was given the address of a fixture member, so the mapper must be taken
        // out before the fixture is destroyed.
        InputController::Instance()->UnregisterInputMapper(&keys);
        FileSystem::Instance()->RemoveDataFile(kArchive);
        FileSystem::Instance()->RemovePath("<PP>");
        FileSystem::Instance()->RemovePath("<CP>");
        MessageServer::Instance()->Shutdown();
    }
    // One update with the key down, one with it up: the answers of both.
    int Press(bool MenuKeys::*key) {
        keys.*key = true;
        const int answer = BrisanMenu::Instance()->Update(0.1f);
        keys.*key = false;
        // The sum hides whether the screen answers on the press or on the release: 2 + 0 and 0 + 2
        // both give 2. An answer given in both updates would show as 4.
        return answer + BrisanMenu::Instance()->Update(0.1f);
    }
    static constexpr const char* kArchive = "<PP>\\Menu\\ingame_menu.dat";
    MenuKeys keys;
};

TEST_F(BrisanMenuScreens, ALoadedScreenTakesPlayerZerosInputAndAnswersItsReturn) {
    BrisanMenu* menu = BrisanMenu::Instance();
    EXPECT_TRUE(menu->SetMenu("ingame_menu"));
    ASSERT_NE(menu->GetScreen(), nullptr);
    EXPECT_EQ(Press(&MenuKeys::select), 0); // still sliding in: the button does not answer
    FadeIn();
    EXPECT_EQ(Press(&MenuKeys::down), 0);
    EXPECT_EQ(menu->GetScreen()->GetSelectedItemName(), "restart");
    EXPECT_EQ(Press(&MenuKeys::select), 2);
    // An answer does not close the screen: the next down moves from the item answering 2 to the
    // one answering 3, and two ups lead back to the one answering 1.
    EXPECT_EQ(Press(&MenuKeys::down), 0);
    EXPECT_EQ(Press(&MenuKeys::select), 3);
    EXPECT_EQ(Press(&MenuKeys::up), 0);
    EXPECT_EQ(Press(&MenuKeys::up), 0);
    EXPECT_EQ(Press(&MenuKeys::select), 1);
    EXPECT_EQ(Press(&MenuKeys::back), 1); // the screen's OnBack

    // A key held when the screen opens is no press until it is let go.
    keys.select = true;
    menu->SetMenu("ingame_start_race");
    // Select stays down through these updates, and FadeIn drops their answers; the check after it
    // covers one more update with the key held.
    FadeIn();
    EXPECT_EQ(menu->Update(0.1f), 0);
    // Letting go answers nothing either; only the next full press gives 1.
    keys.select = false;
    EXPECT_EQ(menu->Update(0.1f), 0);
    EXPECT_EQ(Press(&MenuKeys::select), 1);
}

TEST_F(BrisanMenuScreens, AReturnWithoutANumberWarnsAndChoosesNothing) {
    // The screen is a loose file under "<CP>", and SetMenu finds it by its file name without the
    // extension.
    testsupport::WriteFile("data/common/Menu/Screens/ingame_test_return.xml",
                           R"(<Screen selected="bad"><TextButton name="bad" OnSelect="Return x"/></Screen>)");
    BrisanMenu* menu = BrisanMenu::Instance();
    menu->SetMenu("ingame_test_return");
    ASSERT_NE(menu->GetScreen(), nullptr);
    FadeIn();
    EXPECT_EQ(Press(&MenuKeys::select), 0);
    // An answer of 0 could also mean that the press never reached the button, so the warning in
    // the log is what proves the "Return" was run.
    EXPECT_NE(testsupport::ReadLog().find("\"Return x\" answers no number"), std::string::npos);
}

TEST_F(BrisanMenuScreens, AResultsScreenShowsTheRaceAndHidesWhatDoesNotApply) {
    GameParameters* parameters = GameParameters::Instance();
    // The parameters are shared by the whole program, so the old values are kept here and put back
    // at the end.
    const int players = parameters->player_count, mode = parameters->game_mode, laps = parameters->laps,
              medal = parameters->medal;
    parameters->player_count = 1;
    parameters->game_mode = kGameModeRace;
    parameters->laps = 3;
    parameters->medal = 1;
    parameters->racePosition[0] = 2;
    const bool textsLoaded = std::exchange(parameters->textsLoaded, true);
    // Place 2 looks up 3099 + 2 = 3101, the one text given here.
    TextManager::Instance()->LoadBytes("3101;2nd\n"); // the places' texts: 3099 + place
    for (int lap = 0; lap < 3; ++lap) {
        parameters->lapTimes[lap][0] = 61.5f + float(lap);
    }
    BrisanMenu* menu = BrisanMenu::Instance();
    // No Update runs between this call and the checks, so SetMenu itself has to fill in the texts
    // and the visibility, and the parameters must be set before it.
    menu->SetMenu("ingame_mission_summary");
    Menu* screen = menu->GetScreen();
    ASSERT_NE(screen, nullptr);
    // The variables count laps from 1: laptime2 is lapTimes[1][0], 62.5 s, written as minutes,
    // seconds and hundredths. Lap 4 was not driven and gets dashes.
    EXPECT_EQ(screen->textVariables["%eg_laptime2%"], "01:02:50");
    EXPECT_EQ(screen->textVariables["%eg_laptime4%"], "--:--:--");
    EXPECT_EQ(screen->textVariables["%eg_position%"], "2nd");
    // Medal 1 shows the silver items and hides the gold ones. With three laps the items of laps 1
    // and 3 show, while those numbered 0 and 4 are hidden.
    struct Shown {
        const char* item;
        bool visible;
    } shown[] = {{"silver_img", true}, {"silver_txt", true}, {"gold_img", false}, {"gold_txt", false},
                 {"lap0_time", false}, {"lap1_time", true},  {"lap3_head", true}, {"lap4_head", false},
                 {"gangwon", false},   {"ganglost", false}};
    for (const Shown& item : shown) {
        EXPECT_EQ(screen->GetItem(item.item)->IsVisible(), item.visible) << item.item;
    }
    // Two players: the winner's marks.
    parameters->player_count = 2;
    parameters->game_mode = kGameModeTwoPlayerRace;
    // Player 1 still has place 2 from above, so player 2 is the winner.
    parameters->racePosition[1] = 1;
    menu->SetMenu("ingame_mp_summary_race");
    // SetMenu has put another screen in place, so the earlier pointer must not be used for it.
    screen = menu->GetScreen();
    ASSERT_NE(screen, nullptr);
    for (const Shown& item : {Shown{"p1_winner", false}, Shown{"p1_looser", true}, Shown{"p2_winner", true},
                              Shown{"p2_looser", false}, Shown{"lap3_p2_time", true}, Shown{"lap4_p2_time", false}}) {
        EXPECT_EQ(screen->GetItem(item.item)->IsVisible(), item.visible) << item.item;
    }
    parameters->player_count = players;
    parameters->game_mode = mode;
    parameters->laps = laps;
    parameters->medal = medal;
    // The places and lap times were not saved, so they are cleared instead of put back.
    parameters->racePosition[0] = parameters->racePosition[1] = 0;
    parameters->textsLoaded = textsLoaded;
    parameters->ResetLapTimes();
}

// A screen that did not load leaves no screen and answers no key, so the race that asked
// for it waits on nothing.
TEST_F(BrisanMenuScreens, AScreenThatDidNotLoadIsSaidSoAndAnswersNoKey) {
    BrisanMenu* menu = BrisanMenu::Instance();
    // The second name is tried after the first has failed, so SetMenu also has to cope with there
    // being no screen to replace.
    for (const char* name : {"ingame_no_such_screen", ""}) {
        EXPECT_FALSE(menu->SetMenu(name)) << name;
        EXPECT_EQ(menu->GetScreen(), nullptr) << name;
        // Two presses make four updates with no screen set, and all their answers together must
        // come to 0.
        EXPECT_EQ(Press(&MenuKeys::select) + Press(&MenuKeys::back), 0) << name;
    }
    EXPECT_NE(testsupport::ReadLog().find("BrisanMenu: ingame_no_such_screen"), std::string::npos);
}

} // namespace
