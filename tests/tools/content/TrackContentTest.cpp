// The sample circuit of level 1 and the track files the build generated from it.
#include "core/FileSystem.h"
#include "core/TalvernFileSystem.h"
#include "kit/gfx/spline.h"
#include "kit/gfx/texture.h"
#include "kit/gfx/world.h"
#include "kit/phys/Shape.h"
#include "physics/PhysicsEngine.h"
#include "physics/Track.h"
#include "physics/TrackPath.h"
#include "physics/TrackWorld.h"
#include "tools/content/Content.h"
#include "tools/content/SettingsBlocks.h"
#include "tools/content/TrackLayout.h"

#include "tests/support/TestSupport.h"
#include "tests/tools/content/WorldSurface.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>

using content::Level1Layout;
using content::TrackLayout;

namespace {

std::string LevelFolder() { return testsupport::RunFolder() + "/data/common/level01"; }

// Gives each test the file system and physics engine that Track and TrackPath work on. "<CLP>"
// maps to the relative folder "level", so the tests read and write a copy under the current
// directory and leave the generated files alone.
struct GeneratedLevel : ::testing::Test {
    void SetUp() override {
        FileSystem::Instance()->SetPath("<CLP>", "level");
        RwInstallFileSystem();
        PhysicsEngine::Instance()->Init();
    }
    void TearDown() override {
        // Undoes SetUp in reverse. The track goes first, while the physics engine that its
        // collision body belongs to is still running.
        Track::Instance()->Destroy();
        PhysicsEngine::Instance()->Shutdown();
        RwUninstallFileSystem();
        FileSystem::Instance()->RemovePath("<CLP>");
    }
    // A copy of the generated level in the test's own folder.
    static void CopyLevel(bool withCache) {
        namespace fs = std::filesystem;
        // No overwrite option is given, so the copy throws if the same files are already there;
        // call it once per test, into a folder without a level.
        fs::copy(LevelFolder(), "level", fs::copy_options::recursive);
        // Without collision.dat, Track::Create has to build the cache itself.
        if (!withCache) {
            fs::remove("level/collision.dat");
        }
        // Removed in both cases, so no test starts from a ready level.mopp. Removing a file that
        // is not there is no error.
        fs::remove("level/level.mopp");
    }
};

} // namespace

TEST(SampleCircuit, Layout) {
    const TrackLayout& layout = Level1Layout();
    EXPECT_GE(layout.length, 1300.0f);
    EXPECT_LE(layout.length, 1700.0f);
    // The start straight: 200 m along +x ending at the origin.
    for (float back : {0.5f, 100.0f, 199.0f}) {
        // The lap closes at the origin, so going back from its full length walks along negative x:
        // 100 m before the end is x = -100 with y and z at 0.
        const Vector3 p = layout.CentreAt(layout.length - back);
        EXPECT_NEAR(p.x, -back, 0.05f);
        EXPECT_NEAR(p.z, 0.0f, 0.05f);
        EXPECT_NEAR(p.y, 0.0f, 1e-4f);
    }
    EXPECT_NEAR(layout.LeftAt(0).z, -1.0f, 1e-4f); // left of +x is -z
    ASSERT_EQ(layout.tunnels.size(), 1u);
    EXPECT_NEAR(layout.tunnels[0].end - layout.tunnels[0].start, 120.0f, 1e-3f);
    float top = 0, steepest = 0;
    for (size_t i = 0; i < layout.centre.size(); ++i) {
        top = std::max(top, layout.centre[i].y);
        const Vector3& a = layout.centre[i];
        // The modulo joins the last sample to the first, so the closing step is measured too.
        const Vector3& b = layout.centre[(i + 1) % layout.centre.size()];
        const float run = std::hypot(b.x - a.x, b.z - a.z);
        // Rise over horizontal run, uphill and downhill alike: a 0.05 m change in height over 1 m
        // counts as 0.05, and the limit below is 0.08.
        steepest = std::max(steepest, std::fabs(b.y - a.y) / run);
        EXPECT_NEAR(run, 1.0f, 0.51f) << i; // one metre of lap a sample, the last within half
    }
    EXPECT_NEAR(top, 10.0f, 0.01f);
    EXPECT_LT(steepest, 0.08f);
    ASSERT_EQ(layout.hairpins.size(), 1u);
    EXPECT_GT(layout.hairpins[0].end - layout.hairpins[0].start, 60.0f);
    // The lap never comes near itself, apart from its neighbours.
    for (size_t i = 0; i < layout.centre.size(); i += 7) {
        // j runs from 80 samples ahead of i round to 80 samples behind it, and the modulo folds it
        // back into the lap. With 1500 samples and i = 1400, j starts at 1480 and stays below
        // 2820, which is sample 1320 of the next round. Steps of 7 keep the pair count small.
        for (size_t j = i + 80; j + 80 < layout.centre.size() + i; j += 7) {
            const Vector3& a = layout.centre[i];
            const Vector3& b = layout.centre[j % layout.centre.size()];
            EXPECT_GT(std::hypot(a.x - b.x, a.z - b.z), 40.0f) << i << " " << j;
        }
    }
}

