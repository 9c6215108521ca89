// The track's collision: building from a collision world, welding, material names and
// types, the "collision.dat" cache and its faults, settings, the body and rays.
#include "physics/Track.h"
#include "core/AsciiSerializer.h"
#include "core/File.h"
#include "core/FileSystem.h"
#include "kit/phys/Shape.h"
#include "kit/phys/World.h"
#include "physics/PhysicsEngine.h"
#include "physics/RigidBody.h"
#include "physics/TrackShadow.h"
#include "physics/TrackWorld.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <sys/stat.h>

namespace {

// The all-pairs weld every faster weld must equal: each vertex not yet claimed
// starts a group and claims every later unclaimed vertex closer than 0.001 m.
std::vector<int> ReferenceWeld(const std::vector<Vector3>& vertices) {
    // -1 marks a vertex that no group has claimed yet. Groups are numbered in the order of their
    // first vertices, which is also the order the welded vertices must come out in.
    std::vector<int> map(vertices.size(), -1);
    int next = 0;
    for (size_t i = 0; i < vertices.size(); ++i) {
        // A claimed vertex claims nothing itself, so groups do not chain. With vertices at 0,
        // 0.0008 and 0.0016 m, the first takes the second, and the third starts its own group
        // although it is only 0.0008 m from the second.
        if (map[i] >= 0) {
            continue;
        }
        map[i] = next;
        for (size_t j = i + 1; j < vertices.size(); ++j) {
            // Compares squares, so 1e-6 stands for 0.001 m. The distance is always taken to the
            // group's first vertex.
            if (map[j] < 0 && (vertices[j] - vertices[i]).LengthSquared() < 1e-6f) {
                map[j] = next;
            }
        }
        ++next;
    }
    return map;
}

// A flat square grid of quads in one sector, a strip of it per material.
CollisionWorld GridWorld(int cells, float size, const std::vector<std::string>& textures, float height = 0) {
    CollisionWorld world;
    world.materialTextures = textures;
    CollisionWorld::Sector sector;
    // The grid is centred on the origin in x and z and has (cells + 1)² vertices, so 4 cells over
    // 8 m give 25 vertices from -4 to 4.
    const float step = size / float(cells);
    for (int j = 0; j <= cells; ++j) {
        for (int i = 0; i <= cells; ++i) {
            sector.vertices.push_back({float(i) * step - size / 2, height, float(j) * step - size / 2});
        }
    }
    for (int j = 0; j < cells; ++j) {
        for (int i = 0; i < cells; ++i) {
            // a is the quad's corner with the lowest x and z; adding w, the length of a vertex
            // row, steps one row along z.
            const uint32_t a = uint32_t(j * (cells + 1) + i), w = uint32_t(cells + 1);
            // Integer division splits the columns into bands along x: with 6 cells and 3 textures,
            // columns 0 and 1 get material 0, 2 and 3 get 1, 4 and 5 get 2.
            const int material = int(textures.size()) * i / cells;
            // The corners run first along z and then along x, which makes the normal point up. The
            // ray test relies on that when it expects a normal of +y.
            sector.triangles.push_back({{a, a + w, a + 1}, material});
            sector.triangles.push_back({{a + 1, a + w, a + w + 1}, material});
        }
    }
    world.sectors.push_back(sector);
    return world;
}

struct TrackFixture : ::testing::Test {
    void SetUp() override {
        mkdir("level", 0755);
        FileSystem::Instance()->SetPath("<CLP>", "level");
        PhysicsEngine::Instance()->Init();
    }
    void TearDown() override {
        // The track is one shared instance, so it must be emptied between tests. It goes before
        // the engine because its static body lives in the engine's world.
        Track::Instance()->Destroy();
        PhysicsEngine::Instance()->Shutdown();
        FileSystem::Instance()->RemovePath("<CLP>");
    }
    static std::string Cache() { return testsupport::ReadFile("level/collision.dat"); }
    static bool CacheExists() {
        struct stat s {};
        return stat("level/collision.dat", &s) == 0;
    }
};

} // namespace

