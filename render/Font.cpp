/*
 * Builds a bitmap font and answers the size and texture place of its glyphs by character code.
 * Create first tries a prepared font file, whose picture must already be in the current texture
 * dictionary; otherwise it reads an image, finds the glyphs by their transparent gaps and packs
 * them into a new texture. Both ways fill the glyph list and a table from code to glyph index,
 * where -1 means no glyph. The charset ties the two together: its first code belongs to the first
 * glyph, and so on. The lookups at the end read only this table and the measures stored beside it.
 */
#include "render/Font.h"

#include "core/Debug.h"
#include "core/File.h"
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

constexpr int kCodes = Font::kCodes;
constexpr int32_t kFontFileVersion = 0x10000;
constexpr int32_t kMaxCharsetBlock = 1000;
// A glyph record is five four-byte values: the code, then x, y, width and height.
constexpr size_t kGlyphRecord = 20;
// Thirteen four-byte values: three stand ahead of the glyph records and ten after them, so 40
// bytes must follow the last record.
constexpr size_t kFileFixedBytes = 52; // version, n, g and the eleven closing values

// The lower-case letters a font file of lower-case glyphs also enters for their
// upper-case partners (beyond a to z).
constexpr int kLowerPairs[][2] = {{0xE4, 0xC4}, {0xFC, 0xDC}, {0xE9, 0xC9}, {0xED, 0xCD}, {0xF3, 0xD3},
                                  {0xFA, 0xDA}, {0xE0, 0xC0}, {0xEC, 0xCC}, {0x27, 0x92}};

// Little-endian values read from a byte buffer, each checked against its end.
class ByteReader {
public:
    // Keeps a reference, so the buffer must outlive the reader.
    explicit ByteReader(const std::vector<uint8_t>& bytes) : bytes(bytes) {}
    size_t Left() const { return bytes.size() - at; }
    bool Int(int32_t& value) {
        uint32_t raw = 0;
        if (!Raw(raw))
            return false;
        value = int32_t(raw);
        return true;
    }
    bool Float(float& value) {
        uint32_t raw = 0;
        if (!Raw(raw))
            return false;
        std::memcpy(&value, &raw, sizeof value);
        // Infinity and NaN count as a failed read, which spares the range checks in ReadFontFile
        // from comparing with them.
        return std::isfinite(value);
    }
    bool Bytes(size_t count, std::string& out) {
        if (Left() < count)
            return false;
        out.assign(reinterpret_cast<const char*>(bytes.data() + at), count);
        at += count;
        return true;
    }

private:
    bool Raw(uint32_t& raw) {
        // A failed read leaves the position where it was.
        if (Left() < 4)
            return false;
        raw = uint32_t(bytes[at]) | uint32_t(bytes[at + 1]) << 8 | uint32_t(bytes[at + 2]) << 16 |
              uint32_t(bytes[at + 3]) << 24;
        at += 4;
        return true;
    }
    const std::vector<uint8_t>& bytes;
    size_t at = 0;
};

// A pixel is empty when its fourth byte, the alpha, is 0, whatever its colour. This needs four
// bytes a pixel and a stride in bytes, so callers check for a depth of 32 first.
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

// The folder cut after the backslash before its trailing one; a folder without one is
// its own parent.
std::string ParentFolder(const std::string& folder) {
    // The search starts before the last character to step over the trailing backslash:
    // "fonts\hud\" gives "fonts\".
    if (folder.size() > 1) {
        const size_t cut = folder.find_last_of('\\', folder.size() - 2);
        if (cut != std::string::npos)
            return folder.substr(0, cut + 1);
    }
    return folder;
}

// The file name without its three-letter extension, the dot kept ("hud_1.").
std::string BaseName(const std::string& fileName) {
    return fileName.size() >= 3 ? fileName.substr(0, fileName.size() - 3) : fileName;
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
    // A raster on its own is left only when no texture could be made around it. Destroying both
    // would free the raster twice.
    if (texture) {
        gfx::TextureDestroy(texture); // frees the raster with it
    } else if (raster) {
        gfx::RasterDestroy(raster);
    }
    texture = nullptr;
    raster = nullptr;
}

