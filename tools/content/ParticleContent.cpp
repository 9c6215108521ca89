// The particle sprites: 32-bit TGAs under "<PP>\Particles\", white or tinted shapes
// whose alpha carries the shape, so that the systems' colour tables colour them, and a
// 2 x 2 sheet of smoke for the billboard particles.
#include "tools/content/Content.h"
#include "tools/content/Meshes.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace content {

namespace {

constexpr int kSpriteSize = 32;

struct Texel {
    float r = 1, g = 1, b = 1, a = 0;
};

// (x, y) in -1..1 from the centre of each texel; `shade` gives its colour and alpha.
std::vector<uint8_t> DrawSprite(int size, const std::function<Texel(float, float)>& shade) {
    std::vector<uint8_t> rgba(size_t(size) * size * 4);
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const float u = (float(x) + 0.5f) / float(size) * 2.0f - 1.0f;
            const float v = (float(y) + 0.5f) / float(size) * 2.0f - 1.0f;
            const Texel t = shade(u, v);
            uint8_t* out = &rgba[(size_t(y) * size + x) * 4];
            const float channels[4] = {t.r, t.g, t.b, t.a};
            for (int c = 0; c < 4; ++c)
                out[c] = uint8_t(std::clamp(channels[c], 0.0f, 1.0f) * 255.0f + 0.5f);
        }
    }
    return rgba;
}

float Falloff(float distance) { return std::clamp(1.0f - distance, 0.0f, 1.0f); }

// A small fixed pattern of lumps, the same on every build.
float Lumps(float u, float v) {
    return 0.5f + 0.25f * std::sin(u * 7.0f + v * 3.0f) * std::cos(v * 5.0f - u * 2.0f) +
           0.25f * std::sin((u - v) * 11.0f);
}

Texel SoftDot(float u, float v) {
    const float d = std::sqrt(u * u + v * v);
    return {1, 1, 1, Falloff(d) * Falloff(d)};
}

// Bright along the vertical axis (the spark's direction of flight), narrow across.
Texel SparkStreak(float u, float v) {
    const float across = Falloff(std::fabs(u) * 3.0f);
    const float along = Falloff(std::fabs(v));
    return {1, 1, 0.9f, across * along};
}

Texel SmokePuff(float u, float v) {
    const float d = std::sqrt(u * u + v * v);
    const float shade = 0.8f + 0.2f * Lumps(u, v);
    return {shade, shade, shade, Falloff(d) * (0.55f + 0.45f * Lumps(v, u))};
}

Texel Dust(float u, float v) {
    const float d = std::sqrt(u * u + v * v);
    const float grain = Lumps(u * 2.0f, v * 2.0f);
    return {0.95f, 0.85f, 0.7f, Falloff(d * (0.8f + 0.4f * grain)) * 0.8f};
}

// A tongue of flame pointing up (the sheet's v runs down): hot core, soft edge.
Texel Flame(float u, float v) {
    const float width = 0.35f + 0.45f * (v + 1.0f) * 0.5f;
    const float across = Falloff(std::fabs(u) / width);
    const float along = Falloff(std::fabs(v) * 0.9f);
    const float core = across * along;
    return {1.0f, 0.55f + 0.45f * core, 0.2f + 0.6f * core * core, core};
}

struct Sprite {
    const char* file;
    Texel (*shade)(float, float);
};

const Sprite kSprites[] = {
    {"softdot.tga", SoftDot}, {"spark.tga", SparkStreak}, {"smoke.tga", SmokePuff},
    {"dust.tga", Dust},       {"flame.tga", Flame},
};

// A 2 x 2 sheet of smoke puffs (64 x 64), each frame larger and thinner than the last.
std::vector<uint8_t> SmokeSheet() {
    constexpr int kFrame = kSpriteSize, kSheet = 2 * kSpriteSize;
    std::vector<uint8_t> sheet(size_t(kSheet) * kSheet * 4);
    for (int frame = 0; frame < 4; ++frame) {
        const float spread = 0.7f + 0.1f * float(frame), thickness = 1.0f - 0.2f * float(frame);
        const std::vector<uint8_t> puff = DrawSprite(kFrame, [&](float u, float v) {
            Texel t = SmokePuff(u / spread, v / spread);
            t.a *= thickness;
            return t;
        });
        const int x0 = (frame % 2) * kFrame, y0 = (frame / 2) * kFrame;
        for (int y = 0; y < kFrame; ++y)
            std::copy_n(&puff[size_t(y) * kFrame * 4], kFrame * 4,
                        &sheet[(size_t(y0 + y) * kSheet + x0) * 4]);
    }
    return sheet;
}

} // namespace

bool GenerateParticles(const std::string& outputFolder) {
    const std::string folder = outputFolder + "/" + kProjectFolder + "/Particles/";
    bool ok = true;
    for (const Sprite& sprite : kSprites) {
        const std::vector<uint8_t> rgba = DrawSprite(kSpriteSize, sprite.shade);
        ok = WriteBinaryFile(folder + sprite.file, EncodeTga(kSpriteSize, kSpriteSize, 32, rgba)) && ok;
    }
    ok = WriteBinaryFile(folder + "smokesheet.tga",
                         EncodeTga(2 * kSpriteSize, 2 * kSpriteSize, 32, SmokeSheet())) &&
         ok;
    return ok;
}

} // namespace content
