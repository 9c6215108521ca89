/*
 * Owns the one game window and turns SDL events into a queue of Message values. PollMessage takes
 * an event from SDL, offers it to the raw filters and, if none claims it, lets Translate append to
 * the queue; RunLoop drains that queue and calls the idle function between rounds. The state is
 * file-wide and unlocked, so these functions belong on one thread, the one that started the video.
 * StartVideo must come before the window, which CreateGameWindow sees to itself, and ShutdownVideo
 * destroys the window before it quits SDL.
 */
#include "kit/os/window.h"

#include "kit/os/keys.h"

#include <SDL.h>

#include <dlfcn.h>
#include <link.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <deque>
#include <utility>
#include <vector>

namespace kit::os {
namespace {

// The function and its user pointer together identify a registration, so one function may be
// registered for several objects.
struct Filter {
    RawEventFilter function;
    void* user;
};

SDL_Window* window = nullptr;
bool videoStarted = false;
bool fullscreenWindow = false;
// Height of the strip kept free at the top of the window. Client coordinates start below it, so it
// is subtracted from SDL's y values and heights and added back in ClientToScreen.
int menuStrip = 0;
// Drivers without a window manager never send focus events; the window then counts
// as focused once it has been given the focus.
bool syntheticFocus = false;
bool focusGiven = false;
// Messages wait here in order, both translated ones and those posted by the program.
std::deque<Message> pending;
std::vector<Filter> filters;
bool quitPosted = false;
int quitCode = 0;
// A display count, not a flag: the cursor shows while it is 0 or more.
int cursorCount = 0;
unsigned heldButtons = 0;

// SDL unloads the video and GL driver libraries when it shuts down, and those leave
// allocations behind; kept loaded, the leak checker can still name their frames.
int PinLoadedLibrary(struct dl_phdr_info* info, size_t, void*) {
    // The main program is listed with an empty name and the kernel's virtual library without a
    // path, so the leading slash picks out libraries that came from files.
    if (info->dlpi_name && info->dlpi_name[0] == '/') {
        // RTLD_NOLOAD opens nothing new; with RTLD_NODELETE it only marks a library already in the
        // process to stay mapped.
        dlopen(info->dlpi_name, RTLD_LAZY | RTLD_NOLOAD | RTLD_NODELETE);
    }
    // Any other value would end the walk over the libraries.
    return 0;
}

bool DriverSendsNoFocus() {
    const char* driver = SDL_GetCurrentVideoDriver();
    return driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0);
}

unsigned ButtonBit(Uint8 button) {
    switch (button) {
    case SDL_BUTTON_LEFT:
        return kMkLButton;
    case SDL_BUTTON_RIGHT:
        return kMkRButton;
    case SDL_BUTTON_MIDDLE:
        return kMkMButton;
    default:
        return 0;
    }
}

void QueueFocusGained() {
    // A fullscreen window gets Activate ahead of SetFocus; QueueFocusLost mirrors this with
    // Deactivate ahead of KillFocus.
    if (fullscreenWindow) {
        Message activate;
        activate.type = MessageType::Activate;
        pending.push_back(activate);
    }
    Message focus;
    focus.type = MessageType::SetFocus;
    pending.push_back(focus);
}

void QueueFocusLost() {
    if (fullscreenWindow) {
        Message deactivate;
        deactivate.type = MessageType::Deactivate;
        pending.push_back(deactivate);
    }
    Message focus;
    focus.type = MessageType::KillFocus;
    pending.push_back(focus);
}

void Queue(MessageType type) {
    Message message;
    message.type = type;
    pending.push_back(message);
}

// The events of our own window only; a size of nothing is not passed on.
void TranslateWindowEvent(const SDL_WindowEvent& event) {
    if (!window || event.windowID != SDL_GetWindowID(window)) {
        return;
    }
    switch (event.event) {
    case SDL_WINDOWEVENT_SIZE_CHANGED:
        // Reports the client area: a window of 800x620 with a strip of 20 gives 800x600. A window
        // no taller than the strip gives no message.
        if (event.data1 > 0 && event.data2 - menuStrip > 0) {
            Message message;
            message.type = MessageType::Size;
            message.width = event.data1;
            message.height = event.data2 - menuStrip;
            pending.push_back(message);
        }
        return;
    case SDL_WINDOWEVENT_FOCUS_GAINED:
        QueueFocusGained();
        return;
    case SDL_WINDOWEVENT_FOCUS_LOST:
        QueueFocusLost();
        return;
    case SDL_WINDOWEVENT_EXPOSED:
        Queue(MessageType::Paint);
        return;
    case SDL_WINDOWEVENT_CLOSE:
        Queue(MessageType::Close);
        return;
    default:
        return;
    }
}

// A key without a virtual key of ours is dropped.
void TranslateKey(const SDL_KeyboardEvent& event) {
    const bool down = event.type == SDL_KEYDOWN;
    Message message;
    // This call also updates the live key state, so it must run once for each key event that gets
    // here, releases included.
    message.key = TranslateKeyEvent(event.keysym.scancode, event.keysym.mod, down);
    if (message.key == 0) {
        return;
    }
    message.type = down ? MessageType::KeyDown : MessageType::KeyUp;
    message.repeat = event.repeat != 0;
    pending.push_back(message);
}

void TranslateMouseMove(const SDL_MouseMotionEvent& event) {
    Message message;
    message.type = MessageType::MouseMove;
    message.x = event.x;
    // Negative while the pointer is over the menu strip.
    message.y = event.y - menuStrip;
    message.buttons = heldButtons;
    pending.push_back(message);
}

MessageType ButtonMessage(unsigned bit, bool down) {
    if (bit == kMkLButton) {
        return down ? MessageType::LButtonDown : MessageType::LButtonUp;
    }
    if (bit == kMkRButton) {
        return down ? MessageType::RButtonDown : MessageType::RButtonUp;
    }
    return down ? MessageType::MButtonDown : MessageType::MButtonUp;
}

// The left, right and middle buttons only; the held buttons go with every mouse
// message.
void TranslateMouseButton(const SDL_MouseButtonEvent& event) {
    unsigned bit = ButtonBit(event.button);
    if (bit == 0) {
        return;
    }
    bool down = event.type == SDL_MOUSEBUTTONDOWN;
    // Changed before the message is built, so a press carries its own button in the mask and a
    // release no longer does.
    heldButtons = down ? (heldButtons | bit) : (heldButtons & ~bit);
    Message message;
    message.type = ButtonMessage(bit, down);
    message.x = event.x;
    message.y = event.y - menuStrip;
    message.buttons = heldButtons;
    pending.push_back(message);
}

// Wheel steps in kWheelDelta units, away from the user positive.
void TranslateMouseWheel(const SDL_MouseWheelEvent& event) {
    float steps = event.preciseY;
    // A flipped wheel reports its steps with the opposite sign; negating them keeps one meaning
    // for the direction.
    if (event.direction == SDL_MOUSEWHEEL_FLIPPED) {
        steps = -steps;
    }
    Message message;
    message.type = MessageType::MouseWheel;
    // preciseY can be a fraction, so half a step gives half of kWheelDelta, rounded to the nearest
    // whole number.
    message.wheel = static_cast<int>(std::lround(steps * kWheelDelta));
    message.buttons = heldButtons;
    pending.push_back(message);
}

// Appends the messages an event means to `pending`.
void Translate(const SDL_Event& event) {
    switch (event.type) {
    case SDL_QUIT:
        Queue(MessageType::Close);
        return;
    case SDL_WINDOWEVENT:
        TranslateWindowEvent(event.window);
        return;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        TranslateKey(event.key);
        return;
    case SDL_MOUSEMOTION:
        TranslateMouseMove(event.motion);
        return;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        TranslateMouseButton(event.button);
        return;
    case SDL_MOUSEWHEEL:
        TranslateMouseWheel(event.wheel);
        return;
    default:
        return;
    }
}

bool Filtered(const SDL_Event& event) {
    // A copy: a filter may remove itself while it runs.
    std::vector<Filter> current = filters;
    // The first filter to return true consumes the event, and later ones do not see it. Filters
    // added or removed meanwhile count from the next event on.
    for (const Filter& filter : current) {
        if (filter.function(&event, filter.user)) {
            return true;
        }
    }
    return false;
}

void SetError(std::string* error, const char* what) {
    if (error) {
        *error = std::string(what) + ": " + SDL_GetError();
    }
}

} // namespace

