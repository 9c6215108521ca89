// The riders' animation: one mirrorable clump update while a cross-fade and a delta
// animation run (microseconds per update), and six skinned riders posed and drawn on
// the GL device frame by frame (read back to wait for the frame), skinned in the
// shaders against skinned on the CPU and sent every frame. Headless unless
// SDL_VIDEODRIVER says otherwise; without a GL 3.3 context nothing is drawn.
#include "bench/GLBench.h"
#include "core/FileSystem.h"
#include "kit/gfx/animation.h"
#include "kit/gfx/camera.h"
#include "kit/gfx/detail/device.h"
#include "kit/gfx/engine.h"
#include "kit/gfx/hierarchy.h"
#include "kit/gfx/world.h"
#include "render/AnimatedClump.h"
#include "tools/content/RiderContent.h"

#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

using namespace kit::gfx;

namespace {

// Both benchmarks start from the same rider, which is built in memory and serialised to bytes. One
// writes the bytes to a temporary file, because its clump loads by path, and times the pose
// arithmetic alone. The other reads six clumps from the bytes and times posing, drawing and
// reading back the picture. Setup and teardown stay outside the timed loops.
constexpr int kWidth = 320, kHeight = 240;
constexpr float kFrameTime = 1.0f / 60;

// The built clump is destroyed once written, so a caller holds plain bytes and can read any number
// of separate riders from them.
std::vector<uint8_t> RiderBytes() {
    kit::gfx::Clump* built = content::MakeRiderClump(0);
    std::vector<uint8_t> bytes;
    ClumpWrite(built, bytes);
    ClumpDestroy(built);
    return bytes;
}

void MirrorableUpdate(benchmark::State& state) {
    const std::vector<uint8_t> bytes = RiderBytes();
    const char* path = "bench_rider.dff";
    if (FILE* file = std::fopen(path, "wb")) {
        std::fwrite(bytes.data(), 1, bytes.size(), file);
        std::fclose(file);
    }
    AnimatedMirrorableClump clump;
    if (!clump.LoadClump(path, "", 1)) {
        state.SkipWithError("cannot load the rider");
        return;
    }
    const char* stems[3] = {"ride_normal", "punch_left", "tuck_in"};
    std::vector<AnimSlot> slots(3);
    // Slot i plays animation i: 0 and 1 take turns in the cross-fade, and 2 is made a delta before
    // it is added.
    for (int i = 0; i < 3; ++i) {
        Animation* clip = content::MakeRiderClip(stems[i]);
        if (i == 2)
            AnimationMakeDelta(clip, 0);
        clump.AddAnimation(clip);
        AnimationDestroy(clip);
        slots[size_t(i)].animationIndex = i;
    }
    slots[2].deltaAnim = 1;
    clump.SetAnimSlots(slots);
    clump.SetAnimation(0, 0);
    clump.SetDeltaAnimation(2, 0);
    int slot = 0;
    float time = 0;
    for (auto _ : state) {
        // A new fade starts as soon as the last one ends, so the timed updates keep blending two
        // clips. The slot flips between 0 and 1; slot 0 is already playing, so the first fade goes
        // to 1.
        if (!clump.IsCrossFading()) {
            slot = 1 - slot;
            clump.SetAnimation(slot, 0.3f);
        }
        time += kFrameTime;
        // Wraps the running time into a 0.6 s cycle: at 1.5 s, int(2.5) is 2, which leaves 0.3 s.
        clump.SetTime(time - int(time / 0.6f) * 0.6f);
        clump.SetBlendTime(0.25f);
        clump.Update(kFrameTime);
    }
    state.SetLabel("42 bones, a 0.3 s fade and a delta");
    std::remove(path);
}

void DrawSixRiders(benchmark::State& state) {
    // Argument 0 skins in the shaders, 1 on the CPU.
    const bool cpu = state.range(0) != 0;
    SDL_Window* window = benchgl::Open(state, kWidth, kHeight);
    if (!window)
        return;
    detail::SetCpuSceneLighting(cpu);
    World* world = WorldCreate({{-20, -20, -20}, {20, 20, 20}});
    Frame* frame = FrameCreate();
    Matrix* m = FrameGetMatrix(frame);
    m->pos = {0, 1.5f, 6};
    // The view tips slightly down. Crossing world up with it gives right = (-1, 0, 0), and the
    // second cross gives an up of about (0, 0.99, -0.15), already unit length because its inputs
    // are unit and perpendicular.
    m->at = Normalize({0, -0.15f, -1});
    m->right = Normalize(Cross({0, 1, 0}, m->at));
    m->up = Cross(m->at, m->right);
    FrameUpdateObjects(frame);
    Camera* camera = CameraCreate();
    Raster* raster = RasterCreate(kWidth, kHeight, 0, kRasterCameraTexture);
    Raster* zRaster = RasterCreate(kWidth, kHeight, 24, kRasterZBuffer);
    CameraSetFrame(camera, frame);
    CameraSetRaster(camera, raster);
    CameraSetZRaster(camera, zRaster);
    WorldAddCamera(world, camera);
    Light* ambient = LightCreate(kLightAmbient);
    LightSetColour(ambient, {0.3f, 0.3f, 0.3f, 1});
    WorldAddLight(world, ambient);
    Light* sun = LightCreate(kLightDirectional);
    LightSetColour(sun, {0.7f, 0.7f, 0.6f, 1});
    WorldAddLight(world, sun);
    TexDictionary* dictionary = content::MakeRiderDictionary(0);
    TexDictionary* saved = TexDictionaryGetCurrent();
    // The riders' dictionary is current only while the clumps are read; the saved one returns
    // after the loop.
    TexDictionarySetCurrent(dictionary);
    const std::vector<uint8_t> bytes = RiderBytes();
    Animation* clip = content::MakeRiderClip("ride_normal");
    std::vector<kit::gfx::Clump*> riders;
    for (int i = 0; i < 6; ++i) {
        kit::gfx::Clump* clump = ClumpRead(bytes.data(), bytes.size());
        // Two rows of three: x is -1.6, 0 or 1.6 and z is 0 or -2, so rider 4 stands at (0, 0,
        // -2).
        FrameTranslate(clump->frame, {float(i % 3) * 1.6f - 1.6f, 0, float(i / 3) * -2.0f}, kCombineReplace);
        Hierarchy* hierarchy = FrameGetHierarchy(clump->frame);
        // All six interpolators share this one clip, so it has to outlive the riders.
        InterpolatorSetCurrentAnim(hierarchy->interpolator, clip);
        for (Atomic* atomic : clump->atomics)
            SkinAtomicSetHierarchy(atomic, hierarchy);
        riders.push_back(clump);
    }
    TexDictionarySetCurrent(saved);
    std::vector<uint8_t> pixels;
    float time = 0;
    for (auto _ : state) {
        time += kFrameTime;
        CameraBeginUpdate(camera);
        CameraClear(camera, {40, 60, 90, 255}, kClearImage | kClearZ);
        for (kit::gfx::Clump* clump : riders) {
            Hierarchy* hierarchy = FrameGetHierarchy(clump->frame);
            // The pose must be set and the matrices rebuilt before the draw, or the rider would
            // show the previous frame's pose.
            InterpolatorSetCurrentTime(hierarchy->interpolator, time);
            HierarchyUpdateMatrices(hierarchy);
            ClumpRender(clump);
        }
        CameraEndUpdate(camera);
        CameraShowRaster(camera, window, 0);
        RasterReadPixels(raster, pixels); // waits for the frame
    }
    state.SetLabel(cpu ? "skinned on the CPU, sent every frame" : "skinned in the shaders");
    // Riders go before the clip and dictionary they use, and the camera before its frame and
    // rasters.
    for (kit::gfx::Clump* clump : riders)
        ClumpDestroy(clump);
    AnimationDestroy(clip);
    TexDictionaryDestroy(dictionary);
    LightDestroy(sun);
    LightDestroy(ambient);
    WorldDestroy(world);
    CameraDestroy(camera);
    FrameDestroy(frame);
    RasterDestroy(raster);
    RasterDestroy(zRaster);
    // Clears the switch so that a CPU run does not leave it on for whatever runs next.
    detail::SetCpuSceneLighting(false);
    benchgl::Close(window);
}

} // namespace

BENCHMARK(MirrorableUpdate)->Unit(benchmark::kMicrosecond);
BENCHMARK(DrawSixRiders)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
