// vostek_scripted: the game with one more state, "GameScripted", whose behaviour the
// command line sets, so that tests can run the whole program headless:
//   close_after=N   closes the window (as the menu's quit does) in its N-th update
//   fatal_after=N   reports a fatal error in its N-th update
// Every Init, Update, Render and Exit of the state is written to the log. Like the
// game's states it starts graphics in Init and, each frame, clears the primary camera
// and shows it.
#include "app/RegisterAllClasses.h"
#include "core/Debug.h"
#include "core/GameState.h"
#include "core/MainApp.h"
#include "core/Registries.h"
#include "core/ShellServices.h"
#include "render/Camera.h"
#include "render/RwGraphics.h"

#include <cstdlib>
#include <cstring>
#include <string>

namespace {

int closeAfter = -1;
int fatalAfter = -1;

int WordValue(const char* word, const char* key) {
    size_t length = std::strlen(key);
    return std::strncmp(word, key, length) == 0 ? std::atoi(word + length) : -1;
}

class GameScripted : public GameState {
public:
    intptr_t OnMessage(int, void*) override { return 0; }
    void Init() override {
        Debug::Instance()->Message("scripted init");
        RwGraphics* graphics = RwGraphics::Instance();
        bool started = graphics->Initialise();
        Debug::Instance()->Message(started ? "scripted graphics started" : "scripted graphics not started");
        graphics->CreateCamera();
        CMainApp::Instance()->GetRenderWindow().SetFocus();
        running = true;
    }
    void Exit() override {
        running = false;
        RwGraphics::Instance()->DestroyCamera();
        Debug::Instance()->Message("scripted exit");
    }
    void Update(float) override {
        ++updates;
        Debug::Instance()->Message(("scripted update " + std::to_string(updates)).c_str());
        if (updates == fatalAfter) {
            DebugFatalError("scripted fatal error");
        }
        if (updates == closeAfter) {
            CMainApp::Instance()->GetRenderWindow().Close();
        }
    }
    void Render() override {
        RwGraphics* graphics = RwGraphics::Instance();
        graphics->BeginPaint();
        bool cleared = graphics->GetPrimaryCamera()->Clear(Color::FromRGBA(0.2f, 0.4f, 0.6f, 1), 3);
        graphics->EndPaint(true);
        Debug::Instance()->Message(cleared ? "scripted render" : "scripted render without a camera");
    }

private:
    int updates = 0;
};

GameState* MakeScripted() { return new GameScripted; }

} // namespace

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (int n = WordValue(argv[i], "close_after="); n >= 0) {
            closeAfter = n;
        }
        if (int n = WordValue(argv[i], "fatal_after="); n >= 0) {
            fatalAfter = n;
        }
    }
    RegisterAllClasses();
    GameStateRegistry().Register("GameScripted", MakeScripted);
    LiveShellServices services;
    KitShellPlatform platform;
    CMainApp app(&services, &platform);
    if (!app.InitInstance(argc, argv)) {
        return app.ExitCode();
    }
    return app.Run();
}
