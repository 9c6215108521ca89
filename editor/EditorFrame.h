#pragma once
// The editor's frame in windowed mode: the menu bar over the game picture, the control
// panel (hidden until Debug > Control Panel), the log's message and watches windows
// (hidden until the Debug menu shows them), the help dialog and the about box, drawn
// by editor/EditorView.cpp through kit/ui once the game window exists. app/
// installs it at start-up (RegisterEditorFrame) as the frame the shell makes; full
// screen makes no frame, so none of the editor is there.
//
// The bar reads "&File", "Edit", "Misc", "Memory", "Debug", "&Help": the four popups
// of the frame's own menu, with "Misc" inserted at (count - 2) while the bar has four
// and "Memory" at (count - 2) when it has five. Every click first sends the item's text
// to the game state (EditorMenu::Click), then runs the item's handler:
//
//   File > Reset (176)              sends "reset"
//   File > E&xit (57665)            closes the game window: the game ends with 123
//   Edit > Objects Browser (32774)  sends "show objectsettings"
//   Edit > Reload Text (186)        sends "reload text"
//   Misc > Export CurveGuides (-100) nothing of its own
//   Memory > Print Current Usage (-101), Print Subtotaled Usage (-102): log the usage
//   Debug > Control Panel (32776)   shows the panel
//   Debug > Watches (32772), Messages (32773): show the log's windows (DebugWindows.h)
//   Help > Help Me! (184)           opens the help dialog
//   Help > &About Vostek... (57664) opens the about box
#include "core/MainFrame.h"
#include "editor/CHelpDialog.h"
#include "editor/CHyperLink.h"
#include "editor/ControlPanel.h"
#include "editor/EditorMenu.h"

#include <string>
#include <vector>

class EditorFrame : public CMainFrame {
public:
    enum Command : int {
        kReset = 176,
        kExit = 57665,
        kObjectsBrowser = 32774,
        kReloadText = 186,
        kControlPanel = 32776,
        kWatches = 32772,
        kMessages = 32773,
        kHelp = 184,
        kAbout = 57664,
        kExportCurveGuides = -100,
        kPrintCurrentUsage = -101,
        kPrintSubtotaledUsage = -102,
    };
    static constexpr const char* kTitle = "Vostek";
    static constexpr const char* kReadmeName = "README.md";

    // The about box: its lines and the link that opens the game's README.
    struct AboutBox {
        std::string title;
        std::vector<std::string> lines;
        CHyperLink link;
        bool open = false;
    };

    explicit EditorFrame(std::string positionFile = WindowPosition::DefaultFile(),
                         LinkOpener* opener = &LinkOpener::System());
    ~EditorFrame() override;

    // The bar, the hidden panel and the about box are built with the frame.
    // Makes the game window in the frame, one kit/ui menu bar taller than the picture,
    // and starts the view on it.
    bool LoadFrame(RenderWindow* gameWindow) override;
    CControlPanel* GetControlPanel() override { return &panel; }
    // Saves an unsaved window position, then runs the game's shut-down.
    void OnDestroy() override;

    EditorMenu& Menu() { return menu; }
    EditorControlPanel& Panel() { return panel; }
    CHelpDialog& Help() { return help; }
    AboutBox& About() { return about; }
    // Whether the panel was shown in the last UI frame (the view places it as it appears).
    bool panelWasShown = false;

private:
    void BuildMenu();
    void BuildAboutBox();
    // The view on kit/ui when the game window is a real one (none under the shell tests).
    void StartView();
    void StopView();
    static void Send(const char* command);

    RenderWindow* gameWindow = nullptr;
    EditorMenu menu;
    EditorControlPanel panel;
    CHelpDialog help;
    AboutBox about;
};

// Installs EditorFrame as the frame CMainApp makes in windowed mode.
void RegisterEditorFrame();
