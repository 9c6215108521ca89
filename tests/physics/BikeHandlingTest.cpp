// Bike handling on the flat test level at 30, 60 and 120 frames per second, on the
// bikes' own files and on the defaults: a held wheelie balances on the rear wheel and
// gains no more than the plain ride, the 40 m circle at 90 km/h leans the drawn bike
// 30-45 degrees, a crash into the infield wall with wheelie and boost held never
// winds the speed reading up, and fixed steering and the 0-100 km/h time agree across
// the rates.
#include "BikeArchive.h"
#include "FlatLevel.h"
#include "bench/HandlingRides.h"
#include "core/GameModes.h"
#include "core/TimeInfo.h"
#include "game/GameParameters.h"
#include "game/GameSettings.h"
#include "physics/PhysicsParameters.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// Frame times in seconds for 30, 60 and 120 fps. Results are stored in this order, so index 1 is
// the 60 fps ride that the rate comparisons use as their reference.
constexpr float kRates[] = {1.0f / 30.0f, 1.0f / 60.0f, 1.0f / 120.0f};
// Lies outside the valid indices of kBikeNames, so code must test for it before looking up a name.
constexpr int kDefaults = -1;

// A human player 0 on the variant, on its own file (kDefaults: variant 1 as built).
Bike* AddPlayer(biketest::FlatLevel& level, int variant) {
    // Init and the collision shapes need a real variant number, so the defaults case borrows
    // variant 1 and later skips reading its file.
    const int own = variant == kDefaults ? 1 : variant;
    Bike::LoadCollisionShapes({own});
    Bike* bike = new Bike;
    bike->Init(own, 0);
    biketest::AddHumanRider(bike, 0);
    BikerManager::Instance()->trackLength = level.Length();
    // Read after Init, so that the file's values land on a bike that is already built. A failed
    // read is reported but does not stop the ride.
    if (variant != kDefaults) {
        EXPECT_TRUE(bench::ReadBikeFile(*bike, variant)) << GameMissions::kBikeNames[variant];
    }
    return bike;
}

class Handling : public ::testing::TestWithParam<int> {
protected:
    // A level that did not load fails fatally here; googletest then skips the test body but still
    // calls TearDown.
    void SetUp() override {
        ASSERT_TRUE(level.loaded);
        biketest::AddBikeArchive(); // the bikes' own collision shapes
        biketest::AddBikeFiles();
        biketest::FlatLevel::ResetForOnePlayerGangWar();
    }
    // Undoes SetUp in reverse: the bikers go before the collision shapes, and the files before the
    // archive. The game mode sits in a singleton that outlives the fixture, so it is put back for
    // the next test.
    void TearDown() override {
        BikerManager::Instance()->Clear();
        Bike::ReleaseCollisionShapes();
        biketest::RemoveBikeFiles();
        biketest::RemoveBikeArchive();
        GameParameters::Instance()->game_mode = kGameModeNotChosen;
    }
    // A fresh bike for each ride and rate.
    template <typename Ride> auto AtEveryRate(Ride ride) {
        // The null bike is never touched: decltype does not evaluate its operand and just yields
        // the ride's result type for the vector.
        std::vector<decltype(ride(*static_cast<Bike*>(nullptr), 0.0f))> results;
        for (float dt : kRates) {
            SCOPED_TRACE(1.0f / dt);
            // Reset, build, ride and clear are repeated for each frame time, so no speed, pose or
            // game state carries over from one rate to the next.
            biketest::FlatLevel::ResetForOnePlayerGangWar();
            Bike* bike = AddPlayer(level, GetParam());
            results.push_back(ride(*bike, dt));
            BikerManager::Instance()->Clear();
            Bike::ReleaseCollisionShapes();
        }
        return results;
    }
    const char* Name() const {
        return GetParam() == kDefaults ? "defaults" : GameMissions::kBikeNames[GetParam()];
    }

    biketest::FlatLevel level;
    // Built from level.input, so it must stay declared after level; members are initialised in
    // declaration order.
    biketest::FlatRideHost host{level.input};
};

TEST_P(Handling, AHeldWheelieBalancesOnTheRearWheelAndGainsNoMoreThanThePlainRide) {
    SCOPED_TRACE(Name());
    const auto rides = AtEveryRate([&](Bike& bike, float dt) { return bench::RideWheelie(bike, host, dt); });
    // Start values beyond any plausible gain, so the first ride replaces both.
    float lowest = 1e9f, highest = -1e9f;
    for (size_t i = 0; i < rides.size(); ++i) {
        const bench::Wheelie& w = rides[i];
        SCOPED_TRACE(1.0f / kRates[i]);
        EXPECT_LE(w.gain, w.plainGain + 3.0f);
        EXPECT_GT(w.gain, 0.0f);
        EXPECT_TRUE(w.rearAlwaysDown);
        EXPECT_LE(w.peakRise, 0.5f);
        EXPECT_FALSE(w.crashed);
        // The defaults have just an upper pitch limit, while bikes on their own files must lift at
        // least 10 degrees and stay within 35.
        if (GetParam() == kDefaults) {
            EXPECT_LT(w.peakPitch, 60.0f);
        } else {
            EXPECT_GE(w.peakPitch, 10.0f);
            EXPECT_LE(w.peakPitch, 35.0f);
        }
        lowest = std::min(lowest, w.gain);
        highest = std::max(highest, w.gain);
    }
    // Compares the rates with each other: gains of 20, 22 and 23.5 spread by 3.5 and would fail.
    // The message prints all three.
    EXPECT_LE(highest - lowest, 3.0f) << rides[0].gain << " " << rides[1].gain << " " << rides[2].gain;
}

