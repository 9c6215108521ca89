// Shapes: creation from validated input, mass properties of the uniform solids, the
// mesh with its tree and cache code, and the sphere query on a mesh.
#include "kit/phys/detail/Internal.h"

#include <BulletCollision/CollisionDispatch/btInternalEdgeUtility.h>
#include <LinearMath/btConvexHullComputer.h>
#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <string>

namespace kit::phys {
using namespace detail;

namespace {

// The margin lies outside the hull's points, so contact starts about 0.01 beyond them, while the
// mass properties in BuildHull come from the bare points.
constexpr float kHullMargin = 0.01f;
constexpr float kMeshMargin = 0.01f;
constexpr uint32_t kCodeMagic = 0x5642504bu; // "KPBV"
constexpr uint32_t kCodeVersion = 1;
// Six 4-byte words make 24, and the tree's bytes start right after them.
constexpr size_t kCodeHeader = 24; // magic, version, library, tree size, two CRCs

// The allocator is routed before the new, so nothing a shape owns is allocated ahead of it. The
// caller still has to fill in the collision shape.
ShapeData* NewShape(ShapeType type) {
    UseProgramAllocator();
    auto* s = new ShapeData;
    s->type = type;
    return s;
}

void Bad(const char* subject, const char* text) { KIT_PHYS_WARN(kReportBadShape, subject, text); }

// Tensor of a solid about its centre (density 1) -> inertia tensor.
btMatrix3x3 InertiaFromCovariance(const btMatrix3x3& c) {
    // The input holds the integrals of x*x, x*y and so on. Trace minus c[0][0] leaves yy + zz, the
    // moment about x, and off the diagonal the product is negated. A diagonal of 1, 2, 3 has trace
    // 6 and gives moments 5, 4, 3.
    float trace = c[0][0] + c[1][1] + c[2][2];
    btMatrix3x3 inertia;
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            inertia[i][j] = (i == j ? trace : 0.0f) - c[i][j];
        }
    }
    return inertia;
}

btMatrix3x3 Outer(const btVector3& a, const btVector3& b) {
    return btMatrix3x3(a.x() * b.x(), a.x() * b.y(), a.x() * b.z(), a.y() * b.x(), a.y() * b.y(),
                       a.y() * b.z(), a.z() * b.x(), a.z() * b.y(), a.z() * b.z());
}

btMatrix3x3 Scaled(const btMatrix3x3& m, float s) {
    btMatrix3x3 r;
    for (int i = 0; i < 3; ++i) {
        r[i] = m[i] * s;
    }
    return r;
}

btMatrix3x3 Sum(const btMatrix3x3& a, const btMatrix3x3& b) {
    btMatrix3x3 r;
    for (int i = 0; i < 3; ++i) {
        r[i] = a[i] + b[i];
    }
    return r;
}

// The tensor must be about the centre of mass and already divided by the mass, because
// ComputeMassProperties only multiplies by the wanted mass. The full tensor is kept next to its
// diagonal: CreateListShape needs the off-diagonal terms when it rotates a child.
void SetUnitMass(ShapeData* s, float volume, const btVector3& centre, const btMatrix3x3& tensor) {
    s->unitMass.volume = volume;
    s->unitMass.mass = 1;
    s->unitMass.centerOfMass = FromBt(centre);
    s->unitTensor = tensor;
    s->unitMass.inertia = Vec3{tensor[0][0], tensor[1][1], tensor[2][2]};
}

