#include "render/EffectsCamera.h"

#include "core/MathUtil.h"
#include "kit/gfx/camera.h"
#include "kit/gfx/engine.h"
#include "kit/gfx/texture.h"
#include "render/RenderStateSaver.h"
#include "render/RwGraphics.h"

#include <algorithm>
#include <cmath>

namespace gfx = kit::gfx;

namespace {

constexpr float kRingEdge = 4.0f;   // the ring reaches past the screen's corners
constexpr float kBoostZoom = 10.0f; // the boost's outer texture radius is this much less
constexpr float kInnerRadii[4] = {50, 25, 0, 0};

uint32_t White(int alpha) { return uint32_t(alpha) << 24 | 0xFFFFFFu; }

// Between two angles the ring is two triangles, as a strip of (inner, outer) pairs
// makes it: (inner, outer, next inner) and (outer, next inner, next outer), split by
// the diagonal from the outer point to the next inner one. In each the texture
// position is its own linear map and the alpha falls evenly from the inner chord to
// the outer one (the chords are parallel), so the bands are cut along lines parallel to
// the chords inside each triangle: through points on the rays and on the diagonal, at
// the bands' fractions. The diagonal's points follow the ray points by angle.
void AddRingBands(EffectsCamera::BlurGeometry& g, const uint32_t* bandColours) {
    constexpr int kBands = EffectsCamera::kRingBands, kPerAngle = kBands + 1;
    const int rays = EffectsCamera::kRingSteps;
    auto on = [&](int j, int band) { return uint16_t(j * kPerAngle + band); };
    auto lerp = [](const gfx::Im2DVertex& from, const gfx::Im2DVertex& to, float t, uint32_t colour) {
        gfx::Im2DVertex v = from;
        v.x += (to.x - from.x) * t;
        v.y += (to.y - from.y) * t;
        v.u += (to.u - from.u) * t;
        v.v += (to.v - from.v) * t;
        v.colour = colour;
        return v;
    };
    auto triangle = [&](uint16_t a, uint16_t b, uint16_t c) {
        if (a != b && b != c && a != c) {
            g.ringIndices.insert(g.ringIndices.end(), {a, b, c});
        }
    };
    for (int j = 0; j + 1 < rays; ++j) {
        // diagonal[k]: at fraction k of the way from the next inner point to this outer one.
        uint16_t diagonal[kPerAngle];
        diagonal[0] = on(j + 1, 0);
        diagonal[kBands] = on(j, kBands);
        for (int band = 1; band < kBands; ++band) {
            diagonal[band] = uint16_t(g.ring.size());
            g.ring.push_back(
                lerp(g.ring[on(j + 1, 0)], g.ring[on(j, kBands)], float(band) / kBands, bandColours[band]));
        }
        for (int band = 0; band < kBands; ++band) {
            const uint16_t d0 = diagonal[band], d1 = diagonal[band + 1];
            triangle(on(j, band), on(j, band + 1), d1);
            triangle(on(j, band), d1, d0);
            triangle(d0, d1, on(j + 1, band + 1));
            triangle(d0, on(j + 1, band + 1), on(j + 1, band));
        }
    }
}

} // namespace

