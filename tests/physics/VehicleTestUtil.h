#pragma once
// A small riding rig for the vehicle tests: the physics engine, a flat 3 km square of
// road as the track's collision (material 0 "C_street"), a 0.6 x 0.9 x 1.9 m chassis hull
// and a Vehicle on it, stepped in 1/60 s frames like the game does (vehicle step,
// then physics).
#include "core/FileSystem.h"
#include "core/Quaternion.h"
#include "core/Vector.h"
#include "kit/phys/Body.h"
#include "kit/phys/Shape.h"
#include "kit/phys/World.h"
#include "physics/PhysicsEngine.h"
#include "physics/PhysicsParameters.h"
#include "physics/PhysicsUtil.h"
#include "physics/RaycastVehicle.h"
#include "physics/RigidBody.h"
#include "physics/Track.h"
#include "physics/UprightConstraint.h"
#include "physics/Vehicle.h"
#include "tests/support/TestSupport.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <vector>

namespace vehicletest {

constexpr float kFrame = 1.0f / 60.0f;

// The flat square of road as the level's "collision.dat": a grid of cells at height
// 0 whose last row is material 1 ("C_sand"), the rest material 0 ("C_street"). Read
// by the track, which builds its body from it.
inline void WriteFlatCollision(float size = 3000, int cells = 30) {
    CollisionGeometry geometry;
    float step = size / float(cells);
    for (int j = 0; j <= cells; ++j) {
        for (int i = 0; i <= cells; ++i) {
            geometry.vertices.push_back({-size / 2 + step * float(i), 0, -size / 2 + step * float(j)});
        }
    }
    for (int j = 0; j < cells; ++j) {
        for (int i = 0; i < cells; ++i) {
            uint32_t a = uint32_t(j * (cells + 1) + i), b = a + 1, c = a + uint32_t(cells + 1), d = c + 1;
            geometry.indices.insert(geometry.indices.end(), {a, c, b, b, c, d});
        }
    }
    geometry.subPartCounts = {2 * cells * (cells - 1), 2 * cells};
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(Track::EncodeCollisionFile(geometry, {"C_street", "C_sand"}, 0, bytes));
    mkdir("level", 0755);
    testsupport::WriteFile("level/collision.dat", std::string(bytes.begin(), bytes.end()));
}

inline RigidBody* MakeChassis() {
    const float x = 0.95f, y = 0.45f, z = 0.3f;
    kit::phys::Vec3 corners[8];
    for (int i = 0; i < 8; ++i) {
        corners[i] = {(i & 1) ? x : -x, (i & 2) ? y : -y, (i & 4) ? z : -z};
    }
    kit::phys::Shape* hull = kit::phys::CreateHullShape(corners, 8);
    RigidBody* body = PhysicsUtil::CreateShapeBody(hull, 1.0f, false);
    hull->RemoveReference();
    body->GetBody()->SetFilter(kit::phys::MakeFilterWord(3));
    return body;
}

// Roll of the chassis about its heading, measured from the world vertical, with the
// sign of the vehicle's lean angle.
inline float RollOf(const Quaternion& rotation) {
    Vector3 f = rotation.Rotate(Vector3(1, 0, 0));
    Vector3 up = rotation.Rotate(Vector3(0, 1, 0));
    Vector3 s = f.Cross(Vector3(0, 1, 0));
    s.Normalize();
    Vector3 u = s.Cross(f);
    u.Normalize();
    return std::atan2(-up.Dot(s), up.Dot(u));
}

struct Rig : ::testing::Test {
    PhysicsEngine* engine = PhysicsEngine::Instance();
    RigidBody* plane = nullptr;
    RigidBody* chassis = nullptr;
    std::unique_ptr<Vehicle> vehicle;

    void SetUp() override {
        PhysicsParameters::Get()->timeScale = 1.0f;
        ASSERT_TRUE(engine->Init());
        WriteFlatCollision();
        FileSystem::Instance()->SetPath("<CLP>", "level");
        Track::Instance()->CreateFrom(nullptr, 0);
        Track::Instance()->CreateCollision();
        plane = Track::Instance()->GetStaticBody();
        ASSERT_NE(plane, nullptr);
        ASSERT_EQ(Track::Instance()->GetMaterialCount(), 2);
        chassis = MakeChassis();
        vehicle = std::make_unique<Vehicle>(chassis);
        ASSERT_TRUE(vehicle->Create());
    }
    void TearDown() override {
        vehicle.reset();
        engine->RemoveRigidBody(chassis);
        delete chassis;
        Track::Instance()->Destroy();
        engine->Shutdown();
        FileSystem::Instance()->RemovePath("<CLP>");
    }

    // Standing on its wheels at the origin, heading +x, at a speed in km/h.
    void Place(float speedKmh = 0, const Vector3& at = Vector3(0, 0.7f, 0)) {
        chassis->SetPosition(at);
        chassis->SetRotation(Quaternion(1, 0, 0, 0));
        chassis->SetLinearVelocity(Vector3(speedKmh / 3.6f, 0, 0));
        chassis->SetAngularVelocity(Vector3(0, 0, 0));
    }

    // Frames of riding; the callback sets the controls before each vehicle step.
    void Ride(float seconds, const std::function<void(float)>& controlsAt) {
        int frames = int(seconds / kFrame + 0.5f);
        for (int i = 0; i < frames; ++i) {
            float t = float(i) * kFrame;
            if (controlsAt) {
                controlsAt(t);
            }
            if (!vehicle->Step(kFrame, true)) {
                vehicle->changed = false;
            }
            engine->Update(kFrame);
        }
    }

    void SetControls(float steering, float throttle, float brake) {
        kit::phys::DriverControls c;
        c.steering = steering;
        c.throttle = throttle;
        c.brake = brake;
        vehicle->SetControls(c);
    }
};

} // namespace vehicletest
