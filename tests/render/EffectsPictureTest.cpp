// Pictures of the atmosphere and the full-screen effects at 160 x 120 on the GL device:
// the glow chains over a test pattern, dry and raining; a two-frame motion blur; the sky
// behind fogged boxes; rain with fixed seeds; a flash. And strength 0 through an
// exact-size effects camera shows the scene as drawn straight into the window's camera.
#include "core/FileSystem.h"
#include "core/MathUtil.h"
#include "core/TalvernFileSystem.h"
#include "core/TimeInfo.h"
#include "kit/gfx/clump.h"
#include "kit/gfx/engine.h"
#include "kit/gfx/immediate.h"
#include "render/Camera.h"
#include "render/EffectsCamera.h"
#include "render/Fog.h"
#include "render/FullscreenEffects.h"
#include "render/FullscreenEffectsParams.h"
#include "render/Immediate3DCache.h"
#include "render/Rain.h"
#include "render/RenderUtil.h"
#include "render/RwGraphics.h"
#include "render/ScreenFlash.h"
#include "render/Skydome.h"
#include "render/TextureManager.h"
#include "tests/support/GLGraphics.h"
#include "tests/support/TestSupport.h"
#include "tools/content/Meshes.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

namespace {

namespace gfx = kit::gfx;

std::string File(const std::vector<uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }

// A test pattern written with its alphas (blending one, zero): a vertical colour ramp,
// glowing bars of alpha 4 (the glow's sources), a "road" band whose alpha rises to the
// right (the road glow's weight) and an opaque block.
void DrawPattern(float shift) {
    gfx::RenderStateSet(gfx::kStateSrcBlend, gfx::kBlendOne);
    gfx::RenderStateSet(gfx::kStateDestBlend, gfx::kBlendZero);
    RenderUtil::setRenderStates2D = true;
    for (int i = 0; i < 8; ++i) {
        const float rect[4] = {shift + float(i) * 20.0f, 0.0f, 20.0f, 60.0f};
        RenderUtil::DrawRect(rect, Color::FromRGBA(0.1f * float(i), 0.3f, 0.8f - 0.1f * float(i), 1.0f));
    }
    for (int i = 0; i < 3; ++i) {
        const float bar[4] = {shift + 20.0f + float(i) * 50.0f, 10.0f, 8.0f, 40.0f};
        RenderUtil::DrawRect(bar, Color::FromRGBA(1.0f, 0.9f, 0.4f, 4.0f / 255.0f));
    }
    for (int i = 0; i < 16; ++i) {
        const float road[4] = {float(i) * 10.0f, 60.0f, 10.0f, 40.0f};
        RenderUtil::DrawRect(road, Color::FromRGBA(0.35f, 0.35f, 0.38f, float(i * 16) / 255.0f));
    }
    const float block[4] = {shift + 60.0f, 100.0f, 40.0f, 20.0f};
    RenderUtil::DrawRect(block, Color::FromRGBA(0.8f, 0.1f, 0.1f, 1.0f));
    gfx::RenderStateSet(gfx::kStateSrcBlend, gfx::kBlendSrcAlpha);
    gfx::RenderStateSet(gfx::kStateDestBlend, gfx::kBlendInvSrcAlpha);
}

class EffectsPictures : public testsupport::GLGraphics {
protected:
    void SetUp() override {
        StartGraphics(nullptr);
        if (HasFatalFailure()) {
            return;
        }
        *FullscreenEffectsParams::Instance() = FullscreenEffectsParams();
        Immediate3DCache::Instance()->Init();
        scene = std::make_unique<EffectsCamera>(primary);
        ASSERT_TRUE(scene->Create(kWidth, kHeight, true, true, 32, 0));
    }
    void TearDown() override {
        scene.reset();
        Immediate3DCache::Instance()->Exit();
        TextureManager::Instance()->Clear();
        StopGraphics(nullptr);
    }
    // The pattern in the effects camera, as the scene would leave it.
    void DrawScene(float shift) {
        RwGraphics::Instance()->SetCamera(scene.get(), false);
        ASSERT_TRUE(scene->BeginUpdate());
        scene->Clear(Color::FromRGBA(0, 0, 0, 1), gfx::kClearImage | gfx::kClearZ);
        DrawPattern(shift);
    }
    std::unique_ptr<EffectsCamera> scene;
};

TEST_F(EffectsPictures, GlowChainsOverATestPatternDryAndRaining) {
    for (bool raining : {false, true}) {
        FullscreenEffects effects;
        effects.Init(scene.get());
        effects.BuildChains(raining);
        DrawScene(0.0f);
        effects.Render(true);
        scene->EndUpdate();
        EXPECT_TRUE(testsupport::MatchesStoredPicture(raining ? "effects_glow_raining" : "effects_glow_dry",
                                                      testsupport::ReadPicture(scene->GetRaster())));
        effects.Release();
    }
    RwGraphics::Instance()->SetCamera(primary, false);
}

// Two frames through the blur at strength 127: the second pattern, shifted, over the
// first where the ring lets it through. The blur reads the scene's alphas (the glow
// masks) as 1, so with or without the scene made opaque first the picture is the same.
TEST_F(EffectsPictures, TwoFrameBlurAtStrength127) {
    for (bool madeOpaque : {true, false}) {
        RwGraphics::Instance()->SetCamera(primary, false);
        ASSERT_TRUE(primary->BeginUpdate());
        primary->Clear(Color::FromRGBA(0, 0, 0, 1), gfx::kClearImage | gfx::kClearZ);
        primary->EndUpdate();
        for (float shift : {0.0f, 12.0f}) {
            DrawScene(shift);
            if (madeOpaque) {
                scene->MakeOpaque();
            }
            scene->RenderMotionBlur(EffectsCamera::kModeNormal, 127);
            scene->EndUpdate();
        }
        RwGraphics::Instance()->SetCamera(primary, false);
        EXPECT_TRUE(testsupport::MatchesStoredPicture("effects_blur_two_frames", Read()))
            << (madeOpaque ? "made opaque first" : "with the glow masks in the alphas");
    }
}

// Strength 0 through an exact-size effects camera (and the step that makes its alphas 1)
// shows what drawing straight into the window's camera shows.
TEST_F(EffectsPictures, StrengthZeroThroughTheExactSizeCameraMatchesTheDirectFrame) {
    RwGraphics::Instance()->SetCamera(primary, false);
    ASSERT_TRUE(primary->BeginUpdate());
    primary->Clear(Color::FromRGBA(0, 0, 0, 1), gfx::kClearImage | gfx::kClearZ);
    DrawPattern(0.0f);
    primary->EndUpdate();
    const testsupport::Picture direct = Read();
    DrawScene(0.0f);
    gfx::RenderStateSet(gfx::kStateSrcBlend, gfx::kBlendOne);
    gfx::RenderStateSet(gfx::kStateDestBlend, gfx::kBlendOne);
    const float all[4] = {0, 0, float(kWidth), float(kHeight)};
    RenderUtil::DrawRect(all, Color::FromRGBA(0, 0, 0, 1));
    gfx::RenderStateSet(gfx::kStateSrcBlend, gfx::kBlendSrcAlpha);
    gfx::RenderStateSet(gfx::kStateDestBlend, gfx::kBlendInvSrcAlpha);
    scene->RenderMotionBlur(EffectsCamera::kModeNormal, 0);
    scene->EndUpdate();
    RwGraphics::Instance()->SetCamera(primary, false);
    const testsupport::Picture through = Read();
    int off = 0;
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            for (int c = 0; c < 3; ++c) {
                off += std::abs(int(direct.rgba[(size_t(y) * kWidth + x) * 4 + c]) -
                                int(through.rgba[(size_t(y) * kWidth + x) * 4 + c])) > 3;
            }
        }
    }
    EXPECT_EQ(off, 0);
}

