#pragma once
// A tutorial trigger placed on the track. Stand-in until the elements land: it
// triggers nothing yet; the shown list exists for the level's start and exit.
#include "elements/GameElement.h"

class TutorialMessage : public GameElement {
public:
    const char* GetClassName() const override { return "TutorialMessage"; }
    // Clears the shown flag of every tutorial.
    static void ResetShownMessages();
    // Frees the shown list.
    static void ClearShownMessages();
    static int GetShownCount();
};
