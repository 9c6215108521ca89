/*
 * Builds the loose items and the jump ramp in memory and appends them to the caller's list of
 * archive entries. ItemEntries walks the model table: a name picks a set of boxes and cylinders,
 * these become a clump that is serialised to bytes, and a small striped texture follows under the
 * same name. Hull files for the barrel and the cone come next, worked out from the same dimensions
 * as their models, and the ramp's entries come last. A clump that cannot be written ends the run
 * with false, and entries appended before it stay in the list.
 */
#include "tools/content/ItemContent.h"

#include "tools/content/Content.h"
#include "tools/content/Meshes.h"
#include "tools/packer/packer.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace content {

namespace {

namespace gfx = kit::gfx;

constexpr int kTextureSize = 16;
constexpr int kHullSides = 12;
constexpr float kTurn = 6.2831853f;

// The barrel and the cone, as the hulls and the models share them.
constexpr float kBarrelRadius = 0.3f, kBarrelHalfHeight = 0.45f;
constexpr float kConeBase = 0.18f, kConeTip = 0.03f, kConeHalfHeight = 0.25f;

// `file` does three jobs: it picks the shape in Solids, names the .dff and .tga entries, and is
// handed to the clump builder, so the three stay in step.
struct ItemModel {
    const char* file;
    gfx::Rgba base, stripe;
};
constexpr ItemModel kModels[] = {
    {"box", {150, 110, 60, 255}, {110, 80, 40, 255}},    {"barrel", {40, 90, 160, 255}, {200, 200, 210, 255}},
    {"sign", {230, 230, 230, 255}, {200, 40, 40, 255}},  {"trashbag", {30, 30, 34, 255}, {60, 60, 66, 255}},
    {"cone", {240, 110, 20, 255}, {245, 245, 245, 255}},
};

// `half` holds half extents, so a half of 0.5 gives a side of 1.
Solid Box(gfx::V3 centre, gfx::V3 half) { return {Solid::kBox, centre, half, 1}; }
Solid Upright(float y, float radius, float halfHeight) {
    return {Solid::kCylinder, {0, y, 0}, {radius, halfHeight, radius}, 1};
}

// The cone: stacked rings narrowing from its foot to its tip.
std::vector<Solid> ConeSolids() {
    constexpr int kRings = 4;
    std::vector<Solid> rings;
    // The rings touch without gaps: each is 0.125 high, with centres from -0.1875 to 0.1875. The
    // radius is taken at the ring's middle, so it runs from 0.16125 down to 0.04875 and never
    // quite reaches kConeBase or kConeTip.
    const float step = 2.0f * kConeHalfHeight / float(kRings);
    for (int k = 0; k < kRings; ++k) {
        const float share = (float(k) + 0.5f) / float(kRings);
        const float radius = kConeBase + (kConeTip - kConeBase) * share;
        rings.push_back(Upright(-kConeHalfHeight + step * (float(k) + 0.5f), radius, 0.5f * step));
    }
    // The foot spans y -0.25 to -0.23, inside the lowest ring's height, so the cone stays 0.5
    // high.
    rings.push_back(Box({0, -kConeHalfHeight + 0.01f, 0}, {0.22f, 0.01f, 0.22f})); // its square foot
    return rings;
}

// The jump ramp: a wedge whose slope carries the scrolling guide arrows.
constexpr float kRampWidth = 3.0f, kRampLength = 6.0f, kRampHeight = 1.0f;
constexpr int kGuideSize = 32;
// kGuideSize must stay a multiple of the spacing, or the pattern shows a seam where the texture
// repeats.
constexpr int kChevronSpacing = 16, kChevronThickness = 5;
constexpr gfx::Rgba kGuideGround{46, 46, 52, 255}, kGuideArrow{250, 200, 30, 255};
// Kept apart from kModels because the ramp is a wedge clump; Solids has no branch for its name.
constexpr ItemModel kRampSides{"ramp_jump", {120, 120, 126, 255}, {90, 90, 96, 255}};

// Chevrons pointing up the texture (to v = 0, the top of the slope).
std::vector<uint8_t> GuideTexels() {
    std::vector<uint8_t> texels;
    texels.reserve(size_t(kGuideSize) * kGuideSize * 4);
    for (int y = 0; y < kGuideSize; ++y)
        for (int x = 0; x < kGuideSize; ++x) {
            // Distance from the centre line, which lies between two columns: 15 and 16 both give
            // 0, 0 and 31 both give 15, so the halves mirror each other.
            const int across = std::abs(2 * x + 1 - kGuideSize) / 2;
            const gfx::Rgba& c =
                (y + across) % kChevronSpacing < kChevronThickness ? kGuideArrow : kGuideGround;
            texels.insert(texels.end(), {c.r, c.g, c.b, 255});
        }
    return texels;
}

// A name without a branch falls through to the cone, so a new row in kModels needs its own branch
// here.
std::vector<Solid> Solids(const std::string& file) {
    if (file == "box")
        return {Box({0, 0, 0}, {0.5f, 0.5f, 0.5f})};
    if (file == "barrel")
        return {Upright(0, kBarrelRadius, kBarrelHalfHeight)};
    if (file == "sign") // a board on a thin post, its box 0.8 x 1.4 x 0.1
        return {Box({0, 0.3f, 0}, {0.4f, 0.4f, 0.05f}), Box({0, -0.4f, 0}, {0.04f, 0.3f, 0.04f})};
    // The neck starts at 0.21, a little below the body's top at 0.23, so no gap shows; together
    // they span -0.33 to 0.33.
    if (file == "trashbag")
        return {Upright(-0.05f, 0.35f, 0.28f), Upright(0.27f, 0.12f, 0.06f)};
    return ConeSolids();
}

std::vector<uint8_t> Texels(const ItemModel& model) {
    std::vector<uint8_t> texels;
    texels.reserve(size_t(kTextureSize) * kTextureSize * 4);
    for (int y = 0; y < kTextureSize; ++y)
        for (int x = 0; x < kTextureSize; ++x) {
            // Bands of four rows: 0 to 3 base, 4 to 7 stripe, then both again.
            const gfx::Rgba& c = (y / 4) % 2 ? model.stripe : model.base;
            texels.insert(texels.end(), {c.r, c.g, c.b, 255});
        }
    return texels;
}

// Three decimals, so a dimension finer than 0.001 is rounded away in the hull files.
std::string Number(float value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.3f", static_cast<double>(value));
    return text;
}

std::string Point(float x, float y, float z) { return Number(x) + " " + Number(y) + " " + Number(z); }

// `points` goes into the attribute unescaped, so it must hold only numbers and spaces. Callers put
// two spaces between points and one between coordinates.
std::string HullOf(const std::string& points) {
    return "<physics version=\"1\">\n  <shape type=\"hull\" points=\"" + points + "\"/>\n</physics>\n";
}

// The wedge's six corners, as MakeWedgeClump builds it.
std::string WedgeHullXml() {
    // The origin is the middle of the base, not of the volume: y runs from 0 to kRampHeight, and
    // the raised edge is at +z.
    const float x = kRampWidth / 2, z = kRampLength / 2;
    return HullOf(Point(-x, 0, -z) + "  " + Point(x, 0, -z) + "  " + Point(-x, 0, z) + "  " + Point(x, 0, z) +
                  "  " + Point(-x, kRampHeight, z) + "  " + Point(x, kRampHeight, z));
}

// A hull of two rings of kHullSides points: radius `bottom` at -halfHeight, `top` at +halfHeight.
std::string HullXml(float bottom, float top, float halfHeight) {
    std::string points;
    for (int ring = 0; ring < 2; ++ring) {
        const float radius = ring ? top : bottom, y = ring ? halfHeight : -halfHeight;
        for (int k = 0; k < kHullSides; ++k) {
            // Twelve sides put a point every 30 degrees; k stops at 11, so the first point is not
            // repeated. The points lie on the circle and the flat sides cut inside it: the
            // barrel's 0.3 shrinks to about 0.29 at the middle of a side.
            const float a = kTurn * float(k) / float(kHullSides);
            if (!points.empty())
                points += "  ";
            points += Number(radius * std::cos(a)) + " " + Number(y) + " " + Number(radius * std::sin(a));
        }
    }
    return HullOf(points);
}

std::vector<uint8_t> Bytes(const std::string& text) { return std::vector<uint8_t>(text.begin(), text.end()); }

// The jump ramp's model, its two textures and its hull beside the model's folder.
bool RampEntries(std::vector<packer::Entry>& entries, const std::string& textures) {
    packer::Entry clumpEntry;
    clumpEntry.name = "data\\pc\\items\\objects\\ramps\\ramp_jump.dff";
    // "rampguide" must match the .tga entry added below, as kRampSides.file does for the sides.
    gfx::Clump* clump = MakeWedgeClump(kRampWidth, kRampLength, kRampHeight, kRampSides.file, "rampguide");
    const bool written = gfx::ClumpWrite(clump, clumpEntry.bytes);
    // Destroyed before the result is checked, so the failure path frees the clump too.
    gfx::ClumpDestroy(clump);
    if (!written) {
        std::fprintf(stderr, "vostek-content: cannot write the jump ramp\n");
        return false;
    }
    entries.push_back(std::move(clumpEntry));
    entries.push_back(
        {textures + kRampSides.file + ".tga", EncodeTga(kTextureSize, kTextureSize, 24, Texels(kRampSides))});
    entries.push_back({textures + "rampguide.tga", EncodeTga(kGuideSize, kGuideSize, 24, GuideTexels())});
    entries.push_back({"data\\pc\\items\\objects\\Physics\\ramp_jump_collision.xml", Bytes(WedgeHullXml())});
    return true;
}

} // namespace

