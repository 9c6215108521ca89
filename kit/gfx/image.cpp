// Images, the image path and the registered formats, and our BMP format.
#include "kit/gfx/image.h"

#include "kit/gfx/detail/device.h"
#include "kit/gfx/detail/files.h"

#include <cctype>
#include <cstring>

namespace kit::gfx {
namespace {

// Turns image files into pixels and back through a table of formats keyed by file extension, and
// moves pixels between images and rasters. Reading tries the folders of a shared search path and
// passes full names to the registered readers, while writing picks a writer by extension and uses
// the name as given. The table and the path are shared by all callers, and a format must be
// registered before it can be found. An image is created without pixels and needs a separate
// allocation step before its pixels are used. The BMP functions at the end have the shape of a
// reader and a writer.
struct Format {
    std::string extension; // lower case, without the dot
    ImageReader reader;
    ImageWriter writer;
};

// A local static is built on first use, so formats can be registered from other static
// initialisers.
std::vector<Format>& Formats() {
    static std::vector<Format> formats;
    return formats;
}

std::string imagePath;

std::string Lower(std::string text) {
    for (char& c : text) {
        // tolower is only defined for unsigned char values and EOF, hence the cast for bytes above
        // 127.
        c = char(std::tolower(static_cast<unsigned char>(c)));
    }
    return text;
}

// The result points into the format table and is valid only until a format is added or the table
// is cleared.
const Format* FormatOfName(const std::string& name) {
    size_t dot = name.find_last_of('.');
    size_t slash = name.find_last_of("/\\");
    // A dot before the last slash belongs to a folder: "maps.v2/wall" has no extension.
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) {
        return nullptr;
    }
    std::string extension = Lower(name.substr(dot + 1));
    for (const Format& format : Formats()) {
        if (format.extension == extension) {
            return &format;
        }
    }
    return nullptr;
}

std::vector<std::string> PathEntries() {
    std::vector<std::string> entries;
    size_t start = 0;
    while (start <= imagePath.size()) {
        size_t end = imagePath.find(';', start);
        if (end == std::string::npos) {
            end = imagePath.size();
        }
        std::string entry = imagePath.substr(start, end - start);
        // An empty entry counts only in first place, where it means names are used without a
        // folder. An empty path gives one empty entry, ";a/" gives an empty one and "a/", and
        // "a/;;b/" gives just the two folders.
        if (!entry.empty() || entries.empty()) {
            entries.push_back(entry);
        }
        start = end + 1;
    }
    if (entries.empty()) {
        entries.emplace_back();
    }
    return entries;
}

uint16_t Get16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }
// Bytes are combined lowest first. The top byte is widened before its shift, so it cannot run into
// the sign bit of an int.
uint32_t Get32(const uint8_t* p) { return uint32_t(p[0] | p[1] << 8 | p[2] << 16) | uint32_t(p[3]) << 24; }
void Put16(std::vector<uint8_t>& out, uint32_t v) {
    out.push_back(uint8_t(v));
    out.push_back(uint8_t(v >> 8));
}
void Put32(std::vector<uint8_t>& out, uint32_t v) {
    Put16(out, v & 0xFFFF);
    Put16(out, v >> 16);
}

} // namespace

// Only the header fields are set here; ImageAllocatePixels must follow before pixels are read or
// written. The caller frees the image with ImageDestroy.
Image* ImageCreate(int width, int height, int depth) {
    if (width < 0 || height < 0 || width > 16384 || height > 16384 ||
        (depth != 4 && depth != 8 && depth != 32)) {
        return nullptr;
    }
    auto* image = new Image();
    image->width = width;
    image->height = height;
    image->depth = depth;
    return image;
}

Image* ImageAllocatePixels(Image* image) {
    // 4-bit images also use one byte per pixel; the depth then only decides the palette size of
    // 16.
    int bytes = image->depth == 32 ? 4 : 1;
    image->stride = image->width * bytes;
    image->pixels.assign(size_t(image->stride) * image->height, 0);
    if (image->depth == 4) {
        image->palette.assign(16, Rgba{0, 0, 0, 255});
    } else if (image->depth == 8) {
        image->palette.assign(256, Rgba{0, 0, 0, 255});
    }
    return image;
}

void ImageDestroy(Image* image) { delete image; }

