// The kit's raycast vehicle on its own: suspension at rest, components applied again
// while riding, the phantom's listener keeping bodies from the wheel rays, and the
// engine speed with the front wheel in the air.
#include "kit/phys/Vehicle.h"
#include "tests/kit/phys/PhysTestUtil.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>

using namespace phystest;

namespace {

// The world calls Apply with the step time, so a test just steps the world. `vehicle` must be set
// before the action is added, as it is followed without a check.
struct Driver : kit::phys::Action {
    kit::phys::RaycastVehicle* vehicle = nullptr;
    void Apply(kit::phys::World& world, float dt) override { vehicle->Update(world, dt); }
};

struct RefuseAll : kit::phys::PhantomListener {
    bool AcceptOverlap(const kit::phys::Body*) override { return false; }
};

struct KitRide : ::testing::Test {
    kit::phys::World world;
    kit::phys::Body* ground = nullptr;
    kit::phys::Body* chassis = nullptr;
    std::unique_ptr<kit::phys::RaycastVehicle> vehicle;
    Driver driver;

    void SetUp() override {
        // Ten cells of 50 span -250 to 250; the last test uses the edge at x = 250.
        GridMesh grid = MakeGrid(10, 50, 0);
        ground =
            MakeBody(kit::phys::CreateMeshShape(grid.Desc()), 0, {0, 0, 0}, kit::phys::MotionType::Fixed);
        world.AddBody(ground);
        // The mass given here doesn't last: once the vehicle is made the chassis weighs 250, as
        // the first test checks.
        chassis = MakeBox({0.95f, 0.45f, 0.3f}, 1, {0, 0.7f, 0});
        world.AddBody(chassis);
        kit::phys::VehicleSetup setup;
        setup.chassis = chassis;
        vehicle = std::make_unique<kit::phys::RaycastVehicle>(setup);
        driver.vehicle = vehicle.get();
        world.AddAction(&driver);
    }
    void TearDown() override {
        // The action goes first, as it points at the vehicle. The chassis goes after the vehicle,
        // which was set up with it.
        world.RemoveAction(&driver);
        vehicle.reset();
        world.RemoveBody(chassis);
        chassis->RemoveReference();
        world.RemoveBody(ground);
        ground->RemoveReference();
    }
    void Run(float seconds) {
        // The step count is cut to a whole number: 0.25 s gives 15 steps, and 1.0f / 60 gives one.
        for (int i = 0; i < int(seconds * 60); ++i) {
            world.Step(1.0f / 60);
        }
    }
};

} // namespace

TEST_F(KitRide, SuspensionCarriesTheChassisMassAtRest) {
    EXPECT_FLOAT_EQ(chassis->GetMass(), 250);
    EXPECT_FLOAT_EQ(chassis->GetInertia().z, 125);
    Run(3);
    // Each spring holds half of mass x (g + extra gravity): compression 14.8 / (2 x 50).
    for (int i = 0; i < kit::phys::kVehicleWheelCount; ++i) {
        const kit::phys::VehicleWheelState& w = vehicle->GetWheel(i);
        ASSERT_TRUE(w.onGround);
        EXPECT_EQ(w.contactBody, ground);
        // A compression of 0.148 leaves an offset of 0.202. A wheel carries half the load, 250 x
        // 14.8 / 2 = 1850, within 74.
        EXPECT_NEAR(w.suspensionOffset, 0.35f - 14.8f / 100, 0.01f) << i;
        EXPECT_NEAR(w.groundForce.y, 250 * 14.8f / 2, 250 * 14.8f * 0.02f) << i;
    }
    EXPECT_LT(vehicle->GetSpeed(), 0.1f);
}

TEST_F(KitRide, ComponentsApplyWhileRiding) {
    kit::phys::DriverControls controls;
    controls.throttle = 1;
    vehicle->SetControls(controls);
    Run(2);
    float speed = vehicle->GetSpeed();
    EXPECT_GT(speed, 20);
    EXPECT_GT(vehicle->GetGear(), 0); // shifted up from first gear (0)
    // A copy of the engine, changed in its torque alone. Handing it over mid-ride must take effect
    // without a new vehicle, so the speed drops.
    kit::phys::VehicleEngine dead = vehicle->GetSetup().engine;
    dead.torque = 0;
    vehicle->SetEngine(dead);
    Run(1);
    EXPECT_LT(vehicle->GetSpeed(), speed);
}

TEST_F(KitRide, RefusedBodiesAreNotHitByTheWheelRays) {
    Run(0.5f);
    ASSERT_TRUE(vehicle->GetWheel(0).onGround);
    RefuseAll refuse;
    vehicle->SetPhantomListener(&refuse);
    // One step is enough for the wheel rays to be cast again with the listener's answer.
    Run(1.0f / 60);
    EXPECT_FALSE(vehicle->GetWheel(0).onGround);
    EXPECT_FALSE(vehicle->GetWheel(1).onGround);
    // `refuse` dies with this function while the vehicle lives until TearDown, so the listener has
    // to be taken off here.
    vehicle->SetPhantomListener(nullptr);
    Run(1.0f / 60);
    EXPECT_TRUE(vehicle->GetWheel(0).onGround);
}

TEST_F(KitRide, WithTheFrontWheelInTheAirTheEngineFollowsTheRearWheel) {
    // The chassis at the ground's edge (x = 250): the front wheel's ray misses, the
    // rear wheel stands on the ground; full throttle spins the free front wheel up.
    chassis->SetPosition({249.6f, 0.7f, 0});
    kit::phys::DriverControls controls;
    controls.throttle = 1;
    vehicle->SetControls(controls);
    Run(0.25f);
    const kit::phys::VehicleWheelState& front = vehicle->GetWheel(0);
    const kit::phys::VehicleWheelState& rear = vehicle->GetWheel(1);
    ASSERT_FALSE(front.onGround);
    ASSERT_TRUE(rear.onGround);
    // Makes sure that the wheels differ widely, so an engine speed taken from the front wheel
    // couldn't pass for one from the rear.
    ASSERT_GT(front.spinSpeed, 4 * std::fabs(rear.spinSpeed) + 20);
    const kit::phys::VehicleSetup& setup = vehicle->GetSetup();
    const float ratio =
        setup.transmission.gearRatio[vehicle->GetGear()] * setup.transmission.primaryTransmissionRatio;
    // Radians per second to turns per minute: 10 at a ratio of 6 gives 10 x 6 x 60 / 6.283 = 573.
    // When the rear wheel is slow, the larger of minRPM and clutchSlipRPM holds the engine up
    // instead.
    const float fromRear = std::fabs(rear.spinSpeed) * ratio * 60 / (2 * 3.14159265f);
    EXPECT_NEAR(vehicle->GetRPM(), std::max({fromRear, setup.engine.minRPM, setup.engine.clutchSlipRPM}),
                0.05f * vehicle->GetRPM());
    EXPECT_LT(vehicle->GetRPM(), setup.engine.maxRPM);
}