TEST(SampleCircuit, HashWeldEqualsTheAllPairsRule) {
    CollisionGeometry geometry = Track::CollectGeometry(content::BuildCollisionWorld(Level1Layout()));
    // A copy, because OptimizeGeometry welds the geometry in place and the original order is
    // needed for the comparison.
    const std::vector<Vector3> vertices = geometry.vertices;
    // Works out the expected weld by comparing all pairs. map holds each vertex's new index, or -1
    // while it has none; the first free vertex opens a group and later free ones within 1 mm (1e-6
    // squared) join it. Distance counts from the group's first vertex and is not chained: at 0,
    // 0.8 and 1.6 mm the first two share an index and the third opens its own.
    std::vector<int> map(vertices.size(), -1);
    int next = 0;
    for (size_t i = 0; i < vertices.size(); ++i) {
        if (map[i] >= 0) {
            continue;
        }
        map[i] = next;
        for (size_t j = i + 1; j < vertices.size(); ++j) {
            if (map[j] < 0 && (vertices[j] - vertices[i]).LengthSquared() < 1e-6f) {
                map[j] = next;
            }
        }
        ++next;
    }
    Track::OptimizeGeometry(geometry);
    ASSERT_EQ(int(geometry.vertices.size()), next);
    for (size_t i = 0; i < vertices.size(); ++i) {
        // The find returns the first input vertex with the same new index. The welded vertex must
        // equal that one exactly, so groups are neither averaged nor reordered.
        ASSERT_EQ(geometry.vertices[size_t(map[i])],
                  vertices[size_t(std::find(map.begin(), map.end(), map[i]) - map.begin())]);
    }
    // More than half of the collected vertices are duplicates, so the comparison above really
    // exercises the weld.
    EXPECT_LT(geometry.vertices.size(), vertices.size() / 2);
}

TEST_F(GeneratedLevel, TrackPathFindsEveryCentreSample) {
    CopyLevel(true);
    TrackPath path;
    ASSERT_TRUE(path.Init("<CLP>\\objects\\"));
    // The path reports trouble in the log, so a successful Init alone is not taken as enough.
    EXPECT_EQ(testsupport::ReadLog().find("could not find intersection"), std::string::npos);
    EXPECT_NEAR(path.GetLength(), Level1Layout().length, 0.02f * Level1Layout().length);
    // Each centre sample is fed back as a world position and has to return its own distance, which
    // ties the two directions of the mapping together.
    for (const TrackPath::CentreSample& sample : path.GetCentreSamples()) {
        EXPECT_NEAR(path.FindDistance({sample.x, sample.y, sample.z}, -1, false), sample.distance, 0.001f)
            << sample.distance;
    }
    EXPECT_NEAR(path.GetWidth(0.3f), 12.0f, 0.3f);
}

