// The formation steering rules: the offset's slide, the limits that keep the steering
// point on the road (empty intervals included), the look-ahead's growth with speed, the
// heading match by gap, the steering filter, the speed that holds a distance, and the
// clearance from the target bike.
#include "riders/ai/AiFormationRules.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using namespace aiformation;

TEST(AiFormationRules, AFourMetreMoveSlidesForTwoSeconds) {
    for (float dt : {1.0f / 60.0f, 0.3f}) {
        OffsetSlide slide;
        slide.Set(1.0f, 5.0f);
        slide.SlideTo(1.0f, 9.0f);
        EXPECT_FLOAT_EQ(slide.timeLeft, 2.0f);
        float time = 0.0f;
        while (slide.IsSliding() && time < 10.0f) {
            slide.Step(dt);
            time += dt;
        }
        EXPECT_NEAR(time, 2.0f, dt) << dt;
        EXPECT_NEAR(slide.distance, 9.0f, 1e-4f) << dt;
        EXPECT_FLOAT_EQ(slide.lateral, 1.0f) << dt;
    }
    // Halfway through a 3-4-5 move: 2.5 m along it.
    OffsetSlide diagonal;
    diagonal.SlideTo(3.0f, 4.0f);
    diagonal.Step(1.25f);
    EXPECT_NEAR(diagonal.lateral, 1.5f, 1e-5f);
    EXPECT_NEAR(diagonal.distance, 2.0f, 1e-5f);
    // A request where the offset is: set at once, no slide and no NaN.
    OffsetSlide still;
    still.Set(2.0f, 8.0f);
    still.SlideTo(2.0f, 8.0f);
    EXPECT_FALSE(still.IsSliding());
    still.Step(0.1f);
    EXPECT_FLOAT_EQ(still.lateral, 2.0f);
    EXPECT_FLOAT_EQ(still.distance, 8.0f);
    // Set stops a slide.
    diagonal.Set(0.0f, 0.0f);
    EXPECT_FALSE(diagonal.IsSliding());
}

TEST(AiFormationRules, TheLimitsKeepThePointOnTheRoad) {
    struct Fraction {
        float lateral, margin, expected;
    } fractions[] = {
        {0.05f, 0.1f, 0.1f}, {0.95f, 0.1f, 0.9f}, {0.5f, 0.1f, 0.5f}, {0.2f, 0.7f, 0.5f},
        {0.9f, 0.6f, 0.5f},  {1.5f, -0.6f, 1.5f}, // the shipped side limit of -0.6 lets the point off the
                                                  // road a little
    };
    for (const Fraction& c : fractions)
        EXPECT_FLOAT_EQ(ClampLateralFraction(c.lateral, c.margin), c.expected)
            << c.lateral << " " << c.margin;
    struct Metres {
        float lateral, offset, width, expected;
    } metres[] = {
        {0.0f, 0.0f, 10.0f, 1.5f}, {10.0f, 0.0f, 10.0f, 8.5f}, {5.0f, 0.0f, 10.0f, 5.0f},
        {0.0f, 2.0f, 10.0f, 2.5f}, {10.0f, 2.0f, 10.0f, 9.5f}, // the offset shifts both limits
        {0.0f, 0.0f, 2.0f, 1.0f},  {9.0f, 1.0f, 2.0f, 1.5f},   // narrower than 3 m: the midpoint
        {-4.0f, 0.0f, 0.0f, 0.0f},                             // no road
    };
    for (const Metres& c : metres)
        EXPECT_FLOAT_EQ(ClampLateralMetres(c.lateral, c.offset, c.width), c.expected)
            << c.lateral << " " << c.offset << " " << c.width;
}

TEST(AiFormationRules, TheLookAheadGrowsWithSpeed) {
    struct Case {
        float speed, expected;
    } cases[] = {{50.0f, 10.0f}, {100.0f, 10.0f}, {150.0f, 15.0f}, {200.0f, 20.0f}, {250.0f, 20.0f}};
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(AheadDistance(10.0f, c.speed, 100.0f, 200.0f, 2.0f), c.expected) << c.speed;
    EXPECT_FLOAT_EQ(AheadDistance(10.0f, 150.0f, 100.0f, 100.0f, 2.0f), 20.0f);
}

