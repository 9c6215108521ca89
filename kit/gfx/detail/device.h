#pragma once
// The device behind the engine: GL 3.3 core or the recording null device. The
// engine hands it clip-space vertices and the render-state table; it owns the
// device side of rasters (textures, framebuffers).
#include "kit/gfx/camera.h"
#include "kit/gfx/engine.h"
#include "kit/gfx/geometry.h"

#include <memory>

namespace kit::gfx {
class WorldSector;
}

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
    // A material draw's UV transform, already applied to the vertices' u, v (the
    // null device records it); identity otherwise.
    float uvMatrix[2][3] = {{1, 0, 0}, {0, 1, 0}};
};

// A mesh vertex as the scene shaders read it (model space).
struct MeshVertex {
    float x, y, z;
    float nx, ny, nz;
    uint8_t prelit[4]; // r, g, b, a
    float u, v;
};

// A skinned mesh vertex's bones and weights (a buffer of their own).
struct SkinVertex {
    uint8_t bones[4];
    float weights[4];
};
constexpr int kMaxPaletteBones = 64;

constexpr int kMaxDirectionalLights = 8;

// The lights of a scene draw, in world space.
struct SceneLights {
    float ambient[3] = {0, 0, 0};
    int directionalCount = 0;
    float towards[kMaxDirectionalLights][3] = {}; // from the surface to the light
    float colour[kMaxDirectionalLights][3] = {};
};

// One material's share of a mesh kept on the device.
struct MeshCall {
    const DeviceMesh* mesh = nullptr;
    int firstIndex = 0, indexCount = 0;
    Matrix4 modelViewProjection;                                  // model space to clip space (row vectors)
    Matrix4 modelView;                                            // model space to camera space
    float normalMatrix[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}; // rows: model to world normals
    const SceneLights* lights = nullptr;
    bool normals = false, prelit = false;
    float surfaceAmbient = 1, surfaceDiffuse = 1;
    float materialColour[4] = {1, 1, 1, 1};
    Raster* texture = nullptr;
    int anisotropy = 1;
    // The material's UV transform of the first UV set (rows of the 2 x 3 matrix).
    float uvMatrix[2][3] = {{1, 0, 0}, {0, 1, 0}};
    // Skinned meshes: per bone the rows x, y and z of its affine matrix (right, up,
    // at, pos components), 12 floats each; the vertices move by the weighted bones.
    const float* palette = nullptr;
    int paletteBones = 0;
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
    // Waits for the draws given so far (EngineFinish).
    virtual void Finish() {}
    // Starts the device on the draws given so far (EngineFlush).
    virtual void Flush() {}
    // Makes the device copies of textures not drawn with yet, for up to budgetMs
    // (EnginePrepareTextures); the number made.
    virtual int PrepareTextures(double /*budgetMs*/) { return 0; }
    // Scene meshes: a device that lights them itself keeps them in its buffers;
    // otherwise the scene hands it CPU-lit vertices through Draw.
    virtual bool DrawsMeshes() const { return false; }
    // Whether the mesh has no device copy or a stale one.
    virtual bool MeshNeedsUpload(const DeviceMesh& mesh) const { return mesh.dirty; }
    // `skin`: one entry per vertex of a skinned mesh, else null.
    virtual bool UploadMesh(DeviceMesh& /*mesh*/, const std::vector<MeshVertex>& /*vertices*/,
                            const std::vector<uint16_t>& /*indices*/,
                            const std::vector<SkinVertex>* /*skin*/) {
        return false;
    }
    virtual bool DrawMesh(Camera* /*camera*/, const MeshCall& /*call*/, const int32_t* /*states*/) {
        return false;
    }
    // Frees the device copy (the mesh goes, or the device closes).
    virtual void ReleaseMesh(DeviceMesh& /*mesh*/) {}
};

// Tests: the GL device draws scene meshes from CPU-lit vertices as the null device
// records them (the reference its shaders are compared with).
void SetCpuSceneLighting(bool on);
bool CpuSceneLighting();

std::unique_ptr<Device> MakeGLDevice();
std::unique_ptr<Device> MakeNullDevice();

void Log(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Null while the engine has no device (readers work without one).
Device* CurrentDevice();
Raster* RasterFromHandle(int32_t handle);
Metrics& MutableMetrics();
// Ends the frame's counting (at each show): its counts become the engine's metrics.
void EndFrameMetrics();
// The meshes no draw has made a device copy of yet (scene_render.cpp): a geometry joins
// when it is created, a sector when it is added to its world; a mesh leaves at its first
// upload or when it goes. EnginePrepareMeshes uploads them ahead.
void MeshWaitsForDevice(Geometry* geometry);
void MeshWaitsForDevice(WorldSector* sector);
void MeshNoLongerWaits(const DeviceMesh* mesh);
// The GL device's capture of the window after the last show (rows from the top).
void SetShowCapture(bool on);
bool ReadShownWindow(std::vector<uint8_t>& rgba, int& width, int& height);

} // namespace kit::gfx::detail
