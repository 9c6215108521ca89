// The thrown weapons' particles: how many a frame gives, an explosion's first burst at
// its place, and the road fire's flames over its square at its height.
#include "elements/ThrowEffects.h"
#include "core/MessageServer.h"
#include "elements/Explosion.h"
#include "elements/RoadFireExplosion.h"
#include "game/GameSettings.h"
#include "render/ParticleEmitter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

TEST(ThrowParticles, AnAccumulatorGivesAParticleForEachUnitItHolds) {
    struct Case {
        float start, dt, rate;
        bool aboveOne;
        int count;
        float left;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const Case cases[] = {
        {0.0f, 0.1f, 10.0f, false, 1, 0.0f}, // exactly one: taken at 1
        {0.0f, 0.1f, 10.0f, true, 0, 1.0f},  // the trail's: only above 1
        {1.0f, 0.0f, 5.0f, false, 1, 0.0f},  // a fresh burst's owed particle
        {0.5f, 0.02f, 100.0f, false, 2, 0.5f},
        {0.0f, 1.0f, 1e9f, false, throw_effects::kMaxParticlesPerFrame, 0.0f},
        {0.0f, 0.1f, nan, false, 0, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "start " << c.start << ", rate " << c.rate);
        RecordingEmitter source(c.rate);
        float accumulator = c.start;
        EXPECT_EQ(throw_effects::TakeParticles(accumulator, c.dt, source, c.aboveOne), c.count);
        EXPECT_NEAR(accumulator, c.left, 1e-5f);
    }
}

class ThrowBursts : public ::testing::Test {
protected:
    void SetUp() override {
        MessageServer::Instance()->Init();
        *GameSettings::Instance() = GameSettings();
        for (int n = 0; n < throw_effects::kSourceSystems; ++n) {
            throw_effects::SetParticles(throw_effects::kExplosionParticles, n, &explosion[n]);
            throw_effects::SetParticles(throw_effects::kRoadFireParticles, n, &fire[n]);
        }
    }
    void TearDown() override {
        RoadFireExplosion::DestroyAll();
        throw_effects::ClearParticles();
        MessageServer::Instance()->Shutdown();
    }
    RecordingEmitter explosion[throw_effects::kSourceSystems];
    RecordingEmitter fire[throw_effects::kSourceSystems];
};

TEST_F(ThrowBursts, AnExplosionPutsOneParticleOfEachSourceAtItsPlaceAtOnce) {
    const Vector3 at(3, 1, -2);
    auto* burst = new Explosion(at, Quaternion());
    burst->Update(0.0f);
    for (const RecordingEmitter& source : explosion) {
        ASSERT_EQ(source.particles.size(), 1u);
        EXPECT_EQ(source.particles[0].position, at);
    }
    delete burst;
}

TEST_F(ThrowBursts, ARoadFireSpreadsItsFlamesOverItsSquareAtItsHeight) {
    for (RecordingEmitter& source : fire)
        source.rate = 200.0f;
    const Vector3 at(10, 2, -5);
    auto* burning = new RoadFireExplosion(at, Quaternion(), 1);
    burning->Update(0.5f);
    const GameSettings* settings = GameSettings::Instance();
    const float half = 0.5f * (settings->humanFireExplosionRadius + settings->aiFireExplosionRadius);
    float minX = 1e9f, maxX = -1e9f;
    for (const RecordingEmitter& source : fire) {
        ASSERT_EQ(source.particles.size(), 101u);
        for (const EmittedParticle& particle : source.particles) {
            EXPECT_EQ(particle.position.y, at.y);
            EXPECT_LE(std::fabs(particle.position.x - at.x), half);
            EXPECT_LE(std::fabs(particle.position.z - at.z), half);
            minX = std::min(minX, particle.position.x);
            maxX = std::max(maxX, particle.position.x);
        }
    }
    EXPECT_GT(maxX - minX, half) << "not spread";
}

} // namespace