TEST(TrackGeometry, CollectGroupsByMaterialThenSector) {
    CollisionWorld world;
    world.materialTextures = {"a", "b"};
    world.sectors.resize(2);
    world.sectors[0].vertices = {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}};
    world.sectors[0].triangles = {{{0, 1, 2}, 1}, {{0, 2, 1}, 0}};
    world.sectors[1].vertices = {{5, 0, 0}, {6, 0, 0}, {5, 0, 1}};
    world.sectors[1].triangles = {{{0, 1, 2}, 1}};
    const CollisionGeometry g = Track::CollectGeometry(world);
    EXPECT_EQ(g.vertices.size(), 6u);
    EXPECT_EQ(g.subPartCounts, (std::vector<int>{1, 2}));
    // Material 0 comes first, although its triangle is the second in sector 0. The triangle of
    // sector 1 has its corners moved from 0, 1, 2 to 3, 4, 5, because the three vertices of sector
    // 0 stand before its own.
    EXPECT_EQ(g.indices, (std::vector<uint32_t>{0, 2, 1, 0, 1, 2, 3, 4, 5}));
}

TEST(TrackGeometry, WeldCases) {
    CollisionGeometry g;
    g.vertices = {{0, 0, 0}, {0.0005f, 0, 0}, {1, 0, 0}, {1.002f, 0, 0}, {0, 0, 1}, {0, 0.0004f, 1}};
    // Sub-part 0: one sound triangle, one that welds into two corners; sub-part 1: one.
    g.indices = {0, 2, 4, 0, 1, 3, 3, 2, 5};
    g.subPartCounts = {2, 1};
    Track::OptimizeGeometry(g);
    EXPECT_EQ(g.vertices.size(), 4u); // 0.0005 m merged, 0.002 m kept, 0.0004 m merged
    EXPECT_EQ(g.subPartCounts, (std::vector<int>{1, 1}));
    // The six vertices map to groups 0, 0, 1, 2, 3, 3. So 0 2 4 becomes 0 1 3, 0 1 3 becomes 0 0 2
    // and is dropped, and 3 2 5 becomes 2 1 3. The count of sub-part 0 has to drop with its
    // triangle, or sub-part 1 would start at the wrong place.
    EXPECT_EQ(g.indices, (std::vector<uint32_t>{0, 1, 3, 2, 1, 3}));
    EXPECT_EQ(g.vertices[0], Vector3(0, 0, 0)); // the group keeps its first position
}

TEST(TrackGeometry, HashWeldEqualsTheAllPairsRule) {
    // A fixed seed gives the same clouds on each run of a given library, so a failure can be
    // repeated.
    std::mt19937 random(12);
    for (int cloud = 0; cloud < 20; ++cloud) {
        // Dense clouds, so that groups chain and compete for vertices.
        std::uniform_real_distribution<float> coordinate(-0.004f * float(cloud + 1),
                                                         0.004f * float(cloud + 1));
        CollisionGeometry g;
        // The clouds grow from 300 vertices within 0.004 m of their centre to 1060 within 0.08 m,
        // against a weld distance of 0.001 m.
        const int count = 300 + 40 * cloud;
        for (int i = 0; i < count; ++i) {
            g.vertices.push_back({coordinate(random), coordinate(random), 50.0f + coordinate(random)});
        }
        // When count is not a multiple of three, the last one or two vertices belong to no
        // triangle. 340 vertices, for example, make 113 triangles and leave one over.
        for (int i = 0; i + 2 < count; i += 3) {
            g.indices.insert(g.indices.end(), {uint32_t(i), uint32_t(i + 1), uint32_t(i + 2)});
        }
        g.subPartCounts = {g.GetTriangleCount()};
        // OptimizeGeometry works in place, so the input is copied first for the reference weld and
        // for the expected triangles.
        const std::vector<Vector3> original = g.vertices;
        const std::vector<uint32_t> originalIndices = g.indices;
        const std::vector<int> map = ReferenceWeld(original);
        Track::OptimizeGeometry(g);
        int groups = 0;
        for (int m : map) {
            groups = std::max(groups, m + 1);
        }
        // Groups without a triangle count too: welding merges vertices but does not drop unused
        // ones.
        ASSERT_EQ(int(g.vertices.size()), groups) << cloud;
        std::vector<uint32_t> expected;
        for (size_t t = 0; t < originalIndices.size(); t += 3) {
            const uint32_t a = uint32_t(map[originalIndices[t]]), b = uint32_t(map[originalIndices[t + 1]]),
                           c = uint32_t(map[originalIndices[t + 2]]);
            // A triangle with two corners in one group has no area left and must go; the others
            // keep their order and the order of their corners.
            if (a != b && b != c && a != c) {
                expected.insert(expected.end(), {a, b, c});
            }
        }
        EXPECT_EQ(g.indices, expected) << cloud;
        EXPECT_EQ(g.subPartCounts[0], g.GetTriangleCount());
    }
}