// Returns false at the first model that fails; the list is not rolled back, so the caller should
// not pack it then.
bool ItemEntries(std::vector<packer::Entry>& entries) {
    const std::string textures = std::string("data\\pc\\items\\") + kTextureSetFolder + "\\";
    for (const ItemModel& model : kModels) {
        packer::Entry clumpEntry;
        clumpEntry.name = std::string("data\\pc\\items\\objects\\") + model.file + ".dff";
        gfx::Clump* clump = MakeSolidsClump(Solids(model.file), model.file);
        const bool written = gfx::ClumpWrite(clump, clumpEntry.bytes);
        gfx::ClumpDestroy(clump);
        if (!written) {
            std::fprintf(stderr, "vostek-content: cannot write the item %s\n", model.file);
            return false;
        }
        entries.push_back(std::move(clumpEntry));
        entries.push_back(
            {textures + model.file + ".tga", EncodeTga(kTextureSize, kTextureSize, 24, Texels(model))});
    }
    entries.push_back({"data\\common\\items\\physics\\barrel.xml",
                       Bytes(HullXml(kBarrelRadius, kBarrelRadius, kBarrelHalfHeight))});
    // Lower ring of radius 0.18 at y -0.25, upper ring of 0.03 at 0.25: a tapered hull from the
    // constants ConeSolids uses.
    entries.push_back(
        {"data\\common\\items\\physics\\cone.xml", Bytes(HullXml(kConeBase, kConeTip, kConeHalfHeight))});
    return RampEntries(entries, textures);
}

} // namespace content
