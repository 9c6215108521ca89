// The menus' pictures and models, loose files: the images of the screens under
// "<PP>\Menu\Screens\<TP>\" (a dark backdrop, a translucent rounded panel plate, the
// selection border, a tick, the silver and gold medals, a helmeted portrait in each rider
// type's colours, "male_1" to "male_6", the empty thumbnail and the track selection's
// map) and the models under
// "<CP>\Menu\Screens\Clumps\": "panel.dff" (a plate, material 0 its face, 1 its rim) and
// "keyboard.dff" (the plate behind the on-screen keyboard, the same two materials). The
// models are built in menu units (0.001 a virtual pixel, y up from their top left
// corner), lit, their colours from their materials.
#include "tools/content/Content.h"
#include "tools/content/Meshes.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace content {

namespace {

namespace gfx = kit::gfx;

using Pixels = std::vector<uint8_t>;
constexpr float kMenuUnit = 0.001f; // one virtual pixel in model units

struct Rgb {
    float r, g, b;
};
Rgb Mix(Rgb a, Rgb b, float t) { return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t}; }
uint8_t Byte(float value) { return uint8_t(std::lround(std::clamp(value, 0.0f, 1.0f) * 255.0f)); }

// An image of `width` x `height` whose every pixel is given by the shader at its centre
// (x and y from 0 to 1, y down), colour and alpha.
Pixels Paint(int width, int height, const std::function<void(float, float, Rgb&, float&)>& shader) {
    Pixels rgba(size_t(width) * size_t(height) * 4);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            Rgb colour{0, 0, 0};
            float alpha = 0.0f;
            shader((float(x) + 0.5f) / float(width), (float(y) + 0.5f) / float(height), colour, alpha);
            uint8_t* p = &rgba[(size_t(y) * size_t(width) + size_t(x)) * 4];
            p[0] = Byte(colour.r), p[1] = Byte(colour.g), p[2] = Byte(colour.b), p[3] = Byte(alpha);
        }
    }
    return rgba;
}

// How far inside a rounded rectangle of the unit square a point is, in its units
// (negative outside), the corners rounded by `radius`.
float InsideRoundedRect(float x, float y, float radius) {
    const float dx = std::max(radius - x, x - (1.0f - radius)), dy = std::max(radius - y, y - (1.0f - radius));
    if (dx > 0.0f && dy > 0.0f) {
        return radius - std::sqrt(dx * dx + dy * dy);
    }
    return std::min(std::min(x, 1.0f - x), std::min(y, 1.0f - y));
}

// A soft edge one texel wide at `texel` (in unit-square units).
float Edge(float inside, float texel) { return std::clamp(inside / texel + 0.5f, 0.0f, 1.0f); }

Pixels Backdrop() {
    constexpr Rgb kTop{0.10f, 0.13f, 0.20f}, kBottom{0.02f, 0.02f, 0.04f};
    return Paint(64, 64, [&](float, float y, Rgb& colour, float& alpha) {
        colour = Mix(kTop, kBottom, y);
        alpha = 1.0f;
    });
}

Pixels Panel() {
    constexpr int kSize = 128;
    constexpr float kRadius = 0.12f, kRim = 0.025f, kTexel = 1.0f / kSize;
    constexpr Rgb kFace{0.06f, 0.08f, 0.12f}, kRimColour{0.55f, 0.62f, 0.75f};
    return Paint(kSize, kSize, [&](float x, float y, Rgb& colour, float& alpha) {
        const float inside = InsideRoundedRect(x, y, kRadius);
        const float rim = 1.0f - Edge(inside - kRim, kTexel);
        colour = Mix(kFace, kRimColour, rim);
        alpha = Edge(inside, kTexel) * (0.78f + 0.22f * rim);
    });
}

Pixels SelectionBorder() {
    constexpr int kWidth = 128, kHeight = 32;
    constexpr float kRadius = 0.2f, kLine = 0.08f, kTexel = 1.0f / kHeight;
    constexpr Rgb kGoldLine{1.0f, 0.82f, 0.35f};
    return Paint(kWidth, kHeight, [&](float x, float y, Rgb& colour, float& alpha) {
        const float inside = InsideRoundedRect(x, y, kRadius);
        colour = kGoldLine;
        alpha = Edge(inside, kTexel) * (1.0f - Edge(inside - kLine, kTexel));
    });
}

