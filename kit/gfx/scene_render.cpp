// Lighting and drawing of atomics and world sectors, one draw per material with the
// material's texture, filter and addressing. A device that draws meshes (GL) keeps
// each mesh in its buffers, uploaded at the first draw and after a change, and
// lights it in its shaders; otherwise (the null device) the vertices are lit here
// on the CPU and handed over in clip space. The CPU lighting is the reference the
// shaders follow.
#include "kit/gfx/camera.h"
#include "kit/gfx/detail/device.h"
#include "kit/gfx/hierarchy.h"
#include "kit/gfx/texture.h"
#include "kit/gfx/world.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <unordered_map>
#include <vector>

namespace kit::gfx {
namespace detail {
const int32_t* CurrentStates();
}

namespace {

using LightSet = detail::SceneLights;

// Ambient lights add up; of the directional lights the first 8 in the world's
// order light the scene (the shaders have room for 8), the rest are left out with
// a log line the first time.
LightSet GatherLights(const World* world, int flag) {
    static bool toldTooMany = false;
    LightSet set;
    if (!world)
        return set;
    int skipped = 0;
    for (const Light* light : world->lights) {
        if (!(light->flags & flag))
            continue;
        if (light->type == kLightAmbient) {
            set.ambient[0] += light->colour.r;
            set.ambient[1] += light->colour.g;
            set.ambient[2] += light->colour.b;
        } else if (light->type == kLightDirectional) {
            if (set.directionalCount == detail::kMaxDirectionalLights) {
                ++skipped;
                continue;
            }
            V3 towards = LightGetDirection(light) * -1.0f;
            float* t = set.towards[set.directionalCount];
            float* c = set.colour[set.directionalCount];
            t[0] = towards.x, t[1] = towards.y, t[2] = towards.z;
            c[0] = light->colour.r, c[1] = light->colour.g, c[2] = light->colour.b;
            ++set.directionalCount;
        }
    }
    if (skipped > 0 && !toldTooMany) {
        toldTooMany = true;
        detail::Log("Lights: %d directional lights, only the first %d light the scene\n",
                    set.directionalCount + skipped, detail::kMaxDirectionalLights);
    }
    return set;
}

uint8_t ToByte(float v) { return uint8_t(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); }

// The light reaching one vertex, in parts the material weighs: the base (prelit,
// or black when lit, or white when not), and the ambient and directional light.
struct VertexLight {
    float base[4];
    float ambient[3] = {0, 0, 0};
    float diffuse[3] = {0, 0, 0};
};

VertexLight LightVertex(const LightSet& lights, const Rgba* prelit, const V3* normal) {
    VertexLight v;
    float none = normal ? 0.0f : 1.0f;
    v.base[0] = prelit ? prelit->r / 255.0f : none;
    v.base[1] = prelit ? prelit->g / 255.0f : none;
    v.base[2] = prelit ? prelit->b / 255.0f : none;
    v.base[3] = prelit ? prelit->a / 255.0f : 1.0f;
    if (!normal)
        return v;
    for (int k = 0; k < 3; ++k)
        v.ambient[k] = lights.ambient[k];
    for (int d = 0; d < lights.directionalCount; ++d) {
        V3 towards{lights.towards[d][0], lights.towards[d][1], lights.towards[d][2]};
        float lambert = std::max(0.0f, Dot(*normal, towards));
        for (int k = 0; k < 3; ++k)
            v.diffuse[k] += lights.colour[d][k] * lambert;
    }
    return v;
}

// Prelit + ambient x the material's ambient + directional x its diffuse, clamped.
std::array<float, 4> Combine(const VertexLight& v, const SurfaceProperties& surface) {
    std::array<float, 4> c;
    for (int k = 0; k < 3; ++k) {
        c[k] = std::min(1.0f, v.base[k] + v.ambient[k] * surface.ambient + v.diffuse[k] * surface.diffuse);
    }
    c[3] = v.base[3];
    return c;
}

struct MeshSource {
    const std::vector<V3>& positions;
    const std::vector<V3>& normals;
    const std::vector<Rgba>& prelit;
    const TexCoords* uvs; // null without UVs
    const std::vector<Triangle>& triangles;
    const std::vector<Material*>& materials;
    int flags;
    const Matrix* ltm; // null: world space
    const LightSet& lights;
    MaterialPassPredicate pass;
    DeviceMesh& deviceMesh;
    bool cpuOnly = false;                         // skinned on the CPU: drawn from CPU-lit vertices
    const Skin* skin = nullptr;                   // skinned on the device: bind-pose vertices
    const std::vector<Matrix>* palette = nullptr; // ... moved by these bones
};

// A geometry's own vertices as a mesh to draw or upload, placed by `ltm` (null: world
// space).
MeshSource GeometryMesh(Geometry* g, const Matrix* ltm, const LightSet& lights) {
    return {g->positions,
            g->normals,
            g->prelit,
            g->uvs.empty() ? nullptr : g->uvs[0].data(),
            g->triangles,
            g->materials,
            g->flags,
            ltm,
            lights,
            nullptr,
            g->deviceMesh};
}

// A world sector's vertices as a mesh to draw or upload, with the world's materials.
MeshSource SectorMesh(WorldSector* sector, const LightSet& lights, MaterialPassPredicate pass) {
    const World* world = sector->world;
    return {sector->positions,
            sector->normals,
            sector->prelit,
            sector->uvs.empty() ? nullptr : sector->uvs.data(),
            sector->triangles,
            world->materials,
            world->flags,
            nullptr,
            lights,
            pass,
            sector->deviceMesh};
}

// The render states of one material's draw: its texture with the texture's own
// filter and addressing, and vertex alpha for a material or vertices not opaque.
void MaterialStates(const Material* material, bool vertexAlpha, int32_t* states) {
    Texture* texture = material->texture;
    states[kStateTextureRaster] = texture ? RasterHandle(texture->raster) : 0;
    if (texture) {
        states[kStateTextureFilter] = texture->filter;
        states[kStateTextureAddressU] = texture->addressU;
        states[kStateTextureAddressV] = texture->addressV;
    }
    states[kStateVertexAlpha] = material->colour.a != 255 || vertexAlpha ? 1 : 0;
}

// The material colour a draw is multiplied by: the material's own with the
// geometry's modulate flag, otherwise white.
std::array<float, 4> MaterialColour(const Material* material, bool modulate) {
    if (!modulate)
        return {1, 1, 1, 1};
    return {material->colour.r / 255.0f, material->colour.g / 255.0f, material->colour.b / 255.0f,
            material->colour.a / 255.0f};
}

// Appends the indices of material `m`'s triangles, leaving out those that name a
// vertex past `count`.
void AppendMaterialIndices(const std::vector<Triangle>& triangles, size_t m, size_t count,
                           std::vector<uint16_t>& indices) {
    for (const Triangle& t : triangles) {
        if (t.material == m && t.vertex[0] < count && t.vertex[1] < count && t.vertex[2] < count)
            indices.insert(indices.end(), {t.vertex[0], t.vertex[1], t.vertex[2]});
    }
}

Matrix4 ToMatrix4(const Matrix& m) {
    Matrix4 r;
    const V3* rows[4] = {&m.right, &m.up, &m.at, &m.pos};
    for (int i = 0; i < 4; ++i) {
        r.m[i][0] = rows[i]->x, r.m[i][1] = rows[i]->y, r.m[i][2] = rows[i]->z;
        r.m[i][3] = i == 3 ? 1.0f : 0.0f;
    }
    return r;
}

Matrix4 Multiply4(const Matrix4& a, const Matrix4& b) {
    Matrix4 r;
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            float sum = 0;
            for (int k = 0; k < 4; ++k)
                sum += a.m[i][k] * b.m[k][j];
            r.m[i][j] = sum;
        }
    }
    return r;
}

