// The placed models of a level: the world's update pass over 200 ClumpElements and 20
// AnimatedClumpElements (each turning a bone under a looping 4 s clip), half of them
// beyond their display distance, on the kit's null device (us per frame; target: under
// 0.1 ms); and the milliseconds of drawing level 1's models from where the game's
// camera stands at the grid, 800 x 600 on the GL device with the picture read back.
// UpdateItems: 24 resting and 8 moving loose items and one jump ramp, the physics step and
// their update (the counter update_us: their update alone), and the step alone (argument
// 0); their share of the step is the first run's step_us less the second's (target: under
// 0.1 ms a frame together).
// UpdateCrates: ten weapon crates' frame with six bikes within 20 m of each, none in a box,
// so every bike's swept footprint is tested against every crate (us per frame; target:
// under 20 us).
// UpdateSoundsFlaresTutorials: the frame of level 1's sound sources (on the silent sound
// device, so each has its voice), its sun's flares and its tutorials while the player
// rides lap 1 short of them (us per frame; target: under 10 us together). Argument 1 adds
// the sound's own frame around them (RwAudio's Update and PostUpdate), which ends and
// replays the voices; argument 0 times the elements alone.
// LevelOneForests: level 1's roadside pines and far woods with the camera at the grid
// (argument 0) and beside the hairpin (1): the CPU side of a frame (the window searches,
// the copies placed, the quads built, nothing drawn; us per frame; target: under
// 0.15 ms), the milliseconds of drawing both forests at 800 x 600 with the picture read
// back (the pines and the woods apart), and of drawing the level's world (its sectors
// and placed models) from the same place in the same run (target: the forests' draw
// under 25 % of the world's). The scenes are drawn in interleaved rounds, each less the
// round's empty frame, and each figure is the median over the rounds, so that the
// machine's load weighs on all alike. The counters say how many pines the window holds,
// how many of them stand in the view and how many drew in merged runs.
// Run from the release run folder (level 1 is read from data/); without a GL 3.3
// context the drawing is skipped.
#include "app/RegisterAllClasses.h"
#include "bench/LevelOneRig.h"
#include "bench/NullDevice.h"
#include "core/FileSystem.h"
#include "core/MainProgram.h"
#include "core/MessageServer.h"
#include "core/RwAudio.h"
#include "core/SettingsManager.h"
#include "core/TalvernFileSystem.h"
#include "elements/AnimatedClumpElement.h"
#include "elements/AnimationControls.h"
#include "elements/BillboardForest.h"
#include "elements/ClumpForest.h"
#include "elements/ClumpElement.h"
#include "elements/RampElement.h"
#include "elements/RigidBodyElement.h"
#include "elements/Lensflares.h"
#include "elements/SfxElement.h"
#include "elements/TutorialMessage.h"
#include "elements/WeaponCrate.h"
#include "game/GameParameters.h"
#include "game/GameSettings.h"
#include "ingame/GameBrisan.h"
#include "kit/audio/audio.h"
#include "kit/gfx/animation.h"
#include "kit/gfx/camera.h"
#include "kit/gfx/clump.h"
#include "kit/gfx/hierarchy.h"
#include "kit/gfx/image.h"
#include "kit/gfx/raster.h"
#include "physics/Bike.h"
#include "physics/PhysicsEngine.h"
#include "physics/PhysicsUtil.h"
#include "physics/RigidBody.h"
#include "render/Camera.h"
#include "render/ImageReadTGA.h"
#include "render/RwGraphics.h"
#include "render/WorldPVS.h"
#include "render/ChaseSubjects.h"
#include "render/TrackView.h"
#include "render/Clump.h"
#include "render/World.h"
#include "riders/BikerManager.h"

#include <SDL.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace gfx = kit::gfx;

constexpr int kClumpElements = 200;
constexpr int kAnimatedElements = 20;
constexpr float kFrame = 1.0f / 60.0f;
constexpr float kNearRing = 50.0f;  // metres from the camera: in range
constexpr float kFarRing = 1000.0f; // beyond the display distance
constexpr float kClipSeconds = 4.0f;
constexpr int kDrawWidth = 800, kDrawHeight = 600;

