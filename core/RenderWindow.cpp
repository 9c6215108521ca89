/*
 * Runs the main window's frame step and message handling. Create opens the platform window and
 * then sets up the services around it. Tick measures the time since the last accepted step and
 * drives audio, input, update and render in that order, while WndProc turns window messages into
 * service calls. The two meet in shared flags: messages set hasFocus and activated, and
 * IsActiveNow reads them to decide whether Tick works or sleeps.
 */
#include "core/RenderWindow.h"

#include "core/Debug.h"
#include "core/ShellServices.h"

using kit::os::MessageType;

// Scales only the step given to MainProgramUpdate; audio, input and time info get the unscaled dt.
float gameSpeed = 1.0f;
bool gamePaused = false;
bool physicsHeld = false;

namespace {
WindowOwner noOwner;
WindowOwner* windowOwner = &noOwner;
} // namespace

// Null falls back to noOwner, so Get has an object to refer to.
void WindowOwner::Install(WindowOwner* owner) { windowOwner = owner ? owner : &noOwner; }

WindowOwner& WindowOwner::Get() { return *windowOwner; }

void FrameMeter::Frame(double seconds) {
    lastFrameMs = seconds * 1000.0;
    spanSeconds += seconds;
    ++spanFrames;
    // Divides by the time really accumulated, which may overshoot kAverageSeconds. Between spans
    // framesPerSecond keeps its last value.
    if (spanSeconds >= kAverageSeconds) {
        framesPerSecond = spanFrames / spanSeconds;
        spanSeconds = 0.0;
        spanFrames = 0;
    }
}

RenderWindow::RenderWindow(ShellServices* services, ShellPlatform* platform)
    : services(services), platform(platform) {}

void RenderWindow::SetScreen(int width, int height, bool isFullscreen) {
    screenWidth = width;
    screenHeight = height;
    fullscreen = isFullscreen;
}

void RenderWindow::SetMenuStrip(int height) { menuStrip = height; }

bool RenderWindow::Create(CMainFrame* parent) {
    if (created) {
        return true;
    }
    ScreenSettings screen;
    screen.width = screenWidth;
    screen.height = screenHeight;
    screen.fullscreen = fullscreen;
    // The editor frame draws inside this same window, its menu bar above the picture.
    screen.menuStrip = parent && !fullscreen ? menuStrip : 0;
    // Cleared first, so that any text left afterwards belongs to this attempt.
    createError.clear();
    if (!platform->CreateWindow(screen, &createError)) {
        return false;
    }
    // Set only on success, so a failed Create can be tried again, while a call after a success
    // returns early.
    created = true;
    platform->RaiseAndFocus();
    services->SetGraphicsWindow();
    services->ClearAudioStarted();
    services->VideoPlayerInit();
    return true;
}

bool RenderWindow::Destroy() {
    services->VideoPlayerExit();
    services->AudioExit();
    services->GraphicsExit();
    return true;
}

void* RenderWindow::GetHwnd() { return platform->NativeWindow(); }

void RenderWindow::SetFocus() { platform->RaiseAndFocus(); }

void RenderWindow::Close() { platform->PostClose(); }

bool RenderWindow::IsActiveNow() {
    return services->MainProgramIsActive() && !platform->IsMinimised() && platform->IsVisible() && hasFocus &&
           activated;
}

