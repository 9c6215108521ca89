// The whole game on level 1 in a 160 x 120 offscreen window, run by the application
// object through kit::os as `make run` runs it: the editor frame and its control panel
// in windowed mode and not in full screen, the race held by the panel and stepped one
// frame, File > Reset with the editor still drawing, clicks in the panel keeping the
// game window's focus, and no GL error on the way.
#include "app/RegisterAllClasses.h"
#include "core/MainApp.h"
#include "core/MainProgram.h"
#include "core/ShellServices.h"
#include "editor/EditorFrame.h"
#include "kit/os/os.h"
#include "kit/os/window.h"
#include "kit/ui/ui.h"
#include "physics/PhysicsEngine.h"
#include "tests/support/TestSupport.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

constexpr unsigned kGlNoError = 0;
// Past the window's update and drawing warm-ups.
constexpr int kWarmUpPasses = 20;
constexpr int kHeldFrames = 600;
// A frame step needs 5 ms of clock; one pass waits that long first.
constexpr unsigned kFrameWaitMs = 6;
// The panel's stored place (x y width height check): its title bar at (20, 38), its
// Pause button at (30, 66).
constexpr const char* kPanelRecord = "\"Control Panel\" 10 30 221 77 338\n";
constexpr int kPanelTitleX = 20;
constexpr int kPanelTitleY = 38;
constexpr int kPauseX = 30;
constexpr int kPauseY = 66;

// The live shell, writing down what the window tells the running game state.
class WatchedShellServices : public LiveShellServices {
public:
    int MainProgramSystemMessage(const char* command) override {
        sent.emplace_back(command);
        return LiveShellServices::MainProgramSystemMessage(command);
    }
    std::vector<std::string> sent;
};

class EditorInTheGameWindow : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterAllClasses();
        testsupport::CopyRunData();
        const std::string config = testsupport::TestFolder() + "/config";
        setenv("XDG_CONFIG_HOME", config.c_str(), 1);
        std::filesystem::create_directories(config + "/vostek");
        testsupport::WriteFile(config + "/vostek/window-positions.txt", kPanelRecord);
    }
    void TearDown() override {
        if (app) {
            app->ExitApplication();
            app->DetachMainWindow();
            platform.DestroyWindow();
        }
        delete app;
        unsetenv("XDG_CONFIG_HOME");
    }

    // The run folder's configuration at 160 x 120, windowed or full screen.
    void Start(bool fullscreen) {
        const std::string name = "data/pc/config.txt";
        std::string text = testsupport::ReadFile(name), kept;
        size_t at = 0;
        while (at < text.size()) {
            size_t end = text.find('\n', at);
            end = end == std::string::npos ? text.size() : end + 1;
            const std::string line = text.substr(at, end - at);
            const bool screenKey = line.rfind("screenWidth ", 0) == 0 || line.rfind("screenHeight ", 0) == 0 ||
                                   line.rfind("fullscreen ", 0) == 0;
            if (!screenKey) {
                kept += line;
            }
            at = end;
        }
        testsupport::WriteFile(name, std::string("screenWidth 160\nscreenHeight 120\nfullscreen ") +
                                         (fullscreen ? "1" : "0") + "\n" + kept);
        app = new CMainApp(&services, &platform);
        MainProgram::Instance()->RequestGame("GameBrisan"); // a race, whatever the configuration starts
        const char* argv[] = {"vostek"};
        ASSERT_TRUE(app->InitInstance(1, argv));
    }

    // `count` passes of the game's loop: the waiting messages, then one idle pass after
    // a frame's wait.
    void Run(int count) {
        for (int pass = 0; pass < count; ++pass) {
            kit::os::Message message;
            while (kit::os::PollMessage(&message)) {
                app->GetRenderWindow().WndProc(message);
            }
            kit::os::SleepMs(kFrameWaitMs);
            app->OnIdle(0);
        }
    }

    static unsigned GlError() {
        using GetError = unsigned (*)();
        auto getError = reinterpret_cast<GetError>(SDL_GL_GetProcAddress("glGetError"));
        return getError && SDL_GL_GetCurrentContext() ? getError() : ~0u;
    }

    static float PhysicsTime() { return PhysicsEngine::Instance()->GetSimulatedTime(); }

    WatchedShellServices services;
    KitShellPlatform platform;
    CMainApp* app = nullptr;
};

} // namespace

TEST_F(EditorInTheGameWindow, FullScreenHasNoEditor) {
    Start(true);
    Run(kWarmUpPasses);
    EXPECT_EQ(app->GetMainFrame(), nullptr);
    EXPECT_FALSE(kit::ui::IsStarted());
    EXPECT_EQ(kit::os::MenuStripHeight(), 0);
    EXPECT_EQ(GlError(), kGlNoError);
}

TEST_F(EditorInTheGameWindow, ThePanelHoldsAndStepsTheRaceAndResetKeepsTheEditor) {
    Start(false);
    auto* frame = dynamic_cast<EditorFrame*>(app->GetMainFrame());
    ASSERT_NE(frame, nullptr);
    ASSERT_TRUE(kit::ui::IsStarted());
    EXPECT_GT(kit::os::MenuStripHeight(), 0);
    Run(kWarmUpPasses);
    EXPECT_GT(kit::ui::DrawnFrames(), 0) << "the bar is drawn over the race";
    EXPECT_GT(PhysicsTime(), 0.0f) << "the race runs";

    // Debug > Control Panel, then a click on its title: the game window keeps the focus.
    frame->Menu().Click(EditorFrame::kControlPanel);
    Run(3);
    kit::ui::TestMouseButton(kPanelTitleX, kPanelTitleY, true);
    Run(1);
    kit::ui::TestMouseButton(kPanelTitleX, kPanelTitleY, false);
    Run(2);
    EXPECT_TRUE(kit::os::HasFocus());

    // A click on Pause (the first button under the title) holds the race.
    kit::ui::TestMouseButton(kPauseX, kPauseY, true);
    Run(1);
    kit::ui::TestMouseButton(kPauseX, kPauseY, false);
    Run(2);
    ASSERT_TRUE(frame->Panel().IsPausedNow());
    const float held = PhysicsTime();
    const long drawnBefore = kit::ui::DrawnFrames();
    Run(kHeldFrames);
    EXPECT_EQ(PhysicsTime(), held) << "paused: no race time";
    EXPECT_GE(kit::ui::DrawnFrames() - drawnBefore, kHeldFrames / 2) << "the frame and editor go on";

    frame->Panel().PressStep();
    Run(1);
    const float stepped = PhysicsTime();
    EXPECT_GT(stepped, held) << "one step runs one frame";
    EXPECT_LE(stepped - held, RenderWindow::kMaxFrameTime + 1e-3f);
    Run(5);
    EXPECT_EQ(PhysicsTime(), stepped) << "and only one";

    frame->Panel().PressPause();
    frame->Menu().Click(EditorFrame::kReset);
    const long drawnAtReset = kit::ui::DrawnFrames();
    Run(kWarmUpPasses);
    EXPECT_TRUE(kit::ui::IsStarted());
    EXPECT_GT(kit::ui::DrawnFrames(), drawnAtReset + kWarmUpPasses / 2) << "the editor still draws after Reset";

    EXPECT_EQ(std::count(services.sent.begin(), services.sent.end(), "lost focus"), 0);
    EXPECT_EQ(GlError(), kGlNoError);
}
