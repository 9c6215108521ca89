/*
 * Brings the application up, runs it and takes it down. InitInstance starts the log, reads the
 * screen settings, makes the window or the editor frame and then starts the game, leaving through
 * Fail on an error. Run hands messages to renderWindow and calls OnIdle, which copies the editor's
 * speed and pause into shared globals before it steps a frame. The shut-down can be reached from
 * several places, so ExitApplication keeps a flag that limits it to one pass.
 */
#include "core/MainApp.h"

#include "core/Debug.h"
#include "core/MainFrame.h"
#include "core/ShellServices.h"
#include "kit/os/os.h"

#include <sys/utsname.h>

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>

std::string startDirectory;
std::vector<std::string> parameters;

namespace {

CMainApp* theApp = nullptr;

std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string Format(const char* format, ...) {
    va_list args;
    va_start(args, format);
    va_list copy;
    va_copy(copy, args);
    // The first pass only measures, and it consumes its argument list, so it works on a copy and
    // leaves args for the second pass.
    int length = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    std::string text(length > 0 ? static_cast<size_t>(length) : 0, '\0');
    if (length > 0) {
        // The size includes the terminating zero, which lands on the string's own terminator.
        std::vsnprintf(text.data(), text.size() + 1, format, args);
    }
    va_end(args);
    return text;
}

// Compares representations rather than values, so a NaN equals the same NaN; with == it would
// differ from itself.
bool SameBits(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }

const char* const kDashes = "---------------------------------------------------\n";

} // namespace

CMainApp::CMainApp(ShellServices* services, ShellPlatform* platform)
    : services(services), platform(platform), renderWindow(services, platform) {
    theApp = this;
    WindowOwner::Install(this);
    AddShellWatches();
}

CMainApp::~CMainApp() {
    RemoveShellWatches();
    // Only the object still registered clears the global hooks, so destroying an older one leaves
    // a newer one's in place.
    if (theApp == this) {
        theApp = nullptr;
        WindowOwner::Install(nullptr);
        Debug::SetExitHook(nullptr);
    }
    delete mainFrame;
}

CMainApp* CMainApp::Instance() { return theApp; }

void CMainApp::AddShellWatches() {
    Debug& debug = *Debug::Instance();
    // The frame rate and frame time watches capture this, so their ids are kept and the destructor
    // removes them before the object goes away.
    shellWatches.push_back(
        debug.AddWatch("frame rate", [this] { return Format("%.1f", renderWindow.Frames().FramesPerSecond()); }));
    shellWatches.push_back(
        debug.AddWatch("frame time", [this] { return Format("%.2f ms", renderWindow.Frames().LastFrameMs()); }));
    shellWatches.push_back(
        debug.AddWatch("speed", [] { return gamePaused ? std::string("paused") : Format("%.2f", gameSpeed); }));
}

void CMainApp::RemoveShellWatches() {
    for (int id : shellWatches) {
        Debug::Instance()->RemoveWatch(id);
    }
    shellWatches.clear();
}

void CMainApp::RestoreDisplay(int) {
    if (theApp) {
        theApp->platform->DestroyWindow();
    }
}

// Shows the reason, undoes what start-up has done so far and returns false, so that InitInstance
// can return its result directly. The full shut-down runs only once a window or an editor frame
// exists; before that, destroying the platform window is enough.
bool CMainApp::Fail(const std::string& text) {
    DebugMessageBox("%s", text.c_str());
    exitCode = kStartupAbortCode;
    if (windowAttached || mainFrame) {
        ExitApplication();
        DetachMainWindow();
    }
    platform->DestroyWindow();
    return false;
}

