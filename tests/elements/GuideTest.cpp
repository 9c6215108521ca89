// The guides: an arrow board's flashing texture, and a curve guide's strip of signs
// (its samples, texture coordinates and seam, triangle order, placement) and its
// stepping chevrons.
#include "elements/ArrowElement.h"
#include "elements/CurveGuide.h"
#include "kit/gfx/clump.h"
#include "kit/gfx/geometry.h"
#include "tests/elements/ElementTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

namespace gfx = kit::gfx;

TEST(GuideTextures, ArrowsJumpHalfATextureTwiceASecondChevronsAThirdAtTheirSpeed) {
    const struct {
        float time, offset;
    } arrows[] = {{0, 0}, {0.25f, 0}, {0.49f, 0}, {0.5f, 0.5f}, {0.75f, 0.5f}, {1, 0}, {3.6f, 0.5f}, {NAN, 0}};
    for (const auto& c : arrows)
        EXPECT_FLOAT_EQ(ArrowElement::TextureOffset(c.time), c.offset) << c.time;
    // a(t) = (int)(speed x t) mod 3 thirds.
    const struct {
        float speed, time, offset;
    } chevrons[] = {{3, 0, 0},           {3, 0.34f, 1 / 3.0f}, {3, 0.67f, 2 / 3.0f}, {3, 1.0f, 0},
                    {3, 1.4f, 1 / 3.0f}, {1, 2.5f, 2 / 3.0f},  {0, 100, 0},          {3, INFINITY, 0}};
    for (const auto& c : chevrons)
        EXPECT_NEAR(CurveGuide::TextureStep(c.speed, c.time), c.offset, 1e-6f) << c.speed << " " << c.time;
}

// The u of every bottom vertex, in order.
std::vector<float> BottomUs(const CurveGuide::Strip& strip) {
    std::vector<float> us;
    for (size_t v = 0; v < strip.uvs.size(); v += 2)
        us.push_back(strip.uvs[v].x);
    return us;
}

CurveGuide::Strip Straight(float length, float width, bool invert = false) {
    return CurveGuide::BuildStrip({{0, 0, 0}, {length, 0, 0}}, width, 2, invert, Vector3(), Quaternion());
}

TEST(CurveGuideStrip, TenMetresGiveTenSamplesThirtyASeam) {
    const CurveGuide::Strip ten = Straight(10, 1);
    ASSERT_EQ(ten.positions.size(), 20u);
    const std::vector<float> us = BottomUs(ten);
    for (size_t i = 0; i < us.size(); ++i)
        EXPECT_NEAR(us[i], -4 + float(i) / 3, 1e-5f) << i;
    // Bottom then top of each sample, a sign apart, v 0 then 1.
    EXPECT_EQ(ten.positions[2], Vector3(1, 0, 0));
    EXPECT_EQ(ten.positions[3], Vector3(1, 2, 0));
    EXPECT_EQ(ten.uvs[3].y, 1.0f);
    // 30 samples: u reaches 3.667 at the 24th, which is emitted again at 3.667 - 7.
    const CurveGuide::Strip thirty = Straight(30, 1);
    ASSERT_EQ(thirty.positions.size(), 62u);
    const std::vector<float> seamed = BottomUs(thirty);
    EXPECT_NEAR(seamed[23], 3.6666667f, 1e-4f);
    EXPECT_NEAR(seamed[24], 3.6666667f - 7, 1e-4f);
    EXPECT_EQ(thirty.positions[46], thirty.positions[48]);
    EXPECT_NEAR(seamed.back(), 3.6666667f - 7 + 6 / 3.0f, 1e-4f);
    // invertU mirrors every u.
    const std::vector<float> mirrored = BottomUs(Straight(10, 1, true));
    for (size_t i = 0; i < us.size(); ++i)
        EXPECT_FLOAT_EQ(mirrored[i], -us[i]) << i;
}

TEST(CurveGuideStrip, TrianglesRunAsAStripFacingOneWay) {
    const CurveGuide::Strip strip = Straight(3, 1); // 3 samples, 6 vertices, 4 triangles
    const std::vector<std::vector<int>> expected = {{0, 1, 2}, {3, 2, 1}, {2, 3, 4}, {5, 4, 3}};
    ASSERT_EQ(strip.triangles.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        const TriangleIndices& t = strip.triangles[i];
        EXPECT_EQ((std::vector<int>{t.a, t.b, t.c}), expected[i]) << i;
    }
}