TEST_F(GeneratedLevel, RaysHitStreetAndTunnelRoof) {
    CopyLevel(true);
    Track* track = Track::Instance();
    ASSERT_TRUE(track->Create("<CLP>\\objects\\level_collision.bsp"));
    ASSERT_EQ(track->GetMaterialCount(), 5);
    EXPECT_EQ(testsupport::ReadLog().find("collision.dat\" "), std::string::npos); // the cache matches
    // The static body and the ray casts below need the collision to be created first; Create alone
    // has only loaded the track.
    track->CreateCollision();
    ASSERT_NE(track->GetStaticBody(), nullptr);
    const TrackLayout& layout = Level1Layout();
    int tunnelRays = 0;
    for (size_t i = 0; i < layout.centre.size(); i += 5) {
        const Vector3 c = layout.centre[i];
        // The ray starts just 3 m up, so that inside the tunnel it begins under the roof and still
        // meets the street first.
        const Track::RayResult down = track->CastRay(c + Vector3(0, 3, 0), c - Vector3(0, 3, 0));
        ASSERT_TRUE(down.hit) << i;
        // The shape key carries the sub-part that was hit, and sub-parts are numbered like the
        // materials.
        EXPECT_EQ(track->GetMaterial(kit::phys::SubPartOf(down.shapeKey))->GetName(), "C_street") << i;
        // Samples lie about a metre apart, so the index serves as the lap distance. The 3 m margin
        // on both sides keeps the upward ray away from the tunnel mouths, where it could pass the
        // roof's edge.
        if (layout.InTunnel(float(i)) && layout.InTunnel(float(i) - 3) && layout.InTunnel(float(i) + 3)) {
            const Track::RayResult up = track->CastRay(c + Vector3(0, 1, 0), c + Vector3(0, 20, 0));
            ASSERT_TRUE(up.hit) << i;
            EXPECT_EQ(track->GetMaterial(kit::phys::SubPartOf(up.shapeKey))->GetName(), "C_stone") << i;
            ++tunnelRays;
        }
    }
    // The 120 m tunnel less 3 m at each end leaves 114 m, or about 22 rays at every fifth sample.
    // The bound makes sure that the roof was really tested.
    EXPECT_GT(tunnelRays, 15);
}

TEST_F(GeneratedLevel, TrackBuildWritesTheSameCache) {
    // The copy has no cache, so the collision.dat compared below is the one that Create has just
    // written, byte for byte against the generated one.
    CopyLevel(false);
    Track* track = Track::Instance();
    ASSERT_TRUE(track->Create("<CLP>\\objects\\level_collision.bsp"));
    EXPECT_EQ(testsupport::ReadFile("level/collision.dat"),
              testsupport::ReadFile(LevelFolder() + "/collision.dat"));
}

TEST_F(GeneratedLevel, LevelSettingsNameTheGeneratedSubParts) {
    CopyLevel(true);
    Track* track = Track::Instance();
    ASSERT_TRUE(track->Create("<CLP>\\objects\\level_collision.bsp"));
    // The names are taken before the settings are read, so the comparison afterwards shows whether
    // the settings renamed, added or reordered a sub-part.
    std::vector<std::string> generated;
    for (int i = 0; i < track->GetMaterialCount(); ++i) {
        generated.push_back(track->GetMaterial(i)->GetName());
    }
    ASSERT_EQ(generated.size(), size_t(content::kTrackMaterialCount));
    TrackPath path;
    // A made-up area that the settings have to clear; without it the empty check at the end would
    // pass even if the block were never applied.
    path.GetInvalidRespawnAreas() = {{0.1f, 0.2f}};
    // level.txt is hand-written and goes into the level archive, not loose into the run folder.
    ASSERT_TRUE(content::ReadSettingsBlocks(std::string(VOSTEK_SOURCE_DIR) +
                                                "/data/common/level01/settings/level/level.txt",
                                            {{"Track", track}, {"Track Path", &path}}));
    ASSERT_EQ(track->GetMaterialCount(), int(generated.size()));
    // Friction and resistance for each material, in the order of kTrackMaterials.
    const float expected[][2] = {{1.0f, 0.0f}, {0.7f, 0.3f}, {0.6f, 0.6f}, {0.0f, 0.0f}, {0.0f, 0.0f}};
    for (int i = 0; i < track->GetMaterialCount(); ++i) {
        EXPECT_EQ(track->GetMaterial(i)->GetName(), generated[size_t(i)]);
        EXPECT_EQ(generated[size_t(i)], content::kTrackMaterials[i]);
        EXPECT_FLOAT_EQ(track->GetMaterialFriction(i), expected[i][0]) << generated[size_t(i)];
        EXPECT_FLOAT_EQ(track->GetMaterialResistance(i), expected[i][1]) << generated[size_t(i)];
    }
    EXPECT_EQ(track->GetMaterialType(0), 4);
    EXPECT_EQ(track->GetMaterialType(4), 3);
    EXPECT_TRUE(path.GetInvalidRespawnAreas().empty());
}

