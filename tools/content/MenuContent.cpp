// The menus' pictures and models, loose files: the images of the screens under
// "<PP>\Menu\Screens\<TP>\" (a dark backdrop, a translucent rounded panel plate, the
// selection border, a tick, the silver and gold medals, a helmeted portrait in each rider
// type's colours, "male_1" to "male_6", the empty thumbnail, the debriefing's thumbnails
// of the missions, "track_1" to "track_24", and bikes, "bike_0" to "bike_17", and the
// track selection's map) and the models under
// "<CP>\Menu\Screens\Clumps\": "panel.dff" (a plate, material 0 its face, 1 its rim) and
// "keyboard.dff" (the plate behind the on-screen keyboard, the same two materials). The
// models are built in menu units (0.001 a virtual pixel, y up from their top left
// corner), lit, their colours from their materials; "showroom_screen.dff" and
// "map_screen.dff", the plates the bike selection shows its showroom on and the track
// selection its map (each face textured with a stand-in that the menu replaces by the
// scene's picture, unlit, so the picture shows as drawn).
//
// MenuObjectFiles: the 3-D scene's objects. The showroom alley under
// "<CP>\Menu\Objects\Showroom\" (metres, y up, the bike on its stand at the origin and
// the camera's path round it in front): "alley_floor.dff" (half see-through tiles, so
// the reflection below shows), "alley_walls.dff" (the back wall and the two sides),
// "alley_dressing.dff" (pillars, crates and a light strip), and the ten caustics,
// "alley_caustics1a.dff" to "5a" on the floor and "1b" to "5b" on the back wall,
// unlit rippling patches; their textures under "<PP>\Menu\Objects\<TP>\". The track
// selection's map under "<CP>\Menu\Objects\TrackSelection\" with its textures in its
// "<TP>\" folder: "Map_Plate.dff" (a plan of the coast and the eight locations' land),
// the markers "Map_MkCity.dff" (a location not open yet), "Map_MkUnlocked.dff",
// "Map_MkCityPulse.dff" (the ring round the current one), "Map_MkPlayer.dff",
// "Map_MkPlayerPulse.dff" and "Map_Reticle.dff", and per route r "UnlockedRoute_r.dff" (a
// soft band) under "Route_r.dff" (the dashes the map scrolls). The map is seen from in
// front after the menu turns it half a turn about y: its models are built mirrored
// (x and z negated), the plate and the routes where the map shows them, the markers
// round their origin half a unit behind it (so that in front of the camera once turned).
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

// The debriefing's pictures of an unlocked mission and bike, on the plate of the empty
// thumbnail: a road curving through the venue's colour (darker for the dusk and night
// levels), or a bike's two wheels and frame in its paint. The page names them beside it.
constexpr int kVenues = 8, kLevels = 24, kBikes = 18;
constexpr Rgb kVenueColours[kVenues] = {{0.25f, 0.45f, 0.65f}, {0.55f, 0.35f, 0.25f}, {0.30f, 0.55f, 0.50f},
                                        {0.60f, 0.50f, 0.30f}, {0.50f, 0.45f, 0.40f}, {0.45f, 0.40f, 0.50f},
                                        {0.35f, 0.55f, 0.30f}, {0.55f, 0.55f, 0.60f}};
constexpr Rgb kBikePaints[kBikes] = {
    {0.80f, 0.12f, 0.10f}, {0.15f, 0.30f, 0.80f}, {0.15f, 0.65f, 0.25f}, {0.95f, 0.50f, 0.10f}, {0.75f, 0.77f, 0.80f},
    {0.12f, 0.12f, 0.14f}, {0.95f, 0.85f, 0.15f}, {0.92f, 0.92f, 0.90f}, {0.12f, 0.12f, 0.14f}, {0.80f, 0.12f, 0.10f},
    {0.92f, 0.92f, 0.90f}, {0.80f, 0.12f, 0.10f}, {0.12f, 0.12f, 0.14f}, {0.92f, 0.92f, 0.90f}, {0.15f, 0.30f, 0.80f},
    {0.90f, 0.72f, 0.20f}, {0.20f, 0.60f, 0.30f}, {0.50f, 0.20f, 0.65f}};
