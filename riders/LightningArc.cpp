/*
 * Draws a jagged strip between two points with a glow at each end, once per arming. The caller
 * writes `start` and `end` before calling SetEnds, which copies them to the glows and sets
 * `armed`. Render clears that flag, has BuildStrip make the vertices of each pass from the same
 * two points, and draws the glows after the strips. The arc owns its glows, while the strip's
 * texture comes from the TextureManager and is not deleted here.
 */
#include "riders/LightningArc.h"

#include "core/Color.h"
#include "core/Debug.h"
#include "core/MathUtil.h"
#include "game/GameSettings.h"
#include "kit/gfx/engine.h"
#include "kit/gfx/texture.h"
#include "render/Billboard.h"
#include "render/RenderUtil.h"
#include "render/Texture.h"
#include "render/TextureManager.h"

namespace {

constexpr float kFirstSegment = 0.08f;
constexpr float kSegmentStep = 0.1f;
constexpr float kJitterStep = 0.1f;
constexpr float kGlowSize = 1.0f;
// The glows' shared colour: a cold blue-white.
constexpr Color kGlowColour = Color::FromRGBA(0.7f, 0.8f, 1.0f, 1.0f);

// Each texture's miss is told once in a run.
Texture* LookUp(const char* file, bool& warned) {
    Texture* texture = TextureManager::Instance()->GetTexture(file, nullptr, false);
    // The flag belongs to the texture, not to one arc, so later arcs missing the same file stay
    // quiet but still get null.
    if (!texture && !warned) {
        warned = true;
        DebugWarning("LightningArc: texture %s not found, drawn without it\n", file);
    }
    return texture;
}
bool stripWarned = false;
bool glowWarned = false;

float GameJitter() { return RandomSigned(); }

} // namespace

LightningArc::LightningArc() {
    Texture* glowTexture = LookUp(kGlowTexture, glowWarned);
    stripTexture = LookUp(kStripTexture, stripWarned);
    for (Billboard*& glow : glows) {
        glow = new Billboard();
        glow->Init(glowTexture, kit::gfx::kBlendSrcAlpha, kit::gfx::kBlendOne);
        glow->SetColor(kGlowColour);
        glow->size = 0.0f;
        glow->SetAlpha(0.0f);
        glow->zTest = true;
    }
}

LightningArc::~LightningArc() { Release(); }

void LightningArc::Release() {
    for (Billboard*& glow : glows) {
        delete glow;
        glow = nullptr;
    }
    // With the flag cleared, a Render after this returns at once; the nulled pointers make the
    // destructor's repeated call harmless.
    armed = false;
}

void LightningArc::SetEnds(float, bool showEndGlow) {
    if (glows[0]) {
        glows[0]->position = start;
        glows[0]->size = kGlowSize;
        glows[0]->SetAlpha(1.0f);
    }
    if (glows[1]) {
        glows[1]->position = end;
        glows[1]->size = kGlowSize;
        glows[1]->SetAlpha(showEndGlow ? 1.0f : 0.0f);
    }
    armed = true;
}

int LightningArc::BuildStrip(int pass, const Vector3& from, const Vector3& to, float halfWidth,
                             float (*jitter)(), Vector3 out[kMaxVertices]) {
    const float amplitude = kJitterStep * float(pass);
    const float segment = kFirstSegment + kSegmentStep * float(pass - 1);
    const Vector3 line = to - from;
    // Rounds down: a 1 m line gives 12 segments in pass 1 (1 / 0.08 = 12.5) and 3 in pass 3 (1 /
    // 0.28 = 3.57). Past the cap, about 4 m in pass 1, the segments grow longer instead, as the
    // points are spaced by k / segments.
    int segments = static_cast<int>(line.Length() / segment);
    if (segments > kMaxSegments)
        segments = kMaxSegments;
    // Ends that coincide leave here too, before the division by `segments` below.
    if (segments <= 0)
        return 0;
    const Vector3 up(0.0f, halfWidth, 0.0f);
    for (int k = 0; k <= segments; ++k) {
        // Both ends are taken exactly and get no jitter, so the strip of every pass meets the
        // glows.
        Vector3 point = k == 0 ? from : k == segments ? to : from + line * (float(k) / float(segments));
        if (k > 0 && k < segments) {
            point.x += amplitude * jitter();
            point.y += amplitude * jitter();
            point.z += amplitude * jitter();
        }
        out[2 * k] = point + up;
        out[2 * k + 1] = point - up;
    }
    return 2 * segments + 2;
}

void LightningArc::StripTextureCoordinates(float uv[2 * kMaxVertices]) {
    for (int i = 0; i < kMaxVertices; ++i) {
        // u is spread over the full table of 102 vertices, not over the count in use: a strip of
        // 26 vertices ends at 25 / 101, about 0.25, and shows just that part of the texture.
        uv[2 * i] = float(i) / float(kMaxVertices - 1);
        uv[2 * i + 1] = float(i % 2);
    }
}

void LightningArc::Render() {
    if (!armed)
        return;
    armed = false;
    // The arc's width follows the crate size setting, so changing that setting changes the arc
    // too.
    const float halfWidth = 0.5f * GameSettings::Instance()->crateSize.x;
    Vector3 vertices[kMaxVertices];
    Color colours[kMaxVertices];
    float uv[2 * kMaxVertices];
    for (Color& colour : colours)
        colour = kColorWhite;
    StripTextureCoordinates(uv);
    kit::gfx::Raster* raster = stripTexture ? stripTexture->GetRaster() : nullptr;
    for (int pass = 1; pass <= kPasses; ++pass) {
        const int count = BuildStrip(pass, start, end, halfWidth, GameJitter, vertices);
        if (count > 0)
            RenderUtil::DrawTriangleStrip3D(vertices, colours, raster, uv, count, kit::gfx::kAddressClamp);
    }
    for (Billboard* glow : glows)
        if (glow)
            glow->Render();
}
