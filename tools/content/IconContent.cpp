// The objects browser's icons under "<CP>\icons\": 20 x 20, 24-bit BMP files on a pure
// green background, which the browser makes transparent. "default" and "folder" for the
// items without an icon of their own, "dynamic" a corner badge drawn over the icon of a
// member made while the game ran, and one coloured tile per element class and per
// settings class the browser lists most, with one or two letters rasterised with
// FreeType from DejaVu Sans Bold.
#include "tools/content/Content.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace content {

namespace {

constexpr const char* kIconFace = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
constexpr int kIconSize = 20;
constexpr int kBitsPerPixel = 24;
constexpr int kBmpHeaderBytes = 54;
constexpr int kBmpInfoBytes = 40;
constexpr int kPixelsPerMetre = 2835;
// The letters' pixel size: one letter fills the tile, two share it; wide pairs get
// smaller until they leave a pixel or two of tile on either side.
constexpr int kOneLetterPixels = 13;
constexpr int kTwoLetterPixels = 10;
constexpr int kSmallestLetterPixels = 7;
constexpr int kLettersMaxWidth = 14;
// The tile: a square inset from the icon's edge, with its corners cut.
constexpr int kTileInset = 1;

struct Rgb {
    uint8_t r, g, b;
};
constexpr Rgb kGreen{0, 255, 0};
constexpr Rgb kWhite{255, 255, 255};
constexpr Rgb kOutline{24, 24, 24};

struct IconRow {
    const char* name; // the class name in lower case, or "default"
    const char* letters;
    Rgb tile;
};

// Every element class of the registry, and the settings classes listed most.
const IconRow kIconRows[] = {
    {"default", "?", {112, 112, 112}},
    {"animatedclumpelement", "AC", {150, 90, 40}},
    {"arrowelement", "Ar", {200, 60, 60}},
    {"banneradelement", "Ad", {90, 90, 170}},
    {"billboardelement", "Bb", {60, 140, 90}},
    {"billboardforest", "BF", {40, 110, 50}},
    {"clumpelement", "Cl", {170, 120, 60}},
    {"clumpforest", "CF", {60, 120, 40}},
    {"curveguide", "CG", {200, 150, 20}},
    {"gefastheathazeparticlesystem", "HH", {190, 80, 120}},
    {"gefastparticlesystem", "FP", {160, 60, 160}},
    {"gefastparticletrailsystem", "PT", {120, 60, 180}},
    {"geparticlesystem", "Ps", {140, 40, 120}},
    {"lensflares", "LF", {210, 170, 40}},
    {"prioritycheckelement", "PC", {60, 130, 170}},
    {"rampelement", "Rp", {130, 100, 70}},
    {"rigidbodyelement", "RB", {80, 100, 130}},
    {"sfxelement", "Sx", {40, 150, 150}},
    {"trafficroute", "TR", {90, 90, 90}},
    {"tutorialmessage", "Tu", {50, 100, 200}},
    {"weaponcrate", "Cr", {190, 100, 30}},
    {"bike", "Bk", {180, 30, 30}},
    {"character", "Ch", {30, 120, 200}},
    {"cameracontrol", "Cm", {70, 70, 150}},
};

// An icon's pixels, row 0 on top.
struct Icon {
    std::vector<Rgb> pixels = std::vector<Rgb>(kIconSize * kIconSize, kGreen);
    Rgb& At(int x, int y) { return pixels[size_t(y) * kIconSize + size_t(x)]; }
};

uint8_t Mix(uint8_t under, uint8_t over, int coverage) {
    return uint8_t((under * (255 - coverage) + over * coverage) / 255);
}

bool InTile(int x, int y) {
    const int low = kTileInset, high = kIconSize - 1 - kTileInset;
    if (x < low || y < low || x > high || y > high) {
        return false;
    }
    const bool cornerX = x == low || x == high;
    const bool cornerY = y == low || y == high;
    return !(cornerX && cornerY);
}

bool OnTileEdge(int x, int y) {
    return InTile(x, y) && !(InTile(x - 1, y) && InTile(x + 1, y) && InTile(x, y - 1) && InTile(x, y + 1));
}

void DrawTile(Icon& icon, Rgb colour) {
    for (int y = 0; y < kIconSize; ++y) {
        for (int x = 0; x < kIconSize; ++x) {
            if (InTile(x, y)) {
                icon.At(x, y) = OnTileEdge(x, y) ? kOutline : colour;
            }
        }
    }
}

// The letters in white, centred on the tile; coverage blends only inside it, so no edge
// pixel turns green-ish.
// The letters' width in pixels (their advances) at the face's current size.
int LettersWidth(FT_Face face, const std::string& letters) {
    int width = 0;
    for (unsigned char c : letters) {
        if (FT_Load_Char(face, c, FT_LOAD_DEFAULT) == 0) {
            width += int(face->glyph->advance.x >> 6);
        }
    }
    return width;
}

bool DrawLetters(Icon& icon, FT_Face face, const std::string& letters) {
    int pixels = letters.size() > 1 ? kTwoLetterPixels : kOneLetterPixels;
    FT_Set_Pixel_Sizes(face, 0, FT_UInt(pixels));
    while (pixels > kSmallestLetterPixels && LettersWidth(face, letters) > kLettersMaxWidth) {
        FT_Set_Pixel_Sizes(face, 0, FT_UInt(--pixels));
    }
    struct Glyph {
        int left, top, width, rows, pitch;
        std::vector<uint8_t> bits;
        int advance;
    };
    std::vector<Glyph> glyphs;
    int width = 0;
    for (unsigned char c : letters) {
        if (FT_Load_Char(face, c, FT_LOAD_RENDER) != 0) {
            return false;
        }
        const FT_GlyphSlot slot = face->glyph;
        const FT_Bitmap& bitmap = slot->bitmap;
        Glyph glyph{slot->bitmap_left,        slot->bitmap_top, int(bitmap.width),
                    int(bitmap.rows),         bitmap.pitch,     {},
                    int(slot->advance.x >> 6)};
        glyph.bits.assign(bitmap.buffer,
                          bitmap.buffer + size_t(bitmap.rows) * size_t(std::abs(bitmap.pitch)));
        width += glyph.advance;
        glyphs.push_back(std::move(glyph));
    }
    const int ascent = int(face->size->metrics.ascender >> 6);
    const int descent = int(-face->size->metrics.descender >> 6);
    // Capitals and lower-case letters without descenders: centre the cap height.
    const int baseline = (kIconSize + ascent - descent) / 2 + 1;
    int pen = (kIconSize - width) / 2;
    for (const Glyph& glyph : glyphs) {
        for (int row = 0; row < glyph.rows; ++row) {
            for (int column = 0; column < glyph.width; ++column) {
                const int x = pen + glyph.left + column, y = baseline - glyph.top + row;
                if (!InTile(x, y) || OnTileEdge(x, y)) {
                    continue;
                }
                const int coverage = glyph.bits[size_t(row) * size_t(std::abs(glyph.pitch)) + size_t(column)];
                Rgb& pixel = icon.At(x, y);
                pixel = {Mix(pixel.r, kWhite.r, coverage), Mix(pixel.g, kWhite.g, coverage),
                         Mix(pixel.b, kWhite.b, coverage)};
            }
        }
        pen += glyph.advance;
    }
    return true;
}

// A folder: its tab and body in yellow with a dark outline.
Icon FolderIcon() {
    constexpr Rgb kFolderYellow{230, 190, 70};
    constexpr int kLeft = 2, kRight = 17, kTabRight = 8, kTabTop = 4, kBodyTop = 6, kBottom = 16;
    Icon icon;
    auto inside = [&](int x, int y) {
        const bool tab = x >= kLeft && x <= kTabRight && y >= kTabTop && y < kBodyTop;
        const bool body = x >= kLeft && x <= kRight && y >= kBodyTop && y <= kBottom;
        return tab || body;
    };
    for (int y = 0; y < kIconSize; ++y) {
        for (int x = 0; x < kIconSize; ++x) {
            if (!inside(x, y)) {
                continue;
            }
            const bool edge = !(inside(x - 1, y) && inside(x + 1, y) && inside(x, y - 1) && inside(x, y + 1));
            icon.At(x, y) = edge ? kOutline : kFolderYellow;
        }
    }
    return icon;
}

// The dynamic mark: an orange disc with a white centre in the bottom-right corner,
// green (transparent) everywhere else, so it draws over another icon.
Icon DynamicIcon() {
    constexpr Rgb kBadge{255, 140, 0};
    constexpr int kCentre = 15, kRadius = 4, kDot = 1;
    Icon icon;
    for (int y = 0; y < kIconSize; ++y) {
        for (int x = 0; x < kIconSize; ++x) {
            const int d2 = (x - kCentre) * (x - kCentre) + (y - kCentre) * (y - kCentre);
            if (d2 <= kDot * kDot) {
                icon.At(x, y) = kWhite;
            } else if (d2 <= (kRadius - 1) * (kRadius - 1) + 1) {
                icon.At(x, y) = kBadge;
            } else if (d2 <= kRadius * kRadius + 1) {
                icon.At(x, y) = kOutline;
            }
        }
    }
    return icon;
}

void Put16(std::vector<uint8_t>& out, unsigned value) {
    out.push_back(uint8_t(value));
    out.push_back(uint8_t(value >> 8));
}
void Put32(std::vector<uint8_t>& out, unsigned value) {
    Put16(out, value & 0xFFFF);
    Put16(out, value >> 16);
}

// A 24-bit bottom-up BMP (a 20-pixel row is 60 bytes, already a multiple of four).
std::vector<uint8_t> EncodeBmp24(const Icon& icon) {
    const unsigned rowBytes = kIconSize * kBitsPerPixel / 8;
    const unsigned imageBytes = rowBytes * kIconSize;
    std::vector<uint8_t> out{'B', 'M'};
    Put32(out, kBmpHeaderBytes + imageBytes);
    Put32(out, 0);
    Put32(out, kBmpHeaderBytes);
    Put32(out, kBmpInfoBytes);
    Put32(out, kIconSize);
    Put32(out, kIconSize);
    Put16(out, 1);
    Put16(out, kBitsPerPixel);
    Put32(out, 0);
    Put32(out, imageBytes);
    Put32(out, kPixelsPerMetre);
    Put32(out, kPixelsPerMetre);
    Put32(out, 0);
    Put32(out, 0);
    for (int y = kIconSize - 1; y >= 0; --y) {
        for (int x = 0; x < kIconSize; ++x) {
            const Rgb& pixel = icon.pixels[size_t(y) * kIconSize + size_t(x)];
            out.insert(out.end(), {pixel.b, pixel.g, pixel.r});
        }
    }
    return out;
}

} // namespace

