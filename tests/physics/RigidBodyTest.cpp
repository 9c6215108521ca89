/*
 * Checks rigid bodies from their creation to the contact messages they cause. Bodies come from the
 * PhysicsUtil builders, are added to the engine by the test and move only when the engine is
 * stepped. A CollisionListener ties one body to a receiver, and the Inbox here records what
 * arrives through it. The tests own their bodies: a listener goes first, then the body leaves the
 * engine, and only then is it deleted.
 */
#include "physics/RigidBody.h"
#include "core/MessageListener.h"
#include "core/MessageServer.h"
#include "kit/phys/World.h"
#include "physics/CollisionListener.h"
#include "physics/PhysicsEngine.h"
#include "physics/PhysicsUtil.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace {

// Starts the physics engine and the message server for each test and stops them in reverse order.
struct Level : ::testing::Test {
    PhysicsEngine* engine = PhysicsEngine::Instance();
    void SetUp() override {
        engine->Init();
        MessageServer::Instance()->Init();
    }
    void TearDown() override {
        MessageServer::Instance()->Shutdown();
        engine->Shutdown();
    }
    // Steps of 0.02 s, so 25 frames are half a second.
    void Run(int frames) {
        for (int i = 0; i < frames; ++i) {
            engine->Update(0.02f);
        }
    }
};

// Copies each record, as the data pointer belongs to the sender and the tests read the results
// after the run.
struct Inbox : MessageListener {
    std::vector<ContactAddedData> added;
    std::vector<ContactRemovedData> removed;
    // Optional hook that runs inside the delivery of the message, after the record is stored. It
    // lets a test change the world in the middle of a contact.
    std::function<void(const ContactAddedData&)> onAdded;
    intptr_t OnMessage(int id, void* data) override {
        if (id == kMessageContactAdded) {
            added.push_back(*static_cast<ContactAddedData*>(data));
            if (onAdded) {
                onAdded(added.back());
            }
        } else if (id == kMessageContactRemoved) {
            removed.push_back(*static_cast<ContactRemovedData*>(data));
        }
        return 0;
    }
};

// A flat 20 x 20 m track of 2 m cells in four material sub-parts of 50 triangles.
RigidBody* MakeTrack() {
    std::vector<Vector3> vertices;
    std::vector<uint32_t> indices;
    for (int j = 0; j <= 10; ++j) {
        for (int i = 0; i <= 10; ++i) {
            vertices.emplace_back(-10.0f + 2 * float(i), 0.0f, -10.0f + 2 * float(j));
        }
    }
    for (uint32_t j = 0; j < 10; ++j) {
        for (uint32_t i = 0; i < 10; ++i) {
            // Rows are 11 vertices apart, so a + 11 is the neighbour one cell further in z. The
            // order a, a + 11, a + 1 turns from z to x, which makes both triangles of the cell
            // face up.
            uint32_t a = j * 11 + i;
            indices.insert(indices.end(), {a, a + 11, a + 1, a + 1, a + 11, a + 12});
        }
    }
    // A row of 10 cells has 20 triangles, so each part covers two and a half rows.
    int counts[4] = {50, 50, 50, 50};
    kit::phys::Shape* shape = PhysicsUtil::CreateMoppMeshShape(int(vertices.size()), counts, 4, vertices.data(),
                                                             indices.data(), "level.mopp");
    // No mass and no keyframing give a fixed body.
    RigidBody* track = PhysicsUtil::CreateShapeBody(shape, 0, false);
    shape->RemoveReference();
    track->SetProperty(kPropertyTrack, 1);
    track->GetBody()->SetFilter(kit::phys::MakeFilterWord(1));
    return track;
}

} // namespace

