// Particles and shadows on the GL device at 800 x 600, frame by frame (each frame is
// read back, so its time includes the drawing): N fast systems of 256 live 16-pixel
// particles (1, 8 and the sample level's 32), the CPU side of those 32 alone (update
// and vertex building, on the null device), particles per millisecond in one
// system of 1,000 and 50,000, billboard particles per millisecond at 1,000, and the
// shadow update and draw of six bikes near the camera (all asking every frame, as many
// drawing as the shadows' frame allows). Headless unless SDL_VIDEODRIVER
// says otherwise; without a GL 3.3 context nothing is measured. Run from the run folder
// (the sprites come from "data\pc\Particles\").
#include "core/FileSystem.h"
#include "core/TalvernFileSystem.h"
#include "kit/gfx/camera.h"
#include "kit/gfx/clump.h"
#include "kit/gfx/engine.h"
#include "kit/gfx/frame.h"
#include "kit/gfx/null.h"
#include "kit/gfx/raster.h"
#include "render/Camera.h"
#include "render/FastParticleSystem.h"
#include "render/Immediate3DCache.h"
#include "render/ParticleSystem.h"
#include "render/ProjectedShadow.h"
#include "render/RwGraphics.h"
#include "render/TextureManager.h"
#include "render/TrackTriangles.h"
#include "tools/content/Meshes.h"

#include <SDL.h>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

constexpr int kWidth = 800, kHeight = 600;
constexpr float kDistance = 10.0f; // of the particles in front of the camera
constexpr float kFrame = 1.0f / 60.0f;
const char* const kSprite = "data\\pc\\Particles\\softdot.tga";

// RwGraphics on a hidden window with its primary camera looking down +z; or on the
// kit's null device, which draws nothing (the CPU side alone).
class Graphics {
public:
    explicit Graphics(bool nullDevice = false) {
        if (nullDevice) {
            Start(kit::gfx::kDeviceNull, &nullWindow);
            return;
        }
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
            return;
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
        window = SDL_CreateWindow("bench", 0, 0, kWidth, kHeight, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
        if (window)
            Start(kit::gfx::kDeviceGL, window);
    }
    void Start(kit::gfx::DeviceKind device, void* on) {
        RwGraphics* graphics = RwGraphics::Instance();
        graphics->SetDevice(device);
        graphics->SetWindow(on, -1);
        graphics->SetScreenSize(kWidth, kHeight);
        if (!graphics->Initialise())
            return;
        graphics->CreateCamera();
        camera = graphics->GetPrimaryCamera();
        graphics->SetCamera(camera, false);
        RwInstallFileSystem();
        Immediate3DCache::Instance()->Init();
        ok = true;
    }
    ~Graphics() {
        Immediate3DCache::Instance()->Exit();
        TextureManager::Instance()->Clear();
        RwUninstallFileSystem();
        RwGraphics* graphics = RwGraphics::Instance();
        graphics->SetCamera(nullptr, false);
        if (graphics->GetPrimaryCamera())
            graphics->DestroyCamera();
        graphics->Exit();
        if (window)
            SDL_DestroyWindow(window);
    }
    // One frame: clear, the drawing, and (with readBack) the pixels fetched.
    template <class Draw> void Frame(Draw draw, bool readBack) {
        camera->BeginUpdate();
        camera->Clear(Color::FromRGBA(0.2f, 0.3f, 0.4f, 1), 3);
        draw();
        camera->EndUpdate();
        if (readBack)
            kit::gfx::RasterReadPixels(camera->GetRaster(), pixels);
        // The null device keeps a record of every draw: one frame's at a time.
        kit::gfx::NullDeviceRecord().draws.clear();
    }
    // The world size of a particle `pixels` wide at the particles' distance.
    float SizeForPixels(float widthPixels) const {
        float wx = 1.0f, wy = 1.0f;
        camera->GetViewWindow(wx, wy);
        return 0.5f * widthPixels / (0.5f * kWidth) * kDistance * wx;
    }

    bool ok = false;
    int nullWindow = 0;
    SDL_Window* window = nullptr;
    Camera* camera = nullptr;
    std::vector<uint8_t> pixels;
};

void SetConstant(GenericFloatEmitter& emitter, float value) {
    auto constant = std::make_unique<ConstantEmitter>();
    constant->value = value;
    emitter.Set(std::move(constant));
}

// A system of `count` live particles spread over the view that never die while
// measured; it emits only what dies.
std::unique_ptr<FastParticleSystem> MakeFastSystem(int count, float size) {
    auto system = std::make_unique<FastParticleSystem>();
    system->numParticles = count;
    system->autoGenerateParticles = false;
    system->textureName = kSprite;
    auto box = std::make_unique<BoxEmitter>();
    box->position = Vector3(0, 0, kDistance);
    box->size = Vector3(6, 4, 1);
    system->positionEmitter.Set(std::move(box));
    SetConstant(system->sizeEmitter, size);
    SetConstant(system->lifeTimeEmitter, 1e6f);
    system->gravity = Vector3();
    system->BuildPool();
    for (int i = 0; i < count; ++i)
        system->Emit(EmittedParticle());
    return system;
}

// Milliseconds of wall time per iteration, measured around each one.
class FrameClock {
public:
    void Start() { begin = std::chrono::steady_clock::now(); }
    void Stop() {
        total += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begin).count();
    }
    double PerIteration(const benchmark::State& state) const {
        return state.iterations() ? total / double(state.iterations()) : 0.0;
    }
    std::chrono::steady_clock::time_point begin;
    double total = 0.0;
};

