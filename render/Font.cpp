#include "render/Font.h"

#include "core/Debug.h"
#include "core/FileSystem.h"
#include "core/MathUtil.h"
#include "core/Settings.h"
#include "kit/gfx/image.h"
#include "kit/gfx/raster.h"
#include "kit/gfx/texture.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <type_traits>

namespace gfx = kit::gfx;

namespace {

constexpr int kCodes = 65536;

bool Empty(const gfx::Image& image, int x, int y) {
    return image.pixels[size_t(y) * size_t(image.stride) + size_t(x) * 4 + 3] == 0;
}

bool ColumnEmpty(const gfx::Image& image, int x) {
    for (int y = 0; y < image.height; ++y) {
        if (!Empty(image, x, y))
            return false;
    }
    return true;
}

int ToUpper(int code) { return code >= 'a' && code <= 'z' ? code - 32 : code; }
int ToLower(int code) { return code >= 'A' && code <= 'Z' ? code + 32 : code; }

// The description's value of `key` where it has the key; otherwise `value` stays.
template <typename T> void ReadKey(const Settings& settings, const char* key, T& value) {
    if (!settings.Exists(key, nullptr))
        return;
    if constexpr (std::is_same_v<T, bool>)
        value = settings.GetBool(key, nullptr);
    else if constexpr (std::is_same_v<T, float>)
        value = settings.GetFloat(key, nullptr);
    else
        value = settings.GetString(key, nullptr);
}

} // namespace

// A to Z, a to z, 0 to 9, sixteen signs, then 33 letters and signs of Windows-1252
// (ü stands twice).
const char* const Font::kDefaultCharset =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789!$%&/()?+'-.,;:\""
    "\xE4\xF6\xFC\xC4\xD6\xDC\xDF\xE5\xC5\xE9\xE8\xF4\xE2\x9C\xE7\xC9\xCE\xE0\xEA\xEB\xEE\xEF\xF9\xFB\xFC"
    "\xFF\xF1\xFA\xED\xF3\xA1\xB0\xE1";

Font::Font() : table(new int[kCodes]) { std::fill(table.get(), table.get() + kCodes, -1); }

Font::~Font() { Release(); }

void Font::Release() {
    if (texture) {
        gfx::TextureDestroy(texture); // frees the raster with it
    } else if (raster) {
        gfx::RasterDestroy(raster);
    }
    texture = nullptr;
    raster = nullptr;
}

std::vector<int> Font::CharsetCodes(const std::string& text) {
    std::vector<int> codes;
    for (size_t i = 0; i < text.size();) {
        if (text.compare(i, 2, "&x") == 0) {
            const size_t end = text.find(';', i);
            unsigned value = 0;
            if (end != std::string::npos && std::sscanf(text.c_str() + i, "&x%x;", &value) == 1) {
                if (value < unsigned(kCodes))
                    codes.push_back(int(value));
                i = end + 1;
                continue;
            }
        }
        codes.push_back(static_cast<unsigned char>(text[i]));
        ++i;
    }
    return codes;
}

std::vector<FontGlyph> Font::FindGlyphs(const gfx::Image& image, float* maxHeightOut) {
    std::vector<FontGlyph> found;
    int x = 0;
    while (x < image.width) {
        if (ColumnEmpty(image, x)) {
            ++x;
            continue;
        }
        const int first = x;
        int last = x;
        int gap = 0;
        for (++x; x < image.width && gap < 3; ++x) {
            if (ColumnEmpty(image, x)) {
                ++gap;
            } else {
                gap = 0;
                last = x;
            }
        }
        int top = image.height, bottom = -1;
        for (int y = 0; y < image.height; ++y) {
            for (int c = first; c <= last; ++c) {
                if (!Empty(image, c, y)) {
                    top = std::min(top, y);
                    bottom = std::max(bottom, y);
                    break;
                }
            }
        }
        FontGlyph glyph;
        glyph.x = float(first);
        glyph.y = float(top);
        glyph.width = float(last - first + 1);
        // One row more than the glyph covers, kept inside the image.
        glyph.height = float(std::min(bottom + 2, image.height) - top);
        found.push_back(glyph);
    }
    float commonTop = 1e9f;
    for (const FontGlyph& glyph : found)
        commonTop = std::min(commonTop, glyph.y);
    float greatest = 0.0f;
    for (FontGlyph& glyph : found) {
        glyph.height += glyph.y - commonTop;
        glyph.y = commonTop;
        greatest = std::max(greatest, glyph.height);
    }
    if (maxHeightOut)
        *maxHeightOut = greatest;
    return found;
}

