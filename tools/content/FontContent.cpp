// The fonts of the in-game state and the menus: one 32-bit strip image per font under
// "<CP>\misc\fonts\<TP>\", its glyphs in charset order, at least three empty columns
// apart; the HUD's two fonts also as prepared font files ("<CP>\misc\fonts\*.fnt")
// with their packed textures in "<PP>\Misc\gamefonts.dict". The glyphs are rasterised
// with FreeType from the DejaVu fonts: coverage as white alpha over a dark outline. The
// HUD font holds its digits and signs and, as single glyphs, the art of its suffixes
// and units ("s" draws "st", "k" draws "km/h").
#include "kit/gfx/image.h"
#include "kit/gfx/raster.h"
#include "kit/gfx/texture.h"
#include "render/Font.h"
#include "tools/content/Content.h"
#include "tools/content/FontFile.h"
#include "tools/content/Meshes.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cstdio>
#include <string>

namespace content {

namespace {

constexpr const char* kFontFolder = "/usr/share/fonts/truetype/dejavu/";
constexpr int kGap = 6; // empty columns between glyphs

// The HUD font's charset and what each of its glyphs shows.
constexpr const char* kHudCharset = "0123456789:/.-+%sntrkmgf";
std::string HudGlyphText(char c) {
    switch (c) {
    case 's':
        return "st";
    case 'n':
        return "nd";
    case 'r':
        return "rd";
    case 't':
        return "th";
    case 'k':
        return "km/h";
    case 'm':
        return "mph";
    case 'g':
        return "m";
    case 'f':
        return "ft";
    default:
        return std::string(1, c);
    }
}

struct FontImage {
    const char* file;
    const char* face;
    int pixels;    // FreeType pixel size
    int outline;   // pixels of dark outline
    bool hud;      // the HUD charset with its glyph art
    bool prepared; // also a font file with its texture in the dictionary
    // Glyphs after the default charset's (the value buttons' arrows "<" and ">"); the
    // font's description text (data/common/misc/fonts/) names the whole charset.
    const char* extraGlyphs = "";
    bool bars = false; // "1", "2" and "3" draw the rating bars' segments
};
const FontImage kFontImages[] = {
    {"normal_ingame.tga", "DejaVuSans-Bold.ttf", 16, 1, false, false},
    {"pc_buttons.tga", "DejaVuSans-Bold.ttf", 16, 1, false, false},
    {"hud_1.tga", "DejaVuSans-Bold.ttf", 30, 2, true, true},
    {"hud_lcd.tga", "DejaVuSansMono-Bold.ttf", 24, 2, false, true},
    {"bar.tga", "DejaVuSans.ttf", 16, 1, false, false, "", true},
    // The menus' fonts: the labels, the headings and the titles.
    {"normal.tga", "DejaVuSans-Bold.ttf", 16, 1, false, false, "<>"},
    {"menu_heading.tga", "DejaVuSans-Bold.ttf", 22, 1, false, false},
    {"menu_title.tga", "DejaVuSansCondensed-Bold.ttf", 34, 2, false, false},
};

// A Windows-1252 byte as a Unicode code point (the bytes of the charset).
unsigned CodePoint(unsigned char byte) {
    switch (byte) {
    case 0x80:
        return 0x20AC;
    case 0x92:
        return 0x2019;
    case 0x9C:
        return 0x0153;
    default:
        return byte;
    }
}

// One glyph's coverage on its own canvas, baseline at `baseline`.
struct Coverage {
    int width = 0, height = 0;
    std::vector<uint8_t> alpha;
};

Coverage Render(FT_Face face, const std::string& text, int height, int baseline) {
    Coverage out;
    int pen = 0, left = 0, right = 0;
    struct Placed {
        int x, y, w, h, pitch;
        std::vector<uint8_t> bits;
    };
    std::vector<Placed> placed;
    for (unsigned char c : text) {
        if (FT_Load_Char(face, CodePoint(c), FT_LOAD_RENDER) != 0)
            continue;
        const FT_GlyphSlot slot = face->glyph;
        const FT_Bitmap& bitmap = slot->bitmap;
        Placed p{pen + slot->bitmap_left,
                 baseline - slot->bitmap_top,
                 int(bitmap.width),
                 int(bitmap.rows),
                 bitmap.pitch,
                 {}};
        p.bits.assign(bitmap.buffer, bitmap.buffer + size_t(bitmap.rows) * size_t(std::abs(bitmap.pitch)));
        left = placed.empty() ? p.x : std::min(left, p.x);
        right = std::max(right, p.x + p.w);
        placed.push_back(std::move(p));
        pen += int(slot->advance.x >> 6);
    }
    out.width = std::max(right - left, 1);
    out.height = height;
    out.alpha.assign(size_t(out.width) * size_t(height), 0);
    for (const Placed& p : placed) {
        for (int y = 0; y < p.h; ++y) {
            for (int x = 0; x < p.w; ++x) {
                const int tx = p.x - left + x, ty = p.y + y;
                if (tx < 0 || ty < 0 || tx >= out.width || ty >= height)
                    continue;
                uint8_t& a = out.alpha[size_t(ty) * size_t(out.width) + size_t(tx)];
                a = std::max(a, p.bits[size_t(y) * size_t(std::abs(p.pitch)) + size_t(x)]);
            }
        }
    }
    return out;
}

// The rating bars' segments (the menus' MakeBarText): "1" an empty cell (its frame), "2"
// the alternate look (half lit), "3" a filled cell; a cell is as wide as the font's
// digits and stands on the baseline, a little below the cap height.
constexpr char kBarEmpty = '1', kBarAlternate = '2', kBarFilled = '3';
constexpr uint8_t kBarLit = 255, kBarHalfLit = 140;
bool IsBarSegment(const std::string& text) {
    return text.size() == 1 && (text[0] == kBarEmpty || text[0] == kBarAlternate || text[0] == kBarFilled);
}
Coverage BarSegment(char segment, int pixels, int height, int baseline) {
    Coverage out;
    out.width = std::max(3, pixels / 2);
    out.height = height;
    out.alpha.assign(size_t(out.width) * size_t(height), 0);
    const int top = std::max(0, baseline - pixels * 2 / 3);
    for (int y = top; y < baseline && y < height; ++y) {
        for (int x = 0; x < out.width; ++x) {
            const bool frame = y == top || y == baseline - 1 || x == 0 || x == out.width - 1;
            uint8_t alpha = frame ? kBarLit : 0;
            if (segment == kBarFilled) {
                alpha = kBarLit;
            } else if (segment == kBarAlternate && !frame) {
                alpha = kBarHalfLit;
            }
            out.alpha[size_t(y) * size_t(out.width) + size_t(x)] = alpha;
        }
    }
    return out;
}

// The strip: every glyph white over its dark outline, kGap columns apart; columns
// inside a glyph that would read as a gap get a nearly clear pixel on its top row.
std::vector<uint8_t> Strip(FT_Face face, const FontImage& font, const std::vector<std::string>& glyphTexts,
                           int& width, int& height) {
    const int outline = font.outline;
    const int ascent = int(face->size->metrics.ascender >> 6),
              descent = int(-face->size->metrics.descender >> 6);
    const int canvas = ascent + descent + 2;
    std::vector<Coverage> glyphs;
    width = kGap;
    for (const std::string& text : glyphTexts) {
        glyphs.push_back(font.bars && IsBarSegment(text) ? BarSegment(text[0], font.pixels, canvas, ascent + 1)
                                                         : Render(face, text, canvas, ascent + 1));
        width += glyphs.back().width + 2 * outline + kGap;
    }
    height = canvas + 2 * outline + 2;
    std::vector<uint8_t> rgba(size_t(width) * size_t(height) * 4, 0);
    auto pixel = [&](int x, int y) { return &rgba[(size_t(y) * size_t(width) + size_t(x)) * 4]; };
    int left = kGap;
    for (const Coverage& glyph : glyphs) {
        const int w = glyph.width + 2 * outline, h = canvas + 2 * outline;
        auto coverage = [&](int x, int y) -> int {
            x -= outline;
            y -= outline;
            return x >= 0 && y >= 0 && x < glyph.width && y < canvas
                       ? glyph.alpha[size_t(y) * size_t(glyph.width) + size_t(x)]
                       : 0;
        };
        int top = -1;
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                int dilated = 0;
                for (int dy = -outline; dy <= outline; ++dy)
                    for (int dx = -outline; dx <= outline; ++dx)
                        if (dx * dx + dy * dy <= outline * outline + 1)
                            dilated = std::max(dilated, coverage(x + dx, y + dy));
                const int cov = coverage(x, y);
                const int alpha = cov + dilated * (255 - cov) / 255;
                if (alpha == 0)
                    continue;
                uint8_t* p = pixel(left + x, 1 + y);
                const uint8_t grey = uint8_t(std::min(255, cov * 255 / alpha));
                p[0] = p[1] = p[2] = grey;
                p[3] = uint8_t(alpha);
                top = top < 0 ? 1 + y : std::min(top, 1 + y);
            }
        }
        for (int x = left; top >= 0 && x < left + w; ++x) {
            bool empty = true;
            for (int y = 0; y < height && empty; ++y)
                empty = pixel(x, y)[3] == 0;
            if (empty)
                pixel(x, top)[3] = 1;
        }
        left += w + kGap;
    }
    return rgba;
}

