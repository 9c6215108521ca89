// The road traffic's content. Level 1's two routes, entries of its archive: the lap
// "<CLP>\objects\traffic_lap.spl" (closed, round the whole lap from the start line in
// the right-hand lane) and "traffic_hill.spl" (open, from the tunnel's approach over
// the crest to the hairpin's approach in the left-hand lane, which the oncoming line
// drives backwards). The vehicles, entries of "<PP>\traffic\traffic.dat": per kind
// (car, pickup, van, lorry, bus) its model "<CP>\traffic\objects\<kind>.dff" (boxes of
// paint and glass, head and tail lamps where level 1's traffic settings put the light
// sprites, each wheel an atomic on its own leaf frame below the root), its shadow
// "<kind>_shadow.dff" (a soft dark quad on the ground), its box hull
// "<CP>\traffic\physics\<kind>.xml" and its paint "<PP>\traffic\<TP>\<kind>.tga" with
// the colour variants "_v2" to "_v4". The articulated lorry is a tractor and a trailer:
// below the root its first frame is a tractor wheel, its second the trailer (on the
// kingpin, its wheels below it), and so in its shadow; the tractor's hull is
// "lorry1.xml", the trailer's "lorry2.xml" (in the trailer frame's axes).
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

enum Look { kPaint, kGlass, kTyre, kHeadLamp, kTailLamp, kLookCount };
constexpr gfx::Rgba kGlassColour{38, 46, 58, 255};
constexpr gfx::Rgba kTyreColour{26, 26, 28, 255};
constexpr gfx::Rgba kHeadLampColour{250, 246, 222, 255};
constexpr gfx::Rgba kTailLampColour{190, 24, 20, 255};
constexpr gfx::Rgba kWhite{255, 255, 255, 255};

// A box of the model: centre and half sizes, and its look.
struct Part {
    gfx::V3 centre, half;
    Look look;
};

struct Wheel {
    gfx::V3 centre;
};

// A lamp pair on a face of the body: one at `centre`, the other mirrored in x (the
// light sprites' places in level 1's traffic settings).
struct Lamps {
    gfx::V3 centre;
    Look look;
};

// A lorry's trailer: its frame's place on the tractor (the kingpin) and, in its
// frame's axes, its boxes, wheels and tail lamps.
struct Trailer {
    gfx::V3 pivot;
    std::vector<Part> parts;
    std::vector<Wheel> wheels;
    std::vector<Lamps> lamps;
};

