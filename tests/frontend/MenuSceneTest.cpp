// The menu manager's 3-D scene on the kit's null device, with the built showroom and
// bikes: the item viewports and what they give back on every way out, the showroom's
// bike and its reflection (a locked bike left out), what a drawing leaves behind when
// the menu camera cannot begin and when it can, the picture landing on the target
// model, and the scene made and released twice.
#include "frontend/MenuScene.h"
#include "core/FileSystem.h"
#include "core/TalvernFileSystem.h"
#include "frontend/BrisanMenu.h"
#include "frontend/FrontendClasses.h"
#include "frontend/menu/MenuClump.h"
#include "game/GameParameters.h"
#include "game/SaveData.h"
#include "kit/gfx/camera.h"
#include "kit/gfx/clump.h"
#include "kit/gfx/engine.h"
#include "kit/gfx/geometry.h"
#include "kit/gfx/raster.h"
#include "kit/gfx/texture.h"
#include "render/Camera.h"
#include "render/TextureManager.h"
#include "tests/render/NullGraphics.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

namespace {

namespace gfx = kit::gfx;

constexpr int kWidth = 800, kHeight = 600;
constexpr int kFirstPlayer = GameParameters::kFirstPlayerSlot;
constexpr int kLockedBike = 1; // a new profile rides only the first bike

// What a draw of bike 0 (the first of its model: no texture swaps of its own) saw.
struct BikeDraw {
    Vector3 scale;
    int32_t cullMode = 0;
};
std::vector<BikeDraw> bikeDraws;

int32_t State(int state) {
    int32_t value = 0;
    gfx::RenderStateGet(state, value);
    return value;
}

void RecordBikeDraw(Clump* clump) { bikeDraws.push_back({clump->GetScale(), State(gfx::kStateCullMode)}); }

// The null device at 800 x 600 with the run folder's showroom, bikes and menu models,
// the menu manager's scene made, the primary camera current and drawing.
class MenuSceneTest : public NullGraphics {
protected:
    void SetUp() override {
        for (const char* folder : {"data/pc/bikes", "data/pc/Menu/Objects", "data/common/Menu/Objects",
                                   "data/common/Menu/Screens/Clumps", "data/pc/Menu/Screens/Textures"}) {
            std::filesystem::create_directories(folder);
            std::filesystem::copy(testsupport::RunFolder() + "/" + folder, folder,
                                  std::filesystem::copy_options::recursive |
                                      std::filesystem::copy_options::overwrite_existing);
        }
        testsupport::WriteFile("data/common/Menu/Screens/showroom.xml",
                               R"(<Screen><CustomElement name="3dbike" position="400,165" size="330,230"/>
                                  <Clump name="biketarget" clump="showroom_screen.dff"/></Screen>)");
        FileSystem* files = FileSystem::Instance();
        files->SetPath("<PP>", "data\\pc\\");
        files->SetPath("<CP>", "data\\common\\");
        files->SetPath("<TP>", "pc\\");
        RwInstallFileSystem();
        StartGraphics(kWidth, kHeight);
        TextureManager::Instance()->Init();
        RegisterFrontendClasses();
        MenuClump::StaticInit(false);
        *GameParameters::Instance() = GameParameters();
        GameParameters::Instance()->GetSaveData(true)->Reset();
        primary = RwGraphics::Instance()->GetPrimaryCamera();
        RwGraphics::Instance()->SetCamera(primary, false);
        menu->Init(false);
        ASSERT_NE(menu->GetScene(), nullptr);
        ASSERT_NE(menu->GetScene()->camera, nullptr);
        ASSERT_TRUE(primary->BeginUpdate());
        bikeDraws.clear();
    }
    void TearDown() override {
        primary->EndUpdate();
        menu->Shutdown();
        MenuClump::StaticShutdown();
        TextureManager::Instance()->Clear();
        FileSystem* files = FileSystem::Instance();
        for (const char* alias : {"<PP>", "<CP>", "<TP>"}) {
            files->RemovePath(alias);
        }
        RwUninstallFileSystem();
        NullGraphics::TearDown();
    }
    MenuScene& Scene() { return *menu->GetScene(); }
    void ChooseBike(int bike) {
        GameParameters::Instance()->player_category[kFirstPlayer] = bike / 5;
        GameParameters::Instance()->player_subcatbike[kFirstPlayer] = bike % 5;
    }
    // Whether the primary camera is current and drawing, as the screen needs it.
    ::testing::AssertionResult MainCameraDrawing() const {
        if (RwGraphics::Instance()->GetCamera() != primary) {
            return ::testing::AssertionFailure() << "another camera is current";
        }
        if (!primary->IsUpdating() || gfx::CameraGetCurrent() != primary->GetRwCamera()) {
            return ::testing::AssertionFailure() << "the main camera is not drawing";
        }
        return ::testing::AssertionSuccess();
    }

