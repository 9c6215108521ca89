// Bike frames: six bikes ridden by scripted players round the flat test level for 60
// simulated seconds in frames of 1/60 s, in the in-game order (physics step, the
// post-physics pass, the biker manager's frame with every bike phase). Prints the mean
// and 95th percentile microseconds per frame of the bike phases and of the physics
// step. Run from the run folder (the level is read from data/common/flatlevel, the
// bikes' models from data/pc/bikes/bikes.dat).
#include "bench/ScriptedRiding.h"
#include "core/FileSystem.h"
#include "core/GameModes.h"
#include "core/InputController.h"
#include "core/InputMapper.h"
#include "core/MessageNames.h"
#include "core/MessageServer.h"
#include "core/TalvernFileSystem.h"
#include "core/TimeInfo.h"
#include "game/GameParameters.h"
#include "game/GameSettings.h"
#include "game/ingame/LevelBikeTrack.h"
#include "physics/Bike.h"
#include "physics/HavokEngine.h"
#include "physics/HumanBikeController.h"
#include "physics/Track.h"
#include "physics/TrackPath.h"
#include "render/TextureManager.h"
#include "riders/BikerManager.h"
#include "riders/Character.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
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
        std::vector<double> sorted = us;
        std::sort(sorted.begin(), sorted.end());
        double sum = 0.0;
        for (double v : sorted)
            sum += v;
        const size_t p95 = std::min(sorted.size() - 1, static_cast<size_t>(double(sorted.size()) * 0.95));
        std::printf("%-12s us per frame: mean %8.1f, p95 %8.1f\n", what, sum / double(sorted.size()),
                    sorted[p95]);
    }
};

double Since(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
}

} // namespace

int main() {
    FileSystem* files = FileSystem::Instance();
    files->SetPath("<CLP>", "data\\common\\flatlevel");
    files->SetPath("<PP>", "data\\pc");
    files->SetPath("<CP>", "data\\common");
    files->SetPath("<TP>", "pc");
    RwInstallFileSystem();
    files->AddDataFile("<PP>\\bikes\\bikes.dat", false);
    TextureManager::Instance()->Init();
    HavokEngine::Instance()->Init();
    MessageServer::Instance()->Init();
    TrackPath path;
    LevelBikeTrack level(&path);
    Track* track = Track::Instance();
    track->SetTrackPath(&path);
    track->Create("<CLP>\\objects\\level_collision.bsp");
    track->CreateCollision();
    if (!track->GetStaticBody() || !path.Init("<CLP>\\objects\\")) {
        std::fprintf(stderr, "bench_bike_frame: the flat level is missing (run from the run folder)\n");
        return 1;
    }
    BikeTrack::Install(&level);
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
        manager->AddRider(rider);
        manager->AddBike(bike);
        float start = 0.5f;
        MessageServer::Instance()->SendMessageTo(bike, messages::kInitBike.Id(), &start);
        bike->InitTrackPosition();
    }
    manager->trackLength = path.GetLength();

    Figures bikes, physics;
    const int frames = static_cast<int>(kSeconds / kFrame + 0.5f);
    for (int frame = 0; frame < frames; ++frame) {
        for (int i = 0; i < kBikes; ++i)
            players.Drive(i, *manager->GetBikes()[static_cast<size_t>(i)], path);
        TimeInfo::Instance()->Update(kFrame);
        auto start = std::chrono::steady_clock::now();
        HavokEngine::Instance()->Update(kFrame);
        physics.us.push_back(Since(start));
        start = std::chrono::steady_clock::now();
        manager->UpdateActiveStates();
        manager->UpdateAfterPhysics();
        manager->Update(kFrame);
        bikes.us.push_back(Since(start));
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

    manager->Clear();
    Bike::ReleaseCollisionShapes();
    BikeTrack::Install(nullptr);
    track->Destroy();
    track->SetTrackPath(nullptr);
    MessageServer::Instance()->Shutdown();
    HavokEngine::Instance()->Shutdown();
    TextureManager::Instance()->Clear();
    files->RemoveDataFile("<PP>\\bikes\\bikes.dat");
    RwUninstallFileSystem();
    return 0;
}
