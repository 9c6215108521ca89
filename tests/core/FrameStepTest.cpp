// The frame step's rules on a hand-driven clock.
#include "core/MainApp.h"
#include "core/RenderWindow.h"
#include "tests/core/RecordingShell.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

class FrameStep : public ::testing::Test {
protected:
    void SetUp() override {
        // These are globals that other tests change, so each test starts from normal speed and not
        // paused.
        gameSpeed = 1.0f;
        gamePaused = false;
        window.SetScreen(640, 480, true);
        // In full screen the window does no work until it has been told that it is active.
        kit::os::Message activate;
        activate.type = kit::os::MessageType::Activate;
        window.WndProc(activate);
        // The first step starts the clock; its frame is too short to count.
        EXPECT_TRUE(window.Tick());
        services.calls.clear();
    }

    // One step after `seconds`; returns the calls it made.
    std::vector<std::string> Step(double seconds) {
        services.calls.clear();
        platform.Advance(seconds);
        lastResult = window.Tick();
        return services.calls;
    }

    // Returns the number of the step, counted from 1, that first made a call beginning with the
    // given text, or -1 when the limit is reached. Only the beginning is compared because recorded
    // calls carry their arguments. The calls of the step found stay in services for further
    // checks.
    int StepsUntil(const std::string& call, int limit = 30) {
        for (int step = 1; step <= limit; ++step) {
            for (const std::string& c : Step(0.01)) {
                if (c.rfind(call, 0) == 0) {
                    return step;
                }
            }
        }
        return -1;
    }

    // The window keeps pointers to both fakes, so they are declared before it and destroyed after
    // it.
    RecordingShellServices services;
    FakeShellPlatform platform;
    RenderWindow window{&services, &platform};
    bool lastResult = false;
};

} // namespace

TEST_F(FrameStep, ShortFrameIsCarriedIntoTheNext) {
    // A step of 4 ms does no work but its time is not lost: the next one reports 0.004 + 0.004 =
    // 0.008. Tick returns true either way, so LastStepWasEarly is what tells the two apart.
    EXPECT_TRUE(Step(0.004).empty());
    EXPECT_TRUE(lastResult);
    EXPECT_TRUE(window.LastStepWasEarly());
    std::vector<std::string> calls = Step(0.004);
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls[0], "TimeInfoUpdate 0.008");
    EXPECT_FALSE(window.LastStepWasEarly());
}

TEST_F(FrameStep, StallIsClampedTo300Ms) {
    std::vector<std::string> calls = Step(2.0);
    ASSERT_FALSE(calls.empty());
    // The limit is applied before the time is handed out, so the clock and the audio both see 0.3
    // instead of 2.
    EXPECT_EQ(calls[0], "TimeInfoUpdate 0.3");
    EXPECT_EQ(services.Named("AudioUpdate"), std::vector<std::string>{"AudioUpdate 0.3"});
}

TEST_F(FrameStep, OrderOfOneFullStep) {
    // Gets past the first ten steps, in which updating and drawing are still held back and would
    // be absent from the list.
    for (int i = 0; i < 10; ++i) {
        Step(0.02);
    }
    services.videoPlaying = true;
    std::vector<std::string> expected = {
        "VideoPlayerUpdate 0.02", "TimeInfoUpdate 0.02",  "AudioUpdate 0.02", "InputUpdate 0.02",
        "MainProgramUpdate 0.02", "AudioPostUpdate 0.02", "MainProgramRender"};
    EXPECT_EQ(Step(0.02), expected);
}

TEST_F(FrameStep, UpdateAtSixthStepRenderAtTenth) {
    EXPECT_EQ(StepsUntil("MainProgramUpdate"), 6);
    // Updates run on steps 6, 7, 8, 9 and 10, and drawing joins on step 10. The count goes on from
    // step 6, hence 4.
    EXPECT_EQ(StepsUntil("MainProgramRender"), 4) << "the 10th accepted step";
    // The first render follows the fifth update within the same step.
    ASSERT_EQ(services.calls.size(), 6u);
    EXPECT_EQ(services.calls[3], "MainProgramUpdate 0.01");
    EXPECT_EQ(services.calls[5], "MainProgramRender");
}

