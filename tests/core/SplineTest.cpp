// Splines and polylines: parameter wrap, lengths, control points, the spline file and
// resampling.
#include "core/Spline.h"
#include "core/Debug.h"
#include "kit/gfx/engine.h"
#include "kit/gfx/spline.h"
#include "kit/io/stream.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

// The bytes come from the engine's own writer, so the loader is tested on the format it will meet.
// They are copied out, which lets the spline be destroyed before returning, and the string is
// built from a range so that zero bytes survive.
std::string SplineFileBytes(const std::vector<kit::gfx::V3>& points, int type) {
    kit::gfx::Spline* spline = kit::gfx::SplineCreate(int(points.size()), type, points.data());
    std::vector<uint8_t> bytes;
    kit::gfx::SplineWrite(spline, bytes);
    kit::gfx::SplineDestroy(spline);
    return std::string(bytes.begin(), bytes.end());
}

// The tolerance holds for each axis, not for the distance between the points. A tolerance of 0
// asks for exact equality.
void ExpectNear(const Vector3& a, const Vector3& b, float tolerance = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, tolerance);
    EXPECT_NEAR(a.y, b.y, tolerance);
    EXPECT_NEAR(a.z, b.z, tolerance);
}

// The points lie in the xz plane at equal angles, and the first is not repeated at the end: a
// count of 4 gives 0, 90, 180 and 270 degrees. The caller has to close the curve.
std::vector<Vector3> Circle(int count, float radius) {
    std::vector<Vector3> points;
    for (int i = 0; i < count; ++i) {
        const float a = 2.0f * float(M_PI) * float(i) / float(count);
        points.push_back({radius * std::cos(a), 0, radius * std::sin(a)});
    }
    return points;
}

} // namespace

TEST(Spline, ParameterWrapsIntoTheUnitRange) {
    EXPECT_FLOAT_EQ(WrapCurveParameter(1.25f), 0.25f);
    EXPECT_FLOAT_EQ(WrapCurveParameter(-0.25f), 0.75f);
    // Exactly 1 stays 1 and is not folded to 0. Otherwise the end of an open spline could not be
    // reached, and GetPoint(1.0f) below would give the start instead of {30, 0, 0}.
    EXPECT_FLOAT_EQ(WrapCurveParameter(1.0f), 1.0f);
    EXPECT_FLOAT_EQ(WrapCurveParameter(0.0f), 0.0f);
    Spline spline;
    spline.Create({{0, 0, 0}, {10, 0, 0}, {20, 5, 0}, {30, 0, 0}}, false);
    ExpectNear(spline.GetPoint(1.25f), spline.GetPoint(0.25f));
    ExpectNear(spline.GetPoint(-0.25f), spline.GetPoint(0.75f));
    ExpectNear(spline.GetPoint(1.0f), {30, 0, 0});
}

TEST(Spline, PassesThroughItsControlPoints) {
    Spline open, closed;
    const std::vector<Vector3> points = {{0, 0, 0}, {10, 0, 0}, {10, 0, 10}, {0, 0, 10}};
    open.Create(points, false);
    closed.Create(points, true);
    for (int i = 0; i < 4; ++i) {
        // Four points make three spans when open and four when closed, because the last span leads
        // back to the start. Point 2 therefore lies at 2/3 on the open curve and at 2/4 on the
        // closed one.
        ExpectNear(open.GetPoint(float(i) / 3.0f), points[size_t(i)]);
        ExpectNear(closed.GetPoint(float(i) / 4.0f), points[size_t(i)]);
    }
    ExpectNear(closed.GetPoint(1.0f), points[0]);
}

TEST(Spline, LoadedLengthIsTheControlPolygon) {
    testsupport::WriteFile("line.spl", SplineFileBytes({{0, 0, 0}, {10, 0, 0}, {20, 0, 0}, {30, 0, 0}}, 1));
    Spline spline;
    ASSERT_TRUE(spline.Load("line.spl"));
    // Three straight pieces of 10 add up to 30.
    EXPECT_FLOAT_EQ(spline.GetLength(), 30.0f);
    EXPECT_EQ(spline.GetControlPointCount(), 4);
    EXPECT_FALSE(spline.IsClosed()); // the file's type does not set the flag
}

TEST(Spline, CreatedLengthIsMeasuredFromAHundredSamples) {
    Spline spline;
    spline.Create({{0, 0, 0}, {10, 0, 10}, {20, 0, 0}}, false);
    float expected = 0;
    // Repeats the measurement with the same 100 steps, so the sums must agree; a different number
    // of samples would give another length on a bent curve.
    for (int i = 0; i < 100; ++i) {
        expected += (spline.GetPoint(float(i + 1) / 100.0f) - spline.GetPoint(float(i) / 100.0f)).Length();
    }
    EXPECT_FLOAT_EQ(spline.GetLength(), expected);
    // The curve passes through its three points, and sample 50 falls on the middle one, so the
    // chords cannot add up to less than the two straight sides of sqrt(200) each, about 28.28. The
    // 0.01 allows for rounding.
    EXPECT_GT(spline.GetLength(), 2.0f * std::sqrt(200.0f) - 0.01f);
}

