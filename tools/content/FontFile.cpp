/*
 * Flattens a font's fields into one byte vector in a fixed order, each number as four bytes with
 * no padding, so a reader must take them in the same sequence.
 */
#include "tools/content/FontFile.h"

#include <cstring>

namespace content {

namespace {

void PutInt(std::vector<uint8_t>& out, int32_t value) {
    const uint32_t raw = uint32_t(value);
    // Low byte first whatever the host's order: 0x10000 goes out as 00 00 01 00.
    for (int shift = 0; shift < 32; shift += 8)
        out.push_back(uint8_t(raw >> shift));
}

void PutFloat(std::vector<uint8_t>& out, float value) {
    int32_t raw = 0;
    // Copies the bit pattern without converting the value, so 1.0f is stored as 00 00 80 3F.
    std::memcpy(&raw, &value, sizeof raw);
    PutInt(out, raw);
}

} // namespace

std::vector<uint8_t> EncodeFontFile(const Font::FileData& font) {
    constexpr int32_t kVersion = 0x10000;
    std::vector<uint8_t> out;
    PutInt(out, kVersion);
    // The length counts the closing zero byte: 24 characters store 25, an empty charset 1.
    PutInt(out, int32_t(font.charset.size() + 1));
    out.insert(out.end(), font.charset.begin(), font.charset.end());
    out.push_back(0);
    PutInt(out, int32_t(font.glyphs.size()));
    for (const FontGlyph& glyph : font.glyphs) {
        PutInt(out, glyph.code);
        PutFloat(out, glyph.x);
        PutFloat(out, glyph.y);
        PutFloat(out, glyph.width);
        PutFloat(out, glyph.height);
    }
    PutInt(out, font.textureWidth);
    PutInt(out, font.textureHeight);
    PutFloat(out, font.spaceWidth);
    PutFloat(out, font.spacingX);
    PutFloat(out, font.spacingY);
    PutInt(out, font.proportionalNumbers ? 1 : 0);
    PutInt(out, font.onlyLowerCase ? 1 : 0);
    PutInt(out, font.onlyUpperCase ? 1 : 0);
    PutFloat(out, font.maxHeight);
    PutFloat(out, font.digitWidth);
    return out;
}

} // namespace content
