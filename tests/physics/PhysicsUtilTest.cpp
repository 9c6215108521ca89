/*
 * Checks the collision shapes built from level meshes, the cache file kept for them, the shapes
 * read from XML files, and the conversion of a pose to a matrix. The Mopp fixture points "<CLP>"
 * at a folder of the test, and the fastLoading setting decides whether the cache there is used.
 * LevelMesh supplies the geometry, and the cache's inode tells whether a load wrote the file
 * again. The XML tests write small files, load them and compare the log, since a failed load gives
 * a null shape and one error line.
 */
#include "physics/PhysicsUtil.h"
#include "core/FileSystem.h"
#include "core/Matrix3.h"
#include "core/Settings.h"
#include "core/SettingsManager.h"
#include "kit/phys/Shape.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

// The search goes on one character after a match, so overlapping matches count too: "aa" is found
// twice in "aaa".
int CountOf(const std::string& text, const std::string& what) {
    int n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) {
        ++n;
    }
    return n;
}

// A level's collision data: a bumpy grid of n x n cells in two materials.
struct LevelMesh {
    std::vector<Vector3> vertices;
    std::vector<uint32_t> indices;
    std::vector<int> counts;
    // A grid of n cells has n + 1 vertices a side. The lift raises all of them, giving another
    // geometry with the same vertex and triangle counts, as the stale cache test needs.
    explicit LevelMesh(int n, float lift = 0) {
        for (int j = 0; j <= n; ++j) {
            for (int i = 0; i <= n; ++i) {
                vertices.emplace_back(float(i), lift + 0.1f * float((i * 3 + j) % 4), float(j));
            }
        }
        for (int j = 0; j < n; ++j) {
            for (int i = 0; i < n; ++i) {
                uint32_t a = uint32_t(j * (n + 1) + i), w = uint32_t(n + 1);
                // Two triangles for a cell, sharing the diagonal from a + 1 to a + w. With n = 2
                // the first cell has a = 0 and w = 3, giving 0, 3, 1 and 1, 3, 4.
                indices.insert(indices.end(), {a, a + w, a + 1, a + 1, a + w, a + w + 1});
            }
        }
        // Counts are in triangles for each material: the 2 x n x n triangles are split into two
        // equal halves.
        counts = {n * n, n * n};
    }
    // The caller gets a reference to the new shape and has to release it with RemoveReference.
    kit::phys::Shape* Build() const {
        return PhysicsUtil::CreateMoppMeshShape(int(vertices.size()), counts.data(), int(counts.size()),
                                              vertices.data(), indices.data(), "level.mopp");
    }
};

struct Mopp : ::testing::Test {
    std::string cache;
    void SetUp() override {
        // The folder is made relative to the working directory, while the cache path starts from
        // the test folder, so the two must be the same place.
        mkdir("level", 0755);
        FileSystem::Instance()->SetPath("<CLP>", "level");
        cache = testsupport::TestFolder() + "/level/level.mopp";
    }
    void TearDown() override {
        FileSystem::Instance()->RemovePath("<CLP>");
        SettingsManager::Instance()->Clear();
    }
    // The old settings are cleared first, so a second call replaces the value and does not add a
    // second config.
    static void SetFastLoading(bool on) {
        auto settings = std::make_unique<Settings>();
        settings->SetLines("data\\pc\\config.txt", {on ? "fastLoading 1" : "fastLoading 0"});
        SettingsManager::Instance()->Clear();
        SettingsManager::Instance()->AddSettings(std::move(settings));
    }
    // The inode changes when the cache is replaced by a new file but stays when a file is
    // rewritten in place, so it shows a replacement even if the bytes are equal. A missing file
    // gives 0.
    ino_t Inode() const {
        struct stat s {};
        return stat(cache.c_str(), &s) == 0 ? s.st_ino : 0;
    }
    // Releases the shape at once, so what a later load can reuse is the cache file.
    static void Load(const LevelMesh& mesh) {
        kit::phys::Shape* shape = mesh.Build();
        ASSERT_NE(shape, nullptr);
        shape->RemoveReference();
    }
};

} // namespace

