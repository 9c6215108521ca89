// The editor's UI frame: building the menu bar alone, the bar with the control panel
// open, and the bar with the message window open on a full store of 20 000 lines,
// scrolled to the newest, as one UI frame a show step makes (built, not drawn: the null
// renderer).
// Runs on a hidden offscreen window; Time is the microseconds per UI frame.
#include "core/Debug.h"
#include "editor/CMessageWindow.h"
#include "editor/DebugWindows.h"
#include "editor/EditorFrame.h"
#include "editor/EditorView.h"
#include "kit/os/window.h"
#include "kit/ui/ui.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstdio>
#include <string>

namespace {

constexpr int kWidth = 800;
constexpr int kHeight = 600;

bool OpenWindow() {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    std::string error;
    kit::os::WindowDesc desc;
    desc.width = kWidth;
    desc.height = kHeight;
    desc.fullscreen = false;
    if (!kit::os::CreateGameWindow(desc, &error) || !kit::ui::Start(kit::ui::Renderer::Null)) {
        std::fprintf(stderr, "bench_editor: no window: %s\n", error.c_str());
        return false;
    }
    return true;
}

enum class Open { Nothing, Panel, Messages };

void FillMessageWindow() {
    RegisterDebugWindows();
    CMessageWindow& window = *GetMessageWindow();
    for (size_t i = 0; i < CMessageWindow::kMaxLines; ++i) {
        const std::string line = "***WARNING: line " + std::to_string(i) + " of the bench's reports";
        window.AddMessage(line.c_str());
    }
    ShowMessageWindow();
}

void EditorFrameBuilt(benchmark::State& state, Open open) {
    if (!OpenWindow()) {
        state.SkipWithError("no window");
        return;
    }
    // The frame without its game window: the menu and the panel are what is drawn.
    EditorFrame frame("/dev/null/positions.txt");
    if (open == Open::Panel) {
        frame.Panel().Show();
    }
    if (open == Open::Messages) {
        FillMessageWindow();
    }
    kit::ui::SetDraw(DrawEditorFrame, &frame);
    for (auto _ : state) {
        kit::ui::BuildFrame();
    }
    kit::ui::SetDraw(nullptr, nullptr);
    UnregisterDebugWindows();
    kit::ui::Stop();
    kit::os::ShutdownVideo();
}

void BarOnly(benchmark::State& state) { EditorFrameBuilt(state, Open::Nothing); }
void BarAndPanel(benchmark::State& state) { EditorFrameBuilt(state, Open::Panel); }
// Target: under 100 us per frame.
void BarAndFullMessageWindow(benchmark::State& state) { EditorFrameBuilt(state, Open::Messages); }

} // namespace

BENCHMARK(BarOnly)->Unit(benchmark::kMicrosecond);
BENCHMARK(BarAndPanel)->Unit(benchmark::kMicrosecond);
BENCHMARK(BarAndFullMessageWindow)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
