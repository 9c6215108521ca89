#pragma once
// Free drawing functions: screen-space rectangles and sprites (2-D, pixels of the
// current camera's raster) and strips, quads and arcs in world space (3-D, through
// Immediate3DCache). Each sets the render states it needs through a
// RenderStateSaver, so they are back as they were when it returns. While
// setRenderStates2D is false the 2-D functions set no states at all (callers that
// draw many rectangles set them once themselves).
#include "core/Color.h"
#include "core/Quaternion.h"
#include "core/Vector.h"

#include <cstdint>

namespace kit::gfx {
class Raster;
}

namespace RenderUtil {

extern bool setRenderStates2D;

// (a << 24) | (r << 16) | (g << 8) | b, each channel x 255 truncated.
uint32_t PackColour(const Color& colour);

// rect: x, y, width, height; textureRect: u, v, width, height.
void DrawRect(const float rect[4], const Color& colour);
void DrawTexturedRect(kit::gfx::Raster* raster, const float rect[4], const float textureRect[4],
                      const Color& colour);
void DrawBlendedRect(const float rect[4], const Color& colour);
// The glow's add-back: the current camera's raster covered in whole 16-pixel columns,
// textured across it. k is value's integer part clamped to 0..255: mode true draws
// white with alpha k, false grey (k, k, k) opaque. A width that is not a multiple of 16
// leaves the last pixels out. The columns are one rectangle of two triangles (a strip
// of 16-pixel-wide triangles costs a software rasteriser twice as much for the same
// pixels). Sets no render states.
void DrawStrips(float value, bool mode);
void DrawRotatedSprite(kit::gfx::Raster* raster, const float rect[4], const float textureRect[4],
                       float pivotX, float pivotY, float angle, const Color& colour);

void DrawTriangleStrip3D(const Vector3* positions, const Color* colours, kit::gfx::Raster* raster,
                         const float* textureCoordinates, int count, int textureAddress);
void DrawQuad3D(const Vector3 corners[4], kit::gfx::Raster* raster, const float textureRect[4],
                const Color& colour);
void DrawArc3D(const Vector3& centre, const Quaternion& rotation, float radiusA, float radiusB,
               float startAngle, float endAngle, int segments, const Color& colour);

} // namespace RenderUtil
