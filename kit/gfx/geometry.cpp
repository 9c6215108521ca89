// Materials and geometries: counted CPU data, sorting and bounding spheres.
#include "kit/gfx/geometry.h"

#include "kit/gfx/detail/device.h"
#include "kit/gfx/texture.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace kit::gfx {

DeviceMesh::~DeviceMesh() {
    // Must come before the early return: a mesh that was never drawn has no device names but may
    // still be waiting.
    detail::MeshNoLongerWaits(this);
    // Names are left only while the device that made them is open.
    if (!vertexArray && !vertexBuffer && !indexBuffer && !skinBuffer)
        return;
    if (detail::Device* device = detail::CurrentDevice())
        device->ReleaseMesh(*this);
}

namespace {

// Only the transform's list changes here; the material's own pointer and effect type are left to
// the caller.
void Detach(UVTransform* transform, Material* material) {
    if (!transform)
        return;
    auto& list = transform->materials;
    list.erase(std::remove(list.begin(), list.end(), material), list.end());
}

} // namespace

UVTransform* UVTransformCreate() { return new UVTransform; }

void UVTransformDestroy(UVTransform* transform) {
    if (!transform)
        return;
    if (!transform->materials.empty()) {
        detail::Log("UVTransform: destroyed while set on %zu materials, taken off them\n",
                    transform->materials.size());
        // Clears the fields directly, since Detach would erase from the list this loop is walking.
        for (Material* material : transform->materials) {
            material->uvTransform = nullptr;
            material->effectType = kEffectNone;
        }
    }
    delete transform;
}

void UVTransformIdentity(UVTransform* transform) {
    if (!transform)
        return;
    const float identity[2][3] = {{1, 0, 0}, {0, 1, 0}};
    std::copy(&identity[0][0], &identity[0][0] + 6, &transform->m[0][0]);
}

// Only the last column changes, so the shift comes after any scale: with m[0][0] = 2 and du = 0.5,
// u = 0.25 becomes 1.0.
void UVTransformTranslate(UVTransform* transform, float du, float dv) {
    if (!transform)
        return;
    transform->m[0][2] += du;
    transform->m[1][2] += dv;
}

TexCoords UVTransformApply(const UVTransform* transform, TexCoords uv) {
    if (!transform)
        return uv;
    const auto& m = transform->m;
    return {m[0][0] * uv.u + m[0][1] * uv.v + m[0][2], m[1][0] * uv.u + m[1][1] * uv.v + m[1][2]};
}

Material* MaterialCreate() { return new Material; }

// True means there was a material to release, not that it was freed.
bool MaterialDestroy(Material* material) {
    if (!material)
        return false;
    if (--material->refCount > 0)
        return true;
    Detach(material->uvTransform, material);
    if (material->texture)
        TextureDestroy(material->texture);
    delete material;
    return true;
}

Material* MaterialAddRef(Material* material) {
    if (material)
        ++material->refCount;
    return material;
}

Material* MaterialClone(const Material* material) {
    if (!material)
        return nullptr;
    // The member-wise copy also takes the count and the raw pointers. So the count restarts at 1,
    // the shared texture gains a reference, and the transform must list the copy or it could not
    // detach it when destroyed.
    Material* copy = new Material(*material);
    copy->refCount = 1;
    if (copy->texture)
        TextureAddRef(copy->texture);
    if (copy->uvTransform)
        copy->uvTransform->materials.push_back(copy);
    return copy;
}

Material* MaterialSetUVTransform(Material* material, UVTransform* transform) {
    if (!material)
        return nullptr;
    // Leaves the old list before joining the new one, so setting the same transform twice still
    // gives one entry. Null resets effectType to none whatever effect was set.
    Detach(material->uvTransform, material);
    material->uvTransform = transform;
    material->effectType = transform ? int(kEffectUVTransform) : int(kEffectNone);
    if (transform)
        transform->materials.push_back(material);
    return material;
}

