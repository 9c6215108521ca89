// Cameras: view and projection, updates, clears and showing the frame raster.
#include "kit/gfx/camera.h"

#include "kit/gfx/detail/device.h"

#include <cmath>
#include <vector>

namespace kit::gfx {
namespace {
Camera* current = nullptr;
std::vector<Camera*> interrupted; // cameras whose update another one's interrupts, oldest first
} // namespace

namespace detail {
// Only the bookkeeping is cleared: no camera is freed and no device call is made.
void CameraSystemReset() {
    current = nullptr;
    interrupted.clear();
}
} // namespace detail

Camera* CameraCreate() { return new Camera(); }

void CameraDestroy(Camera* camera) {
    if (camera == current) {
        current = interrupted.empty() ? nullptr : interrupted.back();
        if (!interrupted.empty()) {
            interrupted.pop_back();
        }
    }
    // A camera waiting among the interrupted ones is dropped too, else a later CameraEndUpdate
    // would make a freed camera current.
    std::erase(interrupted, camera);
    delete camera;
}

Camera* CameraSetFrame(Camera* camera, Frame* frame) {
    camera->frame = frame;
    return camera;
}
Frame* CameraGetFrame(const Camera* camera) { return camera->frame; }
Camera* CameraSetRaster(Camera* camera, Raster* raster) {
    camera->frameBuffer = raster;
    return camera;
}
Raster* CameraGetRaster(const Camera* camera) { return camera->frameBuffer; }
Camera* CameraSetZRaster(Camera* camera, Raster* raster) {
    camera->zBuffer = raster;
    return camera;
}
Raster* CameraGetZRaster(const Camera* camera) { return camera->zBuffer; }
Camera* CameraSetViewWindow(Camera* camera, V2 window) {
    camera->viewWindow = window;
    return camera;
}
Camera* CameraSetViewOffset(Camera* camera, V2 offset) {
    camera->viewOffset = offset;
    return camera;
}

Camera* CameraSetProjection(Camera* camera, int projection) {
    // Any other value returns null and leaves the camera's projection as it was.
    if (projection != kPerspective && projection != kParallel) {
        return nullptr;
    }
    camera->projection = projection;
    return camera;
}

Camera* CameraSetNearClipPlane(Camera* camera, float nearPlane) {
    camera->nearPlane = nearPlane;
    return camera;
}
Camera* CameraSetFarClipPlane(Camera* camera, float farPlane) {
    camera->farPlane = farPlane;
    return camera;
}
float CameraGetNearClipPlane(const Camera* camera) { return camera->nearPlane; }
float CameraGetFarClipPlane(const Camera* camera) { return camera->farPlane; }
Camera* CameraSetFogDistance(Camera* camera, float distance) {
    camera->fogDistance = distance;
    return camera;
}

Camera* CameraBeginUpdate(Camera* camera) {
    detail::Device* device = detail::CurrentDevice();
    // The device is asked last, so a camera refused by an earlier test never reaches it, and the
    // state below changes only once the device has agreed. The updating test also keeps a camera
    // from standing in the interrupted list twice.
    if (!camera || !camera->frameBuffer || camera->updating || !device || !device->BeginUpdate(camera)) {
        return nullptr;
    }
    // With A updating, beginning B leaves A in the list and B current; ending B takes A out again.
    if (current) {
        interrupted.push_back(current);
    }
    camera->updating = true;
    current = camera;
    return camera;
}

Camera* CameraEndUpdate(Camera* camera) {
    // Updates nest, so only the innermost camera can end; an interrupted one gets null until those
    // begun after it have ended.
    if (!camera || camera != current) {
        return nullptr;
    }
    detail::Device* device = detail::CurrentDevice();
    device->EndUpdate(camera);
    camera->updating = false;
    current = nullptr;
    // The interrupted camera kept its updating flag, so CameraBeginUpdate would refuse it. The
    // device is told directly instead.
    if (!interrupted.empty()) {
        current = interrupted.back();
        interrupted.pop_back();
        device->BeginUpdate(current);
    }
    return camera;
}

Camera* CameraGetCurrent() { return current; }

Camera* CameraClear(Camera* camera, Rgba colour, int mode) {
    detail::Device* device = detail::CurrentDevice();
    if (!camera || !camera->frameBuffer || !device || !device->Clear(camera, colour, mode)) {
        return nullptr;
    }
    return camera;
}

Camera* CameraShowRaster(Camera* camera, void* window, int flags) {
    detail::Device* device = detail::CurrentDevice();
    if (!camera || !camera->frameBuffer || !device || !device->Show(camera, window, flags)) {
        return nullptr;
    }
    // Frame metrics end only for a frame that was really shown; a failed Show returns before this.
    detail::EndFrameMetrics();
    return camera;
}

Matrix CameraGetViewMatrix(const Camera* camera) {
    // Without a frame, camera space is world space.
    return camera->frame ? Invert(FrameGetLTM(camera->frame)) : Identity();
}

Matrix4 CameraGetProjectionMatrix(const Camera* camera) {
    // Camera space: x right (shown on the left), y up, z forward. Device clip
    // space: x right, y down (row 0 is the top), z -1 at the near plane.
    Matrix4 p;
    float n = camera->nearPlane, f = camera->farPlane;
    // A zero window extent counts as 1, which keeps the divisions below finite.
    float wx = camera->viewWindow.x != 0 ? camera->viewWindow.x : 1;
    float wy = camera->viewWindow.y != 0 ? camera->viewWindow.y : 1;
    float ox = camera->viewOffset.x, oy = camera->viewOffset.y;
    if (camera->projection == kParallel) {
        // The offset is the centre: x = ox gives 0 and x = ox - wx gives 1, the right edge. Depth
        // maps near to -1 and far to 1, and w stays 1.
        p.m[0][0] = -1 / wx;
        p.m[3][0] = ox / wx;
        p.m[1][1] = -1 / wy;
        p.m[3][1] = oy / wy;
        p.m[2][2] = 2 / (f - n);
        p.m[3][2] = -(f + n) / (f - n);
        p.m[3][3] = 1;
    } else {
        // Clip w becomes the camera-space z, so the later divide by w shrinks distant things. The
        // offset sits in row 2 because it must grow with z. With near 1 and far 3 the depth terms
        // are 2 and -3: z = 1 gives -1 / 1 = -1 and z = 3 gives 3 / 3 = 1.
        p.m[0][0] = -1 / wx;
        p.m[2][0] = ox / wx;
        p.m[1][1] = -1 / wy;
        p.m[2][1] = oy / wy;
        p.m[2][2] = (f + n) / (f - n);
        p.m[3][2] = -2 * f * n / (f - n);
        p.m[2][3] = 1;
    }
    return p;
}

int CameraFrustumTestSphere(const Camera* camera, V3 centre, float radius) {
    V3 c = TransformPoint(CameraGetViewMatrix(camera), centre);
    float wx = camera->viewWindow.x, wy = camera->viewWindow.y;
    float ox = camera->viewOffset.x, oy = camera->viewOffset.y;
    // Planes as (normal, d): inside when dot(n, p) + d >= 0.
    struct Plane {
        V3 n;
        float d;
    } planes[6];
    int count = 0;
    planes[count++] = {{0, 0, 1}, -camera->nearPlane};
    planes[count++] = {{0, 0, -1}, camera->farPlane};
    if (camera->projection == kParallel) {
        // The volume spans ox - wx to ox + wx at every depth, so these planes do not depend on z.
        planes[count++] = {{1, 0, 0}, wx - ox};
        planes[count++] = {{-1, 0, 0}, wx + ox};
        planes[count++] = {{0, 1, 0}, wy - oy};
        planes[count++] = {{0, -1, 0}, wy + oy};
    } else {
        // The side planes pass through the camera, hence d = 0. They are normalized so that the
        // distance below is in the same units as the radius; the near and far normals have length
        // 1 already.
        planes[count++] = {Normalize({1, 0, wx - ox}), 0};
        planes[count++] = {Normalize({-1, 0, wx + ox}), 0};
        planes[count++] = {Normalize({0, 1, wy - oy}), 0};
        planes[count++] = {Normalize({0, -1, wy + oy}), 0};
    }
    int result = kFrustumInside;
    for (int i = 0; i < count; ++i) {
        float distance = Dot(planes[i].n, c) + planes[i].d;
        // Lying wholly behind one plane is enough to be outside. With near 1 and radius 2, a
        // centre at z = -2 has distance -3 and is rejected.
        if (distance < -radius) {
            return kFrustumOutside;
        }
        // The loop goes on after a crossing, since a later plane may still reject the sphere. Near
        // an edge or corner a sphere that misses the volume can still be reported as boundary,
        // never as inside.
        if (distance < radius) {
            result = kFrustumBoundary;
        }
    }
    return result;
}

} // namespace kit::gfx