// Coordinates are not checked, so the caller keeps them inside the image. A palette index past the
// end reads as opaque black.
Rgba ImageGetPixel(const Image* image, int x, int y) {
    if (image->depth == 32) {
        const uint8_t* p = &image->pixels[size_t(y) * image->stride + x * 4];
        return {p[0], p[1], p[2], p[3]};
    }
    uint8_t index = image->pixels[size_t(y) * image->stride + x];
    return index < image->palette.size() ? image->palette[index] : Rgba{0, 0, 0, 255};
}

bool ImageRegisterImageFormat(const char* extension, ImageReader reader, ImageWriter writer) {
    if (!extension || !*extension) {
        return false;
    }
    // One leading dot is accepted, and the key is lower-cased because FormatOfName looks up
    // lower-case extensions.
    std::string key = Lower(extension[0] == '.' ? extension + 1 : extension);
    // Registering an extension again replaces its functions and keeps its place in the search
    // order.
    for (Format& format : Formats()) {
        if (format.extension == key) {
            format.reader = reader;
            format.writer = writer;
            return true;
        }
    }
    Formats().push_back({key, reader, writer});
    return true;
}

void ImageClearImageFormats() { Formats().clear(); }
void ImageSetPath(const char* path) { imagePath = path ? path : ""; }
const std::string& ImageGetPath() { return imagePath; }

// The caller owns the image returned. Folder and name are joined as they are, so a path entry has
// to end with its separator.
Image* ImageRead(const char* name) {
    if (!name || !*name) {
        return nullptr;
    }
    std::string base = name;
    const Format* known = FormatOfName(base);
    for (const std::string& folder : PathEntries()) {
        // With a registered extension only that format is tried, even if its reader fails or is
        // missing. Any other name gets each registered extension appended, and all formats are
        // tried in one folder before the next folder.
        if (known) {
            if (known->reader) {
                if (Image* image = known->reader((folder + base).c_str())) {
                    return image;
                }
            }
            continue;
        }
        for (const Format& format : Formats()) {
            if (format.reader) {
                if (Image* image = format.reader((folder + base + "." + format.extension).c_str())) {
                    return image;
                }
            }
        }
    }
    return nullptr;
}

Image* ImageReadMasked(const char* name, const char* maskName) {
    Image* image = ImageRead(name);
    if (!image || !maskName || !*maskName) {
        return image;
    }
    Image* mask = ImageRead(maskName);
    // A mask that cannot be read is not an error: the image is returned as it is.
    if (!mask) {
        return image;
    }
    Image* out = ImageAllocatePixels(ImageCreate(image->width, image->height, 32));
    for (int y = 0; y < image->height; ++y) {
        for (int x = 0; x < image->width; ++x) {
            Rgba c = ImageGetPixel(image, x, y);
            // Pixels outside a smaller mask keep their own alpha. Inside it, alpha is the mean of
            // the mask's colours, so 255, 128, 0 gives 383 / 3 = 127; the mask's own alpha plays
            // no part.
            if (x < mask->width && y < mask->height) {
                Rgba m = ImageGetPixel(mask, x, y);
                c.a = uint8_t((m.r + m.g + m.b) / 3);
            }
            uint8_t* p = &out->pixels[size_t(y) * out->stride + x * 4];
            p[0] = c.r, p[1] = c.g, p[2] = c.b, p[3] = c.a;
        }
    }
    ImageDestroy(image);
    ImageDestroy(mask);
    return out;
}

Image* ImageWrite(Image* image, const char* name) {
    const Format* format = name ? FormatOfName(name) : nullptr;
    if (!image || !format || !format->writer) {
        return nullptr;
    }
    return format->writer(image, name);
}

int ImageFindRasterFormat(const Image* image) {
    bool opaque = true;
    if (image->depth == 32) {
        // Alpha is the fourth byte of each pixel, so the scan starts at 3 and stops at the first
        // value below 255.
        for (size_t i = 3; i < image->pixels.size() && opaque; i += 4) {
            opaque = image->pixels[i] == 255;
        }
    } else {
        // The whole palette is examined, so a translucent entry counts even if no pixel uses it.
        for (const Rgba& entry : image->palette) {
            opaque = opaque && entry.a == 255;
        }
    }
    int format = opaque ? kFormat888 : kFormat8888;
    if (image->depth == 4)
        format |= kFormatPal4;
    if (image->depth == 8)
        format |= kFormatPal8;
    return format;
}