const UVTransform* MaterialGetUVTransform(const Material* material) {
    return material && material->effectType == kEffectUVTransform ? material->uvTransform : nullptr;
}

Material* MaterialSetTexture(Material* material, Texture* texture) {
    if (!material)
        return nullptr;
    // The new reference is taken before the old one is dropped; otherwise setting the same texture
    // again could free it while it is still wanted.
    if (texture)
        TextureAddRef(texture);
    if (material->texture)
        TextureDestroy(material->texture);
    material->texture = texture;
    return material;
}

Geometry* GeometryCreate(int numVertices, int numTriangles, int format) {
    // 65536 vertices are still allowed, because the highest index is then 65535, which fits 16
    // bits.
    if (numVertices < 0 || numTriangles < 0 || numVertices > kMaxGeometryVertices) {
        detail::Log("Geometry: %d vertices and %d triangles are not allowed\n", numVertices, numTriangles);
        return nullptr;
    }
    Geometry* geometry = new Geometry;
    geometry->flags = format & kGeometryFormatMask;
    geometry->numVertices = numVertices;
    geometry->positions.resize(numVertices);
    if (format & kGeometryNormals)
        geometry->normals.resize(numVertices);
    // Starts opaque white, so GeometryHasVertexAlpha is false until a colour is written.
    if (format & kGeometryPrelit)
        geometry->prelit.assign(numVertices, Rgba{255, 255, 255, 255});
    // The two-set bit wins when both are given: 0x84 makes two sets, 0x04 one.
    int sets = (format & kGeometryTextured2) ? 2 : (format & kGeometryTextured) ? 1 : 0;
    geometry->uvs.assign(sets, std::vector<TexCoords>(numVertices));
    geometry->triangles.resize(numTriangles);
    detail::MeshWaitsForDevice(geometry);
    return geometry;
}

bool GeometryDestroy(Geometry* geometry) {
    if (!geometry)
        return false;
    if (--geometry->refCount > 0)
        return true;
    // A material added twice is listed twice and holds two references, so releasing per entry
    // balances the count.
    for (Material* material : geometry->materials)
        MaterialDestroy(material);
    delete geometry;
    return true;
}

Geometry* GeometryAddRef(Geometry* geometry) {
    if (geometry)
        ++geometry->refCount;
    return geometry;
}

// Only sets the flag. Callers change the data and then call GeometryUnlock, which refreshes the
// sphere and marks the device copy dirty.
Geometry* GeometryLock(Geometry* geometry) {
    if (geometry)
        geometry->locked = true;
    return geometry;
}

Geometry* GeometryUnlock(Geometry* geometry) {
    if (!geometry)
        return nullptr;
    geometry->locked = false;
    geometry->deviceMesh.dirty = true;
    GeometryCalculateBoundingSphere(geometry);
    return geometry;
}

int GeometryAddMaterial(Geometry* geometry, Material* material) {
    // With at most 65535 entries, every index fits a triangle's 16-bit material field.
    if (!geometry || !material || geometry->materials.size() >= 65535)
        return -1;
    geometry->materials.push_back(MaterialAddRef(material));
    geometry->deviceMesh.dirty = true;
    return int(geometry->materials.size()) - 1;
}

// Centres the sphere on the bounding box, so it holds all the points but is not always the
// smallest. For (0,0,0), (4,0,0) and (0,2,0) the centre is (2,1,0) and the radius about 2.24. No
// points give radius 0.
Sphere SphereFromPoints(const V3* points, int count) {
    Sphere sphere;
    if (count <= 0)
        return sphere;
    V3 low = points[0], high = points[0];
    for (int i = 1; i < count; ++i) {
        low = {std::min(low.x, points[i].x), std::min(low.y, points[i].y), std::min(low.z, points[i].z)};
        high = {std::max(high.x, points[i].x), std::max(high.y, points[i].y), std::max(high.z, points[i].z)};
    }
    sphere.centre = (low + high) * 0.5f;
    for (int i = 0; i < count; ++i) {
        sphere.radius = std::max(sphere.radius, Length(points[i] - sphere.centre));
    }
    return sphere;
}

