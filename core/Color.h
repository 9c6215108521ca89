#pragma once
// A colour of four floats 0..1 and a flag that records that an alpha value was given
// explicitly. ToRGBA32 cuts each channel times 255 toward zero and keeps the low 8 bits
// (no clamping: 1.5 gives 126).
#include <cstdint>

struct Color {
    float r = 0.0f, g = 0.0f, b = 0.0f, a = 1.0f;
    bool isSet = false;

    constexpr Color() = default;

    static constexpr Color FromRGB(float r, float g, float b) { return Color(r, g, b, 1.0f, false); }
    static constexpr Color FromRGBA(float r, float g, float b, float a) { return Color(r, g, b, a, true); }
    static Color FromBytes(int r, int g, int b, int a);

    void SetRGB(float red, float green, float blue) {
        r = red;
        g = green;
        b = blue;
    }
    void Set(float red, float green, float blue, float alpha) {
        SetRGB(red, green, blue);
        SetAlpha(alpha);
    }
    void SetRGBBytes(int red, int green, int blue);
    void SetBytes(int red, int green, int blue, int alpha);
    void SetAlpha(float alpha) {
        a = alpha;
        isSet = true;
    }
    void SetAlphaByte(int alpha);
    bool IsSet() const { return isSet; }
    // Red in bits 0-7, green 8-15, blue 16-23, alpha 24-31.
    uint32_t ToRGBA32() const;

    bool operator==(const Color&) const = default;

private:
    constexpr Color(float r_, float g_, float b_, float a_, bool set)
        : r(r_), g(g_), b(b_), a(a_), isSet(set) {}
};

// The eight colour constants of the drawing code, in their table order.
inline constexpr Color kColorWhite = Color::FromRGBA(1, 1, 1, 1);
inline constexpr Color kColorBlack = Color::FromRGBA(0, 0, 0, 1);
inline constexpr Color kColorRed = Color::FromRGBA(1, 0, 0, 1);
inline constexpr Color kColorGreen = Color::FromRGBA(0, 1, 0, 1);
inline constexpr Color kColorBlue = Color::FromRGBA(0, 0, 1, 1);
inline constexpr Color kColorYellow = Color::FromRGBA(1, 1, 0, 1);
inline constexpr Color kColorCyan = Color::FromRGBA(0, 1, 1, 1);
inline constexpr Color kColorMagenta = Color::FromRGBA(1, 0, 1, 1);
inline constexpr Color kColorTable[8] = {kColorWhite, kColorBlack,  kColorRed,  kColorGreen,
                                         kColorBlue,  kColorYellow, kColorCyan, kColorMagenta};
