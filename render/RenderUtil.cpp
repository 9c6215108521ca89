/*
 * Draws flat rectangles on the screen and strips in the world. The 2D functions build four
 * vertices with Corners and draw them with DrawCorners; the 3D ones build arrays and send them
 * through the shared vertex cache with StripThroughCache. Apart from DrawStrips, each public
 * drawing function holds a RenderStateSaver for its whole body, so its states last through the
 * draw and are then put back. Rectangles are given as x, y, width and height.
 */
#include "render/RenderUtil.h"

#include "kit/gfx/camera.h"
#include "kit/gfx/engine.h"
#include "kit/gfx/immediate.h"
#include "kit/gfx/texture.h"
#include "render/Camera.h"
#include "render/Immediate3DCache.h"
#include "render/RenderStateSaver.h"
#include "render/RwGraphics.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

namespace gfx = kit::gfx;

namespace RenderUtil {

// While this is false, the rectangle and sprite functions leave the render states as the caller
// set them. It is global, so code that clears it has to set it back.
bool setRenderStates2D = true;

namespace {

float NearClip() { return RwGraphics::Instance()->GetNearClipPlane(); }

// Goes round the rectangle from its origin: {10, 20, 30, 40} gives (10, 20), (40, 20), (40, 60),
// (10, 60). Without a texture rectangle all coordinates are 0; a negative texture width or height
// mirrors the image.
void Corners(gfx::Im2DVertex v[4], const float rect[4], const float* textureRect, uint32_t colour) {
    const float x = rect[0], y = rect[1], w = rect[2], h = rect[3];
    const float positions[4][2] = {{x, y}, {x + w, y}, {x + w, y + h}, {x, y + h}};
    float u = 0, tv = 0, uw = 0, vh = 0;
    if (textureRect) {
        u = textureRect[0], tv = textureRect[1], uw = textureRect[2], vh = textureRect[3];
    }
    const float uvs[4][2] = {{u, tv}, {u + uw, tv}, {u + uw, tv + vh}, {u, tv + vh}};
    float z = gfx::Im2DGetNearScreenZ(), rhw = 1.0f / NearClip();
    for (int i = 0; i < 4; ++i) {
        v[i] = {positions[i][0], positions[i][1], z, rhw, colour, uvs[i][0], uvs[i][1]};
    }
}

// Splits the rectangle along the diagonal from corner 0 to corner 2, both triangles winding the
// same way.
void DrawCorners(const gfx::Im2DVertex v[4]) {
    gfx::Im2DRenderTriangle(v, 4, 3, 2, 0);
    gfx::Im2DRenderTriangle(v, 4, 2, 1, 0);
}

int32_t Handle(gfx::Raster* raster) { return gfx::RasterHandle(raster); }

// Flushes before returning because the caller's state saver restores the old states soon after;
// vertices left in the cache would be drawn with the wrong ones.
void StripThroughCache(const Vector3* positions, const uint32_t* colours, const float* uvs, int count) {
    Immediate3DCache* cache = Immediate3DCache::Instance();
    cache->SetPrimitive(gfx::kPrimTriStrip, false);
    gfx::Im3DVertex* v = cache->AllocVertices(count);
    for (int i = 0; i < count; ++i) {
        v[i] = gfx::Im3DVertex{};
        v[i].position = {positions[i].x, positions[i].y, positions[i].z};
        v[i].colour = colours[i];
        if (uvs) {
            v[i].u = uvs[i * 2];
            v[i].v = uvs[i * 2 + 1];
        }
    }
    cache->Flush();
}

} // namespace

// Packs as alpha, red, green, blue from the top byte down. Values are truncated, so 0.5 becomes
// 127. Channels must lie in 0 to 1: beyond that they wrap instead of saturating, and 1.1 gives
// 280, which is kept as 24.
uint32_t PackColour(const Color& colour) {
    auto channel = [](float c) { return uint32_t(int(c * 255.0f)) & 0xFF; };
    return channel(colour.a) << 24 | channel(colour.r) << 16 | channel(colour.g) << 8 | channel(colour.b);
}

// Sets neither blend factors nor depth states, so those in force still apply; DrawBlendedRect sets
// them itself.
void DrawRect(const float rect[4], const Color& colour) {
    RenderStateSaver states;
    if (setRenderStates2D) {
        states.Set(gfx::kStateFog, 0);
        states.Set(gfx::kStateTextureRaster, 0);
        states.Set(gfx::kStateVertexAlpha, 1);
    }
    gfx::Im2DVertex v[4];
    Corners(v, rect, nullptr, PackColour(colour));
    DrawCorners(v);
}

void DrawTexturedRect(gfx::Raster* raster, const float rect[4], const float textureRect[4],
                      const Color& colour) {
    RenderStateSaver states;
    if (setRenderStates2D) {
        states.Set(gfx::kStateShadeMode, gfx::kShadeFlat);
        states.Set(gfx::kStateTextureRaster, Handle(raster));
        states.Set(gfx::kStateSrcBlend, gfx::kBlendSrcAlpha);
        states.Set(gfx::kStateDestBlend, gfx::kBlendInvSrcAlpha);
        // Only an alpha of exactly 1 turns vertex alpha off.
        states.Set(gfx::kStateVertexAlpha, colour.a != 1.0f);
        states.Set(gfx::kStateTextureAddress, gfx::kAddressClamp);
        states.Set(gfx::kStateZWrite, 0);
        states.Set(gfx::kStateZTest, 0);
    }
    gfx::Im2DVertex v[4];
    Corners(v, rect, textureRect, PackColour(colour));
    DrawCorners(v);
}

// Covers the current camera's raster with one quad and sets no states, so the texture and blending
// in force decide the result. The value is limited to 0 to 255 and becomes the alpha of white when
// mode is true, or an opaque grey when it is false.
void DrawStrips(float value, bool mode) {
    constexpr int kColumn = 16;
    gfx::Camera* camera = gfx::CameraGetCurrent();
    gfx::Raster* raster = camera ? gfx::CameraGetRaster(camera) : nullptr;
    if (!raster) {
        return;
    }
    const float width = float(gfx::RasterGetWidth(raster)), height = float(gfx::RasterGetHeight(raster));
    // Rounds the width down to whole columns of 16 and cuts u to match, so the texture is cropped
    // rather than squeezed: a width of 650 gives 640 and u of about 0.985.
    const float right = float(kColumn * int(width / kColumn)), u = right / width;
    const uint32_t k = uint32_t(std::clamp(int(value), 0, 255));
    const uint32_t colour = mode ? k << 24 | 0xFFFFFFu : 0xFF000000u | k << 16 | k << 8 | k;
    const gfx::Im2DVertex strip[4] = {{0.0f, 0.0f, 0.5f, 1.0f, colour, 0.0f, 0.0f},
                                      {0.0f, height, 0.5f, 1.0f, colour, 0.0f, 1.0f},
                                      {right, 0.0f, 0.5f, 1.0f, colour, u, 0.0f},
                                      {right, height, 0.5f, 1.0f, colour, u, 1.0f}};
    gfx::Im2DRenderPrimitive(gfx::kPrimTriStrip, strip, 4);
}

void DrawBlendedRect(const float rect[4], const Color& colour) {
    RenderStateSaver states;
    if (setRenderStates2D) {
        states.Set(gfx::kStateShadeMode, gfx::kShadeFlat);
        states.Set(gfx::kStateTextureRaster, 0);
        states.Set(gfx::kStateSrcBlend, gfx::kBlendSrcAlpha);
        states.Set(gfx::kStateDestBlend, gfx::kBlendInvSrcAlpha);
        states.Set(gfx::kStateVertexAlpha, colour.a != 1.0f);
        states.Set(gfx::kStateZWrite, 0);
        states.Set(gfx::kStateZTest, 0);
    }
    gfx::Im2DVertex v[4];
    Corners(v, rect, nullptr, PackColour(colour));
    DrawCorners(v);
}

// The pivot is a screen position, not an offset within the rectangle, and the angle is in radians.
// Texture coordinates are set before the turn, so the image turns with its corners.
void DrawRotatedSprite(gfx::Raster* raster, const float rect[4], const float textureRect[4], float pivotX,
                       float pivotY, float angle, const Color& colour) {
    RenderStateSaver states;
    if (setRenderStates2D) {
        states.Set(gfx::kStateShadeMode, gfx::kShadeFlat);
        states.Set(gfx::kStateTextureRaster, Handle(raster));
        states.Set(gfx::kStateSrcBlend, gfx::kBlendSrcAlpha);
        states.Set(gfx::kStateDestBlend, gfx::kBlendInvSrcAlpha);
        states.Set(gfx::kStateVertexAlpha, colour.IsSet());
        states.Set(gfx::kStateTextureAddress, gfx::kAddressClamp);
        states.Set(gfx::kStateZWrite, 0);
        states.Set(gfx::kStateZTest, 0);
    }
    gfx::Im2DVertex v[4];
    Corners(v, rect, textureRect, PackColour(colour));
    float c = std::cos(angle), s = std::sin(angle);
    for (gfx::Im2DVertex& corner : v) {
        float dx = corner.x - pivotX, dy = corner.y - pivotY;
        // With y growing downwards, a positive angle turns anticlockwise on screen: at a quarter
        // turn, a corner 10 to the right of the pivot moves to 10 above it.
        corner.x = pivotX + dx * c + dy * s;
        corner.y = pivotY - dx * s + dy * c;
    }
    DrawCorners(v);
}

// Adds light to the scene, hidden by nearer geometry but writing no depth itself. It reads count
// positions and colours, and two floats per vertex from the texture coordinates unless they are
// null.
void DrawTriangleStrip3D(const Vector3* positions, const Color* colours, gfx::Raster* raster,
                         const float* textureCoordinates, int count, int textureAddress) {
    // Also guards the vector below, where a negative count would turn into a huge size.
    if (count <= 0) {
        return;
    }
    RenderStateSaver states;
    states.Set(gfx::kStateShadeMode, gfx::kShadeGouraud);
    states.Set(gfx::kStateTextureRaster, Handle(raster));
    states.Set(gfx::kStateVertexAlpha, 1);
    states.Set(gfx::kStateSrcBlend, gfx::kBlendSrcAlpha);
    states.Set(gfx::kStateDestBlend, gfx::kBlendOne);
    states.Set(gfx::kStateZWrite, 0);
    states.Set(gfx::kStateTextureAddress, textureAddress);
    states.Set(gfx::kStateZTest, 1);
    states.Set(gfx::kStateCullMode, gfx::kCullNone);
    std::vector<uint32_t> packed(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        packed[size_t(i)] = PackColour(colours[i]);
    }
    StripThroughCache(positions, packed.data(), textureCoordinates, count);
}

// With the depth test off, the quad shows over whatever is already drawn.
void DrawQuad3D(const Vector3 corners[4], gfx::Raster* raster, const float textureRect[4],
                const Color& colour) {
    RenderStateSaver states;
    states.Set(gfx::kStateShadeMode, gfx::kShadeFlat);
    states.Set(gfx::kStateTextureRaster, Handle(raster));
    states.Set(gfx::kStateVertexAlpha, colour.a != 1.0f);
    states.Set(gfx::kStateSrcBlend, gfx::kBlendSrcAlpha);
    states.Set(gfx::kStateDestBlend, gfx::kBlendInvSrcAlpha);
    states.Set(gfx::kStateTextureAddress, gfx::kAddressClamp);
    states.Set(gfx::kStateZWrite, 0);
    states.Set(gfx::kStateZTest, 0);
    const float u = textureRect[0], v = textureRect[1], uw = textureRect[2], vh = textureRect[3];
    // Corners are expected in strip order, row by row: the two at v, then the two at v + vh. The
    // round order that Corners uses for 2D would twist the quad.
    const float uvs[8] = {u, v, u + uw, v, u, v + vh, u + uw, v + vh};
    uint32_t packed = PackColour(colour);
    const uint32_t colours[4] = {packed, packed, packed, packed};
    StripThroughCache(corners, colours, uvs, 4);
}

// Builds a flat band between two radii in the rotation's local XZ plane, with angles in radians.
// Zero or fewer segments draw nothing, which also avoids a division by zero below.
void DrawArc3D(const Vector3& centre, const Quaternion& rotation, float radiusA, float radiusB,
               float startAngle, float endAngle, int segments, const Color& colour) {
    if (segments <= 0) {
        return;
    }
    RenderStateSaver states;
    states.Set(gfx::kStateTextureAddress, gfx::kAddressClamp);
    states.Set(gfx::kStateShadeMode, gfx::kShadeFlat);
    states.Set(gfx::kStateTextureRaster, 0);
    states.Set(gfx::kStateVertexAlpha, 1);
    states.Set(gfx::kStateSrcBlend, gfx::kBlendSrcAlpha);
    states.Set(gfx::kStateDestBlend, gfx::kBlendInvSrcAlpha);
    states.Set(gfx::kStateZWrite, 0);
    states.Set(gfx::kStateZTest, 0);
    states.Set(gfx::kStateCullMode, gfx::kCullNone);
    // Two vertices for each of the segments + 1 angles, so both ends are included: 4 segments need
    // 10 vertices.
    int count = 2 * segments + 2;
    std::vector<Vector3> positions(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        // Pairs share an angle, even vertices on radiusB and odd ones on radiusA. With 4 segments
        // from 0 to pi, vertex 5 is step 2, a quarter turn, on radiusA.
        int step = i / 2;
        float t = startAngle + float(step) * (endAngle - startAngle) / float(segments);
        float r = (i % 2 == 0) ? radiusB : radiusA;
        positions[size_t(i)] = centre + rotation.Rotate(Vector3(r * std::cos(t), 0.0f, r * std::sin(t)));
    }
    std::vector<uint32_t> colours(size_t(count), PackColour(colour));
    StripThroughCache(positions.data(), colours.data(), nullptr, count);
}

} // namespace RenderUtil