bool CMainApp::InitInstance(int argc, const char* const* argv) {
    parameters.clear();
    for (int i = 0; i < argc; ++i) {
        parameters.emplace_back(argv[i] ? argv[i] : "");
    }

    services->DebugInit();
    // Installed before the steps that can fail, so that an exit through Debug during start-up also
    // takes the window down.
    Debug::SetExitHook(RestoreDisplay);
    {
        kit::os::LocalTime now = kit::os::GetLocalTime();
        services->Trace(kDashes);
        services->Trace("Vostek\n");
        services->Trace(kDashes);
        services->Trace(Format("Build: %s %s\n", __DATE__, __TIME__));
        services->Trace("Version 1.00\n");
        services->Trace("\n");
        services->Trace(Format("Started at: %04d-%02d-%02d %02d:%02d:%02d\n", now.year, now.month, now.day,
                               now.hour, now.minute, now.second));
        utsname system{};
        if (uname(&system) == 0) {
            services->Trace(Format("System: %s %s\n", system.sysname, system.release));
        }
    }

    std::string directory = services->CurrentDirectory();
    startDirectory = directory + "\\";
    services->Trace(Format("Starting in directory %s\n", startDirectory.c_str()));

    services->SetAccessibilityKeys(false);
    services->AddDataFile("data\\vostek.dat");

    ScreenSettings screen;
    if (!services->ReadScreenSettings(&screen)) {
        return Fail("Could not load data\\pc\\config.txt (working folder " + directory + ")");
    }
    // One bad dimension replaces both: 1024 x 0 becomes 800 x 600, not 1024 x 600.
    if (screen.width < 1 || screen.height < 1) {
        DebugWarning("CMainApp::InitInstance - screen size %d x %d is too small, using 800 x 600\n",
                     screen.width, screen.height);
        screen.width = 800;
        screen.height = 600;
    }
    fullscreen = screen.fullscreen;
    services->SetGraphicsScreen(screen);

    services->Trace("Parameters\n");
    for (size_t i = 0; i < parameters.size(); ++i) {
        services->Trace(Format("  %2d: %s\n", static_cast<int>(i), parameters[i].c_str()));
        if (parameters[i] == "software_vertices" || parameters[i] == "vertex") {
            services->SetSoftwareVertexProcessing(true);
        }
    }

    renderWindow.SetScreen(screen.width, screen.height, screen.fullscreen);
    if (fullscreen) {
        if (!renderWindow.Create(nullptr)) {
            return Fail(renderWindow.GetCreateError());
        }
        windowAttached = true;
    } else {
        // mainFrame is set before LoadFrame runs, so a failed load makes Fail run the shut-down
        // and delete the frame.
        mainFrame = services->CreateEditorFrame();
        if (!mainFrame || !mainFrame->LoadFrame(&renderWindow)) {
            std::string error = renderWindow.GetCreateError();
            return Fail(error.empty()
                            ? std::string("CMainApp::InitInstance - could not make the editor frame")
                            : error);
        }
    }

    services->InputStartup();
    services->BannerAdInitialize();
    if (!services->MainProgramInit()) {
        return Fail("Could not load data\\pc\\config.txt (working folder " + directory + ")");
    }
    if (fullscreen) {
        platform->ShowCursor(false);
    }
    return true;
}

void CMainApp::ReadEditorSpeed() {
    CControlPanel* panel = mainFrame ? mainFrame->GetControlPanel() : nullptr;
    if (!panel) {
        return;
    }
    float speed = panel->GetSpeed();
    float taken = speed;
    // Tested first because a NaN fails both range comparisons below and would pass through
    // unchanged. A speed that is not finite keeps the current gameSpeed; otherwise -2 becomes 0
    // and 25 becomes 10.
    if (!std::isfinite(speed)) {
        taken = gameSpeed;
    } else if (speed < 0.0f) {
        taken = 0.0f;
    } else if (speed > kMaxGameSpeed) {
        taken = kMaxGameSpeed;
    }
    // Warns only when the panel's value was altered and differs from the last pass, so a field
    // left at 25 is reported once and not every frame.
    if (!SameBits(taken, speed) && !SameBits(speed, lastPanelSpeed)) {
        DebugWarning("CMainApp::OnIdle - editor speed %g taken as %g\n", speed, taken);
    }
    lastPanelSpeed = speed;
    gameSpeed = taken;
    // Ask only once per pass: a pending single step answers false a single time, and a second call
    // would use it up.
    gamePaused = panel->IsPaused();
    physicsSimulation = panel->IsPhysicsSimulation();
    physicsHeld = !physicsSimulation;
}

bool CMainApp::OnIdle(long count) {
    (void)count;
    services->UpdateWatches();
    ReadEditorSpeed();
    renderWindow.Tick();
    return true;
}

int CMainApp::Run() {
    int code = platform->RunLoop([this](const kit::os::Message& message) { renderWindow.WndProc(message); },
                                 [this]() {
                                     OnIdle(0);
                                     return renderWindow.LastStepWasEarly();
                                 });
    // The shut-down runs while the frame still exists. Deleting the frame afterwards calls
    // ExitApplication again through OnDestroy, which returns at once.
    ExitApplication();
    DetachMainWindow();
    platform->DestroyWindow();
    exitCode = code;
    return code;
}

void CMainApp::ExitApplication() {
    if (exited) {
        return;
    }
    // Set before any work, so that a call arriving from within the shut-down, such as from a
    // window being destroyed, does not start it again.
    exited = true;
    services->Trace("MainProgram::Instance()->Exit()\n");
    services->MainProgramExit();
    services->Trace("MainProgram::Instance()->Exit() ok\n");
    services->InputShutdown();
    services->UnregisterDefaultMapper();
    services->Trace("InputController::Instance()->Exit() ok\n");
    services->Trace("MainProgram::Exit - shutting down Banner Ad stuff\n");
    services->BannerAdTerminate();
    services->SetAccessibilityKeys(true);
    services->Trace("renderWindow.Destroy() \n");
    renderWindow.Destroy();
    services->Trace("renderWindow.Destroy() ok\n");
}

void CMainApp::DetachMainWindow() {
    windowAttached = false;
    if (CMainFrame* frame = mainFrame) {
        // Cleared before OnDestroy, so a nested call finds no frame and cannot delete it twice.
        mainFrame = nullptr;
        frame->OnDestroy();
        delete frame;
    }
}

void ExitApplication() {
    if (CMainApp* app = CMainApp::Instance()) {
        app->ExitApplication();
    }
}

void DetachMainWindow() {
    if (CMainApp* app = CMainApp::Instance()) {
        app->DetachMainWindow();
    }
}

void SetAccessibilityKeys(bool restore) { (void)restore; }
