#pragma once
// The device behind the engine: GL 3.3 core or the recording null device. The
// engine hands it clip-space vertices and the render-state table; it owns the
// device side of rasters (textures, framebuffers).
#include "kit/gfx/camera.h"
#include "kit/gfx/engine.h"

#include <memory>

namespace kit::gfx::detail {

constexpr int kStateCount = 196;

struct DrawVertex {
    float x, y, z, w;
    uint32_t colour; // 0xAARRGGBB
    float u, v;
};

struct DrawCall {
    int primitive = 3; // Primitive
    const DrawVertex* vertices = nullptr;
    int vertexCount = 0;
    const uint16_t* indices = nullptr;
    int indexCount = 0;
    Raster* texture = nullptr; // resolved from the raster state; null = untextured
    bool twoD = false;         // never culled
    int anisotropy = 1;        // material draws: the texture's; immediate draws: 1
};

class Device {
public:
    virtual ~Device() = default;
    virtual bool Open(void* window) = 0;
    virtual void Close() = 0;
    virtual std::vector<VideoMode> VideoModes() = 0;
    virtual bool ApplyVideoMode(const VideoMode& mode) = 0;
    // Called for every new root raster; false refuses it.
    virtual bool CreateRaster(Raster* raster) = 0;
    virtual void DestroyRaster(Raster* raster) = 0;
    // Copies the device's pixels of a root raster into its CPU pixels.
    virtual bool ReadBack(Raster* raster) = 0;
    virtual bool BeginUpdate(Camera* camera) = 0;
    virtual void EndUpdate(Camera* camera) = 0;
    virtual bool Clear(Camera* camera, Rgba colour, int mode) = 0;
    virtual bool Draw(Camera* camera, const DrawCall& call, const int32_t* states) = 0;
    virtual bool Show(Camera* camera, void* window, int flags) = 0;
    virtual void StateSet(int /*state*/, int32_t /*value*/) {}
};

std::unique_ptr<Device> MakeGLDevice();
std::unique_ptr<Device> MakeNullDevice();

void Log(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Null while the engine has no device (readers work without one).
Device* CurrentDevice();
Raster* RasterFromHandle(int32_t handle);
Metrics& MutableMetrics();
// Ends the frame's counting (at each show): its counts become the engine's metrics.
void EndFrameMetrics();
// The GL device's capture of the window after the last show (rows from the top).
void SetShowCapture(bool on);
bool ReadShownWindow(std::vector<uint8_t>& rgba, int& width, int& height);

} // namespace kit::gfx::detail
