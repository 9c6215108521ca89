#pragma once
// The behaviour that places a camera each frame (chase, free, spline cameras). The
// in-game state runs each player's active control: Update with the frame time,
// then ApplyToFrame on the frame of that player's camera.
#include "core/Object.h"
#include "core/Quaternion.h"
#include "core/Vector.h"

class RwFrameWrapper;

class CameraControl : public Object {
public:
    const char* GetClassName() const override { return "CameraControl"; }

    virtual void Update(float dt) = 0;
    virtual bool Activate() { return true; }
    virtual bool Deactivate() { return true; }
    virtual Vector3* GetPosition() = 0;
    virtual Quaternion* GetRotation() = 0;
    virtual void ApplyToFrame(RwFrameWrapper& frame) = 0;
};