void FastSystems(benchmark::State& state) {
    Graphics graphics(state.range(1) == 0);
    if (!graphics.ok) {
        state.SkipWithError("no GL 3.3 context");
        return;
    }
    const bool gl = state.range(1) != 0;
    std::vector<std::unique_ptr<FastParticleSystem>> systems;
    for (int i = 0; i < state.range(0); ++i)
        systems.push_back(MakeFastSystem(256, graphics.SizeForPixels(16)));
    FrameClock clock;
    for (auto _ : state) {
        clock.Start();
        graphics.Frame(
            [&] {
                for (auto& system : systems) {
                    system->Update(kFrame);
                    system->Render();
                }
            },
            gl);
        clock.Stop();
    }
    state.counters["ms_per_frame"] = clock.PerIteration(state);
}
// gl 1: drawn on the GL device and read back; gl 0: the sample level's 32 on the null
// device, the CPU side alone (updates and vertex building; the target is under 1 ms).
BENCHMARK(FastSystems)
    ->Args({1, 1})
    ->Args({8, 1})
    ->Args({32, 1})
    ->Args({32, 0})
    ->ArgNames({"systems", "gl"})
    ->Unit(benchmark::kMillisecond);

void FastParticlesPerMillisecond(benchmark::State& state) {
    Graphics graphics;
    if (!graphics.ok) {
        state.SkipWithError("no GL 3.3 context");
        return;
    }
    const int count = int(state.range(0));
    std::unique_ptr<FastParticleSystem> system = MakeFastSystem(count, graphics.SizeForPixels(4));
    FrameClock clock;
    for (auto _ : state) {
        clock.Start();
        graphics.Frame(
            [&] {
                system->Update(kFrame);
                system->Render();
            },
            true);
        clock.Stop();
    }
    state.counters["particles_per_ms"] = count / clock.PerIteration(state);
}
BENCHMARK(FastParticlesPerMillisecond)->Arg(1000)->Arg(50000)->Unit(benchmark::kMillisecond);

void BillboardParticlesPerMillisecond(benchmark::State& state) {
    Graphics graphics;
    if (!graphics.ok) {
        state.SkipWithError("no GL 3.3 context");
        return;
    }
    const int count = int(state.range(0));
    Texture* texture = TextureManager::Instance()->GetTexture(kSprite, nullptr, false);
    BillboardParticleFactory factory;
    factory.Init(texture, 5, 6, 1, 1);
    ParticleSystem system;
    system.SetFactory(&factory);
    system.autoGenerate = false;
    system.maxParticles = count;
    auto box = std::make_unique<BoxEmitter>();
    box->position = Vector3(0, 0, kDistance);
    box->size = Vector3(6, 4, 1);
    system.positionEmitter.Set(std::move(box));
    SetConstant(system.sizeEmitter, graphics.SizeForPixels(4));
    SetConstant(system.lifeTimeEmitter, 1e6f);
    for (int i = 0; i < count; ++i)
        system.EmitParticle();
    FrameClock clock;
    for (auto _ : state) {
        clock.Start();
        graphics.Frame(
            [&] {
                system.Update(kFrame);
                system.Render();
            },
            true);
        clock.Stop();
    }
    state.counters["particles_per_ms"] = count / clock.PerIteration(state);
}
BENCHMARK(BillboardParticlesPerMillisecond)->Arg(1000)->Unit(benchmark::kMillisecond);

