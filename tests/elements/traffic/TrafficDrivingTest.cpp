// How a vehicle drives: its speed factor for the bend ahead, the vehicle in front (a
// closed route's end between them too), human players in its lane and in its route's
// waiting zone, forced stops and the wait after standing; the same drive at any frame
// rate; and the wheels' turn with the distance driven.
#include "TrafficTestSupport.h"

#include "game/GameSettings.h"
#include "kit/gfx/frame.h"
#include "physics/Bike.h"
#include "riders/BikerManager.h"
#include "riders/Character.h"
#include "tests/physics/FlatLevel.h"

#include <cmath>

namespace {

using traffictest::TrafficTest;

constexpr float kDt = 0.02f;
constexpr float kSpeed = 10.0f; // m/s

class Driving : public TrafficTest {
protected:
    // A car set up on the route at the parameter, driving at kSpeed (backwards with a
    // negative speed), on a straight road.
    std::unique_ptr<TrafficVehicle> Car(TrafficRoute& route, float param, int kind = 0, float speed = kSpeed) {
        auto car = std::make_unique<TrafficVehicle>();
        car->Setup(kind, 0, 0.5f, param, 0.0f, speed / route.length, 0.3f, 0.02f, &route, speed);
        car->bendAhead = 0.0f;
        return car;
    }
    // Seconds of frames from now for which the speed control holds the car standing
    // (at most `limit`).
    static float StandingTime(TrafficVehicle& car, float limit) {
        float stood = 0.0f;
        do {
            car.ControlSpeed(kDt);
            stood += car.speedFactor == 0.0f ? kDt : 0.0f;
        } while (car.speedFactor == 0.0f && stood < limit);
        return stood;
    }
};

TEST_F(Driving, TheSpeedFactorComesFromTheBendAheadAndTheVehicleInFront) {
    // A 100 m route: a parameter of 0.01 is a metre.
    struct Case {
        const char* what;
        float bend;
        int leaderKind; // -1: no leader
        float leaderParam, param, leaderFactor;
        bool backwards;
        float factor;
        bool braking, immediate;
    } cases[] = {
        {"a bend of 0.6 turns the cosine to 0: the limit", 0.6f, -1, 0, 0.5f, 1, false, 0.2f, false, false},
        {"a gentle bend", 0.1f, -1, 0, 0.5f, 1, false, std::cos(0.3f), false, false},
        {"7 m behind a car stops at once", 0, 0, 0.57f, 0.5f, 0.8f, false, 0.0f, true, true},
        {"12 m behind takes the car's factor", 0, 0, 0.62f, 0.5f, 0.6f, false, 0.6f, true, false},
        {"30 m behind drives on", 0, 0, 0.8f, 0.5f, 0.6f, false, 1.0f, false, false},
        {"17 m behind a bus stops", 0, 4, 0.67f, 0.5f, 1, false, 0.0f, true, true},
        {"the leader 4 m on across a closed route's end", 0, 0, 0.02f, 0.98f, 1, false, 0.0f, true, true},
        {"driving backwards the leader lies below", 0, 0, 0.43f, 0.5f, 1, true, 0.0f, true, true},
        {"backwards, one numerically ahead is behind", 0, 0, 0.57f, 0.5f, 1, true, 1.0f, false, false},
    };
    TrafficRoute& route = Route(100, "");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const float speed = c.backwards ? -kSpeed : kSpeed;
        auto car = Car(route, c.param, 0, speed);
        auto leader = c.leaderKind >= 0 ? Car(route, c.leaderParam, c.leaderKind, speed) : nullptr;
        car->leader = leader.get();
        if (leader)
            leader->speedFactor = c.leaderFactor;
        car->bendAhead = c.bend;
        car->ControlSpeed(kDt);
        EXPECT_NEAR(car->speedFactor, c.factor, 1e-5f);
        EXPECT_EQ(car->braking, c.braking);
        EXPECT_NEAR(car->targetRouteSpeed, c.factor * car->baseRouteSpeed, 1e-7f);
        if (c.immediate) {
            EXPECT_NEAR(car->routeSpeed, car->targetRouteSpeed, 1e-7f) << "at once";
        } else if (c.factor < 1.0f) {
            EXPECT_GT(std::fabs(car->routeSpeed), std::fabs(car->targetRouteSpeed)) << "on the way";
        }
    }
}

