/*
 * Turns TGA bytes into kit images and writes kit images back as TGA. ImageReadTGA loads a whole
 * stream and hands the bytes to DecodeTGA, which moves one cursor over the id, the colour map and
 * the pixels in that order, checking the bytes left before each advance. The pixels are first
 * unpacked into a flat buffer in the file's row order. The image is allocated only after that has
 * worked, so a failed read has no half-made image to release.
 */
#include "render/ImageReadTGA.h"

#include "core/Debug.h"
#include "kit/gfx/image.h"
#include "kit/io/stream.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

constexpr size_t kHeaderSize = 18;
constexpr int kMaxSide = 16384;
constexpr int kMaxMapEntries = 256;
constexpr int kMaxNibblePalette = 16;
constexpr uint8_t kTopFirstBit = 0x20; // of the image descriptor byte
// Image types.
constexpr int kTypeMapped = 1;
constexpr int kTypeTrueColour = 2;
constexpr int kTypeMappedRunLength = 9;
constexpr int kTypeTrueColourRunLength = 10;

// Low byte first, whatever the machine's own order: the bytes 0x80, 0x02 give 0x0280, which is
// 640.
uint16_t Get16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }

// Pixels of `bytesPerPixel`, raw or run-length packed, into `out` (count pixels).
bool ReadPixels(const uint8_t*& p, const uint8_t* end, bool runLength, int bytesPerPixel, size_t count,
                std::vector<uint8_t>& out) {
    size_t bpp = size_t(bytesPerPixel);
    // A run packet of 1 + bpp bytes gives at most 128 pixels: more pixels than the
    // bytes left can hold are a truncated file (checked before sizing the buffer).
    size_t left = size_t(end - p);
    // For 1000 run-length pixels of 3 bytes, 1000 / 128 is 7 and each packet takes 4 bytes, so
    // fewer than 28 bytes left fail at once. The division rounds down, so this is a rough test,
    // and the loop below still checks each packet exactly.
    if (runLength ? count / 128 > left / (1 + bpp) : count * bpp > left) {
        return false;
    }
    out.resize(count * bpp);
    if (!runLength) {
        std::memcpy(out.data(), p, out.size());
        p += out.size();
        return true;
    }
    size_t done = 0;
    while (done < count) {
        if (p >= end) {
            return false;
        }
        uint8_t header = *p++;
        // The low seven bits hold the count less one and the top bit the kind: 0x82 repeats one
        // stored pixel 3 times, 0x02 is followed by 3 separate pixels. Runs may cross from one row
        // to the next, since the buffer is flat.
        size_t run = size_t(header & 0x7F) + 1;
        run = std::min(run, count - done); // a packet past the image end is cut there
        if (header & 0x80) {
            if (size_t(end - p) < bpp) {
                return false;
            }
            for (size_t i = 0; i < run; ++i) {
                std::memcpy(&out[(done + i) * bpp], p, bpp);
            }
            p += bpp;
        } else {
            if (size_t(end - p) < run * bpp) {
                return false;
            }
            std::memcpy(&out[done * bpp], p, run * bpp);
            p += run * bpp;
        }
        done += run;
    }
    return true;
}

// The fields of the 18-byte header that the reader uses.
struct TgaHeader {
    int idLength = 0;
    int type = 0;
    int mapLength = 0;
    int entryBits = 0;
    int width = 0;
    int height = 0;
    int depth = 0;
    bool topFirst = false; // rows stored from the top
    bool mapped = false;
    bool trueColour = false;
    bool runLength = false;

    // The stored row of image row y (rows counted from the top).
    int FileRow(int y) const { return topFirst ? y : height - 1 - y; }
};

bool Skip(const uint8_t*& p, const uint8_t* end, size_t bytes) {
    // Compares with the bytes left instead of moving p first, so p never points past the end; on
    // failure it stays where it was.
    if (size_t(end - p) < bytes) {
        return false;
    }
    p += bytes;
    return true;
}