Raster* RasterSetFromImage(Raster* raster, const Image* image) {
    Raster* root = RasterGetRoot(raster);
    // Only a root raster of exactly the image's size is accepted; nothing is scaled or cropped.
    if (!raster || raster != root || raster->width != image->width || raster->height != image->height) {
        return nullptr;
    }
    bool palettised = RasterIsPalettised(raster);
    // Indices are copied row by row because the two sides may have different strides. A 32-bit
    // image for a palettised raster ends in null, as no colour reduction is done.
    if (palettised && image->depth != 32) {
        for (int y = 0; y < image->height; ++y) {
            std::memcpy(&raster->pixels[size_t(y) * raster->width], &image->pixels[size_t(y) * image->stride],
                        size_t(image->width));
        }
        // The raster keeps its own palette size: surplus image entries are dropped and missing
        // ones become opaque black.
        raster->palette.assign(raster->palette.size(), Rgba{0, 0, 0, 255});
        for (size_t i = 0; i < image->palette.size() && i < raster->palette.size(); ++i) {
            raster->palette[i] = image->palette[i];
        }
    } else if (!palettised) {
        for (int y = 0; y < image->height; ++y) {
            for (int x = 0; x < image->width; ++x) {
                Rgba c = ImageGetPixel(image, x, y);
                uint8_t* p = &raster->pixels[(size_t(y) * raster->width + x) * 4];
                p[0] = c.r, p[1] = c.g, p[2] = c.b, p[3] = c.a;
            }
        }
    } else {
        return nullptr;
    }
    // Reached only after the pixels were written; the failing paths return without touching the
    // flag.
    raster->cpuDirty = true;
    return raster;
}

Image* ImageSetFromRaster(Image* image, Raster* raster) {
    std::vector<uint8_t> rgba;
    if (!image || image->depth != 32 || raster->width != image->width || raster->height != image->height ||
        !RasterReadPixels(raster, rgba)) {
        return nullptr;
    }
    // This sets the stride and must precede the move, because it also fills the pixels with zeros.
    ImageAllocatePixels(image);
    image->pixels = std::move(rgba);
    return image;
}

// [BMP] Uncompressed BITMAPINFOHEADER files of 8, 24 or 32 bits per pixel.
Image* BMPDecode(const uint8_t* data, size_t size, const char* name) {
    const char* label = name ? name : "";
    // 54 bytes cover the file header and the 40-byte info header, so the fixed offsets read below
    // are in range.
    if (size < 54 || data[0] != 'B' || data[1] != 'M') {
        detail::Log("BMP: %s is not a bitmap file\n", label);
        return nullptr;
    }
    uint32_t pixelOffset = Get32(data + 10);
    uint32_t headerSize = Get32(data + 14);
    auto width = int32_t(Get32(data + 18));
    auto height = int32_t(Get32(data + 22));
    int bits = Get16(data + 28);
    uint32_t compression = Get32(data + 30);
    uint32_t colours = Get32(data + 46);
    bool topDown = height < 0;
    // A negative height marks rows stored top first. It is negated in 64 bits because the lowest
    // int32_t has no positive counterpart.
    int64_t rows = topDown ? -int64_t(height) : height;
    if (headerSize < 40 || width <= 0 || rows <= 0 || width > 16384 || rows > 16384) {
        detail::Log("BMP: %s has a bad header\n", label);
        return nullptr;
    }
    if ((bits != 8 && bits != 24 && bits != 32) || (compression != 0 && !(compression == 3 && bits == 32))) {
        detail::Log("BMP: %s: %d bits per pixel with compression %u is not supported\n", label, bits,
                    compression);
        return nullptr;
    }
    // File rows are padded to 4 bytes: 5 pixels of 24 bits take 15 bytes and are stored as 16.
    size_t stride = (size_t(width) * bits / 8 + 3) & ~size_t(3);
    // The offset is compared first so that the subtraction cannot wrap around.
    if (pixelOffset > size || stride * size_t(rows) > size - pixelOffset) {
        detail::Log("BMP: %s is truncated\n", label);
        return nullptr;
    }
    // The size limits checked above match those of ImageCreate, so it does not return null here.
    Image* image = ImageAllocatePixels(ImageCreate(width, int(rows), bits == 8 ? 8 : 32));
    if (bits == 8) {
        if (colours == 0 || colours > 256) {
            colours = 256;
        }
        size_t table = 14 + size_t(headerSize);
        // The table has to end before the pixels. As pixelOffset lies within the data, this also
        // bounds the reads below.
        if (table + colours * 4 > pixelOffset) {
            detail::Log("BMP: %s has a truncated colour table\n", label);
            ImageDestroy(image);
            return nullptr;
        }
        for (uint32_t i = 0; i < colours; ++i) {
            const uint8_t* e = data + table + i * 4;
            // Table entries are stored blue, green, red and a fourth byte, which is ignored in
            // favour of full opacity. Entries past the table stay opaque black.
            image->palette[i] = {e[2], e[1], e[0], 255};
        }
    }
    for (int y = 0; y < image->height; ++y) {
        // In a bottom-up file of 4 rows, image row 0 comes from file row 3.
        int fileRow = topDown ? y : image->height - 1 - y;
        const uint8_t* in = data + pixelOffset + stride * size_t(fileRow);
        uint8_t* out = &image->pixels[size_t(y) * image->stride];
        for (int x = 0; x < width; ++x) {
            if (bits == 8) {
                out[x] = in[x];
            } else {
                const uint8_t* p = in + x * (bits / 8);
                out[x * 4 + 0] = p[2];
                out[x * 4 + 1] = p[1];
                out[x * 4 + 2] = p[0];
                out[x * 4 + 3] = bits == 32 ? p[3] : 255;
            }
        }
    }
    return image;
}

