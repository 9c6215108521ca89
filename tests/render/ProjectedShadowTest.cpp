// Projected shadows and textures on the null device: the shadow camera's sizes, the
// texture mapping, the slope test on the track's triangles, the kept result without
// casters, the placed shadows drawn later into the atlas (at most two a frame), the
// shadow following its anchor, the atlas's tiles, and the failing creations.
#include "render/ProjectedShadow.h"
#include "kit/gfx/camera.h"
#include "kit/gfx/engine.h"
#include "kit/gfx/null.h"
#include "kit/gfx/raster.h"
#include "render/Camera.h"
#include "render/TrackTriangles.h"
#include "tests/render/NullGraphics.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

// A caster that counts its draws.
class CountingCaster : public RenderObject {
public:
    void Serialize(Serializer&, const char*) override {}
    // Draws nothing itself, so a draw the null device records comes from the shadow code.
    void Render() override { ++renders; }
    void Update(float) override {}
    int renders = 0;
};

// Triangles of the test, whatever the sphere.
class FakeTriangles : public TrackTriangles {
public:
    void QuerySphere(const Vector3& centre, float radius, std::vector<Vector3>& out) override {
        lastCentre = centre;
        lastRadius = radius;
        out.insert(out.end(), corners.begin(), corners.end());
    }
    std::vector<Vector3> corners;
    Vector3 lastCentre;
    float lastRadius = 0.0f;
};

// A unit triangle at x tilted about the x axis by `degrees` (0: flat, facing up).
void AddTilted(std::vector<Vector3>& corners, float x, float degrees, bool upsideDown = false) {
    // The edge to p1 swings up from the z axis, which leans the normal by the same angle: at 30
    // degrees p1 is (x, 0.5, 0.866) and the normal's upward part is cos 30 = 0.866.
    const float a = degrees * 3.14159265f / 180.0f;
    const Vector3 p0(x, 0, 0), p1(x, std::sin(a), std::cos(a)), p2(x + 1, 0, 0);
    // Clockwise seen from above: the front faces up.
    corners.push_back(p0);
    // Swapping the last two corners reverses the winding and so turns the front face down.
    corners.push_back(upsideDown ? p1 : p2);
    corners.push_back(upsideDown ? p2 : p1);
}

class ProjectedShadowTest : public NullGraphics {
protected:
    void SetUp() override {
        StartGraphics(100, 100);
        // The fake is installed by pointer for all users of TrackTriangles, so TearDown must
        // remove it before the fixture that owns it goes.
        TrackTriangles::Install(&triangles);
        // Emptied after the start-up, so that only what the test itself does is counted.
        kit::gfx::NullDeviceRecord() = kit::gfx::NullRecord{};
    }
    void TearDown() override {
        TrackTriangles::Install(nullptr);
        NullGraphics::TearDown();
    }
    FakeTriangles triangles;
};

TEST_F(ProjectedShadowTest, CameraFitsTheSphereAndFollowsThePosition) {
    ProjectedShadow shadow;
    ASSERT_TRUE(shadow.Create(64));
    ProjectedShadow::Sphere sphere;
    sphere.radius = 1.0f;
    const Vector3 at(10, 1, -4);
    shadow.Update(false, nullptr, 0, sphere, at);
    kit::gfx::Camera* camera = shadow.GetShadowCamera();
    // For radius 1 the window is 1.485, the far plane lies at twice that, 2.97, and the near plane
    // at a thousandth of it, 0.001485.
    EXPECT_FLOAT_EQ(camera->viewWindow.x, 1.485f);
    EXPECT_FLOAT_EQ(camera->viewWindow.y, 1.485f);
    EXPECT_FLOAT_EQ(kit::gfx::CameraGetFarClipPlane(camera), 2.97f);
    EXPECT_FLOAT_EQ(kit::gfx::CameraGetNearClipPlane(camera), 0.001485f);
    EXPECT_EQ(camera->projection, kit::gfx::kParallel);
    // Half the far clip back from the position along the view.
    const kit::gfx::Matrix& placed = kit::gfx::FrameGetLTM(camera->frame);
    const kit::gfx::V3 middle = placed.pos + placed.at * 1.485f;
    EXPECT_NEAR(middle.x, at.x, 1e-4f);
    EXPECT_NEAR(middle.y, at.y, 1e-4f);
    EXPECT_NEAR(middle.z, at.z, 1e-4f);
    EXPECT_LT(placed.at.y, -0.5f) << "the light looks down";
}

