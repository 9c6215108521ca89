// The HUD's drawing on the null device: the panels it loads (a segment of two atomics
// is logged and its first one used) and what a frame leaves behind (render states and
// the current camera as they were).
#include "core/FileSystem.h"
#include "core/TalvernFileSystem.h"
#include "kit/gfx/clump.h"
#include "kit/gfx/engine.h"
#include "kit/gfx/image.h"
#include "kit/gfx/null.h"
#include "render/Camera.h"
#include "render/Font.h"
#include "render/Hud.h"
#include "render/RwGraphics.h"
#include "render/TextDisplay.h"
#include "render/TextManager.h"
#include "render/TextureManager.h"
#include "tests/render/NullGraphics.h"
#include "tests/support/TestSupport.h"
#include "tools/content/Meshes.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class HudDrawing : public NullGraphics {
protected:
    void SetUp() override {
        StartGraphics(400, 300);
        FileSystem* files = FileSystem::Instance();
        files->SetPath("<CP>", "data\\common");
        files->SetPath("<PP>", "data\\pc");
        RwInstallFileSystem();
        TextureManager::Instance()->Init();
        // Bottom.dff holds two atomics; the other panels are missing.
        std::vector<uint8_t> bytes;
        kit::gfx::Clump* two = content::MakeTwoAtomicClump();
        ASSERT_TRUE(kit::gfx::ClumpWrite(two, bytes));
        kit::gfx::ClumpDestroy(two);
        testsupport::WriteFile("data/common/Hud/Objects/Bottom.dff", std::string(bytes.begin(), bytes.end()));
        kit::gfx::Image* image = kit::gfx::ImageCreate(16, 6, 32);
        kit::gfx::ImageAllocatePixels(image);
        for (int x = 0; x < 4; ++x)
            for (int y = 0; y < 5; ++y)
                image->pixels[size_t(y) * image->stride + size_t(x) * 4 + 3] = 255;
        ASSERT_TRUE(font.CreateFromImage(*image, "digits.tga", "0"));
        kit::gfx::ImageDestroy(image);
        TextDisplay::Instance()->Init();
        TextDisplay::Instance()->AddFont(&font, "hud");
        TextDisplay::Instance()->SetViewport(0, 0, 400, 300);
        camera = RwGraphics::Instance()->GetPrimaryCamera();
        RwGraphics::Instance()->SetCamera(camera, false);
    }
    void TearDown() override {
        hud.Release();
        TextDisplay::Instance()->Exit();
        TextureManager::Instance()->Clear();
        RwUninstallFileSystem();
        FileSystem::Instance()->ClearPaths();
        NullGraphics::TearDown();
    }
    Font font;
    Hud hud;
    Camera* camera = nullptr;
};

TEST_F(HudDrawing, ASegmentOfTwoAtomicsIsLoggedAndAFrameRestoresStatesAndCamera) {
    hud.Init(1);
    const std::string log = testsupport::ReadLog();
    EXPECT_NE(log.find("Hud: more than 1 atomic in a segment!"), std::string::npos);
    EXPECT_NE(log.find("Hud: no panel <CP>\\Hud\\Objects\\TopRight.dff"), std::string::npos);
    ASSERT_EQ(hud.materialColours[static_cast<int>(HudSegment::kBottom)].size(), 1u); // the first atomic's
    EXPECT_NEAR(hud.materialColours[static_cast<int>(HudSegment::kBottom)][0].a, 80.0f / 255.0f, 1e-4f);

    ASSERT_TRUE(camera->BeginUpdate());
    kit::gfx::RenderStateSet(kit::gfx::kStateZTest, 1);
    kit::gfx::RenderStateSet(kit::gfx::kStateZWrite, 1);
    kit::gfx::RenderStateSet(kit::gfx::kStateFog, 1);
    kit::gfx::RenderStateSet(kit::gfx::kStateSrcBlend, kit::gfx::kBlendOne);
    kit::gfx::NullDeviceRecord().draws.clear();
    hud.SetSpeed(0, 87.0f);
    hud.Render();
    int panelDraws = 0;
    for (const kit::gfx::NullDraw& draw : kit::gfx::NullDeviceRecord().draws)
        panelDraws += draw.threeD ? 1 : 0;
    EXPECT_GE(panelDraws, 1); // the bottom panel, through the HUD's camera
    for (auto [state, value] : {std::pair{kit::gfx::kStateZTest, 1},
                                {kit::gfx::kStateZWrite, 1},
                                {kit::gfx::kStateFog, 1},
                                {kit::gfx::kStateSrcBlend, int(kit::gfx::kBlendOne)}}) {
        int32_t now = -1;
        kit::gfx::RenderStateGet(state, now);
        EXPECT_EQ(now, value) << state;
    }
    EXPECT_TRUE(camera->IsUpdating()); // the main camera draws on after the HUD
    EXPECT_EQ(RwGraphics::Instance()->GetCamera(), camera);
    EXPECT_FLOAT_EQ(TextDisplay::Instance()->globalScaleX, 1.0f);
    camera->EndUpdate();
}

// The active gear is laid out afresh each frame; the gear it was still draws its own
// text once another is active.
TEST_F(HudDrawing, EveryGearDrawsAfterTheActiveOneChanges) {
    hud.Init(1);
    auto fontDraws = [&] {
        kit::gfx::NullDeviceRecord().draws.clear();
        EXPECT_TRUE(camera->BeginUpdate());
        hud.Render();
        camera->EndUpdate();
        int count = 0;
        for (const kit::gfx::NullDraw& draw : kit::gfx::NullDeviceRecord().draws)
            count += draw.textureRaster == kit::gfx::RasterHandle(font.GetRaster()) ? 1 : 0;
        return count;
    };
    hud.SetGear(0, 1);
    const int first = fontDraws();
    hud.SetGear(0, 2);
    EXPECT_EQ(fontDraws(), first);
    EXPECT_EQ(fontDraws(), first);
}

} // namespace
