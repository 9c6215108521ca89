// The bike's track rules as plain numbers: lap counting through the jump filter, the
// start grid, the steering curves and the respawn's free-spot search.
#include "core/GameModes.h"
#include "core/MathUtil.h"
#include "physics/Bike.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Feeds the bike's track, grid, steering and respawn rules with plain numbers, without a level or
// physics step. Most of the rules are static functions; the lap, mass shift and boost tests use a
// bare Bike and read its fields. Lap position is kept as a count, a fraction and their sum, which
// have to agree after each change. The respawn tests pass a straight 500 m track as a function, so
// fractions turn into metres by hand.
TEST(BikeLapTest, LapCountingAcrossTheLine) {
    struct Case {
        float first, second;
        int laps;
        float fraction;
    } cases[] = {
        {0.95f, 0.02f, 2, 0.02f}, // forwards over the line
        {0.02f, 0.95f, 0, 0.95f}, // backwards over the line
        {0.3f, 0.6f, 1, 0.3f},    // a jump is ignored
        {0.3f, 0.35f, 1, 0.35f},
    };
    for (const Case& c : cases) {
        Bike bike;
        // Starts in lap 1, so that crossing the line backwards has a lap to take away.
        bike.SetTrackPosition(1.0f + c.first);
        // A change of nearly a whole lap is read as crossing the line: 0.95 to 0.02 is -0.93, in
        // truth 0.07 forwards. A change of 0.3 fits neither a step nor a crossing, so the old
        // place is kept.
        bike.ApplyTrackDistance(c.second);
        EXPECT_EQ(bike.trackPlace.lapCount, c.laps) << c.first << " -> " << c.second;
        EXPECT_FLOAT_EQ(bike.trackPlace.lapFraction, c.fraction);
        EXPECT_FLOAT_EQ(bike.trackPlace.totalTrackPosition, c.laps + c.fraction);
        // After an ignored jump this stays at the old fraction, so the next measurement is
        // compared with the last accepted one.
        EXPECT_FLOAT_EQ(bike.trackPlace.previousLapFraction, c.fraction);
    }
}

TEST(BikeLapTest, FirstMeasurementKeepsTheGridValue) {
    // "init bike" puts the bike on the grid before the first measurement.
    Bike placed;
    placed.SetTrackPosition(0.98f);
    // 0.48 of a lap away from the grid, further than the 0.3 refused as a jump above.
    placed.ApplyTrackDistance(0.5f);
    EXPECT_FLOAT_EQ(placed.trackPlace.totalTrackPosition, 0.98f);
}

TEST(BikeLapTest, SetTrackPositionSplitsLapsAndFraction) {
    Bike bike;
    bike.SetTrackPosition(2.25f);
    EXPECT_EQ(bike.trackPlace.lapCount, 2);
    EXPECT_FLOAT_EQ(bike.trackPlace.lapFraction, 0.25f);
    // Set along with the rest, or the next measurement would be compared with the place before the
    // move.
    EXPECT_FLOAT_EQ(bike.trackPlace.previousLapFraction, 0.25f);
    EXPECT_FLOAT_EQ(bike.trackPlace.totalTrackPosition, 2.25f);
}

TEST(BikeLapTest, LateralBetweenTheEdges) {
    float width = 0.0f;
    EXPECT_FLOAT_EQ(Bike::LateralBetween({3, 0, 0}, {0, 0, 0}, {12, 0, 0}, &width), 0.25f);
    EXPECT_FLOAT_EQ(width, 12.0f);
    // Points outside the road aren't clamped: 6 m beyond the first edge of a 12 m road is -0.5.
    // The width pointer may be null.
    EXPECT_FLOAT_EQ(Bike::LateralBetween({-6, 0, 0}, {0, 0, 0}, {12, 0, 0}, nullptr), -0.5f);
    // Edges in the same place leave no width to divide by; the result is then the middle.
    EXPECT_EQ(Bike::LateralBetween({3, 0, 0}, {1, 0, 0}, {1, 0, 0}, &width), 0.5f);
}

