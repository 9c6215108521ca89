// The weapons: the bat, pipe, crowbar, spiked club, stun gun, sawn-off shotgun, petrol
// bomb bottle and grenade, each a handful of boxes and cylinders in metres.
#include "tools/content/WeaponContent.h"

#include "tools/content/Content.h"
#include "tools/content/Meshes.h"
#include "tools/packer/packer.h"

#include <cmath>
#include <cstdio>
#include <string>

namespace content {
namespace {

namespace gfx = kit::gfx;

struct WeaponRow {
    const char* stem;
    gfx::Rgba base, stripe; // the texture's colour and its grain
};

// The stems keep the game's file names ("Crobar" as the game spells it).
constexpr WeaponRow kWeapons[kWeaponModels] = {
    {"w00_BaseballBat", {176, 128, 78, 255}, {150, 104, 60, 255}},
    {"w01_Pipe", {120, 124, 130, 255}, {96, 98, 104, 255}},
    {"w02_Crobar", {170, 30, 26, 255}, {60, 60, 64, 255}},
    {"w03_Club", {110, 72, 40, 255}, {200, 200, 196, 255}},
    {"w04_Tazer", {36, 36, 40, 255}, {230, 200, 30, 255}},
    {"w05_Shotgun", {54, 56, 60, 255}, {120, 80, 46, 255}},
    {"w06_Molotov", {40, 120, 50, 255}, {220, 210, 180, 255}},
    {"w07_Grenade", {84, 96, 52, 255}, {60, 70, 36, 255}},
};

Solid Box(gfx::V3 centre, gfx::V3 half) { return {Solid::kBox, centre, half, 2}; }
// A round bar of `radius` from `from` to `to` along the axis.
Solid Bar(int axis, float from, float to, float radius, gfx::V3 offset = {}) {
    gfx::V3 centre = offset, half{radius, radius, radius};
    const float middle = (from + to) / 2, length = (to - from) / 2;
    (axis == 0 ? centre.x : axis == 1 ? centre.y : centre.z) += middle;
    (axis == 0 ? half.x : axis == 1 ? half.y : half.z) = length;
    return {Solid::kCylinder, centre, half, axis};
}

std::vector<Solid> Solids(int kind) {
    constexpr int x = 0, z = 2;
    switch (kind) {
    case 0: // baseball bat: knob, handle, the barrel thickening to its end
        return {Bar(z, -0.10f, -0.08f, 0.03f), Bar(z, -0.08f, 0.20f, 0.018f), Bar(z, 0.20f, 0.45f, 0.03f),
                Bar(z, 0.45f, 0.78f, 0.038f)};
    case 1: // lead pipe with a joint at its end
        return {Bar(z, -0.10f, 0.62f, 0.02f), Bar(z, 0.62f, 0.68f, 0.028f)};
    case 2: // crowbar: a square bar, its claw bent to the side
        return {Box({0, 0, 0.27f}, {0.012f, 0.012f, 0.37f}), Box({0.04f, 0, 0.63f}, {0.05f, 0.012f, 0.012f}),
                Box({0.0f, 0, -0.12f}, {0.012f, 0.03f, 0.012f})};
    case 3: { // spiked club: handle, a thick head, spikes round it
        std::vector<Solid> club{Bar(z, -0.10f, 0.25f, 0.02f), Bar(z, 0.25f, 0.62f, 0.045f)};
        for (int i = 0; i < 6; ++i) {
            const float along = 0.32f + 0.05f * float(i);
            const float side = (i % 2 ? 1.0f : -1.0f) * 0.06f;
            club.push_back(i % 3 ? Box({side, 0, along}, {0.02f, 0.006f, 0.006f})
                                 : Box({0, side, along}, {0.006f, 0.02f, 0.006f}));
        }
        return club;
    }
    case 4: // stun gun: grip, body along the arm, two prongs
        return {Box({0, 0, 0}, {0.016f, 0.014f, 0.05f}), Box({0.06f, 0, 0.06f}, {0.075f, 0.016f, 0.022f}),
                Box({0.145f, 0.008f, 0.06f}, {0.01f, 0.003f, 0.003f}),
                Box({0.145f, -0.008f, 0.06f}, {0.01f, 0.003f, 0.003f})};
    case 5: // sawn-off shotgun: stock grip and two short barrels along the arm
        return {Box({0, 0, 0}, {0.02f, 0.016f, 0.06f}), Box({0.07f, 0, 0.05f}, {0.06f, 0.02f, 0.025f}),
                Bar(x, 0.10f, 0.40f, 0.014f, {0, 0.015f, 0.06f}),
                Bar(x, 0.10f, 0.40f, 0.014f, {0, -0.015f, 0.06f})};
    case 6: // petrol bomb: bottle, neck and the rag
        return {Bar(z, -0.12f, 0.10f, 0.035f), Bar(z, 0.10f, 0.18f, 0.012f),
                Box({0, 0, 0.21f}, {0.02f, 0.02f, 0.03f})};
    default: // grenade: body, lever and pin
        return {Bar(z, -0.04f, 0.04f, 0.032f), Box({0.02f, 0, 0.055f}, {0.03f, 0.008f, 0.012f}),
                Bar(x, -0.02f, 0.0f, 0.008f, {0, 0, 0.06f})};
    }
}

} // namespace

const char* WeaponStem(int kind) { return kind >= 0 && kind < kWeaponModels ? kWeapons[kind].stem : ""; }

gfx::Clump* MakeWeaponClump(int kind) {
    if (kind < 0 || kind >= kWeaponModels)
        return nullptr;
    return MakeSolidsClump(Solids(kind), kWeapons[kind].stem);
}

std::vector<uint8_t> WeaponTexels(int kind) {
    const WeaponRow& row = kWeapons[kind >= 0 && kind < kWeaponModels ? kind : 0];
    std::vector<uint8_t> texels;
    texels.reserve(size_t(kWeaponTextureSize * kWeaponTextureSize * 4));
    for (int y = 0; y < kWeaponTextureSize; ++y) {
        for (int x = 0; x < kWeaponTextureSize; ++x) {
            const gfx::Rgba& c = (x + 2 * y) % 7 == 0 ? row.stripe : row.base;
            texels.insert(texels.end(), {c.r, c.g, c.b, 255});
        }
    }
    return texels;
}

// The weapon's model as `modelName` and its texture in `textureFolder` (both with
// their folders, backslashes).
bool AddWeaponModel(int kind, const std::string& modelName, const std::string& textureFolder,
                    std::vector<packer::Entry>& entries) {
    const std::string stem = kWeapons[kind].stem;
    packer::Entry model;
    model.name = modelName;
    gfx::Clump* clump = MakeWeaponClump(kind);
    const bool written = gfx::ClumpWrite(clump, model.bytes);
    gfx::ClumpDestroy(clump);
    if (!written) {
        std::fprintf(stderr, "vostek-content: cannot write the weapon %s\n", stem.c_str());
        return false;
    }
    packer::Entry texture;
    texture.name = textureFolder + stem + ".tga";
    texture.bytes = EncodeTga(kWeaponTextureSize, kWeaponTextureSize, 24, WeaponTexels(kind));
    entries.push_back(std::move(model));
    entries.push_back(std::move(texture));
    return true;
}

bool WeaponEntries(std::vector<packer::Entry>& entries) {
    for (int kind = 0; kind < kWeaponModels; ++kind) {
        const std::string name = std::string("data\\pc\\Weapons\\") + kWeapons[kind].stem + ".dff";
        if (!AddWeaponModel(kind, name, "data\\pc\\Weapons\\Textures\\", entries))
            return false;
    }
    return true;
}

bool ProjectileEntries(std::vector<packer::Entry>& entries) {
    struct Flying {
        int kind;
        const char* model;
    };
    constexpr int kPetrolBomb = 6, kGrenade = 7;
    constexpr Flying kFlying[] = {{kPetrolBomb, "molotov"}, {kGrenade, "grenade"}};
    const std::string textures = std::string("data\\pc\\items\\") + kTextureSetFolder + "\\";
    for (const Flying& row : kFlying) {
        const std::string name = std::string("data\\pc\\items\\objects\\") + row.model + ".dff";
        if (!AddWeaponModel(row.kind, name, textures, entries))
            return false;
    }
    return true;
}

std::vector<uint8_t> WeaponGlowTexels() {
    // The ring's radius and half width as shares of the half side; the alpha falls off
    // as a smooth bump across the ring, nothing inside or outside it.
    constexpr float kRingRadius = 0.7f;
    constexpr float kRingHalfWidth = 0.25f;
    constexpr uint8_t kWhite = 255;
    std::vector<uint8_t> texels;
    texels.reserve(size_t(kWeaponGlowSize) * kWeaponGlowSize * 4);
    const float half = 0.5f * float(kWeaponGlowSize);
    for (int y = 0; y < kWeaponGlowSize; ++y) {
        for (int x = 0; x < kWeaponGlowSize; ++x) {
            const float dx = (float(x) + 0.5f - half) / half;
            const float dy = (float(y) + 0.5f - half) / half;
            const float across = std::fabs(std::sqrt(dx * dx + dy * dy) - kRingRadius) / kRingHalfWidth;
            const float bump = across < 1.0f ? 0.5f + 0.5f * std::cos(across * 3.14159265f) : 0.0f;
            texels.insert(texels.end(), {kWhite, kWhite, kWhite, uint8_t(bump * 255.0f + 0.5f)});
        }
    }
    return texels;
}

void AddWeaponGlow(std::vector<packer::Entry>& entries) {
    packer::Entry glow;
    glow.name = std::string("data\\pc\\items\\") + kTextureSetFolder + "\\weaponglow.tga";
    glow.bytes = EncodeTga(kWeaponGlowSize, kWeaponGlowSize, 32, WeaponGlowTexels());
    entries.push_back(std::move(glow));
}

} // namespace content
