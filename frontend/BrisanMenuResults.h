/*
 * Declares the message names and handlers through which menu commands open the summary and step
 * through the debriefings. Each name pairs with the handler of the same name, and the place within
 * a debriefing is kept in the game parameters, not here.
 */
#pragma once
// The race summary's and the debriefing's commands: rows of the commands' table
// (frontend/BrisanMenuCommands.cpp), handled in frontend/BrisanMenuResults.cpp.
#include "core/MessageNames.h"
#include "frontend/BrisanMenu.h"

// Nested in BrisanMenu, so its static handlers can reach the menu's private members through the
// reference they are given. It holds no state of its own and need not be instantiated.
struct BrisanMenu::Results {
    static const MessageName kLoadHiPosImages;
    static const MessageName kLoadSummary;
    static const MessageName kBackToSummary;
    static const MessageName kLoadDebriefing;
    static const MessageName kContinueDebriefing;
    static const MessageName kLoadMultiplayerDebriefing;
    static const MessageName kContinueMultiplayerDebriefing;

    static intptr_t LoadHiPosImages(BrisanMenu& menu, const MenuCommand& command);
    static intptr_t LoadSummary(BrisanMenu& menu, const MenuCommand& command);
    static intptr_t BackToSummary(BrisanMenu& menu, const MenuCommand& command);
    static intptr_t LoadDebriefing(BrisanMenu& menu, const MenuCommand& command);
    static intptr_t ContinueDebriefing(BrisanMenu& menu, const MenuCommand& command);
    static intptr_t LoadMultiplayerDebriefing(BrisanMenu& menu, const MenuCommand& command);
    static intptr_t ContinueMultiplayerDebriefing(BrisanMenu& menu, const MenuCommand& command);
};