TEST(BikeGridTest, SlotsAndJackBikeLead) {
    const float laterals[] = {0.26f, 0.7f, 0.3f, 0.74f, 0.3f, 0.7f, 0.3f, 0.7f, 0.3f, 0.7f};
    // Rows of 4 m from the start point, by slot: slot 2 is in front at 0, slot 0 stands 8 m back.
    const float steps[] = {-2, -1, 0, -3, -4, -5, -6, -7, -8, -9};
    const float length = 500.0f;
    for (int slot = 0; slot < kGridSlots; ++slot) {
        EXPECT_EQ(Bike::GridLateral(slot), laterals[slot]);
        // The offset is a fraction of a lap, so it is multiplied by the length to compare metres:
        // slot 0 gives -0.016 x 500 = -8.
        EXPECT_NEAR(Bike::GridOffset(slot, length, kGameModeGangWar, 30.0f) * length, steps[slot] * 4.0f,
                    0.01f)
            << slot;
    }
    // In this mode slot 1 gets the given lead in metres, while slot 2 stays at the start point.
    EXPECT_NEAR(Bike::GridOffset(1, length, kGameModeJackBike, 30.0f) * length, 30.0f, 0.01f);
    EXPECT_NEAR(Bike::GridOffset(2, length, kGameModeJackBike, 30.0f) * length, 0.0f, 0.01f);
    // Without a track length there is nothing to divide by, so the offset is 0.
    EXPECT_EQ(Bike::GridOffset(3, 0.0f, kGameModeGangWar, 30.0f), 0.0f);
}

