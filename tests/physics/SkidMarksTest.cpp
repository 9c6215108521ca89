// The skid-mark pool and strips: what a point adds, where strips end and start again,
// the pool's life and its limit, and which strips one camera draws.
#include "physics/SkidMarks.h"
#include "kit/gfx/camera.h"
#include "kit/gfx/null.h"
#include "render/Camera.h"
#include "render/Immediate3DCache.h"
#include "render/RwGraphics.h"
#include "tests/render/NullGraphics.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// Travel along x puts each cross-section along z, so the tests below can read a strip's width
// straight off the z coordinates.
const Vector3 kAlongX(1.0f, 0.0f, 0.0f);

// Looks the strip up through the wheel's current index, so the same call gives another strip once
// the running one has ended. Tests that need the old strip keep its index and ask the pool for it.
const SkidMarks::Strip& StripOf(const SkidMarks& pair, int wheel) {
    const SkidMarks::Strip* strip = SkidMarks::GetStrip(pair.GetStripIndex(wheel));
    EXPECT_NE(strip, nullptr);
    return *strip;
}
Vector3 At(const SkidMarks::Strip& strip, int i) {
    const kit::gfx::V3& p = strip.vertices[i].position;
    return {p.x, p.y, p.z};
}

TEST(SkidMarkStrips, APointAddsACrossSectionAsWideAsItsIntensity) {
    // The half-width is not simply half the width. 0.3 at full intensity gives 0.15 to each side,
    // but 0.1 gives 0.1 rather than 0.05, and 1.0 at intensity 0.5 gives 0.125 rather than 0.25.
    const struct {
        float intensity, width, halfWidth;
    } cases[] = {{1.0f, 0.1f, 0.1f}, {1.0f, 0.3f, 0.15f}, {0.5f, 1.0f, 0.125f}};
    for (const auto& c : cases) {
        SkidMarks pair;
        pair.AddPoint(0, Vector3(2.0f, 0.0f, 3.0f), kAlongX, c.width, c.intensity);
        const SkidMarks::Strip& strip = StripOf(pair, 0);
        ASSERT_EQ(strip.count, 2);
        // Across the direction, on both sides of the point.
        EXPECT_NEAR((At(strip, 0) - Vector3(2.0f, 0.0f, 3.0f - c.halfWidth)).Length(), 0.0f, 1e-5f)
            << c.width;
        EXPECT_NEAR((At(strip, 1) - Vector3(2.0f, 0.0f, 3.0f + c.halfWidth)).Length(), 0.0f, 1e-5f)
            << c.width;
        // Intensity goes to the alpha byte with its fraction dropped: 0.5 x 255 = 127.5 becomes
        // 127, so the colour is 0x7F000000.
        EXPECT_EQ(strip.vertices[0].colour, uint32_t(c.intensity * 255.0f) << 24); // black
        EXPECT_TRUE(strip.building);
        EXPECT_EQ(StripOf(pair, 1).count, 0);
    }
}

TEST(SkidMarkStrips, WeakOrDirectionlessPointsAddNothing) {
    SkidMarks pair;
    // Neither the zero vector nor a vertical one has a horizontal part for the cross-section to
    // lie across.
    for (const Vector3& direction : {Vector3(), Vector3(0.0f, 1.0f, 0.0f)}) {
        pair.AddPoint(0, Vector3(), direction, 0.2f, 1.0f);
        EXPECT_EQ(StripOf(pair, 0).count, 0);
    }
    pair.AddPoint(0, Vector3(), kAlongX, 0.2f, 1.0f);
    pair.AddPoint(0, Vector3(1.0f, 0.0f, 0.0f), kAlongX, 0.2f, 1.0f);
    // Read before the weak point, because that point moves the wheel on to another strip.
    const int running = pair.GetStripIndex(0);
    // 0.05 is below the 0.1 threshold: the running strip ends as a finished mark.
    pair.AddPoint(0, Vector3(2.0f, 0.0f, 0.0f), kAlongX, 0.2f, 0.05f);
    EXPECT_NE(pair.GetStripIndex(0), running);
    EXPECT_EQ(StripOf(pair, 0).count, 0);
    EXPECT_FALSE(SkidMarks::GetStrip(running)->building);
    // Two points with two vertices each; the weak point added none.
    EXPECT_EQ(SkidMarks::GetStrip(running)->count, 4);
    // A half-transparent colour halves the intensity.
    pair.AddPoint(0, Vector3(), kAlongX, 0.2f, 0.15f, Color::FromRGBA(0.0f, 0.0f, 0.0f, 0.5f));
    // 0.15 alone would pass the 0.1 threshold; times the alpha of 0.5 it is 0.075 and fails.
    EXPECT_EQ(StripOf(pair, 0).count, 0);
}

