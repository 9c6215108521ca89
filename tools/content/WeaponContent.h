#pragma once
// The eight weapon models "<PP>\Weapons\w00_BaseballBat.dff" .. "w07_Grenade.dff" and
// their textures under "<PP>\Weapons\Textures\", the entries of "weapons.dat". Each is
// made of simple solids with its grip at the origin: held in the rider's hand bone, a
// club's shaft runs up out of the fist along +z and a gun's barrel along +x, the way
// the arm points.
#include "kit/gfx/clump.h"

#include <vector>

namespace packer {
struct Entry;
}

namespace content {

constexpr int kWeaponModels = 8;
// "w00_BaseballBat" .. "w07_Grenade": the model's file stem and its texture's name.
const char* WeaponStem(int kind);
kit::gfx::Clump* MakeWeaponClump(int kind);
// The texture's RGBA rows (kWeaponTextureSize square).
constexpr int kWeaponTextureSize = 16;
std::vector<uint8_t> WeaponTexels(int kind);
// The models and TGA textures as archive entries.
bool WeaponEntries(std::vector<packer::Entry>& entries);
// The thrown weapons' flying models "<PP>\items\objects\molotov.dff" and
// "grenade.dff" (the petrol bomb's and the grenade's), their textures under
// "<PP>\items\<TP>\", as entries of "items.dat".
bool ProjectileEntries(std::vector<packer::Entry>& entries);
// The weapon crates' glow "<PP>\Items\<TP>\weaponglow.tga": a soft white ring with
// alpha (kWeaponGlowSize square), which the crate tints and pulses; an entry of
// "items.dat".
constexpr int kWeaponGlowSize = 64;
std::vector<uint8_t> WeaponGlowTexels();
void AddWeaponGlow(std::vector<packer::Entry>& entries);

} // namespace content