TEST_F(Mopp, MissingCacheIsBuiltAndWrittenThenUsedAsItIs) {
    SetFastLoading(true);
    LevelMesh mesh(12);
    Load(mesh);
    std::string written = testsupport::ReadFile(cache);
    ASSERT_GT(written.size(), 20u);
    ino_t first = Inode();
    Load(mesh); // a good cache is read, not written again
    EXPECT_EQ(Inode(), first);
    EXPECT_EQ(testsupport::ReadFile(cache), written);
}

TEST_F(Mopp, WithoutFastLoadingTheCacheIsNeitherReadNorWritten) {
    SetFastLoading(false);
    LevelMesh mesh(8);
    Load(mesh);
    // Inode 0 means that no file exists, so the first load wrote nothing.
    EXPECT_EQ(Inode(), 0u);
    testsupport::WriteFile(cache, "not a cache");
    Load(mesh);
    // The unusable file is neither an obstacle to the load nor replaced by it.
    EXPECT_EQ(testsupport::ReadFile(cache), "not a cache");
}

TEST_F(Mopp, BrokenOrStaleCachesAreRebuilt) {
    SetFastLoading(true);
    LevelMesh mesh(10), other(10, 0.5f);
    Load(other);
    const std::string otherGeometry = testsupport::ReadFile(cache);
    Load(mesh);
    const std::string good = testsupport::ReadFile(cache);
    // If both geometries gave the same bytes, the "other geometry" case below would be a good
    // cache and prove nothing.
    ASSERT_NE(good, otherGeometry);
    std::string edited = good;
    // Flips a single bit near the end, so the size stays right and the change has to be found in
    // the contents.
    edited[edited.size() - 20] ^= 0x10;
    std::string lengthLies = good;
    lengthLies[16] ^= 0x01;
    struct Case {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"truncated", good.substr(0, good.size() / 2)},
        {"edited", edited},
        {"other geometry", otherGeometry},
        {"length field", lengthLies},
        {"header only", good.substr(0, 12)},
        {"empty", ""},
    };
    for (const Case& c : cases) {
        testsupport::WriteFile(cache, c.bytes);
        // Taken after the bad bytes are written, so a different inode afterwards can only come
        // from the load.
        ino_t before = Inode();
        Load(mesh);
        EXPECT_NE(Inode(), before) << c.name; // written again through a new file
        EXPECT_EQ(testsupport::ReadFile(cache).size(), good.size()) << c.name;
        ino_t rebuilt = Inode();
        Load(mesh);
        EXPECT_EQ(Inode(), rebuilt) << c.name; // and the rebuilt one is good
    }
}

TEST_F(Mopp, OverLargeMeshLogsItsLineAndStillCollides) {
    SetFastLoading(false);
    // 66564 vertices are 1028 more than the 65536 that 16-bit indices can reach. The shape must be
    // built all the same, with the log line as the only complaint.
    LevelMesh mesh(257); // 258 x 258 vertices
    kit::phys::Shape* shape = mesh.Build();
    ASSERT_NE(shape, nullptr);
    EXPECT_NE(
        testsupport::ReadLog().find("This collision geometry has 66564 vertices (Max allowed is 65536)\n."),
        std::string::npos);
    // The far corner, beyond any 16-bit index, is still there.
    std::vector<int> keys = kit::phys::QuerySphereOnMesh(shape, {256.7f, 0.2f, 256.7f}, 0.3f);
    // The last cell uses vertices 66304 to 66563, all beyond 65535. Cut to 16 bits, 66563 would
    // become 1027 and the corner would have no triangle.
    EXPECT_FALSE(keys.empty());
    shape->RemoveReference();
}

