// The menu manager's 3-D scene on the kit's null device, with the built showroom, bikes
// and map: the item viewports and what they give back on every way out, the showroom's
// bike and its reflection (a locked bike left out), the standing rider and its clip, what the showroom and
// the map leave behind when the menu camera cannot begin and when it can, the picture landing on the target
// models, the map placed at once and scrolling to the next location, and the scene made and released twice.
#include "frontend/MenuScene.h"
#include "core/FileSystem.h"
#include "core/MessageNames.h"
#include "core/TalvernFileSystem.h"
#include "frontend/BrisanMenu.h"
#include "frontend/FrontendClasses.h"
#include "frontend/MenuDisplayInfo.h"
#include "frontend/MenuMap.h"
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

#include <cmath>
#include <filesystem>
#include <vector>

namespace {

namespace gfx = kit::gfx;

constexpr int kWidth = 800, kHeight = 600;
// The slot whose bike and character the tests choose, and whose bike DrawBikeShowroom is asked to
// draw.
constexpr int kFirstPlayer = GameParameters::kFirstPlayerSlot;
constexpr int kLockedBike = 1; // a new profile rides only the first bike

// What a draw of bike 0 (the first of its model: no texture swaps of its own) saw.
struct BikeDraw {
    // Taken at the moment of the draw, because the showroom puts the scale and the cull mode back
    // before it returns.
    Vector3 scale;
    int32_t cullMode = 0;
};
// Filled by RecordBikeDraw, a plain function with no fixture at hand, so it lives at file scope.
// It outlives each test and is emptied in SetUp.
std::vector<BikeDraw> bikeDraws;

int32_t State(int state) {
    int32_t value = 0;
    gfx::RenderStateGet(state, value);
    return value;
}

// Installed with SetPreRenderCallback on the clump under test. It adds one entry per draw, so the
// size of bikeDraws counts the draws and the order of the entries is the drawing order.
void RecordBikeDraw(Clump* clump) { bikeDraws.push_back({clump->GetScale(), State(gfx::kStateCullMode)}); }

// The null device at 800 x 600 with the run folder's showroom, bikes and menu models,
// the menu manager's scene made, the primary camera current and drawing.
class MenuSceneTest : public NullGraphics {
protected:
    // Files, screens and map settings come first, then the path aliases, then the graphics, and
    // last the menu manager, which builds its scene from all of them. A failed ASSERT here skips
    // the test body, but TearDown still runs.
    void SetUp() override {
        for (const char* folder :
             {"data/pc/bikes", "data/pc/characters", "data/pc/Menu/Objects", "data/common/Menu/Objects",
              "data/common/Menu/Screens/Clumps", "data/pc/Menu/Screens/Textures"}) {
            std::filesystem::create_directories(folder);
            std::filesystem::copy(testsupport::RunFolder() + "/" + folder, folder,
                                  std::filesystem::copy_options::recursive |
                                      std::filesystem::copy_options::overwrite_existing);
        }
        // This screen has a bike item and a target but no 3dcharacter item, which the rider clip
        // test relies on when it leaves the riders.
        testsupport::WriteFile("data/common/Menu/Screens/showroom.xml",
                               R"(<Screen><CustomElement name="3dbike" position="400,165" size="330,230"/>
                                  <Clump name="biketarget" clump="showroom_screen.dff"/></Screen>)");
        testsupport::WriteFile(
            "data/common/Menu/Screens/riders.xml",
            R"(<Screen><CustomElement name="3dcharacter" position="300,160" size="200,160"/>
                                  </Screen>)");
        // The right message sent to "tracksel" runs "NavigateMap right". The OnLoad action places
        // the map as soon as the screen is set.
        testsupport::WriteFile("data/common/Menu/Screens/map.xml",
                               R"(<Screen OnLoad="TrackSelectionLoad" selected="tracksel">
                                  <CustomElement name="overlandmap"/>
                                  <Clump name="maptarget" clump="map_screen.dff"/>
                                  <CustomElement name="tracksel" OnRight="NavigateMap right"/></Screen>)");
        // Two locations side by side, joined by route 1; the second on the right of the first.
        TrackSelectionDisplayInfo* map = TrackSelectionDisplayInfo::Instance();
        // The display info is a singleton shared with other tests, so it is copied whole before it
        // is changed and written back in TearDown.
        savedMap = *map;
        // The array counts from 0 while locations are numbered from 1: entry 0 is location 1. The
        // two places differ in x alone, by 0.3 of the camera's span.
        map->trackPositions[0] = {0.1f, 0.3f, 0.0f};
        map->trackPositions[1] = {0.4f, 0.3f, 0.0f};
        // Row 0 belongs to location 1 and the value is a location number, so going right from
        // location 1 leads to location 2.
        map->movement[0][TrackSelectionDisplayInfo::kRight] = 2;
        // Entry 0 is route 1. Its ends are location numbers, not indices, just like the movement
        // table's values.
        map->routeOrigin[0] = 1;
        map->routeDestination[0] = 2;
        // The scrolling test needs speeds that leave the map between the locations after one frame
        // of 1/30 second, yet bring it to the second one within sixty more.
        map->minimumStepsize = 0.3f; // as the menus' settings tune it
        map->maximumStepsize = 2.0f;
        map->swappingSpeed = 1.5f;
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
        // A fresh profile keeps kLockedBike locked, which the showroom test asserts before it
        // relies on it.
        GameParameters::Instance()->GetSaveData(true)->Reset();
        primary = RwGraphics::Instance()->GetPrimaryCamera();
        RwGraphics::Instance()->SetCamera(primary, false);
        // False asks for the manager with a 3-D scene; with true, GetScene() stays null.
        menu->Init(false);
        ASSERT_NE(menu->GetScene(), nullptr);
        ASSERT_NE(menu->GetScene()->camera, nullptr);
        // The frame opened here stays open through the whole test, so the tests can check that
        // whatever interrupts the primary camera sets it drawing again. TearDown closes it.
        ASSERT_TRUE(primary->BeginUpdate());
        bikeDraws.clear();
    }
    // Undoes SetUp roughly backwards: the open frame ends first, the menu lets go of its scene
    // while the graphics still exist, and the base class is torn down last.
    void TearDown() override {
        primary->EndUpdate();
        menu->Shutdown();
        *TrackSelectionDisplayInfo::Instance() = savedMap;
        MenuClump::StaticShutdown();
        TextureManager::Instance()->Clear();
        FileSystem* files = FileSystem::Instance();
        for (const char* alias : {"<PP>", "<CP>", "<TP>"}) {
            files->RemovePath(alias);
        }
        RwUninstallFileSystem();
        NullGraphics::TearDown();
    }
    // Valid only between Init(false) and Shutdown, since the pointer is dereferenced without a
    // check.
    MenuScene& Scene() { return *menu->GetScene(); }
    // Splits a bike number into a category of five and a place within it: bike 7 becomes category
    // 1, place 2, and kLockedBike becomes category 0, place 1.
    void ChooseBike(int bike) {
        GameParameters::Instance()->player_category[kFirstPlayer] = bike / 5;
        GameParameters::Instance()->player_subcatbike[kFirstPlayer] = bike % 5;
    }
    // Whether the primary camera is current and drawing, as the screen needs it.
    ::testing::AssertionResult MainCameraDrawing() const {
        // The current camera is recorded twice, by RwGraphics and by the kit. Both are checked,
        // because a way out that restored just one of them would leave later draws going to the
        // wrong place.
        if (RwGraphics::Instance()->GetCamera() != primary) {
            return ::testing::AssertionFailure() << "another camera is current";
        }
        if (!primary->IsUpdating() || gfx::CameraGetCurrent() != primary->GetRwCamera()) {
            return ::testing::AssertionFailure() << "the main camera is not drawing";
        }
        return ::testing::AssertionSuccess();
    }

