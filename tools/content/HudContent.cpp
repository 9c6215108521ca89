// The HUD's archive "<PP>\hud\hud.dat": its panels ("<CP>\Hud\Objects\*.dff", one
// atomic each, flat and lit by the HUD's own light, placed by the HUD at the top left
// corner of its parallel camera and turned to face it, so that 0.001 units are one pixel
// of the 800 x 600 layout to the right and up), the throw target marker's arrow
// ("target_indicator_billboard.dff") and its textures ("<PP>\Hud\Textures\*.tga": the
// weapon icons, medals, markers, the kill symbol and the nitro flame frames).
#include "tools/content/Content.h"
#include "tools/content/Meshes.h"
#include "tools/packer/packer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace content {

namespace {

namespace gfx = kit::gfx;

constexpr float kUnit = 0.001f; // one virtual pixel
constexpr int kIconSize = 64;
constexpr int kFlameWidth = 128, kFlameHeight = 32;

const gfx::Rgba kPanel{18, 26, 44, 255};
const gfx::Rgba kEdge{255, 196, 40, 255};
const gfx::Rgba kUp{70, 220, 100, 255};
const gfx::Rgba kDown{230, 70, 50, 255};
const gfx::Rgba kMarker{255, 255, 255, 255};

// A panel's rects in layout pixels (top left, y down) where it shows, before the
// HUD's offset of `shownDown` pixels (its y offset, negated) moves it.
struct Rect {
    float x, y, width, height;
    int material;
};

struct Panel {
    const char* file;
    float shownDown; // pixels the HUD moves it down (its y offset / -0.001)
    std::vector<Rect> rects;
    std::vector<gfx::Rgba> materials;
};

// A panel with a thin accent line along its bottom edge.
std::vector<Rect> Framed(float x, float y, float w, float h) {
    return {{x, y, w, h, 0}, {x, y + h - 2, w, 2, 1}};
}

// An arrow pointing up or down in a box.
std::vector<Rect> Arrow(float x, float y, float size, bool up) {
    std::vector<Rect> rects;
    const int rows = 6;
    for (int row = 0; row < rows; ++row) {
        const float width = size * float(up ? row + 1 : rows - row) / float(rows);
        rects.push_back({x + (size - width) * 0.5f, y + size * 0.6f * float(row) / float(rows), width,
                         size * 0.6f / float(rows) + 0.5f, 0});
    }
    rects.push_back({x + size * 0.35f, up ? y + size * 0.6f : y - size * 0.4f, size * 0.3f, size * 0.4f, 0});
    return rects;
}

// The rear radar's blip: the HUD hangs it from a pivot 45 pixels above the top centre of
// the screen and swings it by up to 20 degrees towards the side of a rider behind the
// player, fading with the rider's distance. A head pointing down, back at the player,
// in the marker's colour on a dark outline, in the band of the top panels.
constexpr float kRadarTop = 64.0f; // below the pivot
constexpr float kRadarWidth = 20.0f, kRadarHeight = 14.0f;
constexpr int kRadarRows = 7;
constexpr float kRadarOutline = 2.0f;

// A head pointing down, its top edge `width` wide and centred on x = 0.
void AddDownHead(std::vector<Rect>& rects, float top, float width, float height, int material) {
    for (int row = 0; row < kRadarRows; ++row) {
        const float rowWidth = width * float(kRadarRows - row) / float(kRadarRows);
        rects.push_back({-rowWidth * 0.5f, top + height * float(row) / float(kRadarRows), rowWidth,
                         height / float(kRadarRows) + 0.5f, material});
    }
}

std::vector<Rect> RadarBlip() {
    std::vector<Rect> rects;
    AddDownHead(rects, kRadarTop, kRadarWidth, kRadarHeight, 0);
    AddDownHead(rects, kRadarTop + kRadarOutline, kRadarWidth - 3.0f * kRadarOutline,
                kRadarHeight - 3.0f * kRadarOutline, 1);
    return rects;
}

// The ring round a team leader's blip: a frame with its outline.
std::vector<Rect> RadarRing() {
    constexpr float kMargin = 5.0f, kLine = 2.0f;
    const float x = -kRadarWidth * 0.5f - kMargin, y = kRadarTop - kMargin;
    const float w = kRadarWidth + 2.0f * kMargin, h = kRadarHeight + 2.0f * kMargin;
    std::vector<Rect> rects;
    for (int material = 0; material < 2; ++material) {
        const float in = material == 0 ? 0.0f : kRadarOutline * 0.5f;
        const float line = material == 0 ? kLine + kRadarOutline : kLine;
        rects.push_back({x + in, y + in, w - 2.0f * in, line, material});
        rects.push_back({x + in, y + h - in - line, w - 2.0f * in, line, material});
        rects.push_back({x + in, y + in, line, h - 2.0f * in, material});
        rects.push_back({x + w - in - line, y + in, line, h - 2.0f * in, material});
    }
    return rects;
}

std::vector<Panel> Panels() {
    const std::vector<gfx::Rgba> framed = {kPanel, kEdge};
    std::vector<Panel> panels = {
        {"BoostBar.dff", 0, Framed(624, 483, 132, 21), framed},
        {"BoostIcon.dff", -21, {{594, 481, 24, 25, 0}, {600, 487, 12, 13, 1}}, {{255, 150, 30, 255}, kEdge}},
        {"Bottom.dff", -20, Framed(588, 474, 206, 120), framed},
        {"Centre.dff", 0, Framed(290, 8, 220, 52), framed},
        {"CentreCounter.dff", 0, Framed(296, 12, 208, 44), framed},
        {"CentreRight.dff", 0, Framed(516, 12, 100, 44), framed},
        {"RadarCircle.dff", 0, RadarRing(), {kPanel, kMarker}},
        {"RadarMarker.dff", 0, RadarBlip(), {kPanel, kMarker}},
        {"TopLeft.dff", 0, Framed(10, 8, 190, 48), framed},
        {"TopLeftSPLIT.dff", 0, Framed(12, 52, 150, 26), framed},
        {"TopLeftTIMER.dff", 0, Framed(10, 8, 190, 44), framed},
        {"TopRight.dff", 0, Framed(676, 6, 118, 60), framed},
        {"TopRightLAP.dff", 50, Framed(676, 88, 118, 36), framed},
        {"DownArrow.dff", 0, Arrow(640, 14, 26, false), {kDown}},
        {"UpArrow.dff", 0, Arrow(640, 14, 26, true), {kUp}},
        {"ShiftPane.dff", -20, Framed(12, 538, 150, 46), framed},
        {"mp_BoostBar.dff", 0, Framed(624, 243, 132, 21), framed},
        {"mp_BoostIcon.dff", 0, {{594, 241, 24, 25, 0}, {600, 247, 12, 13, 1}}, {{255, 150, 30, 255}, kEdge}},
        {"mp_Bottom.dff", 0, Framed(588, 236, 206, 58), framed},
        {"mp_CentreCounter.dff", 21, Framed(296, 26, 208, 26), framed},
        {"mp_DownArrow.dff", 21, Arrow(640, 28, 16, false), {kDown}},
        {"mp_UpArrow.dff", 21, Arrow(640, 28, 16, true), {kUp}},
        {"mp_ShiftPane.dff", 0, Framed(12, 266, 150, 26), framed},
        {"mp_FatalCounter.dff", 21, Framed(370, 46, 60, 30), framed},
        {"mp_TopLeftTimer.dff", 21, Framed(10, 24, 130, 26), framed},
        {"mp_TopRight.dff", 21, Framed(676, 23, 118, 30), framed},
        {"mp_TopRightLap.dff", 321, Framed(676, 54, 118, 22), framed},
    };
    return panels;
}

// The panel in clump units: x to the right, y up from the top left corner, at the place
// that the HUD's offset moves onto its rects.
gfx::Clump* PanelClump(const Panel& panel) {
    std::vector<PanelQuad> quads;
    for (const Rect& r : panel.rects)
        quads.push_back(
            {r.x * kUnit, -(r.y - panel.shownDown) * kUnit, r.width * kUnit, r.height * kUnit, r.material});
    return MakePanelClump(quads, panel.materials);
}

// [SECTION] Textures

using Pixels = std::vector<uint8_t>;

void Put(Pixels& rgba, int size, int x, int y, gfx::Rgba c) {
    if (x < 0 || y < 0 || x >= size || y >= size)
        return;
    uint8_t* p = &rgba[(size_t(y) * size_t(size) + size_t(x)) * 4];
    p[0] = c.r, p[1] = c.g, p[2] = c.b, p[3] = c.a;
}

void Disc(Pixels& rgba, int size, float cx, float cy, float radius, gfx::Rgba c) {
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
            if ((float(x) - cx) * (float(x) - cx) + (float(y) - cy) * (float(y) - cy) <= radius * radius)
                Put(rgba, size, x, y, c);
}

void Box(Pixels& rgba, int size, int x0, int y0, int x1, int y1, gfx::Rgba c) {
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x)
            Put(rgba, size, x, y, c);
}

