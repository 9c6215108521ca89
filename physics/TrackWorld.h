#pragma once
// The collision world "level_collision.bsp" as the track needs it: a world chunk read
// by the graphics kit without textures (no device), turned into sectors of vertices
// and triangles and the texture names of its materials; and the way back, for the
// content builder and tests.
#include "physics/Track.h"

#include <cstdint>
#include <vector>

// False (and a log line) when the bytes are not a world.
bool ReadCollisionWorld(const std::vector<uint8_t>& bytes, CollisionWorld& world);
// A world chunk of the collision world; false when a sector has too many vertices.
bool WriteCollisionWorld(const CollisionWorld& world, std::vector<uint8_t>& out);
