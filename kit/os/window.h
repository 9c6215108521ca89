#pragma once
// kit::os window: the one game window, its messages and the idle loop, over SDL2.
//
// The game's shell thinks in Windows terms, so the window reports what happens to it
// as Message records with the Windows meaning: size, activate, focus, paint, close,
// keys as virtual-key codes, mouse buttons with MK bits, wheel steps in 120ths.
// RunLoop dispatches every waiting message and then calls the idle function once,
// for as long as nobody has called PostQuit. No SDL type appears here; the graphics
// kit reaches the SDL window through NativeWindow().
//
// A windowed game window may keep a strip at its top for the editor's menu bar
// (WindowDesc::menuStrip): the window is that much taller than the game area, and
// every size and position the game sees is of the game area below the strip (Size
// messages, GetClientSize, mouse messages, ClientToScreen). The graphics kit shows the
// game picture below the strip; the raw SDL events a filter sees stay in whole-window
// coordinates.
#include <cstdint>
#include <functional>
#include <string>

namespace kit::os {

enum class MessageType {
    Size,     // width, height: the new game area (never 0 x 0)
    Activate, // the full-screen window became the active window
    Deactivate,
    SetFocus, // the window got the keyboard focus
    KillFocus,
    Paint,   // the window must be redrawn
    Close,   // close button, PostClose, or a quit request (Ctrl+C)
    KeyDown, // key: virtual-key code; auto-repeats are key-downs too
    KeyUp,
    MouseMove, // x, y in the game area (y < 0 over the strip); buttons: MK bits held
    LButtonDown,
    LButtonUp,
    RButtonDown,
    RButtonUp,
    MButtonDown,
    MButtonUp,
    MouseWheel, // wheel: signed steps in 120ths of a notch
};

// The MK bits of mouse messages.
constexpr unsigned kMkLButton = 1;
constexpr unsigned kMkRButton = 2;
constexpr unsigned kMkMButton = 16;

// Wheel steps per notch.
constexpr int kWheelDelta = 120;

struct Message {
    MessageType type = MessageType::Paint;
    int width = 0, height = 0;
    int key = 0;
    bool repeat = false;
    int x = 0, y = 0;
    unsigned buttons = 0;
    int wheel = 0;
};

struct WindowDesc {
    std::string title = "Vostek";
    int width = 800;
    int height = 600;
    // Full screen: a borderless window at 0,0 (the graphics kit sets the display
    // mode). Otherwise a resizable window (the editor draws its frame inside it).
    bool fullscreen = false;
    // Pixels kept above the game area for the editor's menu bar; windowed only (full
    // screen keeps none).
    int menuStrip = 0;
};

// Starts SDL's video part (once); false with SDL's error text.
bool StartVideo(std::string* error);
// Closes the window, if any, and shuts SDL down; safe to call more than once. The
// display mode is restored with it.
void ShutdownVideo();

// Makes the game window with an OpenGL 3.3 core, double-buffered, depth 24 and
// stencil 8 pixel format, so that the graphics kit can make its context on it.
bool CreateGameWindow(const WindowDesc& desc, std::string* error);
void DestroyGameWindow();
bool HasGameWindow();
// The SDL_Window* for the graphics and UI kits (null without a window).
void* NativeWindow();
// The name of SDL's video driver ("x11", "offscreen", ...), "" before StartVideo.
std::string VideoDriverName();

// The game area: the client area below the menu strip.
void GetClientSize(int* width, int* height);
// The strip above the game area in pixels; 0 without a window or in full screen.
int MenuStripHeight();
bool IsMinimised();
bool IsVisible();
bool HasFocus();
// Raises the window and gives it the keyboard focus. Drivers without a window
// manager (offscreen, dummy) send no focus events: there this queues the activate
// (full screen) and set-focus messages itself.
void RaiseAndFocus();

// Another kit layer (input, the editor's UI) may see every raw SDL event first; a
// filter that returns true takes the event and no message is made of it. The event
// is passed as const SDL_Event*.
using RawEventFilter = bool (*)(const void* sdlEvent, void* user);
void AddRawEventFilter(RawEventFilter filter, void* user);
void RemoveRawEventFilter(RawEventFilter filter, void* user);

// Turns the next waiting event into a message; false when none is waiting. Events
// that mean nothing to the game are skipped.
bool PollMessage(Message* message);

// Dispatches every waiting message to onMessage, then calls onIdle once, until
// PostQuit; returns the quit code. When onIdle returns true (it returned early and
// would only spin), the loop waits up to 1 ms for an event before the next pass.
int RunLoop(const std::function<void(const Message&)>& onMessage, const std::function<bool()>& onIdle);

// Queues a Close message for the window.
void PostClose();
// Ends RunLoop with the code after the current pass.
void PostQuit(int code);
bool QuitPosted();

// The cursor, as Windows keeps it: shown while the display count is 0 or more.
// Returns the new count.
int ShowCursor(bool show);
void GetCursorScreenPos(int* x, int* y);
void ClientToScreen(int* x, int* y);
void SetCursorScreenPos(int x, int y);
// Keeps the cursor inside the window (while the game has captured the mouse).
void ConfineCursor(bool confine);

} // namespace kit::os
