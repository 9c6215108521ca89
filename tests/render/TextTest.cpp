// Text tables read from CSV bytes, fonts found in strip images, and the text
// display's markup and line layout.
#include "core/FileSystem.h"
#include "core/TalvernFileSystem.h"
#include "kit/gfx/image.h"
#include "kit/gfx/null.h"
#include "kit/gfx/raster.h"
#include "kit/gfx/texture.h"
#include "render/Camera.h"
#include "render/Font.h"
#include "render/TextDisplay.h"
#include "render/TextManager.h"
#include "tests/render/NullGraphics.h"
#include "tests/support/TestSupport.h"
#include "tools/content/FontFile.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>

namespace {

TEST(TextTables, LinesQuotesEntitiesAndLaterFilesReplacingWholeTexts) {
    TextManager texts;
    texts.LoadBytes("# 12;comment\r  12;spaced\rabc;ignored\r13\r-3;minus\r"
                    "1200;\"Lap; final\";more\r5;one\r5;two\r20;\"a\"\"b\"\r21;a\"\"b\r\n\r\n");
    EXPECT_EQ(texts.GetText(12), "spaced");
    EXPECT_TRUE(texts.HasText(13));
    EXPECT_EQ(texts.GetText(13), "");
    EXPECT_EQ(texts.GetText(-3), "minus");
    EXPECT_EQ(texts.GetText(1200), "Lap; final");
    EXPECT_EQ(texts.GetText(5, 1), "two");
    EXPECT_EQ(texts.GetText(5, -1), "one");
    EXPECT_EQ(texts.GetText(20), "a\"b");
    EXPECT_EQ(texts.GetText(21), "a\"b");
    // A later file replaces every line of 5 and leaves the rest.
    texts.LoadBytes("5;only\r");
    EXPECT_EQ(texts.GetText(5), "only");
    EXPECT_FALSE(texts.HasText(5, 1));
    EXPECT_EQ(texts.GetText(5, 1), "**TEXT*NOT*FOUND***(#5)");
    EXPECT_NE(testsupport::ReadLog().find("Could not find Text #5, line 1"), std::string::npos);
    EXPECT_EQ(texts.GetText(12), "spaced");

    // UTF-16: the euro sign becomes an entity, its ";" does not end the text.
    const std::string utf16("\xFF\xFE"
                            "7\0;\0E\0u\0r\0o\0\xAC\x20\r\0",
                            18);
    texts.LoadBytes(utf16);
    EXPECT_EQ(texts.GetText(7), "Euro&x20ac;");
    // Line feeds alone end lines as well (a table saved on Linux).
    TextManager lf;
    lf.LoadBytes("30;first\n31;second\n\n32;\"third\"\r\n33;fourth");
    EXPECT_EQ(lf.GetText(30), "first");
    EXPECT_EQ(lf.GetText(31), "second");
    EXPECT_EQ(lf.GetText(32), "third");
    EXPECT_EQ(lf.GetText(33), "fourth");
}

// A strip image of glyphs: each glyph column range is filled on rows top..bottom.
kit::gfx::Image* Strip(int width, int height, std::initializer_list<std::array<int, 4>> boxes) {
    kit::gfx::Image* image = kit::gfx::ImageCreate(width, height, 32);
    kit::gfx::ImageAllocatePixels(image);
    for (const auto& box : boxes) {
        for (int x = box[0]; x <= box[1]; ++x)
            for (int y = box[2]; y <= box[3]; ++y)
                image->pixels[size_t(y) * image->stride + size_t(x) * 4 + 3] = 255;
    }
    return image;
}

TEST(Fonts, GlyphsAreSplitByThreeEmptyColumnsAndShareATopLine) {
    // Columns 0-1 and 4-5 (two empty between: one glyph), then 9 (three empty: a
    // new glyph, one column wide, rows 3 to 5).
    kit::gfx::Image* image = Strip(12, 8, {{0, 1, 1, 6}, {4, 5, 2, 4}, {9, 9, 3, 5}});
    float maxHeight = 0.0f;
    std::vector<FontGlyph> glyphs = Font::FindGlyphs(*image, &maxHeight);
    ASSERT_EQ(glyphs.size(), 2u);
    EXPECT_FLOAT_EQ(glyphs[0].x, 0.0f);
    EXPECT_FLOAT_EQ(glyphs[0].width, 6.0f);
    EXPECT_FLOAT_EQ(glyphs[0].y, 1.0f);
    EXPECT_FLOAT_EQ(glyphs[0].height, 7.0f); // rows 1 to 6, one more, kept in the image
    EXPECT_FLOAT_EQ(glyphs[1].x, 9.0f);
    EXPECT_FLOAT_EQ(glyphs[1].width, 1.0f);
    EXPECT_FLOAT_EQ(glyphs[1].y, 1.0f);      // moved up to the common top
    EXPECT_FLOAT_EQ(glyphs[1].height, 6.0f); // rows 3 to 5 plus one, plus two above
    EXPECT_FLOAT_EQ(maxHeight, 7.0f);

    // Charset "a01" for two glyphs: the count is logged, "1" gets no glyph (width 0),
    // the space its own width; fixed digits advance by the widest digit.
    Font built;
    EXPECT_TRUE(built.CreateFromImage(*image, "two.tga", "a01"));
    EXPECT_NE(testsupport::ReadLog().find("two.tga: 2 characters found but 3 characters in definition"),
              std::string::npos);
    EXPECT_EQ(built.GetGlyph('1'), nullptr);
    EXPECT_FLOAT_EQ(built.GetCharWidth('1', true), 0.0f);
    EXPECT_FLOAT_EQ(built.GetCharWidth('a', false), 6.0f);
    EXPECT_FLOAT_EQ(built.GetCharWidth(' ', false), built.spaceWidth);
    EXPECT_FLOAT_EQ(built.spaceWidth, (7.0f + 2.0f) / 2.0f * 0.5f);
    built.proportionalNumbers = false;
    EXPECT_FLOAT_EQ(built.GetCharWidth('1', false), 1.0f); // the width of "0"
    float uv[4];
    EXPECT_TRUE(built.GetGlyphUV('0', uv));
    EXPECT_GT(uv[2], 0.0f);
    EXPECT_FALSE(built.GetGlyphUV('1', uv));
    EXPECT_EQ(uv[2], 0.0f);
    kit::gfx::ImageDestroy(image);

    EXPECT_EQ(Font::CharsetCodes("ab&x20ac;c"), (std::vector<int>{'a', 'b', 0x20ac, 'c'}));
    EXPECT_EQ(Font::CharsetCodes(Font::kDefaultCharset).size(), 111u);
}

TEST(Fonts, HostileStripsPackInsideTheTextureAndWideEntitiesKeepTheirSlot) {
    // A glyph far wider than the square of the rest, and one that reaches the last row.
    kit::gfx::Image* image = Strip(120, 4, {{0, 99, 0, 0}, {104, 105, 0, 3}});
    Font font;
    ASSERT_TRUE(font.CreateFromImage(*image, "wide.tga", "ab"));
    kit::gfx::ImageDestroy(image);
    ASSERT_EQ(font.GetGlyphs().size(), 2u);
    EXPECT_GE(font.GetTextureWidth(), 101);
    for (const FontGlyph& glyph : font.GetGlyphs()) {
        EXPECT_LE(glyph.x + glyph.width, float(font.GetTextureWidth()));
        EXPECT_LE(glyph.y + glyph.height, float(font.GetTextureHeight()));
    }
    float rect[4];
    EXPECT_TRUE(font.GetGlyphRect('a', rect));
    EXPECT_EQ((std::array<float, 4>{rect[0], rect[1], rect[2], rect[3]}),
              (std::array<float, 4>{0, 0, 100, 2}));
    EXPECT_FALSE(font.GetGlyphRect('c', rect));
    EXPECT_EQ(rect[2], 0.0f);

    // "&x10000;" stands for no code but keeps its place: "c" still gets the third glyph.
    EXPECT_EQ(Font::CharsetCodes("a&x10000;c&xffffffffff;"),
              (std::vector<int>{'a', Font::kNoCode, 'c', Font::kNoCode}));
    EXPECT_NE(testsupport::ReadLog().find("&x10000; is beyond 65535"), std::string::npos);
    EXPECT_EQ(Font::CharsetCodes("&x;&xz;"), (std::vector<int>{'&', 'x', ';', '&', 'x', 'z', ';'}));
}

// Fonts made from a prepared font file whose texture is in the current dictionary,
// and the image they fall back to.
class FontFiles : public NullGraphics {
protected:
    void SetUp() override {
        StartGraphics();
        RwInstallFileSystem();
        dictionary = kit::gfx::TexDictionaryCreate();
        kit::gfx::TexDictionarySetCurrent(dictionary);
        // The image: glyphs "a" and "b" (so a font from it knows no "x").
        std::string tga(18, '\0');
        tga[2] = 2, tga[12] = 16, tga[14] = 4, tga[16] = 32, tga[17] = 0x28;
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 16; ++x)
                tga += std::string(3, '\xff') + ((x < 3 || (x > 8 && x < 11)) ? '\xff' : '\0');
        testsupport::WriteFile("fonts/pc/ab.tga", tga);
    }
    void TearDown() override {
        kit::gfx::TexDictionarySetCurrent(nullptr);
        kit::gfx::TexDictionaryDestroy(dictionary);
        RwUninstallFileSystem();
        NullGraphics::TearDown();
    }
    // Font-file fields for glyphs "x", "y" and "&xe4;" of a 64 x 32 texture.
    static Font::FileData Fields() {
        Font::FileData data;
        data.charset = "xy&xe4;";
        data.glyphs = {{'x', 0, 0, 5, 9}, {'y', 6, 0, 4, 9}, {0xe4, 11, 0, 6, 9}};
        data.textureWidth = 64;
        data.textureHeight = 32;
        data.spaceWidth = 3.0f;
        data.spacingX = 1.0f;
        data.proportionalNumbers = false;
        data.onlyLowerCase = true;
        data.maxHeight = 9.0f;
        data.digitWidth = 4.5f;
        return data;
    }
    kit::gfx::Raster* AddTexture(const char* name) {
        kit::gfx::Raster* raster =
            kit::gfx::RasterCreate(64, 32, 32, kit::gfx::kRasterTexture | kit::gfx::kFormat8888);
        kit::gfx::Texture* texture = kit::gfx::TextureCreate(raster);
        kit::gfx::TextureSetName(texture, name);
        kit::gfx::TexDictionaryAddTexture(dictionary, texture);
        return raster;
    }
    kit::gfx::TexDictionary* dictionary = nullptr;
};

