/*
 * Opens a real window through kit::os, pushes hand-made SDL events into SDL's queue and compares
 * the os::Message values that PollMessage turns them into. The fixture creates the window before a
 * test and throws away the messages of its start, so a test counts just what it caused itself.
 * Derived fixtures choose windowed mode or a menu strip in their constructors, which run before
 * SetUp reads those fields. Other tests look at the window, its GL context, the message loop and
 * the cursor count directly, some of them through the SDL handle behind NativeWindow.
 */
#include "kit/os/window.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <vector>

namespace os = kit::os;

namespace {

// One offscreen window per test, closed again afterwards.
class Window : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        os::WindowDesc desc;
        desc.width = 160;
        desc.height = 120;
        // Both fields come from the fixture object, so a derived class must set them in its
        // constructor; a change made after this SetUp has run reaches no window.
        desc.fullscreen = fullscreen;
        desc.menuStrip = menuStrip;
        ASSERT_TRUE(os::CreateGameWindow(desc, &error)) << error;
        // Without this, messages from creating the window would add to the exact counts the tests
        // assert.
        DrainMessages();
    }
    void TearDown() override { os::ShutdownVideo(); }

    // Polls until the queue answers false and keeps the order of arrival, which the tests rely on
    // when they index the result.
    std::vector<os::Message> DrainMessages() {
        std::vector<os::Message> messages;
        os::Message message;
        while (os::PollMessage(&message)) {
            messages.push_back(message);
        }
        return messages;
    }

    // Takes the event by value so that it can stamp the copy. SDL_PushEvent answers 1 when the
    // event was queued, 0 when a filter dropped it and a negative number on error. A failed ASSERT
    // leaves this helper, not the test that called it.
    static void Push(SDL_Event event) {
        event.common.timestamp = SDL_GetTicks();
        ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError();
    }

    bool fullscreen = true;
    int menuStrip = 0;
};

class WindowedWindow : public Window {
protected:
    WindowedWindow() { fullscreen = false; }
};

// The editor's menu bar above a 160 x 120 game area.
constexpr int kStrip = 19;
class WindowWithStrip : public Window {
protected:
    WindowWithStrip() {
        fullscreen = false;
        menuStrip = kStrip;
    }
};

// Fills in the scancode and leaves the keysym's key code and the window ID at zero, so a test
// built on this shows that the scancode alone is enough to find the virtual key.
SDL_Event KeyEvent(Uint32 type, SDL_Scancode code, bool repeat = false) {
    SDL_Event event{};
    event.type = type;
    event.key.keysym.scancode = code;
    event.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    event.key.repeat = repeat ? 1 : 0;
    return event;
}

// The coordinates are window coordinates, as SDL gives them. With a menu strip the resulting
// message has a smaller y.
SDL_Event ButtonEvent(Uint32 type, Uint8 button, int x, int y) {
    SDL_Event event{};
    event.type = type;
    event.button.button = button;
    event.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
    event.button.x = x;
    event.button.y = y;
    return event;
}

} // namespace

