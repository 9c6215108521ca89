// Physics: microseconds per world step with 100 and 1000 boxes on an 80,000-triangle
// bumpy track mesh, and per 1,000 ray casts against the world and through a phantom.
// The boxes are dropped again every 150 steps so that they keep colliding.
#include "kit/phys/Body.h"
#include "kit/phys/Shape.h"
#include "kit/phys/World.h"
#include "physics/PhysicsEngine.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace {

// Each benchmark builds a Scene, a ground mesh with a grid of falling boxes, and times world steps
// or ray casts in it. Scene's constructor starts the shared physics engine and its destructor
// shuts it down, so two Scenes must not be alive at once. The ray benchmarks first step the world
// for two simulated seconds, so that the boxes have fallen before the clock starts.
constexpr int kCells = 200;   // 200 x 200 cells, two triangles each
constexpr float kCell = 2.0f; // metres
constexpr int kRedropEvery = 150;

kit::phys::Body* MakeTrack() {
    std::vector<kit::phys::Vec3> vertices;
    std::vector<uint32_t> indices;
    // Half of 200 * 2 m puts the first vertex at -200, so the mesh spans -200 to 200 in x and z.
    float origin = -kCells * kCell * 0.5f;
    for (int j = 0; j <= kCells; ++j) {
        for (int i = 0; i <= kCells; ++i) {
            float bump = 0.4f * std::sin(float(i) * 0.7f) * std::cos(float(j) * 0.9f);
            vertices.push_back({origin + float(i) * kCell, bump, origin + float(j) * kCell});
        }
    }
    for (uint32_t j = 0; j < kCells; ++j) {
        for (uint32_t i = 0; i < kCells; ++i) {
            // a is the cell's lowest corner and w the stride of one vertex row of 201. Cell (0, 0)
            // gives 0, 201, 1 and 1, 201, 202, both wound so that their right-handed normals point
            // to +y.
            uint32_t a = j * (kCells + 1) + i, w = kCells + 1;
            indices.insert(indices.end(), {a, a + w, a + 1, a + 1, a + w, a + w + 1});
        }
    }
    // Eight parts of 10,000 triangles, which together must account for all 240,000 indices.
    std::vector<int> counts(8, kCells * kCells * 2 / 8);
    kit::phys::MeshDesc mesh{vertices.data(), int(vertices.size()), indices.data(), counts.data(),
                             int(counts.size())};
    kit::phys::BodyInfo info;
    info.shape = kit::phys::CreateMeshShape(mesh);
    info.filter = kit::phys::MakeFilterWord(1);
    kit::phys::Body* track = kit::phys::Body::Create(info);
    info.shape->RemoveReference();
    return track;
}

struct Scene {
    kit::phys::World* world;
    kit::phys::Body* track;
    std::vector<kit::phys::Body*> boxes;

    explicit Scene(int count) {
        PhysicsEngine::Instance()->Init();
        world = PhysicsEngine::Instance()->GetWorld();
        track = MakeTrack();
        world->AddBody(track);
        kit::phys::Shape* shape = kit::phys::CreateBoxShape({0.5f, 0.5f, 0.5f});
        for (int i = 0; i < count; ++i) {
            kit::phys::BodyInfo info;
            info.shape = shape;
            kit::phys::SetMassProperties(info, 1);
            info.motionType = kit::phys::MotionType::BoxInertia;
            boxes.push_back(kit::phys::Body::Create(info));
            world->AddBody(boxes.back());
        }
        shape->RemoveReference();
        Drop();
    }
    // Bodies leave the world and lose their creation reference before Shutdown, because the world
    // comes from the engine.
    ~Scene() {
        for (kit::phys::Body* box : boxes) {
            world->RemoveBody(box);
            box->RemoveReference();
        }
        world->RemoveBody(track);
        track->RemoveReference();
        PhysicsEngine::Instance()->Shutdown();
    }
    void Drop() {
        // The smallest square grid that holds the boxes: 10 a side for 100, 32 for 1000.
        int side = int(std::ceil(std::sqrt(float(boxes.size()))));
        for (size_t i = 0; i < boxes.size(); ++i) {
            float x = (float(int(i) % side) - side * 0.5f) * 3.0f;
            float z = (float(int(i) / side) - side * 0.5f) * 3.0f;
            boxes[i]->SetPosition({x, 2.0f + float(i % 3), z});
            boxes[i]->SetRotation({0.9f, 0.1f, 0.3f, 0.2f});
            // Velocities are set along with the pose, or a box dropped again would keep the motion
            // of its last fall.
            boxes[i]->SetLinearVelocity({0, -2, 0});
            boxes[i]->SetAngularVelocity({0.5f, 0, 0.3f});
        }
    }
};

void StepWithBoxes(benchmark::State& state) {
    Scene scene(int(state.range(0)));
    int steps = 0;
    for (auto _ : state) {
        // The constructor has already dropped the boxes, so the first new drop comes just before
        // step 150, off the clock.
        if (++steps % kRedropEvery == 0) {
            state.PauseTiming();
            scene.Drop();
            state.ResumeTiming();
        }
        scene.world->Step(0.02f);
    }
    state.SetLabel("us per step");
}
BENCHMARK(StepWithBoxes)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);

std::vector<kit::phys::RayQuery> Rays() {
    std::vector<kit::phys::RayQuery> rays;
    for (int i = 0; i < 1000; ++i) {
        // 25 rows of 40 rays, from y = 20 down to -5. The bumps stay within 0.4 of zero, so each
        // ray crosses the mesh's surface.
        float x = float(i % 40) * 2.3f - 45, z = float(i / 40) * 3.1f - 40;
        rays.push_back({{x, 20, z}, {x + 3, -5, z - 2}, kit::phys::MakeFilterWord(3), {}});
    }
    return rays;
}

void ThousandRaysAgainstTheWorld(benchmark::State& state) {
    Scene scene(100);
    for (int i = 0; i < 100; ++i) {
        scene.world->Step(0.02f);
    }
    std::vector<kit::phys::RayQuery> rays = Rays();
    int hits = 0;
    for (auto _ : state) {
        for (const kit::phys::RayQuery& ray : rays) {
            hits += scene.world->CastRay(ray).hit;
        }
    }
    benchmark::DoNotOptimize(hits);
    state.SetLabel("us per 1000 rays");
}
BENCHMARK(ThousandRaysAgainstTheWorld)->Unit(benchmark::kMicrosecond);

void ThousandRaysThroughAPhantom(benchmark::State& state) {
    Scene scene(100);
    for (int i = 0; i < 100; ++i) {
        scene.world->Step(0.02f);
    }
    // The box encloses both ends of each ray (x from -45 to 47.7, z from -42 to 34.4), so the
    // phantom is asked about the same full segments as the world.
    kit::phys::Phantom* phantom = kit::phys::Phantom::Create({{-50, -5, -50}, {50, 25, 50}});
    scene.world->AddPhantom(phantom);
    std::vector<kit::phys::RayQuery> rays = Rays();
    int hits = 0;
    for (auto _ : state) {
        for (const kit::phys::RayQuery& ray : rays) {
            hits += phantom->CastRay(ray).hit;
        }
    }
    benchmark::DoNotOptimize(hits);
    scene.world->RemovePhantom(phantom);
    phantom->RemoveReference();
    state.SetLabel("us per 1000 rays");
}
BENCHMARK(ThousandRaysThroughAPhantom)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