    // The screen shown at once, as after its slide.
    void Show(const char* name) {
        // A failed ASSERT in a helper returns from the helper alone: the test records the failure
        // and carries on with its next line.
        ASSERT_TRUE(menu->SetMenu(name));
        menu->GetScreen()->StartTransition(Menu::kTransitionShown);
    }
    // The tests call Render before they read this, so that the camera has been moved to the map's
    // present place.
    Vector3 MenuCameraPosition() {
        const gfx::V3 at = gfx::FrameGetLTM(Scene().camera->GetFrame()).pos;
        return {at.x, at.y, at.z};
    }
    // Where the map's camera stands over a location: the basic offset plus its place
    // times the span.
    static Vector3 OverLocation(int location) {
        // Locations count from 1. For location 1 at (0.1, 0.3, 0) the result is the basic offset
        // plus 0.1 of the span in x and 0.3 in y, with z left at the basic offset.
        const TrackSelectionDisplayInfo& map = *TrackSelectionDisplayInfo::Instance();
        const Vector3 span = map.cameraBasicOffset - map.cameraEndOffset;
        const Vector3& place = map.trackPositions[location - 1];
        return map.cameraBasicOffset + Vector3(span.x * place.x, span.y * place.y, span.z * place.z);
    }
    // Gives the materials of the first atomic of the named item on the current screen. The list is
    // empty when the item is missing, is no MenuClump, or has no clump or atomics; callers use
    // at(0), which then throws instead of reading past the end.
    static std::vector<gfx::Material*> TargetMaterials(const char* name) {
        auto* target = dynamic_cast<MenuClump*>(BrisanMenu::Instance()->GetScreen()->GetItem(name));
        std::vector<gfx::Atomic*> atomics;
        if (target && target->GetClump()) {
            target->GetClump()->GetAtomics(atomics);
        }
        return atomics.empty() ? std::vector<gfx::Material*>() : atomics[0]->geometry->materials;
    }

