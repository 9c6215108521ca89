// Veloka v1 on its own file round the 40 m circle at 90 km/h on the flat test level,
// drawn from behind on the GL device and compared with a stored picture: the bike
// leans into the bend.
#include "BikeArchive.h"
#include "FlatLevel.h"
#include "bench/HandlingRides.h"
#include "core/GameModes.h"
#include "core/TimeInfo.h"
#include "game/GameParameters.h"
#include "game/GameSettings.h"
#include "render/World.h"
#include "tests/support/ContentPicture.h"
#include "tests/support/SceneLights.h"

#include <gtest/gtest.h>

namespace {

class BikeLeanPicture : public testsupport::ContentPicture {
protected:
    BikeLeanPicture() : ContentPicture({"bikes"}) {}

    void SetUp() override {
        ASSERT_TRUE(level.loaded);
        ContentPicture::SetUp();
        if (HasFatalFailure())
            return;
        biketest::AddBikeFiles();
        level.ResetForOnePlayerGangWar();
    }
    void TearDown() override {
        BikerManager::Instance()->Clear();
        Bike::ReleaseCollisionShapes();
        biketest::RemoveBikeFiles();
        ContentPicture::TearDown();
        GameParameters::Instance()->game_mode = kGameModeNotChosen;
    }

    biketest::FlatLevel level;
    biketest::FlatRideHost host{level.input};
};

TEST_F(BikeLeanPicture, VelokaOnTheFortyMetreCircleFromBehind) {
    constexpr int kVeloka = 0;
    Bike::LoadCollisionShapes({kVeloka});
    Bike* bike = new Bike;
    bike->Init(kVeloka, 0);
    biketest::AddHumanRider(bike, 0);
    BikerManager::Instance()->trackLength = level.Length();
    ASSERT_TRUE(bench::ReadBikeFile(*bike, kVeloka));
    const bench::Circle circle = bench::RideCircle(*bike, host, 1.0f / 60.0f, 4.0f, 1.0f);
    ASSERT_FALSE(circle.crashed);
    ASSERT_GT(circle.drawnLean, 30.0f);

    testsupport::SceneLights lights;
    ASSERT_TRUE(lights.Add(world, testsupport::LevelLighting()));
    // Behind the bike along its travel, a little above it.
    Vector3 travel = bike->chassis->GetLinearVelocity();
    travel.y = 0.0f;
    travel.Normalize();
    const Vector3 at = bike->pose.drawPosition;
    const Vector3 eye = at - travel * 3.0f + Vector3(0.0f, 0.5f, 0.0f);
    LookAt({eye.x, eye.y, eye.z}, {at.x, at.y, at.z});
    const testsupport::Picture picture =
        DrawPicture(testsupport::LevelLighting().sky, [&] { bike->Render(); });
    EXPECT_TRUE(testsupport::MatchesStoredPicture("bike_lean_corner", picture));
}

} // namespace
