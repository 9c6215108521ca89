// The bikes' content: per variant a texture dictionary in the variant's colours, per
// model the four detail levels and the chassis hull "bike_collision.xml" (physics
// axes, forward +x), the shadow model "bi0shad.dff", all packed
// into "<PP>\bikes\bikes.dat" (no loose copies: the archive is what the game reads);
// and the menus' showroom bikes, per model "menuBike.dff" (the most detailed level) with
// the variants' dictionaries, packed into "<PP>\bikes\menubikes.dat".
#include "kit/gfx/geometry.h"
#include "kit/gfx/raster.h"
#include "kit/gfx/texture.h"
#include "tools/content/BikeModels.h"
#include "tools/content/Content.h"
#include "tools/packer/packer.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace content {
namespace {

constexpr int kModels = 6;
constexpr int kVariants = 18;
constexpr const char* kModelNames[kModels] = {"veloka", "kestov", "soltara", "tarsk950", "orvan", "vortan"};
constexpr const char* kVariantNames[kVariants] = {"veloka_1", "kestov_1", "soltara_1", "tarsk950",   "orvan",
                                                  "veloka_2", "kestov_2", "soltara_2", "tarsk950_2", "orvan_1",
                                                  "veloka",   "kestov",   "soltara",   "tarsk950_1", "orvan_2",
                                                  "vortan",       "vortan_1", "vortan_2"};
constexpr int kTextureSize = 16;

// Length, height and width of each model's chassis hull (metres).
struct HullSize {
    float length, height, width;
};
constexpr HullSize kHullSizes[kModels] = {{2.0f, 0.9f, 0.5f}, {2.05f, 0.95f, 0.55f}, {2.0f, 0.9f, 0.5f},
                                          {2.1f, 1.0f, 0.6f}, {2.3f, 0.95f, 0.65f},  {2.2f, 1.0f, 0.6f}};

// A distinct body colour per variant: hues round the colour wheel, two brightnesses.
// Stepping five of the 18 hues per variant keeps the variants of one model (five
// apart, or the last three) far apart on the wheel.
void VariantColour(int variant, uint8_t rgb[3]) {
    const float hue = static_cast<float>(variant * 5 % kVariants) / kVariants * 6.0f;
    const float value = variant % 2 ? 0.95f : 0.7f;
    const int sector = static_cast<int>(hue) % 6;
    const float f = hue - static_cast<float>(static_cast<int>(hue));
    const float p = 0.15f * value, q = value * (1.0f - 0.85f * f), t = value * (0.15f + 0.85f * f);
    float r = value, g = t, b = p;
    switch (sector) {
    case 1:
        r = q;
        g = value;
        b = p;
        break;
    case 2:
        r = p;
        g = value;
        b = t;
        break;
    case 3:
        r = p;
        g = q;
        b = value;
        break;
    case 4:
        r = t;
        g = p;
        b = value;
        break;
    case 5:
        r = value;
        g = p;
        b = q;
        break;
    default:
        break;
    }
    rgb[0] = static_cast<uint8_t>(r * 255.0f + 0.5f);
    rgb[1] = static_cast<uint8_t>(g * 255.0f + 0.5f);
    rgb[2] = static_cast<uint8_t>(b * 255.0f + 0.5f);
}

kit::gfx::Texture* SolidTexture(const char* name, const uint8_t rgb[3], bool striped) {
    using namespace kit::gfx;
    Raster* raster = RasterCreate(kTextureSize, kTextureSize, 32, kRasterTexture | kFormat8888);
    uint8_t* pixels = RasterLock(raster, 0, kLockWrite);
    for (int y = 0; y < kTextureSize; ++y)
        for (int x = 0; x < kTextureSize; ++x) {
            uint8_t* p = pixels + (y * kTextureSize + x) * 4;
            const bool stripe = striped && (y / 4) % 2 == 1;
            for (int c = 0; c < 3; ++c)
                p[c] = stripe ? static_cast<uint8_t>(255 - rgb[c] / 2) : rgb[c];
            p[3] = 255;
        }
    RasterUnlock(raster);
    return TextureSetName(TextureCreate(raster), name);
}

// The variant's dictionary: "bike" (the body), "bikedetail" (dark parts).
bool VariantDictionary(int variant, std::vector<uint8_t>& bytes) {
    using namespace kit::gfx;
    uint8_t body[3];
    VariantColour(variant, body);
    const uint8_t dark[3] = {30, 30, 34};
    TexDictionary* dictionary = TexDictionaryCreate();
    TexDictionaryAddTexture(dictionary, SolidTexture("bike", body, true));
    TexDictionaryAddTexture(dictionary, SolidTexture("bikedetail", dark, false));
    const bool ok = TexDictionaryWrite(dictionary, bytes);
    TexDictionaryDestroy(dictionary);
    return ok;
}

std::string Number(float value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.3f", static_cast<double>(value));
    return text;
}

// A tapered chassis: a low, long base and a narrower top, forward +x.
std::string CollisionXml(int model) {
    const HullSize& s = kHullSizes[model];
    const float hx = s.length * 0.5f, hz = s.width * 0.5f;
    const float bottom = -0.35f, top = bottom + s.height;
    std::string points;
    auto add = [&points](float x, float y, float z) {
        if (!points.empty())
            points += "  ";
        points += Number(x) + " " + Number(y) + " " + Number(z);
    };
    for (float z : {-hz, hz}) {
        add(-hx, bottom + 0.1f, z);
        add(hx, bottom + 0.1f, z);
        add(-hx * 0.6f, bottom, z);
        add(hx * 0.6f, bottom, z);
        add(-hx * 0.5f, top, z * 0.6f);
        add(hx * 0.3f, top, z * 0.6f);
    }
    return "<physics version=\"1\">\n  <shape type=\"hull\" points=\"" + points + "\"/>\n</physics>\n";
}

// Each frame's crash-piece hull "shape_%02d.xml": its own vertices on the most
// detailed level, in physics axes (forward +x). None for a frame without four.
std::vector<std::string> FrameShapeXmls(int model) {
    kit::gfx::Clump* clump = MakeBikeClump(model, 0);
    const std::vector<kit::gfx::Frame*> frames = kit::gfx::FrameListHierarchy(clump->frame);
    std::vector<std::string> xmls;
    for (kit::gfx::Frame* frame : frames) {
        // Frames hang off the root, which sits at the model origin.
        const kit::gfx::V3 at = frame == clump->frame ? kit::gfx::V3{} : frame->modelling.pos;
        std::string points;
        int count = 0;
        for (const kit::gfx::Atomic* atomic : clump->atomics) {
            if (atomic->frame != frame || !atomic->geometry)
                continue;
            for (const kit::gfx::V3& v : atomic->geometry->positions) {
                // Model axes (forward +z) to physics axes (forward +x): (z, y, -x).
                if (!points.empty())
                    points += "  ";
                points += Number(v.z + at.z) + " " + Number(v.y + at.y) + " " + Number(-(v.x + at.x));
                ++count;
            }
        }
        xmls.push_back(count >= 4 ? "<physics version=\"1\">\n  <shape type=\"hull\" points=\"" + points +
                                        "\"/>\n</physics>\n"
                                  : std::string());
    }
    kit::gfx::ClumpDestroy(clump);
    return xmls;
}

bool ClumpBytes(kit::gfx::Clump* clump, std::vector<uint8_t>& bytes) {
    const bool ok = kit::gfx::ClumpWrite(clump, bytes);
    kit::gfx::ClumpDestroy(clump);
    if (!ok)
        std::fprintf(stderr, "vostek-content: cannot write a bike model\n");
    return ok;
}

std::vector<uint8_t> Bytes(const std::string& text) { return std::vector<uint8_t>(text.begin(), text.end()); }

// The variants' dictionaries as archive entries.
bool AddVariantDictionaries(std::vector<packer::Entry>& entries) {
    for (int variant = 0; variant < kVariants; ++variant) {
        packer::Entry entry;
        entry.name = std::string("data\\pc\\Bikes\\") + kVariantNames[variant] + ".dict";
        if (!VariantDictionary(variant, entry.bytes)) {
            std::fprintf(stderr, "vostek-content: cannot write the dictionary of %s\n", kVariantNames[variant]);
            return false;
        }
        entries.push_back(std::move(entry));
    }
    return true;
}

bool Pack(std::vector<packer::Entry> entries, const char* name, std::vector<uint8_t>& archive) {
    std::string error;
    if (!packer::PackEntries(std::move(entries), false, archive, error)) {
        std::fprintf(stderr, "vostek-content: %s: %s\n", name, error.c_str());
        return false;
    }
    return true;
}

} // namespace