struct VehicleModel {
    const char* name;
    std::vector<Part> parts;
    float wheelRadius;
    std::vector<Wheel> wheels;
    std::vector<Lamps> lamps;
    // The paint and its variants "_v2" ... "_v4".
    gfx::Rgba paint[4];
    std::vector<Trailer> trailer; // none, or the lorry's one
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
// A lamp's half sizes; it stands its half depth proud of its face.
constexpr gfx::V3 kHeadLampHalf{0.17f, 0.09f, 0.03f};
constexpr gfx::V3 kTailLampHalf{0.14f, 0.08f, 0.03f};

// Four wheels at the axles `front` and `rear` (z), `track` apart from the middle.
std::vector<Wheel> FourWheels(float track, float front, float rear, float radius) {
    return {{{track, radius, front}}, {{-track, radius, front}}, {{track, radius, rear}}, {{-track, radius, rear}}};
}

std::vector<Lamps> HeadAndTail(gfx::V3 head, gfx::V3 tail) { return {{head, kHeadLamp}, {tail, kTailLamp}}; }

const std::vector<VehicleModel>& VehicleModels() {
    static const std::vector<VehicleModel> models = {
        {"car",
         {{{0, 0.62f, 0}, {0.9f, 0.32f, 2.2f}, kPaint},
          {{0, 1.2f, -0.2f}, {0.8f, 0.26f, 1.1f}, kGlass},
          {{0, 1.45f, -0.2f}, {0.78f, 0.02f, 1.0f}, kPaint}},
         0.32f,
         FourWheels(0.8f, 1.35f, -1.35f, 0.32f),
         HeadAndTail({0.62f, 0.72f, 2.2f}, {0.66f, 0.78f, -2.2f}),
         {{60, 140, 70, 255}, {170, 40, 40, 255}, {50, 80, 170, 255}, {172, 174, 180, 255}},
         {}},
        {"pickup",
         {{{0, 0.72f, 0}, {0.95f, 0.37f, 2.5f}, kPaint},
          {{0, 1.42f, 0.85f}, {0.88f, 0.33f, 0.75f}, kGlass},
          {{0, 1.77f, 0.85f}, {0.86f, 0.03f, 0.7f}, kPaint},
          {{0, 1.25f, -1.45f}, {0.95f, 0.16f, 1.05f}, kPaint}},
         0.38f,
         FourWheels(0.84f, 1.6f, -1.6f, 0.38f),
         HeadAndTail({0.66f, 0.85f, 2.5f}, {0.74f, 0.92f, -2.5f}),
         {{190, 110, 40, 255}, {225, 225, 220, 255}, {40, 90, 60, 255}, {40, 50, 100, 255}},
         {}},
        {"van",
         {{{0, 1.37f, -0.35f}, {1.0f, 1.02f, 2.25f}, kPaint},
          {{0, 0.82f, 2.25f}, {1.0f, 0.47f, 0.35f}, kPaint},
          {{0, 1.75f, 2.05f}, {0.92f, 0.42f, 0.4f}, kGlass}},
         0.38f,
         FourWheels(0.88f, 1.75f, -1.75f, 0.38f),
         HeadAndTail({0.7f, 0.9f, 2.6f}, {0.8f, 1.0f, -2.6f}),
         {{222, 222, 216, 255}, {220, 190, 40, 255}, {120, 124, 130, 255}, {180, 50, 40, 255}},
         {}},
        // 13 m: the tractor's nose at +2.5, the trailer's tail 7.5 m behind its kingpin,
        // which stands 3 m behind the tractor's origin.
        {"lorry",
         {{{0, 0.8f, -0.6f}, {1.1f, 0.3f, 3.1f}, kPaint},
          {{0, 1.95f, 1.5f}, {1.25f, 1.15f, 1.0f}, kPaint},
          {{0, 2.5f, 1.55f}, {1.27f, 0.4f, 0.9f}, kGlass}},
         0.5f,
         FourWheels(1.0f, 1.5f, -2.6f, 0.5f),
         {{{0.9f, 1.1f, 2.5f}, kHeadLamp}},
         {{200, 205, 210, 255}, {60, 90, 150, 255}, {160, 40, 40, 255}, {70, 110, 70, 255}},
         {{{0, 0, -3.0f},
           {{{0, 2.2f, -2.75f}, {1.25f, 1.3f, 4.75f}, kPaint}},
           {{{1.0f, 0.5f, -6.2f}}, {{-1.0f, 0.5f, -6.2f}}},
           {{{1.0f, 1.2f, -7.5f}, kTailLamp}}}}},
        {"bus",
         {{{0, 1.82f, 0}, {1.25f, 1.38f, 6.0f}, kPaint},
          {{0, 2.35f, 0.1f}, {1.27f, 0.45f, 5.8f}, kGlass}},
         0.5f,
         FourWheels(1.05f, 4.2f, -3.6f, 0.5f),
         HeadAndTail({0.95f, 0.9f, 6.0f}, {1.0f, 1.0f, -6.0f}),
         {{215, 170, 40, 255}, {200, 60, 50, 255}, {60, 120, 190, 255}, {90, 160, 90, 255}},
         {}},
    };
    return models;
}

// The boxes' extent: low and high corners.
struct Extent {
    gfx::V3 low{1e9f, 1e9f, 1e9f}, high{-1e9f, -1e9f, -1e9f};
};
Extent ExtentOf(const std::vector<Part>& parts) {
    Extent e;
    for (const Part& part : parts) {
        const gfx::V3 a = part.centre - part.half, b = part.centre + part.half;
        e.low = {std::min(e.low.x, a.x), std::min(e.low.y, a.y), std::min(e.low.z, a.z)};
        e.high = {std::max(e.high.x, b.x), std::max(e.high.y, b.y), std::max(e.high.z, b.z)};
    }
    return e;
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
                const uint16_t a = mesh.Vertex(middle - u + v, n, {0, 0});
                const uint16_t b = mesh.Vertex(middle + u + v, n, {1, 0});
                const uint16_t d = mesh.Vertex(middle + u - v, n, {1, 1});
                const uint16_t e = mesh.Vertex(middle - u - v, n, {0, 1});
                mesh.Triangle(a, b, d, part.look);
                mesh.Triangle(a, d, e, part.look);
            }
        }
    }
    // The pair, each box standing proud of its face at the lamp's z (the nose's or the
    // tail's).
    void LampPair(const Lamps& lamps) {
        const gfx::V3 half = lamps.look == kHeadLamp ? kHeadLampHalf : kTailLampHalf;
        for (const float side : {1.0f, -1.0f})
            Box({{lamps.centre.x * side, lamps.centre.y, lamps.centre.z}, half, lamps.look});
    }
    // A wheel round the x axis through the origin (its frame carries it to its place).
    void WheelAt(float radius) {
        for (int i = 0; i < kWheelSides; ++i) {
            const float a0 = 2.0f * float(M_PI) * float(i) / kWheelSides;
            const float a1 = 2.0f * float(M_PI) * float(i + 1) / kWheelSides;
            const gfx::V3 e0{0, std::cos(a0), std::sin(a0)}, e1{0, std::cos(a1), std::sin(a1)};
            const gfx::V3 out{kWheelHalfWidth, 0, 0};
            const uint16_t p = mesh.Vertex(e0 * radius + out, e0, {0, 0});
            const uint16_t q = mesh.Vertex(e1 * radius + out, e1, {1, 0});
            const uint16_t r = mesh.Vertex(e1 * radius - out, e1, {1, 1});
            const uint16_t s = mesh.Vertex(e0 * radius - out, e0, {0, 1});
            mesh.Triangle(p, q, r, kTyre);
            mesh.Triangle(p, r, s, kTyre);
            for (const float side : {-1.0f, 1.0f}) {
                const gfx::V3 n{side, 0, 0};
                mesh.Triangle(mesh.Vertex(out * side, n, {0.5f, 0.5f}), mesh.Vertex(e0 * radius + out * side, n, {0, 0}),
                         mesh.Vertex(e1 * radius + out * side, n, {1, 0}), kTyre);
            }
        }
    }

    // One atomic of the looks: the paint textured with `paint`, glass and tyres plain.
    gfx::Atomic* Atomic(gfx::Frame* frame, const char* paint) const {
        gfx::Geometry* g = mesh.Build(kLitTexturedFormat);
        AddMaterials(g, Looks(paint));
        return AtomicOf(g, frame);
    }