// The mesh's vertices and its indices grouped by material, for the device.
void UploadMesh(const MeshSource& mesh, detail::Device* device) {
    size_t count = mesh.positions.size();
    std::vector<detail::MeshVertex> vertices(count);
    bool vertexAlpha = false;
    for (size_t i = 0; i < count; ++i) {
        detail::MeshVertex& v = vertices[i];
        V3 p = mesh.positions[i];
        V3 n = i < mesh.normals.size() ? mesh.normals[i] : V3{};
        Rgba c = i < mesh.prelit.size() ? mesh.prelit[i] : Rgba{255, 255, 255, 255};
        TexCoords uv = mesh.uvs ? mesh.uvs[i] : TexCoords{};
        v = {p.x, p.y, p.z, n.x, n.y, n.z, {c.r, c.g, c.b, c.a}, uv.u, uv.v};
        vertexAlpha = vertexAlpha || (i < mesh.prelit.size() && c.a != 255);
    }
    std::vector<uint16_t> indices;
    std::vector<std::pair<int, int>> ranges(mesh.materials.size());
    for (size_t m = 0; m < mesh.materials.size(); ++m) {
        ranges[m].first = int(indices.size());
        AppendMaterialIndices(mesh.triangles, m, count, indices);
        ranges[m].second = int(indices.size()) - ranges[m].first;
    }
    size_t kept = indices.size() / 3;
    if (kept < mesh.triangles.size()) {
        detail::Log("Mesh: %zu of %zu triangles name a vertex or material it lacks, left out\n",
                    mesh.triangles.size() - kept, mesh.triangles.size());
    }
    std::vector<detail::SkinVertex> skin;
    if (mesh.skin) {
        skin.resize(count);
        for (size_t i = 0; i < count && i < mesh.skin->indices.size(); ++i) {
            for (int k = 0; k < 4; ++k) {
                skin[i].bones[k] = mesh.skin->indices[i][size_t(k)];
                skin[i].weights[k] = mesh.skin->weights[i][size_t(k)];
            }
        }
    }
    DeviceMesh& target = mesh.deviceMesh;
    if (device->UploadMesh(target, vertices, indices, mesh.skin ? &skin : nullptr)) {
        target.ranges = std::move(ranges);
        target.vertexAlpha = vertexAlpha;
    }
}

