/*
 * Tests spheres against the view frustum of the cameras in use, to tell whether something can be
 * seen. IsSphereVisible picks the cameras and asks IsSphereInCamera for each until one sees the
 * sphere.
 */
#include "game/PlayerInfo.h"

#include "game/GameParameters.h"
#include "kit/gfx/camera.h"
#include "render/Camera.h"
#include "render/RwGraphics.h"

bool PlayerInfo::IsSphereInCamera(const Camera* camera, const Vector3& centre, float radius) {
    const kit::gfx::Camera* view = camera ? camera->GetRwCamera() : nullptr;
    if (!view)
        return false;
    // A sphere that only touches the frustum counts as seen.
    return kit::gfx::CameraFrustumTestSphere(view, {centre.x, centre.y, centre.z}, radius) !=
           kit::gfx::kFrustumOutside;
}

bool PlayerInfo::IsSphereVisible(const Vector3& centre, float radius) const {
    const Camera* cameras[2] = {nullptr, nullptr};
    if (GameParameters::Instance()->player_count == 2) {
        cameras[0] = player1Camera;
        cameras[1] = player2Camera;
    }
    // Also reached with two players while neither sub camera is set.
    if (!cameras[0] && !cameras[1])
        cameras[0] = RwGraphics::Instance()->GetPrimaryCamera();
    bool anyCamera = false;
    for (const Camera* camera : cameras) {
        if (!camera || !camera->GetRwCamera())
            continue;
        anyCamera = true;
        if (IsSphereInCamera(camera, centre, radius))
            return true;
    }
    // False only if a usable camera was asked and none saw the sphere.
    return !anyCamera;
}
