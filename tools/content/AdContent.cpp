// The ad billboards' content: the two billboard models with their own textures (entries
// of the items archive), the default picture of each of our three made-up brands under
// "<PP>\BannerAd\Textures\", and the demo ad server's folder "adserver/" beside data/ in
// the run folder: the zones "Level1" to "Level8" naming the three ads, and a second
// picture of each brand, marked by a "NEW" band, as BMP or TGA. The pictures are
// lettered with FreeType from the DejaVu fonts.
#include "kit/gfx/image.h"
#include "kit/gfx/texture.h"
#include "tools/content/Content.h"
#include "tools/content/Meshes.h"
#include "tools/packer/packer.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace content {

namespace {

namespace gfx = kit::gfx;

constexpr const char* kFontFile = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
constexpr int kPictureWidth = 256, kPictureHeight = 128;
constexpr int kServerLevels = 8;
constexpr const char* kServerFolder = "adserver";

// [SECTION] The pictures

struct Brand {
    const char* adName; // the billboards' "Banner name" and the server's ad name
    const char* title;
    const char* tagline;
    gfx::Rgba ground, ink, stripe;
    int crex;         // the server's creative execution of the second picture
    int mediaType;    // of the second picture: 4 BMP, 5 TGA
    const char* mediaName;
};
constexpr int kMediaBmp = 4, kMediaTga = 5;
constexpr Brand kBrands[] = {
    {"TalvernTyres", "Talvern Tyres", "GRIP ON EVERY BEND", {28, 28, 32, 255}, {250, 200, 30, 255},
     {70, 70, 78, 255}, 101, kMediaBmp, "talvern_new"},
    {"BrisanOil", "Brisan Oil", "KEEPS THE ENGINE SWEET", {16, 84, 58, 255}, {240, 204, 96, 255},
     {30, 120, 84, 255}, 102, kMediaTga, "brisan_new"},
    {"KolvoCola", "Kolvo Cola", "ICE COLD ON THE GRID", {196, 28, 38, 255}, {255, 255, 255, 255},
     {150, 16, 26, 255}, 103, kMediaBmp, "kolvo_new"},
};
constexpr gfx::Rgba kBandGround{255, 255, 255, 255}, kBandInk{210, 20, 30, 255};

// RGBA rows from the top.
struct Canvas {
    int width, height;
    std::vector<uint8_t> rgba;