void CopyUVMatrix(const Material* material, float (&to)[2][3]) {
    if (const UVTransform* transform = MaterialGetUVTransform(material))
        std::copy(&transform->m[0][0], &transform->m[0][0] + 6, &to[0][0]);
}

// Draws from the device's copy of the mesh, lit in its shaders.
void DrawOnDevice(const MeshSource& mesh, Camera* camera, detail::Device* device, const Matrix& toCamera,
                  const Matrix4& projection, const Matrix& normalMatrix) {
    DeviceMesh& deviceMesh = mesh.deviceMesh;
    if (device->MeshNeedsUpload(deviceMesh)) {
        detail::MeshNoLongerWaits(&deviceMesh);
        UploadMesh(mesh, device);
    }
    if (device->MeshNeedsUpload(deviceMesh))
        return;
    detail::MeshCall call;
    call.mesh = &deviceMesh;
    call.modelView = ToMatrix4(toCamera);
    call.modelViewProjection = Multiply4(call.modelView, projection);
    const V3* rows[3] = {&normalMatrix.right, &normalMatrix.up, &normalMatrix.at};
    for (int i = 0; i < 3; ++i) {
        call.normalMatrix[i][0] = rows[i]->x, call.normalMatrix[i][1] = rows[i]->y;
        call.normalMatrix[i][2] = rows[i]->z;
    }
    std::vector<float> palette;
    if (mesh.palette) {
        for (const Matrix& bone : *mesh.palette) {
            for (int row = 0; row < 3; ++row) {
                auto part = [row](V3 v) { return row == 0 ? v.x : row == 1 ? v.y : v.z; };
                palette.insert(palette.end(),
                               {part(bone.right), part(bone.up), part(bone.at), part(bone.pos)});
            }
        }
        call.palette = palette.data();
        call.paletteBones = int(mesh.palette->size());
    }
    call.lights = &mesh.lights;
    call.normals = !mesh.normals.empty();
    call.prelit = !mesh.prelit.empty();
    std::array<int32_t, detail::kStateCount> states;
    std::copy_n(detail::CurrentStates(), detail::kStateCount, states.begin());
    bool modulate = mesh.flags & kGeometryModulateMaterialColour;
    size_t materials = std::min(mesh.materials.size(), deviceMesh.ranges.size());
    for (size_t m = 0; m < materials; ++m) {
        const Material* material = mesh.materials[m];
        auto [first, indexCount] = deviceMesh.ranges[m];
        if ((mesh.pass && !mesh.pass(material)) || indexCount == 0)
            continue;
        call.firstIndex = first;
        call.indexCount = indexCount;
        std::array<float, 4> colour = MaterialColour(material, modulate);
        std::copy(colour.begin(), colour.end(), call.materialColour);
        call.surfaceAmbient = material->surface.ambient;
        call.surfaceDiffuse = material->surface.diffuse;
        Texture* texture = material->texture;
        call.texture = texture ? texture->raster : nullptr;
        call.anisotropy = texture ? texture->anisotropy : 1;
        call.uvMatrix[0][0] = call.uvMatrix[1][1] = 1;
        call.uvMatrix[0][1] = call.uvMatrix[0][2] = call.uvMatrix[1][0] = call.uvMatrix[1][2] = 0;
        CopyUVMatrix(material, call.uvMatrix);
        MaterialStates(material, deviceMesh.vertexAlpha, states.data());
        Metrics& metrics = detail::MutableMetrics();
        metrics.vertices += deviceMesh.vertexCount;
        metrics.triangles += indexCount / 3;
        metrics.processedTriangles += indexCount / 3;
        device->DrawMesh(camera, call, states.data());
    }
}

