// The HUD's drawing on the null device: the panels it loads (a segment of two atomics
// is logged and its first one used), what a frame leaves behind (render states, the
// current camera and the world's lights as they were), the panels lit by the HUD's
// light alone, and the target indicator it loads, advances and frees.
#include "core/FileSystem.h"
#include "core/TalvernFileSystem.h"
#include "kit/gfx/clump.h"
#include "kit/gfx/engine.h"
#include "kit/gfx/image.h"
#include "kit/gfx/null.h"
#include "render/AnimatedClump.h"
#include "render/Camera.h"
#include "render/Font.h"
#include "render/Hud.h"
#include "render/Light.h"
#include "render/RwGraphics.h"
#include "render/TextDisplay.h"
#include "render/TextManager.h"
#include "render/TextureManager.h"
#include "render/World.h"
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
        bytes.clear();
        kit::gfx::Clump* arrow = content::MakeTargetArrowClump();
        ASSERT_TRUE(kit::gfx::ClumpWrite(arrow, bytes));
        kit::gfx::ClumpDestroy(arrow);
        testsupport::WriteFile("data/common/Hud/Objects/target_indicator_billboard.dff",
                               std::string(bytes.begin(), bytes.end()));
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

// Counts the updates a clump hands its animation control.
struct CountingControl : AnimationControl {
    void Update(float dt) override { seconds += dt, ++updates; }
    void SetAnimated(Animated*) override {}
    bool IsFinished() override { return false; }
    float seconds = 0.0f;
    int updates = 0;
};

// A level's world lit dim and red: the panels still show their own colours under the
// HUD's white light, and the world's lights are as they were after the frame.
TEST_F(HudDrawing, PanelsTakeTheHudsLightAndTheWorldsLightsComeBack) {
    World world;
    ASSERT_TRUE(RenderWare::CreateWorld(&world));
    RwGraphics::Instance()->SetWorld(&world);
    AmbientLight dim, off;
    DirectionalLight red;
    ASSERT_TRUE(dim.Create() && off.Create() && red.Create());
    dim.SetColor(Color::FromRGB(0.1f, 0.1f, 0.1f), 1.0f);
    red.SetColor(Color::FromRGB(1.0f, 0.0f, 0.0f), 1.0f);
    off.SetColor(Color::FromRGB(0.0f, 1.0f, 0.0f), 1.0f);
    for (Light* light : {static_cast<Light*>(&dim), static_cast<Light*>(&red), static_cast<Light*>(&off)}) {
        light->SetFlags(Light::kLightAtomics | Light::kLightWorld | Light::kDynamicLighting);
        world.AddLight(light, true);
    }
    off.SetEnabled(false);

    hud.Init(1);
    Light* hudLight = hud.GetLight();
    ASSERT_NE(hudLight, nullptr);
    EXPECT_FALSE(hudLight->IsEnabled());
    EXPECT_EQ(world.GetLights().size(), 4u);
    ASSERT_TRUE(camera->BeginUpdate());
    kit::gfx::NullDeviceRecord().draws.clear();
    hud.Render();
    camera->EndUpdate();
    int panelDraws = 0;
    for (const kit::gfx::NullDraw& draw : kit::gfx::NullDeviceRecord().draws) {
        if (!draw.threeD)
            continue;
        ++panelDraws;
        // Each material's own colour, neither dimmed nor reddened: the white box and
        // the red cylinder of the two-atomic panel.
        for (uint32_t colour : draw.colours) {
            const uint32_t rgb = colour & 0x00ffffffu;
            EXPECT_TRUE(rgb == 0x00ffffffu || rgb == 0x00c82828u) << std::hex << colour;
        }
    }
    EXPECT_GE(panelDraws, 1);
    EXPECT_TRUE(dim.IsEnabled());
    EXPECT_TRUE(red.IsEnabled());
    EXPECT_FALSE(off.IsEnabled());
    EXPECT_FALSE(hudLight->IsEnabled());
    EXPECT_EQ(kit::gfx::LightGetFlags(hudLight->GetRpLight()), 0);
    EXPECT_EQ(kit::gfx::LightGetWorld(red.GetRpLight()), world.GetRpWorld()); // attached again

    hud.Release();
    EXPECT_EQ(world.GetLights().size(), 3u);
    for (Light* light : {static_cast<Light*>(&dim), static_cast<Light*>(&red), static_cast<Light*>(&off)})
        world.RemoveLight(light);
    RwGraphics::Instance()->SetWorld(nullptr);
}

TEST_F(HudDrawing, TheTargetIndicatorIsLoadedAdvancedAndFreed) {
    EXPECT_EQ(hud.GetTargetIndicator(), nullptr);
    EXPECT_TRUE(hud.GetTargetIndicatorMaterials().empty());
    hud.Init(1);
    AnimatedClump* indicator = hud.GetTargetIndicator();
    ASSERT_NE(indicator, nullptr);
    EXPECT_EQ(hud.GetTargetIndicatorMaterials().size(), 3u); // the arrow's three bands
    auto* control = new CountingControl;
    indicator->SetAnimationControl(control); // the clump owns it
    hud.Update(0.25f);
    hud.Update(0.5f);
    EXPECT_EQ(control->updates, 2);
    EXPECT_FLOAT_EQ(control->seconds, 0.75f);
    hud.Release();
    EXPECT_EQ(hud.GetTargetIndicator(), nullptr);
    EXPECT_TRUE(hud.GetTargetIndicatorMaterials().empty());
}

} // namespace
