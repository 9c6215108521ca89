// Bike frames: six bikes ridden by scripted players round the flat test level for 60
// simulated seconds in frames of 1/60 s, in the in-game order (physics step, the
// post-physics pass, the biker manager's frame with every bike phase). Prints the mean
// and 95th percentile microseconds per frame of the bike phases and of the physics
// step, of the six bikes' lights and sounds (the sound shaping: no sound device is
// opened, so the voices are silent handles), of a burning crash's update (variant 2,
// ten pieces), and the milliseconds of drawing a full skid-mark pool on the GL device
// with the picture read back. Run from the run folder (the level is read from
// data/common/flatlevel, the bikes' models from data/pc/bikes/bikes.dat).
#include "bench/FigurePrinter.h"
#include "bench/FlatLevelRig.h"
#include "bench/ScriptedRiding.h"
#include "core/FileSystem.h"
#include "core/GameModes.h"
#include "core/InputController.h"
#include "core/InputMapper.h"
#include "core/MessageNames.h"
#include "core/MessageServer.h"
#include "core/TalvernFileSystem.h"
#include "core/TimeInfo.h"
#include "elements/traffic/TrafficVehicle.h"
#include "game/GameParameters.h"
#include "game/GameSettings.h"
#include "ingame/LevelBikeTrack.h"
#include "kit/gfx/raster.h"
#include "physics/Bike.h"
#include "physics/BikeLights.h"
#include "physics/BikeSfx.h"
#include "physics/CrashingBike.h"
#include "physics/HumanBikeController.h"
#include "physics/PhysicsEngine.h"
#include "physics/SkidMarks.h"
#include "physics/Track.h"
#include "physics/TrackPath.h"
#include "render/Camera.h"
#include "render/Immediate3DCache.h"
#include "render/RwGraphics.h"
#include "render/TextureManager.h"
#include "riders/BikerManager.h"
#include "riders/Character.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

constexpr int kBikes = 6;
constexpr float kFrame = 1.0f / 60.0f;
constexpr float kSeconds = 60.0f;
constexpr float kTargetSpeed = 80.0f; // km/h

// Each player is a road rider holding its speed.
class ScriptedPlayers : public bench::ScriptedMapper {
public:
    float GetValue(int action, int player) override {
        if (player < 0 || player >= kBikes)
            return kNotHandled;
        switch (action) {
        case kActionSteer:
            return steer[player];
        case kActionAccelerate:
            return accelerate[player];
        default:
            return kNotHandled;
        }
    }

    void Drive(int player, const Bike& bike, const TrackPath& path) {
        bench::RoadRider& rider = riders[player];
        rider.straightSpeed = kTargetSpeed;
        rider.Drive(bike, path);
        steer[player] = rider.steer;
        accelerate[player] = rider.accelerate;
    }

    bench::RoadRider riders[kBikes];
    float steer[kBikes] = {};
    float accelerate[kBikes] = {};
};

struct Figures {
    std::vector<double> us;
    void Print(const char* what) const {
        bench::PrintFigures(what, "us per frame", us, {.labelWidth = 12, .valueWidth = 8, .decimals = 1});
    }
};

double Since(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
}

