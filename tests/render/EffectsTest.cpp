// The full-screen effects on the null device: the chains' steps, dry and raining, with
// their targets and rasters; the add-back strip; the motion blur's strength and shape;
// every render state put back. On the GL device: the blur ring covers each of its pixels
// once and its one blend leaves what two blends of the mode's alphas leave, a nested
// camera update draws into the inner camera and returns to the outer one, and strength 0
// through an exact-size effects camera shows the scene as drawn straight into the
// window's camera.
#include "kit/gfx/camera.h"
#include "kit/gfx/engine.h"
#include "kit/gfx/immediate.h"
#include "kit/gfx/null.h"
#include "kit/gfx/texture.h"
#include "render/Camera.h"
#include "render/DeferredShader.h"
#include "render/EffectsCamera.h"
#include "render/FullscreenEffects.h"
#include "render/FullscreenEffectsParams.h"
#include "render/RenderStateSaver.h"
#include "render/RenderUtil.h"
#include "render/RwGraphics.h"
#include "tests/render/NullGraphics.h"
#include "tests/support/GLGraphics.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

namespace gfx = kit::gfx;

// The states any step sets, read back.
std::vector<int32_t> Snapshot() {
    std::vector<int32_t> values;
    for (int state : {gfx::kStateTextureRaster, gfx::kStateTextureAddress, gfx::kStateZTest,
                      gfx::kStateShadeMode, gfx::kStateZWrite, gfx::kStateTextureFilter, gfx::kStateSrcBlend,
                      gfx::kStateDestBlend, gfx::kStateVertexAlpha, gfx::kStateFog, gfx::kStateCullMode,
                      gfx::kStateAlphaTestFunction, gfx::kStateAlphaTestRef, gfx::kStateOnlyWhereDrawn}) {
        int32_t value = 0;
        gfx::RenderStateGet(state, value);
        values.push_back(value);
    }
    return values;
}

class Effects : public NullGraphics {
protected:
    void SetUp() override {
        StartGraphics(800, 600);
        primary = RwGraphics::Instance()->GetPrimaryCamera();
        RwGraphics::Instance()->SetCamera(primary, false);
        *FullscreenEffectsParams::Instance() = FullscreenEffectsParams();
    }
    void TearDown() override {
        effects.Release();
        NullGraphics::TearDown();
    }
    std::vector<std::string> Steps(int chain) const {
        std::vector<std::string> lines;
        for (const auto& step : effects.GetChain(chain)->GetSteps()) {
            lines.push_back(step->Describe());
        }
        return lines;
    }
    Camera* primary = nullptr;
    FullscreenEffects effects;
};

