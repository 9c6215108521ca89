/*
 * Runs an ImGui editor inside the game's SDL window. Raw events reach ImGui through Filter, which
 * also answers whether the editor claims them; frames are built by MakeFrame, either from
 * Overlay::Draw with OpenGL or from BuildFrame without drawing. Start must create the ImGui
 * context before anything else uses it, and Stop takes things down in reverse. Images are kept
 * apart from this cycle: their pixels stay in memory and their textures are made when a frame is
 * drawn, so they survive a restart or a lost context.
 */
#include "kit/ui/ui.h"

#include "kit/gfx/engine.h"
#include "kit/os/window.h"

#include <SDL.h>
#include <backends/imgui_impl_opengl3.h>
#include <backends/imgui_impl_sdl.h>
#include <epoxy/gl.h>
#include <imgui.h>

#include <cstdio>
#include <cstring>
#include <map>

namespace kit::ui {
namespace {

constexpr const char* kGlslVersion = "#version 330 core";
// ImGui's built-in font and its default frame padding.
constexpr int kDefaultFontSize = 13;
constexpr int kDefaultFramePadding = 3;
constexpr int kMouseButtons = 3;

struct State {
    bool started = false;
    Renderer renderer = Renderer::Null;
    SDL_Window* window = nullptr;
    // Set by the first successful Draw rather than by Start, as the OpenGL backend needs a current
    // context.
    bool glReady = false;
    long drawnFrames = 0;
    DrawFunction draw = nullptr;
    void* user = nullptr;
    // The pointer as the filter saw it: SDL keeps no pointer state for pushed events
    // nor, on a driver without a window manager, for a window without focus.
    int pointerX = -1;
    int pointerY = -1;
    bool held[kMouseButtons] = {};
    // Remembers a press until the next frame, even if the button has been released by then.
    bool pressedThisFrame[kMouseButtons] = {};
};
State state;

// The images, outside State: a Stop keeps them.
struct UiImage {
    int width = 0;
    int height = 0;
    // Kept after the upload, so that the texture can be made again in a later context.
    std::vector<uint8_t> rgba;
    GLuint texture = 0;
};
struct Images {
    std::map<int, UiImage> byId;
    int lastId = 0;
};
Images images;

void MakeTexture(UiImage& image) {
    glGenTextures(1, &image.texture);
    glBindTexture(GL_TEXTURE_2D, image.texture);
    // No mipmaps are uploaded, and OpenGL's default minifying filter needs them, so a filter must
    // be set for the texture to be usable.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, image.width, image.height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 image.rgba.data());
    glBindTexture(GL_TEXTURE_2D, 0);
}

// Before a drawn frame, with the context current.
void MakeMissingTextures() {
    for (auto& [id, image] : images.byId) {
        if (image.texture == 0) {
            MakeTexture(image);
        }
    }
}

void DropTextures(bool contextCurrent) {
    for (auto& [id, image] : images.byId) {
        if (image.texture != 0 && contextCurrent) {
            glDeleteTextures(1, &image.texture);
        }
        // Zero marks the texture as missing, so MakeMissingTextures uploads it again. Without a
        // current context the name is only forgotten.
        image.texture = 0;
    }
}

// ImGui orders the buttons left, right, middle, while SDL numbers the middle one before the right,
// so the number cannot simply be shifted. Other buttons give -1 and are not tracked.
int ButtonIndex(uint8_t button) {
    switch (button) {
    case SDL_BUTTON_LEFT:
        return 0;
    case SDL_BUTTON_RIGHT:
        return 1;
    case SDL_BUTTON_MIDDLE:
        return 2;
    default:
        return -1;
    }
}

bool IsKeyboardEvent(uint32_t type) {
    return type == SDL_KEYDOWN || type == SDL_KEYUP || type == SDL_TEXTINPUT || type == SDL_TEXTEDITING;
}

bool IsMouseEvent(uint32_t type) {
    return type == SDL_MOUSEMOTION || type == SDL_MOUSEBUTTONDOWN || type == SDL_MOUSEBUTTONUP ||
           type == SDL_MOUSEWHEEL;
}

void TrackPointer(const SDL_Event& event) {
    switch (event.type) {
    case SDL_MOUSEMOTION:
        state.pointerX = event.motion.x;
        state.pointerY = event.motion.y;
        return;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
        state.pointerX = event.button.x;
        state.pointerY = event.button.y;
        int index = ButtonIndex(event.button.button);
        if (index >= 0) {
            bool down = event.type == SDL_MOUSEBUTTONDOWN;
            state.held[index] = down;
            // Only ever raised here; ApplyPointer clears it once a frame has seen it.
            state.pressedThisFrame[index] = state.pressedThisFrame[index] || down;
        }
        return;
    }
    default:
        return;
    }
}

bool Filter(const void* raw, void*) {
    if (!state.started) {
        return false;
    }
    const SDL_Event& event = *static_cast<const SDL_Event*>(raw);
    // Must come before the strip test below, which reads the position recorded here. A wheel event
    // records none, so it is judged by the last known one.
    TrackPointer(event);
    // ImGui gets the event whether or not the editor goes on to claim it.
    ImGui_ImplSDL2_ProcessEvent(&event);
    const ImGuiIO& io = ImGui::GetIO();
    if (IsKeyboardEvent(event.type)) {
        return io.WantCaptureKeyboard || io.WantTextInput;
    }
    if (IsMouseEvent(event.type)) {
        // The strip is claimed over the full width of the window, even when ImGui itself does not
        // want the mouse. With a height of 19 that is rows 0 to 18.
        bool overStrip = state.pointerY >= 0 && state.pointerY < MenuStripHeight();
        return io.WantCaptureMouse || overStrip;
    }
    return false;
}

// The pointer from the filter's record, over what the SDL backend read.
void ApplyPointer() {
    ImGuiIO& io = ImGui::GetIO();
    // Both stay at -1 until a pointer event arrives; until then the backend's position stands.
    if (state.pointerX >= 0 && state.pointerY >= 0) {
        io.MousePos = ImVec2(static_cast<float>(state.pointerX), static_cast<float>(state.pointerY));
    }
    for (int i = 0; i < kMouseButtons; ++i) {
        // A press and release between two frames leaves held false and pressedThisFrame true, so
        // ImGui sees the button down for one frame and up in the next. From held alone the click
        // would be lost.
        io.MouseDown[i] = state.held[i] || state.pressedThisFrame[i];
        state.pressedThisFrame[i] = false;
    }
}

void MakeFrame() {
    // The backend writes its own mouse state first, ApplyPointer overrides it, and only then does
    // ImGui::NewFrame read it. In another order the recorded pointer would be lost.
    ImGui_ImplSDL2_NewFrame();
    ApplyPointer();
    ImGui::NewFrame();
    if (state.draw) {
        state.draw(state.user);
    }
    ImGui::Render();
}

class Overlay : public kit::gfx::ShowOverlay {
public:
    void Draw(int, int) override {
        if (!state.started) {
            return;
        }
        if (!state.glReady) {
            // Tried again on each draw until it succeeds, with the message printed every time it
            // fails.
            state.glReady = ImGui_ImplOpenGL3_Init(kGlslVersion);
            if (!state.glReady) {
                std::fprintf(stderr,
                             "kit::ui: the OpenGL 3 drawing could not start: the editor is not drawn\n");
                return;
            }
        }
        ImGui_ImplOpenGL3_NewFrame();
        // Comes before the frame is built, so that the draw function already finds a texture for
        // each image.
        MakeMissingTextures();
        MakeFrame();
        ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
        ++state.drawnFrames;
    }
    void Release() override {
        if (state.glReady) {
            DropTextures(true);
            ImGui_ImplOpenGL3_Shutdown();
            state.glReady = false;
        }
    }
};
Overlay overlay;

SDL_Event EventFor(uint32_t type) {
    SDL_Event event;
    // Clears the whole union, so fields a caller does not set are zero rather than leftover
    // memory.
    std::memset(&event, 0, sizeof event);
    event.type = type;
    return event;
}

uint32_t WindowId() { return state.window ? SDL_GetWindowID(state.window) : 0; }

} // namespace

