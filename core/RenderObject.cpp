/*
 * Measures the distance to the camera through an installable source; the pointer falls back to
 * atOrigin and is never null, so Get dereferences it unchecked.
 */
#include "core/RenderObject.h"

namespace {
const CameraPositionSource atOrigin{};
const CameraPositionSource* cameraSource = &atOrigin;
} // namespace

const CameraPositionSource& CameraPositionSource::Get() { return *cameraSource; }

void CameraPositionSource::Install(const CameraPositionSource* source) {
    cameraSource = source ? source : &atOrigin;
}

float RenderObject::GetCameraDistance() {
    return (position - CameraPositionSource::Get().GetCameraPosition()).Length();
}