void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// A root frame and a bone frame (a one-node hierarchy) holding a unit quad, and a clip
// that turns the bone once about z; their files in `folder`.
void WriteTurningModel(const std::string& model, const std::string& clip) {
    gfx::Clump* clump = gfx::ClumpCreate();
    clump->frame = gfx::FrameCreate();
    gfx::Frame* bone = gfx::FrameCreate();
    gfx::FrameAddChild(clump->frame, bone);
    gfx::FrameSetBoneId(bone, 0);
    const int ids[1] = {0}, flags[1] = {gfx::kNodePop};
    gfx::FrameSetHierarchy(bone, gfx::HierarchyCreate(1, ids, flags, 0));
    gfx::Geometry* g = gfx::GeometryCreate(4, 2, gfx::kGeometryPositions);
    g->positions = {{-0.5f, -0.5f, 0}, {0.5f, -0.5f, 0}, {0.5f, 0.5f, 0}, {-0.5f, 0.5f, 0}};
    g->triangles[0] = {{0, 1, 2}, 0};
    g->triangles[1] = {{0, 2, 3}, 0};
    gfx::Material* material = gfx::MaterialCreate();
    gfx::GeometryAddMaterial(g, material);
    gfx::MaterialDestroy(material);
    gfx::GeometryCalculateBoundingSphere(g);
    gfx::Atomic* atomic = gfx::AtomicCreate();
    gfx::AtomicSetGeometry(atomic, g);
    gfx::GeometryDestroy(g);
    atomic->frame = bone;
    gfx::ClumpAddAtomic(clump, atomic);
    std::vector<uint8_t> bytes;
    gfx::ClumpWrite(clump, bytes);
    gfx::ClumpDestroy(clump);
    WriteBytes(model, bytes);

    std::vector<gfx::KeyFrame> keys;
    for (int quarter = 0; quarter <= 4; ++quarter)
        keys.push_back({-1,
                        kClipSeconds * float(quarter) / 4,
                        gfx::QuatFromAxisAngle({0, 0, 1}, 90.0f * float(quarter)),
                        {}});
    gfx::Animation* animation = gfx::AnimationCreateFromNodeKeys(0, {keys});
    bytes.clear();
    gfx::AnimationWrite(animation, bytes);
    gfx::AnimationDestroy(animation);
    WriteBytes(clip, bytes);
}

// Element i of n on the near ring when i is even, on the far one when odd.
Vector3 PlaceOnRings(int i, int n) {
    const float angle = 6.2831853f * float(i) / float(n);
    const float radius = i % 2 == 0 ? kNearRing : kFarRing;
    return Vector3(radius * std::cos(angle), 0, radius * std::sin(angle));
}

void UpdateElements(benchmark::State& state) {
    if (!bench::StartNullGraphics()) {
        state.SkipWithError("the null device did not start");
        return;
    }
    RwGraphics::Instance()->CreateCamera(); // at the origin
    const std::string folder = (std::filesystem::temp_directory_path() / "vostek_bench_elements").string();
    std::filesystem::create_directories(folder);
    const std::string model = folder + "/turning.dff", clip = folder + "/turning.anm";
    WriteTurningModel(model, clip);

    World world;
    std::vector<std::unique_ptr<GameElement>> elements;
    for (int i = 0; i < kClumpElements; ++i) {
        auto element = std::make_unique<ClumpElement>();
        element->SetPosition(PlaceOnRings(i, kClumpElements));
        world.AddRenderObject(element.get(), false);
        elements.push_back(std::move(element));
    }
    for (int i = 0; i < kAnimatedElements; ++i) {
        auto element = std::make_unique<AnimatedClumpElement>();
        AnimatedClump& turning = element->GetAnimatedModel();
        turning.LoadClump(model.c_str(), "", 0);
        turning.LoadAnimation(clip.c_str());
        element->animationMode = kAnimationLoop;
        element->ResetStatus();
        element->SetPosition(PlaceOnRings(i, kAnimatedElements));
        world.AddRenderObject(element.get(), false);
        elements.push_back(std::move(element));
    }
    for (auto _ : state)
        world.Update(kFrame);
    state.SetLabel(std::to_string(kClumpElements) + " models and " + std::to_string(kAnimatedElements) +
                   " animated, half beyond their display distance");
    for (const auto& element : elements)
        world.RemoveRenderObject(element.get());
    elements.clear();
    RwGraphics::Instance()->DestroyCamera();
    bench::StopNullGraphics();
    std::filesystem::remove_all(folder);
}