    BrisanMenu* menu = BrisanMenu::Instance();
    Camera* primary = nullptr;
    TrackSelectionDisplayInfo savedMap;
};

TEST_F(MenuSceneTest, AnItemViewportCoversTheItemInsideTheScreenOrThereIsNone) {
    // The cut cases follow from the 800 pixel width: an item from -100 to 300 keeps 300 pixels
    // starting at 0, and one from 600 to 1000 keeps the 200 up to the edge.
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
        // A refused viewport must not have touched the primary camera: the caller gets null, has
        // nothing to end, and goes on drawing the screen.
        if (!c.made) {
            EXPECT_EQ(viewport, nullptr);
            EXPECT_TRUE(MainCameraDrawing());
            continue;
        }
        ASSERT_NE(viewport, nullptr);
        // While the viewport is open it is the current camera, and the primary camera's update has
        // been ended to make room for it.
        EXPECT_EQ(RwGraphics::Instance()->GetCamera(), viewport.get());
        EXPECT_TRUE(viewport->IsUpdating());
        EXPECT_FALSE(primary->IsUpdating());
        EXPECT_FLOAT_EQ(viewport->GetRaster()->offsetX, c.x);
        EXPECT_FLOAT_EQ(viewport->GetWidth(), c.width);
        const gfx::V2 window = viewport->GetRwCamera()->viewWindow;
        EXPECT_FLOAT_EQ(window.x, c.viewWidth);
        // The view height is scaled by the item's share of the screen height over the cut
        // viewport's share of the width. Uncut, 0.17 * 0.5 / 0.5 stays 0.17; cut to 300 pixels it
        // becomes 0.17 * 0.5 / 0.375, about 0.227, and cut to 200 pixels it becomes 0.34.
        EXPECT_FLOAT_EQ(window.y, c.viewHeight * (c.rect.height / kHeight) / (c.width / kWidth));
        EXPECT_FLOAT_EQ(gfx::FrameGetLTM(viewport->GetFrame()).pos.z, -1.8f);
        // Ownership passes to EndItemViewport, which ends the viewport's drawing and makes the
        // primary camera current and drawing again.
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
    // One draw for the bike as it stands and one for its reflection, in that order.
    ASSERT_EQ(bikeDraws.size(), 2u);
    EXPECT_EQ(bikeDraws[0].scale.y, 1.0f);
    EXPECT_EQ(bikeDraws[1].scale.y, -1.0f);
    // Mirroring in y turns the winding of the triangles round, so the reflection has to cull front
    // faces; culling back faces would show the model's inside.
    EXPECT_EQ(bikeDraws[1].cullMode, gfx::kCullFront);
    EXPECT_EQ(State(gfx::kStateCullMode), cullBefore);
    // The walls and dressing are checked along with the bike, because a scale or frame left
    // mirrored on any of them would carry over into the next frame's upright pass.
    for (Clump* clump : {&bike, Scene().walls.get(), Scene().dressing.get()}) {
        EXPECT_EQ(clump->GetScale().y, 1.0f);
        EXPECT_GT(clump->GetMatrix()->up.y, 0.0f) << "its frame still mirrored";
    }
    // The scale alone would not show a bike left at its mirrored place, so its height is checked
    // as well.
    EXPECT_GT(bike.GetPosition()->y, 0.0f);

    // A locked bike's place stands empty; the alley is drawn all the same.
    bikeDraws.clear();
    // The callback goes on the locked bike itself, so an empty bikeDraws proves that this model
    // was not drawn. The device's own draw list then shows that the rest of the showroom was.
    Scene().bikes[kLockedBike]->SetPreRenderCallback(RecordBikeDraw);
    ASSERT_FALSE(GameParameters::Instance()->GetSaveData(true)->IsBikeUnlocked(kLockedBike));
    ChooseBike(kLockedBike);
    gfx::NullDeviceRecord().draws.clear();
    menu->DrawBikeShowroom(kFirstPlayer);
    EXPECT_TRUE(bikeDraws.empty());
    EXPECT_FALSE(gfx::NullDeviceRecord().draws.empty());
}

// Each screen is rendered through menu->Render, once with a menu camera that cannot begin and once
// with one that can. Everything the scene changes on the way must be back at its earlier value in
// both cases.
TEST_F(MenuSceneTest, TheShowroomAndTheMapGiveBackTheCameraLightsAndStatesWhetherTheMenuCameraBeginsOrNot) {
    ChooseBike(0);
    const float ambientBefore = Scene().ambient.GetIntensity();
    const int projectionBefore = Scene().camera->GetRwCamera()->projection;
    const int states[] = {gfx::kStateSrcBlend, gfx::kStateDestBlend, gfx::kStateZTest, gfx::kStateZWrite,
                          gfx::kStateCullMode};
    std::vector<int32_t> before;
    for (int state : states) {
        before.push_back(State(state));
    }
    for (const char* screen : {"showroom", "map"}) {
        Show(screen);
        // The failing pass comes first: a picture put on the target by a successful pass could
        // still be there afterwards and hide the difference checked at the end of the loop.
        for (const bool begins : {false, true}) {
            SCOPED_TRACE(std::string(screen) +
                         (begins ? ", the camera begins" : ", the camera cannot begin"));
            gfx::Camera* camera = Scene().camera->GetRwCamera();
            gfx::Raster* raster = camera->frameBuffer;
            if (!begins) {
                camera->frameBuffer = nullptr; // a camera without a raster cannot begin
            }
            const int drawn = [&] {
                // Cleared just before the render, so the count covers this one call.
                gfx::NullDeviceRecord().draws.clear();
                menu->Render();
                return int(gfx::NullDeviceRecord().draws.size());
            }();
            // Put back before the checks, so that the next pass starts with a camera that can
            // begin and the scene keeps its own raster.
            camera->frameBuffer = raster;
            EXPECT_GT(drawn, 0) << "the target model at least";
            EXPECT_TRUE(MainCameraDrawing());
            EXPECT_FALSE(Scene().camera->IsUpdating());
            EXPECT_EQ(Scene().camera->GetRwCamera()->projection, projectionBefore);
            // The scene's lights are in the world only while it draws; any left behind would light
            // whatever is drawn next.
            EXPECT_TRUE(Scene().world.GetLights().empty());
            EXPECT_EQ(Scene().ambient.GetIntensity(), ambientBefore);
            for (size_t i = 0; i < std::size(states); ++i) {
                EXPECT_EQ(State(states[i]), before[i]) << "state " << states[i];
            }
            const bool pictured =
                TargetMaterials(screen == std::string("map") ? "maptarget" : "biketarget").at(0)->texture ==
                Scene().menuTexture;
            // Without a begun camera there is no new picture, so the target has to keep the
            // texture it came with.
            EXPECT_EQ(pictured, begins);
        }
    }
}

// Only materials that already have a texture take the picture. The target has one of each kind, so
// both sides of the rule are seen.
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
    // The texture shares the menu camera's raster, so what that camera draws shows on the target
    // without a copy.
    EXPECT_EQ(Scene().menuTexture->raster, Scene().camera->GetRaster());
    EXPECT_TRUE(MainCameraDrawing());
}