TEST_F(Driving, TheSameDriveAtFiftyAndAHundredAndFiftyFramesASecond) {
    // A car 20 m behind one at a quarter of its speed closes on that speed; its speed
    // every 0.2 s for a second.
    TrafficRoute& route = Route(1000, "");
    std::vector<float> speeds[2];
    const float frameTimes[2] = {1.0f / 50.0f, 1.0f / 150.0f};
    constexpr float kSample = 0.2f;
    for (int run = 0; run < 2; ++run) {
        auto car = Car(route, 0.1f);
        auto ahead = Car(route, 0.12f);
        car->leader = ahead.get();
        ahead->speedFactor = 0.25f;
        const float dt = frameTimes[run];
        for (int frame = 1; frame <= int(std::lround(1.0f / dt)); ++frame) {
            car->ControlSpeed(dt);
            if (frame % int(std::lround(kSample / dt)) == 0)
                speeds[run].push_back(car->routeSpeed * route.length);
        }
    }
    ASSERT_EQ(speeds[0].size(), 5u);
    ASSERT_EQ(speeds[1].size(), 5u);
    for (size_t k = 0; k < 5; ++k)
        EXPECT_NEAR(speeds[1][k], speeds[0][k], 0.05f * speeds[0][k]) << "at " << kSample * float(k + 1) << " s";
    EXPECT_LT(speeds[0].back(), 0.35f * kSpeed) << "near a quarter of its speed";
}

TEST_F(Driving, WheelsTurnOncePerTheirRoundAndEachStartsFurtherRound) {
    TrafficRoute& route = Route(100, "");
    auto car = Car(route, 0.1f);
    kit::gfx::Frame wheels[2];
    wheels[1].modelling.pos = {0.8f, 0.3f, 1.2f};
    car->wheelFrames = {&wheels[0], &wheels[1]};
    // Not drawn: no turn.
    car->SpinWheels(kDt);
    EXPECT_FLOAT_EQ(car->wheelAngle, 0.0f);
    // 2 pi x 0.3 m = 1.885 m: one whole turn; a quarter of it turns up into forward.
    const float round = 2.0f * float(M_PI) * TrafficVehicle::kWheelRadius;
    car->visible = true;
    car->SpinWheels(0.25f * round / kSpeed);
    EXPECT_NEAR(car->wheelAngle, 0.5f * float(M_PI), 1e-4f);
    EXPECT_NEAR(std::fabs(wheels[0].modelling.up.z), 1.0f, 1e-4f);
    car->SpinWheels(0.75f * round / kSpeed);
    EXPECT_NEAR(car->wheelAngle, 2.0f * float(M_PI), 1e-4f);
    EXPECT_NEAR(wheels[0].modelling.up.y, 1.0f, 1e-4f);
    // The second wheel keeps its place and stays 50 degrees further round.
    EXPECT_NEAR(wheels[1].modelling.up.y, std::cos(50.0f * float(M_PI) / 180.0f), 1e-4f);
    EXPECT_FLOAT_EQ(wheels[1].modelling.pos.x, 0.8f);
    EXPECT_FLOAT_EQ(wheels[1].modelling.pos.z, 1.2f);
    car->wheelFrames.clear();
}

// On the flat level's oval (a track length for the lap-fraction gaps and its invalid
// respawn areas), with player 0's bike placed by hand.
class DrivingOnLevel : public Driving {
protected:
    void SetUp() override {
        Driving::SetUp();
        level.ResetForOnePlayerGangWar();
        ASSERT_TRUE(level.loaded);
        player = new Character;
        player->id = 0;
        player->humanPlayers = 1;
        bike = new Bike;
        player->SetBike(bike);
        BikerManager::Instance()->AddRider(player);
        BikerManager::Instance()->AddBike(bike);
    }
    void TearDown() override {
        Driving::TearDown();
        BikerManager::Instance()->Clear();
        *GameSettings2::Instance() = GameSettings2();
    }
    float Laps(float metres) const { return metres / level.Length(); }
    void PlacePlayer(float lapFraction, float lateral) {
        bike->trackPlace.lapFraction = lapFraction;
        bike->trackPlace.lateral = lateral;
    }

    biketest::FlatLevel level;
    Character* player = nullptr;
    Bike* bike = nullptr;
};