TEST_F(EffectsPictures, FlashTintsTheWholeScreen) {
    TimeInfo::Instance()->Reset();
    ScreenFlash* flash = ScreenFlash::Instance();
    flash->Reset();
    flash->Flash(0, Color::FromRGBA(1.0f, 0.2f, 0.1f, 0.6f), 1.0f, 0, 0, 0);
    RwGraphics::Instance()->SetCamera(primary, false);
    ASSERT_TRUE(primary->BeginUpdate());
    primary->Clear(Color::FromRGBA(0, 0, 0, 1), gfx::kClearImage | gfx::kClearZ);
    DrawPattern(0.0f);
    flash->Render(0, primary);
    primary->EndUpdate();
    flash->Reset();
    EXPECT_TRUE(testsupport::MatchesStoredPicture("effects_flash", Read()));
}

// A level folder of our own: the sky model and texture, and the rain's textures.
class AtmospherePictures : public EffectsPictures {
protected:
    void SetUp() override {
        EffectsPictures::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        std::vector<uint8_t> model;
        gfx::Clump* dome = content::MakeSkydomeClump(300.0f, "sky");
        ASSERT_TRUE(gfx::ClumpWrite(dome, model));
        gfx::ClumpDestroy(dome);
        testsupport::WriteFile("level/objects/skydome.dff", File(model));
        testsupport::WriteFile("level/pc/sky.tga",
                               File(content::EncodeTga(4, 64, 24, content::SkyTexels(4, 64))));
        std::vector<uint8_t> drops(32 * 32 * 4), sheet(32 * 32 * 4);
        for (size_t i = 0; i < drops.size(); i += 4) {
            const int x = int(i / 4 % 32), y = int(i / 4 / 32);
            drops[i] = drops[i + 1] = drops[i + 2] = 220;
            drops[i + 3] = uint8_t((x % 16 - 8) * (x % 16 - 8) + (y % 16 - 8) * (y % 16 - 8) < 30 ? 200 : 0);
            sheet[i] = sheet[i + 1] = sheet[i + 2] = 230;
            sheet[i + 3] = uint8_t(x % 7 == 0 ? 160 : 0);
        }
        testsupport::WriteFile("data/pc/HUD/Textures/rain1.tga", File(content::EncodeTga(32, 32, 32, drops)));
        testsupport::WriteFile("data/pc/HUD/Textures/rain2.tga", File(content::EncodeTga(32, 32, 32, sheet)));
        FileSystem* files = FileSystem::Instance();
        files->SetPath("<LP>", "level\\");
        files->SetPath("<TP>", "pc\\\\");
        files->SetPath("<PP>", "data\\pc\\");
        RwInstallFileSystem();
        RwGraphics::Instance()->SetCamera(primary, false);
        primary->SetClipPlanes(0.1f, 450.0f); // past the sky, as the level's 500
    }
    void TearDown() override {
        FileSystem* files = FileSystem::Instance();
        for (const char* alias : {"<LP>", "<TP>", "<PP>"}) {
            files->RemovePath(alias);
        }
        RwUninstallFileSystem();
        EffectsPictures::TearDown();
    }
};

