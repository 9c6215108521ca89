// Immediate mode: 2-D vertices in pixels and 3-D vertices in world space become
// clip-space vertices for the device.
#include "kit/gfx/immediate.h"

#include "kit/gfx/camera.h"
#include "kit/gfx/detail/device.h"

#include <vector>

namespace kit::gfx {
namespace detail {
const int32_t* CurrentStates();
}

namespace {

// Read by Draw2D on each call, so a change affects later 2-D draws only; the 3-D path ignores it.
bool halfPixel = true;

// One batch shared by the whole Im3D family: Im3DTransform fills it, the render calls may then
// draw it several times, and Im3DEnd empties it. While open is false the render calls refuse to
// draw.
struct Im3DBatch {
    std::vector<detail::DrawVertex> vertices;
    bool open = false;
} im3d;

// Rounds a vertex or index count down to whole primitives, so 7 in a triangle list gives 6 and 2
// in a strip gives 0. An unknown primitive also gives 0, which Submit takes as nothing to draw.
int PrimitiveVertexCount(int primitive, int count) {
    switch (primitive) {
    case kPrimLineList:
        return count / 2 * 2;
    case kPrimPolyLine:
        return count >= 2 ? count : 0;
    case kPrimTriList:
        return count / 3 * 3;
    case kPrimTriStrip:
    case kPrimTriFan:
        return count >= 3 ? count : 0;
    default:
        return 0;
    }
}

// Strips and fans share vertices, so 5 of them make 3 triangles. Lines count as none.
int Triangles(int primitive, int count) {
    switch (primitive) {
    case kPrimTriList:
        return count / 3;
    case kPrimTriStrip:
    case kPrimTriFan:
        return count >= 3 ? count - 2 : 0;
    default:
        return 0;
    }
}

// Last step of both the 2-D and 3-D paths. The caller fills in the geometry; the texture comes
// from the render states as they are at this moment, not as they were at Im3DTransform.
bool Submit(detail::DrawCall& call) {
    Camera* camera = CameraGetCurrent();
    detail::Device* device = detail::CurrentDevice();
    int used = call.indices ? call.indexCount : call.vertexCount;
    if (!camera || !device || PrimitiveVertexCount(call.primitive, used) == 0) {
        return false;
    }
    // Indices are unsigned, so only the upper bound needs a test. One index out of range rejects
    // the whole draw before the metrics change.
    if (call.indices) {
        for (int i = 0; i < call.indexCount; ++i) {
            if (call.indices[i] >= call.vertexCount) {
                return false;
            }
        }
    }
    const int32_t* states = detail::CurrentStates();
    call.texture = detail::RasterFromHandle(states[kStateTextureRaster]);
    Metrics& metrics = detail::MutableMetrics();
    metrics.vertices += call.vertexCount;
    metrics.triangles += Triangles(call.primitive, used);
    metrics.processedTriangles += Triangles(call.primitive, used);
    return device->Draw(camera, call, states);
}

bool Draw2D(int primitive, const Im2DVertex* vertices, int count, const uint16_t* indices, int indexCount) {
    Camera* camera = CameraGetCurrent();
    if (!camera || !vertices || count <= 0) {
        return false;
    }
    // The size is used as a divisor below, so an empty frame buffer ends the draw here.
    float w = float(camera->frameBuffer->width), h = float(camera->frameBuffer->height);
    if (w <= 0 || h <= 0) {
        return false;
    }
    float shift = halfPixel ? 0.5f : 0.0f;
    std::vector<detail::DrawVertex> out(count);
    for (int i = 0; i < count; ++i) {
        const Im2DVertex& v = vertices[i];
        // Maps pixels to -1..1 with w = 1. On a 640-wide target with the shift on, x = 320 gives
        // 320.5 / 640 * 2 - 1, about 0.0016. y is not negated, so the top row lies near -1; z goes
        // from 0..1 to -1..1.
        out[i] = {(v.x + shift) / w * 2 - 1, (v.y + shift) / h * 2 - 1, v.z * 2 - 1, 1, v.colour, v.u, v.v};
    }
    detail::DrawCall call;
    call.primitive = primitive;
    // Points into a local vector, so the call must not be kept after Submit returns.
    call.vertices = out.data();
    call.vertexCount = count;
    call.indices = indices;
    call.indexCount = indexCount;
    call.twoD = true;
    return Submit(call);
}

} // namespace

float Im2DGetNearScreenZ() { return 0.0f; }

bool Im2DRenderTriangle(const Im2DVertex* vertices, int count, int i0, int i1, int i2) {
    // Negative values have to be refused before the cast, since -1 would become index 65535.
    if (i0 < 0 || i1 < 0 || i2 < 0 || i0 >= count || i1 >= count || i2 >= count) {
        return false;
    }
    const uint16_t indices[3] = {uint16_t(i0), uint16_t(i1), uint16_t(i2)};
    return Draw2D(kPrimTriList, vertices, count, indices, 3);
}

bool Im2DRenderPrimitive(int primitive, const Im2DVertex* vertices, int count) {
    return Draw2D(primitive, vertices, count, nullptr, 0);
}

bool Im2DRenderIndexedPrimitive(int primitive, const Im2DVertex* vertices, int count, const uint16_t* indices,
                                int indexCount) {
    // Null is refused here because Draw2D takes a null index pointer to mean an unindexed draw.
    return indices && Draw2D(primitive, vertices, count, indices, indexCount);
}

void Im2DSetHalfPixelOffset(bool on) { halfPixel = on; }
bool Im2DGetHalfPixelOffset() { return halfPixel; }

bool Im3DTransform(const Im3DVertex* vertices, int count, const Matrix* ltm, int /*flags*/) {
    Camera* camera = CameraGetCurrent();
    // The previous batch goes before the arguments are checked, so a failed transform leaves
    // nothing that could be drawn by mistake.
    im3d.vertices.clear();
    im3d.open = false;
    if (!camera || !vertices || count <= 0) {
        return false;
    }
    Matrix view = CameraGetViewMatrix(camera);
    // Multiply applies its first argument first: ltm takes the vertices to world space, then view
    // takes them to the camera.
    Matrix toCamera = ltm ? Multiply(*ltm, view) : view;
    Matrix4 p = CameraGetProjectionMatrix(camera);
    im3d.vertices.resize(count);
    for (int i = 0; i < count; ++i) {
        V3 c = TransformPoint(toCamera, vertices[i].position);
        float clip[4];
        for (int k = 0; k < 4; ++k) {
            // Row vector times matrix with an implied w of 1, hence the bare p.m[3][k]. There is
            // no division by w; the device receives it in clip[3].
            clip[k] = c.x * p.m[0][k] + c.y * p.m[1][k] + c.z * p.m[2][k] + p.m[3][k];
        }
        im3d.vertices[i] = {clip[0],       clip[1],      clip[2], clip[3], vertices[i].colour,
                            vertices[i].u, vertices[i].v};
    }
    im3d.open = true;
    return true;
}

bool Im3DRenderPrimitive(int primitive) {
    if (!im3d.open) {
        return false;
    }
    detail::DrawCall call;
    call.primitive = primitive;
    call.vertices = im3d.vertices.data();
    call.vertexCount = int(im3d.vertices.size());
    return Submit(call);
}

bool Im3DRenderIndexedPrimitive(int primitive, const uint16_t* indices, int indexCount) {
    if (!im3d.open || !indices) {
        return false;
    }
    detail::DrawCall call;
    call.primitive = primitive;
    call.vertices = im3d.vertices.data();
    call.vertexCount = int(im3d.vertices.size());
    call.indices = indices;
    call.indexCount = indexCount;
    return Submit(call);
}

// Tells whether a batch was open, so a second call in a row returns false.
bool Im3DEnd() {
    bool wasOpen = im3d.open;
    im3d.open = false;
    im3d.vertices.clear();
    return wasOpen;
}

} // namespace kit::gfx
