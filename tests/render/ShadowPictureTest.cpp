// A projected shadow on the GL device: an L-shaped caster's silhouette, and its shadow
// on a flat grid of track triangles, compared with stored pictures.
#include "kit/gfx/camera.h"
#include "kit/gfx/clump.h"
#include "kit/gfx/engine.h"
#include "kit/gfx/frame.h"
#include "render/Immediate3DCache.h"
#include "render/ProjectedShadow.h"
#include "render/RenderStateSaver.h"
#include "render/RenderUtil.h"
#include "render/TrackTriangles.h"
#include "render/World.h"
#include "tests/support/GLGraphics.h"
#include "tools/content/Meshes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

// Three half-metre boxes on the ground: two along +z and one to the +x side of the
// first, an L seen from above.
class LCaster : public RenderObject {
public:
    LCaster() {
        const kit::gfx::V3 places[3] = {{0, 0.25f, 0}, {0, 0.25f, 0.5f}, {0.5f, 0.25f, 0}};
        for (const kit::gfx::V3& at : places) {
            kit::gfx::Clump* box = content::MakeBoxClump(0.5f, "none");
            kit::gfx::MaterialSetTexture(box->atomics[0]->geometry->materials[0], nullptr);
            kit::gfx::FrameGetMatrix(box->frame)->pos = at;
            kit::gfx::FrameUpdateObjects(box->frame);
            boxes.push_back(box);
        }
    }
    ~LCaster() override {
        for (kit::gfx::Clump* box : boxes)
            kit::gfx::ClumpDestroy(box);
    }
    void Serialize(Serializer&, const char*) override {}
    void Render() override {
        for (kit::gfx::Clump* box : boxes)
            kit::gfx::ClumpRender(box);
    }
    void Update(float) override {}
    std::vector<kit::gfx::Clump*> boxes;
};

// A flat grid of 1 m squares round the origin at y = 0, fronts up (clockwise from above).
class FlatGrid : public TrackTriangles {
public:
    void QuerySphere(const Vector3&, float, std::vector<Vector3>& out) override {
        for (int x = -4; x < 4; ++x) {
            for (int z = -4; z < 4; ++z) {
                const Vector3 a(float(x), 0, float(z)), b(float(x + 1), 0, float(z)),
                    c(float(x), 0, float(z + 1)), d(float(x + 1), 0, float(z + 1));
                for (const Vector3& p : {a, b, c, b, d, c})
                    out.push_back(p);
            }
        }
    }
};

class ShadowPictures : public testsupport::GLGraphics {
protected:
    void SetUp() override {
        StartGraphics(nullptr);
        if (HasFatalFailure())
            return;
        Immediate3DCache::Instance()->Init();
        TrackTriangles::Install(&grid);
        ProjectedShadow::SetLightAngles(kPiHalf, 0.0f); // straight down
    }
    void TearDown() override {
        ProjectedShadow::SetLightAngles(1.3089969f, -0.7853981f);
        TrackTriangles::Install(nullptr);
        Immediate3DCache::Instance()->Exit();
        StopGraphics(nullptr);
    }
    // The grid's squares in two greys, then the shadow over them.
    void DrawGrid() {
        std::vector<Vector3> corners;
        grid.QuerySphere(Vector3(), 4.0f, corners);
        std::vector<kit::gfx::Im3DVertex> vertices(corners.size());
        for (size_t i = 0; i < corners.size(); ++i) {
            vertices[i].position = {corners[i].x, corners[i].y, corners[i].z};
            const int square = int(std::floor(corners[i / 6 * 6].x)) + int(std::floor(corners[i / 6 * 6].z));
            vertices[i].colour = (square & 1) == 0 ? 0xFFC0C0C0u : 0xFFA0A0A0u;
        }
        RenderStateSaver states;
        states.Set(kit::gfx::kStateCullMode, kit::gfx::kCullNone);
        states.Set(kit::gfx::kStateTextureRaster, 0);
        if (kit::gfx::Im3DTransform(vertices.data(), int(vertices.size()), nullptr,
                                    kit::gfx::kIm3DVertexRGBA)) {
            kit::gfx::Im3DRenderPrimitive(kit::gfx::kPrimTriList);
            kit::gfx::Im3DEnd();
        }
    }
    // The primary camera's pixel of a world point.
    std::pair<int, int> PixelOf(const Vector3& point) {
        kit::gfx::Camera* camera = primary->GetRwCamera();
        const kit::gfx::Matrix view = kit::gfx::CameraGetViewMatrix(camera);
        const kit::gfx::Matrix4 projection = kit::gfx::CameraGetProjectionMatrix(camera);
        const kit::gfx::V3 p = kit::gfx::TransformPoint(view, {point.x, point.y, point.z});
        float clip[4];
        for (int c = 0; c < 4; ++c)
            clip[c] = p.x * projection.m[0][c] + p.y * projection.m[1][c] + p.z * projection.m[2][c] +
                      projection.m[3][c];
        return {int((clip[0] / clip[3] + 1) * 0.5f * kWidth), int((clip[1] / clip[3] + 1) * 0.5f * kHeight)};
    }
    static constexpr float kPiHalf = 1.5707963f;
    FlatGrid grid;
};

