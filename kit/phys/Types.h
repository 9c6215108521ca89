#pragma once
// Plain value types of the physics kit. Rotations are stored w first, like the
// game's Quaternion; positions and velocities are in metres and seconds.
#include <cstdint>

namespace kit::phys {

struct Vec3 {
    float x = 0, y = 0, z = 0;
};

struct Quat {
    float w = 1, x = 0, y = 0, z = 0;
};

struct Pose {
    Vec3 position;
    Quat rotation;
};

struct Aabb {
    Vec3 min, max;
};

// Numbered as the game stores them.
enum class MotionType : int { SphereInertia = 2, BoxInertia = 4, Keyframed = 6, Fixed = 7 };

// A body's collision filter word: the layer in the low 5 bits, the system group in
// the upper 16 bits. Two bodies of one non-zero system group never collide.
using FilterWord = uint32_t;
constexpr int kLayerCount = 32;
constexpr FilterWord MakeFilterWord(int layer, int systemGroup = 0) {
    return (uint32_t(systemGroup & 0xffff) << 16) | uint32_t(layer & 31);
}
constexpr int LayerOf(FilterWord word) { return int(word & 31); }
constexpr int SystemGroupOf(FilterWord word) { return int(word >> 16); }

// Routes the kit's aligned allocations through the program's global allocator (small
// blocks kept on per-thread free lists for reuse in an optimised build). Idempotent; every kit creator calls it too, so it is in place before the first
// allocation.
void UseProgramAllocator();

} // namespace kit::phys
