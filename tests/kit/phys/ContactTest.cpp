/*
 * Drops boxes and balls onto a flat triangle mesh and checks what the contact listeners hear and
 * how the bodies move. The fixture adds one mesh body before a test and takes it out afterwards,
 * so a test handles just its own bodies. Events flow from World::Step, or from World::RemoveBody
 * outside a step, through a Recorder into lists that the test compares. A Recorder has to outlive
 * its body's stay in the world, since the removal itself is reported to it.
 */
#include "PhysTestUtil.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

using namespace kit::phys;
using namespace phystest;

namespace {

// The event is stored before onAdded runs, so a handler that deletes a body still finds its event
// in the list. Stored body pointers may outlive the bodies: compare them, but don't follow them.
struct Recorder : ContactListener {
    std::vector<ContactAddedEvent> added;
    std::vector<ContactRemovedEvent> removed;
    std::function<void(const ContactAddedEvent&)> onAdded;
    void ContactAdded(const ContactAddedEvent& e) override {
        added.push_back(e);
        if (onAdded) {
            onAdded(e);
        }
    }
    void ContactRemoved(const ContactRemovedEvent& e) override { removed.push_back(e); }
};

struct MeshScene : ::testing::Test {
    World world;
    Body* ground = nullptr;
    void SetUp() override {
        RecordReports();
        GridMesh grid = MakeGrid(10, 2.0f, 0.0f, 5); // 200 triangles, 40 per sub-part
        BodyInfo info;
        info.shape = CreateMeshShape(grid.Desc());
        info.filter = MakeFilterWord(1);
        ground = Body::Create(info);
        info.shape->RemoveReference();
        world.AddBody(ground);
    }
    void TearDown() override {
        world.RemoveBody(ground);
        ground->RemoveReference();
    }
    void Run(int steps) {
        for (int i = 0; i < steps; ++i) {
            world.Step(0.02f);
        }
    }
};

} // namespace

TEST_F(MeshScene, BoxDroppedOnMeshReportsEachNewPointThenRemovals) {
    Recorder recorder;
    Body* box = MakeBox({0.5f, 0.5f, 0.5f}, 1, {5.3f, 0.6f, 5.3f});
    box->AddContactListener(&recorder);
    box->SetLinearVelocity({0, -5, 0});
    world.AddBody(box);
    int steps = 0;
    // The underside starts at y = 0.1 and moves 5 x 0.02 = 0.1 per step, so ten steps are ample,
    // and the loop can't hang if no event comes.
    while (recorder.added.empty() && steps++ < 10) {
        world.Step(0.02f);
    }
    ASSERT_FALSE(recorder.added.empty());
    for (const ContactAddedEvent& e : recorder.added) {
        EXPECT_NEAR(e.approachSpeed, 5, 0.3f);
        EXPECT_EQ(e.body, box);
        EXPECT_EQ(e.other, ground);
        EXPECT_GT(e.normal.y, 0.99f); // from the mesh up towards the box
        EXPECT_NEAR(e.point.y, 0, 0.05f);
        // Cell (7, 7) of the 10 x 10 grid: row 7, so sub-part 3 (rows 6 and 7).
        EXPECT_EQ(SubPartOf(e.otherShapeKey), 3);
    }
    // Resting: every point that is added is one Bullet keeps, at most four at a time.
    for (int i = 0; i < 40; ++i) {
        world.Step(0.02f);
        // Both counts are unsigned: more removals than additions would wrap to a huge number and
        // fail the upper bound.
        size_t live = recorder.added.size() - recorder.removed.size();
        EXPECT_GE(live, 1u);
        EXPECT_LE(live, 4u);
    }
    // Lifting the box ends its contacts, and two steps from rest are too short to fall back, so
    // additions and removals must balance.
    box->SetPosition({5.3f, 3, 5.3f});
    box->SetLinearVelocity({0, 0, 0});
    world.Step(0.02f);
    world.Step(0.02f);
    EXPECT_EQ(recorder.removed.size(), recorder.added.size());
    EXPECT_EQ(recorder.removed.back().other, ground);
    EXPECT_EQ(recorder.removed.back().body, box);
    world.RemoveBody(box);
    box->RemoveReference();
}