bool Start(Renderer renderer) {
    if (state.started) {
        Stop();
    }
    auto* window = static_cast<SDL_Window*>(kit::os::NativeWindow());
    if (!window) {
        std::fprintf(stderr, "kit::ui: no game window to put the editor in\n");
        return false;
    }
    IMGUI_CHECKVERSION();
    ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;
    io.LogFilename = nullptr;
    io.Fonts->AddFontDefault();
    unsigned char* pixels = nullptr;
    int width = 0, height = 0;
    // Called for its side effect: it builds the font atlas, which ImGui::NewFrame requires.
    // Without the OpenGL backend nothing else would build it.
    io.Fonts->GetTexDataAsRGBA32(&pixels, &width, &height);
    ImGui::StyleColorsDark();
    ImGui_ImplSDL2_InitForOpenGL(window, SDL_GL_GetCurrentContext());

    state = State{};
    state.started = true;
    state.renderer = renderer;
    state.window = window;
    // Added once the context and the state exist, since Filter uses both.
    kit::os::AddRawEventFilter(Filter, nullptr);
    // With another renderer no overlay is installed, so frames come only from BuildFrame and the
    // drawn count stays at 0.
    if (renderer == Renderer::Window) {
        kit::gfx::SetShowOverlay(&overlay);
    }
    return true;
}

