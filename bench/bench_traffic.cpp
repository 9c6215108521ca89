// The road traffic on level 1, loaded by the in-game state from the run folder on a
// hidden 800 x 600 window: its two routes with their vehicles (the lap's script given a
// second lorry) and the six bikes on the grid. Prints the microseconds of a
// traffic-zone question and of a route sample on the lap's route (targets: under 1 us),
// the milliseconds of building the traffic, the microseconds of a frame of the vehicles
// driving (speed control, every wheel turning as if in view, engines): the traffic
// manager's update, and the physics step with the vehicles and without them (their
// share is the difference; target for the update and the share: under 0.1 ms), then
// the CPU side of drawing them from the grid's camera (models, shadows, lamps) and the
// milliseconds of such a frame drawn and read back. Run from the release run folder.
#include "bench/LevelOneRig.h"
#include "core/FileSystem.h"
#include "elements/traffic/ArticulatedLorry.h"
#include "elements/traffic/TrafficManager.h"
#include "elements/traffic/TrafficRoute.h"
#include "elements/traffic/TrafficVehicle.h"
#include "kit/gfx/camera.h"
#include "kit/gfx/raster.h"
#include "physics/PhysicsEngine.h"
#include "render/Camera.h"
#include "render/RwGraphics.h"
#include "riders/BikerManager.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

constexpr float kFrame = 1.0f / 50.0f;
// Level 1's lap script with a second lorry for the 20-vehicle figures.
constexpr const char* kTwoLorriesScript = "A 110 B 140 D 120 A 160 D 220 A 130 E 250";

// Level 1 loaded once for all the figures, its lap's traffic made anew with the second
// lorry.
struct LevelOne {
    bench::LevelOne rig;
    bool loaded = false;

    LevelOne() {
        loaded = rig.Load() && !TrafficManager::Instance()->GetRoutes().empty();
        if (loaded) {
            TrafficManager::Instance()->GetRoutes().front()->trafficScript = kTwoLorriesScript;
            Recreate();
        }
    }
    static void Recreate();
};

LevelOne& Level() {
    static LevelOne level;
    return level;
}

bool Skipped(benchmark::State& state) {
    if (Level().loaded)
        return false;
    state.SkipWithError("level 1 or its traffic did not load (run from the release run folder)");
    return true;
}

// The traffic made anew, from its archive as a restart makes it.
void LevelOne::Recreate() {
    FileSystem* files = FileSystem::Instance();
    files->AddDataFile("<PP>\\traffic\\traffic.dat", true);
    TrafficManager::Instance()->DeleteVehicles();
    TrafficManager::Instance()->CreateTraffic();
    files->RemoveDataFile("<PP>\\traffic\\traffic.dat");
}

std::string Riders() { return std::to_string(BikerManager::Instance()->GetRiderCount()) + " bikes"; }

// The vehicles, the lorries among them and their engines.
std::string Vehicles() {
    int lorries = 0, engines = 0;
    const auto& vehicles = TrafficManager::Instance()->GetVehicles();
    for (const auto& vehicle : vehicles) {
        lorries += vehicle->kind == TrafficVehicle::kKindLorry ? 1 : 0;
        engines += vehicle->engineVoice.Get() ? 1 : 0;
    }
    return std::to_string(vehicles.size()) + " vehicles (" + std::to_string(lorries) + " lorries, " +
           std::to_string(engines) + " engines)";
}

// As if every vehicle were drawn near the camera: all the wheels turn.
void AllInView() {
    for (const auto& vehicle : TrafficManager::Instance()->GetVehicles())
        vehicle->visible = true;
}

void IsInTrafficZone(benchmark::State& state) {
    if (Skipped(state))
        return;
    float x = 0.0f;
    int inside = 0;
    for (auto _ : state) {
        inside += TrafficManager::Instance()->IsInTrafficZone(x) ? 1 : 0;
        x = x + 0.001f < 1.0f ? x + 0.001f : 0.0f;
    }
    benchmark::DoNotOptimize(inside);
    state.SetLabel(std::to_string(TrafficManager::Instance()->GetRoutes().size()) + " routes of level 1");
}

void SampleAt(benchmark::State& state) {
    if (Skipped(state))
        return;
    const TrafficRoute* lap = TrafficManager::Instance()->GetRoutes().front();
    float t = 0.0f, sum = 0.0f;
    for (auto _ : state) {
        sum += lap->SampleAt(t).distance;
        t = t + 0.0007f < 1.0f ? t + 0.0007f : 0.0f;
    }
    benchmark::DoNotOptimize(sum);
    state.SetLabel(lap->GetName() + ", " + std::to_string(lap->GetSamples().size()) + " samples");
}

