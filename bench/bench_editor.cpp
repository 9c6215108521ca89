// The editor's UI frame: building the menu bar alone, the bar with the control panel
// open, the bar with the message window open on a full store of 20 000 lines, scrolled
// to the newest, a parameter dialog of 60 rows of every kind, and an objects browser of
// level 1's size (21 casts, 40 folders, 380 objects) with every folder open, as one UI
// frame a show step makes (built, not drawn: the null renderer); Time is the
// microseconds per UI frame. Then the parameter dialog of level 1's largest settings
// object (the one of most rows among the browser's casts, named in the label): building
// it, and one Apply (the values read back into the object); Time is the microseconds of
// one. Runs on a hidden offscreen window, from the run folder (level 1 is loaded).
#include "bench/LevelOneRig.h"
#include "core/Cast.h"
#include "core/CastManager.h"
#include "core/Debug.h"
#include "core/Object.h"
#include "editor/CInputDialog.h"
#include "editor/CObjectSettingsDialog.h"
#include "editor/CMessageWindow.h"
#include "editor/DebugWindows.h"
#include "editor/EditorFrame.h"
#include "editor/EditorView.h"
#include "editor/InputDialogSerializer.h"
#include "editor/ObjectsBrowserView.h"
#include "editor/ParameterDialogView.h"
#include "kit/os/window.h"
#include "kit/ui/ui.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <array>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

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

// Six rows of each of ten kinds: the values the dialog's rows are bound to.
struct SixtyRows {
    static constexpr int kEach = 6;
    std::array<float, kEach> floats{};
    std::array<int, kEach> ints{}, choices{};
    std::array<bool, kEach> bools{};
    std::array<std::string, kEach> texts, files;
    std::array<Color, kEach> colours{};
    std::array<Vector3, kEach> vectors{};
    std::array<Quaternion, kEach> turns{};
    CInputDialog dialog{"Bench"};

    SixtyRows() {
        for (int i = 0; i < kEach; ++i) {
            const std::string n = std::to_string(i);
            floats[i] = 0.5f * static_cast<float>(i);
            colours[i] = Color::FromRGBA(0.2f, 0.4f, 0.6f, 0.5f);
            dialog.AddSpacer("section " + n);
            dialog.AddFloat("float " + n, &floats[i], "%f");
            dialog.AddInt("int " + n, &ints[i], "%d");
            dialog.AddBool("bool " + n, &bools[i]);
            dialog.AddString("text " + n, &texts[i]);
            dialog.AddComboBox("choice " + n, &choices[i], {"one", "two", "three"});
            dialog.AddColor("colour " + n, &colours[i]);
            dialog.AddVector("vector " + n, &vectors[i]);
            dialog.AddQuaternion("turn " + n, &turns[i]);
            dialog.AddFilename("file " + n, &files[i], "Geometry|*.dff||");
        }
        dialog.Show();
    }
};

struct FrameAndDialog {
    EditorFrame* frame;
    CInputDialog* dialog;
};

void DrawFrameAndDialog(void* user) {
    auto* both = static_cast<FrameAndDialog*>(user);
    DrawEditorFrame(both->frame);
    DrawInputDialog(*both->dialog);
}

// Target: under 150 us per frame.
void BarAndSixtyRowDialog(benchmark::State& state) {
    if (!OpenWindow()) {
        state.SkipWithError("no window");
        return;
    }
    EditorFrame frame("/dev/null/positions.txt");
    SixtyRows rows;
    FrameAndDialog both{&frame, &rows.dialog};
    kit::ui::SetDraw(DrawFrameAndDialog, &both);
    for (auto _ : state) {
        kit::ui::BuildFrame();
    }
    kit::ui::SetDraw(nullptr, nullptr);
    kit::ui::Stop();
    kit::os::ShutdownVideo();
}

// Level 1's browser in shape: its 21 casts, 40 folders and 380 objects.
struct LevelSizedBrowser {
    static constexpr int kCasts = 21;
    static constexpr int kFolders = 40;
    static constexpr int kObjects = 380;
    LevelSizedBrowser() : casts(kCasts), objects(kObjects) {
        for (int i = 0; i < kObjects; ++i) {
            const std::string folder = "Folder " + std::to_string(i % kFolders);
            casts[static_cast<size_t>(i % kCasts)].Add(&objects[static_cast<size_t>(i)],
                                                       (folder + "|object " + std::to_string(i)).c_str(), i % 7 == 0);
        }
        browser.Create();
        for (int i = 0; i < kCasts; ++i) {
            browser.AddCast(&casts[static_cast<size_t>(i)], ("Cast " + std::to_string(i)).c_str());
        }
        OpenAll(browser.GetRoots());
        browser.Show();
    }
    static void OpenAll(const std::vector<std::unique_ptr<CObjectSettingsDialog::TreeItem>>& items) {
        for (const auto& item : items) {
            item->open = true;
            OpenAll(item->children);
        }
    }
    std::vector<Cast> casts;
    std::vector<Object> objects;
    CObjectSettingsDialog browser;
};