TEST(Spline, ControlPointsClampAndSetChecksTheIndex) {
    Spline spline;
    spline.Create({{1, 0, 0}, {2, 0, 0}, {3, 0, 0}}, false);
    ExpectNear(spline.GetControlPoint(-5), {1, 0, 0});
    // Reading clamps, so index 6 of three points gives the last one.
    ExpectNear(spline.GetControlPoint(3 + 3), {3, 0, 0});
    spline.SetControlPoint(1, {5, 5, 5});
    ExpectNear(spline.GetControlPoint(1), {5, 5, 5});
    // Writing does not clamp. If it did, index 7 would overwrite point 2, which is checked to be
    // unchanged below.
    spline.SetControlPoint(7, {9, 9, 9});
    spline.SetControlPoint(-1, {9, 9, 9});
    ExpectNear(spline.GetControlPoint(2), {3, 0, 0});
    EXPECT_NE(testsupport::ReadLog().find("***WARNING: Spline::SetControlPoint - index 7"),
              std::string::npos);
}

TEST(Spline, ChunkRoundTripAndBadFiles) {
    const std::vector<kit::gfx::V3> points = {{1, 2, 3}, {4, 5, 6}, {-7, 8.5f, 9}};
    kit::gfx::Spline* written = kit::gfx::SplineCreate(3, kit::gfx::kSplineClosed, points.data());
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(kit::gfx::SplineWrite(written, bytes));
    kit::io::ChunkHeader header;
    std::span<const uint8_t> body;
    // The body found here excludes the chunk header, so the version has to be passed to the reader
    // separately.
    ASSERT_TRUE(kit::io::FindChunk(bytes, kit::gfx::kChunkSpline, header, body));
    kit::gfx::Spline* read = kit::gfx::SplineRead(body, header.version);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->type, kit::gfx::kSplineClosed);
    ASSERT_EQ(read->points.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        // Compared without tolerance: writing and reading back must not change a coordinate.
        EXPECT_EQ(read->points[i].x, points[i].x);
        EXPECT_EQ(read->points[i].y, points[i].y);
        EXPECT_EQ(read->points[i].z, points[i].z);
    }
    kit::gfx::SplineDestroy(read);
    kit::gfx::SplineDestroy(written);

    const std::string good(bytes.begin(), bytes.end());
    std::string countBeyond = good;
    countBeyond[12] = 4; // four points claimed, three stored
    std::string badType = good;
    // The type field follows the four bytes of the count. The reader must refuse a type of 3
    // although the chunk is otherwise whole.
    badType[16] = 3;
    // The expected line depends on how far loading gets: a file cut short yields no chunk at all,
    // while a complete chunk with bad contents fails later and is reported with the file name.
    struct Case {
        const char* name;
        std::string bytes;
        const char* line;
    } cases[] = {
        {"cut.spl", good.substr(0, good.size() - 5), "***ERROR: Spline::Load: Could not find chunk.\n"},
        {"header.spl", good.substr(0, 7), "***ERROR: Spline::Load: Could not find chunk.\n"},
        {"count.spl", countBeyond, "***ERROR: Spline::Load: Failed to load file <count.spl>!\n"},
        {"type.spl", badType, "***ERROR: Spline::Load: Failed to load file <type.spl>!\n"},
    };
    std::vector<kit::gfx::V3> farPoints = points;
    farPoints[1].y = 1e11f; // finite, but no track lies a hundred million km away
    kit::gfx::Spline* farSpline = kit::gfx::SplineCreate(3, kit::gfx::kSplineClosed, farPoints.data());
    std::vector<uint8_t> farBytes;
    ASSERT_TRUE(kit::gfx::SplineWrite(farSpline, farBytes));
    kit::gfx::SplineDestroy(farSpline);
    // Sends the engine's messages to the game's log, where the test can find them. The "%s" keeps
    // a percent sign in a message from being read as a format. The hook is taken out again after
    // the load so that it does not act on later tests.
    kit::gfx::SetLogHook([](const char* line) { DebugWarning("%s", line); });
    testsupport::WriteFile("far.spl", std::string(farBytes.begin(), farBytes.end()));
    Spline far;
    EXPECT_FALSE(far.Load("far.spl"));
    kit::gfx::SetLogHook(nullptr);
    EXPECT_NE(testsupport::ReadLog().find("Spline: point 1 (4, 1e+11, 6) lies beyond 100000 m"),
              std::string::npos)
        << testsupport::ReadLog();
    EXPECT_NE(testsupport::ReadLog().find("Spline::Load: Failed to load file <far.spl>!"), std::string::npos);
    for (const Case& c : cases) {
        testsupport::WriteFile(c.name, c.bytes);
        Spline spline;
        EXPECT_FALSE(spline.Load(c.name)) << c.name;
        // A failed load must leave the spline empty, not half filled.
        EXPECT_TRUE(spline.IsEmpty()) << c.name;
        EXPECT_NE(testsupport::ReadLog().find(c.line), std::string::npos) << c.name;
    }
    Spline missing;
    EXPECT_FALSE(missing.Load("none.spl"));
    EXPECT_NE(testsupport::ReadLog().find("***ERROR: Spline::Load: Failed to load file <none.spl>!\n"),
              std::string::npos);
}