// Finds which region of the triangle p projects into: a corner, an edge or the inside. The d
// values are p's offsets from the corners projected on ab and ac. For a = (0,0,0), b = (1,0,0), c
// = (0,1,0) and p = (0.25,0.25,1), va is 0.5 and vb and vc are 0.25, so the last line gives
// (0.25,0.25,0).
btVector3 ClosestOnTriangle(const btVector3& p, const btVector3& a, const btVector3& b, const btVector3& c) {
    btVector3 ab = b - a, ac = c - a, ap = p - a;
    float d1 = ab.dot(ap), d2 = ac.dot(ap);
    if (d1 <= 0 && d2 <= 0)
        return a;
    btVector3 bp = p - b;
    float d3 = ab.dot(bp), d4 = ac.dot(bp);
    if (d3 >= 0 && d4 <= d3)
        return b;
    // vc is c's unscaled weight, so zero or less means p lies on or beyond edge ab. d1 - d3 is
    // ab's squared length, which makes the quotient the fraction along the edge: d1 = 0.25 and d3
    // = -0.75 give 0.25. The vb and va tests do the same for the other two edges.
    float vc = d1 * d4 - d3 * d2;
    if (vc <= 0 && d1 >= 0 && d3 <= 0)
        return a + ab * (d1 / (d1 - d3));
    btVector3 cp = p - c;
    float d5 = ab.dot(cp), d6 = ac.dot(cp);
    if (d6 >= 0 && d5 <= d6)
        return c;
    float vb = d5 * d2 - d1 * d6;
    if (vb <= 0 && d2 >= 0 && d6 <= 0)
        return a + ac * (d2 / (d2 - d6));
    float va = d3 * d6 - d5 * d4;
    if (va <= 0 && (d4 - d3) >= 0 && (d5 - d6) >= 0)
        return b + (c - b) * ((d4 - d3) / ((d4 - d3) + (d5 - d6)));
    float denom = 1.0f / (va + vb + vc);
    return a + ab * (vb * denom) + ac * (vc * denom);
}

// Passing the previous result as crc continues the checksum over a further block. With null data
// zlib returns the start value, which is how the callers begin a chain.
uint32_t Crc(uint32_t crc, const void* data, size_t size) {
    return uint32_t(crc32(crc, static_cast<const Bytef*>(data), uInt(size)));
}

// memcpy reads the word at any alignment and in the machine's own byte order. A code written with
// the other byte order therefore fails the magic test in CodeFits.
uint32_t ReadU32(const uint8_t* p) {
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}
void WriteU32(uint8_t* p, uint32_t v) { std::memcpy(p, &v, 4); }

} // namespace

namespace detail {

ShapeData::~ShapeData() {
    // The collision shape goes first because it holds plain pointers into what follows: a mesh
    // shape into the tree in codeBuffer, a list's compound into its children's shapes. Dropping a
    // child's reference may delete that child at once.
    shape.reset();
    if (codeBuffer) {
        btAlignedFree(codeBuffer);
    }
    for (ShapeData* child : children) {
        child->RemoveReference();
    }
}

int ShapeData::ShapeKeyOfTriangle(int triangle) const {
    // upper_bound finds the first sub-part starting after the triangle, and the one before it owns
    // the triangle. With starts 0, 3, 5, triangle 4 is triangle 1 of sub-part 1, key (1 << 20) | 1
    // = 1048577. An empty sub-part shares its start with the next one and is stepped over.
    auto it = std::upper_bound(subPartStarts.begin(), subPartStarts.end(), triangle);
    int subPart = int(it - subPartStarts.begin()) - 1;
    if (subPart < 0) {
        return -1;
    }
    return MeshShapeKey(subPart, triangle - subPartStarts[subPart]);
}

} // namespace detail

void Shape::AddReference() { ++Data(this)->references; }

void Shape::RemoveReference() {
    ShapeData* s = Data(this);
    // Deletion goes through ShapeData since Shape's destructor is protected. Deleting a list drops
    // its references on its children, so nested lists come apart recursively.
    if (--s->references == 0) {
        delete s;
    }
}

int Shape::GetReferenceCount() const { return Data(this)->references; }
ShapeType Shape::GetType() const { return Data(this)->type; }

Aabb Shape::GetAabb(const Pose& pose) const {
    btVector3 lo, hi;
    Data(this)->shape->getAabb(ToBt(pose), lo, hi);
    return Aabb{FromBt(lo), FromBt(hi)};
}

MassProperties Shape::ComputeMassProperties(float mass) const {
    // Inertia grows linearly with mass, so the values for mass 1 are scaled while volume and
    // centre stay as they are. A sphere of radius 1 stores 0.4, and mass 5 gives 2.
    MassProperties m = Data(this)->unitMass;
    m.mass = mass;
    m.inertia = Vec3{m.inertia.x * mass, m.inertia.y * mass, m.inertia.z * mass};
    return m;
}

