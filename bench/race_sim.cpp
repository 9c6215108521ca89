// race_sim: rides the sample race headless and prints how it went: rider 0 scripted,
// the level's computer riders on their own controllers. It starts like the game's shell
// in the run folder (config, offscreen video and null audio), with the soak-test switch
// on so no start screen waits, and steps the game at a fixed frame time. The scripted
// rider is the benches' road rider (bench/ScriptedRiding.h).
//
//   race_sim [frames] [frame time] [render size] [bike] [straight speed] [--alone]
//            [--players 2] [--passes] [--camera <class>]
// frames 0 (the default) runs until the win state or 300 simulated seconds; render size
// is the square-ish window width (height 3/4 of it), 0 for no rendering; bike is the
// player's bike variant 0-17 in place of "playerBike" of the config; straight speed is
// the rider's target speed (km/h) where the road runs straight, 90 unless given.
// --alone takes the computer riders out of the race (rider 0 rides alone); --players 2
// starts a two-player race on the split screen (the computer riders of slots 2 and
// 3; player 2 scripted like player 1), and the render line is per drawn frame of both halves;
// --passes adds the biker manager's microseconds per frame in each of its passes.
// --camera <class> rides the race under that camera control (made by name from the camera
// registry, following rider 0), put at the end of the camera manager's list and made
// player 1's active camera for the run; an unknown name stops the harness with exit 2.
// First it prints the riders; at the end each rider's laps and the biker manager's
// microseconds per frame.
// Besides the laps it prints the crashes, the stalls (under 2 km/h for 5 s while riding
// in the race) and the peak lean of the drawn bike where the road bends at a radius of
// 35-70 m.
// Exit code: 2 when the level did not load (no track path, no track body or no player
// bike); otherwise a run of a given number of frames gives 0, and a whole race (frames
// 0) gives 0 when rider 0 and every computer rider completed a lap and 1 otherwise.
#include "app/RegisterAllClasses.h"
#include "bench/ScriptedRiding.h"
#include "core/InputController.h"
#include "core/InputMapper.h"
#include "core/MainApp.h"
#include "core/MainProgram.h"
#include "core/MathUtil.h"
#include "core/Registries.h"
#include "core/Settings.h"
#include "core/SettingsManager.h"
#include "core/ShellServices.h"
#include "core/TalvernFileSystem.h"
#include "game/GameParameters.h"
#include "game/ingame/GameBrisan.h"
#include "game/ingame/RaceStates.h"
#include "game/ingame/State.h"
#include "physics/Bike.h"
#include "physics/BikeController.h"
#include "physics/HumanBikeController.h"
#include "physics/Track.h"
#include "physics/TrackPath.h"
#include "render/CameraControl.h"
#include "render/CameraManager.h"
#include "render/DriverCameraControl.h"
#include "render/DriverCameraControl2.h"
#include "render/ProjectedShadow.h"
#include "riders/BikerManager.h"
#include "riders/Character.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr uint32_t kSeed = 12345;
constexpr int kTwoPlayerRace = 9; // game mode
constexpr float kMaxSimulatedSeconds = 300.0f;
constexpr float kStallSpeed = 2.0f; // km/h
constexpr float kStallSeconds = 5.0f;
constexpr float kBendMin = 35.0f, kBendMax = 70.0f; // road radius, metres
constexpr float kDegrees = 57.29578f;

// Answers the human riders' actions before the game's own mapper does: one scripted
// road rider per player (player 2's only in a two-player race).
class ScriptedRider : public bench::ScriptedMapper {
public:
    static constexpr int kPlayers = 2;
    float GetValue(int action, int player) override {
        if (player < 0 || player >= players) {
            return kNotHandled;
        }
        const bench::RoadRider& rider = riders[player];
        switch (action) {
        case kActionSteer:
            return rider.steer;
        case kActionAccelerate:
            return rider.accelerate;
        case kActionBrake:
            return rider.brake;
        default:
            return kNotHandled;
        }
    }

    void Drive(int player, const Bike& bike, const TrackPath& path) { riders[player].Drive(bike, path); }

