#pragma once
// The in-game menus (start screen, pause menu, tutorial box, briefings, results).
// Stand-in until the front end lands: it keeps the current menu and its text
// variables, and answers 1 once when "menu select" (input action 25) is pressed on
// the start screen, the pause menu, a tutorial box or a briefing, and when "menu back"
// (26) is pressed on the pause menu; Q typed on the pause menu answers 3 (quit). On
// the results screens "menu select" answers 1 as well: continue (to the debriefing).
// Tests queue answers of their own with QueueAnswer.
// Each screen is built from "<CP>\Menu\Screens\<name>.xml" (the archives the game state
// added are searched), owned by the stand-in and faded in; its text variables are the
// stand-in's, it is updated with the answers and drawn by Render in the 800 x 600 virtual
// screen scaled to the current camera, in the "heading" font, batched. A screen that
// does not load draws nothing.
// Over that it draws two plain panels in the middle of the screen, white text in the "normal"
// font on a dark box scaled to the screen's height: the pause menu's "Paused" with
// the keys that go on and quit, and a results screen's figures from GameParameters
// (one player: position, race time, best lap, medal; two players: each one's position
// and best lap) with the key that goes on. Every other screen shows nothing.
#include "core/Singleton.h"
#include "frontend/menu/Menu.h"

#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

class BrisanMenu : public Singleton<BrisanMenu> {
public:
    static constexpr int kActionSelect = 25;
    static constexpr int kActionBack = 26;
    static constexpr char kQuitKey = 'Q';
    // The answers the stand-in gives.
    static constexpr int kAnswerContinue = 1;
    static constexpr int kAnswerQuit = 3;

    static constexpr const char* kScreenFolder = "<CP>\\Menu\\Screens\\";
    static constexpr const char* kScreenFont = "heading";

    void Init() {
        menu.clear();
        screen.reset();
    }
    void Shutdown();
    // Logs the screen name and builds the screen.
    void SetMenu(const char* name);
    void SetTextVariable(const char* name, const std::string& text);
    // The screen shown; null when none is or it did not load.
    Menu* GetScreen() const { return screen.get(); }
    // The menu's answer for the frame; 0 while nothing is chosen.
    int Update(float dt);
    void Render();
    // The lines of the panel the current screen shows (empty: none), the first its title.
    std::vector<std::string> PanelLines() const;
    // Answered by the next updates, oldest first, before any key.
    void QueueAnswer(int answer) { queuedAnswers.push_back(answer); }
    // The name of the key that the player's keyboard layout binds to the key action
    // (0-16): the layout is the player's with two players, else
    // layout 2. Stand-in until the control names land: a letter or digit as itself,
    // "---" unbound, any other key "Key %d".
    static std::string GetKeyText(int player, int action);

    std::string menu;
    std::map<std::string, std::string> textVariables;

private:
    bool AnswersSelect() const;
    bool IsResultsScreen() const;
    bool IsPauseMenu() const;
    std::vector<std::string> ResultsLines() const;

    void DrawScreen();

    std::unique_ptr<Menu> screen;
    std::deque<int> queuedAnswers;
    bool selectHeld = true; // a key held when a screen opens is not a press
    bool backHeld = true;
    bool quitHeld = true;
};