void DrawMeshes(const MeshSource& mesh) {
    Camera* camera = CameraGetCurrent();
    detail::Device* device = detail::CurrentDevice();
    if (!camera || !device || mesh.positions.empty())
        return;
    Matrix view = CameraGetViewMatrix(camera);
    Matrix toCamera = mesh.ltm ? Multiply(*mesh.ltm, view) : view;
    Matrix4 p = CameraGetProjectionMatrix(camera);
    // Normals turn with the inverse transpose of the LTM.
    Matrix normalMatrix;
    if (mesh.ltm) {
        Matrix inverse = Invert(*mesh.ltm);
        normalMatrix.right = {inverse.right.x, inverse.up.x, inverse.at.x};
        normalMatrix.up = {inverse.right.y, inverse.up.y, inverse.at.y};
        normalMatrix.at = {inverse.right.z, inverse.up.z, inverse.at.z};
    }
    if (device->DrawsMeshes() && !mesh.cpuOnly) {
        DrawOnDevice(mesh, camera, device, toCamera, p, normalMatrix);
        return;
    }
    size_t count = mesh.positions.size();
    std::vector<detail::DrawVertex> base(count);
    std::vector<VertexLight> lit(count);
    bool vertexAlpha = false;
    for (size_t i = 0; i < count; ++i) {
        V3 c = TransformPoint(toCamera, mesh.positions[i]);
        float clip[4];
        for (int k = 0; k < 4; ++k) {
            clip[k] = c.x * p.m[0][k] + c.y * p.m[1][k] + c.z * p.m[2][k] + p.m[3][k];
        }
        TexCoords uv = mesh.uvs ? mesh.uvs[i] : TexCoords{};
        base[i] = {clip[0], clip[1], clip[2], clip[3], 0, uv.u, uv.v};
        V3 normal;
        if (!mesh.normals.empty())
            normal = Normalize(mesh.ltm ? TransformVector(normalMatrix, mesh.normals[i]) : mesh.normals[i]);
        const Rgba* prelit = mesh.prelit.empty() ? nullptr : &mesh.prelit[i];
        if (prelit && prelit->a != 255)
            vertexAlpha = true;
        lit[i] = LightVertex(mesh.lights, prelit, mesh.normals.empty() ? nullptr : &normal);
    }
    std::array<int32_t, detail::kStateCount> states;
    std::copy_n(detail::CurrentStates(), detail::kStateCount, states.begin());
    std::vector<detail::DrawVertex> vertices(count);
    std::vector<uint16_t> indices;
    bool modulate = mesh.flags & kGeometryModulateMaterialColour;
    for (size_t m = 0; m < mesh.materials.size(); ++m) {
        const Material* material = mesh.materials[m];
        if (mesh.pass && !mesh.pass(material))
            continue;
        indices.clear();
        AppendMaterialIndices(mesh.triangles, m, count, indices);
        if (indices.empty())
            continue;
        std::array<float, 4> mc = MaterialColour(material, modulate);
        const UVTransform* uvTransform = MaterialGetUVTransform(material);
        for (size_t i = 0; i < count; ++i) {
            vertices[i] = base[i];
            if (uvTransform) {
                TexCoords uv = UVTransformApply(uvTransform, {base[i].u, base[i].v});
                vertices[i].u = uv.u, vertices[i].v = uv.v;
            }
            std::array<float, 4> c = Combine(lit[i], material->surface);
            vertices[i].colour = uint32_t(ToByte(c[3] * mc[3])) << 24 | uint32_t(ToByte(c[0] * mc[0])) << 16 |
                                 uint32_t(ToByte(c[1] * mc[1])) << 8 | ToByte(c[2] * mc[2]);
        }
        Texture* texture = material->texture;
        detail::DrawCall call;
        call.primitive = 3;
        call.vertices = vertices.data();
        call.vertexCount = int(count);
        call.indices = indices.data();
        call.indexCount = int(indices.size());
        call.texture = texture ? texture->raster : nullptr;
        if (texture)
            call.anisotropy = texture->anisotropy;
        CopyUVMatrix(material, call.uvMatrix);
        MaterialStates(material, vertexAlpha, states.data());
        Metrics& metrics = detail::MutableMetrics();
        metrics.vertices += int(count);
        metrics.triangles += int(indices.size() / 3);
        metrics.processedTriangles += int(indices.size() / 3);
        device->Draw(camera, call, states.data());
    }
}

