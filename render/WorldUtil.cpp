/*
 * Reads and writes the contrast and brightness settings and applies such a pair to the vertex
 * colours of a world. The tint overwrites the stored colours, so a second call would tint the
 * already tinted values.
 */
#include "render/WorldUtil.h"

#include "core/Debug.h"
#include "core/Serializer.h"
#include "kit/gfx/world.h"
#include "render/World.h"
#include "render/WorldPrelightingSettings.h"

#include <algorithm>

void WorldPrelightingSettings::Serialize(Serializer& serializer, const char* name) {
    serializer.BeginSection("WorldPrelightingSettings", name);
    serializer.SerializeVector3("contrast", contrast);
    serializer.SerializeVector3("brightness", brightness);
    serializer.EndSection();
}

void WorldUtil::ModifyVertexColors(World* world, const Vector3& contrast, const Vector3& brightness) {
    if (!world || !world->GetRpWorld())
        return;
    if (world->IsInstanced()) {
        DebugTrace("WorldUtil::ModifyVertexColors: world is already instanced, no changes done\n");
        return;
    }
    if (!(kit::gfx::WorldGetFlags(world->GetRpWorld()) & kit::gfx::kGeometryPrelit)) {
        DebugError("WorldUtil::ModifyVertexColors: world has no vertex colors!\n");
        return;
    }
    // Clamping comes before the cast because a float outside the byte range has no defined
    // conversion. A value of 100 with contrast 1.2 and brightness 0.1 gives 120 + 25.5 = 145.5,
    // stored as 145.
    auto channel = [](uint8_t value, float k, float add) {
        return uint8_t(std::clamp(float(value) * k + add * 255.0f, 0.0f, 255.0f));
    };
    std::vector<kit::gfx::WorldSector*> sectors;
    world->GetSectors(sectors);
    for (kit::gfx::WorldSector* sector : sectors) {
        for (kit::gfx::Rgba& colour : sector->prelit) {
            colour.r = channel(colour.r, contrast.x, brightness.x);
            colour.g = channel(colour.g, contrast.y, brightness.y);
            colour.b = channel(colour.b, contrast.z, brightness.z);
        }
        kit::gfx::WorldSectorChanged(sector);
    }
}
