/*
 * Wraps a kit camera together with the frame and rasters it draws with, creating them as a set and
 * releasing them as a set. A camera is created, given its view window and clip planes, joined to a
 * world, and then drawn between BeginUpdate and EndUpdate, with the updating flag keeping that
 * pair balanced. The primary camera shows its raster in a window, while a sub camera draws into a
 * rectangle of its parent's rasters. Most calls tolerate a missing kit camera and then do nothing
 * or return a neutral value.
 */
#include "render/Camera.h"

#include "core/Debug.h"
#include "kit/gfx/camera.h"
#include "kit/gfx/world.h"
#include "render/RwMatrixConvert.h"
#include "render/World.h"

namespace {

struct FrameFormat {
    int format;
    int depth;
};

// Pairs a requested depth with a pixel format and the raster depth to ask for. A 24-bit request
// gets 888 colour in a 32-bit raster. An unlisted depth is logged, but creation still goes ahead
// with the default format at that depth.
FrameFormat FormatOfDepth(int frameDepth) {
    switch (frameDepth) {
    case 0:
        return {kit::gfx::kFormatDefault, 0};
    case 16:
        return {kit::gfx::kFormat565, 16};
    case 24:
        return {kit::gfx::kFormat888, 32};
    case 32:
        return {kit::gfx::kFormat8888, 32};
    default:
        DebugError("Camera::Create wrong frameDepth: %d\n", frameDepth);
        return {kit::gfx::kFormatDefault, frameDepth};
    }
}

} // namespace

Camera::~Camera() {
    DestroyFrame();
    Camera::Destroy();
}

// Clears the camera's frame pointer after destroying the frame, so a second call finds nothing to
// do; both the destructor and Destroy rely on that.
void Camera::DestroyFrame() {
    if (camera && camera->frame) {
        kit::gfx::FrameDestroy(camera->frame);
        kit::gfx::CameraSetFrame(camera, nullptr);
    }
}

// Makes the rasters first, since they are the steps checked for failure, and stores the camera
// only at the end, so a failed call leaves the member as it was. Destroy an earlier camera before
// calling this again, because the pointer is simply replaced.
bool Camera::Create(int width, int height, bool zRaster, bool cameraTexture, int frameDepth, int zDepth) {
    FrameFormat format = FormatOfDepth(frameDepth);
    int type = cameraTexture ? kit::gfx::kRasterCameraTexture : kit::gfx::kRasterCamera;
    kit::gfx::Raster* frameRaster = kit::gfx::RasterCreate(width, height, format.depth, type | format.format);
    if (!frameRaster) {
        DebugError("Camera::Create: Error, can't create the frame-raster!\n");
        return false;
    }
    kit::gfx::Raster* z = nullptr;
    if (zRaster) {
        z = kit::gfx::RasterCreate(width, height, zDepth, kit::gfx::kRasterZBuffer);
        if (!z) {
            DebugError("Camera::Create: Error, can't create the z-raster!\n");
            // The frame raster has no owner yet, so it must be released here.
            kit::gfx::RasterDestroy(frameRaster);
            return false;
        }
    }
    kit::gfx::Frame* frame = kit::gfx::FrameCreate();
    kit::gfx::Camera* created = kit::gfx::CameraCreate();
    kit::gfx::CameraSetRaster(created, frameRaster);
    kit::gfx::CameraSetZRaster(created, z);
    kit::gfx::CameraSetFrame(created, frame);
    camera = created;
    updating = false;
    return true;
}

// Ends an open update before the rasters it draws into go away, and destroys the kit camera last
// because the earlier steps still reach through it. Calling it again is harmless: the pointer is
// null by then.
bool Camera::Destroy() {
    if (!camera) {
        return true;
    }
    if (updating) {
        kit::gfx::CameraEndUpdate(camera);
        updating = false;
    }
    if (camera->frameBuffer) {
        kit::gfx::RasterDestroy(camera->frameBuffer);
        kit::gfx::CameraSetRaster(camera, nullptr);
    }
    if (camera->zBuffer) {
        kit::gfx::RasterDestroy(camera->zBuffer);
        kit::gfx::CameraSetZRaster(camera, nullptr);
    }
    DestroyFrame();
    kit::gfx::CameraDestroy(camera);
    camera = nullptr;
    return true;
}

