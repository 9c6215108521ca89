#pragma once
// A bitmap font: one texture holding every glyph, the glyph rectangles in it and a
// table from character code (0 to 65535) to glyph. Create takes one of two sources:
// - a prepared font file "<name>.fnt" in the parent of the image's folder whose
//   texture (named as the image, "hud_1.tga") is in the current texture dictionary:
//   the font takes its own reference of that texture and drops it when it goes;
// - a 32-bit image whose glyphs stand in one horizontal strip (separated by at least
//   three empty columns), with an optional description text "<name>.txt" beside its
//   folder: the glyphs are found and packed into the font's own texture.
// A font file that does not check out (version, lengths, counts, values) is logged
// and the image is used instead.
//
// Font file layout (little-endian): int32 version 0x10000; int32 n (1..1000); n bytes
// of charset ending in a zero byte; int32 glyph count g; g records of int32 code and
// float x, y, width, height (pixels in the texture); int32 texture width and height;
// float space width, spacingX, spacingY; int32 proportionalNumbers, onlyLowerCase,
// onlyUpperCase (1 is true); float max height, digit width. 52 + n + 20g bytes.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace kit::gfx {
class Image;
class Raster;
struct Texture;
} // namespace kit::gfx

struct FontGlyph {
    int code = 0;
    float x = 0.0f, y = 0.0f, width = 0.0f, height = 0.0f;
};

class Font {
public:
    // The default charset of the game's fonts (111 glyphs, Windows-1252).
    static const char* const kDefaultCharset;

    Font();
    virtual ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    bool Load(const std::string& path, const std::string& charset) { return Create(path, "", charset); }
    bool Create(const std::string& path, const std::string& mask, const std::string& charset);
    // Builds the font from a 32-bit image already in memory (the image stays the caller's).
    bool CreateFromImage(const kit::gfx::Image& image, const std::string& name, const std::string& charset);

    const FontGlyph* GetGlyph(int code) const;
    float GetCharWidth(int code, bool realWidth) const;
    float GetMaxHeight() const { return maxHeight; }
    // The glyph's rectangle as fractions of the texture; false and (0, 0, 0, 0) without
    // a glyph.
    bool GetGlyphUV(int code, float rect[4]) const;
    // (0, 0, width, height) of the glyph; false and (0, 0, 0, 0) without a glyph.
    bool GetGlyphRect(int code, float rect[4]) const;
    kit::gfx::Raster* GetRaster() const { return raster; }
    const std::string& GetFileName() const { return fileName; }
    const std::string& GetFolder() const { return folder; }
    const std::vector<FontGlyph>& GetGlyphs() const { return glyphs; }
    // Whether the font came from a prepared font file (else from its image).
    bool IsFromFontFile() const { return fromFontFile; }

    // The codes of a charset in order ("&x20ac;" is one code). An entity of 65536 or
    // more keeps its glyph slot as kNoCode, with a warning.
    static std::vector<int> CharsetCodes(const std::string& charset);
    static constexpr int kNoCode = -1;
    static constexpr int kCodes = 65536;
    // The "&x%x;" entity at `at`: its length (0 when there is none) and its code
    // (kNoCode for a value of 65536 or more).
    static size_t ReadEntity(const std::string& text, size_t at, int& code);
    // Reads a font file's bytes; false (and a log line) when they do not check out,
    // the font then unchanged.
    bool ReadFontFile(const std::vector<uint8_t>& bytes);
    // The font as a font file's fields (the content builder writes them).
    struct FileData {
        std::string charset;
        std::vector<FontGlyph> glyphs;
        int textureWidth = 0, textureHeight = 0;
        float spaceWidth = 5.0f, spacingX = 0.0f, spacingY = 2.0f;
        bool proportionalNumbers = true, onlyLowerCase = false, onlyUpperCase = false;
        float maxHeight = 0.0f, digitWidth = 0.0f;
    };
    FileData GetFileData() const;
    int GetTextureWidth() const { return textureWidth; }
    int GetTextureHeight() const { return textureHeight; }
    // The glyph boxes of a strip image, left to right, on a common top line.
    static std::vector<FontGlyph> FindGlyphs(const kit::gfx::Image& image, float* maxHeight);

    float spaceWidth = 5.0f;
    float spacingX = 0.0f;
    float spacingY = 2.0f;
    bool proportionalNumbers = true;
    bool onlyLowerCase = false;
    bool onlyUpperCase = false;
    float digitWidth = 0.0f;
    std::map<std::string, float> kerning;

private:
    void ReadDescription();
    bool CreateFromFontFile(const std::string& path);
    void Pack(const kit::gfx::Image& image);
    void BuildTable();
    void BuildFileTable();
    void Enter(int code, int glyph);
    void Release();

    std::string folder, fileName, charset;
    std::vector<FontGlyph> glyphs;
    std::unique_ptr<int[]> table; // 65536 glyph indices, -1 for none
    kit::gfx::Texture* texture = nullptr;
    kit::gfx::Raster* raster = nullptr;
    int textureWidth = 0, textureHeight = 0;
    float maxHeight = 0.0f;
    bool fromFontFile = false;
};