TEST_F(FontFiles, AFontFileRoundTripsAndItsTextureIsSharedWithTheDictionary) {
    const std::vector<uint8_t> bytes = content::EncodeFontFile(Fields());
    EXPECT_EQ(bytes.size(), 52u + 8u + 3u * 20u);
    testsupport::WriteFile("fonts/ab.fnt", std::string(bytes.begin(), bytes.end()));
    kit::gfx::Raster* raster = AddTexture("ab.tga");
    {
        Font font;
        ASSERT_TRUE(font.Create("fonts\\pc\\ab.tga", "", "ab"));
        EXPECT_EQ(font.GetRaster(), raster);
        EXPECT_EQ(font.GetGlyph('a'), nullptr);
        ASSERT_NE(font.GetGlyph('x'), nullptr);
        EXPECT_EQ(font.GetGlyph('X'), font.GetGlyph('x'));    // lower-case glyphs only
        EXPECT_EQ(font.GetGlyph(0xc4), font.GetGlyph(0xe4));  // the pair table: Ä draws ä
        EXPECT_FLOAT_EQ(font.GetCharWidth('7', false), 4.5f); // the file's digit width
        EXPECT_FLOAT_EQ(font.GetCharWidth(' ', false), 3.0f);
        const Font::FileData back = font.GetFileData();
        EXPECT_EQ(back.charset, "xy&xe4;");
        EXPECT_EQ(content::EncodeFontFile(back), bytes);
        float uv[4];
        font.GetGlyphUV('y', uv);
        EXPECT_FLOAT_EQ(uv[0], 6.0f / 64.0f);
    }
    // The font's own reference is gone; the dictionary's stays.
    kit::gfx::Texture* texture = kit::gfx::TexDictionaryFindNamedTexture(dictionary, "ab.tga");
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->refCount, 1);
}

