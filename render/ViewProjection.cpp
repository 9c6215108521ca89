#include "render/ViewProjection.h"

#include "kit/gfx/camera.h"

namespace {
namespace gfx = kit::gfx;

// A view window side of 0 counts as 1, as the scene's projection reads it.
float WindowSide(float side) { return side != 0.0f ? side : 1.0f; }

// Normalised device coordinate (-1 .. 1) to a view fraction (0 .. 1).
float ToFraction(float deviceCoordinate) { return 0.5f + 0.5f * deviceCoordinate; }
} // namespace

ViewPoint ProjectToView(const gfx::Camera& camera, const Vector3& world) {
    const gfx::V3 seen = gfx::TransformPoint(gfx::CameraGetViewMatrix(&camera), {world.x, world.y, world.z});
    ViewPoint point;
    point.depth = seen.z;
    point.inFront = seen.z > 0.0f;
    if (!point.inFront)
        return point;
    // The camera's right shows on the view's left and its up at the top: the device's
    // x and y run the other way (kit::gfx::CameraGetProjectionMatrix).
    const bool perspective = camera.projection != gfx::kParallel;
    const float across = perspective ? seen.x / seen.z : seen.x;
    const float upward = perspective ? seen.y / seen.z : seen.y;
    point.x = ToFraction((camera.viewOffset.x - across) / WindowSide(camera.viewWindow.x));
    point.y = ToFraction((camera.viewOffset.y - upward) / WindowSide(camera.viewWindow.y));
    return point;
}
