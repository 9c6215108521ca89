// The rain's screen textures, loose under "<PP>\HUD\Textures\" (the rain is made before
// the HUD archive is added): "rain1.tga", a 2 x 2 atlas of drops, and "rain2.tga", a
// sheet of rain streaks that tiles.
#include "tools/content/Content.h"
#include "tools/content/Meshes.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace content {

namespace {

constexpr int kDropCell = 32; // each drop of the atlas
constexpr int kSheetSize = 128;

// A drop in a cell: a round head low in the cell with a tapering trail above it,
// bright at the rim, clear in the middle (water bends the light), alpha by coverage.
void PaintDrop(std::vector<uint8_t>& rgba, int width, int cellX, int cellY, float headRadius, float lean) {
    for (int y = 0; y < kDropCell; ++y) {
        for (int x = 0; x < kDropCell; ++x) {
            const float fx = float(x) + 0.5f - kDropCell / 2.0f - lean * float(kDropCell - y) / kDropCell;
            const float fy = float(y) + 0.5f - kDropCell * 0.7f;
            const float head = std::hypot(fx, fy) / headRadius;
            // The trail above the head narrows to nothing at the cell's top.
            const float up = -fy / (kDropCell * 0.7f);
            const float trail = up > 0 && up < 1 ? std::fabs(fx) / (headRadius * 0.45f * (1 - up)) : 2.0f;
            const float shape = std::min(head, trail);
            float alpha = std::clamp(1.5f - shape, 0.0f, 1.0f);
            const float rim = std::clamp(1.0f - std::fabs(head - 0.8f) * 4.0f, 0.0f, 1.0f);
            uint8_t* p = &rgba[(size_t(cellY * kDropCell + y) * width + cellX * kDropCell + x) * 4];
            const uint8_t c = uint8_t(std::lround(170 + 85 * rim));
            p[0] = c, p[1] = c, p[2] = uint8_t(std::min(255, c + 10));
            p[3] = uint8_t(std::lround(255 * alpha * (0.35f + 0.65f * rim)));
        }
    }
}

std::vector<uint8_t> DropAtlas() {
    const int width = 2 * kDropCell;
    std::vector<uint8_t> rgba(size_t(width) * width * 4, 0);
    PaintDrop(rgba, width, 0, 0, 7.0f, 0.0f);
    PaintDrop(rgba, width, 1, 0, 5.5f, 2.0f);
    PaintDrop(rgba, width, 0, 1, 6.5f, -2.0f);
    PaintDrop(rgba, width, 1, 1, 8.0f, 1.0f);
    return rgba;
}

// Thin slanted streaks of varying brightness on clear; columns repeat every sheet, so
// the texture tiles.
std::vector<uint8_t> StreakSheet() {
    std::vector<uint8_t> rgba(size_t(kSheetSize) * kSheetSize * 4, 0);
    uint32_t state = 0x2468ACEu;
    auto next = [&state]() {
        state = state * 1664525u + 1013904223u;
        return state >> 8;
    };
    for (int streak = 0; streak < 90; ++streak) {
        const int x0 = int(next() % kSheetSize), y0 = int(next() % kSheetSize);
        const int length = 12 + int(next() % 30);
        const uint8_t strength = uint8_t(60 + next() % 150);
        for (int i = 0; i < length; ++i) {
            const int x = (x0 + i / 6) % kSheetSize, y = (y0 + i) % kSheetSize;
            uint8_t* p = &rgba[(size_t(y) * kSheetSize + x) * 4];
            p[0] = p[1] = 230, p[2] = 255;
            p[3] = std::max(p[3], uint8_t(strength * (1.0f - std::fabs(2.0f * i / length - 1.0f))));
        }
    }
    return rgba;
}

} // namespace

bool GenerateRainTextures(const std::string& outputFolder) {
    const std::string folder = outputFolder + "/" + kProjectFolder + "/HUD/Textures/";
    bool ok = WriteBinaryFile(folder + "rain1.tga", EncodeTga(2 * kDropCell, 2 * kDropCell, 32, DropAtlas()));
    ok = WriteBinaryFile(folder + "rain2.tga", EncodeTga(kSheetSize, kSheetSize, 32, StreakSheet())) && ok;
    return ok;
}

} // namespace content
