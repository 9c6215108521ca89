/*
 * Answers whether a texture has see-through texels, and rewrites texels in place for the glow. The
 * answer comes from the raster's format, its palette or its pixels and is kept in the texture's
 * user data, so texel changes belong before the first question. Tinting and setting alpha share
 * one walk over the texels, which edits the palette of a palettised raster and otherwise works on
 * 32-bit pixels, converting first where needed. A conversion replaces the texture's raster, so
 * pointers to the old one end there.
 */
#include "render/RwTextureUtil.h"

#include "core/Color.h"
#include "core/Debug.h"
#include "kit/gfx/image.h"
#include "kit/gfx/texture.h"
#include "render/World.h"

namespace {

constexpr const char* kTransparentKey = "is_transparent";
// Texels of alpha 128 count as opaque (the full alpha of the art's palettes).
constexpr uint8_t kOpaqueAlpha = 128;
constexpr int kFormat4444 = 0x300;

// Settles by format where it can and looks at alpha bytes only for 32-bit colours. No raster and a
// raster that cannot be locked both count as opaque.
bool ComputeTransparent(kit::gfx::Raster* raster) {
    if (!raster) {
        return false;
    }
    kit::gfx::Raster* root = kit::gfx::RasterGetRoot(raster);
    int pixelFormat = root->format & kit::gfx::kFormatPixelMask;
    if (kit::gfx::RasterIsPalettised(root)) {
        if (pixelFormat == kFormat4444) {
            return true;
        }
        if (pixelFormat != kit::gfx::kFormat8888) {
            return false;
        }
        // One entry with another alpha decides, whether or not a pixel uses it.
        for (const kit::gfx::Rgba& entry : root->palette) {
            if (entry.a != kOpaqueAlpha) {
                return true;
            }
        }
        return false;
    }
    switch (pixelFormat) {
    case kit::gfx::kFormatDefault:
    case kit::gfx::kFormat888:
        return false;
    case kFormat4444:
        return true;
    case kit::gfx::kFormat8888: {
        const uint8_t* pixels = kit::gfx::RasterLock(raster, 0, kit::gfx::kLockRead);
        if (!pixels) {
            return false;
        }
        bool transparent = false;
        int stride = kit::gfx::RasterGetStride(raster);
        // The break leaves the inner loop and the flag the outer one, so RasterUnlock is reached
        // with either result.
        for (int y = 0; y < raster->height && !transparent; ++y) {
            for (int x = 0; x < raster->width; ++x) {
                // Rows lie stride bytes apart and alpha is byte 3 of a texel: with a stride of 64,
                // x 3 and y 2 give 2 x 64 + 3 x 4 + 3 = 143.
                if (pixels[size_t(y) * size_t(stride) + size_t(x) * 4 + 3] != kOpaqueAlpha) {
                    transparent = true;
                    break;
                }
            }
        }
        kit::gfx::RasterUnlock(raster);
        return transparent;
    }
    default:
        DebugWarning("RwTextureUtil::IsRwTextureTransparent: unexpected raster format! (%x)\n", root->format);
        return false;
    }
}

// Runs `visit` on every RGBA texel of the texture (the palette of a palettised
// raster), converting a raster that is neither palettised nor 32-bit first.
template <typename Visit> void ForAllTexels(kit::gfx::Texture* texture, Visit visit) {
    if (!texture || !texture->raster)
        return;
    kit::gfx::Raster* raster = kit::gfx::RasterGetRoot(texture->raster);
    if (kit::gfx::RasterIsPalettised(raster)) {
        if (!kit::gfx::RasterLockPalette(raster, kit::gfx::kLockReadWrite))
            return;
        for (kit::gfx::Rgba& entry : raster->palette)
            visit(entry);
        kit::gfx::RasterUnlockPalette(raster);
        return;
    }
    // The conversion destroys the old raster, so the pointer has to be taken anew from its result.
    if ((raster->format & kit::gfx::kFormatPixelMask) != kit::gfx::kFormat8888) {
        raster = RwTextureUtil::ConvertTo8888(texture);
        if (!raster)
            return;
        raster = kit::gfx::RasterGetRoot(raster);
    }
    uint8_t* pixels = kit::gfx::RasterLock(raster, 0, kit::gfx::kLockReadWrite);
    if (!pixels)
        return;
    auto* texels = reinterpret_cast<kit::gfx::Rgba*>(pixels);
    // Counted from the storage at four bytes a texel: 16384 bytes make 4096 visits.
    size_t count = raster->pixels.size() / 4;
    for (size_t i = 0; i < count; ++i)
        visit(texels[i]);
    kit::gfx::RasterUnlock(raster);
}

} // namespace

