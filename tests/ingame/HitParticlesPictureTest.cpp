// The riders' hit particles in the sample level: the in-game state hands its seven
// "Hit Particles" systems to the riders at the level's start and takes them back at
// its exit, and a punch burst of "Hit Particles 1" above the start line, before a
// fixed camera, matches the stored picture.
#include "core/MathUtil.h"
#include "game/GameParameters.h"
#include "render/Camera.h"
#include "render/ChaseSubjects.h"
#include "render/ParticleEmitter.h"
#include "render/TrackView.h"
#include "riders/BikerManager.h"
#include "riders/Character.h"
#include "tests/ingame/LevelFixture.h"

#include <gtest/gtest.h>

namespace {

using gametest::GameBrisanLevel;

constexpr float kFrame = 1.0f / 60.0f;

TEST_F(GameBrisanLevel, AHitBurstBeforeAFixedCameraMatchesTheStoredPicture) {
    GameParameters::Instance()->soakTest = true;
    GameBrisan& game = Load();
    SeedRandom(1234);
    for (int k = 0; k < Character::kHitParticleSystems; ++k) {
        EXPECT_NE(Character::GetHitParticles(k), nullptr) << "Hit Particles " << k + 1;
    }
    ASSERT_NE(Character::GetHitParticles(Character::kPunchParticles), nullptr);
    EXPECT_FLOAT_EQ(Character::GetHitParticles(Character::kPunchParticles)->GetEmissionRate(), 12.0f);

    const TrackView* track = ChaseSubjects::Get()->GetTrackView();
    ASSERT_NE(track, nullptr);
    Vector3 startLine, direction;
    track->TrackSpaceToWorld(0.0f, 0.5f, startLine, direction);
    WatchTrackFrom(startLine + Vector3(2.0f, 1.5f, 2.0f), kStartLine);
    for (int frame = 0; frame < 60; ++frame) { // past the screen's fade-in
        game.Update(kFrame);
    }
    Character* rider = BikerManager::Instance()->GetCharacter(0);
    ASSERT_NE(rider, nullptr);
    // Beside the countdown that the grid shows in the middle of the screen.
    rider->EmitParticles(Character::kPunchParticles, startLine + Vector3(-0.7f, 0.5f, 0.7f));
    for (int frame = 0; frame < 6; ++frame) {
        game.Update(kFrame);
    }
    EXPECT_TRUE(testsupport::MatchesStoredPicture("hit_particles_punch_burst", Drawn(game)));
    Unload();
    for (int k = 0; k < Character::kHitParticleSystems; ++k) {
        EXPECT_EQ(Character::GetHitParticles(k), nullptr) << "Hit Particles " << k + 1;
    }
}

} // namespace
