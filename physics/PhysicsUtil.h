#pragma once
// Builders of the physics layer: bodies of a sphere, a box or a given shape, the
// level's mesh collision shape with its cached tree "level.mopp", and the loader of
// our physics object files. No builder adds its body to the world: the caller does,
// after setting layer, properties and listeners.
//
// Motion type rule of CreateShapeBody and CreateBodyInfo: keyframed asked -> the mass
// and the shape's mass properties, keyframed; else mass 0 -> fixed; else the mass
// and the shape's mass properties, box inertia.
//
// "level.mopp" (little-endian): 16 bytes of code info (four floats), an int32 N, and
// N code bytes: magic, version, checksums of the mesh (vertices, indices, sub-part
// counts) and of the tree, then the tree. A file that fails any check is rebuilt and
// written again; a stale cache is never used.
#include "core/Matrix3.h"
#include "core/Vector.h"
#include "kit/phys/Body.h"
#include "kit/phys/Shape.h"

#include <cstdint>

class File;
class RigidBody;

namespace PhysicsUtil {

inline constexpr int kMaxMeshVertices = 65536;

// The first object (a shape, one reference for the caller) of the object file, or
// null with an error line naming the reason.
kit::phys::Shape* WriteObject(const char* path, bool xml);

RigidBody* CreateSphereBody(const Vector3& position, float radius, float mass);
RigidBody* CreateBoxBody(const Vector3& position, const Vector3& size, float mass);
// At the origin; null with an error line when there is no shape.
RigidBody* CreateShapeBody(kit::phys::Shape* shape, float mass, bool keyframed);
// A construction record for the caller to adjust (and delete) before
// CreateBodyFromInfo; null with an error line when there is no shape.
kit::phys::BodyInfo* CreateBodyInfo(kit::phys::Shape* shape, float mass, bool keyframed);
RigidBody* CreateBodyFromInfo(kit::phys::BodyInfo* info);
// Never used by this game: null with its error line.
RigidBody* CreateConvexBody(const Vector3* vertices, int count);

// The level's collision mesh; sub-part k holds the next subPartCounts[k] triangles
// (three indices each) and is the k-th track material. The tree comes from
// "<CLP>\" + fileName while the start-up setting fastLoading is on.
kit::phys::Shape* CreateMoppMeshShape(int vertexCount, const int* subPartCounts, int subPartCount,
                                      const Vector3* vertices, const uint32_t* indices, const char* fileName);
// False when the file does not hold exactly one code block.
bool ReadMoppCode(File* file, kit::phys::MeshCode* code);
bool WriteMoppCode(const kit::phys::MeshCode& code, File* file);

void TransformToMatrix(const kit::phys::Pose& transform, Matrix3& rotation, Vector3& position);
void CopyRotation(const kit::phys::Quat& rotation, Matrix3& out);

} // namespace PhysicsUtil