TEST(TrackGeometry, MaterialNames) {
    const std::string long40(40, 'x');
    const std::vector<std::string> names =
        Track::MakeMaterialNames({"asphalt", "", "asphalt", "grass", "asphalt", long40, long40});
    // An empty name becomes "material" and its index, and repeats are numbered from 2. Names are
    // cut to 31 characters, which leaves room for the closing NUL in the file's 32-byte fields.
    // The number has to fit inside that limit as well, so the second long name keeps 29 characters
    // before " 2".
    EXPECT_EQ(names, (std::vector<std::string>{"asphalt", "material 1", "asphalt 2", "grass", "asphalt 3",
                                               std::string(31, 'x'), std::string(29, 'x') + " 2"}));
    // The start of the name decides, and case matters: "C_street_wet" is still 4 and "C_ston" is
    // enough for 3, while "C_sto" and "c_wood" match nothing. Names without a match get 4, the
    // same type as "C_street".
    struct Case {
        const char* name;
        int type;
    } cases[] = {{"C_wood", 0},   {"C_path_x", 1},     {"C_sand", 2}, {"C_stone", 3}, {"C_ston", 3},
                 {"C_street", 4}, {"C_street_wet", 4}, {"C_wall", 5}, {"C_grass", 6}, {"C_metal", 7},
                 {"c_wood", 4},   {"asphalt", 4},      {"C_sto", 4},  {"", 4}};
    for (const Case& c : cases) {
        EXPECT_EQ(Track::MaterialTypeOfName(c.name), c.type) << c.name;
    }
}

