// The thrown weapons' particles: how many a frame gives, an explosion's first burst at
// its place, and the road fire's flames over its square at its height; a fire on a
// road of no width burns without a hazard box for the computer riders.
#include "elements/ThrowEffects.h"
#include "core/FileSystem.h"
#include "core/MathUtil.h"
#include "core/MessageServer.h"
#include "core/TalvernFileSystem.h"
#include "elements/Explosion.h"
#include "elements/RoadFireExplosion.h"
#include "game/GameSettings.h"
#include "kit/gfx/spline.h"
#include "physics/Track.h"
#include "physics/TrackPath.h"
#include "render/ParticleEmitter.h"
#include "riders/ai/AiObstacleManager.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

// TakeParticles adds the source's rate times dt to the accumulator, hands out the whole units and
// leaves the fraction for the next frame. In the fourth case 0.5 + 0.02 * 100 = 2.5, so two
// particles are due and 0.5 stays. At a rate of 1e9 the count stops at the cap and the rest is
// dropped, not carried over, so the next frame owes nothing.
TEST(ThrowParticles, AnAccumulatorGivesAParticleForEachUnitItHolds) {
    struct Case {
        float start, dt, rate;
        bool aboveOne;
        int count;
        float left;
    };
    // A NaN rate must give no particle and leave 0: a NaN kept in the accumulator would spoil the
    // sums of the frames after it.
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
        // TakeParticles changes its argument in place, so each case works on a copy.
        float accumulator = c.start;
        EXPECT_EQ(throw_effects::TakeParticles(accumulator, c.dt, source, c.aboveOne), c.count);
        EXPECT_NEAR(accumulator, c.left, 1e-5f);
    }
}

class ThrowBursts : public ::testing::Test {
protected:
    // The sources are members of the fixture and are handed over by pointer, so TearDown has to
    // take them back before the fixture is destroyed.
    void SetUp() override {
        MessageServer::Instance()->Init();
        *GameSettings::Instance() = GameSettings();
        for (int n = 0; n < throw_effects::kSourceSystems; ++n) {
            throw_effects::SetParticles(throw_effects::kExplosionParticles, n, &explosion[n]);
            throw_effects::SetParticles(throw_effects::kRoadFireParticles, n, &fire[n]);
        }
    }
    void TearDown() override {
        // The tests don't delete the fires they make. They are put out here, while the sources and
        // the message server are still up.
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
    // With dt at 0 the rate adds nothing, so the one particle from each source is the one the
    // burst owes from its start.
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
    // The square's side is the sum of the two radii, so no flame may lie further than half of that
    // sum from the centre on either axis.
    const float half = 0.5f * (settings->humanFireExplosionRadius + settings->aiFireExplosionRadius);
    float minX = 1e9f, maxX = -1e9f;
    for (const RecordingEmitter& source : fire) {
        // 200 a second for 0.5 s makes 100, and the particle owed from the start makes 101.
        ASSERT_EQ(source.particles.size(), 101u);
        for (const EmittedParticle& particle : source.particles) {
            EXPECT_EQ(particle.position.y, at.y);
            EXPECT_LE(std::fabs(particle.position.x - at.x), half);
            EXPECT_LE(std::fabs(particle.position.z - at.z), half);
            minX = std::min(minX, particle.position.x);
            maxX = std::max(maxX, particle.position.x);
        }
    }
    // The full side is 2 * half, so the flames must cover more than half of it; flames all put at
    // the centre would give 0.
    EXPECT_GT(maxX - minX, half) << "not spread";
}

// A ring of radius 100 m whose two edge splines are one: a path of width 0.
void WriteZeroWidthRing() {
    // Point 0 is (100, 0, 0) and point 16, a quarter turn on, is (0, 0, -100). The spline is
    // closed, so the first point isn't repeated at the end.
    std::vector<kit::gfx::V3> points;
    for (int i = 0; i < 64; ++i) {
        const float a = 2.0f * kPi * float(i) / 64.0f;
        points.push_back({100.0f * std::cos(a), 0.0f, -100.0f * std::sin(a)});
    }
    kit::gfx::Spline* spline = kit::gfx::SplineCreate(int(points.size()), kit::gfx::kSplineClosed, points.data());
    std::vector<uint8_t> bytes;
    kit::gfx::SplineWrite(spline, bytes);
    kit::gfx::SplineDestroy(spline);
    mkdir("narrow", 0755);
    mkdir("narrow/objects", 0755);
    // Both edges get the same bytes, so they agree exactly and the width can be compared with 0
    // without a tolerance.
    for (const char* edge : {"narrow/objects/street_left.spl", "narrow/objects/street_right.spl"})
        testsupport::WriteFile(edge, std::string(bytes.begin(), bytes.end()));
}

TEST_F(ThrowBursts, AFireOnARoadOfNoWidthBurnsButRegistersNoHazardBox) {
    WriteZeroWidthRing();
    FileSystem::Instance()->SetPath("<CLP>", "narrow");
    RwInstallFileSystem();
    TrackPath path;
    // The result is kept and asserted only at the end, so that a ring that fails to load still has
    // its track, file system and path alias undone.
    const bool made = path.Init("<CLP>\\objects\\");
    Track::Instance()->SetTrackPath(&path);
    AiObstacleManager::Instance()->Init();
    if (made) {
        const Vector3 at = path.TrackSpaceToWorld(0.25f, 0.5f);
        ASSERT_EQ(path.GetWidth(0.25f), 0.0f);
        auto* burning = new RoadFireExplosion(at, Quaternion(), 1);
        // A hazard box's extent across the road is the fire's size divided by the path's width,
        // which has no usable value at width 0.
        EXPECT_EQ(burning->GetObstacleId(), AiObstacleManager::kNoObstacle);
        EXPECT_EQ(AiObstacleManager::Instance()->GetCount(), 0);
        EXPECT_EQ(RoadFireExplosion::GetFires().size(), 1u) << "it burns all the same";
        EXPECT_NE(testsupport::ReadLog().find("the fire is no obstacle"), std::string::npos);
    }
    AiObstacleManager::Instance()->Exit();
    // The path is a local of this test, so the track must let go of it before it goes out of
    // scope.
    Track::Instance()->SetTrackPath(nullptr);
    RwUninstallFileSystem();
    FileSystem::Instance()->RemovePath("<CLP>");
    ASSERT_TRUE(made) << "the ring of no width loads";
}

} // namespace
