// Crashes on the flat test level, drawn on the GL device: a player riding into a wall
// across the straight at 80 km/h leaves the bike as its ragdoll, which lies by the crashing
// bike (a stored picture 1 s on), and rides the reset bike 2.0 s after the crash;
// of three computer riders crashing in view at once only two bodies fly; the log names
// whose body a refused value was meant for.
#include "RiderLevel.h"
#include "game/GameParameters.h"
#include "game/GameSettings.h"
#include "physics/Bike.h"
#include "physics/BodyOwner.h"
#include "physics/CrashingBike.h"
#include "physics/HumanBikeController.h"
#include "physics/PhysicsEngine.h"
#include "physics/PhysicsUtil.h"
#include "physics/Ragdoll.h"
#include "physics/RigidBody.h"
#include "physics/Track.h"
#include "physics/Vehicle.h"
#include "riders/BikerManager.h"
#include "riders/Character.h"
#include "tests/physics/TestController.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

namespace {

constexpr float kDt = 1.0f / 50.0f;
constexpr float kKmh = 1.0f / 3.6f;

// The start of the oval's first straight, on the ground, and a wall across the road
// 30 m on.
const Vector3 kStraight(-20.0f, 0.6f, 61.3f);
const Vector3 kWallAt(10.0f, 1.0f, 61.3f);

class RiderCrashLevel : public ridertest::LevelPicture {
protected:
    void SetUp() override {
        LevelPicture::SetUp();
        if (HasFatalFailure())
            return;
        GameSettings* settings = GameSettings::Instance();
        settings->minSpeedToCrash = 10.0f;
        settings->crashType2Factor = 1.5f;
        settings->crashType3Factor = 2.0f;
        GameParameters::Instance()->player_count = 1;
        wall.reset(PhysicsUtil::CreateBoxBody(kWallAt, Vector3(2.0f, 2.0f, 10.0f), 0.0f));
        wall->SetProperty(kPropertyRamp, 1);
        PhysicsEngine::Instance()->AddRigidBody(wall.get());
        // The camera stands beside the road before the wall, looking at it.
        LookAt({-2.0f, 5.0f, 48.0f}, {7.0f, 0.5f, 61.3f});
    }
    void TearDown() override {
        level.Clear();
        if (wall)
            PhysicsEngine::Instance()->RemoveRigidBody(wall.get());
        LevelPicture::TearDown();
    }
    // Rider `id` on the straight, `side` metres across it, heading for the wall at 80 km/h.
    Character* Rider(int id, float side, bool human) {
        Character* rider = level.AddBikeRider(id, human ? 1 : 0, 0,
                                              human ? static_cast<BikeController*>(new HumanBikeController)
                                                    : new biketest::TestController);
        rider->state = CHAR_STATE_RIDING;
        if (Character::GetRagdollPoolSize() == 0)
            Character::CreateRagdollPool(rider, 4);
        EXPECT_NE(rider->AssignRagdoll(id), nullptr);
        Bike* bike = rider->GetBike();
        const Vector3 at = kStraight + Vector3(0.0f, 0.0f, side);
        bike->chassis->SetPosition(at);
        bike->chassis->SetRotation(Quaternion());
        bike->chassis->SetLinearVelocity(Vector3(80.0f * kKmh, 0.0f, 0.0f));
        bike->chassis->SetAngularVelocity(Vector3());
        bike->position = at;
        bike->ReadVehicle();
        bike->InitTrackPosition();
        bike->StoreSafeTrackPosition();
        return rider;
    }
    void Frame() { level.Frame(kDt); }