bool BMPEncode(const Image* image, std::vector<uint8_t>& out) {
    if (!image || image->pixels.empty()) {
        return false;
    }
    // Depths 4 and 8 are both written with 8 bits per pixel, as both hold one index byte per
    // pixel.
    bool indexed = image->depth != 32;
    int bits = indexed ? 8 : 32;
    size_t stride = (size_t(image->width) * bits / 8 + 3) & ~size_t(3);
    // The table has 256 entries of 4 bytes, so pixels start at 54 + 1024 = 1078 for indexed images
    // and at 54 otherwise.
    uint32_t table = indexed ? 256 * 4 : 0;
    uint32_t offset = 54 + table;
    out.clear();
    out.push_back('B');
    out.push_back('M');
    Put32(out, uint32_t(offset + stride * image->height));
    Put32(out, 0);
    Put32(out, offset);
    Put32(out, 40);
    Put32(out, uint32_t(image->width));
    // The height is written positive, which declares bottom-up rows; the pixel loop below must
    // therefore start at the last row.
    Put32(out, uint32_t(image->height));
    Put16(out, 1);
    Put16(out, uint32_t(bits));
    Put32(out, 0);
    Put32(out, uint32_t(stride * image->height));
    Put32(out, 2835);
    Put32(out, 2835);
    Put32(out, indexed ? 256 : 0);
    Put32(out, 0);
    for (uint32_t i = 0; indexed && i < 256; ++i) {
        // A shorter palette is filled up with black to reach the 256 entries the header promises.
        Rgba c = i < image->palette.size() ? image->palette[i] : Rgba{0, 0, 0, 255};
        out.insert(out.end(), {c.b, c.g, c.r, 0});
    }
    for (int y = image->height - 1; y >= 0; --y) {
        size_t start = out.size();
        for (int x = 0; x < image->width; ++x) {
            if (indexed) {
                out.push_back(image->pixels[size_t(y) * image->stride + x]);
            } else {
                Rgba c = ImageGetPixel(image, x, y);
                out.insert(out.end(), {c.b, c.g, c.r, c.a});
            }
        }
        // Pads the row with zeros to the stride: 3 indexed pixels become 4 bytes. Rows of 32-bit
        // pixels need no padding.
        out.resize(start + stride, 0);
    }
    return true;
}

Image* BMPImageRead(const char* name) {
    std::vector<uint8_t> bytes;
    if (!detail::ReadWholeFile(name, bytes)) {
        return nullptr;
    }
    return BMPDecode(bytes.data(), bytes.size(), name);
}

Image* BMPImageWrite(Image* image, const char* name) {
    std::vector<uint8_t> bytes;
    // Encoding goes to memory first, so a failed encode does not reach the file. On success the
    // same image is returned and still belongs to the caller.
    if (!BMPEncode(image, bytes) || !detail::WriteWholeFile(name, bytes)) {
        return nullptr;
    }
    return image;
}

} // namespace kit::gfx