TEST_F(DrivingOnLevel, APlayerInTheLaneAheadStopsOrSlowsTheVehicle) {
    struct Case {
        const char* what;
        float carAt; // lap fraction
        float metresAhead, lateralGap;
        bool switchOn;
        float factor, rate; // rate: the share of the way the frame closes
    } cases[] = {
        {"10 m ahead in the lane: a stop", 0.5f, 10.0f, 0.05f, true, 0.0f, TrafficVehicle::kPlayerStopRate},
        {"30 m ahead: half speed", 0.5f, 30.0f, 0.05f, true, 0.5f, TrafficVehicle::kCruiseRate},
        {"50 m ahead: on", 0.5f, 50.0f, 0.05f, true, 1.0f, 0.0f},
        {"in the next lane", 0.5f, 10.0f, 0.2f, true, 1.0f, 0.0f},
        {"10 m behind", 0.5f, -10.0f, 0.0f, true, 1.0f, 0.0f},
        {"10 m ahead over the start line", 0.99f, 10.0f, 0.0f, true, 0.0f, TrafficVehicle::kPlayerStopRate},
        {"\"stop if way blocked\" off", 0.5f, 10.0f, 0.0f, false, 1.0f, 0.0f},
    };
    TrafficRoute& route = Route(200, "");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GameSettings2::Instance()->stopIfWayBlocked = c.switchOn;
        auto car = Car(route, 0.5f);
        car->trackDistance = c.carAt;
        car->lateral = 0.5f;
        const float at = c.carAt + Laps(c.metresAhead);
        PlacePlayer(at - std::floor(at), 0.5f + c.lateralGap);
        car->ControlSpeed(kDt);
        EXPECT_NEAR(car->speedFactor, c.factor, 1e-5f);
        EXPECT_NEAR(car->routeSpeed, car->baseRouteSpeed * (1.0f - c.rate * (1.0f - c.factor)), 1e-6f);
    }
}

TEST_F(DrivingOnLevel, OncomingVehiclesStandShortOfTheWaitPointWhileAPlayerIsInTheZone) {
    // A 590 m route driven backwards (as the hill's oncoming line), its wait point 100 m
    // from its start; the player in the zone. The zone stop is 37.5 m of the route.
    TrafficRoute& route = Route(590, "");
    route.zoneStart = 0.4f;
    route.zoneEnd = 0.6f;
    route.waitPoint = 100.0f / 590.0f;
    for (bool inZone : {true, false}) {
        SCOPED_TRACE(inZone ? "in the zone" : "outside it");
        auto car = Car(route, 200.0f / 590.0f, 0, -11.0f);
        PlacePlayer(inZone ? 0.5f : 0.7f, 0.0f);
        // 20 s in the zone; outside it 10 s take the car 10 m past the wait point.
        for (int frame = 0; frame < (inZone ? 1000 : 500); ++frame) {
            car->ControlSpeed(kDt);
            car->Advance(kDt);
        }
        const float beforeWait = (car->routeParam - route.waitPoint) * route.length;
        if (inZone) {
            EXPECT_GT(beforeWait, 33.0f);
            EXPECT_LT(beforeWait, 38.0f);
            EXPECT_NEAR(car->routeSpeed, 0.0f, 1e-6f);
        } else {
            EXPECT_LT(beforeWait, 0.0f) << "past the wait point";
        }
    }
}

TEST_F(DrivingOnLevel, AForcedStopLastsItsTimeSixTimesFasterInAnInvalidRespawnArea) {
    TrafficRoute& route = Route(200, "");
    level.path.GetInvalidRespawnAreas().push_back({0.4f, 0.6f});
    struct Case {
        const char* what;
        float trackDistance, stop;
    } cases[] = {{"on the open road", 0.2f, 6.0f}, {"in an invalid respawn area", 0.5f, 1.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto car = Car(route, 0.5f);
        car->trackDistance = c.trackDistance;
        car->stopTimer = 6.0f;
        const float stood = StandingTime(*car, 10.0f);
        EXPECT_NEAR(stood, c.stop, 2.0f * kDt);
    }
}

TEST_F(Driving, AfterStandingBehindAnotherAVehicleWaitsAMomentBeforeItGoes) {
    TrafficRoute& route = Route(200, "");
    auto car = Car(route, 0.5f);
    auto ahead = Car(route, 0.53f); // 6 m on: a stop at once
    car->leader = ahead.get();
    car->stopTimer = -5.0f; // it has driven a while
    car->ControlSpeed(kDt);
    ASSERT_FLOAT_EQ(car->routeSpeed, 0.0f);
    EXPECT_FLOAT_EQ(car->stopTimer, -5.0f) << "it stands from the next frame on";
    car->ControlSpeed(kDt);
    EXPECT_GE(car->stopTimer, TrafficVehicle::kStandWait);
    EXPECT_LE(car->stopTimer, TrafficVehicle::kStandWait + TrafficVehicle::kStandWaitSpread);
    const float wait = car->stopTimer;
    // The car ahead gone: it stands out the wait, then drives.
    car->leader = nullptr;
    EXPECT_NEAR(StandingTime(*car, 4.0f), wait, 2.0f * kDt);
}

} // namespace
