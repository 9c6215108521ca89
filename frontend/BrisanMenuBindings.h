#pragma once
// The control screens' commands and the key and pad captures of the menu manager.
//
// ChangeKeyAssignment "L A" starts capturing the key of layout L's action A: the binding
// reads unbound meanwhile, and the next key pressed that no action of the layout (or, for
// the two players' layouts 0 and 1, of either) uses becomes it. A key in use keeps the
// capture waiting; Escape and the system keys (91-93) cancel it and put the old key
// back. ChangePadAssignment "P S" captures slot S of pad P (attached pads only): the
// next button pressed on it moves there (SaveData::SetPadBinding); "menu back" or the
// pad going away cancels it and puts the old button back. One capture runs at a time:
// starting one, or any other binding command, ends the running one with its old value
// back. While a capture runs it has the menu input.
//
// Remember... copies the profile's bindings into GameParameters' backups (a screen's
// "OnLoad"), Restore... writes them back (its "OnBack"), Reset... gives the defaults,
// Accept... marks the options changed for OptionsSave. SwapJoypadMode "p" flips player
// p's pad mode.
#include "frontend/BrisanMenu.h"

#include <cstdint>

struct MenuCommand;

struct BrisanMenu::Bindings {
    static intptr_t RememberKeyAssignment(BrisanMenu& menu, const MenuCommand& command);
    static intptr_t RestoreKeyAssignment(BrisanMenu& menu, const MenuCommand& command);
    static intptr_t ResetKeyAssignment(BrisanMenu& menu, const MenuCommand& command);
    static intptr_t ChangeKeyAssignment(BrisanMenu& menu, const MenuCommand& command);
    static intptr_t AcceptKeyAssignment(BrisanMenu& menu, const MenuCommand& command);
    static intptr_t RememberPadAssignment(BrisanMenu& menu, const MenuCommand& command);
    static intptr_t RestorePadAssignment(BrisanMenu& menu, const MenuCommand& command);
    static intptr_t ResetPadAssignment(BrisanMenu& menu, const MenuCommand& command);
    static intptr_t ChangePadAssignment(BrisanMenu& menu, const MenuCommand& command);
    static intptr_t AcceptPadAssignment(BrisanMenu& menu, const MenuCommand& command);
    static intptr_t SwapJoypadMode(BrisanMenu& menu, const MenuCommand& command);

    // The running capture's frame; false when none runs (the menu input goes on).
    static bool UpdateCapture(BrisanMenu& menu, bool backPressed);
    // Ends a running capture with its old value back.
    static void CancelCaptures(BrisanMenu& menu);
};