    BrisanMenu* menu = BrisanMenu::Instance();
    Camera* primary = nullptr;
};

TEST_F(MenuSceneTest, AnItemViewportCoversTheItemInsideTheScreenOrThereIsNone) {
    struct Case {
        const char* what;
        MenuRect rect;
        float viewWidth, viewHeight;
        bool made;
        float x, width; // the viewport's, pixels
    } cases[] = {
        {"inside", {200, 150, 400, 300}, 0.2f, 0.17f, true, 200, 400},
        {"negative x: cut at the left edge", {-100, 150, 400, 300}, 0.2f, 0.17f, true, 0, 300},
        {"past the right edge: cut there", {600, 150, 400, 300}, 0.2f, 0.17f, true, 600, 200},
        {"0.015 of the screen wide", {200, 150, 12, 300}, 0.2f, 0.17f, false, 0, 0},
        {"wholly left of the screen", {-500, 150, 400, 300}, 0.2f, 0.17f, false, 0, 0},
        {"view window width 0", {200, 150, 400, 300}, 0.0f, 0.17f, false, 0, 0},
        {"view window height 0", {200, 150, 400, 300}, 0.2f, 0.0f, false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::unique_ptr<SubCamera> viewport = BrisanMenu::BeginItemViewport(
            c.rect, c.viewWidth, c.viewHeight, Vector3(0, 1.5f, -1.8f), Quaternion());
        if (!c.made) {
            EXPECT_EQ(viewport, nullptr);
            EXPECT_TRUE(MainCameraDrawing());
            continue;
        }
        ASSERT_NE(viewport, nullptr);
        EXPECT_EQ(RwGraphics::Instance()->GetCamera(), viewport.get());
        EXPECT_TRUE(viewport->IsUpdating());
        EXPECT_FALSE(primary->IsUpdating());
        EXPECT_FLOAT_EQ(viewport->GetRaster()->offsetX, c.x);
        EXPECT_FLOAT_EQ(viewport->GetWidth(), c.width);
        const gfx::V2 window = viewport->GetRwCamera()->viewWindow;
        EXPECT_FLOAT_EQ(window.x, c.viewWidth);
        EXPECT_FLOAT_EQ(window.y, c.viewHeight * (c.rect.height / kHeight) / (c.width / kWidth));
        EXPECT_FLOAT_EQ(gfx::FrameGetLTM(viewport->GetFrame()).pos.z, -1.8f);
        BrisanMenu::EndItemViewport(std::move(viewport));
        EXPECT_TRUE(MainCameraDrawing());
    }
}

TEST_F(MenuSceneTest, TheShowroomDrawsAnUnlockedBikeAndItsReflectionAndLeavesEveryScaleAtOne) {
    Clump& bike = *Scene().bikes[0];
    bike.SetPreRenderCallback(RecordBikeDraw);
    ChooseBike(0);
    const int32_t cullBefore = State(gfx::kStateCullMode);
    menu->DrawBikeShowroom(kFirstPlayer);
    ASSERT_EQ(bikeDraws.size(), 2u);
    EXPECT_EQ(bikeDraws[0].scale.y, 1.0f);
    EXPECT_EQ(bikeDraws[1].scale.y, -1.0f);
    EXPECT_EQ(bikeDraws[1].cullMode, gfx::kCullFront);
    EXPECT_EQ(State(gfx::kStateCullMode), cullBefore);
    for (Clump* clump : {&bike, Scene().walls.get(), Scene().dressing.get()}) {
        EXPECT_EQ(clump->GetScale().y, 1.0f);
        EXPECT_GT(clump->GetMatrix()->up.y, 0.0f) << "its frame still mirrored";
    }
    EXPECT_GT(bike.GetPosition()->y, 0.0f);

    // A locked bike's place stands empty; the alley is drawn all the same.
    bikeDraws.clear();
    Scene().bikes[kLockedBike]->SetPreRenderCallback(RecordBikeDraw);
    ASSERT_FALSE(GameParameters::Instance()->GetSaveData(true)->IsBikeUnlocked(kLockedBike));
    ChooseBike(kLockedBike);
    gfx::NullDeviceRecord().draws.clear();
    menu->DrawBikeShowroom(kFirstPlayer);
    EXPECT_TRUE(bikeDraws.empty());
    EXPECT_FALSE(gfx::NullDeviceRecord().draws.empty());
}

TEST_F(MenuSceneTest, AShowroomDrawingGivesBackTheCameraLightsAndStatesWhetherTheMenuCameraBeginsOrNot) {
    ChooseBike(0);
    const float ambientBefore = Scene().ambient.GetIntensity();
    const int states[] = {gfx::kStateSrcBlend, gfx::kStateDestBlend, gfx::kStateZTest, gfx::kStateZWrite,
                          gfx::kStateCullMode};
    std::vector<int32_t> before;
    for (int state : states) {
        before.push_back(State(state));
    }
    for (const bool begins : {false, true}) {
        SCOPED_TRACE(begins ? "the camera begins" : "the camera cannot begin");
        gfx::Camera* camera = Scene().camera->GetRwCamera();
        gfx::Raster* raster = camera->frameBuffer;
        if (!begins) {
            camera->frameBuffer = nullptr; // a camera without a raster cannot begin
        }
        gfx::NullDeviceRecord().draws.clear();
        menu->DrawBikeShowroom(kFirstPlayer);
        camera->frameBuffer = raster;
        EXPECT_EQ(gfx::NullDeviceRecord().draws.empty(), !begins);
        EXPECT_TRUE(MainCameraDrawing());
        EXPECT_FALSE(Scene().camera->IsUpdating());
        EXPECT_TRUE(Scene().world.GetLights().empty());
        EXPECT_EQ(Scene().ambient.GetIntensity(), ambientBefore);
        for (size_t i = 0; i < std::size(states); ++i) {
            EXPECT_EQ(State(states[i]), before[i]) << "state " << states[i];
        }
    }
}

TEST_F(MenuSceneTest, TheShowroomsPictureLandsOnTheTargetsTexturedMaterialsWhileTheBikeItemShows) {
    ChooseBike(0);
    ASSERT_TRUE(menu->SetMenu("showroom"));
    menu->GetScreen()->StartTransition(Menu::kTransitionShown);
    auto* target = dynamic_cast<MenuClump*>(menu->GetScreen()->GetItem("biketarget"));
    ASSERT_TRUE(target && target->GetClump());
    std::vector<gfx::Atomic*> atomics;
    target->GetClump()->GetAtomics(atomics);
    ASSERT_EQ(atomics.size(), 1u);
    const std::vector<gfx::Material*>& materials = atomics[0]->geometry->materials;
    ASSERT_EQ(materials.size(), 2u); // the textured face and the plain rim
    ASSERT_NE(materials[0]->texture, nullptr);
    EXPECT_NE(materials[0]->texture, Scene().menuTexture);

    menu->Render();
    EXPECT_EQ(materials[0]->texture, Scene().menuTexture);
    EXPECT_EQ(materials[1]->texture, nullptr);
    EXPECT_EQ(Scene().menuTexture->raster, Scene().camera->GetRaster());
    EXPECT_TRUE(MainCameraDrawing());
}

TEST_F(MenuSceneTest, TheSceneIsMadeAgainByASecondInitAndGoneAfterEachShutdown) {
    menu->Init(false);
    ASSERT_NE(menu->GetScene(), nullptr);
    for (const std::unique_ptr<Clump>& bike : Scene().bikes) {
        EXPECT_TRUE(bike && !bike->IsDummy());
    }
    for (Clump* clump : Scene().ShowroomClumps()) {
        EXPECT_FALSE(clump->IsDummy()) << clump->GetGeometryPath();
    }
    EXPECT_EQ(Scene().ShowroomClumps().size(), 3u + MenuScene::kCaustics);
    menu->Shutdown();
    EXPECT_EQ(menu->GetScene(), nullptr);
    menu->Shutdown();
    menu->Init(true); // the race's manager has no scene
    EXPECT_EQ(menu->GetScene(), nullptr);
    menu->Init(false);
    EXPECT_NE(menu->GetScene(), nullptr);
}

} // namespace