bool BuildMenuBikeArchive(std::vector<uint8_t>& archive) {
    std::vector<packer::Entry> entries;
    if (!AddVariantDictionaries(entries)) {
        return false;
    }
    for (int model = 0; model < kModels; ++model) {
        packer::Entry entry;
        entry.name = std::string("data\\pc\\Bikes\\") + kModelNames[model] + "\\menuBike.dff";
        if (!ClumpBytes(MakeBikeClump(model, 0), entry.bytes)) {
            return false;
        }
        entries.push_back(std::move(entry));
    }
    return Pack(std::move(entries), "menubikes.dat", archive);
}

bool BuildBikeArchive(std::vector<uint8_t>& archive) {
    std::vector<packer::Entry> entries;
    if (!AddVariantDictionaries(entries)) {
        return false;
    }
    for (int model = 0; model < kModels; ++model) {
        entries.push_back({std::string("data\\common\\Bikes\\") + kModelNames[model] + "\\bike_collision.xml",
                           Bytes(CollisionXml(model))});
        const std::vector<std::string> shapes = FrameShapeXmls(model);
        for (size_t frame = 0; frame < shapes.size(); ++frame) {
            if (shapes[frame].empty())
                continue;
            char name[32];
            std::snprintf(name, sizeof name, "shape_%02d.xml", int(frame));
            entries.push_back({std::string("data\\common\\Bikes\\") + kModelNames[model] + "\\" + name,
                               Bytes(shapes[frame])});
        }
        for (int level = 0; level < 4; ++level) {
            packer::Entry entry;
            entry.name =
                std::string("data\\pc\\Bikes\\") + kModelNames[model] + "\\bike" + char('A' + level) + ".dff";
            if (!ClumpBytes(MakeBikeClump(model, level), entry.bytes))
                return false;
            entries.push_back(std::move(entry));
        }
    }

    packer::Entry shadow{"data\\pc\\Bikes\\bi0shad.dff", {}};
    if (!ClumpBytes(MakeBikeShadowClump(), shadow.bytes))
        return false;
    entries.push_back(std::move(shadow));

    return Pack(std::move(entries), "bikes.dat", archive);
}

} // namespace content