TEST(ObjectFiles, EachShapeTypeLoads) {
    struct Case {
        const char* text;
        kit::phys::ShapeType type;
    } cases[] = {
        {"<physics version=\"1\"><shape type=\"sphere\" radius=\"0.4\"/></physics>",
         kit::phys::ShapeType::Sphere},
        {"<physics version=\"1\"><shape type=\"box\" halfExtents=\"1 2 3\"/></physics>",
         kit::phys::ShapeType::Box},
        {"<physics version=\"1\"><shape type=\"hull\" points=\"0 0 0 1 0 0 0 1 0 0 0 1 1 1 1\"/></physics>",
         kit::phys::ShapeType::Hull},
        {"<physics version=\"1\"><shape type=\"list\"><child position=\"0 1 0\" rotation=\"0.7071 0 0.7071 "
         "0\">"
         "<shape type=\"box\" halfExtents=\"1 1 1\"/></child></shape></physics>",
         kit::phys::ShapeType::List},
    };
    for (const Case& c : cases) {
        testsupport::WriteFile("object.xml", c.text);
        // Despite its name, WriteObject loads the file here and returns a new shape, which the
        // loop releases. The second argument says that the file is XML.
        kit::phys::Shape* shape = PhysicsUtil::WriteObject("object.xml", true);
        ASSERT_NE(shape, nullptr) << c.text;
        EXPECT_EQ(shape->GetType(), c.type);
        shape->RemoveReference();
    }
    EXPECT_EQ(CountOf(testsupport::ReadLog(), "ERROR"), 0);
}

TEST(ObjectFiles, BadFilesGiveOneErrorLineAndNoShape) {
    struct Case {
        const char* file;
        const char* text; // null: the file is missing
        const char* line;
    } cases[] = {
        {"missing.xml", nullptr, "PhysicsUtil::WriteObject could not load <missing.xml>\n"},
        {"broken.xml", "<physics version=\"1\"><shape",
         "PhysicsUtil::WriteObject could not load <broken.xml>: broken XML"},
        {"nan.xml", "<physics version=\"1\"><shape type=\"box\" halfExtents=\"1 nan 1\"/></physics>",
         "PhysicsUtil::WriteObject could not load <nan.xml>: attribute halfExtents needs 3 finite numbers"},
        {"flat.xml",
         "<physics version=\"1\"><shape type=\"hull\" points=\"0 0 0 1 0 0 0 0 1 1 0 1\"/></physics>",
         "PhysicsUtil::WriteObject could not load <flat.xml>: hull points do not span a volume"},
    };
    for (const Case& c : cases) {
        if (c.text) {
            testsupport::WriteFile(c.file, c.text);
        }
        // The log keeps growing over the cases, so its length is noted and the lines added by this
        // case are checked alone.
        std::string before = testsupport::ReadLog();
        EXPECT_EQ(PhysicsUtil::WriteObject(c.file, true), nullptr) << c.file;
        std::string added = testsupport::ReadLog().substr(before.size());
        EXPECT_EQ(CountOf(added, "\n"), 1) << added;
        // A part of the line is enough, so a message may go on after the expected words. The flat
        // hull fails because its four points all have y = 0.
        EXPECT_NE(added.find(c.line), std::string::npos) << added;
    }
    testsupport::WriteFile("good.xml",
                           "<physics version=\"1\"><shape type=\"sphere\" radius=\"1\"/></physics>");
    EXPECT_EQ(PhysicsUtil::WriteObject("good.xml", false), nullptr); // XML is the only format
}

TEST(PhysicsUtilMath, TransformToMatrixGivesRowMajorRotationAndPosition) {
    // The square root of 0.5 is both the cosine and the sine of 45 degrees, half the turn, and the
    // pose gives the quaternion with w first.
    float h = std::sqrt(0.5f);
    kit::phys::Pose pose{{1, 2, 3}, {h, 0, 0, h}}; // a quarter turn about z
    Matrix3 m;
    Vector3 p;
    PhysicsUtil::TransformToMatrix(pose, m, p);
    EXPECT_FLOAT_EQ(p.y, 2);
    // x goes to y: the first column is (0, 1, 0).
    EXPECT_NEAR(m.m00, 0, 1e-6);
    EXPECT_NEAR(m.m10, 1, 1e-6);
    // The y axis goes to minus x. This sign tells the matrix from its transpose, which would turn
    // the other way.
    EXPECT_NEAR(m.m01, -1, 1e-6);
}