TEST(SampleCircuit, RenderWorldIsPrelitDarkerInTheTunnel) {
    const std::string bytes =
        testsupport::ReadFile(testsupport::RunFolder() + "/data/pc/level01/objects/level.bsp");
    kit::gfx::World* world =
        kit::gfx::WorldRead(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), false);
    ASSERT_NE(world, nullptr);
    const TrackLayout& layout = Level1Layout();
    // The track's sectors, one per 100 m of lap, come first; the ground's cells follow.
    const size_t trackSectors = content::BuildCollisionWorld(layout).sectors.size();
    EXPECT_NEAR(float(trackSectors), layout.length / 100.0f, 1.0f);
    ASSERT_GT(world->sectors.size(), trackSectors);
    ASSERT_EQ(world->materials.size(), size_t(content::kTrackMaterialCount));
    for (int i = 0; i < content::kTrackMaterialCount; ++i) {
        ASSERT_NE(world->materials[size_t(i)]->texture, nullptr);
        EXPECT_EQ(world->materials[size_t(i)]->texture->name, content::kTrackTextures[i]);
        const std::string tga = testsupport::ReadFile(testsupport::RunFolder() + "/data/pc/level01/pc/" +
                                                      content::kTrackTextures[i] + ".tga");
        // An 18-byte TGA header and 64 x 64 pixels of three bytes, 12306 bytes in all.
        EXPECT_EQ(tga.size(), 18u + 64 * 64 * 3) << content::kTrackTextures[i];
    }
    int dark = 0, bright = 0;
    for (size_t k = 0; k < trackSectors; ++k) {
        const kit::gfx::WorldSector* sector = world->sectors[k];
        // Prelit colours and texture coordinates run parallel to the positions; the sizes are
        // checked before the loop indexes by position.
        ASSERT_EQ(sector->prelit.size(), sector->positions.size());
        ASSERT_EQ(sector->uvs.size(), sector->positions.size());
        for (size_t i = 0; i < sector->positions.size(); ++i) {
            const kit::gfx::V3& p = sector->positions[i];
            const Vector3 tunnelMiddle = layout.CentreAt(0.5f * (layout.tunnels[0].start + layout.tunnels[0].end));
            // The tunnel reaches 60 m to each side of its middle, so a vertex within 30 m is well
            // inside and must have the tunnel's shade. Outside that circle only full brightness is
            // counted, and other shades are passed over.
            if (std::hypot(p.x - tunnelMiddle.x, p.z - tunnelMiddle.z) < 30) {
                EXPECT_EQ(sector->prelit[i].r, 110);
                ++dark;
            } else if (sector->prelit[i].r == 255) {
                ++bright;
            }
        }
    }
    // Minimum counts, so that neither branch above can pass by never being reached.
    EXPECT_GT(dark, 50);
    EXPECT_GT(bright, 1000);
    kit::gfx::WorldDestroy(world);
    const std::string description =
        testsupport::ReadFile(testsupport::RunFolder() + "/data/pc/level01/Textures/TextureDescription.txt");
    // The newlines on both sides make it a whole line, so an entry that merely ends in road or
    // begins with road,1 does not count.
    EXPECT_NE(description.find("\nroad,1\n"), std::string::npos);
}