bool GenerateIcons(const std::string& outputFolder) {
    FT_Library library = nullptr;
    if (FT_Init_FreeType(&library) != 0) {
        std::fprintf(stderr, "vostek-content: FreeType does not start\n");
        return false;
    }
    FT_Face face = nullptr;
    if (FT_New_Face(library, kIconFace, 0, &face) != 0) {
        std::fprintf(stderr, "vostek-content: cannot read %s (fonts-dejavu-core)\n", kIconFace);
        FT_Done_FreeType(library);
        return false;
    }
    const std::string folder = outputFolder + "/" + kCommonFolder + "/icons/";
    bool ok = WriteBinaryFile(folder + "folder.bmp", EncodeBmp24(FolderIcon()));
    ok = WriteBinaryFile(folder + "dynamic.bmp", EncodeBmp24(DynamicIcon())) && ok;
    for (const IconRow& row : kIconRows) {
        Icon icon;
        DrawTile(icon, row.tile);
        if (!DrawLetters(icon, face, row.letters)) {
            std::fprintf(stderr, "vostek-content: no glyphs for the icon %s\n", row.name);
            ok = false;
            continue;
        }
        ok = WriteBinaryFile(folder + row.name + ".bmp", EncodeBmp24(icon)) && ok;
    }
    FT_Done_Face(face);
    FT_Done_FreeType(library);
    return ok;
}

} // namespace content