// The builders choose the motion type from the mass: 0 gives a fixed body, or a keyframed one if
// asked for, and a positive mass gives a moving one with the inertia of its shape.
TEST_F(Level, BuildersFollowTheMotionTypeRule) {
    std::unique_ptr<RigidBody> fixedSphere(PhysicsUtil::CreateSphereBody(Vector3(0, 5, 0), 0.5f, 0));
    std::unique_ptr<RigidBody> fallingBox(PhysicsUtil::CreateBoxBody(Vector3(3, 5, 0), Vector3(1, 1, 1), 1));
    EXPECT_EQ(fixedSphere->GetBody()->GetMotionType(), kit::phys::MotionType::Fixed);
    EXPECT_EQ(fallingBox->GetBody()->GetMotionType(), kit::phys::MotionType::BoxInertia);
    EXPECT_FLOAT_EQ(fallingBox->GetMass(), 1);
    engine->AddRigidBody(fixedSphere.get());
    engine->AddRigidBody(fallingBox.get());
    Run(25);
    EXPECT_FLOAT_EQ(fixedSphere->GetPosition().y, 5);
    EXPECT_LT(fallingBox->GetPosition().y, 4);
    engine->RemoveRigidBody(fixedSphere.get());
    engine->RemoveRigidBody(fallingBox.get());

    kit::phys::Shape* box = kit::phys::CreateBoxShape({1, 1, 1});
    std::unique_ptr<RigidBody> keyframed(PhysicsUtil::CreateShapeBody(box, 0, true));
    EXPECT_EQ(keyframed->GetBody()->GetMotionType(), kit::phys::MotionType::Keyframed);
    std::unique_ptr<RigidBody> fixed(PhysicsUtil::CreateShapeBody(box, 0, false));
    EXPECT_EQ(fixed->GetBody()->GetMotionType(), kit::phys::MotionType::Fixed);
    kit::phys::BodyInfo* info = PhysicsUtil::CreateBodyInfo(box, 4, false);
    // The pose set here must be dropped while the restitution carries over to the new body.
    info->position = {9, 9, 9};
    info->restitution = 0.9f;
    std::unique_ptr<RigidBody> fromInfo(PhysicsUtil::CreateBodyFromInfo(info));
    // The caller owns the record and deletes it once the body is made; the shape's own reference
    // is given up after its last use.
    delete info;
    box->RemoveReference();
    EXPECT_EQ(fromInfo->GetBody()->GetMotionType(), kit::phys::MotionType::BoxInertia);
    EXPECT_FLOAT_EQ(fromInfo->GetPosition().x, 0); // the record's pose is reset
    EXPECT_FLOAT_EQ(fromInfo->GetBody()->GetRestitution(), 0.9f);
}

// A missing shape must give null and a log entry, not a body without a shape.
TEST_F(Level, MissingShapeGivesNullWithOneErrorLine) {
    EXPECT_EQ(PhysicsUtil::CreateShapeBody(nullptr, 1, false), nullptr);
    EXPECT_EQ(PhysicsUtil::CreateBodyInfo(nullptr, 1, false), nullptr);
    EXPECT_EQ(PhysicsUtil::CreateConvexBody(nullptr, 0), nullptr);
    std::string log = testsupport::ReadLog();
    EXPECT_NE(log.find("PhysicsUtil::CreateShapeBody no shape"), std::string::npos);
    EXPECT_NE(log.find("PhysicsUtil::CreateConvexBody should never be used in master mode!\n"),
              std::string::npos);
}

TEST_F(Level, KeyframingRestoresTheFirstSavedTypeAndPropertiesLeadBack) {
    std::unique_ptr<RigidBody> body(PhysicsUtil::CreateSphereBody(Vector3(0, 1, 0), 0.5f, 2));
    EXPECT_EQ(body->GetBody()->GetMotionType(), kit::phys::MotionType::SphereInertia);
    body->SetKeyframed(true);
    // The second call finds the body already keyframed. If it saved the type again, the way back
    // would lead to Keyframed and the body would never move freely.
    body->SetKeyframed(true);
    EXPECT_EQ(body->GetBody()->GetMotionType(), kit::phys::MotionType::Keyframed);
    body->SetKeyframed(false);
    EXPECT_EQ(body->GetBody()->GetMotionType(), kit::phys::MotionType::SphereInertia);
    body->SetProperty(kPropertyTraffic, 1);
    EXPECT_TRUE(EntityHasProperty(body->GetBody(), kPropertyTraffic));
    EXPECT_EQ(EntityGetProperty(body->GetBody(), kPropertyTraffic), 1);
    // A property that was never set reads as 0, so EntityHasProperty is needed to tell it from one
    // that was set to 0.
    EXPECT_EQ(EntityGetProperty(body->GetBody(), kPropertyRamp), 0);
    EXPECT_FALSE(EntityHasProperty(nullptr, kPropertyRamp));
    EXPECT_TRUE(EntityHasProperty(body->GetBody(), kRigidBodyProperty));
    // The wrapper can be found again from the bare physics body, which is what contact handlers
    // are given.
    EXPECT_EQ(RigidBody::FromEntity(body->GetBody()), body.get());
    body->Activate(); // in no world: nothing
    EXPECT_FALSE(body->GetBody()->IsActive());
}

