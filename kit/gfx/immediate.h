#pragma once
// kit::gfx immediate mode: vertices built anew for each draw. 2-D vertices are in
// pixels of the current camera's (sub-)raster from its top-left corner; 3-D
// vertices are transformed by the current camera (and an optional matrix) and are
// drawn unlit. Neither is culled by the 2-D path; 3-D draws follow the cull state.
#include "kit/gfx/math.h"

#include <cstdint>

namespace kit::gfx {

struct Im2DVertex {
    float x = 0, y = 0, z = 0;
    float rhw = 1;       // kept for the layout; unused
    uint32_t colour = 0; // 0xAARRGGBB
    float u = 0, v = 0;
};
static_assert(sizeof(Im2DVertex) == 28);

struct Im3DVertex {
    V3 position;
    V3 normal;
    uint32_t colour = 0; // 0xAARRGGBB
    float u = 0, v = 0;
};
static_assert(sizeof(Im3DVertex) == 36);

enum Primitive { kPrimLineList = 1, kPrimPolyLine = 2, kPrimTriList = 3, kPrimTriStrip = 4, kPrimTriFan = 5 };

enum Im3DFlags { kIm3DVertexUV = 1, kIm3DVertexRGBA = 2 };

float Im2DGetNearScreenZ();
bool Im2DRenderTriangle(const Im2DVertex* vertices, int count, int i0, int i1, int i2);
bool Im2DRenderPrimitive(int primitive, const Im2DVertex* vertices, int count);
bool Im2DRenderIndexedPrimitive(int primitive, const Im2DVertex* vertices, int count, const uint16_t* indices,
                                int indexCount);
// The half-pixel shift of 2-D positions (on by default), so that a same-size
// linear copy blurs as the screen filters expect.
void Im2DSetHalfPixelOffset(bool on);
bool Im2DGetHalfPixelOffset();

// Keeps the vertices until Im3DEnd; false (nothing kept) without a current camera
// or vertices.
bool Im3DTransform(const Im3DVertex* vertices, int count, const Matrix* ltm, int flags);
bool Im3DRenderPrimitive(int primitive);
bool Im3DRenderIndexedPrimitive(int primitive, const uint16_t* indices, int indexCount);
bool Im3DEnd();

} // namespace kit::gfx
