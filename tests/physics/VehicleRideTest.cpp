// Riding scenarios on the flat square.
#include "tests/physics/VehicleTestUtil.h"

#include <algorithm>
#include <cstdio>
#include <numeric>

using namespace vehicletest;

namespace {
// Rides the bike through whole manoeuvres and compares the outcome with closed-form physics worked
// out from the vehicle's own settings. Place puts the bike at its start, then Ride calls a lambda
// that sets the controls and, where needed, samples the chassis, so measurements build up in
// locals outside the lambda. Expected values are read from the settings blocks, so retuning the
// bike moves the expectations along with it.
struct FlatRide : Rig {};
} // namespace

TEST_F(FlatRide, FullThrottleEndsAtTheRevLimitInTopGear) {
    Place(0, Vector3(-1450, 0.7f, 0));
    const auto& w = vehicle->wheels.data.wheel[1];
    const auto& tr = vehicle->transmission.data;
    // Distance per wheel turn times wheel turns per second at maxRPM, then 3.6 for km/h. Index 4
    // is the fifth gear, which the vehicle reports as gear 5.
    const float limit = 2 * 3.14159265f * w.radius * vehicle->engine.data.maxRPM /
                        (60 * tr.gearRatio[4] * tr.primaryTransmissionRatio) * 3.6f;
    float highest = 0;
    Ride(40, [&](float t) {
        SetControls(0, 1, 0);
        highest = std::max(highest, vehicle->speed);
        (void)t;
    });
    EXPECT_EQ(vehicle->gear, 5);
    EXPECT_NEAR(vehicle->speed, limit, limit * 0.03f);
    EXPECT_LT(highest, limit * 1.03f);
}

// Holds a speed with a simple throttle loop: full throttle below, none above.
static float HoldThrottle(float speedKmh, float wanted) {
    // At the wanted speed the throttle rests at 0.3. It reaches 1 when 1.4 km/h too slow and 0
    // when 0.6 km/h too fast.
    return std::clamp((wanted - speedKmh) * 0.5f + 0.3f, 0.0f, 1.0f);
}

TEST_F(FlatRide, SteadyTurnFollowsTheWheelbaseRadiusAndLeansTheGroundForce) {
    Place(30);
    const float wheelbase = vehicle->suspension.data.hardpoint[0].x - vehicle->suspension.data.hardpoint[1].x;
    // ShapeSteering turns 0.6 into 0.3, and 0.3 of the 20 degree maximum is 6 degrees. The
    // assertion stops the test if other settings break that premise.
    const float angle = kit::phys::RaycastVehicle::ShapeSteering(vehicle->driverInput.data, 0.6f) *
                        vehicle->steeringPart.data.maxSteeringAngle;
    ASSERT_NEAR(angle, 6.0f * 3.14159265f / 180, 1e-4f);
    const float radius = wheelbase / std::tan(angle);
    // extraGravity.y is negative, so subtracting it adds to the pull: with -5 this gives 14.8.
    const float g = 9.8f - vehicle->aerodynamics.data.extraGravity.y;

    // Ten seconds to settle, so the entry into the turn stays out of the samples.
    Ride(10, [&](float) { SetControls(0.6f, HoldThrottle(vehicle->speed, 30), 0); });
    // Over the next 20 s: circle fit from the positions, roll and ground-force lean.
    std::vector<Vector3> path;
    float worstRoll = 0, speedSum = 0;
    Vector3 force(0, 0, 0);
    int frames = 0;
    Ride(20, [&](float) {
        SetControls(0.6f, HoldThrottle(vehicle->speed, 30), 0);
        path.push_back(chassis->GetPosition());
        worstRoll = std::max(worstRoll, std::fabs(RollOf(chassis->GetRotation()) - vehicle->leanAngle));
        const auto& rv = *vehicle->GetRaycastVehicle();
        Vector3 sum = FromKit(rv.GetWheel(0).groundForce) + FromKit(rv.GetWheel(1).groundForce);
        // The sideways axis is flattened to the horizontal; otherwise the roll would mix vertical
        // force into the side component.
        Vector3 side = chassis->GetRotation().Rotate(Vector3(0, 0, 1));
        side.y = 0;
        side.Normalize();
        force += Vector3(std::fabs(sum.Dot(side)), sum.y, 0);
        speedSum += chassis->GetLinearVelocity().Length();
        ++frames;
    });
    // Centre: the mean of the path over whole turns is near enough; use the three-point circle instead.
    Vector3 a = path[0], b = path[path.size() / 3], c = path[2 * path.size() / 3];
    float ax = a.x, az = a.z, bx = b.x, bz = b.z, cx = c.x, cz = c.z;
    // Four times the signed area of the triangle a, b, c. It is zero when the points lie on one
    // line, and the centre below divides by it.
    float d = 2 * (ax * (bz - cz) + bx * (cz - az) + cx * (az - bz));
    ASSERT_GT(std::fabs(d), 1e-3f);
    float ux = ((ax * ax + az * az) * (bz - cz) + (bx * bx + bz * bz) * (cz - az) +
                (cx * cx + cz * cz) * (az - bz)) /
               d;
    float uz = ((ax * ax + az * az) * (cx - bx) + (bx * bx + bz * bz) * (ax - cx) +
                (cx * cx + cz * cz) * (bx - ax)) /
               d;
    float pathRadius = 0;
    for (const Vector3& p : path) {
        pathRadius += std::hypot(p.x - ux, p.z - uz);
    }
    pathRadius /= float(path.size());
    EXPECT_NEAR(pathRadius, radius, radius * 0.05f);
    EXPECT_LT(worstRoll, 0.015f);
    float v = speedSum / float(frames);
    // In a steady turn the ground force leans by atan(v² / (g r)), using the measured radius
    // rather than the ideal one.
    float expected = std::atan(v * v / (g * pathRadius));
    float lean = std::atan2(force.x, force.y);
    EXPECT_NEAR(lean, expected, 2.0f * 3.14159265f / 180);
}

