#pragma once
// The in-game menus (start screen, pause menu, tutorial box, briefings, results).
// Stand-in until the front end lands: it keeps the current menu and its text
// variables, shows nothing, and answers 1 once when "menu select" (input action 25)
// is pressed on the start screen, the pause menu, a tutorial box or a briefing, and
// when "menu back" (26) is pressed on the pause menu. On the results screens "menu
// select" answers 1 as well: continue (to the debriefing). Tests queue answers of
// their own with QueueAnswer.
#include "core/Singleton.h"

#include <deque>
#include <map>
#include <string>

class BrisanMenu : public Singleton<BrisanMenu> {
public:
    static constexpr int kActionSelect = 25;
    static constexpr int kActionBack = 26;

    void Init() { menu.clear(); }
    void Shutdown();
    // Logs the screen name.
    void SetMenu(const char* name);
    void SetTextVariable(const char* name, const std::string& text) {
        textVariables[name ? name : ""] = text;
    }
    // The menu's answer for the frame; 0 while nothing is chosen.
    int Update(float dt);
    void Render() {}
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

    std::deque<int> queuedAnswers;
    bool selectHeld = true; // a key held when a screen opens is not a press
    bool backHeld = true;
};
