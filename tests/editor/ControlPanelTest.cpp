// The control panel: its speed field, Pause and Step, and how the idle pass reads it.
#include "core/MainApp.h"
#include "core/RenderWindow.h"
#include "editor/ControlPanel.h"
#include "tests/core/RecordingShell.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Bounds the warm-up loop, so a shell that never gives game time lets the test fail instead of
// hanging it.
constexpr int kWarmUpLimit = 30;

EditorControlPanel MakePanel() { return EditorControlPanel(testsupport::TestFolder() + "/positions.txt"); }

// Writes down the order in which the idle pass asks.
class QueryRecordingPanel : public CControlPanel {
public:
    std::vector<std::string> asked;
    float GetSpeed() override {
        asked.emplace_back("speed");
        return 1.0f;
    }
    bool IsPaused() override {
        asked.emplace_back("paused");
        return false;
    }
    // False stands for a cleared box, which the idle pass turns into physicsHeld being true.
    bool IsPhysicsSimulation() override {
        asked.emplace_back("physics");
        return false;
    }
};

// A main frame that hands the test's own panel to the shell. The pointer is borrowed: the panels
// live on the stacks of the tests.
class PanelFrame : public CMainFrame {
public:
    explicit PanelFrame(CControlPanel* panel) : panel(panel) {}
    CControlPanel* GetControlPanel() override { return panel; }
    CControlPanel* panel;
};

class PanelUnderTheShell : public ::testing::Test {
protected:
    // Call this before Idle is used for checks. It resets the global speed and pause, starts the
    // app with a frame that carries the panel, activates the window and uses up the warm-up
    // passes.
    void Start(CControlPanel* panel) {
        gameSpeed = 1.0f;
        gamePaused = false;
        services.screen.fullscreen = false;
        // Set before InitInstance, so that the frame the app gets is one that returns this panel.
        services.makeFrame = [panel] { return new PanelFrame(panel); };
        const char* argv[] = {"vostek"};
        ASSERT_TRUE(app.InitInstance(1, argv));
        kit::os::Message activate;
        activate.type = kit::os::MessageType::Activate;
        app.GetRenderWindow().WndProc(activate);
        // The first passes after the window comes up are its warm-up: no game time.
        for (int pass = 0; pass < kWarmUpLimit && Idle().empty(); ++pass) {
        }
    }
    // One idle pass after a frame of `seconds`; the game time it gave.
    std::vector<std::string> Idle(double seconds = 0.02) {
        services.calls.clear();
        platform.Advance(seconds);
        app.OnIdle(0);
        // An empty result means that the pass gave no update, which is how Start recognises a
        // warm-up pass.
        return services.Named("MainProgramUpdate");
    }
    // These globals outlive the app, so a speed, pause or held physics step left behind would
    // reach the next test.
    void TearDown() override {
        gameSpeed = 1.0f;
        gamePaused = false;
        physicsHeld = false;
    }

    RecordingShellServices services;
    FakeShellPlatform platform;
    CMainApp app{&services, &platform};
};

} // namespace

TEST(ControlPanelSpeed, TheFieldIsScannedAndBadTextKeepsTheSpeed) {
    EditorControlPanel panel = MakePanel();
    struct Case {
        const char* text;
        float speed;
    };
    // The order of the cases matters, since one panel runs through them all: abc and the empty
    // text keep the 0.5 set before them. Scanning stops at the first character that does not fit,
    // so 2.5x gives 2.5, and neither 0 nor -1 is clamped.
    const Case cases[] = {
        {"1.0", 1.0f}, {"0.5", 0.5f}, {"abc", 0.5f}, {"", 0.5f}, {"0", 0.0f}, {"2.5x", 2.5f}, {"-1", -1.0f},
    };
    for (const Case& c : cases) {
        panel.SpeedText() = c.text;
        EXPECT_EQ(panel.GetSpeed(), c.speed) << c.text;
    }
    EXPECT_EQ(panel.SpeedText(), "-1") << "the field shows the text as typed";
}

TEST(ControlPanelButtons, PauseSwitchesTheTextsAndStepsState) {
    EditorControlPanel panel = MakePanel();
    EXPECT_STREQ(panel.PauseButtonText(), "Pause");
    EXPECT_FALSE(panel.IsStepEnabled());
    EXPECT_FALSE(panel.IsPaused());
    // The button names what the next press will do, so it reads Play while paused. Step is enabled
    // only in that state.
    panel.PressPause();
    EXPECT_STREQ(panel.PauseButtonText(), "Play");
    EXPECT_TRUE(panel.IsStepEnabled());
    EXPECT_TRUE(panel.IsPaused());
    panel.PressPause();
    EXPECT_STREQ(panel.PauseButtonText(), "Pause");
    EXPECT_FALSE(panel.IsStepEnabled());
    EXPECT_TRUE(panel.IsPhysicsSimulation());
}

TEST_F(PanelUnderTheShell, TwoStepPressesBeforeOneIdlePassAdvanceOneFrame) {
    EditorControlPanel panel = MakePanel();
    Start(&panel);
    panel.PressPause();
    // A paused pass still calls MainProgramUpdate, with a game time of 0.
    EXPECT_EQ(Idle(), std::vector<std::string>{"MainProgramUpdate 0"});
    // Presses do not add up: both are used by the next pass, which gives one frame of 0.02, and
    // the pass after it is back to 0.
    panel.PressStep();
    panel.PressStep();
    EXPECT_EQ(Idle(), std::vector<std::string>{"MainProgramUpdate 0.02"});
    EXPECT_EQ(Idle(), std::vector<std::string>{"MainProgramUpdate 0"});
    EXPECT_EQ(Idle(), std::vector<std::string>{"MainProgramUpdate 0"});
    panel.PressPause();
    EXPECT_EQ(Idle(), std::vector<std::string>{"MainProgramUpdate 0.02"});
    panel.SpeedText() = "0";
    EXPECT_EQ(Idle(), std::vector<std::string>{"MainProgramUpdate 0"}) << "speed 0 stands still while running";
}

TEST_F(PanelUnderTheShell, TheIdlePassAsksSpeedThenPauseThenPhysics) {
    QueryRecordingPanel panel;
    Start(&panel);
    // The warm-up passes in Start have already asked the panel, so their entries are dropped to
    // leave those of a single pass.
    panel.asked.clear();
    Idle();
    EXPECT_EQ(panel.asked, (std::vector<std::string>{"speed", "paused", "physics"}));
    EXPECT_FALSE(app.IsPhysicsSimulation());
    EXPECT_TRUE(physicsHeld) << "a cleared box holds the physics step";
}
