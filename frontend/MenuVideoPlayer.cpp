#include "frontend/MenuVideoPlayer.h"

#include "core/AudioStream.h"
#include "core/Debug.h"
#include "core/FileSystem.h"
#include "core/RwAudio.h"
#include "kit/gfx/camera.h"
#include "kit/gfx/raster.h"
#include "kit/os/disk.h"
#include "render/Camera.h"
#include "render/RenderUtil.h"
#include "render/RwGraphics.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace {

constexpr const char* kSoundDevice = "RW:";
constexpr int kRgbaBytes = 4;

// The largest rectangle of the video's aspect centred in the window.
void FitRect(float windowWidth, float windowHeight, int videoWidth, int videoHeight, float rect[4]) {
    const float scale = std::min(windowWidth / float(videoWidth), windowHeight / float(videoHeight));
    rect[2] = float(videoWidth) * scale;
    rect[3] = float(videoHeight) * scale;
    rect[0] = (windowWidth - rect[2]) * 0.5f;
    rect[1] = (windowHeight - rect[3]) * 0.5f;
}

} // namespace

MenuVideoPlayer::~MenuVideoPlayer() { Stop(); }

void MenuVideoPlayer::Prepare() { kit::video::Video::Preload(); }

bool MenuVideoPlayer::Play(const char* path) {
    Stop();
    FileSystem* files = FileSystem::Instance();
    if (!path || !files->FileExists(path)) {
        DebugWarning("VideoPlayer: no video <%s>\n", path ? path : "");
        return false;
    }
    std::string error;
    if (!video.Open(kit::os::DiskPath(files->ResolvePath(path)), &error)) {
        DebugWarning("VideoPlayer: %s\n", error.c_str());
        return false;
    }
    pixels.assign(size_t(video.Width()) * size_t(video.Height()) * kRgbaBytes, 0);
    raster = kit::gfx::RasterCreate(video.Width(), video.Height(), 32,
                                    kit::gfx::kRasterTexture | kit::gfx::kFormat8888);
    if (!raster) {
        DebugWarning("VideoPlayer: no texture for <%s>\n", path);
        video.Close();
        return false;
    }
    // A video's picture is shown whole, whatever alpha its pixels carry (the game's own
    // have none): drawn without blending, which is also less work for the rasteriser.
    kit::gfx::RasterSetHasAlpha(raster, false);
    clock = 0.0;
    playing = true;
    playingPath = path;
    StartSound(path);
    return true;
}

void MenuVideoPlayer::StartSound(const char* path) {
    const std::string streamName = std::string(kSoundDevice) + path;
    sound = RwAudio::Instance()->CreateStream(streamName.c_str());
    sound->Play();
}

void MenuVideoPlayer::Update(float dt) {
    if (!playing) {
        return;
    }
    clock += double(std::max(dt, 0.0f));
    TakeDueFrame();
    if (video.FrameIndex() >= 0) {
        ShowFrame();
    }
    if (video.AtEnd()) {
        if (!video.EndReason().empty()) {
            DebugWarning("VideoPlayer: the video ended early: %s\n", video.EndReason().c_str());
        }
        Stop();
    }
}

// The frame due at the clock into the texture raster, when it is a new one.
void MenuVideoPlayer::TakeDueFrame() {
    if (!video.FrameAt(clock, pixels.data())) {
        return;
    }
    uint8_t* target = kit::gfx::RasterLock(raster, 0, kit::gfx::kLockWrite);
    if (!target) {
        return;
    }
    std::memcpy(target, pixels.data(), pixels.size());
    kit::gfx::RasterUnlock(raster);
}

// One frame of the window: black, the video fitted at its aspect, shown.
void MenuVideoPlayer::ShowFrame() {
    RwGraphics* graphics = RwGraphics::Instance();
    PrimaryCamera* camera = graphics->GetPrimaryCamera();
    if (!camera) {
        return;
    }
    graphics->SetCamera(camera, false);
    if (!graphics->BeginPaint()) {
        return;
    }
    // The bars black; the video draws no depth, so the depth buffer is left as it is.
    camera->Clear(kColorBlack, kit::gfx::kClearImage);
    if (camera->BeginUpdate()) {
        float rect[4];
        FitRect(camera->GetWidth(), camera->GetHeight(), video.Width(), video.Height(), rect);
        const float wholeFrame[4] = {0.0f, 0.0f, 1.0f, 1.0f};
        RenderUtil::DrawTexturedRect(raster, rect, wholeFrame, kColorWhite);
        camera->EndUpdate();
    }
    graphics->EndPaint(true);
}

void MenuVideoPlayer::Stop() {
    playing = false;
    if (sound) {
        // Destroying stops it; the audio's own clear may have destroyed it already, which
        // DestroyStream finds.
        RwAudio::Instance()->DestroyStream(sound);
        sound = nullptr;
    }
    video.Close();
    if (raster) {
        kit::gfx::RasterDestroy(raster);
        raster = nullptr;
    }
    pixels.clear();
    playingPath.clear();
    clock = 0.0;
}
