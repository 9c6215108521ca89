#pragma once
// kit::ui: the editor's windows inside the game window, one Dear ImGui context on the
// window kit::os made, with ImGui's own font and no ini file (window positions are the
// editor's own store). No ImGui, SDL or GL type appears here; the editor's view files
// include imgui.h themselves to draw.
//
// - Input: every SDL event goes to ImGui's SDL backend through a kit::os raw-event
//   filter. A key or text event is taken (no game message is made of it) while ImGui
//   wants the keyboard; a mouse event while ImGui wants the mouse or while the pointer
//   is over the menu strip (the top MenuStripHeight() pixels).
// - Frames: the installed Draw function makes the UI's windows. With the window
//   renderer the show step builds and draws a frame over the game picture (a
//   kit::gfx::ShowOverlay); its GL objects are made on the first show after the
//   graphics kit starts and dropped before it closes its context, so a game-state switch
//   keeps the UI. The null renderer draws nothing: BuildFrame makes a frame for tests
//   and benches.
#include <cstdint>
#include <string>
#include <vector>

namespace kit::ui {

enum class Renderer {
    Window, // drawn by the graphics kit's show step (OpenGL 3.3, "#version 330 core")
    Null,   // frames built, input fed, nothing drawn
};

using DrawFunction = void (*)(void* user);

// Starts the UI on kit::os's game window; false (with a log line) without one. A second
// Start restarts it.
bool Start(Renderer renderer);
void Stop();
bool IsStarted();

// What each frame draws; null draws nothing.
void SetDraw(DrawFunction draw, void* user);

// One UI frame now (the null renderer's frame; the window renderer's come from the show
// step).
void BuildFrame();

// Whether the last frame's UI wants the keyboard or the mouse.
bool WantsKeyboard();
bool WantsMouse();

// ImGui's key index of the function key F<number> (1 to 12), for ImGui::IsKeyPressed.
int FunctionKeyIndex(int number);

// Images the editor's windows draw (its icons): RGBA pixels, row 0 on top, kept here.
// The window renderer makes each into a texture when it first draws after the image was
// added, and again after its GL objects were dropped. 0 is no image. Images outlive a
// Stop and Start; whoever adds one removes it.
int AddImage(int width, int height, const std::vector<uint8_t>& rgba);
void RemoveImage(int image);
// The texture id ImGui::Image takes (as void*) for the image; null while it has no
// texture (before the window renderer's next frame, always with the null renderer).
void* ImageTexture(int image);
// How many images are kept (for tests).
int ImageCount();

// The height of one menu bar in pixels (ImGui's font and frame padding).
int MenuStripHeight();

// How many frames the window renderer has drawn since Start.
long DrawnFrames();

// Test input: SDL events pushed into the window's queue, read by the same filter as
// real ones when kit::os polls.
void TestMouseMove(int x, int y);
void TestMouseButton(int x, int y, bool down);
// A key by its SDL key code (SDLK_*).
void TestKey(int sdlKey, bool down);
void TestText(const std::string& text);

} // namespace kit::ui
