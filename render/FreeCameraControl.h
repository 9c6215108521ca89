#pragma once
// A free-flying camera steered with the mouse while it is active: the right button
// flies along the view, the left turns, the middle pans.
#include "core/InputListener.h"
#include "render/CameraControl.h"

class FreeCameraControl : public CameraControl, public InputListener {
public:
    // Input actions: mouse movement and the held-button bits (1 left, 2 right, 0x10 middle).
    static constexpr int kActionMouseX = 54;
    static constexpr int kActionMouseY = 55;
    static constexpr int kActionMouseButtons = 59;

    ~FreeCameraControl() override;
    static CameraControl* CreateInstance() { return new FreeCameraControl; }

    const char* GetClassName() const override { return "FreeCameraControl"; }
    void Serialize(Serializer& serializer, const char* name) override;

    void Update(float /*dt*/) override {}
    bool Activate() override;
    bool Deactivate() override;
    Vector3* GetPosition() override { return &position; }
    Quaternion* GetRotation() override;
    void ApplyToFrame(RwFrameWrapper& frame) override;
    bool OnInput(float dt) override;

    void SetPosition(const Vector3& newPosition) { position = newPosition; }

    Vector3 position{0.0f, 2.0f, 0.0f};
    float angleX = 0.0f, angleY = 0.0f, angleZ = 0.0f;
    float moveSpeed = 100.0f;
    float rotationSpeed = 0.5f;

private:
    bool listening = false;
};
