// What the computer riders' path search costs on the sample circuit (its edge splines
// from data/common/level01; run from the run folder): a full search on the open road
// and among 16 boxes (12 traffic vehicles at 50 km/h whose predicted motion is tested,
// and 4 hazards of 4 x 30 m), the expansions each search takes, a re-root at the
// rider's row, a background step of 10 expansions, and five full searches in a row, as
// at the start of a one-player race when every computer rider plans in the same frame
// (target: under 0.8 ms together). The node pool's high-water mark is printed as a
// counter.
#include "core/FileSystem.h"
#include "core/MathUtil.h"
#include "core/TalvernFileSystem.h"
#include "core/TimeInfo.h"
#include "physics/Bike.h"
#include "physics/Track.h"
#include "physics/TrackPath.h"
#include "riders/Character.h"
#include "riders/ai/AStar.h"
#include "riders/ai/AiObstacleManager.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

constexpr int kRiders = 5;
constexpr float kStart = 0.02f;       // lap fraction of the grid, on the start straight
constexpr float kRiderSpeed = 100.0f; // km/h
constexpr float kTrafficSpeed = 50.0f * kMetresPerSecondPerKmh;
constexpr int kTrafficVehicles = 12;
constexpr int kHazards = 4;
constexpr float kHazardWidth = 4.0f, kHazardLength = 30.0f; // metres
constexpr float kVehicleWidth = 2.0f, kVehicleLength = 5.0f;
constexpr int kStepBudget = 10;

// A vehicle that keeps to its lane at a steady speed.
class SteadyVehicle : public AiObstacleOwner {
public:
    explicit SteadyVehicle(float lapsPerSecond) : lapsPerSecond(lapsPerSecond) {}
    TrackSpacePosition PredictTrackPosition(float seconds) const override {
        return {0.0f, lapsPerSecond * seconds};
    }

private:
    float lapsPerSecond;
};

// The circuit, five computer riders on the grid and their planners.
class Circuit {
public:
    Circuit() {
        FileSystem::Instance()->SetPath("<CLP>", "data\\common\\level01");
        RwInstallFileSystem();
        if (!path.Init("<CLP>\\objects\\")) {
            std::fprintf(stderr,
                         "bench_planner: no track path in data/common/level01 (run from the run folder)\n");
            std::exit(1);
        }
        Track::Instance()->SetTrackPath(&path);
        TimeInfo::Instance()->Reset();
        AStar::InitNodePool();
        AiObstacleManager::Instance()->Init();
        for (int i = 0; i < kRiders; ++i) {
            auto bike = std::make_unique<Bike>();
            const float distance = kStart + Bike::GridOffset(i + 1, path.GetLength(), 0, 0.0f);
            bike->trackPlace.lapFraction = distance;
            bike->trackPlace.lateral = Bike::GridLateral(i + 1);
            bike->trackPlace.trackWidth = path.GetWidth(distance);
            bike->speed = kRiderSpeed;
            bike->slot = i + 1;
            auto rider = std::make_unique<Character>();
            rider->id = i + 1;
            rider->humanPlayers = 1;
            rider->SetBike(bike.get());
            planners.push_back(std::make_unique<AStar>(rider.get()));
            bikes.push_back(std::move(bike));
            riders.push_back(std::move(rider));
        }
    }
    ~Circuit() {
        planners.clear();
        AiObstacleManager::Instance()->Exit();
        Track::Instance()->SetTrackPath(nullptr);
    }

    // Traffic spread over the 200 m ahead of the grid in both lanes, and four hazards.
    void AddBoxes() {
        AiObstacleManager* registry = AiObstacleManager::Instance();
        const float length = path.GetLength();
        const float width = path.GetWidth(kStart);
        for (int i = 0; i < kTrafficVehicles; ++i) {
            const float distance = kStart + (20.0f + 15.0f * float(i)) / length;
            const float lateral = i % 2 ? 0.3f : 0.7f;
            const int id = registry->AddObstacle(lateral, distance, kVehicleWidth / width,
                                                 kVehicleLength / length, 0.0f, 0.0f, OBSTACLE_TRAFFIC);
            vehicles.push_back(std::make_unique<SteadyVehicle>(kTrafficSpeed / length));
            registry->SetObstacleOwner(id, vehicles.back().get());
        }
        for (int i = 0; i < kHazards; ++i) {
            const float distance = kStart + (40.0f + 40.0f * float(i)) / length;
            const float lateral = i % 2 ? 0.15f : 0.85f;
            registry->AddObstacle(lateral, distance, kHazardWidth / width, kHazardLength / length, 0.0f, 0.0f,
                                  OBSTACLE_HAZARD);
        }
    }
    void ClearBoxes() {
        AiObstacleManager::Instance()->Init();
        vehicles.clear();
    }

