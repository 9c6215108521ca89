#pragma once
// A particle-system element. Stand-in until the elements land: it holds no system yet,
// so emitting, updating and drawing do nothing; the live count is kept for the callers.
#include "elements/GameElement.h"

class GeParticleSystem : public GameElement {
public:
    const char* GetClassName() const override { return "GeParticleSystem"; }
    // Keeps the configured status bits as they are.
    void ResetStatus() override {}
    // A new system with this one's settings (not in any cast).
    GeParticleSystem* Clone() const;

    int liveParticles = 0;
};