TEST_F(MeshScene, RemovingBodyReportsRemovalsAndDeletingItInHandlerStopsItsEvents) {
    Recorder boxEvents, ballEvents;
    Body* box = MakeBox({0.5f, 0.5f, 0.5f}, 1, {0, 0.52f, 0});
    Body* ball = MakeSphere(0.5f, 1, {0, 1.53f, 0});
    box->AddContactListener(&boxEvents);
    ball->AddContactListener(&ballEvents);
    ball->SetLinearVelocity({0, -3, 0});
    world.AddBody(box);
    world.AddBody(ball);
    bool deleted = false;
    boxEvents.onAdded = [&](const ContactAddedEvent& e) {
        // The flag keeps the ball from being released twice. From here on its pointer serves for
        // comparison alone.
        if (e.other == ball && !deleted) {
            deleted = true;
            world.RemoveBody(ball);
            ball->RemoveReference();
        }
    };
    Run(30);
    ASSERT_TRUE(deleted);
    int namingBall = 0;
    for (const ContactRemovedEvent& e : boxEvents.removed) {
        namingBall += e.other == ball;
    }
    EXPECT_EQ(namingBall, 1); // the removal, while the ball still lived
    size_t ballAddedWhenDeleted = ballEvents.added.size();
    Run(10);
    EXPECT_EQ(ballEvents.added.size(), ballAddedWhenDeleted);
    size_t toldBox = boxEvents.removed.size();
    world.RemoveBody(box); // removal outside a step: delivered at once
    EXPECT_GT(boxEvents.removed.size(), toldBox);
    box->RemoveReference();
}

TEST_F(MeshScene, BallRollingAcrossFlatTrianglesDoesNotBounce) {
    Body* ball = MakeSphere(0.3f, 1, {-8, 0.3f, -7.3f});
    ball->SetFriction(0.8f);
    world.AddBody(ball);
    Run(10);
    ball->SetLinearVelocity({8, 0, 0.5f});
    // At rest the centre is at y = 0.3, so the limit of 0.31 leaves 0.01 for a bump at a triangle
    // edge. Without losses the ball would go from x = -8 to 8 in 2 s; asking for x > 0 allows for
    // speed lost to friction.
    float highest = 0, lowestVy = 0, highestVy = 0;
    for (int i = 0; i < 100; ++i) {
        world.Step(0.02f);
        highest = std::fmax(highest, ball->GetPosition().y);
        highestVy = std::fmax(highestVy, ball->GetLinearVelocity().y);
        lowestVy = std::fmin(lowestVy, ball->GetLinearVelocity().y);
    }
    EXPECT_GT(ball->GetPosition().x, 0); // it crossed many triangle edges
    EXPECT_LT(highest, 0.31f);
    EXPECT_LT(highestVy, 0.05f);
    EXPECT_GT(lowestVy, -0.05f);
    world.RemoveBody(ball);
    ball->RemoveReference();
}

TEST_F(MeshScene, FrictionAndRestitutionCombineByGeometricMean) {
    // Restitution 1 on the ball and 0.25 on the ground: 0.5 combined.
    ground->SetRestitution(0.25f);
    Body* ball = MakeSphere(0.25f, 1, {0, 2, 0});
    ball->SetRestitution(1.0f);
    world.AddBody(ball);
    float before = 0, after = 0;
    for (int i = 0; i < 60; ++i) {
        float vy = ball->GetLinearVelocity().y;
        world.Step(0.02f);
        // The bounce is the step that turns a fall faster than 1 into a rise. The expected ratio
        // is sqrt(1 x 0.25) = 0.5; an arithmetic mean would give 0.625, outside the tolerance of
        // 0.08.
        if (vy < -1 && ball->GetLinearVelocity().y > 0) {
            before = vy;
            after = ball->GetLinearVelocity().y;
            break;
        }
    }
    ASSERT_LT(before, 0);
    EXPECT_NEAR(after / -before, 0.5f, 0.08f);
    world.RemoveBody(ball);
    ball->RemoveReference();
}