TEST(BikeSteeringTest, SpeedScaleAndLeanAttenuation) {
    const float inertia = 85.0f * kPi / 180.0f;
    // The scale falls evenly from 1 to the factor 0.5 just below 200, then jumps back to 1.
    // Reverse speed counts by its size. A lean of 20 degrees at 250 multiplies by the cosine of
    // the full 85 degrees, about 0.087.
    struct Case {
        float speed, lean, expected;
    } cases[] = {
        {0.0f, 0.0f, 1.0f},     {100.0f, 0.0f, 0.75f}, {199.999f, 0.0f, 0.5f},
        {200.0f, 0.0f, 1.0f},   {250.0f, 0.0f, 1.0f},  {250.0f, 20.0f * kPi / 180.0f, std::cos(inertia)},
        {-100.0f, 0.0f, 0.75f},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(Bike::SteeringCurve(c.speed, c.lean, 1.0f, 0.5f, 200.0f, inertia, 180.0f), c.expected,
                    1e-4f)
            << c.speed << " " << c.lean;
    // Below the inertia speed the angle shrinks: half speed, half the angle.
    EXPECT_NEAR(Bike::SteeringCurve(90.0f, 20.0f * kPi / 180.0f, 2.0f, 1.0f, 200.0f, inertia, 180.0f),
                2.0f * std::cos(inertia * 0.5f), 1e-4f);
}

TEST(BikeQueryTest, MassShiftFactorsWithoutDivisionByZero) {
    Bike bike;
    bike.handling.wheelie = true;
    bike.handling.massShift = 0.4f;
    EXPECT_FLOAT_EQ(bike.GetMassShiftFactor(), 0.5f);
    // A limit of zero gives factor 0 and no division.
    bike.tuning.maxMassShiftForward = 0.0f;
    EXPECT_EQ(bike.GetMassShiftFactor(), 0.0f);
    bike.handling.wheelie = false;
    bike.handling.stoppie = true;
    // In a stoppie the shift is negative, but the factor still comes out positive.
    bike.handling.massShift = -0.6f;
    EXPECT_FLOAT_EQ(bike.GetMassShiftFactor(), 0.5f);
    bike.tuning.maxMassShiftBackward = 0.0f;
    EXPECT_EQ(bike.GetMassShiftFactor(), 0.0f);
    bike.handling.stoppie = false;
    EXPECT_EQ(bike.GetMassShiftFactor(), 0.0f);
}

TEST(BikeQueryTest, BoostStoreIsCapped) {
    Bike bike;
    // AddBoost takes a share of the full store of 0.8, so 0.5 adds 0.4.
    bike.AddBoost(0.5f);
    EXPECT_FLOAT_EQ(bike.handling.boostAmount, 0.4f);
    bike.AddBoost(1.0f);
    EXPECT_TRUE(bike.IsBoostFull());
    // SetBoostAmount takes the amount itself, and the same cap of 0.8 holds.
    bike.SetBoostAmount(5.0f);
    EXPECT_FLOAT_EQ(bike.handling.boostAmount, 0.8f);
}

TEST(BikeTablesTest, VariantsModelsAndFolders) {
    // The first 15 variants go through the five models three times; the last three share model 5.
    const int models[kBikeVariantCount] = {0, 1, 2, 3, 4, 0, 1, 2, 3, 4, 0, 1, 2, 3, 4, 5, 5, 5};
    for (int v = 0; v < kBikeVariantCount; ++v)
        EXPECT_EQ(Bike::ModelOfVariant(v), models[v]) << v;
    // The number at the end of the folder doesn't follow the variant's order: variant 6 has _2,
    // but the later variant 13 has _1.
    EXPECT_EQ(Bike::VariantFolder(6), "<PP>\\Bikes\\kestov_2\\");
    EXPECT_EQ(Bike::VariantFolder(13), "<PP>\\Bikes\\tarsk950_1\\");
    EXPECT_EQ(Bike::ModelFolder(5), "\\Bikes\\vortan\\");
    // The second argument is the caller's name, which starts the logged message.
    EXPECT_EQ(Bike::CheckVariant(18, "Bike::Init"), 0);
    EXPECT_NE(testsupport::ReadLog().find("Bike::Init: bike variant 18 is not 0..17, using variant 0"),
              std::string::npos);
}

// A straight track along +z, 500 m long and 12 m wide: lap fraction d and lateral l
// lie at (l x 12, 0, d x 500).
Vector3 StraightSpot(float d, float l, void*) { return {l * 12.0f, 0.0f, d * 500.0f}; }

TEST(BikeRespawnTest, StepsBackFromANearBike) {
    // An entry holds position, speed in km/h, track position and lateral; this bike stands exactly
    // on the wanted spot.
    std::vector<Bike::OtherBike> others = {{{6.0f, 0.0f, 250.0f}, 0.0f, 0.5f, 0.5f}};
    const float step = 6.0f / 500.0f;
    Bike::SpotSearch search = Bike::FindFreeSpot(0.5f, 0.5f, step, 500.0f, others, StraightSpot, nullptr);
    EXPECT_TRUE(search.valid);
    EXPECT_NEAR(search.total * 500.0f, 244.0f, 0.01f); // one 6 m step: 6 m away is clear
    others[0].position.z = 247.0f;                     // 3 m behind the spot: two steps
    // At 250 and at 244 the other bike is 3 m away, too near both times; at 238 it is 9 m away.
    search = Bike::FindFreeSpot(0.5f, 0.5f, step, 500.0f, others, StraightSpot, nullptr);
    EXPECT_NEAR(search.total * 500.0f, 238.0f, 0.01f);
    EXPECT_EQ(search.lateral, 0.5f);
}

TEST(BikeRespawnTest, FastBikeBehindMirrorsTheLine) {
    // 20 m behind at lateral 0.3, riding 120 km/h: the spot moves to 0.8.
    std::vector<Bike::OtherBike> others = {{{3.6f, 0.0f, 230.0f}, 120.0f, 0.46f, 0.3f}};
    Bike::SpotSearch search =
        Bike::FindFreeSpot(0.5f, 0.3f, 6.0f / 500.0f, 500.0f, others, StraightSpot, nullptr);
    EXPECT_TRUE(search.valid);
    // The search changes the line and not the distance, so the total below stays 0.5.
    EXPECT_FLOAT_EQ(search.lateral, 0.8f);
    EXPECT_FLOAT_EQ(search.total, 0.5f);
    // Slow, or more than 40 m behind, or ahead: the line stays.
    for (Bike::OtherBike other : {Bike::OtherBike{{3.6f, 0, 230}, 40.0f, 0.46f, 0.3f},
                                  Bike::OtherBike{{3.6f, 0, 200}, 120.0f, 0.4f, 0.3f},
                                  Bike::OtherBike{{3.6f, 0, 260}, 120.0f, 0.52f, 0.3f}}) {
        search = Bike::FindFreeSpot(0.5f, 0.3f, 6.0f / 500.0f, 500.0f, {other}, StraightSpot, nullptr);
        EXPECT_FLOAT_EQ(search.lateral, 0.3f);
    }
    EXPECT_EQ(Bike::MirrorLateral(0.05f), 0.5f); // 1.05 leaves the road
    EXPECT_FLOAT_EQ(Bike::MirrorLateral(0.7f), 0.2f);
}

TEST(BikeRespawnTest, CyclingLinesEndAfterSixteenPasses) {
    std::vector<Bike::OtherBike> others;
    const float laterals[] = {0.05f, 0.15f, 0.45f, 0.65f, 0.95f};
    const float behind[] = {10.0f, 15.0f, 20.0f, 25.0f, 30.0f};
    // Fast bikes across the width of the road, 10 to 30 m back. That is too far to cause a step
    // back from the spot, so the search keeps changing lines. Position and track position agree:
    // 10 m behind is z = 240 and 0.48.
    for (int i = 0; i < 5; ++i)
        others.push_back({{laterals[i] * 12.0f, 0.0f, 250.0f - behind[i]},
                          150.0f,
                          0.5f - behind[i] / 500.0f,
                          laterals[i]});
    Bike::SpotSearch search =
        Bike::FindFreeSpot(0.5f, 0.5f, 6.0f / 500.0f, 500.0f, others, StraightSpot, nullptr);
    EXPECT_FALSE(search.valid);
    // The pass limit is what ends the search; the result is then marked as not valid and an error
    // is logged.
    EXPECT_EQ(search.passes, Bike::kMaxSpotPasses);
    EXPECT_NE(
        testsupport::ReadLog().find("Bike::ResetBikeToTrackSpacePosition: no free spot after 16 passes"),
        std::string::npos);
}

} // namespace
