#pragma once
// CMainApp: the application object. InitInstance brings every subsystem up in a fixed
// order (debug log, working folder, archive, screen settings, window or editor frame,
// input, ads, main program); Run dispatches the window's messages to RenderWindow and
// runs the frame step whenever none waits; ExitApplication brings everything down
// again, once. The process ends with kOrderlyExitCode after the window is closed,
// kFatalExitCode after DebugFatalError and kStartupAbortCode when start-up aborts.
// The window and the editor frame below it reach its shut-down through WindowOwner
// (RenderWindow.h), which the application object installs while it exists.
#include "core/RenderWindow.h"

#include <string>
#include <vector>

class CMainFrame;
class ShellPlatform;
class ShellServices;

// The working folder at start-up followed by "\".
extern std::string startDirectory;
// The command line, program path first.
extern std::vector<std::string> parameters;

class CMainApp : public WindowOwner {
public:
    static constexpr float kMaxGameSpeed = 10.0f;

    CMainApp(ShellServices* services, ShellPlatform* platform);
    ~CMainApp() override;
    // The application object while one exists.
    static CMainApp* Instance();

    // The start-up sequence; false when start-up failed (the reason has been shown):
    // the process then ends with ExitCode().
    bool InitInstance(int argc, const char* const* argv);
    // Watches, the editor's speed, pause and physics box, then one frame step; always true (more
    // idle time wanted).
    bool OnIdle(long count);
    // The message loop; returns the exit code.
    int Run();
    int ExitCode() const { return exitCode; }

    // The shut-down sequence; a second call does nothing.
    void ExitApplication() override;
    // Lets go of the main window object (the editor frame is deleted).
    void DetachMainWindow() override;

    RenderWindow& GetRenderWindow() { return renderWindow; }
    CMainFrame* GetMainFrame() { return mainFrame; }
    bool IsFullscreen() const { return fullscreen; }
    bool HasExited() const { return exited; }
    // The control panel's "Physics Simulation" box as the last idle pass read it.
    bool IsPhysicsSimulation() const { return physicsSimulation; }

private:
    static void RestoreDisplay(int code);
    bool Fail(const std::string& text);
    void ReadEditorSpeed();
    // The shell's figures in the editor's watches window: frame rate, frame time and
    // the editor's speed ("paused" while paused); removed with the application object.
    void AddShellWatches();
    void RemoveShellWatches();

    ShellServices* services;
    ShellPlatform* platform;
    RenderWindow renderWindow;
    CMainFrame* mainFrame = nullptr;
    bool fullscreen = false;
    bool windowAttached = false;
    bool exited = false;
    int exitCode = 0;
    float lastPanelSpeed = 1.0f;
    bool physicsSimulation = true;
    std::vector<int> shellWatches;
};

// The shut-down sequence of the application object, if any.
void ExitApplication();
void DetachMainWindow();
// Windows' sticky-, toggle- and filter-key hot keys are switched off while the game
// runs and restored after; Linux has no such hot keys, so this does nothing.
void SetAccessibilityKeys(bool restore);