TEST_F(ProjectedShadowTest, TextureMatrixMapsTheOriginToTheCentre) {
    ProjectedTexture texture;
    texture.radius = 3.0f;
    texture.SetPosition(Vector3(5, 2, 1));
    texture.SetRotation(Quaternion::FromAxisAngle(0.7f, Vector3(0, 1, 0)));
    const kit::gfx::Matrix m = texture.TextureMatrix();
    const kit::gfx::Matrix projector = RenderWare::MakeMatrix(*texture.GetPosition(), *texture.GetRotation());
    struct Case {
        float right, up;
        float u, v;
    } const cases[] = {{0, 0, 0.5f, 0.5f}, {3, 0, 0.0f, 0.5f}, {-3, 0, 1.0f, 0.5f}, {0, 3, 0.5f, 0.0f}};
    // In the projector's axes u is 0.5 - right / (2 * radius): right 3 gives 0 and right -3 gives
    // 1. v falls with up in the same way, so up 3 gives 0. The texture thus spans one radius to
    // each side of the centre.
    for (const Case& c : cases) {
        const kit::gfx::V3 point = projector.pos + projector.right * c.right + projector.up * c.up;
        const kit::gfx::V3 uv = kit::gfx::TransformPoint(m, point);
        EXPECT_NEAR(uv.x, c.u, 1e-5f) << c.right << " " << c.up;
        EXPECT_NEAR(uv.y, c.v, 1e-5f) << c.right << " " << c.up;
    }
}

TEST_F(ProjectedShadowTest, OnlyTrianglesWithinFortyFiveDegreesOfUpAreDrawn) {
    struct Case {
        float degrees;
        bool upsideDown;
        bool drawn;
    } const cases[] = {{0, false, true},   {30, false, true}, {44, false, true},
                       {46, false, false}, {0, true, false},  {90, false, false}};
    for (const Case& c : cases) {
        triangles.corners.clear();
        AddTilted(triangles.corners, 0, c.degrees, c.upsideDown);
        // The normal's upward part is the cosine of the tilt, and the limit is cos 45 = 0.707: 44
        // degrees gives 0.719 and is kept, 46 gives 0.695 and is dropped. A flat triangle facing
        // down gives -1. Kept triangles come back as three corners each.
        EXPECT_EQ(ProjectedTexture::FacingUp(triangles.corners).size(), c.drawn ? 3u : 0u)
            << c.degrees << (c.upsideDown ? " upside down" : "");
    }
    // Drawn as one batch of the kept triangles, searched with radius 4.
    triangles.corners.clear();
    // Of these four triangles the ones at 30 and 44 degrees stay, which makes the 6 vertices
    // checked below.
    AddTilted(triangles.corners, 0, 30);
    AddTilted(triangles.corners, 2, 44);
    AddTilted(triangles.corners, 4, 46);
    AddTilted(triangles.corners, 6, 0, true);
    Camera* camera = RwGraphics::Instance()->GetPrimaryCamera();
    ASSERT_TRUE(camera->BeginUpdate());
    kit::gfx::NullDeviceRecord() = kit::gfx::NullRecord{};
    ProjectedTexture texture;
    texture.radius = 10.0f;
    texture.SetPosition(Vector3(1, 2, 3));
    texture.Render();
    camera->EndUpdate();
    // The texture's radius of 10 does not widen the search past 4.
    EXPECT_FLOAT_EQ(triangles.lastRadius, 4.0f);
    EXPECT_EQ(triangles.lastCentre, Vector3(1, 2, 3));
    const auto& draws = kit::gfx::NullDeviceRecord().draws;
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0].vertexCount, 6);
    // 0.35 * 255 = 89.25, which is cut to 89, or 0x59. The test sets no alpha, so this is the
    // default.
    EXPECT_EQ(draws[0].colours[0], 0x59595959u) << "alpha 0.35 in every channel";
}

