/*
 * Checks the vector, quaternion, matrix, line, colour, angle and random-number code against values
 * that can be worked out by hand. Ordinary cases stand beside the edges: zero divisors, singular
 * matrices, poles, parallel lines, infinities and NaN. Several of these pin a particular answer
 * that callers may depend on, so a changed result there is a change of behaviour and not just of
 * precision. The tests stand alone except for the random numbers, whose generator state is shared,
 * so those seed it before they draw.
 */
#include "core/Math.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <limits>

namespace {

// Compares component by component, w first. As q and -q are the same turn but fail this
// comparison, a caller whose sign may differ has to flip it beforehand.
void ExpectQuaternionNear(const Quaternion& q, float w, float x, float y, float z) {
    EXPECT_NEAR(q.w, w, 1e-6f);
    EXPECT_NEAR(q.x, x, 1e-6f);
    EXPECT_NEAR(q.y, y, 1e-6f);
    EXPECT_NEAR(q.z, z, 1e-6f);
}

} // namespace

TEST(Vector3, CrossDivideAndNormalize) {
    EXPECT_EQ(Vector3(1, 0, 0).Cross(Vector3(0, 1, 0)), Vector3(0, 0, 1));
    EXPECT_EQ(Vector3(1, 2, 3) - Vector3(1, 1, 1), Vector3(0, 1, 2));
    // Division by zero gives FLT_MAX in every component, whatever the sign or size of the input,
    // even for the zero vector.
    for (Vector3 v : {Vector3(1, 2, 3), Vector3(), Vector3(-1e30f, 0, 5)}) {
        EXPECT_EQ(v.Divide(0.0f), Vector3(FLT_MAX, FLT_MAX, FLT_MAX));
    }
    EXPECT_EQ(Vector3(2, 4, 6).Divide(2.0f), Vector3(1, 2, 3));
    Vector3 zero;
    // A vector of length zero has no direction and stays zero instead of turning into NaN.
    EXPECT_EQ(zero.Normalize(), Vector3());
    Vector3 v(3, 0, 4);
    v.Normalize();
    EXPECT_FLOAT_EQ(v.Length(), 1.0f);
}

TEST(Quaternion, FromMatrixTakesBothBranches) {
    ExpectQuaternionNear(Quaternion::FromMatrix(Matrix3()), 1, 0, 0, 0);
    // The identity has trace 3 and w = 1. This matrix and the next two are half turns with trace
    // -1 and w = 0, where dividing by w is impossible, so x, y and z each have to be found as the
    // largest component in turn.
    ExpectQuaternionNear(Quaternion::FromMatrix(Matrix3(1, 0, 0, 0, -1, 0, 0, 0, -1)), 0, 1, 0, 0);
    ExpectQuaternionNear(Quaternion::FromMatrix(Matrix3(-1, 0, 0, 0, 1, 0, 0, 0, -1)), 0, 0, 1, 0);
    ExpectQuaternionNear(Quaternion::FromMatrix(Matrix3(-1, 0, 0, 0, -1, 0, 0, 0, 1)), 0, 0, 0, 1);
    // Round trips through the matrix, with the transposed form giving the inverse turn.
    Quaternion q = Quaternion::FromAxisAngle(2.5f, Vector3(0, 0.6f, 0.8f));
    Quaternion back = Quaternion::FromMatrix(q.ToMatrix());
    // Both signs of a quaternion give the same matrix, so the way back may return either one.
    if (back.w * q.w < 0) {
        back = -back;
    }
    ExpectQuaternionNear(back, q.w, q.x, q.y, q.z);
    Quaternion inverse = Quaternion::FromMatrixTransposed(q.ToMatrix());
    if (inverse.w * q.w < 0) {
        inverse = -inverse;
    }
    ExpectQuaternionNear(inverse, q.w, -q.x, -q.y, -q.z);
}