TEST(TrackGeometry, CollisionFileRoundTripAndFaults) {
    CollisionGeometry g = Track::CollectGeometry(GridWorld(4, 8, {"C_street", "C_grass"}));
    Track::OptimizeGeometry(g);
    const std::vector<std::string> names = {"C_street", "C_grass"};
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(Track::EncodeCollisionFile(g, names, 77, bytes));
    // A header of 16 bytes, 32 for each name, 4 for each sub-part count, 12 for each vertex and
    // three 16-bit indices for each triangle. With 25 vertices and 32 triangles that is 16 + 64 +
    // 8 + 300 + 192 = 580 bytes, and the 16-byte trailer follows.
    const size_t layout = 16 + 2 * 32 + 2 * 4 + g.vertices.size() * 12 + size_t(g.GetTriangleCount()) * 6;
    ASSERT_EQ(bytes.size(), layout + 16);

    CollisionGeometry read;
    std::vector<std::string> readNames;
    std::string reason;
    // These are variables because the decoder takes the world's checksum by pointer; a null
    // pointer means there is no world to compare with.
    const uint32_t world77 = 77, world78 = 78;
    ASSERT_TRUE(Track::DecodeCollisionFile(bytes, &world77, read, readNames, reason)) << reason;
    EXPECT_EQ(readNames, names);
    EXPECT_EQ(read.vertices, g.vertices);
    EXPECT_EQ(read.indices, g.indices);
    EXPECT_EQ(read.subPartCounts, g.subPartCounts);
    // Without the trailer the layout alone is accepted, without the staleness test.
    const std::vector<uint8_t> bare(bytes.begin(), bytes.begin() + std::ptrdiff_t(layout));
    EXPECT_TRUE(Track::DecodeCollisionFile(bare, &world78, read, readNames, reason));

    // Faults inside the layout are mostly planted in the bare form. In the full form the checksum
    // in the trailer would reject the file first, and the test for the fault itself would not be
    // reached.
    auto changed = [&](size_t offset, uint8_t value, bool bareFile) {
        std::vector<uint8_t> copy = bareFile ? bare : bytes;
        copy[offset] = value;
        return copy;
    };
    // Byte offsets of the sections: names at 16, counts at 80, vertices at 88 and, with 25
    // vertices, indices at 388.
    const size_t names0 = 16, counts0 = 16 + 64, vertices0 = counts0 + 8,
                 indices0 = vertices0 + 12 * g.vertices.size();
    // Changes to the header hit the top byte of a little-endian number: 0x7F makes a count huge,
    // 0x80 makes it negative. Both are reported as counts out of range although the checksum no
    // longer fits either, so the counts are tested first. The "nan" case is completed after the
    // table through its position, 10, so a case added before it must move that number too.
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        const uint32_t* world;
        const char* reason;
    } cases[] = {
        {"stale", bytes, &world78, "was built from another collision world"},
        {"truncated", std::vector<uint8_t>(bytes.begin(), bytes.end() - 3), &world77,
         "does not have the length"},
        {"short", std::vector<uint8_t>(bytes.begin(), bytes.begin() + 10), &world77,
         "is shorter than its header"},
        {"crc", changed(vertices0 + 1, 0x55, false), &world77, "fails its checksum"},
        {"magic", changed(layout, 'X', false), &world77, "has an unknown trailer"},
        {"huge count", changed(11, 0x7F, false), &world77, "has counts out of range"},
        {"negative", changed(3, 0x80, false), &world77, "has counts out of range"},
        {"no NUL",
         [&] {
             // Fills the whole 32-byte field of the first name, which leaves no room for a NUL.
             std::vector<uint8_t> copy = bare;
             std::memset(copy.data() + names0, 'n', 32);
             return copy;
         }(),
         nullptr, "has a material name without its end"},
        {"sum", changed(counts0, uint8_t(g.subPartCounts[0] + 1), true), nullptr, "do not sum"},
        {"index", changed(indices0 + 1, 0xFF, true), nullptr, "has a triangle index beyond its vertices"},
        {"nan", changed(vertices0 + 3, 0x7F, true), nullptr, "not a number"},
        {"far",
         [&] {
             // Overwrites the y of the first vertex with a finite value, so only the bounds test
             // can refuse it and not the one for numbers.
             std::vector<uint8_t> copy = bare; // bit flips give finite but absurd metres
             const float far = 1e11f;
             std::memcpy(copy.data() + vertices0 + 4, &far, sizeof far);
             return copy;
         }(),
         nullptr, "has a vertex beyond the world's bounds"},
    };
    // 0x7F in a float's top byte with the rest as written may still be finite: make it NaN.
    cases[10].bytes[vertices0 + 2] = 0xC0;
    for (const Case& c : cases) {
        EXPECT_FALSE(Track::DecodeCollisionFile(c.bytes, c.world, read, readNames, reason)) << c.what;
        EXPECT_NE(reason.find(c.reason), std::string::npos) << c.what << ": " << reason;
    }
}

