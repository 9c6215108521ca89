#include "render/EffectsCamera.h"

#include "core/MathUtil.h"
#include "kit/gfx/camera.h"
#include "kit/gfx/engine.h"
#include "kit/gfx/texture.h"
#include "render/RenderStateSaver.h"
#include "render/RwGraphics.h"

#include <cmath>

namespace gfx = kit::gfx;

namespace {

constexpr float kRingEdge = 4.0f;   // the ring reaches past the screen's corners
constexpr float kBoostZoom = 10.0f; // the boost's outer texture radius is this much less
constexpr float kInnerRadii[4] = {50, 25, 0, 0};

uint32_t White(int alpha) { return uint32_t(alpha) << 24 | 0xFFFFFFu; }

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
    // The ring: pairs at 32 angles j x 2 pi / 31, the last one closing on the first.
    for (int j = 0; j < kRingSteps; ++j) {
        const float a = float(j) * 2 * kPi / float(kRingSteps - 1);
        g.ring.push_back(point(a, g.innerRadius, g.innerRadius, inner));
        g.ring.push_back(point(a, g.outerRadius, g.outerTextureRadius, outer));
    }
    // The centre: a fan of the 32 steps of two points each.
    g.centre.push_back(gfx::Im2DVertex{cx, cy, z, rhw, inner, 0.5f, 0.5f});
    for (int k = 0; k < 2 * kRingSteps; k += 2) {
        const float a0 = float(k) * 2 * kPi / 62, a1 = float(k + 2) * 2 * kPi / 62;
        g.centre.push_back(point(a0, g.innerRadius, g.innerRadius, inner));
        g.centre.push_back(point(a1, g.innerRadius, g.innerRadius, inner));
    }
    return g;
}

bool EffectsCamera::MakeOpaque() { return Clear(Color::FromRGBA(0, 0, 0, 1), gfx::kClearAlpha); }

void EffectsCamera::RenderMotionBlur(int mode, float strength) {
    if (!owner || !owner->BeginUpdate()) {
        return;
    }
    {
        RenderStateSaver saver;
        saver.Set(gfx::kStateTextureRaster, gfx::RasterHandle(GetRaster()));
        saver.Set(gfx::kStateSrcBlend, gfx::kBlendSrcAlpha);
        saver.Set(gfx::kStateDestBlend, gfx::kBlendInvSrcAlpha);
        saver.Set(gfx::kStateFog, 0);
        saver.Set(gfx::kStateShadeMode, gfx::kShadeGouraud);
        saver.Set(gfx::kStateTextureFilter, gfx::kFilterLinear);
        saver.Set(gfx::kStateVertexAlpha, 1);
        saver.Set(gfx::kStateTextureAddress, gfx::kAddressClamp);
        saver.Set(gfx::kStateZWrite, 0);
        saver.Set(gfx::kStateZTest, 0);
        saver.Set(gfx::kStateCullMode, gfx::kCullNone);
        const BlurGeometry g = MakeBlurGeometry(owner->GetWidth(), owner->GetHeight(), mode, strength,
                                                RwGraphics::Instance()->GetNearClipPlane());
        // Texel for texel onto the window when the sizes match (no half-pixel shift).
        const bool halfPixel = gfx::Im2DGetHalfPixelOffset();
        gfx::Im2DSetHalfPixelOffset(false);
        for (int pass = 0; pass < 2; ++pass) {
            gfx::Im2DRenderPrimitive(gfx::kPrimTriStrip, g.ring.data(), int(g.ring.size()));
        }
        gfx::Im2DRenderPrimitive(gfx::kPrimTriFan, g.centre.data(), int(g.centre.size()));
        gfx::Im2DSetHalfPixelOffset(halfPixel);
    }
    owner->EndUpdate();
}