    Canvas(int w, int h) : width(w), height(h), rgba(size_t(w) * size_t(h) * 4, 255) {}
    void Fill(int x0, int y0, int x1, int y1, gfx::Rgba c) {
        for (int y = std::max(y0, 0); y < std::min(y1, height); ++y)
            for (int x = std::max(x0, 0); x < std::min(x1, width); ++x)
                Put(x, y, c, 255);
    }
    void Put(int x, int y, gfx::Rgba c, int coverage) {
        uint8_t* p = &rgba[(size_t(y) * size_t(width) + size_t(x)) * 4];
        const uint8_t channels[3] = {c.r, c.g, c.b};
        for (int i = 0; i < 3; ++i)
            p[i] = uint8_t((channels[i] * coverage + p[i] * (255 - coverage)) / 255);
        p[3] = 255;
    }
};

// The text's width at the face's current size.
int TextWidth(FT_Face face, const std::string& text) {
    int pen = 0;
    for (unsigned char c : text)
        if (FT_Load_Char(face, c, FT_LOAD_DEFAULT) == 0)
            pen += int(face->glyph->advance.x >> 6);
    return pen;
}

// The text centred on `centreX` with its baseline at `baseline`, as large as fits
// `maxWidth` up to `pixels`.
void Letter(Canvas& canvas, FT_Face face, const std::string& text, int pixels, int maxWidth, int centreX,
            int baseline, gfx::Rgba ink) {
    int size = pixels;
    FT_Set_Pixel_Sizes(face, 0, FT_UInt(size));
    while (size > 8 && TextWidth(face, text) > maxWidth)
        FT_Set_Pixel_Sizes(face, 0, FT_UInt(--size));
    int pen = centreX - TextWidth(face, text) / 2;
    for (unsigned char c : text) {
        if (FT_Load_Char(face, c, FT_LOAD_RENDER) != 0)
            continue;
        const FT_GlyphSlot slot = face->glyph;
        const FT_Bitmap& bitmap = slot->bitmap;
        for (int y = 0; y < int(bitmap.rows); ++y) {
            for (int x = 0; x < int(bitmap.width); ++x) {
                const int px = pen + slot->bitmap_left + x, py = baseline - slot->bitmap_top + y;
                if (px < 0 || py < 0 || px >= canvas.width || py >= canvas.height)
                    continue;
                const uint8_t coverage = bitmap.buffer[size_t(y) * size_t(std::abs(bitmap.pitch)) + size_t(x)];
                if (coverage)
                    canvas.Put(px, py, ink, coverage);
            }
        }
        pen += int(slot->advance.x >> 6);
    }
}

// A brand's picture: its ground with a stripe above and below, the name large, the
// tagline under it; the second picture carries a "NEW" band across its top and its
// colours the other way round.
Canvas Picture(FT_Face face, const Brand& brand, bool second) {
    constexpr int kStripe = 10, kBand = 30, kMargin = 12;
    const gfx::Rgba ground = second ? brand.ink : brand.ground, ink = second ? brand.ground : brand.ink;
    Canvas canvas(kPictureWidth, kPictureHeight);
    canvas.Fill(0, 0, kPictureWidth, kPictureHeight, ground);
    canvas.Fill(0, kPictureHeight - kStripe, kPictureWidth, kPictureHeight, brand.stripe);
    int top = 0;
    if (second) {
        canvas.Fill(0, 0, kPictureWidth, kBand, kBandGround);
        Letter(canvas, face, "NEW", 24, kPictureWidth, kPictureWidth / 2, kBand - 6, kBandInk);
        top = kBand;
    } else {
        canvas.Fill(0, 0, kPictureWidth, kStripe, brand.stripe);
        top = kStripe;
    }
    const int titleBaseline = top + (kPictureHeight - top - kStripe) * 3 / 5;
    Letter(canvas, face, brand.title, 40, kPictureWidth - 2 * kMargin, kPictureWidth / 2, titleBaseline, ink);
    Letter(canvas, face, brand.tagline, 14, kPictureWidth - 2 * kMargin, kPictureWidth / 2, titleBaseline + 26,
           ink);
    return canvas;
}

bool EncodeBmp(const Canvas& canvas, std::vector<uint8_t>& out) {
    gfx::Image* image = gfx::ImageAllocatePixels(gfx::ImageCreate(canvas.width, canvas.height, 32));
    std::copy(canvas.rgba.begin(), canvas.rgba.end(), image->pixels.begin());
    const bool encoded = gfx::BMPEncode(image, out);
    gfx::ImageDestroy(image);
    return encoded;
}

// [SECTION] The models

// Boxes and the ad surface: each part one atomic on a frame of its own under the root,
// in the order given; the surface is one quad of 4 vertices facing +z, its texture
// running from u = 0 on the left to 1 on the right as seen from the front.
struct Part {
    enum Kind { kSteel, kLamp, kSurface };
    Kind kind;
    gfx::V3 centre, half; // a box; for the surface its centre and half width and height
};
constexpr const char* kSteelTexture = "billboard_steel";
constexpr const char* kLampTexture = "billboard_lamp";
constexpr const char* kSurfaceTexture = "billboard_blank";
constexpr int kPartTextureSize = 16;

gfx::Clump* PartClump(const Part& part) {
    if (part.kind != Part::kSurface)
        return MakeSolidsClump({{Solid::kBox, part.centre, part.half, 2}},
                               part.kind == Part::kLamp ? kLampTexture : kSteelTexture);
    const PanelQuad quad{part.centre.x - part.half.x, part.centre.y + part.half.y, 2 * part.half.x, 2 * part.half.y,
                         0};
    gfx::Clump* clump = MakePanelClump({quad}, {{255, 255, 255, 255}});
    gfx::Geometry* geometry = clump->atomics[0]->geometry;
    for (gfx::V3& p : geometry->positions)
        p.z = part.centre.z;
    gfx::GeometryCalculateBoundingSphere(geometry);
    gfx::Texture* texture = NamedTexture(kSurfaceTexture);
    gfx::MaterialSetTexture(geometry->materials[0], texture);
    gfx::TextureDestroy(texture);
    return clump;
}

gfx::Clump* Assemble(const std::vector<Part>& parts) {
    gfx::Clump* clump = gfx::ClumpCreate();
    clump->frame = gfx::FrameCreate();
    for (const Part& part : parts) {
        gfx::Clump* piece = PartClump(part);
        gfx::Atomic* atomic = piece->atomics[0];
        gfx::ClumpRemoveAtomic(piece, atomic);
        gfx::ClumpDestroy(piece);
        gfx::Frame* frame = gfx::FrameCreate();
        gfx::FrameAddChild(clump->frame, frame);
        atomic->frame = frame;
        gfx::ClumpAddAtomic(clump, atomic);
    }
    return clump;
}

// The small board: 4 x 2 m, its foot 1.2 m up; the surface is atomic 4.
std::vector<Part> SimpleBoard() {
    return {
        {Part::kSteel, {-1.7f, 0.8f, -0.15f}, {0.08f, 0.8f, 0.08f}}, // left post
        {Part::kSteel, {1.7f, 0.8f, -0.15f}, {0.08f, 0.8f, 0.08f}},  // right post
        {Part::kSteel, {0, 2.2f, -0.09f}, {2.1f, 1.1f, 0.05f}},      // back
        {Part::kSteel, {0, 3.25f, 0}, {2.1f, 0.05f, 0.08f}},         // top rail
        {Part::kSurface, {0, 2.2f, 0}, {2.0f, 1.0f, 0}},
        {Part::kSteel, {0, 1.15f, 0}, {2.1f, 0.05f, 0.08f}}, // bottom rail
    };
}

// The tall board: 5 x 2.5 m, its foot 3 m up, two lamps over it; the surface is atomic 8.
std::vector<Part> TallBoard() {
    return {
        {Part::kSteel, {-2.0f, 1.6f, -0.2f}, {0.1f, 1.6f, 0.1f}},   // left post
        {Part::kSteel, {2.0f, 1.6f, -0.2f}, {0.1f, 1.6f, 0.1f}},    // right post
        {Part::kSteel, {0, 1.8f, -0.2f}, {2.0f, 0.06f, 0.06f}},     // cross brace
        {Part::kSteel, {0, 4.25f, -0.09f}, {2.6f, 1.35f, 0.05f}},   // back
        {Part::kSteel, {0, 5.55f, 0}, {2.6f, 0.05f, 0.08f}},        // top rail
        {Part::kSteel, {0, 2.95f, 0}, {2.6f, 0.05f, 0.08f}},        // bottom rail
        {Part::kSteel, {-1.5f, 5.75f, 0.25f}, {0.04f, 0.04f, 0.3f}}, // left lamp arm
        {Part::kSteel, {1.5f, 5.75f, 0.25f}, {0.04f, 0.04f, 0.3f}},  // right lamp arm
        {Part::kSurface, {0, 4.25f, 0}, {2.5f, 1.25f, 0}},
        {Part::kLamp, {-1.5f, 5.72f, 0.6f}, {0.18f, 0.06f, 0.1f}}, // left lamp
        {Part::kLamp, {1.5f, 5.72f, 0.6f}, {0.18f, 0.06f, 0.1f}},  // right lamp
    };
}

std::vector<uint8_t> PlainTexels(gfx::Rgba colour, gfx::Rgba edge) {
    std::vector<uint8_t> texels;
    for (int y = 0; y < kPartTextureSize; ++y)
        for (int x = 0; x < kPartTextureSize; ++x) {
            const bool border = x == 0 || y == 0 || x == kPartTextureSize - 1 || y == kPartTextureSize - 1;
            const gfx::Rgba& c = border ? edge : colour;
            texels.insert(texels.end(), {c.r, c.g, c.b, 255});
        }
    return texels;
}

} // namespace