bool RenderWindow::Tick() {
    lastStepEarly = false;
    // A child window gets no activate messages: windowed mode counts as activated.
    if (!fullscreen) {
        activated = true;
    }
    // Sleeping keeps an inactive window from spinning. lastCount does not move meanwhile, so the
    // first active step sees the whole gap and is clamped below.
    if (!IsActiveNow()) {
        platform->Sleep(kInactiveSleepMs);
        return false;
    }
    if (!counterInitialised) {
        counterFrequency = platform->Frequency();
        if (counterFrequency == 0) {
            DebugMessageBox("No Performance Counter!");
            Debug::Exit(3);
        }
        // The first measurement starts here instead of at count zero.
        lastCount = platform->Counter();
        counterInitialised = true;
    }
    uint64_t counter = platform->Counter();
    // A counter that went backwards counts as a long stall (clamped below).
    double elapsed = counter >= lastCount ? static_cast<double>(counter - lastCount) / counterFrequency : 1.0;
    float dt = static_cast<float>(elapsed);
    // Returns before lastCount moves, so short intervals add up instead of being lost: two early
    // calls 1 ms apart measure 1 ms, then 2 ms.
    if (dt < kMinFrameTime) {
        lastStepEarly = true;
        return true;
    }
    if (dt > kMaxFrameTime) {
        dt = kMaxFrameTime;
    }
    lastCount = counter;
    // The meter gets the unclamped time, so a stall shows in full although the game step is
    // limited.
    frames.Frame(elapsed);

    if (services->VideoPlayerIsPlaying()) {
        services->VideoPlayerUpdate(dt);
    }
    services->TimeInfoUpdate(dt);
    // Read once, so that both captured blocks of this step agree even if a service changes the
    // capture in between.
    bool captured = services->IsMouseCaptured();
    if (captured) {
        int x = 0, y = 0;
        platform->GetCursorScreenPos(&x, &y);
        // While the mouse is captured, the position comes from here and the buttons from the mouse
        // messages; -1 fills the part not supplied.
        services->SetMouseState(x, y, -1);
    }
    services->AudioUpdate(dt);
    services->InputUpdate(dt);
    if (captured) {
        // Recentring must come after the cursor read above, which would otherwise see only the
        // centre. An 800 by 600 client area gives (400, 300) before the conversion to screen
        // coordinates.
        int width = 0, height = 0;
        platform->GetClientSize(&width, &height);
        int x = width / 2, y = height / 2;
        platform->ClientToScreen(&x, &y);
        platform->SetCursorScreenPos(x, y);
        services->SetMousePosition(x, y);
    }

    if (updateCountdown > 0) {
        --updateCountdown;
    } else {
        // A pause still calls the update, with a step of 0.
        services->MainProgramUpdate(gamePaused ? 0.0f : gameSpeed * dt);
    }
    services->AudioPostUpdate(dt);

    // Checked again because the calls above may have changed the activity. Both countdowns
    // restart, so updating and rendering resume gradually.
    if (!IsActiveNow()) {
        renderCountdown = kRenderWarmUp;
        updateCountdown = kUpdateWarmUp;
        return true;
    }
    // A countdown of 3 prepares graphics on two steps and renders on the third, when it reaches 0.
    if (renderCountdown > 0) {
        --renderCountdown;
        if (renderCountdown > 0) {
            services->PrepareGraphics(kWarmUpPrepareMs);
            return true;
        }
    }
    services->MainProgramRender();
    return true;
}

long RenderWindow::WndProc(const kit::os::Message& message) {
    switch (message.type) {
    case MessageType::Size:
        // The one window is the whole client area; the camera follows its size.
        services->SetCameraRasterSize(message.width, message.height);
        return 0;
    case MessageType::Activate:
        activated = true;
        services->MainProgramSystemMessage("got focus");
        DisableSystemMenu();
        return 0;
    case MessageType::Deactivate:
        services->MainProgramSystemMessage("lost focus");
        EnableSystemMenu();
        activated = false;
        return 0;
    case MessageType::SetFocus:
        hasFocus = true;
        // Takes the capture back only if KillFocus had to release it.
        if (focusWasLost && savedCapture) {
            services->SetMouseCaptured(true);
        }
        // Keeps the click that brings the focus from reaching the game as input.
        ignoreMouseUntilLeftUp = true;
        services->MainProgramSystemMessage("got focus");
        return 0;
    case MessageType::KillFocus:
        hasFocus = false;
        // Must be read before the release below, or the capture could not be restored.
        savedCapture = services->IsMouseCaptured();
        if (savedCapture) {
            services->SetMouseCaptured(false);
        }
        focusWasLost = true;
        services->MainProgramSystemMessage("lost focus");
        EnableSystemMenu();
        return 0;
    case MessageType::Paint:
        if (!services->MainProgramIsActive()) {
            services->PaintBlack();
        }
        return 0;
    case MessageType::Close:
        // The owner shuts down and lets go of the window before the quit is posted.
        WindowOwner::Get().ExitApplication();
        WindowOwner::Get().DetachMainWindow();
        platform->PostQuit(kOrderlyExitCode);
        return 0;
    case MessageType::KeyDown:
        services->KeyDown(message.key);
        return 0;
    case MessageType::KeyUp:
        services->KeyUp(message.key);
        return 0;
    case MessageType::MouseMove:
    case MessageType::LButtonDown:
    case MessageType::LButtonUp:
    case MessageType::RButtonDown:
    case MessageType::RButtonUp:
    case MessageType::MButtonDown:
    case MessageType::MButtonUp:
        if (hasFocus && !ignoreMouseUntilLeftUp) {
            if (services->IsMouseCaptured()) {
                services->SetMouseState(-1, -1, static_cast<int>(message.buttons));
            } else {
                services->SetMouseState(message.x, message.y, static_cast<int>(message.buttons));
            }
        }
        // Cleared after the test above, so the release that ends the ignored click is itself
        // ignored and the next mouse message counts.
        if (message.type == MessageType::LButtonUp) {
            ignoreMouseUntilLeftUp = false;
        }
        return 0;
    case MessageType::MouseWheel:
        // Whole notches only; C++ division truncates toward zero.
        services->SetMouseWheel(message.wheel / kit::os::kWheelDelta);
        return 0;
    }
    return 0;
}
