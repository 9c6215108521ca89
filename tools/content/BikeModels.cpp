// The procedural bikes: per model four detail levels "bikeA.dff" (most detailed) to
// "bikeD.dff", forward +z, and the shared shadow model "bi0shad.dff". Frame A is the
// clump's root (the chassis body) and B, C ... are its children in order: the wheels,
// the front suspension and the rear swing arm sit at the letters the bike's wheel
// animation uses, small parts (tank, seat, panels, exhaust) take the other letters.
// Wheels have radius 0.4 and sit at the vehicle's default hard points. The body carries
// the head lamp (two on the Veloka and the Kestov) and the tail lamp.
#include "tools/content/BikeModels.h"

#include "kit/gfx/texture.h"

#include <cmath>
#include <string>

namespace content {
namespace {

namespace gfx = kit::gfx;

constexpr int kModels = 6;
constexpr int kFrameCounts[kModels] = {16, 8, 7, 6, 7, 6};
// Letters of the front wheel, rear wheel, front suspension and rear swing arm.
constexpr char kWheelLetters[kModels][4] = {{'P', 'O', 'N', 'L'}, {'H', 'G', 'F', 'E'}, {'G', 'F', 'E', 'D'},
                                            {'F', 'E', 'D', 'C'}, {'G', 'F', 'E', 'D'}, {'F', 'E', 'D', 'C'}};
constexpr int kWheelSegments[4] = {16, 12, 8, 6};
constexpr float kWheelRadius = 0.4f;
constexpr float kWheelWidth = 0.16f;
// The vehicle's default hard points (forward +x) in model axes (forward +z).
constexpr gfx::V3 kFrontWheel{0.0f, -0.05f, 0.7f};
constexpr gfx::V3 kRearWheel{0.0f, -0.05f, -0.7f};

struct Mesh {
    std::vector<gfx::V3> positions, normals;
    std::vector<gfx::TexCoords> uvs;
    std::vector<gfx::Triangle> triangles;

