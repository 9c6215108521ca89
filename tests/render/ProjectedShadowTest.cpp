// Projected shadows and textures on the null device: the shadow camera's sizes, the
// texture mapping, the slope test on the track's triangles, the kept result without
// casters, the placed shadows drawn later stage by stage, and the failing creations.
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
#include <vector>

namespace {

// A caster that counts its draws.
class CountingCaster : public RenderObject {
public:
    void Serialize(Serializer&, const char*) override {}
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
    const float a = degrees * 3.14159265f / 180.0f;
    const Vector3 p0(x, 0, 0), p1(x, std::sin(a), std::cos(a)), p2(x + 1, 0, 0);
    // Clockwise seen from above: the front faces up.
    corners.push_back(p0);
    corners.push_back(upsideDown ? p1 : p2);
    corners.push_back(upsideDown ? p2 : p1);
}

class ProjectedShadowTest : public NullGraphics {
protected:
    void SetUp() override {
        StartGraphics(100, 100);
        TrackTriangles::Install(&triangles);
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
        EXPECT_EQ(ProjectedTexture::FacingUp(triangles.corners).size(), c.drawn ? 3u : 0u)
            << c.degrees << (c.upsideDown ? " upside down" : "");
    }
    // Drawn as one batch of the kept triangles, searched with radius 4.
    triangles.corners.clear();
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
    EXPECT_FLOAT_EQ(triangles.lastRadius, 4.0f);
    EXPECT_EQ(triangles.lastCentre, Vector3(1, 2, 3));
    const auto& draws = kit::gfx::NullDeviceRecord().draws;
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0].vertexCount, 6);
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
    EXPECT_FLOAT_EQ(shadow.GetTexture()->radius, 1.485f);
    EXPECT_EQ(shadow.GetTexture()->raster, result);
}

TEST_F(ProjectedShadowTest, PlacedShadowsAreDrawnLaterStageByStage) {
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
    ProjectedShadow* shadows[] = {&first, &idle, &second};
    RenderObject* drawn[] = {&casters[0], &casters[1], &casters[2]};
    ProjectedShadow::DrawDue(shadows, drawn, 3);
    EXPECT_EQ(casters[0].renders, 1);
    EXPECT_EQ(casters[1].renders, 0) << "not due";
    EXPECT_EQ(casters[2].renders, 1);
    EXPECT_FALSE(first.IsDrawDue());
    ASSERT_NE(first.GetResultRaster(), nullptr);
    ASSERT_NE(second.GetResultRaster(), nullptr);
    // Both silhouettes (untextured), then each blur draw of the first and the second.
    const auto& draws = kit::gfx::NullDeviceRecord().draws;
    ASSERT_EQ(draws.size(), 2u + 2u * 2u * 2u);
    EXPECT_EQ(draws[0].textureRaster, 0);
    EXPECT_EQ(draws[1].textureRaster, 0);
    const int32_t a = kit::gfx::RasterHandle(first.GetResultRaster());
    const int32_t b = kit::gfx::RasterHandle(second.GetResultRaster());
    EXPECT_EQ(draws[2].textureRaster, a);
    EXPECT_EQ(draws[3].textureRaster, b);
    EXPECT_EQ(draws[6].textureRaster, a);
    EXPECT_EQ(draws[7].textureRaster, b);
    // Drawn once: a second call finds nothing due.
    ProjectedShadow::DrawDue(shadows, drawn, 3);
    EXPECT_EQ(casters[0].renders, 1);
}

TEST_F(ProjectedShadowTest, EachFailingCreationGivesFalse) {
    struct Case {
        bool antialiasing;
        int type;
        int skip; // creations of the type that succeed before the one that fails
    } const cases[] = {
        {false, kit::gfx::kRasterZBuffer, 0},       {false, kit::gfx::kRasterZBuffer, 1},
        {false, kit::gfx::kRasterCameraTexture, 0}, {false, kit::gfx::kRasterCameraTexture, 1},
        {true, kit::gfx::kRasterCameraTexture, 1},  {true, kit::gfx::kRasterCameraTexture, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.type << " after " << c.skip);
        ProjectedShadow shadow;
        shadow.antialiasing = c.antialiasing;
        kit::gfx::NullDeviceFailRasterCreates(c.type, 1, c.skip);
        EXPECT_FALSE(shadow.Create(64));
        EXPECT_FALSE(shadow.IsCreated());
        kit::gfx::NullDeviceFailRasterCreates(0, 0);
        // Nothing is drawn by a shadow that could not be made.
        ProjectedShadow::Sphere sphere;
        CountingCaster caster;
        RenderObject* casters[] = {&caster};
        shadow.Update(true, casters, 1, sphere, Vector3());
        EXPECT_EQ(caster.renders, 0);
        shadow.Render();
    }
    ProjectedShadow antialiased;
    antialiased.antialiasing = true;
    EXPECT_TRUE(antialiased.Create(64));
}

} // namespace