TEST(CurveGuideStrip, TooShortOrBadWidthsBuildNothing) {
    const struct {
        const char* name;
        float length, width;
    } cases[] = {{"shorter than two widths", 1.9f, 1},
                 {"width 0", 10, 0},
                 {"negative width", 10, -1},
                 {"width not a number", 10, NAN},
                 {"infinite width", 10, INFINITY}};
    for (const auto& c : cases) {
        const CurveGuide::Strip strip = Straight(c.length, c.width);
        EXPECT_TRUE(strip.positions.empty()) << c.name;
        EXPECT_TRUE(strip.triangles.empty()) << c.name;
    }
    EXPECT_EQ(Straight(2, 1).positions.size(), 4u);
    // One control point or none: no length.
    EXPECT_TRUE(CurveGuide::BuildStrip({{1, 2, 3}}, 1, 2, false, {}, {}).positions.empty());
    EXPECT_TRUE(CurveGuide::BuildStrip({}, 1, 2, false, {}, {}).positions.empty());
}

TEST(CurveGuideStrip, SamplesWalkThePolylineTurnedAndPlacedInTheWorld) {
    // Along x for 2 m, then along z for 2 m (a zero-length step in between).
    const std::vector<Vector3> bend = {{0, 0, 0}, {2, 0, 0}, {2, 0, 0}, {2, 0, 2}};
    EXPECT_EQ(CurveGuide::PointAt(bend, 1), Vector3(1, 0, 0));
    EXPECT_EQ(CurveGuide::PointAt(bend, 3), Vector3(2, 0, 1));
    EXPECT_EQ(CurveGuide::PointAt(bend, 4), Vector3(0, 0, 0)); // past the end: the first point
    EXPECT_EQ(CurveGuide::PointAt(bend, -1), Vector3(0, 0, 0));
    // A quarter turn about y takes +x to -z; the position moves it.
    const Quaternion quarter(std::sqrt(0.5f), 0, std::sqrt(0.5f), 0);
    const CurveGuide::Strip strip = CurveGuide::BuildStrip(bend, 1, 2, false, {10, 0, 0}, quarter);
    ASSERT_EQ(strip.positions.size(), 8u);
    EXPECT_NEAR(strip.positions[2].x, 10, 1e-5f);
    EXPECT_NEAR(strip.positions[2].z, -1, 1e-5f);
    EXPECT_NEAR(strip.positions[6].x, 11, 1e-5f);
    EXPECT_NEAR(strip.positions[6].z, -2, 1e-5f);
}

TEST(CurveGuideSettings, ChoicesOutOfRangeFallBackAndMovingWaitsForARebuild) {
    CurveGuide guide;
    elementtest::EditingSerializer reading;
    reading.ints = {{"Colour", 5}, {"Texture", 3}, {"num control points", 300}};
    guide.Serialize(reading, "Guide");
    EXPECT_EQ(guide.colour, CurveGuide::kYellow);
    EXPECT_EQ(guide.textureKind, CurveGuide::kTextureNormal);
    EXPECT_EQ(guide.controlPoints.size(), size_t(CurveGuide::kMaxControlPoints));
    EXPECT_TRUE(reading.Saw("control point 255"));
    reading.ints = {{"Colour", CurveGuide::kRed}, {"num control points", -2}};
    guide.Serialize(reading, "Guide");
    EXPECT_EQ(guide.colour, CurveGuide::kRed);
    EXPECT_TRUE(guide.controlPoints.empty());
    EXPECT_EQ(guide.GetAtomic(), nullptr);
    // Two points 3 m apart: a strip of red signs with its UV transform.
    reading.ints = {{"num control points", 2}};
    guide.Serialize(reading, "Guide");
    guide.controlPoints[1] = Vector3(3, 0, 0);
    guide.CreateAtomic();
    ASSERT_NE(guide.GetAtomic(), nullptr);
    const gfx::Geometry* g = guide.GetAtomic()->geometry;
    ASSERT_NE(g, nullptr);
    ASSERT_EQ(g->numVertices, 6);
    EXPECT_EQ(g->prelit.at(0).r, 255);
    EXPECT_EQ(g->prelit.at(0).g, 0);
    ASSERT_EQ(g->materials.size(), 1u);
    EXPECT_EQ(gfx::MaterialGetUVTransform(g->materials[0]), guide.GetUVTransform());
    // Moving the guide leaves the strip where it was built until it is built again.
    guide.SetPosition(Vector3(0, 0, 50));
    EXPECT_EQ(guide.GetAtomic()->geometry->positions[0].z, 0.0f);
    guide.CreateAtomic();
    EXPECT_EQ(guide.GetAtomic()->geometry->positions[0].z, 50.0f);
    // The texture steps with the game clock.
    guide.Update(0);
    EXPECT_FLOAT_EQ(guide.GetUVTransform()->m[0][2], CurveGuide::TextureStep(3, 0));
}

TEST(ArrowSettings, ATypeOutOfRangeLoadsNoBoard) {
    ArrowElement arrow;
    elementtest::EditingSerializer reading;
    for (int type : {-1, 3}) {
        reading.ints = {{"type", type}};
        arrow.Serialize(reading, "Arrow");
        EXPECT_EQ(arrow.GetClump(), nullptr) << type;
        arrow.Update(0.1f);
        arrow.Render();
    }
}

} // namespace
