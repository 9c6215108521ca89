#pragma once
// The base of everything that is drawn: a position and a rotation, a frame update and a
// render call. The distance to the camera sorts transparent objects.
#include "core/Object.h"
#include "core/Quaternion.h"
#include "core/Vector.h"

// The current camera's position, for the render layer above core/ to install; the
// do-nothing default answers the origin.
class CameraPositionSource {
public:
    virtual ~CameraPositionSource() = default;
    virtual Vector3 GetCameraPosition() const { return Vector3(); }

    // The installed one, or the default.
    static const CameraPositionSource& Get();
    // Not owned; null puts the default back.
    static void Install(const CameraPositionSource* source);
};

class RenderObject : public Object {
public:
    const char* GetClassName() const override { return "RenderObject"; }

    virtual void SetPosition(const Vector3& newPosition) { position = newPosition; }
    virtual Vector3* GetPosition() { return &position; }
    virtual void SetRotation(const Quaternion& newRotation) { rotation = newRotation; }
    virtual Quaternion* GetRotation() { return &rotation; }
    // Distance from the position to the current camera (CameraPositionSource).
    virtual float GetCameraDistance();
    virtual void Render() = 0;
    virtual void Update(float dt) = 0;

    Vector3 position;
    Quaternion rotation;
};