TEST_F(Effects, ChainsInStepOrderWithTheirTargetsDryAndRaining) {
    effects.Init(primary);
    ASSERT_EQ(effects.GetWorkCamera(0)->GetWidth(), 256.0f);
    EXPECT_EQ(effects.GetRaster(0), primary->GetRaster());
    EXPECT_EQ(effects.GetRaster(1), effects.GetWorkCamera(0)->GetRaster());
    EXPECT_EQ(effects.GetRaster(2), effects.GetWorkCamera(1)->GetRaster());
    EXPECT_EQ(effects.GetRaster(3), nullptr);
    const std::vector<std::string> glowStart = {"Clear 0 0.01 0.05 0.1", "BeginUpdate",
                                                "RenderState 14 0",      "RenderState 29 2",
                                                "RenderState 30 5",      "CopySource 0 uv 0 0 1 1 blend 2 1",
                                                "RenderState 29 8"};
    const std::vector<std::string> reflection = {"BeginUpdate", "CopySource 0 uv 0 0 1 1 blend 2 1",
                                                 "BlurDownwards", "CopySource 1 uv 0 1 1 -1 blend 2 2",
                                                 "EndUpdate"};
    struct Case {
        bool raining;
        std::vector<std::string> glowEnd;
        const char* roadGlow;
    };
    const Case cases[] = {
        {false, {"Blur", "EndUpdate", "Branch"}, "AddToScreen destAlpha 1"},
        {true, {"EndUpdate", "Branch", "BeginUpdate", "Blur", "EndUpdate"}, "AddToScreen destAlpha 0.5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.raining ? "raining" : "dry");
        effects.BuildChains(c.raining);
        ASSERT_TRUE(effects.IsBuilt());
        std::vector<std::string> glow = glowStart;
        glow.insert(glow.end(), c.glowEnd.begin(), c.glowEnd.end());
        EXPECT_EQ(Steps(0), glow);
        EXPECT_EQ(Steps(1), reflection);
        EXPECT_EQ(Steps(2), std::vector<std::string>{c.roadGlow});
        EXPECT_EQ(Steps(3), std::vector<std::string>{"AddToScreen srcAlpha 1"});
        for (int chain : {0, 3}) {
            EXPECT_EQ(effects.GetChain(chain)->GetTarget(), effects.GetWorkCamera(0));
        }
        for (int chain : {1, 2}) {
            EXPECT_EQ(effects.GetChain(chain)->GetTarget(), effects.GetWorkCamera(1));
        }
        for (int r = 0; r < 4; ++r) {
            EXPECT_EQ(effects.GetChain(1)->GetRaster(r), effects.GetRaster(r));
        }
    }
    effects.DestroyChains();
    EXPECT_FALSE(effects.IsBuilt());
}

TEST_F(Effects, StripsCoverTheWidthWithTheClampedAmount) {
    struct Case {
        float value;
        bool mode;
        uint32_t colour;
    };
    const Case cases[] = {{80, false, 0xFF505050}, {40, false, 0xFF282828}, {320, false, 0xFFFFFFFF},
                          {-1, false, 0xFF000000}, {80, true, 0x50FFFFFF},  {300, true, 0xFFFFFFFF}};
    ASSERT_TRUE(primary->BeginUpdate());
    for (const Case& c : cases) {
        gfx::NullDeviceRecord() = {};
        RenderUtil::DrawStrips(c.value, c.mode);
        const gfx::NullRecord& record = gfx::NullDeviceRecord();
        ASSERT_EQ(record.draws.size(), 1u);
        EXPECT_EQ(record.draws[0].primitive, gfx::kPrimTriStrip);
        ASSERT_EQ(record.draws[0].vertexCount, 4); // one rectangle, x = 0 to 800
        const std::vector<float>& clip = record.draws[0].clip;
        EXPECT_NEAR(clip[0] / clip[3], -1.0f, 0.01f);
        EXPECT_NEAR(clip[12] / clip[15], 1.0f, 0.01f);
        for (uint32_t colour : record.draws[0].colours) {
            EXPECT_EQ(colour, c.colour) << c.value;
        }
    }
    primary->EndUpdate();
}

TEST_F(Effects, StrengthIsTheOverrideOnceSetAndZeroCounts) {
    effects.Init(primary);
    EXPECT_EQ(effects.GetStrength(), 50.0f);
    effects.strength = 0;
    EXPECT_EQ(effects.GetStrength(), 0.0f);
    effects.strength = 127;
    EXPECT_EQ(effects.GetStrength(), 127.0f);
}

TEST_F(Effects, RenderRunsTheChainsAndPutsEveryStateBack) {
    effects.Init(primary);
    effects.BuildChains(false);
    ASSERT_TRUE(primary->BeginUpdate());
    const std::vector<int32_t> before = Snapshot();
    struct Case {
        bool runChain0;
        size_t strips; // the add-back draws: chains 2 and 3
        size_t draws;
    };
    // Chain 0: a copy (2 triangles), a blur (5 x 2), the reflection chain (2 + 2 x 2 + 2).
    const Case cases[] = {{false, 2, 2}, {true, 2, 2 + 2 + 10 + 2 + 4 + 2}};
    for (const Case& c : cases) {
        gfx::NullDeviceRecord() = {};
        effects.Render(c.runChain0);
        const gfx::NullRecord& record = gfx::NullDeviceRecord();
        // The road glow (by the scene's alpha) lands only where the scene drew, the sky
        // glow everywhere.
        std::vector<int32_t> onlyWhereDrawn;
        for (const gfx::NullDraw& draw : record.draws) {
            if (draw.primitive == gfx::kPrimTriStrip) {
                onlyWhereDrawn.push_back(draw.onlyWhereDrawn);
            }
        }
        EXPECT_EQ(onlyWhereDrawn.size(), c.strips) << c.runChain0;
        EXPECT_EQ(onlyWhereDrawn, (std::vector<int32_t>{1, 0})) << c.runChain0;
        EXPECT_EQ(record.draws.size(), c.draws) << c.runChain0;
        EXPECT_EQ(Snapshot(), before);
        EXPECT_TRUE(primary->IsUpdating());
    }
    primary->EndUpdate();
}

// The ring's alphas are what one blend needs to leave what the mode's alphas, blended
// twice, leave: 1 - (1 - a)^2.
TEST_F(Effects, MotionBlurShapeByModeAndStrength) {
    struct Case {
        int mode;
        float strength;
        float inner, outer, outerTexture;
        int outerAlpha, innerAlpha;
    };
    const Case cases[] = {
        {EffectsCamera::kModeNormal, 0, 50, 504, 504, 255, 255},
        {EffectsCamera::kModeNormal, 127, 50, 504, 504, 192, 255}, // twice 128
        {EffectsCamera::kModeBoost, 0, 25, 504, 494, 255, 255},
        {EffectsCamera::kModeJacking, 255, 0, 504, 504, 0, 0},
        {EffectsCamera::kModeWoozy, 51, 0, 504, 504, 245, 245}, // twice 204
    };
    constexpr int kPerAngle = EffectsCamera::kRingBands + 1, kOuter = EffectsCamera::kRingBands;
    constexpr int kLast = (EffectsCamera::kRingSteps - 1) * kPerAngle;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        const EffectsCamera::BlurGeometry g =
            EffectsCamera::MakeBlurGeometry(800, 600, c.mode, c.strength, 0.1f);
        EXPECT_EQ(g.innerRadius, c.inner);
        EXPECT_EQ(g.outerRadius, c.outer);
        EXPECT_EQ(g.outerTextureRadius, c.outerTexture);
        // Per step between two angles: the diagonal's three inner points, and each of
        // the step's two triangles cut into three bands of two triangles and a tip.
        constexpr int kSteps = EffectsCamera::kRingSteps - 1;
        ASSERT_EQ(g.ring.size(), size_t(EffectsCamera::kRingSteps * kPerAngle + kSteps * 3));
        ASSERT_EQ(g.ringIndices.size(), size_t(kSteps * 14 * 3));
        ASSERT_EQ(g.centre.size(), 65u);
        EXPECT_EQ(int(g.ring[kOuter].colour >> 24), c.outerAlpha);
        EXPECT_EQ(int(g.ring[0].colour >> 24), c.innerAlpha);
        // The bands' edges lie evenly between the radii; the ring closes on itself; the
        // outer texture radius zooms the picture.
        EXPECT_FLOAT_EQ(g.ring[2].x, 400 + (c.inner + c.outer) / 2);
        EXPECT_FLOAT_EQ(g.ring[kLast].x, g.ring[0].x);
        EXPECT_FLOAT_EQ(g.ring[kLast + kOuter].y, g.ring[kOuter].y);
        EXPECT_FLOAT_EQ(g.ring[kOuter].u, 0.5f + c.outerTexture / 800);
        EXPECT_FLOAT_EQ(g.ring[kOuter].rhw, 10.0f);
    }
}

