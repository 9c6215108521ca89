// The riders' per-frame passes on the flat test level, from the run folder. Prints:
// - "jack targets": microseconds per frame of UpdateJackTargets for six riders in a
//   pack, every one woosy and in range of the others (30 line-of-sight rays a frame).
// - "sounds and particles": microseconds per frame of UpdateSoundPositions, the scrape
//   emitter and the crash sparks while the six riders boost and scrape, on the silent
//   audio device (target: below 20 us).
#include "core/AudioEvent.h"
#include "core/FileSystem.h"
#include "core/MessageServer.h"
#include "core/RwAudio.h"
#include "core/TalvernFileSystem.h"
#include "core/TimeInfo.h"
#include "game/GameParameters.h"
#include "physics/Bike.h"
#include "physics/HavokEngine.h"
#include "physics/Track.h"
#include "physics/TrackPath.h"
#include "render/FastParticleSystem.h"
#include "riders/BikerManager.h"
#include "riders/Character.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

namespace {

constexpr int kRiders = 6;
constexpr int kFrames = 2000;
constexpr float kFrame = 1.0f / 60.0f;

double Since(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
}

void Print(const char* what, std::vector<double> samples) {
    std::sort(samples.begin(), samples.end());
    double sum = 0.0;
    for (double sample : samples)
        sum += sample;
    const size_t p95 = std::min(samples.size() - 1, samples.size() * 95 / 100);
    std::printf("%-40s mean %8.1f us, p95 %8.1f us\n", what, sum / double(samples.size()), samples[p95]);
}

// Six woosy riders two by three, 2 m apart, on the open square beside the oval.
void AddPack() {
    BikerManager* manager = BikerManager::Instance();
    manager->humanPlayers = 1;
    for (int id = 0; id < kRiders; ++id) {
        auto* rider = new Character;
        rider->id = id;
        rider->humanPlayers = 1;
        auto* bike = new Bike;
        bike->position = Vector3(50.0f + 2.0f * float(id / 2), 0.0f, 2.0f * float(id % 2));
        rider->position = bike->position;
        rider->SetBike(bike);
        rider->Activate();
        rider->SetState(CHAR_STATE_WOOSY);
        manager->AddRider(rider);
        manager->AddBike(bike);
    }
}

// Six players' riders boosting and scraping: the voices follow them and the scrape and
// crash sparks go into two pools of the shipped sizes.
void RunSoundsAndParticles() {
    kit::audio::DeviceConfig config;
    config.kind = kit::audio::DeviceKind::kSilent;
    RwAudio* audio = RwAudio::Instance();
    audio->SetDeviceConfig(config, false);
    audio->Startup();
    // The loops as plain events (the bench reads no sound banks).
    auto* events = new AudioEventList();
    for (const char* name : {"nitro boost start", "nitro boost loop", "scraping bike loop",
                             "player woosy loop", "fight woosy loop"})
        events->AddEvent(name, nullptr);
    audio->AddEventList(events);
    FastParticleSystem scrape, sparks;
    for (FastParticleSystem* system : {&scrape, &sparks}) {
        system->numParticles = 128;
        system->autoGenerateParticles = false;
        system->BuildPool();
    }
    scrape.rate = 30.0f;
    sparks.rate = 60.0f;
    Character::SetHitParticles(Character::kScrapeParticles, &scrape);
    Character::SetHitParticles(Character::kCrashSparks1, &sparks);
    BikerManager* manager = BikerManager::Instance();
    for (int id = 0; id < kRiders; ++id) {
        Character* rider = manager->GetCharacter(id);
        rider->humanPlayers = kRiders;
        rider->StartNitro();
    }
    std::vector<double> samples;
    samples.reserve(kFrames);
    for (int frame = 0; frame < kFrames; ++frame) {
        scrape.Update(kFrame);
        sparks.Update(kFrame);
        const auto start = std::chrono::steady_clock::now();
        for (int id = 0; id < kRiders; ++id) {
            Character* rider = manager->GetCharacter(id);
            rider->UpdateSoundPositions();
            rider->StartScrapeSound(kFrame);
            rider->EmitCrashSparks(kFrame, rider->position, Vector3(10.0f, 0.0f, 0.0f));
        }
        samples.push_back(Since(start));
    }
    Print("sounds and particles, 6 riders", samples);
    for (int id = 0; id < kRiders; ++id)
        manager->GetCharacter(id)->StopAllVoices();
    Character::ClearHitParticles();
    audio->Shutdown();
}

} // namespace

int main() {
    FileSystem* files = FileSystem::Instance();
    files->SetPath("<CLP>", "data\\common\\flatlevel");
    RwInstallFileSystem();
    HavokEngine::Instance()->Init();
    MessageServer::Instance()->Init();
    TrackPath path;
    Track* track = Track::Instance();
    track->SetTrackPath(&path);
    track->Create("<CLP>\\objects\\level_collision.bsp");
    track->CreateCollision();
    if (!track->GetStaticBody()) {
        std::fprintf(stderr, "bench_riders: the flat level is missing (run from the run folder)\n");
        return 1;
    }
    GameParameters::Instance()->player_count = 1;
    AddPack();

    BikerManager* manager = BikerManager::Instance();
    std::vector<double> samples;
    samples.reserve(kFrames);
    for (int frame = 0; frame < kFrames; ++frame) {
        TimeInfo::Instance()->Update(kFrame);
        const auto start = std::chrono::steady_clock::now();
        for (int id = 0; id < kRiders; ++id)
            manager->GetCharacter(id)->UpdateJackTargets();
        samples.push_back(Since(start));
    }
    int allowed = 0;
    for (int id = 0; id < kRiders; ++id)
        for (int other = 0; other < kRiders; ++other)
            allowed += manager->GetCharacter(id)->allowedJackTargets[other] ? 1 : 0;
    char label[64];
    std::snprintf(label, sizeof label, "jack targets, %d riders (%d allowed)", kRiders, allowed);
    Print(label, samples);
    RunSoundsAndParticles();

    manager->Clear();
    track->DestroyCollision();
    track->Destroy();
    track->SetTrackPath(nullptr);
    MessageServer::Instance()->Shutdown();
    HavokEngine::Instance()->Shutdown();
    RwUninstallFileSystem();
    return 0;
}
