#pragma once
// ShellServices: every call the application shell (CMainApp, RenderWindow,
// ExitApplication) makes into another class of the game. The shell never calls those
// classes directly, so that its start-up and shut-down orders and its frame step can
// be tested with a recording implementation. LiveShellServices calls the real
// classes; the input, audio and graphics calls do nothing until those subsystems are
// wired in.
//
// ShellPlatform is the other side: the window, clock and cursor of kit::os, also
// injectable (tests use a fake clock and window state).
#include "kit/os/window.h"

#include <cstdint>
#include <functional>
#include <string>

class CMainFrame;

// The three start-up keys the shell reads from "data\pc\config.txt".
struct ScreenSettings {
    int width = 800;
    int height = 600;
    bool fullscreen = false;
    // The editor frame's menu bar above the picture (windowed only).
    int menuStrip = 0;
};

class ShellServices {
public:
    virtual ~ShellServices() = default;

    // Debug log and watches.
    virtual void DebugInit() = 0;
    virtual void UpdateWatches() = 0;
    // The trace print (prints nothing in the live game).
    virtual void Trace(const std::string& text) = 0;

    // Files and configuration.
    virtual std::string CurrentDirectory() = 0;
    virtual void AddDataFile(const std::string& name) = 0;
    // Loads "data\pc\config.txt", reads the screen keys and clears the settings
    // again; false when the file cannot be loaded.
    virtual bool ReadScreenSettings(ScreenSettings* screen) = 0;
    virtual void SetAccessibilityKeys(bool restore) = 0;

    // Graphics.
    virtual void SetGraphicsScreen(const ScreenSettings& screen) = 0;
    virtual void SetSoftwareVertexProcessing(bool on) = 0;
    virtual void SetGraphicsWindow() = 0;
    virtual void PaintBlack() = 0;
    virtual void GraphicsExit() = 0;
    virtual void SetCameraRasterSize(int width, int height) = 0;
    // A frame step that does not draw gives the device up to budgetMs for the meshes
    // and textures the coming frames will draw with.
    virtual void PrepareGraphics(double budgetMs) = 0;

    // Audio.
    virtual void ClearAudioStarted() = 0;
    virtual void AudioUpdate(float dt) = 0;
    virtual void AudioPostUpdate(float dt) = 0;
    virtual void AudioExit() = 0;

    // Input: start-up (input controller, devices, default mapper), shut-down.
    virtual void InputStartup() = 0;
    virtual void InputShutdown() = 0;
    virtual void UnregisterDefaultMapper() = 0;
    // Keyboard, mouse, devices and input controller, in this order.
    virtual void InputUpdate(float dt) = 0;
    virtual void KeyDown(int virtualKey) = 0;
    virtual void KeyUp(int virtualKey) = 0;
    virtual bool IsMouseCaptured() = 0;
    virtual void SetMouseCaptured(bool captured) = 0;
    // x, y -1 leave the position, buttons -1 the buttons.
    virtual void SetMouseState(int x, int y, int buttons) = 0;
    virtual void SetMouseWheel(int steps) = 0;
    virtual void SetMousePosition(int x, int y) = 0;

    // Video player.
    virtual void VideoPlayerInit() = 0;
    virtual bool VideoPlayerIsPlaying() = 0;
    virtual void VideoPlayerUpdate(float dt) = 0;
    virtual void VideoPlayerExit() = 0;

    // Editor frame (windowed mode) and advertising.
    virtual CMainFrame* CreateEditorFrame() = 0;
    virtual bool BannerAdInitialize() = 0;
    virtual void BannerAdTerminate() = 0;

    virtual void TimeInfoUpdate(float dt) = 0;

    // The main program.
    virtual bool MainProgramInit() = 0;
    virtual void MainProgramExit() = 0;
    virtual bool MainProgramIsActive() = 0;
    virtual void MainProgramUpdate(float dt) = 0;
    virtual bool MainProgramRender() = 0;
    virtual int MainProgramSystemMessage(const char* command) = 0;
};

// The graphics side of the shell. The render layer sits above core, so it installs
// its implementation at start-up (RegisterRenderClasses); until then every call does
// nothing.
class ShellGraphics {
public:
    virtual ~ShellGraphics() = default;
    virtual void SetScreen(const ScreenSettings& /*screen*/) {}
    virtual void SetSoftwareVertexProcessing(bool /*on*/) {}
    virtual void SetWindow(void* /*nativeWindow*/) {}
    virtual void PaintBlack() {}
    virtual void Exit() {}
    virtual void SetCameraRasterSize(int /*width*/, int /*height*/) {}
    virtual void PrepareGraphics(double /*budgetMs*/) {}
};

