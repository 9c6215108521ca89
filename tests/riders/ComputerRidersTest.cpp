// Computer riders: the stand-in controller's steering and speed rules, and a race of
// five computer riders and a scripted human on the flat test level, frame by frame in
// the in-game order.
#include "core/GameModes.h"
#include "game/DifficultySettings.h"
#include "game/GameParameters.h"
#include "game/GameSettings.h"
#include "physics/Bike.h"
#include "physics/BikeWatchdog.h"
#include "physics/HumanBikeController.h"
#include "physics/RigidBody.h"
#include "riders/BikerManager.h"
#include "riders/Character.h"
#include "riders/ai/ComputerBikeAi.h"
#include "riders/ai/ComputerBikeController.h"
#include "tests/riders/RiderLevel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

TEST(ComputerBikeController, SteeringSpeedAndTurnRules) {
    *GameSettings::Instance() = GameSettings();
    GameParameters::Instance()->game_mode = kGameModeGangWar;
    // The target angle over the 45 degrees of "aiMaxSteeringAngle", clamped.
    struct SteerCase {
        float degrees, steering;
    } steers[] = {{0.0f, 0.0f}, {22.5f, 0.5f}, {-45.0f, -1.0f}, {90.0f, 1.0f}};
    for (const SteerCase& c : steers) {
        EXPECT_NEAR(ComputerBikeController::SteeringForAngle(c.degrees), c.steering, 1e-4f) << c.degrees;
    }
    // The turn radius from two directions 5 m apart; straight roads have none.
    const Vector3 east(1.0f, 0.0f, 0.0f);
    const Vector3 turned(std::cos(0.1f), 0.0f, std::sin(0.1f));
    EXPECT_NEAR(std::fabs(ComputerBikeController::TurnRadius(east, turned)), 50.0f, 0.01f);
    EXPECT_EQ(ComputerBikeController::TurnRadius(east, east), ComputerBikeController::kStraightRadius);
    // sqrt(radius x "maxCentrifugalForce").
    DifficultySettings::Instance()->track.maxCentrifugalForce = 350.0f;
    EXPECT_NEAR(ComputerBikeController::CurvatureSpeedLimit(-50.0f), std::sqrt(50.0f * 350.0f), 1e-3f);
}

TEST(ComputerBikeController, TargetSpeedBecomesThrottleOrBrake) {
    Bike bike;
    Character rider;
    ComputerBikeAi planner(&rider);
    auto* controller = new ComputerBikeController(&planner);
    rider.SetController(controller);
    rider.SetBike(&bike);
    struct Case {
        float speed, target, throttle, brake;
    } cases[] = {
        {0.0f, 25.0f, 1.0f, 0.0f},   // from below a target of 20 km/h or more: full throttle
        {0.0f, 10.0f, 0.5f, 0.0f},   // below 20 km/h: (v - s) / 20
        {100.0f, 80.0f, 0.0f, 0.5f}, // over it: (s - v) / 40
        {140.0f, 80.0f, 0.0f, 1.0f}, // 60 km/h over saturates
        {80.0f, 80.0f, 1.0f, 0.0f},  // at the target no brake: the throttle is written
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.speed << " " << c.target);
        bike.speed = c.speed;
        controller->accelerator = 0.0f;
        controller->brake = 0.0f;
        controller->SetTargetSpeed(c.target);
        EXPECT_FLOAT_EQ(controller->accelerator, c.throttle);
        EXPECT_FLOAT_EQ(controller->brake, c.brake);
    }
    controller->steering = 0.25f;
    controller->PostUpdate(0.02f);
    EXPECT_FLOAT_EQ(bike.driverInput.steering, 0.25f);
    EXPECT_FLOAT_EQ(bike.driverInput.pedal, 0.0f - 1.0f); // brake - throttle
    EXPECT_EQ(controller->IsComputerControlled(), 1);
    rider.SetBike(nullptr);
}

