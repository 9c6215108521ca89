/*
 * Turns integer colour channels into the floats Color stores and packs those floats back into one
 * 32-bit value.
 */
#include "core/Color.h"

#include <cmath>

namespace {

constexpr float kByteToUnit = 0.00392156862745098f;

uint32_t Channel(float value) {
    float scaled = value * 255.0f;
    // Out of the int range (or not a number) there are no low bits to keep.
    if (!(std::fabs(scaled) < 2147483648.0f)) {
        return 0;
    }
    // The cast goes through int32_t because converting a negative float straight to an unsigned
    // type is undefined; -1.0 becomes -255, whose low byte is 1.
    return static_cast<uint32_t>(static_cast<int32_t>(scaled)) & 0xFFu;
}

} // namespace

Color Color::FromBytes(int r, int g, int b, int a) {
    Color c;
    c.SetBytes(r, g, b, a);
    return c;
}

void Color::SetRGBBytes(int red, int green, int blue) {
    SetRGB(red * kByteToUnit, green * kByteToUnit, blue * kByteToUnit);
}

void Color::SetBytes(int red, int green, int blue, int alpha) {
    SetRGBBytes(red, green, blue);
    SetAlphaByte(alpha);
}

void Color::SetAlphaByte(int alpha) { SetAlpha(alpha * kByteToUnit); }

uint32_t Color::ToRGBA32() const {
    return Channel(r) | (Channel(g) << 8) | (Channel(b) << 16) | (Channel(a) << 24);
}
