// The chassis bodies: the built hulls from the bikes' archive, the hull of a model's
// collision clump, and the box of a model without either file.
#include "core/FileSystem.h"
#include "kit/gfx/clump.h"
#include "kit/phys/Shape.h"
#include "physics/Bike.h"
#include "physics/PhysicsEngine.h"
#include "physics/RigidBody.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

// Measures the chassis bodies that Bike::LoadCollisionShapes makes for a list of variants, one
// body per entry in list order. Each test lays out a different set of files, points the <PP> and
// <CP> paths at it, loads, and compares box sizes in the bodies' own axes, where x is the length.
// The log tells which source was used, since sizes alone can't. Paths and data files live in the
// FileSystem singleton, so TearDown removes them.
kit::phys::Aabb BoundsOf(const RigidBody* body) {
    kit::phys::Pose pose;
    return body->GetBody()->GetShape()->GetAabb(pose);
}

// A clump of one geometry: the corners of a box 2.2 long along the model's forward
// axis (+z), 1.0 high and 0.6 wide.
std::vector<uint8_t> CollisionClump() {
    using namespace kit::gfx;
    kit::gfx::Clump* clump = ClumpCreate();
    ClumpSetFrame(clump, FrameCreate());
    // Positions alone and no triangles: a hull needs nothing but the corner points.
    Geometry* geometry = GeometryCreate(8, 0, kGeometryPositions);
    // The bits of i pick the corner: bit 0 the width, bit 1 the height, bit 2 the length. Corner 5
    // is (0.3, -0.4, 1.1).
    for (int i = 0; i < 8; ++i)
        geometry->positions[i] = V3{i & 1 ? 0.3f : -0.3f, i & 2 ? 0.6f : -0.4f, i & 4 ? 1.1f : -1.1f};
    Atomic* atomic = AtomicCreate();
    AtomicSetGeometry(atomic, geometry);
    // Gives up the creator's hold only; the atomic keeps the geometry, which is still written out
    // below.
    GeometryDestroy(geometry);
    AtomicSetFrame(atomic, clump->frame);
    ClumpAddAtomic(clump, atomic);
    std::vector<uint8_t> bytes;
    ClumpWrite(clump, bytes);
    ClumpDestroy(clump);
    return bytes;
}

class BikeShapes : public ::testing::Test {
protected:
    void SetUp() override { PhysicsEngine::Instance()->Init(); }
    void TearDown() override {
        // The shapes go while the physics engine is still running; its shutdown comes last.
        Bike::ReleaseCollisionShapes();
        FileSystem* files = FileSystem::Instance();
        files->RemovePath("<PP>");
        files->RemovePath("<CP>");
        if (!archive.empty())
            files->RemoveDataFile(archive.c_str());
        PhysicsEngine::Instance()->Shutdown();
    }
    std::string archive;
};

TEST_F(BikeShapes, BuiltHullsAreLongestAlongX) {
    // A copy inside the test's folder, added by its in-game name.
    testsupport::WriteFile(testsupport::TestFolder() + "/data/bikes.dat",
                           testsupport::ReadFile(testsupport::RunFolder() + "/data/pc/bikes/bikes.dat"));
    // Stored before the archive is added, so TearDown removes it even if an assertion below ends
    // the test.
    archive = "data\\bikes.dat";
    FileSystem* files = FileSystem::Instance();
    files->AddDataFile(archive.c_str(), false);
    files->SetPath("<PP>", "data\\pc");
    files->SetPath("<CP>", "data\\common");
    ASSERT_GT(files->GetDataFileCount(), 0u) << testsupport::ReadLog();
    // Checked ahead of loading, so that a missing file shows up as such and not as an unexpected
    // box.
    ASSERT_NE(files->FindEntry("data\\common\\Bikes\\kestov\\bike_collision.xml"), nullptr);
    ASSERT_TRUE(files->FileExists("<CP>\\Bikes\\kestov\\bike_collision.xml"));
    // Variants 0 to 4 and 15 stand for the models 0 to 5, so each model is loaded once.
    Bike::LoadCollisionShapes({0, 1, 2, 3, 4, 15});
    ASSERT_EQ(Bike::GetChassisBodyCount(), 6);
    for (int i = 0; i < 6; ++i) {
        const kit::phys::Aabb box = BoundsOf(Bike::GetChassisBody(i));
        const float x = box.max.x - box.min.x, y = box.max.y - box.min.y, z = box.max.z - box.min.z;
        EXPECT_GT(x, 1.8f) << i;
        EXPECT_GT(x, y);
        EXPECT_GT(x, z);
        EXPECT_NEAR(Bike::GetChassisBody(i)->GetMass(), 1.0f, 1e-5f);
    }
    // The substitute box, 2.0 x 0.6 x 0.4, would pass the size checks above too, so the log also
    // has to be free of loader messages.
    EXPECT_EQ(testsupport::ReadLog().find("Bike::LoadCollisionShapes"), std::string::npos)
        << testsupport::ReadLog();
}

