/*
 * Draws the loading screen: a picture across the middle of a black window, a bar of segments and
 * an optional overlay. Begin takes the window's scale, loads the textures and shows the first
 * frame; ShowProgress then redraws with a new segment count until End restores the render states
 * and frees the textures. Full frames go through ShowFrameOverBlack, which the menus' start-up
 * picture and black frames use too. Drawing relies on the scale and textures that Begin sets, so
 * progress reported outside Begin and End is stored but not drawn.
 */
#include "frontend/LoadingScreen.h"

#include "core/Debug.h"
#include "game/GameParameters.h"
#include "kit/gfx/camera.h"
#include "kit/gfx/engine.h"
#include "kit/os/os.h"
#include "render/Camera.h"
#include "render/RenderStateSaver.h"
#include "render/RenderUtil.h"
#include "render/RwGraphics.h"
#include "render/TextDisplay.h"
#include "render/Texture.h"
#include "render/TextureManager.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace {

constexpr const char* kPictureFolder = "<PP>\\Menu\\<TP>\\";
constexpr const char* kBackgroundPrefix = "generic_";
constexpr const char* kFallbackLanguage = "english";
constexpr const char* kBarPicture = "loading_bar.tga";
// Bar positions and sizes are given for an 800 by 600 window and scaled per axis. At 1600 by 1200,
// segment 2 starts at x = (275 + 2 * 25) * 2 = 650 and is 40 wide, with a gap of 10 before the
// next.
constexpr float kVirtualWidth = 800.0f, kVirtualHeight = 600.0f;
constexpr float kBarOriginX = 275.0f, kBarOriginY = 205.0f;
constexpr float kSegmentStep = 25.0f, kSegmentWidth = 20.0f, kSegmentHeight = 4.0f;
constexpr float kBackgroundTop = 0.25f, kBackgroundBottom = 0.75f; // of the window's height
constexpr unsigned kEndPauseMs = 30;
constexpr int kBlackFrames = 3;
// The race's title and description, in fractions of the window.
constexpr float kTitleX = 100.0f / kVirtualWidth, kTitleY = 385.0f / kVirtualHeight;
constexpr float kDescriptionX = 100.0f / kVirtualWidth, kDescriptionY = 440.0f / kVirtualHeight;
constexpr float kDescriptionWidth = 600.0f / kVirtualWidth, kDescriptionHeight = 160.0f / kVirtualHeight;

Texture* ReadPicture(const std::string& name) {
    return TextureManager::Instance()->GetTexture((kPictureFolder + name).c_str(), nullptr, false);
}

} // namespace

// Defaulted here, where RenderStateSaver is a complete type, as destroying the states pointer
// requires.
LoadingScreen::LoadingScreen() = default;
LoadingScreen::~LoadingScreen() = default;

// [SECTION] Begin

void LoadingScreen::Begin(float seconds, bool) {
    // A Begin that follows another without End would otherwise lose the textures still held.
    FreePictures();
    expectedSeconds = seconds;
    progress = highestProgress = 0;
    PrimaryCamera* camera = RwGraphics::Instance()->GetPrimaryCamera();
    // Without a camera the scale stays 0, which ShowProgress takes as having no window to draw in.
    scaleX = camera ? camera->GetWidth() / kVirtualWidth : 0.0f;
    scaleY = camera ? camera->GetHeight() / kVirtualHeight : 0.0f;
    barX = kBarOriginX * scaleX;
    barY = kBarOriginY * scaleY;
    states = std::make_unique<RenderStateSaver>();
    states->Set(kit::gfx::kStateFog, 0);
    LoadPictures();
    active = true;
    ShowFrame(true);
}

void LoadingScreen::LoadPictures() {
    const std::string language = GameParameters::LanguageName(GameParameters::Instance()->language);
    const std::string wanted = kBackgroundPrefix + language + ".tga";
    background = ReadPicture(wanted);
    // For English the second read would ask for the same file again, so it is skipped.
    if (!background && language != kFallbackLanguage) {
        DebugWarning("LoadingScreen: no %s%s; the English picture stands in\n", kPictureFolder, wanted.c_str());
        background = ReadPicture(std::string(kBackgroundPrefix) + kFallbackLanguage + ".tga");
    }
    if (!background) {
        DebugWarning("LoadingScreen: no loading picture; the screen stays black\n");
    }
    bar = ReadPicture(kBarPicture);
    if (!bar) {
        DebugWarning("LoadingScreen: no %s%s; no bar is drawn\n", kPictureFolder, kBarPicture);
    }
}

// [SECTION] Progress

void LoadingScreen::ShowProgress(int segments, bool present) {
    // The count may go down again between calls; highestProgress keeps the peak since Begin.
    progress = std::clamp(segments, 0, kSegments);
    highestProgress = std::max(highestProgress, progress);
    if (!active || scaleX <= 0.0f || scaleY <= 0.0f) {
        return; // nothing drawn outside Begin and End, or without a window
    }
    if (present) {
        ShowFrame(true);
    } else {
        // Opens no frame of its own, so the caller must already be inside a camera update.
        DrawSegments(progress);
    }
}