TEST_F(Window, CarriesAGl33CoreContext) {
    ASSERT_NE(os::NativeWindow(), nullptr);
    auto* sdlWindow = static_cast<SDL_Window*>(os::NativeWindow());
    EXPECT_NE(SDL_GetWindowFlags(sdlWindow) & SDL_WINDOW_OPENGL, 0u);
    EXPECT_STREQ(SDL_GetWindowTitle(sdlWindow), "Vostek");
    // SDL makes the new context current on this thread. The GL queries and the attribute reads
    // below need that, so the context is deleted after them.
    SDL_GLContext context = SDL_GL_CreateContext(sdlWindow);
    ASSERT_NE(context, nullptr) << SDL_GetError();
    using GetIntegerv = void (*)(unsigned, int*);
    // Fetched through SDL, so the test does not have to link against a GL library.
    auto getIntegerv = reinterpret_cast<GetIntegerv>(SDL_GL_GetProcAddress("glGetIntegerv"));
    ASSERT_NE(getIntegerv, nullptr);
    int major = 0, minor = 0, profile = 0;
    getIntegerv(0x821B, &major);   // GL_MAJOR_VERSION
    getIntegerv(0x821C, &minor);   // GL_MINOR_VERSION
    getIntegerv(0x9126, &profile); // GL_CONTEXT_PROFILE_MASK
    // Folds the version into one number: 3.3 gives 33 and 4.6 gives 46, so a newer context passes
    // too.
    EXPECT_GE(major * 10 + minor, 33);
    EXPECT_NE(profile & 1, 0) << "core profile bit";
    int depth = 0, stencil = 0;
    SDL_GL_GetAttribute(SDL_GL_DEPTH_SIZE, &depth);
    SDL_GL_GetAttribute(SDL_GL_STENCIL_SIZE, &stencil);
    EXPECT_GE(depth, 24);
    EXPECT_GE(stencil, 8);
    SDL_GL_DeleteContext(context);
    int w = 0, h = 0;
    os::GetClientSize(&w, &h);
    EXPECT_EQ(w, 160);
    EXPECT_EQ(h, 120);
}

TEST_F(Window, FocusArrivesAlthoughTheDriverSendsNone) {
    os::RaiseAndFocus();
    std::vector<os::Message> messages = DrainMessages();
    // A full-screen window gets Activate before SetFocus, and the order is part of the check. The
    // windowed fixture below expects SetFocus alone.
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0].type, os::MessageType::Activate);
    EXPECT_EQ(messages[1].type, os::MessageType::SetFocus);
    EXPECT_TRUE(os::HasFocus());
    EXPECT_TRUE(os::IsVisible());
    EXPECT_FALSE(os::IsMinimised());
    // Given once: a second call sends nothing more.
    os::RaiseAndFocus();
    EXPECT_TRUE(DrainMessages().empty());
}

TEST_F(WindowedWindow, FocusWithoutActivate) {
    os::RaiseAndFocus();
    std::vector<os::Message> messages = DrainMessages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].type, os::MessageType::SetFocus);
}

TEST_F(Window, PushedKeysArriveAsVirtualKeys) {
    struct Case {
        SDL_Scancode code;
        int key;
    };
    // Letters and digits map to their ASCII capitals, such as A to 0x41. Left and right shift
    // share one code, 16, so a message's key cannot tell the two apart.
    const Case cases[] = {
        {SDL_SCANCODE_A, 0x41},      {SDL_SCANCODE_Z, 0x5A},      {SDL_SCANCODE_0, 0x30},
        {SDL_SCANCODE_9, 0x39},      {SDL_SCANCODE_LEFT, 0x25},   {SDL_SCANCODE_DOWN, 0x28},
        {SDL_SCANCODE_RETURN, 0x0D}, {SDL_SCANCODE_ESCAPE, 0x1B}, {SDL_SCANCODE_SPACE, 0x20},
        {SDL_SCANCODE_F1, 0x70},     {SDL_SCANCODE_F10, 0x79},    {SDL_SCANCODE_LSHIFT, 16},
        {SDL_SCANCODE_RSHIFT, 16},   {SDL_SCANCODE_RCTRL, 17},    {SDL_SCANCODE_LALT, 18},
    };
    for (const Case& c : cases) {
        Push(KeyEvent(SDL_KEYDOWN, c.code));
        Push(KeyEvent(SDL_KEYDOWN, c.code, true));
        Push(KeyEvent(SDL_KEYUP, c.code));
        // Drained per case, so the three messages are the press, its repeat and the release of
        // this one key.
        std::vector<os::Message> messages = DrainMessages();
        ASSERT_EQ(messages.size(), 3u) << SDL_GetScancodeName(c.code);
        EXPECT_EQ(messages[0].type, os::MessageType::KeyDown);
        EXPECT_EQ(messages[1].type, os::MessageType::KeyDown) << "a repeat is a key-down";
        EXPECT_TRUE(messages[1].repeat);
        EXPECT_EQ(messages[2].type, os::MessageType::KeyUp);
        for (const os::Message& m : messages) {
            EXPECT_EQ(m.key, c.key) << SDL_GetScancodeName(c.code);
        }
    }
}

