/*
 * Checks how rasters store, share and expand their pixels, and how images are encoded to BMP,
 * decoded, looked up by name and masked. The raster tests stand alone and free what they create.
 * The image tests run in a fixture, because the log hook, the registered formats and the search
 * path are shared state that would carry over from one test to the next. Log lines and reader
 * calls are gathered in two global vectors, which the tests read back after the calls they check.
 */
#include "kit/gfx/engine.h"
#include "kit/gfx/image.h"
#include "kit/gfx/raster.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace kit::gfx;

namespace {

// Filled by RecordLog while a GfxImages test runs and emptied by SetUp, so a test sees no lines of
// an earlier one.
std::vector<std::string> logged;
void RecordLog(const char* line) { logged.emplace_back(line); }

class GfxImages : public ::testing::Test {
protected:
    void SetUp() override {
        logged.clear();
        SetLogHook(RecordLog);
        ImageClearImageFormats();
        ImageSetPath("");
    }
    // Runs even when an ASSERT ends a test early, so no registered reader or path outlives its
    // test.
    void TearDown() override {
        SetLogHook(nullptr);
        ImageClearImageFormats();
        ImageSetPath("");
    }
};

TEST(GfxRaster, FormatsGiveTheirDepthsAndAlpha) {
    struct {
        int depth, flags, format, wantDepth;
        bool alpha;
    } cases[] = {
        {0, kRasterCamera, kFormat8888, 32, true},
        {32, kRasterTexture | kFormat888, kFormat888, 32, false},
        {16, kRasterTexture, kFormat565, 16, false},
        {8, kRasterTexture | kFormatPal8 | kFormat8888, kFormatPal8 | kFormat8888, 8, true},
        {4, kRasterTexture | kFormatPal4 | kFormat888, kFormatPal4 | kFormat888, 4, false},
    };
    // Depth 0 leaves the choice to the raster: the camera case passes no format and gets 8888 at
    // 32 bits.
    for (const auto& c : cases) {
        Raster* r = RasterCreate(4, 2, c.depth, c.flags);
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(RasterGetFormat(r), c.format);
        EXPECT_EQ(RasterGetDepth(r), c.wantDepth);
        EXPECT_EQ(RasterGetHasAlpha(r), c.alpha);
        EXPECT_EQ(RasterGetType(r), c.flags & kRasterTypeMask);
        RasterDestroy(r);
    }
    EXPECT_EQ(RasterCreate(16385, 1, 0, kRasterTexture), nullptr);
}

TEST(GfxRaster, SubRasterSharesItsParentsPixels) {
    Raster* parent = RasterCreate(8, 6, 0, kRasterCamera);
    Raster sub;
    EXPECT_EQ(RasterSubRaster(&sub, parent, 4, 3, 5, 3), nullptr); // past the right edge
    // Columns 2 to 5 and rows 3 to 5 of an 8 x 6 parent: the rectangle ends exactly on the bottom
    // edge and still counts as inside.
    ASSERT_EQ(RasterSubRaster(&sub, parent, 2, 3, 4, 3), &sub);
    uint8_t* p = RasterLock(&sub, 0, kLockWrite);
    ASSERT_NE(p, nullptr);
    // The stride is the parent's, 8 pixels x 4 bytes = 32, not 4 x 4 = 16, so stepping down a row
    // must use it and not the sub-raster's width.
    EXPECT_EQ(RasterGetStride(&sub), 32);
    p[0] = 77;
    RasterUnlock(&sub);
    EXPECT_EQ(parent->pixels[(3 * 8 + 2) * 4], 77);
    EXPECT_EQ(RasterLock(parent, 1, kLockRead), nullptr); // level 0 only
    RasterDestroy(parent);
}

TEST(GfxRaster, ReadPixelsExpandsPalettesAndReadsOpaqueFormatsAsOpaque) {
    Raster* pal = RasterCreate(2, 1, 4, kRasterTexture | kFormatPal4 | kFormat8888);
    Rgba* palette = RasterLockPalette(pal, kLockWrite);
    palette[3] = {10, 20, 30, 40};
    RasterUnlockPalette(pal);
    // A 4-bit raster is locked with one index per byte, so [1] is the second pixel and its colour
    // is bytes 4 to 7 of the result.
    RasterLock(pal, 0, kLockWrite)[1] = 3;
    RasterUnlock(pal);
    std::vector<uint8_t> rgba;
    ASSERT_TRUE(RasterReadPixels(pal, rgba));
    EXPECT_EQ(std::vector<uint8_t>(rgba.begin() + 4, rgba.end()), (std::vector<uint8_t>{10, 20, 30, 40}));
    RasterDestroy(pal);

    Raster* rgb = RasterCreate(1, 1, 32, kRasterTexture | kFormat888);
    // The fourth byte is stored as 4, but 888 carries no alpha, so it has to read back as 255.
    std::memcpy(RasterLock(rgb, 0, kLockWrite), "\x01\x02\x03\x04", 4);
    RasterUnlock(rgb);
    ASSERT_TRUE(RasterReadPixels(rgb, rgba));
    EXPECT_EQ(rgba, (std::vector<uint8_t>{1, 2, 3, 255}));
    RasterDestroy(rgb);

    // A sub-raster reads its own rectangle, row by row out of its parent's wider rows.
    Raster* parent = RasterCreate(4, 3, 32, kRasterTexture | kFormat8888);
    uint8_t* pixels = RasterLock(parent, 0, kLockWrite);
    for (int i = 0; i < 4 * 3 * 4; ++i) {
        pixels[i] = uint8_t(i);
    }
    RasterUnlock(parent);
    Raster sub;
    ASSERT_EQ(RasterSubRaster(&sub, parent, 1, 1, 2, 2), &sub);
    ASSERT_TRUE(RasterReadPixels(&sub, rgba));
    // A parent row is 16 bytes, so pixel (1, 1) starts at 16 + 4 = 20; two pixels end at 27, and
    // the next row starts 16 further on, at 36.
    EXPECT_EQ(rgba, (std::vector<uint8_t>{20, 21, 22, 23, 24, 25, 26, 27, 36, 37, 38, 39, 40, 41, 42, 43}));
    RasterDestroy(parent);
}

// A 3 x 2 image whose pixels all differ, owned by the caller. At 32 bits the bytes run 1, 10, 19
// and so on, alpha included, so it is translucent; at 8 bits each byte is an index into an opaque
// palette.
Image* MakeImage(int depth) {
    Image* image = ImageAllocatePixels(ImageCreate(3, 2, depth));
    for (int i = 0; i < int(image->pixels.size()); ++i) {
        image->pixels[i] = uint8_t(depth == 32 ? i * 9 + 1 : i);
    }
    for (size_t i = 0; i < image->palette.size(); ++i) {
        image->palette[i] = {uint8_t(i), uint8_t(100 + i), uint8_t(200 - i), 255};
    }
    return image;
}

TEST_F(GfxImages, BmpRoundTripsEightAndThirtyTwoBits) {
    for (int depth : {8, 32}) {
        Image* image = MakeImage(depth);
        std::vector<uint8_t> bytes;
        ASSERT_TRUE(BMPEncode(image, bytes));
        Image* back = BMPDecode(bytes.data(), bytes.size(), "x.bmp");
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(back->depth, depth);
        for (int y = 0; y < 2; ++y) {
            for (int x = 0; x < 3; ++x) {
                // Compared through ImageGetPixel, so the palette colours are checked too, and not
                // just the indices.
                EXPECT_EQ(ImageGetPixel(back, x, y), ImageGetPixel(image, x, y))
                    << depth << " " << x << "," << y;
            }
        }
        ImageDestroy(back);
        ImageDestroy(image);
    }
}

TEST_F(GfxImages, BmpRefusesTruncatedAndUnsupportedFilesWithALogLine) {
    Image* image = MakeImage(32);
    std::vector<uint8_t> bytes;
    BMPEncode(image, bytes);
    ImageDestroy(image);
    for (size_t size = 0; size < bytes.size(); size += 7) {
        std::vector<uint8_t> cut(bytes.begin(), bytes.begin() + long(size)); // exact size: no over-read
        EXPECT_EQ(BMPDecode(cut.data(), cut.size(), "cut.bmp"), nullptr) << size;
    }
    std::vector<uint8_t> rle = bytes;
    // Byte 30 is the compression field of a BMP: 14 bytes of file header, then 16 into the info
    // header.
    rle[30] = 1; // compressed
    EXPECT_EQ(BMPDecode(rle.data(), rle.size(), "rle.bmp"), nullptr);
    ASSERT_FALSE(logged.empty());
    EXPECT_NE(logged.back().find("rle.bmp"), std::string::npos);
}

std::vector<std::string> readOrder;
Image* ReadA(const char* name) {
    readOrder.push_back(std::string("a:") + name);
    return nullptr;
}
Image* ReadB(const char* name) {
    readOrder.push_back(std::string("b:") + name);
    // Succeeds for one name only, the last of the four tried, so the whole search order is
    // recorded before ImageRead stops.
    return std::string(name) == "two/pic.b" ? MakeImage(32) : nullptr;
}

TEST_F(GfxImages, ReadTriesPathEntriesAndFormatsInRegistrationOrder) {
    ImageRegisterImageFormat("a", ReadA, nullptr);
    // Registered as "B" but asked for as "pic.b" below: the extension is tried in lower case,
    // while a caller's own "pic.A" keeps its spelling.
    ImageRegisterImageFormat("B", ReadB, nullptr);
    ImageSetPath("one/;two/");
    readOrder.clear();
    Image* image = ImageRead("pic");
    ASSERT_NE(image, nullptr);
    ImageDestroy(image);
    EXPECT_EQ(readOrder,
              (std::vector<std::string>{"a:one/pic.a", "b:one/pic.b", "a:two/pic.a", "b:two/pic.b"}));
    readOrder.clear();
    EXPECT_EQ(ImageRead("pic.A"), nullptr); // a known extension goes to its format only
    EXPECT_EQ(readOrder, (std::vector<std::string>{"a:one/pic.A", "a:two/pic.A"}));
}

TEST_F(GfxImages, MaskGreyBecomesAlphaAndPicksTheRasterFormat) {
    ImageRegisterImageFormat("bmp", BMPImageRead, BMPImageWrite);
    Image* colour = MakeImage(32);
    // With every alpha at 255 the image needs no alpha channel, which is why 888 is picked.
    for (size_t i = 3; i < colour->pixels.size(); i += 4)
        colour->pixels[i] = 255;
    EXPECT_EQ(ImageFindRasterFormat(colour), kFormat888);
    ASSERT_TRUE(ImageWrite(colour, "colour.bmp"));
    Image* mask = ImageAllocatePixels(ImageCreate(3, 2, 32));
    for (int i = 0; i < 6; ++i) {
        uint8_t grey = uint8_t(i * 30);
        mask->pixels[i * 4] = grey, mask->pixels[i * 4 + 1] = grey, mask->pixels[i * 4 + 2] = grey;
        mask->pixels[i * 4 + 3] = 255;
    }
    ASSERT_TRUE(ImageWrite(mask, "mask.bmp"));
    Image* masked = ImageReadMasked("colour", "mask");
    ASSERT_NE(masked, nullptr);
    // Pixel (2, 1) is number 1 x 3 + 2 = 5, and its mask grey is 5 x 30 = 150.
    EXPECT_EQ(ImageGetPixel(masked, 2, 1).a, 150);
    EXPECT_EQ(ImageGetPixel(masked, 2, 1).r, ImageGetPixel(colour, 2, 1).r);
    EXPECT_EQ(ImageFindRasterFormat(masked), kFormat8888);
    Image* pal = MakeImage(8);
    EXPECT_EQ(ImageFindRasterFormat(pal), kFormat888 | kFormatPal8);
    for (Image* i : {colour, mask, masked, pal})
        ImageDestroy(i);
}

} // namespace