Pixels Tick() {
    constexpr int kSize = 32;
    constexpr Rgb kGreen{0.35f, 0.9f, 0.35f};
    // Two strokes: down from (0.2, 0.5) to (0.42, 0.75), up to (0.82, 0.25).
    auto distanceToStroke = [](float x, float y, float ax, float ay, float bx, float by) {
        const float vx = bx - ax, vy = by - ay;
        const float t = std::clamp(((x - ax) * vx + (y - ay) * vy) / (vx * vx + vy * vy), 0.0f, 1.0f);
        const float dx = x - (ax + t * vx), dy = y - (ay + t * vy);
        return std::sqrt(dx * dx + dy * dy);
    };
    return Paint(kSize, kSize, [&](float x, float y, Rgb& colour, float& alpha) {
        const float d = std::min(distanceToStroke(x, y, 0.2f, 0.5f, 0.42f, 0.75f),
                                 distanceToStroke(x, y, 0.42f, 0.75f, 0.82f, 0.25f));
        colour = kGreen;
        alpha = Edge(0.08f - d, 1.0f / kSize);
    });
}

// A medal: a shaded disc with a darker ring and a lighter star-less centre.
Pixels Medal(Rgb light, Rgb dark) {
    constexpr int kSize = 64;
    return Paint(kSize, kSize, [&](float x, float y, Rgb& colour, float& alpha) {
        const float dx = x - 0.5f, dy = y - 0.5f, r = std::sqrt(dx * dx + dy * dy);
        const float shade = std::clamp(0.75f - (dx + dy) * 0.9f, 0.0f, 1.0f);
        colour = Mix(dark, light, shade);
        if (r > 0.36f && r < 0.41f) {
            colour = Mix(colour, dark, 0.7f);
        }
        alpha = Edge(0.47f - r, 1.0f / kSize);
    });
}

// A helmeted head on a plate: the helmet in the rider type's colour with a stripe of its
// trim, a dark visor.
Pixels Portrait(Rgb helmet, Rgb trim) {
    constexpr int kSize = 64;
    constexpr Rgb kPlateTop{0.22f, 0.26f, 0.34f}, kPlateBottom{0.08f, 0.09f, 0.12f}, kVisor{0.05f, 0.06f, 0.08f};
    constexpr Rgb kShoulders{0.15f, 0.15f, 0.17f};
    return Paint(kSize, kSize, [&](float x, float y, Rgb& colour, float& alpha) {
        colour = Mix(kPlateTop, kPlateBottom, y);
        alpha = 1.0f;
        const float hx = (x - 0.5f) / 0.3f, hy = (y - 0.45f) / 0.32f;
        const float shoulders = ((x - 0.5f) / 0.45f) * ((x - 0.5f) / 0.45f) + ((y - 1.05f) / 0.3f) * ((y - 1.05f) / 0.3f);
        if (shoulders < 1.0f) {
            colour = kShoulders;
        }
        if (hx * hx + hy * hy < 1.0f) {
            const float shade = 0.75f + 0.25f * (1.0f - (hx + hy) * 0.5f);
            colour = {helmet.r * shade, helmet.g * shade, helmet.b * shade};
            if (std::fabs(x - 0.5f) < 0.05f && y < 0.38f) {
                colour = trim;
            }
            if (y > 0.42f && y < 0.58f && std::fabs(x - 0.5f) < 0.24f) {
                colour = kVisor;
            }
        }
    });
}

Pixels BlankThumbnail() {
    constexpr Rgb kGrey{0.30f, 0.32f, 0.36f}, kFrame{0.15f, 0.16f, 0.19f};
    return Paint(64, 48, [&](float x, float y, Rgb& colour, float& alpha) {
        const bool frame = x < 0.06f || x > 0.94f || y < 0.08f || y > 0.92f;
        colour = frame ? kFrame : kGrey;
        alpha = 1.0f;
    });
}

