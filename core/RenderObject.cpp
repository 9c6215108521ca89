#include "core/RenderObject.h"

namespace {
RenderObject::CameraPositionSource cameraSource = nullptr;
}

float RenderObject::GetCameraDistance() {
    Vector3 camera = cameraSource ? cameraSource() : Vector3();
    return (position - camera).Length();
}

void RenderObject::SetCameraPositionSource(CameraPositionSource source) { cameraSource = source; }