Shape* CreateSphereShape(float radius) {
    // The finite test is needed beside the sign test: NaN <= 0 is false, so NaN would otherwise
    // pass as a good radius.
    if (!Finite(radius) || radius <= 0) {
        Bad("CreateSphereShape", "radius must be positive and finite");
        return nullptr;
    }
    ShapeData* s = NewShape(ShapeType::Sphere);
    s->shape = std::make_unique<btSphereShape>(radius);
    float i = 0.4f * radius * radius;
    SetUnitMass(s, float(4.0 / 3.0 * SIMD_PI) * radius * radius * radius, btVector3(0, 0, 0),
                btMatrix3x3(i, 0, 0, 0, i, 0, 0, 0, i));
    return s;
}

Shape* CreateBoxShape(const Vec3& h, float convexRadius) {
    if (!Finite(h) || !Finite(convexRadius) || h.x <= 0 || h.y <= 0 || h.z <= 0 || convexRadius < 0) {
        Bad("CreateBoxShape", "half extents must be positive and finite");
        return nullptr;
    }
    ShapeData* s = NewShape(ShapeType::Box);
    auto box = std::make_unique<btBoxShape>(ToBt(h));
    // Bullet's box takes its margin out of the half extents, so the outer size stays the same. A
    // margin above the smallest half extent would turn the inner box negative: half extents 1,
    // 0.02, 1 with radius 0.05 get a margin of 0.02.
    box->setMargin(std::min(convexRadius, std::min(h.x, std::min(h.y, h.z))));
    s->shape = std::move(box);
    float x2 = h.x * h.x, y2 = h.y * h.y, z2 = h.z * h.z;
    // These are half extents, hence the division by 3 where full edge lengths would need 12. Half
    // extents 1, 2, 3 give a volume of 48 and a moment about x of (4 + 9) / 3.
    SetUnitMass(s, 8 * h.x * h.y * h.z, btVector3(0, 0, 0),
                btMatrix3x3((y2 + z2) / 3, 0, 0, 0, (x2 + z2) / 3, 0, 0, 0, (x2 + y2) / 3));
    return s;
}

Shape* CreateCapsuleShape(float radius, float halfHeight, int axis) {
    if (!Finite(radius) || !Finite(halfHeight) || radius <= 0 || halfHeight < 0 || axis < 0 || axis > 2) {
        Bad("CreateCapsuleShape", "radius must be positive, half height not negative, axis 0 to 2");
        return nullptr;
    }
    ShapeData* s = NewShape(ShapeType::Capsule);
    // Bullet's capsule height is the cylinder part without the caps. A half height of 0 is
    // accepted and leaves a plain sphere.
    const float height = 2 * halfHeight;
    if (axis == 0) {
        s->shape = std::make_unique<btCapsuleShapeX>(radius, height);
    } else if (axis == 1) {
        s->shape = std::make_unique<btCapsuleShape>(radius, height);
    } else {
        s->shape = std::make_unique<btCapsuleShapeZ>(radius, height);
    }
    // The solid: a cylinder and a sphere; inertia about the long axis and across it.
    const float r2 = radius * radius;
    const float cylinder = float(SIMD_PI) * r2 * height;
    const float sphere = float(4.0 / 3.0 * SIMD_PI) * r2 * radius;
    const float volume = cylinder + sphere;
    // With uniform density the shares of the volume are the shares of the mass. Radius 1 and half
    // height 1 give 0.6 for the cylinder and 0.4 for the two caps, so the moment along the axis is
    // 0.3 + 0.16 = 0.46.
    const float mc = cylinder / volume, ms = sphere / volume;
    const float along = mc * r2 / 2 + ms * 0.4f * r2;
    const float across = mc * (r2 / 4 + height * height / 12) +
                         ms * (0.4f * r2 + 2 * halfHeight * halfHeight + 0.75f * radius * halfHeight);
    btVector3 diagonal(across, across, across);
    diagonal[axis] = along;
    SetUnitMass(s, volume, btVector3(0, 0, 0),
                btMatrix3x3(diagonal.x(), 0, 0, 0, diagonal.y(), 0, 0, 0, diagonal.z()));
    return s;
}

