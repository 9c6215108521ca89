// Building the eight circuits as the content builder does: for each, the layout walked
// from its spec, the builder's checks on it, and its collision world (milliseconds per
// circuit, each a benchmark of its own; circuit 8, the longest lap, should stay under
// 60 ms for the three together).
#include "physics/TrackWorld.h"
#include "tools/content/CircuitChecks.h"
#include "tools/content/Circuits.h"
#include "tools/content/LevelTable.h"

#include <benchmark/benchmark.h>

namespace {

void Layout(benchmark::State& state) {
    const content::CircuitSpec& spec = content::Circuit(int(state.range(0)));
    for (auto _ : state) {
        content::TrackLayout layout = content::BuildLayout(spec);
        benchmark::DoNotOptimize(layout.centre.data());
    }
}

void Checks(benchmark::State& state) {
    const int number = int(state.range(0));
    const content::TrackLayout& layout = content::CircuitLayout(number);
    const content::CircuitFacts facts{content::InvalidRespawnAreas(layout), content::GateCountsOfVenue(number),
                                      0};
    for (auto _ : state) {
        std::vector<std::string> faults = content::CheckCircuit(layout, facts);
        benchmark::DoNotOptimize(faults.data());
    }
}

void CollisionWorldOf(benchmark::State& state) {
    const content::TrackLayout& layout = content::CircuitLayout(int(state.range(0)));
    for (auto _ : state) {
        CollisionWorld world = content::BuildCollisionWorld(layout);
        benchmark::DoNotOptimize(world.sectors.data());
    }
}

} // namespace

BENCHMARK(Layout)->DenseRange(1, content::kCircuitCount)->Unit(benchmark::kMillisecond);
BENCHMARK(Checks)->DenseRange(1, content::kCircuitCount)->Unit(benchmark::kMillisecond);
BENCHMARK(CollisionWorldOf)->DenseRange(1, content::kCircuitCount)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
