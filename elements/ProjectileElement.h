#pragma once
// A thrown or fired projectile. Stand-in until the elements land: no projectile table
// or clumps are loaded yet.
#include "elements/GameElement.h"

class ProjectileElement : public GameElement {
public:
    const char* GetClassName() const override { return "ProjectileElement"; }
    static void Init();
    static void Shutdown();
};