float Camera::GetWidth() const {
    return camera && camera->frameBuffer ? float(camera->frameBuffer->width) : 0.0f;
}

float Camera::GetHeight() const {
    return camera && camera->frameBuffer ? float(camera->frameBuffer->height) : 0.0f;
}

bool Camera::Clear(const Color& colour, int mode) {
    if (!camera) {
        return false;
    }
    // Components are expected within 0 to 1 and are truncated, so 0.5 becomes 127. Nothing clamps
    // them: 1.1 gives 280, which wraps to 24 in a byte.
    kit::gfx::Rgba rgba{uint8_t(int(colour.r * 255.0f)), uint8_t(int(colour.g * 255.0f)),
                        uint8_t(int(colour.b * 255.0f)), uint8_t(int(colour.a * 255.0f))};
    return kit::gfx::CameraClear(camera, rgba, mode) != nullptr;
}

// A repeated call while an update is open returns true without starting another.
bool Camera::BeginUpdate() {
    if (!updating) {
        updating = camera && kit::gfx::CameraBeginUpdate(camera) != nullptr;
    }
    return updating;
}

// If the kit refuses to end the update, the flag stays set and the result is false, so the call
// can be repeated. With no update open it returns true.
bool Camera::EndUpdate() {
    if (updating && kit::gfx::CameraEndUpdate(camera)) {
        updating = false;
    }
    return !updating;
}

// Keeps the requested size and gives the kit a height corrected for the raster's shape: 1 x 1 on a
// 640 x 480 raster becomes 1 x 0.75. A raster with a zero side counts as square, which avoids
// dividing by zero.
void Camera::SetViewWindow(float width, float height) {
    viewWidth = width;
    viewHeight = height;
    float w = GetWidth(), h = GetHeight();
    float aspect = (w == 0 || h == 0) ? 1.0f : w / h;
    if (camera) {
        kit::gfx::CameraSetViewWindow(camera, {width, height / aspect});
    }
}

void Camera::SetProjection(int projection) {
    if (camera)
        kit::gfx::CameraSetProjection(camera, projection);
}

// Returns the size as requested, not the corrected height handed to the kit.
void Camera::GetViewWindow(float& width, float& height) const {
    width = viewWidth;
    height = viewHeight;
}

void Camera::SetClipPlanes(float nearPlane, float farPlane) {
    nearClip = nearPlane;
    farClip = farPlane;
    if (camera) {
        kit::gfx::CameraSetNearClipPlane(camera, nearPlane);
        kit::gfx::CameraSetFarClipPlane(camera, farPlane);
    }
}

void Camera::GetClipPlanes(float& nearPlane, float& farPlane) const {
    nearPlane = nearClip;
    farPlane = farClip;
}

void Camera::SetRasterSize(int width, int height) {
    if (camera && camera->frameBuffer) {
        kit::gfx::RasterResize(camera->frameBuffer, width, height);
    }
    if (camera && camera->zBuffer) {
        kit::gfx::RasterResize(camera->zBuffer, width, height);
    }
    // The aspect may have changed with the rasters, so the stored window is applied again, after
    // the resize.
    SetViewWindow(viewWidth, viewHeight);
}

kit::gfx::Raster* Camera::GetRaster() const { return camera ? camera->frameBuffer : nullptr; }
kit::gfx::Raster* Camera::GetZRaster() const { return camera ? camera->zBuffer : nullptr; }
kit::gfx::Frame* Camera::GetFrame() const { return camera ? camera->frame : nullptr; }
bool Camera::HasZRaster() const { return camera && camera->zBuffer; }

// Reads the frame's own matrix, which is relative to any parent frame; the same holds for the at
// vector and orientation below.
Vector3 Camera::GetPosition() const {
    kit::gfx::Frame* frame = GetFrame();
    return frame ? Vector3FromKit(frame->modelling.pos) : Vector3();
}

