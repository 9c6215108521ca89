// Billboards, animated billboards and the frame wrapper.
#include "render/Billboard.h"

#include "core/Debug.h"
#include "kit/gfx/camera.h"
#include "kit/gfx/engine.h"
#include "kit/gfx/immediate.h"
#include "kit/gfx/texture.h"
#include "render/RenderStateSaver.h"
#include "render/RenderUtil.h"
#include "render/RwMatrixConvert.h"
#include "render/Texture.h"

#include <algorithm>
#include <cmath>

// Resets the drawing settings along with the texture, so a billboard can be reused. Set a size,
// angle, flag, position or colour of your own after this call, or it is lost. A null texture is
// accepted; Render then draws nothing.
bool Billboard::Init(Texture* newTexture, int newSourceBlend, int newDestinationBlend) {
    texture = newTexture;
    sourceBlend = newSourceBlend;
    destinationBlend = newDestinationBlend;
    SetUV(0, 0, 1, 1);
    size = 1;
    angle = 0;
    upright = false;
    mipmaps = false;
    zWrite = false;
    zTest = true;
    position = Vector3();
    color = Color::FromRGBA(1, 1, 1, 1);
    return true;
}

// Turns the two view axes by the angle and scales them, so the corners lie along the axes and not
// the sides. With size 2 and angle 0 they sit 2 units right, above, left and below the centre, a
// square on its tip; an angle of a quarter pi levels its sides with the view.
void Billboard::GetCorners(const Vector3& right, const Vector3& up, Vector3 corners[4]) const {
    float s = std::sin(angle), c = std::cos(angle);
    Vector3 x = (right * c + up * s) * size;
    Vector3 y = (up * c - right * s) * size;
    corners[0] = position + x;
    corners[1] = position + y;
    corners[2] = position - x;
    corners[3] = position - y;
}

void Billboard::Render() {
    if (!texture || !texture->GetRaster())
        return;
    kit::gfx::Camera* camera = kit::gfx::CameraGetCurrent();
    if (!camera || !camera->frame)
        return;
    const kit::gfx::Matrix& view = kit::gfx::FrameGetLTM(camera->frame);
    Vector3 right = Vector3FromKit(view.right), up = Vector3FromKit(view.up);
    if (upright) {
        // Only the turn about the vertical is kept.
        float length = std::sqrt(right.x * right.x + right.z * right.z);
        // Flattening shortens the right axis, so it is scaled back to unit length to keep the
        // quad's size. If it points straight up or down nothing is left to scale, and the camera's
        // own axes stay in use.
        if (length > 0) {
            right = Vector3(right.x / length, 0, right.z / length);
            up = Vector3(0, 1, 0);
        }
    }
    // The corners lie size away from the position, so a sphere of that radius covers the quad at
    // any angle.
    if (kit::gfx::CameraFrustumTestSphere(camera, KitFromVector3(position), size) ==
        kit::gfx::kFrustumOutside)
        return;
    Vector3 corners[4];
    GetCorners(right, up, corners);
    const float uv[4][2] = {{uMin, vMin}, {uMax, vMin}, {uMax, vMax}, {uMin, vMax}};
    uint32_t packed = RenderUtil::PackColour(color);
    kit::gfx::Im3DVertex vertices[4];
    for (int i = 0; i < 4; ++i) {
        vertices[i].position = KitFromVector3(corners[i]);
        vertices[i].colour = packed;
        vertices[i].u = uv[i][0];
        vertices[i].v = uv[i][1];
    }
    RenderStateSaver states;
    states.Set(kit::gfx::kStateTextureRaster, kit::gfx::RasterHandle(texture->GetRaster()));
    states.Set(kit::gfx::kStateVertexAlpha, 1);
    states.Set(kit::gfx::kStateShadeMode, kit::gfx::kShadeFlat);
    states.Set(kit::gfx::kStateSrcBlend, sourceBlend);
    states.Set(kit::gfx::kStateDestBlend, destinationBlend);
    states.Set(kit::gfx::kStateTextureAddress, kit::gfx::kAddressClamp);
    states.Set(kit::gfx::kStateZWrite, zWrite ? 1 : 0);
    states.Set(kit::gfx::kStateZTest, zTest ? 1 : 0);
    states.Set(kit::gfx::kStateTextureFilter,
               mipmaps ? kit::gfx::kFilterLinearMipLinear : kit::gfx::kFilterLinear);
    // The quad faces the camera whichever way its corners run on the screen.
    states.Set(kit::gfx::kStateCullMode, kit::gfx::kCullNone);
    if (kit::gfx::Im3DTransform(vertices, 4, nullptr, kit::gfx::kIm3DVertexUV | kit::gfx::kIm3DVertexRGBA)) {
        // Two triangles sharing the diagonal from corner 0 to corner 2. Im3DEnd is paired only
        // with a transform that succeeded.
        const uint16_t indices[6] = {2, 1, 0, 0, 3, 2};
        kit::gfx::Im3DRenderIndexedPrimitive(kit::gfx::kPrimTriList, indices, 6);
        kit::gfx::Im3DEnd();
    }
}

