/*
 * Checks the engine's public calls on the null device, which keeps a record of draws and state
 * changes for the tests to read back. Engine, current camera and render states are reached through
 * free functions, so they are shared by whatever runs in the process. One test walks the life
 * cycle by hand, while the others start from an engine that a fixture has already initialised,
 * opened and started. Drawing tests then begin a camera update, submit vertices and compare the
 * recorded draws or the metrics.
 */
#include "kit/gfx/engine.h"
#include "kit/gfx/camera.h"
#include "kit/gfx/immediate.h"
#include "kit/gfx/null.h"

#include <gtest/gtest.h>

using namespace kit::gfx;

namespace {

class NullEngine : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure here makes gtest skip the test body, but TearDown still runs.
        ASSERT_TRUE(EngineInit(kDeviceNull, 2 << 20));
        ASSERT_TRUE(EngineOpen(nullptr));
        ASSERT_TRUE(EngineStart());
    }
    void TearDown() override {
        // The order matters: closing is refused while the engine is started, and terminating while
        // it is open.
        EngineStop();
        EngineClose();
        EngineTerm();
        // Tests change these device settings, so both are put back to keep one test's outcome from
        // depending on which ran before it.
        NullDeviceFailRasterCreates(0, 0);
        NullDeviceSetVideoModes({{800, 600, 32, 0, 60, kFormat8888}});
    }
};

TEST(GfxEngine, LifeCycleRunsInOrderOnly) {
    EXPECT_FALSE(EngineOpen(nullptr));
    EXPECT_TRUE(EngineInit(kDeviceNull, 2 << 20));
    EXPECT_FALSE(EngineInit(kDeviceNull, 2 << 20));
    EXPECT_EQ(ResourcesGetArenaSize(), size_t(2 << 20));
    // Plugins are attached after initialising and before opening; the loop relies on the
    // enumerators being consecutive.
    for (int p = kPluginWorld; p <= kPluginRandom; ++p) {
        EXPECT_TRUE(PluginAttach(Plugin(p)));
    }
    EXPECT_FALSE(EngineStart());
    EXPECT_TRUE(EngineOpen(nullptr));
    EXPECT_FALSE(EngineTerm());
    EXPECT_TRUE(EngineStart());
    EXPECT_FALSE(EngineClose());
    EXPECT_EQ(EngineGetVersion(), 0x37002u);
    EXPECT_TRUE(EngineStop());
    EXPECT_TRUE(EngineClose());
    EXPECT_TRUE(EngineTerm());
    EXPECT_EQ(ResourcesGetArenaSize(), 0u);
}

TEST_F(NullEngine, RenderStatesHaveTheirDefaultsAndUnknownNumbersAreRefused) {
    const std::pair<int, int32_t> defaults[] = {
        {kStateTextureAddress, 1},    {kStateZTest, 1},        {kStateZWrite, 1},
        {kStateTextureFilter, 2},     {kStateSrcBlend, 5},     {kStateDestBlend, 6},
        {kStateVertexAlpha, 0},       {kStateFog, 0},          {kStateCullMode, 2},
        {kStateAlphaTestFunction, 5}, {kStateAlphaTestRef, 0}, {kStateDepthBias, 0}};
    for (auto [state, value] : defaults) {
        // No default is -1, so a getter that returned true without writing its result would be
        // caught.
        int32_t got = -1;
        EXPECT_TRUE(RenderStateGet(state, got)) << state;
        EXPECT_EQ(got, value) << state;
    }
    int32_t value = 0;
    for (int unknown : {0, 18, 31, 33, 100, 194, 196, -1}) {
        EXPECT_FALSE(RenderStateGet(unknown, value)) << unknown;
        EXPECT_FALSE(RenderStateSet(unknown, 1)) << unknown;
    }
    // Setting the combined address must also change the V address, while the device's last
    // recorded change is still the combined state.
    EXPECT_TRUE(RenderStateSet(kStateTextureAddress, 3));
    RenderStateGet(kStateTextureAddressV, value);
    EXPECT_EQ(value, 3);
    ASSERT_FALSE(NullDeviceRecord().stateSets.empty());
    EXPECT_EQ(NullDeviceRecord().stateSets.back(), std::make_pair(int(kStateTextureAddress), int32_t(3)));
}

TEST_F(NullEngine, VideoModesComeFromTheDevice) {
    // The fixture has already started the engine, so it is taken back to initialised before the
    // new mode list is set and read by the next open.
    EngineStop();
    EngineClose();
    NullDeviceSetVideoModes(
        {{1024, 768, 32, 0, 60, kFormat8888}, {800, 600, 32, kVideoModeExclusive, 60, kFormat8888}});
    ASSERT_TRUE(EngineOpen(nullptr));
    ASSERT_EQ(EngineGetNumVideoModes(), 2);
    VideoMode mode;
    EXPECT_TRUE(EngineGetVideoModeInfo(1, mode));
    EXPECT_EQ(mode.width, 800);
    EXPECT_EQ(mode.flags, kVideoModeExclusive);
    EXPECT_FALSE(EngineGetVideoModeInfo(2, mode));
    EXPECT_TRUE(EngineSetVideoMode(1));
    EXPECT_FALSE(EngineChangeVideoMode(0)); // only once started
    ASSERT_TRUE(EngineStart());
    // Still 1: the refused change to mode 0 left the earlier choice alone.
    EXPECT_EQ(EngineGetCurrentVideoMode(), 1);
    EXPECT_TRUE(EngineChangeVideoMode(0));
}