TEST_F(FontFiles, HostileFontFilesAreLoggedAndTheImageIsUsed) {
    AddTexture("ab.tga");
    auto patched = [](size_t at, int32_t value) {
        std::vector<uint8_t> bytes = content::EncodeFontFile(Fields());
        for (int k = 0; k < 4; ++k)
            bytes[at + size_t(k)] = uint8_t(uint32_t(value) >> (8 * k));
        return bytes;
    };
    std::vector<uint8_t> truncated = content::EncodeFontFile(Fields());
    truncated.resize(truncated.size() - 3);
    std::vector<uint8_t> longer = content::EncodeFontFile(Fields());
    longer.push_back(0);
    std::vector<uint8_t> notANumber = content::EncodeFontFile(Fields());
    for (size_t k = 0; k < 4; ++k)
        notANumber[28 + k] = 0xff; // the first glyph's y
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        const char* logged;
    } cases[] = {
        {"truncated", truncated, "do not fit"},
        {"one byte more", longer, "do not fit"},
        {"n 5000", patched(4, 5000), "charset block of 5000"},
        {"n 0", patched(4, 0), "charset block of 0"},
        {"g 2^31 - 1", patched(16, 0x7fffffff), "2147483647 glyphs"},
        {"version 2", patched(0, 2), "Font has wrong version (2)"},
        {"glyph y NaN", notANumber, "out of range or not a number"},
        {"texture width 0", patched(16 + 4 + 60, 0), "out of range"},
        {"no bytes", {}, "wrong version"},
    };
    for (const Case& c : cases) {
        testsupport::WriteFile("fonts/ab.fnt", std::string(c.bytes.begin(), c.bytes.end()));
        Font font;
        EXPECT_TRUE(font.Create("fonts\\pc\\ab.tga", "", "ab")) << c.name;
        EXPECT_NE(font.GetGlyph('a'), nullptr) << c.name; // the image's glyphs
        EXPECT_EQ(font.GetGlyph('x'), nullptr) << c.name;
        const std::string log = testsupport::ReadLog();
        EXPECT_NE(log.find(c.logged), std::string::npos) << c.name;
        EXPECT_NE(log.find("the image is used"), std::string::npos) << c.name;
    }
    // Without the texture in the dictionary the file is not read at all.
    testsupport::WriteFile("fonts/ab.fnt", std::string(2, 'x'));
    kit::gfx::TexDictionaryDestroy(dictionary);
    dictionary = kit::gfx::TexDictionaryCreate();
    kit::gfx::TexDictionarySetCurrent(dictionary);
    Font font;
    EXPECT_TRUE(font.Create("fonts\\pc\\ab.tga", "", "ab"));
    EXPECT_NE(font.GetGlyph('a'), nullptr);
}