TEST_F(ShadowPictures, SilhouetteOfAnLAndItsShadowOnAGrid) {
    LCaster caster;
    RenderObject* casters[] = {&caster};
    ProjectedShadow shadow;
    ASSERT_TRUE(shadow.Create(64));
    ProjectedShadow::Sphere sphere;
    sphere.centre = Vector3(0.25f, 0.25f, 0.25f);
    sphere.radius = 0.8f;
    shadow.Update(true, casters, 1, sphere, sphere.centre);
    ASSERT_NE(shadow.GetResultRaster(), nullptr);

    // The soft white L on black, as the shadow camera saw it.
    ASSERT_TRUE(primary->BeginUpdate());
    primary->Clear(Color::FromRGBA(0.2f, 0.3f, 0.5f, 1), 3);
    const float rect[4] = {20, 0, 120, 120}, uv[4] = {0, 0, 1, 1};
    RenderUtil::DrawTexturedRect(shadow.GetResultRaster(), rect, uv, Color::FromRGBA(1, 1, 1, 1));
    primary->EndUpdate();
    EXPECT_TRUE(testsupport::MatchesStoredPicture("shadow_silhouette", Read()));

    // Thrown onto the grid: 30 % bright under the L, the grid as drawn elsewhere.
    LookAt({0, 6, -4}, {0, 0, 0.5f});
    ASSERT_TRUE(primary->BeginUpdate());
    primary->Clear(Color::FromRGBA(0, 0, 0, 1), 3);
    DrawGrid();
    shadow.Render();
    primary->EndUpdate();
    testsupport::Picture picture = Read();
    EXPECT_TRUE(testsupport::MatchesStoredPicture("shadow_on_grid", picture));
    struct Case {
        Vector3 at;
        float brightness; // of the grid's grey there
    } const cases[] = {
        {{0.0f, 0, 0.5f}, 0.3f},  // the L's long arm
        {{0.6f, 0, 0.0f}, 0.3f},  // its foot, on the +x side: not mirrored
        {{-0.6f, 0, 0.0f}, 1.0f}, // the -x side stays lit
        {{2.5f, 0, 2.5f}, 1.0f},
    };
    for (const Case& c : cases) {
        const auto [x, y] = PixelOf(c.at);
        ASSERT_TRUE(x >= 0 && x < kWidth && y >= 0 && y < kHeight) << c.at.x << " " << c.at.z;
        const int grey = ((int(std::floor(c.at.x)) + int(std::floor(c.at.z))) & 1) == 0 ? 0xC0 : 0xA0;
        EXPECT_NEAR(picture.At(x, y)[0], grey * c.brightness, 12.0f) << c.at.x << " " << c.at.z;
    }
}

} // namespace
