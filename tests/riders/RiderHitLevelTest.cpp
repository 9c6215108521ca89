// Hit particles on the flat test level: a player riding into a wall on the open
// square hard enough to lose stamina throws the head-hit burst at the puppet's head,
// moving with the bike.
#include "bench/HandlingRides.h"
#include "core/GameModes.h"
#include "core/TimeInfo.h"
#include "game/GameParameters.h"
#include "game/GameSettings.h"
#include "physics/Bike.h"
#include "physics/PhysicsEngine.h"
#include "physics/PhysicsParameters.h"
#include "physics/PhysicsUtil.h"
#include "physics/RigidBody.h"
#include "render/ParticleEmitter.h"
#include "riders/BikerManager.h"
#include "riders/Character.h"
#include "riders/CharacterPuppet.h"
#include "tests/physics/BikeArchive.h"
#include "tests/physics/FlatLevel.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

constexpr float kDt = 1.0f / 60.0f;
constexpr float kQuarterTurn = 1.5707964f;

class RiderHitLevel : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(level.loaded);
        biketest::AddBikeArchive();
        // A wall 20 m wide across the open square, 10 m ahead of the bike.
        wall.reset(PhysicsUtil::CreateBoxBody(Vector3(50.0f, 1.0f, 10.0f), Vector3(10.0f, 1.0f, 0.5f), 0.0f));
        PhysicsEngine::Instance()->AddRigidBody(wall.get());
    }
    void TearDown() override {
        Character::ClearHitParticles();
        BikerManager::Instance()->Clear();
        Bike::ReleaseCollisionShapes();
        PhysicsEngine::Instance()->RemoveRigidBody(wall.get());
        wall.reset();
        biketest::RemoveBikeArchive();
        *GameSettings::Instance() = GameSettings();
        GameParameters::Instance()->game_mode = kGameModeNotChosen;
    }
    biketest::FlatLevel level;
    biketest::FlatRideHost host{level.input};
    std::unique_ptr<RigidBody> wall;
};

TEST_F(RiderHitLevel, APlayerHittingTheWallThrowsHeadHitParticles) {
    level.ResetTimeAndSettings();
    GameSettings* settings = GameSettings::Instance();
    settings->minSpeedToCrash = 1000.0f; // the wall only hurts
    settings->minForceForHealthDamage = 0.005f;
    GameParameters::Instance()->game_mode = kGameModeRace;
    GameParameters::Instance()->player_count = 1;
    Bike::LoadCollisionShapes({1});
    Bike* bike = new Bike;
    bike->Init(1, 0);
    Character* rider = biketest::AddHumanRider(bike, 0);
    rider->CreatePuppet(0);
    BikerManager::Instance()->trackLength = level.Length();
    RecordingEmitter punch(12.0f), head(20.0f);
    Character::SetHitParticles(Character::kPunchParticles, &punch);
    Character::SetHitParticles(Character::kWeaponHitParticles, &head);

    bench::Place(*bike, Vector3(50.0f, 0.6f, -5.0f), -kQuarterTurn, 50.0f);
    host.Set(kActionAccelerate, 1.0f);
    for (int frame = 0; frame < int(4.0f / kDt) && head.particles.empty(); ++frame)
        host.Frame(kDt);
    host.ClearInput();
    ASSERT_EQ(head.particles.size(), 20u) << "one burst of the system's size";
    EXPECT_TRUE(punch.particles.empty());
    EXPECT_LT(rider->GetStamina(), 1.0f);
    EXPECT_NEAR(head.particles[0].position.z, 9.5f, 2.5f) << "at the wall";
    EXPECT_EQ(rider->bikeCrashes, 0);

    // The burst moves with 0.98 of the bike; without its model the puppet has no head
    // bone and the burst comes at the rider.
    head.particles.clear();
    rider->EmitHeadHitParticles();
    ASSERT_EQ(rider->GetPuppet()->GetBoneCount(), 0);
    const Vector3 bone = rider->position;
    const Vector3 velocity = bike->GetLinearVelocity() * 0.98f;
    ASSERT_EQ(head.particles.size(), 20u);
    EXPECT_FLOAT_EQ(head.particles[0].position.x, bone.x);
    EXPECT_FLOAT_EQ(head.particles[0].position.y, bone.y);
    EXPECT_FLOAT_EQ(head.particles[19].position.z, bone.z);
    EXPECT_FLOAT_EQ(head.particles[0].velocity.x, velocity.x);
    EXPECT_FLOAT_EQ(head.particles[19].velocity.z, velocity.z);
}

} // namespace
