#pragma once
// kit::gfx cameras. A camera looks along its frame's at (+z) with up +y; its right
// (+x) shows on the screen's left. The view window is the half-extent of the view
// at distance 1 (perspective) or of the volume (parallel); the offset moves its
// centre. Drawing happens between BeginUpdate and EndUpdate into the frame raster
// (a sub-raster draws into its rectangle of the parent).
#include "kit/gfx/frame.h"
#include "kit/gfx/raster.h"

namespace kit::gfx {

enum Projection { kPerspective = 1, kParallel = 2 };
// kClearAlpha sets only the image's alpha, to the colour's: the colours stay.
enum ClearMode { kClearImage = 1, kClearZ = 2, kClearStencil = 4, kClearAlpha = 8 };
enum FrustumResult { kFrustumOutside = 0, kFrustumBoundary = 1, kFrustumInside = 2 };

struct Matrix4 {
    float m[4][4] = {}; // row vectors: clip = (x, y, z, 1) * m
};

class Camera {
public:
    Frame* frame = nullptr;
    Raster* frameBuffer = nullptr;
    Raster* zBuffer = nullptr;
    V2 viewWindow{1, 1};
    V2 viewOffset{0, 0};
    int projection = kPerspective;
    float nearPlane = 0.05f, farPlane = 10.0f;
    float fogDistance = 5.0f; // where linear fog starts
    void* world = nullptr;    // the kit World it was added to (WorldAddCamera)
    bool updating = false;
};

Camera* CameraCreate();
// Frees the camera only; frame and rasters stay the caller's.
void CameraDestroy(Camera* camera);
Camera* CameraSetFrame(Camera* camera, Frame* frame);
Frame* CameraGetFrame(const Camera* camera);
Camera* CameraSetRaster(Camera* camera, Raster* raster);
Raster* CameraGetRaster(const Camera* camera);
Camera* CameraSetZRaster(Camera* camera, Raster* raster);
Raster* CameraGetZRaster(const Camera* camera);
Camera* CameraSetViewWindow(Camera* camera, V2 window);
Camera* CameraSetViewOffset(Camera* camera, V2 offset);
Camera* CameraSetProjection(Camera* camera, int projection);
Camera* CameraSetNearClipPlane(Camera* camera, float nearPlane);
Camera* CameraSetFarClipPlane(Camera* camera, float farPlane);
float CameraGetNearClipPlane(const Camera* camera);
float CameraGetFarClipPlane(const Camera* camera);
Camera* CameraSetFogDistance(Camera* camera, float distance);

// Makes the camera current for drawing; fails without a frame raster, while the
// camera updates already, or when the device cannot draw into it. Begun while another
// camera updates, it interrupts that one: ending it makes the other current again.
Camera* CameraBeginUpdate(Camera* camera);
Camera* CameraEndUpdate(Camera* camera);
Camera* CameraGetCurrent();
// Clears (ClearMode bits) the camera's rectangle of its rasters.
Camera* CameraClear(Camera* camera, Rgba colour, int mode);
// Shows the frame raster in the window; flags bit 0 waits for the vertical sync.
Camera* CameraShowRaster(Camera* camera, void* window, int flags);

// World to camera space (the inverse of the frame's LTM).
Matrix CameraGetViewMatrix(const Camera* camera);
// Camera space to the device's clip space (y flipped so row 0 is the top).
Matrix4 CameraGetProjectionMatrix(const Camera* camera);
int CameraFrustumTestSphere(const Camera* camera, V3 centre, float radius);

} // namespace kit::gfx