bool StartVideo(std::string* error) {
    if (videoStarted) {
        return true;
    }
    // Only the window's close button makes a Close; SDL_QUIT stays for Ctrl+C.
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        SetError(error, "SDL could not start its video");
        return false;
    }
    videoStarted = true;
    return true;
}

void ShutdownVideo() {
    // The window has to go while SDL is still running.
    DestroyGameWindow();
    if (videoStarted) {
        videoStarted = false;
        SDL_Quit();
    }
    // DestroyGameWindow returns early without a window, so messages posted without one are dropped
    // here.
    pending.clear();
    heldButtons = 0;
}

bool CreateGameWindow(const WindowDesc& desc, std::string* error) {
    if (window) {
        return true;
    }
    if (!StartVideo(error)) {
        return false;
    }
    // SDL reads these attributes when it creates the window and its context, so they must be set
    // before SDL_CreateWindow.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);

    Uint32 flags = SDL_WINDOW_OPENGL;
    int x = SDL_WINDOWPOS_CENTERED;
    int y = SDL_WINDOWPOS_CENTERED;
    // Fullscreen here is a borderless window at the screen's origin in the size asked for; the
    // display mode is not changed.
    if (desc.fullscreen) {
        flags |= SDL_WINDOW_BORDERLESS;
        x = 0;
        y = 0;
    } else {
        flags |= SDL_WINDOW_RESIZABLE;
    }
    const int strip = desc.fullscreen ? 0 : std::max(desc.menuStrip, 0);
    int width = std::max(desc.width, 1);
    // The size asked for is the client area, so the strip is added: 800x600 with a strip of 20
    // makes a window of 800x620, and GetClientSize answers 600 again.
    int height = std::max(desc.height, 1) + strip;
    window = SDL_CreateWindow(desc.title.c_str(), x, y, width, height, flags);
    if (!window) {
        SetError(error, "SDL could not create the game window");
        return false;
    }
    // Done after the window exists, so the libraries loaded to create it are included.
    dl_iterate_phdr(PinLoadedLibrary, nullptr);
    fullscreenWindow = desc.fullscreen;
    menuStrip = strip;
    syntheticFocus = DriverSendsNoFocus();
    focusGiven = false;
    heldButtons = 0;
    return true;
}