TEST(SampleCircuit, GroundStandsUnderAndRoundTheCircuitInCells) {
    kit::gfx::World* world = contenttest::ReadLevelWorld();
    ASSERT_NE(world, nullptr);
    const TrackLayout& layout = Level1Layout();
    const CollisionWorld shape = content::BuildCollisionWorld(layout);
    const float plane = content::GroundPlaneHeight(layout);
    EXPECT_FLOAT_EQ(plane, -content::kGroundDrop); // the road's lowest level is 0
    // The ground is drawn only: the riders' world has nothing below the road.
    for (const CollisionWorld::Sector& sector : shape.sectors) {
        for (const Vector3& p : sector.vertices) {
            // A millimetre of rounding is allowed below the road's lowest level of 0.
            ASSERT_GT(p.y, -1e-3f);
        }
    }
    // The box starts inside out, so the first point sets both corners. Only x and z are measured;
    // y stays 0.
    kit::gfx::BBox track{{1e30f, 1e30f, 1e30f}, {-1e30f, -1e30f, -1e30f}};
    for (size_t k = 0; k < shape.sectors.size(); ++k) {
        for (const kit::gfx::V3& p : world->sectors[k]->positions) {
            track.inf = {std::min(track.inf.x, p.x), 0, std::min(track.inf.z, p.z)};
            track.sup = {std::max(track.sup.x, p.x), 0, std::max(track.sup.z, p.z)};
        }
    }
    kit::gfx::BBox ground{{1e30f, 1e30f, 1e30f}, {-1e30f, -1e30f, -1e30f}};
    float area = 0;
    // The cells begin where the track's sectors end. Their boxes are summed for the area and
    // joined for the outline, and both are compared after the loop.
    for (size_t k = shape.sectors.size(); k < world->sectors.size(); ++k) {
        const kit::gfx::WorldSector& cell = *world->sectors[k];
        const float sizeX = cell.box.sup.x - cell.box.inf.x, sizeZ = cell.box.sup.z - cell.box.inf.z;
        // About 100 m square, so that the track's visibility can leave cells out.
        EXPECT_NEAR(sizeX, content::kGroundCell, 0.3f * content::kGroundCell) << k;
        EXPECT_NEAR(sizeZ, content::kGroundCell, 0.3f * content::kGroundCell) << k;
        area += sizeX * sizeZ;
        ground.inf = {std::min(ground.inf.x, cell.box.inf.x), 0, std::min(ground.inf.z, cell.box.inf.z)};
        ground.sup = {std::max(ground.sup.x, cell.box.sup.x), 0, std::max(ground.sup.z, cell.box.sup.z)};
        for (const kit::gfx::V3& p : cell.positions) {
            ASSERT_EQ(p.y, plane) << k;
        }
        for (const kit::gfx::Triangle& t : cell.triangles) {
            // Seen from above: front faces run clockwise, (b - a) x (c - a) points down.
            const kit::gfx::V3 &a = cell.positions[t.vertex[0]], &b = cell.positions[t.vertex[1]],
                               &c = cell.positions[t.vertex[2]];
            // With a at the origin, b at (1, 0, 0) and c at (0, 0, 1) the product is (0, -1, 0)
            // and the triangle passes; with b and c swapped, y would be +1.
            ASSERT_LT(kit::gfx::Cross(b - a, c - a).y, 0.0f) << k;
            ASSERT_EQ(t.material, content::kGrass) << k;
        }
    }
    // 300 m beyond the circuit all round, without gaps or overlaps.
    for (const float reach : {track.inf.x - ground.inf.x, ground.sup.x - track.sup.x,
                              track.inf.z - ground.inf.z, ground.sup.z - track.sup.z}) {
        EXPECT_NEAR(reach, content::kGroundMargin, 0.5f);
    }
    // The cells' areas must add up to the rectangle that encloses them: a gap would make the sum
    // smaller, an overlap larger. The tolerance is a thousandth of the area.
    EXPECT_NEAR(area, (ground.sup.x - ground.inf.x) * (ground.sup.z - ground.inf.z), 1e-3f * area);
    kit::gfx::WorldDestroy(world);
}

TEST(SampleCircuit, BanksRunOneInTwoFromTheWallsDownToTheGroundOnTheHill) {
    kit::gfx::World* world = contenttest::ReadLevelWorld();
    ASSERT_NE(world, nullptr);
    const TrackLayout& layout = Level1Layout();
    const float plane = content::GroundPlaneHeight(layout);
    // Up the hill, over its crest and down; the start straight runs at the lowest level,
    // its walls' feet 10 cm over the plane without a bank.
    for (const float s : {850.0f, 963.0f, 1050.0f, 1500.0f}) {
        const Vector3 centre = layout.CentreAt(s), left = layout.LeftAt(s);
        const float drop = centre.y - plane;
        // The plane lies kGroundDrop under the lowest road, so a larger drop means that the road
        // has climbed and its walls stand on banks.
        const bool hill = drop > content::kGroundDrop;
        for (const bool leftSide : {true, false}) {
            // Laterals are positive to the left, so moving away from the road adds on the left and
            // subtracts on the right. With a right foot at -8, a probe 0.5 m out lies at -8.5.
            const float foot = content::WallFootLateral(layout, s, leftSide),
                        outwards = leftSide ? 1.0f : -1.0f;
            struct Probe {
                float out;   // metres beyond the wall's foot
                float below; // expected depth of the highest surface under the road's level
            };
            // The bank falls one metre in two. With a drop of 10 m the probes at 0.5, 10 and 19 m
            // out expect 0.25, 5 and 9.5 m of depth; the last two lie past the bank's foot, on the
            // flat ground 10 m down.
            const Probe probes[] = {{0.5f, 0.25f},
                                    {drop, 0.5f * drop},
                                    {1.9f * drop, 0.95f * drop},
                                    {content::kBankRun * drop + 1.0f, drop},
                                    {content::kBankRun * drop + 30.0f, drop}};
            for (const Probe& probe : probes) {
                // Off the hill there is no bank and every probe expects the plane. On it, max
                // keeps the expected height from falling below the plane.
                const float expected = hill ? std::max(centre.y - probe.below, plane) : plane;
                const Vector3 p = centre + left * (foot + outwards * probe.out);
                // The search starts half a metre above the road's level, high enough to find the
                // bank right beside the wall's foot.
                EXPECT_NEAR(contenttest::HighestSurfaceBelow(*world, p.x, p.z, centre.y + 0.5f), expected,
                            0.03f)
                    << "lap metre " << s << (leftSide ? " left " : " right ") << probe.out << " m out";
            }
        }
    }
    kit::gfx::WorldDestroy(world);
}