// A thick line from (x0, y0) to (x1, y1).
void Line(Pixels& rgba, int size, float x0, float y0, float x1, float y1, float width, gfx::Rgba c) {
    const int steps = int(std::hypot(x1 - x0, y1 - y0)) + 1;
    for (int k = 0; k <= steps; ++k) {
        const float t = float(k) / float(steps);
        Disc(rgba, size, x0 + (x1 - x0) * t, y0 + (y1 - y0) * t, width * 0.5f, c);
    }
}

// The icon of weapon slot n: 0 empty, 1 to 8 the weapons 0 to 7, 9 spare.
Pixels WeaponIcon(int n) {
    const int s = kIconSize;
    Pixels rgba(size_t(s) * size_t(s) * 4, 0);
    const gfx::Rgba frame{20, 28, 46, 170}, metal{220, 224, 232, 255}, wood{176, 110, 52, 255},
        accent{255, 196, 40, 255}, red{220, 60, 40, 255};
    Box(rgba, s, 2, 2, s - 3, s - 3, frame);
    switch (n) {
    case 1: // club
        Line(rgba, s, 16, 50, 46, 14, 9, wood);
        break;
    case 2: // bat
        Line(rgba, s, 14, 52, 30, 34, 5, wood), Line(rgba, s, 30, 34, 48, 14, 10, wood);
        break;
    case 3: // pipe
        Line(rgba, s, 14, 50, 50, 14, 6, metal);
        break;
    case 4: // crowbar
        Line(rgba, s, 18, 50, 44, 16, 4, metal), Line(rgba, s, 44, 16, 52, 22, 4, metal);
        break;
    case 5: // stun gun
        Box(rgba, s, 14, 26, 40, 40, metal), Line(rgba, s, 42, 24, 50, 32, 3, accent),
            Line(rgba, s, 50, 32, 44, 36, 3, accent), Line(rgba, s, 44, 36, 54, 44, 3, accent);
        break;
    case 6: // shotgun
        Line(rgba, s, 8, 30, 56, 30, 5, metal), Box(rgba, s, 8, 30, 22, 42, wood);
        break;
    case 7: // grenade
        Disc(rgba, s, 32, 36, 14, {70, 100, 50, 255}), Box(rgba, s, 28, 16, 36, 22, metal);
        break;
    case 8: // petrol bomb
        Box(rgba, s, 24, 28, 40, 54, {120, 170, 90, 220}), Box(rgba, s, 29, 16, 35, 28, {120, 170, 90, 220}),
            Disc(rgba, s, 32, 12, 5, red);
        break;
    case 9:
        Disc(rgba, s, 32, 32, 10, accent);
        break;
    default:
        break;
    }
    return rgba;
}

