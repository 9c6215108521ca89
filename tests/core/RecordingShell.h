/*
 * Lets a test run the shell against scripted answers and then look at what the shell asked for.
 * RecordingShellServices turns a call into one line of text, the name first and the arguments
 * after single spaces, and appends it to a single list, so the order between different services
 * can be checked too. Its answers come from public fields that a test sets beforehand.
 * FakeShellPlatform mostly keeps plain state, and its clock moves only when the test moves it. The
 * panel and frame classes at the end give a test control of speed and pause, and such a frame can
 * be handed out through makeFrame.
 */
#pragma once
// Test doubles of the shell's two sides: a ShellServices that records every call (with
// its arguments) and a ShellPlatform with a hand-driven clock and window state.
#include "core/MainFrame.h"
#include "core/ShellServices.h"

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

// Plain queries (CurrentDirectory, IsMouseCaptured, VideoPlayerIsPlaying, MainProgramIsActive)
// leave no entry in the list, and Trace writes to its own list, so a test that compares the calls
// exactly sees none of these.
class RecordingShellServices : public ShellServices {
public:
    std::vector<std::string> calls;
    std::vector<std::string> traces;
    // Answers.
    bool active = true;
    // Both an answer and a state: SetMouseCaptured overwrites what the test put here.
    bool captured = false;
    bool screenReadable = true;
    ScreenSettings screen;
    bool mainProgramStarts = true;
    bool videoPlaying = false;
    std::string directory = "/games/vostek";
    // Must not be empty, since calling an empty std::function throws. The default makes a new
    // frame on each call, and no pointer to it is kept here.
    std::function<CMainFrame*()> makeFrame = [] { return new CMainFrame; };
    std::function<void()> onUpdate;

    void Record(const std::string& call) { calls.push_back(call); }
    // %g drops trailing zeros and keeps six significant digits, so 0.02f is recorded as "0.02" and
    // 1.0f as "1", where std::to_string would give "0.020000" and "1.000000".
    static std::string Number(float value) {
        char text[32];
        std::snprintf(text, sizeof text, "%g", value);
        return text;
    }
    // The calls named `name` (with their arguments), in order.
    std::vector<std::string> Named(const std::string& name) const {
        std::vector<std::string> found;
        for (const std::string& call : calls) {
            // The added space stops one name from matching a longer one: "SetMouse" does not find
            // "SetMouseWheel 1", while "SetMouseWheel" does. rfind from position 0 tests only the
            // start of the call.
            if (call == name || call.rfind(name + " ", 0) == 0) {
                found.push_back(call);
            }
        }
        return found;
    }

    void DebugInit() override { Record("DebugInit"); }
    void UpdateWatches() override { Record("UpdateWatches"); }
    void Trace(const std::string& text) override { traces.push_back(text); }
    std::string CurrentDirectory() override { return directory; }
    void AddDataFile(const std::string& name) override { Record("AddDataFile " + name); }
    // The settings are copied out even when the answer is false, so a test can tell whether the
    // caller really heeds the result.
    bool ReadScreenSettings(ScreenSettings* out) override {
        Record("ReadScreenSettings");
        *out = screen;
        return screenReadable;
    }
    void SetAccessibilityKeys(bool restore) override {
        Record(std::string("SetAccessibilityKeys ") + (restore ? "1" : "0"));
    }
    void SetGraphicsScreen(const ScreenSettings& s) override {
        Record("SetGraphicsScreen " + std::to_string(s.width) + " " + std::to_string(s.height) + " " +
               (s.fullscreen ? "1" : "0"));
    }
    void SetSoftwareVertexProcessing(bool on) override {
        Record(std::string("SetSoftwareVertexProcessing ") + (on ? "1" : "0"));
    }
    void SetGraphicsWindow() override { Record("SetGraphicsWindow"); }
    void PaintBlack() override { Record("PaintBlack"); }
    void GraphicsExit() override { Record("GraphicsExit"); }
    void PrepareGraphics(double budgetMs) override { Record("PrepareGraphics " + Number(float(budgetMs))); }
    void SetCameraRasterSize(int w, int h) override {
        Record("SetCameraRasterSize " + std::to_string(w) + " " + std::to_string(h));
    }
    void ClearAudioStarted() override { Record("ClearAudioStarted"); }
    void AudioUpdate(float dt) override { Record("AudioUpdate " + Number(dt)); }
    void AudioPostUpdate(float dt) override { Record("AudioPostUpdate " + Number(dt)); }
    void AudioExit() override { Record("AudioExit"); }
    void InputStartup() override { Record("InputStartup"); }
    void InputShutdown() override { Record("InputShutdown"); }
    void UnregisterDefaultMapper() override { Record("UnregisterDefaultMapper"); }
    void InputUpdate(float dt) override { Record("InputUpdate " + Number(dt)); }
    void KeyDown(int vk) override { Record("KeyDown " + std::to_string(vk)); }
    void KeyUp(int vk) override { Record("KeyUp " + std::to_string(vk)); }
    bool IsMouseCaptured() override { return captured; }
    void SetMouseCaptured(bool on) override {
        captured = on;
        Record(std::string("SetMouseCaptured ") + (on ? "1" : "0"));
    }
    void SetMouseState(int x, int y, int buttons) override {
        Record("SetMouseState " + std::to_string(x) + " " + std::to_string(y) + " " +
               std::to_string(buttons));
    }
    void SetMouseWheel(int steps) override { Record("SetMouseWheel " + std::to_string(steps)); }
    void SetMousePosition(int x, int y) override {
        Record("SetMousePosition " + std::to_string(x) + " " + std::to_string(y));
    }
    void VideoPlayerInit() override { Record("VideoPlayerInit"); }
    bool VideoPlayerIsPlaying() override { return videoPlaying; }
    void VideoPlayerUpdate(float dt) override { Record("VideoPlayerUpdate " + Number(dt)); }
    void VideoPlayerExit() override { Record("VideoPlayerExit"); }
    CMainFrame* CreateEditorFrame() override {
        Record("CreateEditorFrame");
        return makeFrame();
    }
    bool BannerAdInitialize() override {
        Record("BannerAdInitialize");
        return false;
    }
    void BannerAdTerminate() override { Record("BannerAdTerminate"); }
    void TimeInfoUpdate(float dt) override { Record("TimeInfoUpdate " + Number(dt)); }
    bool MainProgramInit() override {
        Record("MainProgramInit");
        return mainProgramStarts;
    }
    void MainProgramExit() override { Record("MainProgramExit"); }
    bool MainProgramIsActive() override { return active; }
    // The entry is made before the hook runs, so whatever the hook causes to be recorded comes
    // after it. The hook is also the place to change an answer in the middle of a frame, such as
    // setting active to false.
    void MainProgramUpdate(float dt) override {
        Record("MainProgramUpdate " + Number(dt));
        if (onUpdate) {
            onUpdate();
        }
    }
    bool MainProgramRender() override {
        Record("MainProgramRender");
        return true;
    }
    // Recorded as "SystemMessage", without the method's prefix, so that is the name to search for.
    int MainProgramSystemMessage(const char* command) override {
        Record(std::string("SystemMessage ") + command);
        return 0;
    }
};

