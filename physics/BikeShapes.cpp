// The chassis bodies of a level's bikes, one per rider in race order: the model's hull
// "bike_collision.xml" (physics axes, forward +x), else a hull of the vertices of
// "bike_collision.dff" turned a quarter turn into physics axes, else a box with an
// error naming the model. Every rider gets a body; a restart with more riders builds
// the missing ones.
#include "core/Debug.h"
#include "core/File.h"
#include "core/FileSystem.h"
#include "core/MathUtil.h"
#include "core/Quaternion.h"
#include "kit/gfx/clump.h"
#include "kit/phys/Shape.h"
#include "physics/Bike.h"
#include "physics/PhysicsUtil.h"
#include "physics/RigidBody.h"

#include <algorithm>
#include <vector>

namespace {

constexpr float kChassisMass = 1.0f;
constexpr int kBikeLayer = 3;
const Vector3 kFallbackBox(2.0f, 0.6f, 0.4f);

std::vector<RigidBody*> chassisBodies;

std::vector<uint8_t> ReadWhole(const std::string& path) {
    std::vector<uint8_t> bytes;
    FileSystem* files = FileSystem::Instance();
    File* file = files->OpenReadBinary(path.c_str());
    if (!file)
        return bytes;
    const int length = file->Length();
    if (length > 0) {
        bytes.resize(static_cast<size_t>(length));
        bytes.resize(static_cast<size_t>(std::max(file->Read(bytes.data(), length), 0)));
    }
    files->Close(file);
    return bytes;
}

// The hull of the model's collision clump, in physics axes; null when the clump is
// missing or its points span no volume.
kit::phys::Shape* HullOfClump(const std::string& path) {
    const std::vector<uint8_t> bytes = ReadWhole(path);
    if (bytes.empty())
        return nullptr;
    kit::gfx::Clump* clump = kit::gfx::ClumpRead(bytes.data(), bytes.size(), false);
    if (!clump)
        return nullptr;
    // The fixed model-to-physics rotation: a quarter turn about the up axis.
    const Quaternion toPhysics = Quaternion::FromAxisAngle(kHalfPi, Vector3(0.0f, 1.0f, 0.0f));
    std::vector<kit::phys::Vec3> points;
    for (const kit::gfx::Atomic* atomic : clump->atomics) {
        if (!atomic->geometry)
            continue;
        for (const kit::gfx::V3& p : atomic->geometry->positions) {
            const Vector3 turned = toPhysics.Rotate(Vector3(p.x, p.y, p.z));
            points.push_back({turned.x, turned.y, turned.z});
        }
    }
    kit::gfx::ClumpDestroy(clump);
    if (points.size() < 4 || points.size() > static_cast<size_t>(kit::phys::kMaxHullPoints))
        return nullptr;
    return kit::phys::CreateHullShape(points.data(), static_cast<int>(points.size()));
}

RigidBody* CreateChassisBody(int variant) {
    const int model = Bike::ModelOfVariant(variant);
    const std::string folder = Bike::ModelFolder(model);
    const std::string xml = "<CP>" + folder + "bike_collision.xml";
    kit::phys::Shape* shape = nullptr;
    if (FileSystem::Instance()->FileExists(xml.c_str())) {
        DebugTrace("  reading shape %s\n", xml.c_str());
        shape = PhysicsUtil::WriteObject(xml.c_str(), true);
        DebugTrace("  finished Reading shape!\n");
    } else {
        shape = HullOfClump("<PP>" + folder + "bike_collision.dff");
    }
    RigidBody* body = nullptr;
    if (shape) {
        body = PhysicsUtil::CreateShapeBody(shape, kChassisMass, false);
        shape->RemoveReference();
    }
    if (!body) {
        DebugError("Bike::LoadCollisionShapes: no collision shape for bike model \"%s\", using a box\n",
                   Bike::ModelName(model));
        body = PhysicsUtil::CreateBoxBody(Vector3(), kFallbackBox, kChassisMass);
    }
    body->GetBody()->SetFilter(kit::phys::MakeFilterWord(kBikeLayer));
    return body;
}

} // namespace

void Bike::LoadCollisionShapes(const std::vector<int>& variants) {
    for (size_t i = chassisBodies.size(); i < variants.size(); ++i)
        chassisBodies.push_back(CreateChassisBody(CheckVariant(variants[i], "Bike::LoadCollisionShapes")));
}

void Bike::ReleaseCollisionShapes() {
    for (RigidBody* body : chassisBodies)
        delete body;
    chassisBodies.clear();
}

RigidBody* Bike::GetChassisBody(int riderIndex) {
    if (riderIndex < 0 || riderIndex >= static_cast<int>(chassisBodies.size()))
        return nullptr;
    return chassisBodies[static_cast<size_t>(riderIndex)];
}

int Bike::GetChassisBodyCount() { return static_cast<int>(chassisBodies.size()); }