Pixels Medal(gfx::Rgba colour) {
    Pixels rgba(size_t(kIconSize) * size_t(kIconSize) * 4, 0);
    Disc(rgba, kIconSize, 32, 32, 26, {40, 30, 10, 255});
    Disc(rgba, kIconSize, 32, 32, 22, colour);
    return rgba;
}

Pixels Marker(bool triangle) {
    Pixels rgba(size_t(kIconSize) * size_t(kIconSize) * 4, 0);
    if (triangle) {
        for (int y = 8; y < 56; ++y)
            Box(rgba, kIconSize, 32 - (y - 8) / 2, y, 32 + (y - 8) / 2, y, {255, 255, 255, 255});
    } else {
        Disc(rgba, kIconSize, 32, 32, 26, {255, 255, 255, 255});
        Disc(rgba, kIconSize, 32, 32, 18, {0, 0, 0, 0});
    }
    return rgba;
}

Pixels Kills() {
    Pixels rgba(size_t(kIconSize) * size_t(kIconSize) * 4, 0);
    Disc(rgba, kIconSize, 32, 28, 20, {235, 235, 225, 255});
    Box(rgba, kIconSize, 22, 42, 42, 54, {235, 235, 225, 255});
    Disc(rgba, kIconSize, 24, 28, 6, {20, 20, 20, 255});
    Disc(rgba, kIconSize, 40, 28, 6, {20, 20, 20, 255});
    for (int x = 24; x <= 40; x += 4)
        Box(rgba, kIconSize, x, 46, x + 1, 54, {20, 20, 20, 255});
    return rgba;
}

Pixels TargetFloor() {
    Pixels rgba(size_t(kIconSize) * size_t(kIconSize) * 4, 0);
    Disc(rgba, kIconSize, 32, 32, 30, {255, 60, 40, 200});
    Disc(rgba, kIconSize, 32, 32, 24, {0, 0, 0, 0});
    Disc(rgba, kIconSize, 32, 32, 6, {255, 60, 40, 200});
    return rgba;
}

