#pragma once
// The editor's frame, made in windowed mode only. Its creation makes the game window
// (RenderWindow) inside it; the real editor frame adds its menus, tool windows and the
// control panel, whose speed and pause the frame step reads. The editor installs its
// frame's creator at start-up; until it does, the default frame answers: it makes the
// game window and has no control panel (speed 1, not paused).
class RenderWindow;

class CControlPanel {
public:
    virtual ~CControlPanel() = default;
    // The panel's Speed field; the frame step multiplies the frame time by it.
    virtual float GetSpeed() { return 1.0f; }
    // The pause state; a pending single step answers false once.
    virtual bool IsPaused() { return false; }
    // The panel's "Physics Simulation" box; read third, after speed and pause.
    virtual bool IsPhysicsSimulation() { return true; }
};

class CMainFrame {
public:
    using Creator = CMainFrame* (*)();
    // The editor installs its frame's creator; null goes back to the default frame.
    static void SetCreator(Creator creator);
    // A new frame (owned by the caller) from the installed creator.
    static CMainFrame* Make();

    virtual ~CMainFrame() = default;
    // Loads the frame and makes the game window in it.
    virtual bool LoadFrame(RenderWindow* gameWindow);
    // Null while the editor has no control panel.
    virtual CControlPanel* GetControlPanel() { return nullptr; }
    // The frame's destroy handler: runs the game's shut-down (the WindowOwner's
    // ExitApplication).
    virtual void OnDestroy();
};