// A flat road of 1 m squares under the bikes.
class Road : public TrackTriangles {
public:
    void QuerySphere(const Vector3& centre, float radius, std::vector<Vector3>& out) override {
        const int x0 = int(centre.x - radius), z0 = int(centre.z - radius);
        for (int x = x0; x < x0 + int(2 * radius); ++x) {
            for (int z = z0; z < z0 + int(2 * radius); ++z) {
                const Vector3 a(float(x), 0, float(z)), b(float(x + 1), 0, float(z)),
                    c(float(x), 0, float(z + 1)), d(float(x + 1), 0, float(z + 1));
                for (const Vector3& p : {a, b, c, b, d, c})
                    out.push_back(p);
            }
        }
    }
};

class BoxCaster : public RenderObject {
public:
    explicit BoxCaster(const kit::gfx::V3& at) : box(content::MakeBoxClump(1.5f, "none")) {
        kit::gfx::MaterialSetTexture(box->atomics[0]->geometry->materials[0], nullptr);
        kit::gfx::FrameGetMatrix(box->frame)->pos = at;
        kit::gfx::FrameUpdateObjects(box->frame);
    }
    ~BoxCaster() override { kit::gfx::ClumpDestroy(box); }
    void Serialize(Serializer&, const char*) override {}
    void Render() override { kit::gfx::ClumpRender(box); }
    void Update(float) override {}
    kit::gfx::Clump* box;
};

void SixBikeShadows(benchmark::State& state) {
    Graphics graphics;
    if (!graphics.ok) {
        state.SkipWithError("no GL 3.3 context");
        return;
    }
    Road road;
    TrackTriangles::Install(&road);
    std::vector<std::unique_ptr<BoxCaster>> casters;
    std::vector<std::unique_ptr<ProjectedShadow>> shadows;
    for (int i = 0; i < 6; ++i) {
        casters.push_back(
            std::make_unique<BoxCaster>(kit::gfx::V3{float(i % 3) * 3 - 3, 0.75f, 8.0f + float(i / 3) * 4}));
        shadows.push_back(std::make_unique<ProjectedShadow>());
        shadows.back()->Create(64);
    }
    // As the bikes' frame does it: all six near the camera ask for their textures every
    // frame, and one draw of the due shadows draws the ones whose turn it is.
    std::vector<ProjectedShadow*> list;
    std::vector<RenderObject*> drawn;
    for (int i = 0; i < 6; ++i) {
        list.push_back(shadows[size_t(i)].get());
        drawn.push_back(casters[size_t(i)].get());
    }
    FrameClock clock;
    for (auto _ : state) {
        clock.Start();
        for (int i = 0; i < 6; ++i) {
            ProjectedShadow::Sphere sphere;
            const kit::gfx::V3 at = kit::gfx::FrameGetMatrix(casters[size_t(i)]->box->frame)->pos;
            sphere.centre = Vector3(at.x, at.y, at.z);
            sphere.radius = 1.3f;
            shadows[size_t(i)]->Place(true, sphere, sphere.centre);
        }
        ProjectedShadow::DrawDue(list.data(), drawn.data(), int(list.size()));
        graphics.Frame(
            [&] {
                for (auto& shadow : shadows)
                    shadow->Render();
            },
            true);
        clock.Stop();
    }
    state.counters["ms_per_frame"] = clock.PerIteration(state);
    TrackTriangles::Install(nullptr);
}
BENCHMARK(SixBikeShadows)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