void CreateTraffic(benchmark::State& state) {
    if (Skipped(state))
        return;
    FileSystem* files = FileSystem::Instance();
    TrafficManager* manager = TrafficManager::Instance();
    files->AddDataFile("<PP>\\traffic\\traffic.dat", true);
    for (auto _ : state) {
        manager->DeleteVehicles();
        manager->CreateTraffic();
    }
    files->RemoveDataFile("<PP>\\traffic\\traffic.dat");
    state.SetLabel(std::to_string(manager->GetVehicles().size()) + " vehicles, from its archive");
}

// The traffic manager's update alone.
void TrafficUpdate(benchmark::State& state) {
    if (Skipped(state))
        return;
    TrafficManager* manager = TrafficManager::Instance();
    for (auto _ : state) {
        AllInView();
        manager->Update(kFrame);
    }
    state.SetLabel(Vehicles());
}

// The physics step with the vehicles driving (argument 1) and without them (0), the six
// bikes on the grid in both.
void PhysicsStep(benchmark::State& state) {
    if (Skipped(state))
        return;
    TrafficManager* manager = TrafficManager::Instance();
    const bool traffic = state.range(0) != 0;
    if (traffic)
        LevelOne::Recreate();
    else
        manager->DeleteVehicles();
    int bodies = 0;
    for (const auto& vehicle : manager->GetVehicles()) {
        bodies += vehicle->GetBody() ? 1 : 0;
        const auto* lorry = dynamic_cast<const ArticulatedLorry*>(vehicle.get());
        bodies += lorry && lorry->GetTrailerBody() ? 1 : 0;
    }
    for (auto _ : state) {
        AllInView();
        manager->Update(kFrame);
        PhysicsEngine::Instance()->Update(kFrame);
    }
    state.SetLabel(std::to_string(bodies) + " vehicle bodies, " + Riders() +
                   (traffic ? "; the traffic's update and the step" : "; the step alone"));
    if (!traffic)
        LevelOne::Recreate();
}

// The vehicles from the grid's camera: models, shadows and lamps; `readBack` clears the
// picture first and waits for it. The vehicles drawn.
int DrawTraffic(bool readBack, std::vector<uint8_t>& pixels) {
    Camera* camera = RwGraphics::Instance()->GetPrimaryCamera();
    // What a vehicle's own update does after a frame: only those within the cull distance
    // this frame count as drawn.
    for (const auto& vehicle : TrafficManager::Instance()->GetVehicles())
        vehicle->visible = false;
    camera->BeginUpdate();
    if (readBack)
        camera->Clear(Color::FromRGBA(0.45f, 0.55f, 0.65f, 1.0f), kit::gfx::kClearImage | kit::gfx::kClearZ);
    TrafficManager::Instance()->Render();
    TrafficVehicle::RenderLights();
    TrafficVehicle::ClearLights();
    camera->EndUpdate();
    int drawn = 0;
    for (const auto& vehicle : TrafficManager::Instance()->GetVehicles())
        drawn += vehicle->visible ? 1 : 0;
    if (readBack)
        kit::gfx::RasterReadPixels(camera->GetRaster(), pixels);
    return drawn;
}

// Drawing's CPU side (not waited for: argument 0) and a frame drawn and read back (1).
void TrafficRender(benchmark::State& state) {
    if (Skipped(state))
        return;
    const bool readBack = state.range(0) != 0;
    std::vector<uint8_t> pixels;
    int drawn = 0;
    for (auto _ : state)
        drawn = DrawTraffic(readBack, pixels);
    state.SetLabel(Vehicles() + ", " + std::to_string(drawn) + " within the cull distance of the grid's camera" +
                   (readBack ? "; drawn at 800 x 600 and read back" : "; the CPU side"));
}

} // namespace

BENCHMARK(IsInTrafficZone)->Unit(benchmark::kMicrosecond);
BENCHMARK(SampleAt)->Unit(benchmark::kMicrosecond);
BENCHMARK(CreateTraffic)->Unit(benchmark::kMillisecond);
BENCHMARK(TrafficUpdate)->Unit(benchmark::kMicrosecond);
BENCHMARK(PhysicsStep)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);
BENCHMARK(TrafficRender)->Arg(0)->Unit(benchmark::kMicrosecond);
BENCHMARK(TrafficRender)->Arg(1)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