void GeometryCalculateBoundingSphere(Geometry* geometry) {
    if (geometry)
        geometry->sphere = SphereFromPoints(geometry->positions.data(), geometry->numVertices);
}

// Works on copies until both limit checks have passed, so a null result leaves the geometry
// unchanged. Every vertex index must already be below numVertices, as GeometryIsValid checks,
// because the indices are used here without a test.
Geometry* GeometrySortByMaterial(Geometry* geometry) {
    if (!geometry)
        return nullptr;
    std::vector<Triangle> sorted = geometry->triangles;
    // A stable sort keeps triangles of one material in their old order.
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const Triangle& a, const Triangle& b) { return a.material < b.material; });
    // (material, old vertex) -> new vertex
    std::map<std::pair<int, int>, int> remap;
    // The reverse of remap: source[new vertex] is the old vertex to copy from.
    std::vector<int> source;
    for (Triangle& triangle : sorted) {
        for (uint16_t& index : triangle.vertex) {
            // Old vertex 5 used by materials 0 and 1 makes two keys, (0,5) and (1,5), and so two
            // new vertices.
            auto key = std::make_pair(int(triangle.material), int(index));
            auto found = remap.find(key);
            if (found == remap.end()) {
                found = remap.emplace(key, int(source.size())).first;
                source.push_back(index);
            }
            // May wrap past 65535, but only in the local copy, which the check below then throws
            // away.
            index = uint16_t(found->second);
        }
    }
    if (int(source.size()) > kMaxGeometryVertices) {
        detail::Log("Geometry: sorting by material needs %zu vertices\n", source.size());
        return nullptr;
    }
    // Vertices no triangle uses stay at the end.
    std::vector<bool> used(geometry->numVertices, false);
    for (int index : source)
        used[index] = true;
    for (int i = 0; i < geometry->numVertices; ++i) {
        if (!used[i])
            source.push_back(i);
    }
    // The unused vertices can push the total over the limit, so it is tested again.
    if (int(source.size()) > kMaxGeometryVertices) {
        detail::Log("Geometry: sorting by material needs %zu vertices\n", source.size());
        return nullptr;
    }
    // Rebuilds one vertex list in the new order: with source {2, 0, 2}, a b c becomes c a c. It
    // reads from a copy because the list is overwritten as it goes. Lists the format leaves out
    // stay empty.
    auto gather = [&source](auto& list) {
        if (list.empty())
            return;
        auto copy = list;
        list.resize(source.size());
        for (size_t i = 0; i < source.size(); ++i)
            list[i] = copy[source[i]];
    };
    gather(geometry->positions);
    gather(geometry->normals);
    gather(geometry->prelit);
    for (auto& set : geometry->uvs)
        gather(set);
    // The sphere needs no update: each old position is still there and duplicates add no new
    // point.
    geometry->numVertices = int(source.size());
    geometry->triangles = std::move(sorted);
    geometry->deviceMesh.dirty = true;
    return geometry;
}

// Looks at the prelit colours only, so a geometry without them gives false even if a material is
// translucent.
bool GeometryHasVertexAlpha(const Geometry* geometry) {
    if (!geometry)
        return false;
    for (const Rgba& colour : geometry->prelit) {
        if (colour.a != 255)
            return true;
    }
    return false;
}

bool GeometryIsValid(const Geometry* geometry) {
    if (!geometry)
        return false;
    for (const Triangle& triangle : geometry->triangles) {
        for (uint16_t index : triangle.vertex) {
            if (index >= geometry->numVertices)
                return false;
        }
        // A geometry with triangles but no materials fails here, since even material 0 does not
        // exist. One without triangles is valid.
        if (triangle.material >= geometry->materials.size())
            return false;
    }
    return true;
}

} // namespace kit::gfx
