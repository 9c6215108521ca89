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

uint16_t Get16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }

// Pixels of `bytesPerPixel`, raw or run-length packed, into `out` (count pixels).
bool ReadPixels(const uint8_t*& p, const uint8_t* end, bool runLength, int bytesPerPixel, size_t count,
                std::vector<uint8_t>& out) {
    size_t bpp = size_t(bytesPerPixel);
    // A run packet of 1 + bpp bytes gives at most 128 pixels: more pixels than the
    // bytes left can hold are a truncated file (checked before sizing the buffer).
    size_t left = size_t(end - p);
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

} // namespace

kit::gfx::Image* DecodeTGA(const uint8_t* data, size_t size, const char* name) {
    if (size < kHeaderSize) {
        DebugError("ImageReadTGA: %s is truncated\n", name);
        return nullptr;
    }
    int idLength = data[0];
    int type = data[2];
    int mapLength = Get16(data + 5);
    int entryBits = data[7];
    int width = Get16(data + 12);
    int height = Get16(data + 14);
    int depth = data[16];
    bool topFirst = data[17] & 0x20;
    bool mapped = type == 1 || type == 9;
    bool trueColour = type == 2 || type == 10;
    bool supported = (mapped && depth == 8 && (entryBits == 24 || entryBits == 32)) ||
                     (trueColour && (depth == 24 || depth == 32));
    if (!supported) {
        DebugError("ImageReadTGA format not supported: bit depth=%d type=%d\n",
                   (mapped && depth == 8) ? entryBits : depth, type);
        return nullptr;
    }
    if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide) {
        DebugError("ImageReadTGA: %s has a bad size %d x %d\n", name, width, height);
        return nullptr;
    }
    const uint8_t* p = data + kHeaderSize;
    const uint8_t* end = data + size;
    if (size_t(end - p) < size_t(idLength)) {
        DebugError("ImageReadTGA: %s is truncated\n", name);
        return nullptr;
    }
    p += idLength;
    std::vector<kit::gfx::Rgba> map(kMaxMapEntries, kit::gfx::Rgba{0, 0, 0, 255});
    if (mapped) {
        size_t entryBytes = size_t(entryBits / 8);
        if (size_t(end - p) < size_t(mapLength) * entryBytes) {
            DebugError("ImageReadTGA: %s is truncated\n", name);
            return nullptr;
        }
        for (int i = 0; i < mapLength; ++i, p += entryBytes) {
            if (i < kMaxMapEntries) { // entries past 256 are skipped
                map[size_t(i)] = {p[2], p[1], p[0], entryBytes == 4 ? p[3] : uint8_t(255)};
            }
        }
    }
    int bytesPerPixel = depth / 8;
    std::vector<uint8_t> pixels;
    size_t count = size_t(width) * size_t(height);
    if (!ReadPixels(p, end, type >= 9, bytesPerPixel, count, pixels)) {
        DebugError("ImageReadTGA: %s is truncated\n", name);
        return nullptr;
    }
    auto fileRow = [&](int y) { return topFirst ? y : height - 1 - y; };
    if (trueColour) {
        kit::gfx::Image* image = kit::gfx::ImageAllocatePixels(kit::gfx::ImageCreate(width, height, 32));
        for (int y = 0; y < height; ++y) {
            const uint8_t* in = &pixels[size_t(fileRow(y)) * size_t(width) * size_t(bytesPerPixel)];
            uint8_t* out = &image->pixels[size_t(y) * size_t(image->stride)];
            for (int x = 0; x < width; ++x, in += bytesPerPixel, out += 4) {
                out[0] = in[2];
                out[1] = in[1];
                out[2] = in[0];
                out[3] = bytesPerPixel == 4 ? in[3] : 255;
            }
        }
        return image;
    }
    // Colour-mapped: number the indices in use in order of first use (rows from the
    // top); up to 16 of them make a 4-bit image.
    int renumber[kMaxMapEntries];
    std::fill(std::begin(renumber), std::end(renumber), -1);
    std::vector<int> used;
    for (int y = 0; y < height; ++y) {
        const uint8_t* row = &pixels[size_t(fileRow(y)) * size_t(width)];
        for (int x = 0; x < width; ++x) {
            if (renumber[row[x]] < 0) {
                renumber[row[x]] = int(used.size());
                used.push_back(row[x]);
            }
        }
    }
    bool nibble = used.size() <= size_t(kMaxNibblePalette);
    kit::gfx::Image* image =
        kit::gfx::ImageAllocatePixels(kit::gfx::ImageCreate(width, height, nibble ? 4 : 8));
    if (nibble) {
        for (size_t i = 0; i < used.size(); ++i) {
            image->palette[i] = map[size_t(used[i])];
        }
    } else {
        image->palette = map;
    }
    for (int y = 0; y < height; ++y) {
        const uint8_t* row = &pixels[size_t(fileRow(y)) * size_t(width)];
        uint8_t* out = &image->pixels[size_t(y) * size_t(image->stride)];
        for (int x = 0; x < width; ++x) {
            out[x] = nibble ? uint8_t(renumber[row[x]]) : row[x];
        }
    }
    return image;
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
    return stream->Close() && ok ? image : nullptr;
}
