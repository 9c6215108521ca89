// The shell on the real (offscreen) game window.
#include "core/MainApp.h"
#include "tests/core/RecordingShell.h"

#include <gtest/gtest.h>

TEST(ShellWindow, GotFocusReachesTheStateTwiceInFullScreenOnceWindowed) {
    struct Case {
        bool fullscreen;
        size_t gotFocus;
    };
    // Each round builds its own services, platform and app, so the recorded calls of one mode do
    // not count in the other.
    for (Case c : {Case{true, 2}, Case{false, 1}}) {
        RecordingShellServices services;
        services.screen.width = 160;
        services.screen.height = 120;
        services.screen.fullscreen = c.fullscreen;
        KitShellPlatform platform;
        CMainApp app(&services, &platform);
        const char* argv[] = {"vostek"};
        ASSERT_TRUE(app.InitInstance(1, argv));
        ASSERT_NE(app.GetRenderWindow().GetHwnd(), nullptr);
        kit::os::Message message;
        // Run has not been called yet, so the messages queued by the start are handed to the
        // window here by hand.
        while (kit::os::PollMessage(&message)) {
            app.GetRenderWindow().WndProc(message);
        }
        EXPECT_EQ(services.Named("SystemMessage got focus").size(), c.gotFocus) << c.fullscreen;
        // Headless, the window is active at once: the frame step runs.
        EXPECT_TRUE(app.GetRenderWindow().Tick());
        app.GetRenderWindow().Close();
        // The window was closed before the loop starts, so Run comes back with the exit code 123.
        // By then the main program has been shut down exactly once and the window handle is gone.
        int code = app.Run();
        EXPECT_EQ(code, 123);
        EXPECT_EQ(services.Named("MainProgramExit").size(), 1u);
        EXPECT_EQ(app.GetRenderWindow().GetHwnd(), nullptr);
    }
}
