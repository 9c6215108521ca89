/*
 * Loads a level's collision triangles and materials from the cache, or builds them from the
 * collision world and writes the cache, then turns them into one fixed body. Create or CreateFrom
 * must run before CreateCollision, which needs the geometry. Shape keys from rays and sphere
 * queries are looked up in that same geometry, so it has to match the mesh as long as the body is
 * in use. While the collision exists the track is also installed as the TrackTriangles source.
 */
#include "physics/Track.h"

#include "core/Debug.h"
#include "core/File.h"
#include "core/FileSystem.h"
#include "core/Serializer.h"
#include "kit/phys/Body.h"
#include "kit/phys/Shape.h"
#include "kit/phys/World.h"
#include "physics/PhysicsEngine.h"
#include "physics/PhysicsUtil.h"
#include "physics/RigidBody.h"
#include "physics/TrackShadow.h"
#include "physics/TrackWorld.h"

#include <zlib.h>

#include <cstdio>

// Index:
// [SECTION] Materials and settings
// [SECTION] Loading and building the geometry
// [SECTION] Collision body and rays
// [SECTION] Elements

namespace {

constexpr const char* kCollisionCache = "<CLP>\\collision.dat";

bool ReadWholeFile(const char* name, std::vector<uint8_t>& bytes, bool& opened) {
    FileSystem* files = FileSystem::Instance();
    File* file = files->OpenReadBinary(name);
    opened = file != nullptr;
    if (!file) {
        return false;
    }
    const int length = file->Length();
    // A negative length gives an empty buffer and then fails the comparison below. A file of
    // length 0 succeeds with no bytes, so callers have to test for that themselves.
    bytes.assign(size_t(std::max(length, 0)), 0);
    const int read = bytes.empty() ? 0 : file->Read(bytes.data(), int(bytes.size()));
    files->Close(file);
    if (read != length) {
        // A short read leaves no partial data. The caller tells it from a failed open by the
        // opened flag, which is true here.
        bytes.clear();
        return false;
    }
    return true;
}

} // namespace

Track::~Track() {
    // Uninstalls only itself, so a source installed by someone else stays in place while no
    // pointer to this object is left behind.
    if (&TrackTriangles::Get() == this) {
        TrackTriangles::Install(nullptr);
    }
}

// [SECTION] Materials and settings

void Track::MaterialProperty::Serialize(Serializer& serializer, const char* name) {
    serializer.BeginSection("MaterialProperty", name);
    serializer.SerializeFloat("friction", friction);
    serializer.SerializeFloat("material resistance", materialResistance);
    serializer.SerializeInt("particleEffect", particleEffect);
    serializer.SerializeInt("skidParticleEffect", skidParticleEffect);
    serializer.SerializeFloat("particleSpeedEmitterFreq", particleSpeedEmitterFreq);
    serializer.SerializeFloat("particleMinSpeed", particleMinSpeed);
    serializer.SerializeFloat("particleMaxSpeed", particleMaxSpeed);
    serializer.SerializeFloat("particleSkidEmitterFreq", particleSkidEmitterFreq);
    serializer.SerializeFloat("particleMinSkidEnergy", particleMinSkidEnergy);
    serializer.SerializeFloat("particleMaxSkidEnergy", particleMaxSkidEnergy);
    serializer.SerializeFloat("particleBikeVelocityFactor", particleBikeVelocityFactor);
    serializer.EndSection();
}

