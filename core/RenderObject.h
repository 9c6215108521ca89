#pragma once
// The base of everything that is drawn: a position and a rotation, a frame update and a
// render call. The distance to the camera sorts transparent objects; the render layer
// installs the source of the current camera position once it has a camera.
#include "core/Object.h"
#include "core/Quaternion.h"
#include "core/Vector.h"

class RenderObject : public Object {
public:
    using CameraPositionSource = Vector3 (*)();

    const char* GetClassName() const override { return "RenderObject"; }

    virtual void SetPosition(const Vector3& newPosition) { position = newPosition; }
    virtual Vector3* GetPosition() { return &position; }
    virtual void SetRotation(const Quaternion& newRotation) { rotation = newRotation; }
    virtual Quaternion* GetRotation() { return &rotation; }
    // Distance from the position to the current camera (the origin until a source is set).
    virtual float GetCameraDistance();
    virtual void Render() = 0;
    virtual void Update(float dt) = 0;

    static void SetCameraPositionSource(CameraPositionSource source);

    Vector3 position;
    Quaternion rotation;
};
