#pragma once
// The content tests' view of level 1's render world as it was built: read from the run
// folder, and the heights of its surfaces straight above or below a point.
#include "kit/gfx/world.h"

#include "tests/support/TestSupport.h"

#include <string>
#include <vector>

namespace contenttest {

// Level 1's render world of the run folder (null when it cannot be read); the caller
// destroys it.
inline kit::gfx::World* ReadLevelWorld() {
    const std::string bytes =
        testsupport::ReadFile(testsupport::RunFolder() + "/data/pc/level01/objects/level.bsp");
    return kit::gfx::WorldRead(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), false);
}

// The heights at which the vertical line through (x, z) meets the world's triangles.
inline std::vector<float> SurfaceHeightsAt(const kit::gfx::World& world, float x, float z) {
    std::vector<float> heights;
    for (const kit::gfx::WorldSector* sector : world.sectors) {
        if (x < sector->box.inf.x || x > sector->box.sup.x || z < sector->box.inf.z ||
            z > sector->box.sup.z) {
            continue;
        }
        for (const kit::gfx::Triangle& t : sector->triangles) {
            const kit::gfx::V3& a = sector->positions[t.vertex[0]];
            const kit::gfx::V3& b = sector->positions[t.vertex[1]];
            const kit::gfx::V3& c = sector->positions[t.vertex[2]];
            const float det = (b.x - a.x) * (c.z - a.z) - (c.x - a.x) * (b.z - a.z);
            if (det == 0) {
                continue; // upright: never met from above
            }
            const float u = ((x - a.x) * (c.z - a.z) - (c.x - a.x) * (z - a.z)) / det;
            const float v = ((b.x - a.x) * (z - a.z) - (x - a.x) * (b.z - a.z)) / det;
            constexpr float kEdge = -1e-4f;
            if (u >= kEdge && v >= kEdge && u + v <= 1 - kEdge) {
                heights.push_back(a.y + (b.y - a.y) * u + (c.y - a.y) * v);
            }
        }
    }
    return heights;
}

// The highest surface at (x, z) no higher than `ceiling`; -1e30 when there is none.
inline float HighestSurfaceBelow(const kit::gfx::World& world, float x, float z, float ceiling) {
    float highest = -1e30f;
    for (const float h : SurfaceHeightsAt(world, x, z)) {
        if (h <= ceiling && h > highest) {
            highest = h;
        }
    }
    return highest;
}

} // namespace contenttest