TEST_F(ProjectedShadowTest, WithoutCastersTheLastResultStays) {
    ProjectedShadow shadow;
    ASSERT_TRUE(shadow.Create(64));
    ProjectedShadow::Sphere sphere;
    sphere.radius = 1.0f;
    shadow.Render(); // nothing drawn yet: no result
    EXPECT_EQ(shadow.GetResultRaster(), nullptr);
    CountingCaster caster;
    RenderObject* casters[] = {&caster, &caster};
    shadow.Update(true, casters, 1, sphere, Vector3());
    EXPECT_EQ(caster.renders, 1) << "count 1: only the first caster";
    kit::gfx::Raster* result = shadow.GetResultRaster();
    ASSERT_NE(result, nullptr);
    // Neither call draws: this one has a count of 0, the next a first argument of false. The
    // position is still taken over, and Render below searches around (8, 0, 0).
    shadow.Update(true, casters, 0, sphere, Vector3(4, 0, 0));
    shadow.Update(false, casters, 1, sphere, Vector3(8, 0, 0));
    EXPECT_EQ(caster.renders, 1);
    EXPECT_EQ(shadow.GetResultRaster(), result);
    // The shadow is drawn where the casters are now, with the shadow's alpha.
    AddTilted(triangles.corners, 0, 0);
    shadow.SetAlpha(0.5f);
    Camera* camera = RwGraphics::Instance()->GetPrimaryCamera();
    ASSERT_TRUE(camera->BeginUpdate());
    shadow.Render();
    camera->EndUpdate();
    EXPECT_EQ(triangles.lastCentre, Vector3(8, 0, 0));
    EXPECT_FLOAT_EQ(shadow.GetTexture()->alpha, 0.5f);
    // The radius equals the shadow camera's window, so the texture covers on the ground the same
    // width the camera saw.
    EXPECT_FLOAT_EQ(shadow.GetTexture()->radius, 1.485f);
    EXPECT_EQ(shadow.GetTexture()->raster, result);
}

TEST_F(ProjectedShadowTest, PlacedShadowsAreDrawnLaterIntoOnePageAndBlurredInOneDrawEach) {
    ProjectedShadow first, second, idle;
    ASSERT_TRUE(first.Create(64));
    ASSERT_TRUE(second.Create(64));
    ASSERT_TRUE(idle.Create(64));
    ProjectedShadow::Sphere sphere;
    sphere.radius = 1.0f;
    first.Place(true, sphere, Vector3(1, 0, 0));
    second.Place(true, sphere, Vector3(2, 0, 0));
    idle.Place(false, sphere, Vector3(3, 0, 0));
    EXPECT_TRUE(first.IsDrawDue());
    EXPECT_FALSE(idle.IsDrawDue());
    EXPECT_EQ(first.refreshes, 1);
    EXPECT_TRUE(kit::gfx::NullDeviceRecord().draws.empty()) << "placing draws nothing";
    EXPECT_EQ(first.GetResultRaster(), nullptr);

    CountingCaster casters[3];
    // Shadows and casters pair up by index, and the idle shadow sits in the middle so that a
    // mix-up would draw the wrong caster.
    ProjectedShadow* shadows[] = {&first, &idle, &second};
    RenderObject* drawn[] = {&casters[0], &casters[1], &casters[2]};
    ProjectedShadow::DrawDue(shadows, drawn, 3);
    EXPECT_EQ(casters[0].renders, 1);
    EXPECT_EQ(casters[1].renders, 0) << "not due";
    EXPECT_EQ(casters[2].renders, 1);
    EXPECT_FALSE(first.IsDrawDue());
    kit::gfx::Raster* a = first.GetResultRaster();
    kit::gfx::Raster* b = second.GetResultRaster();
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    // Two tiles of one page, side by side.
    EXPECT_EQ(kit::gfx::RasterGetRoot(a), kit::gfx::RasterGetRoot(b));
    EXPECT_NE(std::make_pair(a->offsetX, a->offsetY), std::make_pair(b->offsetX, b->offsetY));
    EXPECT_EQ(a->width, 64);
    // Both silhouettes (untextured), then one kernel draw of each casters' tile into
    // its result.
    const auto& draws = kit::gfx::NullDeviceRecord().draws;
    // Two shadows with two draws each; the casters add none.
    ASSERT_EQ(draws.size(), 2u + 2u);
    EXPECT_EQ(draws[0].textureRaster, 0);
    EXPECT_EQ(draws[1].textureRaster, 0);
    EXPECT_EQ(draws[2].textureRaster,
              kit::gfx::RasterHandle(kit::gfx::CameraGetRaster(first.GetShadowCamera())));
    EXPECT_EQ(draws[3].textureRaster,
              kit::gfx::RasterHandle(kit::gfx::CameraGetRaster(second.GetShadowCamera())));
    for (size_t i = 0; i < draws.size(); ++i)
        EXPECT_EQ(draws[i].kernel, i < 2 ? kit::gfx::kKernelNone : kit::gfx::kKernelBinomial5) << i;
    // Drawn once: a second call finds nothing due.
    ProjectedShadow::DrawDue(shadows, drawn, 3);
    EXPECT_EQ(casters[0].renders, 1);
}