Vector3 Camera::GetAtVector() const {
    kit::gfx::Frame* frame = GetFrame();
    return frame ? Vector3FromKit(frame->modelling.at) : Vector3(0, 0, 1);
}

Matrix3 Camera::GetOrientation() const {
    kit::gfx::Frame* frame = GetFrame();
    return frame ? Matrix3FromRwMatrix(frame->modelling) : Matrix3();
}

// [PrimaryCamera]
PrimaryCamera::~PrimaryCamera() = default;

bool PrimaryCamera::Create(int width, int height, void* shownIn) {
    window = shownIn;
    Camera::Create(width, height, true, false, 0, 0);
    return true;
}

// Shows the raster in the window remembered by Create.
bool PrimaryCamera::ShowRaster() {
    return camera && kit::gfx::CameraShowRaster(camera, window, 1) != nullptr;
}

// [SubCamera]
SubCamera::~SubCamera() { SubCamera::Destroy(); }

// These two pointers only alias the camera's own rasters, so they are cleared here and the rasters
// are released by the base class.
bool SubCamera::Destroy() {
    frameSubRaster = nullptr;
    zSubRaster = nullptr;
    return Camera::Destroy();
}

// The rectangle holds x, y, width and height as fractions of the parent, so the size follows the
// parent's current one.
float SubCamera::GetWidth() const { return parent ? parent->GetWidth() * rect[2] : 0.0f; }
float SubCamera::GetHeight() const { return parent ? parent->GetHeight() * rect[3] : 0.0f; }

bool SubCamera::Create(Camera* parentCamera, const float rectangle[4], bool cameraTexture) {
    parent = parentCamera;
    for (int i = 0; i < 4; ++i) {
        rect[i] = rectangle[i];
    }
    hasZ = parent && parent->HasZRaster();
    // The rasters start out empty because CreateSubRasters then turns them into windows onto the
    // parent's. A depth raster is made only if the parent has one to share.
    if (!Camera::Create(0, 0, hasZ, cameraTexture, 0, 0)) {
        DebugError("SubCamera::Create: Failed to Create the Subcamera!\n");
        return false;
    }
    CreateSubRasters();
    return true;
}

bool SubCamera::CreateSubRasters() {
    if (!parent || !camera) {
        return false;
    }
    float w = parent->GetWidth(), h = parent->GetHeight();
    // With a 640 x 480 parent, the rectangle 0.5, 0, 0.5, 1 gives x 320, y 0 and a size of 320 x
    // 480. Fractions of a pixel are cut off.
    int x = int(w * rect[0]), y = int(h * rect[1]);
    int width = int(w * rect[2]), height = int(h * rect[3]);
    if (!kit::gfx::RasterSubRaster(camera->frameBuffer, parent->GetRaster(), x, y, width, height)) {
        DebugError("SubCamera::Create: RwRasterSubRaster (for Raster) failed!\n");
        return false;
    }
    frameSubRaster = camera->frameBuffer;
    if (hasZ) {
        if (!kit::gfx::RasterSubRaster(camera->zBuffer, parent->GetZRaster(), x, y, width, height)) {
            DebugError("SubCamera::Create: RwRasterSubRaster (for ZRaster) failed!\n");
            return false;
        }
        zSubRaster = camera->zBuffer;
    }
    return true;
}

// Works because Destroy leaves the parent and rectangle in place. The new kit camera has a fresh
// frame, and Create applies no view window or clip planes, so set those again afterwards.
bool SubCamera::Recreate() {
    Destroy();
    return Create(parent, rect, true);
}

void Camera::JoinWorld(World* world) {
    if (world && world->GetRpWorld() && camera) {
        kit::gfx::WorldAddCamera(world->GetRpWorld(), camera);
    }
}

// Asks the kit which world holds the camera, so the caller need not remember it; a camera in no
// world is left alone.
void Camera::LeaveWorld() {
    if (camera && kit::gfx::CameraGetWorld(camera)) {
        kit::gfx::WorldRemoveCamera(kit::gfx::CameraGetWorld(camera), camera);
    }
}
