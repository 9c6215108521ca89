#pragma once
// kit::gfx's null device (EngineInit with kDeviceNull): what it records of the render
// states set and the draws made, and the controls by which tests and headless tools
// make it fail or offer video modes.
#include "kit/gfx/engine.h"

#include <cstdint>
#include <utility>
#include <vector>

namespace kit::gfx {

struct NullDraw {
    int primitive = 0;
    int vertexCount = 0;
    int indexCount = 0;
    bool threeD = false;
    int32_t textureRaster = 0;
    std::vector<float> clip;       // x, y, z, w per vertex as drawn
    std::vector<uint32_t> colours; // 0xAARRGGBB per vertex
    int32_t vertexAlpha = 0;       // the vertex-alpha state of the draw
    int32_t kernel = 0;            // the texture-kernel state of the draw
    int32_t colourWriteMask = 15;  // the colour-write state of the draw
    int32_t textureAlphaOne = 0;   // the draw samples its texture's alpha as 1
    int32_t depthAtFarPlane = 0;   // the draw's fragments lie at the far plane
    int32_t onlyWhereDrawn = 0;    // the draw shows only where something was drawn
    int32_t textureFilter = 0;     // the texture-filter state of the draw
    std::vector<float> uvs;        // u, v per vertex as drawn
    // The material's UV transform (rows of the 2 x 3 matrix; identity without one).
    float uvMatrix[2][3] = {{1, 0, 0}, {0, 1, 0}};
};
struct NullRecord {
    std::vector<std::pair<int, int32_t>> stateSets;
    std::vector<NullDraw> draws;
    int clears = 0;
    int shows = 0;
};
NullRecord& NullDeviceRecord();
// After `skip` more creations of the given type (0 = any type), the next `count` fail.
void NullDeviceFailRasterCreates(int type, int count, int skip = 0);
// The modes the null device offers (index 0 is the desktop).
void NullDeviceSetVideoModes(const std::vector<VideoMode>& modes);

} // namespace kit::gfx