class TextLayout : public ::testing::Test {
protected:
    void SetUp() override {
        // Glyphs "a" (4 wide) and "b" (2 wide), 5 rows each.
        kit::gfx::Image* image = Strip(16, 6, {{0, 3, 0, 4}, {8, 9, 0, 4}});
        font = std::make_unique<Font>();
        ASSERT_TRUE(font->CreateFromImage(*image, "ab.tga", "ab"));
        kit::gfx::ImageDestroy(image);
        display.Init();
        display.AddFont(font.get(), "hud");
        display.SetPrintRect(0.0f, 0.0f, 20.0f, 100.0f);
    }
    std::unique_ptr<Font> font;
    TextDisplay display;
};

TEST_F(TextLayout, WordsBreakAtTheRectWidthAndAlign) {
    // "aaa" is 12 wide, "bb" 4 and the space 2 (half the mean advance of 5 and 3).
    std::vector<TextDisplay::Word> words = display.Layout("aaa bb aaa", 0.0f, 0.0f);
    ASSERT_EQ(words.size(), 3u);
    EXPECT_FLOAT_EQ(words[0].x, 0.0f);
    EXPECT_FLOAT_EQ(words[1].x, 12.0f + font->spaceWidth);
    EXPECT_FLOAT_EQ(words[1].y, 0.0f);
    EXPECT_FLOAT_EQ(words[2].x, 0.0f); // a new line, no leading blank
    EXPECT_FLOAT_EQ(words[2].y, font->GetMaxHeight());

    display.defaultHorizontalAlignment = TextDisplay::kAlignRight;
    words = display.Layout("bb", 0.0f, 0.0f);
    ASSERT_EQ(words.size(), 1u);
    EXPECT_FLOAT_EQ(words[0].x, 16.0f);
    display.defaultHorizontalAlignment = TextDisplay::kAlignCenter;
    words = display.Layout("bb<br>a", 1.0f, 2.0f);
    ASSERT_EQ(words.size(), 2u);
    EXPECT_FLOAT_EQ(words[0].x, 1.0f + 8.0f);
    EXPECT_FLOAT_EQ(words[1].y, 2.0f + font->GetMaxHeight());
}