TEST(SkidMarkStrips, AFullStripHandsOverWithoutAGapAndEndingRecentresTheSphere) {
    SkidMarks pair;
    // 31 points give 62 vertices, one cross-section short of a full strip.
    for (int i = 0; i < 31; ++i)
        pair.AddPoint(1, Vector3(float(i), 0.0f, 0.0f), kAlongX, 0.2f, 1.0f);
    const int first = pair.GetStripIndex(1);
    // Growing: centred on the first vertex, reaching the farthest.
    const SkidMarks::Strip& growing = *SkidMarks::GetStrip(first);
    EXPECT_EQ(growing.count, 62);
    EXPECT_NEAR((growing.position - At(growing, 0)).Length(), 0.0f, 1e-5f);
    EXPECT_NEAR(growing.radius, (At(growing, 61) - At(growing, 0)).Length(), 1e-4f);

    pair.AddPoint(1, Vector3(31.0f, 0.0f, 0.0f), kAlongX, 0.2f, 1.0f); // the 32nd
    const SkidMarks::Strip& full = *SkidMarks::GetStrip(first);
    // The point that fills the strip also ends it, without a call to EndStrip.
    EXPECT_EQ(full.count, 64);
    EXPECT_FALSE(full.building);
    // Ended: the sphere is the vertices' box centre.
    EXPECT_NEAR((full.position - Vector3(15.5f, 0.0f, 0.0f)).Length(), 0.0f, 1e-4f);
    EXPECT_NEAR(full.radius, Vector3(15.5f, 0.0f, 0.15f).Length(), 1e-4f);
    const SkidMarks::Strip& next = StripOf(pair, 1);
    ASSERT_EQ(next.count, 2);
    // The new strip opens with a copy of the full one's last cross-section. Without the copy there
    // would be a hole between x = 31 and the next point.
    EXPECT_EQ(At(next, 0), At(full, 62));
    EXPECT_EQ(At(next, 1), At(full, 63));

    pair.AddPoint(1, Vector3(32.0f, 0.0f, 2.0f), kAlongX, 0.2f, 1.0f);
    const int second = pair.GetStripIndex(1);
    // The second strip runs from (31, 0, 0) to (32, 0, 2), so its box centre is (31.5, 0, 1).
    pair.EndStrips();
    const SkidMarks::Strip& ended = *SkidMarks::GetStrip(second);
    EXPECT_NEAR((ended.position - Vector3(31.5f, 0.0f, 1.0f)).Length(), 0.0f, 1e-4f);
    EXPECT_NE(pair.GetStripIndex(1), second);
    // Ending an empty strip keeps it.
    const int empty = pair.GetStripIndex(1);
    // An empty strip has no mark to leave behind, so the wheel goes on with it instead of using up
    // another one.
    pair.EndStrip(1);
    EXPECT_EQ(pair.GetStripIndex(1), empty);
}

TEST(SkidMarkPool, LivesWithThePairsAndRunsOutAtTheSixtyFifth) {
    // The pool exists only while some pair does, so this also needs every earlier test to have
    // destroyed its pairs.
    EXPECT_EQ(SkidMarks::GetStrip(0), nullptr);
    std::vector<std::unique_ptr<SkidMarks>> pairs;
    // 64 pairs with two wheels each hold all 128 strips, and all of them are still building, so
    // none can be taken over.
    for (int i = 0; i < 64; ++i)
        pairs.push_back(std::make_unique<SkidMarks>());
    EXPECT_EQ(SkidMarks::GetPairCount(), 64);
    pairs.push_back(std::make_unique<SkidMarks>());
    pairs.push_back(std::make_unique<SkidMarks>());
    EXPECT_EQ(pairs[64]->GetStripIndex(0), -1);
    EXPECT_EQ(pairs[64]->GetStripIndex(1), -1);
    pairs[64]->AddPoint(0, Vector3(), kAlongX, 0.2f, 1.0f); // nothing to add to
    const std::string log = testsupport::ReadLog();
    const std::string warning = "all 128 strips are building";
    ASSERT_NE(log.find(warning), std::string::npos);
    // Four wheels go without a strip and a point is refused, yet the warning is logged once.
    EXPECT_EQ(log.find(warning, log.find(warning) + 1), std::string::npos);

    // A destroyed pair's strips are ended and taken by the waiting wheels.
    pairs[3]->AddPoint(0, Vector3(), kAlongX, 0.2f, 1.0f);
    // The index has to be read while the pair lives; the strip itself outlasts it as a finished
    // mark.
    const int marked = pairs[3]->GetStripIndex(0);
    pairs[3].reset();
    EXPECT_FALSE(SkidMarks::GetStrip(marked)->building);
    EXPECT_EQ(SkidMarks::GetStrip(marked)->count, 2);
    // Pair 3 gave up two strips, just enough for both wheels of this pair.
    pairs[64]->AddPoint(0, Vector3(), kAlongX, 0.2f, 1.0f);
    pairs[64]->AddPoint(1, Vector3(), kAlongX, 0.2f, 1.0f);
    EXPECT_GE(pairs[64]->GetStripIndex(0), 0);
    EXPECT_GE(pairs[64]->GetStripIndex(1), 0);
    // A strip that is taken over must start empty: if wheel 0 got the marked one, its two old
    // vertices would make this four.
    EXPECT_EQ(StripOf(*pairs[64], 0).count, 2);

    pairs.clear();
    EXPECT_EQ(SkidMarks::GetStrip(0), nullptr);
    SkidMarks fresh;
    EXPECT_EQ(fresh.GetStripIndex(0), 0);
    EXPECT_EQ(StripOf(fresh, 0).count, 0);
}

