#pragma once
// RwGraphics starts the graphics kit on the render window, keeps the primary
// camera, the current render camera and the current World, brackets the painting
// of every frame and switches the full-screen resolution. Each game state's Init
// calls Initialise (only the first call starts the engine) and CreateCamera; the
// render window's destruction calls Exit.
#include "core/Matrix3.h"
#include "core/Singleton.h"
#include "core/Vector.h"
#include "kit/gfx/engine.h"

#include <vector>

class Camera;
class PrimaryCamera;
class World;

class RwGraphics : public Singleton<RwGraphics> {
public:
    static constexpr size_t kArenaSize = 2 * 1024 * 1024;

    void SetWindow(void* window, int videoMode);
    bool Initialise();
    bool Exit();
    void CreateCamera();
    void DestroyCamera();
    bool BeginPaint();
    bool EndPaint(bool show);

    PrimaryCamera* GetPrimaryCamera() const { return primaryCamera; }
    Camera* GetCamera() const { return currentCamera; }
    void SetCamera(Camera* camera, bool move);
    void SetWorld(World* newWorld);
    World* GetWorld() const { return world; }

    const Vector3& GetCameraPosition(const Camera* camera);
    const Vector3& GetCameraAt(const Camera* camera);
    const Matrix3& GetCameraMatrix(const Camera* camera);
    const Vector3& GetCurrentCameraPosition() { return GetCameraPosition(currentCamera); }
    const Vector3& GetCurrentCameraAt() { return GetCameraAt(currentCamera); }
    const Matrix3& GetCurrentCameraMatrix() { return GetCameraMatrix(currentCamera); }
    float GetDistanceToCamera(const Vector3& point);
    // The current render camera's near clip plane (1 without one).
    float GetNearClipPlane() const;

    // Preset 0 = 800 x 600, 1 = 1024 x 768, 2 = 1280 x 960.
    bool ChangeResolution(int preset);

    // Set by the application shell before Initialise.
    void SetScreenSize(int width, int height) { screenWidth = width, screenHeight = height; }
    void SetFullScreen(bool on) { fullScreen = on; }
    void SetSoftwareVertices(bool on) { softwareVertices = on; }
    // The kit device to start (GL on the window; the null device for tests and tools).
    void SetDevice(kit::gfx::DeviceKind kind) { device = kind; }

    int GetScreenWidth() const { return screenWidth; }
    int GetScreenHeight() const { return screenHeight; }
    bool IsFullScreen() const { return fullScreen; }
    bool IsInitialised() const { return initialised; }
    int GetVideoModeIndex() const { return videoModeIndex; }
    const std::vector<kit::gfx::VideoMode>& GetVideoModes() const { return videoModes; }
    size_t GetArenaSize() const { return arenaSize; }
    const kit::gfx::Metrics& GetMetrics() const { return metrics; }

private:
    friend class Singleton<RwGraphics>;
    RwGraphics() = default;

    // The steps of Initialise.
    bool InitialiseEngine();
    void ChooseVideoMode();
    void ApplyDisplayOptions();

    void* window = nullptr;
    int videoModeIndex = -1;
    int screenWidth = 640, screenHeight = 480;
    bool fullScreen = false;
    bool softwareVertices = false;
    bool initialised = false;
    kit::gfx::DeviceKind device = kit::gfx::kDeviceGL;
    PrimaryCamera* primaryCamera = nullptr;
    Camera* currentCamera = nullptr;
    World* world = nullptr;
    void* cameraInWorld = nullptr; // the kit camera added to the world
    std::vector<kit::gfx::VideoMode> videoModes;
    size_t arenaSize = 0;
    kit::gfx::Metrics metrics;
    Vector3 positionBuffer, atBuffer;
    Matrix3 matrixBuffer;
};