void Track::Serialize(Serializer& serializer, const char* name) {
    serializer.BeginSection("Track", name);
    serializer.SerializeBool("display collision", displayCollision);
    serializer.BeginSection("", "Materials");
    serializer.Hint("hide", "");
    int count = int(materials.size());
    // The names go before the property sections, because each material's section is found by its
    // name. Reading therefore first makes the materials with default values and then fills them in
    // the loop below.
    serializer.SerializeInt("material properties count", count);
    char key[32];
    if (serializer.IsWriting()) {
        for (size_t i = 0; i < materials.size(); ++i) {
            std::snprintf(key, sizeof key, "material #%d", int(i));
            std::string materialName = materials[i].GetName();
            serializer.Hint("hide", "");
            serializer.SerializeString(key, materialName);
        }
    } else {
        if (count != int(materials.size())) {
            serializer.Hint("changed", "");
        }
        // Reading replaces the whole list, so pointers from an earlier GetMaterial become invalid.
        materials.clear();
        // The clamp bounds a damaged count: -1 reads no names and 5000 reads 4096.
        for (int i = 0; i < std::clamp(count, 0, 4096); ++i) {
            std::snprintf(key, sizeof key, "material #%d", i);
            std::string materialName;
            serializer.SerializeString(key, materialName);
            materials.emplace_back(materialName);
        }
    }
    for (MaterialProperty& material : materials) {
        const std::string materialName = material.GetName();
        serializer.SerializeObject(materialName.c_str(), &material);
    }
    serializer.EndSection();
    serializer.EndSection();
}

int Track::GetMaterialType(int index) const {
    // An unknown index is traced and gets type 4. The friction and resistance getters below answer
    // silently with 1 and 0, the defaults of a new material.
    if (index < 0 || index >= int(materials.size())) {
        DebugTrace("Unrecognised material type - number %d. materialproperties array size %d\n", index,
                   int(materials.size()));
        return 4;
    }
    return MaterialTypeOfName(materials[size_t(index)].GetName());
}

float Track::GetMaterialFriction(int index) const {
    return index >= 0 && index < int(materials.size()) ? materials[size_t(index)].friction : 1.0f;
}

float Track::GetMaterialResistance(int index) const {
    return index >= 0 && index < int(materials.size()) ? materials[size_t(index)].materialResistance : 0.0f;
}

Track::MaterialProperty* Track::GetMaterial(int index) {
    // Points into the vector, so it holds only until the materials are loaded, read or cleared
    // again.
    return index >= 0 && index < int(materials.size()) ? &materials[size_t(index)] : nullptr;
}

// [SECTION] Loading and building the geometry

void Track::Clear() {
    // The body and shape are not touched. Until they are destroyed too, GetTriangle refuses their
    // keys, because no sub-part counts remain.
    materials.clear();
    geometry = {};
}

bool Track::Create(const char* worldFileName) {
    std::vector<uint8_t> worldBytes;
    bool opened = false;
    CollisionWorld world;
    bool haveWorld = false;
    uint32_t worldCrc = 0;
    // A missing world file is no error at this point, since the cache alone can supply the
    // geometry.
    if (worldFileName && FileSystem::Instance()->FileExists(worldFileName) &&
        ReadWholeFile(worldFileName, worldBytes, opened)) {
        // The checksum covers the raw file bytes and is what ties a cache to its world. The inner
        // call with Z_NULL yields zlib's starting value.
        worldCrc = uint32_t(crc32(crc32(0L, Z_NULL, 0), worldBytes.data(), uInt(worldBytes.size())));
        haveWorld = ReadCollisionWorld(worldBytes, world);
        if (!haveWorld) {
            DebugError("Track::Create - cannot read the collision world \"%s\"\n", worldFileName);
        }
    }
    return CreateFrom(haveWorld ? &world : nullptr, worldCrc);
}

bool Track::CreateFrom(const CollisionWorld* world, uint32_t worldCrc) {
    elements.clear();
    Clear();
    bool loaded = false;
    bool unreadable = false;
    FileSystem* files = FileSystem::Instance();
    if (files->FileExists(kCollisionCache)) {
        std::vector<uint8_t> bytes;
        bool opened = false;
        // Only a failed open counts as unreadable and rules out a rebuild. A file that opens but
        // reads short or empty leaves no bytes, fails the test below and is built again.
        if (!ReadWholeFile(kCollisionCache, bytes, opened) && !opened) {
            // There but not readable: the level runs without track collision.
            DebugError("Track::Create - \"%s\" cannot be opened\n", kCollisionCache);
            unreadable = true;
        } else {
            std::vector<std::string> names;
            std::string reason = "cannot be read";
            // Without a world a null checksum is passed, so the cache is accepted with no
            // staleness test: there would be nothing to rebuild from.
            loaded = !bytes.empty() &&
                     DecodeCollisionFile(bytes, world ? &worldCrc : nullptr, geometry, names, reason);
            if (loaded) {
                for (const std::string& name : names) {
                    materials.emplace_back(name);
                }
            } else {
                // Discards anything a failed decode left behind, which matters when no world is
                // there to replace it.
                geometry = {};
                DebugError("Track::Create - \"%s\" %s; built again from the collision world\n",
                           kCollisionCache, reason.c_str());
            }
        }
    }
    if (!loaded && !unreadable) {
        if (world) {
            BuildFromWorld(*world, worldCrc);
        } else {
            DebugError("Track::Create - no collision world to build the track from\n");
        }
    }
    // The result reports the shadow alone. Missing geometry is logged but does not make it false;
    // it shows in GetGeometry.
    return TrackShadow::Instance()->Load();
}