TEST_F(NullEngine, RefusedRasterCreationsFailOnlyTheirType) {
    // One z-buffer refusal is armed. The camera raster must not use it up, so the first z-buffer
    // fails and the second succeeds.
    NullDeviceFailRasterCreates(kRasterZBuffer, 1);
    Raster* colour = RasterCreate(8, 8, 0, kRasterCamera);
    EXPECT_NE(colour, nullptr);
    EXPECT_EQ(RasterCreate(8, 8, 24, kRasterZBuffer), nullptr);
    Raster* z = RasterCreate(8, 8, 24, kRasterZBuffer);
    EXPECT_NE(z, nullptr);
    RasterDestroy(colour);
    RasterDestroy(z);
}

TEST_F(NullEngine, CameraProjectionShowsRightOnTheLeftAndTopAtRowZero) {
    Camera* camera = CameraCreate();
    Frame* frame = FrameCreate();
    Raster* raster = RasterCreate(100, 100, 0, kRasterCamera);
    CameraSetFrame(camera, frame);
    CameraSetRaster(camera, raster);
    CameraSetNearClipPlane(camera, 0.1f);
    CameraSetFarClipPlane(camera, 100);
    ASSERT_TRUE(CameraBeginUpdate(camera));
    Im3DVertex v[2];
    v[0].position = {1, 1, 10}; // right and up of the view axis
    v[1].position = {0, 0, 10};
    ASSERT_TRUE(Im3DTransform(v, 2, nullptr, 0));
    ASSERT_TRUE(Im3DRenderPrimitive(kPrimLineList));
    Im3DEnd();
    ASSERT_EQ(NullDeviceRecord().draws.size(), 1u);
    // Each vertex has four clip values, x, y, z and w, so 0 to 3 belong to the first and 4 to 7 to
    // the second; dividing by w gives the screen position.
    const auto& clip = NullDeviceRecord().draws[0].clip;
    EXPECT_LT(clip[0] / clip[3], 0); // left of centre
    EXPECT_LT(clip[1] / clip[3], 0); // towards row 0, the top
    EXPECT_NEAR(clip[4] / clip[7], 0, 1e-6);
    EXPECT_TRUE(CameraEndUpdate(camera));
    EXPECT_FALSE(Im3DTransform(v, 2, nullptr, 0)); // no current camera
    CameraDestroy(camera);
    FrameDestroy(frame);
    RasterDestroy(raster);
}

TEST_F(NullEngine, FrustumSphereTest) {
    Camera* camera = CameraCreate();
    Frame* frame = FrameCreate();
    CameraSetFrame(camera, frame);
    CameraSetNearClipPlane(camera, 1);
    CameraSetFarClipPlane(camera, 100);
    struct {
        V3 centre;
        float radius;
        int expected;
    } cases[] = {
        {{0, 0, 50}, 1, kFrustumInside},    {{0, 0, -5}, 1, kFrustumOutside},
        {{0, 0, 100}, 2, kFrustumBoundary}, {{200, 0, 50}, 1, kFrustumOutside}, // beyond the 45-degree side
        {{0, 0, 150}, 10, kFrustumOutside},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CameraFrustumTestSphere(camera, c.centre, c.radius), c.expected)
            << c.centre.x << "," << c.centre.z;
    }
    // Moves the clip planes to 1001 and 1100 along z, so a sphere at 1050 is inside.
    FrameTranslate(frame, {0, 0, 1000}, kCombineReplace); // the test follows the frame
    EXPECT_EQ(CameraFrustumTestSphere(camera, {0, 0, 1050}, 1), kFrustumInside);
    CameraDestroy(camera);
    FrameDestroy(frame);
}

TEST_F(NullEngine, Im2DIsDrawnOnlyInsideAnUpdateWithValidIndices) {
    Camera* camera = CameraCreate();
    Raster* raster = RasterCreate(10, 10, 0, kRasterCamera);
    CameraSetRaster(camera, raster);
    Im2DVertex v[3];
    EXPECT_FALSE(Im2DRenderTriangle(v, 3, 0, 1, 2));
    ASSERT_TRUE(CameraBeginUpdate(camera));
    // A nested begin is refused without ending the running update, as the next draw still
    // succeeds.
    EXPECT_FALSE(CameraBeginUpdate(camera));
    EXPECT_TRUE(Im2DRenderTriangle(v, 3, 0, 1, 2));
    // Index 3 is one past the last of three vertices.
    EXPECT_FALSE(Im2DRenderTriangle(v, 3, 0, 1, 3));
    const uint16_t bad[3] = {0, 1, 7};
    EXPECT_FALSE(Im2DRenderIndexedPrimitive(kPrimTriList, v, 3, bad, 3));
    // Only the valid triangle was recorded; the refused calls left nothing behind.
    EXPECT_EQ(NullDeviceRecord().draws.size(), 1u);
    CameraEndUpdate(camera);
    EXPECT_EQ(EngineGetMetrics().triangles, 0); // counted until the frame is shown
    ASSERT_TRUE(CameraShowRaster(camera, nullptr, 1));
    EXPECT_EQ(EngineGetMetrics().triangles, 1);
    EXPECT_EQ(EngineGetMetrics().vertices, 3);
    CameraDestroy(camera);
    RasterDestroy(raster);
}

} // namespace