bool AdModelEntries(std::vector<packer::Entry>& entries) {
    const struct {
        const char* file;
        std::vector<Part> parts;
    } models[] = {{"billboard_simple", SimpleBoard()}, {"billboard_tall", TallBoard()}};
    for (const auto& model : models) {
        packer::Entry entry;
        entry.name = std::string("data\\pc\\items\\objects\\") + model.file + ".dff";
        gfx::Clump* clump = Assemble(model.parts);
        const bool written = gfx::ClumpWrite(clump, entry.bytes);
        gfx::ClumpDestroy(clump);
        if (!written) {
            std::fprintf(stderr, "vostek-content: cannot write the billboard %s\n", model.file);
            return false;
        }
        entries.push_back(std::move(entry));
    }
    const std::string textures = std::string("data\\pc\\items\\") + kTextureSetFolder + "\\";
    const struct {
        const char* name;
        gfx::Rgba colour, edge;
    } textureRows[] = {
        {kSteelTexture, {120, 124, 130, 255}, {90, 92, 98, 255}},
        {kLampTexture, {255, 244, 200, 255}, {230, 210, 150, 255}},
        {kSurfaceTexture, {235, 235, 235, 255}, {160, 160, 160, 255}},
    };
    for (const auto& row : textureRows)
        entries.push_back({textures + row.name + ".tga",
                           EncodeTga(kPartTextureSize, kPartTextureSize, 24, PlainTexels(row.colour, row.edge))});
    return true;
}