Shape* CreateHullShape(const Vec3* points, int count) {
    const char* reason = nullptr;
    // BuildHull raises no warning itself; it hands back the reason, and the warning is raised
    // here.
    Shape* hull = detail::BuildHull(points, count, &reason);
    if (!hull) {
        Bad("CreateHullShape", reason);
    }
    return hull;
}

Shape* detail::BuildHull(const Vec3* points, int count, const char** reason) {
    UseProgramAllocator();
    // The limits are written out again in the reason text, so a change of kMaxHullPoints has to be
    // made there too.
    if (!points || count < 4 || count > kMaxHullPoints) {
        *reason = "a hull needs 4 to 4096 points";
        return nullptr;
    }
    btVector3 lo(BT_LARGE_FLOAT, BT_LARGE_FLOAT, BT_LARGE_FLOAT), hi = -lo;
    for (int i = 0; i < count; ++i) {
        if (!Finite(points[i])) {
            *reason = "hull point is not finite";
            return nullptr;
        }
        lo.setMin(ToBt(points[i]));
        hi.setMax(ToBt(points[i]));
    }
    btConvexHullComputer hull;
    // The points are read as three floats at a stride of one Vec3. The two zeros ask for no
    // shrinking, so the hull keeps its full size.
    hull.compute(&points[0].x, sizeof(Vec3), count, 0, 0);
    // Measuring from the middle of the bounds keeps the products below small for a hull far from
    // the origin, where float differences would lose their digits.
    btVector3 ref = (lo + hi) * 0.5f;
    // The solid as tetrahedra from a reference point to each face triangle.
    double volume6 = 0;
    btVector3 centre6(0, 0, 0);
    btMatrix3x3 second(0, 0, 0, 0, 0, 0, 0, 0, 0);
    for (int f = 0; f < hull.faces.size(); ++f) {
        // A face is given by one of its edges. ia stays fixed while e walks round the face until
        // it returns to ia, which cuts the face into a fan: corners 0, 1, 2, 3 give triangles 0 1
        // 2 and 0 2 3.
        const btConvexHullComputer::Edge* first = &hull.edges[hull.faces[f]];
        int ia = first->getSourceVertex();
        int ib = first->getTargetVertex();
        const btConvexHullComputer::Edge* e = first->getNextEdgeOfFace();
        int ic = e->getTargetVertex();
        while (ic != ia) {
            btVector3 a = hull.vertices[ia] - ref, b = hull.vertices[ib] - ref, c = hull.vertices[ic] - ref;
            // det is six times the tetrahedron's signed volume. Its centroid is sum / 4, as the
            // fourth corner is the reference point at zero, and its second moments are the
            // bracketed sum times det / 120. The factor 6 is divided out after the loop.
            float det = a.dot(b.cross(c));
            volume6 += det;
            btVector3 sum = a + b + c;
            centre6 += sum * (det / 4.0f);
            second = Sum(second, Scaled(Sum(Sum(Outer(a, a), Outer(b, b)), Sum(Outer(c, c), Outer(sum, sum))),
                                        det / 120.0f));
            ib = ic;
            e = e->getNextEdgeOfFace();
            ic = e->getTargetVertex();
        }
    }
    // The sign depends on which way the faces wind. The three sums share it, so one factor
    // corrects volume, centroid and second moments alike.
    float sign = volume6 < 0 ? -1.0f : 1.0f;
    float volume = float(volume6 / 6.0) * sign;
    float extent = (hi - lo).length();
    // The limit scales with the size of the points: with a diagonal of 10 the volume must exceed
    // 0.001. Written as a negated greater-than, the test also refuses a NaN volume.
    if (!(volume > 1e-6f * extent * extent * extent) || hull.vertices.size() < 4) {
        *reason = "hull points do not span a volume";
        return nullptr;
    }
    btVector3 centroid = centre6 * (sign / 6.0f / volume);
    // The parallel-axis rule moves the second moments from the reference point to the centroid.
    // They are still for density 1, so the division by volume below brings them to mass 1.
    btMatrix3x3 aboutCentroid = Sum(Scaled(second, sign), Scaled(Outer(centroid, centroid), -volume));
    ShapeData* s = NewShape(ShapeType::Hull);
    auto shape = std::make_unique<btConvexHullShape>();
    for (int i = 0; i < hull.vertices.size(); ++i) {
        // Passing false puts off the bounds update, which would otherwise be repeated for each
        // point; recalcLocalAabb then does it once. Just the hull's corners are added, so input
        // points inside it are dropped.
        shape->addPoint(hull.vertices[i], false);
    }
    shape->recalcLocalAabb();
    shape->setMargin(kHullMargin);
    s->shape = std::move(shape);
    SetUnitMass(s, volume, centroid + ref, Scaled(InertiaFromCovariance(aboutCentroid), 1.0f / volume));
    return s;
}