TEST_F(MenuSceneTest, TheMapStandsOnTheLocationAtOnceAndScrollsToTheNextWithItsRoute) {
    constexpr float kFrame = 1.0f / 30.0f;
    // Set before the screen is shown, because the screen's OnLoad action places the map from it.
    GameParameters::Instance()->GetSaveData(true)->GetCurrentProfile().lastStartedMenuTrack = 1;
    Show("map"); // its TrackSelectionLoad places the map on location 1
    menu->Render();
    const Vector3 first = OverLocation(1), second = OverLocation(2);
    EXPECT_NEAR((MenuCameraPosition() - first).Length(), 0.0f, 1e-5f);
    EXPECT_EQ(TargetMaterials("maptarget").at(0)->texture, Scene().menuTexture);
    // Runs kJumpingUpdates - 1 updates to use up the jumping ones. Without them the move below
    // would land on location 2 in a single frame and there would be no glide to see.
    for (int update = 1; update < menumap::kJumpingUpdates; ++update) {
        menu->Update(kFrame); // the first map updates jump
    }

    menu->GetScreen()->GetItem("tracksel")->OnMessage(messages::kMenuRight.Id(), nullptr);
    ASSERT_TRUE(menu->mapMoving);
    menu->Update(kFrame);
    menu->Render();
    // Distances to both locations after one moving frame. Both must be above zero: the camera has
    // left the first place and has not yet reached the second.
    const float gone = (MenuCameraPosition() - first).Length(),
                left = (MenuCameraPosition() - second).Length();
    EXPECT_GT(gone, 0.0f);
    EXPECT_GT(left, 0.0f) << "the map glides, it does not jump";
    // Matrix 0 belongs to route 1, which joins the two locations. m[0][2] is the shift in u, which
    // grows while the route is travelled; the next route's matrix has to stay at rest.
    const gfx::UVTransform* route = Scene().routeMatrices[0];
    EXPECT_GT(route->m[0][2], menumap::kRouteRestOffset) << "the travelled route's dashes scroll";
    EXPECT_EQ(Scene().routeMatrices[1]->m[0][2], menumap::kRouteRestOffset);
    for (int update = 0; update < 60; ++update) { // two seconds
        menu->Update(kFrame);
    }
    menu->Render();
    EXPECT_NEAR((MenuCameraPosition() - second).Length(), 0.0f, 1e-4f);
    EXPECT_FALSE(menu->mapMoving);
}