TEST_F(BikeShapes, ClumpHullThenBoxWithItsError) {
    // veloka: only the collision clump; kestov: neither file.
    const std::string root = testsupport::TestFolder() + "/models";
    std::filesystem::create_directories(root + "/pc/Bikes/veloka");
    std::filesystem::create_directories(root + "/common/Bikes/kestov");
    const std::vector<uint8_t> clump = CollisionClump();
    testsupport::WriteFile(root + "/pc/Bikes/veloka/bike_collision.dff",
                           std::string(clump.begin(), clump.end()));
    FileSystem* files = FileSystem::Instance();
    files->SetPath("<PP>", "models\\pc");
    files->SetPath("<CP>", "models\\common");
    // Variant 0 is a veloka and variant 1 a kestov, so body 0 comes from the clump and body 1 from
    // the box.
    Bike::LoadCollisionShapes({0, 1});
    ASSERT_EQ(Bike::GetChassisBodyCount(), 2);
    // The clump's 2.2 m along its +z lies along +x after the quarter turn.
    const kit::phys::Aabb hull = BoundsOf(Bike::GetChassisBody(0));
    EXPECT_NEAR(hull.max.x - hull.min.x, 2.2f, 0.15f);
    // The turn about the vertical axis also brings the model's width, 0.6 along x, onto z.
    EXPECT_NEAR(hull.max.z - hull.min.z, 0.6f, 0.15f);
    const kit::phys::Aabb box = BoundsOf(Bike::GetChassisBody(1));
    EXPECT_NEAR(box.max.x - box.min.x, 2.0f, 0.15f);
    EXPECT_NEAR(box.max.y - box.min.y, 0.6f, 0.15f);
    EXPECT_NEAR(box.max.z - box.min.z, 0.4f, 0.15f);
    const std::string log = testsupport::ReadLog();
    EXPECT_NE(log.find("no collision shape for bike model \"kestov\", using a box"), std::string::npos);
    // The model with a clump must not be reported: its missing hull file alone is no error.
    EXPECT_EQ(log.find("\"veloka\""), std::string::npos);
}

TEST_F(BikeShapes, OutOfRangeVariantAndARestartWithOneMoreRider) {
    const std::string root = testsupport::TestFolder() + "/empty";
    std::filesystem::create_directories(root);
    FileSystem::Instance()->SetPath("<PP>", "empty");
    FileSystem::Instance()->SetPath("<CP>", "empty");
    // The folder is empty, so the bodies are boxes; what counts here is the list. 18 is replaced
    // by variant 0 and keeps its place, so the count stays 2.
    Bike::LoadCollisionShapes({18, 3});
    ASSERT_EQ(Bike::GetChassisBodyCount(), 2);
    EXPECT_NE(testsupport::ReadLog().find(
                  "Bike::LoadCollisionShapes: bike variant 18 is not 0..17, using variant 0"),
              std::string::npos);
    RigidBody* first = Bike::GetChassisBody(0);
    Bike::LoadCollisionShapes({18, 3, 7});
    ASSERT_EQ(Bike::GetChassisBodyCount(), 3);
    // The same pointer: loading a longer list without a release keeps the bodies already made and
    // adds the new one.
    EXPECT_EQ(Bike::GetChassisBody(0), first);
    EXPECT_NE(Bike::GetChassisBody(2), nullptr);
    // An index past the end gives null.
    EXPECT_EQ(Bike::GetChassisBody(3), nullptr);
}

} // namespace
