/*
 * Drives the graphics layer on the null device and checks what reaches the kit: render states,
 * video modes, camera rasters and view windows, and the calls made through the shell's services.
 * The fixtures start the graphics either in SetUp or inside the test, where a test has to prepare
 * modes or settings first. RwGraphics and the device record are shared through global access, so
 * tests clear the record or compare with an earlier count, and put back settings they changed. Two
 * tests at the end of the camera part need no graphics: one covers who deletes camera controls,
 * the other what a copied render object takes along.
 */
#include "core/Debug.h"
#include "core/RenderObject.h"
#include "kit/gfx/camera.h"
#include "kit/gfx/null.h"
#include "render/Camera.h"
#include "render/CameraControl.h"
#include "render/CameraManager.h"
#include "render/RenderStateSaver.h"
#include "render/RwGraphicsSettings.h"
#include "render/RwShellGraphics.h"
#include "render/World.h"
#include "tests/render/NullGraphics.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

using kit::gfx::VideoMode;

namespace {

// The value starts at -1, so a read that writes nothing cannot pass for a state of 0 or 1.
int32_t State(int state) {
    int32_t value = -1;
    kit::gfx::RenderStateGet(state, value);
    return value;
}

class RenderStateSaverTest : public NullGraphics {
protected:
    void SetUp() override { StartGraphics(); }
};

TEST_F(RenderStateSaverTest, RecordsTheFirstChangeOfEachStateAndRestoresInThatOrder) {
    {
        RenderStateSaver saver;
        saver.Set(kit::gfx::kStateZWrite, 0); // 1 -> 0
        saver.Set(kit::gfx::kStateZWrite, 1); // set twice: the first value stays recorded
        saver.Set(kit::gfx::kStateZWrite, 0);
        saver.Set(kit::gfx::kStateSrcBlend, 5); // already 5: nothing recorded
        saver.Set(kit::gfx::kStateTextureRaster, 7);
        saver.Set(kit::gfx::kStateFogDensity, 99); // 33 would alias 1 modulo 32
        saver.Set(kit::gfx::kStateDepthBias, 4);   // 195 would alias 3
        saver.Set(kit::gfx::kStateTextureAddressU, 3);
        saver.Set(kit::gfx::kStateColourWriteMask, kit::gfx::kWriteRgb);
        // Depth writing counts once despite three calls, and the source blend not at all, which
        // leaves six states.
        EXPECT_EQ(saver.GetCount(), 6);
        EXPECT_EQ(State(kit::gfx::kStateZWrite), 0);
        // Cleared just before the saver goes out of scope, so the record then holds only what its
        // destructor sets.
        kit::gfx::NullDeviceRecord().stateSets.clear();
    }
    // Each pair holds the value from before the first change, in the order of first changes. Fog
    // density is passed as the bits of a float: 0x3F800000 is 1.0f.
    const std::vector<std::pair<int, int32_t>> restored = {{kit::gfx::kStateZWrite, 1},
                                                           {kit::gfx::kStateTextureRaster, 0},
                                                           {kit::gfx::kStateFogDensity, 0x3F800000},
                                                           {kit::gfx::kStateDepthBias, 0},
                                                           {kit::gfx::kStateTextureAddressU, 1},
                                                           {kit::gfx::kStateColourWriteMask, 15}};
    EXPECT_EQ(kit::gfx::NullDeviceRecord().stateSets, restored);
}

TEST_F(RenderStateSaverTest, ThirtyThreeAndOneAreApart) {
    RenderStateSaver saver;
    saver.Set(1, 5);
    EXPECT_EQ(saver.GetCount(), 1);
    saver.Set(33, 5); // not a kit state: logged, nothing changes
    EXPECT_EQ(saver.GetCount(), 1);
    EXPECT_NE(testsupport::ReadLog().find("RenderStateSaver::Set - unknown render state 33"),
              std::string::npos);
    // Restoring by hand also empties the record, so the saver can be used again and its destructor
    // has only later changes to undo.
    saver.Restore();
    EXPECT_EQ(State(1), 0);
    EXPECT_EQ(saver.GetCount(), 0);
    saver.Set(1, 9); // recorded again after a restore
    EXPECT_EQ(saver.GetCount(), 1);
}

// Does not start the graphics by itself, because the tests set video modes, screen size or window
// before initialising.
class StartUpTest : public NullGraphics {};

TEST_F(StartUpTest, ModeChoiceTakesTheDeepestMatchButIndexZeroCountsAsNone) {
    // The wanted size is 800 x 600. In the first case the 32-bit mode beats the 16-bit one before
    // it. In the third, the match at index 0 loses to a shallower one at index 1. In the last, two
    // modes of equal depth match and the earlier one, 1, is kept.
    struct Case {
        std::vector<VideoMode> modes;
        int expected;
    } cases[] = {
        {{{640, 480, 32, 0, 60, 0x500}, {800, 600, 16, 1, 60, 0x200}, {800, 600, 32, 1, 60, 0x500}}, 2},
        {{{640, 480, 32, 0, 60, 0x500}, {1024, 768, 32, 1, 60, 0x500}}, 0}, // no match: 0
        {{{800, 600, 32, 0, 60, 0x500}, {800, 600, 16, 1, 60, 0x200}}, 1},  // index 0 is "no choice"
        {{{800, 600, 16, 0, 60, 0x200}, {800, 600, 32, 1, 60, 0x500}, {800, 600, 32, 1, 75, 0x500}}, 1},
    };
    for (const Case& c : cases) {
        // The modes must be in place before the start, since that is when the index is chosen.
        kit::gfx::NullDeviceSetVideoModes(c.modes);
        StartGraphics();
        EXPECT_EQ(RwGraphics::Instance()->GetVideoModeIndex(), c.expected);
        EXPECT_EQ(RwGraphics::Instance()->GetVideoModes().size(), c.modes.size());
        // Called by hand so that the next case starts from a stopped engine. The test framework
        // calls it once more after the loop, so TearDown has to cope with graphics that are
        // already down.
        TearDown();
    }
}

TEST_F(StartUpTest, InitialiseAndExitRunOnce) {
    RwGraphics* graphics = RwGraphics::Instance();
    // Exit before any Initialise reports failure instead of shutting something down.
    EXPECT_FALSE(graphics->Exit());
    StartGraphics();
    // A second Initialise is refused and leaves the running engine as it is.
    EXPECT_FALSE(graphics->Initialise());
    EXPECT_TRUE(kit::gfx::EngineIsStarted());
    EXPECT_EQ(graphics->GetArenaSize(), 2097152u);
    // The camera goes before the engine that its rasters belong to.
    graphics->DestroyCamera();
    EXPECT_TRUE(graphics->Exit());
    EXPECT_FALSE(kit::gfx::EngineIsStarted());
    // With the engine stopped again, the missing window is what makes Initialise fail here, as the
    // log confirms.
    graphics->SetWindow(nullptr, -1);
    EXPECT_FALSE(graphics->Initialise());
    EXPECT_NE(testsupport::ReadLog().find("RwGraphics::Initialise: Invalid window specified."),
              std::string::npos);
}

TEST_F(StartUpTest, ChangeResolutionTakesTheHighestExclusiveIndexAtTheBestDepth) {
    kit::gfx::NullDeviceSetVideoModes({{1280, 720, 32, 0, 60, 0x500},
                                       {1024, 768, 32, 1, 60, 0x500},
                                       {1024, 768, 32, 1, 75, 0x500},
                                       {1024, 768, 16, 1, 85, 0x200},
                                       {800, 600, 32, 0, 60, 0x500}}); // not exclusive
    StartGraphics(1280, 720, true);
    RwGraphics* graphics = RwGraphics::Instance();
    EXPECT_TRUE(graphics->ChangeResolution(1));
    // Indices 1 and 2 are both 1024 x 768 at 32 bits, and the later one wins, unlike at start-up,
    // where the earlier one is kept. Index 3 is higher still but only 16 bits deep.
    EXPECT_EQ(graphics->GetVideoModeIndex(), 2);
    EXPECT_EQ(graphics->GetScreenWidth(), 1024);
    // The primary camera's raster is resized along with the screen.
    EXPECT_EQ(graphics->GetPrimaryCamera()->GetHeight(), 768.0f);
    EXPECT_FALSE(graphics->ChangeResolution(0)); // 800 x 600 only windowed
    EXPECT_FALSE(graphics->ChangeResolution(3));
    graphics->SetFullScreen(false);
    EXPECT_TRUE(graphics->ChangeResolution(3)); // windowed: no change, success
    EXPECT_EQ(graphics->GetScreenWidth(), 1024);
}

TEST_F(StartUpTest, SettingsWidenTheViewWindowForWideRasters) {
    StartGraphics(1280, 720);
    rwGraphicsSettings.Apply();
    float w = 0, h = 0;
    RwGraphics::Instance()->GetPrimaryCamera()->GetViewWindow(w, h);
    EXPECT_FLOAT_EQ(w, 0.8f);
    EXPECT_NEAR(h, 1.0667f, 1e-4);
    kit::gfx::Camera* kit = RwGraphics::Instance()->GetPrimaryCamera()->GetRwCamera();
    // GetViewWindow returns the height as it was set, while the kit camera holds it divided by the
    // raster's aspect: 1.0667 / 1.7778 = 0.6.
    EXPECT_NEAR(kit->viewWindow.y, 1.0667f / (1280.0f / 720.0f), 1e-4);
    EXPECT_FLOAT_EQ(kit->nearPlane, 0.1f);
    EXPECT_FLOAT_EQ(kit->farPlane, 500.0f);
}

class CameraTest : public NullGraphics {
protected:
    void SetUp() override { StartGraphics(); }
};

TEST_F(CameraTest, CreatePicksTheFormatFromTheDepth) {
    // A depth of 0 means the default of 32 bits. 24 has a format of its own but is still stored in
    // 32 bits. An unsupported depth such as 20 is logged, yet the camera is created with the
    // default format.
    struct {
        int depth, format, rasterDepth;
        bool logged;
    } cases[] = {{0, 0x500, 32, false},
                 {16, 0x200, 16, false},
                 {24, 0x600, 32, false},
                 {32, 0x500, 32, false},
                 {20, 0x500, 32, true}}; // the kit keeps 32 bits for an odd depth
    for (const auto& c : cases) {
        Debug::Instance()->Init();
        Camera camera;
        ASSERT_TRUE(camera.Create(64, 32, true, false, c.depth, 24));
        EXPECT_EQ(camera.GetRaster()->format, c.format) << c.depth;
        EXPECT_EQ(camera.GetRaster()->depth, c.rasterDepth) << c.depth;
        EXPECT_EQ(camera.GetRaster()->type, kit::gfx::kRasterCamera);
        EXPECT_TRUE(camera.HasZRaster());
        bool logged = testsupport::ReadLog().find("Camera::Create wrong frameDepth: 20") != std::string::npos;
        EXPECT_EQ(logged, c.logged) << c.depth;
    }
}

TEST_F(CameraTest, FailedRasterCreationsLeaveNothing) {
    Camera camera;
    // One raster creation fails in each attempt, first the z-buffer and then the frame raster.
    // Both times Create returns false, and after the first the same object can be tried again.
    kit::gfx::NullDeviceFailRasterCreates(kit::gfx::kRasterZBuffer, 1);
    EXPECT_FALSE(camera.Create(64, 32, true, true, 0, 0));
    EXPECT_EQ(camera.GetRwCamera(), nullptr);
    // The fourth argument is true here, which asks for a frame raster of the camera texture type,
    // so that is the type to fail. With false it is a plain camera raster.
    kit::gfx::NullDeviceFailRasterCreates(kit::gfx::kRasterCameraTexture, 1);
    EXPECT_FALSE(camera.Create(64, 32, true, true, 0, 0));
    std::string log = testsupport::ReadLog();
    EXPECT_NE(log.find("Camera::Create: Error, can't create the z-raster!"), std::string::npos);
    EXPECT_NE(log.find("Camera::Create: Error, can't create the frame-raster!"), std::string::npos);
    // (A frame raster left behind would show as a leak at exit.)
}

TEST_F(CameraTest, ViewWindowDividesTheHeightByTheAspect) {
    Camera camera;
    // Setting a view window before Create must do no harm, although there is no kit camera to pass
    // it on to.
    camera.SetViewWindow(0.5f, 0.5f); // no raster yet: aspect 1
    ASSERT_TRUE(camera.Create(800, 600, false, false, 0, 0));
    camera.SetViewWindow(0.5f, 0.5f);
    EXPECT_FLOAT_EQ(camera.GetRwCamera()->viewWindow.x, 0.5f);
    // 0.5 / (800 / 600) = 0.375; the width is passed on unchanged.
    EXPECT_FLOAT_EQ(camera.GetRwCamera()->viewWindow.y, 0.375f);
    // Resizing works out the kit's view window again without another SetViewWindow: a square
    // raster has aspect 1, so the height is back at 0.5.
    camera.SetRasterSize(600, 600);
    EXPECT_FLOAT_EQ(camera.GetRwCamera()->viewWindow.y, 0.5f);
    Camera empty;
    // A raster of 0 x 0 has no aspect to divide by, so the height goes through as given.
    ASSERT_TRUE(empty.Create(0, 0, false, false, 0, 0));
    empty.SetViewWindow(0.5f, 0.7f);
    EXPECT_FLOAT_EQ(empty.GetRwCamera()->viewWindow.y, 0.7f);
}

TEST_F(CameraTest, UpdatesDoNotNest) {
    Camera camera;
    EXPECT_TRUE(camera.EndUpdate()); // without a begin
    ASSERT_TRUE(camera.Create(8, 8, false, false, 0, 0));
    EXPECT_TRUE(camera.BeginUpdate());
    // The second begin succeeds but is not counted, so the single end below closes the update and
    // leaves the kit without a current camera.
    EXPECT_TRUE(camera.BeginUpdate());
    EXPECT_TRUE(camera.EndUpdate());
    EXPECT_FALSE(camera.IsUpdating());
    EXPECT_EQ(kit::gfx::CameraGetCurrent(), nullptr);
}

TEST_F(CameraTest, SubCamerasCoverTheirRectangleOfTheParent) {
    Camera parent;
    ASSERT_TRUE(parent.Create(800, 601, true, false, 0, 0));
    // Left, top, width and height as fractions of the parent: here its lower half.
    const float bottom[4] = {0, 0.5f, 1, 0.5f};
    SubCamera sub;
    ASSERT_TRUE(sub.Create(&parent, bottom, false));
    EXPECT_TRUE(sub.HasZRaster());
    kit::gfx::Raster* raster = sub.GetRaster();
    EXPECT_EQ(raster->offsetX, 0);
    // Half of 601 is 300.5. The raster's offset and height drop the fraction, while GetHeight
    // below keeps it.
    EXPECT_EQ(raster->offsetY, 300);
    EXPECT_EQ(raster->width, 800);
    EXPECT_EQ(raster->height, 300);
    EXPECT_EQ(sub.GetZRaster()->height, 300);
    EXPECT_FLOAT_EQ(sub.GetHeight(), 300.5f);
    // Recreate builds the rasters again from the stored rectangle, so the offset must come out the
    // same.
    EXPECT_TRUE(sub.Recreate());
    EXPECT_EQ(sub.GetRaster()->offsetY, 300);
    EXPECT_TRUE(sub.Destroy());
}

TEST_F(CameraTest, GraphicsCameraReadsAndWorldMoves) {
    RwGraphics* graphics = RwGraphics::Instance();
    PrimaryCamera* primary = graphics->GetPrimaryCamera();
    ASSERT_NE(primary, nullptr);
    // Having a primary camera does not make it the current one; that takes SetCamera.
    EXPECT_EQ(graphics->GetCamera(), nullptr);
    kit::gfx::FrameTranslate(primary->GetFrame(), {3, 4, 0}, kit::gfx::kCombineReplace);
    graphics->SetCamera(primary, true);
    EXPECT_EQ(graphics->GetCurrentCameraPosition(), Vector3(3, 4, 0));
    // From (3, 4, 0) to the origin is sqrt(9 + 16) = 5.
    EXPECT_FLOAT_EQ(graphics->GetDistanceToCamera(Vector3(0, 0, 0)), 5.0f);
    World world;
    ASSERT_TRUE(RenderWare::CreateWorld(&world));
    // Setting the world also attaches the primary camera to it in the kit, and setting null
    // detaches it. This has to happen before the local world is destroyed, or the camera would
    // still point at it.
    graphics->SetWorld(&world);
    EXPECT_EQ(primary->GetRwCamera()->world, world.GetRpWorld());
    graphics->SetWorld(nullptr);
    EXPECT_EQ(primary->GetRwCamera()->world, nullptr);
    EXPECT_EQ(graphics->GetCamera(), nullptr); // leaving a world leaves no current camera
    // Painting works without a current camera, and EndPaint(true) shows the frame exactly once.
    EXPECT_TRUE(graphics->BeginPaint());
    EXPECT_TRUE(graphics->EndPaint(true));
    EXPECT_EQ(kit::gfx::NullDeviceRecord().shows, 1);
}

// Counts its own deletion through a pointer to the test's counter, which must outlive the control.
// The base destructor is virtual, so deleting through a CameraControl pointer is counted as well.
class CountedControl : public CameraControl {
public:
    explicit CountedControl(int* deleted) : deleted(deleted) {}
    ~CountedControl() override { ++*deleted; }
    void Update(float) override {}
    Vector3* GetPosition() override { return &position; }
    Quaternion* GetRotation() override { return &rotation; }
    void ApplyToFrame(RwFrameWrapper&) override {}
    int* deleted;
    Vector3 position;
    Quaternion rotation;
};

TEST(CameraManagerTest, OwnsAndDeletesItsControls) {
    CameraManager* manager = CameraManager::Instance();
    int deleted = 0;
    // The manager takes over these raw pointers, so the test must not delete them itself.
    manager->cameraControls = {new CountedControl(&deleted), new CountedControl(&deleted)};
    EXPECT_NE(manager->GetCameraControl(1), nullptr);
    // An index equal to the number of controls is already out of range and gives null.
    EXPECT_EQ(manager->GetCameraControl(2), nullptr);
    manager->DeleteCameraControls();
    EXPECT_EQ(deleted, 2);
    // The list is emptied as well, so the shared manager keeps no pointers to deleted controls.
    EXPECT_EQ(manager->GetCameraControl(0), nullptr);
}

// Empty overrides are enough to make an object that can be copied; nothing is drawn.
class Drawn : public RenderObject {
public:
    void Render() override {}
    void Update(float) override {}
};

TEST(RenderObjectCopy, TakesNamePositionAndRotation) {
    Drawn original;
    original.SetName("lamp");
    original.SetPosition(Vector3(1, 2, 3));
    original.SetRotation(Quaternion(0, 1, 0, 0));
    Drawn copy(original);
    // Renaming the original afterwards shows that the copy holds a name of its own.
    original.SetName("other");
    EXPECT_EQ(copy.GetName(), "lamp");
    EXPECT_EQ(*copy.GetPosition(), Vector3(1, 2, 3));
    EXPECT_EQ(*copy.GetRotation(), Quaternion(0, 1, 0, 0));
}

} // namespace

