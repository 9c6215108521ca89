#pragma once
// Printing text in screen pixels with the registered fonts. Text is 8-bit with a
// small markup: <scale s> or <scale sx sy>, <rscale f>, <color r g b [a]>,
// <gradient r1 g1 b1 [a1] r2 g2 b2 [a2]>, <font name> (each closed by its "/" form),
// <br> for a line break and "&x20ac;" entities for codes beyond 255; other tags are
// ignored. Words are laid out in the print rect, broken into lines at its width and
// aligned left, right or centred; each word is drawn as textured, vertex-coloured
// quads, one draw per word.
#include "core/Color.h"
#include "core/Singleton.h"

#include <map>
#include <string>
#include <vector>

class Font;

class TextDisplay : public Singleton<TextDisplay> {
public:
    static constexpr int kAlignLeft = 0, kAlignRight = 1, kAlignCenter = 2;

    struct Style {
        Color top = Color::FromRGBA(1.0f, 1.0f, 1.0f, 1.0f);
        Color bottom = Color::FromRGBA(1.0f, 1.0f, 1.0f, 1.0f);
        float scaleX = 1.0f, scaleY = 1.0f;
        Font* font = nullptr;
    };
    // One laid-out word: its codes, place and size in pixels, and style.
    struct Word {
        std::vector<int> codes;
        float x = 0.0f, y = 0.0f, width = 0.0f, height = 0.0f;
        Style style;
    };

    void Init();
    void Exit();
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

    void PushStyle() { styles.push_back(style); }
    void PopStyle();
    void SetStyleScale(float x, float y) {
        style.scaleX = x;
        style.scaleY = y;
    }
    void SetStyleColour(const Color& colour) { style.top = style.bottom = colour; }
    const Style& GetStyle() const { return style; }

    // Lays out and draws the text in the print rect moved by (dx, dy).
    void Print(const std::string& text) { PrintOffset(text, 0.0f, 0.0f); }
    void Print(float x, float y, const std::string& text) { PrintOffset(text, x, y); }
    void PrintOffset(const std::string& text, float dx, float dy);
    // The words as they would be drawn (nothing is drawn).
    std::vector<Word> Layout(const std::string& text, float dx, float dy);
    // Draws laid-out words (moved or zoomed by the caller).
    void Draw(const std::vector<Word>& words) {
        for (const Word& word : words)
            DrawWord(word);
    }

    float globalScaleX = 1.0f, globalScaleY = 1.0f;
    int defaultHorizontalAlignment = kAlignLeft;
    // Off: digits advance by the font's digit width (the HUD's counters do not jump).
    bool proportionalNumbers = true;

private:
    float CharWidth(const Font* font, int code, bool realWidth) const;
    void DrawWord(const Word& word);

    std::map<std::string, Font*> fonts;
    Style style;
    std::vector<Style> styles;
    float viewport[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    float printRect[4] = {0.0f, 0.0f, 0.0f, 0.0f};
};
