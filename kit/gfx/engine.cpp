// Engine life cycle, video modes, the render-state table and the last error.
#include "kit/gfx/engine.h"

#include "kit/gfx/detail/device.h"
#include "kit/gfx/texture.h"

#include <algorithm>
#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace kit::gfx {
namespace detail {
// EngineStop calls both of these while the device is still open, the camera reset first.
void ResetTextureSystem();
void CameraSystemReset();
} // namespace detail

namespace {

// The order counts: queries such as EngineGetNumVideoModes compare with >=, so a later stage must
// have a larger value. Each life-cycle call moves exactly one step up or down.
enum Stage { kStageNone, kStageInitialised, kStageOpen, kStageStarted };

// The one record behind every function here. currentMode indexes modes, and index 0 stands for the
// mode that EngineStart leaves as it is.
struct EngineState {
    Stage stage = kStageNone;
    DeviceKind kind = kDeviceNull;
    std::unique_ptr<detail::Device> device;
    size_t arenaSize = 0;
    std::vector<VideoMode> modes;
    int currentMode = 0;
    int lastError = kErrorNone;
    Metrics metrics;     // counted during the frame being drawn
    Metrics lastMetrics; // of the last frame shown
    int32_t states[detail::kStateCount] = {};
    // States are indexed by their own number, which leaves gaps; this marks the numbers that have
    // a default, and the others are refused.
    bool known[detail::kStateCount] = {};
};

// Built on the first call, so code that runs during static initialisation can use it too. Nothing
// here locks it afterwards.
EngineState& Engine() {
    static EngineState engine;
    return engine;
}

// Copies the bytes because a pointer cast would break the aliasing rules; 1.0f gives 0x3F800000.
int32_t FloatBits(float f) {
    int32_t bits;
    std::memcpy(&bits, &f, sizeof bits);
    return bits;
}

// Fills the table only and sends nothing to the device. A new render state needs a row here, or
// RenderStateSet and RenderStateGet will refuse its number.
void ResetStates(EngineState& e) {
    const std::pair<int, int32_t> defaults[] = {
        {kStateTextureRaster, 0},
        {kStateTextureAddress, kAddressWrap},
        {kStateTextureAddressU, kAddressWrap},
        {kStateTextureAddressV, kAddressWrap},
        {kStateTexturePerspective, 1},
        {kStateZTest, 1},
        {kStateShadeMode, kShadeGouraud},
        {kStateZWrite, 1},
        {kStateTextureFilter, kFilterLinear},
        {kStateSrcBlend, kBlendSrcAlpha},
        {kStateDestBlend, kBlendInvSrcAlpha},
        {kStateVertexAlpha, 0},
        {kStateBorderColour, 0},
        {kStateFog, 0},
        {kStateFogColour, 0},
        {kStateFogType, 1},
        {kStateFogDensity, FloatBits(1.0f)},
        {kStateCullMode, kCullBack},
        {kStateAlphaTestFunction, kAlphaGreater},
        {kStateAlphaTestRef, 0},
        {kStateTextureKernel, kKernelNone},
        {kStateColourWriteMask, kWriteAll},
        {kStateTextureAlphaOne, 0},
        {kStateDepthAtFarPlane, 0},
        {kStateOnlyWhereDrawn, 0},
        {kStateDepthBias, 0},
    };
    std::memset(e.known, 0, sizeof e.known);
    for (auto [state, value] : defaults) {
        e.states[state] = value;
        e.known[state] = true;
    }
}

} // namespace

LogHook logHook = nullptr;