constexpr int kCrates = 10;
constexpr int kNearBikes = 6;
constexpr float kCrateSpacing = 2.0f; // metres along x
constexpr float kBikeSpacing = 3.0f;
constexpr float kBikeBeside = 6.0f; // metres along z: beside every box

void UpdateCrates(benchmark::State& state) {
    std::vector<std::unique_ptr<WeaponCrate>> crates;
    for (int i = 0; i < kCrates; ++i) {
        auto crate = std::make_unique<WeaponCrate>();
        crate->SetPosition(Vector3(float(i) * kCrateSpacing, 0.0f, 0.0f));
        crates.push_back(std::move(crate));
    }
    BikerManager* manager = BikerManager::Instance();
    for (int j = 0; j < kNearBikes; ++j) {
        auto* bike = new Bike; // the manager's until Clear
        bike->position = Vector3(float(j) * kBikeSpacing, 0.0f, kBikeBeside);
        manager->AddBike(bike);
    }
    for (auto _ : state) {
        for (auto& crate : crates)
            crate->Update(kFrame);
    }
    state.SetLabel(std::to_string(kCrates) + " crates, " + std::to_string(kNearBikes) + " bikes within 20 m");
    manager->Clear();
}

// The loose items of items.dat in a physics world of their own: 24 resting (asleep) and 8
// moving ones, the five kinds in turn, 3 m apart. Arg 1: each frame is the physics step
// and the items' update; arg 0: the step of the same world without them, so the items'
// share of the step is the difference.
constexpr int kRestingItems = 24;
constexpr int kMovingItems = 8;
constexpr float kItemSpacing = 3.0f;
const Vector3 kGroundSize(100.0f, 1.0f, 100.0f);
// The jump ramp beyond the items' rows, on the same slab.
constexpr const char* kJumpRamp = "<PP>\\items\\objects\\ramps\\ramp_jump.dff";
const Vector3 kRampPlace(10.0f, 0.0f, 20.0f);

double Microseconds(std::chrono::steady_clock::duration d) {
    return std::chrono::duration<double, std::micro>(d).count();
}