bool Font::Create(const std::string& path, const std::string& mask, const std::string& defaultCharset) {
    charset = defaultCharset;
    const size_t slash = path.find_last_of('\\');
    folder = slash == std::string::npos ? "" : path.substr(0, slash + 1);
    fileName = slash == std::string::npos ? path : path.substr(slash + 1);
    if (!folder.empty())
        gfx::ImageSetPath(folder.c_str());
    if (!FileSystem::Instance()->FileExists(path.c_str()))
        DebugError("Font::Create - could not find %s.\n", path.c_str());
    gfx::Image* image = mask.empty() ? gfx::ImageRead(fileName.c_str())
                                     : gfx::ImageReadMasked(fileName.c_str(), mask.c_str());
    if (!image) {
        DebugError("could not open font %s\n", path.c_str());
        return false;
    }
    if (image->depth != 32) {
        DebugMessageBox("font file has wrong pixel depth <%s>", path.c_str());
        gfx::ImageDestroy(image);
        return false;
    }
    ReadDescription();
    const bool built = CreateFromImage(*image, fileName, charset);
    gfx::ImageDestroy(image);
    return built;
}

bool Font::CreateFromImage(const gfx::Image& image, const std::string& name, const std::string& glyphOrder) {
    charset = glyphOrder;
    if (image.depth != 32 || image.width <= 0 || image.height <= 0 ||
        image.pixels.size() < size_t(image.stride) * size_t(image.height)) {
        return false;
    }
    if (fileName.empty())
        fileName = name;
    glyphs = FindGlyphs(image, &maxHeight);
    const size_t characters = CharsetCodes(charset).size();
    if (glyphs.size() != characters) {
        DebugError("Font %s: %d characters found but %d characters in definition\n", name.c_str(),
                   int(glyphs.size()), int(characters));
    }
    Pack(image);
    BuildTable();
    digitWidth = 0.0f;
    for (int code = '0'; code <= '9'; ++code)
        digitWidth = std::max(digitWidth, GetCharWidth(code, true));
    return true;
}

void Font::ReadDescription() {
    std::string parent = folder;
    if (parent.size() > 1) {
        const size_t cut = parent.find_last_of('\\', parent.size() - 2);
        if (cut != std::string::npos)
            parent = parent.substr(0, cut + 1);
    }
    const std::string base = fileName.size() >= 3 ? fileName.substr(0, fileName.size() - 3) : fileName;
    const std::string path = parent + base + "txt";
    if (!FileSystem::Instance()->FileExists(path.c_str())) {
        DebugWarning("No font info file for font <%s>\n", path.c_str());
        return;
    }
    Settings settings;
    if (!settings.Load(path.c_str()))
        return;
    ReadKey(settings, "charset", charset);
    ReadKey(settings, "spacingX", spacingX);
    ReadKey(settings, "spacingY", spacingY);
    ReadKey(settings, "proportionalNumbers", proportionalNumbers);
    ReadKey(settings, "onlyLowerCase", onlyLowerCase);
    ReadKey(settings, "onlyUpperCase", onlyUpperCase);
    kerning.clear();
    std::string line;
    for (int index = 0; settings.GetSectionLine(line, "kerning", index); ++index) {
        std::vector<std::string> tokens = Settings::Tokens(line);
        if (tokens.size() >= 2) {
            kerning[tokens[0]] = float(std::atof(tokens[1].c_str()));
        } else {
            DebugError("Illegal Kerning Information: <%s>\n", line.c_str());
        }
    }
}