namespace {

std::string FlatFolder() { return testsupport::RunFolder() + "/" + content::kFlatLevelFolder; }

// Copies the whole flat level, cache included, on top of the base setup, so these tests do not
// call CopyLevel. TearDown is inherited.
struct FlatLevel : GeneratedLevel {
    void SetUp() override {
        GeneratedLevel::SetUp();
        std::filesystem::copy(FlatFolder(), "level", std::filesystem::copy_options::recursive);
    }
};

} // namespace

TEST(FlatLevelLayout, OvalOfFiveHundredMetresSixtyInside) {
    const TrackLayout& layout = content::FlatLayout();
    ASSERT_EQ(layout.centre.size(), 500u);
    float reachX = 0, reachZ = 0;
    for (size_t i = 0; i < layout.centre.size(); ++i) {
        const Vector3 next = layout.centre[(i + 1) % layout.centre.size()];
        // Includes the step from the last sample to the first, so 500 samples of one metre also
        // prove that the oval closes.
        EXPECT_NEAR((next - layout.centre[i]).Length(), 1.0f, 0.01f) << i;
        reachX = std::max(reachX, std::fabs(layout.centre[i].x));
        reachZ = std::max(reachZ, std::fabs(layout.centre[i].z));
    }
    // The ground is a square reaching 150 m from the origin each way. The centre line comes to
    // exactly 60 m from its edge along x; along z even the road's outer edge, 6 m further out,
    // stays more than 60 m inside.
    EXPECT_NEAR(reachX, 150.0f - 60.0f, 0.05f);
    EXPECT_LT(reachZ + 6.0f, 150.0f - 60.0f);
    // Distance 0 in the middle of a straight, heading +x.
    EXPECT_NEAR(layout.centre[0].x, 0.0f, 1e-4f);
    EXPECT_NEAR(layout.forward[0].x, 1.0f, 1e-4f);
    // Ten metres on, the heading and z are unchanged, so the lap starts on a straight and not on a
    // curve that only happens to point along +x.
    EXPECT_NEAR(layout.forward[10].x, 1.0f, 1e-4f);
    EXPECT_NEAR(layout.centre[10].z, layout.centre[0].z, 1e-4f);
}

TEST_F(FlatLevel, TrackPathIsTheOval) {
    TrackPath path;
    ASSERT_TRUE(path.Init("<CLP>\\objects\\"));
    EXPECT_EQ(testsupport::ReadLog().find("could not find intersection"), std::string::npos);
    // The path measures its edges' splines, which cut the curves a little short.
    EXPECT_NEAR(path.GetLength(), 500.0f, 0.03f * 500.0f);
    const float r = content::FlatRadius();
    for (float d : {0.0f, 0.25f, 0.5f, 0.75f}) {
        EXPECT_NEAR(path.GetWidth(d), 12.0f, 0.3f) << d;
    }
    Vector3 direction;
    // Distance 0 at half the road's width must lie on the straight at z = r, heading +x, in line
    // with the layout's first sample.
    const Vector3 start = path.TrackSpaceToWorld(0.0f, 0.5f, &direction);
    EXPECT_NEAR(start.x, 0.0f, 0.1f);
    EXPECT_NEAR(start.z, r, 0.1f);
    EXPECT_GT(direction.x, 0.99f);
    for (float d : {0.04f, 0.3f, 0.6f, 0.9f}) {
        // There and back: a track position turned into a world point must give the same distance
        // again.
        EXPECT_NEAR(path.FindDistance(path.TrackSpaceToWorld(d, 0.5f), -1, false), d, 0.002f) << d;
    }
    const std::string shade = testsupport::ReadFile("level/trackshadow.raw");
    ASSERT_EQ(shade.size(), 16u * 1024u);
    // Every byte has the same value. The cast is needed because 143 does not fit a signed char,
    // and the search compares chars.
    EXPECT_EQ(shade.find_first_not_of(char(143)), std::string::npos);
}