TEST_F(FlatRide, FullBrakeStopsWithinTheBrakingDistance) {
    Track::Instance()->GetMaterial(0)->friction = 5;
    Place(100);
    Ride(1, [&](float) { SetControls(0, HoldThrottle(vehicle->speed, 100), 0); });
    const float startX = chassis->GetPosition().x;
    const float v = chassis->GetLinearVelocity().x;
    ASSERT_NEAR(v * 3.6f, 100, 2);
    const float mass = vehicle->chassisPart.mass;
    const float torque = vehicle->brakes.data.maxBrakingTorque[0] + vehicle->brakes.data.maxBrakingTorque[1];
    // v² / 2a, with the deceleration a = torque / (radius * mass). Grip is not in the formula,
    // which is why the ground friction is raised to 5 first.
    const float distance = v * v / (2 * torque / (vehicle->wheels.data.wheel[0].radius * mass));
    float stoppedAt = -1;
    Ride(5, [&](float) {
        SetControls(0, 0, 1);
        // Only the first stop counts, since a brake held at standstill can engage reverse and move
        // the bike again.
        if (stoppedAt < 0 && chassis->GetLinearVelocity().x <= 0.05f) {
            stoppedAt = chassis->GetPosition().x - startX;
        }
    });
    ASSERT_GT(stoppedAt, 0);
    EXPECT_GE(stoppedAt, 0.9f * distance);
    EXPECT_LE(stoppedAt, 1.02f * distance);
}

TEST_F(FlatRide, ReleasedChassisFallsAndAnOverrideLaysItDown) {
    Place(20);
    Ride(1, [&](float) { SetControls(0, HoldThrottle(vehicle->speed, 20), 0); });
    // A 3 degree roll gives the fall a direction; the limit of 1.0472 below is 60 degrees.
    Quaternion tilt = Quaternion::FromAxisAngle(3.0f * 3.14159265f / 180, Vector3(1, 0, 0));
    chassis->SetRotation(tilt);
    vehicle->GetUprightConstraint()->Remove();
    float fellAfter = -1;
    float elapsed = 0;
    Ride(3, [&](float) {
        SetControls(0, 0, 0);
        elapsed += kFrame;
        if (fellAfter < 0 && std::fabs(RollOf(chassis->GetRotation())) > 1.0472f) {
            fellAfter = elapsed;
        }
    });
    EXPECT_GT(fellAfter, 0);

    Place(20);
    // The constraint was removed above and has to be back in place for the lean override to act
    // through it.
    vehicle->GetUprightConstraint()->Add();
    vehicle->leanOverride = 1.57f;
    Ride(3, [&](float) { SetControls(0, 0, 0); });
    EXPECT_NEAR(std::fabs(RollOf(chassis->GetRotation())), 1.57f, 0.05f);
}
