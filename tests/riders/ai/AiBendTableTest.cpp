// The level's bend table on a stadium road (two 200 m straights joined by bends of
// 30 m, its middle a polyline of 10 m steps as a level's track path is): the turns it
// reads against the road's own directions, a table per install, and the computer
// riders' speed cap from it against the cap walked along the road.
#include "riders/ai/AiBendTable.h"

#include "core/MathUtil.h"
#include "core/Spline.h"
#include "game/DifficultySettings.h"
#include "game/GameParameters.h"
#include "game/GameSettings.h"
#include "physics/Bike.h"
#include "physics/BikeTrack.h"
#include "riders/Character.h"
#include "riders/ai/ComputerBikeAi.h"
#include "riders/ai/ComputerBikeController.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <optional>
#include <vector>

namespace {

constexpr float kStraight = 200.0f;
constexpr float kBendRadius = 30.0f;
constexpr float kPathStep = 10.0f;
constexpr float kForce = 350.0f;       // the difficulty's centrifugal force
constexpr float kFastestBend = 300.0f; // km/h: a bend that holds a bike below this matters

// The middle of the road, riding anticlockwise seen from above (every bend to the left).
class StadiumRoad : public BikeTrack {
public:
    explicit StadiumRoad(float straight = kStraight) {
        const float perimeter = 2.0f * straight + kTwoPi * kBendRadius;
        const int points = int(std::lround(perimeter / kPathStep));
        std::vector<Vector3> middle;
        for (int i = 0; i < points; ++i)
            middle.push_back(At(perimeter * float(i) / float(points), straight));
        line.ComputeLength(middle, true);
    }
    float GetLength() const override { return line.GetLength(); }
    float FindDistance(const Vector3&, int) override { return 0.0f; }
    Vector3 TrackSpaceToWorld(float distance, float, Vector3* direction) const override {
        Vector3 along;
        const Vector3 point = line.GetPointAndDirection(distance, along);
        if (direction)
            *direction = along;
        return point;
    }
    bool CastRay(const Vector3&, const Vector3&, Vector3*) override { return false; }

private:
    // The point `s` metres round: along +x, the bend round to -x (left is -z), back.
    static Vector3 At(float s, float straight) {
        const float bend = kPi * kBendRadius;
        if (s < straight)
            return {s, 0.0f, 0.0f};
        s -= straight;
        if (s < bend) {
            const float a = s / kBendRadius;
            return {straight + kBendRadius * std::sin(a), 0.0f, -kBendRadius * (1.0f - std::cos(a))};
        }
        s -= bend;
        if (s < straight)
            return {straight - s, 0.0f, -2.0f * kBendRadius};
        const float a = (s - straight) / kBendRadius;
        return {-kBendRadius * std::sin(a), 0.0f, -kBendRadius * (1.0f + std::cos(a))};
    }

