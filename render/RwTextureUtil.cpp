#include "render/RwTextureUtil.h"

#include "core/Debug.h"
#include "kit/gfx/texture.h"

namespace {

constexpr const char* kTransparentKey = "is_transparent";
// Texels of alpha 128 count as opaque (the full alpha of the art's palettes).
constexpr uint8_t kOpaqueAlpha = 128;
constexpr int kFormat4444 = 0x300;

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
        for (int y = 0; y < raster->height && !transparent; ++y) {
            for (int x = 0; x < raster->width; ++x) {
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