TEST_F(AtmospherePictures, SkyBehindFoggedBoxes) {
    Skydome sky;
    Fog fog;
    fog.enable = true;
    fog.color = Color::FromBytes(184, 199, 217, 255);
    fog.distance = 10.0f; // full at the far clip
    LookAt({0, 3, 0}, {0, 3.5f, 10});
    std::vector<gfx::Clump*> boxes;
    for (int i = 0; i < 4; ++i) {
        // 15, 90, 180 and 290 m away: ever more of the fog's colour.
        const float distance[4] = {15.0f, 90.0f, 180.0f, 290.0f};
        gfx::Clump* box =
            content::MakeCylinderClump(0.12f * distance[i], 0.3f * distance[i], 12, {120, 60, 40, 255});
        box->frame->modelling.pos = {(float(i) - 1.5f) * 0.25f * distance[i], 0.0f, distance[i]};
        gfx::FrameUpdateObjects(box->frame);
        boxes.push_back(box);
    }
    // The sky at the far plane: drawn first or after the boxes, the same picture.
    for (bool skyFirst : {true, false}) {
        ASSERT_TRUE(primary->BeginUpdate());
        primary->Clear(Color::FromRGBA(0, 0, 0, 1), gfx::kClearImage | gfx::kClearZ);
        if (skyFirst) {
            sky.Render();
        }
        fog.Render();
        for (gfx::Clump* box : boxes) {
            gfx::ClumpRender(box);
        }
        if (!skyFirst) {
            sky.Render();
        }
        gfx::RenderStateSet(gfx::kStateFog, 0);
        primary->EndUpdate();
        EXPECT_TRUE(testsupport::MatchesStoredPicture("atmosphere_sky_and_fog", Read()))
            << (skyFirst ? "the sky first" : "the sky after the boxes");
    }
    for (gfx::Clump* box : boxes) {
        gfx::ClumpDestroy(box);
    }
}

TEST_F(AtmospherePictures, RainWithFixedSeeds) {
    SeedRandom(7);
    TimeInfo::Instance()->Reset();
    Rain rain;
    rain.position = Vector3(0, 2, 0);
    rain.Init();
    LookAt({0, 2, 0}, {0, 2, 10});
    for (int frame = 0; frame < 3; ++frame) {
        TimeInfo::Instance()->Update(1.0f / 30.0f);
        rain.Update(1.0f / 30.0f);
    }
    ASSERT_TRUE(primary->BeginUpdate());
    primary->Clear(Color::FromRGBA(0.15f, 0.17f, 0.2f, 1), gfx::kClearImage | gfx::kClearZ);
    rain.Render();
    primary->EndUpdate();
    TimeInfo::Instance()->Reset();
    EXPECT_TRUE(testsupport::MatchesStoredPicture("atmosphere_rain", Read()));
}

} // namespace
