// Graphics start-up and shut-down, the frame bracket, cameras and the world.
#include "render/RwGraphics.h"

#include "core/Debug.h"
#include "kit/gfx/camera.h"
#include "kit/gfx/image.h"
#include "kit/gfx/texture.h"
#include "kit/gfx/world.h"
#include "render/Camera.h"
#include "render/ImageReadTGA.h"
#include "render/RwMatrixConvert.h"
#include "render/World.h"
#include "render/WorldPVS.h"

#include <cmath>
#include <cstring>
#include <string>

namespace {

// The reader that was installed before TextureReadHook, kept by RegisterImageReaders; null until
// then.
kit::gfx::TextureReadCallBack engineReadCallBack = nullptr;

// The line goes through "%s" so that a percent sign in it is not taken as a format.
void KitLog(const char* line) { DebugWarning("%s", line); }

// We have no DDS reader: the probe answers none and records nothing, so the read
// goes on to the engine's callback.
kit::gfx::Texture* ReadDDSTexture(const std::string& /*name*/, const char* /*mask*/) { return nullptr; }

// The probe gets the name up to its first dot: "wall.tga" and "wall.old.tga" both give "wall",
// while ".tga" stays whole because nothing precedes the dot. The engine's callback gets the full
// name.
kit::gfx::Texture* TextureReadHook(const char* name, const char* mask) {
    const char* dot = std::strchr(name, '.');
    std::string probe = (dot && dot > name) ? std::string(name, size_t(dot - name)) : std::string(name);
    if (kit::gfx::Texture* texture = ReadDDSTexture(probe, mask)) {
        return texture;
    }
    return engineReadCallBack ? engineReadCallBack(name, mask) : nullptr;
}

const char* FormatName(int format) {
    // Only bits 8 to 11 hold the pixel format; the palette and mipmap bits lie above them. 0x8500
    // is thus looked up as 0x500 and gives 8888.
    switch (format & 0xF00) {
    case 0x100:
        return "rwRASTERFORMAT1555 ";
    case 0x200:
        return "rwRASTERFORMAT565 ";
    case 0x300:
        return "rwRASTERFORMAT4444 ";
    case 0x400:
        return "rwRASTERFORMATLUM8 ";
    case 0x500:
        return "rwRASTERFORMAT8888 ";
    case 0x600:
        return "rwRASTERFORMAT888 ";
    case 0x700:
        return "rwRASTERFORMAT16 ";
    case 0x800:
        return "rwRASTERFORMAT24 ";
    case 0x900:
        return "rwRASTERFORMAT32 ";
    case 0xA00:
        return "rwRASTERFORMAT555 ";
    default:
        return "unknown pixel format ";
    }
}

// A plugin and the line logged when it can't be attached.
struct PluginAttach {
    kit::gfx::Plugin plugin;
    const char* error;
};

const PluginAttach kPlugins[] = {
    {kit::gfx::kPluginWorld, "RwGraphics::Initialise: Failed to attach RpWorld plugin.\n"},
    {kit::gfx::kPluginHAnim, "RwGraphics::Initialise: Failed to attach RpHAnim plugin.\n"},
    {kit::gfx::kPluginSkin, "RwGraphics::Initialise: Failed to attach RpSkin plugin.\n"},
    {kit::gfx::kPluginSpline, "RwGraphics::Initialise: Failed to attach RpSpline plugin.\n"},
    {kit::gfx::kPluginCollision, "RwGraphics::Initialise: Failed to attach RpCollision plugin.\n"},
    {kit::gfx::kPluginMatFX, "RwGraphics::Initialise: Failed to attach RpMatFX plugin.\n"},
    {kit::gfx::kPluginUserData, "RwGraphics::Initialise: Failed to attach RpUserData plugin.\n"},
    {kit::gfx::kPluginAnisot, "RwGraphics::Initialise: Failed to attach RpAnisot plugin.\n"},
    {kit::gfx::kPluginLtMap, "RwGraphics::Initialise: Failed to attach RpLtMap plugin.\n"},
    {kit::gfx::kPluginRandom, "RwGraphics::Initialise: Failed to attach RpRandom plugin.\n"},
};

constexpr int kPaletteQuantizerDepth = 8;
// Used only in full screen, by ApplyDisplayOptions.
constexpr int kFullScreenRefreshRate = 100;

// Bits of a video mode's format beside the pixel format.
constexpr int kFormatPal4 = 0x4000;
constexpr int kFormatPal8 = 0x2000;
constexpr int kFormatMipmap = 0x8000;
constexpr int kFormatAutoMipmap = 0x1000;

void TraceVideoMode(int index, const kit::gfx::VideoMode& mode) {
    DebugTrace("\t%d: %dx%dx%d %dHz format: %x=%s %s %s %s %s %s\n", index, mode.width, mode.height,
               mode.depth, mode.refreshRate, mode.format, FormatName(mode.format),
               (mode.format & kFormatPal4) ? "PAL4 " : "", (mode.format & kFormatPal8) ? "PAL8 " : "",
               (mode.format & kFormatMipmap) ? "rwRASTERFORMATMIPMAP " : "",
               (mode.format & kFormatAutoMipmap) ? "rwRASTERFORMATAUTOMIPMAP " : "",
               (mode.flags & kit::gfx::kVideoModeExclusive) ? "(EXCLUSIVE)" : "");
}

void TraceEngineStarted() {
    // The version is packed in hex digits: 0x35200 prints as v3.5.2.
    uint32_t version = kit::gfx::EngineGetVersion();
    DebugTrace("Resource arena size set to %d KB\n", int(kit::gfx::ResourcesGetArenaSize() / 1024));
    DebugTrace("RenderWare v%x.%x.%x initialised.\n", version >> 16, (version >> 12) & 0xF,
               (version >> 8) & 0xF);
}

// The image formats the game's textures come in, and the texture read hook in front
// of the engine's own reader.
void RegisterImageReaders() {
    // A format that can't be registered is only logged; the start goes on without it.
    if (!kit::gfx::ImageRegisterImageFormat("bmp", kit::gfx::BMPImageRead, kit::gfx::BMPImageWrite)) {
        DebugError("RwGraphics::Initialise: Failed to register BMP image format.\n");
    }
    if (!kit::gfx::ImageRegisterImageFormat("tga", ImageReadTGA, ImageWriteTGA)) {
        DebugError("RwGraphics::Initialise: Failed to register TGA image format.\n");
    }
    // The old callback has to be fetched before the hook is set, or the hook would find itself
    // here and call itself without end.
    engineReadCallBack = kit::gfx::TextureGetReadCallBack();
    kit::gfx::TextureSetReadCallBack(TextureReadHook);
}

kit::gfx::Camera* KitCamera(const Camera* camera) { return camera ? camera->GetRwCamera() : nullptr; }

} // namespace

