#pragma once
// Edit > Create Game Element: a list of every registered element class (the registry's
// names, in ascending byte order, the first one selected), "Create", which sends
// "create game element" with the selected name and stays open, and "OK", which hides
// it like its close box. Its place is kept by the window position "Create Game Element".
#include "editor/WindowPosition.h"

#include <string>
#include <vector>

class GameState;

class CCreateGameElementDialog {
public:
    static constexpr const char* kTitle = "Create Game Element";
    static constexpr const char* kCreateText = "Create";
    static constexpr const char* kOkText = "OK";

    CCreateGameElementDialog();

    // Shown with the registry's names read again; the selection stays when it still fits.
    void Show();
    void Hide() { shown = false; }
    bool IsShown() const { return shown; }
    const std::vector<std::string>& Names() const { return names; }
    int& Selected() { return selected; }
    // Sends the selected name; false when the list is empty.
    bool PressCreate();
    void PressOk() { Hide(); }
    WindowPosition& Position() { return position; }
    // The state the command goes to (not owned); null: the main program's current state.
    void SetCommandTarget(GameState* state) { commandTarget = state; }

private:
    std::vector<std::string> names;
    int selected = 0;
    bool shown = false;
    WindowPosition position;
    GameState* commandTarget = nullptr;
};