TEST_F(TrackFixture, BuildsWritesAndReadsItsCache) {
    const CollisionWorld world = GridWorld(6, 12, {"C_street", "asphalt", "asphalt"});
    Track* track = Track::Instance();
    // 5 stands in for the checksum of the world file. It is stored in the cache, and the second
    // call has to pass the same value for the cache to be accepted.
    ASSERT_TRUE(track->CreateFrom(&world, 5));
    EXPECT_TRUE(TrackShadow::Instance()->IsLoaded());
    ASSERT_EQ(track->GetMaterialCount(), 3);
    EXPECT_EQ(std::string(track->GetMaterial(2)->GetName()), "asphalt 2");
    EXPECT_EQ(track->GetGeometry().vertices.size(), 49u);
    ASSERT_TRUE(CacheExists());
    const std::string first = Cache();
    // A copy, because Destroy empties the track's own geometry.
    const CollisionGeometry built = track->GetGeometry();
    track->Destroy();
    EXPECT_EQ(track->GetMaterialCount(), 0);

    ASSERT_TRUE(track->CreateFrom(&world, 5));
    EXPECT_EQ(track->GetGeometry().vertices, built.vertices);
    EXPECT_EQ(track->GetGeometry().indices, built.indices);
    EXPECT_EQ(track->GetGeometry().subPartCounts, built.subPartCounts);
    EXPECT_EQ(track->GetMaterialCount(), 3);
    // A refused cache is logged with its quoted name followed by the reason. No such line means
    // that the geometry compared above was read from the file and not built again.
    EXPECT_EQ(testsupport::ReadLog().find("collision.dat\" "), std::string::npos);
    EXPECT_EQ(Cache(), first);
}

TEST_F(TrackFixture, BadOrStaleCachesAreRebuilt) {
    const CollisionWorld world = GridWorld(4, 8, {"C_street"});
    Track* track = Track::Instance();
    ASSERT_TRUE(track->CreateFrom(&world, 5));
    const std::string good = Cache();
    track->Destroy();
    std::string broken = good;
    // Byte 40 lies in the first name's field, so the counts and the length stay right and only the
    // checksum can notice the flipped bit.
    broken[40] ^= 1;
    struct Case {
        const char* what;
        std::string bytes;
        uint32_t worldCrc;
        const char* line;
    } cases[] = {
        {"truncated", good.substr(0, good.size() - 7), 5, "does not have the length its counts give"},
        {"checksum", broken, 5, "fails its checksum"},
        {"stale", good, 6, "was built from another collision world"},
    };
    for (const Case& c : cases) {
        // Each case plants its file just before the track is created, because the case before it
        // left a rebuilt cache there.
        testsupport::WriteFile("level/collision.dat", c.bytes);
        ASSERT_TRUE(track->CreateFrom(&world, c.worldCrc));
        EXPECT_NE(testsupport::ReadLog().find(
                      std::string("***ERROR: Track::Create - \"<CLP>\\collision.dat\" ") + c.line),
                  std::string::npos)
            << c.what;
        EXPECT_EQ(track->GetGeometry().GetTriangleCount(), 32) << c.what;
        const std::string rebuilt = Cache();
        // The last four bytes are left out because they depend on the world's checksum: the stale
        // case builds with 6, the first cache was built with 5. All the rest must match byte for
        // byte.
        EXPECT_EQ(rebuilt.substr(0, rebuilt.size() - 4), good.substr(0, good.size() - 4)) << c.what;
        track->Destroy();
    }
    // Without a world a bad cache leaves no geometry.
    testsupport::WriteFile("level/collision.dat", good.substr(0, 30));
    // Creation reports success even without geometry, so a caller has to look at the geometry
    // itself.
    ASSERT_TRUE(track->CreateFrom(nullptr, 0));
    EXPECT_EQ(track->GetGeometry().GetTriangleCount(), 0);
    EXPECT_NE(testsupport::ReadLog().find("no collision world to build the track from"), std::string::npos);
}