    AStar& Planner(int i) { return *planners[size_t(i)]; }
    Bike& BikeOf(int i) { return *bikes[size_t(i)]; }
    float Row() const { return AStar::kRowSpacing / path.GetLength(); }

    TrackPath path;

private:
    std::vector<std::unique_ptr<Bike>> bikes;
    std::vector<std::unique_ptr<Character>> riders;
    std::vector<std::unique_ptr<AStar>> planners;
    std::vector<std::unique_ptr<SteadyVehicle>> vehicles;
};

Circuit& TheCircuit() {
    static Circuit circuit;
    return circuit;
}

void ReportSearches(benchmark::State& state, int64_t searches, int64_t expansions) {
    state.counters["expansions/search"] = searches ? double(expansions) / double(searches) : 0.0;
    state.counters["pool high water"] = AStar::GetStatistics().poolHighWater;
}

// One full search from the first rider's grid spot.
void StartSearch(benchmark::State& state) {
    Circuit& circuit = TheCircuit();
    if (state.range(0))
        circuit.AddBoxes();
    AStar& planner = circuit.Planner(0);
    const float origin = circuit.BikeOf(0).trackPlace.lapFraction;
    AStar::ResetStatistics();
    for (auto _ : state) {
        if (!planner.StartSearch(origin))
            state.SkipWithError("the search failed");
    }
    ReportSearches(state, AStar::GetStatistics().searchesStarted, AStar::GetStatistics().expansions);
    planner.Reset();
    circuit.ClearBoxes();
}
BENCHMARK(StartSearch)->ArgName("boxes")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// A re-root one and a half rows on (the search again from there), among the boxes.
void Reroot(benchmark::State& state) {
    Circuit& circuit = TheCircuit();
    circuit.AddBoxes();
    AStar& planner = circuit.Planner(0);
    Bike& bike = circuit.BikeOf(0);
    const float start = bike.trackPlace.lapFraction;
    int64_t reroots = 0, expansions = 0;
    for (auto _ : state) {
        state.PauseTiming();
        bike.trackPlace.lapFraction = start;
        planner.StartSearch(start);
        const float ridden = start + 1.5f * circuit.Row();
        bike.trackPlace.lapFraction = ridden;
        const int64_t before = AStar::GetStatistics().expansions;
        state.ResumeTiming();
        if (!planner.Update(ridden, AStar::kFullBudget))
            state.SkipWithError("the re-root failed");
        state.PauseTiming();
        expansions += AStar::GetStatistics().expansions - before;
        ++reroots;
        state.ResumeTiming();
    }
    ReportSearches(state, reroots, expansions);
    bike.trackPlace.lapFraction = start;
    planner.Reset();
    circuit.ClearBoxes();
}
BENCHMARK(Reroot)->Unit(benchmark::kMicrosecond);

// The background step: 10 expansions of a pending re-rooted search, among the boxes.
void BackgroundStep(benchmark::State& state) {
    Circuit& circuit = TheCircuit();
    circuit.AddBoxes();
    AStar& planner = circuit.Planner(0);
    Bike& bike = circuit.BikeOf(0);
    const float start = bike.trackPlace.lapFraction;
    const float ridden = start + 1.5f * circuit.Row();
    for (auto _ : state) {
        if (planner.IsSearchIdle()) {
            bike.trackPlace.lapFraction = start;
            planner.StartSearch(start);
            bike.trackPlace.lapFraction = ridden;
            planner.Update(ridden, kStepBudget); // the re-root's first step
        }
        const auto begin = std::chrono::steady_clock::now();
        planner.Update(ridden, kStepBudget);
        const auto end = std::chrono::steady_clock::now();
        state.SetIterationTime(std::chrono::duration<double>(end - begin).count());
    }
    bike.trackPlace.lapFraction = start;
    planner.Reset();
    circuit.ClearBoxes();
}
BENCHMARK(BackgroundStep)->UseManualTime()->Unit(benchmark::kMicrosecond);

// Every computer rider of a one-player race plans in the race's first frame.
void FiveSearchesInARow(benchmark::State& state) {
    Circuit& circuit = TheCircuit();
    circuit.AddBoxes();
    AStar::ResetStatistics();
    for (auto _ : state) {
        for (int i = 0; i < kRiders; ++i)
            circuit.Planner(i).StartSearch(circuit.BikeOf(i).trackPlace.lapFraction);
    }
    ReportSearches(state, AStar::GetStatistics().searchesStarted, AStar::GetStatistics().expansions);
    for (int i = 0; i < kRiders; ++i)
        circuit.Planner(i).Reset();
    circuit.ClearBoxes();
}
BENCHMARK(FiveSearchesInARow)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