TEST(AiFormationRules, TheHeadingMatchesByGap) {
    struct Case {
        float gap, min, max, expected;
    } cases[] = {
        {0.0f, 5.0f, 15.0f, 1.0f},   {5.0f, 5.0f, 15.0f, 1.0f},  {10.0f, 5.0f, 15.0f, 0.5f},
        {-10.0f, 5.0f, 15.0f, 0.5f}, {15.0f, 5.0f, 15.0f, 0.0f}, {40.0f, 5.0f, 15.0f, 0.0f},
        {6.0f, 5.0f, 5.0f, 0.0f}, // no span: a step
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(HeadingMatchWeight(c.gap, c.min, c.max), c.expected) << c.gap;
}

TEST(AiFormationRules, TheSteeringFilterSettlesAtSpringOverDamping) {
    float f = 0.0f;
    for (int i = 0; i < 200; ++i)
        f = SteeringFilterStep(f, 0.4f, 0.8f, 10.0f);
    EXPECT_NEAR(f, 20.0f, 1e-3f);
}

TEST(AiFormationRules, TheSpeedHoldsItsDistance) {
    // A target at 60 km/h; the rider starts level with it and holds 8 m behind.
    for (float dt : {1.0f / 60.0f, 1.0f / 200.0f, 0.3f}) {
        SpeedHold hold;
        hold.SetFilter(0.1f, -0.1f);
        float gap = 0.0f;
        float speed = 0.0f;
        const int steps = static_cast<int>(60.0f / dt);
        for (int i = 0; i < steps; ++i) {
            speed = hold.Step(dt, gap, 8.0f, 60.0f, speed, -0.1f, 0.3f);
            ASSERT_GE(speed, kMinDesiredSpeed);
            gap += (speed - 60.0f) / 3.6f * dt;
        }
        EXPECT_NEAR(gap, -8.0f, 0.1f) << dt;
        EXPECT_NEAR(speed, 60.0f, 0.5f) << dt;
    }
}

TEST(AiFormationRules, TheDesiredSpeedIsNeverBelowFiveKph) {
    SpeedHold hold;
    hold.SetFilter(0.1f, -0.1f);
    EXPECT_FLOAT_EQ(hold.Step(0.1f, 500.0f, 0.0f, 0.0f, 0.0f, -0.1f, 0.3f), kMinDesiredSpeed);
    EXPECT_EQ(hold.filter.value, 0.0f);
    EXPECT_FLOAT_EQ(hold.Step(0.1f, 0.0f, 0.0f, -50.0f, 0.0f, -0.1f, 0.3f), kMinDesiredSpeed);
}

// A rider overlapping its target along the road never steers at a lateral closer in
// than the clearance on its own side (further out the closer it has come); clear of it
// along the road, or aiming wide enough, it steers where it is told. Changing sides, it
// first drops back or gets ahead.
TEST(AiFormationRules, TheSteeringKeepsClearOfTheTargetBike) {
    struct Case {
        float wanted, across, gap, expected;
    } cases[] = {
        {1.5f, 1.4f, 0.0f, 1.5f},    // beside, wide enough
        {0.75f, 1.4f, 0.0f, 1.0f},   // a weave closer in than the clearance
        {0.0f, 0.5f, 2.0f, 3.0f},    // onto its line half a metre beside: 1 + 4 x 0.5 out
        {-1.5f, 1.2f, -1.0f, 1.0f},  // the other side while level: stays on its own
        {-1.5f, -0.6f, 0.5f, -2.6f}, // on the left, 0.6 m off: -1 - 4 x 0.4
        {-1.5f, -0.2f, 0.5f, -3.0f}, // 0.2 m off: -1 - 4 x 0.8, no more than 3 m out
        {0.0f, 0.2f, -3.5f, 0.0f},   // 3.5 m behind: free to move onto the line
        {0.0f, 0.2f, 3.0f, 0.0f},    // 3 m ahead: free as well
        {0.0f, 0.0f, 0.0f, 3.0f},    // right on top: out to the right-hand side
        {-0.5f, 0.0f, 0.0f, -3.0f},  // right on top, told left: the left-hand side
    };
    for (const Case& c : cases)
        EXPECT_NEAR(ClearOfTarget(c.wanted, c.across, c.gap), c.expected, 1e-5f)
            << c.wanted << " " << c.across << " " << c.gap;
    EXPECT_TRUE(IsChangingSides(-1.5f, 0.4f));
    EXPECT_FALSE(IsChangingSides(1.5f, 0.4f));
    EXPECT_FALSE(IsChangingSides(0.0f, 0.4f)); // onto the line is no change of side
    struct Passing {
        float offsetDistance, expected;
    } passes[] = {
        {0.0f, kPassDistance},   // to a point level: behind
        {3.5f, 3.5f},            // to a point behind
        {8.0f, 8.0f},            // further behind
        {-3.5f, -kPassDistance}, // to a point ahead: in front
        {-5.0f, -5.0f},
        {-2.0f, kPassDistance}, // barely ahead: behind
    };
    for (const Passing& c : passes)
        EXPECT_FLOAT_EQ(PassingDistance(c.offsetDistance), c.expected) << c.offsetDistance;
}

} // namespace