TEST(Quaternion, ProductRotationAndInverse) {
    Quaternion quarterZ = Quaternion::FromAxisAngle(kHalfPi, Vector3(0, 0, 1));
    Vector3 turned = quarterZ.Rotate(Vector3(1, 0, 0));
    EXPECT_NEAR(turned.x, 0, 1e-6f);
    EXPECT_NEAR(turned.y, 1, 1e-6f);
    // Two quarter turns about Z: a half turn.
    Quaternion half = quarterZ;
    Quaternion copy = half *= quarterZ;
    // The compound product returns the updated value, not the old one.
    EXPECT_EQ(copy, half);
    ExpectQuaternionNear(half, 0, 0, 0, 1);
    // Hamilton: i x j = k.
    EXPECT_EQ(Quaternion(0, 1, 0, 0) * Quaternion(0, 0, 1, 0), Quaternion(0, 0, 0, 1));
    // A zero quaternion has no inverse and comes back as zero, with no division by its length.
    EXPECT_EQ(Quaternion(0, 0, 0, 0).Inverse(), Quaternion(0, 0, 0, 0));
    // The conjugate is divided by the squared length: 2 / 4 = 0.5. A plain conjugate would leave
    // 2.
    EXPECT_EQ(Quaternion(2, 0, 0, 0).Inverse(), Quaternion(0.5f, 0, 0, 0));
    Vector3 bikeForward = QuarterTurnAboutY().Rotate(Vector3(1, 0, 0));
    EXPECT_NEAR(bikeForward.z, -1, 1e-6f);
}

TEST(Quaternion, SlerpKeepsItsHemisphereAndReturnsCloseOnesExactly) {
    Quaternion q = Quaternion::FromAxisAngle(0.4f, Vector3(0, 1, 0));
    Quaternion r = Quaternion::FromAxisAngle(0.4005f, Vector3(0, 1, 0));
    Quaternion out;
    Slerp(out, 0.5f, q, r);
    // The two turns are 0.0005 radians apart, close enough for Slerp to hand back its first
    // operand unchanged, hence the exact comparison.
    EXPECT_EQ(out, q);
    // q to -q is the long way round: half way is not q (nor -q).
    Slerp(out, 0.5f, q, -q);
    EXPECT_GT(std::fabs(out.Dot(q)), -1.0f);
    // If Slerp flipped one operand to take the short way, the result would be q itself and this
    // product would be 1.
    EXPECT_LT(std::fabs(out.Dot(q)), 0.5f);
    Slerp(out, 0.5f, Quaternion(), Quaternion::FromAxisAngle(1.0f, Vector3(1, 0, 0)));
    // Half of a 1 radian turn is 0.5, and a quaternion holds half its angle, which gives 0.25.
    ExpectQuaternionNear(out, std::cos(0.25f), std::sin(0.25f), 0, 0);
}

TEST(Quaternion, AxisAngleEulerAndFastInvSqrt) {
    float angle;
    Vector3 axis;
    PhysicsUtil::QuaternionToAxisAngle(Quaternion::FromAxisAngle(1.2f, Vector3(0, 0, 1)), angle, axis);
    EXPECT_NEAR(angle, 1.2f, 1e-5f);
    EXPECT_NEAR(axis.z, 1.0f, 2e-3f);
    PhysicsUtil::QuaternionToAxisAngle(Quaternion(), angle, axis);
    // The identity has no axis of its own, so X is returned with angle 0 and callers still get a
    // unit axis.
    EXPECT_EQ(angle, 0.0f);
    EXPECT_EQ(axis, Vector3(1, 0, 0));
    // The exact value is 0.5; the test pins the approximation, about 0.17 percent low, so an exact
    // square root would fail here.
    EXPECT_NEAR(FastInvSqrt(4.0f), 0.49915f, 1e-5f);
    // A slightly denormalised quaternion must not give NaN from the asin.
    Vector3 euler = QuaternionToEuler(Quaternion(0.7072f, 0, 0.7072f, 0));
    // 2 x 0.7072 x 0.7072 is about 1.00026, just outside the range of asin, and must end up as a
    // quarter turn.
    EXPECT_FALSE(std::isnan(euler.z));
    EXPECT_NEAR(euler.z, kHalfPi, 1e-6f);
}

