// A minute of riding on the sample circuit of level 1 (the content builder's track): a
// bike held at 60 km/h follows the centre line, with a sinusoidal weave on its
// steering, and stays on the road, upright at its target lean, its chassis clear of
// the ground.
#include "core/TalvernFileSystem.h"
#include "physics/TrackPath.h"
#include "tests/physics/VehicleTestUtil.h"

#include <algorithm>
#include <filesystem>

using namespace vehicletest;

namespace {

// Listens on the chassis body and counts each new contact whose other body is `track`. Removals
// are ignored, so the count only rises and even a brief scrape still shows at the end of the ride.
struct TrackContacts : kit::phys::ContactListener {
    const kit::phys::Body* track = nullptr;
    int touches = 0;
    void ContactAdded(const kit::phys::ContactAddedEvent& event) override { touches += event.other == track; }
    void ContactRemoved(const kit::phys::ContactRemovedEvent&) override {}
};

// The steering input whose shaped value is `value` (the inverse of the input curve).
float InputFor(const kit::phys::VehicleDriverInput& input, float value) {
    float a = std::min(std::fabs(value), 1.0f);
    // The curve's output at the slope change. With a change point of 0.5 and an initial slope of
    // 0.4 the knee is 0.2, so a value of 0.6 gives 0.5 + 0.4 * 0.5 / 0.8 = 0.75. The second branch
    // needs a > knee with a at most 1, so 1 - knee is positive there.
    float knee = input.slopeChangePointX * input.initialSlope;
    float x = a <= knee ? a / input.initialSlope
                        : input.slopeChangePointX + (a - knee) * (1 - input.slopeChangePointX) / (1 - knee);
    return value < 0 ? -x : x;
}

struct SampleTrack : ::testing::Test {
    PhysicsEngine* engine = PhysicsEngine::Instance();
    RigidBody* chassis = nullptr;
    std::unique_ptr<Vehicle> vehicle;
    TrackPath path;

    // The folders, the "<CLP>" path and the installed file system come first because the track and
    // the path are both read through "<CLP>". The copy has no overwrite option, so it needs a
    // working folder without an earlier level01.
    void SetUp() override {
        std::filesystem::create_directories("data/common");
        std::filesystem::copy(testsupport::RunFolder() + "/data/common/level01", "data/common/level01",
                              std::filesystem::copy_options::recursive);
        FileSystem::Instance()->SetPath("<CLP>", "data\\common\\level01");
        RwInstallFileSystem();
        ASSERT_TRUE(engine->Init());
        Track::Instance()->Create("<CLP>\\objects\\level_collision.bsp");
        Track::Instance()->CreateCollision();
        ASSERT_NE(Track::Instance()->GetStaticBody(), nullptr) << testsupport::ReadLog();
        ASSERT_TRUE(path.Init("<CLP>\\objects\\")) << testsupport::ReadLog();
        chassis = MakeChassis();
        vehicle = std::make_unique<Vehicle>(chassis);
        ASSERT_TRUE(vehicle->Create());
    }
    // The vehicle goes before the chassis it was built on, and both before the engine shuts down.
    void TearDown() override {
        vehicle.reset();
        delete chassis;
        Track::Instance()->Destroy();
        engine->Shutdown();
        RwUninstallFileSystem();
        FileSystem::Instance()->RemovePath("<CLP>");
    }
};

} // namespace