    uint16_t Vertex(gfx::V3 p, gfx::V3 n, gfx::TexCoords uv) {
        positions.push_back(p);
        normals.push_back(n);
        uvs.push_back(uv);
        return uint16_t(positions.size() - 1);
    }
    void Triangle(uint16_t a, uint16_t b, uint16_t c) {
        gfx::V3 n = gfx::Cross(positions[b] - positions[a], positions[c] - positions[a]);
        if (gfx::Dot(n, normals[a]) > 0)
            std::swap(b, c);
        triangles.push_back({{a, b, c}, 0});
    }
    // A box of half sizes h around c.
    void Box(gfx::V3 c, gfx::V3 h) {
        const gfx::V3 axes[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
        const float half[3] = {h.x, h.y, h.z};
        for (int axis = 0; axis < 3; ++axis) {
            for (float sign : {1.0f, -1.0f}) {
                const int ia = (axis + 1) % 3, ib = (axis + 2) % 3;
                gfx::V3 n = axes[axis] * sign, a = axes[ia] * half[ia], b = axes[ib] * half[ib];
                gfx::V3 f = c + n * half[axis];
                uint16_t v0 = Vertex(f - a - b, n, {0, 0}), v1 = Vertex(f + a - b, n, {1, 0});
                uint16_t v2 = Vertex(f + a + b, n, {1, 1}), v3 = Vertex(f - a + b, n, {0, 1});
                Triangle(v0, v1, v2);
                Triangle(v0, v2, v3);
            }
        }
    }
    // A wheel round the x axis through the origin.
    void Wheel(int segments) {
        const float step = 2.0f * float(M_PI) / float(segments), w = kWheelWidth * 0.5f;
        for (int i = 0; i < segments; ++i) {
            const float a0 = step * float(i), a1 = step * float(i + 1);
            gfx::V3 d0{0, std::cos(a0), std::sin(a0)}, d1{0, std::cos(a1), std::sin(a1)};
            uint16_t v0 = Vertex(d0 * kWheelRadius + gfx::V3{-w, 0, 0}, d0, {0, 0});
            uint16_t v1 = Vertex(d1 * kWheelRadius + gfx::V3{-w, 0, 0}, d1, {1, 0});
            uint16_t v2 = Vertex(d1 * kWheelRadius + gfx::V3{w, 0, 0}, d1, {1, 1});
            uint16_t v3 = Vertex(d0 * kWheelRadius + gfx::V3{w, 0, 0}, d0, {0, 1});
            Triangle(v0, v1, v2);
            Triangle(v0, v2, v3);
            for (float x : {-w, w}) {
                gfx::V3 n{x > 0 ? 1.0f : -1.0f, 0, 0};
                uint16_t c = Vertex({x, 0, 0}, n, {0.5f, 0.5f});
                uint16_t e0 = Vertex(d0 * kWheelRadius + gfx::V3{x, 0, 0}, n, {0, 0});
                uint16_t e1 = Vertex(d1 * kWheelRadius + gfx::V3{x, 0, 0}, n, {1, 0});
                Triangle(c, e0, e1);
            }
        }
    }
    gfx::Geometry* Build(const char* texture, int effect) const {
        const int format = gfx::kGeometryPositions | gfx::kGeometryNormals | gfx::kGeometryTextured |
                           gfx::kGeometryLight | gfx::kGeometryModulateMaterialColour;
        gfx::Geometry* g = gfx::GeometryCreate(int(positions.size()), int(triangles.size()), format);
        g->positions = positions;
        g->normals = normals;
        g->uvs[0] = uvs;
        g->triangles = triangles;
        gfx::GeometryCalculateBoundingSphere(g);
        gfx::Material* material = gfx::MaterialCreate();
        material->effectType = effect;
        gfx::Texture* named = gfx::TextureCreate(gfx::RasterCreate(1, 1, 32, gfx::kRasterTexture));
        gfx::TextureSetName(named, texture);
        gfx::MaterialSetTexture(material, named);
        gfx::TextureDestroy(named);
        gfx::GeometryAddMaterial(g, material);
        gfx::MaterialDestroy(material);
        return g;
    }
};

void AddAtomic(gfx::Clump* clump, gfx::Frame* frame, gfx::Geometry* geometry) {
    gfx::Atomic* atomic = gfx::AtomicCreate();
    gfx::AtomicSetGeometry(atomic, geometry);
    gfx::GeometryDestroy(geometry);
    atomic->frame = frame;
    gfx::ClumpAddAtomic(clump, atomic);
}

// The small part of frame index i: spread along the body, alternating sides.
void SmallPart(Mesh& mesh, int i, int model) {
    const float along = 0.45f - 0.12f * float(i % 8);
    const float side = (i % 2 ? 1.0f : -1.0f) * (0.12f + 0.01f * float(model));
    const float height = 0.35f + 0.08f * float((i / 2) % 3);
    mesh.Box({side, height, along}, {0.04f, 0.06f, 0.1f});
}

float BodyScale(int model) { return 1.0f + 0.03f * float(model); }

constexpr float kLampHeight = 0.5f;
constexpr gfx::V3 kLampHalf{0.05f, 0.04f, 0.02f};
constexpr float kTwinLampSide = 0.07f;

} // namespace

int BikeFrameCount(int model) { return kFrameCounts[model]; }

BikeLamps BikeLampsOf(int model) {
    const float scale = BodyScale(model);
    const float front = 0.05f + 0.55f * scale + 2.0f * kLampHalf.z;
    const float back = 0.05f - 0.55f * scale - 2.0f * kLampHalf.z;
    BikeLamps lamps;
    lamps.heads = model <= 1 ? 2 : 1;
    if (lamps.heads == 2) {
        lamps.head[0] = {kTwinLampSide, kLampHeight, front};
        lamps.head[1] = {-kTwinLampSide, kLampHeight, front};
    } else {
        lamps.head[0] = {0.0f, kLampHeight, front};
    }
    lamps.tail = {0.0f, kLampHeight, back};
    return lamps;
}

gfx::Clump* MakeBikeClump(int model, int level) {
    const float scale = BodyScale(model);
    gfx::Clump* clump = gfx::ClumpCreate();
    gfx::Frame* root = gfx::FrameCreate();
    gfx::FrameSetName(root, "A");
    clump->frame = root;
    Mesh body;
    body.Box({0, 0.35f, 0.05f}, {0.17f * scale, 0.22f, 0.55f * scale});
    body.Box({0, 0.62f, -0.25f}, {0.14f, 0.05f, 0.25f}); // seat
    AddAtomic(clump, root, body.Build("bike", gfx::kEffectEnvMap));
    // The lamps: boxes whose outer faces hold the lamp points.
    const BikeLamps lamps = BikeLampsOf(model);
    Mesh lampMesh;
    for (int i = 0; i < lamps.heads; ++i)
        lampMesh.Box({lamps.head[i].x, lamps.head[i].y, lamps.head[i].z - kLampHalf.z}, kLampHalf);
    lampMesh.Box({lamps.tail.x, lamps.tail.y, lamps.tail.z + kLampHalf.z}, kLampHalf);
    AddAtomic(clump, root, lampMesh.Build("bikedetail", gfx::kEffectNone));
    const char* letters = kWheelLetters[model];
    for (int i = 1; i < kFrameCounts[model]; ++i) {
        const char letter = char('A' + i);
        gfx::Frame* frame = gfx::FrameCreate();
        gfx::FrameSetName(frame, std::string(1, letter));
        Mesh mesh;
        const char* texture = "bike";
        if (letter == letters[0] || letter == letters[1]) {
            frame->modelling.pos = letter == letters[0] ? kFrontWheel : kRearWheel;
            mesh.Wheel(kWheelSegments[level]);
            texture = "bikedetail";
        } else if (letter == letters[2]) {
            // The fork, from the front wheel up to the steering head.
            frame->modelling.pos = kFrontWheel;
            mesh.Box({0, 0.3f, -0.08f}, {0.1f, 0.3f, 0.03f});
            texture = "bikedetail";
        } else if (letter == letters[3]) {
            // The swing arm, from the rear wheel to the frame.
            frame->modelling.pos = kRearWheel;
            mesh.Box({0, 0.05f, 0.3f}, {0.09f, 0.03f, 0.3f});
            texture = "bikedetail";
        } else {
            SmallPart(mesh, i, model);
        }
        gfx::FrameAddChild(root, frame);
        AddAtomic(clump, frame, mesh.Build(texture, gfx::kEffectNone));
    }
    return clump;
}

gfx::Clump* MakeBikeShadowClump() {
    gfx::Clump* clump = gfx::ClumpCreate();
    clump->frame = gfx::FrameCreate();
    gfx::FrameSetName(clump->frame, "A");
    Mesh mesh;
    mesh.Box({0, 0.35f, 0}, {0.18f, 0.3f, 1.05f});
    AddAtomic(clump, clump->frame, mesh.Build("bikedetail", gfx::kEffectNone));
    return clump;
}

} // namespace content
