// The road traffic on the flat test level (level 1's routes come with its traffic
// content): two routes laid as level 1's are, one closed round the lap at lateral 0.75
// and one open against the lap at 0.25, the game's kind list from the run folder.
// Prints the microseconds of a traffic-zone question and of a route sample (targets:
// under 1 us), the milliseconds of building the traffic, and the microseconds of a
// frame of 20 vehicles: the traffic manager's update and the physics step (target:
// under 0.1 ms). Run from the release run folder.
#include "bench/FlatLevelRig.h"
#include "core/Spline.h"
#include "elements/traffic/TrafficManager.h"
#include "elements/traffic/TrafficRoute.h"
#include "elements/traffic/TrafficVehicle.h"
#include "game/GameParameters.h"
#include "physics/PhysicsEngine.h"
#include "riders/ai/AiObstacleManager.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr float kFrame = 1.0f / 50.0f;
constexpr int kLapPoints = 100;
// The lap route's gap gives 18 vehicles round the flat level's 500 m; the open route
// over a third of the lap holds 2.
constexpr float kLapSpacing = 28.0f;
constexpr float kOpenSpacing = 80.0f;

struct TrafficRig {
    TrafficRig() : level("bench_traffic") {
        if (!level.loaded)
            return;
        *GameParameters::Instance() = GameParameters();
        AiObstacleManager::Instance()->Init();
        TrafficManager::Instance()->Init();
        lap = MakeRoute(0.0f, 1.0f, 0.75f, true, 13.0f, kLapSpacing, "A 30 B C 25 A E");
        open = MakeRoute(0.6f, -0.3f, 0.25f, false, -11.0f, kOpenSpacing, "A B A C");
        TrafficManager::Instance()->CreateTraffic();
    }
    ~TrafficRig() {
        if (!level.loaded)
            return;
        TrafficManager::Instance()->Exit();
        AiObstacleManager::Instance()->Exit();
    }
    std::unique_ptr<TrafficRoute> MakeRoute(float from, float laps, float lateral, bool closed, float speed,
                                            float spacing, const char* script) {
        std::vector<Vector3> points;
        const int steps = int(std::lround(std::fabs(laps) * kLapPoints));
        for (int k = 0; k < (closed ? steps : steps + 1); ++k) {
            float d = from + laps * float(k) / float(steps);
            d -= std::floor(d);
            points.push_back(level.path.TrackSpaceToWorld(d, lateral));
        }
        auto path = std::make_unique<Spline>();
        path->Create(points, closed);
        auto route = std::make_unique<TrafficRoute>();
        route->closed = closed;
        route->minSpeed = route->maxSpeed = speed;
        route->distanceBetweenCars = spacing;
        route->trafficScript = script;
        const float metres = path->GetLength();
        route->SetSpline(std::move(path), metres);
        TrafficManager::Instance()->AddRoute(route.get());
        return route;
    }

    bench::FlatLevelRig level;
    std::unique_ptr<TrafficRoute> lap, open;
};

TrafficRig& Rig() {
    static TrafficRig rig;
    return rig;
}

void IsInTrafficZone(benchmark::State& state) {
    if (!Rig().level.loaded) {
        state.SkipWithError("the flat level is missing");
        return;
    }
    float x = 0.0f;
    int inside = 0;
    for (auto _ : state) {
        inside += TrafficManager::Instance()->IsInTrafficZone(x) ? 1 : 0;
        x = x + 0.001f < 1.0f ? x + 0.001f : 0.0f;
    }
    benchmark::DoNotOptimize(inside);
    state.SetLabel(std::to_string(TrafficManager::Instance()->GetRoutes().size()) + " routes");
}

void SampleAt(benchmark::State& state) {
    if (!Rig().level.loaded) {
        state.SkipWithError("the flat level is missing");
        return;
    }
    float t = 0.0f, sum = 0.0f;
    for (auto _ : state) {
        sum += Rig().lap->SampleAt(t).distance;
        t = t + 0.0007f < 1.0f ? t + 0.0007f : 0.0f;
    }
    benchmark::DoNotOptimize(sum);
    state.SetLabel(std::to_string(Rig().lap->GetSamples().size()) + " samples");
}

void CreateTraffic(benchmark::State& state) {
    if (!Rig().level.loaded) {
        state.SkipWithError("the flat level is missing");
        return;
    }
    TrafficManager* manager = TrafficManager::Instance();
    for (auto _ : state) {
        manager->DeleteVehicles();
        manager->CreateTraffic();
    }
    state.SetLabel(std::to_string(manager->GetVehicles().size()) + " vehicles");
}

void TrafficFrame(benchmark::State& state) {
    if (!Rig().level.loaded) {
        state.SkipWithError("the flat level is missing");
        return;
    }
    TrafficManager* manager = TrafficManager::Instance();
    int bodies = 0;
    for (const auto& vehicle : manager->GetVehicles())
        bodies += vehicle->GetBody() ? 1 : 0;
    for (auto _ : state) {
        manager->Update(kFrame);
        PhysicsEngine::Instance()->Update(kFrame);
    }
    state.SetLabel(std::to_string(manager->GetVehicles().size()) + " vehicles, " + std::to_string(bodies) +
                   " bodies; the traffic's update and the physics step");
}

} // namespace

BENCHMARK(IsInTrafficZone)->Unit(benchmark::kMicrosecond);
BENCHMARK(SampleAt)->Unit(benchmark::kMicrosecond);
BENCHMARK(CreateTraffic)->Unit(benchmark::kMillisecond);
BENCHMARK(TrafficFrame)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