void UpdateItems(benchmark::State& state) {
    const bool withItems = state.range(0) != 0;
    if (!bench::StartNullGraphics()) {
        state.SkipWithError("the null graphics device did not start");
        return;
    }
    bench::SetModelPaths();
    MessageServer::Instance()->Init(); // the items listen for the level's messages
    FileSystem* files = FileSystem::Instance();
    RwInstallFileSystem();
    files->AddDataFile("<PP>\\items\\items.dat", true);
    PhysicsEngine* physics = PhysicsEngine::Instance();
    physics->Init();
    // The street they stand on: a fixed slab under them in both runs.
    std::unique_ptr<RigidBody> ground(PhysicsUtil::CreateBoxBody(Vector3(10.0f, -0.5f, 5.0f), kGroundSize, 0.0f));
    physics->AddRigidBody(ground.get());
    RigidBodyElement::Init();
    // The ramp's arrows are found by their texture's name: the textures are read.
    gfx::ImageRegisterImageFormat("tga", ImageReadTGA, ImageWriteTGA);
    const int kinds = static_cast<int>(RigidBodyElement::GetItems().size());
    std::vector<std::unique_ptr<RigidBodyElement>> items;
    for (int i = 0; withItems && kinds > 0 && i < kRestingItems + kMovingItems; ++i) {
        auto item = std::make_unique<RigidBodyElement>();
        item->SetType(i % kinds);
        item->SetPosition(Vector3(float(i % 8) * kItemSpacing, 0.5f, float(i / 8) * kItemSpacing));
        item->ResetStatus();
        if (i >= kRestingItems && item->GetBody()) {
            item->GetBody()->Activate();
            item->GetBody()->SetLinearVelocity(Vector3(2.0f, 3.0f, 0.0f));
        }
        items.push_back(std::move(item));
    }
    std::unique_ptr<RampElement> ramp;
    if (withItems) {
        ramp = std::make_unique<RampElement>();
        ramp->position = kRampPlace;
        ramp->Load(kJumpRamp);
    }
    double stepUs = 0.0, updateUs = 0.0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        physics->Update(kFrame);
        const auto stepped = std::chrono::steady_clock::now();
        for (auto& item : items)
            item->Update(kFrame);
        if (ramp)
            ramp->Update(kFrame);
        updateUs += Microseconds(std::chrono::steady_clock::now() - stepped);
        stepUs += Microseconds(stepped - start);
    }
    state.counters["step_us"] = benchmark::Counter(stepUs, benchmark::Counter::kAvgIterations);
    state.counters["update_us"] = benchmark::Counter(updateUs, benchmark::Counter::kAvgIterations);
    state.SetLabel(withItems ? std::to_string(kRestingItems) + " resting and " + std::to_string(kMovingItems) +
                                   " moving items and a ramp: the step and their update"
                             : std::string("the step without them"));
    ramp.reset();
    items.clear();
    physics->RemoveRigidBody(ground.get());
    ground.reset();
    RigidBodyElement::Shutdown();
    physics->Shutdown();
    files->RemoveDataFile("<PP>\\items\\items.dat");
    RwUninstallFileSystem();
    MessageServer::Instance()->Shutdown();
    bench::StopNullGraphics();
}

// Only the models: the level's ClumpElements and AnimatedClumpElements.
std::vector<GameElement*> ModelsOf(const GameBrisan& game) {
    std::vector<GameElement*> models;
    for (GameElement* element : game.GetElements()) {
        if (dynamic_cast<ModelElement*>(element))
            models.push_back(element);
    }
    return models;
}

void DrawLevelOneModels(benchmark::State& state) {
    bench::LevelOne level;
    if (!level.Load()) {
        state.SkipWithError("level 1 did not load on a GL 3.3 context");
        return;
    }
    const std::vector<GameElement*> models = ModelsOf(*level.game);
    Camera* camera = RwGraphics::Instance()->GetPrimaryCamera();
    std::vector<uint8_t> pixels;
    for (auto _ : state) {
        camera->BeginUpdate();
        camera->Clear(Color::FromRGBA(0.2f, 0.3f, 0.4f, 1), gfx::kClearImage | gfx::kClearZ);
        for (GameElement* model : models)
            model->Render();
        camera->EndUpdate();
        gfx::RasterReadPixels(camera->GetRaster(), pixels); // waits for the frame
    }
    state.SetLabel(std::to_string(models.size()) + " models from the grid, 800 x 600");
}

// Where the forests are watched from: the camera's place, what it looks at and its lap
// fraction.
struct ForestView {
    const char* name;
    gfx::V3 eye, target;
    float lapMetres;
};
const ForestView kForestViews[] = {
    {"the grid", {-12, 3, -3}, {40, 1, -3}, 1603},
    {"the hairpin", {-398.5f, 2.5f, -40.7f}, {-402.9f, 0, -31.7f}, 1120},
};

void PlaceCamera(Camera* camera, const ForestView& view) {
    gfx::Matrix m;
    m.at = gfx::Normalize(view.target - view.eye);
    m.right = gfx::Normalize(gfx::Cross({0, 1, 0}, m.at));
    m.up = gfx::Cross(m.at, m.right);
    m.pos = view.eye;
    *gfx::FrameGetMatrix(camera->GetFrame()) = m;
    gfx::FrameUpdateObjects(camera->GetFrame());
}

template <class Element> Element* FindElement(GameBrisan& game, const char* name) {
    for (GameElement* element : game.GetElements()) {
        if (element->GetName() == name)
            return dynamic_cast<Element*>(element);
    }
    return nullptr;
}