void DestroyGameWindow() {
    if (!window) {
        return;
    }
    // SDL's cursor visibility is not tied to the window, so a hidden cursor is shown again and the
    // count starts afresh.
    if (cursorCount < 0) {
        SDL_ShowCursor(SDL_ENABLE);
    }
    cursorCount = 0;
    SDL_SetWindowGrab(window, SDL_FALSE);
    SDL_DestroyWindow(window);
    window = nullptr;
    menuStrip = 0;
    focusGiven = false;
    // Messages still queued are about the window that is gone, and a later window must not receive
    // them.
    pending.clear();
}

bool HasGameWindow() { return window != nullptr; }

void* NativeWindow() { return window; }

std::string VideoDriverName() {
    const char* driver = videoStarted ? SDL_GetCurrentVideoDriver() : nullptr;
    return driver ? driver : "";
}

void GetClientSize(int* width, int* height) {
    int w = 0, h = 0;
    if (window) {
        SDL_GetWindowSize(window, &w, &h);
        // The strip can be taller than a very small window; the height stops at 0.
        h = std::max(h - menuStrip, 0);
    }
    if (width) {
        *width = w;
    }
    if (height) {
        *height = h;
    }
}

int MenuStripHeight() { return menuStrip; }

bool IsMinimised() { return window && (SDL_GetWindowFlags(window) & SDL_WINDOW_MINIMIZED) != 0; }

bool IsVisible() { return window && (SDL_GetWindowFlags(window) & SDL_WINDOW_SHOWN) != 0; }

