// The road traffic's content. Level 1's two routes, entries of its archive: the lap
// "<CLP>\objects\traffic_lap.spl" (closed, round the whole lap from the start line in
// the right-hand lane) and "traffic_hill.spl" (open, from the tunnel's approach over
// the crest to the hairpin's approach in the left-hand lane, which the oncoming line
// drives backwards). The vehicles, entries of "<PP>\traffic\traffic.dat": per kind
// (car, pickup, van, bus) its model "<CP>\traffic\objects\<kind>.dff" (boxes of paint
// and glass, each wheel an atomic on its own leaf frame below the root), its shadow
// "<kind>_shadow.dff" (a soft dark quad on the ground), its box hull
// "<CP>\traffic\physics\<kind>.xml" and its paint "<PP>\traffic\<TP>\<kind>.tga" with
// the colour variants "_v2" to "_v4".
// Models face +z with +y up, their origin on the ground under their middle; metres.
#include "kit/gfx/clump.h"
#include "kit/gfx/frame.h"
#include "kit/gfx/geometry.h"
#include "kit/gfx/spline.h"
#include "kit/gfx/texture.h"
#include "tools/content/Content.h"
#include "tools/content/Meshes.h"
#include "tools/content/TrackLayout.h"
#include "tools/packer/packer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace content {