// The font file and the packed texture of a strip, the font built as the game builds
// an image font.
bool PreparedFont(const FontImage& font, const std::vector<uint8_t>& rgba, int width, int height,
                  const std::string& charset, const std::string& folder,
                  kit::gfx::TexDictionary* dictionary) {
    using namespace kit::gfx;
    Image* image = ImageCreate(width, height, 32);
    ImageAllocatePixels(image);
    image->pixels = rgba;
    Font built;
    built.spacingX = 1.0f;
    built.spacingY = 2.0f;
    const bool ok = built.CreateFromImage(*image, font.file, charset) && built.GetRaster();
    ImageDestroy(image);
    std::vector<uint8_t> packed;
    if (!ok || !RasterReadPixels(built.GetRaster(), packed)) {
        std::fprintf(stderr, "vostek-content: cannot pack the font %s\n", font.file);
        return false;
    }
    const std::string name(font.file);
    const std::string fnt = folder + name.substr(0, name.size() - 3) + "fnt";
    if (!WriteBinaryFile(fnt, EncodeFontFile(built.GetFileData())))
        return false;
    Raster* raster =
        RasterCreate(built.GetTextureWidth(), built.GetTextureHeight(), 32, kRasterTexture | kFormat8888);
    uint8_t* pixels = RasterLock(raster, 0, kLockWrite);
    std::copy(packed.begin(), packed.end(), pixels);
    RasterUnlock(raster);
    Texture* texture = TextureSetName(TextureCreate(raster), font.file);
    TextureSetFilterMode(texture, kFilterLinear);
    TexDictionaryAddTexture(dictionary, texture);
    return true;
}

} // namespace