Shape* CreateListShape(const ListChild* children, int count) {
    UseProgramAllocator();
    if (!children || count < 1) {
        Bad("CreateListShape", "a list needs children");
        return nullptr;
    }
    for (int i = 0; i < count; ++i) {
        // The whole input is checked before a shape is made or a reference taken, so a refusal has
        // nothing to undo. A list may itself be a child. A mesh may not: CreateMeshShape sets no
        // volume or tensor for the sums below.
        if (!children[i].shape || !Finite(children[i].pose) ||
            Data(children[i].shape)->type == ShapeType::Mesh) {
            Bad("CreateListShape", "list child is missing, not finite or a mesh");
            return nullptr;
        }
    }
    ShapeData* s = NewShape(ShapeType::List);
    auto compound = std::make_unique<btCompoundShape>(true, count);
    float volume = 0;
    btVector3 weighted(0, 0, 0);
    for (int i = 0; i < count; ++i) {
        ShapeData* child = Data(children[i].shape);
        bool ok = true;
        btTransform pose(NormalisedRotation(children[i].pose.rotation, &ok), ToBt(children[i].pose.position));
        compound->addChildShape(pose, child->shape.get());
        // The compound stores a plain pointer to the child's collision shape, so this reference is
        // what keeps it alive. A shape listed twice is counted twice, and ~ShapeData drops one
        // reference per entry.
        child->AddReference();
        s->children.push_back(child);
        // Volumes are simply added, so space where children overlap counts once for each of them.
        volume += child->unitMass.volume;
        weighted += pose * ToBt(child->unitMass.centerOfMass) * child->unitMass.volume;
    }
    btVector3 centre = volume > 0 ? weighted / volume : btVector3(0, 0, 0);
    // Parallel-axis sum of the children, each weighted by its share of the volume.
    btMatrix3x3 tensor(0, 0, 0, 0, 0, 0, 0, 0, 0);
    for (int i = 0; i < count; ++i) {
        const ShapeData* child = s->children[i];
        if (volume <= 0) {
            break;
        }
        float share = child->unitMass.volume / volume;
        btTransform pose = compound->getChildTransform(i);
        btMatrix3x3 r = pose.getBasis();
        // The child's tensor is turned into list axes, then moved to the common centre by adding
        // d2 on the diagonal minus the outer product of d. Two spheres of radius 1 at x = -2 and x
        // = 2 have share 0.5 each and shift (0, 4, 4), giving moments 0.4, 4.4, 4.4.
        btMatrix3x3 rotated = r * child->unitTensor * r.transpose();
        btVector3 d = pose * ToBt(child->unitMass.centerOfMass) - centre;
        btMatrix3x3 shift = Scaled(Outer(d, d), -1.0f);
        float d2 = d.length2();
        shift[0][0] += d2;
        shift[1][1] += d2;
        shift[2][2] += d2;
        tensor = Sum(tensor, Scaled(Sum(rotated, shift), share));
    }
    s->shape = std::move(compound);
    SetUnitMass(s, volume, centre, tensor);
    return s;
}

