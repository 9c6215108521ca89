/*
 * Passes the shell's calls on to the objects that do the work: LiveShellServices to the game's
 * singletons and KitShellPlatform to kit::os. The state kept here is the graphics target, which is
 * installed from outside, and the default input mapper, which lives from InputStartup to
 * UnregisterDefaultMapper. Since a singleton is built on its first Instance() call, the order in
 * which the shell calls these methods can also decide when a service comes into being.
 */
#include "core/ShellServices.h"

#include "core/BannerAdManager.h"
#include "core/DXInput.h"
#include "core/Debug.h"
#include "core/FileSystem.h"
#include "core/InputController.h"
#include "core/InputMapperDefault.h"
#include "core/KeyboardInput.h"
#include "core/MainApp.h"
#include "core/MainFrame.h"
#include "core/MainProgram.h"
#include "core/MouseInput.h"
#include "core/RwAudio.h"
#include "core/SettingsManager.h"
#include "core/StartupConfig.h"
#include "core/TimeInfo.h"
#include "core/VideoPlayer.h"
#include "kit/os/disk.h"
#include "kit/os/os.h"
#include "kit/os/window.h"

#include <memory>

// [SECTION] LiveShellServices

void LiveShellServices::DebugInit() {
    FileSystem* files = FileSystem::Instance(); // first: it is the log's place
    Debug::Instance()->Init();
    files->RemoveStaleTemporaryFiles();
}

void LiveShellServices::UpdateWatches() { Debug::Instance()->UpdateWatches(); }

// The text goes in as an argument and not as the format, so a percent sign in it is printed as it
// stands.
void LiveShellServices::Trace(const std::string& text) { DebugPrint("%s", text.c_str()); }

std::string LiveShellServices::CurrentDirectory() { return kit::os::CurrentDirectory(); }

void LiveShellServices::AddDataFile(const std::string& name) {
    FileSystem::Instance()->AddDataFile(name.c_str(), false);
}

bool LiveShellServices::ReadScreenSettings(ScreenSettings* screen) {
    SettingsManager* settings = SettingsManager::Instance();
    // A failed load leaves the caller's screen values untouched, so a freshly made ScreenSettings
    // keeps its 800 by 600 window.
    if (!settings->LoadSettings("data\\pc\\config.txt")) {
        return false;
    }
    screen->width = GetStartupInt(StartupKeys::kScreenWidth);
    screen->height = GetStartupInt(StartupKeys::kScreenHeight);
    screen->fullscreen = GetStartupBool(StartupKeys::kFullscreen);
    // Clear empties the whole manager, so files loaded before this call go as well; the three
    // values must be read before it.
    settings->Clear();
    return true;
}

// The leading :: picks the free function; without it the method would call itself without end.
void LiveShellServices::SetAccessibilityKeys(bool restore) { ::SetAccessibilityKeys(restore); }

// Graphics: through the render layer's ShellGraphics.
namespace {
// The base class with its empty methods is the default target, so shellGraphics is never null and
// the forwards below need no check.
ShellGraphics noGraphics;
ShellGraphics* shellGraphics = &noGraphics;
} // namespace

// Only the pointer is kept, not ownership: an installed object must outlive its use here, or be
// taken out by passing null before it is destroyed.
void SetShellGraphics(ShellGraphics* graphics) { shellGraphics = graphics ? graphics : &noGraphics; }
ShellGraphics* GetShellGraphics() { return shellGraphics; }

void LiveShellServices::SetGraphicsScreen(const ScreenSettings& screen) { shellGraphics->SetScreen(screen); }
void LiveShellServices::SetSoftwareVertexProcessing(bool on) {
    shellGraphics->SetSoftwareVertexProcessing(on);
}
// The handle is fetched at the time of the call, so the window has to be created first.
void LiveShellServices::SetGraphicsWindow() { shellGraphics->SetWindow(kit::os::NativeWindow()); }
void LiveShellServices::PaintBlack() { shellGraphics->PaintBlack(); }
void LiveShellServices::GraphicsExit() { shellGraphics->Exit(); }
void LiveShellServices::SetCameraRasterSize(int width, int height) {
    shellGraphics->SetCameraRasterSize(width, height);
}
void LiveShellServices::PrepareGraphics(double budgetMs) { shellGraphics->PrepareGraphics(budgetMs); }

// Audio.
void LiveShellServices::ClearAudioStarted() { RwAudio::Instance()->ClearStartedFlag(); }
void LiveShellServices::AudioUpdate(float dt) { RwAudio::Instance()->Update(dt); }
void LiveShellServices::AudioPostUpdate(float) { RwAudio::Instance()->PostUpdate(); }
void LiveShellServices::AudioExit() { RwAudio::Instance()->Exit(); }

// Input: the devices, the input controller and the shell's default mapper.
namespace {
// Owned here; the controller is handed the raw pointer, so the mapper has to be unregistered
// before it is destroyed or replaced by another InputStartup.
std::unique_ptr<InputMapperDefault> defaultMapper;
} // namespace