class FakeShellPlatform : public ShellPlatform {
public:
    // One tick is a microsecond.
    static constexpr uint64_t kFrequency = 1000000;
    uint64_t counter = 1000000;
    std::vector<unsigned> sleeps;
    bool windowMade = false;
    bool windowFails = false;
    int destroyed = 0;
    bool minimised = false;
    bool visible = true;
    int clientWidth = 640, clientHeight = 480;
    int windowX = 100, windowY = 50;
    int cursorX = 0, cursorY = 0;
    int cursorCount = 0;
    int closesPosted = 0;
    // Stays -1 until PostQuit is called, so a quit with code 0 can be told from no quit.
    int quitCode = -1;
    ScreenSettings made;

    // The added 0.5 rounds to the nearest tick, as a product just below a whole number would
    // otherwise lose one: 0.016 s gives 16000.5, cut to 16000 ticks. The time must not be
    // negative, because the result is converted to an unsigned type.
    void Advance(double seconds) { counter += static_cast<uint64_t>(seconds * kFrequency + 0.5); }

    uint64_t Counter() override { return counter; }
    uint64_t Frequency() override { return kFrequency; }
    // Returns at once and leaves the counter alone, so code that waits for time to pass needs
    // Advance from the test.
    void Sleep(unsigned ms) override { sleeps.push_back(ms); }
    // A failure fills in only the error text; made and windowMade keep their earlier values.
    bool CreateWindow(const ScreenSettings& screen, std::string* error) override {
        if (windowFails) {
            *error = "no display here";
            return false;
        }
        made = screen;
        windowMade = true;
        return true;
    }
    void DestroyWindow() override {
        ++destroyed;
        windowMade = false;
    }
    // Only a non-null token that shows a window exists; it points to this object and not to a real
    // window.
    void* NativeWindow() override { return windowMade ? this : nullptr; }
    bool IsMinimised() override { return minimised; }
    bool IsVisible() override { return visible; }
    void GetClientSize(int* w, int* h) override {
        *w = clientWidth;
        *h = clientHeight;
    }
    void RaiseAndFocus() override {}
    void PostClose() override { ++closesPosted; }
    void PostQuit(int code) override { quitCode = code; }
    // Runs neither the message handler nor the idle function, so a test has to call the shell's
    // handlers itself.
    int RunLoop(const std::function<void(const kit::os::Message&)>&, const std::function<bool()>&) override {
        return quitCode;
    }
    // Returns the count after the change: from 0, hiding gives -1 and showing again gives 0.
    int ShowCursor(bool show) override { return cursorCount += show ? 1 : -1; }
    void GetCursorScreenPos(int* x, int* y) override {
        *x = cursorX;
        *y = cursorY;
    }
    // Converts in place by adding the window's origin: client point (10, 20) becomes (110, 70)
    // with the default position.
    void ClientToScreen(int* x, int* y) override {
        *x += windowX;
        *y += windowY;
    }
    void SetCursorScreenPos(int x, int y) override {
        cursorX = x;
        cursorY = y;
    }
};

class PanelForTests : public CControlPanel {
public:
    float speed = 1.0f;
    bool paused = false;
    float GetSpeed() override { return speed; }
    bool IsPaused() override { return paused; }
};

class FrameWithPanel : public CMainFrame {
public:
    // Only the raw pointer is kept, so the panel must stay alive as long as the frame may be asked
    // for it.
    explicit FrameWithPanel(PanelForTests* panel) : panel(panel) {}
    CControlPanel* GetControlPanel() override { return panel; }
    PanelForTests* panel;
};
