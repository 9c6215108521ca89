/*
 * Draws through the immediate-mode cache and the 2D and 3D drawing helpers, then checks what
 * reached a null graphics device. That device records its draw calls, clip-space vertices and
 * render state changes, so the tests need no window. A fixture opens a camera update on a 100 x
 * 100 raster before each test and then empties the record, which leaves only the test's own work
 * in it. Helpers that place corners are checked by turning the recorded vertices back into pixels.
 */
#include "kit/gfx/camera.h"
#include "kit/gfx/engine.h"
#include "kit/gfx/null.h"
#include "render/Camera.h"
#include "render/Immediate3DCache.h"
#include "render/RenderUtil.h"
#include "tests/render/NullGraphics.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

class ImmediateTest : public NullGraphics {
protected:
    void SetUp() override {
        StartGraphics(100, 100);
        Immediate3DCache::Instance()->Init();
        camera = RwGraphics::Instance()->GetPrimaryCamera();
        RwGraphics::Instance()->SetCamera(camera, false);
        ASSERT_TRUE(camera->BeginUpdate());
        // Emptied last, so that nothing drawn or set while starting up is counted by a test.
        kit::gfx::NullDeviceRecord() = kit::gfx::NullRecord{};
    }
    void TearDown() override {
        // Undone in the reverse order of the set-up: the camera update ends and the cache closes
        // before the base class takes the graphics down.
        camera->EndUpdate();
        Immediate3DCache::Instance()->Exit();
        NullGraphics::TearDown();
    }
    // Clip-space vertex i of draw d as pixels of the 100 x 100 raster.
    static std::pair<float, float> Pixel(int d, int i) {
        const auto& clip = kit::gfx::NullDeviceRecord().draws[size_t(d)].clip;
        // Each vertex has four floats. Clip x and y run from -1 to 1 over 100 pixels, so -0.2
        // becomes 40. There is no division by the fourth value.
        return {(clip[size_t(i) * 4] + 1) * 50, (clip[size_t(i) * 4 + 1] + 1) * 50};
    }
    Camera* camera = nullptr;
};

TEST_F(ImmediateTest, CacheKeepsEarlierVerticesWhenItGrows) {
    Immediate3DCache* cache = Immediate3DCache::Instance();
    kit::gfx::Im3DVertex* first = cache->AllocVertices(80);
    for (int i = 0; i < 80; ++i)
        first[i].position.x = float(i);
    kit::gfx::Im3DVertex* second = cache->AllocVertices(80);
    // The second block must follow the first, at index 80. Growing may move the storage, so the
    // test goes through the cache's own array from here on and no longer uses the first pointer.
    EXPECT_EQ(second - cache->vertices.data(), 80);
    EXPECT_EQ(cache->vertexCount, 160);
    for (int i = 0; i < 80; ++i)
        ASSERT_EQ(cache->vertices[size_t(i)].position.x, float(i));
    cache->AllocIndices(3);
    cache->SetPrimitive(kit::gfx::kPrimTriList, false);
    EXPECT_TRUE(cache->Flush());
    EXPECT_EQ(kit::gfx::NullDeviceRecord().draws.size(), 1u);
    EXPECT_EQ(kit::gfx::NullDeviceRecord().draws[0].vertexCount, 160);
    EXPECT_EQ(cache->vertexCount, 0);
    EXPECT_EQ(cache->indexCount, 0);
    EXPECT_TRUE(cache->Flush()); // empty: draws nothing
    EXPECT_EQ(kit::gfx::NullDeviceRecord().draws.size(), 1u);
}

// A flush that cannot transform its vertices draws nothing but still empties the cache, so the
// failed batch does not turn up in the next one.
TEST_F(ImmediateTest, CountsResetWhenTheTransformFails) {
    camera->EndUpdate(); // no current camera: the transform fails
    Immediate3DCache* cache = Immediate3DCache::Instance();
    cache->AllocVertices(4);
    cache->AllocIndices(6);
    EXPECT_TRUE(cache->Flush());
    EXPECT_EQ(cache->vertexCount, 0);
    EXPECT_EQ(cache->indexCount, 0);
    EXPECT_TRUE(kit::gfx::NullDeviceRecord().draws.empty());
    // Opens the update again to match the EndUpdate in TearDown.
    camera->BeginUpdate();
}

TEST(RenderUtilPack, TruncatesEachChannel) {
    // 0.5 x 255 is 127.5 and becomes 7F, 0.25 x 255 is 63.75 and becomes 3F. Rounding would give
    // 80 and 40. Alpha is in the top byte.
    EXPECT_EQ(RenderUtil::PackColour(Color::FromRGBA(1, 0.5f, 0.25f, 1)), 0xFFFF7F3Fu);
    EXPECT_EQ(RenderUtil::PackColour(Color::FromRGBA(0, 0, 0, 0.5f)), 0x7F000000u);
}

