// The game window's message handling.
#include "core/MainApp.h"
#include "core/RenderWindow.h"
#include "tests/core/RecordingShell.h"

#include <gtest/gtest.h>

using kit::os::Message;
using kit::os::MessageType;

namespace {

Message Make(MessageType type, int x = 0, int y = 0, unsigned buttons = 0) {
    Message message;
    message.type = type;
    message.x = x;
    message.y = y;
    message.buttons = buttons;
    return message;
}

Message Wheel(int wheel) {
    Message message = Make(MessageType::MouseWheel);
    message.wheel = wheel;
    return message;
}

class WindowMessages : public ::testing::Test {
protected:
    // Returns the calls of this batch alone, because the list is emptied first. The window keeps
    // its state between batches, so a test can send a second batch that builds on the first.
    std::vector<std::string> Send(const std::vector<Message>& messages) {
        services.calls.clear();
        for (const Message& m : messages) {
            window.WndProc(m);
        }
        return services.calls;
    }

    RecordingShellServices services;
    FakeShellPlatform platform;
    // Declared after the services and the platform it points to, so it is built after them and
    // destroyed before them.
    RenderWindow window{&services, &platform};
};

} // namespace

TEST_F(WindowMessages, FocusingClickIsSwallowedUpToItsLeftButtonUp) {
    std::vector<std::string> calls = Send({
        Make(MessageType::SetFocus),
        Make(MessageType::LButtonDown, 5, 6, 1),
        Make(MessageType::MouseMove, 7, 8, 1),
        Make(MessageType::RButtonDown, 7, 8, 3),
        Make(MessageType::RButtonUp, 7, 8, 1),
        Make(MessageType::LButtonUp, 9, 10, 0),
        Make(MessageType::MouseMove, 11, 12, 0),
        Make(MessageType::MButtonDown, 11, 12, 16),
    });
    // Between SetFocus and LButtonUp no mouse message gets through, not even the move or the right
    // button, and the LButtonUp at 9 10 is swallowed as well. The move to 11 12 is the first one
    // reported.
    std::vector<std::string> expected = {"SystemMessage got focus", "SetMouseState 11 12 0",
                                         "SetMouseState 11 12 16"};
    EXPECT_EQ(calls, expected);
}

TEST_F(WindowMessages, MouseIsIgnoredWithoutFocus) {
    std::vector<std::string> calls = Send({
        Make(MessageType::KillFocus),
        Make(MessageType::MouseMove, 1, 2, 0),
        Make(MessageType::LButtonDown, 1, 2, 1),
    });
    EXPECT_EQ(calls, (std::vector<std::string>{"SystemMessage lost focus"}));
}

TEST_F(WindowMessages, WheelCountsWholeNotches) {
    // The delta is divided by 120 and cut towards zero: 60 and -60 give 0, 359 gives 2. The
    // remainder is not carried over: the 119 left from 359 would turn -361 into -242 and so -2,
    // but the result is -3.
    const int wheel[] = {-120, 60, -60, 240, 359, -361};
    const char* steps[] = {"-1", "0", "0", "2", "2", "-3"};
    for (size_t i = 0; i < std::size(wheel); ++i) {
        // A turn of less than a notch still makes a SetMouseWheel call, with 0 steps.
        EXPECT_EQ(Send({Wheel(wheel[i])}),
                  std::vector<std::string>{std::string("SetMouseWheel ") + steps[i]});
    }
}

TEST_F(WindowMessages, CapturedMouseKeepsItsPosition) {
    services.captured = true;
    // While the mouse is captured, the message's 40 50 is replaced by -1 -1 and the buttons pass
    // unchanged. No SetFocus is sent first, as a new window already handles the mouse.
    EXPECT_EQ(Send({Make(MessageType::MouseMove, 40, 50, 2)}),
              std::vector<std::string>{"SetMouseState -1 -1 2"});
}

TEST_F(WindowMessages, LosingFocusReleasesACapturedMouseAndGettingItBackRecaptures) {
    services.captured = true;
    std::vector<std::string> calls = Send({Make(MessageType::KillFocus)});
    // The capture is released before the loss of focus is reported, and on the way back it is
    // taken again before the gain is reported.
    EXPECT_EQ(calls, (std::vector<std::string>{"SetMouseCaptured 0", "SystemMessage lost focus"}));
    EXPECT_FALSE(window.HasFocusFlag());
    calls = Send({Make(MessageType::SetFocus)});
    EXPECT_EQ(calls, (std::vector<std::string>{"SetMouseCaptured 1", "SystemMessage got focus"}));
    // Getting the focus back starts the same swallowing of mouse messages that a left button up
    // ends in the focusing click test.
    EXPECT_TRUE(window.IgnoresMouse());
}

TEST_F(WindowMessages, KeysSizeAndPaint) {
    Message down = Make(MessageType::KeyDown);
    down.key = 0x41;
    Message up = Make(MessageType::KeyUp);
    up.key = 0x1B;
    Message size = Make(MessageType::Size);
    size.width = 1024;
    size.height = 768;
    // Paint leads to PaintBlack while this flag is false. With the flag true, the second Paint
    // makes no call.
    services.active = false;
    std::vector<std::string> calls = Send({down, up, size, Make(MessageType::Paint)});
    std::vector<std::string> expected = {"KeyDown 65", "KeyUp 27", "SetCameraRasterSize 1024 768",
                                         "PaintBlack"};
    EXPECT_EQ(calls, expected);
    services.active = true;
    EXPECT_TRUE(Send({Make(MessageType::Paint)}).empty()) << "a running state paints itself";
}

TEST_F(WindowMessages, ActivationSwitchesTheActivatedFlag) {
    EXPECT_EQ(Send({Make(MessageType::Activate)}), std::vector<std::string>{"SystemMessage got focus"});
    EXPECT_TRUE(window.IsActivated());
    EXPECT_EQ(Send({Make(MessageType::Deactivate)}), std::vector<std::string>{"SystemMessage lost focus"});
    EXPECT_FALSE(window.IsActivated());
}

TEST(WindowClose, ClosingRunsTheShutDownOnceAndQuitsWith123) {
    RecordingShellServices services;
    services.screen.fullscreen = true;
    FakeShellPlatform platform;
    CMainApp app(&services, &platform);
    const char* argv[] = {"vostek"};
    ASSERT_TRUE(app.InitInstance(1, argv));
    // Drops the calls that InitInstance made, so the counts below cover the closing alone.
    services.calls.clear();
    // Close only posts a message to the platform. The shutdown runs when WndProc receives the
    // Close message, which the test therefore delivers by hand.
    app.GetRenderWindow().Close();
    EXPECT_EQ(platform.closesPosted, 1);
    Message close;
    close.type = MessageType::Close;
    app.GetRenderWindow().WndProc(close);
    // A second Close message must not run the shutdown again, so both exit calls stay at one.
    app.GetRenderWindow().WndProc(close);
    EXPECT_EQ(platform.quitCode, 123);
    EXPECT_EQ(services.Named("MainProgramExit").size(), 1u);
    EXPECT_EQ(services.Named("GraphicsExit").size(), 1u);
}