void ShowFrameOverBlack(const std::function<void()>& draw) {
    RwGraphics* graphics = RwGraphics::Instance();
    PrimaryCamera* camera = graphics->GetPrimaryCamera();
    if (!camera) {
        return;
    }
    graphics->SetCamera(camera, false);
    graphics->BeginPaint();
    camera->Clear(kColorBlack, kit::gfx::kClearImage | kit::gfx::kClearZ);
    // An empty draw, or a camera update that fails to begin, still gives a black frame, and
    // EndPaint always closes BeginPaint.
    if (draw && camera->BeginUpdate()) {
        draw();
        camera->EndUpdate();
    }
    graphics->EndPaint(true);
}

// One painted and shown frame: black, then (with the background) the picture, the bar
// and the overlay.
void LoadingScreen::ShowFrame(bool withBackground) {
    if (!withBackground) {
        ShowFrameOverBlack(nullptr);
        return;
    }
    ShowFrameOverBlack([this] {
        DrawBackground();
        DrawSegments(progress);
        if (overlay) {
            overlay();
        }
    });
}

void LoadingScreen::DrawBackground() {
    if (!background) {
        return;
    }
    // No null test is needed: this runs only inside ShowFrameOverBlack, which returns early
    // without a camera.
    PrimaryCamera* camera = RwGraphics::Instance()->GetPrimaryCamera();
    const float w = camera->GetWidth(), h = camera->GetHeight();
    // The last two values are width and height, not the far corner: a 600 high window gives top
    // 150 and height 300.
    const float rect[4] = {0.0f, h * kBackgroundTop, w, h * (kBackgroundBottom - kBackgroundTop)};
    const float wholePicture[4] = {0.0f, 0.0f, 1.0f, 1.0f};
    RenderUtil::DrawTexturedRect(background->GetRaster(), rect, wholePicture, kColorWhite);
}

void LoadingScreen::DrawSegments(int segments) {
    if (!bar) {
        return;
    }
    const float wholePicture[4] = {0.0f, 0.0f, 1.0f, 1.0f};
    for (int i = 0; i < segments; ++i) {
        const float rect[4] = {barX + kSegmentStep * scaleX * float(i), barY, kSegmentWidth * scaleX,
                               kSegmentHeight * scaleY};
        RenderUtil::DrawTexturedRect(bar->GetRaster(), rect, wholePicture, kColorWhite);
    }
}

// [SECTION] Overlay

LoadingScreen::Overlay LoadingScreen::TitleAndDescription(std::string title, std::string description) {
    // The function owns both strings, since it is called on later frames, after the arguments are
    // gone.
    return [title = std::move(title), description = std::move(description)] {
        const RwGraphics* graphics = RwGraphics::Instance();
        const float w = float(graphics->GetScreenWidth()), h = float(graphics->GetScreenHeight());
        TextDisplay* display = TextDisplay::Instance();
        display->SetViewport(0, 0, w, h);
        display->Print(w * kTitleX, h * kTitleY, title);
        display->SetViewport(w * kDescriptionX, h * kDescriptionY, w * kDescriptionWidth, h * kDescriptionHeight);
        // Position 0, 0 is relative to the viewport set just before, the description's own box.
        display->Print(0, 0, description);
    };
}

// [SECTION] End

void LoadingScreen::End() {
    if (!active) {
        return;
    }
    // Cleared first, so a second End does nothing.
    active = false;
    PauseBeforeTheGame();
    states.reset(); // puts the render states back
    for (int frame = 0; frame < kBlackFrames; ++frame) {
        ShowFrame(false);
    }
    FreePictures();
    // Dropped here because Begin leaves the overlay alone; it would otherwise appear on the next
    // loading screen.
    overlay = nullptr;
}

// The pause after the last progress frame: the device takes the loaded meshes and
// textures in it, which the first frame after the load would otherwise wait for, then
// the pause runs out.
void LoadingScreen::PauseBeforeTheGame() {
    const uint64_t start = kit::os::PerformanceCounter();
    kit::gfx::EnginePrepareGraphics(kEndPauseMs);
    const double spentMs =
        double(kit::os::PerformanceCounter() - start) * 1000.0 / double(kit::os::PerformanceFrequency());
    if (spentMs < kEndPauseMs) {
        // Rounded up so the pause is not cut short: 12.4 ms spent leaves 17.6, slept as 18.
        kit::os::SleepMs(unsigned(std::ceil(kEndPauseMs - spentMs)));
    }
}

void LoadingScreen::FreePictures() {
    TextureManager* textures = TextureManager::Instance();
    textures->DeleteTexture(background);
    textures->DeleteTexture(bar);
    // Nulled so that the next call, from Begin or End, does not delete the same textures twice.
    background = bar = nullptr;
}
