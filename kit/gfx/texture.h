#pragma once
// kit::gfx textures and texture dictionaries. A texture names a raster and carries
// the filter and address modes that material draws use (immediate draws take the
// render states instead). Reading by name looks in the current dictionary first
// (name and mask, without regard to case), then asks the read callback, whose
// default reads the image path; a texture read from a file joins the current
// dictionary. A texture that is not found sets last error kErrorTextureNotFound.
#include "kit/gfx/raster.h"

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace kit::gfx {

class TexDictionary;

enum TextureFilter {
    kFilterNearest = 1,
    kFilterLinear = 2,
    kFilterMipNearest = 3,
    kFilterMipLinear = 4,
    kFilterLinearMipNearest = 5,
    kFilterLinearMipLinear = 6
};
enum TextureAddress { kAddressWrap = 1, kAddressMirror = 2, kAddressClamp = 3, kAddressBorder = 4 };

class Texture {
public:
    Raster* raster = nullptr; // owned
    std::string name, mask;
    int refCount = 1;
    int filter = kFilterLinear;
    int addressU = kAddressWrap, addressV = kAddressWrap;
    int anisotropy = 1;
    TexDictionary* dictionary = nullptr;
    std::map<std::string, std::vector<int>> userData;
};

Texture* TextureCreate(Raster* raster);
// Drops one reference; the last one frees the texture, its raster and its place
// in the dictionary.
bool TextureDestroy(Texture* texture);
Texture* TextureAddRef(Texture* texture);
Texture* TextureSetName(Texture* texture, const char* name);
Texture* TextureSetMaskName(Texture* texture, const char* mask);
Texture* TextureSetFilterMode(Texture* texture, int filter);
Texture* TextureSetAddressing(Texture* texture, int address);
Texture* TextureSetAddressingU(Texture* texture, int address);
Texture* TextureSetAddressingV(Texture* texture, int address);
Texture* TextureSetAnisotropy(Texture* texture, int anisotropy);
int TextureGetMaxAnisotropy();

using TextureReadCallBack = Texture* (*)(const char* name, const char* maskName);
Texture* TextureRead(const char* name, const char* maskName);
void TextureSetReadCallBack(TextureReadCallBack callBack);
TextureReadCallBack TextureGetReadCallBack();
// The kit's own read: the image (and mask) along the image path.
Texture* TextureReadImage(const char* name, const char* maskName);
void TextureSetMipmapping(bool on);
bool TextureGetMipmapping();
void TextureSetAutoMipmapping(bool on);
bool TextureGetAutoMipmapping();

class TexDictionary {
public:
    std::vector<Texture*> textures; // each holds one reference of the dictionary
};

TexDictionary* TexDictionaryCreate();
bool TexDictionaryDestroy(TexDictionary* dictionary);
TexDictionary* TexDictionarySetCurrent(TexDictionary* dictionary);
TexDictionary* TexDictionaryGetCurrent();
Texture* TexDictionaryAddTexture(TexDictionary* dictionary, Texture* texture);
Texture* TexDictionaryRemoveTexture(Texture* texture);
Texture* TexDictionaryFindNamedTexture(TexDictionary* dictionary, const char* name);
Texture* TexDictionaryFindTexture(TexDictionary* dictionary, const char* name, const char* mask);
void TexDictionaryForAllTextures(TexDictionary* dictionary, const std::function<void(Texture*)>& visit);

// Texture dictionary chunk (0x23) in our own layout, header included.
constexpr uint32_t kChunkTexDictionary = 0x23;
bool TexDictionaryWrite(const TexDictionary* dictionary, std::vector<uint8_t>& out);
// From the chunk header on; null (and a log line) on any size or count that
// does not fit the bytes.
TexDictionary* TexDictionaryRead(const uint8_t* data, size_t size);

} // namespace kit::gfx