TEST_F(ImmediateTest, RectanglesDrawTheirCornersAsTwoTrianglesAndRestoreStates) {
    const float rect[4] = {10, 20, 30, 40};
    RenderUtil::DrawRect(rect, Color::FromRGBA(1, 1, 1, 1));
    ASSERT_EQ(kit::gfx::NullDeviceRecord().draws.size(), 2u);
    // Triangles (3, 2, 0) and (2, 1, 0) of the corners (x, y), (x+w, y), (x+w, y+h), (x, y+h).
    const float corners[4][2] = {{10, 20}, {40, 20}, {40, 60}, {10, 60}};
    for (int i = 0; i < 4; ++i) {
        auto [x, y] = Pixel(0, i);
        EXPECT_NEAR(x, corners[i][0] + 0.5f, 1e-4); // the half-pixel shift
        EXPECT_NEAR(y, corners[i][1] + 0.5f, 1e-4);
    }
    // Starts at a value the state does not take, so a query that wrote nothing would fail the
    // check.
    int32_t value = -1;
    kit::gfx::RenderStateGet(kit::gfx::kStateVertexAlpha, value);
    EXPECT_EQ(value, 0); // restored
}

TEST_F(ImmediateTest, TexturedRectSwitchesVertexAlphaByTheColourAlpha) {
    const float rect[4] = {0, 0, 10, 10}, uv[4] = {0, 0, 1, 1};
    for (float alpha : {1.0f, 0.5f}) {
        kit::gfx::NullDeviceRecord().stateSets.clear();
        RenderUtil::DrawTexturedRect(nullptr, rect, uv, Color::FromRGBA(1, 1, 1, alpha));
        bool setOn = false;
        // Looks through every change made during the call, because the state may be put back
        // before it returns.
        for (auto [state, v] : kit::gfx::NullDeviceRecord().stateSets) {
            setOn = setOn || (state == kit::gfx::kStateVertexAlpha && v == 1);
        }
        EXPECT_EQ(setOn, alpha != 1.0f) << alpha;
    }
    kit::gfx::NullDeviceRecord().stateSets.clear();
    RenderUtil::setRenderStates2D = false;
    RenderUtil::DrawTexturedRect(nullptr, rect, uv, Color::FromRGBA(1, 1, 1, 0.5f));
    // The switch is static and shared, so it is set back on for later tests.
    RenderUtil::setRenderStates2D = true;
    EXPECT_TRUE(kit::gfx::NullDeviceRecord().stateSets.empty());
}

TEST_F(ImmediateTest, RotatedSpriteTurnsItsCornersAboutThePivot) {
    const float rect[4] = {40, 40, 20, 10}, uv[4] = {0, 0, 1, 1};
    // For a quarter turn an offset (dx, dy) from the pivot becomes (dy, -dx).
    RenderUtil::DrawRotatedSprite(nullptr, rect, uv, 50, 50, float(M_PI / 2), Color::FromRGB(1, 1, 1));
    // Corner 0 (40, 40) is (-10, -10) from the pivot: x' = 50 - 10, y' = 50 + 10.
    auto [x0, y0] = Pixel(0, 0);
    EXPECT_NEAR(x0, 40.5f, 1e-4);
    EXPECT_NEAR(y0, 60.5f, 1e-4);
    // Corner 1 (60, 40): (10, -10) gives (50 - 10, 50 - 10).
    auto [x1, y1] = Pixel(0, 1);
    EXPECT_NEAR(x1, 40.5f, 1e-4);
    EXPECT_NEAR(y1, 40.5f, 1e-4);
}

TEST_F(ImmediateTest, ArcOfOneSegmentIsAStripOfFour) {
    // A parallel camera at the origin looking along +z shows (x, y) directly.
    kit::gfx::Camera* kit = camera->GetRwCamera();
    kit::gfx::CameraSetProjection(kit, kit::gfx::kParallel);
    // A window of 10 means that clip values times 10 give back world units, which the checks below
    // rely on.
    kit::gfx::CameraSetViewWindow(kit, {10, 10});
    // Rotate the arc's x-z plane to face the camera: a quarter turn about x.
    Quaternion toScreen = Quaternion::FromAxisAngle(float(-M_PI / 2), Vector3(1, 0, 0));
    RenderUtil::DrawArc3D(Vector3(0, 0, 5), toScreen, 2, 4, 0, float(M_PI / 2), 1, Color::FromRGB(1, 0, 0));
    ASSERT_EQ(kit::gfx::NullDeviceRecord().draws.size(), 1u);
    const auto& draw = kit::gfx::NullDeviceRecord().draws[0];
    EXPECT_EQ(draw.primitive, kit::gfx::kPrimTriStrip);
    // Each edge of the arc adds two vertices, and one segment has two edges: 2 x 2 = 4.
    ASSERT_EQ(draw.vertexCount, 4);
    // Radius B then A at the start angle, then B and A at the end; right shows left.
    const float expected[4][2] = {{-4, 0}, {-2, 0}, {0, 4}, {0, 2}};
    for (int i = 0; i < 4; ++i) {
        float x = draw.clip[size_t(i) * 4] * 10, y = -draw.clip[size_t(i) * 4 + 1] * 10;
        EXPECT_NEAR(x, expected[i][0], 1e-4) << i;
        EXPECT_NEAR(std::fabs(y), std::fabs(expected[i][1]), 1e-4) << i;
    }
}

} // namespace