TEST_F(FrameStep, EveryStepOfTheDrawingsWarmUpPreparesTheDeviceAndNoDrawingStepDoes) {
    // The nine steps that skip the drawing each give the device its budget, last in the
    // step; from the tenth on every step draws and prepares nothing.
    const std::string prepare =
        "PrepareGraphics " + RecordingShellServices::Number(float(RenderWindow::kWarmUpPrepareMs));
    for (int step = 1; step <= 12; ++step) {
        const std::vector<std::string> calls = Step(0.01);
        ASSERT_FALSE(calls.empty()) << "step " << step;
        if (step < 10) {
            EXPECT_EQ(calls.back(), prepare) << "step " << step;
            EXPECT_EQ(services.Named("PrepareGraphics").size(), 1u) << "step " << step;
        } else {
            EXPECT_EQ(calls.back(), "MainProgramRender") << "step " << step;
            EXPECT_TRUE(services.Named("PrepareGraphics").empty()) << "step " << step;
        }
    }
}

TEST_F(FrameStep, GoingInactiveAfterAnUpdateRestartsTheWarmUp) {
    for (int i = 0; i < 12; ++i) {
        Step(0.01);
    }
    // The window is minimised from inside the update, so whether it is active must be checked
    // again before drawing. Tick still returns true because the step had begun.
    services.onUpdate = [&] { platform.minimised = true; };
    std::vector<std::string> calls = Step(0.01);
    // Removed before the window is restored, or the next update would minimise it again.
    services.onUpdate = nullptr;
    EXPECT_TRUE(services.Named("MainProgramRender").empty());
    EXPECT_TRUE(lastResult);
    platform.minimised = false;
    // Both counts begin again from zero, giving the same 6 and 4 as after a fresh start.
    EXPECT_EQ(StepsUntil("MainProgramUpdate"), 6);
    EXPECT_EQ(StepsUntil("MainProgramRender"), 4);
}

TEST_F(FrameStep, InactiveWindowSleepsAndDoesNothing) {
    struct Case {
        const char* name;
        bool minimised, visible, running;
    };
    // Each case breaks one condition and leaves the other two met, so any one of them alone must
    // stop the step.
    const Case cases[] = {
        {"minimised", true, true, true},
        {"hidden", false, false, true},
        {"no running state", false, true, false},
    };
    for (const Case& c : cases) {
        platform.minimised = c.minimised;
        platform.visible = c.visible;
        services.active = c.running;
        platform.sleeps.clear();
        // Twelve steps would be enough to reach both updating and drawing if idle steps were
        // counted. Instead each one sleeps once and returns false.
        for (int i = 0; i < 12; ++i) {
            EXPECT_TRUE(Step(0.02).empty()) << c.name;
            EXPECT_FALSE(lastResult) << c.name;
        }
        EXPECT_EQ(platform.sleeps, std::vector<unsigned>(12, 5u)) << c.name;
    }
}

TEST_F(FrameStep, FullScreenNeedsActivationAndFocus) {
    kit::os::Message message;
    message.type = kit::os::MessageType::Deactivate;
    window.WndProc(message);
    EXPECT_FALSE(Step(0.02).size());
    EXPECT_FALSE(lastResult);
    message.type = kit::os::MessageType::Activate;
    window.WndProc(message);
    // The window has been activated again, so it is the lost focus alone that stops the step here.
    message.type = kit::os::MessageType::KillFocus;
    window.WndProc(message);
    services.calls.clear();
    EXPECT_TRUE(Step(0.02).empty());
    EXPECT_FALSE(lastResult);
}

TEST(FrameStepWindowed, WindowedModeCountsAsActivated) {
    RecordingShellServices services;
    FakeShellPlatform platform;
    RenderWindow window(&services, &platform);
    window.SetScreen(640, 480, false);
    // No Activate message was sent, yet the step counts as active. This first one only starts the
    // clock, which is why two ticks give a single TimeInfoUpdate.
    EXPECT_TRUE(window.Tick());
    platform.Advance(0.02);
    EXPECT_TRUE(window.Tick());
    EXPECT_EQ(services.Named("TimeInfoUpdate").size(), 1u);
}

TEST_F(FrameStep, PausedUpdatesWithZeroWhileInputAndAudioGetTheRealTime) {
    gamePaused = true;
    for (int i = 0; i < 8; ++i) {
        Step(0.02);
    }
    // Step clears the record each time, so this holds the calls of the eighth step only, by which
    // time updates are running.
    std::vector<std::string> updates = services.Named("MainProgramUpdate");
    ASSERT_EQ(updates.size(), 1u);
    // The update is still called while paused, with zero time, so the game can respond without
    // moving on.
    EXPECT_EQ(updates[0], "MainProgramUpdate 0");
    EXPECT_EQ(services.Named("InputUpdate"), std::vector<std::string>{"InputUpdate 0.02"});
    EXPECT_EQ(services.Named("AudioPostUpdate"), std::vector<std::string>{"AudioPostUpdate 0.02"});
    gamePaused = false;
}

