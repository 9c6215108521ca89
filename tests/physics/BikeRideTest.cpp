// A scripted player rides the flat test level's oval: from the grid round one lap,
// the bike's vehicle driven by the human controller's input actions.
#include "FlatLevel.h"
#include "VehicleTestUtil.h"
#include "core/GameModes.h"
#include "core/RenderWindow.h"
#include "core/MessageNames.h"
#include "game/GameParameters.h"
#include "physics/HumanBikeController.h"

#include <gtest/gtest.h>

namespace {

// Rides a bike through the same frame steps as the game: the controller turns scripted input into
// driver input, UpdateVehicle hands it to the vehicle, the physics engine steps, and ReadVehicle
// brings position and speed back to the bike. Each test calls AddPlayer first, then sends the
// "init bike" message with a lap fraction to place the bike. The tests share singletons (game
// parameters, biker manager, physics engine) and the global physicsHeld, which TearDown puts back.
class BikeRide : public ::testing::Test {
protected:
    void SetUp() override {
        PhysicsParameters::Get()->timeScale = 1.0f;
        ASSERT_TRUE(level.loaded);
        GameParameters::Instance()->game_mode = kGameModeGangWar;
        GameParameters::Instance()->player_count = 1;
        Bike::LoadCollisionShapes({1});
    }
    void TearDown() override {
        // A fatal assertion in the held-physics test returns before its own reset, so the global
        // is cleared here for the next test.
        physicsHeld = false;
        // Riders and bikes go before the chassis shapes, the reverse of the order in which they
        // were set up.
        level.ClearRiders();
        Bike::ReleaseCollisionShapes();
        GameParameters::Instance()->game_mode = kGameModeNotChosen;
    }

    // A human rider on a bike of variant 1, riding, in the biker manager's lists.
    Bike* AddPlayer() {
        Bike* bike = new Bike;
        bike->Init(1, 0);
        // Not an ASSERT: gtest's fatal checks return without a value and so can't be used in a
        // function that returns a pointer.
        EXPECT_NE(bike->GetVehicle(), nullptr);
        biketest::AddHumanRider(bike);
        // AddHumanRider leaves the manager's track length alone, unlike RiderWorld::AddRider, so
        // it is set here.
        BikerManager::Instance()->trackLength = level.Length();
        return bike;
    }