void AnimatedBillboard::SetSheet(int newRows, int newColumns) {
    rows = newRows;
    columns = newColumns;
}

void AnimatedBillboard::SetFrame(int n) {
    if (!texture || !texture->GetRaster() || frameCount <= 0)
        return;
    if (rows <= 0 || columns <= 0) {
        DebugWarning("AnimatedBillboard::SetFrame: a sheet of %d x %d frames counts as 1 x 1\n", rows,
                     columns);
        rows = std::max(rows, 1);
        columns = std::max(columns, 1);
    }
    // The frame must be both counted and present on the sheet: 10 frames on a 2 x 4 sheet stop at
    // 7. The checks above keep the upper bound from falling below zero.
    n = std::clamp(n, 0, std::min(frameCount, rows * columns) - 1);
    float w = float(texture->GetRaster()->width), h = float(texture->GetRaster()->height);
    // Frames run row by row: with 2 rows and 4 columns, frame 5 is column 1 of row 1, so its cell
    // starts at u 0.25, v 0.5.
    float f = float(n % columns) / float(columns), g = float(n / columns) / float(rows);
    float du = w > 0 ? 1 / w : 0, dv = h > 0 ? 1 / h : 0;
    // One texel comes off each side so that linear filtering does not pull in the neighbouring
    // frame. On a texture 256 wide, the cell from 64 to 128 is drawn from 65 to 127.
    SetUV(f + du, g + dv, f + 1.0f / float(columns) - du, g + 1.0f / float(rows) - dv);
}

// Time is counted in frames, not seconds. The finished flag is worked out anew here, so a looping
// sheet reports it only for the update that wraps.
void AnimatedBillboard::Update(float dt) {
    finished = false;
    time += dt * frameRate;
    if (time >= float(frameCount)) {
        finished = true;
        // Looping restarts at frame 0 and drops the overshoot. Otherwise time is held just short
        // of the count: 8 frames stop at 7.9999, which truncates to frame 7.
        time = loop ? 0.0f : float(frameCount) - 0.0001f;
    }
    SetFrame(int(time));
}

void AnimatedBillboard::Render() {
    if (frameCount > 0)
        Billboard::Render();
}

void RwFrameWrapper::SetIdentity() {
    if (!frame)
        return;
    // The matrix is written directly, so the kit has to be told of the change afterwards.
    frame->modelling = kit::gfx::Identity();
    kit::gfx::FrameUpdateObjects(frame);
}

void RwFrameWrapper::Translate(const Vector3& offset, int combine) {
    if (frame)
        kit::gfx::FrameTranslate(frame, KitFromVector3(offset), kit::gfx::CombineOp(combine));
}

// The kit takes degrees, so half pi is passed on as 90.
void RwFrameWrapper::Rotate(const Vector3& axis, float radians, int combine) {
    if (frame)
        kit::gfx::FrameRotate(frame, KitFromVector3(axis), radians * 180.0f / float(M_PI),
                              kit::gfx::CombineOp(combine));
}

void RwFrameWrapper::SetRotation(const Quaternion& rotation) {
    float radians = 0;
    Vector3 axis;
    PhysicsUtil::QuaternionToAxisAngle(rotation, radians, axis);
    // A zero turn has no meaningful axis, so a fixed one is passed instead of relying on what the
    // conversion gives.
    if (radians == 0) {
        Rotate(Vector3(1, 0, 0), 0, kReplace);
        return;
    }
    Rotate(axis, radians, kReplace);
}