double Milliseconds(std::chrono::steady_clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

// The middle value (the mean of the middle two for an even count); 0 for none.
double Median(std::vector<double> values) {
    if (values.empty())
        return 0.0;
    const size_t half = values.size() / 2;
    std::nth_element(values.begin(), values.begin() + std::ptrdiff_t(half), values.end());
    if (values.size() % 2 != 0)
        return values[half];
    const double upper = values[half];
    return (*std::max_element(values.begin(), values.begin() + std::ptrdiff_t(half)) + upper) / 2;
}

constexpr int kDrawRounds = 101; // interleaved frames of each scene

// How many of the copies in the window stand at least partly in the camera's view.
int CopiesInView(ClumpForest& forest, const std::vector<size_t>& window) {
    Clump& copy = forest.GetInstancedClump();
    std::vector<gfx::Atomic*> atomics;
    copy.GetAtomics(atomics);
    int seen = 0;
    for (size_t i : window) {
        copy.SetPosition(forest.GetInstances()[i].position);
        copy.Update(0.0f);
        seen += std::any_of(atomics.begin(), atomics.end(), [](const gfx::Atomic* atomic) {
            const gfx::Sphere sphere = gfx::AtomicGetWorldBoundingSphere(atomic);
            return gfx::CameraFrustumTestSphere(gfx::CameraGetCurrent(), sphere.centre, sphere.radius) !=
                   gfx::kFrustumOutside;
        });
    }
    return seen;
}

void LevelOneForests(benchmark::State& state) {
    bench::LevelOne level;
    if (!level.Load()) {
        state.SkipWithError("level 1 did not load on a GL 3.3 context");
        return;
    }
    auto* pines = FindElement<ClumpForest>(*level.game, "Roadside pines");
    auto* woods = FindElement<BillboardForest>(*level.game, "Far woods");
    const TrackView* track = ChaseSubjects::Get()->GetTrackView();
    if (!pines || !woods || !track) {
        state.SkipWithError("level 1 has no roadside pines, far woods or track");
        return;
    }
    const ForestView& view = kForestViews[state.range(0)];
    Camera* camera = RwGraphics::Instance()->GetPrimaryCamera();
    PlaceCamera(camera, view);
    const float length = track->GetLength();
    WorldPVS::SetCameraTrackPosition(view.lapMetres / length, false);
    // One drawn frame first: the forests key their spots on the level's track then
    // (and the pines merge their runs).
    camera->BeginUpdate();
    pines->Render();
    woods->Render();
    const size_t inRuns = pines->GetCopiesDrawnInRuns();
    camera->EndUpdate();
    Clump& copy = pines->GetInstancedClump();
    std::vector<size_t> visible;
    int quads = 0;
    for (auto _ : state) {
        camera->BeginUpdate();
        ClumpForest::VisibleInstances(pines->GetInstances(), WorldPVS::GetCameraTrackPosition(), length, visible);
        for (size_t i : visible) {
            copy.SetPosition(pines->GetInstances()[i].position);
            copy.Update(0.0f);
        }
        quads = woods->BuildWindow(woods->CurrentWindow(), false);
        camera->EndUpdate();
    }
    // Drawing: rounds of one frame each of nothing, the pines, the woods and the world, in
    // turn, so that a change in the machine's load falls on every scene alike; a scene's
    // time is the median over the rounds of its frame less that round's empty frame.
    World* world = RwGraphics::Instance()->GetWorld();
    const std::vector<GameElement*> models = ModelsOf(*level.game);
    std::vector<uint8_t> pixels;
    const auto frameMs = [&](auto scene) {
        const auto start = std::chrono::steady_clock::now();
        camera->BeginUpdate();
        camera->Clear(Color::FromRGBA(0.2f, 0.3f, 0.4f, 1), gfx::kClearImage | gfx::kClearZ);
        scene();
        camera->EndUpdate();
        gfx::RasterReadPixels(camera->GetRaster(), pixels); // waits for the frame
        return Milliseconds(std::chrono::steady_clock::now() - start);
    };
    enum Scene { kPines, kWoods, kWorld, kScenes };
    std::vector<double> drawn[kScenes];
    for (int round = 0; round < kDrawRounds; ++round) {
        const double empty = frameMs([] {});
        drawn[kPines].push_back(frameMs([&] { pines->Render(); }) - empty);
        drawn[kWoods].push_back(frameMs([&] { woods->Render(); }) - empty);
        drawn[kWorld].push_back(world ? frameMs([&] {
            world->Render();
            for (GameElement* model : models)
                model->Render();
        }) - empty
                                      : 0.0);
    }
    const double pinesMs = Median(drawn[kPines]), woodsMs = Median(drawn[kWoods]);
    const double forests = pinesMs + woodsMs;
    const double worldMs = Median(drawn[kWorld]);
    camera->BeginUpdate();
    state.counters["copies_in_view"] = double(CopiesInView(*pines, visible));
    camera->EndUpdate();
    state.counters["copies"] = double(visible.size());
    state.counters["copies_in_runs"] = double(inRuns);
    state.counters["quads"] = double(quads);
    state.counters["pines_draw_ms"] = pinesMs;
    state.counters["woods_draw_ms"] = woodsMs;
    state.counters["forests_draw_ms"] = forests;
    state.counters["world_draw_ms"] = worldMs;
    state.counters["forests_share"] = worldMs > 0 ? forests / worldMs : 0.0;
    state.SetLabel(std::string("from ") + view.name + ", 800 x 600 (draw ms over a cleared frame read back)");
}

// The player riding lap 1, short of every tutorial's trigger.
class RidingLapOne : public TutorialRiderView {
public:
    int GetFirstRiderState() const override { return kRiding; }
    float GetFirstRiderProgress() const override { return 1.1f; }
    bool GetDistanceToSecondRider(float& metres) const override {
        metres = 80.0f;
        return true;
    }
    float GetTrackDistance(const Vector3& at) const override { return at.x * 0.0001f + 0.66f; }
    static constexpr int kRiding = 1;
};

void UpdateSoundsFlaresTutorials(benchmark::State& state) {
    kit::audio::DeviceConfig silent;
    silent.kind = kit::audio::DeviceKind::kSilent;
    RwAudio::Instance()->SetDeviceConfig(silent, false);
    bench::LevelOne level;
    if (!level.Load()) {
        state.SkipWithError("level 1 did not load on a GL 3.3 context");
        return;
    }
    std::vector<GameElement*> elements;
    int sounds = 0, voiced = 0, flares = 0, tutorials = 0;
    for (GameElement* element : level.game->GetElements()) {
        if (auto* sound = dynamic_cast<SfxElement*>(element)) {
            ++sounds;
            voiced += bool(sound->GetVoice());
        } else if (dynamic_cast<Lensflares*>(element)) {
            ++flares;
        } else if (dynamic_cast<TutorialMessage*>(element)) {
            ++tutorials;
        } else {
            continue;
        }
        elements.push_back(element);
    }
    RidingLapOne riding;
    TutorialRiderView::Install(&riding);
    RwAudio* audio = RwAudio::Instance();
    const bool withSoundFrame = state.range(0) != 0;
    for (auto _ : state) {
        if (withSoundFrame)
            audio->Update(kFrame);
        for (GameElement* element : elements)
            element->Update(kFrame);
        if (withSoundFrame)
            audio->PostUpdate();
    }
    TutorialRiderView::Install(nullptr);
    state.SetLabel(std::to_string(sounds) + " sound sources (" + std::to_string(voiced) + " with a voice), " +
                   std::to_string(flares) + " flare light, " + std::to_string(tutorials) + " tutorials" +
                   (withSoundFrame ? ", with the sound's frame" : ""));
    RwAudio::Instance()->SetDeviceConfig(kit::audio::DeviceConfig(), false);
}

} // namespace

BENCHMARK(UpdateElements)->Unit(benchmark::kMicrosecond);
BENCHMARK(UpdateCrates)->Unit(benchmark::kMicrosecond);
BENCHMARK(UpdateItems)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);
BENCHMARK(DrawLevelOneModels)->Unit(benchmark::kMillisecond);
BENCHMARK(UpdateSoundsFlaresTutorials)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(LevelOneForests)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
