#pragma once
// Printing text in screen pixels with the registered fonts. Text is 8-bit with a
// small markup:
// - style tags, each closed by its "/" form: <scale s> or <scale sx sy>, <rscale f>
//   or <rscale fx fy>, <color r g b [a]>, <gradient r1 g1 b1 [a1] r2 g2 b2 [a2]>,
//   <i> (slanted), <offset dx dy> (moves the words when printed, not in caches),
//   <font name>;
// - layout tags: <br> breaks the line, <center> centres (and breaks a line that is
//   not empty), <halign left|right|center> and <valign top|bottom|center> push an
//   alignment that their "/" forms pop;
// - "&lt;", "&gt;" and "&x20ac;" entities; other tags are ignored.
// Layout splits the text into words and blanks, gives each its style, breaks lines at
// the print rect's width (a blank that would start or end a line is dropped) and
// aligns each word within its line (vertically) and each line within the rect.
// Drawing batches the glyph quads per font raster: a change of font, the end of a
// print outside batch mode, switching batch mode off or a batch reaching 16384
// glyphs (the 16-bit indices) draws them with one indexed draw. Every print leaves
// the style stack as it found it.
#include "core/Color.h"
#include "core/Singleton.h"
#include "kit/gfx/immediate.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

class Font;

namespace kit::gfx {
class Raster;
}

class TextDisplay : public Singleton<TextDisplay> {
public:
    // One numbering for both directions.
    static constexpr int kAlignLeft = 0, kAlignRight = 1, kAlignCenter = 2, kAlignTop = 3, kAlignBottom = 4;
    static constexpr int kMaxBatchGlyphs = 16384;

    struct Style {
        Color top = Color::FromRGBA(1.0f, 1.0f, 1.0f, 1.0f);
        Color bottom = Color::FromRGBA(1.0f, 1.0f, 1.0f, 1.0f);
        bool gradient = false;
        float scaleX = 1.0f, scaleY = 1.0f;
        bool italic = false;
        Font* font = nullptr;
    };
    // One laid-out word: its codes, place and size in pixels, style and tag offset.
    struct Word {
        std::vector<int> codes;
        float x = 0.0f, y = 0.0f, width = 0.0f, height = 0.0f;
        Style style;
        float offsetX = 0.0f, offsetY = 0.0f;
    };
    // The quads of one word, ready to draw (indices count from the entry's first vertex).
    struct TextCacheEntry {
        Font* font = nullptr;
        std::vector<kit::gfx::Im2DVertex> vertices;
        std::vector<uint16_t> indices;
    };
    using TextCache = std::vector<TextCacheEntry>;

    void Init();
    void Exit();
    // Font "default", white, scale 1, alignments left and top, global scale 1, no
    // stacked styles, no batch raster (the slant stays).
    void Reset();
    // The font is not owned; the first font added becomes the current one.
    void AddFont(Font* font, const char* name);
    Font* GetFont(const char* name) const;
    bool HasFonts() const { return !fonts.empty(); }
    // An unknown name leaves the font as it is.
    void SetFont(const char* name);
    // The screen area texts are laid out in (also the print rect).
    void SetViewport(float x, float y, float width, float height);
    void GetViewport(float out[4]) const;
    void SetPrintRect(float x, float y, float width, float height);
    void GetPrintRect(float out[4]) const;

    void PushStyle() { styles.push_back(style); }
    void PopStyle();
    void SetStyleScale(float x, float y) {
        style.scaleX = x;
        style.scaleY = y;
    }
    void SetStyleColour(const Color& colour) {
        style.top = style.bottom = colour;
        style.gradient = false;
    }
    void SetStyleItalic(bool on) { style.italic = on; }
    const Style& GetStyle() const { return style; }

    // Keeps quads pending across prints; off draws what is pending.
    void SetBatchMode(bool on);
    bool GetBatchMode() const { return batchMode; }

    // Lays out and draws the text in the print rect (moved by (dx, dy)) or in `rect`.
    void Print(const std::string& text) { PrintOffset(text, 0.0f, 0.0f); }
    void Print(float x, float y, const std::string& text) { PrintOffset(text, x, y); }
    void PrintOffset(const std::string& text, float dx, float dy);
    void PrintInRect(const std::string& text, const float rect[4]);
    // The bounding box of the text's words in the print rect (offsets left out);
    // (0, 0, 0, 0) without a word. Nothing is drawn.
    void GetTextRect(const std::string& text, float out[4]);
    // The words as they would be drawn (nothing is drawn).
    std::vector<Word> Layout(const std::string& text, float dx, float dy);
    // Lays out the text in the print rect moved by (dx, dy) and fills the cache with
    // one entry per word instead of drawing (tag offsets are not applied).
    void PrintToCache(TextCache& cache, const std::string& text, float dx, float dy);
    // Draws every entry of a cache: one indexed draw each.
    static void DrawCache(const TextCache& cache);
    // Draws laid-out words (moved or zoomed by the caller).
    void Draw(const std::vector<Word>& words);

    float globalScaleX = 1.0f, globalScaleY = 1.0f;
    int defaultHorizontalAlignment = kAlignLeft;
    int defaultVerticalAlignment = kAlignTop;
    // Off: digits advance by the font's digit width (the HUD's counters do not jump).
    bool proportionalNumbers = true;

private:
    struct Piece;
    struct Line;
    std::vector<Word> LayoutIn(const std::string& text, const float rect[4]);
    // LayoutIn's passes, in their order.
    void StyleAndMeasure(std::vector<Piece>& pieces);
    static int BreakLines(std::vector<Piece>& pieces, float width);
    static void DropBlanksEndingLines(std::vector<Piece>& pieces);
    static std::vector<Line> GatherLines(std::vector<Piece>& pieces, int lastLine);
    void AlignVertically(std::vector<Line>& lines, const float rect[4]) const;
    std::vector<Word> AlignHorizontally(std::vector<Line>& lines, const float rect[4]) const;
    float CharWidth(const Font* font, int code, bool realWidth) const;
    // The quads of `count` codes of the word from `first`, starting at x.
    void EmitGlyphs(const Word& word, size_t first, size_t count, float& x,
                    std::vector<kit::gfx::Im2DVertex>& vertices, std::vector<uint16_t>& indices) const;
    void EmitWord(const Word& word);
    void FlushBatch();

    std::map<std::string, Font*> fonts;
    Style style;
    std::vector<Style> styles;
    float viewport[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    float printRect[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    bool batchMode = false;
    kit::gfx::Raster* batchRaster = nullptr;
    std::vector<kit::gfx::Im2DVertex> pendingVertices;
    std::vector<uint16_t> pendingIndices;
};