// A videoMode of -1 leaves the choice to ChooseVideoMode. Clearing the flag lets the next
// Initialise run the whole start again.
void RwGraphics::SetWindow(void* newWindow, int videoMode) {
    window = newWindow;
    videoModeIndex = videoMode;
    initialised = false;
}

// Runs the kit through init, open and start, and undoes the steps already taken when a later one
// fails. False also means that the engine was running already, so a caller can't take it as an
// error by itself.
bool RwGraphics::Initialise() {
    if (initialised) {
        return false;
    }
    arenaSize = 0;
    if (!window) {
        DebugError("RwGraphics::Initialise: Invalid window specified.\n");
        return false;
    }
    if (!InitialiseEngine()) {
        return false;
    }
    if (!kit::gfx::EngineOpen(window)) {
        DebugError("RwGraphics::Initialise: Failed to open library.\n");
        kit::gfx::EngineTerm();
        return false;
    }
    // The mode list is read from the opened engine, and the chosen mode and options are set before
    // it starts.
    ChooseVideoMode();
    ApplyDisplayOptions();
    if (!kit::gfx::EngineStart()) {
        DebugError("RwGraphics::Initialise: Failed to start engine.\n");
        kit::gfx::EngineClose();
        kit::gfx::EngineTerm();
        return false;
    }
    TraceEngineStarted();
    RegisterImageReaders();
    // Set only after every step has succeeded, since Exit relies on it to know that there is a
    // started engine to stop.
    initialised = true;
    return true;
}

// The engine with its resource arena and every plugin the game's files use.
bool RwGraphics::InitialiseEngine() {
    arenaSize = kArenaSize;
    kit::gfx::SetLogHook(KitLog);
    if (!kit::gfx::EngineInit(device, arenaSize)) {
        DebugError("RwGraphics::Initialise: RenderWare Engine failed to initialise.\n");
        // Back to 0 so that GetArenaSize doesn't report an arena that was never made.
        arenaSize = 0;
        return false;
    }
    // A plugin that fails is logged and passed over; the engine still starts. All of them, and the
    // one of WorldPVS, are attached after the init and before Initialise opens the engine.
    for (const PluginAttach& attach : kPlugins) {
        if (!kit::gfx::PluginAttach(attach.plugin)) {
            DebugError("%s", attach.error);
        }
    }
    kit::gfx::EngineSetPaletteQuantizerDepth(kPaletteQuantizerDepth);
    WorldPVS::RegisterPlugin();
    return true;
}