const std::vector<V3> kNoVectors;
const std::vector<Rgba> kNoColours;

// A mesh no draw has uploaded yet: the geometry or the sector that holds it.
struct WaitingMesh {
    Geometry* geometry = nullptr;
    WorldSector* sector = nullptr;
    uint64_t serial = 0; // the order of joining
};

// Never destroyed: meshes may go after the program's statics.
std::unordered_map<const DeviceMesh*, WaitingMesh>& WaitingMeshes() {
    static auto* waiting = new std::unordered_map<const DeviceMesh*, WaitingMesh>;
    return *waiting;
}

void Wait(const DeviceMesh* mesh, WaitingMesh entry) {
    static uint64_t serial = 0;
    entry.serial = ++serial;
    WaitingMeshes()[mesh] = entry;
}

// A waiting mesh as its first draw would upload it; false for one its draw makes in
// another way (skinned) or that is not ready (a locked geometry, a sector outside a
// world), which waits on.
bool PrepareMesh(const WaitingMesh& waiting, detail::Device* device) {
    const LightSet none;
    if (Geometry* g = waiting.geometry) {
        if (g->locked || GeometryGetSkin(g) || g->positions.empty())
            return false;
        UploadMesh(GeometryMesh(g, nullptr, none), device);
        return true;
    }
    WorldSector* sector = waiting.sector;
    if (!sector || !sector->world || sector->positions.empty())
        return false;
    UploadMesh(SectorMesh(sector, none, nullptr), device);
    return true;
}

} // namespace

namespace detail {

void MeshWaitsForDevice(Geometry* geometry) {
    if (geometry)
        Wait(&geometry->deviceMesh, {geometry, nullptr});
}

void MeshWaitsForDevice(WorldSector* sector) {
    if (sector)
        Wait(&sector->deviceMesh, {nullptr, sector});
}

void MeshNoLongerWaits(const DeviceMesh* mesh) { WaitingMeshes().erase(mesh); }

} // namespace detail

// Newest first (a level's own before the menus'), until the budget is spent.
int EnginePrepareMeshes(double budgetMs) {
    detail::Device* device = detail::CurrentDevice();
    auto& waiting = WaitingMeshes();
    if (!device || !device->DrawsMeshes() || waiting.empty() || budgetMs <= 0)
        return 0;
    using Clock = std::chrono::steady_clock;
    const Clock::time_point until =
        Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double, std::milli>(budgetMs));
    std::vector<std::pair<const DeviceMesh*, WaitingMesh>> newestFirst(waiting.begin(), waiting.end());
    std::sort(newestFirst.begin(), newestFirst.end(),
              [](const auto& a, const auto& b) { return a.second.serial > b.second.serial; });
    int prepared = 0;
    for (const auto& [mesh, entry] : newestFirst) {
        if (Clock::now() >= until)
            break;
        if (!device->MeshNeedsUpload(*mesh)) {
            waiting.erase(mesh);
            continue;
        }
        if (PrepareMesh(entry, device)) {
            waiting.erase(mesh);
            ++prepared;
        }
    }
    return prepared;
}

