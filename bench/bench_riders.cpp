// The riders' per-frame passes on the flat test level, from the run folder. Prints:
// - "jack targets": microseconds per frame of UpdateJackTargets for six riders in a
//   pack, every one woosy and in range of the others (30 line-of-sight rays a frame).
// - "sounds and particles": microseconds per frame of UpdateSoundPositions, the scrape
//   emitter and the crash sparks while the six riders boost and scrape, on the silent
//   audio device (target: below 20 us).
// - "melee": microseconds per frame of the rider passes (stamina, actions, states,
//   commands, animation, weapon) for six riders in a pack side by side, each attacking
//   left and right in turn every 0.5 s, so strikes land and riders turn woosy and fall.
//   The puppets load no model (their torso stands in) and every clip lasts 0.8 s.
// - "weapons": microseconds per frame for ten grenades in flight and two road fires
//   (the world's update of them, with their particles) and two stun-gun arcs (their
//   ends and strips), the physics step apart (target: below 30 us).
// - "crashes": milliseconds per frame (mean and 95th percentile over 3 s) of the physics
//   step and the riders' passes while six riders on built bikes, the player and five
//   computer riders, hit a wall across the oval's straight at once at 100 km/h, fly off
//   as ragdolls and ride again; and the peak count of ragdolls in the world (at most two
//   computer riders' bodies fly, the player's always does). Target: mean below 1.0 ms.
#include "bench/FigurePrinter.h"
#include "bench/NullDevice.h"
#include "core/AudioEvent.h"
#include "core/FileSystem.h"
#include "core/MathUtil.h"
#include "core/MessageNames.h"
#include "core/MessageServer.h"
#include "core/RwAudio.h"
#include "core/TalvernFileSystem.h"
#include "core/TimeInfo.h"
#include "elements/Grenade.h"
#include "elements/ProjectileElement.h"
#include "elements/RoadFireExplosion.h"
#include "elements/ThrowEffects.h"
#include "game/GameParameters.h"
#include "game/GameSettings.h"
#include "ingame/LevelBikeTrack.h"
#include "kit/gfx/engine.h"
#include "physics/Bike.h"
#include "physics/BikeController.h"
#include "physics/PhysicsEngine.h"
#include "physics/PhysicsUtil.h"
#include "physics/Ragdoll.h"
#include "physics/RigidBody.h"
#include "physics/Track.h"
#include "physics/TrackPath.h"
#include "render/FastParticleSystem.h"
#include "render/RwGraphics.h"
#include "render/TextureManager.h"
#include "render/World.h"
#include "riders/BikerManager.h"
#include "riders/Character.h"
#include "riders/CharacterPuppet.h"
#include "riders/LightningArc.h"
#include "riders/WeaponSettings.h"
#include "riders/ai/AiObstacleManager.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <initializer_list>
#include <memory>
#include <vector>