TEST_F(TrackFixture, EmptyWorldGivesNoFileAndNoBody) {
    CollisionWorld world;
    world.materialTextures = {"C_street"};
    Track* track = Track::Instance();
    // Here too the result is true. An empty track writes no cache, and CreateCollision then logs
    // an error and makes no body.
    ASSERT_TRUE(track->CreateFrom(&world, 1));
    EXPECT_FALSE(CacheExists());
    track->CreateCollision();
    EXPECT_EQ(track->GetStaticBody(), nullptr);
    EXPECT_NE(testsupport::ReadLog().find("the collision world has no triangles"), std::string::npos);
    EXPECT_NE(testsupport::ReadLog().find("Track::CreateCollision - the track has no geometry"),
              std::string::npos);
}

TEST_F(TrackFixture, RaysFindTheMaterialAndTheTriangle) {
    const CollisionWorld world = GridWorld(10, 20, {"C_street", "C_grass"}, 1.0f);
    Track* track = Track::Instance();
    ASSERT_TRUE(track->CreateFrom(&world, 1));
    track->CreateCollision();
    ASSERT_NE(track->GetStaticBody(), nullptr);
    EXPECT_TRUE(EntityHasProperty(track->GetStaticBody()->GetBody(), kPropertyTrack));
    EXPECT_EQ(kit::phys::LayerOf(track->GetStaticBody()->GetBody()->GetFilter()), 1);
    EXPECT_EQ(PhysicsEngine::Instance()->GetWorld()->GetBodyCount(), 1);
    for (float x : {-5.5f, 5.5f}) {
        // The ray falls 10 m from y = 5 and meets the grid at y = 1 after 4 m, hence the fraction
        // of 0.4.
        const Track::RayResult hit = track->CastRay({x, 5, 0.3f}, {x, -5, 0.3f});
        ASSERT_TRUE(hit.hit);
        EXPECT_NEAR(hit.fraction, 0.4f, 1e-3f);
        EXPECT_NEAR(hit.point.y, 1.0f, 1e-3f);
        EXPECT_NEAR(hit.normal.y, 1.0f, 1e-3f);
        // Sub-parts are laid out by material, so the sub-part in the shape key is the material's
        // index. Half of the 10 columns is street and half is grass, and they meet at x = 0.
        const int material = kit::phys::SubPartOf(hit.shapeKey);
        EXPECT_EQ(track->GetMaterialType(material), x < 0 ? 4 : 6);
        Vector3 corners[3];
        ASSERT_TRUE(track->GetTriangle(hit.shapeKey, corners));
        for (const Vector3& corner : corners) {
            // The cells are 2 m wide, so no corner of the triangle under the ray can be farther
            // from it than that along x.
            EXPECT_NEAR(corner.x, x, 2.01f);
            EXPECT_FLOAT_EQ(corner.y, 1.0f);
        }
    }
    // The grid ends at z = 10, so a ray at z = 30 passes beside it.
    EXPECT_FALSE(track->CastRay({0, 5, 30}, {0, -5, 30}).hit);
    Vector3 corners[3];
    // The track has only sub-parts 0 and 1; a key that names another one, or no key at all, is
    // refused instead of reading past the geometry.
    EXPECT_FALSE(track->GetTriangle(kit::phys::MeshShapeKey(5, 0), corners));
    EXPECT_FALSE(track->GetTriangle(-1, corners));
}

TEST_F(TrackFixture, OverSixtyFiveThousandVerticesWritesNoCache) {
    // 70,000 vertices: a 264 x 264 grid of vertices.
    const CollisionWorld world = GridWorld(263, 100, {"C_street"});
    ASSERT_GT(world.sectors[0].vertices.size(), 65536u);
    Track* track = Track::Instance();
    ASSERT_TRUE(track->CreateFrom(&world, 1));
    // The file stores indices in 16 bits, which reach 65,535 at most, so 69,696 vertices cannot be
    // written.
    EXPECT_FALSE(CacheExists());
    EXPECT_NE(testsupport::ReadLog().find("vertices do not fit"), std::string::npos);
    // Only the file has that limit. Collision is built from the geometry in memory, so rays still
    // find their triangles, at the cost of building the track again on the next load.
    track->CreateCollision();
    const Track::RayResult hit = track->CastRay({10.1f, 5, -20.2f}, {10.1f, -5, -20.2f});
    EXPECT_TRUE(hit.hit);
    Vector3 corners[3];
    EXPECT_TRUE(track->GetTriangle(hit.shapeKey, corners));
}