size_t Font::ReadEntity(const std::string& text, size_t at, int& code) {
    // Returns the number of characters the entity takes, or 0 when there is none at this place, so
    // the caller then reads a plain character. "&x41;" gives code 65 and length 5; "&x;", a
    // missing semicolon or a digit that is not hexadecimal gives 0.
    if (text.compare(at, 2, "&x") != 0)
        return 0;
    const size_t end = text.find(';', at + 2);
    if (end == std::string::npos || end == at + 2)
        return 0;
    unsigned long value = 0;
    for (size_t i = at + 2; i < end; ++i) {
        const char c = text[i];
        const int digit = c >= '0' && c <= '9'   ? c - '0'
                          : c >= 'a' && c <= 'f' ? c - 'a' + 10
                          : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                                 : -1;
        if (digit < 0)
            return 0;
        value = std::min<unsigned long>(value * 16 + unsigned(digit), kCodes); // stops growing past the table
    }
    // A number beyond the table is still a well-formed entity: its length is returned with
    // kNoCode, so the caller skips all of it.
    code = value < unsigned(kCodes) ? int(value) : kNoCode;
    return end + 1 - at;
}

std::vector<int> Font::CharsetCodes(const std::string& text) {
    std::vector<int> codes;
    for (size_t i = 0; i < text.size();) {
        int code = kNoCode;
        if (const size_t length = ReadEntity(text, i, code)) {
            if (code == kNoCode)
                DebugWarning("Font charset: the entity %s is beyond 65535; its glyph is left out\n",
                             text.substr(i, length).c_str());
            // kNoCode is entered as well, since it holds the place of a glyph in the image;
            // dropping it would shift every later character onto the wrong glyph.
            codes.push_back(code);
            i += length;
            continue;
        }
        // Without the cast a byte above 127 could become a negative code where char is signed;
        // 0xE4 must give 228.
        codes.push_back(static_cast<unsigned char>(text[i]));
        ++i;
    }
    return codes;
}

// Walks the image once from left to right, so the glyphs must stand in a single row in charset
// order. A first pass boxes each glyph by its own pixels, and a second gives all of them a common
// top. An image without any filled pixel gives an empty list and a greatest height of 0.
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
        // Three empty columns in a row end a glyph. One or two stay inside it, so the two strokes
        // of a quotation mark can be one glyph, while neighbours in the image need at least three
        // columns between them. "last" stays on the last filled column, so the gap is not counted
        // in the width.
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
        // Filled rows 10 to 20 give a height of 12 in an image that has a row 21, and 11 where row
        // 20 is the last.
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
        // The box grows upwards by the distance to the common top, so a comma keeps its low place
        // when all glyphs are drawn from the same top line. With a common top of 10, a glyph
        // starting at 14 grows by 4 and its lower edge stays.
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
    // Only backslashes separate folders here. The image is read by its bare name, which is why its
    // folder is set as the image path; the "fnt" and "txt" files are looked for one folder higher.
    const size_t slash = path.find_last_of('\\');
    folder = slash == std::string::npos ? "" : path.substr(0, slash + 1);
    fileName = slash == std::string::npos ? path : path.substr(slash + 1);
    if (!folder.empty())
        gfx::ImageSetPath(folder.c_str());
    // On success the image and the description are not read: the spacings and flags come from the
    // font file. A failure leaves the charset as set above for the image path.
    if (CreateFromFontFile(ParentFolder(folder) + BaseName(fileName) + "fnt"))
        return true;
    if (!FileSystem::Instance()->FileExists(path.c_str()))
        DebugError("Font::Create - could not find %s.\n", path.c_str());
    gfx::Image* image = mask.empty() ? gfx::ImageRead(fileName.c_str())
                                     : gfx::ImageReadMasked(fileName.c_str(), mask.c_str());
    if (!image) {
        DebugError("could not open font %s\n", path.c_str());
        return false;
    }
    // Finding and packing glyphs both address pixels as four bytes, so other depths are refused;
    // the image is destroyed on this way out too.
    if (image->depth != 32) {
        DebugMessageBox("font file has wrong pixel depth <%s>", path.c_str());
        gfx::ImageDestroy(image);
        return false;
    }
    // Must come before the build, because the description can replace the charset and set the case
    // flags that BuildTable uses.
    ReadDescription();
    const bool built = CreateFromImage(*image, fileName, charset);
    gfx::ImageDestroy(image);
    return built;
}

