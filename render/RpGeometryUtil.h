#pragma once
// Plain position and triangle lists from model geometries (for physics shapes),
// and a geometry built from such lists (geometry made at run time). The lists are
// appended to: each call adds after what the lists already hold.
#include "core/Color.h"
#include "core/Vector.h"

#include <vector>

namespace kit::gfx {
class Atomic;
class Clump;
class Geometry;
class Material;
} // namespace kit::gfx

struct TriangleIndices {
    int a = 0, b = 0, c = 0;
};

struct GeometryDesc {
    int format = 0;
    kit::gfx::Material* material = nullptr;
    const std::vector<Vector3>* positions = nullptr;
    const std::vector<TriangleIndices>* triangles = nullptr;
    const std::vector<Vector2>* texCoords = nullptr;
    const std::vector<Vector2>* texCoords2 = nullptr;
    const std::vector<Color>* colours = nullptr;
    const std::vector<Vector3>* normals = nullptr;
};

namespace RpGeometryUtil {
// All atomics in order; false at the first atomic without vertices or triangles
// (the lists keep what came before).
bool GetClumpTriangles(kit::gfx::Clump* clump, std::vector<Vector3>& positions,
                       std::vector<TriangleIndices>& triangles);
bool GetAtomicTriangles(kit::gfx::Atomic* atomic, std::vector<Vector3>& positions,
                        std::vector<TriangleIndices>& triangles);
// None (and an error line) for more than 65,536 positions, an index outside them,
// or an optional list shorter than the positions.
kit::gfx::Geometry* CreateGeometry(const GeometryDesc& desc);
// An atomic holding `geometry` (one more reference) on a frame of its own at the
// identity; none, with an error line naming `owner`, without a geometry.
kit::gfx::Atomic* CreateFramedAtomic(kit::gfx::Geometry* geometry, const char* owner);
// Destroys such an atomic and its frame; nothing for null.
void DestroyFramedAtomic(kit::gfx::Atomic* atomic);
} // namespace RpGeometryUtil