// Reads up to data[17] without a check of its own, so the caller must have made sure of
// kHeaderSize bytes.
TgaHeader ReadHeader(const uint8_t* data) {
    TgaHeader h;
    h.idLength = data[0];
    h.type = data[2];
    h.mapLength = Get16(data + 5);
    h.entryBits = data[7];
    h.width = Get16(data + 12);
    h.height = Get16(data + 14);
    h.depth = data[16];
    h.topFirst = data[17] & kTopFirstBit;
    h.mapped = h.type == kTypeMapped || h.type == kTypeMappedRunLength;
    h.trueColour = h.type == kTypeTrueColour || h.type == kTypeTrueColourRunLength;
    // Also true for types above 10, such as 11, but those are neither mapped nor trueColour, so
    // CheckHeader turns them down before the flag is used.
    h.runLength = h.type >= kTypeMappedRunLength;
    return h;
}

// 8-bit indices into a map of 24- or 32-bit entries, or 24- or 32-bit pixels, of a
// sane size.
bool CheckHeader(const TgaHeader& h, const char* name) {
    bool supported = (h.mapped && h.depth == 8 && (h.entryBits == 24 || h.entryBits == 32)) ||
                     (h.trueColour && (h.depth == 24 || h.depth == 32));
    if (!supported) {
        DebugError("ImageReadTGA format not supported: bit depth=%d type=%d\n",
                   (h.mapped && h.depth == 8) ? h.entryBits : h.depth, h.type);
        return false;
    }
    if (h.width <= 0 || h.height <= 0 || h.width > kMaxSide || h.height > kMaxSide) {
        DebugError("ImageReadTGA: %s has a bad size %d x %d\n", name, h.width, h.height);
        return false;
    }
    return true;
}

// The colour map's entries (blue, green, red, maybe alpha) into `map`; entries past
// 256 are skipped.
bool ReadColourMap(const uint8_t*& p, const uint8_t* end, const TgaHeader& h,
                   std::vector<kit::gfx::Rgba>& map) {
    size_t entryBytes = size_t(h.entryBits / 8);
    if (size_t(end - p) < size_t(h.mapLength) * entryBytes) {
        return false;
    }
    // The cursor also moves over the entries that are not kept, because the pixels start after the
    // whole map.
    for (int i = 0; i < h.mapLength; ++i, p += entryBytes) {
        if (i < kMaxMapEntries) {
            map[size_t(i)] = {p[2], p[1], p[0], entryBytes == 4 ? p[3] : uint8_t(255)};
        }
    }
    return true;
}

kit::gfx::Image* MakeTrueColourImage(const TgaHeader& h, const std::vector<uint8_t>& pixels) {
    int bytesPerPixel = h.depth / 8;
    kit::gfx::Image* image = kit::gfx::ImageAllocatePixels(kit::gfx::ImageCreate(h.width, h.height, 32));
    for (int y = 0; y < h.height; ++y) {
        // FileRow turns the image row into the stored one: with height 4 and rows stored from the
        // bottom, y 0 reads stored row 3. The output steps by the image's stride, which need not
        // equal the row's bytes.
        const uint8_t* in = &pixels[size_t(h.FileRow(y)) * size_t(h.width) * size_t(bytesPerPixel)];
        uint8_t* out = &image->pixels[size_t(y) * size_t(image->stride)];
        for (int x = 0; x < h.width; ++x, in += bytesPerPixel, out += 4) {
            out[0] = in[2];
            out[1] = in[1];
            out[2] = in[0];
            out[3] = bytesPerPixel == 4 ? in[3] : 255;
        }
    }
    return image;
}

// The map indices in use, in order of first use (rows from the top); `renumber` takes
// each used index to its place in that order.
std::vector<int> NumberUsedIndices(const TgaHeader& h, const std::vector<uint8_t>& pixels,
                                   int (&renumber)[kMaxMapEntries]) {
    // Here -1 marks an index not met yet. A first row of 7, 7, 3 gives used = {7, 3}, with
    // renumber[7] = 0 and renumber[3] = 1.
    std::fill(std::begin(renumber), std::end(renumber), -1);
    std::vector<int> used;
    for (int y = 0; y < h.height; ++y) {
        const uint8_t* row = &pixels[size_t(h.FileRow(y)) * size_t(h.width)];
        for (int x = 0; x < h.width; ++x) {
            if (renumber[row[x]] < 0) {
                renumber[row[x]] = int(used.size());
                used.push_back(row[x]);
            }
        }
    }
    return used;
}