    std::unique_ptr<RigidBody> wall;
};

TEST_F(RiderCrashLevel, APlayerIntoTheWallFliesOffAndRidesTheResetBikeTwoSecondsLater) {
    Character* rider = Rider(0, 0.0f, true);
    Bike* bike = rider->GetBike();
    level.input.Set(kActionAccelerate, 1.0f);
    int frames = 0;
    while (rider->bikeCrashes == 0 && frames < 100) {
        Frame();
        ++frames;
    }
    ASSERT_EQ(rider->GetState(), CHAR_STATE_CRASHED);
    Ragdoll* body = rider->GetRagdoll();
    ASSERT_TRUE(body->IsActive());
    for (int n = 0; n < 50; ++n) // 1 s on
        Frame();
    ASSERT_TRUE(body->IsActive());
    ASSERT_TRUE(bike->crashing && bike->crashing->IsActive());
    // The body lies by the crashing bike, before the wall.
    const Vector3 spine = body->GetSpineBody()->GetPosition();
    const Vector3 piece = bike->crashing->GetPiecePosition();
    EXPECT_LT((spine - piece).Length(), 8.0f);
    EXPECT_LT(spine.x, kWallAt.x + 1.0f);
    EXPECT_GT(spine.y, -0.2f);
    // Closer, beside the two.
    const Vector3 middle = (spine + piece) * 0.5f;
    LookAt({middle.x - 3.0f, middle.y + 2.5f, middle.z - 5.0f}, {middle.x, middle.y, middle.z});
    DrawRiders();
    EXPECT_TRUE(testsupport::MatchesStoredPicture("rider_crash_body", Read()));
    for (int n = 0; n < 47; ++n) // 1.98 s after the crash
        Frame();
    EXPECT_EQ(rider->GetState(), CHAR_STATE_CRASHED);
    for (int n = 0; n < 3; ++n)
        Frame();
    EXPECT_EQ(rider->GetState(), CHAR_STATE_RIDING);
    EXPECT_EQ(rider->GetBike(), bike);
    EXPECT_FALSE(body->IsActive());
    Frame();
    EXPECT_EQ(bike->crash.crashState, kCrashRiding);
    EXPECT_TRUE(bike->GetVehicle()->IsInWorld());
    EXPECT_EQ(rider->bikeCrashes, 1);
}

TEST_F(RiderCrashLevel, OfThreeComputerRidersCrashingInViewTwoFlyTheThirdIsNotDrawn) {
    Character* riders[3] = {Rider(1, -3.0f, false), Rider(2, 0.0f, false), Rider(3, 3.0f, false)};
    int frames = 0;
    auto allCrashed = [&] {
        for (Character* rider : riders)
            if (rider->bikeCrashes == 0)
                return false;
        return true;
    };
    while (!allCrashed() && frames < 100) {
        Frame();
        ++frames;
    }
    ASSERT_TRUE(allCrashed());
    int flying = 0;
    for (Character* rider : riders) {
        EXPECT_EQ(rider->GetState(), CHAR_STATE_CRASHED);
        flying += rider->GetRagdoll()->IsActive() ? 1 : 0;
    }
    EXPECT_EQ(flying, Character::kMaxFlyingBodies);
    EXPECT_EQ(Ragdoll::GetCountInWorld(), Character::kMaxFlyingBodies);
}

// A crashed rider's bike, its pieces and its flying body are each named by whose they
// are, and a value the physics refuses is logged with that name and the value.
TEST_F(RiderCrashLevel, TheLogNamesWhoseBodyWasHandedAValueThatIsNotFinite) {
    Character* rider = Rider(2, 0.0f, false);
    Bike* bike = rider->GetBike();
    for (int frames = 0; rider->bikeCrashes == 0 && frames < 100; ++frames)
        Frame();
    ASSERT_TRUE(rider->GetRagdoll()->IsActive());
    ASSERT_TRUE(bike->crashing && bike->crashing->GetPieceCount() > 1);
    struct Case {
        const kit::phys::Body* body;
        const char* name;
    };
    const Case cases[] = {
        {bike->chassis->GetBody(), "rider 2's bike's chassis"},
        {bike->crashing->GetPieceBody(1)->GetBody(), "rider 2's bike's crash piece 1"},
        {rider->GetRagdoll()->GetBodies()[3]->GetBody(), "rider 2's ragdoll bone 3"},
        {Track::Instance()->GetStaticBody()->GetBody(), "the track"},
        {wall->GetBody(), "a body"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(NameBodyOwner(*c.body), c.name);
    bike->crashing->GetPieceBody(1)->SetLinearVelocity(Vector3(NAN, 0.0f, 2.5f));
    EXPECT_NE(
        testsupport::ReadLog().find("Physics: Body::SetLinearVelocity of rider 2's bike's crash piece 1: "
                                    "value (nan, 0, 2.5) is not finite, ignored"),
        std::string::npos);
}

} // namespace
