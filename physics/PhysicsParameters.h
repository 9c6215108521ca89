#pragma once
// The one tunable of the physics layer: the simulation time scale. One static
// instance; PhysicsEngine::Init registers it in the cast "global" as "Physics", so the
// global settings file and the editor can set it. Its value survives level changes.
#include "core/Object.h"

class PhysicsParameters : public Object {
public:
    static PhysicsParameters* Get();

    void Serialize(Serializer& serializer, const char* name) override;
    const char* GetClassName() const override { return "PhysicsParameters"; }

    float timeScale = 1.0f;
};
