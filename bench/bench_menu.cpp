// The menu manager's frame on the front end's two busiest screens: microseconds per
// BrisanMenu::Update (with the refill of the text variables) and per Render of
// "bike_selection" and "track_selection", loaded from the shipped archive, drawn on the
// kit's null device at 800 x 600. The update's target: below 500 us. Run from the
// release run folder.
#include "bench/FigurePrinter.h"
#include "bench/NullDevice.h"
#include "core/FileSystem.h"
#include "core/MessageServer.h"
#include "frontend/BrisanMenu.h"
#include "frontend/FrontendClasses.h"
#include "game/GameParameters.h"
#include "render/Camera.h"
#include "render/RwGraphics.h"
#include "render/TextDisplay.h"
#include "render/TextManager.h"

#include <chrono>
#include <cstdio>
#include <vector>

namespace {

constexpr int kFrames = 600;
constexpr float kFrame = 1.0f / 60.0f;
constexpr const char* kScreens[] = {"bike_selection", "track_selection"};
constexpr const char* kScreenArchive = "<PP>\\Menu\\menuxml.dat";

double Microseconds(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - since).count();
}

} // namespace

int main() {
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
    TextDisplay::Instance()->Exit();
    FileSystem::Instance()->RemoveDataFile(kScreenArchive);
    MessageServer::Instance()->Shutdown();
    RwGraphics::Instance()->DestroyCamera();
    bench::StopNullGraphics();
    return 0;
}
