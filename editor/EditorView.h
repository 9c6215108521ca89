#pragma once
// The editor's view: draws the frame's menu bar and its open windows (control panel,
// messages, watches, help, about) with Dear ImGui through kit/ui, once per UI frame,
// and turns what the user does there into the models' calls (EditorMenu::Click, the
// panel's buttons, the link's clicks). The only editor files that call ImGui are the *View.cpp files.
class EditorFrame;

// Draws the whole editor of the frame (kit::ui's draw function; user: the frame).
void DrawEditorFrame(void* frame);
