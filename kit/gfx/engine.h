#pragma once
// kit::gfx engine: the life cycle (init, attach, open, start; stop, close, term),
// video modes, render states by number and the last error. Two devices stand
// behind it: GL 3.3 core on the game window, and a null device that records what
// is set and drawn (for tests and headless tools; its record and controls are in
// kit/gfx/null.h).
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace kit::gfx {

class Raster;

enum DeviceKind { kDeviceGL, kDeviceNull };

enum Plugin {
    kPluginWorld,
    kPluginHAnim,
    kPluginSkin,
    kPluginSpline,
    kPluginCollision,
    kPluginMatFX,
    kPluginUserData,
    kPluginAnisot,
    kPluginLtMap,
    kPluginRandom
};

constexpr uint32_t kEngineVersion = 0x37002;
constexpr int kErrorNone = 0;
constexpr int kErrorTextureNotFound = 22;

enum VideoModeFlags { kVideoModeExclusive = 1 };

struct VideoMode {
    int width = 0, height = 0, depth = 0;
    int flags = 0;
    int refreshRate = 0;
    int format = 0;
};

struct Metrics {
    int triangles = 0;
    int processedTriangles = 0;
    int vertices = 0;
    int textureUploads = 0;
    int textureUploadBytes = 0;
    int resourceAllocations = 0;
    int meshUploads = 0; // vertex and index buffers of geometries and world sectors
    int meshUploadBytes = 0;
};

bool EngineInit(DeviceKind device, size_t arenaSize);
bool PluginAttach(Plugin plugin);
// window: the kit/os window (an SDL window) for the GL device; ignored by null.
bool EngineOpen(void* window);
int EngineGetNumVideoModes();
bool EngineGetVideoModeInfo(int index, VideoMode& mode);
bool EngineSetVideoMode(int index);
int EngineGetCurrentVideoMode();
// Switches the display mode of a started engine (full-screen).
bool EngineChangeVideoMode(int index);
bool EngineStart();
bool EngineStop();
bool EngineClose();
bool EngineTerm();
bool EngineIsStarted();
DeviceKind EngineGetDevice();
uint32_t EngineGetVersion();
size_t ResourcesGetArenaSize();
// The counts of the last frame shown.
const Metrics& EngineGetMetrics();
// Waits until the device has carried out every clear and draw given to it (benches time
// one step at a time with it); returns at once on a device that draws as it is told.
void EngineFinish();
// Hands the draws given so far to the device to start on, without waiting for them.
void EngineFlush();
// Gives the device, for up to `budgetMs`, the textures no draw has used yet (their pixels
// and mipmaps), newest first, so that the first frame drawing them finds them there; the
// device goes on with the work it was given while the caller waits. The number handed
// over; 0 on a device that needs nothing ahead.
int EnginePrepareTextures(double budgetMs);
// The same for the meshes no draw has used yet (rigid geometries and world sectors):
// their vertices and indices go to the device as their first draw would send them.
int EnginePrepareMeshes(double budgetMs);
// Both within one budget, the meshes first (they are quick, and every first frame
// needs them): what the load's waits give the device.
int EnginePrepareGraphics(double budgetMs);
void EngineSetRefreshRate(int hz);
void EngineSetMultiThreadSafe(bool on);
void EngineSetSoftwareVertexProcessing(bool on);
void EngineSetPaletteQuantizerDepth(int depth);

// Where the kit's own log lines go (stderr until the game installs its log).
using LogHook = void (*)(const char* line);
void SetLogHook(LogHook hook);

int GetLastError();
void SetLastError(int code);

// Render states (values int32). The numbers:
enum RenderState {
    kStateTextureRaster = 1,
    kStateTextureAddress = 2,
    kStateTextureAddressU = 3,
    kStateTextureAddressV = 4,
    kStateTexturePerspective = 5,
    kStateZTest = 6,
    kStateShadeMode = 7,
    kStateZWrite = 8,
    kStateTextureFilter = 9,
    kStateSrcBlend = 10,
    kStateDestBlend = 11,
    kStateVertexAlpha = 12,
    kStateBorderColour = 13,
    kStateFog = 14,        // on for the scene's meshes (atomics and world sectors)
    kStateFogColour = 15,  // 0xAARRGGBB
    kStateFogType = 16,    // FogType
    kStateFogDensity = 17, // a float's bits
    kStateCullMode = 20,
    kStateAlphaTestFunction = 29,
    kStateAlphaTestRef = 30,
    // Ours (no number of the original kit): how an immediate-mode draw samples its
    // texture (TextureKernel).
    kStateTextureKernel = 160,
    // The colour channels a draw writes (ColourWriteBits; 15 all).
    kStateColourWriteMask = 168,
    // On: the draw samples its texture's alpha as 1 (its colours as they are), as if
    // the texture's alphas had been cleared to 1 first; off (0) by default.
    kStateTextureAlphaOne = 169,
    // On: every fragment of the draw lies at the far plane (depth 1), so that with the
    // z test on it shows only where nothing was drawn since the z buffer was cleared;
    // a sky drawn after the opaque scene shades only the pixels that stay sky. Off (0)
    // by default.
    kStateDepthAtFarPlane = 170,
    // On: with the z test on, the draw shows only where something was drawn since the z
    // buffer was cleared (its fragments lie at the far plane and pass where what is
    // there lies nearer); a full-screen pass over the opaque scene leaves out the pixels
    // that stayed sky. Off (0) by default.
    kStateOnlyWhereDrawn = 171,
    kStateDepthBias = 195
};
// kKernelBinomial5: every textured pixel of an immediate-mode draw is the 5 x 5 binomial
// filter (1 4 6 4 1 along each axis, over 256) of the texture's texels round its texture
// coordinates, as two passes of the 3 x 3 blur that alternates two half-texel box filters
// would give, in one draw. With linear filtering; a sub-raster gives only its own
// texels under clamped addressing, its edge texels standing for those beyond it.
enum TextureKernel { kKernelNone = 0, kKernelBinomial5 = 1 };
enum ColourWriteBits {
    kWriteRed = 1,
    kWriteGreen = 2,
    kWriteBlue = 4,
    kWriteAlpha = 8,
    kWriteRgb = kWriteRed | kWriteGreen | kWriteBlue,
    kWriteAll = kWriteRgb | kWriteAlpha
};
enum BlendMode {
    kBlendZero = 1,
    kBlendOne = 2,
    kBlendSrcColour = 3,
    kBlendInvSrcColour = 4,
    kBlendSrcAlpha = 5,
    kBlendInvSrcAlpha = 6,
    kBlendDestAlpha = 7,
    kBlendInvDestAlpha = 8,
    kBlendDestColour = 9,
    kBlendInvDestColour = 10,
    kBlendSrcAlphaSat = 11
};
// Linear fog runs from the camera's fog distance to its far plane; the exponential
// ones fade by exp(-density x depth), squared or not.
enum FogType { kFogLinear = 1, kFogExponential = 2, kFogExponential2 = 3 };
enum CullMode { kCullNone = 1, kCullBack = 2, kCullFront = 3 };
enum ShadeMode { kShadeFlat = 1, kShadeGouraud = 2 };
enum AlphaFunction {
    kAlphaNever = 1,
    kAlphaLess = 2,
    kAlphaEqual = 3,
    kAlphaLessEqual = 4,
    kAlphaGreater = 5,
    kAlphaNotEqual = 6,
    kAlphaGreaterEqual = 7,
    kAlphaAlways = 8
};

// False for a number the kit does not know (nothing changes then).
bool RenderStateSet(int state, int32_t value);
bool RenderStateGet(int state, int32_t& value);
// The texture-raster state holds a handle: 0 is none; a destroyed raster's handle
// draws untextured.
int32_t RasterHandle(const Raster* raster);

// What the show step draws into the window over the game frame, after the frame is
// copied there and before the show capture and the swap: the editor's UI. Draw runs
// with the graphics context current and gets the window's drawable size; Release runs
// before the kit closes its context, so the overlay's own GL objects go first (it
// makes them again on its next Draw). Not owned; null removes it.
class ShowOverlay {
public:
    virtual ~ShowOverlay() = default;
    virtual void Draw(int width, int height) = 0;
    virtual void Release() = 0;
};
void SetShowOverlay(ShowOverlay* overlay);

// The show capture, for pictures of what the window shows (the game frame with the
// overlay over it): while on, each show step on the GL device keeps a copy of the
// window before the swap. ReadShownWindow gives the last copy, rows from the top;
// false when no show was captured.
void SetShowCapture(bool on);
bool ReadShownWindow(std::vector<uint8_t>& rgba, int& width, int& height);

} // namespace kit::gfx