TEST_F(TrackFixture, MaterialsFromSettings) {
    Track* track = Track::Instance();
    const CollisionWorld three = GridWorld(3, 6, {"C_street", "C_grass", "C_sand"});
    ASSERT_TRUE(track->CreateFrom(&three, 1));
    // Values other than the defaults of 1 and 0, so that the check after reading cannot pass on
    // untouched materials.
    track->GetMaterial(1)->friction = 0.7f;
    track->GetMaterial(1)->materialResistance = 0.3f;
    constexpr int kRoom = 1 << 16;
    MemFile out;
    out.SetBuffer(new char[kRoom], kRoom, true);
    {
        AsciiSerializer writer(&out, true);
        writer.SerializeObject("Track", track);
    }
    // The writer has gone out of scope by now, so whatever it writes at its end is included. The
    // text has no closing NUL to rely on; its length is the position in the file.
    const std::string text(static_cast<const char*>(static_cast<void*>(out.GetData())), size_t(out.Tell()));
    EXPECT_NE(text.find("\"material #2\""), std::string::npos);
    track->Destroy();
    // Removes the cache of the three-material track, so that the next one is built from its own
    // world without a complaint about a stale file.
    std::remove("level/collision.dat");

    // Three names read into a track of four sub-parts: the fourth has no material.
    const CollisionWorld four = GridWorld(4, 8, {"a", "b", "c", "d"});
    ASSERT_TRUE(track->CreateFrom(&four, 2));
    ASSERT_EQ(track->GetMaterialCount(), 4);
    char* block = new char[text.size()];
    std::memcpy(block, text.data(), text.size());
    MemFile in;
    in.SetBuffer(block, int(text.size()), true);
    AsciiSerializer reader(&in, false, "level.txt");
    reader.SerializeObject("Track", track);
    // Reading replaces the whole list of materials, while the geometry keeps its four sub-parts.
    ASSERT_EQ(track->GetMaterialCount(), 3);
    EXPECT_EQ(std::string(track->GetMaterial(1)->GetName()), "C_grass");
    EXPECT_FLOAT_EQ(track->GetMaterialFriction(1), 0.7f);
    EXPECT_FLOAT_EQ(track->GetMaterialResistance(1), 0.3f);
    EXPECT_EQ(track->GetMaterialType(2), 2);
    // A sub-part without a material, like the index -1, falls back to type 4, friction 1 and
    // resistance 0, so a ray hit can be looked up without a range test of its own.
    EXPECT_EQ(track->GetMaterialType(3), 4);
    EXPECT_FLOAT_EQ(track->GetMaterialFriction(3), 1.0f);
    EXPECT_FLOAT_EQ(track->GetMaterialResistance(3), 0.0f);
    EXPECT_EQ(track->GetMaterialType(-1), 4);
    EXPECT_FLOAT_EQ(track->GetMaterialFriction(-1), 1.0f);
}

TEST_F(TrackFixture, ElementsUpdateInIdOrder) {
    struct Recorder : RenderObject {
        std::vector<int>* log;
        int id;
        Recorder(std::vector<int>* l, int i) : log(l), id(i) {}
        // Rendering logs the negated id, so a single list shows both the order of the ids and that
        // the updates came before the rendering.
        void Render() override { log->push_back(-id); }
        void Update(float) override { log->push_back(id); }
    };
    std::vector<int> log;
    Track* track = Track::Instance();
    // Added with the higher id first, so the order in which they were added would give 20, 3 and
    // fail.
    track->AddElement(20, new Recorder(&log, 20));
    track->AddElement(3, new Recorder(&log, 3));
    track->Update(0.02f);
    track->RenderElements();
    EXPECT_EQ(log, (std::vector<int>{3, 20, -3, -20}));
    EXPECT_NE(track->GetElement(3), nullptr);
    EXPECT_EQ(track->GetElement(4), nullptr);
}