// Lists the video modes to the log and keeps them; without a mode set, takes the
// deepest one of the screen's size (the first mode when none has it).
void RwGraphics::ChooseVideoMode() {
    DebugTrace("available video modes:\n");
    // Emptied first, so that a second start doesn't list the modes twice.
    videoModes.clear();
    int chosen = 0, bestDepth = 0;
    int count = kit::gfx::EngineGetNumVideoModes();
    for (int i = 0; i < count; ++i) {
        kit::gfx::VideoMode mode;
        if (!kit::gfx::EngineGetVideoModeInfo(i, mode)) {
            continue;
        }
        TraceVideoMode(i, mode);
        if (mode.width == screenWidth && mode.height == screenHeight &&
            (mode.depth > bestDepth || chosen == 0)) {
            chosen = i;
            bestDepth = mode.depth;
        }
        videoModes.push_back(mode);
    }
    // An index given to SetWindow is kept; the search result is used only for -1.
    if (videoModeIndex == -1) {
        videoModeIndex = chosen;
    }
}

void RwGraphics::ApplyDisplayOptions() {
    // In a window the refresh rate, the video mode and the multi-thread setting are left alone.
    if (fullScreen) {
        kit::gfx::EngineSetRefreshRate(kFullScreenRefreshRate);
        kit::gfx::EngineSetVideoMode(videoModeIndex);
        kit::gfx::EngineSetMultiThreadSafe(true);
    }
    if (softwareVertices) {
        DebugTrace("Using software vertex processing!\n");
        kit::gfx::EngineSetSoftwareVertexProcessing(true);
    }
}

// Takes the steps of Initialise back in reverse order. A second call finds the flag cleared and
// returns false, and Initialise can then start the engine again. The cameras are not touched here;
// DestroyCamera does that.
bool RwGraphics::Exit() {
    if (!initialised) {
        return false;
    }
    kit::gfx::EngineStop();
    kit::gfx::EngineClose();
    kit::gfx::EngineTerm();
    kit::gfx::ImageClearImageFormats();
    DebugTrace("RenderWare exited gracefully.\n");
    initialised = false;
    return true;
}

void RwGraphics::CreateCamera() {
    primaryCamera = new PrimaryCamera();
    primaryCamera->Create(screenWidth, screenHeight, window);
    // Starting values; RwGraphicsSettings::Apply sets the view window and clip planes anew from
    // the settings.
    primaryCamera->SetViewWindow(0.8f, 0.8f);
    primaryCamera->SetClipPlanes(0.1f, 10000.0f);
    primaryCamera->Clear(Color::FromRGBA(0, 0, 0, 1), kit::gfx::kClearImage | kit::gfx::kClearZ);
    // No camera is current until SetCamera is called, not even the new primary one.
    currentCamera = nullptr;
}

// The kit camera has to leave its kit world before the delete, or that world would keep a pointer
// to a destroyed camera. The current camera is cleared only when it is the primary one, so another
// camera stays current.
void RwGraphics::DestroyCamera() {
    auto* inWorld = static_cast<kit::gfx::Camera*>(cameraInWorld);
    if (inWorld && kit::gfx::CameraGetWorld(inWorld)) {
        kit::gfx::WorldRemoveCamera(kit::gfx::CameraGetWorld(inWorld), inWorld);
    }
    cameraInWorld = nullptr;
    if (currentCamera == primaryCamera) {
        currentCamera = nullptr;
    }
    delete primaryCamera;
    primaryCamera = nullptr;
}

bool RwGraphics::BeginPaint() { return true; }

bool RwGraphics::EndPaint(bool show) {
    if (primaryCamera) {
        // The metrics are fetched before the raster is shown, so they are those of the frame just
        // painted.
        metrics = kit::gfx::EngineGetMetrics();
    }
    if (show && primaryCamera) {
        primaryCamera->ShowRaster();
    }
    return true;
}

