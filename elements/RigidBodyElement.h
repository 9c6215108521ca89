#pragma once
// A physics item placed in the level (barrels, signs, cones). Stand-in until the
// elements land: Init and Shutdown keep no item table yet.
#include "elements/GameElement.h"

class RigidBodyElement : public GameElement {
public:
    const char* GetClassName() const override { return "RigidBodyElement"; }
    // Reads the item table; Shutdown frees it with the shared shapes.
    static void Init();
    static void Shutdown();
};
