// The stun gun arc's strip texture, loose under "<PP>\HUD\Textures\": "blitz.tga", a
// soft white bolt. The arc lays u along its length and v across it, so the bolt runs
// along u: a bright core at v = 0.5 in a faint blue halo, clear at both edges, and the
// same in every column (the strip's u never wraps).
#include "tools/content/Content.h"
#include "tools/content/Meshes.h"

#include <cmath>
#include <cstdint>
#include <vector>

namespace content {

namespace {

constexpr int kWidth = 32;
constexpr int kHeight = 64;
constexpr float kCoreWidth = 0.025f;
constexpr float kHaloWidth = 0.08f;
constexpr float kHaloStrength = 0.3f;

std::vector<uint8_t> Bolt() {
    std::vector<uint8_t> rgba(size_t(kWidth) * kHeight * 4, 0);
    for (int y = 0; y < kHeight; ++y) {
        const float across = (float(y) + 0.5f) / kHeight - 0.5f;
        const float core = std::exp(-(across / kCoreWidth) * (across / kCoreWidth));
        const float halo = kHaloStrength * std::exp(-(across / kHaloWidth) * (across / kHaloWidth));
        const float alpha = std::fmin(1.0f, core + halo);
        // White in the core, the halo a little blue.
        const float white = alpha > 0.0f ? core / alpha : 0.0f;
        const uint8_t red = uint8_t(std::lround(255.0f * (0.75f + 0.25f * white)));
        const uint8_t green = uint8_t(std::lround(255.0f * (0.85f + 0.15f * white)));
        for (int x = 0; x < kWidth; ++x) {
            uint8_t* p = &rgba[(size_t(y) * kWidth + x) * 4];
            p[0] = red, p[1] = green, p[2] = 255;
            p[3] = uint8_t(std::lround(255.0f * alpha));
        }
    }
    return rgba;
}

} // namespace

bool GenerateLightningTexture(const std::string& outputFolder) {
    const std::string folder = outputFolder + "/" + kProjectFolder + "/HUD/Textures/";
    return WriteBinaryFile(folder + "blitz.tga", EncodeTga(kWidth, kHeight, 32, Bolt()));
}

} // namespace content