// Moving the camera takes the kit camera out of the kit world it was in and adds
// the new one to the current World's kit world (its lights light the atomics).
void RwGraphics::SetCamera(Camera* camera, bool move) {
    auto* inWorld = static_cast<kit::gfx::Camera*>(cameraInWorld);
    // Without move only the current pointer changes, and the kit camera stays in the world it was
    // in.
    if (move && inWorld && world) {
        // The camera may have left its kit world by another way, so the kit is asked for the world
        // rather than taking it from ours.
        if (kit::gfx::CameraGetWorld(inWorld)) {
            kit::gfx::WorldRemoveCamera(kit::gfx::CameraGetWorld(inWorld), inWorld);
        }
        cameraInWorld = nullptr;
    }
    currentCamera = camera;
    if (move && camera && world && world->GetRpWorld() && KitCamera(camera)) {
        kit::gfx::WorldAddCamera(world->GetRpWorld(), KitCamera(camera));
        cameraInWorld = KitCamera(camera);
    }
}

void RwGraphics::SetWorld(World* newWorld) {
    // SetCamera(nullptr) clears currentCamera, so it is kept here to be added to the new world.
    // The removal has to come before the world is changed, as SetCamera takes a camera out only
    // while a world is set. With a null newWorld no camera is current afterwards.
    Camera* kept = currentCamera;
    if (world) {
        SetCamera(nullptr, true);
    }
    world = newWorld;
    if (world) {
        SetCamera(kept, true);
    }
}

// The result refers to a buffer that the next call overwrites, so copy it to compare two cameras.
// Without a camera or frame it is the origin. GetCameraAt (then +z) and GetCameraMatrix work the
// same way, each with its own buffer.
const Vector3& RwGraphics::GetCameraPosition(const Camera* camera) {
    kit::gfx::Frame* frame = camera ? camera->GetFrame() : nullptr;
    positionBuffer = frame ? Vector3FromKit(kit::gfx::FrameGetLTM(frame).pos) : Vector3();
    return positionBuffer;
}

const Vector3& RwGraphics::GetCameraAt(const Camera* camera) {
    kit::gfx::Frame* frame = camera ? camera->GetFrame() : nullptr;
    atBuffer = frame ? Vector3FromKit(kit::gfx::FrameGetLTM(frame).at) : Vector3(0, 0, 1);
    return atBuffer;
}

const Matrix3& RwGraphics::GetCameraMatrix(const Camera* camera) {
    kit::gfx::Frame* frame = camera ? camera->GetFrame() : nullptr;
    matrixBuffer = frame ? Matrix3FromRwMatrix(kit::gfx::FrameGetLTM(frame)) : Matrix3();
    return matrixBuffer;
}

float RwGraphics::GetNearClipPlane() const {
    kit::gfx::Camera* camera = currentCamera ? currentCamera->GetRwCamera() : nullptr;
    const float nearPlane = camera ? kit::gfx::CameraGetNearClipPlane(camera) : 1.0f;
    // A zero plane also becomes 1, so the result is never zero.
    return nearPlane != 0.0f ? nearPlane : 1.0f;
}

float RwGraphics::GetDistanceToCamera(const Vector3& point) {
    // Measured from the origin when there is no current camera. The call also overwrites the
    // buffer behind GetCameraPosition.
    return (point - GetCurrentCameraPosition()).Length();
}

// In a window nothing changes and the answer is still true; false means that no listed mode fits
// the preset.
bool RwGraphics::ChangeResolution(int preset) {
    if (!fullScreen) {
        DebugTrace("Resolution can't be changed in windowed mode!");
        return true;
    }
    static const int kPresets[3][2] = {{800, 600}, {1024, 768}, {1280, 960}};
    // An unknown preset leaves -1 by -1, which matches no mode, so it ends as not supported.
    int width = -1, height = -1;
    if (preset >= 0 && preset < 3) {
        width = kPresets[preset][0];
        height = kPresets[preset][1];
    }
    int found = -1, bestDepth = 0;
    // Only exclusive modes count. The search runs backwards and needs a strictly greater depth, so
    // of two equally deep modes the later one in the list wins.
    for (int i = int(videoModes.size()) - 1; i >= 0; --i) {
        const kit::gfx::VideoMode& mode = videoModes[size_t(i)];
        if (mode.width == width && mode.height == height && (mode.flags & kit::gfx::kVideoModeExclusive) &&
            mode.depth > bestDepth) {
            found = i;
            bestDepth = mode.depth;
        }
    }
    if (found < 0) {
        DebugTrace("This resolution is not supportet on this PC.\n");
        return false;
    }
    kit::gfx::EngineChangeVideoMode(found);
    videoModeIndex = found;
    // The camera's raster and the stored screen size follow the new mode, so that later cameras
    // are created at that size too.
    if (primaryCamera) {
        primaryCamera->SetRasterSize(width, height);
    }
    screenWidth = width;
    screenHeight = height;
    DebugTrace("Changed resolution.\n");
    return true;
}
