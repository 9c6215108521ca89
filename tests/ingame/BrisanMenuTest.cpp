// The in-game menu stand-in: one answer per press of "menu select" on the screens that
// take it (the results included), "menu back" on the pause menu only, queued answers
// first.
#include "frontend/BrisanMenu.h"
#include "core/InputController.h"
#include "core/InputMapper.h"
#include "game/GameParameters.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

namespace {

class MenuKeys : public InputMapper {
public:
    bool select = false, back = false;
    bool EnableDevice(const char*) override { return true; }
    bool DisableDevice(const char*) override { return true; }
    float GetValue(int action, int player) override {
        if (player != 0)
            return kNotHandled;
        if (action == BrisanMenu::kActionSelect)
            return select ? 1.0f : 0.0f;
        if (action == BrisanMenu::kActionBack)
            return back ? 1.0f : 0.0f;
        return kNotHandled;
    }
    void Update(float) override {}
    bool AnyInput() override { return select || back; }
};

TEST(BrisanMenuStandIn, AnswersOncePerPressOnTheScreensThatTakeIt) {
    MenuKeys keys;
    InputController::Instance()->RegisterInputMapper(&keys);
    BrisanMenu* menu = BrisanMenu::Instance();
    struct Case {
        const char* screen;
        bool back;
        int answer;
    };
    const Case cases[] = {
        {"ingame_start_race", false, 1},
        {"ingame_menu", false, 1},
        {"tutorial", false, 1},
        {"start_race_sp", false, 1},
        {"ingame_menu", true, 1},
        {"ingame_start_race", true, 0},
        {"ingame_mission_summary", false, 1},
        {"ingame_mission_failed_summary", false, 1},
        {"ingame_mp_summary_race", true, 0},
    };
    for (const Case& c : cases) {
        keys.select = keys.back = false;
        menu->SetMenu(c.screen);
        EXPECT_EQ(menu->Update(0.1f), 0) << c.screen;
        (c.back ? keys.back : keys.select) = true;
        EXPECT_EQ(menu->Update(0.1f), c.answer) << c.screen;
        EXPECT_EQ(menu->Update(0.1f), 0) << c.screen; // held: not a new press
    }
    EXPECT_NE(testsupport::ReadLog().find("BrisanMenu: ingame_mp_summary_race"), std::string::npos);

    keys.select = keys.back = false;
    menu->QueueAnswer(4);
    EXPECT_EQ(menu->Update(0.1f), 4);
    EXPECT_EQ(menu->Update(0.1f), 0);
    menu->Shutdown();
    InputController::Instance()->UnregisterInputMapper(&keys);
}

} // namespace

namespace {

TEST(BrisanMenuStandIn, KeyTextNamesTheKeyOfThePlayersLayout) {
    GameParameters* parameters = GameParameters::Instance();
    const int players = parameters->player_count;
    struct Case {
        int playerCount, player, action;
        const char* text;
    } cases[] = {
        {1, 0, 13, "W"},     // one player: layout 2's jack key
        {1, 1, 10, "A"},     // every player of a one-player game reads layout 2
        {1, 0, 4, "Key 16"}, // Shift is no letter or digit
        {2, 0, 13, "J"},     // two players: each its own layout
        {2, 1, 12, "2"},     {2, 1, 13, "Key 16"}, {1, 0, 17, "---"}, // no such action
    };
    for (const Case& c : cases) {
        parameters->player_count = c.playerCount;
        EXPECT_EQ(BrisanMenu::GetKeyText(c.player, c.action), c.text)
            << c.playerCount << c.player << c.action;
    }
    parameters->player_count = players;
}

} // namespace