bool HasFocus() {
    if (!window) {
        return false;
    }
    // With such a driver the window flag is no guide, so the answer is whether RaiseAndFocus has
    // run for this window.
    if (syntheticFocus) {
        return focusGiven;
    }
    return (SDL_GetWindowFlags(window) & SDL_WINDOW_INPUT_FOCUS) != 0;
}

void RaiseAndFocus() {
    if (!window) {
        return;
    }
    SDL_RaiseWindow(window);
    SDL_SetWindowInputFocus(window);
    // Queues the focus messages once per window, however often this is called.
    if (syntheticFocus && !focusGiven) {
        focusGiven = true;
        QueueFocusGained();
    }
}

void AddRawEventFilter(RawEventFilter filter, void* user) {
    if (filter) {
        filters.push_back({filter, user});
    }
}

void RemoveRawEventFilter(RawEventFilter filter, void* user) {
    // Both parts must match; a pair that was added twice is removed entirely.
    filters.erase(std::remove_if(filters.begin(), filters.end(),
                                 [&](const Filter& f) { return f.function == filter && f.user == user; }),
                  filters.end());
}

bool PollMessage(Message* message) {
    // Loops because an event may yield no message, when filtered or ignored, or two, as a focus
    // change in fullscreen does. Messages already queued are handed out before SDL is asked for
    // more.
    while (pending.empty()) {
        if (!videoStarted) {
            return false;
        }
        SDL_Event event;
        if (!SDL_PollEvent(&event)) {
            return false;
        }
        if (!Filtered(event)) {
            Translate(event);
        }
    }
    *message = pending.front();
    pending.pop_front();
    return true;
}

int RunLoop(const std::function<void(const Message&)>& onMessage, const std::function<bool()>& onIdle) {
    while (!quitPosted) {
        Message message;
        // The quit flag is tested before each poll, so messages behind the one that posted the
        // quit stay in the queue.
        while (!quitPosted && PollMessage(&message)) {
            onMessage(message);
        }
        if (quitPosted) {
            break;
        }
        bool early = onIdle();
        // A true result from onIdle means it has time to spare, so the loop sleeps up to 1 ms
        // instead of spinning, and an event ends the wait at once. The queue is tested first so
        // that a message posted by onIdle is not delayed.
        if (early && !quitPosted && pending.empty() && videoStarted) {
            SDL_Event event;
            if (SDL_WaitEventTimeout(&event, 1)) {
                if (!Filtered(event)) {
                    Translate(event);
                }
            }
        }
    }
    // Cleared so that RunLoop can be entered again. A quit posted before the loop starts makes it
    // return at once with that code.
    quitPosted = false;
    return quitCode;
}

// The request joins the end of the queue, so messages already there are handled first.
void PostClose() {
    Message message;
    message.type = MessageType::Close;
    pending.push_back(message);
}

void PostQuit(int code) {
    quitPosted = true;
    quitCode = code;
}

bool QuitPosted() { return quitPosted; }

int ShowCursor(bool show) {
    // Calls must balance: from 0, two hides give -2, and one show then gives -1, which is still
    // hidden.
    cursorCount += show ? 1 : -1;
    if (videoStarted) {
        SDL_ShowCursor(cursorCount >= 0 ? SDL_ENABLE : SDL_DISABLE);
    }
    return cursorCount;
}

void GetCursorScreenPos(int* x, int* y) {
    int cx = 0, cy = 0;
    if (videoStarted) {
        SDL_GetGlobalMouseState(&cx, &cy);
    }
    *x = cx;
    *y = cy;
}

// Adds the window's position and the strip: client point 0,0 of a window at 100,50 with a strip of
// 20 becomes 100,70. Without a window the values stay as they are.
void ClientToScreen(int* x, int* y) {
    int wx = 0, wy = 0;
    if (window) {
        SDL_GetWindowPosition(window, &wx, &wy);
    }
    *x += wx;
    *y += wy + menuStrip;
}

void SetCursorScreenPos(int x, int y) {
    if (videoStarted) {
        SDL_WarpMouseGlobal(x, y);
    }
}

void ConfineCursor(bool confine) {
    if (window) {
        SDL_SetWindowMouseGrab(window, confine ? SDL_TRUE : SDL_FALSE);
    }
}

} // namespace kit::os
