// A world point's view fractions and depth for a camera, against the projection the
// scene draws with (kit::gfx::CameraGetProjectionMatrix): the centre, the view
// window's edges with an offset, a turned camera, points behind and level with it,
// and a parallel camera.
#include "render/ViewProjection.h"
#include "kit/gfx/camera.h"
#include "kit/gfx/frame.h"

#include <gtest/gtest.h>

namespace {
namespace gfx = kit::gfx;

class ViewProjection : public ::testing::Test {
protected:
    void SetUp() override {
        camera = gfx::CameraCreate();
        gfx::CameraSetFrame(camera, gfx::FrameCreate());
    }
    // The frame is reached through the camera, so it has to be destroyed while the camera still
    // exists.
    void TearDown() override {
        gfx::FrameDestroy(gfx::CameraGetFrame(camera));
        gfx::CameraDestroy(camera);
    }
    // The camera at `pos`, turned `degrees` about y.
    void Place(gfx::V3 pos, float degrees) {
        // The position is set after the rotation is built, so the camera turns about its own place
        // and not about the world's origin.
        gfx::Matrix m = gfx::RotationMatrix({0, 1, 0}, degrees);
        m.pos = pos;
        *gfx::FrameGetMatrix(gfx::CameraGetFrame(camera)) = m;
        // The matrix was written through a pointer, so the frame has to be told before World reads
        // its LTM.
        gfx::FrameUpdateObjects(gfx::CameraGetFrame(camera));
    }
    // The world point that lies at `seen` in the camera's space.
    Vector3 World(gfx::V3 seen) const {
        // The LTM takes camera space to world space. The answer depends on where the camera stands
        // at this moment, so Place has to come first.
        const gfx::V3 p = gfx::TransformPoint(gfx::FrameGetLTM(gfx::CameraGetFrame(camera)), seen);
        return Vector3(p.x, p.y, p.z);
    }
    // Where the scene's projection puts the camera-space point, as view fractions.
    std::pair<float, float> Drawn(gfx::V3 seen) const {
        // Points are row vectors here: each clip component sums a column of the matrix, with row 3
        // as the translation.
        const gfx::Matrix4 m = gfx::CameraGetProjectionMatrix(camera);
        float clip[4];
        for (int c = 0; c < 4; ++c)
            clip[c] = seen.x * m.m[0][c] + seen.y * m.m[1][c] + seen.z * m.m[2][c] + m.m[3][c];
        // Maps clip -1..1 to 0..1 after the divide by w. No axis is flipped here, so the mirrored
        // x and the downward y come from the matrix itself.
        return {0.5f + 0.5f * clip[0] / clip[3], 0.5f + 0.5f * clip[1] / clip[3]};
    }
    gfx::Camera* camera = nullptr;
};

// The window is half the view's size at depth 1, so x = 0.5 - (seen.x / seen.z - offset.x) / (2 x
// window.x), and y likewise. For {1, 0, 2}: 1 / 2 = 0.5, over 2 x 0.5, gives 0.5 - 0.5 = 0. For
// {3, 1, 4} with offset {0.25, -0.25}: 0.75 - 0.25 = 0.5 and 0.25 + 0.25 = 0.5, so both land on 0.
TEST_F(ViewProjection, PointsInFrontLandWhereTheSceneDrawsThem) {
    struct Case {
        const char* what;
        gfx::V2 window, offset;
        float turn;
        gfx::V3 seen; // camera space
        float x, y;   // view fractions
    } const cases[] = {
        {"the centre of the view", {0.5f, 0.375f}, {0, 0}, 0, {0, 0, 7}, 0.5f, 0.5f},
        {"the camera's right shows on the left edge", {0.5f, 0.375f}, {0, 0}, 0, {1, 0, 2}, 0.0f, 0.5f},
        {"its left on the right edge", {0.5f, 0.375f}, {0, 0}, 0, {-1, 0, 2}, 1.0f, 0.5f},
        {"up at the top edge", {0.5f, 0.375f}, {0, 0}, 0, {0, 0.75f, 2}, 0.5f, 0.0f},
        {"down at the bottom edge", {0.5f, 0.375f}, {0, 0}, 0, {0, -0.75f, 2}, 0.5f, 1.0f},
        {"an offset moves the centre", {0.5f, 0.5f}, {0.25f, -0.25f}, 0, {0.25f, -0.25f, 1}, 0.5f, 0.5f},
        {"and the edges with it", {0.5f, 0.5f}, {0.25f, -0.25f}, 0, {3, 1, 4}, 0.0f, 0.0f},
        {"a turned camera",
         {0.5f, 0.375f},
         {0, 0},
         120,
         {0.3f, -0.2f, 5},
         0.5f - 0.3f / 5,
         0.5f + 0.2f / 3.75f},
    };
    for (const Case& c : cases) {
        // The cases share one camera, so each sets window, offset and place anew and inherits
        // nothing from the case before.
        gfx::CameraSetViewWindow(camera, c.window);
        gfx::CameraSetViewOffset(camera, c.offset);
        Place({4, 1, -3}, c.turn);
        const ViewPoint point = ProjectToView(*camera, World(c.seen));
        const auto [drawnX, drawnY] = Drawn(c.seen);
        EXPECT_TRUE(point.inFront) << c.what;
        // The depth is the distance along the camera's z axis in world units, not a clip-space
        // depth.
        EXPECT_NEAR(point.depth, c.seen.z, 1e-4f) << c.what;
        EXPECT_NEAR(point.x, c.x, 1e-5f) << c.what;
        EXPECT_NEAR(point.y, c.y, 1e-5f) << c.what;
        // The values above are worked out by hand and these come from the scene's matrix. Checking
        // both catches an error that the formula and the matrix might share.
        EXPECT_NEAR(point.x, drawnX, 1e-5f) << c.what << ": as the scene draws it";
        EXPECT_NEAR(point.y, drawnY, 1e-5f) << c.what << ": as the scene draws it";
    }
}

TEST_F(ViewProjection, PointsLevelWithOrBehindTheCameraHaveNoPlace) {
    gfx::CameraSetViewWindow(camera, {0.5f, 0.375f});
    Place({4, 1, -3}, 30);
    // Level with the camera, well behind it, and only just behind it.
    for (gfx::V3 seen : {gfx::V3{1, 1, 0}, gfx::V3{0, 0, -5}, gfx::V3{0.2f, 0, -1e-4f}}) {
        const ViewPoint point = ProjectToView(*camera, World(seen));
        EXPECT_FALSE(point.inFront) << seen.z;
        // The comparison is exact: points without a place get the middle of the view as a fixed
        // value, not the result of a division.
        EXPECT_EQ(point.x, 0.5f) << seen.z;
        EXPECT_EQ(point.y, 0.5f) << seen.z;
    }
}

// Without the divide, x = 0.5 - 5 / (2 x 10) = 0.25 and y = 0.5 + 2.5 / (2 x 5) = 0.75 at both
// depths. Dividing by a depth of 40 would move x to about 0.494.
TEST_F(ViewProjection, AParallelCameraDoesNotDivideByDepth) {
    gfx::CameraSetProjection(camera, gfx::kParallel);
    gfx::CameraSetViewWindow(camera, {10, 5});
    for (float depth : {1.0f, 40.0f}) {
        const gfx::V3 seen{5, -2.5f, depth};
        const ViewPoint point = ProjectToView(*camera, World(seen));
        const auto [drawnX, drawnY] = Drawn(seen);
        EXPECT_NEAR(point.x, 0.25f, 1e-5f) << depth;
        EXPECT_NEAR(point.y, 0.75f, 1e-5f) << depth;
        EXPECT_NEAR(point.x, drawnX, 1e-5f) << depth;
        EXPECT_NEAR(point.y, drawnY, 1e-5f) << depth;
    }
}

} // namespace
