// The watchdog on the ring road: run-away positions after the start delay, the stuck
// flag a computer controller sets, and its own stuck rule for a human rider (standing
// still, or held at a wall below walking pace).
#include "physics/BikeWatchdog.h"
#include "BikeTestWorld.h"
#include "TestController.h"
#include "core/TimeInfo.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

constexpr float kDt = 0.1f;

class BikeWatchdogTest : public ::testing::Test {
protected:
    void SetUp() override {
        rider = world.AddRider(0, false);
        rider->state = CHAR_STATE_RIDING;
        bike = rider->GetBike();
        bike->position = Vector3(0.0f, 0.0f, 0.0f);
    }
    BikeWatchdog& Dog() { return *bike->watchdog; }
    // Runs the watchdog for `seconds` and returns the resets it sent.
    int Run(float seconds) {
        const int before = Dog().resets;
        for (float t = 0.0f; t < seconds - 1e-4f; t += kDt)
            Dog().Update(kDt);
        return Dog().resets - before;
    }

    biketest::World world;
    Character* rider = nullptr;
    Bike* bike = nullptr;
};

TEST_F(BikeWatchdogTest, RunAwayPositionsResetAfterTheStartDelay) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const struct {
        Vector3 at;
        bool track;
        bool resets;
    } cases[] = {
        {{10001.0f, 0.0f, 0.0f}, true, true},   {{0.0f, -10001.0f, 0.0f}, true, true},
        {{0.0f, 0.0f, nan}, true, true},        {{10000.0f, 0.0f, -10000.0f}, true, false},
        {{10001.0f, 0.0f, 0.0f}, false, false},
    };
    for (const auto& c : cases) {
        bike->watchdog = std::make_unique<BikeWatchdog>(bike);
        BikeTrack::Install(c.track ? &world.track : nullptr);
        bike->position = c.at;
        EXPECT_EQ(Run(4.9f), 0) << c.at.x << " " << c.at.y;
        EXPECT_EQ(Run(0.3f) > 0, c.resets) << c.at.x << " " << c.at.y;
    }
    BikeTrack::Install(&world.track);
}

TEST_F(BikeWatchdogTest, RaisedStuckFlagResetsOnceUntilCleared) {
    Dog().SetStuck(true);
    EXPECT_EQ(Run(4.9f), 0); // the start delay
    Dog().SetStuck(false);
    EXPECT_EQ(Run(0.3f), 0);

    Dog().SetStuck(true);
    EXPECT_EQ(Run(kDt), 1);
    EXPECT_EQ(Run(3.0f), 0);
    Dog().SetStuck(true); // copied in again every frame: still the same raising
    EXPECT_EQ(Run(kDt), 0);
    Dog().SetStuck(false);
    Dog().SetStuck(true);
    EXPECT_EQ(Run(kDt), 1);

    Dog().SetStuck(false);
    Dog().SetEnabled(false);
    Dog().SetStuck(true);
    EXPECT_EQ(Run(1.0f), 0);
}

TEST_F(BikeWatchdogTest, AHumanPushingWithoutMovingIsStuckAfterFiveSeconds) {
    rider->humanPlayers = 1;
    auto* controller = new biketest::TestController;
    controller->SetComputerControlled(0);
    rider->SetController(controller);
    Run(5.0f); // the start delay
    const struct {
        const char* what;
        float accelerator, brake;
        float step; // metres moved per update
        CharState state;
        CrashState crashState;
        bool resets;
        bool wall = false; // a wall touched in every update
    } cases[] = {
        {"accelerating against a wall", 1.0f, 0.0f, 0.0f, CHAR_STATE_RIDING, kCrashRiding, true},
        {"braking against a wall", 0.0f, 1.0f, 0.0f, CHAR_STATE_RIDING, kCrashRiding, true},
        {"standing without a pedal", 0.3f, 0.3f, 0.0f, CHAR_STATE_RIDING, kCrashRiding, false},
        {"backing out slowly", 0.0f, 1.0f, 0.06f, CHAR_STATE_RIDING, kCrashRiding, false},
        {"crashed", 1.0f, 0.0f, 0.0f, CHAR_STATE_RIDING, kCrashed, false},
        {"before the race", 1.0f, 0.0f, 0.0f, CHAR_STATE_NONE, kCrashRiding, false},
        // Below walking pace (8 km/h) along a wall, a tunnel's as any: held there.
        {"scraping a wall at 7 km/h", 1.0f, 0.0f, 0.19f, CHAR_STATE_RIDING, kCrashRiding, true, true},
        {"scraping a wall at 2 km/h", 1.0f, 0.0f, 0.055f, CHAR_STATE_RIDING, kCrashRiding, true, true},
        {"riding off along a wall at 10 km/h", 1.0f, 0.0f, 0.28f, CHAR_STATE_RIDING, kCrashRiding, false, true},
        {"at 7 km/h, no wall", 1.0f, 0.0f, 0.19f, CHAR_STATE_RIDING, kCrashRiding, false},
        {"backing along a wall at 7 km/h", 0.0f, 1.0f, 0.19f, CHAR_STATE_RIDING, kCrashRiding, false, true},
    };
    for (const auto& c : cases) {
        controller->accelerator = c.accelerator;
        controller->SetBrake(c.brake);
        rider->state = c.state;
        bike->crash.crashState = c.crashState;
        int resets = 0;
        float stuckAt = -1.0f;
        for (int i = 0; i < 70; ++i) {
            bike->position = bike->position + Vector3(c.step, 0.0f, 0.0f);
            bike->life.storedVelocity = Vector3(c.step / kDt, 0.0f, 0.0f);
            bike->life.wallContacts += c.wall ? 1 : 0;
            const int before = Dog().resets;
            Dog().Update(kDt);
            if (Dog().resets > before && stuckAt < 0.0f)
                stuckAt = float(i + 1) * kDt;
            resets += Dog().resets - before;
        }
        EXPECT_EQ(resets > 0, c.resets) << c.what;
        if (c.resets) {
            // Counted from the first full sample: five samples of 1 s, plus the first one.
            EXPECT_GE(stuckAt, 5.0f) << c.what;
            EXPECT_LE(stuckAt, 6.05f) << c.what;
            EXPECT_EQ(resets, 1) << c.what; // again only after five more samples
        }
        // Any sample that does not count starts over.
        controller->accelerator = 0.0f;
        controller->SetBrake(0.0f);
        Run(2.0f);
    }
}

} // namespace