// Texel for texel (the owner's size, no zoom) the blur fetches the nearest texel, which
// is what the linear filter gives there; a resampled or zoomed raster is filtered.
TEST_F(Effects, MotionBlurFiltersOnlyARasterItDoesNotSampleTexelForTexel) {
    struct Case {
        int width, height, mode;
        int32_t filter;
    };
    const Case cases[] = {{800, 600, EffectsCamera::kModeNormal, gfx::kFilterNearest},
                          {800, 600, EffectsCamera::kModeWoozy, gfx::kFilterNearest},
                          {800, 600, EffectsCamera::kModeBoost, gfx::kFilterLinear},
                          {1024, 1024, EffectsCamera::kModeNormal, gfx::kFilterLinear}};
    for (const Case& c : cases) {
        EffectsCamera camera(primary);
        ASSERT_TRUE(camera.Create(c.width, c.height, true, true, 32, 0));
        ASSERT_TRUE(camera.BeginUpdate());
        gfx::NullDeviceRecord() = {};
        camera.RenderMotionBlur(c.mode, 76);
        for (const gfx::NullDraw& draw : gfx::NullDeviceRecord().draws) {
            EXPECT_EQ(draw.textureFilter, c.filter) << c.width << " x " << c.height << ", mode " << c.mode;
        }
        EXPECT_TRUE(camera.EndUpdate());
    }
}

