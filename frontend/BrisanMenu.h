#pragma once
// The in-game menus (start screen, pause menu, tutorial box). Stand-in until the front
// end lands: it keeps the current menu and its text variables and shows nothing.
#include "core/Singleton.h"

#include <map>
#include <string>

class BrisanMenu : public Singleton<BrisanMenu> {
public:
    void Init() { menu.clear(); }
    void Shutdown();
    void SetMenu(const char* name) { menu = name ? name : ""; }
    void SetTextVariable(const char* name, const std::string& text) {
        textVariables[name ? name : ""] = text;
    }
    // The menu's answer for the frame; 0 while nothing is chosen.
    int Update(float) { return 0; }

    std::string menu;
    std::map<std::string, std::string> textVariables;
};
