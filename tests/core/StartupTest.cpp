// Start-up and shut-down of the application object, recorded.
#include "core/MainApp.h"
#include "tests/core/RecordingShell.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

namespace {

// The first entry also supplies the start directory, and TraceTexts expects all three to be listed
// in this order.
const char* const kArgv[] = {"/games/vostek/vostek", "software_vertices", "Vertex"};

class Startup : public ::testing::Test {
protected:
    // The screen values have to be set before InitInstance, which asks the services for them while
    // starting. The count 3 must match the entries of kArgv.
    bool Start(bool fullscreen) {
        services.screen.width = 1024;
        services.screen.height = 768;
        services.screen.fullscreen = fullscreen;
        return app.InitInstance(3, kArgv);
    }
    // The app is given the addresses of the two recorders, so they are declared before it: members
    // are destroyed in reverse order, and the app goes first.
    RecordingShellServices services;
    FakeShellPlatform platform;
    CMainApp app{&services, &platform};
};

} // namespace

TEST_F(Startup, FullScreenOrder) {
    ASSERT_TRUE(Start(true));
    // The whole list is compared, so an added, missing or moved call fails the test. Screen size
    // and vertex processing are set before the graphics window, and the main program starts last.
    std::vector<std::string> expected = {
        "DebugInit",
        "SetAccessibilityKeys 0",
        "AddDataFile data\\vostek.dat",
        "ReadScreenSettings",
        "SetGraphicsScreen 1024 768 1",
        "SetSoftwareVertexProcessing 1",
        "SetGraphicsWindow",
        "ClearAudioStarted",
        "VideoPlayerInit",
        "InputStartup",
        "BannerAdInitialize",
        "MainProgramInit",
    };
    EXPECT_EQ(services.calls, expected);
    EXPECT_TRUE(platform.windowMade);
    EXPECT_TRUE(platform.made.fullscreen);
    EXPECT_EQ(platform.made.width, 1024);
    // The count starts at 0 and hiding lowers it by one, so -1 also shows that the cursor was
    // hidden only once.
    EXPECT_EQ(platform.cursorCount, -1) << "the cursor is hidden in full screen";
    // The folder is cut from the first argument and a backslash appended, so the result mixes both
    // kinds of slash.
    EXPECT_EQ(startDirectory, "/games/vostek\\");
    EXPECT_EQ(parameters, (std::vector<std::string>{kArgv[0], kArgv[1], kArgv[2]}));
    EXPECT_EQ(app.GetMainFrame(), nullptr);
}

TEST_F(Startup, WindowedModeMakesTheEditorFrameAndKeepsTheCursor) {
    ASSERT_TRUE(Start(false));
    // Differs from full screen in two places: the screen flag is 0, and the editor frame is made
    // before the graphics window is set.
    std::vector<std::string> expected = {
        "DebugInit",
        "SetAccessibilityKeys 0",
        "AddDataFile data\\vostek.dat",
        "ReadScreenSettings",
        "SetGraphicsScreen 1024 768 0",
        "SetSoftwareVertexProcessing 1",
        "CreateEditorFrame",
        "SetGraphicsWindow",
        "ClearAudioStarted",
        "VideoPlayerInit",
        "InputStartup",
        "BannerAdInitialize",
        "MainProgramInit",
    };
    EXPECT_EQ(services.calls, expected);
    EXPECT_NE(app.GetMainFrame(), nullptr);
    EXPECT_FALSE(platform.made.fullscreen);
    EXPECT_EQ(platform.made.menuStrip, 0) << "the default frame has no menu bar";
    EXPECT_EQ(platform.cursorCount, 0);
}

TEST_F(Startup, TraceTexts) {
    ASSERT_TRUE(Start(true));
    const std::vector<std::string>& t = services.traces;
    // Seven lines are checked from the front and five from the back, so with at least 12 the two
    // ranges cannot overlap.
    ASSERT_GE(t.size(), 12u);
    std::string dashes(51, '-');
    EXPECT_EQ(t[0], dashes + "\n");
    EXPECT_EQ(t[1], "Vostek\n");
    EXPECT_EQ(t[2], dashes + "\n");
    // Searching backwards from position 0 can only match at the start, which makes this a prefix
    // test. The rest of the line is left open because it varies.
    EXPECT_EQ(t[3].rfind("Build: ", 0), 0u);
    EXPECT_EQ(t[4], "Version 1.00\n");
    EXPECT_EQ(t[5], "\n");
    EXPECT_EQ(t[6].rfind("Started at: ", 0), 0u);
    // The time itself is unknown, so only the length of its format is compared.
    EXPECT_EQ(t[6].size(), std::string("Started at: 2026-01-01 00:00:00\n").size());
    std::vector<std::string> tail(t.end() - 5, t.end());
    std::vector<std::string> expected = {"Starting in directory /games/vostek\\\n", "Parameters\n",
                                         "   0: /games/vostek/vostek\n", "   1: software_vertices\n",
                                         "   2: Vertex\n"};
    EXPECT_EQ(tail, expected);
}