TEST_F(Effects, MotionBlurDrawsIntoTheOwnerInsideTheEffectsCameraAndPutsStatesBack) {
    EffectsCamera camera(primary);
    ASSERT_TRUE(camera.Create(1024, 1024, true, true, 32, 0));
    ASSERT_TRUE(camera.BeginUpdate());
    const std::vector<int32_t> before = Snapshot();
    gfx::NullDeviceRecord() = {};
    camera.RenderMotionBlur(EffectsCamera::kModeNormal, 0);
    EXPECT_EQ(Snapshot(), before);
    const gfx::NullRecord& record = gfx::NullDeviceRecord();
    ASSERT_EQ(record.draws.size(), 2u);
    EXPECT_EQ(record.draws[0].textureRaster, gfx::RasterHandle(camera.GetRaster()));
    EXPECT_EQ(record.draws[0].primitive, gfx::kPrimTriList);
    EXPECT_EQ(record.draws[1].primitive, gfx::kPrimTriFan);
    EXPECT_EQ(gfx::CameraGetCurrent(), camera.GetRwCamera()); // back to the effects camera
    EXPECT_TRUE(camera.EndUpdate());
    EXPECT_EQ(gfx::CameraGetCurrent(), nullptr);
}

class RingPicture : public testsupport::GLGraphics {
protected:
    void SetUp() override { StartGraphics(nullptr); }
    void TearDown() override { StopGraphics(nullptr); }
};

// Drawn additively in one colour, the ring's triangles cover every pixel outside the
// inner circle exactly once.
TEST_F(RingPicture, BlurRingCoversEachPixelOnce) {
    ASSERT_TRUE(primary->BeginUpdate());
    primary->Clear(Color::FromRGBA(0, 0, 0, 1), 3);
    EffectsCamera::BlurGeometry g =
        EffectsCamera::MakeBlurGeometry(kWidth, kHeight, EffectsCamera::kModeNormal, 0, 1.0f);
    for (gfx::Im2DVertex& v : g.ring) {
        v.colour = 0xFF101010;
    }
    gfx::RenderStateSet(gfx::kStateTextureRaster, 0);
    gfx::RenderStateSet(gfx::kStateVertexAlpha, 1);
    gfx::RenderStateSet(gfx::kStateSrcBlend, gfx::kBlendOne);
    gfx::RenderStateSet(gfx::kStateDestBlend, gfx::kBlendOne);
    gfx::Im2DRenderIndexedPrimitive(gfx::kPrimTriList, g.ring.data(), int(g.ring.size()),
                                    g.ringIndices.data(), int(g.ringIndices.size()));
    primary->EndUpdate();
    gfx::RenderStateSet(gfx::kStateSrcBlend, gfx::kBlendSrcAlpha);
    gfx::RenderStateSet(gfx::kStateDestBlend, gfx::kBlendInvSrcAlpha);
    testsupport::Picture picture = Read();
    int wrong = 0, ring = 0;
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            const float r = std::hypot(x + 0.5f - kWidth / 2.0f, y + 0.5f - kHeight / 2.0f);
            const int value = picture.At(x, y)[0];
            if (r > g.innerRadius + 1.5f) {
                ++ring;
                wrong += value != 0x10;
            } else if (r < g.innerRadius - 1.5f) {
                wrong += value != 0;
            }
        }
    }
    EXPECT_GT(ring, 10000);
    EXPECT_EQ(wrong, 0);
}

// Bars of colour over a ramp, differently for the new frame and the last one.
void DrawFrame(Camera& camera, float shift) {
    ASSERT_TRUE(camera.BeginUpdate());
    camera.Clear(Color::FromRGBA(0.1f, 0.2f, 0.3f, 1), gfx::kClearImage | gfx::kClearZ);
    for (int i = 0; i < 16; ++i) {
        const float rect[4] = {shift + float(i) * 10.0f, 0.0f, 10.0f, 120.0f};
        RenderUtil::DrawRect(
            rect, Color::FromRGBA(0.06f * float(i), 1.0f - shift / 40.0f, 0.9f - 0.05f * float(i), 1));
    }
    const float bar[4] = {0.0f, 40.0f + shift, 160.0f, 20.0f};
    RenderUtil::DrawRect(bar, Color::FromRGBA(1.0f, 0.9f, 0.2f, 1));
    camera.EndUpdate();
}