TEST(Matrix3, EulerRoundTripAndPoles) {
    float a, b, c;
    // Three different angles, so that any two swapped in either direction would show.
    EXPECT_TRUE(Matrix3::FromEuler(0.3f, 0.2f, 0.1f).ToEuler(a, b, c));
    EXPECT_NEAR(a, 0.3f, 1e-6f);
    EXPECT_NEAR(b, 0.2f, 1e-6f);
    EXPECT_NEAR(c, 0.1f, 1e-6f);
    Matrix3 pole;
    // An entry of -1 here means the middle angle is a quarter turn. The other two then turn about
    // the same axis and cannot be separated, so c is fixed at 0 and false reports it.
    pole.m12 = -1.0f;
    EXPECT_FALSE(pole.ToEuler(a, b, c));
    EXPECT_FLOAT_EQ(b, kHalfPi);
    EXPECT_EQ(c, 0.0f);
    // FromEuler is Ry(a) Rx(b) Rz(c) acting on column vectors.
    Vector3 v = Matrix3::FromEuler(kHalfPi, 0, 0).Transform(Vector3(0, 0, 1));
    EXPECT_NEAR(v.x, 1, 1e-6f);
    EXPECT_NEAR(v.z, 0, 1e-6f);
}

TEST(Matrix3, InvertAndSingularKeepsTheAdjugate) {
    Matrix3 m(2, 0, 0, 0, 4, 0, 1, 0, 1);
    Matrix3 inverse;
    ASSERT_TRUE(m.Invert(inverse, 1e-6f));
    Matrix3 product = m.Multiply(inverse);
    for (int i = 0; i < 9; ++i) {
        // i / 3 is the row and i % 3 the column; i % 4 is 0 for 0, 4 and 8, the diagonal.
        EXPECT_NEAR(product.At(i / 3, i % 3), i % 4 == 0 ? 1.0f : 0.0f, 1e-6f) << i;
    }
    // The second row is twice the first, so the determinant is 0.
    Matrix3 singular(1, 2, 3, 2, 4, 6, 0, 1, 1);
    Matrix3 out;
    EXPECT_FALSE(singular.Invert(out, 1e-6f));
    // On failure the output still holds the adjugate, not divided by the determinant. Inverse
    // returns the same values without a flag, so a caller who must know has to use Invert.
    EXPECT_EQ(out, Matrix3(4 - 6, 3 - 2, 12 - 12, 0 - 2, 1 - 0, 6 - 6, 2 - 0, 0 - 1, 4 - 4));
    EXPECT_EQ(singular.Inverse(1e-6f), out);
    Matrix3 columns;
    columns.SetColumn(2, 7, 8, 9);
    EXPECT_EQ(columns.Transform(Vector3(0, 0, 1)), Vector3(7, 8, 9));
}