TEST_F(Window, PushedMouseEventsCarryPositionAndButtons) {
    Push(ButtonEvent(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 10, 20));
    Push(ButtonEvent(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_MIDDLE, 11, 21));
    // The motion event leaves its own button state at zero, yet 17 is expected for it: the mask
    // has to be carried over from the button events before it.
    SDL_Event motion{};
    motion.type = SDL_MOUSEMOTION;
    motion.motion.x = 30;
    motion.motion.y = 40;
    Push(motion);
    Push(ButtonEvent(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 31, 41));
    Push(ButtonEvent(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT, 32, 42));
    Push(ButtonEvent(SDL_MOUSEBUTTONUP, SDL_BUTTON_RIGHT, 33, 43));
    Push(ButtonEvent(SDL_MOUSEBUTTONUP, SDL_BUTTON_MIDDLE, 34, 44));
    std::vector<os::Message> m = DrainMessages();
    ASSERT_EQ(m.size(), 7u);
    struct Expect {
        os::MessageType type;
        int x, y;
        unsigned buttons;
    };
    // The mask adds 1 for left, 2 for right and 16 for middle, and shows the state after the
    // event. Left down gives 1, middle down 17, left up 16, right down 18, right up 16 and middle
    // up 0.
    const Expect expected[] = {
        {os::MessageType::LButtonDown, 10, 20, 1},  {os::MessageType::MButtonDown, 11, 21, 17},
        {os::MessageType::MouseMove, 30, 40, 17},   {os::MessageType::LButtonUp, 31, 41, 16},
        {os::MessageType::RButtonDown, 32, 42, 18}, {os::MessageType::RButtonUp, 33, 43, 16},
        {os::MessageType::MButtonUp, 34, 44, 0},
    };
    for (size_t i = 0; i < m.size(); ++i) {
        EXPECT_EQ(m[i].type, expected[i].type) << i;
        EXPECT_EQ(m[i].x, expected[i].x) << i;
        EXPECT_EQ(m[i].y, expected[i].y) << i;
        EXPECT_EQ(m[i].buttons, expected[i].buttons) << i;
    }
}

TEST_F(Window, WheelInHundredTwentieths) {
    const float steps[] = {1.0f, -1.0f, 0.5f, -0.004f, 2.0f};
    // Each step times 120: 0.5 gives 60, while -0.004 gives -0.48 and ends as 0. That last one
    // still arrives as a message, so five are expected.
    const int wheel[] = {120, -120, 60, 0, 240};
    for (float s : steps) {
        SDL_Event event{};
        event.type = SDL_MOUSEWHEEL;
        event.wheel.preciseY = s;
        // The cast makes 0 out of 0.5, so the expected 60 can come from preciseY alone.
        event.wheel.y = static_cast<int>(s);
        event.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
        Push(event);
    }
    std::vector<os::Message> m = DrainMessages();
    ASSERT_EQ(m.size(), 5u);
    for (size_t i = 0; i < m.size(); ++i) {
        EXPECT_EQ(m[i].type, os::MessageType::MouseWheel);
        EXPECT_EQ(m[i].wheel, wheel[i]) << i;
    }
}

TEST_F(Window, CloseComesFromTheWindowAQuitRequestAndPostClose) {
    SDL_Event close{};
    close.type = SDL_WINDOWEVENT;
    close.window.event = SDL_WINDOWEVENT_CLOSE;
    close.window.windowID = SDL_GetWindowID(static_cast<SDL_Window*>(os::NativeWindow()));
    Push(close);
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    Push(quit);
    std::vector<os::Message> m = DrainMessages();
    // Exactly two: the window's close and the quit request give one Close each, and neither brings
    // a second one along.
    ASSERT_EQ(m.size(), 2u);
    EXPECT_EQ(m[0].type, os::MessageType::Close);
    EXPECT_EQ(m[1].type, os::MessageType::Close);
    os::PostClose();
    m = DrainMessages();
    ASSERT_EQ(m.size(), 1u);
    EXPECT_EQ(m[0].type, os::MessageType::Close);
}