constexpr Rgb kThumbnailFrame{0.15f, 0.16f, 0.19f};
bool OnThumbnailFrame(float x, float y) { return x < 0.06f || x > 0.94f || y < 0.08f || y > 0.92f; }

Pixels TrackThumbnail(int level) {
    const float light = 1.0f - 0.25f * float((level - 1) / kVenues); // day, dusk, night
    const Rgb venue = kVenueColours[(level - 1) % kVenues];
    const Rgb ground{venue.r * light, venue.g * light, venue.b * light}, road{0.12f * light, 0.12f * light, 0.13f * light};
    return Paint(64, 48, [&](float x, float y, Rgb& colour, float& alpha) {
        const float centre = 0.5f + 0.28f * std::sin(x * 5.0f + float(level));
        colour = OnThumbnailFrame(x, y) ? kThumbnailFrame : std::fabs(y - centre) < 0.09f ? road : ground;
        alpha = 1.0f;
    });
}

Pixels BikeThumbnail(int bike) {
    constexpr Rgb kPlate{0.30f, 0.32f, 0.36f}, kTyre{0.06f, 0.06f, 0.07f};
    const Rgb paint = kBikePaints[bike];
    return Paint(64, 48, [&](float x, float y, Rgb& colour, float& alpha) {
        const float ax = (x - 0.27f) / 0.75f, bx = (x - 0.73f) / 0.75f, wy = (y - 0.66f);
        const float rear = std::sqrt(ax * ax + wy * wy), front = std::sqrt(bx * bx + wy * wy);
        colour = kPlate;
        if (std::fabs(rear - 0.13f) < 0.035f || std::fabs(front - 0.13f) < 0.035f) {
            colour = kTyre;
        }
        if (x > 0.30f && x < 0.72f && y > 0.36f && y < 0.56f && y > 0.36f + (x - 0.30f) * 0.2f) {
            colour = paint;
        }
        colour = OnThumbnailFrame(x, y) ? kThumbnailFrame : colour;
        alpha = 1.0f;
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

// The plate the showroom is shown on: its face (material 0, the stand-in texture)
// inside a rim (material 1), the face's texture coordinates the middle band of the
// square showroom picture that the plate's shape shows.
gfx::Clump* ScreenPlateClump(float width, float height, float rim, const char* texture) {
    const float w = width * kMenuUnit, h = height * kMenuUnit, r = rim * kMenuUnit;
    const float band = 0.5f * (h - 2 * r) / (w - 2 * r);
    TexturedQuad face{{{r, -r, 0}, {w - r, -r, 0}, {w - r, -(h - r), 0}, {r, -(h - r), 0}},
                      {{0, 0.5f - band}, {1, 0.5f - band}, {1, 0.5f + band}, {0, 0.5f + band}}};
    std::vector<TexturedQuad> quads = {face};
    const float rims[4][4] = {{0, 0, w, r}, {0, -(h - r), w, r}, {0, -r, r, h - 2 * r}, {w - r, -r, r, h - 2 * r}};
    for (const auto& edge : rims) {
        const float x0 = edge[0], y0 = edge[1], x1 = edge[0] + edge[2], y1 = edge[1] - edge[3];
        quads.push_back({{{x0, y0, 0}, {x1, y0, 0}, {x1, y1, 0}, {x0, y1, 0}}, {}, {0, 0, 1}, 1});
    }
    return MakeQuadsClump(quads, {{texture}, {nullptr, {150, 165, 190, 255}}}, false);
}

Pixels ScreenStandIn() {
    return Paint(8, 8, [](float, float, Rgb& colour, float& alpha) {
        colour = {0.5f, 0.5f, 0.5f};
        alpha = 1.0f;
    });
}

// The showroom alley, in metres: the floor from x -kAlleyHalfWidth to +kAlleyHalfWidth
// and z kAlleyBack to kAlleyFront, the walls kAlleyHeight high.
constexpr float kAlleyHalfWidth = 6.0f, kAlleyBack = -4.0f, kAlleyFront = 6.0f, kAlleyHeight = 4.0f;
constexpr float kTileMetres = 1.0f, kWallPanelMetres = 2.0f;

// A quad on the floor (y = 0) from (x0, z0) to (x1, z1), facing up, its texture repeated
// every `repeat` metres.
TexturedQuad FloorQuad(float x0, float z0, float x1, float z1, float repeat, int material, float lift = 0.0f) {
    const float u = (x1 - x0) / repeat, v = (z1 - z0) / repeat;
    return {{{x0, lift, z0}, {x1, lift, z0}, {x1, lift, z1}, {x0, lift, z1}}, {{0, 0}, {u, 0}, {u, v}, {0, v}},
            {0, 1, 0}, material};
}

// A wall quad from (x0, z0) to (x1, z1) on the floor up to `height`, facing `normal`.
TexturedQuad WallQuad(float x0, float z0, float x1, float z1, float y0, float y1, gfx::V3 normal, float repeat,
                      int material) {
    const float length = std::hypot(x1 - x0, z1 - z0);
    const float u = length / repeat, v = (y1 - y0) / repeat;
    return {{{x0, y1, z0}, {x1, y1, z1}, {x1, y0, z1}, {x0, y0, z0}}, {{0, 0}, {u, 0}, {u, v}, {0, v}}, normal,
            material};
}

gfx::Clump* AlleyFloorClump() {
    return MakeQuadsClump({FloorQuad(-kAlleyHalfWidth, kAlleyBack, kAlleyHalfWidth, kAlleyFront, kTileMetres, 0)},
                          {{"alley_floor"}}, true);
}

gfx::Clump* AlleyWallsClump() {
    const float w = kAlleyHalfWidth;
    return MakeQuadsClump({WallQuad(-w, kAlleyBack, w, kAlleyBack, 0, kAlleyHeight, {0, 0, 1}, kWallPanelMetres, 0),
                           WallQuad(-w, kAlleyFront, -w, kAlleyBack, 0, kAlleyHeight, {1, 0, 0}, kWallPanelMetres, 0),
                           WallQuad(w, kAlleyBack, w, kAlleyFront, 0, kAlleyHeight, {-1, 0, 0}, kWallPanelMetres, 0)},
                          {{"alley_wall"}}, true);
}

// A box of quads standing on the floor round (x, z), half sizes hx and hz, `height` high.
void AddCrate(std::vector<TexturedQuad>& quads, float x, float z, float hx, float hz, float height, int material) {
    const float x0 = x - hx, x1 = x + hx, z0 = z - hz, z1 = z + hz;
    quads.push_back(WallQuad(x0, z1, x1, z1, 0, height, {0, 0, 1}, 1.0f, material));
    quads.push_back(WallQuad(x1, z0, x0, z0, 0, height, {0, 0, -1}, 1.0f, material));
    quads.push_back(WallQuad(x0, z0, x0, z1, 0, height, {-1, 0, 0}, 1.0f, material));
    quads.push_back(WallQuad(x1, z1, x1, z0, 0, height, {1, 0, 0}, 1.0f, material));
    quads.push_back(FloorQuad(x0, z0, x1, z1, 1.0f, material, height));
}

gfx::Clump* AlleyDressingClump() {
    constexpr int kMetal = 0, kCrate = 1, kStrip = 2;
    std::vector<TexturedQuad> quads;
    for (float x : {-3.2f, 3.2f}) {
        AddCrate(quads, x, kAlleyBack + 0.35f, 0.3f, 0.3f, kAlleyHeight, kMetal); // the pillars
    }
    AddCrate(quads, -4.6f, -2.6f, 0.5f, 0.5f, 1.0f, kCrate);
    AddCrate(quads, -4.4f, -2.7f, 0.35f, 0.35f, 1.7f, kCrate);
    AddCrate(quads, 4.7f, -1.8f, 0.45f, 0.6f, 0.8f, kCrate);
    constexpr float kStripLow = 2.9f, kStripHigh = 3.1f, kInFront = 0.02f;
    quads.push_back(WallQuad(-2.6f, kAlleyBack + kInFront, 2.6f, kAlleyBack + kInFront, kStripLow, kStripHigh,
                             {0, 0, 1}, 1.0f, kStrip));
    return MakeQuadsClump(quads, {{"alley_metal"}, {"alley_crate"}, {nullptr, {255, 236, 190, 255}}}, true);
}

// Caustic n (0 to 4) of a row: a rippling patch on the floor (row a) or the back wall
// (row b), each patch somewhere else and its pattern turned.
gfx::Clump* CausticsClump(int n, bool onWall) {
    const float x = -3.0f + 1.5f * float(n), size = 0.9f + 0.2f * float(n % 3);
    const float shift = 0.37f * float(n);
    TexturedQuad patch = onWall ? WallQuad(x - size, kAlleyBack + 0.05f, x + size, kAlleyBack + 0.05f,
                                           1.2f + 0.5f * float(n % 2), 1.2f + 0.5f * float(n % 2) + size, {0, 0, 1},
                                           size, 0)
                                : FloorQuad(x - size * 0.6f, -1.8f + 0.6f * float(n % 3), x + size * 0.6f,
                                            -1.8f + 0.6f * float(n % 3) + size, size, 0, 0.01f);
    for (gfx::TexCoords& uv : patch.uvs) {
        uv = {uv.u + shift, uv.v + shift * 0.5f};
    }
    return MakeQuadsClump({patch}, {{"alley_caustics", {120, 190, 255, 70}}}, false);
}

Pixels AlleyFloorTiles() {
    constexpr Rgb kDark{0.10f, 0.11f, 0.13f}, kLight{0.22f, 0.23f, 0.26f}, kGrout{0.04f, 0.04f, 0.05f};
    return Paint(64, 64, [&](float x, float y, Rgb& colour, float& alpha) {
        const bool grout = x < 0.03f || y < 0.03f;
        colour = grout ? kGrout : Mix(kDark, kLight, 0.5f + 0.5f * std::sin(x * 5.0f + y * 3.0f));
        alpha = grout ? 0.9f : 0.62f; // the reflection shows through the tiles
    });
}

Pixels AlleyWallPanels() {
    constexpr Rgb kPanel{0.16f, 0.18f, 0.22f}, kEdge{0.07f, 0.08f, 0.10f}, kRivet{0.45f, 0.47f, 0.52f};
    return Paint(64, 64, [&](float x, float y, Rgb& colour, float& alpha) {
        const float edge = std::min(std::min(x, 1.0f - x), std::min(y, 1.0f - y));
        colour = edge < 0.04f ? kEdge : Mix(kPanel, kEdge, y * 0.4f);
        const float rx = std::fabs(std::fmod(x * 4.0f, 1.0f) - 0.5f), ry = std::fabs(y - 0.08f);
        if (rx < 0.1f && ry < 0.025f) {
            colour = kRivet;
        }
        alpha = 1.0f;
    });
}

Pixels AlleyMetal() {
    constexpr Rgb kDark{0.25f, 0.27f, 0.30f}, kBright{0.55f, 0.58f, 0.62f};
    return Paint(32, 32, [&](float x, float, Rgb& colour, float& alpha) {
        colour = Mix(kDark, kBright, 0.5f + 0.5f * std::sin(x * 6.2831853f));
        alpha = 1.0f;
    });
}

Pixels AlleyCrate() {
    constexpr Rgb kWood{0.42f, 0.30f, 0.16f}, kSlat{0.28f, 0.19f, 0.10f};
    return Paint(32, 32, [&](float x, float y, Rgb& colour, float& alpha) {
        const bool frame = x < 0.1f || x > 0.9f || y < 0.1f || y > 0.9f || std::fabs(x - y) < 0.07f;
        colour = frame ? kSlat : Mix(kWood, kSlat, 0.3f * std::sin(y * 40.0f));
        alpha = 1.0f;
    });
}

// Light through rippling water: bright threads where two wave patterns meet.
Pixels AlleyCaustics() {
    return Paint(64, 64, [](float x, float y, Rgb& colour, float& alpha) {
        const float tau = 6.2831853f;
        const float a = std::sin(tau * (x * 2.0f + 0.3f * std::sin(tau * y)));
        const float b = std::sin(tau * (y * 2.0f + 0.3f * std::sin(tau * x)));
        const float thread = std::pow(std::clamp(1.0f - std::fabs(a + b) * 0.5f, 0.0f, 1.0f), 6.0f);
        const float edge = std::min(std::min(x, 1.0f - x), std::min(y, 1.0f - y)) * 5.0f;
        colour = {1.0f, 1.0f, 1.0f};
        alpha = thread * std::clamp(edge, 0.0f, 1.0f);
    });
}

// The map: locations as the level's settings place them ("Track %d Position", x across
// and y down, 0 to 1), the camera's basic offset B and the span D = B - end offset that
// turn them into the map's units (B + D x position), and the routes' locations.
constexpr float kLocations[8][2] = {{0.08f, 0.3f}, {0.36f, 0.3f}, {0.64f, 0.3f}, {0.92f, 0.3f},
                                    {0.08f, 0.7f}, {0.36f, 0.7f}, {0.64f, 0.7f}, {0.92f, 0.7f}};
constexpr float kMapBasicX = 0.5f, kMapBasicY = 0.3f, kMapSpanX = -0.8f, kMapSpanY = -0.55f;
constexpr int kMapRoutes[13][2] = {{1, 2}, {2, 3}, {3, 4}, {5, 6}, {6, 7}, {7, 8}, {1, 5},
                                   {2, 6}, {3, 7}, {4, 8}, {1, 6}, {2, 7}, {3, 8}};
// The map's edge in its position units: what the camera can see round the locations.
constexpr float kMapLeft = -0.7f, kMapRight = 1.7f, kMapTop = -1.0f, kMapBottom = 2.0f;
constexpr float kRouteLift = 0.01f;   // the routes lie in front of the plate
constexpr float kMarkerDepth = -0.5f; // the markers' distance behind their origin, mirrored
constexpr float kDashLength = 0.03f;  // one dash and its gap, in map units

// A point of the map (position units) in the models' mirrored units.
gfx::V3 MapPoint(float x, float y, float lift = 0.0f) {
    return {-(kMapBasicX + kMapSpanX * x), kMapBasicY + kMapSpanY * y, lift};
}

gfx::Clump* MapPlateClump() {
    const gfx::V3 a = MapPoint(kMapLeft, kMapTop), b = MapPoint(kMapRight, kMapBottom);
    return MakeQuadsClump({{{a, {b.x, a.y, 0}, b, {a.x, b.y, 0}}}}, {{"map_plate"}}, false);
}

// The coast runs down the right; land rises in hills inland, a river reaches the sea.
Pixels MapPlate() {
    constexpr Rgb kLand{0.22f, 0.30f, 0.20f}, kHills{0.36f, 0.38f, 0.26f}, kSea{0.07f, 0.15f, 0.28f};
    constexpr Rgb kShallows{0.12f, 0.26f, 0.38f}, kRiver{0.16f, 0.30f, 0.42f};
    return Paint(512, 512, [&](float u, float v, Rgb& colour, float& alpha) {
        const float x = kMapLeft + (kMapRight - kMapLeft) * u, y = kMapTop + (kMapBottom - kMapTop) * v;
        const float coast = 1.12f + 0.09f * std::sin(y * 5.0f) + 0.03f * std::sin(y * 19.0f);
        const float hills = 0.5f + 0.5f * std::sin(x * 7.0f + 1.3f) * std::cos(y * 6.0f);
        colour = Mix(kLand, kHills, hills * 0.8f);
        const float river = std::fabs(y - (0.5f + 0.08f * std::sin(x * 9.0f)));
        if (river < 0.015f && x > 0.5f) {
            colour = kRiver;
        }
        if (x > coast) {
            colour = x > coast + 0.05f ? kSea : kShallows;
        }
        alpha = 1.0f;
    });
}

// A band from location a to location b, `halfWidth` to each side, its texture along it
// one repeat per dash.
gfx::Clump* RouteClump(int route, float halfWidth, const char* texture, gfx::Rgba colour) {
    const float* from = kLocations[kMapRoutes[route][0] - 1];
    const float* to = kLocations[kMapRoutes[route][1] - 1];
    const gfx::V3 a = MapPoint(from[0], from[1], kRouteLift), b = MapPoint(to[0], to[1], kRouteLift);
    const gfx::V3 along = b - a;
    const float length = std::sqrt(gfx::Dot(along, along));
    const gfx::V3 side = gfx::V3{-along.y, along.x, 0} * (halfWidth / length);
    const float repeats = std::max(1.0f, std::round(length / kDashLength));
    TexturedQuad band{{a - side, b - side, b + side, a + side}, {{0, 0}, {repeats, 0}, {repeats, 1}, {0, 1}}};
    return MakeQuadsClump({band}, {{texture, colour}}, false);
}

// A marker: a square of `size` map units round its origin, half a unit behind it.
gfx::Clump* MarkerClump(float size, const char* texture) {
    const float h = size * 0.5f;
    return MakeQuadsClump(
        {{{{-h, h, kMarkerDepth}, {h, h, kMarkerDepth}, {h, -h, kMarkerDepth}, {-h, -h, kMarkerDepth}}}},
        {{texture}}, false);
}

// A disc (or a ring from `inner` out) of the colour, soft at its edges.
Pixels Disc(Rgb centre, Rgb edge, float inner) {
    return Paint(32, 32, [&](float x, float y, Rgb& colour, float& alpha) {
        const float r = std::hypot(x - 0.5f, y - 0.5f) * 2.0f;
        colour = Mix(centre, edge, std::clamp(r, 0.0f, 1.0f));
        alpha = Edge(0.95f - r, 1.0f / 32.0f) * (inner > 0.0f ? Edge(r - inner, 1.0f / 32.0f) : 1.0f);
    });
}

// The reticle: a ring with four ticks pointing in.
Pixels Reticle() {
    return Paint(64, 64, [](float x, float y, Rgb& colour, float& alpha) {
        const float dx = x - 0.5f, dy = y - 0.5f, r = std::hypot(dx, dy) * 2.0f;
        const bool ring = std::fabs(r - 0.85f) < 0.06f;
        const bool tick = (std::fabs(dx) < 0.03f || std::fabs(dy) < 0.03f) && r > 0.5f && r < 0.85f;
        colour = {1.0f, 0.85f, 0.4f};
        alpha = ring || tick ? 1.0f : 0.0f;
    });
}

// The dashes of a route: one dash and its gap across the texture, dark edges along it.
Pixels RouteDash() {
    return Paint(32, 8, [](float x, float y, Rgb& colour, float& alpha) {
        colour = {0.98f, 0.92f, 0.75f};
        alpha = x < 0.6f ? Edge(0.5f - std::fabs(y - 0.5f), 1.0f / 8.0f) : 0.0f;
    });
}

Pixels RouteGlow() {
    return Paint(8, 16, [](float, float y, Rgb& colour, float& alpha) {
        colour = {1.0f, 0.7f, 0.3f};
        alpha = 0.55f * (1.0f - std::fabs(y - 0.5f) * 2.0f);
    });
}

} // namespace

std::vector<GeneratedFile> MenuObjectFiles() {
    const std::string showroom = std::string(kCommonFolder) + "/Menu/Objects/Showroom/";
    const std::string textures = std::string(kProjectFolder) + "/Menu/Objects/" + kTextureSetFolder + "/";
    std::vector<GeneratedFile> files;
    auto model = [&](const std::string& path, gfx::Clump* clump) {
        GeneratedFile file{path, {}};
        gfx::ClumpWrite(clump, file.bytes);
        gfx::ClumpDestroy(clump);
        files.push_back(std::move(file));
    };
    auto picture = [&](const std::string& name, int size, const Pixels& rgba) {
        files.push_back({textures + name, EncodeTga(size, size, 32, rgba)});
    };
    model(showroom + "alley_floor.dff", AlleyFloorClump());
    model(showroom + "alley_walls.dff", AlleyWallsClump());
    model(showroom + "alley_dressing.dff", AlleyDressingClump());
    for (int n = 0; n < 5; ++n) {
        model(showroom + "alley_caustics" + std::to_string(n + 1) + "a.dff", CausticsClump(n, false));
        model(showroom + "alley_caustics" + std::to_string(n + 1) + "b.dff", CausticsClump(n, true));
    }
    picture("alley_floor.tga", 64, AlleyFloorTiles());
    picture("alley_wall.tga", 64, AlleyWallPanels());
    picture("alley_metal.tga", 32, AlleyMetal());
    picture("alley_crate.tga", 32, AlleyCrate());
    picture("alley_caustics.tga", 64, AlleyCaustics());

    const std::string map = std::string(kCommonFolder) + "/Menu/Objects/TrackSelection/";
    const std::string mapTextures = map + kTextureSetFolder + "/";
    model(map + "Map_Plate.dff", MapPlateClump());
    constexpr float kMarker = 0.04f, kPulse = 0.07f, kReticle = 0.06f;
    model(map + "Map_MkCity.dff", MarkerClump(kMarker, "map_city"));
    model(map + "Map_MkUnlocked.dff", MarkerClump(kMarker, "map_unlocked"));
    model(map + "Map_MkCityPulse.dff", MarkerClump(kPulse, "map_pulse"));
    model(map + "Map_MkPlayer.dff", MarkerClump(kMarker, "map_player"));
    model(map + "Map_MkPlayerPulse.dff", MarkerClump(kPulse, "map_pulse"));
    model(map + "Map_Reticle.dff", MarkerClump(kReticle, "map_reticle"));
    for (int route = 0; route < 13; ++route) {
        const std::string number = std::to_string(route + 1);
        model(map + "UnlockedRoute_" + number + ".dff", RouteClump(route, 0.016f, "map_route_glow", {255, 255, 255, 255}));
        model(map + "Route_" + number + ".dff", RouteClump(route, 0.006f, "map_route_dash", {255, 255, 255, 255}));
    }
    files.push_back({mapTextures + "map_plate.tga", EncodeTga(512, 512, 32, MapPlate())});
    files.push_back({mapTextures + "map_city.tga", EncodeTga(32, 32, 32, Disc({0.75f, 0.76f, 0.78f}, {0.2f, 0.2f, 0.22f}, 0))});
    files.push_back({mapTextures + "map_unlocked.tga", EncodeTga(32, 32, 32, Disc({1.0f, 0.75f, 0.25f}, {0.7f, 0.35f, 0.05f}, 0))});
    files.push_back({mapTextures + "map_pulse.tga", EncodeTga(32, 32, 32, Disc({1.0f, 0.9f, 0.6f}, {1.0f, 0.6f, 0.2f}, 0.6f))});
    files.push_back({mapTextures + "map_player.tga", EncodeTga(32, 32, 32, Disc({0.3f, 0.8f, 1.0f}, {0.1f, 0.3f, 0.6f}, 0))});
    files.push_back({mapTextures + "map_reticle.tga", EncodeTga(64, 64, 32, Reticle())});
    files.push_back({mapTextures + "map_route_dash.tga", EncodeTga(32, 8, 32, RouteDash())});
    files.push_back({mapTextures + "map_route_glow.tga", EncodeTga(8, 16, 32, RouteGlow())});
    return files;
}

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
    for (int level = 1; level <= kLevels; ++level) {
        picture("track_" + std::to_string(level) + ".tga", 64, 48, TrackThumbnail(level));
    }
    for (int bike = 0; bike < kBikes; ++bike) {
        picture("bike_" + std::to_string(bike) + ".tga", 64, 48, BikeThumbnail(bike));
    }
    picture("map.tga", 128, 96, Map());
    auto model = [&](const char* name, gfx::Clump* clump) {
        GeneratedFile file{models + name, {}};
        gfx::ClumpWrite(clump, file.bytes);
        gfx::ClumpDestroy(clump);
        files.push_back(std::move(file));
    };
    model("panel.dff", PlateClump(300.0f, 200.0f, 8.0f));
    model("keyboard.dff", PlateClump(600.0f, 250.0f, 10.0f));
    for (const char* screen : {"showroom_screen", "map_screen"}) {
        const bool map = std::string(screen) == "map_screen";
        model((std::string(screen) + ".dff").c_str(), map ? ScreenPlateClump(400.0f, 300.0f, 4.0f, screen)
                                                : ScreenPlateClump(330.0f, 230.0f, 4.0f, screen));
        files.push_back({std::string(kProjectFolder) + "/Menu/Screens/Textures/" + screen + ".tga",
                         EncodeTga(8, 8, 32, ScreenStandIn())});
    }
    return files;
}

} // namespace content
