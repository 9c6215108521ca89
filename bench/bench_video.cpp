// The game's video player on the built intro "intro.avi" at 800 x 600 on the GL device:
// milliseconds per frame to decode and convert it (kit::video), to copy it into the
// texture raster, to upload it and to draw it fitted into the window, and for the
// player's whole frame (decode, convert, upload, draw over the window with its bars,
// show), beside an empty frame's clear and show for the device's own cost. The target
// for the whole frame: below 5 ms. The whole frame's processor time, summed over every
// thread (the rasteriser's too), is the figure that other work on the machine moves
// least. Run from the release run folder.
#include "bench/FigurePrinter.h"
#include "core/FileSystem.h"
#include "core/TalvernFileSystem.h"
#include "frontend/MenuVideoPlayer.h"
#include "kit/gfx/raster.h"
#include "kit/os/disk.h"
#include "kit/video/video.h"
#include "kit/gfx/camera.h"
#include "kit/gfx/engine.h"
#include "render/Camera.h"
#include "render/RenderUtil.h"
#include "render/RwGraphics.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

constexpr int kWidth = 800, kHeight = 600;
constexpr const char* kIntro = "<PP>\\Videos\\intro.avi";
constexpr float kFrame = 1.0f / 25.0f;

double Milliseconds(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - since).count();
}

// The processor time of the whole process (every thread) in milliseconds.
double ProcessMilliseconds() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) * 1e-6;
}

SDL_Window* OpenWindow() {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        return nullptr;
    }
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    return SDL_CreateWindow("bench_video", 0, 0, kWidth, kHeight, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
}

// Decoding and converting every frame, then copying each into a texture raster.
void DecodeAndCopy(const std::string& diskPath, const bench::FigureStyle& style) {
    kit::video::Video video;
    std::string error;
    if (!video.Open(diskPath, &error)) {
        std::printf("bench_video: %s\n", error.c_str());
        return;
    }
    std::vector<uint8_t> pixels(size_t(video.Width()) * size_t(video.Height()) * 4);
    kit::gfx::Raster* raster = kit::gfx::RasterCreate(video.Width(), video.Height(), 32,
                                                      kit::gfx::kRasterTexture | kit::gfx::kFormat8888);
    std::vector<double> decodes, copies;
    for (int frame = 0; !video.AtEnd(); ++frame) {
        auto start = std::chrono::steady_clock::now();
        const bool fresh = video.FrameAt(double(frame) * kFrame, pixels.data());
        decodes.push_back(Milliseconds(start));
        if (fresh) {
            start = std::chrono::steady_clock::now();
            std::memcpy(kit::gfx::RasterLock(raster, 0, kit::gfx::kLockWrite), pixels.data(), pixels.size());
            kit::gfx::RasterUnlock(raster);
            copies.push_back(Milliseconds(start));
        }
    }
    kit::gfx::RasterDestroy(raster);
    bench::PrintFigures(bench::Text("decode and convert %dx%d", video.Width(), video.Height()), "ms", decodes,
                        style);
    bench::PrintFigures("copy into the raster", "ms", copies, style);
}

