// Text tables read from CSV bytes, fonts found in strip images, and the text
// display's markup and line layout.
#include "kit/gfx/image.h"
#include "render/Font.h"
#include "render/TextDisplay.h"
#include "render/TextManager.h"
#include "tests/support/TestSupport.h"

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
    // Line feeds alone do not end lines: one text.
    TextManager lf;
    lf.LoadBytes("30;first\n31;second\n");
    EXPECT_EQ(lf.GetText(30), "first31");
    EXPECT_FALSE(lf.HasText(31));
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
