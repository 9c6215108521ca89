#pragma once
// The showroom camera of the menus: it plays a camera path (one node of a key-frame
// animation, "bikeCAM.anm", placed by the clump "bikeCAM.dff") once from Activate or
// Restart at "speed" times real time, and holds the last pose at the end (a negative
// speed runs back to the start and holds there). Without its path it logs once at
// construction and leaves the camera's frame as it is.
#include "render/CameraControl.h"

class Clump;
namespace kit::gfx {
class Animation;
class Interpolator;
} // namespace kit::gfx

class SplineCameraControl : public CameraControl {
public:
    static constexpr const char* kPathModel = "<CP>\\Menu\\Objects\\Showroom\\bikeCAM.dff";
    static constexpr const char* kPathAnimation = "<CP>\\Menu\\Objects\\Showroom\\bikeCAM.anm";

    SplineCameraControl();
    ~SplineCameraControl() override;
    SplineCameraControl(const SplineCameraControl&) = delete;
    SplineCameraControl& operator=(const SplineCameraControl&) = delete;

    static CameraControl* CreateInstance() { return new SplineCameraControl; }

    const char* GetClassName() const override { return "SplineCameraControl"; }
    void Serialize(Serializer& serializer, const char* name) override;

    void Update(float dt) override;
    bool Activate() override;
    bool Deactivate() override { return true; }
    Vector3* GetPosition() override;
    Quaternion* GetRotation() override;
    void ApplyToFrame(RwFrameWrapper& frame) override;
    virtual void SetSpeed(float newSpeed) { speed = newSpeed; }

    // Back to the start of the path.
    void Restart();
    bool HasPath() const { return interpolator != nullptr; }
    float GetTime() const { return time; }
    // Of the path; 0 without one.
    float GetDuration() const;

    // Settings.
    float speed = 1.0f;

private:
    void SetTime(float seconds);

    Clump* clump = nullptr;
    kit::gfx::Animation* animation = nullptr;
    kit::gfx::Interpolator* interpolator = nullptr;
    float time = 0.0f;
};
