#pragma once
// The one static collision of a level: the triangles of the level with their ground
// materials, and the fixed physics body the bikes, riders and elements collide with.
// Sub-part k of the collision mesh is material k, so a contact's shape key names its
// ground. The geometry is built once from the level's collision world
// "<CLP>\objects\level_collision.bsp" (collected by material, welded, degenerate
// triangles dropped) and cached in "<CLP>\collision.dat"; the mesh's tree is cached in
// "level.mopp". The track also owns the numbered track elements (the ground particle
// systems the materials name), and points to the level's track path.
//
// "collision.dat" (little-endian): int32 M materials, K sub-part counts, V vertices,
// T triangles; M names of 32 bytes (NUL-terminated, at most 31 characters); K int32
// counts; V x three float32; T x three uint16 indices; then our trailer: "TCOL",
// uint32 version 1, CRC-32 of every byte before the trailer, CRC-32 of the collision
// world the file was built from. A file of exactly the layout's length (no trailer)
// is read too, without the staleness test. Any fault means one log line and a
// rebuild from the world.
#include "core/Object.h"
#include "core/RenderObject.h"
#include "core/Singleton.h"
#include "core/Vector.h"
#include "render/TrackTriangles.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

class RigidBody;
class Serializer;
class TrackPath;
namespace kit::phys {
class Shape;
}

// The collision world as the track needs it: sectors of vertices and triangles (each
// with its world material), and each world material's texture name ("" when none).
struct CollisionWorld {
    struct Triangle {
        uint32_t vertex[3] = {0, 0, 0};
        int material = 0;
    };
    struct Sector {
        std::vector<Vector3> vertices;
        std::vector<Triangle> triangles;
    };
    std::vector<Sector> sectors;
    std::vector<std::string> materialTextures;
};

// Triangles grouped by sub-part (material), three 32-bit indices each.
struct CollisionGeometry {
    std::vector<Vector3> vertices;
    std::vector<uint32_t> indices;
    std::vector<int> subPartCounts;
    int GetTriangleCount() const { return int(indices.size() / 3); }
};

class Track : public Singleton<Track>, public RenderObject, public TrackTriangles {
public:
    class MaterialProperty : public Object {
    public:
        MaterialProperty() = default;
        explicit MaterialProperty(const std::string& materialName) { SetName(materialName.c_str()); }
        const char* GetClassName() const override { return "MaterialProperty"; }
        void Serialize(Serializer& serializer, const char* name) override;

        float friction = 1.0f;
        float materialResistance = 0.0f;
        int particleEffect = 0;
        int skidParticleEffect = 20;
        float particleSpeedEmitterFreq = 10.0f;
        float particleMinSpeed = 5.0f;
        float particleMaxSpeed = 25.0f;
        float particleSkidEmitterFreq = 20.0f;
        float particleMinSkidEnergy = 10.0f;
        float particleMaxSkidEnergy = 20.0f;
        float particleBikeVelocityFactor = 0.8f;
    };

    struct RayResult {
        bool hit = false;
        float fraction = 1.0f;
        Vector3 point;
        Vector3 normal;
        int shapeKey = -1;
    };

    static constexpr int kMaterialNameLength = 31;
    static constexpr float kTrackFriction = 2.0f;
    static constexpr int kTrackLayer = 1;

    const char* GetClassName() const override { return "Track"; }
    void Serialize(Serializer& serializer, const char* name) override;
    void Render() override {}
    void Update(float dt) override;

    // Loads or builds the geometry and materials, then loads the track shadow.
    bool Create(const char* worldFileName);
    // The same from a collision world already read (null: none); worldCrc is the
    // CRC-32 of its file.
    bool CreateFrom(const CollisionWorld* world, uint32_t worldCrc);
    void CreateCollision();
    bool Destroy();
    void DestroyCollision();

    int GetMaterialType(int index) const;
    float GetMaterialFriction(int index) const;
    float GetMaterialResistance(int index) const;
    int GetMaterialCount() const { return int(materials.size()); }
    MaterialProperty* GetMaterial(int index);

    void AddElement(int id, RenderObject* element);
    RenderObject* GetElement(int id) const;
    void RenderElements();

    TrackPath* GetTrackPath() const { return trackPath; }
    void SetTrackPath(TrackPath* path) { trackPath = path; }

    // A ray against the track's body alone.
    RayResult CastRay(const Vector3& from, const Vector3& to) const;
    // The corners of the triangle a shape key names; false for a key of no triangle.
    bool GetTriangle(int shapeKey, Vector3 corners[3]) const;
    // The triangles of the collision mesh the sphere touches (the projected shadows'
    // ground); installed with the collision, removed with it.
    void QuerySphere(const Vector3& centre, float radius, std::vector<Vector3>& corners) override;
    RigidBody* GetStaticBody() const { return staticBody; }

    const CollisionGeometry& GetGeometry() const { return geometry; }
    bool GetDisplayCollision() const { return displayCollision; }

    // [SECTION] Building blocks (TrackGeometry.cpp)
    // All sectors' vertices in turn; triangles by world material, then sector.
    static CollisionGeometry CollectGeometry(const CollisionWorld& world);
    // Welds vertices closer than 0.001 m (first claim wins), remaps, drops
    // triangles that lost a corner and lowers their sub-part counts.
    static void OptimizeGeometry(CollisionGeometry& geometry);
    // "material %d" or the texture name, cut to 31 characters, repeats numbered.
    static std::vector<std::string> MakeMaterialNames(const std::vector<std::string>& textures);
    static int MaterialTypeOfName(const std::string& name);
    // The file's bytes; false when the geometry does not fit 16-bit indices.
    static bool EncodeCollisionFile(const CollisionGeometry& geometry, const std::vector<std::string>& names,
                                    uint32_t worldCrc, std::vector<uint8_t>& out);
    // False with the reason when the bytes are not a sound file, or (when a world CRC
    // is given) when the file was built from another world.
    static bool DecodeCollisionFile(const std::vector<uint8_t>& bytes, const uint32_t* worldCrc,
                                    CollisionGeometry& geometry, std::vector<std::string>& names,
                                    std::string& reason);

private:
    friend class Singleton<Track>;
    Track() = default;
    ~Track() override;

    bool BuildFromWorld(const CollisionWorld& world, uint32_t worldCrc);
    void Clear();

    std::vector<MaterialProperty> materials;
    CollisionGeometry geometry;
    bool displayCollision = false;
    kit::phys::Shape* collisionShape = nullptr;
    RigidBody* staticBody = nullptr;
    std::map<int, RenderObject*> elements;
    TrackPath* trackPath = nullptr;
};