TEST_F(TextLayout, TagsSetScaleColourAndGradientAndAreRebalanced) {
    std::vector<TextDisplay::Word> words =
        display.Layout("<scale 2><color 255 0 0>a</color></scale> <gradient 255 255 255 0 0 0>b</gradient> "
                       "&lt;b&gt; <nonsense>a</scale>",
                       0.0f, 0.0f);
    ASSERT_GE(words.size(), 4u);
    EXPECT_FLOAT_EQ(words[0].style.scaleX, 2.0f);
    EXPECT_FLOAT_EQ(words[0].width, 8.0f);
    EXPECT_FLOAT_EQ(words[0].style.top.r, 1.0f);
    EXPECT_FLOAT_EQ(words[0].style.top.g, 0.0f);
    EXPECT_FLOAT_EQ(words[0].style.top.a, 1.0f);
    EXPECT_FLOAT_EQ(words[1].style.scaleX, 1.0f);
    EXPECT_FLOAT_EQ(words[1].style.top.b, 1.0f);
    EXPECT_FLOAT_EQ(words[1].style.bottom.b, 0.0f);
    EXPECT_EQ(words[2].codes, (std::vector<int>{'<', 'b', '>'}));
    // An unmatched closing tag leaves the caller's style as it was.
    EXPECT_FLOAT_EQ(display.GetStyle().scaleX, 1.0f);
    EXPECT_FLOAT_EQ(words.back().style.scaleX, 1.0f);
}

} // namespace