    biketest::FlatLevel level;
    // A reference into level, so level has to stay declared before it: members are initialised in
    // declaration order.
    testsupport::ScriptedInput& input = level.input;
};

TEST_F(BikeRide, ScriptedPlayerRidesOneLapFromTheGrid) {
    Bike* bike = AddPlayer();
    Character* rider = static_cast<Character*>(bike->rider);
    float start = 0.5f;
    MessageServer* server = MessageServer::Instance();
    server->SendMessageTo(bike, messages::kInitBike.Id(), &start);
    bike->InitTrackPosition();
    const int startLaps = bike->trackPlace.lapCount;
    const float startTotal = bike->trackPlace.totalTrackPosition;
    // The first grid slot stands two 4 m rows behind the requested point, hence 8 m short of half
    // a lap.
    EXPECT_NEAR(startTotal, 0.5f - 8.0f / level.Length(), 1e-3f);

    auto* controller = static_cast<HumanBikeController*>(rider->GetController());
    const float dt = vehicletest::kFrame;
    float seconds = 0.0f;
    // Starting near 0.5, the ride ends near 1.5 and crosses the line once, which is why one lap is
    // counted at the end. The extra 0.02 lap leaves room above the 1.0 checked below, and the 90 s
    // limit ends the loop if the bike gets stuck.
    while (seconds < 90.0f && bike->trackPlace.totalTrackPosition < startTotal + 1.02f) {
        // Aim 15 m ahead on the middle line; hold about 60 km/h.
        Vector3 aim = level.At(bike->trackPlace.lapFraction + 15.0f / level.Length(), 0.5f, nullptr);
        Vector3 to = aim - bike->position;
        // Both vectors are flattened and made unit length, so the y of their cross product is the
        // sine of the heading error, whatever the bike's pitch.
        to.y = 0.0f;
        to.Normalize();
        Vector3 forward = bike->vehicleReadings.forward;
        forward.y = 0.0f;
        forward.Normalize();
        const float turn = forward.Cross(to).y; // positive: the aim lies to the left
        // Negative steers left. A sine of 0.2 to the left gives -0.6; from 1/3 on, about 19
        // degrees, the steering is at full lock.
        input.Set(kActionSteer, std::clamp(-turn * 3.0f, -1.0f, 1.0f));
        input.Set(kActionAccelerate, bike->GetSpeed() < 60.0f ? 1.0f : 0.2f);
        controller->Update(dt);
        bike->UpdateVehicle(dt);
        PhysicsEngine::Instance()->Update(dt);
        bike->ReadVehicle();
        // Has to follow ReadVehicle, so that the lap position is measured from this frame's place
        // and not the last one's.
        bike->UpdateTrackPosition();
        // The rider's own update doesn't run in this loop, so the bike's time alive and the
        // rider's position are advanced by hand.
        bike->life.timeAlive += dt;
        rider->position = bike->position;
        seconds += dt;
    }
    EXPECT_LT(seconds, 90.0f);
    EXPECT_GE(bike->trackPlace.totalTrackPosition, startTotal + 1.0f);
    EXPECT_EQ(startLaps, 0);
    EXPECT_EQ(bike->trackPlace.lapCount, 1);
    EXPECT_NEAR(bike->trackPlace.lateral, 0.5f, 0.3f);
}

// The editor's "Physics Simulation" box cleared while the player rides at full throttle:
// the bike stands through 50 held frames, then rides on from where it stood.
TEST_F(BikeRide, HeldPhysicsKeepsTheBikeWhereItIsAndItGoesOnWithoutAJump) {
    Bike* bike = AddPlayer();
    float start = 0.1f;
    MessageServer::Instance()->SendMessageTo(bike, messages::kInitBike.Id(), &start);
    auto* controller = static_cast<HumanBikeController*>(bike->GetController());
    PhysicsEngine* physics = PhysicsEngine::Instance();
    const float dt = vehicletest::kFrame;
    auto frame = [&] {
        controller->Update(dt);
        bike->UpdateVehicle(dt);
        physics->Update(dt);
        bike->ReadVehicle();
    };
    input.Set(kActionAccelerate, 1.0f);
    for (int i = 0; i < 60; ++i) {
        frame();
    }
    const float speed = bike->GetSpeed();
    // The distance limits below scale with this speed; for a bike that hardly moves they would
    // prove nothing.
    ASSERT_GT(speed, 10.0f) << "km/h after a second of throttle";

    physicsHeld = true;
    const Vector3 held = bike->position;
    const float simulated = physics->GetSimulatedTime();
    for (int i = 0; i < 50; ++i) {
        frame();
        // Exact equality on purpose: a held frame may not move the bike even by a rounding error.
        ASSERT_EQ(bike->position.x, held.x) << i;
        ASSERT_EQ(bike->position.y, held.y) << i;
        ASSERT_EQ(bike->position.z, held.z) << i;
    }
    EXPECT_EQ(physics->GetSimulatedTime(), simulated) << "no physics time ran";
    EXPECT_EQ(bike->GetSpeed(), speed);

    physicsHeld = false;
    frame();
    const float firstStep = (bike->position - held).Length();
    // The speed is in km/h, so 3.6 turns it into m/s. At 36 km/h and 0.02 s a frame is 0.2 m,
    // which allows 0.1 to 0.4 m; catching up on 50 held frames would be about 10 m.
    const float oneFrame = speed / 3.6f * dt;
    EXPECT_GT(firstStep, 0.5f * oneFrame) << "it moves again";
    EXPECT_LT(firstStep, 2.0f * oneFrame) << "one frame's way, not the held frames' too";
    for (int i = 0; i < 30; ++i) {
        frame();
    }
    EXPECT_GT((bike->position - held).Length(), 20.0f * oneFrame);
}

TEST_F(BikeRide, AHitLeansTheBikeThroughTheWobbleSpring) {
    Bike* bike = AddPlayer();
    ASSERT_NE(bike->GetVehicle(), nullptr);
    float start = 0.5f;
    MessageServer* server = MessageServer::Instance();
    server->SendMessageTo(bike, messages::kInitBike.Id(), &start);
    auto* controller = static_cast<HumanBikeController*>(bike->GetController());
    controller->OnHit(0.5f, nullptr, false);
    const float dt = vehicletest::kFrame;
    float peak = 0.0f;
    for (int i = 0; i < 300; ++i) { // 6 s, no input
        controller->Update(dt);
        bike->UpdateVehicle(dt);
        PhysicsEngine::Instance()->Update(dt);
        const Vehicle* vehicle = bike->GetVehicle();
        EXPECT_EQ(vehicle->controllerLeanOffset, bike->driverInput.wobble);
        // Without steering input the wobble is the whole lean, so the vehicle's angle has to match
        // it in each frame.
        EXPECT_NEAR(vehicle->leanAngle, bike->driverInput.wobble, 1e-6f) << i;
        // Compared by size but stored with its sign, so the check after the loop can tell which
        // way the bike swung.
        if (std::fabs(bike->driverInput.wobble) > std::fabs(peak))
            peak = bike->driverInput.wobble;
    }
    // Wobble velocity 0.5 x -0.38: the lean swings one way and settles.
    EXPECT_LT(peak, -0.02f);
    EXPECT_LT(std::fabs(bike->driverInput.wobble), 0.1f * std::fabs(peak));
}

TEST_F(BikeRide, SteeringCurvesFollowTheVehiclesSpeed) {
    Bike* bike = AddPlayer();
    float start = 0.1f;
    MessageServer* server = MessageServer::Instance();
    server->SendMessageTo(bike, messages::kInitBike.Id(), &start);
    // The factor is the scale reached just below 200 km/h: halfway there, at 100, it is 1 - 0.5 x
    // 0.5 = 0.75.
    bike->tuning.steeringSpeedFactor = 0.5f;
    // The speed scale: 1 standing, 0.75 at 100 km/h, 1 again from 200 km/h; upright,
    // the lean does not attenuate.
    struct Case {
        float kmh, scale;
    } cases[] = {{0.0f, 1.0f}, {100.0f, 0.75f}, {250.0f, 1.0f}};
    for (const Case& c : cases) {
        Vector3 direction;
        level.At(bike->trackPlace.lapFraction, 0.5f, &direction);
        bike->chassis->SetLinearVelocity(direction * (c.kmh / 3.6f));
        // Clears any spin left from the previous case, which could tilt the bike and bring the
        // lean into the curve.
        bike->chassis->SetAngularVelocity(Vector3());
        // Neither a physics step nor ReadVehicle follows, so this call alone has to bring the
        // chassis velocity into GetSpeed and the curves.
        bike->UpdateVehicle(vehicletest::kFrame);
        EXPECT_NEAR(bike->GetSpeed(), c.kmh, 2.0f);
        EXPECT_NEAR(bike->leanAngle, 0.0f, 1e-3f);
        EXPECT_NEAR(bike->GetSteeringFactor(), c.scale * bike->tuning.linearSteeringFactor, 0.01f) << c.kmh;
        EXPECT_NEAR(bike->GetSteeringSpeed(), c.scale * bike->tuning.proportionalSteeringSpeed, 0.03f)
            << c.kmh;
        EXPECT_NEAR(bike->GetSteeringResetSpeed(), c.scale * bike->tuning.proportionalResetSpeed, 0.04f)
            << c.kmh;
    }
}

} // namespace
