#pragma once
// Collision shapes. Shapes are reference counted: a creator returns one reference,
// every body and list shape that uses a shape holds one, and the shape is deleted
// when the last one is dropped. Creators given bad input (non-finite numbers, a
// flat hull, bad indices) report a warning and return null.
#include "kit/phys/Types.h"

#include <cstdint>
#include <vector>

namespace kit::phys {

enum class ShapeType { Sphere, Box, Hull, List, Mesh, Capsule };

// Mass properties of the uniform solid: the centre of mass in shape space and the
// diagonal of the inertia tensor about it.
struct MassProperties {
    float volume = 0;
    float mass = 0;
    Vec3 centerOfMass;
    Vec3 inertia;
};

class Shape {
public:
    void AddReference();
    void RemoveReference();
    int GetReferenceCount() const;
    ShapeType GetType() const;
    Aabb GetAabb(const Pose& pose) const;
    MassProperties ComputeMassProperties(float mass) const;

protected:
    Shape() = default;
    ~Shape() = default;
};

constexpr float kDefaultConvexRadius = 0.05f;
constexpr int kMaxHullPoints = 4096;

Shape* CreateSphereShape(float radius);
Shape* CreateBoxShape(const Vec3& halfExtents, float convexRadius = kDefaultConvexRadius);
// A cylinder of `halfHeight` either side of the origin along axis 0 (x), 1 (y) or 2 (z),
// capped by half spheres of `radius`.
Shape* CreateCapsuleShape(float radius, float halfHeight, int axis);
// 4 to kMaxHullPoints points that span a volume.
Shape* CreateHullShape(const Vec3* points, int count);

struct ListChild {
    Shape* shape;
    Pose pose;
};
// Each child gets a reference of its own from the list.
Shape* CreateListShape(const ListChild* children, int count);

// A triangle mesh of sub-parts: the triangles are consecutive runs of the index
// list, subPartTriangleCounts[k] of them for sub-part k. A touched triangle is named
// by its shape key: sub-part << kSubPartShift | triangle index within the sub-part.
constexpr int kSubPartShift = 20;
constexpr int MeshShapeKey(int subPart, int triangle) { return (subPart << kSubPartShift) | triangle; }
constexpr int SubPartOf(int shapeKey) { return int(uint32_t(shapeKey) >> kSubPartShift); }

struct MeshDesc {
    const Vec3* vertices = nullptr;
    int vertexCount = 0;
    const uint32_t* indices = nullptr; // three per triangle
    const int* subPartTriangleCounts = nullptr;
    int subPartCount = 0;
};

// The mesh's bounding-volume tree in our cache form: four floats of code info and the
// code bytes (magic, version, checksums of the mesh and of the tree, the tree).
struct MeshCode {
    float info[4] = {0, 0, 0, 0};
    std::vector<uint8_t> bytes;
};

// Builds the mesh; when code is given and matches this mesh exactly it is used in
// place of building the tree, else the tree is built (*codeUsed tells which).
Shape* CreateMeshShape(const MeshDesc& mesh, const MeshCode* code = nullptr, bool* codeUsed = nullptr);
// The code of a mesh shape's tree, for the cache; false for another shape.
bool GetMeshCode(const Shape* mesh, MeshCode* code);
// Shape keys of the mesh triangles that a sphere (in mesh space) touches.
std::vector<int> QuerySphereOnMesh(const Shape* mesh, const Vec3& centre, float radius);

} // namespace kit::phys
