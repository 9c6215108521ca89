#pragma once
// A batch of 3-D vertices and 16-bit indices built anew each draw and rendered in one
// call. The buffers keep their capacity between flushes, so per-frame geometry costs
// no allocation once they have grown. Both game states call Init and Exit.
#include "core/Singleton.h"
#include "kit/gfx/immediate.h"

#include <cstdint>
#include <vector>

class Immediate3DCache : public Singleton<Immediate3DCache> {
public:
    bool Init();
    bool Exit();
    void SetPrimitive(int primitive, bool indexed);
    // The first of n new vertices (or indices), appended to the batch.
    kit::gfx::Im3DVertex* AllocVertices(int n);
    uint16_t* AllocIndices(int n);
    // Renders the batch with the vertices' texture coordinates (and, with
    // kIm3DVertexRGBA among the flags, their colours' alpha), then empties it.
    bool Flush(int vertexFlags = kit::gfx::kIm3DVertexUV);

    int primitiveType = -1;
    bool indexed = false;
    int vertexCount = 0;
    int indexCount = 0;
    std::vector<kit::gfx::Im3DVertex> vertices;
    std::vector<uint16_t> indices;

private:
    friend class Singleton<Immediate3DCache>;
    Immediate3DCache() = default;
};