TEST_F(FlatLevel, StreetSquareAndInfieldWall) {
    Track* track = Track::Instance();
    ASSERT_TRUE(track->Create("<CLP>\\objects\\level_collision.bsp"));
    EXPECT_EQ(testsupport::ReadLog().find("collision.dat\" "), std::string::npos); // the cache matches
    ASSERT_EQ(track->GetMaterialCount(), 2);
    EXPECT_EQ(track->GetMaterial(0)->GetName(), "C_street");
    EXPECT_EQ(track->GetMaterial(1)->GetName(), "C_wall");
    track->CreateCollision();
    // The first three rays bound the square: 149 m out hits the street, 151 m hits nothing. The
    // fourth lands on the street a metre beside the wall. The others cross z = 0: at 1.5 m height
    // the wall stops them from both sides, while at 3.5 m they pass over it and at x = 31 they
    // pass its end.
    struct Ray {
        Vector3 from, to;
        int material; // -1: no hit
    } rays[] = {
        {{149, 5, 149}, {149, -5, 149}, 0}, {{-149, 5, -149}, {-149, -5, -149}, 0},
        {{151, 5, 0}, {151, -5, 0}, -1},    {{0, 5, 1}, {0, -5, 1}, 0},
        {{0, 1.5f, 5}, {0, 1.5f, -5}, 1},   {{0, 1.5f, -5}, {0, 1.5f, 5}, 1},
        {{0, 3.5f, 5}, {0, 3.5f, -5}, -1},  {{31, 1.5f, 5}, {31, 1.5f, -5}, -1},
    };
    for (const Ray& ray : rays) {
        const Track::RayResult result = track->CastRay(ray.from, ray.to);
        // The hit itself is settled first, because the shape key means something only when there
        // is one.
        ASSERT_EQ(result.hit, ray.material >= 0) << ray.from.x << " " << ray.from.y << " " << ray.from.z;
        if (result.hit) {
            EXPECT_EQ(int(kit::phys::SubPartOf(result.shapeKey)), ray.material)
                << ray.from.x << " " << ray.from.z;
        }
    }
}

TEST_F(FlatLevel, LevelSettingsNameItsMaterials) {
    Track* track = Track::Instance();
    ASSERT_TRUE(track->Create("<CLP>\\objects\\level_collision.bsp"));
    TrackPath path;
    path.GetInvalidRespawnAreas() = {{0.1f, 0.2f}};
    // This level's settings lie loose in its folder, so they are read from the copy. The made-up
    // area above shows that the Track Path block was applied.
    ASSERT_TRUE(content::ReadSettingsBlocks("level/settings/level/level.txt",
                                            {{"Track", track}, {"Track Path", &path}}));
    ASSERT_EQ(track->GetMaterialCount(), 2);
    EXPECT_FLOAT_EQ(track->GetMaterialFriction(0), 1.0f);
    EXPECT_FLOAT_EQ(track->GetMaterialFriction(1), 0.0f);
    EXPECT_TRUE(path.GetInvalidRespawnAreas().empty());
}