TEST_P(Handling, TheFortyMetreCircleAtNinetyLeansTheDrawnBike) {
    if (GetParam() == kDefaults)
        GTEST_SKIP() << "the constructor's lean table leans the bike only at 500 km/h";
    SCOPED_TRACE(Name());
    const auto rides =
        AtEveryRate([&](Bike& bike, float dt) { return bench::RideCircle(bike, host, dt, 4.0f, 2.0f); });
    float lowest = 1e9f, highest = -1e9f;
    for (size_t i = 0; i < rides.size(); ++i) {
        const bench::Circle& c = rides[i];
        SCOPED_TRACE(1.0f / kRates[i]);
        EXPECT_FALSE(c.crashed);
        EXPECT_NEAR(c.radius, bench::kCircleRadius, 2.0f);
        EXPECT_GE(c.kmh, 85.0f);
        EXPECT_LE(c.kmh, 95.0f);
        EXPECT_GE(c.drawnLean, 30.0f);
        EXPECT_LE(c.drawnLean, 45.0f);
        // The drawn lean must exceed the lean of the physics body, so the two values cannot be
        // used interchangeably.
        EXPECT_LT(c.chassisLean, c.drawnLean);
        lowest = std::min(lowest, c.drawnLean);
        highest = std::max(highest, c.drawnLean);
    }
    EXPECT_LE(highest - lowest, 5.0f);
}

TEST_P(Handling, ACrashIntoTheWallNeverWindsTheSpeedUp) {
    SCOPED_TRACE(Name());
    const GameSettings* settings = GameSettings::Instance();
    const auto rides =
        AtEveryRate([&](Bike& bike, float dt) { return bench::RideIntoTheWall(bike, host, dt); });
    for (size_t i = 0; i < rides.size(); ++i) {
        const bench::WallCrash& crash = rides[i];
        SCOPED_TRACE(1.0f / kRates[i]);
        // Fatal, because the checks below compare against this speed and mean little unless the
        // bike hit the wall at a real pace.
        ASSERT_GT(crash.speedAtCrash, 50.0f);
        EXPECT_LE(crash.peakWhileCrashed, crash.speedAtCrash + 0.5f);
        ASSERT_TRUE(crash.respawned);
        // Back on the road at the respawn speed of the speed at the crash.
        const float launch =
            std::clamp(settings->respawnSpeedFactor * crash.speedAtCrash, 0.0f, settings->respawnMaxSpeed);
        // The expected speed is a share of the crash speed, capped at the maximum. With a factor
        // of 0.5 and a maximum of 40, for example, a crash at 100 gives 50, clamped to 40.
        EXPECT_NEAR(crash.respawnKmh, launch, 1.0f);
    }
}

INSTANTIATE_TEST_SUITE_P(FilesAndDefaults, Handling, ::testing::Values(0, 4, 11, 17, kDefaults),
                         [](const ::testing::TestParamInfo<int>& info) {
                             // Tested first, since -1 must not reach the name table.
                             if (info.param == kDefaults)
                                 return std::string("Defaults");
                             std::string name = GameMissions::kBikeNames[info.param];
                             // Test names may not contain spaces, so they become underscores.
                             std::replace(name.begin(), name.end(), ' ', '_');
                             return name;
                         });

class HandlingRates : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(level.loaded);
        biketest::AddBikeArchive();
        biketest::AddBikeFiles();
    }
    void TearDown() override {
        BikerManager::Instance()->Clear();
        Bike::ReleaseCollisionShapes();
        biketest::RemoveBikeFiles();
        biketest::RemoveBikeArchive();
        GameParameters::Instance()->game_mode = kGameModeNotChosen;
    }
    biketest::FlatLevel level;
    biketest::FlatRideHost host{level.input};
};

TEST_F(HandlingRates, FixedSteeringAndTheSprintAgreeAtEveryRate) {
    constexpr int kKestovV1 = 1;
    struct Case {
        float steering;
        // One result per frame rate, indexed like kRates.
        float turned[3];
    } cases[] = {{0.3f, {}}, {0.6f, {}}, {1.0f, {}}};
    float sprint[3] = {};
    for (int r = 0; r < 3; ++r) {
        SCOPED_TRACE(1.0f / kRates[r]);
        biketest::FlatLevel::ResetForOnePlayerGangWar();
        Bike* bike = AddPlayer(level, kKestovV1);
        // Taken by reference so the results stay in cases. The three turns and then the sprint run
        // on one bike, in the same order at each rate, which keeps the rates comparable.
        for (Case& c : cases)
            c.turned[r] = bench::Turn(*bike, host, kRates[r], c.steering);
        sprint[r] = bench::RideStraight(*bike, host, kRates[r], 6.0f).zeroToHundred;
        BikerManager::Instance()->Clear();
        Bike::ReleaseCollisionShapes();
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.steering);
        // Makes sure the bike really turned at 60 fps, because the tolerance below is 5 percent of
        // this value: a turn of 40 allows 2 either way.
        EXPECT_GT(c.turned[1], 5.0f);
        for (float turned : c.turned)
            EXPECT_NEAR(turned, c.turned[1], 0.05f * c.turned[1]);
    }
    // Full steering must turn the bike further than 0.3 does, which rules out a steering input
    // that has no effect.
    EXPECT_GT(cases[2].turned[1], cases[0].turned[1]);
    // Without this, three sprints that all reported zero would agree perfectly and pass. A
    // reference of 5 seconds allows 0.25 either way.
    ASSERT_GT(sprint[1], 0.0f);
    for (float seconds : sprint)
        EXPECT_NEAR(seconds, sprint[1], 0.05f * sprint[1]);
}

} // namespace
