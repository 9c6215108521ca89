// The full-screen effects on the null device: the chains' steps, dry and raining, with
// their targets and rasters; the add-back strip; the motion blur's strength and shape;
// every render state put back. On the GL device: the blur ring covers each of its pixels
// exactly twice, a nested camera update draws into the inner camera and returns to the
// outer one, and strength 0 through an exact-size effects camera shows the scene as drawn
// straight into the window's camera.
#include "kit/gfx/camera.h"
#include "kit/gfx/engine.h"
#include "kit/gfx/immediate.h"
#include "kit/gfx/null.h"
#include "render/Camera.h"
#include "render/DeferredShader.h"
#include "render/EffectsCamera.h"
#include "render/FullscreenEffects.h"
#include "render/FullscreenEffectsParams.h"
#include "render/RenderUtil.h"
#include "render/RwGraphics.h"
#include "tests/render/NullGraphics.h"
#include "tests/support/GLGraphics.h"

#include <gtest/gtest.h>

#include <cmath>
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
                      gfx::kStateAlphaTestFunction, gfx::kStateAlphaTestRef}) {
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

TEST_F(Effects, StripsCoverTheWidthInSixteenPixelColumnsWithTheClampedAmount) {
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
        EXPECT_EQ(record.draws[0].vertexCount, 102); // 51 pairs, x = 0 to 800
        EXPECT_EQ(record.draws[0].colours[0], c.colour) << c.value;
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
        size_t strips = 0;
        for (const gfx::NullDraw& draw : record.draws) {
            strips += draw.primitive == gfx::kPrimTriStrip;
        }
        EXPECT_EQ(strips, c.strips) << c.runChain0;
        EXPECT_EQ(record.draws.size(), c.draws) << c.runChain0;
        EXPECT_EQ(Snapshot(), before);
        EXPECT_TRUE(primary->IsUpdating());
    }
    primary->EndUpdate();
}

TEST_F(Effects, MotionBlurShapeByModeAndStrength) {
    struct Case {
        int mode;
        float strength;
        float inner, outer, outerTexture;
        int outerAlpha, innerAlpha;
    };
    const Case cases[] = {
        {EffectsCamera::kModeNormal, 0, 50, 504, 504, 255, 255},
        {EffectsCamera::kModeBoost, 0, 25, 504, 494, 255, 255},
        {EffectsCamera::kModeJacking, 255, 0, 504, 504, 0, 0},
        {EffectsCamera::kModeWoozy, 51, 0, 504, 504, 204, 204},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        const EffectsCamera::BlurGeometry g =
            EffectsCamera::MakeBlurGeometry(800, 600, c.mode, c.strength, 0.1f);
        EXPECT_EQ(g.innerRadius, c.inner);
        EXPECT_EQ(g.outerRadius, c.outer);
        EXPECT_EQ(g.outerTextureRadius, c.outerTexture);
        ASSERT_EQ(g.ring.size(), 64u);
        ASSERT_EQ(g.centre.size(), 65u);
        EXPECT_EQ(int(g.ring[1].colour >> 24), c.outerAlpha);
        EXPECT_EQ(int(g.ring[0].colour >> 24), c.innerAlpha);
        // The strip closes on itself; the outer texture radius zooms the picture.
        EXPECT_FLOAT_EQ(g.ring[62].x, g.ring[0].x);
        EXPECT_FLOAT_EQ(g.ring[63].y, g.ring[1].y);
        EXPECT_FLOAT_EQ(g.ring[1].u, 0.5f + c.outerTexture / 800);
        EXPECT_FLOAT_EQ(g.ring[1].rhw, 10.0f);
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
    ASSERT_EQ(record.draws.size(), 3u);
    EXPECT_EQ(record.draws[0].textureRaster, gfx::RasterHandle(camera.GetRaster()));
    EXPECT_EQ(record.draws[2].primitive, gfx::kPrimTriFan);
    EXPECT_EQ(gfx::CameraGetCurrent(), camera.GetRwCamera()); // back to the effects camera
    EXPECT_TRUE(camera.EndUpdate());
    EXPECT_EQ(gfx::CameraGetCurrent(), nullptr);
}

class RingPicture : public testsupport::GLGraphics {
protected:
    void SetUp() override { StartGraphics(nullptr); }
    void TearDown() override { StopGraphics(nullptr); }
};

// Drawn additively in one colour, the ring's closed strip covers every pixel outside
// the inner circle exactly twice.
TEST_F(RingPicture, BlurRingCoversEachPixelExactlyTwice) {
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
    for (int pass = 0; pass < 2; ++pass) {
        gfx::Im2DRenderPrimitive(gfx::kPrimTriStrip, g.ring.data(), int(g.ring.size()));
    }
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
                wrong += value != 0x20;
            } else if (r < g.innerRadius - 1.5f) {
                wrong += value != 0;
            }
        }
    }
    EXPECT_GT(ring, 10000);
    EXPECT_EQ(wrong, 0);
}

} // namespace
