// The menu manager's frame on the front end's two busiest screens: microseconds per
// BrisanMenu::Update (with the refill of the text variables) and per Render of
// "bike_selection" and "track_selection", loaded from the shipped archive, drawn on the
// kit's null device at 800 x 600. The update's target: below 500 us.
// Then the menu state in the game's own shell on the GL device at 800 x 600 (a hidden
// window), with the 3-D scene: milliseconds per drawn frame (MainProgram::Render) of the
// bike, rider and track selections, each slid in first. The target: each at most half of
// race_sim's "ms per drawn frame" at 800 (`race_sim 600 0.02 800`) on the same machine.
// Run from the release run folder.
#include "app/RegisterAllClasses.h"
#include "bench/FigurePrinter.h"
#include "bench/NullDevice.h"
#include "core/FileSystem.h"
#include "core/MainApp.h"
#include "core/MainProgram.h"
#include "core/MessageServer.h"
#include "core/ShellServices.h"
#include "core/TalvernFileSystem.h"
#include "frontend/BrisanMenu.h"
#include "frontend/FrontendClasses.h"
#include "frontend/GameBrisanMenu.h"
#include "frontend/menu/Menu.h"
#include "game/GameParameters.h"
#include "render/Camera.h"
#include "render/RwGraphics.h"
#include "render/TextDisplay.h"
#include "render/TextManager.h"
#include "render/TextureManager.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

constexpr int kFrames = 600;
constexpr float kFrame = 1.0f / 60.0f;
constexpr const char* kScreens[] = {"bike_selection", "track_selection"};
constexpr const char* kScreenArchive = "<PP>\\Menu\\menuxml.dat";

constexpr int kScreenWidth = 800, kScreenHeight = 600;
constexpr int kDrawnFrames = 300;
constexpr int kSlideFrames = 90; // a screen is fully slid in well before
constexpr const char* kSceneScreens[] = {"bike_selection", "profile_character_selection", "track_selection"};

double Microseconds(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - since).count();
}

double Milliseconds(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - since).count();
}

// The game's shell in a window of the bench's size.
class WindowedShell : public LiveShellServices {
public:
    bool ReadScreenSettings(ScreenSettings* screen) override {
        if (!LiveShellServices::ReadScreenSettings(screen)) {
            return false;
        }
        screen->fullscreen = false;
        screen->width = kScreenWidth;
        screen->height = kScreenHeight;
        return true;
    }
};

// One update as the game's window runs it.
void UpdateLikeTheGame(ShellServices& services) {
    services.AudioUpdate(kFrame);
    services.InputUpdate(kFrame);
    MainProgram::Instance()->Update(kFrame);
    services.AudioPostUpdate(kFrame);
}

// The null device's figures: the menu manager alone, no scene.
int TimeUpdateAndRender() {
    bench::SetModelPaths();
    FileSystem::Instance()->SetPath("<PP>", "data\\pc\\"); // as the game gives it: the levels lie under it
    if (!bench::StartNullGraphics()) {
        std::fprintf(stderr, "bench_menu: the graphics did not start\n");
        return 1;
    }
    RwGraphics::Instance()->CreateCamera();
    MessageServer::Instance()->Init();
    RegisterFrontendClasses();
    FileSystem::Instance()->AddDataFile(kScreenArchive, true);
    GameParameters::Instance()->textsLoaded = TextManager::Instance()->LoadTexts("english");
    TextDisplay::Instance()->Init();
    RwGraphics::Instance()->SetCamera(RwGraphics::Instance()->GetPrimaryCamera(), false);

    BrisanMenu* menu = BrisanMenu::Instance();
    const bench::FigureStyle style{.labelWidth = 32, .valueWidth = 8, .decimals = 1, .median = true, .max = true};
    for (const char* screen : kScreens) {
        menu->Init(false);
        menu->SetMenu(screen);
        if (!menu->GetScreen()) {
            std::printf("%s: the screen did not load\n", screen);
            continue;
        }
        std::vector<double> updates, renders;
        for (int frame = 0; frame < kFrames; ++frame) {
            auto start = std::chrono::steady_clock::now();
            menu->Update(kFrame);
            updates.push_back(Microseconds(start));
            start = std::chrono::steady_clock::now();
            menu->Render();
            renders.push_back(Microseconds(start));
        }
        bench::PrintFigures(bench::Text("%s Update", screen), "us", updates, style);
        bench::PrintFigures(bench::Text("%s Render", screen), "us", renders, style);
    }
    menu->Shutdown();
    TextureManager::Instance()->Clear(); // the scene's dictionaries, before the device goes
    TextDisplay::Instance()->Exit();
    FileSystem::Instance()->RemoveDataFile(kScreenArchive);
    MessageServer::Instance()->Shutdown();
    RwGraphics::Instance()->DestroyCamera();
    bench::StopNullGraphics();
    return 0;
}

// The GL figures: the menu state with its scene, each screen slid in, then its frames
// drawn (updated between draws as the game does; only the draw is timed).
int TimeDrawnFrames() {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("ALSOFT_DRIVERS", "null", 1);
    RegisterAllClasses();
    RwInstallFileSystem();
    WindowedShell services;
    KitShellPlatform platform;
    CMainApp app(&services, &platform);
    GameParameters::Instance()->soakTest = true; // no intro videos: the menus start at once
    MainProgram* program = MainProgram::Instance();
    program->RequestGame(GameBrisanMenu::kStateName);
    const char* appArgs[] = {"bench_menu"};
    if (!app.InitInstance(1, appArgs)) {
        std::fprintf(stderr, "bench_menu: the game's shell did not start\n");
        return 1;
    }
    GameParameters::Instance()->activeTrack = 1;
    BrisanMenu* menu = BrisanMenu::Instance();
    const bench::FigureStyle style{
        .labelWidth = 46, .valueWidth = 8, .decimals = 2, .median = true, .max = true};
    for (const char* screen : kSceneScreens) {
        menu->SwitchTo(screen);
        for (int frame = 0; frame < kSlideFrames; ++frame) {
            UpdateLikeTheGame(services);
        }
        const Menu* shown = menu->GetScreen();
        if (menu->menu != screen || !shown || shown->GetTransitionState() != Menu::kTransitionShown) {
            std::printf("%s: the screen did not show (the menus are on \"%s\")\n", screen,
                        menu->menu.c_str());
            continue;
        }
        std::vector<double> drawn;
        for (int frame = 0; frame < kDrawnFrames; ++frame) {
            UpdateLikeTheGame(services);
            const auto start = std::chrono::steady_clock::now();
            program->Render();
            drawn.push_back(Milliseconds(start));
        }
        bench::PrintFigures(bench::Text("%s drawn frame (GL)", screen), "ms", drawn, style);
    }
    app.ExitApplication();
    return 0;
}

} // namespace

int main() {
    const int drawnFigures = TimeDrawnFrames(); // first: the game's shell wants a fresh process
    const int nullFigures = TimeUpdateAndRender();
    return nullFigures != 0 ? nullFigures : drawnFigures;
}