private:
    // A material per look: the paint textured with `paint`, the others their colours.
    static std::vector<QuadMaterial> Looks(const char* paint) {
        std::vector<QuadMaterial> looks(kLookCount);
        looks[kPaint] = {paint, kWhite};
        looks[kGlass] = {nullptr, kGlassColour};
        looks[kTyre] = {nullptr, kTyreColour};
        looks[kHeadLamp] = {nullptr, kHeadLampColour};
        looks[kTailLamp] = {nullptr, kTailLampColour};
        return looks;
    }
    MeshBuilder mesh;
};

// Each wheel an atomic on a leaf frame of its own below `parent`.
void AddWheels(gfx::Clump* clump, gfx::Frame* parent, const std::vector<Wheel>& wheels, float radius,
               const char* paint, int& index) {
    for (const Wheel& wheel : wheels) {
        gfx::Frame* frame = gfx::FrameCreate();
        gfx::FrameSetName(frame, ("wheel" + std::to_string(++index)).c_str());
        gfx::FrameTranslate(frame, wheel.centre, gfx::kCombineReplace);
        gfx::FrameAddChild(parent, frame);
        VehicleMesh tyre;
        tyre.WheelAt(radius);
        gfx::ClumpAddAtomic(clump, tyre.Atomic(frame, paint));
    }
}

gfx::Frame* NewTrailerFrame(const Trailer& trailer) {
    gfx::Frame* frame = gfx::FrameCreate();
    gfx::FrameSetName(frame, "trailer");
    gfx::FrameTranslate(frame, trailer.pivot, gfx::kCombineReplace);
    return frame;
}

std::vector<Wheel> FirstWheel(const VehicleModel& model) { return {model.wheels.front()}; }
std::vector<Wheel> OtherWheels(const VehicleModel& model) { return {model.wheels.begin() + 1, model.wheels.end()}; }

// The body on the root frame, then each wheel on a leaf frame of its own; a trailer's
// frame comes second below the root (after the first wheel), its body on it and its
// wheels below it.
gfx::Clump* MakeVehicle(const VehicleModel& model) {
    gfx::Clump* clump = gfx::ClumpCreate();
    clump->frame = gfx::FrameCreate();
    gfx::FrameSetName(clump->frame, model.name);
    VehicleMesh body;
    for (const Part& part : model.parts)
        body.Box(part);
    for (const Lamps& lamps : model.lamps)
        body.LampPair(lamps);
    gfx::ClumpAddAtomic(clump, body.Atomic(clump->frame, model.name));
    int index = 0;
    AddWheels(clump, clump->frame, FirstWheel(model), model.wheelRadius, model.name, index);
    for (const Trailer& trailer : model.trailer) {
        gfx::Frame* frame = NewTrailerFrame(trailer);
        gfx::FrameAddChild(clump->frame, frame);
        VehicleMesh box;
        for (const Part& part : trailer.parts)
            box.Box(part);
        for (const Lamps& lamps : trailer.lamps)
            box.LampPair(lamps);
        gfx::ClumpAddAtomic(clump, box.Atomic(frame, model.name));
        AddWheels(clump, frame, trailer.wheels, model.wheelRadius, model.name, index);
    }
    AddWheels(clump, clump->frame, OtherWheels(model), model.wheelRadius, model.name, index);
    return clump;
}