void Font::Pack(const gfx::Image& image) {
    Release();
    if (glyphs.empty())
        return;
    float sumAdvance = 0.0f, cellHeight = 0.0f;
    for (const FontGlyph& glyph : glyphs) {
        sumAdvance += glyph.width + 1.0f;
        cellHeight = std::max(cellHeight, glyph.height + 1.0f);
    }
    spaceWidth = sumAdvance / float(glyphs.size()) * 0.5f;
    const uint32_t side = NextPowerOfTwo(uint32_t(std::sqrt(double(sumAdvance) * double(cellHeight))));
    int width = int(std::max<uint32_t>(side, 1));
    int height = std::max(width / 2, 1);
    std::vector<uint8_t> pixels(size_t(width) * size_t(height) * 4, 0);
    int x = 0, y = 0;
    for (FontGlyph& glyph : glyphs) {
        const int w = int(glyph.width), h = int(glyph.height);
        if (x + w + 1 > width) {
            x = 0;
            y += int(cellHeight);
        }
        while (y + cellHeight > height) {
            pixels.resize(pixels.size() * 2, 0);
            height *= 2;
        }
        for (int row = 0; row < h; ++row) {
            std::memcpy(
                &pixels[(size_t(y + row) * size_t(width) + size_t(x)) * 4],
                &image.pixels[size_t(int(glyph.y) + row) * size_t(image.stride) + size_t(glyph.x) * 4],
                size_t(w) * 4);
        }
        glyph.x = float(x);
        glyph.y = float(y);
        x += w + 1;
    }
    textureWidth = width;
    textureHeight = height;
    gfx::Image* packed = gfx::ImageCreate(width, height, 32);
    if (!packed)
        return;
    gfx::ImageAllocatePixels(packed);
    packed->pixels = std::move(pixels);
    raster = gfx::RasterCreate(width, height, 32, gfx::kRasterTexture | gfx::kFormat8888);
    if (raster)
        gfx::RasterSetFromImage(raster, packed);
    gfx::ImageDestroy(packed);
    if (raster) {
        texture = gfx::TextureCreate(raster);
        if (texture) {
            gfx::TextureSetName(texture, fileName.c_str());
            gfx::TextureSetFilterMode(texture, gfx::kFilterLinear);
        }
    }
}

void Font::BuildTable() {
    std::fill(table.get(), table.get() + kCodes, -1);
    const std::vector<int> codes = CharsetCodes(charset);
    for (size_t i = 0; i < codes.size() && i < glyphs.size(); ++i) {
        const int code = codes[i];
        glyphs[i].code = code;
        table[code] = int(i);
        if (code < 256) {
            if (onlyLowerCase)
                table[ToUpper(code)] = int(i);
            else if (onlyUpperCase)
                table[ToLower(code)] = int(i);
        }
    }
}

const FontGlyph* Font::GetGlyph(int code) const {
    if (code < 0 || code >= kCodes || table[code] < 0)
        return nullptr;
    return &glyphs[size_t(table[code])];
}

float Font::GetCharWidth(int code, bool realWidth) const {
    if (code == 32)
        return spaceWidth;
    if (code >= '0' && code <= '9' && !proportionalNumbers && !realWidth)
        return digitWidth;
    const FontGlyph* glyph = GetGlyph(code);
    return glyph ? glyph->width : 0.0f;
}

bool Font::GetGlyphUV(int code, float rect[4]) const {
    const FontGlyph* glyph = GetGlyph(code);
    if (!glyph || textureWidth <= 0 || textureHeight <= 0) {
        rect[0] = rect[1] = rect[2] = rect[3] = 0.0f;
        return false;
    }
    rect[0] = glyph->x / float(textureWidth);
    rect[1] = glyph->y / float(textureHeight);
    rect[2] = glyph->width / float(textureWidth);
    rect[3] = glyph->height / float(textureHeight);
    return true;
}
