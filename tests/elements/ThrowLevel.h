#pragma once
// Thrown weapons on the flat test level, on the null graphics device: riders standing on
// built bikes along the first straight (z = 61.3, facing +x), the world's render list
// the projectiles live in, the item archive the game ships (projectile table and
// models) and the in-game frame.
//
//     Character* thrower = StandingRider(0, true, 0.0f);
//     ThrowFrom(thrower, WEAPON_GRENADE);
//     RunUntil([&] { return ProjectileElement::GetLiveCount() == 0; }, 5.0f);
#include "core/Debug.h"
#include "core/MessageNames.h"
#include "core/MessageServer.h"
#include "core/TimeInfo.h"
#include "elements/Grenade.h"
#include "elements/PetrolBomb.h"
#include "elements/ProjectileElement.h"
#include "elements/RoadFireExplosion.h"
#include "elements/ThrowEffects.h"
#include "game/GameParameters.h"
#include "game/GameSettings.h"
#include "physics/Bike.h"
#include "physics/PhysicsEngine.h"
#include "physics/PhysicsParameters.h"
#include "physics/HumanBikeController.h"
#include "physics/RigidBody.h"
#include "render/ScreenFlash.h"
#include "render/World.h"
#include "riders/BikerManager.h"
#include "riders/Character.h"
#include "riders/Weapon.h"
#include "riders/ai/AiObstacleManager.h"
#include "tests/physics/BikeArchive.h"
#include "tests/physics/FlatLevel.h"
#include "tests/physics/TestController.h"
#include "tests/render/NullGraphics.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace throwtest {

inline constexpr float kDt = 1.0f / 50.0f;
// The first straight of the flat level, on the ground.
inline constexpr float kStraightX = -20.0f;
inline constexpr float kStraightZ = 61.3f;
inline constexpr float kBikeHeight = 0.6f;

// A recent log line holds the text.
inline bool Logged(const std::string& text) {
    for (const std::string& line : Debug::Instance()->GetRecentLines())
        if (line.find(text) != std::string::npos)
            return true;
    return false;
}

// The in-game start point of a throw: above the bike, a little to its left.
inline Vector3 ThrowPoint(const Bike& bike) {
    return bike.position + bike.rotation.Rotate(Vector3(0, 1.15f, -0.6f));
}

class ThrowLevel : public NullGraphics {
protected:
    void SetUp() override {
        ASSERT_TRUE(level.loaded);
        StartGraphics(160, 120);
        RwGraphics::Instance()->SetWorld(&world);
        biketest::AddBikeArchive();
        testsupport::AddRunArchive("items");
        level.ResetTimeAndSettings();
        *GameParameters::Instance() = GameParameters();
        GameParameters::Instance()->player_count = 1;
        ScreenFlash::Instance()->Reset();
        BikerManager::Instance()->Reset();
        BikerManager::Instance()->trackLength = level.Length();
        AiObstacleManager::Instance()->Init();
        ProjectileElement::Init();
        RoadFireExplosion::ClearAll();
    }
    void TearDown() override {
        MessageServer::Instance()->SendMessage(0, messages::kDeleteAllAirborneProjectiles.Id(), nullptr);
        RoadFireExplosion::DestroyAll();
        ProjectileElement::Shutdown();
        AiObstacleManager::Instance()->Exit();
        BikerManager::Instance()->Clear();
        Bike::ReleaseCollisionShapes();
        testsupport::RemoveRunArchive("items");
        biketest::RemoveBikeArchive();
        *GameParameters::Instance() = GameParameters();
        NullGraphics::TearDown();
    }

    // Rider `id` standing on a built bike `ahead` metres along the straight from its
    // start and `across` metres to the bike's right, facing along it.
    Character* StandingRider(int id, bool human, float ahead, float across = 0.0f) {
        Bike::LoadCollisionShapes(std::vector<int>(static_cast<size_t>(id + 1), 1));
        Bike* bike = new Bike;
        bike->Init(1, id);
        auto* rider = new Character;
        rider->id = id;
        rider->humanPlayers = human ? id + 1 : 0;
        rider->SetBike(bike);
        if (human) {
            rider->SetController(new HumanBikeController);
        } else {
            auto* controller = new biketest::TestController;
            controller->SetComputerControlled(1);
            rider->SetController(controller);
        }
        rider->Activate();
        rider->state = CHAR_STATE_RIDING;
        BikerManager* manager = BikerManager::Instance();
        manager->AddRider(rider);
        manager->AddBike(bike);
        const Vector3 at(kStraightX + ahead, kBikeHeight, kStraightZ + across);
        bike->chassis->SetPosition(at);
        bike->chassis->SetRotation(Quaternion());
        bike->chassis->SetLinearVelocity(Vector3());
        bike->chassis->SetAngularVelocity(Vector3());
        bike->position = at;
        bike->ReadVehicle();
        bike->InitTrackPosition();
        bike->StoreSafeTrackPosition();
        // Long past its respawn: fire may take it.
        bike->life.timeAlive = 100.0f;
        rider->SetPosition(at);
        return rider;
    }

    // A projectile of the weapon kind from the rider's throw point, into the world.
    ProjectileElement* ThrowFrom(Character* rider, int kind) {
        Bike* bike = rider->GetBike();
        const Vector3 at = ThrowPoint(*bike);
        ProjectileElement* projectile = nullptr;
        if (kind == WEAPON_GRENADE)
            projectile = new Grenade(rider, at, Quaternion(), Vector3(0, 0, 7));
        else
            projectile = new PetrolBomb(rider, at, Quaternion(), Vector3(0, 0, 7));
        world.AddRenderObject(projectile, false);
        return projectile;
    }

    // One in-game frame: the clock, physics, the riders, then the world's objects.
    void Frame() {
        biketest::FlatLevel::Frame(kDt);
        world.Update(kDt);
    }
    // Frames until `done` holds or `seconds` have passed; the seconds taken.
    float RunUntil(const std::function<bool()>& done, float seconds) {
        float time = 0.0f;
        while (!done() && time < seconds) {
            Frame();
            time += kDt;
        }
        return time;
    }
    static int ObjectsInWorld(const World& in) {
        return static_cast<int>(in.GetOpaqueObjects().size() + in.GetTransparentObjects().size());
    }

    biketest::FlatLevel level;
    World world;
};

} // namespace throwtest
