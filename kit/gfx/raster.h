#pragma once
// kit::gfx rasters: pixel stores for textures, camera frame buffers and z buffers.
// Colour rasters keep RGBA8 pixels, row 0 at the top; palettised ones keep one
// index byte per pixel and an RGBA palette. The pixels live on the CPU until a
// draw needs them on the device, and come back from the device when locked after
// a camera drew into them; so readers and most tests need no GL context.
#include <cstdint>
#include <vector>

namespace kit::gfx {

// Raster types (the low bits of RasterCreate's flags).
constexpr int kRasterZBuffer = 1;
constexpr int kRasterCamera = 2;
constexpr int kRasterTexture = 4;
constexpr int kRasterCameraTexture = 5;
constexpr int kRasterTypeMask = 0x7;

// Raster formats: the pixel format (mask 0xF00) or-ed with the flags.
constexpr int kFormatDefault = 0;
constexpr int kFormat565 = 0x200;
constexpr int kFormat8888 = 0x500;
constexpr int kFormat888 = 0x600;
constexpr int kFormatPixelMask = 0xF00;
constexpr int kFormatAutoMipmap = 0x1000;
constexpr int kFormatPal8 = 0x2000;
constexpr int kFormatPal4 = 0x4000;
constexpr int kFormatMipmap = 0x8000;

enum LockMode { kLockWrite = 1, kLockRead = 2, kLockReadWrite = 3 };

struct Rgba {
    uint8_t r = 0, g = 0, b = 0, a = 0;
    bool operator==(const Rgba&) const = default;
};

class Raster {
public:
    int width = 0, height = 0;
    int depth = 0;                // 4, 8 (palettised), 16 (565), 32; 24 for z
    int type = 0;                 // kRaster...
    int format = 0;               // pixel format | palette | mip flags
    bool hasAlpha = false;        // decides blending only
    Raster* parent = nullptr;     // a sub-raster's parent (its storage)
    int offsetX = 0, offsetY = 0; // a sub-raster's place in its root
    std::vector<uint8_t> pixels;  // root only: RGBA8 or indices, rows packed
    std::vector<Rgba> palette;    // 16 or 256 entries when palettised
    int lockedLevel = -1;
    int lockMode = 0;
    // Device side (owned by the device; 0 = none yet).
    uint32_t deviceTexture = 0;
    uint32_t deviceFramebuffer = 0;
    uint32_t deviceFramebufferZ = 0; // z texture attached to deviceFramebuffer
    bool cpuDirty = true;            // CPU pixels newer than the device's
    bool deviceDirty = false;        // device pixels newer than the CPU's
    uint64_t serial = 0;
};

// A root raster of the given type (RasterType) or-ed with its format flags.
// Depth 0 picks the format's depth. A camera raster's default format is 8888.
Raster* RasterCreate(int width, int height, int depth, int flags);
void RasterDestroy(Raster* raster);
// Makes sub share the rectangle of parent (or of parent's root) as its pixels.
Raster* RasterSubRaster(Raster* sub, Raster* parent, int x, int y, int width, int height);
// New size for a root raster; its pixels are cleared.
bool RasterResize(Raster* raster, int width, int height);

Raster* RasterGetRoot(Raster* raster);
const Raster* RasterGetRoot(const Raster* raster);
int RasterGetWidth(const Raster* raster);
int RasterGetHeight(const Raster* raster);
int RasterGetDepth(const Raster* raster);
int RasterGetType(const Raster* raster);
int RasterGetFormat(const Raster* raster);
bool RasterIsPalettised(const Raster* raster);
// Bytes per row of the locked level (the root's row length).
int RasterGetStride(const Raster* raster);
void RasterSetHasAlpha(Raster* raster, bool hasAlpha);
bool RasterGetHasAlpha(const Raster* raster);

// Level 0 only. The pointer addresses the raster's top-left pixel.
uint8_t* RasterLock(Raster* raster, int level, int mode);
Raster* RasterUnlock(Raster* raster);
Rgba* RasterLockPalette(Raster* raster, int mode);
Raster* RasterUnlockPalette(Raster* raster);
// The raster's pixels as RGBA8 rows from the top (palettes expanded; formats
// without alpha read alpha 255), fetched back from the device when it drew.
bool RasterReadPixels(Raster* raster, std::vector<uint8_t>& rgba);

} // namespace kit::gfx
