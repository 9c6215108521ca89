// The editor's UI frame: building the menu bar alone, and the bar with the control
// panel open, as one UI frame a show step makes (built, not drawn: the null renderer).
// Runs on a hidden offscreen window; Time is the microseconds per UI frame.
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

void EditorFrameBuilt(benchmark::State& state, bool panelOpen) {
    if (!OpenWindow()) {
        state.SkipWithError("no window");
        return;
    }
    // The frame without its game window: the menu and the panel are what is drawn.
    EditorFrame frame("/dev/null/positions.txt");
    if (panelOpen) {
        frame.Panel().Show();
    }
    kit::ui::SetDraw(DrawEditorFrame, &frame);
    for (auto _ : state) {
        kit::ui::BuildFrame();
    }
    kit::ui::SetDraw(nullptr, nullptr);
    kit::ui::Stop();
    kit::os::ShutdownVideo();
}

void BarOnly(benchmark::State& state) { EditorFrameBuilt(state, false); }
void BarAndPanel(benchmark::State& state) { EditorFrameBuilt(state, true); }

} // namespace

BENCHMARK(BarOnly)->Unit(benchmark::kMicrosecond);
BENCHMARK(BarAndPanel)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