TEST_F(Level, ContactsReachTheOwnerAsMessages) {
    std::unique_ptr<RigidBody> track(MakeTrack());
    engine->AddRigidBody(track.get());
    // The box's underside starts 0.1 m above the track, and at 5 m/s it covers that in about one
    // step. Gravity has little time to add to the speed, hence the tolerance of 0.3.
    std::unique_ptr<RigidBody> box(PhysicsUtil::CreateBoxBody(Vector3(3, 0.6f, 7), Vector3(1, 1, 1), 1));
    Inbox inbox;
    // The code 111 comes back in each message, so a receiver can tell its listeners apart.
    auto listener = std::make_unique<CollisionListener>(box.get(), &inbox, 111);
    box->SetLinearVelocity(Vector3(0, -5, 0));
    engine->AddRigidBody(box.get());
    Run(20);
    ASSERT_FALSE(inbox.added.empty());
    const ContactAddedData& first = inbox.added.front();
    EXPECT_NEAR(first.projectedVelocity, 5, 0.3f);
    EXPECT_EQ(first.code, 111);
    EXPECT_EQ(first.other, track->GetBody());
    EXPECT_EQ(first.body, box.get());
    EXPECT_GT(first.normal[1], 0.99f);
    // The bits from 20 up hold the sub-part. The box stands at z = 7, in row (7 + 10) / 2 = 8; its
    // triangles 160 to 179 divided by 50 give part 3.
    EXPECT_EQ(first.shapeKey >> 20, 3); // row 8 of the track: the fourth material
    EXPECT_TRUE(EntityHasProperty(first.other, kPropertyTrack));
    // Lifting the box clear ends its contacts, and each one that was reported as added must now be
    // reported as removed.
    box->SetPosition(Vector3(3, 4, 7));
    box->SetLinearVelocity(Vector3(0, 0, 0));
    Run(2);
    ASSERT_EQ(inbox.removed.size(), inbox.added.size());
    EXPECT_EQ(inbox.removed.back().code, 111);
    EXPECT_EQ(inbox.removed.back().other, track->GetBody());
    listener.reset();
    engine->RemoveRigidBody(box.get());
    engine->RemoveRigidBody(track.get());
}

// The ball is deleted while the engine is still delivering the contacts of that step, so pending
// messages about it have to be dropped.
TEST_F(Level, DeletingTheOtherBodyInsideAHandlerDeliversNothingMoreForIt) {
    std::unique_ptr<RigidBody> track(MakeTrack());
    engine->AddRigidBody(track.get());
    RigidBody* crate = PhysicsUtil::CreateBoxBody(Vector3(0, 0.5f, 0), Vector3(1, 1, 1), 1);
    RigidBody* ball = PhysicsUtil::CreateSphereBody(Vector3(0, 1.6f, 0), 0.5f, 1);
    Inbox crateInbox, ballInbox;
    auto crateListener = std::make_unique<CollisionListener>(crate, &crateInbox, 0);
    auto ballListener = std::make_unique<CollisionListener>(ball, &ballInbox, 0);
    ball->SetLinearVelocity(Vector3(0, -4, 0));
    engine->AddRigidBody(crate);
    engine->AddRigidBody(ball);
    // Kept for comparing addresses only; after the deletion it must not be followed.
    kit::phys::Body* ballBody = ball->GetBody();
    bool deleted = false;
    crateInbox.onAdded = [&](const ContactAddedData& data) {
        if (data.other == ballBody && !deleted) {
            deleted = true;
            // The listener goes before the body it watches, and the body leaves the engine before
            // it is deleted.
            ballListener.reset();
            engine->RemoveRigidBody(ball);
            delete ball;
        }
    };
    // The steps go on after the deletion, so a leftover contact with the ball would still show up.
    Run(30);
    ASSERT_TRUE(deleted);
    int afterDeletion = 0;
    bool seen = false;
    for (const ContactAddedData& data : crateInbox.added) {
        if (data.other == ballBody) {
            // Adds 0 for the first message about the ball and 1 for each later one, so the sum
            // counts what came after the deletion.
            afterDeletion += seen;
            seen = true;
        }
    }
    EXPECT_EQ(afterDeletion, 0);
    crateListener.reset();
    engine->RemoveRigidBody(crate);
    delete crate;
    engine->RemoveRigidBody(track.get());
}
