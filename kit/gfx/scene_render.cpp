// Lighting and drawing of atomics and world sectors: vertices are lit on the CPU
// and handed to the device as clip-space vertices, one draw per material, with the
// material's texture, filter and addressing.
#include "kit/gfx/camera.h"
#include "kit/gfx/detail/device.h"
#include "kit/gfx/texture.h"
#include "kit/gfx/world.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace kit::gfx {
namespace detail {
const int32_t* CurrentStates();
}

namespace {

struct LightSet {
    float ambient[3] = {0, 0, 0};
    struct Directional {
        V3 towards; // from the surface to the light
        float colour[3];
    };
    std::vector<Directional> directionals;
};

LightSet GatherLights(const World* world, int flag) {
    LightSet set;
    if (!world)
        return set;
    for (const Light* light : world->lights) {
        if (!(light->flags & flag))
            continue;
        if (light->type == kLightAmbient) {
            set.ambient[0] += light->colour.r;
            set.ambient[1] += light->colour.g;
            set.ambient[2] += light->colour.b;
        } else if (light->type == kLightDirectional) {
            set.directionals.push_back(
                {LightGetDirection(light) * -1.0f, {light->colour.r, light->colour.g, light->colour.b}});
        }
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
    for (const auto& d : lights.directionals) {
        float lambert = std::max(0.0f, Dot(*normal, d.towards));
        for (int k = 0; k < 3; ++k)
            v.diffuse[k] += d.colour[k] * lambert;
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
};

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
        for (const Triangle& t : mesh.triangles) {
            if (t.material == m)
                indices.insert(indices.end(), {t.vertex[0], t.vertex[1], t.vertex[2]});
        }
        if (indices.empty())
            continue;
        float mc[4] = {1, 1, 1, 1};
        if (modulate) {
            mc[0] = material->colour.r / 255.0f, mc[1] = material->colour.g / 255.0f;
            mc[2] = material->colour.b / 255.0f, mc[3] = material->colour.a / 255.0f;
        }
        for (size_t i = 0; i < count; ++i) {
            vertices[i] = base[i];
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
        states[kStateTextureRaster] = texture ? RasterHandle(texture->raster) : 0;
        if (texture) {
            states[kStateTextureFilter] = texture->filter;
            states[kStateTextureAddressU] = texture->addressU;
            states[kStateTextureAddressV] = texture->addressV;
            call.anisotropy = texture->anisotropy;
        }
        states[kStateVertexAlpha] = material->colour.a != 255 || vertexAlpha ? 1 : 0;
        Metrics& metrics = detail::MutableMetrics();
        metrics.vertices += int(count);
        metrics.triangles += int(indices.size() / 3);
        metrics.processedTriangles += int(indices.size() / 3);
        device->Draw(camera, call, states.data());
    }
}

const std::vector<V3> kNoVectors;
const std::vector<Rgba> kNoColours;

} // namespace

Atomic* AtomicDefaultRenderCallBack(Atomic* atomic) {
    Camera* camera = CameraGetCurrent();
    if (!atomic || !atomic->geometry || !camera)
        return atomic;
    Sphere sphere = AtomicGetWorldBoundingSphere(atomic);
    if (CameraFrustumTestSphere(camera, sphere.centre, sphere.radius) == kFrustumOutside)
        return atomic;
    const Geometry* g = atomic->geometry;
    LightSet lights = GatherLights(CameraGetWorld(camera), kLightAtomics);
    Matrix ltm = atomic->frame ? FrameGetLTM(atomic->frame) : Identity();
    MeshSource mesh{g->positions, g->normals,   g->prelit, g->uvs.empty() ? nullptr : g->uvs[0].data(),
                    g->triangles, g->materials, g->flags,  &ltm,
                    lights,       nullptr};
    DrawMeshes(mesh);
    return atomic;
}

WorldSector* WorldSectorDefaultRenderCallBack(WorldSector* sector) {
    if (!sector || !sector->world)
        return sector;
    const World* world = sector->world;
    LightSet lights = GatherLights(world, kLightWorld);
    MeshSource mesh{sector->positions,
                    sector->normals,
                    sector->prelit,
                    sector->uvs.empty() ? nullptr : sector->uvs.data(),
                    sector->triangles,
                    world->materials,
                    world->flags,
                    nullptr,
                    lights,
                    world->passPredicate};
    DrawMeshes(mesh);
    return sector;
}

World* WorldRender(World* world) {
    Camera* camera = CameraGetCurrent();
    if (!world || !camera)
        return world;
    for (WorldSector* sector : world->sectors) {
        V3 centre = (sector->box.inf + sector->box.sup) * 0.5f;
        float radius = Length(sector->box.sup - centre);
        if (CameraFrustumTestSphere(camera, centre, radius) == kFrustumOutside)
            continue;
        world->sectorRenderCallBack(sector);
    }
    return world;
}

} // namespace kit::gfx