TEST(Line2, PointParallelAndSameLine) {
    float t0, t1;
    // A line is a start point and a direction, not two points: this one runs from (0,-1) to (0,1)
    // as t goes from 0 to 1.
    Line2 across{{0, -1}, {0, 2}};
    Line2 along{{-2, 0}, {4, 0}};
    ASSERT_TRUE(Line2::IntersectLine(across, along, t0, t1));
    EXPECT_FLOAT_EQ(t0, 0.5f);
    EXPECT_FLOAT_EQ(t1, 0.5f);
    EXPECT_FALSE(Line2::IntersectLine(along, Line2{{0, 1}, {1, 0}}, t0, t1));
    ASSERT_TRUE(Line2::IntersectLine(along, Line2{{5, 0}, {-1, 0}}, t0, t1));
    // Two lines that coincide meet everywhere, so the result is true with the widest interval
    // instead of one point.
    EXPECT_EQ(t0, -FLT_MAX);
    EXPECT_EQ(t1, FLT_MAX);

    // Segment (0,-1)..(0,1) against horizontal lines: through it, and beyond its end.
    EXPECT_TRUE(Line2::IntersectSegment(across, along, t0, t1));
    EXPECT_FLOAT_EQ(t0, 0.5f); // along the line
    EXPECT_FLOAT_EQ(t1, 0.5f); // along the segment
    // The segment's y is -1 + 2t, so y = 3 needs t = 2, past its end at 1.
    EXPECT_FALSE(Line2::IntersectSegment(across, Line2{{-2, 3}, {4, 0}}, t0, t1));
    // A line holding the segment, running against it: the interval in segment terms.
    ASSERT_TRUE(Line2::IntersectSegment(across, Line2{{0, 3}, {0, -1}}, t0, t1));
    // The line's own stretch from t = 0 to 1 covers y = 3 to y = 2, which is 2 to 1.5 on the
    // segment; the smaller value is returned first.
    EXPECT_FLOAT_EQ(t0, 1.5f);
    EXPECT_FLOAT_EQ(t1, 2.0f);
}

TEST(Color, FlagAndPackedForm) {
    Color color;
    EXPECT_FALSE(color.IsSet());
    EXPECT_EQ(color.a, 1.0f);
    color.SetRGB(1, 0.5f, 0);
    EXPECT_FALSE(color.IsSet());
    // Red is the lowest byte and alpha the highest. Green is 0.5 x 255 = 127.5, cut to 0x7F and
    // not rounded up.
    EXPECT_EQ(color.ToRGBA32(), 0xFF007FFFu);
    color.SetAlphaByte(255);
    EXPECT_TRUE(color.IsSet());
    EXPECT_FALSE(Color::FromRGB(1, 1, 1).IsSet());
    // The flag follows from alpha having been given as a byte, not from its value: 0 sets it too.
    EXPECT_TRUE(Color::FromBytes(255, 0, 51, 0).IsSet());
    EXPECT_FLOAT_EQ(Color::FromBytes(255, 0, 51, 0).b, 0.2f);
    struct Case {
        float red;
        uint32_t packed;
    };
    // Channels wrap instead of being clamped: 1.5 x 255 is 382, less 256 leaves 126, and -0.5
    // gives -127, which is 129 as a byte. Values too large for an integer, and NaN, give 0.
    for (Case c : {Case{1.5f, 126}, Case{0.999f, 254}, Case{-0.5f, 129}, Case{1e20f, 0},
                   Case{std::numeric_limits<float>::quiet_NaN(), 0}}) {
        EXPECT_EQ(Color::FromRGBA(c.red, 0, 0, 0).ToRGBA32(), c.packed) << c.red;
    }
}

TEST(Angles, DifferenceLerpAndWildInput) {
    struct Case {
        float from, to, difference;
    };
    // The result is the short way round: 0.1 to 6.2 is 6.1 less a full turn, about -0.183. Exactly
    // half a turn comes out negative.
    for (Case c : {Case{0.1f, 6.2f, -0.18318558f}, Case{0.0f, kPi, -3.1415923f}, Case{0.0f, 1.0f, 1.0f},
                   Case{-0.5f, 0.5f, 1.0f}, Case{6.0f, 0.2f, 0.48318577f}, Case{1e9f, 0.0f, 0.0f},
                   Case{INFINITY, 0.0f, 0.0f}, Case{NAN, 0.0f, 0.0f}, Case{0.0f, -INFINITY, 0.0f}}) {
        float d = AngleDifference(c.from, c.to);
        EXPECT_TRUE(std::isfinite(d));
        // For a huge start angle only the range is checked, since a float near 1e9 moves in steps
        // far larger than a turn.
        if (std::isfinite(c.from) && std::fabs(c.from) < 100) {
            EXPECT_NEAR(d, c.difference, 1e-5f) << c.from << " " << c.to;
        }
        EXPECT_GE(d, -kAngleHalfTurn - 1e-3f);
        EXPECT_LE(d, kAngleHalfTurn);
    }
    EXPECT_EQ(AngleDifference(INFINITY, 0.0f), 0.0f);
    // The half-way angle is 0 but comes back as a full turn, so the result must not be taken to
    // lie below one.
    EXPECT_NEAR(LerpAngle(-0.5f, 0.5f, 0.5f), kAngleFullTurn, 1e-5f);
    EXPECT_NEAR(LerpAngle(0.2f, 0.4f, 0.5f), 0.3f, 1e-6f);
}