namespace {

// This bounds the sum over the sub-parts, 2097152 triangles, because MakeMeshArray gives them to
// the library as one part. It also keeps the triangle and index counts within int.
constexpr long long kMaxMeshTriangles = 1 << 21;
constexpr size_t kTreeAlignment = 16;

// The words of a cached tree's header.
constexpr size_t kCodeMagicAt = 0;
// The offsets must fill kCodeHeader without overlap. A change of layout needs a new kCodeVersion,
// so that codes cached earlier are refused and their trees rebuilt.
constexpr size_t kCodeVersionAt = 4;
constexpr size_t kCodeLibraryAt = 8;
constexpr size_t kCodeTreeSizeAt = 12;
constexpr size_t kCodeMeshCrcAt = 16;
constexpr size_t kCodeTreeCrcAt = 20;

// The physics library's version and the size of its tree: a tree cached by another
// build of the library is not read.
uint32_t CodeLibraryStamp() { return uint32_t(BT_BULLET_VERSION) * 1000u + uint32_t(sizeof(btQuantizedBvh)); }

// The triangles of a mesh fit to build, or 0 with a log line.
long long CheckMesh(const MeshDesc& mesh) {
    // The shape key leaves 32 - 20 = 12 bits for the sub-part, so at most 4096 are accepted.
    if (!mesh.vertices || mesh.vertexCount < 3 || !mesh.indices || !mesh.subPartTriangleCounts ||
        mesh.subPartCount < 1 || mesh.subPartCount > (1 << (32 - kSubPartShift))) {
        Bad("CreateMeshShape", "mesh has no vertices, indices or sub-parts");
        return 0;
    }
    // The sum needs 64 bits: 4096 sub-parts of 1048575 triangles pass the test in the loop and
    // would overflow an int before the total is checked.
    long long triangles = 0;
    for (int k = 0; k < mesh.subPartCount; ++k) {
        int n = mesh.subPartTriangleCounts[k];
        // A sub-part has at most 1048575 triangles, so the highest index is 1048574. The key with
        // all bits set is thus never a real triangle, and ShapeKeyOfTriangle can return -1 for
        // none.
        if (n < 0 || n >= (1 << kSubPartShift)) {
            Bad("CreateMeshShape", "sub-part triangle count out of range");
            return 0;
        }
        triangles += n;
    }
    if (triangles < 1 || triangles > kMaxMeshTriangles) {
        Bad("CreateMeshShape", "mesh triangle count out of range");
        return 0;
    }
    for (int i = 0; i < mesh.vertexCount; ++i) {
        if (!Finite(mesh.vertices[i])) {
            Bad("CreateMeshShape", "mesh vertex is not finite");
            return 0;
        }
    }
    // The counts must be checked first, since they decide how many indices are read. The caller
    // has to supply three for each counted triangle.
    for (long long i = 0; i < triangles * 3; ++i) {
        if (mesh.indices[i] >= uint32_t(mesh.vertexCount)) {
            Bad("CreateMeshShape", "mesh index out of range");
            return 0;
        }
    }
    return triangles;
}

// The shape keeps its own copy of the mesh, with the first triangle of each sub-part.
void CopyMesh(ShapeData* s, const MeshDesc& mesh, long long triangles) {
    s->meshVertices.resize(mesh.vertexCount);
    for (int i = 0; i < mesh.vertexCount; ++i) {
        s->meshVertices[i] = ToBt(mesh.vertices[i]);
    }
    s->meshIndices.assign(mesh.indices, mesh.indices + triangles * 3);
    int start = 0;
    for (int k = 0; k < mesh.subPartCount; ++k) {
        s->subPartStarts.push_back(start);
        start += mesh.subPartTriangleCounts[k];
    }
}

// What a cached tree was built for: the vertices, the indices and the sub-parts.
uint32_t MeshCrc(const MeshDesc& mesh, long long triangles) {
    // The caller's bytes are hashed, not the shape's copy, so any change of bits counts, even 0 to
    // -0. The order of the three blocks is part of the cache form.
    uint32_t crc = Crc(0, nullptr, 0);
    crc = Crc(crc, mesh.vertices, sizeof(Vec3) * size_t(mesh.vertexCount));
    crc = Crc(crc, mesh.indices, sizeof(uint32_t) * size_t(triangles * 3));
    return Crc(crc, mesh.subPartTriangleCounts, sizeof(int) * size_t(mesh.subPartCount));
}

// The library's view of the shape's copy of the mesh.
void MakeMeshArray(ShapeData* s, long long triangles) {
    // The library gets pointers into meshIndices and meshVertices, not copies, so neither vector
    // may be resized while the shape lives. As there is one part, it reports triangle numbers over
    // the whole mesh, which ShapeKeyOfTriangle splits again.
    btIndexedMesh part;
    part.m_numTriangles = int(triangles);
    part.m_triangleIndexBase = reinterpret_cast<const unsigned char*>(s->meshIndices.data());
    part.m_triangleIndexStride = 3 * sizeof(int);
    part.m_numVertices = int(s->meshVertices.size());
    part.m_vertexBase = reinterpret_cast<const unsigned char*>(s->meshVertices.data());
    part.m_vertexStride = sizeof(btVector3);
    part.m_indexType = PHY_INTEGER;
    part.m_vertexType = PHY_FLOAT;
    s->meshArray = std::make_unique<btTriangleIndexVertexArray>();
    s->meshArray->addIndexedMesh(part, PHY_INTEGER);
}

// A cached tree is taken only when its header is ours, its library's and its mesh's,
// and its bytes are whole.
bool CodeFits(const std::vector<uint8_t>& b, uint32_t meshCrc) {
    // The size test comes first so that the header reads stay inside the buffer, and the checksum
    // over the whole tree runs last. A 1000-byte tree makes 1024 bytes in all, with 1000 in the
    // size word.
    return b.size() > kCodeHeader && ReadU32(&b[kCodeMagicAt]) == kCodeMagic &&
           ReadU32(&b[kCodeVersionAt]) == kCodeVersion && ReadU32(&b[kCodeLibraryAt]) == CodeLibraryStamp() &&
           ReadU32(&b[kCodeTreeSizeAt]) == b.size() - kCodeHeader && ReadU32(&b[kCodeMeshCrcAt]) == meshCrc &&
           ReadU32(&b[kCodeTreeCrcAt]) == Crc(Crc(0, nullptr, 0), &b[kCodeHeader], b.size() - kCodeHeader);
}

// The cached tree, read in place from the shape's own aligned copy of it; null when
// it does not fit or does not read.
btOptimizedBvh* ReadCachedTree(ShapeData* s, const MeshCode& code) {
    const std::vector<uint8_t>& b = code.bytes;
    if (!CodeFits(b, s->meshCrc)) {
        return nullptr;
    }
    size_t size = b.size() - kCodeHeader;
    // The tree is used where it lies, so the buffer has to be aligned and to last as long as the
    // shape; ~ShapeData frees it.
    s->codeBuffer = btAlignedAlloc(size, kTreeAlignment);
    std::memcpy(s->codeBuffer, &b[kCodeHeader], size);
    btOptimizedBvh* tree = btOptimizedBvh::deSerializeInPlace(s->codeBuffer, unsigned(size), false);
    if (!tree) {
        btAlignedFree(s->codeBuffer);
        // Cleared so that ~ShapeData does not free the buffer a second time; CreateMeshShape then
        // builds the tree instead.
        s->codeBuffer = nullptr;
    }
    return tree;
}

} // namespace