// A full skid-mark pool (64 pairs, every strip 64 vertices, all in view) drawn on the
// GL device into a 640 x 480 hidden window and read back, 50 times.
void SkidMarkFigures() {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
        return;
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_Window* window = SDL_CreateWindow("bench", 0, 0, 640, 480, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    RwGraphics* graphics = RwGraphics::Instance();
    graphics->SetDevice(kit::gfx::kDeviceGL);
    graphics->SetWindow(window, -1);
    graphics->SetScreenSize(640, 480);
    graphics->SetFullScreen(false);
    if (!window || !graphics->Initialise()) {
        std::printf("skid marks: no GL 3.3 context, not measured\n");
        if (window)
            SDL_DestroyWindow(window);
        return;
    }
    graphics->CreateCamera();
    Camera* camera = graphics->GetPrimaryCamera();
    graphics->SetCamera(camera, false);
    Immediate3DCache::Instance()->Init();
    {
        std::vector<std::unique_ptr<SkidMarks>> pairs;
        for (int p = 0; p < SkidMarks::kPoolSize / 2 - 1; ++p)
            pairs.push_back(std::make_unique<SkidMarks>());
        // Each pair fills both its strips and leaves them as finished marks.
        for (int round = 0; round < 2; ++round) {
            for (size_t p = 0; p < pairs.size(); ++p) {
                for (int wheel = 0; wheel < 2; ++wheel) {
                    for (int i = 0; i < SkidMarks::kStripVertices / 2; ++i) {
                        const float x = -8.0f + 0.25f * float(p % 64),
                                    z = 5.0f + 0.5f * float(i) + 10.0f * round;
                        pairs[p]->AddPoint(wheel, Vector3(x + 0.1f * wheel, -1.5f, z), Vector3(0, 0, 1), 0.2f,
                                           1.0f);
                    }
                }
            }
        }
        std::vector<uint8_t> pixels;
        std::vector<double> ms;
        for (int i = 0; i < 50; ++i) {
            const auto start = std::chrono::steady_clock::now();
            camera->BeginUpdate();
            camera->Clear(Color::FromRGBA(0.5f, 0.5f, 0.5f, 1.0f), 3);
            SkidMarks::RenderAll(camera);
            camera->EndUpdate();
            kit::gfx::RasterReadPixels(camera->GetRaster(), pixels);
            ms.push_back(Since(start) / 1000.0);
        }
        bench::PrintFigures(
            bench::Text("skid marks: full pool RenderAll (%d strips drawn)", SkidMarks::GetDrawnCount()),
            "ms", ms, {.decimals = 2, .median = true});
    }
    Immediate3DCache::Instance()->Exit();
    graphics->SetCamera(nullptr, false);
    graphics->DestroyCamera();
    graphics->Exit();
    SDL_DestroyWindow(window);
}

// The six bikes' frames, lights and sounds and a burning crash on the flat level; false
// without the level.
bool RideTheFlatLevel() {
    bench::FlatLevelRig level("bench_bike_frame");
    if (!level.loaded)
        return false;
    const TrackPath& path = level.path;
    TrafficVehicle::InstallBikeLightQueue();
    GameParameters* parameters = GameParameters::Instance();
    parameters->game_mode = kGameModeGangWar;
    parameters->player_count = 2; // every rider reads its own player's actions

    ScriptedPlayers players;
    BikerManager* manager = BikerManager::Instance();
    Bike::LoadCollisionShapes(std::vector<int>(kBikes, 1));
    for (int i = 0; i < kBikes; ++i) {
        Character* rider = new Character;
        rider->id = i;
        rider->humanPlayers = i + 1;
        Bike* bike = new Bike;
        bike->Init(i % 3, i);
        rider->SetBike(bike);
        rider->SetController(new HumanBikeController);
        rider->state = CHAR_STATE_RIDING;
        rider->Activate();
        manager->AddRider(rider);
        manager->AddBike(bike);
        float start = 0.5f;
        MessageServer::Instance()->SendMessageTo(bike, messages::kInitBike.Id(), &start);
        bike->InitTrackPosition();
    }
    manager->trackLength = path.GetLength();

    Figures bikes, physics, effects;
    const int frames = static_cast<int>(kSeconds / kFrame + 0.5f);
    for (int frame = 0; frame < frames; ++frame) {
        for (int i = 0; i < kBikes; ++i)
            players.Drive(i, *manager->GetBikes()[static_cast<size_t>(i)], path);
        TimeInfo::Instance()->Update(kFrame);
        auto start = std::chrono::steady_clock::now();
        PhysicsEngine::Instance()->Update(kFrame);
        physics.us.push_back(Since(start));
        start = std::chrono::steady_clock::now();
        manager->UpdateActiveStates();
        manager->UpdateAfterPhysics();
        manager->Update(kFrame);
        bikes.us.push_back(Since(start));
        // The lights and sounds once more, on their own.
        start = std::chrono::steady_clock::now();
        for (Bike* bike : manager->GetBikes()) {
            bike->lights->Update(kFrame);
            bike->sfx->Update(kFrame);
        }
        effects.us.push_back(Since(start));
        TrafficVehicle::ClearLights();
    }
    std::printf("bench_bike_frame: %d bikes, %d frames of 1/60 s\n", kBikes, frames);
    bikes.Print("bike phases");
    physics.Print("physics step");
    float laps = 0.0f, speed = 0.0f;
    for (Bike* bike : manager->GetBikes()) {
        laps += bike->trackPlace.totalTrackPosition - 0.5f;
        speed += bike->GetSpeed();
    }
    std::printf("mean laps ridden %.2f, mean speed at the end %.0f km/h\n", laps / kBikes, speed / kBikes);
    effects.Print("lights+sound");

    // A burning crash of bike 0 (model 0, variant 2), its update timed between steps.
    Bike* crashed = manager->GetBikes()[0];
    crashed->crashing->Activate(2, crashed->position + Vector3(0.0f, 0.5f, 0.0f), Quaternion(),
                                Vector3(5.0f, 2.0f, 0.0f), Vector3(0.0f, 2.0f, 1.0f));
    Figures crash;
    for (int frame = 0; frame < 300; ++frame) {
        PhysicsEngine::Instance()->Update(kFrame);
        const auto start = std::chrono::steady_clock::now();
        crashed->crashing->Update(kFrame);
        crash.us.push_back(Since(start));
    }
    std::printf("crash pieces: %d\n", crashed->crashing->GetPieceCount());
    crash.Print("crash update");
    crashed->crashing->Deactivate();

    manager->Clear();
    Bike::ReleaseCollisionShapes();
    return true;
}

} // namespace

int main() {
    if (!RideTheFlatLevel())
        return 1;
    SkidMarkFigures();
    return 0;
}