TEST_F(ProjectedShadowTest, AtMostTwoDrawInAFrameThoseWaitingLongestFirst) {
    constexpr int kShadows = 4;
    ProjectedShadow shadows[kShadows];
    ProjectedShadow* list[kShadows];
    CountingCaster casters[kShadows];
    RenderObject* drawn[kShadows];
    for (int i = 0; i < kShadows; ++i) {
        ASSERT_TRUE(shadows[i].Create(64));
        list[i] = &shadows[i];
        drawn[i] = &casters[i];
    }
    ProjectedShadow::Sphere sphere;
    sphere.radius = 1.0f;
    struct Case {
        const char* due;   // '1' where the shadow asks to be drawn this frame
        const char* drawn; // '1' where it draws
    } const frames[] = {
        {"1111", "1100"}, // none drew yet: in the order given
        {"1111", "0011"}, // the two still waiting from the frame before
        {"1111", "1100"}, // the first two drew longest ago
        {"0001", "0011"}, // the third still waits, the fourth asks again
        {"0000", "0000"},
    };
    // Being due carries over between frames: in the first, shadows 0 and 1 draw while 2 and 3 stay
    // due, so those two go first in the second frame although all four ask again.
    for (const Case& frame : frames) {
        SCOPED_TRACE(frame.due);
        int before[kShadows];
        for (int i = 0; i < kShadows; ++i) {
            // The counts only grow, so a draw in this frame shows as a difference. A '0' leaves
            // the shadow alone and does not withdraw an earlier request.
            before[i] = casters[i].renders;
            if (frame.due[i] == '1')
                shadows[i].Place(true, sphere, Vector3(float(i), 0, 0));
        }
        ProjectedShadow::DrawDue(list, drawn, kShadows);
        std::string seen;
        for (int i = 0; i < kShadows; ++i)
            seen += casters[i].renders > before[i] ? '1' : '0';
        EXPECT_EQ(seen, frame.drawn);
    }
    // One left out stays due, with the texture it had, until a frame draws it.
    for (int i = 0; i < 3; ++i)
        shadows[i].Place(true, sphere, Vector3());
    // Shadows 0 and 1 last drew in the third frame and 2 in the fourth, so 2 is the one left out
    // now and needs the second DrawDue.
    const int waiting = casters[2].renders;
    ProjectedShadow::DrawDue(list, drawn, kShadows);
    EXPECT_TRUE(shadows[2].IsDrawDue());
    EXPECT_EQ(casters[2].renders, waiting);
    EXPECT_NE(shadows[2].GetResultRaster(), nullptr);
    ProjectedShadow::DrawDue(list, drawn, kShadows);
    EXPECT_FALSE(shadows[2].IsDrawDue());
    EXPECT_EQ(casters[2].renders, waiting + 1);
}

TEST_F(ProjectedShadowTest, BetweenPlacingsTheShadowFollowsItsAnchor) {
    ProjectedShadow shadow;
    ASSERT_TRUE(shadow.Create(64));
    CountingCaster caster;
    RenderObject* casters[] = {&caster};
    ProjectedShadow* self = &shadow;
    ProjectedShadow::Sphere sphere;
    sphere.radius = 1.0f;
    // The sphere's centre 1 m up and 0.5 m ahead of the bike at (10, 0, 0).
    shadow.Place(true, sphere, Vector3(10.5f, 1, 0), Vector3(10, 0, 0));
    ProjectedShadow::DrawDue(&self, casters, 1);
    // The offset of the centre from the anchor, (0.5, 1, 0), is kept, so an anchor at (14, 0, 2)
    // puts the centre at (14.5, 1, 2) without another draw of the caster.
    shadow.Follow(false, Vector3(14, 0, 2));
    EXPECT_FALSE(shadow.IsDrawDue());
    AddTilted(triangles.corners, 0, 0);
    Camera* camera = RwGraphics::Instance()->GetPrimaryCamera();
    ASSERT_TRUE(camera->BeginUpdate());
    shadow.Render();
    camera->EndUpdate();
    EXPECT_EQ(triangles.lastCentre, Vector3(14.5f, 1, 2));
    EXPECT_FLOAT_EQ(shadow.GetTexture()->radius, 1.485f) << "the size drawn";
    // Passing true asks for a new draw, which counts as a refresh, but the caster is not drawn
    // until a later DrawDue.
    shadow.Follow(true, Vector3(14, 0, 2));
    EXPECT_TRUE(shadow.IsDrawDue());
    EXPECT_EQ(shadow.refreshes, 2);
    EXPECT_EQ(caster.renders, 1);
}