namespace {

namespace gfx = kit::gfx;

// [SECTION] Routes

// A route's path: lap metres `from` to `to` at a lateral place on the road (0 the left
// edge, 1 the right), a point every 5 m.
struct RoutePath {
    const char* file; // under "<CLP>\objects\"
    float from, to;   // lap metres; the lap route's `to` is the lap's length
    float lateral;
    bool closed;
};

constexpr float kRoutePointSpacing = 5.0f;
constexpr float kWholeLap = -1.0f;
const RoutePath kRoutePaths[] = {
    {"traffic_lap.spl", 0.0f, kWholeLap, 0.75f, true},
    {"traffic_hill.spl", 540.0f, 1130.0f, 0.25f, false},
};

// Metres left of the centre line of a lateral place.
float LeftOffset(float lateral) { return kTrackHalfWidth * (1.0f - 2.0f * lateral); }

std::vector<gfx::V3> RoutePoints(const TrackLayout& layout, const RoutePath& path) {
    std::vector<gfx::V3> points;
    const float offset = LeftOffset(path.lateral);
    const auto add = [&](float s) {
        const Vector3 p = layout.CentreAt(s) + layout.LeftAt(s) * offset;
        points.push_back({p.x, p.y, p.z});
    };
    if (path.closed) {
        // Round to the point before the start line, which closes the loop.
        for (float s = path.from; s < layout.length - 0.5f * kRoutePointSpacing; s += kRoutePointSpacing)
            add(s);
    } else {
        for (float s = path.from; s <= path.to + 1e-3f; s += kRoutePointSpacing)
            add(s);
    }
    return points;
}

std::vector<uint8_t> SplineBytes(const std::vector<gfx::V3>& points, bool closed) {
    gfx::Spline* spline = gfx::SplineCreate(int(points.size()), closed ? gfx::kSplineClosed : gfx::kSplineOpen,
                                            points.data());
    std::vector<uint8_t> bytes;
    gfx::SplineWrite(spline, bytes);
    gfx::SplineDestroy(spline);
    return bytes;
}

// [SECTION] Vehicles

enum Look { kPaint, kGlass, kTyre, kLookCount };
constexpr gfx::Rgba kGlassColour{38, 46, 58, 255};
constexpr gfx::Rgba kTyreColour{26, 26, 28, 255};
constexpr gfx::Rgba kWhite{255, 255, 255, 255};

// A box of the model: centre and half sizes, and its look.
struct Part {
    gfx::V3 centre, half;
    Look look;
};

struct Wheel {
    gfx::V3 centre;
};

struct VehicleModel {
    const char* name;
    float halfWidth, halfLength, height; // the hull's box
    std::vector<Part> parts;
    float wheelRadius;
    std::vector<Wheel> wheels;
    // The paint and its variants "_v2" ... "_v4".
    gfx::Rgba paint[4];
};

constexpr float kWheelHalfWidth = 0.12f;
constexpr int kWheelSides = 12;
// The hull keeps this far above the road: the key-framed body never scrapes it.
constexpr float kHullBottom = 0.25f;
constexpr int kVariantTextures = 4;
constexpr int kPaintSize = 32;
constexpr int kShadowSize = 32;
constexpr const char* kShadowTexture = "traffic_shadow";
// The shadow reaches this far beyond the body all round.
constexpr float kShadowMargin = 0.4f;

// Four wheels at the axles `front` and `rear` (z), `track` apart from the middle.
std::vector<Wheel> FourWheels(float track, float front, float rear, float radius) {
    return {{{track, radius, front}}, {{-track, radius, front}}, {{track, radius, rear}}, {{-track, radius, rear}}};
}

const std::vector<VehicleModel>& VehicleModels() {
    static const std::vector<VehicleModel> models = {
        {"car",
         0.9f, 2.2f, 1.45f,
         {{{0, 0.62f, 0}, {0.9f, 0.32f, 2.2f}, kPaint},
          {{0, 1.2f, -0.2f}, {0.8f, 0.26f, 1.1f}, kGlass},
          {{0, 1.45f, -0.2f}, {0.78f, 0.02f, 1.0f}, kPaint}},
         0.32f,
         FourWheels(0.8f, 1.35f, -1.35f, 0.32f),
         {{60, 140, 70, 255}, {170, 40, 40, 255}, {50, 80, 170, 255}, {172, 174, 180, 255}}},
        {"pickup",
         0.95f, 2.5f, 1.8f,
         {{{0, 0.72f, 0}, {0.95f, 0.37f, 2.5f}, kPaint},
          {{0, 1.42f, 0.85f}, {0.88f, 0.33f, 0.75f}, kGlass},
          {{0, 1.77f, 0.85f}, {0.86f, 0.03f, 0.7f}, kPaint},
          {{0, 1.25f, -1.45f}, {0.95f, 0.16f, 1.05f}, kPaint}},
         0.38f,
         FourWheels(0.84f, 1.6f, -1.6f, 0.38f),
         {{190, 110, 40, 255}, {225, 225, 220, 255}, {40, 90, 60, 255}, {40, 50, 100, 255}}},
        {"van",
         1.0f, 2.6f, 2.4f,
         {{{0, 1.37f, -0.35f}, {1.0f, 1.02f, 2.25f}, kPaint},
          {{0, 0.82f, 2.25f}, {1.0f, 0.47f, 0.35f}, kPaint},
          {{0, 1.75f, 2.05f}, {0.92f, 0.42f, 0.4f}, kGlass}},
         0.38f,
         FourWheels(0.88f, 1.75f, -1.75f, 0.38f),
         {{222, 222, 216, 255}, {220, 190, 40, 255}, {120, 124, 130, 255}, {180, 50, 40, 255}}},
        {"bus",
         1.25f, 6.0f, 3.2f,
         {{{0, 1.82f, 0}, {1.25f, 1.38f, 6.0f}, kPaint},
          {{0, 2.35f, 0.1f}, {1.27f, 0.45f, 5.8f}, kGlass}},
         0.5f,
         FourWheels(1.05f, 4.2f, -3.6f, 0.5f),
         {{215, 170, 40, 255}, {200, 60, 50, 255}, {60, 120, 190, 255}, {90, 160, 90, 255}}},
    };
    return models;
}

// A mesh of several looks: boxes and cylinders, normals and UVs (each face once over
// its texture).
class VehicleMesh {
public:
    void Box(const Part& part) {
        const gfx::V3 c = part.centre, h = part.half;
        for (int axis = 0; axis < 3; ++axis) {
            for (const float side : {-1.0f, 1.0f}) {
                gfx::V3 n{0, 0, 0};
                (axis == 0 ? n.x : axis == 1 ? n.y : n.z) = side;
                // Two axes across the face.
                const gfx::V3 u = axis == 0 ? gfx::V3{0, 0, h.z} : gfx::V3{h.x, 0, 0};
                const gfx::V3 v = axis == 1 ? gfx::V3{0, 0, h.z} : gfx::V3{0, h.y, 0};
                const gfx::V3 middle = c + gfx::V3{n.x * h.x, n.y * h.y, n.z * h.z};
                const uint16_t a = Vertex(middle - u + v, n, {0, 0});
                const uint16_t b = Vertex(middle + u + v, n, {1, 0});
                const uint16_t d = Vertex(middle + u - v, n, {1, 1});
                const uint16_t e = Vertex(middle - u - v, n, {0, 1});
                Triangle(a, b, d, part.look);
                Triangle(a, d, e, part.look);
            }
        }
    }
    // A wheel round the x axis through the origin (its frame carries it to its place).
    void WheelAt(float radius) {
        for (int i = 0; i < kWheelSides; ++i) {
            const float a0 = 2.0f * float(M_PI) * float(i) / kWheelSides;
            const float a1 = 2.0f * float(M_PI) * float(i + 1) / kWheelSides;
            const gfx::V3 e0{0, std::cos(a0), std::sin(a0)}, e1{0, std::cos(a1), std::sin(a1)};
            const gfx::V3 out{kWheelHalfWidth, 0, 0};
            const uint16_t p = Vertex(e0 * radius + out, e0, {0, 0});
            const uint16_t q = Vertex(e1 * radius + out, e1, {1, 0});
            const uint16_t r = Vertex(e1 * radius - out, e1, {1, 1});
            const uint16_t s = Vertex(e0 * radius - out, e0, {0, 1});
            Triangle(p, q, r, kTyre);
            Triangle(p, r, s, kTyre);
            for (const float side : {-1.0f, 1.0f}) {
                const gfx::V3 n{side, 0, 0};
                Triangle(Vertex(out * side, n, {0.5f, 0.5f}), Vertex(e0 * radius + out * side, n, {0, 0}),
                         Vertex(e1 * radius + out * side, n, {1, 0}), kTyre);
            }
        }
    }

