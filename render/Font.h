#pragma once
// A bitmap font: one texture holding every glyph, the glyph rectangles in it and a
// table from character code (0 to 65535) to glyph. Create reads a 32-bit image whose
// glyphs stand in one horizontal strip (separated by at least three empty columns),
// with an optional description text "<name>.txt" beside its folder, finds the glyphs,
// and packs them into the font's own texture. Prepared font files are not read: the
// content has none.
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
    kit::gfx::Raster* GetRaster() const { return raster; }
    const std::string& GetFileName() const { return fileName; }
    const std::string& GetFolder() const { return folder; }
    const std::vector<FontGlyph>& GetGlyphs() const { return glyphs; }

    // The codes of a charset in order ("&x20ac;" is one code).
    static std::vector<int> CharsetCodes(const std::string& charset);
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
    void Pack(const kit::gfx::Image& image);
    void BuildTable();
    void Release();

    std::string folder, fileName, charset;
    std::vector<FontGlyph> glyphs;
    std::unique_ptr<int[]> table; // 65536 glyph indices, -1 for none
    kit::gfx::Texture* texture = nullptr;
    kit::gfx::Raster* raster = nullptr;
    int textureWidth = 0, textureHeight = 0;
    float maxHeight = 0.0f;
};