bool GenerateFonts(const std::string& outputFolder) {
    FT_Library library = nullptr;
    if (FT_Init_FreeType(&library) != 0) {
        std::fprintf(stderr, "vostek-content: FreeType does not start\n");
        return false;
    }
    bool ok = true;
    const std::string fonts = outputFolder + "/" + kCommonFolder + "/misc/fonts/";
    kit::gfx::TexDictionary* dictionary = kit::gfx::TexDictionaryCreate();
    for (const FontImage& font : kFontImages) {
        FT_Face face = nullptr;
        const std::string path = std::string(kFontFolder) + font.face;
        if (FT_New_Face(library, path.c_str(), 0, &face) != 0) {
            std::fprintf(stderr, "vostek-content: cannot read %s (fonts-dejavu-core)\n", path.c_str());
            ok = false;
            continue;
        }
        FT_Set_Pixel_Sizes(face, 0, FT_UInt(font.pixels));
        const std::string charset = font.hud ? kHudCharset : std::string(Font::kDefaultCharset) + font.extraGlyphs;
        std::vector<std::string> texts;
        for (char c : charset)
            texts.push_back(font.hud ? HudGlyphText(c) : std::string(1, c));
        int width = 0, height = 0;
        const std::vector<uint8_t> rgba = Strip(face, font, texts, width, height);
        FT_Done_Face(face);
        ok = WriteBinaryFile(fonts + kTextureSetFolder + "/" + font.file,
                             EncodeTga(width, height, 32, rgba)) &&
             ok;
        if (font.prepared)
            ok = PreparedFont(font, rgba, width, height, charset, fonts, dictionary) && ok;
    }
    FT_Done_FreeType(library);
    std::vector<uint8_t> bytes;
    ok = kit::gfx::TexDictionaryWrite(dictionary, bytes) &&
         WriteBinaryFile(outputFolder + "/" + kProjectFolder + "/misc/gamefonts.dict", bytes) && ok;
    kit::gfx::TexDictionaryDestroy(dictionary);
    return ok;
}

} // namespace content
