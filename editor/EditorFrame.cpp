/*
 * Builds the editor frame's models and ties them to the game window and to kit/ui. The constructor
 * fills the menu and the about box; LoadFrame then creates the window and hands DrawEditorFrame
 * this frame as its user pointer, and from there the view reads the models. OnDestroy and the
 * destructor both take that pointer back, so that kit/ui does not draw a frame that is gone.
 */
#include "editor/EditorFrame.h"

#include "core/EditorCommands.h"
#include "core/MainProgram.h"
#include "core/RenderWindow.h"
#include "editor/DebugWindows.h"
#include "editor/EditorView.h"
#include "editor/MemoryUsage.h"
#include "kit/os/disk.h"
#include "kit/os/window.h"
#include "kit/ui/ui.h"

namespace {

// The frame's own menu has four popups; the frame inserts two more before the last two.
constexpr size_t kPopupsAfterInserts = 2;

CMainFrame* MakeEditorFrame() { return new EditorFrame; }

} // namespace

EditorFrame::EditorFrame(std::string positionFile, LinkOpener* opener)
    : panel(std::move(positionFile)), about{"About Vostek", {}, CHyperLink(opener), false} {
    BuildMenu();
    BuildAboutBox();
}

void EditorFrame::Send(const char* command) { MainProgram::Instance()->SystemMessage(command); }

bool EditorFrame::LoadFrame(RenderWindow* window) {
    gameWindow = window;
    if (!gameWindow) {
        return false;
    }
    // The strip's height is set before Create, which makes the window with room for the bar.
    gameWindow->SetMenuStrip(kit::ui::MenuStripHeight());
    if (!gameWindow->Create(this)) {
        return false;
    }
    panel.Hide();
    StartView();
    return true;
}

void EditorFrame::StartView() {
    if (!kit::os::HasGameWindow()) {
        return;
    }
    // If kit/ui does not start, no draw function is set; LoadFrame still succeeds and the game
    // runs without the editor's windows.
    if (kit::ui::Start(kit::ui::Renderer::Window)) {
        kit::ui::SetDraw(DrawEditorFrame, this);
    }
}

void EditorFrame::BuildMenu() {
    // Popups live in a vector, so this reference holds only until the next AppendPopup: fill each
    // popup before adding another.
    EditorMenu::Popup& file = menu.AppendPopup("&File");
    EditorMenu::AppendItem(file, "Reset", kReset, [] { Send(EditorCommand::kReset); });
    EditorMenu::AppendItem(file, "E&xit", kExit, [this] { gameWindow->Close(); });

    EditorMenu::Popup& edit = menu.AppendPopup("Edit");
    EditorMenu::AppendItem(edit, "Objects Browser", kObjectsBrowser,
                           [] { Send(EditorCommand::kShowObjectSettings); });
    EditorMenu::AppendSeparator(edit);
    EditorMenu::AppendItem(edit, "Reload Text", kReloadText, [] { Send(EditorCommand::kReloadText); });

    EditorMenu::Popup& debug = menu.AppendPopup("Debug");
    EditorMenu::AppendItem(debug, "Control Panel", kControlPanel, [this] { panel.Show(); });
    EditorMenu::AppendItem(debug, "Watches", kWatches, [] { ShowWatchesWindow(); });
    EditorMenu::AppendItem(debug, "Messages", kMessages, [] { ShowMessageWindow(); });

    EditorMenu::Popup& helpMenu = menu.AppendPopup("&Help");
    EditorMenu::AppendItem(helpMenu, "Help Me!", kHelp, [this] { help.Open(); });
    EditorMenu::AppendSeparator(helpMenu);
    EditorMenu::AppendItem(helpMenu, "&About Vostek...", kAbout, [this] { about.open = true; });

    menu.InsertPopup(menu.Popups().size() - kPopupsAfterInserts, "Misc");
    menu.AddMenu("Misc", "Export CurveGuides");
    menu.InsertPopup(menu.Popups().size() - kPopupsAfterInserts, "Memory");
    // AddMenu numbers its items by order of call, so these three calls must keep the order of
    // kExportCurveGuides, kPrintCurrentUsage and kPrintSubtotaledUsage, by which SetHandler finds
    // them.
    menu.AddMenu("Memory", "Print Current Usage");
    menu.AddMenu("Memory", "Print Subtotaled Usage");
    menu.SetHandler(kPrintCurrentUsage, [] { PrintCurrentUsage(); });
    menu.SetHandler(kPrintSubtotaledUsage, [] { PrintSubtotaledUsage(); });
}

void EditorFrame::BuildAboutBox() {
    about.lines = {kTitle, "Version 1.00", std::string("Built ") + __DATE__,
                   "Made with free libraries: the README names them."};
    std::string readme = "file://" + kit::os::CurrentDirectory() + "/" + kReadmeName;
    about.link.Attach(kReadmeName, readme);
}

EditorFrame::~EditorFrame() { StopView(); }

void EditorFrame::StopView() {
    // Runs again from the destructor after OnDestroy, and also when StartView started nothing, so
    // both calls must bear repeating.
    kit::ui::SetDraw(nullptr, nullptr);
    kit::ui::Stop();
}

void EditorFrame::OnDestroy() {
    StopView();
    panel.Position().SaveNow();
    CMainFrame::OnDestroy();
}

void RegisterEditorFrame() { CMainFrame::SetCreator(MakeEditorFrame); }
