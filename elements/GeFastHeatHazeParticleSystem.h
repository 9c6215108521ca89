#pragma once
// A placed heat shimmer, drawn whatever the camera distance.
// It is updated when its quality passes.
#include "elements/ParticleElement.h"
#include "render/FastParticleSystem.h"

class GeFastHeatHazeParticleSystem : public ParticleElement {
public:
    const char* GetClassName() const override { return "GeFastHeatHazeParticleSystem"; }
    void Update(float dt) override {
        FollowParent();
        if (PassesQuality())
            system.Update(dt);
    }
    void Render() override { RenderSystem(); }
    RenderObject* GetSystem() const override { return const_cast<FastHeatHazeParticleSystem*>(&system); }
    FastHeatHazeParticleSystem* GetParticleSystem() { return &system; }

private:
    FastHeatHazeParticleSystem system;
};