bool Track::BuildFromWorld(const CollisionWorld& world, uint32_t worldCrc) {
    geometry = CollectGeometry(world);
    if (geometry.vertices.empty() || geometry.indices.empty()) {
        DebugError("Track::Create - the collision world has no triangles\n");
        geometry = {};
        return false;
    }
    DebugTrace("Track::Create OptimizeGeometry\n");
    // Welding comes before encoding, so the cache holds the reduced mesh and fewer vertices have
    // to fit its 16-bit indices.
    OptimizeGeometry(geometry);
    DebugTrace("Track::Create OptimizeGeometry finished\n");
    const std::vector<std::string> names = MakeMaterialNames(world.materialTextures);
    // The order must be kept: a material's position in the list is its sub-part number in the
    // mesh.
    for (const std::string& name : names) {
        materials.emplace_back(name);
    }
    std::vector<uint8_t> bytes;
    // From here on a failure costs only the cache. The geometry in memory is complete, so the
    // result stays true and the next load builds again.
    if (!EncodeCollisionFile(geometry, names, worldCrc, bytes)) {
        DebugError("Track::Create - %d vertices do not fit \"%s\"; the cache is not written\n",
                   int(geometry.vertices.size()), kCollisionCache);
        return true;
    }
    FileSystem* files = FileSystem::Instance();
    File* file = files->OpenWriteBinary(kCollisionCache);
    if (!file) {
        DebugWarning("Track::Create - \"%s\" cannot be written\n", kCollisionCache);
        return true;
    }
    const int written = file->Write(bytes.data(), int(bytes.size()));
    // Close stands first in the test so that the file is closed after a short write as well.
    if (!files->Close(file) || written != int(bytes.size())) {
        DebugWarning("Track::Create - \"%s\" was not written whole\n", kCollisionCache);
    }
    return true;
}

bool Track::Destroy() {
    // Pointers obtained from GetElement are dead after this loop.
    for (auto& [id, element] : elements) {
        delete element;
    }
    elements.clear();
    DestroyCollision();
    Clear();
    TrackShadow::Instance()->Unload();
    return true;
}

// [SECTION] Collision body and rays

void Track::CreateCollision() {
    // Makes a repeated call replace the old body and shape; otherwise their pointers would be
    // overwritten below.
    DestroyCollision();
    if (geometry.vertices.empty() || geometry.indices.empty()) {
        DebugError("Track::CreateCollision - the track has no geometry\n");
        return;
    }
    // The track keeps its own reference to the shape for QuerySphere. If a later step fails the
    // shape stays, and DestroyCollision releases it.
    collisionShape = PhysicsUtil::CreateMoppMeshShape(
        int(geometry.vertices.size()), geometry.subPartCounts.data(), int(geometry.subPartCounts.size()),
        geometry.vertices.data(), geometry.indices.data(), "level.mopp");
    kit::phys::BodyInfo* info = PhysicsUtil::CreateBodyInfo(collisionShape, 0.0f, false);
    if (!info) {
        return;
    }
    // The settings must be complete before CreateBodyFromInfo reads them. The info remains ours
    // and is deleted right after, whether or not a body was made.
    info->motionType = kit::phys::MotionType::Fixed;
    info->friction = kTrackFriction;
    info->filter = kit::phys::MakeFilterWord(kTrackLayer);
    staticBody = PhysicsUtil::CreateBodyFromInfo(info);
    delete info;
    if (!staticBody) {
        return;
    }
    // Tagged before it enters the engine, so no contact can meet the track body without its
    // property.
    staticBody->SetProperty(kPropertyTrack, 1);
    PhysicsEngine::Instance()->AddRigidBody(staticBody);
    TrackTriangles::Install(this);
}