// The player's steps one by one, each finished (EngineFinish) before the next is timed: the
// upload as the first draw of a new frame into one pixel, then the video's fitted quad.
// A finish costs the rasteriser's start and stop, which the player's own frame pays
// once; the figures show where the work goes, the player's frame what it costs.
void UploadAndDraw(const std::string& diskPath, const bench::FigureStyle& style) {
    kit::video::Video video;
    std::string error;
    if (!video.Open(diskPath, &error)) {
        return;
    }
    std::vector<uint8_t> pixels(size_t(video.Width()) * size_t(video.Height()) * 4);
    kit::gfx::Raster* raster = kit::gfx::RasterCreate(video.Width(), video.Height(), 32,
                                                      kit::gfx::kRasterTexture | kit::gfx::kFormat8888);
    kit::gfx::RasterSetHasAlpha(raster, false);
    RwGraphics* graphics = RwGraphics::Instance();
    PrimaryCamera* camera = graphics->GetPrimaryCamera();
    graphics->SetCamera(camera, false);
    const float onePixel[4] = {0.0f, 0.0f, 1.0f, 1.0f}, wholeFrame[4] = {0.0f, 0.0f, 1.0f, 1.0f};
    const float scale = std::min(float(kWidth) / float(video.Width()), float(kHeight) / float(video.Height()));
    const float fitted[4] = {0.0f, (float(kHeight) - float(video.Height()) * scale) * 0.5f, float(kWidth),
                             float(video.Height()) * scale};
    auto drawFinished = [&](const float rect[4]) {
        const auto start = std::chrono::steady_clock::now();
        if (camera->BeginUpdate()) {
            RenderUtil::DrawTexturedRect(raster, rect, wholeFrame, kColorWhite);
            camera->EndUpdate();
        }
        kit::gfx::EngineFinish();
        return Milliseconds(start);
    };
    std::vector<double> uploads, draws;
    for (int frame = 0; !video.AtEnd(); ++frame) {
        if (!video.FrameAt(double(frame) * kFrame, pixels.data())) {
            continue;
        }
        std::memcpy(kit::gfx::RasterLock(raster, 0, kit::gfx::kLockWrite), pixels.data(), pixels.size());
        kit::gfx::RasterUnlock(raster);
        graphics->BeginPaint();
        camera->Clear(kColorBlack, kit::gfx::kClearImage);
        kit::gfx::EngineFinish();
        uploads.push_back(drawFinished(onePixel));
        draws.push_back(drawFinished(fitted));
        graphics->EndPaint(false);
    }
    kit::gfx::RasterDestroy(raster);
    bench::PrintFigures("upload (finished)", "ms", uploads, style);
    bench::PrintFigures(bench::Text("draw at %.0fx%.0f (finished)", fitted[2], fitted[3]), "ms", draws, style);
}

// The window's own frame without a video: cleared and shown, what every frame costs.
void EmptyFrames(int count, const bench::FigureStyle& style) {
    RwGraphics* graphics = RwGraphics::Instance();
    PrimaryCamera* camera = graphics->GetPrimaryCamera();
    std::vector<double> frames;
    const double processStart = ProcessMilliseconds();
    for (int frame = 0; frame < count; ++frame) {
        const auto start = std::chrono::steady_clock::now();
        graphics->BeginPaint();
        camera->Clear(kColorBlack, kit::gfx::kClearImage | kit::gfx::kClearZ);
        graphics->EndPaint(true);
        frames.push_back(Milliseconds(start));
    }
    const double processTime = ProcessMilliseconds() - processStart;
    bench::PrintFigures("empty frame (clear and show)", "ms", frames, style);
    std::printf("%-34s ms: %.2f a frame (all threads)\n", "empty frame, processor time",
                count > 0 ? processTime / double(count) : 0.0);
}

} // namespace

int main() {
    FileSystem* files = FileSystem::Instance();
    files->SetPath("<PP>", "data\\pc\\");
    RwInstallFileSystem();
    SDL_Window* window = OpenWindow();
    RwGraphics* graphics = RwGraphics::Instance();
    graphics->SetWindow(window, -1);
    graphics->SetScreenSize(kWidth, kHeight);
    graphics->SetFullScreen(false);
    if (!window || !graphics->Initialise()) {
        std::fprintf(stderr, "bench_video: no GL 3.3 context\n");
        return 1;
    }
    graphics->CreateCamera();
    const bench::FigureStyle style{.labelWidth = 34, .valueWidth = 7, .decimals = 2, .median = true, .max = true};
    const std::string introPath = kit::os::DiskPath(files->ResolvePath(kIntro));
    DecodeAndCopy(introPath, style);
    UploadAndDraw(introPath, style);

    MenuVideoPlayer player;
    if (!player.Play(kIntro)) {
        std::fprintf(stderr, "bench_video: %s does not play\n", kIntro);
        return 1;
    }
    std::vector<double> frames;
    const double processStart = ProcessMilliseconds();
    while (player.IsPlaying()) {
        const auto start = std::chrono::steady_clock::now();
        player.Update(kFrame);
        frames.push_back(Milliseconds(start));
    }
    const double processTime = ProcessMilliseconds() - processStart;
    bench::PrintFigures(bench::Text("player frame at %dx%d (target < 5)", kWidth, kHeight), "ms", frames, style);
    std::printf("%-34s ms: %.2f a frame (all threads)\n", "player frame, processor time",
                frames.empty() ? 0.0 : processTime / double(frames.size()));
    EmptyFrames(int(frames.size()), style);
    graphics->DestroyCamera();
    graphics->Exit();
    SDL_DestroyWindow(window);
    return 0;
}
