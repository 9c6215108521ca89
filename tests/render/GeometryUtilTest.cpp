/*
 * Runs the render helpers on small hand-made meshes and a one-sector world, and compares the
 * results with values worked out by hand. The geometry tests build kit objects directly and start
 * no graphics, while the vertex colour test starts the null device first because it needs a world.
 * AtomicOf feeds the clump test with atomics whose vertex and triangle counts are enough to
 * predict every appended index. Refusals are checked through the return value, through the log, or
 * by showing that the data kept its old values.
 */
#include "kit/gfx/clump.h"
#include "kit/gfx/world.h"
#include "render/RpGeometryUtil.h"
#include "render/World.h"
#include "render/WorldUtil.h"
#include "tests/render/NullGraphics.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

namespace {

// Vertex i sits at (i, 1, 2), so a position read back tells which vertex it was. All the triangles
// use vertices 0, 1 and 2, so a caller asking for triangles must ask for at least three vertices.
kit::gfx::Atomic* AtomicOf(int vertices, int triangles, kit::gfx::Frame* frame) {
    kit::gfx::Geometry* g = kit::gfx::GeometryCreate(vertices, triangles, kit::gfx::kGeometryPositions);
    for (int i = 0; i < vertices; ++i)
        g->positions[i] = {float(i), 1, 2};
    for (int i = 0; i < triangles; ++i)
        g->triangles[i] = {{0, 1, 2}, 0};
    kit::gfx::Atomic* atomic = kit::gfx::AtomicCreate();
    kit::gfx::AtomicSetGeometry(atomic, g);
    // Gives up this function's own hold on the geometry. The atomic keeps it alive, since the
    // tests read its vertices later.
    kit::gfx::GeometryDestroy(g);
    atomic->frame = frame;
    return atomic;
}

TEST(GeometryUtil, ClumpTrianglesAppendWithBasesAndStopAtAnEmptyAtomic) {
    kit::gfx::Clump* clump = kit::gfx::ClumpCreate();
    clump->frame = kit::gfx::FrameCreate();
    kit::gfx::FrameTranslate(clump->frame, {100, 0, 0}, kit::gfx::kCombineReplace); // not applied
    kit::gfx::ClumpAddAtomic(clump, AtomicOf(4, 2, clump->frame));
    kit::gfx::ClumpAddAtomic(clump, AtomicOf(3, 1, clump->frame));
    std::vector<Vector3> positions{{9, 9, 9}}; // filled lists are appended to
    std::vector<TriangleIndices> triangles{{7, 7, 7}};
    ASSERT_TRUE(RpGeometryUtil::GetClumpTriangles(clump, positions, triangles));
    // The seeded entry counts too: 1 + 4 + 3 positions and 1 + 2 + 1 triangles.
    ASSERT_EQ(positions.size(), 8u);
    ASSERT_EQ(triangles.size(), 4u);
    // Index 1 is the first appended vertex. Its x is 0 and not 100, so the frame's translation was
    // left out.
    EXPECT_EQ(positions[1], Vector3(0, 1, 2)); // geometry space
    EXPECT_EQ(triangles[3].a, 5);              // (0, 1, 2) of the second atomic after 1 + 4
    EXPECT_EQ(triangles[3].c, 7);
    std::vector<Vector3> fresh;
    std::vector<TriangleIndices> freshTriangles;
    ASSERT_TRUE(RpGeometryUtil::GetClumpTriangles(clump, fresh, freshTriangles));
    EXPECT_EQ(freshTriangles[2].a, 4);
    EXPECT_EQ(freshTriangles[2].c, 6); // 4 + 3 vertices give (4, 5, 6)

    // An atomic with vertices but no triangles makes the call fail, and its three vertices are not
    // appended: 4 + 3 = 7 stay, not 10.
    kit::gfx::ClumpAddAtomic(clump, AtomicOf(3, 0, clump->frame));
    fresh.clear();
    freshTriangles.clear();
    EXPECT_FALSE(RpGeometryUtil::GetClumpTriangles(clump, fresh, freshTriangles));
    EXPECT_EQ(fresh.size(), 7u); // what came before stays
    kit::gfx::ClumpDestroy(clump);
}

TEST(GeometryUtil, CreateGeometryFormatColoursAndRefusals) {
    std::vector<Vector3> positions{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    std::vector<TriangleIndices> triangles{{0, 1, 2}};
    std::vector<Vector2> uv(3), uv2(3);
    std::vector<Color> colours(3, Color::FromRGBA(1, 0.5f, 0.25f, 1));
    GeometryDesc desc;
    desc.format = kit::gfx::kGeometryTriStrip;
    desc.positions = &positions;
    desc.triangles = &triangles;
    desc.texCoords = &uv;
    kit::gfx::Geometry* g = RpGeometryUtil::CreateGeometry(desc);
    ASSERT_NE(g, nullptr);
    // Strip, positions and one texture coordinate set give one bit each.
    EXPECT_EQ(g->flags, 0x01 | 0x02 | 0x04);
    kit::gfx::GeometryDestroy(g);
    desc.texCoords2 = &uv2;
    desc.colours = &colours;
    g = RpGeometryUtil::CreateGeometry(desc);
    ASSERT_NE(g, nullptr);
    // A second texture coordinate set replaces 0x04 with 0x80 instead of joining it, and the
    // colours add 0x08.
    EXPECT_EQ(g->flags, 0x01 | 0x02 | 0x08 | 0x80);
    // Channels are cut off, not rounded: 0.5 * 255 = 127.5 gives 127 and 0.25 * 255 = 63.75 gives
    // 63.
    EXPECT_EQ(g->prelit[0], (kit::gfx::Rgba{255, 127, 63, 255}));
    // The sphere is centred at (0.5, 0.5, 0), half the diagonal of the unit square away from each
    // corner: sqrt(0.5) = 0.7071.
    EXPECT_NEAR(g->sphere.radius, 0.7071f, 1e-3f);
    kit::gfx::GeometryDestroy(g);

    // Three positions allow the indices 0 to 2, so 3 is out of range.
    std::vector<TriangleIndices> outside{{0, 1, 3}};
    desc.triangles = &outside;
    EXPECT_EQ(RpGeometryUtil::CreateGeometry(desc), nullptr);
    desc.triangles = &triangles;
    // Two colours for three positions: a list that is present must match the vertex count.
    std::vector<Color> shortColours(2);
    desc.colours = &shortColours;
    EXPECT_EQ(RpGeometryUtil::CreateGeometry(desc), nullptr);
    desc.colours = nullptr;
    std::vector<Vector3> many(65537);
    desc.positions = &many;
    desc.texCoords = nullptr;
    EXPECT_EQ(RpGeometryUtil::CreateGeometry(desc), nullptr);
}

class VertexColours : public NullGraphics {};

TEST_F(VertexColours, ContrastAndBrightnessTableAndAnInstancedWorldStays) {
    StartGraphics(160, 120);
    World world;
    ASSERT_TRUE(RenderWare::CreateWorld(&world));
    auto* sector = new kit::gfx::WorldSector;
    sector->prelit = {{100, 200, 250, 77}};
    kit::gfx::WorldAddSector(world.GetRpWorld(), sector);
    // The world does not carry the prelit flag yet, so the call only logs, even though the sector
    // holds colours.
    WorldUtil::Instance()->ModifyVertexColors(&world, {2, 1, 1}, {0, 0, 0.1f});
    EXPECT_NE(testsupport::ReadLog().find("WorldUtil::ModifyVertexColors: world has no vertex colors!"),
              std::string::npos);
    EXPECT_EQ(sector->prelit[0], (kit::gfx::Rgba{100, 200, 250, 77}));
    kit::gfx::WorldSetFlags(world.GetRpWorld(), kit::gfx::kGeometryPrelit);
    WorldUtil::Instance()->ModifyVertexColors(&world, {2, 1, 1}, {0, 0, 0.1f});
    // Each channel is multiplied by the first vector, then the second is added in units of 255:
    // 100 * 2 = 200, 200 stays, and 250 + 25.5 is capped at 255. Alpha is left alone.
    EXPECT_EQ(sector->prelit[0], (kit::gfx::Rgba{200, 200, 255, 77}));
    WorldUtil::Instance()->ModifyVertexColors(&world, {0, 0, 0}, {-1, -1, -1});
    // Negative results stop at 0 instead of wrapping round.
    EXPECT_EQ(sector->prelit[0], (kit::gfx::Rgba{0, 0, 0, 77}));
    sector->prelit[0] = {10, 20, 30, 40};
    // Once the world is instanced its colours are no longer changed; otherwise the doubling below
    // would give 20, 40, 60.
    world.SetInstanced(true);
    WorldUtil::Instance()->ModifyVertexColors(&world, {2, 2, 2}, {0, 0, 0});
    EXPECT_EQ(sector->prelit[0], (kit::gfx::Rgba{10, 20, 30, 40}));
}

} // namespace