namespace {

// Starts the graphics step by step instead of through StartGraphics, because the screen size has
// to arrive through the services.
TEST_F(StartUpTest, ShellGraphicsCallsReachRwGraphicsAndThePrimaryCamera) {
    RegisterRenderClasses();
    LiveShellServices services;
    ScreenSettings screen;
    screen.width = 320;
    screen.height = 200;
    screen.fullscreen = false;
    // The size reaches RwGraphics before it is initialised, so the checks below need no device.
    services.SetGraphicsScreen(screen);
    RwGraphics* graphics = RwGraphics::Instance();
    EXPECT_EQ(graphics->GetScreenWidth(), 320);
    EXPECT_EQ(graphics->GetScreenHeight(), 200);
    services.SetSoftwareVertexProcessing(true);
    graphics->SetDevice(kit::gfx::kDeviceNull);
    graphics->SetWindow(&fakeWindow, -1);
    ASSERT_TRUE(graphics->Initialise());
    graphics->CreateCamera();
    // Resizes the primary camera, so CreateCamera has to come first.
    services.SetCameraRasterSize(640, 480);
    EXPECT_EQ(graphics->GetPrimaryCamera()->GetWidth(), 640.0f);
    // Earlier steps may have shown frames already, so PaintBlack is checked by the difference of
    // one.
    int shows = kit::gfx::NullDeviceRecord().shows;
    services.PaintBlack();
    EXPECT_EQ(kit::gfx::NullDeviceRecord().shows, shows + 1);
    graphics->DestroyCamera();
    services.GraphicsExit();
    EXPECT_FALSE(graphics->IsInitialised());
    // RwGraphics outlives the test, so the vertex setting turned on above is turned off again for
    // the tests that follow.
    graphics->SetSoftwareVertices(false);
    // Cleared while the local services object still exists.
    SetShellGraphics(nullptr);
}

} // namespace