TEST(ComputerBikeController, ABikeThatDoesNotMoveIsStuckForItsWatchdog) {
    *GameSettings::Instance() = GameSettings();
    Bike bike;
    Character rider;
    ComputerBikeAi planner(&rider);
    auto* controller = new ComputerBikeController(&planner);
    rider.SetController(controller);
    rider.SetBike(&bike);
    rider.Activate();
    rider.SetState(CHAR_STATE_RIDING);
    const auto ride = [&](float metresPerFrame) {
        for (int frame = 0; frame < 60; ++frame) { // 1.2 s
            bike.position.x += metresPerFrame;
            controller->UpdateSteering(0.02f);
        }
    };
    ride(0.0f);
    EXPECT_TRUE(controller->IsStuck());
    EXPECT_TRUE(bike.watchdog->IsStuck());
    ride(0.5f);
    EXPECT_FALSE(controller->IsStuck());
    // Held on the grid (the watchdog off) a standing bike is not stuck.
    bike.watchdog->SetEnabled(false);
    ride(0.0f);
    EXPECT_FALSE(controller->IsStuck());
    rider.SetBike(nullptr);
}

// A race on the flat oval: rider 0 human (scripted), riders 1-5 computer riders, all
// on their grid spots, held until "race start".
class FlatLevelRace : public ::testing::Test {
protected:
    static constexpr int kRiders = 6;
    static constexpr float kDt = 1.0f / 50.0f;

    void SetUp() override {
        ASSERT_TRUE(level.loaded);
        level.Reset();
        GameParameters::Instance()->game_mode = kGameModeGangWar;
        GameParameters::Instance()->player_count = 1;
        constexpr int kNoPuppet = ridertest::RiderLevel::kNoPuppet;
        level.AddBikeRider(0, 1, kNoPuppet, new HumanBikeController);
        for (int id = 1; id < kRiders; ++id)
            level.AddComputerRider(id, 1, kNoPuppet, 1 + id % 3);
        level.PlaceOnGrid();
    }
    void TearDown() override {
        level.Clear();
        GameParameters::Instance()->game_mode = kGameModeNotChosen;
    }
    void Frame() { level.FrameWithPlanners(kDt); }
    // The scripted player: the middle of the road 15 m on, 80 km/h.
    void DrivePlayer() { level.DriveScripted(*ridertest::RiderLevel::Rider(0)->GetBike(), 80.0f); }

    ridertest::RiderLevel level;
    testsupport::ScriptedInput& input = level.input;
};

TEST_F(FlatLevelRace, HeldOnTheGridThenFiveComputerRidersAndThePlayerRideTwoLaps) {
    BikerManager* manager = BikerManager::Instance();
    std::vector<Vector3> spots;
    std::vector<float> starts;
    for (Bike* bike : manager->GetBikes()) {
        spots.push_back(bike->chassis->GetPosition());
        starts.push_back(bike->trackPlace.totalTrackPosition);
    }
    // Before the start every bike stands, the player's throttle open too.
    input.Set(kActionAccelerate, 1.0f);
    for (int frame = 0; frame < 100; ++frame) {
        Frame();
    }
    for (int id = 0; id < kRiders; ++id) {
        EXPECT_LT((manager->GetBikes()[id]->chassis->GetPosition() - spots[id]).Length(), 0.3f) << id;
    }

    ridertest::RiderLevel::StartRace();
    const int maxFrames = static_cast<int>(150.0f / kDt);
    std::vector<float> ridden(kRiders, 0.0f);
    int crashes = 0;
    for (int frame = 0; frame < maxFrames; ++frame) {
        DrivePlayer();
        Frame();
        bool done = true;
        for (int id = 0; id < kRiders; ++id) {
            ridden[id] = manager->GetBikes()[id]->trackPlace.totalTrackPosition - starts[id];
            done = done && ridden[id] >= 2.0f;
        }
        if (done) {
            break;
        }
    }
    for (int id = 0; id < kRiders; ++id) {
        crashes += manager->GetCharacter(id)->bikeCrashes;
        EXPECT_GE(ridden[id], 2.0f) << "rider " << id;
    }
    EXPECT_LE(crashes, 2);
}

} // namespace