TEST_F(Window, SizeMessagesAreNeverEmpty) {
    SDL_Window* sdlWindow = static_cast<SDL_Window*>(os::NativeWindow());
    // The first pass sends 0 x 0, which must vanish; the second sends 320 x 160, the one message
    // left. The real window keeps its size, so the numbers in the message come from the event.
    for (int w : {0, 320}) {
        SDL_Event size{};
        size.type = SDL_WINDOWEVENT;
        size.window.event = SDL_WINDOWEVENT_SIZE_CHANGED;
        size.window.windowID = SDL_GetWindowID(sdlWindow);
        size.window.data1 = w;
        size.window.data2 = w / 2;
        Push(size);
    }
    std::vector<os::Message> m = DrainMessages();
    ASSERT_EQ(m.size(), 1u);
    EXPECT_EQ(m[0].type, os::MessageType::Size);
    EXPECT_EQ(m[0].width, 320);
    EXPECT_EQ(m[0].height, 160);
}

TEST_F(WindowWithStrip, TheGameSeesOnlyTheAreaBelowTheStrip) {
    auto* sdlWindow = static_cast<SDL_Window*>(os::NativeWindow());
    int w = 0, h = 0;
    SDL_GetWindowSize(sdlWindow, &w, &h);
    EXPECT_EQ(w, 160);
    EXPECT_EQ(h, 120 + kStrip) << "one strip taller than the picture";
    EXPECT_EQ(os::MenuStripHeight(), kStrip);
    os::GetClientSize(&w, &h);
    EXPECT_EQ(w, 160);
    EXPECT_EQ(h, 120);

    int screenX = 0, screenY = 0, originX = 0, originY = 0;
    SDL_GetWindowPosition(sdlWindow, &originX, &originY);
    // Converts in place: the point goes in as game area (0, 0) and comes out in screen
    // coordinates.
    os::ClientToScreen(&screenX, &screenY);
    EXPECT_EQ(screenX, originX);
    EXPECT_EQ(screenY, originY + kStrip) << "game area (0, 0) is the first row under the strip";

    // Window rows: the strip's first, the game area's first, one inside the game area.
    for (int windowY : {0, kStrip, kStrip + 30}) {
        Push(ButtonEvent(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 10, windowY));
        SDL_Event motion{};
        motion.type = SDL_MOUSEMOTION;
        motion.motion.x = 11;
        motion.motion.y = windowY;
        Push(motion);
        Push(ButtonEvent(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 12, windowY));
        std::vector<os::Message> m = DrainMessages();
        ASSERT_EQ(m.size(), 3u);
        for (const os::Message& message : m) {
            // The rows give -19, 0 and 30. Clicks and moves on the strip still arrive, with a
            // negative y, so a handler can tell them from those in the game area.
            EXPECT_EQ(message.y, windowY - kStrip) << windowY;
        }
    }

    // A window resized to 320 x 200: the game area is 200 - strip high; a window no
    // taller than the strip has no game area and sends no size.
    for (int windowHeight : {200, kStrip}) {
        SDL_Event size{};
        size.type = SDL_WINDOWEVENT;
        size.window.event = SDL_WINDOWEVENT_SIZE_CHANGED;
        size.window.windowID = SDL_GetWindowID(sdlWindow);
        size.window.data1 = 320;
        size.window.data2 = windowHeight;
        Push(size);
    }
    std::vector<os::Message> m = DrainMessages();
    ASSERT_EQ(m.size(), 1u);
    EXPECT_EQ(m[0].type, os::MessageType::Size);
    EXPECT_EQ(m[0].width, 320);
    EXPECT_EQ(m[0].height, 200 - kStrip);
}

