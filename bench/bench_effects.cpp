// The cost of the atmosphere and the full-screen effects on the GL device, per frame and
// per stage (sky, glow chains 0 to 3, rain, flash, motion blur) and in total, at
// 800 x 600 and 1280 x 720 with the effects camera at the next powers of two and at the
// window's size; and, as the yardstick, one full-screen blended quad. Each figure is the
// time of the stage and the read-back of what it drew (which waits for it), less the
// read-back alone (of the device's pixels, as after a stage) timed just before it, every
// stage and yardstick in each of the frames;
// printed as mean, 95th percentile and median in ms, and the median in the process's CPU
// time (the figure a busy machine disturbs least; with LP_NUM_THREADS=0 llvmpipe draws
// on this thread). Chain 0 runs chain 1 too.
// Headless unless SDL_VIDEODRIVER says otherwise; without a GL 3.3 context nothing is
// measured.
#include "bench/FigurePrinter.h"
#include "core/FileSystem.h"
#include "core/MathUtil.h"
#include "core/TalvernFileSystem.h"
#include "kit/gfx/clump.h"
#include "kit/gfx/engine.h"
#include "kit/gfx/raster.h"
#include "render/Camera.h"
#include "render/DeferredShader.h"
#include "render/EffectsCamera.h"
#include "render/FullscreenEffects.h"
#include "render/Immediate3DCache.h"
#include "render/Rain.h"
#include "render/RenderStateSaver.h"
#include "render/RenderUtil.h"
#include "render/RwGraphics.h"
#include "render/ScreenFlash.h"
#include "render/Skydome.h"
#include "render/TextureManager.h"
#include "tools/content/Meshes.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace gfx = kit::gfx;

namespace {

constexpr int kFrames = 40;

using Clock = std::chrono::steady_clock;

struct Figure {
    bench::Spread wall;
    double cpu = 0; // the median in the process's CPU time, every thread's
};

double CpuMs() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) * 1e-6;
}

struct Stage {
    const char* name;
    std::function<void()> run;
    gfx::Raster* target;
};

// Frame by frame, each stage with the read-back of its target and the read-back alone, in
// turn, and every stage in the same frame, so a load that comes and goes on the machine
// weighs on the stages and the yardsticks alike; in wall time and in CPU time (what the
// work costs, however long other processes hold the cores).
std::vector<Figure> Measure(const std::vector<Stage>& stages) {
    std::vector<uint8_t> pixels;
    struct Cost {
        double wall, cpu;
    };
    auto time = [&](const Stage& stage, bool withStage) {
        const auto start = Clock::now();
        const double cpuStart = CpuMs();
        if (withStage) {
            stage.run();
        } else {
            // The read-back alone fetches the device's pixels too, as it does after a stage.
            gfx::RasterGetRoot(stage.target)->deviceDirty = true;
        }
        gfx::RasterReadPixels(stage.target, pixels);
        return Cost{std::chrono::duration<double, std::milli>(Clock::now() - start).count(),
                    CpuMs() - cpuStart};
    };
    for (const Stage& stage : stages) {
        time(stage, true); // warm up: textures and buffers reach the device
    }
    std::vector<std::vector<double>> walls(stages.size()), cpus(stages.size());
    std::vector<Figure> figures(stages.size());
    for (int i = 0; i < kFrames; ++i) {
        for (size_t s = 0; s < stages.size(); ++s) {
            const Cost readBack = time(stages[s], false), both = time(stages[s], true);
            walls[s].push_back(std::max(0.0, both.wall - readBack.wall));
            cpus[s].push_back(std::max(0.0, both.cpu - readBack.cpu));
        }
    }
    for (size_t s = 0; s < stages.size(); ++s) {
        figures[s].wall = bench::SpreadOf(walls[s]);
        figures[s].cpu = bench::SpreadOf(cpus[s]).median;
    }
    return figures;
}

void Print(const char* name, const Figure& figure) {
    bench::PrintSpread(std::string("  ") + name, "ms", figure.wall,
                       {.labelWidth = 20, .valueWidth = 7, .decimals = 3, .median = true},
                       bench::Text(", cpu median %7.3f", figure.cpu));
}

void WriteFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// The sky model and texture and the rain's textures in a folder of their own.
void WriteFiles() {
    std::vector<uint8_t> model;
    gfx::Clump* dome = content::MakeSkydomeClump(300.0f, "sky");
    gfx::ClumpWrite(dome, model);
    gfx::ClumpDestroy(dome);
    WriteFile("bench_effects/level/objects/skydome.dff", model);
    WriteFile("bench_effects/level/pc/sky.tga", content::EncodeTga(4, 64, 24, content::SkyTexels(4, 64)));
    const std::vector<uint8_t> grey(32 * 32 * 4, 160);
    WriteFile("bench_effects/pc/HUD/Textures/rain1.tga", content::EncodeTga(32, 32, 32, grey));
    WriteFile("bench_effects/pc/HUD/Textures/rain2.tga", content::EncodeTga(32, 32, 32, grey));
    FileSystem* files = FileSystem::Instance();
    files->SetPath("<LP>", "bench_effects\\level\\");
    files->SetPath("<TP>", "pc\\\\");
    files->SetPath("<PP>", "bench_effects\\pc\\");
    RwInstallFileSystem();
}

void Run(int width, int height, bool exact) {
    SDL_Window* window =
        SDL_CreateWindow("bench", 0, 0, width, height, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    RwGraphics* graphics = RwGraphics::Instance();
    graphics->SetDevice(gfx::kDeviceGL);
    graphics->SetWindow(window, -1);
    graphics->SetScreenSize(width, height);
    graphics->SetFullScreen(false);
    if (!window || !graphics->Initialise()) {
        std::printf("bench_effects: no GL 3.3 context\n");
        if (window) {
            SDL_DestroyWindow(window);
        }
        return;
    }
    graphics->CreateCamera();
    PrimaryCamera* primary = graphics->GetPrimaryCamera();
    primary->SetClipPlanes(0.1f, 500.0f);
    Immediate3DCache::Instance()->Init();
    const int cameraWidth = exact ? width : int(NextPowerOfTwo(uint32_t(width)));
    const int cameraHeight = exact ? height : int(NextPowerOfTwo(uint32_t(height)));
    {
        EffectsCamera scene(primary);
        scene.Create(cameraWidth, cameraHeight, true, true, 32, 0);
        scene.SetClipPlanes(0.1f, 500.0f);
        FullscreenEffects effects;
        effects.Init(&scene);
        effects.BuildChains(false);
        graphics->SetCamera(&scene, false);
        Skydome sky;
        Rain rain;
        ScreenFlash::Instance()->Flash(0, Color::FromRGBA(1, 1, 1, 0.5f), 1000.0f, 0, 0, 0);
        ScreenFlash::Instance()->Update(0.0f);
        auto inScene = [&](const std::function<void()>& draw) {
            return [&, draw] {
                scene.BeginUpdate();
                draw();
                scene.EndUpdate();
            };
        };
        auto chain = [&](int index) {
            return [&, index] {
                RenderStateSaver saver;
                effects.GetChain(index)->Execute(saver);
            };
        };
        auto blur = [&] {
            scene.BeginUpdate();
            scene.MakeOpaque();
            scene.RenderMotionBlur(EffectsCamera::kModeBoost, 127);
            scene.EndUpdate();
        };
        // The yardsticks: one full-screen blended quad, untextured and textured (every
        // effects stage samples a texture).
        auto quad = [&] {
            primary->BeginUpdate();
            const float rect[4] = {0, 0, float(width), float(height)};
            RenderUtil::DrawBlendedRect(rect, Color::FromRGBA(0.2f, 0.3f, 0.4f, 0.5f));
            primary->EndUpdate();
        };
        auto texturedQuad = [&] {
            primary->BeginUpdate();
            const float rect[4] = {0, 0, float(width), float(height)}, uv[4] = {0, 0, 1, 1};
            RenderUtil::DrawTexturedRect(effects.GetWorkCamera(0)->GetRaster(), rect, uv,
                                         Color::FromRGBA(1, 1, 1, 0.5f));
            primary->EndUpdate();
        };
        auto drySky = inScene([&] { sky.Render(); });
        std::vector<Stage> stages = {
            {"sky", drySky, scene.GetRaster()},
            {"chain 0 (with 1)", chain(0), effects.GetWorkCamera(1)->GetRaster()},
            {"chain 1", chain(1), effects.GetWorkCamera(1)->GetRaster()},
            {"chain 2", chain(2), scene.GetRaster()},
            {"chain 3", chain(3), scene.GetRaster()},
            {"rain", inScene([&] { rain.Render(); }), scene.GetRaster()},
            {"flash", inScene([&] { ScreenFlash::Instance()->Render(0, &scene); }), scene.GetRaster()},
            {"blur", blur, primary->GetRaster()},
        };
        const std::vector<Stage> effectStages = stages;
        stages.push_back({"total",
                          [&] {
                              for (const Stage& stage : effectStages) {
                                  if (std::string(stage.name) != "chain 1") {
                                      stage.run();
                                  }
                              }
                          },
                          primary->GetRaster()});
        stages.push_back({"blended quad", quad, primary->GetRaster()});
        stages.push_back({"textured quad", texturedQuad, primary->GetRaster()});
        std::printf("%d x %d, effects camera %d x %d (%s)\n", width, height, cameraWidth, cameraHeight,
                    exact ? "the window's size" : "powers of two");
        const std::vector<Figure> figures = Measure(stages);
        Figure dry, one, textured;
        for (size_t s = 0; s < stages.size(); ++s) {
            const Figure& f = figures[s];
            Print(stages[s].name, f);
            const std::string name = stages[s].name;
            if (name == "sky" || name.rfind("chain 0", 0) == 0 || name == "chain 2" || name == "chain 3" ||
                name == "blur") {
                dry.wall.mean += f.wall.mean;
                dry.wall.median += f.wall.median;
                dry.cpu += f.cpu;
            } else if (name == "blended quad") {
                one = f;
            } else if (name == "textured quad") {
                textured = f;
            }
        }
        auto ratio = [](double part, double whole) { return whole > 0 ? part / whole : 0.0; };
        std::printf("  sky, chains and blur of a dry frame: %.1f quads, %.1f textured quads by the means, "
                    "%.1f and %.1f by the medians, %.1f and %.1f by CPU time (target at most 8)\n",
                    ratio(dry.wall.mean, one.wall.mean), ratio(dry.wall.mean, textured.wall.mean),
                    ratio(dry.wall.median, one.wall.median), ratio(dry.wall.median, textured.wall.median),
                    ratio(dry.cpu, one.cpu), ratio(dry.cpu, textured.cpu));
        graphics->SetCamera(primary, false);
        ScreenFlash::Instance()->Reset();
    }
    Immediate3DCache::Instance()->Exit();
    TextureManager::Instance()->Clear();
    graphics->SetCamera(nullptr, false);
    graphics->DestroyCamera();
    graphics->Exit();
    SDL_DestroyWindow(window);
}

} // namespace

int main(int argc, char** argv) {
    // "WIDTHxHEIGHT" and "exact" or "pow2" pick one configuration of the four.
    int onlyWidth = 0, onlyHeight = 0, onlyExact = -1;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "exact" || arg == "pow2") {
            onlyExact = arg == "exact";
        } else if (std::sscanf(arg.c_str(), "%dx%d", &onlyWidth, &onlyHeight) != 2) {
            std::printf("usage: bench_effects [WIDTHxHEIGHT] [exact|pow2]\n");
            return 1;
        }
    }
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        std::printf("bench_effects: no video\n");
        return 0;
    }
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    WriteFiles();
    for (auto [width, height] : {std::pair{800, 600}, std::pair{1280, 720}}) {
        for (bool exact : {false, true}) {
            if ((onlyWidth && (width != onlyWidth || height != onlyHeight)) ||
                (onlyExact >= 0 && exact != bool(onlyExact))) {
                continue;
            }
            Run(width, height, exact);
        }
    }
    RwUninstallFileSystem();
    std::filesystem::remove_all("bench_effects");
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return 0;
}