    // One atomic of the looks: the paint textured with `paint`, glass and tyres plain.
    gfx::Atomic* Atomic(gfx::Frame* frame, const char* paint) const {
        gfx::Geometry* g =
            gfx::GeometryCreate(int(positions.size()), int(triangles.size()),
                                gfx::kGeometryPositions | gfx::kGeometryNormals | gfx::kGeometryTextured |
                                    gfx::kGeometryLight | gfx::kGeometryModulateMaterialColour);
        g->positions = positions;
        g->normals = normals;
        g->uvs[0] = uvs;
        g->triangles = triangles;
        gfx::GeometryCalculateBoundingSphere(g);
        for (int look = 0; look < kLookCount; ++look) {
            gfx::Material* material = gfx::MaterialCreate();
            material->colour = look == kGlass ? kGlassColour : look == kTyre ? kTyreColour : kWhite;
            if (look == kPaint) {
                gfx::Texture* named = NamedTexture(paint);
                gfx::MaterialSetTexture(material, named);
                gfx::TextureDestroy(named);
            }
            gfx::GeometryAddMaterial(g, material);
            gfx::MaterialDestroy(material);
        }
        gfx::Atomic* atomic = gfx::AtomicCreate();
        gfx::AtomicSetGeometry(atomic, g);
        gfx::GeometryDestroy(g);
        atomic->frame = frame;
        return atomic;
    }

private:
    uint16_t Vertex(gfx::V3 p, gfx::V3 n, gfx::TexCoords uv) {
        positions.push_back(p);
        normals.push_back(n);
        uvs.push_back(uv);
        return uint16_t(positions.size() - 1);
    }
    // Front faces are clockwise seen from the front: (b - a) x (c - a) points away from
    // the normal.
    void Triangle(uint16_t a, uint16_t b, uint16_t c, int look) {
        const gfx::V3 n = gfx::Cross(positions[b] - positions[a], positions[c] - positions[a]);
        if (gfx::Dot(n, normals[a]) > 0)
            std::swap(b, c);
        triangles.push_back({{a, b, c}, uint16_t(look)});
    }