bool Font::CreateFromImage(const gfx::Image& image, const std::string& name, const std::string& glyphOrder) {
    // Create passes the member itself as the order, which makes this a harmless self-assignment.
    charset = glyphOrder;
    // Glyph finding and packing index the pixels without further checks, so the buffer must hold
    // every row in full.
    if (image.depth != 32 || image.width <= 0 || image.height <= 0 ||
        image.pixels.size() < size_t(image.stride) * size_t(image.height)) {
        return false;
    }
    if (fileName.empty())
        fileName = name;
    glyphs = FindGlyphs(image, &maxHeight);
    const size_t characters = CharsetCodes(charset).size();
    // A mismatch is reported but does not stop the build. BuildTable pairs up to the shorter of
    // the two: with 90 glyphs for 95 characters the last five characters get none.
    if (glyphs.size() != characters) {
        DebugError("Font %s: %d characters found but %d characters in definition\n", name.c_str(),
                   int(glyphs.size()), int(characters));
    }
    Pack(image);
    BuildTable();
    // Needs the finished table, as the widths are looked up by code. The real width is asked for
    // because GetCharWidth would otherwise answer with the digitWidth being worked out here.
    digitWidth = 0.0f;
    for (int code = '0'; code <= '9'; ++code)
        digitWidth = std::max(digitWidth, GetCharWidth(code, true));
    return true;
}

// Keys absent from the description keep their present values, so the charset given to Create
// stands unless the file names another. A missing or unreadable file changes nothing, the kerning
// included.
void Font::ReadDescription() {
    const std::string path = ParentFolder(folder) + BaseName(fileName) + "txt";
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
        // The first token is the key and the second the amount; further tokens are ignored. A
        // repeated key takes the later amount, and a second token that is not a number counts as
        // 0.
        if (tokens.size() >= 2) {
            kerning[tokens[0]] = float(std::atof(tokens[1].c_str()));
        } else {
            DebugError("Illegal Kerning Information: <%s>\n", line.c_str());
        }
    }
}

// Places the glyphs in rows from left to right, each row as high as the tallest glyph plus one
// pixel. It then rewrites each glyph's x and y from the source image to the packed one; sizes
// stay.
void Font::Pack(const gfx::Image& image) {
    Release();
    if (glyphs.empty())
        return;
    float sumAdvance = 0.0f, cellHeight = 0.0f, widest = 0.0f;
    for (const FontGlyph& glyph : glyphs) {
        sumAdvance += glyph.width + 1.0f;
        cellHeight = std::max(cellHeight, glyph.height + 1.0f);
        widest = std::max(widest, glyph.width);
    }
    // Half the average advance, the one-pixel gap included: widths 9 and 11 give (10 + 12) / 2 x
    // 0.5 = 5.5.
    spaceWidth = sumAdvance / float(glyphs.size()) * 0.5f;
    // Square enough for the glyphs, and never narrower than the widest one with its gap.
    const uint32_t side =
        std::max(NextPowerOfTwo(uint32_t(std::sqrt(double(sumAdvance) * double(cellHeight)))),
                 NextPowerOfTwo(uint32_t(widest) + 1));
    // The width is final, while the height starts at half of it and doubles as needed. A total
    // advance of 1000 with cells 20 high has a root of about 141, so the texture starts as 256 by
    // 128.
    int width = int(std::max<uint32_t>(side, 1));
    int height = std::max(width / 2, 1);
    std::vector<uint8_t> pixels(size_t(width) * size_t(height) * 4, 0);
    int x = 0, y = 0;
    for (FontGlyph& glyph : glyphs) {
        const int w = int(glyph.width), h = int(glyph.height);
        // The extra pixel keeps an empty column after each glyph, so linear filtering does not
        // pull in its neighbour. The width was chosen to hold the widest glyph with this gap, so a
        // fresh row has room for any glyph.
        if (x + w + 1 > width) {
            x = 0;
            y += int(cellHeight);
        }
        // Doubling only adds empty rows at the end. The row length does not change, so the glyphs
        // already copied keep their offsets.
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
        // Only after the copy, which still reads the glyph's place in the source image from these
        // fields.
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
        // From here the texture owns the raster, and Release goes through the texture alone.
        texture = gfx::TextureCreate(raster);
        if (texture) {
            gfx::TextureSetName(texture, fileName.c_str());
            gfx::TextureSetFilterMode(texture, gfx::kFilterLinear);
        }
    }
}

// Codes outside the table are dropped. A code entered twice keeps the later glyph, so the second ü
// of the default charset is the one looked up.
void Font::Enter(int code, int glyph) {
    if (code >= 0 && code < kCodes)
        table[code] = glyph;
}

