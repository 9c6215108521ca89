/*
 * Exercises texture lookup and texture dictionary serialisation on an engine running with the null
 * device. Each test gets a freshly started engine with only the BMP format registered, so the
 * image files it writes can be read back as textures. The first test follows a lookup from the
 * current dictionary to the read callback and the error for a missing name; the second builds a
 * dictionary in memory, writes it to bytes, reads it back and compares the two.
 */
#include "kit/gfx/texture.h"
#include "kit/gfx/engine.h"
#include "kit/gfx/image.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace kit::gfx;

namespace {

class GfxTextures : public ::testing::Test {
protected:
    void SetUp() override {
        // The three steps go in this order and TearDown undoes them in reverse. A failed assertion
        // here makes the test framework skip the test body.
        ASSERT_TRUE(EngineInit(kDeviceNull, 2 << 20));
        ASSERT_TRUE(EngineOpen(nullptr));
        ASSERT_TRUE(EngineStart());
        ImageClearImageFormats();
        ImageRegisterImageFormat("bmp", BMPImageRead, BMPImageWrite);
        // Starts from a clean error state, so the later GetLastError checks see only what the test
        // caused.
        SetLastError(kErrorNone);
    }
    void TearDown() override {
        EngineStop();
        EngineClose();
        EngineTerm();
        ImageClearImageFormats();
    }
    static void WriteBmp(const char* name, uint8_t alpha) {
        Image* image = ImageAllocatePixels(ImageCreate(2, 2, 32));
        for (size_t i = 0; i < image->pixels.size(); ++i)
            image->pixels[i] = uint8_t(i * 10);
        // Alpha is byte 3 of each four-byte pixel. It decides the format the reader picks: 255
        // throughout gives kFormat888, 128 gives kFormat8888.
        for (size_t i = 3; i < image->pixels.size(); i += 4)
            image->pixels[i] = alpha;
        ASSERT_TRUE(ImageWrite(image, name));
        ImageDestroy(image);
    }
};

int chainedCalls = 0;
TextureReadCallBack previous = nullptr;
// Counts the call and hands it on to the callback it replaced, so previous must be set before this
// is installed.
Texture* Chained(const char* name, const char* mask) {
    ++chainedCalls;
    return previous(name, mask);
}

TEST_F(GfxTextures, ReadLooksInTheDictionaryFirstThenTheCallBackChain) {
    WriteBmp("road.bmp", 255);
    WriteBmp("glass.bmp", 128);
    ASSERT_NE(TexDictionaryGetCurrent(), nullptr); // one from the start
    previous = TextureGetReadCallBack();
    TextureSetReadCallBack(Chained);
    chainedCalls = 0;
    Texture* road = TextureRead("road", nullptr);
    ASSERT_NE(road, nullptr);
    EXPECT_EQ(RasterGetFormat(road->raster), kFormat888);
    EXPECT_EQ(road->dictionary, TexDictionaryGetCurrent());
    EXPECT_EQ(TextureRead("ROAD", nullptr), road); // from the dictionary, any case
    EXPECT_EQ(chainedCalls, 1);
    // Two reads have returned this texture. The two TextureDestroy calls below give back one
    // reference per read, which leaves 1 of the 3.
    EXPECT_EQ(road->refCount, 3);
    Texture* glass = TextureRead("glass", nullptr);
    ASSERT_NE(glass, nullptr);
    EXPECT_EQ(RasterGetFormat(glass->raster), kFormat8888);
    EXPECT_EQ(GetLastError(), kErrorNone);
    EXPECT_EQ(TextureRead("missing", nullptr), nullptr);
    EXPECT_EQ(GetLastError(), kErrorTextureNotFound);
    TextureSetReadCallBack(previous);
    TextureDestroy(road);
    TextureDestroy(road);
    TextureDestroy(glass);
}

TEST_F(GfxTextures, DictionaryRoundTripsThroughItsChunk) {
    TexDictionary* dictionary = TexDictionaryCreate();
    Raster* colour = RasterCreate(2, 1, 32, kRasterTexture | kFormat8888);
    std::memcpy(RasterLock(colour, 0, kLockWrite), "\x01\x02\x03\x04\x05\x06\x07\x08", 8);
    RasterUnlock(colour);
    Texture* a = TextureSetName(TextureCreate(colour), "Sky");
    TextureSetAddressing(TextureSetFilterMode(a, kFilterLinearMipLinear), kAddressClamp);
    Raster* pal = RasterCreate(3, 1, 4, kRasterTexture | kFormatPal4 | kFormat888);
    // Palette entry 2 and pixel byte 1 are both set, so the test shows that palette and indices
    // each survive the trip.
    RasterLockPalette(pal, kLockWrite)[2] = {9, 8, 7, 255};
    RasterUnlockPalette(pal);
    RasterLock(pal, 0, kLockWrite)[1] = 2;
    RasterUnlock(pal);
    Texture* b = TextureSetMaskName(TextureSetName(TextureCreate(pal), "Road"), "RoadMask");
    TexDictionaryAddTexture(dictionary, a);
    TexDictionaryAddTexture(dictionary, b);
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(TexDictionaryWrite(dictionary, bytes));
    EXPECT_EQ(bytes[0], 0x23);
    TexDictionary* back = TexDictionaryRead(bytes.data(), bytes.size());
    ASSERT_NE(back, nullptr);
    ASSERT_EQ(back->textures.size(), 2u);
    Texture* sky = TexDictionaryFindNamedTexture(back, "sky");
    ASSERT_NE(sky, nullptr);
    EXPECT_EQ(sky->filter, kFilterLinearMipLinear);
    EXPECT_EQ(sky->addressV, kAddressClamp);
    // The source rasters are still alive here because the original dictionary is destroyed only at
    // the end.
    EXPECT_EQ(sky->raster->pixels, colour->pixels);
    Texture* road = TexDictionaryFindTexture(back, "road", "roadmask");
    ASSERT_NE(road, nullptr);
    EXPECT_EQ(road->raster->palette[2], (Rgba{9, 8, 7, 255}));
    EXPECT_EQ(road->raster->pixels, pal->pixels);
    int visited = 0;
    TexDictionaryForAllTextures(back, [&](Texture*) { ++visited; });
    EXPECT_EQ(visited, 2);
    // Every cut of the chunk is refused without reading past it.
    for (size_t size = 0; size < bytes.size(); ++size) {
        // The copy holds exactly size bytes, so a read past the cut would leave the buffer instead
        // of landing in the rest of the chunk.
        std::vector<uint8_t> cut(bytes.begin(), bytes.begin() + long(size));
        TexDictionary* none = TexDictionaryRead(cut.data(), cut.size());
        EXPECT_EQ(none, nullptr) << size;
        // On the expected path this passes null, so TexDictionaryDestroy has to accept it.
        TexDictionaryDestroy(none);
    }
    TexDictionaryDestroy(back);
    TexDictionaryDestroy(dictionary);
}

} // namespace
