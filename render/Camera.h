#pragma once
// A Camera wraps one graphics-kit camera with its frame, its frame raster and an
// optional z raster, and keeps the view window and clip planes the game set on it.
// PrimaryCamera renders into the window, SubCamera into a rectangle of another
// camera's rasters (the halves of the split screen, the HUD's 3-D items).
#include "core/Color.h"
#include "core/Matrix3.h"
#include "core/Object.h"
#include "core/Vector.h"

namespace kit::gfx {
class Camera;
class Frame;
class Raster;
} // namespace kit::gfx

class World;

class Camera : public Object {
public:
    Camera() = default;
    Camera(const Camera&) = delete;
    Camera& operator=(const Camera&) = delete;
    ~Camera() override;

    const char* GetClassName() const override { return "Camera"; }

    virtual bool Create(int width, int height, bool zRaster, bool cameraTexture, int frameDepth, int zDepth);
    virtual bool Destroy();
    // The world's lights light what a camera draws only while the camera is in that
    // world: a camera that draws the level besides the primary one joins it for its life.
    void JoinWorld(World* world);
    void LeaveWorld();
    virtual kit::gfx::Camera* GetRwCamera() const { return camera; }
    virtual float GetWidth() const;
    virtual float GetHeight() const;
    // Kit clear mode: 1 image, 2 z, 3 both.
    virtual bool Clear(const Color& colour, int mode);
    virtual bool BeginUpdate();
    virtual bool EndUpdate();
    virtual void SetViewWindow(float width, float height);
    virtual void GetViewWindow(float& width, float& height) const;
    virtual void SetClipPlanes(float nearPlane, float farPlane);
    // The kit's projection: kit::gfx::kPerspective or kit::gfx::kParallel.
    void SetProjection(int projection);
    virtual void GetClipPlanes(float& nearPlane, float& farPlane) const;
    virtual void SetRasterSize(int width, int height);
    virtual kit::gfx::Raster* GetRaster() const;
    virtual kit::gfx::Raster* GetZRaster() const;
    virtual kit::gfx::Frame* GetFrame() const;
    virtual bool HasZRaster() const;

    Vector3 GetPosition() const;
    Vector3 GetAtVector() const;
    Matrix3 GetOrientation() const;
    bool IsUpdating() const { return updating; }

protected:
    void DestroyFrame();

    kit::gfx::Camera* camera = nullptr;
    float viewWidth = 0.5f, viewHeight = 0.5f;
    float nearClip = 1.0f, farClip = 1000.0f;
    bool updating = false;
};

class PrimaryCamera : public Camera {
public:
    ~PrimaryCamera() override;
    const char* GetClassName() const override { return "PrimaryCamera"; }

    // Always true (a failed Create has logged why).
    bool Create(int width, int height, void* window);
    using Camera::Create;
    bool ShowRaster();
    void* GetWindow() const { return window; }

private:
    void* window = nullptr;
};

class SubCamera : public Camera {
public:
    ~SubCamera() override;
    const char* GetClassName() const override { return "SubCamera"; }

    bool Destroy() override;
    float GetWidth() const override;
    float GetHeight() const override;
    // rectangle: x, y, width, height as fractions of the parent's raster size.
    virtual bool Create(Camera* parent, const float rectangle[4], bool cameraTexture);
    virtual bool Recreate();
    using Camera::Create;
    bool CreateSubRasters();

    Camera* GetParent() const { return parent; }

private:
    Camera* parent = nullptr;
    kit::gfx::Raster* frameSubRaster = nullptr;
    kit::gfx::Raster* zSubRaster = nullptr;
    bool hasZ = false;
    float rect[4] = {0, 0, 0, 0};
};