// The builder's files come again from the layout, and the game's track build writes the
// same cache.
TEST_F(FlatLevel, FilesAreTheSameEveryTime) {
    const TrackLayout& layout = content::FlatLayout();
    std::vector<uint8_t> world;
    // Each file is built again in memory and compared byte for byte with the copied one, so any
    // value that changes between runs shows up.
    ASSERT_TRUE(WriteCollisionWorld(content::BuildFlatCollisionWorld(), world));
    EXPECT_EQ(testsupport::ReadFile("level/objects/level_collision.bsp"),
              std::string(world.begin(), world.end()));
    for (bool left : {true, false}) {
        std::vector<kit::gfx::V3> points;
        for (const Vector3& p : content::EdgePoints(layout, left)) {
            points.push_back({p.x, p.y, p.z});
        }
        // The edge points go into a closed spline in their own order. The spline is written to
        // bytes before it is destroyed, and only the bytes are compared.
        kit::gfx::Spline* spline =
            kit::gfx::SplineCreate(int(points.size()), kit::gfx::kSplineClosed, points.data());
        std::vector<uint8_t> bytes;
        kit::gfx::SplineWrite(spline, bytes);
        kit::gfx::SplineDestroy(spline);
        EXPECT_EQ(
            testsupport::ReadFile(left ? "level/objects/street_left.spl" : "level/objects/street_right.spl"),
            std::string(bytes.begin(), bytes.end()));
    }
    const std::vector<uint8_t> shade = content::TrackShadowBytes(layout);
    EXPECT_EQ(testsupport::ReadFile("level/trackshadow.raw"), std::string(shade.begin(), shade.end()));
    // With the cache gone, Create has to write a new one. It is compared with the generated
    // folder's file, since the copy has just been replaced.
    std::filesystem::remove("level/collision.dat");
    ASSERT_TRUE(Track::Instance()->Create("<CLP>\\objects\\level_collision.bsp"));
    EXPECT_EQ(testsupport::ReadFile("level/collision.dat"),
              testsupport::ReadFile(FlatFolder() + "/collision.dat"));
}

namespace {

// The "position" of every WeaponCrate block of level 1's objects.txt.
std::vector<Vector3> CratePlaces() {
    const std::string text = testsupport::ReadFile(std::string(VOSTEK_SOURCE_DIR) +
                                                   "/data/common/level01/settings/objects/objects.txt");
    std::vector<Vector3> places;
    // Each search starts one character after the last heading found, so the loop moves on and ends
    // at npos.
    for (size_t at = text.find("[WeaponCrate]"); at != std::string::npos;
         at = text.find("[WeaponCrate]", at + 1)) {
        // Takes the first position key after the heading, so a block's key has to come before the
        // next block.
        const size_t key = text.find("\"position\"", at);
        Vector3 p;
        // A block counts only when all three numbers convert; one that does not is left out and
        // shows up as a wrong crate count in the test below.
        if (key != std::string::npos &&
            std::sscanf(text.c_str() + key, "\"position\" %f %f %f", &p.x, &p.y, &p.z) == 3)
            places.push_back(p);
    }
    return places;
}

} // namespace

TEST(SampleCircuit, EveryWeaponCrateStandsOnTheRoadJustAboveIt) {
    const TrackLayout& layout = Level1Layout();
    const std::vector<Vector3> crates = CratePlaces();
    EXPECT_EQ(crates.size(), 14u); // the grenade and the stun gun four each, in a line
    const float halfBox = 0.5f * 2.0f; // "crate size" 2 2 2
    for (const Vector3& crate : crates) {
        SCOPED_TRACE(testing::Message() << "crate at " << crate.x << ", " << crate.y << ", " << crate.z);
        // The nearest centre-line metre, across the road from the crate.
        size_t nearest = 0;
        // Searches all samples by squared distance in x and z. Height is left out, so a crate at a
        // wrong height still finds its stretch of road and fails the height check instead.
        float best = 1e30f;
        for (size_t i = 0; i < layout.centre.size(); ++i) {
            const float dx = crate.x - layout.centre[i].x, dz = crate.z - layout.centre[i].z;
            if (dx * dx + dz * dz < best) {
                best = dx * dx + dz * dz;
                nearest = i;
            }
        }
        // On a road 6 m to each side, a box reaching 1 m from its middle may stand at most 5 m
        // from the centre line. The distance goes to a sample, not to the line between samples, so
        // it can only come out slightly too large and the check stays on the strict side.
        EXPECT_LE(std::sqrt(best), content::kTrackHalfWidth - halfBox) << "the whole box over the road";
        // Height of the crate's position over the road, taken from the nearest centre sample.
        const float above = crate.y - layout.centre[nearest].y;
        EXPECT_GE(above, 0.3f);
        EXPECT_LE(above, 0.8f);
    }
}