Atomic* AtomicDefaultRenderCallBack(Atomic* atomic) {
    Camera* camera = CameraGetCurrent();
    if (!atomic || !atomic->geometry || !camera)
        return atomic;
    Sphere sphere = AtomicGetWorldBoundingSphere(atomic);
    if (CameraFrustumTestSphere(camera, sphere.centre, sphere.radius) == kFrustumOutside)
        return atomic;
    Geometry* g = atomic->geometry;
    LightSet lights = GatherLights(CameraGetWorld(camera), kLightAtomics);
    if (AtomicIsSkinned(atomic)) {
        std::vector<Matrix> palette;
        SkinPalette(GeometryGetSkin(g), atomic->hierarchy, palette);
        Matrix draw = SkinAtomicDrawMatrix(atomic);
        detail::Device* device = detail::CurrentDevice();
        if (device && device->DrawsMeshes() && palette.size() <= size_t(detail::kMaxPaletteBones)) {
            // The bind pose stays on the device; the shaders move it by the bones.
            MeshSource mesh = GeometryMesh(g, &draw, lights);
            mesh.skin = GeometryGetSkin(g);
            mesh.palette = &palette;
            DrawMeshes(mesh);
            return atomic;
        }
        std::vector<V3> positions, normals;
        SkinVertices(g, palette, positions, normals);
        MeshSource mesh{
            positions,    normals,      g->prelit,     g->uvs.empty() ? nullptr : g->uvs[0].data(),
            g->triangles, g->materials, g->flags,      &draw,
            lights,       nullptr,      g->deviceMesh, true};
        DrawMeshes(mesh);
        return atomic;
    }
    const Matrix ltm = atomic->frame ? FrameGetLTM(atomic->frame) : Identity();
    DrawMeshes(GeometryMesh(g, &ltm, lights));
    return atomic;
}

WorldSector* WorldSectorDefaultRenderCallBack(WorldSector* sector) {
    if (!sector || !sector->world)
        return sector;
    const World* world = sector->world;
    const LightSet lights = GatherLights(world, kLightWorld);
    DrawMeshes(SectorMesh(sector, lights, world->passPredicate));
    return sector;
}

namespace {

// The squared distance from a point to the nearest point of a box (0 inside it).
float BoxDistanceSquared(const BBox& box, V3 point) {
    auto along = [](float p, float low, float high) {
        return p < low ? low - p : p > high ? p - high : 0.0f;
    };
    const float dx = along(point.x, box.inf.x, box.sup.x);
    const float dy = along(point.y, box.inf.y, box.sup.y);
    const float dz = along(point.z, box.inf.z, box.sup.z);
    return dx * dx + dy * dy + dz * dz;
}

} // namespace

World* WorldRender(World* world) {
    Camera* camera = CameraGetCurrent();
    if (!world || !camera)
        return world;
    // The sectors in view, nearest first: what stands in front fills the depth buffer
    // before what it hides is drawn, so the hidden pixels fail the depth test unshaded.
    struct Seen {
        float distance;
        WorldSector* sector;
    };
    std::vector<Seen> seen;
    const V3 eye = camera->frame ? FrameGetLTM(camera->frame).pos : V3{};
    for (WorldSector* sector : world->sectors) {
        V3 centre = (sector->box.inf + sector->box.sup) * 0.5f;
        float radius = Length(sector->box.sup - centre);
        if (CameraFrustumTestSphere(camera, centre, radius) == kFrustumOutside)
            continue;
        seen.push_back({BoxDistanceSquared(sector->box, eye), sector});
    }
    std::stable_sort(seen.begin(), seen.end(),
                     [](const Seen& a, const Seen& b) { return a.distance < b.distance; });
    for (const Seen& each : seen)
        world->sectorRenderCallBack(each.sector);
    return world;
}

} // namespace kit::gfx