Shape* CreateMeshShape(const MeshDesc& mesh, const MeshCode* code, bool* codeUsed) {
    UseProgramAllocator();
    if (codeUsed) {
        *codeUsed = false;
    }
    long long triangles = CheckMesh(mesh);
    if (triangles == 0) {
        return nullptr;
    }
    ShapeData* s = NewShape(ShapeType::Mesh);
    CopyMesh(s, mesh, triangles);
    s->meshCrc = MeshCrc(mesh, triangles);
    MakeMeshArray(s, triangles);
    // A code that does not fit raises no warning; codeUsed stays false and the tree is built.
    btOptimizedBvh* tree = code ? ReadCachedTree(s, *code) : nullptr;
    if (tree) {
        auto shape = std::make_unique<btBvhTriangleMeshShape>(s->meshArray.get(), true, false);
        // The library does not take ownership of a tree set this way, so its memory stays with
        // codeBuffer.
        shape->setOptimizedBvh(tree);
        s->shape = std::move(shape);
        if (codeUsed) {
            *codeUsed = true;
        }
    } else {
        s->shape = std::make_unique<btBvhTriangleMeshShape>(s->meshArray.get(), true, true);
    }
    s->shape->setMargin(kMeshMargin);
    s->triangleInfo = std::make_unique<btTriangleInfoMap>();
    // The edge info is found by looking up each triangle's neighbours through the tree, so the
    // tree must be in place by now. It is not part of the cached code and is worked out again on
    // each creation.
    btGenerateInternalEdgeInfo(static_cast<btBvhTriangleMeshShape*>(s->shape.get()), s->triangleInfo.get());
    return s;
}