TEST(Spline, ResampleSpacesPointsEvenly) {
    Spline circle;
    circle.Create(Circle(36, 50), true);
    // The caller owns the returned spline and deletes it.
    Spline* resampled = circle.Resample(5.0f, true);
    ASSERT_NE(resampled, nullptr);
    const int n = resampled->GetControlPointCount();
    // The circumference is about 2 * pi * 50 = 314, so a spacing of 5 gives close to 63 points.
    EXPECT_NEAR(float(n), circle.GetLength() / 5.0f, 2.0f);
    // Stops before the gap from the last point back to the first, which is not held to the
    // spacing.
    for (int i = 0; i + 1 < n; ++i) {
        EXPECT_NEAR((resampled->GetControlPoint(i + 1) - resampled->GetControlPoint(i)).Length(), 5.0f,
                    0.06f);
    }
    delete resampled;
}

TEST(Spline, ResampleOfAZeroLengthSplineIsACopy) {
    Spline point;
    // Two equal points give length 0, so no spacing can be derived from it. Resample then warns
    // and returns a copy, which the caller still has to delete.
    point.Create({{3, 4, 5}, {3, 4, 5}}, false);
    EXPECT_EQ(point.GetLength(), 0.0f);
    Spline* copy = point.Resample(5.0f, false);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetControlPointCount(), 2);
    ExpectNear(copy->GetControlPoint(0), {3, 4, 5});
    delete copy;
    EXPECT_NE(testsupport::ReadLog().find("***WARNING: Spline::Resample"), std::string::npos);
}

TEST(Spline, ProjectOntoGroundMovesPointsThatHit) {
    Spline spline;
    spline.Create({{0, 1, 0}, {10, 1, 0}, {20, 1, 0}}, false);
    // The callback answers with the share of the way from "from" to "to" at which the ground is
    // hit: from y = 1 down to y = -9 that is 1 / 10 = 0.1. It needs "to" to be lower than "from".
    // Returning false means no hit, and the point at x = 20 then keeps its height.
    spline.ProjectOntoGround([](const Vector3& from, const Vector3& to, float& fraction) {
        if (from.x > 15) {
            return false;
        }
        fraction = (from.y - 0.0f) / (from.y - to.y); // ground at y = 0
        return true;
    });
    ExpectNear(spline.GetControlPoint(0), {0, 0, 0});
    ExpectNear(spline.GetControlPoint(1), {10, 0, 0});
    ExpectNear(spline.GetControlPoint(2), {20, 1, 0});
}

TEST(Polyline, ClosedEvaluation) {
    Polyline line;
    line.ComputeLength({{0, 0, 0}, {10, 0, 0}, {10, 0, 10}, {0, 0, 10}}, true);
    EXPECT_FLOAT_EQ(line.GetLength(), 30.0f); // the closing segment is not counted
    ExpectNear(line.GetPoint(0.25f), {10, 0, 0}, 0);
    // The closing segment does count for the parameter, which is shared equally among four
    // segments: 0.875 * 4 = 3.5, so this is halfway from {0, 0, 10} back to {0, 0, 0}.
    ExpectNear(line.GetPoint(0.875f), {0, 0, 5});
    ExpectNear(line.GetPoint(1.0f), {0, 0, 0}, 0);
    Vector3 direction;
    ExpectNear(line.GetPointAndDirection(0.125f, direction), {5, 0, 0});
    EXPECT_NEAR(direction.Length(), 1.0f, 1e-5f);
    EXPECT_GT(direction.x, 0.0f);
}

TEST(Polyline, RepeatedPointsKeepAUnitDirection) {
    Polyline line;
    // Points 1 to 4 are equal, which makes three segments of length 0 whose own difference cannot
    // be scaled to length 1.
    line.ComputeLength({{0, 0, 0}, {10, 0, 0}, {10, 0, 0}, {10, 0, 0}, {10, 0, 0}, {0, 0, 5}}, true);
    // Six segments and steps of 1/48 give about eight samples in each, so the zero-length ones are
    // hit as well.
    for (float t = 0; t < 1.0f; t += 1.0f / 48.0f) {
        Vector3 direction;
        line.GetPointAndDirection(t, direction);
        EXPECT_NEAR(direction.Length(), 1.0f, 1e-4f) << t;
    }
    Polyline open;
    open.ComputeLength({{0, 0, 0}, {10, 0, 0}}, false);
    // At 1 an open line must stop at its last point, as no segment follows it.
    ExpectNear(open.GetPoint(1.0f), {10, 0, 0});
}
