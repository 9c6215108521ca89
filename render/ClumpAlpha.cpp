/*
 * Stores one alpha byte in the materials of a clump's geometries, not in the clump object, so it
 * stays after the call.
 */
#include "render/ClumpAlpha.h"

#include "kit/gfx/clump.h"
#include "kit/gfx/geometry.h"
#include "render/Clump.h"

#include <algorithm>
#include <cstdint>

void SetClumpAlpha(Clump* clump, float alpha) {
    kit::gfx::Clump* rpClump = clump ? clump->GetRpClump() : nullptr;
    if (!rpClump)
        return;
    // Clamped first so the cast fits a byte; the fraction is dropped, so 0.5 gives 127.
    const auto byte = static_cast<uint8_t>(std::clamp(alpha, 0.0f, 1.0f) * 255.0f);
    for (kit::gfx::Atomic* atomic : rpClump->atomics) {
        kit::gfx::Geometry* geometry = atomic ? atomic->geometry : nullptr;
        if (!geometry)
            continue;
        geometry->flags |= kit::gfx::kGeometryModulateMaterialColour;
        for (kit::gfx::Material* material : geometry->materials)
            if (material)
                material->colour.a = byte;
    }
}
