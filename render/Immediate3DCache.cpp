/*
 * Gathers vertices and indices for one draw call: SetPrimitive picks how they are drawn, the Alloc
 * methods hand out space to fill, and Flush draws and rewinds. The two counts mark the part in
 * use, since the vectors do not shrink before Exit.
 */
#include "render/Immediate3DCache.h"

#include <cstddef>

bool Immediate3DCache::Init() {
    primitiveType = -1;
    vertexCount = 0;
    indexCount = 0;
    vertices.reserve(100);
    indices.reserve(150);
    return true;
}

bool Immediate3DCache::Exit() {
    // Swapping with an empty temporary gives the memory back, which clear() would not.
    std::vector<kit::gfx::Im3DVertex>().swap(vertices);
    std::vector<uint16_t>().swap(indices);
    vertexCount = 0;
    indexCount = 0;
    return true;
}

void Immediate3DCache::SetPrimitive(int primitive, bool isIndexed) {
    primitiveType = primitive;
    indexed = isIndexed;
}

kit::gfx::Im3DVertex* Immediate3DCache::AllocVertices(int n) {
    size_t first = size_t(vertexCount);
    // Growing may move the storage, so fill earlier pointers before allocating again. With
    // vertexCount 4 and n 3, the result points at element 4.
    if (first + size_t(n) > vertices.size()) {
        vertices.resize(first + size_t(n));
    }
    vertexCount += n;
    return vertices.data() + first;
}

uint16_t* Immediate3DCache::AllocIndices(int n) {
    size_t first = size_t(indexCount);
    if (first + size_t(n) > indices.size()) {
        indices.resize(first + size_t(n));
    }
    indexCount += n;
    return indices.data() + first;
}

bool Immediate3DCache::Flush(int vertexFlags) {
    if (vertexCount == 0) {
        return true;
    }
    if (kit::gfx::Im3DTransform(vertices.data(), vertexCount, nullptr, vertexFlags)) {
        if (indexed) {
            kit::gfx::Im3DRenderIndexedPrimitive(primitiveType, indices.data(), indexCount);
        } else {
            kit::gfx::Im3DRenderPrimitive(primitiveType);
        }
        kit::gfx::Im3DEnd();
    }
    // The counts rewind even when the transform failed, so that batch is dropped rather than drawn
    // later.
    vertexCount = 0;
    indexCount = 0;
    return true;
}
