/*
 * Builds small TGA files in memory, decodes them and compares single pixels, palettes and log
 * lines with values worked out by hand. Header makes the fixed 18 bytes plus the id field, Cat
 * appends map and pixel data, and Decode turns the result into an image that frees itself. The
 * refusal and truncation tests expect a null image, with a log line for the formats and sizes that
 * are refused. The last test goes through a real file, writing an image and reading it back.
 */
#include "kit/gfx/image.h"
#include "render/ImageReadTGA.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <memory>

using kit::gfx::Image;
using kit::gfx::Rgba;

namespace {

using Bytes = std::vector<uint8_t>;
using ImagePtr = std::unique_ptr<Image, void (*)(Image*)>;

// The deleter is ImageDestroy, which unique_ptr does not call for a null pointer, so a refused
// file needs no special handling. The name passed here is the one that the expected log lines
// contain.
ImagePtr Decode(const Bytes& bytes) {
    return {DecodeTGA(bytes.data(), bytes.size(), "test.tga"), kit::gfx::ImageDestroy};
}

// The 16-bit fields are stored low byte first: a width of 16000 becomes 0x80, 0x3E. Byte 1, the
// colour map type, stays 0 even for mapped images, so the mapped cases rely on the image type and
// the map length. The id bytes come last because they sit between the header and whatever Cat
// adds.
Bytes Header(int type, int width, int height, int depth, int descriptor, int mapLength = 0, int entryBits = 0,
             int idLength = 0) {
    Bytes h(18, 0);
    h[0] = uint8_t(idLength);
    h[2] = uint8_t(type);
    h[5] = uint8_t(mapLength), h[6] = uint8_t(mapLength >> 8);
    h[7] = uint8_t(entryBits);
    h[12] = uint8_t(width), h[13] = uint8_t(width >> 8), h[14] = uint8_t(height),
    h[15] = uint8_t(height >> 8);
    h[16] = uint8_t(depth);
    h[17] = uint8_t(descriptor);
    for (int i = 0; i < idLength; ++i)
        h.push_back('i');
    return h;
}

// `a` is taken by value and grown, so calls can be nested to chain header, map and pixels in file
// order.
Bytes Cat(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// A 2 x 2 image: file rows (first, second) in B, G, R (, A).
const Bytes kRows24 = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
const Bytes kRows32 = {1, 2, 3, 40, 4, 5, 6, 50, 7, 8, 9, 60, 10, 11, 12, 70};

// Channels are stored as B, G, R, so file bytes 9, 8, 7 reversed make the colour. With descriptor
// 0 the second file row (7, 8, 9, ...) is the top one, giving {9, 8, 7}; with 0x20 the first row
// is on top, giving {3, 2, 1}. In a packet byte the high bit marks a run and the low seven bits
// hold the count less one: 0x81 repeats one pixel twice, 0x01 copies two pixels, and 0x83 fills
// all four across the row end.
TEST(TgaRead, TrueColourTypesAndDepths) {
    struct Case {
        Bytes file;
        Rgba topLeft, bottomRight;
    } cases[] = {
        // Descriptor 0: the first file row is the bottom row.
        {Cat(Header(2, 2, 2, 24, 0), kRows24), {9, 8, 7, 255}, {6, 5, 4, 255}},
        {Cat(Header(2, 2, 2, 24, 0x20), kRows24), {3, 2, 1, 255}, {12, 11, 10, 255}},
        {Cat(Header(2, 2, 2, 32, 0x20, 0, 0, 3), kRows32), {3, 2, 1, 40}, {12, 11, 10, 70}},
        // Run-length: one repeated pixel for the first row, a raw packet for the second.
        {Cat(Header(10, 2, 2, 24, 0x20), {0x81, 1, 2, 3, 0x01, 7, 8, 9, 10, 11, 12}),
         {3, 2, 1, 255},
         {12, 11, 10, 255}},
        {Cat(Header(10, 2, 2, 32, 0), {0x83, 1, 2, 3, 4}), {3, 2, 1, 4}, {3, 2, 1, 4}},
        // A run past the image end is cut there.
        {Cat(Header(10, 2, 2, 24, 0), {0xFF, 5, 6, 7}), {7, 6, 5, 255}, {7, 6, 5, 255}},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        ImagePtr image = Decode(cases[i].file);
        ASSERT_TRUE(image) << i;
        // 24-bit files also come out as 32-bit images, with alpha filled in as 255.
        EXPECT_EQ(image->depth, 32);
        EXPECT_EQ(kit::gfx::ImageGetPixel(image.get(), 0, 0), cases[i].topLeft) << i;
        EXPECT_EQ(kit::gfx::ImageGetPixel(image.get(), 1, 1), cases[i].bottomRight) << i;
    }
}

TEST(TgaRead, ColourMappedImagesNumberTheirColoursInOrderOfFirstUse) {
    // Map of 5 BGR entries; the 3 x 1 image uses 4, 1, 4, then (second row) 2.
    Bytes map = {0, 0, 0, 10, 10, 10, 20, 20, 20, 30, 30, 30, 1, 2, 3};
    // Index 4 is met first and becomes 0, 1 stays 1, and 2 becomes 2, so the pixels are 0, 1, 0
    // and 2, 2, 2. Three colours fit a 4-bit image. Map entry 4 is B, G, R = 1, 2, 3, which makes
    // palette entry 0 {3, 2, 1}.
    Bytes file = Cat(Cat(Header(1, 3, 2, 8, 0x20, 5, 24), map), {4, 1, 4, 2, 2, 2});
    ImagePtr image = Decode(file);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->depth, 4);
    EXPECT_EQ(image->pixels, (Bytes{0, 1, 0, 2, 2, 2}));
    EXPECT_EQ(image->palette[0], (Rgba{3, 2, 1, 255}));
    EXPECT_EQ(image->palette[1], (Rgba{10, 10, 10, 255}));
    EXPECT_EQ(image->palette[2], (Rgba{20, 20, 20, 255}));

    // Run-length indices with 32-bit entries; 17 colours stay 8-bit with indices as read.
    Bytes map32;
    for (int i = 0; i < 17; ++i)
        map32.insert(map32.end(), {uint8_t(i), 0, 0, 128});
    // A packet byte of 16 is a raw packet of 17 indices, which then count down from 16 to 0.
    // Renumbering by first use would turn the first pixel into 0, so finding 16 there shows that
    // the indices were left alone.
    Bytes raw = {16};
    for (int i = 0; i < 17; ++i)
        raw.push_back(uint8_t(16 - i));
    ImagePtr wide = Decode(Cat(Cat(Header(9, 17, 1, 8, 0, 17, 32), map32), raw));
    ASSERT_TRUE(wide);
    EXPECT_EQ(wide->depth, 8);
    EXPECT_EQ(wide->pixels[0], 16);
    EXPECT_EQ(wide->palette[16], (Rgba{0, 0, 16, 128}));
    EXPECT_EQ(wide->palette[200], (Rgba{0, 0, 0, 255})); // past the map: opaque black
}

// For mapped images the logged depth is that of the map entries, 16 in the third case, and not the
// 8 bits of the indices. The huge image has 256 million pixels and a packet covers at most 128, so
// five bytes of data can be refused from the sizes alone.
TEST(TgaRead, RefusesWhatItCannotReadWithALogLine) {
    struct Case {
        Bytes file;
        const char* line;
    } cases[] = {
        {Cat(Header(3, 2, 2, 8, 0), Bytes(4, 0)), "ImageReadTGA format not supported: bit depth=8 type=3"},
        {Cat(Header(2, 2, 2, 16, 0), Bytes(8, 0)), "ImageReadTGA format not supported: bit depth=16 type=2"},
        {Cat(Header(1, 2, 2, 8, 0, 2, 16), Bytes(8, 0)),
         "ImageReadTGA format not supported: bit depth=16 type=1"},
        {Cat(Header(2, 0, 2, 24, 0), Bytes(8, 0)), "ImageReadTGA: test.tga has a bad size 0 x 2"},
        // A few bytes claiming a huge run-length image: refused before any pixel memory.
        {Cat(Header(10, 16000, 16000, 32, 0), {0xFF, 1, 2, 3, 4}), "ImageReadTGA: test.tga is truncated"},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(Decode(c.file));
        EXPECT_NE(testsupport::ReadLog().find(c.line), std::string::npos) << c.line;
    }
}

TEST(TgaRead, EveryTruncationGivesNone) {
    Bytes files[] = {
        Cat(Header(2, 2, 2, 32, 0, 0, 0, 2), kRows32),
        Cat(Header(10, 2, 2, 24, 0), {0x81, 1, 2, 3, 0x01, 7, 8, 9, 10, 11, 12}),
        Cat(Cat(Header(9, 2, 1, 8, 0, 2, 24), {1, 2, 3, 4, 5, 6}), {0x81, 1}),
    };
    for (const Bytes& file : files) {
        // The whole file must decode first, otherwise the null results below would prove nothing
        // about the cut.
        ASSERT_TRUE(Decode(file));
        // Each length from 0 to one byte short of the file is tried, so the cut falls in the
        // header, id, map, packet bytes and pixels in turn.
        for (size_t size = 0; size < file.size(); ++size) {
            // An exact-size copy: a read past it is an ASan report.
            auto cut = std::make_unique<uint8_t[]>(size ? size : 1);
            std::copy(file.begin(), file.begin() + long(size), cut.get());
            EXPECT_EQ(DecodeTGA(cut.get(), size, "cut.tga"), nullptr) << size;
        }
    }
}

TEST(TgaWrite, WriteThenReadKeepsTheOrientation) {
    Image* image = kit::gfx::ImageAllocatePixels(kit::gfx::ImageCreate(3, 2, 32));
    // Alpha is 255 throughout because the writer stores 24 bits: any other alpha would be lost,
    // while 255 is what the reader fills in. The colour bytes differ between the rows, so a
    // flipped row order would show up.
    for (size_t i = 0; i < image->pixels.size(); ++i)
        image->pixels[i] = uint8_t(i % 4 == 3 ? 255 : i * 5);
    ASSERT_EQ(ImageWriteTGA(image, "out.tga"), image);
    std::string file = testsupport::ReadFile("out.tga");
    // 18 header bytes and six pixels of three bytes make 36, so nothing follows the pixels.
    EXPECT_EQ(file.size(), 18u + 3 * 2 * 3);
    EXPECT_EQ(file[2], 2);
    EXPECT_EQ(file[16], 24);
    ImagePtr back{ImageReadTGA("out.tga"), kit::gfx::ImageDestroy};
    ASSERT_TRUE(back);
    EXPECT_EQ(back->pixels, image->pixels);
    kit::gfx::ImageDestroy(image);
}

} // namespace