TEST_F(MenuSceneTest, TheRidersClipStartsAfreshWhenTheCharacterChangesOrTheItemComesBack) {
    constexpr float kStep = 0.5f;
    GameParameters* parameters = GameParameters::Instance();
    const auto choose = [&](int character) { parameters->player_character[kFirstPlayer] = character; };
    AnimatedClump& second = *Scene().riders[2];
    // The clip must outlast the steps taken here, or reaching its end would upset the times
    // compared below: three steps are 1.5 seconds.
    ASSERT_GT(second.GetDuration(), 3 * kStep);
    Show("riders");
    choose(2);
    menu->Update(kStep);
    menu->Update(kStep);
    EXPECT_FLOAT_EQ(second.GetTime(), 2 * kStep);
    choose(3);
    menu->Update(kStep);
    // Still 1.0 second: this update advanced character 3's clip and left this one alone.
    EXPECT_FLOAT_EQ(second.GetTime(), 2 * kStep) << "a rider not shown stands still";
    choose(2);
    menu->Update(kStep);
    EXPECT_FLOAT_EQ(second.GetTime(), kStep) << "back to the start, then one step";

    menu->Update(kStep);
    Show("showroom"); // no rider there: the remembered one is forgotten
    // This update, on a screen without a rider item, is what makes the menu forget the rider. The
    // clip stood at 1.0 second, so without the restart the last check would find 1.5 instead of
    // 0.5.
    menu->Update(kStep);
    Show("riders");
    menu->Update(kStep);
    EXPECT_FLOAT_EQ(second.GetTime(), kStep);
}

TEST_F(MenuSceneTest, TheRiderStandsInItsItemsViewportOverTheScreenWhileTheItemShows) {
    AnimatedClump& rider = *Scene().riders[0];
    rider.SetPreRenderCallback(RecordBikeDraw); // any model's draws are recorded alike
    const float ambientBefore = Scene().ambient.GetIntensity();
    Show("riders");
    // A step of zero prepares the rider without moving its clip on.
    menu->Update(0.0f);
    menu->Render();
    // A single draw: unlike the showroom's bike, the rider has no reflection.
    EXPECT_EQ(bikeDraws.size(), 1u);
    EXPECT_TRUE(MainCameraDrawing());
    EXPECT_TRUE(Scene().world.GetLights().empty());
    EXPECT_EQ(Scene().ambient.GetIntensity(), ambientBefore);

    bikeDraws.clear();
    menu->HideItem("3dcharacter");
    menu->Render();
    EXPECT_TRUE(bikeDraws.empty());
}

