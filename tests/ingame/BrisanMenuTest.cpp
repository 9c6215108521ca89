// The in-game menu stand-in: one answer per press of "menu select" on the screens that
// take it (the results included), "menu back" on the pause menu only, queued answers
// first.
#include "frontend/BrisanMenu.h"
#include "core/InputController.h"
#include "core/InputMapper.h"
#include "game/GameParameters.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class MenuKeys : public InputMapper {
public:
    bool select = false, back = false;
    char typed = 0;
    char GetTypedChar() override { return typed; }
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
    enum Key { kSelect, kBack, kQuit };
    struct Case {
        const char* screen;
        Key key;
        int answer;
    };
    const Case cases[] = {
        {"ingame_start_race", kSelect, 1},
        {"ingame_menu", kSelect, 1},
        {"tutorial", kSelect, 1},
        {"start_race_sp", kSelect, 1},
        {"ingame_menu", kBack, 1},
        {"ingame_menu", kQuit, 3},
        {"ingame_start_race", kBack, 0},
        {"ingame_start_race", kQuit, 0},
        {"ingame_mission_summary", kSelect, 1},
        {"ingame_mission_failed_summary", kSelect, 1},
        {"ingame_mission_summary", kQuit, 0},
        {"ingame_mp_summary_race", kBack, 0},
    };
    for (const Case& c : cases) {
        keys.select = keys.back = false;
        keys.typed = 0;
        menu->SetMenu(c.screen);
        EXPECT_EQ(menu->Update(0.1f), 0) << c.screen;
        if (c.key == kQuit)
            keys.typed = BrisanMenu::kQuitKey;
        else
            (c.key == kBack ? keys.back : keys.select) = true;
        EXPECT_EQ(menu->Update(0.1f), c.answer) << c.screen << " key " << c.key;
        EXPECT_EQ(menu->Update(0.1f), 0) << c.screen; // held: not a new press
    }
    // Q held when the pause menu opens is no press.
    keys.typed = BrisanMenu::kQuitKey;
    menu->SetMenu("ingame_menu");
    EXPECT_EQ(menu->Update(0.1f), 0);
    keys.typed = 0;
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

namespace {

// What the stand-in's panels say: the pause's keys, and each results screen's figures
// from the race's hand-over fields; the other screens show no panel.
TEST(BrisanMenuStandIn, PanelsShowThePauseKeysAndTheRaceResults) {
    GameParameters* parameters = GameParameters::Instance();
    const int players = parameters->player_count, medal = parameters->medal;
    const bool won = parameters->raceWon;
    parameters->racePosition[0] = 2;
    parameters->racePosition[1] = 1;
    parameters->raceTime = 201.37f;
    parameters->bestLapTime[0] = 65.42f;
    parameters->bestLapTime[1] = 64.5f;
    parameters->scores[0] = 7;
    parameters->scores[1] = 3;
    struct Case {
        const char* screen;
        int players, medal;
        bool won;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"ingame_menu", 1, 0, false, {"Paused", "Enter or Esc: go on", "Q: quit the game"}},
        {"ingame_mission_summary", 1, 2, true,
         {"You won", "Position: 2nd", "Race time: 03:21:37", "Best lap: 01:05:42", "Medal: gold",
          "Enter: race again"}},
        {"ingame_mission_failed_summary", 1, 0, false,
         {"Race over", "Position: 2nd", "Race time: 03:21:37", "Best lap: 01:05:42", "Medal: none",
          "Enter: race again"}},
        {"ingame_mp_summary_race", 2, 0, true,
         {"You won", "Player 1: 2nd, best lap 01:05:42", "Player 2: 1st, best lap 01:04:50",
          "Enter: race again"}},
        {"ingame_mp_summary_gangwar", 2, 0, true,
         {"You won", "Player 1: 2nd, best lap 01:05:42", "Player 2: 1st, best lap 01:04:50", "Score: 7 - 3",
          "Enter: race again"}},
        {"ingame_start_race", 1, 0, false, {}},
        {"tutorial", 1, 0, false, {}},
    };
    BrisanMenu* menu = BrisanMenu::Instance();
    menu->textVariables.erase("%tutorial_text%"); // a tutorial without its text shows nothing
    for (const Case& c : cases) {
        parameters->player_count = c.players;
        parameters->medal = c.medal;
        parameters->raceWon = c.won;
        menu->SetMenu(c.screen);
        EXPECT_EQ(menu->PanelLines(), c.lines) << c.screen;
    }
    // The tutorial's text under its title, broken at spaces; a word too long for a line
    // stands alone.
    menu->SetMenu("tutorial");
    menu->SetTextVariable("%tutorial_text%", "Brake hard before the hairpin  and keep off the sand. "
                                             "Press Enter. Averyveryveryveryveryveryveryveryverylongword!");
    EXPECT_EQ(menu->PanelLines(),
              (std::vector<std::string>{"Tip", "Brake hard before the hairpin and keep off", "the sand. Press Enter.",
                                        "Averyveryveryveryveryveryveryveryverylongword!"}));
    menu->Shutdown();
    parameters->player_count = players;
    parameters->medal = medal;
    parameters->raceWon = won;
}

} // namespace