    std::vector<gfx::V3> positions, normals;
    std::vector<gfx::TexCoords> uvs;
    std::vector<gfx::Triangle> triangles;
};

// The body on the root frame, then each wheel on a leaf frame of its own.
gfx::Clump* MakeVehicle(const VehicleModel& model) {
    gfx::Clump* clump = gfx::ClumpCreate();
    clump->frame = gfx::FrameCreate();
    gfx::FrameSetName(clump->frame, model.name);
    VehicleMesh body;
    for (const Part& part : model.parts)
        body.Box(part);
    gfx::ClumpAddAtomic(clump, body.Atomic(clump->frame, model.name));
    int index = 0;
    for (const Wheel& wheel : model.wheels) {
        gfx::Frame* frame = gfx::FrameCreate();
        gfx::FrameSetName(frame, ("wheel" + std::to_string(++index)).c_str());
        gfx::FrameTranslate(frame, wheel.centre, gfx::kCombineReplace);
        gfx::FrameAddChild(clump->frame, frame);
        VehicleMesh tyre;
        tyre.WheelAt(model.wheelRadius);
        gfx::ClumpAddAtomic(clump, tyre.Atomic(frame, model.name));
    }
    return clump;
}

// The shadow: one quad facing up at the origin's height, the body's footprint and a
// margin, textured with the soft dark blob.
gfx::Clump* MakeShadow(const VehicleModel& model) {
    const float hx = model.halfWidth + kShadowMargin, hz = model.halfLength + kShadowMargin;
    gfx::Geometry* g = gfx::GeometryCreate(4, 2, gfx::kGeometryPositions | gfx::kGeometryTextured);
    g->positions = {{-hx, 0, hz}, {hx, 0, hz}, {hx, 0, -hz}, {-hx, 0, -hz}};
    g->uvs[0] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    // Clockwise seen from above.
    g->triangles = {{{0, 1, 2}, 0}, {{0, 2, 3}, 0}};
    if (gfx::Dot(gfx::Cross(g->positions[1] - g->positions[0], g->positions[2] - g->positions[0]),
                 gfx::V3{0, 1, 0}) > 0)
        g->triangles = {{{0, 2, 1}, 0}, {{0, 3, 2}, 0}};
    gfx::GeometryCalculateBoundingSphere(g);
    gfx::Material* material = gfx::MaterialCreate();
    gfx::Texture* named = NamedTexture(kShadowTexture);
    gfx::MaterialSetTexture(material, named);
    gfx::TextureDestroy(named);
    gfx::GeometryAddMaterial(g, material);
    gfx::MaterialDestroy(material);
    gfx::Clump* clump = gfx::ClumpCreate();
    clump->frame = gfx::FrameCreate();
    gfx::FrameSetName(clump->frame, (std::string(model.name) + "_shadow").c_str());
    gfx::Atomic* atomic = gfx::AtomicCreate();
    gfx::AtomicSetGeometry(atomic, g);
    gfx::GeometryDestroy(g);
    atomic->frame = clump->frame;
    gfx::ClumpAddAtomic(clump, atomic);
    return clump;
}

// A repeatable speckle, the same for a texel every time.
int Speckle(int x, int y, int seed) {
    uint32_t h = uint32_t(x) * 374761393u + uint32_t(y) * 668265263u + uint32_t(seed) * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return int((h >> 16) % 9u) - 4;
}

// Paint with a darker trim line across the lower third.
std::vector<uint8_t> PaintTexels(const gfx::Rgba& colour, int seed) {
    std::vector<uint8_t> rgba(size_t(kPaintSize * kPaintSize) * 4, 255);
    for (int y = 0; y < kPaintSize; ++y)
        for (int x = 0; x < kPaintSize; ++x) {
            const bool trim = y >= kPaintSize * 2 / 3 && y < kPaintSize * 2 / 3 + 3;
            const int shade = Speckle(x, y, seed) - (trim ? 60 : 0);
            uint8_t* t = &rgba[size_t(y * kPaintSize + x) * 4];
            t[0] = uint8_t(std::clamp(colour.r + shade, 0, 255));
            t[1] = uint8_t(std::clamp(colour.g + shade, 0, 255));
            t[2] = uint8_t(std::clamp(colour.b + shade, 0, 255));
        }
    return rgba;
}

// Black, opaque in the middle and fading out to the edges.
std::vector<uint8_t> ShadowTexels() {
    constexpr float kCore = 150.0f;
    std::vector<uint8_t> rgba(size_t(kShadowSize * kShadowSize) * 4, 0);
    for (int y = 0; y < kShadowSize; ++y)
        for (int x = 0; x < kShadowSize; ++x) {
            const float half = 0.5f * float(kShadowSize);
            const float fx = std::fabs((float(x) + 0.5f - half) / half);
            const float fy = std::fabs((float(y) + 0.5f - half) / half);
            const float edge = std::clamp((1.0f - std::max(fx, fy)) / 0.35f, 0.0f, 1.0f);
            rgba[size_t(y * kShadowSize + x) * 4 + 3] = uint8_t(std::lround(kCore * edge * edge));
        }
    return rgba;
}

std::string Number(float value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.3f", static_cast<double>(value));
    return text;
}

// The hull: the body's box in the model's axes, clear of the road.
std::string HullXml(const VehicleModel& model) {
    std::string points;
    for (const float y : {kHullBottom, model.height})
        for (const float z : {-model.halfLength, model.halfLength})
            for (const float x : {-model.halfWidth, model.halfWidth}) {
                if (!points.empty())
                    points += "  ";
                points += Number(x) + " " + Number(y) + " " + Number(z);
            }
    return "<physics version=\"1\">\n  <shape type=\"hull\" points=\"" + points + "\"/>\n</physics>\n";
}

bool AddClump(gfx::Clump* clump, const std::string& name, std::vector<packer::Entry>& entries) {
    packer::Entry entry{name, {}};
    const bool ok = clump && gfx::ClumpWrite(clump, entry.bytes);
    gfx::ClumpDestroy(clump);
    if (!ok)
        std::fprintf(stderr, "vostek-content: cannot write %s\n", name.c_str());
    entries.push_back(std::move(entry));
    return ok;
}

} // namespace

