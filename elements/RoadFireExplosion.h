#pragma once
// Burning patches left on the road. Stand-in until the elements land: none exist yet.
#include "elements/GameElement.h"

class RoadFireExplosion : public GameElement {
public:
    const char* GetClassName() const override { return "RoadFireExplosion"; }
    // Level start: removes and deletes every road fire.
    static void ClearAll() {}
    // Exit and restart: the same, one by one from the front.
    static void DestroyAll() {}
};
