// Drawing the ring-road world and 24 lit models on the GL device, frame by frame (the
// time is per frame, read back to wait for it):
// lit in the scene shaders from buffers kept on the device, against the same
// frames lit on the CPU and sent every frame. Headless unless SDL_VIDEODRIVER says
// otherwise; without a GL 3.3 context nothing is measured.
#include "bench/GLBench.h"
#include "kit/gfx/camera.h"
#include "kit/gfx/detail/device.h"
#include "kit/gfx/engine.h"
#include "kit/gfx/world.h"
#include "tools/content/Meshes.h"

#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <vector>

using namespace kit::gfx;

namespace {

constexpr int kWidth = 320, kHeight = 240;

void DrawRingWorld(benchmark::State& state) {
    bool cpu = state.range(0) != 0;
    SDL_Window* window = benchgl::Open(state, kWidth, kHeight);
    if (!window)
        return;
    detail::SetCpuSceneLighting(cpu);
    World* world = content::MakeRingWorld();
    Frame* frame = FrameCreate();
    Matrix* m = FrameGetMatrix(frame);
    m->at = Normalize({0, -0.35f, 1});
    m->right = Normalize(Cross({0, 1, 0}, m->at));
    m->up = Cross(m->at, m->right);
    m->pos = {0, 45, -120};
    FrameUpdateObjects(frame);
    Camera* camera = CameraCreate();
    Raster* raster = RasterCreate(kWidth, kHeight, 0, kRasterCameraTexture);
    Raster* zRaster = RasterCreate(kWidth, kHeight, 24, kRasterZBuffer);
    CameraSetFrame(camera, frame);
    CameraSetRaster(camera, raster);
    CameraSetZRaster(camera, zRaster);
    CameraSetFarClipPlane(camera, 400);
    WorldAddCamera(world, camera);
    Light* ambient = LightCreate(kLightAmbient);
    LightSetColour(ambient, {0.3f, 0.3f, 0.3f, 1});
    WorldAddLight(world, ambient);
    std::vector<Light*> suns;
    for (int i = 0; i < 3; ++i) {
        suns.push_back(LightCreate(kLightDirectional));
        LightSetColour(suns.back(), {0.3f, 0.25f, 0.2f, 1});
        WorldAddLight(world, suns.back());
    }
    std::vector<Clump*> models;
    for (int i = 0; i < 24; ++i) {
        Clump* clump = content::MakeCylinderClump(2, 4, 24, {200, 180, 160, 255});
        float a = float(i) / 24 * 6.2831853f;
        clump->frame->modelling.pos = {content::kRingRadius * std::cos(a), 0,
                                       content::kRingRadius * std::sin(a)};
        FrameUpdateObjects(clump->frame);
        models.push_back(clump);
    }
    std::vector<uint8_t> pixels;
    for (auto _ : state) {
        CameraBeginUpdate(camera);
        CameraClear(camera, {40, 80, 40, 255}, kClearImage | kClearZ);
        WorldRender(world);
        for (Clump* clump : models)
            ClumpRender(clump);
        CameraEndUpdate(camera);
        CameraShowRaster(camera, window, 0);
        RasterReadPixels(raster, pixels); // waits for the frame
    }
    state.SetLabel(cpu ? "lit on the CPU, sent every frame" : "scene shaders, device buffers");
    for (Clump* clump : models)
        ClumpDestroy(clump);
    for (Light* light : suns)
        LightDestroy(light);
    LightDestroy(ambient);
    WorldDestroy(world);
    CameraDestroy(camera);
    FrameDestroy(frame);
    RasterDestroy(raster);
    RasterDestroy(zRaster);
    detail::SetCpuSceneLighting(false);
    benchgl::Close(window);
}

} // namespace

BENCHMARK(DrawRingWorld)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