namespace {

constexpr int kRiders = 6;
constexpr int kFrames = 2000;
constexpr float kFrame = 1.0f / 60.0f;

double Since(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
}

constexpr bench::FigureStyle kRiderStyle{.labelWidth = 40, .valueWidth = 8, .decimals = 1};

void Print(const char* what, const std::vector<double>& samples) {
    bench::PrintFigures(what, "us", samples, kRiderStyle);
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
// The silent audio device with the named events as plain events (the bench reads no
// sound banks).
RwAudio* StartSilentAudio(std::initializer_list<const char*> names) {
    kit::audio::DeviceConfig config;
    config.kind = kit::audio::DeviceKind::kSilent;
    RwAudio* audio = RwAudio::Instance();
    audio->SetDeviceConfig(config, false);
    audio->Startup();
    auto* events = new AudioEventList();
    for (const char* name : names)
        events->AddEvent(name, nullptr);
    audio->AddEventList(events);
    return audio;
}

void RunSoundsAndParticles() {
    RwAudio* audio = StartSilentAudio({"nitro boost start", "nitro boost loop", "scraping bike loop",
                                       "player woosy loop", "fight woosy loop"});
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

// A controller that only queues the bench's commands.
class QueueController : public BikeController {
public:
    void Prepare(float) override {}
    void UpdateEarly(float) override {}
    bool Attach() override { return true; }
    bool Detach() override { return true; }
};

constexpr float kAttackEvery = 0.5f;
constexpr float kPackSpeed = 40.0f; // km/h
constexpr float kClipSeconds = 0.8f;
float ClipSeconds(int) { return kClipSeconds; }

// Six riding riders in two rows of three, 1.2 m apart across, each with a puppet and a
// chassis, attacking every 0.5 s.
void MeleeFigure(std::vector<std::unique_ptr<RigidBody>>& bodies) {
    BikerManager* manager = BikerManager::Instance();
    manager->Clear();
    CharacterPuppet::SetDurationSource(&ClipSeconds);
    WeaponSettings::Instance()->UpdateDerivedValues(); // as a level load does
    for (int id = 0; id < kRiders; ++id) {
        auto* rider = new Character;
        rider->id = id;
        rider->humanPlayers = 1;
        rider->CreatePuppet(id % Character::kRiderTypes);
        auto* bike = new Bike;
        bike->position = Vector3(50.0f + 2.5f * float(id / 2), 0.0f, 1.2f * float(id % 2));
        bike->speed = kPackSpeed; // riding: a standing rider cannot attack
        rider->position = bike->position;
        bodies.emplace_back(PhysicsUtil::CreateBoxBody(bike->position, Vector3(0.4f, 0.6f, 2.0f), 250.0f));
        bike->chassis = bodies.back().get();
        rider->SetBike(bike);
        rider->SetController(new QueueController);
        rider->GetController()->SetComputerControlled(id == 0 ? 0 : 1); // rider 0 is the player
        rider->Activate();
        rider->SetState(CHAR_STATE_RIDING);
        manager->AddRider(rider);
        manager->AddBike(bike);
    }
    std::vector<double> samples;
    samples.reserve(kFrames);
    float untilAttack = 0.0f;
    int side = 0;
    for (int frame = 0; frame < kFrames; ++frame) {
        TimeInfo::Instance()->Update(kFrame);
        untilAttack -= kFrame;
        if (untilAttack <= 0.0f) {
            untilAttack += kAttackEvery;
            side ^= 1;
            for (int id = 0; id < kRiders; ++id) {
                CharacterCommand attack;
                attack.command = side ? kCommandAttackLeft : kCommandAttackRight;
                manager->GetCharacter(id)->GetController()->PushCommand(attack);
            }
        }
        const auto start = std::chrono::steady_clock::now();
        for (int id = 0; id < kRiders; ++id) {
            Character& rider = *manager->GetCharacter(id);
            rider.UpdateStamina(kFrame);
            rider.UpdateActions(kFrame);
            rider.UpdateStates(kFrame);
            rider.ProcessCommands(kFrame);
            rider.UpdateAnimation(kFrame);
            rider.UpdateWeaponTransform(kFrame);
        }
        samples.push_back(Since(start));
    }
    int woosy = 0, fallen = 0;
    for (int id = 0; id < kRiders; ++id) {
        woosy += manager->GetCharacter(id)->IsWoosy() ? 1 : 0;
        fallen += manager->GetCharacter(id)->GetState() == CHAR_STATE_FALLEN ? 1 : 0;
    }
    char label[64];
    std::snprintf(label, sizeof label, "melee, %d riders (%d woosy, %d fallen)", kRiders, woosy, fallen);
    Print(label, samples);
    for (Bike* bike : manager->GetBikes())
        bike->chassis = nullptr;
    CharacterPuppet::SetDurationSource(nullptr);
}

// [SECTION] weapons

constexpr int kFlyingGrenades = 10;
constexpr int kBurningFires = 2;
constexpr int kArcs = 2;
constexpr float kWeaponParticleRate = 40.0f;

// A grenade held in the air, 20 m apart from the next, flying until its life ends.
void ThrowHeldGrenade(World& world, int slot) {
    const Vector3 at(-100.0f + 20.0f * float(slot), 30.0f, -100.0f);
    auto* grenade = new Grenade(nullptr, at, Quaternion(), Vector3(0.0f, 0.0f, 7.0f));
    if (RigidBody* body = grenade->GetBody()) {
        body->SetKeyframed(true);
        body->SetLinearVelocity(Vector3(1.0f, 0.0f, 0.0f));
    }
    world.AddRenderObject(grenade, false);
}

// Ten grenades in flight and two fires on the road, each with particle pools of their
// sources, and two stun-gun arcs (their ends and their three strips); a grenade or fire
// whose time is up is replaced between frames.
void WeaponsFigure(TrackPath& path) {
    RwInstallFileSystem(); // the sounds figure's audio shutdown took it out
    FileSystem* files = FileSystem::Instance();
    files->SetPath("<PP>", "data\\pc");
    files->SetPath("<CP>", "data\\common");
    files->SetPath("<TP>", "pc");
    files->AddDataFile("<PP>\\items\\items.dat", false);
    if (path.GetLength() <= 0.0f)
        path.Init("<CLP>\\objects\\");
    World world;
    RwGraphics::Instance()->SetWorld(&world);
    RwAudio* audio = StartSilentAudio({Grenade::kFlightSound, "male throw"});
    AiObstacleManager::Instance()->Init();
    ProjectileElement::Init();
    FastParticleSystem pools[throw_effects::kSources][throw_effects::kSourceSystems];
    for (int source = 0; source < throw_effects::kSources; ++source) {
        for (int n = 0; n < throw_effects::kSourceSystems; ++n) {
            FastParticleSystem& pool = pools[source][n];
            pool.numParticles = 256;
            pool.autoGenerateParticles = false;
            pool.rate = kWeaponParticleRate;
            pool.BuildPool();
            throw_effects::SetParticles(static_cast<throw_effects::Source>(source), n, &pool);
        }
    }
    LightningArc arcs[kArcs];
    const float arcHalfWidth = 0.5f * GameSettings::Instance()->crateSize.x; // as the arc draws
    Vector3 strip[LightningArc::kMaxVertices];
    long long stripVertices = 0;
    std::vector<double> samples;
    samples.reserve(kFrames);
    for (int frame = 0; frame < kFrames; ++frame) {
        TimeInfo::Instance()->Update(kFrame);
        for (int slot = ProjectileElement::GetLiveCount(); slot < kFlyingGrenades; ++slot)
            ThrowHeldGrenade(world, slot);
        while (static_cast<int>(RoadFireExplosion::GetFires().size()) < kBurningFires) {
            const float along = 0.2f + 0.1f * float(RoadFireExplosion::GetFires().size());
            world.AddRenderObject(new RoadFireExplosion(path.GetWorldPoint(0.5f, along), Quaternion(), 0),
                                  false);
        }
        const auto start = std::chrono::steady_clock::now();
        world.Update(kFrame);
        for (int n = 0; n < kArcs; ++n) {
            arcs[n].start = Vector3(50.0f, 1.2f, 4.0f * float(n));
            arcs[n].end = arcs[n].start + Vector3(0.3f, 0.4f, 1.5f);
            arcs[n].SetEnds(kFrame, true);
            for (int pass = 1; pass <= LightningArc::kPasses; ++pass)
                stripVertices += LightningArc::BuildStrip(pass, arcs[n].start, arcs[n].end, arcHalfWidth,
                                                          &RandomSigned, strip);
        }
        samples.push_back(Since(start));
        for (auto& row : pools)
            for (FastParticleSystem& pool : row)
                pool.Update(kFrame);
    }
    char label[64];
    std::snprintf(label, sizeof label, "weapons, %d grenades, %d fires, %d arcs", kFlyingGrenades,
                  kBurningFires, kArcs);
    Print(label, samples);
    std::printf("  (%lld strip vertices a frame)\n", stripVertices / kFrames);
    MessageServer::Instance()->SendMessage(0, messages::kDeleteAllAirborneProjectiles.Id(), nullptr);
    RoadFireExplosion::DestroyAll();
    ProjectileElement::Shutdown();
    throw_effects::ClearParticles();
    AiObstacleManager::Instance()->Exit();
    RwGraphics::Instance()->SetWorld(nullptr);
    audio->Shutdown();
    files->RemoveDataFile("<PP>\\items\\items.dat");
}

// [SECTION] Crashes

constexpr float kCrashSeconds = 3.0f;
constexpr float kCrashSpeed = 100.0f / 3.6f; // m/s
// The start of the oval's first straight and a wall across the road 10 m on.
const Vector3 kCrashStart(-20.0f, 0.6f, 61.3f);
const Vector3 kCrashWall(-8.0f, 1.0f, 61.3f);
const Vector3 kCrashWallHalfSize(2.0f, 2.0f, 10.0f);
constexpr float kCrashRowSpacing = 2.0f; // metres across the road

// The bikes' models and collision shapes, the riders' models and ragdoll files.
const char* const kModelArchives[] = {"<PP>\\bikes\\bikes.dat", "<PP>\\characters\\characters.dat"};

// The models on the null graphics device: the bikes, the puppets and their ragdolls.
bool StartRiderModels() {
    bench::SetModelPaths();
    if (!bench::StartNullGraphics())
        return false;
    TextureManager::Instance()->Init();
    for (const char* archive : kModelArchives)
        FileSystem::Instance()->AddDataFile(archive, false);
    return true;
}

void StopRiderModels() {
    FileSystem* files = FileSystem::Instance();
    for (const char* archive : kModelArchives)
        files->RemoveDataFile(archive);
    TextureManager::Instance()->Clear();
    bench::StopNullGraphics();
    for (const char* alias : {"<PP>", "<CP>", "<TP>"})
        files->RemovePath(alias);
}

// Rider `id` on a built bike in a row across the straight, heading for the wall.
Character* AddCrashRider(int id) {
    Bike::LoadCollisionShapes(std::vector<int>(static_cast<size_t>(id + 1), 1));
    auto* bike = new Bike;
    bike->Init(1, id);
    auto* rider = new Character;
    rider->id = id;
    rider->humanPlayers = id == 0 ? 1 : 0;
    rider->CreatePuppet(id % Character::kRiderTypes);
    rider->SetBike(bike);
    rider->SetController(new QueueController);
    rider->Activate();
    rider->state = CHAR_STATE_RIDING;
    BikerManager* manager = BikerManager::Instance();
    manager->AddRider(rider);
    manager->AddBike(bike);
    if (Character::GetRagdollPoolSize() == 0)
        Character::CreateRagdollPool(rider, kRiders);
    rider->AssignRagdoll(id);
    const float across = kCrashRowSpacing * (float(id) - 0.5f * float(kRiders - 1));
    const Vector3 at = kCrashStart + Vector3(0.0f, 0.0f, across);
    bike->chassis->SetPosition(at);
    bike->chassis->SetRotation(Quaternion());
    bike->chassis->SetLinearVelocity(Vector3(kCrashSpeed, 0.0f, 0.0f));
    bike->chassis->SetAngularVelocity(Vector3());
    bike->position = at;
    bike->ReadVehicle();
    bike->InitTrackPosition();
    bike->StoreSafeTrackPosition();
    return rider;
}

void CrashesFigure(Track& track) {
    BikerManager* manager = BikerManager::Instance();
    manager->Clear();
    // The sound figure's audio shutdown closed the kits' file system, as the game's does.
    RwInstallFileSystem();
    TrackPath path;
    if (!path.Init("<CLP>\\objects\\")) {
        std::fprintf(stderr, "bench_riders: the flat level's track path is missing\n");
        return;
    }
    if (!StartRiderModels()) {
        std::fprintf(stderr, "bench_riders: no graphics engine for the bikes' and riders' models\n");
        return;
    }
    TrackPath* levelPath = track.GetTrackPath();
    track.SetTrackPath(&path);
    LevelBikeTrack bikeTrack(&path);
    BikeTrack::Install(&bikeTrack);
    manager->Reset();
    manager->trackLength = path.GetLength();
    std::unique_ptr<RigidBody> wall(PhysicsUtil::CreateBoxBody(kCrashWall, kCrashWallHalfSize, 0.0f));
    wall->SetProperty(kPropertyRamp, 1);
    PhysicsEngine::Instance()->AddRigidBody(wall.get());
    for (int id = 0; id < kRiders; ++id)
        AddCrashRider(id);

    const int frames = static_cast<int>(kCrashSeconds / kFrame + 0.5f);
    std::vector<double> samples;
    samples.reserve(static_cast<size_t>(frames));
    int peakBodies = 0;
    for (int frame = 0; frame < frames; ++frame) {
        const auto start = std::chrono::steady_clock::now();
        TimeInfo::Instance()->Update(kFrame);
        PhysicsEngine::Instance()->Update(kFrame);
        manager->UpdateActiveStates();
        manager->UpdateAfterPhysics();
        manager->Update(kFrame);
        samples.push_back(Since(start) / 1000.0);
        peakBodies = std::max(peakBodies, Ragdoll::GetCountInWorld());
    }
    int crashes = 0, riding = 0;
    for (int id = 0; id < kRiders; ++id) {
        const Character* rider = manager->GetCharacter(id);
        crashes += rider->bikeCrashes;
        riding += rider->GetState() == CHAR_STATE_RIDING ? 1 : 0;
    }
    bench::PrintFigures(
        "crashes, 6 riders into a wall", "ms", samples, {.labelWidth = 40, .valueWidth = 8, .decimals = 3},
        bench::Text(", peak %d ragdolls (%d crashes, %d riding again)", peakBodies, crashes, riding));

    manager->Clear();
    Character::DestroyRagdollPool();
    PhysicsEngine::Instance()->RemoveRigidBody(wall.get());
    Bike::ReleaseCollisionShapes();
    BikeTrack::Install(nullptr);
    track.SetTrackPath(levelPath);
    StopRiderModels();
}

} // namespace

int main() {
    FileSystem* files = FileSystem::Instance();
    files->SetPath("<CLP>", "data\\common\\flatlevel");
    RwInstallFileSystem();
    PhysicsEngine::Instance()->Init();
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
    std::vector<std::unique_ptr<RigidBody>> bodies;
    MeleeFigure(bodies);
    WeaponsFigure(path);

    manager->Clear();
    bodies.clear();
    CrashesFigure(*track);
    track->DestroyCollision();
    track->Destroy();
    track->SetTrackPath(nullptr);
    MessageServer::Instance()->Shutdown();
    PhysicsEngine::Instance()->Shutdown();
    RwUninstallFileSystem();
    return 0;
}