// Up to 16 indices in use make a 4-bit image of just those colours; more keep the
// whole map at 8 bits.
kit::gfx::Image* MakeMappedImage(const TgaHeader& h, const std::vector<uint8_t>& pixels,
                                 const std::vector<kit::gfx::Rgba>& map) {
    int renumber[kMaxMapEntries];
    std::vector<int> used = NumberUsedIndices(h, pixels, renumber);
    bool nibble = used.size() <= size_t(kMaxNibblePalette);
    kit::gfx::Image* image =
        kit::gfx::ImageAllocatePixels(kit::gfx::ImageCreate(h.width, h.height, nibble ? 4 : 8));
    if (nibble) {
        for (size_t i = 0; i < used.size(); ++i) {
            image->palette[i] = map[size_t(used[i])];
        }
    } else {
        image->palette = map;
    }
    for (int y = 0; y < h.height; ++y) {
        const uint8_t* row = &pixels[size_t(h.FileRow(y)) * size_t(h.width)];
        uint8_t* out = &image->pixels[size_t(y) * size_t(image->stride)];
        for (int x = 0; x < h.width; ++x) {
            // Each pixel takes a whole byte even in the 4-bit image. There it holds the new
            // number, matching the shortened palette; at 8 bits the file's index still fits the
            // full map.
            out[x] = nibble ? uint8_t(renumber[row[x]]) : row[x];
        }
    }
    return image;
}

} // namespace

kit::gfx::Image* DecodeTGA(const uint8_t* data, size_t size, const char* name) {
    if (size < kHeaderSize) {
        DebugError("ImageReadTGA: %s is truncated\n", name);
        return nullptr;
    }
    TgaHeader header = ReadHeader(data);
    if (!CheckHeader(header, name)) {
        return nullptr;
    }
    const uint8_t* p = data + kHeaderSize;
    const uint8_t* end = data + size;
    // All 256 entries start as opaque black, so a pixel index beyond a short map finds a colour
    // instead of reading outside the vector.
    std::vector<kit::gfx::Rgba> map(kMaxMapEntries, kit::gfx::Rgba{0, 0, 0, 255});
    std::vector<uint8_t> pixels;
    size_t count = size_t(header.width) * size_t(header.height);
    // The order matters, as each step leaves the cursor where the next begins, and the first
    // failure stops the rest.
    if (!Skip(p, end, size_t(header.idLength)) || (header.mapped && !ReadColourMap(p, end, header, map)) ||
        !ReadPixels(p, end, header.runLength, header.depth / 8, count, pixels)) {
        DebugError("ImageReadTGA: %s is truncated\n", name);
        return nullptr;
    }
    return header.trueColour ? MakeTrueColourImage(header, pixels) : MakeMappedImage(header, pixels, map);
}

kit::gfx::Image* ImageReadTGA(const char* name) {
    std::unique_ptr<kit::io::Stream> stream = kit::io::OpenFileStream(name, kit::io::kOpenRead);
    if (!stream) {
        return nullptr;
    }
    std::vector<uint8_t> bytes = kit::io::ReadRest(*stream);
    stream->Close();
    return DecodeTGA(bytes.data(), bytes.size(), name);
}

kit::gfx::Image* ImageWriteTGA(kit::gfx::Image* image, const char* name) {
    if (!image || image->pixels.empty()) {
        return nullptr;
    }
    std::vector<uint8_t> bytes(kHeaderSize, 0);
    bytes[2] = 2;
    bytes[12] = uint8_t(image->width), bytes[13] = uint8_t(image->width >> 8);
    bytes[14] = uint8_t(image->height), bytes[15] = uint8_t(image->height >> 8);
    bytes[16] = 24;
    // The descriptor byte stays 0, which means rows stored from the bottom, so the last row is
    // written first. Alpha is dropped.
    for (int y = image->height - 1; y >= 0; --y) {
        for (int x = 0; x < image->width; ++x) {
            kit::gfx::Rgba c = kit::gfx::ImageGetPixel(image, x, y);
            bytes.insert(bytes.end(), {c.b, c.g, c.r});
        }
    }
    std::unique_ptr<kit::io::Stream> stream = kit::io::OpenFileStream(name, kit::io::kOpenWrite);
    if (!stream) {
        return nullptr;
    }
    bool ok = stream->Write(bytes.data(), bytes.size());
    // Close runs first, so the stream is closed even after a failed write; the image comes back
    // only if both succeeded.
    return stream->Close() && ok ? image : nullptr;
}