namespace detail {
// Text beyond 1023 characters is cut off. No newline is added, so the format must bring its own.
// The line lives on this stack frame, so a hook that keeps it must copy it.
void Log(const char* format, ...) {
    char line[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    if (logHook) {
        logHook(line);
    } else {
        std::fputs(line, stderr);
    }
}
// Null before EngineInit and after EngineTerm. In between it may be a device that is not open yet.
Device* CurrentDevice() { return Engine().device.get(); }
Metrics& MutableMetrics() { return Engine().metrics; }
// Copies the finished counts before clearing them, so EngineGetMetrics never shows a half-counted
// frame.
void EndFrameMetrics() {
    Engine().lastMetrics = Engine().metrics;
    Engine().metrics = Metrics{};
}
// Points at the live table, so later RenderStateSet calls show through it.
const int32_t* CurrentStates() { return Engine().states; }
} // namespace detail

// Any kind other than kDeviceGL gets the null device. The arena size is only stored for
// ResourcesGetArenaSize.
bool EngineInit(DeviceKind device, size_t arenaSize) {
    EngineState& e = Engine();
    if (e.stage != kStageNone) {
        return false;
    }
    e.kind = device;
    e.device = device == kDeviceGL ? detail::MakeGLDevice() : detail::MakeNullDevice();
    e.arenaSize = arenaSize;
    e.lastError = kErrorNone;
    e.metrics = Metrics{};
    e.lastMetrics = Metrics{};
    e.currentMode = 0;
    ResetStates(e);
    e.stage = kStageInitialised;
    return true;
}

// Registers nothing: it only answers whether the number is in range and the engine is between
// EngineInit and EngineOpen.
bool PluginAttach(Plugin plugin) {
    return Engine().stage == kStageInitialised && plugin >= kPluginWorld && plugin <= kPluginRandom;
}

bool EngineOpen(void* window) {
    EngineState& e = Engine();
    // The stage is tested first, so the device is never opened twice. When Open fails the stage
    // stays put and the caller may try again.
    if (e.stage != kStageInitialised || !e.device->Open(window)) {
        return false;
    }
    e.modes = e.device->VideoModes();
    e.currentMode = 0;
    e.stage = kStageOpen;
    return true;
}

int EngineGetNumVideoModes() { return Engine().stage >= kStageOpen ? int(Engine().modes.size()) : 0; }

bool EngineGetVideoModeInfo(int index, VideoMode& mode) {
    EngineState& e = Engine();
    if (e.stage < kStageOpen || index < 0 || index >= int(e.modes.size())) {
        return false;
    }
    mode = e.modes[index];
    return true;
}

// Only records the choice; EngineStart applies it. Once started, EngineChangeVideoMode is the call
// to use.
bool EngineSetVideoMode(int index) {
    EngineState& e = Engine();
    if (e.stage != kStageOpen || index < 0 || index >= int(e.modes.size())) {
        return false;
    }
    e.currentMode = index;
    return true;
}

int EngineGetCurrentVideoMode() { return Engine().currentMode; }

bool EngineChangeVideoMode(int index) {
    EngineState& e = Engine();
    // The index is checked before it reaches the list, and currentMode changes only after the
    // device has accepted the mode.
    if (e.stage != kStageStarted || index < 0 || index >= int(e.modes.size()) ||
        !e.device->ApplyVideoMode(e.modes[index])) {
        return false;
    }
    e.currentMode = index;
    return true;
}

bool EngineStart() {
    EngineState& e = Engine();
    if (e.stage != kStageOpen) {
        return false;
    }
    // Index 0 skips the switch, which also keeps an empty mode list from being indexed. A refused
    // mode leaves the engine open but not started.
    if (e.currentMode != 0 && !e.device->ApplyVideoMode(e.modes[e.currentMode])) {
        return false;
    }
    // Comes after the mode switch, so a failed start leaves no dictionary behind.
    TexDictionarySetCurrent(TexDictionaryCreate());
    e.stage = kStageStarted;
    return true;
}

bool EngineStop() {
    EngineState& e = Engine();
    if (e.stage != kStageStarted) {
        return false;
    }
    detail::CameraSystemReset();
    detail::ResetTextureSystem();
    // Goes back to mode 0 but keeps currentMode, so the next EngineStart applies the chosen mode
    // again.
    if (e.currentMode != 0 && !e.modes.empty()) {
        e.device->ApplyVideoMode(e.modes[0]);
    }
    e.stage = kStageOpen;
    return true;
}

bool EngineClose() {
    EngineState& e = Engine();
    if (e.stage != kStageOpen) {
        return false;
    }
    e.device->Close();
    e.modes.clear();
    e.stage = kStageInitialised;
    return true;
}

bool EngineTerm() {
    EngineState& e = Engine();
    if (e.stage != kStageInitialised) {
        return false;
    }
    // From here CurrentDevice is null, which is how meshes destroyed later know there is nothing
    // to release.
    e.device.reset();
    e.arenaSize = 0;
    e.stage = kStageNone;
    return true;
}

bool EngineIsStarted() { return Engine().stage == kStageStarted; }
DeviceKind EngineGetDevice() { return Engine().kind; }
uint32_t EngineGetVersion() { return kEngineVersion; }
size_t ResourcesGetArenaSize() { return Engine().arenaSize; }
const Metrics& EngineGetMetrics() { return Engine().lastMetrics; }
void EngineFinish() {
    if (detail::Device* device = detail::CurrentDevice()) {
        device->Finish();
    }
}

void EngineFlush() {
    if (detail::Device* device = detail::CurrentDevice()) {
        device->Flush();
    }
}

int EnginePrepareTextures(double budgetMs) {
    detail::Device* device = detail::CurrentDevice();
    return device ? device->PrepareTextures(budgetMs) : 0;
}

int EnginePrepareGraphics(double budgetMs) {
    using Clock = std::chrono::steady_clock;
    const Clock::time_point start = Clock::now();
    const int meshes = EnginePrepareMeshes(budgetMs);
    const double spentMs = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    // The textures get what the meshes left: of 10 ms with 3 spent, 7 remain; with 12 spent the
    // budget is 0, not negative.
    return meshes + EnginePrepareTextures(std::max(0.0, budgetMs - spentMs));
}

// These four settings are accepted and dropped.
void EngineSetRefreshRate(int) {}
void EngineSetMultiThreadSafe(bool) {}
void EngineSetSoftwareVertexProcessing(bool) {}
void EngineSetPaletteQuantizerDepth(int) {}

void SetLogHook(LogHook hook) { logHook = hook; }

int GetLastError() { return Engine().lastError; }
void SetLastError(int code) { Engine().lastError = code; }

bool RenderStateSet(int state, int32_t value) {
    EngineState& e = Engine();
    if (state < 0 || state >= detail::kStateCount || !e.known[state]) {
        return false;
    }
    e.states[state] = value;
    // Number 2 sets both axes, so it overwrites U and V; setting U or V alone leaves the value
    // under number 2 unchanged. The device gets one call, with the number the caller used.
    if (state == kStateTextureAddress) {
        e.states[kStateTextureAddressU] = value;
        e.states[kStateTextureAddressV] = value;
    }
    // The known flags outlive EngineTerm, so a state can still be set when there is no device.
    if (e.device) {
        e.device->StateSet(state, value);
    }
    return true;
}

// On false, `value` is left untouched.
bool RenderStateGet(int state, int32_t& value) {
    EngineState& e = Engine();
    if (state < 0 || state >= detail::kStateCount || !e.known[state]) {
        return false;
    }
    value = e.states[state];
    return true;
}

// The detail:: prefix matters: without it this function would call itself.
void SetShowCapture(bool on) { detail::SetShowCapture(on); }

bool ReadShownWindow(std::vector<uint8_t>& rgba, int& width, int& height) {
    return detail::ReadShownWindow(rgba, width, height);
}

} // namespace kit::gfx