// One nitro flame frame: a flame along the bar, brightest at its right end, licking
// by the frame's phase; `grow` is how much of the bar the flame fills (start and end).
std::vector<uint8_t> Flame(float phase, float grow) {
    std::vector<uint8_t> rgba(size_t(kFlameWidth) * size_t(kFlameHeight) * 4, 0);
    for (int y = 0; y < kFlameHeight; ++y) {
        for (int x = 0; x < kFlameWidth; ++x) {
            const float u = float(x) / float(kFlameWidth - 1), v = float(y) / float(kFlameHeight - 1);
            const float lick = 0.5f + 0.5f * std::sin(u * 19.0f + phase * 6.2831853f) *
                                          std::sin(v * 7.0f - phase * 6.2831853f * 2.0f);
            const float core = 1.0f - std::abs(v - 0.5f) * 2.0f;
            float heat =
                std::clamp(u * 0.8f + 0.2f, 0.0f, 1.0f) * (0.55f + 0.45f * lick) * (0.35f + 0.65f * core);
            if (u < 1.0f - grow)
                heat = 0.0f;
            uint8_t* p = &rgba[(size_t(y) * size_t(kFlameWidth) + size_t(x)) * 4];
            p[0] = uint8_t(std::clamp(heat * 2.0f, 0.0f, 1.0f) * 255.0f);
            p[1] = uint8_t(std::clamp(heat * 1.6f - 0.4f, 0.0f, 1.0f) * 255.0f);
            p[2] = uint8_t(std::clamp(heat * 2.0f - 1.4f, 0.0f, 1.0f) * 255.0f);
            p[3] = uint8_t(std::clamp(heat * 1.8f, 0.0f, 1.0f) * 255.0f);
        }
    }
    return rgba;
}

void AddTexture(std::vector<packer::Entry>& entries, const std::string& name, int width, int height,
                const std::vector<uint8_t>& rgba) {
    packer::Entry entry;
    entry.name = packer::EntryName(std::string(kProjectFolder) + "/Hud/Textures", name + ".tga");
    entry.bytes = EncodeTga(width, height, 32, rgba);
    entries.push_back(std::move(entry));
}

} // namespace

bool HudEntries(std::vector<packer::Entry>& entries) {
    bool ok = true;
    for (const Panel& panel : Panels()) {
        gfx::Clump* clump = PanelClump(panel);
        packer::Entry entry;
        entry.name = packer::EntryName(std::string(kCommonFolder) + "/Hud/Objects", panel.file);
        ok = gfx::ClumpWrite(clump, entry.bytes) && ok;
        gfx::ClumpDestroy(clump);
        entries.push_back(std::move(entry));
    }
    gfx::Clump* arrow = MakeTargetArrowClump();
    packer::Entry arrowEntry;
    arrowEntry.name =
        packer::EntryName(std::string(kCommonFolder) + "/Hud/Objects", "target_indicator_billboard.dff");
    ok = gfx::ClumpWrite(arrow, arrowEntry.bytes) && ok;
    gfx::ClumpDestroy(arrow);
    entries.push_back(std::move(arrowEntry));
    for (int n = 0; n < 10; ++n) {
        char name[32];
        std::snprintf(name, sizeof name, "weapon_%d_icon", n);
        AddTexture(entries, name, kIconSize, kIconSize, WeaponIcon(n));
    }
    AddTexture(entries, "silver_icon", kIconSize, kIconSize, Medal({200, 204, 214, 255}));
    AddTexture(entries, "gold_icon", kIconSize, kIconSize, Medal({240, 190, 40, 255}));
    AddTexture(entries, "marker_triangle", kIconSize, kIconSize, Marker(true));
    AddTexture(entries, "marker_circle", kIconSize, kIconSize, Marker(false));
    AddTexture(entries, "kills", kIconSize, kIconSize, Kills());
    AddTexture(entries, "target_indicator_floor", kIconSize, kIconSize, TargetFloor());
    const struct {
        const char* format;
        int frames;
        int kind; // 0 start, 1 loop, 2 end
    } flames[] = {
        {"Nitro/burnstart_%02d", 10, 0}, {"Nitro/burnloop_%02d", 14, 1}, {"Nitro/burnend_%02d", 8, 2}};
    for (const auto& flame : flames) {
        for (int frame = 1; frame <= flame.frames; ++frame) {
            const float t = float(frame - 1) / float(flame.frames);
            const float grow = flame.kind == 0 ? (t + 0.1f) : flame.kind == 2 ? 1.0f - t : 1.0f;
            char name[48];
            std::snprintf(name, sizeof name, flame.format, frame);
            AddTexture(entries, name, kFlameWidth, kFlameHeight, Flame(t, grow));
        }
    }
    return ok;
}

} // namespace content
