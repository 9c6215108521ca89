// Vehicles: microseconds per physics step (the bikes' vehicle actions included) for
// 1, 8 and 64 bikes riding the sample circuit of level 1 at 60 km/h, spread over the
// lap, each following the centre line with its control step per frame. Run from the
// run folder (the track is read from data/common/level01).
#include "core/FileSystem.h"
#include "core/TalvernFileSystem.h"
#include "core/Vector.h"
#include "kit/phys/Body.h"
#include "kit/phys/Shape.h"
#include "kit/phys/World.h"
#include "physics/PhysicsEngine.h"
#include "physics/PhysicsUtil.h"
#include "physics/RigidBody.h"
#include "physics/Track.h"
#include "physics/TrackPath.h"
#include "physics/Vehicle.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <vector>

namespace {

// Measures how the cost of a physics step grows with the number of bikes. Each run builds a
// Riders, which loads the track, places the bikes and tears it all down again at the end. Its
// Frame first gives every bike steering and throttle from its present state, then times the
// vehicles' steps and the shared physics step together. That figure goes to the benchmark as
// manual time.
constexpr float kFrame = 1.0f / 50.0f; // one physics step per frame

RigidBody* MakeChassis() {
    kit::phys::Vec3 corners[8];
    for (int i = 0; i < 8; ++i) {
        // The three low bits of i pick the signs of x, y and z, so i = 5 gives (0.95, -0.45, 0.3).
        // The long side lies along x, the axis SteeringFor takes as forward.
        corners[i] = {(i & 1) ? 0.95f : -0.95f, (i & 2) ? 0.45f : -0.45f, (i & 4) ? 0.3f : -0.3f};
    }
    kit::phys::Shape* hull = kit::phys::CreateHullShape(corners, 8);
    RigidBody* body = PhysicsUtil::CreateShapeBody(hull, 1.0f, false);
    hull->RemoveReference();
    body->GetBody()->SetFilter(kit::phys::MakeFilterWord(3));
    return body;
}

// Entry i of chassis and of vehicles belong to the same bike. The track, physics engine and file
// system behind them are shared singletons that the destructor shuts down, so two of these must
// not overlap.
struct Riders {
    TrackPath path;
    std::vector<RigidBody*> chassis;
    std::vector<std::unique_ptr<Vehicle>> vehicles;
    bool ready = false;

    explicit Riders(int count) {
        FileSystem::Instance()->SetPath("<CLP>", "data\\common\\level01");
        RwInstallFileSystem();
        PhysicsEngine::Instance()->Init();
        Track::Instance()->Create("<CLP>\\objects\\level_collision.bsp");
        Track::Instance()->CreateCollision();
        // Returning here leaves ready false, but the object is constructed, so the destructor
        // still undoes the setup.
        if (!Track::Instance()->GetStaticBody() || !path.Init("<CLP>\\objects\\")) {
            return;
        }
        for (int i = 0; i < count; ++i) {
            chassis.push_back(MakeChassis());
            vehicles.push_back(std::make_unique<Vehicle>(chassis.back()));
            vehicles.back()->Create();
            Vector3 direction;
            Vector3 at = path.TrackSpaceToWorld(float(i) / float(count), i % 2 ? 0.3f : 0.7f, &direction);
            Track::RayResult ground =
                Track::Instance()->CastRay(at + Vector3(0, 5, 0), at - Vector3(0, 5, 0));
            chassis.back()->SetPosition((ground.hit ? ground.point : at) + Vector3(0, 0.7f, 0));
            // Turning +x by an angle about +y gives (cos, 0, -sin), hence the negated z: a
            // direction of (0, 0, 1) needs -90 degrees.
            chassis.back()->SetRotation(
                Quaternion::FromAxisAngle(std::atan2(-direction.z, direction.x), Vector3(0, 1, 0)));
            chassis.back()->SetLinearVelocity(direction * (60 / 3.6f));
        }
        ready = true;
    }
    ~Riders() {
        // The vehicles were built on the chassis pointers, so they go before the bodies.
        vehicles.clear();
        for (RigidBody* body : chassis) {
            delete body;
        }
        Track::Instance()->Destroy();
        PhysicsEngine::Instance()->Shutdown();
        RwUninstallFileSystem();
        FileSystem::Instance()->RemovePath("<CLP>");
    }
    // Pure pursuit of the centre line 12 m ahead.
    float SteeringFor(const Vehicle& vehicle, const RigidBody& body) {
        Vector3 p = body.GetPosition();
        float d = path.FindDistance(p, 0, false);
        // Distance is a fraction of the lap, and fmod carries the target over the start line:
        // 0.995 + 0.01 becomes 0.005.
        Vector3 target = path.TrackSpaceToWorld(std::fmod(d + 12 / path.GetLength(), 1.0f), 0.5f);
        Vector3 f = body.GetRotation().Rotate(Vector3(1, 0, 0));
        f.y = 0;
        f.Normalize();
        Vector3 to = target - p;
        float alpha = std::atan2(to.Dot(f.Cross(Vector3(0, 1, 0))), to.Dot(f));
        float angle = std::atan(2 * 1.4f * std::sin(alpha) / 12);
        float full = kit::phys::RaycastVehicle::SteeringAngle(vehicle.steeringPart.data, 1, vehicle.speed);
        // With angle 0.02 and full 0.1 the input is 0.4; from half the full angle on it stays at
        // the limit.
        return std::clamp(angle / full * 2, -1.0f, 1.0f); // the input curve's first slope is 1/2
    }
    // One frame; gives the seconds spent in the vehicles' steps and the physics step
    // (the riders' steering is not counted).
    double Frame() {
        for (size_t i = 0; i < vehicles.size(); ++i) {
            kit::phys::DriverControls controls;
            controls.steering = SteeringFor(*vehicles[i], *chassis[i]);
            // Throttle is 0.3 at 60, full at 58.6 and below, and zero from 60.6 up.
            controls.throttle = std::clamp((60 - vehicles[i]->speed) * 0.5f + 0.3f, 0.0f, 1.0f);
            vehicles[i]->SetControls(controls);
        }
        auto start = std::chrono::steady_clock::now();
        for (auto& vehicle : vehicles) {
            if (!vehicle->Step(kFrame, true)) {
                vehicle->changed = false;
            }
        }
        PhysicsEngine::Instance()->Update(kFrame);
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
};

void RidingBikes(benchmark::State& state) {
    Riders riders(int(state.range(0)));
    if (!riders.ready) {
        state.SkipWithError("no sample track in data/common/level01");
        return;
    }
    // Two simulated seconds pass unmeasured, keeping the drop from the starting height out of the
    // figures.
    for (int i = 0; i < 100; ++i) {
        riders.Frame();
    }
    for (auto _ : state) {
        state.SetIterationTime(riders.Frame());
    }
    state.SetLabel("us per physics step");
}
BENCHMARK(RidingBikes)->Arg(1)->Arg(8)->Arg(64)->UseManualTime()->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
