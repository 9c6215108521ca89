#pragma once
// The tint of the level's baked vertex colours, from the level's "display.txt"
// (cast "display", "World Prelighting"): x, y, z act on red, green, blue.
#include "core/Object.h"
#include "core/Vector.h"

class WorldPrelightingSettings : public Object {
public:
    const char* GetClassName() const override { return "WorldPrelightingSettings"; }
    void Serialize(Serializer& serializer, const char* name) override;

    Vector3 contrast{1, 1, 1};
    Vector3 brightness{0, 0, 0};
};