TEST_F(FrameStep, SpeedScalesTheGameTime) {
    gameSpeed = 0.5f;
    for (int i = 0; i < 8; ++i) {
        Step(0.02);
    }
    // The game gets 0.02 * 0.5 = 0.01, while the clock below keeps the unscaled time.
    EXPECT_EQ(services.Named("MainProgramUpdate"), std::vector<std::string>{"MainProgramUpdate 0.01"});
    EXPECT_EQ(services.Named("TimeInfoUpdate"), std::vector<std::string>{"TimeInfoUpdate 0.02"});
    gameSpeed = 1.0f;
}

TEST_F(FrameStep, CapturedMouseIsReadThenCentred) {
    services.captured = true;
    platform.cursorX = 333;
    platform.cursorY = 222;
    std::vector<std::string> calls = Step(0.02);
    // The cursor must be read before it is moved to the centre, or the player's movement would be
    // lost. This is still an early step, so it ends by preparing the device and has no update or
    // drawing.
    std::vector<std::string> expected = {
        "TimeInfoUpdate 0.02",      "SetMouseState 333 222 -1", "AudioUpdate 0.02", "InputUpdate 0.02",
        "SetMousePosition 420 290", "AudioPostUpdate 0.02",     "PrepareGraphics 3"};
    EXPECT_EQ(calls, expected);
    EXPECT_EQ(platform.cursorX, 420);
    EXPECT_EQ(platform.cursorY, 290);
}

TEST(EditorSpeed, PanelValuesAreCheckedBeforeUse) {
    RecordingShellServices services;
    services.screen.fullscreen = false;
    FakeShellPlatform platform;
    PanelForTests panel;
    // The panel is declared before the app, so it is still there for as long as the app and its
    // frame use it.
    services.makeFrame = [&] { return new FrameWithPanel(&panel); };
    CMainApp app(&services, &platform);
    const char* argv[] = {"vostek"};
    ASSERT_TRUE(app.InitInstance(1, argv));
    struct Case {
        float panel;
        float speed;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // The order matters, because a value that is not finite keeps the speed of the case before it:
    // NaN stays at 0.5 and infinity at 2. Finite values are held between 0 and 10, and both limits
    // are accepted as they are.
    const Case cases[] = {
        {0.5f, 0.5f},     {nan, 0.5f},  {-1.0f, 0.0f},
        {1000.0f, 10.0f}, {2.0f, 2.0f}, {std::numeric_limits<float>::infinity(), 2.0f},
        {10.0f, 10.0f},   {0.0f, 0.0f},
    };
    for (const Case& c : cases) {
        panel.speed = c.panel;
        app.OnIdle(0);
        EXPECT_EQ(gameSpeed, c.speed) << c.panel;
    }
    panel.paused = true;
    app.OnIdle(0);
    EXPECT_TRUE(gamePaused);
    // One warning per bad value, not one per frame.
    panel.speed = -1.0f;
    app.OnIdle(0);
    app.OnIdle(0);
    std::string log = testsupport::ReadLog();
    size_t warnings = 0;
    for (size_t at = log.find("editor speed"); at != std::string::npos;
         at = log.find("editor speed", at + 1)) {
        ++warnings;
    }
    // NaN, -1, 1000 and infinity give one warning each in the table. The -1 set afterwards gives
    // the fifth, and its second idle call adds none.
    EXPECT_EQ(warnings, 5u) << log;
    EXPECT_NE(log.find("***WARNING: CMainApp::OnIdle - editor speed -1 taken as 0"), std::string::npos)
        << log;
    gameSpeed = 1.0f;
    // The next test expects the game not to be paused and does not set this itself.
    gamePaused = false;
}

TEST(EditorSpeed, DefaultFrameHasNoPanel) {
    RecordingShellServices services;
    services.screen.fullscreen = false;
    FakeShellPlatform platform;
    CMainApp app(&services, &platform);
    const char* argv[] = {"vostek"};
    ASSERT_TRUE(app.InitInstance(1, argv));
    gameSpeed = 1.0f;
    // Without a panel there is nothing to read, so the idle call must leave both globals as they
    // were.
    app.OnIdle(0);
    EXPECT_EQ(gameSpeed, 1.0f);
    EXPECT_FALSE(gamePaused);
}