void Stop() {
    if (!state.started) {
        return;
    }
    // The filter and the overlay are detached first, so that neither can reach the ImGui context
    // once it is destroyed.
    kit::os::RemoveRawEventFilter(Filter, nullptr);
    kit::gfx::SetShowOverlay(nullptr);
    if (state.glReady && SDL_GL_GetCurrentContext()) {
        // The OpenGL backend must shut down while the ImGui context still exists.
        overlay.Release();
    }
    DropTextures(false); // without a context they went with it
    ImGui_ImplSDL2_Shutdown();
    ImGui::DestroyContext();
    DrawFunction draw = state.draw;
    void* user = state.user;
    state = State{};
    state.draw = draw;
    state.user = user;
}

bool IsStarted() { return state.started; }

void SetDraw(DrawFunction draw, void* user) {
    state.draw = draw;
    state.user = user;
}

void BuildFrame() {
    if (state.started) {
        MakeFrame();
    }
}

int AddImage(int width, int height, const std::vector<uint8_t>& rgba) {
    // Negative sides count as 0 and are refused below. Widening before the multiplication keeps
    // large sizes from overflowing int; an image of 2 x 3 needs 24 bytes.
    const size_t bytes = size_t(width > 0 ? width : 0) * size_t(height > 0 ? height : 0) * 4;
    if (bytes == 0 || rgba.size() != bytes) {
        std::fprintf(stderr, "kit::ui: an image of %d x %d needs %zu bytes of RGBA, not %zu\n", width, height,
                     bytes, rgba.size());
        return 0;
    }
    // Numbers start at 1 and are not reused after a removal, so 0 is free to mean failure and an
    // old number cannot name a newer image.
    const int id = ++images.lastId;
    images.byId[id] = UiImage{width, height, rgba, 0};
    return id;
}

void RemoveImage(int image) {
    auto found = images.byId.find(image);
    if (found == images.byId.end()) {
        return;
    }
    if (found->second.texture != 0 && state.glReady && SDL_GL_GetCurrentContext()) {
        glDeleteTextures(1, &found->second.texture);
    }
    images.byId.erase(found);
}

// Null for an unknown image and also for one not uploaded yet, which happens at the next drawn
// frame. Otherwise the OpenGL name itself is carried in the pointer, as ImGui's OpenGL backend
// expects.
void* ImageTexture(int image) {
    auto found = images.byId.find(image);
    if (found == images.byId.end() || found->second.texture == 0) {
        return nullptr;
    }
    return reinterpret_cast<void*>(static_cast<intptr_t>(found->second.texture));
}

int ImageCount() { return static_cast<int>(images.byId.size()); }

// Counts from 1, so 1 gives the scancode of F1. SDL's codes run on without a gap only up to F12.
int FunctionKeyIndex(int number) { return SDL_SCANCODE_F1 + number - 1; }

bool WantsKeyboard() {
    // The started test must come first, as GetIO needs a living context.
    return state.started && (ImGui::GetIO().WantCaptureKeyboard || ImGui::GetIO().WantTextInput);
}

long DrawnFrames() { return state.drawnFrames; }

bool WantsMouse() { return state.started && ImGui::GetIO().WantCaptureMouse; }

int MenuStripHeight() {
    if (!state.started) {
        // Before Start there is no font or style to ask, so the defaults give 13 + 2 * 3 = 19.
        return kDefaultFontSize + 2 * kDefaultFramePadding;
    }
    return static_cast<int>(ImGui::GetFontSize() + 2.0f * ImGui::GetStyle().FramePadding.y);
}

void TestMouseMove(int x, int y) {
    SDL_Event event = EventFor(SDL_MOUSEMOTION);
    event.motion.windowID = WindowId();
    event.motion.x = x;
    event.motion.y = y;
    SDL_PushEvent(&event);
}

void TestMouseButton(int x, int y, bool down) {
    // The move goes first, so the pointer is already in place when the button changes.
    TestMouseMove(x, y);
    SDL_Event event = EventFor(down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP);
    event.button.windowID = WindowId();
    event.button.button = SDL_BUTTON_LEFT;
    event.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    event.button.clicks = 1;
    event.button.x = x;
    event.button.y = y;
    SDL_PushEvent(&event);
}

void TestKey(int sdlKey, bool down) {
    SDL_Event event = EventFor(down ? SDL_KEYDOWN : SDL_KEYUP);
    event.key.windowID = WindowId();
    event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    event.key.keysym.sym = sdlKey;
    event.key.keysym.scancode = SDL_GetScancodeFromKey(sdlKey);
    SDL_PushEvent(&event);
}

void TestText(const std::string& text) {
    SDL_Event event = EventFor(SDL_TEXTINPUT);
    event.text.windowID = WindowId();
    // Text longer than SDL's fixed array is cut to fit, with the closing zero kept.
    std::snprintf(event.text.text, sizeof event.text.text, "%s", text.c_str());
    SDL_PushEvent(&event);
}

} // namespace kit::ui