TEST_F(SampleTrack, AMinuteOnTheRoadAtSixty) {
    Vector3 direction;
    // From half a lap: over the hill, the hairpin, the long right and the start straight.
    Vector3 start = path.TrackSpaceToWorld(0.5f, 0.5f, &direction);
    // The ray runs from 5 m above to 5 m below the path point, so the bike's height comes from the
    // collision surface and not from the path.
    Track::RayResult ground = Track::Instance()->CastRay(start + Vector3(0, 5, 0), start - Vector3(0, 5, 0));
    ASSERT_TRUE(ground.hit);
    chassis->SetPosition(ground.point + Vector3(0, 0.7f, 0));
    // The chassis faces its own +x, which a turn of a about y takes to (cos a, 0, -sin a), hence
    // the minus. A direction of (0, 0, 1) gives a quarter turn of -90 degrees.
    chassis->SetRotation(Quaternion::FromAxisAngle(std::atan2(-direction.z, direction.x), Vector3(0, 1, 0)));
    chassis->SetLinearVelocity(direction * (60 / 3.6f));

    TrackContacts contacts;
    contacts.track = Track::Instance()->GetStaticBody()->GetBody();
    chassis->GetBody()->AddContactListener(&contacts);

    const float wheelbase = vehicle->suspension.data.hardpoint[0].x - vehicle->suspension.data.hardpoint[1].x;
    const float lookAhead = 12;
    float worstRoll = 0, worstLateral = 0, travelled = 0, speedSum = 0;
    int frames = 0;
    Vector3 last = chassis->GetPosition();
    for (float t = 0; t < 60; t += kFrame) {
        Vector3 p = chassis->GetPosition();
        // A fraction of the lap, so the look-ahead in metres is divided by the track length before
        // it is added, and fmod carries it over the finish line: 0.99 + 0.02 becomes 0.01.
        float d = path.FindDistance(p, 0, true);
        worstLateral = std::max(worstLateral, std::fabs(path.FindLateral(p, d) - 0.5f));
        Vector3 target = path.TrackSpaceToWorld(std::fmod(d + lookAhead / path.GetLength(), 1.0f), 0.5f);
        Vector3 f = chassis->GetRotation().Rotate(Vector3(1, 0, 0));
        f.y = 0;
        f.Normalize();
        Vector3 right = f.Cross(Vector3(0, 1, 0));
        Vector3 to = target - p;
        to.y = 0;
        float alpha = std::atan2(to.Dot(right), to.Dot(f));
        // Pure pursuit: the steering angle whose arc passes through the target. With a wheelbase
        // of 1.4 m and the target 0.1 rad to the right, it is atan(2.8 * 0.0998 / 12), about 0.023
        // rad.
        float angle = std::atan(2 * wheelbase * std::sin(alpha) / lookAhead);
        float value =
            angle / kit::phys::RaycastVehicle::SteeringAngle(vehicle->steeringPart.data, 1, vehicle->speed);
        // The weave has a period of 2 s and is added to the raw input, after the inverse curve.
        float steer = std::clamp(
            InputFor(vehicle->driverInput.data, value) + 0.3f * std::sin(3.14159265f * t), -1.0f, 1.0f);
        kit::phys::DriverControls controls;
        controls.steering = steer;
        // Throttle is 0.3 at 60 km/h, full below 58.6 and zero above 60.6. The brake starts at 63
        // and is full at 68, so the two never overlap.
        controls.throttle = std::clamp((60 - vehicle->speed) * 0.5f + 0.3f, 0.0f, 1.0f);
        controls.brake = std::clamp((vehicle->speed - 63) * 0.2f, 0.0f, 1.0f);
        vehicle->SetControls(controls);
        if (!vehicle->Step(kFrame, true)) {
            vehicle->changed = false;
        }
        engine->Update(kFrame);
        if (t > 2) { // after settling on the suspension
            worstRoll = std::max(worstRoll, std::fabs(RollOf(chassis->GetRotation()) - vehicle->leanAngle));
            speedSum += vehicle->speed;
            ++frames;
        }
        travelled += (chassis->GetPosition() - last).Length();
        last = chassis->GetPosition();
    }
    // The listener is a local, while the chassis lives on until TearDown.
    chassis->GetBody()->RemoveContactListener(&contacts);
    EXPECT_LT(worstLateral, 0.5f); // never over an edge of the road
    EXPECT_LT(worstRoll, 0.05f);
    EXPECT_EQ(contacts.touches, 0);
    EXPECT_NEAR(speedSum / float(frames), 60, 3);
    // 60 km/h for a minute is 1000 m.
    EXPECT_GT(travelled, 900);
}