TEST(NextPowerOfTwo, Table) {
    struct Case {
        uint32_t n, power;
    };
    // Zero gives 1, a power of two gives itself, and above 0x80000000 the next power no longer
    // fits in 32 bits, so the result is 0.
    for (Case c : {Case{0, 1}, Case{1, 1}, Case{2, 2}, Case{3, 4}, Case{64, 64}, Case{65, 128},
                   Case{0x80000000u, 0x80000000u}, Case{0x80000001u, 0}}) {
        EXPECT_EQ(NextPowerOfTwo(c.n), c.power) << c.n;
    }
}

// Both sequences start from seed 1 and so run 41, 18467, 6334, 26500. Each value therefore shows
// how many numbers that sequence has already given, and which of the two Rand is drawing from.
TEST(Random, TheSceneryDrawsFromItsOwnStateAndLeavesTheRaceSequenceWhereItWas) {
    SeedRandom(1);
    EXPECT_EQ(Rand(), 41);
    SeedSceneryRandom(1);
    {
        SceneryRandomScope scenery;
        EXPECT_EQ(Rand(), 41) << "the scenery's own sequence from its seed";
        {
            SceneryRandomScope nested;
            EXPECT_EQ(Rand(), 18467) << "a nested scope goes on with the scenery's sequence";
        }
        // When the nested scope ends, the scenery's sequence must stay active; going back to the
        // race here would give 18467.
        EXPECT_EQ(Rand(), 6334);
    }
    EXPECT_EQ(Rand(), 18467) << "the race goes on where it stopped";
    {
        SceneryRandomScope scenery;
        EXPECT_EQ(Rand(), 26500) << "the scenery goes on where it stopped";
        SeedSceneryRandom(1);
        EXPECT_EQ(Rand(), 41) << "seeded inside a scope";
    }
    // The third race number: neither the scopes nor the reseeding inside one moved the race
    // sequence.
    EXPECT_EQ(Rand(), 6334);
    // Puts the scenery back on its usual seed for whatever runs later in this process.
    SeedSceneryRandom(kScenerySeed);
}

TEST(Random, FifteenBitGeneratorFromSeedOne) {
    SeedRandom(1);
    EXPECT_EQ(Rand(), 41);
    EXPECT_EQ(Rand(), 18467);
    EXPECT_EQ(Rand(), 6334);
    SeedRandom(1);
    EXPECT_FLOAT_EQ(Random01(), 41 * 0.00003051851f);
    EXPECT_EQ(RandomInt(0), 0);  // advances past 18467
    EXPECT_EQ(RandomInt(-5), 0); // and past 6334
    EXPECT_EQ(RandomInt(100), 26500 % 100);
    SeedRandom(7);
    for (int i = 0; i < 1000; ++i) {
        float s = RandomSigned();
        // Both ends of the range are allowed, for the signed value as well as for kRandMax below.
        ASSERT_GE(s, -1.0f);
        ASSERT_LE(s, 1.0f);
        int n = Rand();
        ASSERT_GE(n, 0);
        ASSERT_LE(n, kRandMax);
    }
}