TEST_F(Window, FullScreenKeepsNoStrip) {
    // SetUp has already opened a window without a strip. It is closed first so that a second one
    // can ask for both full screen and a strip; TearDown then closes the second.
    os::ShutdownVideo();
    std::string error;
    os::WindowDesc desc;
    desc.width = 160;
    desc.height = 120;
    desc.fullscreen = true;
    desc.menuStrip = kStrip;
    ASSERT_TRUE(os::CreateGameWindow(desc, &error)) << error;
    int w = 0, h = 0;
    SDL_GetWindowSize(static_cast<SDL_Window*>(os::NativeWindow()), &w, &h);
    EXPECT_EQ(h, 120);
    EXPECT_EQ(os::MenuStripHeight(), 0);
    // Row 5 has to stay 5. If the strip were still taken off, it would arrive as 5 - 19 = -14.
    Push(ButtonEvent(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 10, 5));
    std::vector<os::Message> m = DrainMessages();
    ASSERT_FALSE(m.empty());
    // Looks at the last message, because the start-up messages of this second window were not
    // drained as SetUp does.
    EXPECT_EQ(m.back().y, 5);
}

TEST_F(Window, RawFilterTakesEventsFirst) {
    // Static, so the lambda can count without a capture. The assignment below sets it back when
    // the test is run again in the same process.
    static int seen = 0;
    seen = 0;
    auto takeKeys = [](const void* raw, void*) {
        const auto* event = static_cast<const SDL_Event*>(raw);
        ++seen;
        // True takes the event away from the message queue, so the key-down never becomes a
        // message; the key-up answers false and passes on.
        return event->type == SDL_KEYDOWN;
    };
    os::AddRawEventFilter(takeKeys, nullptr);
    Push(KeyEvent(SDL_KEYDOWN, SDL_SCANCODE_A));
    Push(KeyEvent(SDL_KEYUP, SDL_SCANCODE_A));
    std::vector<os::Message> m = DrainMessages();
    // Removed with the same function and user pointer it was added with, before the checks, so
    // that a failed ASSERT cannot leave it installed for a later test.
    os::RemoveRawEventFilter(takeKeys, nullptr);
    // At least two, since SDL may send events of its own through the filter.
    EXPECT_GE(seen, 2);
    ASSERT_EQ(m.size(), 1u);
    EXPECT_EQ(m[0].type, os::MessageType::KeyUp);
}

TEST_F(Window, LoopDispatchesThenIdlesUntilQuit) {
    os::PostClose();
    std::vector<std::string> calls;
    int idles = 0;
    int code = os::RunLoop(
        [&](const os::Message& m) { calls.push_back(m.type == os::MessageType::Close ? "close" : "other"); },
        [&]() {
            calls.push_back("idle");
            // The third idle posts the quit. The loop must then return 123 without a fourth idle,
            // which the count of 3 checks below.
            if (++idles == 3) {
                os::PostQuit(123);
            }
            return true;
        });
    EXPECT_EQ(code, 123);
    // One close and three idles make four; other messages may add to that.
    ASSERT_GE(calls.size(), 4u);
    EXPECT_EQ(calls[0], "close");
    EXPECT_EQ(calls[1], "idle");
    EXPECT_EQ(idles, 3);
    EXPECT_FALSE(os::QuitPosted()) << "a later loop runs again";
}

TEST_F(Window, CursorCountsLikeShowCursor) {
    EXPECT_EQ(os::ShowCursor(false), -1);
    EXPECT_EQ(os::ShowCursor(false), -2);
    // The count goes 0, -1, -2, -1, 0. At -1 the cursor is still hidden: two hides need two shows
    // before SDL reports it enabled again.
    EXPECT_EQ(os::ShowCursor(true), -1);
    EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_DISABLE);
    EXPECT_EQ(os::ShowCursor(true), 0);
    EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_ENABLE);
    int x = 5, y = 7;
    os::ClientToScreen(&x, &y);
    EXPECT_GE(x, 5);
    EXPECT_GE(y, 7);
}