// Null puts the do-nothing default back.
void SetShellGraphics(ShellGraphics* graphics);
ShellGraphics* GetShellGraphics();

// The real classes behind the shell.
class LiveShellServices : public ShellServices {
public:
    void DebugInit() override;
    void UpdateWatches() override;
    void Trace(const std::string& text) override;
    std::string CurrentDirectory() override;
    void AddDataFile(const std::string& name) override;
    bool ReadScreenSettings(ScreenSettings* screen) override;
    void SetAccessibilityKeys(bool restore) override;
    void SetGraphicsScreen(const ScreenSettings& screen) override;
    void SetSoftwareVertexProcessing(bool on) override;
    void SetGraphicsWindow() override;
    void PaintBlack() override;
    void GraphicsExit() override;
    void SetCameraRasterSize(int width, int height) override;
    void PrepareGraphics(double budgetMs) override;
    void ClearAudioStarted() override;
    void AudioUpdate(float dt) override;
    void AudioPostUpdate(float dt) override;
    void AudioExit() override;
    void InputStartup() override;
    void InputShutdown() override;
    void UnregisterDefaultMapper() override;
    void InputUpdate(float dt) override;
    void KeyDown(int virtualKey) override;
    void KeyUp(int virtualKey) override;
    bool IsMouseCaptured() override;
    void SetMouseCaptured(bool captured) override;
    void SetMouseState(int x, int y, int buttons) override;
    void SetMouseWheel(int steps) override;
    void SetMousePosition(int x, int y) override;
    void VideoPlayerInit() override;
    bool VideoPlayerIsPlaying() override;
    void VideoPlayerUpdate(float dt) override;
    void VideoPlayerExit() override;
    CMainFrame* CreateEditorFrame() override;
    bool BannerAdInitialize() override;
    void BannerAdTerminate() override;
    void TimeInfoUpdate(float dt) override;
    bool MainProgramInit() override;
    void MainProgramExit() override;
    bool MainProgramIsActive() override;
    void MainProgramUpdate(float dt) override;
    bool MainProgramRender() override;
    int MainProgramSystemMessage(const char* command) override;
};

class ShellPlatform {
public:
    virtual ~ShellPlatform() = default;

    // The frame clock.
    virtual uint64_t Counter() = 0;
    virtual uint64_t Frequency() = 0;
    virtual void Sleep(unsigned milliseconds) = 0;

    // The game window.
    virtual bool CreateWindow(const ScreenSettings& screen, std::string* error) = 0;
    // Closes the window and the video system (the display mode comes back).
    virtual void DestroyWindow() = 0;
    virtual void* NativeWindow() = 0;
    virtual bool IsMinimised() = 0;
    virtual bool IsVisible() = 0;
    virtual void GetClientSize(int* width, int* height) = 0;
    virtual void RaiseAndFocus() = 0;
    virtual void PostClose() = 0;
    virtual void PostQuit(int code) = 0;
    // Dispatches messages and runs idle passes until PostQuit; returns its code.
    virtual int RunLoop(const std::function<void(const kit::os::Message&)>& onMessage,
                        const std::function<bool()>& onIdle) = 0;

    // The cursor.
    virtual int ShowCursor(bool show) = 0;
    virtual void GetCursorScreenPos(int* x, int* y) = 0;
    virtual void ClientToScreen(int* x, int* y) = 0;
    virtual void SetCursorScreenPos(int x, int y) = 0;
};

// kit::os behind the shell.
class KitShellPlatform : public ShellPlatform {
public:
    uint64_t Counter() override;
    uint64_t Frequency() override;
    void Sleep(unsigned milliseconds) override;
    bool CreateWindow(const ScreenSettings& screen, std::string* error) override;
    void DestroyWindow() override;
    void* NativeWindow() override;
    bool IsMinimised() override;
    bool IsVisible() override;
    void GetClientSize(int* width, int* height) override;
    void RaiseAndFocus() override;
    void PostClose() override;
    void PostQuit(int code) override;
    int RunLoop(const std::function<void(const kit::os::Message&)>& onMessage,
                const std::function<bool()>& onIdle) override;
    int ShowCursor(bool show) override;
    void GetCursorScreenPos(int* x, int* y) override;
    void ClientToScreen(int* x, int* y) override;
    void SetCursorScreenPos(int x, int y) override;
};