void Font::BuildTable() {
    std::fill(table.get(), table.get() + kCodes, -1);
    const std::vector<int> codes = CharsetCodes(charset);
    for (size_t i = 0; i < codes.size() && i < glyphs.size(); ++i) {
        const int code = codes[i];
        // The entry is skipped but its index is used up, so the next code still meets its own
        // glyph.
        if (code == kNoCode)
            continue;
        glyphs[i].code = code;
        Enter(code, int(i));
        // One glyph serves both cases: with onlyLowerCase the glyph of "a" is entered for "A" too.
        // Signs and digits convert to themselves, so they are merely entered twice. Accented
        // letters get no partner here, and onlyLowerCase wins when both flags are set.
        if (code < 256) {
            if (onlyLowerCase)
                Enter(ToUpper(code), int(i));
            else if (onlyUpperCase)
                Enter(ToLower(code), int(i));
        }
    }
}

// A font file's table: with lower-case glyphs, the accented pairs enter their
// partners and every other code below 256 its upper-case code; with upper-case glyphs
// every code below 256 its upper-case code too.
void Font::BuildFileTable() {
    std::fill(table.get(), table.get() + kCodes, -1);
    const std::vector<int> codes = CharsetCodes(charset);
    for (size_t i = 0; i < codes.size() && i < glyphs.size(); ++i) {
        const int code = codes[i];
        if (code == kNoCode)
            continue;
        Enter(code, int(i));
        if (code >= 256 || !(onlyLowerCase || onlyUpperCase))
            continue;
        // ToUpper changes only a to z, so the pair list supplies the rest: "b" enters "B", and
        // 0xE4, which ToUpper leaves alone, enters 0xC4.
        int partner = ToUpper(code);
        if (onlyLowerCase) {
            for (const auto& pair : kLowerPairs)
                partner = pair[0] == code ? pair[1] : partner;
        }
        Enter(partner, int(i));
    }
}

bool Font::CreateFromFontFile(const std::string& path) {
    FileSystem* files = FileSystem::Instance();
    if (!files->FileExists(path.c_str()))
        return false;
    // The font file holds measures but no picture, so without a texture of the font's file name it
    // is of no use and the image is taken instead.
    gfx::Texture* found =
        gfx::TexDictionaryFindNamedTexture(gfx::TexDictionaryGetCurrent(), fileName.c_str());
    if (!found || !found->raster)
        return false;
    const int length = files->FileLength(path.c_str());
    File* file = length > 0 ? files->OpenReadBinary(path.c_str()) : nullptr;
    if (!file) {
        DebugError("Font %s: could not read the font file; the image is used\n", path.c_str());
        return false;
    }
    std::vector<uint8_t> bytes(static_cast<size_t>(length));
    const int read = file->Read(bytes.data(), length);
    files->Close(file);
    // A short read cuts the buffer to what arrived, and ReadFontFile then refuses it by its size.
    bytes.resize(read > 0 ? size_t(read) : 0);
    if (!ReadFontFile(bytes)) {
        DebugError("Font %s: the font file does not check out; the image is used\n", path.c_str());
        return false;
    }
    Release();
    // The font takes its own reference to the dictionary's texture; the raster is only borrowed
    // from that texture.
    texture = gfx::TextureAddRef(found);
    raster = found->raster;
    fromFontFile = true;
    return true;
}

