#pragma once
// RenderWindow: the game window and the frame clock. WndProc turns the window's
// messages into calls on input, the main program and the camera; Tick is one frame
// step, run by the idle loop whenever no message waits:
//   - inactive (no running state, minimised, hidden, no focus, or a full-screen window
//     that is not activated): sleep 5 ms and do nothing else;
//   - a frame under 5 ms is skipped and its time carried into the next one; longer
//     ones are clamped to 0.3 s;
//   - the game update starts at the 6th accepted step and drawing at the 10th; when
//     the window goes inactive during a step, both warm-ups start again.
// All calls out go through ShellServices and ShellPlatform, so tests drive it with a
// fake clock and window; the close of the window goes to the installed WindowOwner.
#include "kit/os/window.h"

#include <cstdint>
#include <string>

class CMainFrame;
class ShellPlatform;
class ShellServices;

// The process's exit codes: after the window is closed, after DebugFatalError, and
// when start-up aborts.
constexpr int kOrderlyExitCode = 123;
constexpr int kFatalExitCode = 1;
constexpr int kStartupAbortCode = 3;

// The editor's speed factor and pause, which scale the game time of each frame step;
// the application sets them from the editor's panel once per idle pass.
extern float gameSpeed;
extern bool gamePaused;
// The editor's "Physics Simulation" box cleared: the physics step holds (bodies, bikes,
// riders and ragdolls stand where they are) while the rest of the frame goes on. Set by
// the application from the panel once per idle pass; read by the physics engine.
extern bool physicsHeld;

// What the game window and the editor frame ask of the application object that owns
// them (CMainApp, above both): its shut-down when the window closes or the frame goes.
// The application installs itself while it exists; until then, and after
// Install(nullptr), the do-nothing default answers (a window alone closes nothing).
class WindowOwner {
public:
    virtual ~WindowOwner() = default;
    // The shut-down sequence; a second call does nothing.
    virtual void ExitApplication() {}
    // Lets go of the main window object (the editor frame is deleted).
    virtual void DetachMainWindow() {}

    // Not owned.
    static void Install(WindowOwner* owner);
    static WindowOwner& Get();
};

// The frame rate averaged over the last whole second of frames, and the last frame's
// time, as the watches show them. A second with no frame yet reads 0.
class FrameMeter {
public:
    static constexpr double kAverageSeconds = 1.0;

    void Frame(double seconds);
    double FramesPerSecond() const { return framesPerSecond; }
    double LastFrameMs() const { return lastFrameMs; }

private:
    double spanSeconds = 0.0;
    int spanFrames = 0;
    double framesPerSecond = 0.0;
    double lastFrameMs = 0.0;
};

class RenderWindow {
public:
    static constexpr float kMinFrameTime = 0.005f;
    static constexpr float kMaxFrameTime = 0.3f;
    static constexpr unsigned kInactiveSleepMs = 5;
    static constexpr int kUpdateWarmUp = 5;
    static constexpr int kRenderWarmUp = 10;
    // What a step of the drawing's warm-up gives the device for the meshes and textures
    // the first frame will draw with: less than a step lasts (kMinFrameTime), so the
    // steps come as often as before.
    static constexpr double kWarmUpPrepareMs = 3.0;

    RenderWindow(ShellServices* services, ShellPlatform* platform);

    // The window's size and mode, set before Create.
    void SetScreen(int width, int height, bool fullscreen);
    // The editor frame's menu bar height, set before Create: a windowed window made in a
    // frame is that much taller than the screen, which stays the picture's size.
    void SetMenuStrip(int height);
    bool IsFullscreen() const { return fullscreen; }

    // Makes the window (parent: the editor frame in windowed mode, else null), shows
    // and focuses it, then hands it to graphics, audio and the video player.
    bool Create(CMainFrame* parent);
    // Video player, audio and graphics shut down.
    bool Destroy();
    // One frame step; false when it slept because the window is inactive.
    bool Tick();
    // True when the last Tick returned at once because the frame was too short.
    bool LastStepWasEarly() const { return lastStepEarly; }
    long WndProc(const kit::os::Message& message);

    void* GetHwnd();
    void SetFocus();
    // Asks the window to close (the menu's quit command): a Close message follows.
    void Close();
    // No system menu on Linux.
    void EnableSystemMenu() {}
    void DisableSystemMenu() {}

    // The error text of a failed Create.
    const std::string& GetCreateError() const { return createError; }

    // Seen by tests.
    bool HasFocusFlag() const { return hasFocus; }
    bool IsActivated() const { return activated; }
    bool IgnoresMouse() const { return ignoreMouseUntilLeftUp; }
    // The frame steps taken (the early returns are not frames).
    const FrameMeter& Frames() const { return frames; }

private:
    bool IsActiveNow();

    ShellServices* services;
    ShellPlatform* platform;
    int screenWidth = 800;
    int screenHeight = 600;
    bool fullscreen = false;
    int menuStrip = 0;
    bool created = false;
    std::string createError;

    bool hasFocus = true;
    bool activated = false;
    bool focusWasLost = false;
    bool savedCapture = false;
    bool ignoreMouseUntilLeftUp = false;
    uint64_t counterFrequency = 0;
    uint64_t lastCount = 0;
    bool counterInitialised = false;
    FrameMeter frames;
    int updateCountdown = kUpdateWarmUp;
    int renderCountdown = kRenderWarmUp;
    bool lastStepEarly = false;
};