    Polyline line;
};

class NoLengthRoad : public StadiumRoad {
public:
    float GetLength() const override { return 0.0f; }
};

// The turn over the 5 m from `metres` round, from the road's own directions.
float WalkedTurn(const BikeTrack& road, float metres) {
    const float length = road.GetLength();
    const auto directionAt = [&](float at) {
        Vector3 direction;
        road.TrackSpaceToWorld(at / length - std::floor(at / length), 0.5f, &direction);
        return direction;
    };
    return AiBendTable::TurnBetween(directionAt(metres), directionAt(metres + AiBendTable::kStretch));
}

class BendTable : public ::testing::Test {
protected:
    void TearDown() override { BikeTrack::Install(nullptr); }
    StadiumRoad road;
};

TEST_F(BendTable, TheTurnsFollowTheRoad) {
    AiBendTable table;
    table.Build(road);
    EXPECT_EQ(table.GetSampleCount(), int(std::lround(road.GetLength() / AiBendTable::kSpacing)));
    const float length = road.GetLength();
    const float inTheBend = AiBendTable::kStretch / kBendRadius; // radians, to the left
    struct Case {
        const char* what;
        float metres;
        float turn, tolerance;
    } cases[] = {
        {"the first straight", 100.0f, 0.0f, 1e-4f},
        {"the first bend", kStraight + 40.0f, inTheBend, 0.02f * inTheBend},
        {"the back straight", kStraight + kPi * kBendRadius + 100.0f, 0.0f, 1e-4f},
        {"the last bend", length - 40.0f, inTheBend, 0.02f * inTheBend},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(table.TurnAhead(c.metres / length, 0.0f), c.turn, c.tolerance) << c.what;
    // A read past the lap's end goes on from its start, between the same samples.
    EXPECT_FLOAT_EQ(table.TurnAhead(0.99f, 0.05f * length + 12.3f), table.TurnAhead(0.04f, 12.3f));
    EXPECT_FLOAT_EQ(table.TurnAhead(0.5f, 2.0f * length), table.TurnAhead(0.5f, 0.0f));
}

TEST_F(BendTable, EveryTurnThatMattersStaysWithinTheTableErrorOfTheRoad) {
    AiBendTable table;
    table.Build(road);
    const float length = road.GetLength();
    const float matters = AiBendTable::kStretch * kForce / (kFastestBend * kFastestBend); // radians
    int checked = 0;
    for (float metres = 0.0f; metres < length; metres += 0.1f) {
        const float walked = WalkedTurn(road, metres);
        if (std::fabs(walked) < matters)
            continue;
        ++checked;
        ASSERT_NEAR(table.TurnAhead(metres / length, 0.0f), walked,
                    AiBendTable::kTurnError * std::fabs(walked))
            << metres << " m round";
    }
    EXPECT_GT(checked, 1000) << "the bends were read";
}

TEST_F(BendTable, EachInstalledTrackHasItsOwnTable) {
    EXPECT_EQ(AiBendTable::Current(), nullptr) << "no track";
    // A new track where the last one was gets a table of its own.
    std::optional<StadiumRoad> installed(std::in_place, kStraight);
    BikeTrack::Install(&*installed);
    const AiBendTable* first = AiBendTable::Current();
    ASSERT_NE(first, nullptr);
    EXPECT_FLOAT_EQ(first->GetLength(), installed->GetLength());
    installed.emplace(2.0f * kStraight);
    BikeTrack::Install(&*installed);
    ASSERT_NE(AiBendTable::Current(), nullptr);
    EXPECT_FLOAT_EQ(AiBendTable::Current()->GetLength(), installed->GetLength());
    NoLengthRoad flat;
    BikeTrack::Install(&flat);
    EXPECT_EQ(AiBendTable::Current(), nullptr) << "a track without length has no bends";
}

// The computer rider's cap on the stadium: wherever it binds it is the cap walked along
// the road's directions, to the last bit, so a table changes no rider's line.
class CapOnTheStadium : public BendTable {
protected:
    void SetUp() override {
        *GameSettings::Instance() = GameSettings();
        GameParameters::Instance()->raceType = kRaceTypeRace;
        DifficultySettings::Instance()->track.maxCentrifugalForce = kForce;
        BikeTrack::Install(&road);
        controller = new ComputerBikeController(&planned);
        rider.SetController(controller);
        rider.SetBike(&bike);
        rider.Activate();
        rider.SetState(CHAR_STATE_RIDING);
    }
    void TearDown() override {
        rider.SetBike(nullptr);
        BendTable::TearDown();
    }
    // The cap from the rules alone: the tightest held stretch, the stretches braking
    // reaches beyond it.
    float WalkedCap() const {
        std::array<float, ComputerBikeController::kHeldStretches> held;
        for (size_t i = 0; i < held.size(); ++i)
            held[i] = ComputerBikeController::WalkedTurn(bike, int(i));
        std::vector<float> beyond;
        for (int i = 0; i < ComputerBikeController::BrakingStretches(bike.GetSpeed()); ++i)
            beyond.push_back(ComputerBikeController::CurvatureSpeedLimit(ComputerBikeController::RadiusOfTurn(
                ComputerBikeController::WalkedTurn(bike, ComputerBikeController::kHeldStretches + i))));
        const float heldLimit =
            ComputerBikeController::CurvatureSpeedLimit(ComputerBikeController::TightestTurnRadius(held));
        return ComputerBikeController::BrakingSpeedLimit(
            heldLimit, beyond, ComputerBikeController::GetSettings().brakingDeceleration);
    }

    Bike bike;
    Character rider;
    ComputerBikeAi planned{&rider};
    ComputerBikeController* controller = nullptr;
};

TEST_F(CapOnTheStadium, TheCapThatBindsIsTheWalkedOne) {
    const float length = road.GetLength();
    int bound = 0;
    for (float speed : {40.0f, 200.0f}) { // braking looks 15 m and 260 m past the held 25 m
        bike.speed = speed;
        for (float ceiling : {60.0f, 105.0f, 140.0f, 400.0f}) {
            for (float metres = 0.0f; metres < length; metres += 0.7f) {
                bike.trackPlace.lapFraction = metres / length;
                const float walked = WalkedCap();
                bound += walked < ceiling ? 1 : 0;
                ASSERT_EQ(std::min(ceiling, controller->SpeedLimitAhead(bike, ceiling)),
                          std::min(ceiling, walked))
                    << speed << " km/h wanting " << ceiling << " km/h at " << metres << " m";
            }
        }
    }
    EXPECT_GT(bound, 1000) << "the cap bound";
}

} // namespace