void Track::DestroyCollision() {
    // Taken down in reverse order: shadow queries stop first, the body leaves the engine before it
    // is deleted, and the shape goes last. Each step tests its own pointer, so a partly built or
    // already destroyed collision is accepted.
    if (&TrackTriangles::Get() == this) {
        TrackTriangles::Install(nullptr);
    }
    if (staticBody) {
        PhysicsEngine::Instance()->RemoveRigidBody(staticBody);
        delete staticBody;
        staticBody = nullptr;
    }
    if (collisionShape) {
        collisionShape->RemoveReference();
        collisionShape = nullptr;
    }
}

Track::RayResult Track::CastRay(const Vector3& from, const Vector3& to) const {
    RayResult result;
    // With no body the defaults come back: no hit, fraction 1 and shape key -1, which GetTriangle
    // refuses. A miss gives the same values, since the fields are copied only on a hit.
    if (!staticBody) {
        return result;
    }
    const kit::phys::RayHit hit = kit::phys::CastRay(staticBody->GetBody(), ToKit(from), ToKit(to));
    result.hit = hit.hit;
    if (hit.hit) {
        result.fraction = hit.fraction;
        result.point = FromKit(hit.point);
        result.normal = FromKit(hit.normal);
        result.shapeKey = hit.shapeKey;
    }
    return result;
}

void Track::QuerySphere(const Vector3& centre, float radius, std::vector<Vector3>& corners) {
    if (!collisionShape) {
        return;
    }
    // Corners are appended, three per triangle, and what the caller already had in the vector is
    // kept. Keys that name no triangle are skipped, so the groups of three stay aligned.
    for (int key : kit::phys::QuerySphereOnMesh(collisionShape, ToKit(centre), radius)) {
        Vector3 triangle[3];
        if (GetTriangle(key, triangle)) {
            corners.insert(corners.end(), triangle, triangle + 3);
        }
    }
}

bool Track::GetTriangle(int shapeKey, Vector3 corners[3]) const {
    if (shapeKey < 0) {
        return false;
    }
    // A key holds the sub-part in its high bits and the triangle's number within that sub-part in
    // its low bits.
    const int subPart = kit::phys::SubPartOf(shapeKey);
    const int triangle = shapeKey & ((1 << kit::phys::kSubPartShift) - 1);
    if (subPart >= int(geometry.subPartCounts.size()) ||
        triangle >= geometry.subPartCounts[size_t(subPart)]) {
        return false;
    }
    // Turns the number within the sub-part into one over the whole mesh by adding the counts
    // before it. With counts 10 and 5, triangle 2 of sub-part 1 is 10 + 2 = 12, and its corners
    // are indices 36 to 38.
    size_t first = 0;
    for (int k = 0; k < subPart; ++k) {
        first += size_t(geometry.subPartCounts[size_t(k)]);
    }
    const size_t t = first + size_t(triangle);
    for (int c = 0; c < 3; ++c) {
        corners[c] = geometry.vertices[geometry.indices[3 * t + size_t(c)]];
    }
    return true;
}

// [SECTION] Elements

void Track::AddElement(int id, RenderObject* element) { elements[id] = element; }

RenderObject* Track::GetElement(int id) const {
    // Uses find because operator[] would add a null entry for an unknown id.
    auto found = elements.find(id);
    return found == elements.end() ? nullptr : found->second;
}

void Track::RenderElements() {
    // Runs in ascending id order, which the map fixes regardless of when elements were added. Null
    // entries are allowed and skipped. The track's own Render is empty, so elements are drawn only
    // through this call.
    for (auto& [id, element] : elements) {
        if (element) {
            element->Render();
        }
    }
}

void Track::Update(float dt) {
    // Same order and null rule as RenderElements; an element must not remove itself from the map
    // during its update, as that would break the loop's iterator.
    for (auto& [id, element] : elements) {
        if (element) {
            element->Update(dt);
        }
    }
}
