// Textures, the texture-read chain and texture dictionaries (chunk 0x23).
#include "kit/gfx/texture.h"

#include "kit/gfx/detail/bytes.h"
#include "kit/gfx/detail/device.h"
#include "kit/gfx/image.h"

#include <algorithm>
#include <cstring>
#include <strings.h>

namespace kit::gfx {
namespace {

TexDictionary* currentDictionary = nullptr;
// Lists each dictionary from TexDictionaryCreate until TexDictionaryDestroy, so that
// ResetTextureSystem can free those still alive. As a function-local static the list is built on
// first use.
std::vector<TexDictionary*>& Dictionaries() {
    static std::vector<TexDictionary*> all;
    return all;
}
TextureReadCallBack readCallBack = TextureReadImage;
bool mipmapping = false;
bool autoMipmapping = false;

// Our dictionary layout, after the 12-byte chunk header (type, size, version):
// u32 layout version, u32 texture count; per texture: name and mask (u32 length,
// bytes), i32 filter, address u, address v, width, height, depth, format, has
// alpha; u32 palette entries and RGBA entries; then the pixels (RGBA8 rows or one
// index byte per pixel).
constexpr uint32_t kLayoutVersion = 1;

using Writer = detail::ByteWriter;
using Reader = detail::ByteReader;

} // namespace

namespace detail {
// The loop ends because TexDictionaryDestroy takes its argument off the list. Textures with
// references held elsewhere outlive their dictionary.
void ResetTextureSystem() {
    while (!Dictionaries().empty()) {
        TexDictionaryDestroy(Dictionaries().back());
    }
    currentDictionary = nullptr;
    readCallBack = TextureReadImage;
    mipmapping = autoMipmapping = false;
}
} // namespace detail

// Takes over the raster, which TextureDestroy frees with the last reference. The new texture
// starts with one reference, which belongs to the caller.
Texture* TextureCreate(Raster* raster) {
    auto* texture = new Texture();
    texture->raster = raster;
    return texture;
}

bool TextureDestroy(Texture* texture) {
    if (!texture) {
        return false;
    }
    // With refCount 2 the first call leaves 1 and the texture alive; the second goes on to free
    // it. True means a reference was dropped, not that the memory is gone.
    if (--texture->refCount > 0) {
        return true;
    }
    if (texture->dictionary) {
        auto& list = texture->dictionary->textures;
        list.erase(std::remove(list.begin(), list.end(), texture), list.end());
    }
    RasterDestroy(texture->raster);
    delete texture;
    return true;
}

// The texture must not be null, here and in the setters below; they return it so that calls can be
// chained.
Texture* TextureAddRef(Texture* texture) {
    ++texture->refCount;
    return texture;
}
Texture* TextureSetName(Texture* texture, const char* name) {
    texture->name = name ? name : "";
    return texture;
}
Texture* TextureSetMaskName(Texture* texture, const char* mask) {
    texture->mask = mask ? mask : "";
    return texture;
}
Texture* TextureSetFilterMode(Texture* texture, int filter) {
    texture->filter = filter;
    return texture;
}
Texture* TextureSetAddressing(Texture* texture, int address) {
    texture->addressU = texture->addressV = address;
    return texture;
}
Texture* TextureSetAddressingU(Texture* texture, int address) {
    texture->addressU = address;
    return texture;
}
Texture* TextureSetAddressingV(Texture* texture, int address) {
    texture->addressV = address;
    return texture;
}
Texture* TextureSetAnisotropy(Texture* texture, int anisotropy) {
    texture->anisotropy = std::clamp(anisotropy, 1, TextureGetMaxAnisotropy());
    return texture;
}
int TextureGetMaxAnisotropy() { return 16; }

void TextureSetReadCallBack(TextureReadCallBack callBack) {
    readCallBack = callBack ? callBack : TextureReadImage;
}
TextureReadCallBack TextureGetReadCallBack() { return readCallBack; }
void TextureSetMipmapping(bool on) { mipmapping = on; }
bool TextureGetMipmapping() { return mipmapping; }
void TextureSetAutoMipmapping(bool on) { autoMipmapping = on; }
bool TextureGetAutoMipmapping() { return autoMipmapping; }

// Goes from image to raster to texture. The image is only a stepping stone, destroyed on success
// and on failure alike; the returned texture is in no dictionary and carries one reference.
Texture* TextureReadImage(const char* name, const char* maskName) {
    Image* image = ImageReadMasked(name, maskName);
    if (!image) {
        return nullptr;
    }
    int format = ImageFindRasterFormat(image);
    if (mipmapping)
        format |= kFormatMipmap;
    if (autoMipmapping)
        format |= kFormatAutoMipmap;
    Raster* raster = RasterCreate(image->width, image->height, image->depth, kRasterTexture | format);
    if (!raster || !RasterSetFromImage(raster, image)) {
        RasterDestroy(raster);
        ImageDestroy(image);
        return nullptr;
    }
    ImageDestroy(image);
    Texture* texture = TextureCreate(raster);
    TextureSetName(texture, name);
    TextureSetMaskName(texture, maskName);
    texture->filter = mipmapping ? kFilterLinearMipLinear : kFilterLinear;
    return texture;
}

Texture* TextureRead(const char* name, const char* maskName) {
    if (!name) {
        return nullptr;
    }
    // Both the name and the mask must match: a null mask finds just a texture whose mask name is
    // empty. A hit gains a reference for the caller beside the one the dictionary holds, and the
    // callback is not run.
    if (Texture* found = TexDictionaryFindTexture(currentDictionary, name, maskName)) {
        return TextureAddRef(found);
    }
    Texture* texture = readCallBack(name, maskName);
    if (!texture) {
        SetLastError(kErrorTextureNotFound);
        return nullptr;
    }
    // A fresh texture arrives with the caller's single reference. Adding it to the dictionary does
    // not count one, so the AddRef brings the total to 2: one for the dictionary, one for the
    // caller. A texture the callback has already filed in a dictionary stays there.
    if (currentDictionary && !texture->dictionary) {
        TexDictionaryAddTexture(currentDictionary, texture);
        TextureAddRef(texture);
    }
    return texture;
}

TexDictionary* TexDictionaryCreate() {
    auto* dictionary = new TexDictionary();
    Dictionaries().push_back(dictionary);
    return dictionary;
}

bool TexDictionaryDestroy(TexDictionary* dictionary) {
    if (!dictionary) {
        return false;
    }
    // Otherwise TextureRead would go on searching freed memory.
    if (dictionary == currentDictionary) {
        currentDictionary = nullptr;
    }
    std::vector<Texture*> textures = dictionary->textures;
    for (Texture* texture : textures) {
        // Clearing the back pointer keeps TextureDestroy from editing the dictionary's list, and a
        // texture that survives through another reference no longer points at the dictionary about
        // to be deleted.
        texture->dictionary = nullptr;
        TextureDestroy(texture);
    }
    auto& all = Dictionaries();
    all.erase(std::remove(all.begin(), all.end(), dictionary), all.end());
    delete dictionary;
    return true;
}

// Borrowed, not owned. Null is allowed: TextureRead then goes straight to the callback and files
// nothing.
TexDictionary* TexDictionarySetCurrent(TexDictionary* dictionary) {
    currentDictionary = dictionary;
    return dictionary;
}

TexDictionary* TexDictionaryGetCurrent() { return currentDictionary; }

// The dictionary takes over one of the caller's references; refCount is not touched. A texture
// sits in one dictionary at most, so it leaves its old one first, and its reference moves with it.
Texture* TexDictionaryAddTexture(TexDictionary* dictionary, Texture* texture) {
    if (!dictionary || !texture) {
        return nullptr;
    }
    TexDictionaryRemoveTexture(texture);
    texture->dictionary = dictionary;
    // Newest first: of two textures with the same name and mask, the searches return the one added
    // last.
    dictionary->textures.insert(dictionary->textures.begin(), texture);
    return texture;
}

// Hands the dictionary's reference to the caller, who must drop it with TextureDestroy or file the
// texture again. A texture in no dictionary comes back unchanged.
Texture* TexDictionaryRemoveTexture(Texture* texture) {
    if (texture && texture->dictionary) {
        auto& list = texture->dictionary->textures;
        list.erase(std::remove(list.begin(), list.end(), texture), list.end());
        texture->dictionary = nullptr;
    }
    return texture;
}

Texture* TexDictionaryFindNamedTexture(TexDictionary* dictionary, const char* name) {
    if (!dictionary || !name) {
        return nullptr;
    }
    for (Texture* texture : dictionary->textures) {
        if (strcasecmp(texture->name.c_str(), name) == 0) {
            return texture;
        }
    }
    return nullptr;
}

Texture* TexDictionaryFindTexture(TexDictionary* dictionary, const char* name, const char* mask) {
    if (!dictionary || !name) {
        return nullptr;
    }
    const char* wanted = mask ? mask : "";
    for (Texture* texture : dictionary->textures) {
        if (strcasecmp(texture->name.c_str(), name) == 0 && strcasecmp(texture->mask.c_str(), wanted) == 0) {
            return texture;
        }
    }
    return nullptr;
}

void TexDictionaryForAllTextures(TexDictionary* dictionary, const std::function<void(Texture*)>& visit) {
    if (!dictionary) {
        return;
    }
    // Walking a copy lets visit remove or destroy the texture it is given. Destroying one that is
    // still to come would leave its pointer in the copy.
    std::vector<Texture*> textures = dictionary->textures;
    for (Texture* texture : textures) {
        visit(texture);
    }
}

bool TexDictionaryWrite(const TexDictionary* dictionary, std::vector<uint8_t>& out) {
    if (!dictionary) {
        return false;
    }
    // Built apart because the header needs the final size; a failure on one of the textures also
    // leaves out untouched.
    std::vector<uint8_t> body;
    Writer w{body};
    w.U32(kLayoutVersion);
    w.U32(uint32_t(dictionary->textures.size()));
    // Oldest first, so a read adds them back in the same order.
    for (auto it = dictionary->textures.rbegin(); it != dictionary->textures.rend(); ++it) {
        const Texture* texture = *it;
        Raster* raster = RasterGetRoot(texture->raster);
        w.Text(texture->name);
        w.Text(texture->mask);
        for (int v : {texture->filter, texture->addressU, texture->addressV, raster->width, raster->height,
                      raster->depth, raster->format, int(raster->hasAlpha)}) {
            w.U32(uint32_t(v));
        }
        std::vector<uint8_t> pixels;
        bool palettised = RasterIsPalettised(raster);
        if (palettised) {
            const uint8_t* data = RasterLock(raster, 0, kLockRead);
            if (!data)
                return false;
            pixels.assign(data, data + raster->pixels.size());
            RasterUnlock(raster);
        } else if (!RasterReadPixels(raster, pixels)) {
            return false;
        }
        w.U32(uint32_t(raster->palette.size()));
        w.Bytes(raster->palette.data(), raster->palette.size() * sizeof(Rgba));
        w.Bytes(pixels.data(), pixels.size());
    }
    Writer header{out};
    out.clear();
    header.U32(kChunkTexDictionary);
    header.U32(uint32_t(body.size()));
    header.U32(kEngineVersion);
    out.insert(out.end(), body.begin(), body.end());
    return true;
}

TexDictionary* TexDictionaryRead(const uint8_t* data, size_t size) {
    Reader r{data, size};
    uint32_t type = r.U32(), bodySize = r.U32();
    r.U32();
    if (!r.ok || type != kChunkTexDictionary || bodySize > r.left) {
        detail::Log("Texture dictionary: bad chunk header\n");
        return nullptr;
    }
    r.left = bodySize;
    uint32_t layout = r.U32(), count = r.U32();
    if (!r.ok || layout != kLayoutVersion || count > 65536) {
        detail::Log("Texture dictionary: unknown layout %u\n", layout);
        return nullptr;
    }
    TexDictionary* dictionary = TexDictionaryCreate();
    for (uint32_t i = 0; i < count; ++i) {
        std::string name = r.Text(), mask = r.Text();
        int v[8];
        // Same order as in TexDictionaryWrite: filter, two addresses, width, height, depth,
        // format, alpha. A stored size above INT_MAX turns negative and is refused by the tests
        // below.
        for (int& value : v)
            value = int(r.U32());
        int width = v[3], height = v[4], depth = v[5], format = v[6];
        uint32_t entries = r.U32();
        bool palettised = format & (kFormatPal4 | kFormatPal8);
        size_t wantEntries = palettised ? ((format & kFormatPal4) ? 16 : 256) : 0;
        constexpr int kKnownFormatBits =
            kFormatPixelMask | kFormatPal4 | kFormatPal8 | kFormatMipmap | kFormatAutoMipmap;
        bool badFormat = (format & ~kKnownFormatBits) || ((format & kFormatPal4) && (format & kFormatPal8));
        // The palette length must be exactly what the format implies: 16, 256, or 0 for plain
        // pixels. The size limit keeps the product below within 2^30 bytes.
        if (!r.ok || width < 1 || height < 1 || width > 16384 || height > 16384 || entries != wantEntries ||
            badFormat) {
            detail::Log("Texture dictionary: texture %u is malformed\n", i);
            TexDictionaryDestroy(dictionary);
            return nullptr;
        }
        size_t pixelBytes = size_t(width) * size_t(height) * (palettised ? 1 : 4);
        // Checked before RasterCreate so that a short chunk cannot cause a large allocation. A 64
        // x 32 texture needs 8192 bytes as RGBA, or 2048 index bytes plus its palette.
        if (pixelBytes + entries * sizeof(Rgba) > r.left) {
            detail::Log("Texture dictionary: texture %u is truncated\n", i);
            TexDictionaryDestroy(dictionary);
            return nullptr;
        }
        Raster* raster = RasterCreate(width, height, depth, kRasterTexture | (format & ~kRasterTypeMask));
        if (!raster) {
            TexDictionaryDestroy(dictionary);
            return nullptr;
        }
        raster->hasAlpha = v[7] != 0;
        bool ok = r.Bytes(raster->palette.data(), entries * sizeof(Rgba)) &&
                  r.Bytes(raster->pixels.data(), raster->pixels.size());
        if (!ok) {
            detail::Log("Texture dictionary: texture %u is truncated\n", i);
            // The raster belongs to no texture yet, so destroying the dictionary would not free
            // it.
            RasterDestroy(raster);
            TexDictionaryDestroy(dictionary);
            return nullptr;
        }
        raster->cpuDirty = true;
        Texture* texture = TextureCreate(raster);
        texture->name = name;
        texture->mask = mask;
        texture->filter = v[0];
        texture->addressU = v[1];
        texture->addressV = v[2];
        // The single reference from TextureCreate passes to the dictionary, so there is no AddRef
        // as in TextureRead. Each insert goes to the front: a list C, B, A is stored as A, B, C
        // and comes back as C, B, A.
        TexDictionaryAddTexture(dictionary, texture);
    }
    return dictionary;
}

} // namespace kit::gfx
