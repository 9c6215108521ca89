#pragma once
// kit::gfx materials and geometries: the CPU data of a model's meshes. A geometry
// holds one morph target (positions, normals, bounding sphere), prelit colours,
// up to two UV sets, triangles of three 16-bit indices and a material index, and
// its materials. Geometries and materials are reference counted; the device copy
// of a geometry (vertex and index buffers) is made when it is first drawn and again
// after an unlock; readers need no device.
#include "kit/gfx/math.h"
#include "kit/gfx/raster.h"

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace kit::gfx {

class Frame;
class Skin;
class Texture;

// Geometry (and world) format bits.
enum GeometryFormat {
    kGeometryTriStrip = 0x01,
    kGeometryPositions = 0x02,
    kGeometryTextured = 0x04,
    kGeometryPrelit = 0x08,
    kGeometryNormals = 0x10,
    kGeometryLight = 0x20,
    kGeometryModulateMaterialColour = 0x40,
    kGeometryTextured2 = 0x80
};
constexpr int kGeometryFormatMask = 0xFF;
constexpr int kMaxGeometryVertices = 65536;

struct TexCoords {
    float u = 0, v = 0;
};

struct Sphere {
    V3 centre;
    float radius = 0;
};

struct Triangle {
    uint16_t vertex[3] = {0, 0, 0};
    uint16_t material = 0;
};

// The device's copy of a mesh (a geometry or a world sector): made at the first draw,
// made again after a change marked it dirty, released with the mesh (and safely
// after the device is gone). A copied mesh starts without a device copy.
class DeviceMesh {
public:
    DeviceMesh() = default;
    DeviceMesh(const DeviceMesh&) {}
    DeviceMesh& operator=(const DeviceMesh&) {
        dirty = true;
        return *this;
    }
    ~DeviceMesh();
    // The device's names (0: none).
    uint32_t vertexArray = 0, vertexBuffer = 0, indexBuffer = 0;
    uint32_t skinBuffer = 0; // a skinned mesh's bone indices and weights
    // Per material: the first index and the index count in the index buffer.
    std::vector<std::pair<int, int>> ranges;
    int vertexCount = 0;
    bool vertexAlpha = false; // a prelit colour is not opaque
    bool dirty = true;
};

struct SurfaceProperties {
    float ambient = 1, specular = 0, diffuse = 1;
};

// Material effect types (0 none; 2 and 3 reflect an environment map; 5 moves the
// first UV set by the material's UV transform, which model files do not store).
enum MaterialEffect {
    kEffectNone = 0,
    kEffectBumpMap = 1,
    kEffectEnvMap = 2,
    kEffectBumpEnvMap = 3,
    kEffectUVTransform = 5
};

class Material;

// A 2-D affine texture matrix: u' = m[0][0] u + m[0][1] v + m[0][2] and
// v' = m[1][0] u + m[1][1] v + m[1][2]. The materials it is set on do not own it;
// it knows them, so that destroying it detaches them.
class UVTransform {
public:
    float m[2][3] = {{1, 0, 0}, {0, 1, 0}};
    std::vector<Material*> materials; // those it is set on
};

UVTransform* UVTransformCreate();
// A transform still set on materials is detached from them first, with a log line.
void UVTransformDestroy(UVTransform* transform);
void UVTransformIdentity(UVTransform* transform);
// Post-concatenates a translation by (du, dv).
void UVTransformTranslate(UVTransform* transform, float du, float dv);
TexCoords UVTransformApply(const UVTransform* transform, TexCoords uv);

class Material {
public:
    Rgba colour{255, 255, 255, 255};
    Texture* texture = nullptr; // holds one reference
    SurfaceProperties surface;
    int refCount = 1;
    int effectType = kEffectNone;
    Frame* envMapFrame = nullptr; // not owned: the frame that orients the environment map
    UVTransform* uvTransform = nullptr; // not owned: with kEffectUVTransform, moves the first UV set
};

Material* MaterialCreate();
// Drops one reference; the last one frees the material and its texture reference.
bool MaterialDestroy(Material* material);
Material* MaterialAddRef(Material* material);
Material* MaterialClone(const Material* material);
// Takes a reference of the new texture and drops the old one.
Material* MaterialSetTexture(Material* material, Texture* texture);
// Sets the UV-transform effect with `transform` (one transform may serve several
// materials); null takes the effect off.
Material* MaterialSetUVTransform(Material* material, UVTransform* transform);
// The transform a draw of the material applies to its first UV set: null for none.
const UVTransform* MaterialGetUVTransform(const Material* material);

class Geometry {
public:
    int flags = 0; // GeometryFormat bits
    int numVertices = 0;
    std::vector<V3> positions;
    std::vector<V3> normals;                 // empty without kGeometryNormals
    std::vector<Rgba> prelit;                // empty without kGeometryPrelit
    std::vector<std::vector<TexCoords>> uvs; // one list per UV set
    std::vector<Triangle> triangles;
    std::vector<Material*> materials; // each holds one reference
    Sphere sphere;
    int refCount = 1;
    bool locked = false;
    DeviceMesh deviceMesh;
    std::shared_ptr<Skin> skin; // bone weights (hierarchy.h); none for a rigid mesh
};

// Counts and format bits; 0x04 gives one UV set, 0x80 two. Null (and a log line)
// for more than kMaxGeometryVertices vertices or negative counts.
Geometry* GeometryCreate(int numVertices, int numTriangles, int format);
bool GeometryDestroy(Geometry* geometry);
Geometry* GeometryAddRef(Geometry* geometry);
Geometry* GeometryLock(Geometry* geometry);
// Recomputes the bounding sphere from the positions; the device copy is made again
// at the next draw.
Geometry* GeometryUnlock(Geometry* geometry);
// Appends a material (one more reference); its index, or -1.
int GeometryAddMaterial(Geometry* geometry, Material* material);
void GeometryCalculateBoundingSphere(Geometry* geometry);
// Reorders the triangles by material; a vertex used by triangles of several
// materials is duplicated so that each material's triangles use their own vertices.
// Null (nothing changed, a log line) when the vertices would pass the limit.
Geometry* GeometrySortByMaterial(Geometry* geometry);
// True when a prelit colour is not opaque.
bool GeometryHasVertexAlpha(const Geometry* geometry);
// Index checks of a filled geometry: every triangle's vertices and material exist.
bool GeometryIsValid(const Geometry* geometry);

Sphere SphereFromPoints(const V3* points, int count);

} // namespace kit::gfx
