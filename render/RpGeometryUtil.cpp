/*
 * Copies triangles out of kit geometries into plain lists, and builds kit geometries from such
 * lists. Reading goes clump or atomic to geometry to Append, which shifts the indices so that
 * several geometries can share one list. Building checks the whole description before anything is
 * allocated, then fills the arrays, adds the material, unlocks and sorts. The last two functions
 * pair an atomic with a frame of its own and take both down again.
 */
#include "render/RpGeometryUtil.h"

#include "core/Debug.h"
#include "kit/gfx/clump.h"
#include "kit/gfx/frame.h"

namespace RpGeometryUtil {

namespace {

bool Append(const kit::gfx::Geometry* g, std::vector<Vector3>& positions,
            std::vector<TriangleIndices>& triangles) {
    // An empty geometry is turned down before anything is appended, so a failure here leaves both
    // lists as they were.
    if (!g || g->numVertices == 0 || g->triangles.empty())
        return false;
    // Triangle indices count from their own geometry's first vertex. With 4 positions already in
    // the list, triangle 0, 1, 2 is stored as 4, 5, 6.
    int base = int(positions.size());
    for (const kit::gfx::V3& p : g->positions)
        positions.push_back({p.x, p.y, p.z});
    for (const kit::gfx::Triangle& t : g->triangles) {
        triangles.push_back({t.vertex[0] + base, t.vertex[1] + base, t.vertex[2] + base});
    }
    return true;
}

} // namespace

bool GetClumpTriangles(kit::gfx::Clump* clump, std::vector<Vector3>& positions,
                       std::vector<TriangleIndices>& triangles) {
    if (!clump)
        return false;
    // A clump without atomics adds nothing and still counts as success.
    for (kit::gfx::Atomic* atomic : clump->atomics) {
        if (!Append(atomic->geometry, positions, triangles))
            return false;
    }
    return true;
}

bool GetAtomicTriangles(kit::gfx::Atomic* atomic, std::vector<Vector3>& positions,
                        std::vector<TriangleIndices>& triangles) {
    return atomic && Append(atomic->geometry, positions, triangles);
}

kit::gfx::Geometry* CreateGeometry(const GeometryDesc& desc) {
    if (!desc.positions || !desc.triangles) {
        DebugError("RpGeometryUtil::CreateGeometry: positions and triangles are needed\n");
        return nullptr;
    }
    size_t count = desc.positions->size();
    // The limit keeps each index within the 16 bits that a kit triangle stores; the casts further
    // down rely on it.
    if (count > size_t(kit::gfx::kMaxGeometryVertices)) {
        DebugError("RpGeometryUtil::CreateGeometry: %zu positions are too many\n", count);
        return nullptr;
    }
    // A missing list passes, a longer one has its tail ignored. texCoords2 is checked only along
    // with texCoords, because without the first set it is not used.
    auto shorter = [count](const auto* list) { return list && list->size() < count; };
    if (shorter(desc.texCoords) || (desc.texCoords && shorter(desc.texCoords2)) || shorter(desc.colours) ||
        shorter(desc.normals)) {
        DebugError("RpGeometryUtil::CreateGeometry: a list is shorter than the positions\n");
        return nullptr;
    }
    for (const TriangleIndices& t : *desc.triangles) {
        for (int index : {t.a, t.b, t.c}) {
            if (index < 0 || size_t(index) >= count) {
                DebugError("RpGeometryUtil::CreateGeometry: triangle index %d is outside the positions\n",
                           index);
                return nullptr;
            }
        }
    }
    int format = desc.format | kit::gfx::kGeometryPositions;
    if (desc.colours)
        format |= kit::gfx::kGeometryPrelit;
    if (desc.normals)
        format |= kit::gfx::kGeometryNormals;
    // The second set counts only when the first is there; the copy loop below tests the same pair.
    if (desc.texCoords)
        format |= desc.texCoords2 ? kit::gfx::kGeometryTextured2 : kit::gfx::kGeometryTextured;
    kit::gfx::Geometry* g = kit::gfx::GeometryCreate(int(count), int(desc.triangles->size()), format);
    if (!g)
        return nullptr;
    for (size_t i = 0; i < count; ++i) {
        const Vector3& p = (*desc.positions)[i];
        g->positions[i] = {p.x, p.y, p.z};
        if (desc.normals)
            g->normals[i] = {(*desc.normals)[i].x, (*desc.normals)[i].y, (*desc.normals)[i].z};
        if (desc.texCoords)
            g->uvs[0][i] = {(*desc.texCoords)[i].x, (*desc.texCoords)[i].y};
        if (desc.texCoords && desc.texCoords2)
            g->uvs[1][i] = {(*desc.texCoords2)[i].x, (*desc.texCoords2)[i].y};
        if (desc.colours) {
            const Color& c = (*desc.colours)[i];
            // Channels are truncated, not rounded: 0.5 gives 127.
            g->prelit[i] = {uint8_t(c.r * 255), uint8_t(c.g * 255), uint8_t(c.b * 255), uint8_t(c.a * 255)};
        }
    }
    for (size_t i = 0; i < desc.triangles->size(); ++i) {
        const TriangleIndices& t = (*desc.triangles)[i];
        // The 0 is the material index, which refers to the one material added below.
        g->triangles[i] = {{uint16_t(t.a), uint16_t(t.b), uint16_t(t.c)}, 0};
    }
    if (desc.material)
        kit::gfx::GeometryAddMaterial(g, desc.material);
    kit::gfx::GeometryUnlock(g);
    // The sort comes after the unlock, once all the data is in. If it fails, the half-made
    // geometry is destroyed here, as the caller gets only null.
    if (!kit::gfx::GeometrySortByMaterial(g)) {
        kit::gfx::GeometryDestroy(g);
        return nullptr;
    }
    return g;
}

kit::gfx::Atomic* CreateFramedAtomic(kit::gfx::Geometry* geometry, const char* owner) {
    if (!geometry) {
        DebugError("%s could not attach geometry\n", owner);
        return nullptr;
    }
    kit::gfx::Atomic* atomic = kit::gfx::AtomicCreate();
    kit::gfx::AtomicSetGeometry(atomic, geometry);
    kit::gfx::AtomicSetFrame(atomic, kit::gfx::FrameCreate());
    return atomic;
}

void DestroyFramedAtomic(kit::gfx::Atomic* atomic) {
    if (!atomic) {
        return;
    }
    // The frame pointer is read first, since the atomic no longer leads to it once it is detached
    // and destroyed.
    kit::gfx::Frame* frame = atomic->frame;
    kit::gfx::AtomicSetFrame(atomic, nullptr);
    kit::gfx::AtomicDestroy(atomic);
    kit::gfx::FrameDestroy(frame);
}

} // namespace RpGeometryUtil
