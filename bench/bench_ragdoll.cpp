// Ragdolls on the sample circuit's collision: 0, 2 and 10 riders' ragdolls, each thrown
// again every 3 s from 1.5 m above the start straight at 10 m/s, for 30 simulated
// seconds in frames of 1/60 s. Prints the mean and 95th percentile microseconds per
// physics step for each count, and per Ragdoll::Update. Run from the run folder (the
// collision from data/common/level01, the rider model and ragdoll files from
// data/pc/characters/characters.dat).
#include "bench/FigurePrinter.h"
#include "bench/NullDevice.h"
#include "core/FileSystem.h"
#include "core/SettingsManager.h"
#include "core/TalvernFileSystem.h"
#include "kit/gfx/engine.h"
#include "physics/PhysicsEngine.h"
#include "physics/Ragdoll.h"
#include "physics/Track.h"
#include "render/AnimatedClump.h"
#include "render/RwGraphics.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

// Loads the collision and ten ragdolls once, then runs the same simulation for each ragdoll count,
// using the first ragdolls of the list. Each frame steps the physics engine and then updates the
// thrown ragdolls, with a separate clock reading for each call. Step times are kept per count,
// while the Ragdoll::Update times of all counts go into one set. The ragdolls leave the world
// after each count, so the next one starts without them.
constexpr float kFrame = 1.0f / 60.0f;
constexpr float kSeconds = 30.0f;
constexpr float kRethrow = 3.0f; // seconds
constexpr float kHeight = 1.5f;  // metres above the road
constexpr float kSpeed = 10.0f;  // m/s along the straight
constexpr float kSpacing = 4.0f; // metres between the throws

struct Figures {
    std::vector<double> us;
    void Print(const char* what) const {
        if (us.empty())
            return;
        bench::PrintFigures(what, "us", us, {.labelWidth = 28, .valueWidth = 8, .decimals = 1});
    }
};

double Since(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
}

// Also serves for throwing again, so the ragdoll is taken out of the world before it is activated
// at its start point.
void Throw(Ragdoll& ragdoll, int i) {
    ragdoll.RemoveFromWorld();
    const Vector3 start(kSpacing * float(i), kHeight, 0.0f);
    // The speed goes in as the distance between two points: ragdoll 2 gets (8, 1.5, 0) and (8,
    // 1.5, 10).
    ragdoll.Activate(1.0f, start, start + Vector3(0.0f, 0.0f, kSpeed), 0.0f);
}

} // namespace

int main() {
    FileSystem* files = FileSystem::Instance();
    files->SetPath("<CLP>", "data\\common\\level01");
    bench::SetModelPaths();
    RwInstallFileSystem();
    SettingsManager::Instance()->LoadSettings("data\\pc\\config.txt");
    if (!bench::StartNullGraphics()) {
        std::fprintf(stderr, "bench_ragdoll: no graphics engine\n");
        return 1;
    }
    PhysicsEngine::Instance()->Init();
    Track* track = Track::Instance();
    track->Create("<CLP>\\objects\\level_collision.bsp");
    track->CreateCollision();
    files->AddDataFile("<PP>\\characters\\characters.dat", false);
    // A failed collision load shows up only here, as a missing static body.
    if (!track->GetStaticBody()) {
        std::fprintf(stderr, "bench_ragdoll: the sample circuit is missing (run from the run folder)\n");
        return 1;
    }
    std::vector<std::unique_ptr<AnimatedClump>> models;
    std::vector<std::unique_ptr<Ragdoll>> ragdolls;
    for (int i = 0; i < 10; ++i) {
        auto model = std::make_unique<AnimatedClump>();
        if (!model->LoadClump("<PP>\\Characters\\Male_1\\charA.dff", "", 0)) {
            std::fprintf(stderr, "bench_ragdoll: no rider model\n");
            return 1;
        }
        model->Update(0);
        // The ragdoll gets a plain pointer to the model. Moving the unique_ptr into the list below
        // leaves the model where it is, so the pointer stays valid.
        ragdolls.push_back(std::make_unique<Ragdoll>(model.get(), true));
        models.push_back(std::move(model));
    }
    // Adding 0.5 rounds to the nearest frame, so a quotient just under a whole number is not cut
    // down: 1800 frames here and 180 between throws.
    const int frames = static_cast<int>(kSeconds / kFrame + 0.5f);
    const int rethrow = static_cast<int>(kRethrow / kFrame + 0.5f);
    Figures update;
    for (int count : {0, 2, 10}) {
        Figures step;
        for (int i = 0; i < count; ++i)
            Throw(*ragdolls[size_t(i)], i);
        // Counting from 1 puts the first new throw at frame 180 instead of straight after the
        // opening one.
        for (int frame = 1; frame <= frames; ++frame) {
            auto start = std::chrono::steady_clock::now();
            PhysicsEngine::Instance()->Update(kFrame);
            step.us.push_back(Since(start));
            for (int i = 0; i < count; ++i) {
                start = std::chrono::steady_clock::now();
                ragdolls[size_t(i)]->Update(kFrame);
                // The sample is taken before any new throw, so throwing is not part of the figure.
                update.us.push_back(Since(start));
                if (frame % rethrow == 0)
                    Throw(*ragdolls[size_t(i)], i);
            }
        }
        for (int i = 0; i < count; ++i)
            ragdolls[size_t(i)]->RemoveFromWorld();
        char label[64];
        std::snprintf(label, sizeof label, "physics step, %d ragdolls", count);
        step.Print(label);
    }
    update.Print("Ragdoll::Update");
    // Ragdolls go before the models they point to, and both before the physics engine and graphics
    // stop; left to the end of main, they would outlive them.
    ragdolls.clear();
    models.clear();
    track->DestroyCollision();
    PhysicsEngine::Instance()->Shutdown();
    bench::StopNullGraphics();
    return 0;
}
