#pragma once
// The one tunable of the physics layer: the simulation time scale. One static
// instance; HavokEngine::Init registers it in the cast "global" as "Havok", so the
// global settings file and the editor can set it. Its value survives level changes.
#include "core/Object.h"

class HavokParameters : public Object {
public:
    static HavokParameters* Get();

    void Serialize(Serializer& serializer, const char* name) override;
    const char* GetClassName() const override { return "HavokParameters"; }

    float timeScale = 1.0f;
};