namespace {

TEST_F(TextLayout, LinesBlanksAndEmptyTexts) {
    const float h = font->GetMaxHeight(), space = font->spaceWidth;
    struct Placed {
        float x, y;
    };
    struct Case {
        const char* text;
        std::vector<Placed> words;
    } cases[] = {
        // A word wider than the rect at a line's start: the empty line before it is 0
        // high, the word runs past the edge and the next word starts a new line.
        {"aaaaaa b", {{0, 0}, {0, h}}},
        {"b aaaaaa b", {{0, 0}, {0, h}, {0, 2 * h}}},
        {"<br>a", {{0, 0}}},
        {"a  b", {{0, 0}, {4 + 2 * space, 0}}},
        {"  a", {{0, 0}}},             // blanks starting a line go
        {"aaaa bb", {{0, 0}, {0, h}}}, // and the one that ends it
    };
    for (const Case& c : cases) {
        const std::vector<TextDisplay::Word> words = display.Layout(c.text, 0.0f, 0.0f);
        ASSERT_EQ(words.size(), c.words.size()) << c.text;
        for (size_t k = 0; k < words.size(); ++k) {
            EXPECT_FLOAT_EQ(words[k].x, c.words[k].x) << c.text << " word " << k;
            EXPECT_FLOAT_EQ(words[k].y, c.words[k].y) << c.text << " word " << k;
        }
    }
    float rect[4] = {1, 1, 1, 1};
    display.GetTextRect("<scale 2><color 1 2 3></color></scale>", rect);
    EXPECT_EQ((std::array<float, 4>{rect[0], rect[1], rect[2], rect[3]}), (std::array<float, 4>{}));
    display.SetPrintRect(5.0f, 6.0f, 20.0f, 100.0f);
    display.GetTextRect("aaa bb aaa", rect);
    EXPECT_EQ((std::array<float, 4>{rect[0], rect[1], rect[2], rect[3]}),
              (std::array<float, 4>{5.0f, 6.0f, 12.0f + space + 4.0f, 2 * h}));
}

TEST_F(TextLayout, AlignmentTagsPushAndPopOverTheDefaults) {
    const float h = font->GetMaxHeight();
    constexpr int kLeft = TextDisplay::kAlignLeft, kCenter = TextDisplay::kAlignCenter;
    struct Case {
        int defaultAlignment;
        const char* text;
        size_t word;
        float x, y;
    } cases[] = {
        {kLeft, "<halign right>bb</halign>", 0, 16, 0},
        {kLeft, "<halign right>a</halign><br>bb", 1, 0, h},      // popped for the next line
        {kCenter, "<halign left></halign></halign>bb", 0, 8, 0}, // the default is never popped
        {kLeft, "a<center>bb</center>", 1, 8, h},                // a break before a centred line
        {kLeft, "<center>bb", 0, 8, 0},                          // none on an empty line
        {kLeft, "<scale 2>a</scale><valign bottom>b</valign>", 1, 8, h},
        {kLeft, "<scale 2>a</scale><valign center>b</valign>", 1, 8, h * 0.5f},
        {kLeft, "<scale 2>a</scale><valign top>b</valign>", 1, 8, 0},
    };
    for (const Case& c : cases) {
        display.defaultHorizontalAlignment = c.defaultAlignment;
        const std::vector<TextDisplay::Word> words = display.Layout(c.text, 0.0f, 0.0f);
        ASSERT_GT(words.size(), c.word) << c.text;
        EXPECT_FLOAT_EQ(words[c.word].x, c.x) << c.text;
        EXPECT_FLOAT_EQ(words[c.word].y, c.y) << c.text;
    }
}

TEST_F(TextLayout, CachesHoldSlantedQuadsWithoutTagOffsets) {
    TextDisplay::TextCache cache;
    display.PrintToCache(cache, "<i>a</i> <offset 5 7>bz</offset>", 10.0f, 20.0f);
    ASSERT_EQ(cache.size(), 2u);
    EXPECT_EQ(cache[0].font, font.get());
    ASSERT_EQ(cache[0].vertices.size(), 4u);
    ASSERT_EQ(cache[0].indices, (std::vector<uint16_t>{3, 2, 0, 2, 1, 0}));
    const float h = font->GetMaxHeight();
    // The top vertices lean right by 0.15 of the glyph's height.
    EXPECT_NEAR(cache[0].vertices[0].x - cache[0].vertices[3].x, 0.15f * h, 1e-4f);
    EXPECT_FLOAT_EQ(cache[0].vertices[0].y, 20.0f);
    // No slant, no tag offset in the cache; "z" has no glyph: an empty quad.
    ASSERT_EQ(cache[1].vertices.size(), 8u);
    EXPECT_FLOAT_EQ(cache[1].vertices[0].x, cache[1].vertices[3].x);
    EXPECT_FLOAT_EQ(cache[1].vertices[0].x, 10.0f + 4.0f + font->spaceWidth);
    EXPECT_FLOAT_EQ(cache[1].vertices[4].x, cache[1].vertices[5].x);
    EXPECT_EQ(cache[1].indices.back(), 4);
    // Printing moves the offset words; the style is the caller's again.
    const std::vector<TextDisplay::Word> words = display.Layout("<offset 5 7>b</offset> <offset 1>a", 0, 0);
    EXPECT_FLOAT_EQ(words[0].offsetX, 5.0f);
    EXPECT_FLOAT_EQ(words[0].offsetY, 7.0f);
    EXPECT_FLOAT_EQ(words[1].offsetX, 0.0f); // one argument: no offset
    EXPECT_FALSE(display.GetStyle().italic);
}

class TextDrawing : public NullGraphics {
protected:
    void SetUp() override {
        StartGraphics();
        kit::gfx::Image* image = Strip(16, 6, {{0, 3, 0, 4}, {8, 9, 0, 4}});
        ASSERT_TRUE(font.CreateFromImage(*image, "ab.tga", "ab"));
        kit::gfx::ImageDestroy(image);
        display.Init();
        display.AddFont(&font, "hud");
        display.SetPrintRect(0.0f, 0.0f, 1e6f, 100.0f);
        camera = RwGraphics::Instance()->GetPrimaryCamera();
        RwGraphics::Instance()->SetCamera(camera, false);
        ASSERT_TRUE(camera->BeginUpdate());
    }
    void TearDown() override {
        camera->EndUpdate();
        NullGraphics::TearDown();
    }
    Camera* camera = nullptr;
    Font font;
    TextDisplay display;
};

TEST_F(TextDrawing, BatchesDrawPerFontAndNeverPassTheirGlyphLimit) {
    std::vector<kit::gfx::NullDraw>& draws = kit::gfx::NullDeviceRecord().draws;
    draws.clear();
    display.Print("ab ba");
    EXPECT_EQ(draws.size(), 2u); // one draw per word outside batch mode

    draws.clear();
    display.SetBatchMode(true);
    display.Print(std::string(20000, 'a'));
    display.Print("b");
    EXPECT_EQ(draws.size(), 1u); // the full batch went as soon as it was full
    display.SetBatchMode(false);
    ASSERT_EQ(draws.size(), 2u);
    EXPECT_EQ(draws[0].indexCount, TextDisplay::kMaxBatchGlyphs * 6);
    EXPECT_EQ(draws[1].indexCount, (20000 - TextDisplay::kMaxBatchGlyphs + 1) * 6);
    EXPECT_EQ(draws[1].textureRaster, kit::gfx::RasterHandle(font.GetRaster()));

    // A cache draws one entry per word.
    draws.clear();
    TextDisplay::TextCache cache;
    display.PrintToCache(cache, "ab  b", 0, 0);
    TextDisplay::DrawCache(cache);
    EXPECT_EQ(draws.size(), 2u);
}

} // namespace
