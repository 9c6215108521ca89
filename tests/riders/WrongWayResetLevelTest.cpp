// The wrong-way reset near the start line on the flat test level: the reset puts the
// bike back on its grid line a few metres behind the best position it had, so a reset
// just after the line puts it behind the line again. Crossing it once more must not
// begin another lap.
#include "RiderLevel.h"
#include "core/GameModes.h"
#include "core/MessageNames.h"
#include "core/MessageServer.h"
#include "game/GameParameters.h"
#include "physics/Bike.h"
#include "physics/HumanBikeController.h"
#include "riders/Character.h"

#include <gtest/gtest.h>

namespace {

constexpr float kDt = 1.0f / 50.0f;
constexpr float kRideSpeed = 90.0f; // km/h
// Far enough past the line, after the reset, for a second crossing to have counted.
constexpr float kRideOnMetres = 30.0f;
constexpr int kMaxFrames = 3000;

class WrongWayResetLevel : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(level.loaded);
        biketest::AddBikeArchive();
        level.Reset();
        GameParameters* parameters = GameParameters::Instance();
        parameters->game_mode = kGameModeRace;
        parameters->player_count = 1;
        parameters->laps = 3;
    }
    void TearDown() override {
        level.Clear();
        biketest::RemoveBikeArchive();
    }
    // Rides the scripted player from the grid until its bike is `metres` past the line
    // (in track position from the grid's lap), or for at most kMaxFrames frames.
    void RideTo(Bike& bike, float metres) {
        const float target = 1.0f + metres / level.Length();
        for (int frame = 0; frame < kMaxFrames && bike.trackPlace.totalTrackPosition < target; ++frame) {
            level.DriveScripted(bike, kRideSpeed);
            level.Frame(kDt);
        }
    }

    ridertest::RiderLevel level;
};

// Resets 2, 6 and 12 m after the line and 5 m before it: the player has begun one lap.
TEST_F(WrongWayResetLevel, AResetNearTheStartLineBeginsNoSecondLap) {
    for (float resetAt : {2.0f, 6.0f, 12.0f, -5.0f}) {
        SCOPED_TRACE(resetAt);
        Character* rider =
            level.AddBikeRider(0, 1, ridertest::RiderLevel::kNoPuppet, new HumanBikeController);
        Bike& bike = *rider->GetBike();
        level.StartOnGrid();
        RideTo(bike, resetAt);
        float best = bike.trackPlace.totalTrackPosition;
        ASSERT_GE(best, 1.0f + resetAt / level.Length());
        MessageServer::Instance()->SendMessageTo(&bike, messages::kWrongWayReset.Id(), &best);
        ASSERT_LT(bike.trackPlace.totalTrackPosition, best); // put back on its grid line
        RideTo(bike, kRideOnMetres);
        ASSERT_GE(bike.trackPlace.totalTrackPosition, 1.0f + kRideOnMetres / level.Length());
        EXPECT_EQ(rider->race.lapsBegun, 1);
        EXPECT_EQ(rider->GetLap(), 1);
        level.Clear();
        level.Reset();
    }
}

} // namespace