TEST(SkidMarkPool, DrawDistanceCountsFromTheSpheresSurface) {
    // Measured to the centres, the distances would be 52 and 54 m and both spheres would fall
    // beyond the limit.
    EXPECT_TRUE(SkidMarks::WithinDrawDistance(Vector3(), Vector3(0.0f, 0.0f, 52.0f), 3.0f));  // 49 m
    EXPECT_FALSE(SkidMarks::WithinDrawDistance(Vector3(), Vector3(0.0f, 0.0f, 54.0f), 3.0f)); // 51 m
}

class SkidMarkDrawing : public NullGraphics {
protected:
    void SetUp() override {
        StartGraphics(160, 120);
        Immediate3DCache::Instance()->Init();
        camera = RwGraphics::Instance()->GetPrimaryCamera();
        RwGraphics::Instance()->SetCamera(camera, false);
        // The far plane lies well past the marks, so the one at 60 m is culled by the draw
        // distance and not by the view.
        kit::gfx::CameraSetFarClipPlane(camera->GetRwCamera(), 500.0f);
    }
    void TearDown() override {
        Immediate3DCache::Instance()->Exit();
        NullGraphics::TearDown();
    }
    // A finished two-section strip across x from x = -1 to 1 at depth z.
    static void Mark(SkidMarks& pair, float z) {
        pair.AddPoint(0, Vector3(-1.0f, 0.0f, z), kAlongX, 0.2f, 1.0f);
        pair.AddPoint(0, Vector3(1.0f, 0.0f, z), kAlongX, 0.2f, 1.0f);
        // Ending the strip makes the next call start a new one; otherwise marks at different
        // depths would join into one long strip.
        pair.EndStrip(0);
    }
    Camera* camera = nullptr;
};

TEST_F(SkidMarkDrawing, StripsInViewAndNearAreDrawnTheOthersCulled) {
    SkidMarks pair;
    Mark(pair, 10.0f);                                                // in view
    Mark(pair, 49.0f);                                                // 48 m off
    Mark(pair, 60.0f);                                                // too far
    Mark(pair, -10.0f);                                               // behind
    pair.AddPoint(0, Vector3(0.0f, 0.0f, 5.0f), kAlongX, 0.2f, 1.0f); // 2 vertices: never drawn
    ASSERT_TRUE(camera->BeginUpdate());
    // Cleared after BeginUpdate, so that what remains is drawn by RenderAll alone.
    kit::gfx::NullDeviceRecord().draws.clear();
    SkidMarks::RenderAll(camera);
    camera->EndUpdate();
    EXPECT_EQ(SkidMarks::GetDrawnCount(), 2);
    // The two counts add up to four of the five strips: the one with a single cross-section has no
    // triangle and counts as neither drawn nor culled.
    EXPECT_EQ(SkidMarks::GetCulledCount(), 2);
    const auto& draws = kit::gfx::NullDeviceRecord().draws;
    ASSERT_EQ(draws.size(), 2u);
    EXPECT_EQ(draws[0].primitive, kit::gfx::kPrimTriStrip);
    EXPECT_EQ(draws[0].vertexCount, 4);
    EXPECT_EQ(draws[0].textureRaster, 0);
    int32_t zWrite = 0;
    kit::gfx::RenderStateGet(kit::gfx::kStateZWrite, zWrite);
    EXPECT_EQ(zWrite, 1); // put back
}

} // namespace