TEST_F(TrackFixture, BuildsFromTheCollisionWorldFile) {
    mkdir("level/objects", 0755);
    const char* worldFile = "<CLP>\\objects\\level_collision.bsp";
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(WriteCollisionWorld(GridWorld(4, 8, {"C_street", "", "C_grass"}), bytes));
    testsupport::WriteFile("level/objects/level_collision.bsp", std::string(bytes.begin(), bytes.end()));
    Track* track = Track::Instance();
    // Unlike CreateFrom, this reads the world from its file and gets the checksum for the cache
    // from there.
    ASSERT_TRUE(track->Create(worldFile));
    ASSERT_EQ(track->GetMaterialCount(), 3);
    EXPECT_EQ(std::string(track->GetMaterial(1)->GetName()), "material 1");
    EXPECT_EQ(track->GetMaterialType(2), 6);
    EXPECT_EQ(track->GetGeometry().GetTriangleCount(), 32);
    const std::string first = Cache();
    track->Destroy();
    // The cache is read while it matches the world...
    ASSERT_TRUE(track->Create(worldFile));
    EXPECT_EQ(testsupport::ReadLog().find("collision.dat\" "), std::string::npos);
    track->Destroy();
    // ...and built again when the world changed.
    bytes.clear();
    ASSERT_TRUE(WriteCollisionWorld(GridWorld(2, 8, {"C_sand"}), bytes));
    testsupport::WriteFile("level/objects/level_collision.bsp", std::string(bytes.begin(), bytes.end()));
    ASSERT_TRUE(track->Create(worldFile));
    EXPECT_NE(testsupport::ReadLog().find("was built from another collision world"), std::string::npos);
    // Two by two cells with two triangles each; 32 would mean that the old cache had been used.
    EXPECT_EQ(track->GetGeometry().GetTriangleCount(), 8);
    EXPECT_EQ(track->GetMaterialType(0), 2);
    EXPECT_NE(Cache(), first);
    track->Destroy();
    // A world that cannot be read, and no cache: no geometry, error lines.
    std::remove("level/collision.dat");
    testsupport::WriteFile("level/objects/level_collision.bsp", "not a world");
    ASSERT_TRUE(track->Create(worldFile));
    // Create still returns true here. No cache is written either, so the failed load leaves
    // nothing behind for the next one to read.
    EXPECT_EQ(track->GetGeometry().GetTriangleCount(), 0);
    EXPECT_NE(testsupport::ReadLog().find("cannot read the collision world"), std::string::npos);
    EXPECT_FALSE(CacheExists());
}

TEST(TrackGeometry, WeldFarOutEqualsTheAllPairsRule) {
    CollisionGeometry g;
    // Coordinates this large overflow even a 64-bit integer when divided into cells of about the
    // weld distance, so a weld that sorts vertices into cells must cope with them. Between 3e38
    // and -3e38 the float difference is infinite, which is not below the limit, so the two stay
    // apart.
    g.vertices = {{3e38f, 0, 0}, {3e38f, 0, 0},       {-3e38f, 1, 0},
                  {1e20f, 0, 0}, {1e20f, 0.0005f, 0}, {0, 0, 0}};
    g.indices = {0, 2, 5, 1, 3, 4};
    g.subPartCounts = {2};
    const std::vector<int> map = ReferenceWeld(g.vertices);
    Track::OptimizeGeometry(g);
    EXPECT_EQ(map, (std::vector<int>{0, 0, 1, 2, 2, 3}));
    EXPECT_EQ(g.vertices.size(), 4u);
    // The second triangle, 1 3 4, becomes 0 2 2 and is dropped. Group 2 then has no triangle, but
    // its vertex stays, which is why four vertices remain.
    EXPECT_EQ(g.indices, (std::vector<uint32_t>{0, 1, 3}));
    EXPECT_EQ(g.subPartCounts, (std::vector<int>{1}));
}