namespace RwTextureUtil {

bool IsRwTextureTransparent(kit::gfx::Texture* texture) {
    if (!texture) {
        return false;
    }
    auto it = texture->userData.find(kTransparentKey);
    if (it != texture->userData.end() && !it->second.empty()) {
        return it->second[0] == 1;
    }
    bool transparent = ComputeTransparent(texture->raster);
    texture->userData[kTransparentKey] = {transparent ? 1 : 0};
    return transparent;
}

void ForAllTextures(kit::gfx::TexDictionary* dictionary,
                    const std::function<void(kit::gfx::Texture*)>& functor) {
    kit::gfx::TexDictionaryForAllTextures(dictionary, functor);
}

} // namespace RwTextureUtil

namespace RwTextureUtil {

kit::gfx::Raster* ConvertTo8888(kit::gfx::Texture* texture) {
    if (!texture || !texture->raster)
        return nullptr;
    kit::gfx::Raster* old = texture->raster;
    const int anisotropy = texture->anisotropy;
    const int width = kit::gfx::RasterGetWidth(old), height = kit::gfx::RasterGetHeight(old);
    kit::gfx::Image* image = kit::gfx::ImageCreate(width, height, 32);
    if (!image || !kit::gfx::ImageAllocatePixels(image)) {
        kit::gfx::ImageDestroy(image);
        return nullptr;
    }
    // A colour raster's own texels, alpha included (a read-back would give formats
    // without alpha 255, yet the glow passes keep what the texels hold).
    kit::gfx::Raster* root = kit::gfx::RasterGetRoot(old);
    // A 16-bit raster holds half the image's bytes and so goes through the read-back.
    if (root == old && !kit::gfx::RasterIsPalettised(root) && root->pixels.size() == image->pixels.size())
        image->pixels = root->pixels;
    else
        kit::gfx::RasterReadPixels(old, image->pixels);
    // The two mipmap switches are global to the kit, so their values are kept and put back right
    // after the creation, before its result is tested, which covers a failure as well.
    const bool mipmapping = kit::gfx::TextureGetMipmapping();
    const bool autoMipmapping = kit::gfx::TextureGetAutoMipmapping();
    kit::gfx::TextureSetMipmapping(true);
    kit::gfx::TextureSetAutoMipmapping(true);
    kit::gfx::Raster* raster =
        kit::gfx::RasterCreate(width, height, 32,
                               kit::gfx::kRasterTexture | kit::gfx::kFormat8888 | kit::gfx::kFormatMipmap |
                                   kit::gfx::kFormatAutoMipmap);
    kit::gfx::TextureSetMipmapping(mipmapping);
    kit::gfx::TextureSetAutoMipmapping(autoMipmapping);
    if (!raster) {
        kit::gfx::ImageDestroy(image);
        return old;
    }
    kit::gfx::RasterSetFromImage(raster, image);
    // The alpha flag is read from the old raster, and the texture pointed at the new one, before
    // the old one is destroyed.
    kit::gfx::RasterSetHasAlpha(raster, kit::gfx::RasterGetHasAlpha(old));
    texture->raster = raster;
    kit::gfx::RasterDestroy(old);
    kit::gfx::ImageDestroy(image);
    kit::gfx::TextureSetAnisotropy(texture, anisotropy);
    return raster;
}

void TintTexture(kit::gfx::Texture* texture, float r, float g, float b, bool alphaWeighted) {
    const float factors[3] = {r, g, b};
    ForAllTexels(texture, [&](kit::gfx::Rgba& texel) {
        uint8_t* channels[3] = {&texel.r, &texel.g, &texel.b};
        for (int c = 0; c < 3; ++c) {
            // Alpha is not written here, so the three channels of a texel are weighted by the same
            // value. Without weighting a factor of 0.5 takes 200 to 100.
            float k = alphaWeighted ? TextureModging::WeightedFactor(factors[c], texel.a) : factors[c];
            *channels[c] = uint8_t(TextureModging::TintByte(*channels[c], k));
        }
    });
}

void SetAlphaFromColor(kit::gfx::Texture* texture, const std::function<uint8_t(const Color&)>& function) {
    ForAllTexels(texture, [&](kit::gfx::Rgba& texel) {
        // The function sees the old alpha too; a byte of 128 arrives as 0.5 and 255 as just under
        // 1.
        texel.a =
            function(Color::FromRGBA(texel.r / 256.0f, texel.g / 256.0f, texel.b / 256.0f, texel.a / 256.0f));
    });
}

} // namespace RwTextureUtil
