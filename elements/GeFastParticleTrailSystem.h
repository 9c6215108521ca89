#pragma once
// A placed spark trail: streaks drawn whatever the camera distance.
// It is updated when its quality passes.
#include "elements/ParticleElement.h"
#include "render/FastParticleSystem.h"

class GeFastParticleTrailSystem : public ParticleElement {
public:
    const char* GetClassName() const override { return "GeFastParticleTrailSystem"; }
    void Update(float dt) override {
        FollowParent();
        if (PassesQuality())
            system.Update(dt);
    }
    void Render() override { RenderSystem(); }
    RenderObject* GetSystem() const override { return const_cast<FastParticleTrailSystem*>(&system); }
    FastParticleTrailSystem* GetParticleSystem() { return &system; }

private:
    FastParticleTrailSystem system;
};