bool GenerateAdContent(const std::string& outputFolder) {
    FT_Library library = nullptr;
    if (FT_Init_FreeType(&library) != 0) {
        std::fprintf(stderr, "vostek-content: FreeType does not start\n");
        return false;
    }
    FT_Face face = nullptr;
    if (FT_New_Face(library, kFontFile, 0, &face) != 0) {
        std::fprintf(stderr, "vostek-content: cannot read %s (fonts-dejavu-core)\n", kFontFile);
        FT_Done_FreeType(library);
        return false;
    }
    bool ok = true;
    const std::string defaults = outputFolder + "/" + kProjectFolder + "/BannerAd/Textures/";
    const std::string server = outputFolder + "/" + kServerFolder + "/";
    std::string zone = "vostek-ads 1\n";
    for (const Brand& brand : kBrands) {
        std::vector<uint8_t> picture;
        ok = EncodeBmp(Picture(face, brand, false), picture) &&
             WriteBinaryFile(defaults + brand.adName + ".bmp", picture) && ok;
        const Canvas second = Picture(face, brand, true);
        std::vector<uint8_t> media;
        if (brand.mediaType == kMediaTga)
            media = EncodeTga(second.width, second.height, 24, second.rgba);
        else
            ok = EncodeBmp(second, media) && ok;
        const std::string file = std::to_string(brand.crex) + (brand.mediaType == kMediaTga ? ".tga" : ".bmp");
        ok = WriteBinaryFile(server + "media/" + file, media) && ok;
        zone += std::string("ad ") + brand.adName + " " + std::to_string(brand.crex) + " " +
                std::to_string(brand.mediaType) + " " + brand.mediaName + " " + std::to_string(media.size()) + "\n";
    }
    for (int level = 1; level <= kServerLevels; ++level)
        ok = WriteTextFile(server + "zones/Level" + std::to_string(level) + ".txt", zone) && ok;
    FT_Done_Face(face);
    FT_Done_FreeType(library);
    return ok;
}

} // namespace content
