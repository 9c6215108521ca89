// Vehicles: microseconds per physics step (the bikes' vehicle actions included) for
// 1, 8 and 64 bikes riding circles at 60 km/h, each with its control step per frame.
#include "core/Vector.h"
#include "kit/phys/Body.h"
#include "kit/phys/Shape.h"
#include "kit/phys/World.h"
#include "physics/HavokEngine.h"
#include "physics/HavokUtil.h"
#include "physics/RigidBody.h"
#include "physics/Vehicle.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace {

constexpr float kFrame = 1.0f / 50.0f; // one physics step per frame

RigidBody* MakeGround() {
    const int cells = 40;
    const float size = 2000;
    std::vector<kit::phys::Vec3> vertices;
    std::vector<uint32_t> indices;
    float step = size / float(cells);
    for (int j = 0; j <= cells; ++j) {
        for (int i = 0; i <= cells; ++i) {
            vertices.push_back({-size / 2 + step * float(i), 0, -size / 2 + step * float(j)});
        }
    }
    for (int j = 0; j < cells; ++j) {
        for (int i = 0; i < cells; ++i) {
            uint32_t a = uint32_t(j * (cells + 1) + i), b = a + 1, c = a + uint32_t(cells + 1), d = c + 1;
            indices.insert(indices.end(), {a, c, b, b, c, d});
        }
    }
    int triangles = int(indices.size() / 3);
    kit::phys::MeshDesc desc{vertices.data(), int(vertices.size()), indices.data(), &triangles, 1};
    kit::phys::Shape* shape = kit::phys::CreateMeshShape(desc);
    RigidBody* body = HavokUtil::CreateShapeBody(shape, 0, false);
    shape->RemoveReference();
    body->GetBody()->SetFilter(kit::phys::MakeFilterWord(1));
    return body;
}

RigidBody* MakeChassis() {
    kit::phys::Vec3 corners[8];
    for (int i = 0; i < 8; ++i) {
        corners[i] = {(i & 1) ? 0.95f : -0.95f, (i & 2) ? 0.45f : -0.45f, (i & 4) ? 0.3f : -0.3f};
    }
    kit::phys::Shape* hull = kit::phys::CreateHullShape(corners, 8);
    RigidBody* body = HavokUtil::CreateShapeBody(hull, 1.0f, false);
    hull->RemoveReference();
    body->GetBody()->SetFilter(kit::phys::MakeFilterWord(3));
    return body;
}

struct Riders {
    RigidBody* ground;
    std::vector<RigidBody*> chassis;
    std::vector<std::unique_ptr<Vehicle>> vehicles;

    explicit Riders(int count) {
        HavokEngine::Instance()->Init();
        ground = MakeGround();
        HavokEngine::Instance()->AddRigidBody(ground);
        for (int i = 0; i < count; ++i) {
            chassis.push_back(MakeChassis());
            vehicles.push_back(std::make_unique<Vehicle>(chassis.back()));
            vehicles.back()->Create();
            // Circles of about 45 m, 100 m apart.
            float x = float(i % 8) * 100 - 350, z = float(i / 8) * 100 - 350;
            chassis.back()->SetPosition(Vector3(x, 0.7f, z));
            chassis.back()->SetLinearVelocity(Vector3(60 / 3.6f, 0, 0));
        }
    }
    ~Riders() {
        vehicles.clear();
        for (RigidBody* body : chassis) {
            delete body;
        }
        HavokEngine::Instance()->RemoveRigidBody(ground);
        delete ground;
        HavokEngine::Instance()->Shutdown();
    }
    void Frame() {
        for (auto& vehicle : vehicles) {
            kit::phys::DriverControls controls;
            controls.steering = 0.2f;
            controls.throttle = std::clamp((60 - vehicle->speed) * 0.5f + 0.3f, 0.0f, 1.0f);
            vehicle->SetControls(controls);
            if (!vehicle->Step(kFrame, true)) {
                vehicle->changed = false;
            }
        }
        HavokEngine::Instance()->Update(kFrame);
    }
};

void RidingBikes(benchmark::State& state) {
    Riders riders(int(state.range(0)));
    for (int i = 0; i < 100; ++i) {
        riders.Frame();
    }
    for (auto _ : state) {
        riders.Frame();
    }
    state.SetLabel("us per physics step");
}
BENCHMARK(RidingBikes)->Arg(1)->Arg(8)->Arg(64)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
