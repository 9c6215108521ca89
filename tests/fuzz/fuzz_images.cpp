// The image and texture readers on any bytes: the first byte picks TGA, BMP or a
// texture dictionary. Each gives a well-formed result or none, never reads past the
// input (the input is copied to a block of its exact size).
#include "kit/gfx/engine.h"
#include "kit/gfx/image.h"
#include "kit/gfx/texture.h"
#include "render/ImageReadTGA.h"
#include "tests/fuzz/FuzzSupport.h"

#include <cstring>
#include <memory>

namespace {

void CheckImage(kit::gfx::Image* image) {
    if (!image) {
        return;
    }
    int bytes = image->depth == 32 ? 4 : 1;
    fuzz::Check(image->width > 0 && image->height > 0);
    fuzz::Check(image->pixels.size() == size_t(image->width) * size_t(bytes) * size_t(image->height));
    if (image->depth != 32) {
        size_t entries = image->palette.size();
        for (uint8_t index : image->pixels) {
            fuzz::Check(index < entries);
        }
    }
    kit::gfx::ImageDestroy(image);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::SetUpFolder();
    kit::gfx::SetLogHook([](const char*) {});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::RestartLog();
    if (size == 0) {
        return 0;
    }
    size_t rest = size - 1;
    auto block = std::make_unique<uint8_t[]>(rest ? rest : 1);
    if (rest) {
        std::memcpy(block.get(), data + 1, rest);
    }
    switch (data[0] % 3) {
    case 0:
        CheckImage(DecodeTGA(block.get(), rest, "fuzz.tga"));
        break;
    case 1:
        CheckImage(kit::gfx::BMPDecode(block.get(), rest, "fuzz.bmp"));
        break;
    default:
        if (kit::gfx::TexDictionary* dictionary = kit::gfx::TexDictionaryRead(block.get(), rest)) {
            for (kit::gfx::Texture* texture : dictionary->textures) {
                std::vector<uint8_t> rgba;
                fuzz::Check(kit::gfx::RasterReadPixels(texture->raster, rgba));
            }
            kit::gfx::TexDictionaryDestroy(dictionary);
        }
        break;
    }
    return 0;
}
