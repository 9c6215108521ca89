#pragma once
// The editor's "Control Panel" tool window as a model: Pause/Play, Step, the "Speed:"
// field and the "Physics Simulation" box. The frame step reads it once per idle pass,
// speed first, then pause, then the physics box (CMainApp::ReadEditorSpeed).
//
// - The Speed field holds the text as typed; GetSpeed scans it with "%f" (up to
//   kTextLimit characters) and keeps the previous speed when it does not scan. The
//   shell clamps what it takes, the field still shows the text.
// - Pause toggles paused; paused shows "Play" and enables Step, running shows "Pause"
//   with Step disabled.
// - Step makes exactly one IsPaused answer false, however often it was pressed before.
// - Escape and the close box hide the panel; Debug > Control Panel shows it.
#include "core/MainFrame.h"
#include "editor/WindowPosition.h"

#include <string>

class EditorControlPanel : public CControlPanel {
public:
    static constexpr const char* kTitle = "Control Panel";
    static constexpr const char* kPauseText = "Pause";
    static constexpr const char* kPlayText = "Play";
    static constexpr const char* kStepText = "Step";
    static constexpr const char* kSpeedLabel = "Speed:";
    static constexpr const char* kPhysicsText = "Physics Simulation";
    static constexpr const char* kFirstSpeedText = "1.0";
    static constexpr size_t kTextLimit = 98;

    explicit EditorControlPanel(std::string positionFile = WindowPosition::DefaultFile());

    float GetSpeed() override;
    bool IsPaused() override;
    bool IsPhysicsSimulation() override { return physicsSimulation; }

    void PressPause() { paused = !paused; }
    void PressStep() { stepPending = true; }
    const char* PauseButtonText() const { return paused ? kPlayText : kPauseText; }
    bool IsStepEnabled() const { return paused; }
    bool IsPausedNow() const { return paused; }

    // The field's text and the box as the view edits them.
    std::string& SpeedText() { return speedText; }
    bool& PhysicsBox() { return physicsSimulation; }

    void Show() { shown = true; }
    void Hide() { shown = false; }
    bool IsShown() const { return shown; }

    WindowPosition& Position() { return position; }

private:
    std::string speedText = kFirstSpeedText;
    float speed = 1.0f;
    bool paused = false;
    bool stepPending = false;
    bool physicsSimulation = true;
    bool shown = false;
    WindowPosition position;
};