void LiveShellServices::InputStartup() {
    // Called for its side effect: the first Instance() builds the controller, here ahead of the
    // device start-up.
    InputController::Instance();
    DXInput::Instance()->Init();
    defaultMapper = std::make_unique<InputMapperDefault>();
    InputController::Instance()->RegisterInputMapper(defaultMapper.get());
}
// Shuts down the devices only; the default mapper stays registered until UnregisterDefaultMapper.
void LiveShellServices::InputShutdown() { DXInput::Instance()->Shutdown(); }
void LiveShellServices::UnregisterDefaultMapper() {
    if (!defaultMapper) {
        return;
    }
    // Unregistering comes first, since reset destroys the mapper and would leave the controller
    // with a dangling pointer. After reset the pointer is null, so a second call returns at the
    // check above.
    InputController::Instance()->UnregisterInputMapper(defaultMapper.get());
    defaultMapper.reset();
}
void LiveShellServices::InputUpdate(float dt) {
    KeyboardInput::Instance()->Update(dt);
    MouseInput::Instance()->Update(dt);
    DXInput::Instance()->Update(dt);
    // Last, after the three device updates, so that the controller does not run ahead of this
    // step's device state.
    InputController::Instance()->Update(dt);
}
void LiveShellServices::KeyDown(int virtualKey) { KeyboardInput::Instance()->OnKeyDown(virtualKey); }
void LiveShellServices::KeyUp(int virtualKey) { KeyboardInput::Instance()->OnKeyUp(virtualKey); }
bool LiveShellServices::IsMouseCaptured() { return MouseInput::Instance()->IsCaptured(); }
void LiveShellServices::SetMouseCaptured(bool captured) { MouseInput::Instance()->SetCaptured(captured); }
void LiveShellServices::SetMouseState(int x, int y, int buttons) {
    MouseInput::Instance()->SetState(x, y, buttons);
}
void LiveShellServices::SetMouseWheel(int steps) { MouseInput::Instance()->SetWheel(steps); }
void LiveShellServices::SetMousePosition(int x, int y) { MouseInput::Instance()->SetPosition(x, y); }

void LiveShellServices::VideoPlayerInit() { VideoPlayer::Instance()->Init(); }
bool LiveShellServices::VideoPlayerIsPlaying() { return VideoPlayer::Instance()->IsPlaying(); }
void LiveShellServices::VideoPlayerUpdate(float dt) { VideoPlayer::Instance()->Update(dt); }
void LiveShellServices::VideoPlayerExit() { VideoPlayer::Instance()->Exit(); }

CMainFrame* LiveShellServices::CreateEditorFrame() { return CMainFrame::Make(); }
bool LiveShellServices::BannerAdInitialize() { return BannerAdManager::Instance()->Initialize(); }
void LiveShellServices::BannerAdTerminate() { BannerAdManager::Instance()->Terminate(); }

void LiveShellServices::TimeInfoUpdate(float dt) { TimeInfo::Instance()->Update(dt); }

bool LiveShellServices::MainProgramInit() { return MainProgram::Instance()->Init(); }
void LiveShellServices::MainProgramExit() { MainProgram::Instance()->Exit(); }
bool LiveShellServices::MainProgramIsActive() { return MainProgram::Instance()->IsActive(); }
void LiveShellServices::MainProgramUpdate(float dt) { MainProgram::Instance()->Update(dt); }
bool LiveShellServices::MainProgramRender() { return MainProgram::Instance()->Render(); }
int LiveShellServices::MainProgramSystemMessage(const char* command) {
    return MainProgram::Instance()->SystemMessage(command);
}

// [SECTION] KitShellPlatform

uint64_t KitShellPlatform::Counter() { return kit::os::PerformanceCounter(); }
uint64_t KitShellPlatform::Frequency() { return kit::os::PerformanceFrequency(); }
void KitShellPlatform::Sleep(unsigned milliseconds) { kit::os::SleepMs(milliseconds); }

bool KitShellPlatform::CreateWindow(const ScreenSettings& screen, std::string* error) {
    // Copies the shell's settings into the window layer's own struct. ReadScreenSettings does not
    // set menuStrip, so it is 0 here unless the caller set it.
    kit::os::WindowDesc desc;
    desc.width = screen.width;
    desc.height = screen.height;
    desc.fullscreen = screen.fullscreen;
    desc.menuStrip = screen.menuStrip;
    return kit::os::CreateGameWindow(desc, error);
}

void KitShellPlatform::DestroyWindow() { kit::os::ShutdownVideo(); }
void* KitShellPlatform::NativeWindow() { return kit::os::NativeWindow(); }
bool KitShellPlatform::IsMinimised() { return kit::os::IsMinimised(); }
bool KitShellPlatform::IsVisible() { return kit::os::IsVisible(); }
void KitShellPlatform::GetClientSize(int* width, int* height) { kit::os::GetClientSize(width, height); }
void KitShellPlatform::RaiseAndFocus() { kit::os::RaiseAndFocus(); }
void KitShellPlatform::PostClose() { kit::os::PostClose(); }
void KitShellPlatform::PostQuit(int code) { kit::os::PostQuit(code); }

// Returns only once the loop has ended, so anything the callbacks capture by reference has to live
// that long.
int KitShellPlatform::RunLoop(const std::function<void(const kit::os::Message&)>& onMessage,
                              const std::function<bool()>& onIdle) {
    return kit::os::RunLoop(onMessage, onIdle);
}

int KitShellPlatform::ShowCursor(bool show) { return kit::os::ShowCursor(show); }
void KitShellPlatform::GetCursorScreenPos(int* x, int* y) { kit::os::GetCursorScreenPos(x, y); }
void KitShellPlatform::ClientToScreen(int* x, int* y) { kit::os::ClientToScreen(x, y); }
void KitShellPlatform::SetCursorScreenPos(int x, int y) { kit::os::SetCursorScreenPos(x, y); }