// Reads everything into local data and checks it before touching the glyphs, measures or table, so
// a refused file leaves the font as it was and Create can go on with the image.
bool Font::ReadFontFile(const std::vector<uint8_t>& bytes) {
    ByteReader in(bytes);
    int32_t version = 0, n = 0, count = 0;
    if (!in.Int(version) || version != kFontFileVersion) {
        DebugError("Font has wrong version (%x)\n", unsigned(version));
        return false;
    }
    std::string block;
    // The block may be longer than its text: the charset ends at the first zero byte, and what
    // follows within the n bytes is skipped.
    if (!in.Int(n) || n < 1 || n > kMaxCharsetBlock || !in.Bytes(size_t(n), block) ||
        block.find('\0') == std::string::npos) {
        DebugError("Font file: charset block of %d bytes without its zero byte\n", int(n));
        return false;
    }
    // Dividing first bounds the count by the bytes left, so the product cannot overflow and the
    // resize stays small. The size must then match exactly: two glyphs need 2 x 20 + 40 = 80 bytes
    // after the count.
    if (!in.Int(count) || count < 0 || size_t(count) > (in.Left()) / kGlyphRecord ||
        in.Left() != size_t(count) * kGlyphRecord + (kFileFixedBytes - 12)) {
        DebugError("Font file: %d glyphs do not fit its %d bytes\n", int(count), int(bytes.size()));
        return false;
    }
    FileData data;
    data.charset = block.substr(0, block.find('\0'));
    data.glyphs.resize(size_t(count));
    int32_t flags[3] = {};
    bool ok = true;
    for (FontGlyph& glyph : data.glyphs) {
        int32_t code = 0;
        // Once one read fails, the short circuit stops all later ones, and the single flag is
        // judged at the end.
        ok = ok && in.Int(code) && in.Float(glyph.x) && in.Float(glyph.y) && in.Float(glyph.width) &&
             in.Float(glyph.height);
        glyph.code = code;
    }
    int32_t width = 0, height = 0;
    ok = ok && in.Int(width) && in.Int(height) && in.Float(data.spaceWidth) && in.Float(data.spacingX) &&
         in.Float(data.spacingY) && in.Int(flags[0]) && in.Int(flags[1]) && in.Int(flags[2]) &&
         in.Float(data.maxHeight) && in.Float(data.digitWidth);
    ok = ok && width > 0 && height > 0;
    // Each rectangle must lie inside the stated texture size, edges included; a glyph of zero
    // width or height passes.
    for (const FontGlyph& glyph : data.glyphs) {
        ok = ok && glyph.x >= 0.0f && glyph.y >= 0.0f && glyph.width >= 0.0f && glyph.height >= 0.0f &&
             glyph.x + glyph.width <= float(width) && glyph.y + glyph.height <= float(height);
    }
    if (!ok) {
        DebugError("Font file: a value is out of range or not a number\n");
        return false;
    }
    charset = data.charset;
    glyphs = std::move(data.glyphs);
    textureWidth = width;
    textureHeight = height;
    spaceWidth = data.spaceWidth;
    spacingX = data.spacingX;
    spacingY = data.spacingY;
    // Only the value 1 turns a flag on; any other number reads as off.
    proportionalNumbers = flags[0] == 1;
    onlyLowerCase = flags[1] == 1;
    onlyUpperCase = flags[2] == 1;
    maxHeight = data.maxHeight;
    digitWidth = data.digitWidth;
    // Comes last, as it works from the charset, glyphs and case flags just stored.
    BuildFileTable();
    return true;
}

// Gathers copies of the values that ReadFontFile stores. After Pack the glyph places are those in
// the packed texture, and the kerning is not included.
Font::FileData Font::GetFileData() const {
    FileData data;
    data.charset = charset;
    data.glyphs = glyphs;
    data.textureWidth = textureWidth;
    data.textureHeight = textureHeight;
    data.spaceWidth = spaceWidth;
    data.spacingX = spacingX;
    data.spacingY = spacingY;
    data.proportionalNumbers = proportionalNumbers;
    data.onlyLowerCase = onlyLowerCase;
    data.onlyUpperCase = onlyUpperCase;
    data.maxHeight = maxHeight;
    data.digitWidth = digitWidth;
    return data;
}

// The pointer goes into the glyph list, so it holds only until the font is built or read again.
// Null means a code outside the table or one without a glyph.
const FontGlyph* Font::GetGlyph(int code) const {
    if (code < 0 || code >= kCodes || table[code] < 0)
        return nullptr;
    return &glyphs[size_t(table[code])];
}

// The space is answered first, from its own measure, even if the charset has a glyph for it.
// Digits share the widest digit's width unless proportional numbers or the real width are asked
// for: with "1" 4 wide and the widest digit 9, "1" gives 9. A code without a glyph gives 0.
float Font::GetCharWidth(int code, bool realWidth) const {
    if (code == 32)
        return spaceWidth;
    if (code >= '0' && code <= '9' && !proportionalNumbers && !realWidth)
        return digitWidth;
    const FontGlyph* glyph = GetGlyph(code);
    return glyph ? glyph->width : 0.0f;
}

// The size in pixels from an origin of 0, 0. A missing glyph fills in zeros as well, so the
// rectangle can be read whatever the result. Digits get their own width here, not the shared one.
bool Font::GetGlyphRect(int code, float rect[4]) const {
    const FontGlyph* glyph = GetGlyph(code);
    rect[0] = rect[1] = 0.0f;
    rect[2] = glyph ? glyph->width : 0.0f;
    rect[3] = glyph ? glyph->height : 0.0f;
    return glyph != nullptr;
}

// Gives left, top, width and height as fractions of the texture, not the right and bottom edges: x
// 64 and width 16 in a texture 256 wide give 0.25 and 0.0625. The size check prevents a division
// by zero before a texture size is known.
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
