#pragma once
// The collision world "level_collision.bsp" as the track needs it: a world chunk read
// by the graphics kit without textures, turned into sectors of vertices and
// triangles and the texture names of its materials.
#include "physics/Track.h"

#include <cstdint>
#include <vector>

// False (and a log line) when the bytes are not a world.
bool ReadCollisionWorld(const std::vector<uint8_t>& bytes, CollisionWorld& world);