// A shadow quad facing up at its frame's height under the boxes' footprint and a
// margin, textured with the soft dark blob.
gfx::Atomic* ShadowQuad(const std::vector<Part>& parts, gfx::Frame* frame) {
    const Extent e = ExtentOf(parts);
    const float x0 = e.low.x - kShadowMargin, x1 = e.high.x + kShadowMargin;
    const float z0 = e.low.z - kShadowMargin, z1 = e.high.z + kShadowMargin;
    gfx::Geometry* g = gfx::GeometryCreate(4, 2, gfx::kGeometryPositions | gfx::kGeometryTextured);
    g->positions = {{x0, 0, z1}, {x1, 0, z1}, {x1, 0, z0}, {x0, 0, z0}};
    g->uvs[0] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    // Clockwise seen from above.
    g->triangles = {{{0, 1, 2}, 0}, {{0, 2, 3}, 0}};
    if (gfx::Dot(gfx::Cross(g->positions[1] - g->positions[0], g->positions[2] - g->positions[0]),
                 gfx::V3{0, 1, 0}) > 0)
        g->triangles = {{{0, 2, 1}, 0}, {{0, 3, 2}, 0}};
    gfx::GeometryCalculateBoundingSphere(g);
    AddMaterials(g, {{kShadowTexture}});
    return AtomicOf(g, frame);
}

// Empty frames where the wheels stand.
void AddWheelFrames(gfx::Frame* parent, const std::vector<Wheel>& wheels) {
    for (const Wheel& wheel : wheels) {
        gfx::Frame* frame = gfx::FrameCreate();
        gfx::FrameTranslate(frame, wheel.centre, gfx::kCombineReplace);
        gfx::FrameAddChild(parent, frame);
    }
}

// The shadow: one quad under the body; a lorry's frames as its model has them (the
// wheels' frames empty), the trailer's quad on the trailer's frame.
gfx::Clump* MakeShadow(const VehicleModel& model) {
    gfx::Clump* clump = gfx::ClumpCreate();
    clump->frame = gfx::FrameCreate();
    gfx::FrameSetName(clump->frame, (std::string(model.name) + "_shadow").c_str());
    gfx::ClumpAddAtomic(clump, ShadowQuad(model.parts, clump->frame));
    if (model.trailer.empty())
        return clump;
    AddWheelFrames(clump->frame, FirstWheel(model));
    for (const Trailer& trailer : model.trailer) {
        gfx::Frame* frame = NewTrailerFrame(trailer);
        gfx::FrameAddChild(clump->frame, frame);
        gfx::ClumpAddAtomic(clump, ShadowQuad(trailer.parts, frame));
        AddWheelFrames(frame, trailer.wheels);
    }
    AddWheelFrames(clump->frame, OtherWheels(model));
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

// A hull: the boxes' extent in their frame's axes, its bottom at least kHullBottom
// above the road.
std::string HullXml(const std::vector<Part>& parts) {
    const Extent e = ExtentOf(parts);
    std::string points;
    for (const float y : {std::max(e.low.y, kHullBottom), e.high.y})
        for (const float z : {e.low.z, e.high.z})
            for (const float x : {e.low.x, e.high.x}) {
                if (!points.empty())
                    points += "  ";
                points += Number(x) + " " + Number(y) + " " + Number(z);
            }
    return "<physics version=\"1\">\n  <shape type=\"hull\" points=\"" + points + "\"/>\n</physics>\n";
}

void AddHull(const std::string& entry, const std::vector<Part>& parts, std::vector<packer::Entry>& entries) {
    const std::string hull = HullXml(parts);
    entries.push_back({entry, std::vector<uint8_t>(hull.begin(), hull.end())});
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
        if (model.trailer.empty()) {
            AddHull(packer::EntryName(common, "physics/" + name + ".xml"), model.parts, entries);
        } else {
            // The tractor's and the trailer's.
            AddHull(packer::EntryName(common, "physics/" + name + "1.xml"), model.parts, entries);
            AddHull(packer::EntryName(common, "physics/" + name + "2.xml"), model.trailer.front().parts, entries);
        }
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