void DrawBrowser(void* browser) { DrawObjectsBrowser(*static_cast<CObjectSettingsDialog*>(browser)); }

// Target: under 300 us per frame.
void LevelOneBrowserAllOpen(benchmark::State& state) {
    if (!OpenWindow()) {
        state.SkipWithError("no window");
        return;
    }
    LevelSizedBrowser level;
    kit::ui::SetDraw(DrawBrowser, &level.browser);
    for (auto _ : state) {
        kit::ui::BuildFrame();
    }
    kit::ui::SetDraw(nullptr, nullptr);
    kit::ui::Stop();
    kit::os::ShutdownVideo();
}

// Level 1's browser object whose dialog has the most rows, and its name.
struct LargestObject {
    Object* object = nullptr;
    std::string name;
    size_t rows = 0;
};

LargestObject FindLargestObject() {
    LargestObject largest;
    for (int c = 0; c < GameBrisan::kBrowserCastCount; ++c) {
        Cast* cast = CastManager::Instance()->GetCast(GameBrisan::kBrowserCasts[c].cast);
        if (!cast) {
            continue;
        }
        for (const auto& member : cast->GetMembers()) {
            if (!member->object) {
                continue;
            }
            CInputDialog dialog(member->GetName());
            InputDialogSerializer serializer(&dialog);
            serializer.SetWriting(true);
            member->object->Serialize(serializer, member->GetName().c_str());
            if (dialog.Widgets().size() > largest.rows) {
                largest = {member->object, member->GetName(), dialog.Widgets().size()};
            }
        }
    }
    return largest;
}

enum class DialogStep { Build, Apply };

// Target: an Apply under 1 ms.
void LevelOneLargestDialog(benchmark::State& state, DialogStep step) {
    bench::LevelOne level;
    if (!level.Load()) {
        state.SkipWithError("level 1 did not load (run from the run folder)");
        return;
    }
    const LargestObject largest = FindLargestObject();
    if (!largest.object) {
        state.SkipWithError("no object in the browser's casts");
        return;
    }
    state.SetLabel(largest.name + " (" + largest.object->GetClassName() + ", " + std::to_string(largest.rows) +
                   " rows)");
    CObjectSettingsDialog& browser = *level.game->GetObjectsBrowser();
    for (auto _ : state) {
        if (step == DialogStep::Build) {
            browser.OpenSettingsDialog(largest.object, largest.name);
        } else {
            state.PauseTiming();
            browser.OpenSettingsDialog(largest.object, largest.name);
            CInputDialog& dialog = *browser.SettingsDialogs().back()->dialog;
            state.ResumeTiming();
            dialog.Apply();
        }
    }
}

void BuildLevelOneLargestDialog(benchmark::State& state) { LevelOneLargestDialog(state, DialogStep::Build); }
void ApplyLevelOneLargestDialog(benchmark::State& state) { LevelOneLargestDialog(state, DialogStep::Apply); }

void BarOnly(benchmark::State& state) { EditorFrameBuilt(state, Open::Nothing); }
void BarAndPanel(benchmark::State& state) { EditorFrameBuilt(state, Open::Panel); }
// Target: under 100 us per frame.
void BarAndFullMessageWindow(benchmark::State& state) { EditorFrameBuilt(state, Open::Messages); }

} // namespace

BENCHMARK(BarOnly)->Unit(benchmark::kMicrosecond);
BENCHMARK(BarAndPanel)->Unit(benchmark::kMicrosecond);
BENCHMARK(BarAndFullMessageWindow)->Unit(benchmark::kMicrosecond);
BENCHMARK(BarAndSixtyRowDialog)->Unit(benchmark::kMicrosecond);
BENCHMARK(LevelOneBrowserAllOpen)->Unit(benchmark::kMicrosecond);
BENCHMARK(BuildLevelOneLargestDialog)->Unit(benchmark::kMicrosecond);
BENCHMARK(ApplyLevelOneLargestDialog)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