bool TrafficRouteEntries(std::vector<packer::Entry>& entries) {
    const TrackLayout& layout = Level1Layout();
    const std::string folder = std::string(kCommonFolder) + "/" + LevelFolderName(1);
    for (const RoutePath& path : kRoutePaths) {
        entries.push_back({packer::EntryName(folder, std::string("objects/") + path.file),
                           SplineBytes(RoutePoints(layout, path), path.closed)});
    }
    return true;
}

bool TrafficEntries(std::vector<packer::Entry>& entries) {
    const std::string common = std::string(kCommonFolder) + "/traffic";
    const std::string textures = std::string(kProjectFolder) + "/traffic/" + kTextureSetFolder;
    bool ok = true;
    int seed = 0;
    for (const VehicleModel& model : VehicleModels()) {
        const std::string name = model.name;
        ok = AddClump(MakeVehicle(model), packer::EntryName(common, "objects/" + name + ".dff"), entries) && ok;
        ok = AddClump(MakeShadow(model), packer::EntryName(common, "objects/" + name + "_shadow.dff"), entries) &&
             ok;
        const std::string hull = HullXml(model);
        entries.push_back(
            {packer::EntryName(common, "physics/" + name + ".xml"), std::vector<uint8_t>(hull.begin(), hull.end())});
        for (int variant = 0; variant < kVariantTextures; ++variant) {
            const std::string file = variant == 0 ? name : name + "_v" + std::to_string(variant + 1);
            entries.push_back({packer::EntryName(textures, file + ".tga"),
                               EncodeTga(kPaintSize, kPaintSize, 24, PaintTexels(model.paint[variant], ++seed))});
        }
    }
    entries.push_back({packer::EntryName(textures, std::string(kShadowTexture) + ".tga"),
                       EncodeTga(kShadowSize, kShadowSize, 32, ShadowTexels())});
    return ok;
}

} // namespace content