bool GetMeshCode(const Shape* shape, MeshCode* code) {
    UseProgramAllocator();
    if (!shape || !code || Data(shape)->type != ShapeType::Mesh) {
        return false;
    }
    const ShapeData* s = Data(shape);
    auto* mesh = static_cast<btBvhTriangleMeshShape*>(s->shape.get());
    btOptimizedBvh* tree = mesh->getOptimizedBvh();
    unsigned size = tree->calculateSerializeBufferSize();
    void* buffer = btAlignedAlloc(size, kTreeAlignment);
    // Any byte that serializeInPlace leaves alone is then zero and not leftover memory, so it
    // cannot vary the cached bytes or their checksum.
    std::memset(buffer, 0, size);
    bool ok = tree->serializeInPlace(buffer, size, false);
    if (ok) {
        // The caller's code is touched only once the tree has been written out, so a failure
        // leaves it as it was.
        code->bytes.assign(kCodeHeader + size, 0);
        uint8_t* b = code->bytes.data();
        std::memcpy(b + kCodeHeader, buffer, size);
        WriteU32(b + kCodeMagicAt, kCodeMagic);
        WriteU32(b + kCodeVersionAt, kCodeVersion);
        WriteU32(b + kCodeLibraryAt, CodeLibraryStamp());
        WriteU32(b + kCodeTreeSizeAt, size);
        WriteU32(b + kCodeMeshCrcAt, s->meshCrc);
        WriteU32(b + kCodeTreeCrcAt, Crc(Crc(0, nullptr, 0), b + kCodeHeader, size));
        btVector3 lo, hi;
        mesh->getAabb(btTransform::getIdentity(), lo, hi);
        // The lower corner of the mesh's bounds and the length of their diagonal. ReadCachedTree
        // uses just the bytes and does not look at these.
        code->info[0] = lo.x();
        code->info[1] = lo.y();
        code->info[2] = lo.z();
        code->info[3] = (hi - lo).length();
    }
    btAlignedFree(buffer);
    return ok;
}

std::vector<int> QuerySphereOnMesh(const Shape* shape, const Vec3& centre, float radius) {
    std::vector<int> keys;
    if (!shape || Data(shape)->type != ShapeType::Mesh || !Finite(centre) || !Finite(radius) || radius < 0) {
        return keys;
    }
    struct Callback : btTriangleCallback {
        const ShapeData* s;
        btVector3 c;
        float r2;
        std::vector<int>* out;
        void processTriangle(btVector3* t, int, int triangle) override {
            // The tree hands over triangles near the sphere's bounding box, so the exact distance
            // is tested here. With radius 1, a point at (0.9, 0.9, 0.9) from the centre is inside
            // the box but about 1.56 away. Touching counts, so radius 0 finds triangles through
            // the point itself.
            if ((ClosestOnTriangle(c, t[0], t[1], t[2]) - c).length2() <= r2) {
                out->push_back(s->ShapeKeyOfTriangle(triangle));
            }
        }
    } callback;
    callback.s = Data(shape);
    callback.c = ToBt(centre);
    callback.r2 = radius * radius;
    callback.out = &keys;
    btVector3 r(radius, radius, radius);
    static_cast<btBvhTriangleMeshShape*>(Data(shape)->shape.get())
        ->processAllTriangles(&callback, callback.c - r, callback.c + r);
    // Sorting makes the result independent of the tree's visiting order. Keys compare as signed
    // ints, so those of sub-parts from 2048 up are negative and come first.
    std::sort(keys.begin(), keys.end());
    return keys;
}

} // namespace kit::phys