TEST_F(ProjectedShadowTest, TilesAreHandedOutAndTakenBack) {
    // A tile is told by its place in the page, which is enough while the shadows compared share
    // one page.
    auto tileOf = [](const ProjectedShadow& shadow) {
        const kit::gfx::Raster* tile = kit::gfx::CameraGetRaster(shadow.GetShadowCamera());
        return std::make_pair(tile->offsetX, tile->offsetY);
    };
    auto first = std::make_unique<ProjectedShadow>();
    ProjectedShadow second;
    ASSERT_TRUE(first->Create(64));
    ASSERT_TRUE(second.Create(64));
    const auto freed = tileOf(*first);
    EXPECT_NE(freed, tileOf(second));
    // Destroying the shadow gives its tile back. The second shadow still holds the page, and the
    // next one made takes the gap instead of a fresh tile.
    first.reset();
    ProjectedShadow third;
    ASSERT_TRUE(third.Create(64));
    EXPECT_EQ(tileOf(third), freed);
    // Another size gets a page of its own; a full page gets another.
    ProjectedShadow small;
    ASSERT_TRUE(small.Create(32));
    EXPECT_NE(kit::gfx::RasterGetRoot(kit::gfx::CameraGetRaster(small.GetShadowCamera())),
              kit::gfx::RasterGetRoot(kit::gfx::CameraGetRaster(second.GetShadowCamera())));
    std::vector<std::unique_ptr<ProjectedShadow>> more;
    std::set<const kit::gfx::Raster*> pages;
    for (int i = 0; i < 16; ++i) {
        // Kept alive in the vector, since a destroyed shadow would free its tile. With second and
        // third there are 18: 14 of these fill the first page of 16 and the last 2 open another.
        more.push_back(std::make_unique<ProjectedShadow>());
        ASSERT_TRUE(more.back()->Create(64));
        pages.insert(kit::gfx::RasterGetRoot(kit::gfx::CameraGetRaster(more.back()->GetShadowCamera())));
    }
    EXPECT_EQ(pages.size(), 2u) << "18 tiles of 64 on pages of 16";
}

TEST_F(ProjectedShadowTest, EachFailingCreationGivesFalse) {
    struct Case {
        bool antialiasing;
        int type;
        int creations; // of the type: a page's rasters and the tile's, for each tile size
    } const cases[] = {
        {false, kit::gfx::kRasterZBuffer, 2},
        {false, kit::gfx::kRasterCameraTexture, 4},
        {true, kit::gfx::kRasterZBuffer, 4},
        {true, kit::gfx::kRasterCameraTexture, 8},
    };
    for (const Case& c : cases) {
        int skip = 0;
        // Each round lets skip creations of the type succeed and fails the next. Once skip reaches
        // the number Create really makes, nothing fails and the loop ends: for a count of 2, skips
        // 0 and 1 fail and 2 succeeds. The ASSERT_LE ends the loop should Create go on failing.
        for (;; ++skip) {
            SCOPED_TRACE(testing::Message() << c.type << " after " << skip);
            ASSERT_LE(skip, c.creations);
            // A new shadow each round: it must give its tiles and pages back when destroyed, or a
            // later round would create fewer rasters than the table says.
            ProjectedShadow shadow;
            shadow.antialiasing = c.antialiasing;
            kit::gfx::NullDeviceFailRasterCreates(c.type, 1, skip);
            const bool made = shadow.Create(64);
            // Disarmed at once, because after a successful Create the failure is still waiting and
            // would hit a later creation.
            kit::gfx::NullDeviceFailRasterCreates(0, 0);
            EXPECT_EQ(shadow.IsCreated(), made);
            if (made)
                break;
            // Nothing is drawn by a shadow that could not be made.
            ProjectedShadow::Sphere sphere;
            CountingCaster caster;
            RenderObject* casters[] = {&caster};
            shadow.Update(true, casters, 1, sphere, Vector3());
            EXPECT_EQ(caster.renders, 0);
            shadow.Render();
        }
        EXPECT_EQ(skip, c.creations) << c.antialiasing << " " << c.type;
    }
}

} // namespace