    bench::RoadRider riders[kPlayers];
    int players = 1;
};

// The shell's services with the window size of the harness and, when asked, the
// player's bike ahead of the config's.
class HarnessServices : public LiveShellServices {
public:
    HarnessServices(int width, int bike) : width(width), bike(bike) {}
    bool MainProgramInit() override {
        if (bike >= 0) {
            auto choice = std::make_unique<Settings>();
            choice->SetLines("race_sim", {"playerBike " + std::to_string(bike)});
            SettingsManager::Instance()->AddSettings(std::move(choice)); // read before the config
        }
        return LiveShellServices::MainProgramInit();
    }
    bool ReadScreenSettings(ScreenSettings* screen) override {
        if (!LiveShellServices::ReadScreenSettings(screen)) {
            return false;
        }
        screen->fullscreen = false;
        if (width > 0) {
            screen->width = width;
            screen->height = width * 3 / 4;
        }
        return true;
    }

private:
    int width;
    int bike;
};

// The drawn model's lean from the vertical, across the bike's travel (degrees).
float DrawnLean(const Bike& bike) {
    const Vector3 up = bike.pose.modelRotation.Rotate(Vector3(0.0f, 1.0f, 0.0f));
    Vector3 travel = bike.GetForward();
    travel.y = 0.0f;
    travel.Normalize();
    const Vector3 side = Vector3(0.0f, 1.0f, 0.0f).Cross(travel);
    return std::atan2(std::fabs(up.Dot(side)), up.y) * kDegrees;
}

// Samples of one figure per frame (milliseconds unless the caller's unit says otherwise).
struct Timings {
    std::vector<double> ms;
    void Print(const char* what, const char* unit = "ms") {
        if (ms.empty()) {
            std::printf("%s: none\n", what);
            return;
        }
        std::vector<double> sorted = ms;
        std::sort(sorted.begin(), sorted.end());
        double sum = 0.0;
        for (double v : sorted) {
            sum += v;
        }
        const size_t p95 = std::min(sorted.size() - 1, size_t(double(sorted.size()) * 0.95));
        std::printf("%s %s: mean %.3f, p95 %.3f, max %.3f\n", what, unit, sum / double(sorted.size()),
                    sorted[p95], sorted.back());
    }
};

double Ms(std::chrono::steady_clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

const char* StateName(State* state) {
    if (!state) {
        return "none";
    }
    if (dynamic_cast<WinState*>(state)) {
        return "WinState";
    }
    if (dynamic_cast<GangRaceState*>(state)) {
        return "GangRaceState";
    }
    if (dynamic_cast<RaceState*>(state)) {
        return "RaceState";
    }
    if (dynamic_cast<GridState*>(state)) {
        return "GridState";
    }
    if (dynamic_cast<PreRaceState*>(state)) {
        return "PreRaceState";
    }
    return "other";
}

// The microseconds the biker manager's passes took, summed from its pass observer.
struct ManagerClock {
    static inline std::chrono::steady_clock::time_point passStart;
    static inline bool inPass = false;
    static inline double frameUs = 0.0;
    static inline const char* current = nullptr;
    // With --passes, each pass's microseconds over the run, in the order the passes
    // first ran (a pass is named by one string literal: its pointer is its key).
    static inline bool perPass = false;
    static inline std::vector<std::pair<const char*, double>> passTotals;
    static void Observe(const char* pass) {
        const auto now = std::chrono::steady_clock::now();
        if (inPass) {
            const double us = std::chrono::duration<double, std::micro>(now - passStart).count();
            frameUs += us;
            if (perPass) {
                AddToPass(us);
            }
        }
        inPass = pass != nullptr;
        current = pass;
        passStart = now;
    }
    static void AddToPass(double us) {
        auto found = std::find_if(passTotals.begin(), passTotals.end(),
                                  [](const auto& total) { return total.first == current; });
        if (found == passTotals.end()) {
            passTotals.emplace_back(current, 0.0);
            found = passTotals.end() - 1;
        }
        found->second += us;
    }
};

int CompletedLaps(const Character& rider) {
    int completed = 0;
    for (int lap = 0; lap < rider.GetLap() - 1; ++lap) {
        if (rider.GetLapTime(lap) > 0.0f) {
            ++completed;
        }
    }
    if (rider.IsFinished()) {
        completed = std::max(completed, GameParameters::Instance()->laps);
    }
    return completed;
}

// Makes the named control player 1's camera, following rider 0; false for an unknown name.
bool UseCamera(const std::string& className) {
    CameraControl* control = CameraControlRegistry().Create(className, true);
    if (!control) {
        return false;
    }
    if (auto* chase = dynamic_cast<DriverCameraControl*>(control)) {
        chase->followedIndex = 0;
    } else if (auto* chase2 = dynamic_cast<DriverCameraControl2*>(control)) {
        chase2->followedIndex = 0;
    }
    CameraManager* cameras = CameraManager::Instance();
    if (CameraControl* previous = cameras->GetCameraControl(cameras->activeIndex[0])) {
        previous->Deactivate();
    }
    cameras->cameraControls.push_back(control);
    cameras->activeIndex[0] = int(cameras->cameraControls.size()) - 1;
    control->Activate();
    return true;
}

bool IsComputer(const Character& rider) {
    BikeController* controller = rider.GetController();
    return controller && controller->IsComputerControlled();
}

} // namespace