// The track selection's map: land under a coast, the roads between the eight locations
// (four along the top, four along the bottom, as the map's navigation joins them) and a
// marker at each.
Pixels Map() {
    constexpr int kWidth = 128, kHeight = 96;
    constexpr float kColumns[] = {0.15f, 0.39f, 0.63f, 0.86f}, kRows[] = {0.24f, 0.74f};
    constexpr float kRoad = 0.012f, kMarker = 0.035f;
    constexpr Rgb kLand{0.20f, 0.27f, 0.20f}, kHills{0.28f, 0.33f, 0.24f}, kSea{0.09f, 0.17f, 0.30f};
    constexpr Rgb kRoadColour{0.62f, 0.60f, 0.52f}, kMarkerColour{1.0f, 0.62f, 0.12f};
    return Paint(kWidth, kHeight, [&](float x, float y, Rgb& colour, float& alpha) {
        const float coast = 0.93f - 0.06f * std::sin(y * 9.0f);
        colour = x > coast ? kSea : Mix(kLand, kHills, 0.5f + 0.5f * std::sin(x * 17.0f) * std::cos(y * 13.0f));
        alpha = 1.0f;
        for (float row : kRows) {
            if (std::fabs(y - row) < kRoad && x > kColumns[0] && x < kColumns[3]) {
                colour = kRoadColour;
            }
        }
        for (float column : kColumns) {
            if (std::fabs(x - column) < kRoad * 0.75f && y > kRows[0] && y < kRows[1]) {
                colour = kRoadColour;
            }
            for (float row : kRows) {
                const float dx = (x - column) * 4.0f / 3.0f, dy = y - row;
                if (dx * dx + dy * dy < kMarker * kMarker) {
                    colour = kMarkerColour;
                }
            }
        }
    });
}

// The rider types' helmet and trim colours (the riders' cloth and trim).
constexpr Rgb kHelmets[6][2] = {
    {{0.16f, 0.17f, 0.20f}, {0.78f, 0.16f, 0.12f}}, {{0.12f, 0.27f, 0.59f}, {0.90f, 0.78f, 0.16f}},
    {{0.43f, 0.12f, 0.12f}, {0.94f, 0.94f, 0.94f}}, {{0.16f, 0.43f, 0.20f}, {0.94f, 0.55f, 0.08f}},
    {{0.35f, 0.35f, 0.38f}, {0.16f, 0.63f, 0.86f}}, {{0.55f, 0.24f, 0.59f}, {0.98f, 0.98f, 0.98f}},
};

// A plate of `width` x `height` virtual pixels: its face (material 0) inside a rim
// (material 1) `rim` pixels wide.
gfx::Clump* PlateClump(float width, float height, float rim) {
    const float w = width * kMenuUnit, h = height * kMenuUnit, r = rim * kMenuUnit;
    const std::vector<PanelQuad> quads = {
        {r, -r, w - 2 * r, h - 2 * r, 0}, // the face
        {0, 0, w, r, 1},                  // the rim: top, bottom, left, right
        {0, -(h - r), w, r, 1},
        {0, -r, r, h - 2 * r, 1},
        {w - r, -r, r, h - 2 * r, 1},
    };
    return MakePanelClump(quads, {{40, 48, 66, 200}, {150, 165, 190, 255}});
}

} // namespace

std::vector<GeneratedFile> MenuContentFiles() {
    const std::string pictures = std::string(kProjectFolder) + "/Menu/Screens/" + kTextureSetFolder + "/";
    const std::string models = std::string(kCommonFolder) + "/Menu/Screens/Clumps/";
    std::vector<GeneratedFile> files;
    auto picture = [&](const std::string& name, int width, int height, const Pixels& rgba) {
        files.push_back({pictures + name, EncodeTga(width, height, 32, rgba)});
    };
    picture("backdrop.tga", 64, 64, Backdrop());
    picture("panel.tga", 128, 128, Panel());
    picture("selection_border.tga", 128, 32, SelectionBorder());
    picture("tick.tga", 32, 32, Tick());
    picture("silver.tga", 64, 64, Medal({0.92f, 0.93f, 0.96f}, {0.45f, 0.47f, 0.52f}));
    picture("gold.tga", 64, 64, Medal({1.0f, 0.88f, 0.45f}, {0.60f, 0.42f, 0.08f}));
    for (int type = 0; type < 6; ++type) {
        picture("male_" + std::to_string(type + 1) + ".tga", 64, 64, Portrait(kHelmets[type][0], kHelmets[type][1]));
    }
    picture("blank_thumbnail.tga", 64, 48, BlankThumbnail());
    picture("map.tga", 128, 96, Map());
    auto model = [&](const char* name, gfx::Clump* clump) {
        GeneratedFile file{models + name, {}};
        gfx::ClumpWrite(clump, file.bytes);
        gfx::ClumpDestroy(clump);
        files.push_back(std::move(file));
    };
    model("panel.dff", PlateClump(300.0f, 200.0f, 8.0f));
    model("keyboard.dff", PlateClump(600.0f, 250.0f, 10.0f));
    return files;
}

} // namespace content
