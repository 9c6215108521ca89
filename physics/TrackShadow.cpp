/*
 * Builds one RGB shade map in memory and answers point lookups from it. Load fills the map with
 * the default shade first and then overwrites what the file provides, so a missing or short file
 * still leaves each texel defined. GetColor turns a lap fraction and a lateral position into row
 * and column coordinates and blends four neighbouring texels. Rows wrap around the lap while
 * columns stop at the road edges.
 */
#include "physics/TrackShadow.h"

#include "core/Debug.h"
#include "core/File.h"
#include "core/FileSystem.h"

#include <algorithm>
#include <cmath>

namespace {
constexpr const char* kShadowFile = "<CLP>\\trackshadow.raw";
constexpr int kGreyFileSize = TrackShadow::kWidth * TrackShadow::kHeight;
} // namespace

bool TrackShadow::Load() {
    if (loaded) {
        return false;
    }
    width = kWidth;
    height = kHeight;
    // Four bytes are kept per texel, but the file fills three; the fourth stays at the default and
    // GetColor does not read it.
    const size_t texelCount = size_t(width) * size_t(height);
    texels.assign(texelCount * 4, kDefaultShade);
    FileSystem* files = FileSystem::Instance();
    File* file = files->OpenReadBinary(kShadowFile);
    if (file) {
        const int length = file->Length();
        std::vector<uint8_t> bytes(size_t(std::max(length, 0)));
        const int read = bytes.empty() ? 0 : file->Read(bytes.data(), int(bytes.size()));
        bytes.resize(size_t(std::max(read, 0)));
        files->Close(file);
        // Both sizes must match, so a short read is not taken for a grey map.
        if (length == kGreyFileSize && int(bytes.size()) == kGreyFileSize) {
            for (size_t i = 0; i < texelCount; ++i) {
                texels[i * 4] = texels[i * 4 + 1] = texels[i * 4 + 2] = bytes[i];
            }
        } else {
            // Whole texels only: 3000 bytes give 1000 texels, and a larger file is cut at the
            // map's size.
            const size_t whole = std::min(texelCount, bytes.size() / 3);
            for (size_t i = 0; i < whole; ++i) {
                texels[i * 4] = bytes[i * 3];
                texels[i * 4 + 1] = bytes[i * 3 + 1];
                texels[i * 4 + 2] = bytes[i * 3 + 2];
            }
            if (whole < texelCount) {
                DebugWarning(
                    "TrackShadow::Load - \"%s\" holds %d bytes, %zu texels of %zu read; the rest are %d\n",
                    kShadowFile, int(bytes.size()), whole, texelCount, int(kDefaultShade));
            }
        }
    }
    loaded = true;
    return true;
}

bool TrackShadow::Unload() {
    if (!loaded) {
        return false;
    }
    texels.clear();
    texels.shrink_to_fit();
    loaded = false;
    return true;
}

uint32_t TrackShadow::GetColor(float distance, float lateral) const {
    if (!loaded) {
        return uint32_t(kDefaultShade) * 0x010101u;
    }
    float d = std::isfinite(distance) ? std::clamp(distance, 0.0f, 1.0f) : 0.0f;
    float l = std::isfinite(lateral) ? lateral : 0.0f;
    const float y = float(height) * d + 1.0f;
    const float yFloor = std::floor(y);
    // The wrap closes the lap: distance 0 gives y = 1 and distance 1 gives 1025, and both land on
    // row 1.
    const int r0 = int(yFloor) % height;
    const int r1 = (r0 + 1) % height;
    const float fy = y - yFloor;
    const float x = float(width) * l + 1.0f;
    // Far beyond the edges every column is the edge column.
    const float xFloor = std::floor(std::clamp(x, -2.0f, float(width) + 2.0f));
    // The clamp comes before this conversion, because a huge float does not fit an int.
    const int c = int(xFloor);
    const int c0 = std::clamp(c, 0, width - 1);
    const int c1 = std::min(c0 + 1, width - 1);
    const float fx = std::clamp(x, -2.0f, float(width) + 2.0f) - xFloor;
    uint32_t packed = 0;
    for (int channel = 0; channel < 3; ++channel) {
        const float value = (1 - fx) * ((1 - fy) * Texel(c0, r0, channel) + fy * Texel(c0, r1, channel)) +
                            fx * ((1 - fy) * Texel(c1, r0, channel) + fy * Texel(c1, r1, channel));
        packed |= uint32_t(std::clamp(int(value), 0, 255)) << (8 * channel);
    }
    return packed;
}
