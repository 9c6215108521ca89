// The glow's texel passes: tint and alpha from colour change a palettised texture's
// palette, not its pixels; a tint clamps; the 32-bit conversion keeps the texture's
// anisotropy and its texels.
#include "core/Color.h"
#include "kit/gfx/raster.h"
#include "kit/gfx/texture.h"
#include "render/RwTextureUtil.h"

#include <gtest/gtest.h>

namespace {

namespace gfx = kit::gfx;

// The raster holds 8-bit indices into a 256-entry palette. Both passes have to work on the palette
// alone, because a pass that ran over the pixel bytes would renumber which entry each texel uses.
TEST(TextureUtil, PalettisedTexturesChangeTheirPaletteNotTheirPixels) {
    gfx::Raster* raster =
        gfx::RasterCreate(4, 4, 8, gfx::kRasterTexture | gfx::kFormat8888 | gfx::kFormatPal8);
    ASSERT_NE(raster, nullptr);
    ASSERT_EQ(raster->palette.size(), 256u);
    for (size_t i = 0; i < raster->palette.size(); ++i) {
        // Red differs in each entry so that a single entry can be checked by value. Blue starts at
        // 255 so that the tint has to overflow.
        raster->palette[i] = {uint8_t(i), 100, 255, 128};
    }
    for (size_t i = 0; i < raster->pixels.size(); ++i) {
        raster->pixels[i] = uint8_t(i * 13);
    }
    const std::vector<uint8_t> pixels = raster->pixels;
    gfx::Texture* texture = gfx::TextureCreate(raster);
    RwTextureUtil::TintTexture(texture, 1.2f, 0.5f, 1.2f, false);
    // The callback sees the colour after the tint. Green is 100 x 0.5 = 50 by now, and 50 / 255 x
    // 256 = 50.2 truncates to an alpha of 50. With the two passes swapped, alpha would be 100.
    RwTextureUtil::SetAlphaFromColor(texture, [](const Color& c) { return uint8_t(c.g * 256); });
    EXPECT_EQ(texture->raster, raster);
    EXPECT_EQ(raster->pixels, pixels);
    int changed = 0;
    for (size_t i = 0; i < raster->palette.size(); ++i) {
        const gfx::Rgba& entry = raster->palette[i];
        changed += entry.g == 50 && entry.a == 50;
        EXPECT_EQ(entry.b, 255); // 255 x 1.2 is clamped
    }
    EXPECT_EQ(changed, 256);
    // Entry 100 has red 100, and 100 x 1.2 = 120.
    EXPECT_EQ(raster->palette[100].r, 120);
    gfx::TextureDestroy(texture);
}

TEST(TextureUtil, ConversionTo32BitsKeepsTexelsAndAnisotropyAndTintClamps) {
    gfx::Raster* raster = gfx::RasterCreate(2, 2, 24, gfx::kRasterTexture | gfx::kFormat888);
    ASSERT_NE(raster, nullptr);
    // Texels take four bytes here even though the format is 888. The fourth byte is set to 77 to
    // show that the conversion carries it over as alpha.
    for (size_t i = 0; i < raster->pixels.size(); i += 4) {
        raster->pixels[i] = 255, raster->pixels[i + 1] = 100, raster->pixels[i + 2] = 10,
        raster->pixels[i + 3] = 77;
    }
    gfx::Texture* texture = gfx::TextureCreate(raster);
    gfx::TextureSetAnisotropy(texture, 4);
    // The returned raster is also the texture's new one, so from here on the test looks only at
    // `converted`.
    gfx::Raster* converted = RwTextureUtil::ConvertTo8888(texture);
    ASSERT_NE(converted, nullptr);
    EXPECT_EQ(texture->raster, converted);
    EXPECT_EQ(gfx::RasterGetFormat(converted) & gfx::kFormatPixelMask, gfx::kFormat8888);
    EXPECT_TRUE(gfx::RasterGetFormat(converted) & gfx::kFormatMipmap);
    EXPECT_EQ(texture->anisotropy, 4);
    EXPECT_EQ(converted->pixels[3], 77);
    // 255 x 1.2 = 306 stops at 255 instead of wrapping to 50, and 100 x 1.2 = 120.
    RwTextureUtil::TintTexture(texture, 1.2f, 1.2f, 1.2f, false);
    EXPECT_EQ(converted->pixels[0], 255);
    EXPECT_EQ(converted->pixels[1], 120);
    EXPECT_EQ(converted->pixels[3], 77); // alpha stays
    gfx::TextureDestroy(texture);
    // A texture without a raster has nothing to convert, and the result is null.
    gfx::Texture* empty = gfx::TextureCreate(nullptr);
    EXPECT_EQ(RwTextureUtil::ConvertTo8888(empty), nullptr);
    gfx::TextureDestroy(empty);
}

} // namespace