// The blur blends its ring once, as blending the mode's alphas twice (the ring a strip
// of inner and outer pairs, the centre once) leaves the picture: within the 8-bit
// blender's rounding at the game's strengths (up to half), within the bands' bend of
// the curve at full strength.
TEST_F(RingPicture, OneBlendOfTheRingLeavesWhatTwoBlendsOfTheModesAlphasLeave) {
    struct Case {
        int mode;
        float strength;
        uint32_t innerAlpha, outerAlpha; // the mode's, blended twice
        int tolerance;
    };
    const Case cases[] = {{EffectsCamera::kModeNormal, 76, 255, 179, 3},
                          {EffectsCamera::kModeBoost, 127, 255, 128, 3},
                          {EffectsCamera::kModeWoozy, 128, 127, 127, 3},
                          {EffectsCamera::kModeNormal, 255, 255, 0, 5}};
    EffectsCamera scene(primary);
    ASSERT_TRUE(scene.Create(kWidth, kHeight, true, true, 32, 0));
    DrawFrame(scene, 0.0f);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        DrawFrame(*primary, 25.0f);
        ASSERT_TRUE(scene.BeginUpdate());
        scene.RenderMotionBlur(c.mode, c.strength);
        scene.EndUpdate();
        const testsupport::Picture once = Read();

        DrawFrame(*primary, 25.0f);
        const EffectsCamera::BlurGeometry g =
            EffectsCamera::MakeBlurGeometry(kWidth, kHeight, c.mode, c.strength, 1.0f);
        std::vector<gfx::Im2DVertex> strip;
        for (int j = 0; j < EffectsCamera::kRingSteps; ++j) {
            for (int edge : {0, EffectsCamera::kRingBands}) {
                gfx::Im2DVertex v = g.ring[size_t(j * (EffectsCamera::kRingBands + 1) + edge)];
                v.colour = (edge ? c.outerAlpha : c.innerAlpha) << 24 | 0xFFFFFFu;
                strip.push_back(v);
            }
        }
        ASSERT_TRUE(primary->BeginUpdate());
        {
            RenderStateSaver saver;
            saver.Set(gfx::kStateTextureRaster, gfx::RasterHandle(scene.GetRaster()));
            saver.Set(gfx::kStateSrcBlend, gfx::kBlendSrcAlpha);
            saver.Set(gfx::kStateDestBlend, gfx::kBlendInvSrcAlpha);
            saver.Set(gfx::kStateShadeMode, gfx::kShadeGouraud);
            saver.Set(gfx::kStateTextureFilter, gfx::kFilterLinear);
            saver.Set(gfx::kStateVertexAlpha, 1);
            saver.Set(gfx::kStateTextureAddress, gfx::kAddressClamp);
            saver.Set(gfx::kStateZTest, 0);
            saver.Set(gfx::kStateZWrite, 0);
            const bool halfPixel = gfx::Im2DGetHalfPixelOffset();
            gfx::Im2DSetHalfPixelOffset(false);
            for (int pass = 0; pass < 2; ++pass) {
                gfx::Im2DRenderPrimitive(gfx::kPrimTriStrip, strip.data(), int(strip.size()));
            }
            gfx::Im2DRenderPrimitive(gfx::kPrimTriFan, g.centre.data(), int(g.centre.size()));
            gfx::Im2DSetHalfPixelOffset(halfPixel);
        }
        primary->EndUpdate();
        const testsupport::Picture twice = Read();
        int largest = 0;
        for (size_t i = 0; i < once.rgba.size(); ++i) {
            if (i % 4 != 3) {
                largest = std::max(largest, std::abs(int(once.rgba[i]) - int(twice.rgba[i])));
            }
        }
        EXPECT_LE(largest, c.tolerance);
    }
}

} // namespace
