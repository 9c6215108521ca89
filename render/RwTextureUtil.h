#pragma once
// Texture helpers: whether a texture has transparent texels (the world's two-pass
// drawing and the texture preparation ask), a visit of a dictionary's textures, and
// the texel passes that prepare level and sky textures for the glow: a conversion to
// 32-bit pixels, a tint and an alpha computed from each texel's colour.
#include <cstdint>
#include <functional>

namespace kit::gfx {
class Raster;
class TexDictionary;
class Texture;
} // namespace kit::gfx

struct Color;

namespace RwTextureUtil {

// Remembered on the texture as the user data "is_transparent".
bool IsRwTextureTransparent(kit::gfx::Texture* texture);
void ForAllTextures(kit::gfx::TexDictionary* dictionary,
                    const std::function<void(kit::gfx::Texture*)>& functor);

// Gives the texture a new 32-bit mipmapped raster with the old one's pixels and
// destroys the old one; its anisotropy stays. Null for a texture without raster or
// when the image cannot be made; the old raster when the new one cannot be made.
kit::gfx::Raster* ConvertTo8888(kit::gfx::Texture* texture);
// Each colour byte c becomes c x its channel's factor, clamped to 255; with
// alphaWeighted the factor leans towards 1 as the texel's alpha falls. Alpha stays.
// A palettised raster has its palette changed, not its pixels; any other raster that
// is not 32-bit is converted first.
void TintTexture(kit::gfx::Texture* texture, float r, float g, float b, bool alphaWeighted);
// Every palette entry or pixel gets the alpha byte `function` returns for its
// colour (each channel byte / 256).
void SetAlphaFromColor(kit::gfx::Texture* texture, const std::function<uint8_t(const Color&)>& function);

} // namespace RwTextureUtil