int main(int argc, char** argv) {
    std::vector<const char*> positional;
    bool alone = false;
    bool passes = false;
    int players = 1;
    std::string cameraClass;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--alone") {
            alone = true;
        } else if (arg == "--camera" && i + 1 < argc) {
            cameraClass = argv[++i];
        } else if (arg == "--passes") {
            passes = true;
        } else if (arg == "--players" && i + 1 < argc) {
            players = std::clamp(std::atoi(argv[++i]), 1, 2);
        } else {
            positional.push_back(argv[i]);
        }
    }
    const size_t given = positional.size();
    const int frames = given > 0 ? std::atoi(positional[0]) : 0;
    const float dt = given > 1 ? float(std::atof(positional[1])) : 1.0f / 60.0f;
    const int renderWidth = given > 2 ? std::atoi(positional[2]) : 160;
    const int bikeVariant = given > 3 ? std::atoi(positional[3]) : -1;
    const float straightSpeed =
        given > 4 ? float(std::atof(positional[4])) : bench::RoadRider::kStraightSpeed;
    if (!(dt > 0.0f)) {
        std::fprintf(stderr, "race_sim: the frame time must be above 0\n");
        return 2;
    }
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("ALSOFT_DRIVERS", "null", 1);

    RegisterAllClasses();
    // The kits read the level's splines and worlds through the game's file system; the
    // shell does not install it yet.
    RwInstallFileSystem();
    ScriptedRider rider; // registered before the game's mapper, so its answers win
    rider.players = players;
    for (bench::RoadRider& road : rider.riders) {
        road.straightSpeed = straightSpeed > 0.0f ? straightSpeed : bench::RoadRider::kStraightSpeed;
    }
    GameParameters* parameters = GameParameters::Instance();
    parameters->soakTest = true;
    if (players == 2) {
        // Level 1 as a two-player race instead of the config's start.
        parameters->startFromConfig = false;
        parameters->activeTrack = 1;
        parameters->player_count = 2;
        parameters->game_mode = kTwoPlayerRace;
    }
    HarnessServices services(renderWidth > 0 ? renderWidth : 160,
                             bikeVariant >= 0 && bikeVariant < kBikeVariantCount ? bikeVariant : -1);
    KitShellPlatform platform;
    CMainApp app(&services, &platform);
    const char* appArgs[] = {"race_sim"};
    if (!app.InitInstance(1, appArgs)) {
        std::fprintf(stderr, "race_sim: start-up failed\n");
        return 2;
    }
    SeedRandom(kSeed);

    auto* game = dynamic_cast<GameBrisan*>(MainProgram::Instance()->GetCurrentState());
    TrackPath* path = game ? game->GetTrackPath() : nullptr;
    Character* player = BikerManager::Instance()->GetCharacter(0);
    Bike* bike = player ? player->GetBike() : nullptr;
    if (!path || !(Track::Instance()->GetStaticBody() != nullptr) || !bike) {
        std::fprintf(stderr,
                     "race_sim: the level did not load (track path %s, track body %s, player bike %s)\n",
                     path ? "yes" : "no", (Track::Instance()->GetStaticBody() != nullptr) ? "yes" : "no",
                     bike ? "yes" : "no");
        app.ExitApplication();
        return 2;
    }

    if (!cameraClass.empty() && !UseCamera(cameraClass)) {
        std::fprintf(stderr, "race_sim: no camera control \"%s\"\n", cameraClass.c_str());
        app.ExitApplication();
        return 2;
    }
    if (!cameraClass.empty()) {
        std::printf("camera: %s\n", cameraClass.c_str());
    }

    BikerManager* manager = BikerManager::Instance();
    if (alone) {
        for (int i = 1; i < manager->GetRiderCount(); ++i) {
            manager->GetCharacter(i)->RequestInactive(true);
        }
        manager->UpdateActiveStates();
    }
    int riders = 0, computers = 0;
    std::vector<float> starts;
    for (int i = 0; i < manager->GetRiderCount(); ++i) {
        Character* each = manager->GetCharacter(i);
        starts.push_back(each->GetBike() ? each->GetBike()->trackPlace.totalTrackPosition : 0.0f);
        if (!each->IsInactive()) {
            ++riders;
            computers += IsComputer(*each) ? 1 : 0;
        }
    }
    std::printf("riders: %d (%d computer)\n", riders, computers);
    ManagerClock::perPass = passes;
    BikerManager::passObserver = ManagerClock::Observe;

    const float startPosition = bike->trackPlace.totalTrackPosition;
    Timings updates, renders, managerUs;
    float simulated = 0.0f;
    float topSpeed = 0.0f, speedSum = 0.0f;
    int crashes = 0, stalls = 0;
    float slowFor = 0.0f, peakBendLean = 0.0f;
    bool wasCrashed = false;
    int frame = 0;
    const auto wallStart = std::chrono::steady_clock::now();
    while ((frames > 0 ? frame < frames : simulated < kMaxSimulatedSeconds) &&
           !dynamic_cast<WinState*>(StateStack::GetTop())) {
        for (int p = 0; p < players; ++p) {
            Character* human = manager->GetCharacter(p);
            if (Bike* ridden = human ? human->GetBike() : nullptr) {
                rider.Drive(p, *ridden, *path);
            }
        }
        auto t0 = std::chrono::steady_clock::now();
        services.InputUpdate(dt);
        ManagerClock::frameUs = 0.0;
        MainProgram::Instance()->Update(dt);
        auto t1 = std::chrono::steady_clock::now();
        updates.ms.push_back(Ms(t1 - t0));
        managerUs.ms.push_back(ManagerClock::frameUs);
        if (renderWidth > 0) {
            MainProgram::Instance()->Render();
            renders.ms.push_back(Ms(std::chrono::steady_clock::now() - t1));
        }
        simulated += dt;
        ++frame;
        topSpeed = std::max(topSpeed, bike->GetSpeed());
        speedSum += bike->GetSpeed();
        const bool crashed = bike->crash.crashState != kCrashRiding;
        crashes += crashed && !wasCrashed ? 1 : 0;
        wasCrashed = crashed;
        const bool racing = dynamic_cast<RaceState*>(StateStack::GetTop()) && player->IsRiding() && !crashed;
        slowFor = racing && bike->GetSpeed() < kStallSpeed ? slowFor + dt : 0.0f;
        if (slowFor >= kStallSeconds) {
            ++stalls;
            slowFor = -1e9f; // one stall until the bike moves again
        }
        const float radius = bench::RoadRadius(*path, bike->trackPlace.lapFraction);
        if (racing && radius >= kBendMin && radius <= kBendMax)
            peakBendLean = std::max(peakBendLean, DrawnLean(*bike));
    }
    const double wall = Ms(std::chrono::steady_clock::now() - wallStart) / 1000.0;

    BikerManager::passObserver = nullptr;
    const int completed = CompletedLaps(*player);
    std::printf("frames: %d\n", frame);
    std::printf("simulated seconds: %.2f (%.2f per wall second)\n", simulated,
                wall > 0 ? simulated / wall : 0.0);
    updates.Print("update");
    renders.Print("render");
    if (!renders.ms.empty()) {
        double sum = 0.0;
        for (double v : renders.ms) {
            sum += v;
        }
        std::printf("ms per drawn frame: %.3f (%d player%s)\n", sum / double(renders.ms.size()), players,
                    players == 2 ? "s, split screen" : "");
    }
    managerUs.Print("biker manager", "us per frame");
    if (passes) {
        for (const auto& [pass, us] : ManagerClock::passTotals) {
            std::printf("  %s us per frame: %.1f\n", pass, frame ? us / double(frame) : 0.0);
        }
    }
    std::printf("laps completed: %d of %d\n", completed, GameParameters::Instance()->laps);
    for (int lap = 0; lap < completed; ++lap) {
        std::printf("  lap %d: %.2f s\n", lap + 1, player->GetLapTime(lap));
    }
    std::printf("lap progress: %.3f laps from the grid\n",
                bike->trackPlace.totalTrackPosition - startPosition);
    std::printf("speed km/h: mean %.1f, top %.1f, now %.1f\n", frame ? speedSum / float(frame) : 0.0f,
                topSpeed, bike->GetSpeed());
    std::printf("bike: variant %d\n", bike->variant);
    std::printf("crashes: %d\n", crashes);
    std::printf("stalls: %d\n", stalls);
    std::printf("peak drawn lean in %.0f-%.0f m bends: %.1f deg\n", kBendMin, kBendMax, peakBendLean);
    if (passes) {
        int refreshes = 0, draws = 0;
        for (int i = 0; i < manager->GetRiderCount(); ++i) {
            const Bike* each = manager->GetCharacter(i)->GetBike();
            refreshes += each && each->projectedShadow ? each->projectedShadow->refreshes : 0;
            draws += each && each->projectedShadow ? each->projectedShadow->draws : 0;
        }
        std::printf("shadow refreshes per frame: %.2f, textures drawn per frame: %.2f\n",
                    frame ? double(refreshes) / double(frame) : 0.0,
                    frame ? double(draws) / double(frame) : 0.0);
    }
    bool computersLapped = true;
    for (int i = 0; i < manager->GetRiderCount(); ++i) {
        const Character* each = manager->GetCharacter(i);
        if (each->IsInactive()) {
            continue;
        }
        const int laps = CompletedLaps(*each);
        const float progress =
            each->GetBike() ? each->GetBike()->trackPlace.totalTrackPosition - starts[size_t(i)] : 0.0f;
        std::printf("rider %d (%s): laps %d, %.3f laps from the grid\n", i,
                    each->IsHuman() ? "human" : "computer", laps, progress);
        if (IsComputer(*each) && !each->IsHuman() && laps < 1) {
            computersLapped = false;
        }
    }
    std::printf("final state: %s\n", StateName(StateStack::GetTop()));
    const bool won = dynamic_cast<WinState*>(StateStack::GetTop()) != nullptr;
    if (won) {
        std::printf("medal: %d\n", GameParameters::Instance()->medal);
    } else {
        std::printf("medal: none, the race did not reach the win state (%.3f laps ridden)\n",
                    bike->trackPlace.totalTrackPosition - startPosition);
    }
    app.ExitApplication();
    RwUninstallFileSystem();
    // A run of a given number of frames is cut short on purpose: it succeeds once it
    // has ridden them. A whole race succeeds with a lap of the player and of every
    // computer rider.
    if (frames > 0) {
        return 0;
    }
    return completed > 0 && computersLapped ? 0 : 1;
}