// The routes are models built on the shipped locations: retuning a location without them
// would leave its routes ending beside it.
TEST_F(MenuSceneTest, EveryShippedRouteRunsBetweenItsTwoLocationsMarkers) {
    // A separate object filled from the settings in the source tree, since SetUp has put test
    // values into the singleton.
    TrackSelectionDisplayInfo shipped;
    ASSERT_TRUE(testsupport::ReadSettings(
        testsupport::ReadFile(std::string(VOSTEK_SOURCE_DIR) + "/data/common/Menu/settings/level/level.txt"),
        shipped, "Track Selection Display"));
    for (int r = 0; r < MenuScene::kRoutes; ++r) {
        SCOPED_TRACE("route " + std::to_string(r + 1));
        std::vector<gfx::Atomic*> atomics;
        Scene().routes[size_t(r)]->GetAtomics(atomics);
        ASSERT_EQ(atomics.size(), 1u);
        const std::vector<gfx::V3>& corners = atomics[0]->geometry->positions;
        ASSERT_EQ(corners.size(), 4u);
        // The band's two ends, turned half a turn about y as the map is drawn.
        const gfx::V3 ends[2] = {(corners[0] + corners[3]) * 0.5f, (corners[1] + corners[2]) * 0.5f};
        const Vector3 origin = menumap::MarkerPosition(shipped, shipped.routeOrigin[r]);
        const Vector3 destination = menumap::MarkerPosition(shipped, shipped.routeDestination[r]);
        // Half a turn about y negates x and keeps y, so an end at (0.4, 0.3) meets a marker at
        // (-0.4, 0.3). Depth is left out, and the two may lie up to 0.001 apart.
        const auto meets = [](const gfx::V3& end, const Vector3& marker) {
            return std::hypot(-end.x - marker.x, end.y - marker.y) < 1e-3f;
        };
        // Either way round will do, as the order of the band's corners does not say which end is
        // the origin.
        EXPECT_TRUE((meets(ends[0], origin) && meets(ends[1], destination)) ||
                    (meets(ends[0], destination) && meets(ends[1], origin)));
    }
}

TEST_F(MenuSceneTest, TheSceneIsMadeAgainByASecondInitAndGoneAfterEachShutdown) {
    // SetUp has already made a scene, so this Init replaces a live one with no Shutdown between.
    menu->Init(false);
    ASSERT_NE(menu->GetScene(), nullptr);
    // A clump can exist and still be a dummy, so both are checked to show that the models really
    // loaded again.
    for (const std::unique_ptr<Clump>& bike : Scene().bikes) {
        EXPECT_TRUE(bike && !bike->IsDummy());
    }
    for (const std::unique_ptr<AnimatedClump>& rider : Scene().riders) {
        ASSERT_TRUE(rider && !rider->IsDummy());
        EXPECT_EQ(rider->GetAnimationCount(), 1) << rider->GetGeometryPath();
    }
    for (Clump* clump : Scene().ShowroomClumps()) {
        EXPECT_FALSE(clump->IsDummy()) << clump->GetGeometryPath();
    }
    EXPECT_EQ(Scene().ShowroomClumps().size(), 3u + MenuScene::kCaustics);
    for (Clump* clump : Scene().MapClumps()) {
        EXPECT_FALSE(clump->IsDummy()) << clump->GetGeometryPath();
    }
    // Two clumps for the map itself, one for each marker and two for each route.
    EXPECT_EQ(Scene().MapClumps().size(), 2u + MenuScene::kMarkers + 2 * MenuScene::kRoutes);
    menu->Shutdown();
    EXPECT_EQ(menu->GetScene(), nullptr);
    // A second Shutdown with no scene left must do no harm; TearDown, too, calls it whatever the
    // test did before.
    menu->Shutdown();
    menu->Init(true); // the race's manager has no scene
    EXPECT_EQ(menu->GetScene(), nullptr);
    // An Init without a scene must not keep a later one from making it.
    menu->Init(false);
    EXPECT_NE(menu->GetScene(), nullptr);
}

} // namespace
