#pragma once
// Tints the level's prelit vertex colours once after loading, before the world is
// first drawn.
#include "core/Singleton.h"
#include "core/Vector.h"

class World;

class WorldUtil : public Singleton<WorldUtil> {
public:
    // channel := clamp(channel x contrast + brightness x 255, 0, 255); alpha stays.
    // An instanced world is left alone.
    void ModifyVertexColors(World* world, const Vector3& contrast, const Vector3& brightness);
};