EffectsCamera::BlurGeometry EffectsCamera::MakeBlurGeometry(float width, float height, int mode,
                                                            float strength, float nearClip) {
    BlurGeometry g;
    const int m = mode >= kModeNormal && mode <= kModeWoozy ? mode : kModeNormal;
    const float cx = width / 2, cy = height / 2;
    g.innerRadius = kInnerRadii[m];
    g.outerRadius = std::sqrt(cx * cx + cy * cy) + kRingEdge;
    g.outerTextureRadius = m == kModeBoost ? g.outerRadius - kBoostZoom : g.outerRadius;
    const float s = strength / 255.0f;
    const int fade = int(s * 255.0f);
    const uint32_t outer = White(255 - fade);
    const uint32_t inner = White(m == kModeNormal || m == kModeBoost ? 255 : 255 - int(255.0f * s));
    const float z = gfx::Im2DGetNearScreenZ(), rhw = 1.0f / (nearClip != 0 ? nearClip : 1.0f);
    auto point = [&](float angle, float r, float textureR, uint32_t colour) {
        const float c = std::cos(angle), sn = std::sin(angle);
        return gfx::Im2DVertex{cx + c * r,
                               cy + sn * r,
                               z,
                               rhw,
                               colour,
                               0.5f + c * textureR / width,
                               0.5f + sn * textureR / height};
    };
    // The ring: at each angle the bands' edges, inside out, by the fraction of the way.
    const float innerAlpha = float(inner >> 24), outerAlpha = float(outer >> 24);
    uint32_t bandColours[kRingBands + 1];
    for (int band = 0; band <= kRingBands; ++band) {
        const float t = float(band) / kRingBands;
        bandColours[band] = White(OneBlendAlpha(innerAlpha + (outerAlpha - innerAlpha) * t));
    }
    for (int j = 0; j < kRingSteps; ++j) {
        const float a = float(j) * 2 * kPi / float(kRingSteps - 1);
        for (int band = 0; band <= kRingBands; ++band) {
            const float t = float(band) / kRingBands;
            g.ring.push_back(point(a, g.innerRadius + (g.outerRadius - g.innerRadius) * t,
                                   g.innerRadius + (g.outerTextureRadius - g.innerRadius) * t,
                                   bandColours[band]));
        }
    }
    AddRingBands(g, bandColours);
    // The centre: a fan of the 32 steps of two points each.
    g.centre.push_back(gfx::Im2DVertex{cx, cy, z, rhw, inner, 0.5f, 0.5f});
    for (int k = 0; k < 2 * kRingSteps; k += 2) {
        const float a0 = float(k) * 2 * kPi / 62, a1 = float(k + 2) * 2 * kPi / 62;
        g.centre.push_back(point(a0, g.innerRadius, g.innerRadius, inner));
        g.centre.push_back(point(a1, g.innerRadius, g.innerRadius, inner));
    }
    return g;
}

int EffectsCamera::OneBlendAlpha(float alpha) {
    const float left = 1.0f - std::clamp(alpha, 0.0f, 255.0f) / 255.0f;
    return int(std::lround(255.0f * (1.0f - left * left)));
}

bool EffectsCamera::SamplesTexelForTexel(const BlurGeometry& g) const {
    return owner && GetWidth() == owner->GetWidth() && GetHeight() == owner->GetHeight() &&
           g.outerTextureRadius == g.outerRadius;
}

bool EffectsCamera::MakeOpaque() { return Clear(Color::FromRGBA(0, 0, 0, 1), gfx::kClearAlpha); }

void EffectsCamera::RenderMotionBlur(int mode, float strength) {
    if (!owner || !owner->BeginUpdate()) {
        return;
    }
    {
        RenderStateSaver saver;
        saver.Set(gfx::kStateTextureRaster, gfx::RasterHandle(GetRaster()));
        // The raster's alphas hold the world's glow masks: read as 1, so that the
        // vertex alphas alone decide.
        saver.Set(gfx::kStateTextureAlphaOne, 1);
        saver.Set(gfx::kStateSrcBlend, gfx::kBlendSrcAlpha);
        saver.Set(gfx::kStateDestBlend, gfx::kBlendInvSrcAlpha);
        saver.Set(gfx::kStateFog, 0);
        saver.Set(gfx::kStateShadeMode, gfx::kShadeGouraud);
        saver.Set(gfx::kStateVertexAlpha, 1);
        saver.Set(gfx::kStateTextureAddress, gfx::kAddressClamp);
        saver.Set(gfx::kStateZWrite, 0);
        saver.Set(gfx::kStateZTest, 0);
        saver.Set(gfx::kStateCullMode, gfx::kCullNone);
        const BlurGeometry g = MakeBlurGeometry(owner->GetWidth(), owner->GetHeight(), mode, strength,
                                                RwGraphics::Instance()->GetNearClipPlane());
        saver.Set(gfx::kStateTextureFilter,
                  SamplesTexelForTexel(g) ? gfx::kFilterNearest : gfx::kFilterLinear);
        // Texel for texel onto the window when the sizes match (no half-pixel shift).
        const bool halfPixel = gfx::Im2DGetHalfPixelOffset();
        gfx::Im2DSetHalfPixelOffset(false);
        gfx::Im2DRenderIndexedPrimitive(gfx::kPrimTriList, g.ring.data(), int(g.ring.size()),
                                        g.ringIndices.data(), int(g.ringIndices.size()));
        gfx::Im2DRenderPrimitive(gfx::kPrimTriFan, g.centre.data(), int(g.centre.size()));
        gfx::Im2DSetHalfPixelOffset(halfPixel);
    }
    owner->EndUpdate();
}
