#pragma once
// The in-game menus (start screen, pause menu, tutorial box, briefings, results).
// Stand-in until the menu manager lands: it keeps the current menu and its text
// variables and shows the screen "<CP>\Menu\Screens\<name>.xml" (the archives the game
// state added are searched), owned by the stand-in and faded in, with the stand-in's
// text variables; it is updated and drawn by Render in the 800 x 600 virtual screen
// scaled to the current camera, in the "heading" font, batched.
//
// A loaded screen takes player 0's menu input, each press once (a key held when the
// screen opens is no press): "menu up" (input action 21), "menu down" (22), "menu
// select" (25), "menu left" (23) and "menu right" (24) go to its selected item in this
// order, "menu back" (26) to the screen (its "OnBack"). The stand-in is the screen's
// owner: "Return n" makes n the answer of this update; other commands answer 0. The
// in-game screens answer: start screen, tutorial and briefings 1; pause menu 1 resume,
// 2 restart, 3 quit; results screens 1 continue (to the debriefing), 3 restart, 4 the
// main menu.
//
// For a screen that did not load the stand-in answers by keys so no race waits on it: 1
// once when "menu select" is pressed on the start screen, the pause menu, a tutorial box,
// a briefing or a results screen, and when "menu back" is pressed on the pause menu; Q
// typed on the pause menu answers 3 (quit). Over such a screen it draws a plain panel in
// the middle of the screen, white text in the "normal" font on a dark box scaled to the
// screen's height: the pause menu's "Paused" with the keys that go on and quit, a results
// screen's figures from GameParameters (one player: position, race time, best lap, medal;
// two players: each one's position and best lap) with the key that goes on; the tutorial
// box its text variable "%tutorial_text%" under a title, broken into lines (nothing
// without a text). Every other screen shows nothing.
// Until the race summary's commands land, the stand-in fills a results screen itself from
// GameParameters: the text variables of the lap times ("%eg_laptime1%" to
// "%eg_laptime5%", "%eg_player2_laptime1%" ...), the places ("%eg_position%",
// "%eg_player2_position%") and the gang scores ("%eg_goodpoints%", "%eg_badpoints%"),
// and it hides what does not apply: the laps not ridden (and row 0), the other medals,
// the gang war's score outside a gang war, the winner and loser marks that do not hold.
// Tests queue answers of their own with QueueAnswer; they come first.
#include "core/MessageListener.h"
#include "core/Singleton.h"
#include "frontend/menu/Menu.h"

#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

class BrisanMenu : public Singleton<BrisanMenu>, public MessageListener {
public:
    static constexpr int kActionUp = 21;
    static constexpr int kActionDown = 22;
    static constexpr int kActionLeft = 23;
    static constexpr int kActionRight = 24;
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
    // The screen's commands: "Return n" answers n (a malformed n warns and answers nothing).
    intptr_t OnMessage(int messageId, void* data) override;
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
    // The menu actions pressed since the last update, by kMenuInputs' order.
    struct Presses;
    Presses ReadPresses();
    void SendToScreen(const Presses& presses);
    int AnswerByKeys(const Presses& presses) const;
    void FillResults();
    void HideWhatTheResultsLeaveOut();
    bool AnswersSelect() const;
    bool IsResultsScreen() const;
    bool IsPauseMenu() const;
    std::vector<std::string> ResultsLines() const;
    std::vector<std::string> TutorialLines() const;

    void DrawScreen();

    std::unique_ptr<Menu> screen;
    std::deque<int> queuedAnswers;
    static constexpr int kMenuActions = 6;
    // A key held when a screen opens is not a press.
    bool held[kMenuActions] = {true, true, true, true, true, true};
    bool quitHeld = true;
    int returned = 0; // the screen's "Return" of this update
};