TEST_F(Startup, ShutDownOrderAndASecondCallDoesNothing) {
    ASSERT_TRUE(Start(true));
    // Drops what the start recorded, so that the lists below hold the shut-down alone.
    services.calls.clear();
    services.traces.clear();
    ExitApplication();
    std::vector<std::string> expected = {
        "MainProgramExit",   "InputShutdown",          "UnregisterDefaultMapper",
        "BannerAdTerminate", "SetAccessibilityKeys 1", "VideoPlayerExit",
        "AudioExit",         "GraphicsExit",
    };
    EXPECT_EQ(services.calls, expected);
    std::vector<std::string> traces = {
        "MainProgram::Instance()->Exit()\n",
        "MainProgram::Instance()->Exit() ok\n",
        "InputController::Instance()->Exit() ok\n",
        "MainProgram::Exit - shutting down Banner Ad stuff\n",
        "renderWindow.Destroy() \n",
        "renderWindow.Destroy() ok\n",
    };
    EXPECT_EQ(services.traces, traces);
    services.calls.clear();
    // The first call has done the work, so a repeated one must not release anything again.
    ExitApplication();
    EXPECT_TRUE(services.calls.empty());
}

TEST_F(Startup, WindowedCloseDeletesTheFrameWhoseDestroyRunsNoSecondShutDown) {
    ASSERT_TRUE(Start(false));
    services.calls.clear();
    kit::os::Message close;
    close.type = kit::os::MessageType::Close;
    // Closing deletes the editor frame, and destroying that frame could ask for a shut-down again.
    // The single MainProgramExit below shows that it does not run twice.
    app.GetRenderWindow().WndProc(close);
    EXPECT_EQ(app.GetMainFrame(), nullptr);
    EXPECT_EQ(services.Named("MainProgramExit").size(), 1u);
    EXPECT_EQ(platform.quitCode, 123);
}

TEST_F(Startup, MissingConfigAbortsWith3AndNamesTheFolder) {
    // The failure comes early: the user sees one box naming the working folder, and neither the
    // window nor the main program is started.
    services.screenReadable = false;
    EXPECT_FALSE(Start(true));
    EXPECT_EQ(app.ExitCode(), 3);
    ASSERT_EQ(testsupport::RecordedBoxes().size(), 1u);
    EXPECT_EQ(testsupport::RecordedBoxes()[0],
              "Could not load data\\pc\\config.txt (working folder /games/vostek)");
    EXPECT_FALSE(platform.windowMade);
    EXPECT_TRUE(services.Named("MainProgramInit").empty());
}

TEST_F(Startup, MainProgramFailureAbortsWith3AfterShuttingDown) {
    // By now graphics and window exist, so unlike the missing configuration this failure has to
    // undo them before returning. The box shows the same text in both cases.
    services.mainProgramStarts = false;
    EXPECT_FALSE(Start(true));
    EXPECT_EQ(app.ExitCode(), 3);
    ASSERT_EQ(testsupport::RecordedBoxes().size(), 1u);
    EXPECT_EQ(testsupport::RecordedBoxes()[0],
              "Could not load data\\pc\\config.txt (working folder /games/vostek)");
    EXPECT_EQ(services.Named("GraphicsExit").size(), 1u);
    EXPECT_FALSE(platform.windowMade);
}

TEST_F(Startup, WindowFailureShowsTheErrorText) {
    // The box carries the platform's own error text here, and the start stops before input is set
    // up.
    platform.windowFails = true;
    EXPECT_FALSE(Start(true));
    EXPECT_EQ(app.ExitCode(), 3);
    ASSERT_EQ(testsupport::RecordedBoxes().size(), 1u);
    EXPECT_EQ(testsupport::RecordedBoxes()[0], "no display here");
    EXPECT_TRUE(services.Named("InputStartup").empty());
}

TEST_F(Startup, ScreenSizeBelowOneGives800x600) {
    // One bad side replaces both: the valid height of 768 is dropped too, and the result is 800 x
    // 600, not 800 x 768.
    services.screen.width = 0;
    services.screen.height = 768;
    services.screen.fullscreen = true;
    ASSERT_TRUE(app.InitInstance(1, kArgv));
    EXPECT_EQ(services.Named("SetGraphicsScreen"), std::vector<std::string>{"SetGraphicsScreen 800 600 1"});
    EXPECT_NE(testsupport::ReadLog().find("***WARNING: CMainApp::InitInstance - screen size 0 x 768"),
              std::string::npos);
}

TEST_F(Startup, VertexWordsMatchExactly) {
    const char* argv[] = {"vostek", "Vertex", "software_Vertices", "vertex"};
    services.screen.fullscreen = true;
    ASSERT_TRUE(app.InitInstance(4, argv));
    EXPECT_EQ(services.Named("SetSoftwareVertexProcessing").size(), 1u);
    // "Vertex" alone asks for nothing, so the single call of the first list cannot be due to that
    // word by itself.
    const char* none[] = {"vostek", "Vertex"};
    RecordingShellServices other;
    FakeShellPlatform otherPlatform;
    // A second app with its own recorders, so that its calls do not mix with those of the
    // fixture's app.
    CMainApp second(&other, &otherPlatform);
    ASSERT_TRUE(second.InitInstance(2, none));
    EXPECT_TRUE(other.Named("SetSoftwareVertexProcessing").empty());
}
