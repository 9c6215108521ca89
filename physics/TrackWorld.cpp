/*
 * Converts collision geometry between the game's CollisionWorld and the graphics kit's world, in
 * both directions. Reading copies material names, vertices and triangles out of a temporary kit
 * world, and writing builds such a world, serialises it and destroys it. Triangles refer to
 * materials by index and to vertices by index within their own sector, so both directions keep the
 * order of those lists.
 */
#include "physics/TrackWorld.h"

#include "core/Debug.h"
#include "kit/gfx/texture.h"
#include "kit/gfx/world.h"

#include <algorithm>

bool ReadCollisionWorld(const std::vector<uint8_t>& bytes, CollisionWorld& world) {
    // Emptied first, so a failed read leaves no old geometry behind.
    world = {};
    kit::gfx::World* read = kit::gfx::WorldRead(bytes.data(), bytes.size(), false);
    if (!read) {
        return false;
    }
    for (const kit::gfx::Material* material : read->materials) {
        // A material without a texture still adds an empty name; skipping it would shift the
        // indices the triangles use.
        world.materialTextures.push_back(material && material->texture ? material->texture->name
                                                                       : std::string());
    }
    for (const kit::gfx::WorldSector* sector : read->sectors) {
        CollisionWorld::Sector& out = world.sectors.emplace_back();
        for (const kit::gfx::V3& p : sector->positions) {
            const Vector3 vertex(p.x, p.y, p.z);
            // One bad vertex rejects the whole world: the kit world is released and the sectors
            // copied so far are dropped.
            if (!IsWithinWorld(vertex)) {
                DebugError("ReadCollisionWorld - a vertex (%g, %g, %g) is not a number or lies beyond %g m\n",
                           double(p.x), double(p.y), double(p.z), double(kWorldBound));
                kit::gfx::WorldDestroy(read);
                world = {};
                return false;
            }
            out.vertices.push_back(vertex);
        }
        for (const kit::gfx::Triangle& t : sector->triangles) {
            out.triangles.push_back({{t.vertex[0], t.vertex[1], t.vertex[2]}, int(t.material)});
        }
    }
    kit::gfx::WorldDestroy(read);
    return true;
}

bool WriteCollisionWorld(const CollisionWorld& world, std::vector<uint8_t>& out) {
    // The box starts inside out, so the first vertex sets both corners: x = 5 replaces 1e30 and
    // -1e30 alike.
    kit::gfx::BBox box{{1e30f, 1e30f, 1e30f}, {-1e30f, -1e30f, -1e30f}};
    auto grow = [](kit::gfx::BBox& b, const Vector3& p) {
        b.inf = {std::min(b.inf.x, p.x), std::min(b.inf.y, p.y), std::min(b.inf.z, p.z)};
        b.sup = {std::max(b.sup.x, p.x), std::max(b.sup.y, p.y), std::max(b.sup.z, p.z)};
    };
    for (const CollisionWorld::Sector& sector : world.sectors) {
        // Checked before the kit world exists, so this return has nothing to release. Vertex
        // indices are narrowed to 16 bits further down.
        if (sector.vertices.size() > size_t(kit::gfx::kMaxGeometryVertices)) {
            DebugError("WriteCollisionWorld - a sector of %d vertices is too large\n",
                       int(sector.vertices.size()));
            return false;
        }
        for (const Vector3& p : sector.vertices) {
            grow(box, p);
        }
    }
    kit::gfx::World* kitWorld = kit::gfx::WorldCreate(box);
    for (const std::string& name : world.materialTextures) {
        kit::gfx::Material* material = kit::gfx::MaterialCreate();
        // An unnamed material gets no texture, which ReadCollisionWorld turns back into an empty
        // name.
        if (!name.empty()) {
            // A texture without raster carries the name: collision is never drawn.
            material->texture = kit::gfx::TextureSetName(kit::gfx::TextureCreate(nullptr), name.c_str());
        }
        kitWorld->materials.push_back(material);
    }
    kit::gfx::WorldSetFlags(kitWorld, kit::gfx::kGeometryPositions);
    for (const CollisionWorld::Sector& sector : world.sectors) {
        auto* kitSector = new kit::gfx::WorldSector;
        kitSector->box = {{1e30f, 1e30f, 1e30f}, {-1e30f, -1e30f, -1e30f}};
        kitSector->format = kit::gfx::kGeometryPositions;
        for (const Vector3& p : sector.vertices) {
            kitSector->positions.push_back({p.x, p.y, p.z});
            grow(kitSector->box, p);
        }
        for (const CollisionWorld::Triangle& t : sector.triangles) {
            kit::gfx::Triangle triangle;
            for (int c = 0; c < 3; ++c) {
                triangle.vertex[c] = uint16_t(t.vertex[c]);
            }
            triangle.material = uint16_t(t.material);
            kitSector->triangles.push_back(triangle);
        }
        // Groups triangles by material and keeps their order within one: materials 2, 0, 2, 1
        // become 0, 1, 2, 2. Triangle order may therefore differ after a round trip.
        std::stable_sort(
            kitSector->triangles.begin(), kitSector->triangles.end(),
            [](const kit::gfx::Triangle& a, const kit::gfx::Triangle& b) { return a.material < b.material; });
        kit::gfx::WorldAddSector(kitWorld, kitSector);
    }
    const bool written = kit::gfx::WorldWrite(kitWorld, out);
    kit::gfx::WorldDestroy(kitWorld);
    return written;
}
