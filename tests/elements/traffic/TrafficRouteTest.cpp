// A route's samples in track space on the flat test level (an oval about 500 m round,
// 12 m wide): their count, direction, laterals, the start line and the bends, and the
// route's answers between and without samples.
#include "TrafficTestSupport.h"

#include "tests/physics/FlatLevel.h"

#include <cmath>

namespace {

using traffictest::TrafficTest;

// Lays routes at a chosen lap fraction and lateral of a known level, so the samples worked out by
// SetSpline can be compared with the values the path was built from.
class RouteOnLevel : public TrafficTest {
protected:
    // A path along the lap at the lateral from lap fraction `from` for `laps` (negative:
    // against the lap), a point every 1/100 lap.
    std::unique_ptr<Spline> LapPath(float from, float laps, float lateral) const {
        std::vector<Vector3> points;
        // Rounded because 0.19 * 100 may come out just under 19 as a float, and truncation would
        // then lose the last point.
        const int steps = int(std::lround(std::fabs(laps) * 100.0f));
        for (int k = 0; k <= steps; ++k) {
            float d = from + std::copysign(0.01f, laps) * float(k);
            // Brings the distance back into one lap in both directions: 1.01 becomes 0.01 and
            // -0.01 becomes 0.99.
            d -= std::floor(d);
            points.push_back(level.At(d, lateral));
        }
        auto path = std::make_unique<Spline>();
        path->Create(points, false);
        return path;
    }
    TrafficRoute& LapRoute(float from, float laps, float lateral) {
        TrafficRoute& route = Route(0.0f, "");
        std::unique_ptr<Spline> path = LapPath(from, laps, lateral);
        // Read before the path is moved into the route, since the pointer is empty afterwards.
        const float metres = path->GetLength();
        route.SetSpline(std::move(path), metres);
        return route;
    }

    biketest::FlatLevel level;
};

TEST_F(RouteOnLevel, SamplesStandEvery10MetresAtTheirLateralAlongTheLap) {
    ASSERT_TRUE(level.loaded);
    TrafficRoute& along = LapRoute(0.3f, 0.19f, 0.75f);
    // Outside the centre line a bend's lane is longer than its share of the lap.
    const float metres = along.length;
    ASSERT_GT(metres, 0.19f * level.Length());
    // One sample at the start and one for each full 10 m after it, with the fraction cut off.
    EXPECT_EQ(along.GetSamples().size(), size_t(metres * 0.1f + 1.0f));
    EXPECT_EQ(along.direction, 1);
    EXPECT_FALSE(along.crossesStartLine);
    EXPECT_NEAR(along.meanTrackWidth, 12.0f, 0.5f);
    for (const RouteSample& sample : along.GetSamples()) {
        EXPECT_NEAR(sample.lateral, 0.75f, 0.02f);
        EXPECT_TRUE(std::isfinite(sample.bendAngle));
    }
    EXPECT_TRUE(along.CoversTrackDistance(0.35f));
    EXPECT_FALSE(along.CoversTrackDistance(0.6f));

    // Runs from 0.6 down to 0.41, so 0.5 must be covered although the end lies at a smaller
    // distance than the start.
    TrafficRoute& against = LapRoute(0.6f, -0.19f, 0.25f);
    EXPECT_EQ(against.direction, -1);
    EXPECT_TRUE(against.CoversTrackDistance(0.5f));
}

TEST_F(RouteOnLevel, SampleCountsFollowTheLength) {
    ASSERT_TRUE(level.loaded);
    struct Case {
        float metres;
        size_t samples;
    };
    // The count follows the length passed in, not the path, which is the same in each case: 95 m
    // gives 9.5 + 1, cut to 10, and 9.9 m gives 1.99, cut to 1. A lone sample has no neighbour to
    // bend towards, yet its angle must still be a finite number.
    for (const Case& c : {Case{95.0f, 10}, Case{0.0f, 1}, Case{9.9f, 1}, Case{10.0f, 2}}) {
        TrafficRoute& route = Route(0.0f, "");
        route.SetSpline(LapPath(0.3f, 0.19f, 0.5f), c.metres);
        EXPECT_EQ(route.GetSamples().size(), c.samples) << c.metres;
        for (const RouteSample& sample : route.GetSamples())
            EXPECT_TRUE(std::isfinite(sample.bendAngle)) << c.metres;
    }
}

TEST_F(RouteOnLevel, ARouteOverTheStartLineCoversItsEndsRoundIt) {
    ASSERT_TRUE(level.loaded);
    TrafficRoute& route = LapRoute(0.96f, 0.07f, 0.5f);
    EXPECT_TRUE(route.crossesStartLine);
    EXPECT_EQ(route.direction, 1);
    EXPECT_TRUE(route.CoversTrackDistance(0.995f));
    EXPECT_TRUE(route.CoversTrackDistance(0.005f));
    // The ends are at about 0.96 and 0.03. A plain test between the smaller and the larger would
    // accept 0.5 and refuse both places beside the start line.
    EXPECT_FALSE(route.CoversTrackDistance(0.5f));
}

TEST_F(RouteOnLevel, OpenEndsBendAsTheirNeighboursOnABend) {
    ASSERT_TRUE(level.loaded);
    // The flat level's first bend starts about a quarter of the way round.
    TrafficRoute& route = LapRoute(0.2f, 0.3f, 0.5f);
    const std::vector<RouteSample>& samples = route.GetSamples();
    ASSERT_GE(samples.size(), 4u);
    // An end sample of an open route has a neighbour on one side only, so it takes that
    // neighbour's angle.
    EXPECT_FLOAT_EQ(samples.front().bendAngle, samples[1].bendAngle);
    EXPECT_FLOAT_EQ(samples.back().bendAngle, samples[samples.size() - 2].bendAngle);
    float largest = 0.0f;
    for (const RouteSample& sample : samples)
        largest = std::max(largest, sample.bendAngle);
    // The search starts from 0, so a route taken as straight all the way would fail here.
    EXPECT_GT(largest, 0.05f);
    EXPECT_LT(largest, 0.5f);
}

TEST_F(TrafficTest, SampleAtInterpolatesThroughTheStartLineAndStaysInsideItsSamples) {
    TrafficRoute route;
    route.SetSamples({{0.2f, 0.97f, 0.1f}, {0.4f, 0.99f, 0.2f}, {0.6f, 0.01f, 0.3f}, {0.8f, 0.03f, 0.4f}},
                     true);
    struct Case {
        float t, lateral, distance, bend;
    };
    // The fraction of t is multiplied by the four samples: 0.125 gives 0.5, halfway from the first
    // to the second, and 7.3 gives 1.2, a fifth of the way from the second to the third. Past the
    // last sample the answer stays on it instead of blending back to the first, so 0.9999999 gives
    // 0.8 and 0.03.
    const Case cases[] = {
        {0.0f, 0.2f, 0.97f, 0.1f},       {0.125f, 0.3f, 0.98f, 0.1f}, {0.375f, 0.5f, 0.0f, 0.2f},
        {0.9999999f, 0.8f, 0.03f, 0.4f}, {1.0f, 0.2f, 0.97f, 0.1f},   {-1e-7f, 0.8f, 0.03f, 0.4f},
        {7.3f, 0.44f, 0.994f, 0.2f},     {-0.75f, 0.4f, 0.99f, 0.2f},
    };
    for (const Case& c : cases) {
        // Starts at a value that no case expects, so a bend left unwritten would show.
        float bend = -1.0f;
        const TrackSpacePosition place = route.SampleAt(c.t, &bend);
        EXPECT_NEAR(place.lateral, c.lateral, 1e-4f) << c.t;
        // The start line: 1.0 is 0.0.
        EXPECT_NEAR(std::remainder(place.distance - c.distance, 1.0f), 0.0f, 1e-4f) << c.t;
        EXPECT_GE(place.distance, 0.0f) << c.t;
        EXPECT_LT(place.distance, 1.0f) << c.t;
        // The bend is not interpolated: at 0.125 it is still the 0.1 of the sample before.
        EXPECT_FLOAT_EQ(bend, c.bend) << c.t;
    }
    EXPECT_TRUE(route.CoversTrackDistance(0.995f));
    EXPECT_TRUE(route.CoversTrackDistance(0.005f));
    EXPECT_FALSE(route.CoversTrackDistance(0.5f));
}

TEST_F(TrafficTest, ARouteWithoutSamplesAnswersTheStartLineAndCoversNothing) {
    TrafficRoute& route = Route(0.0f, "");
    const std::string block = "class type: \"class TrafficRoute\"\n[TrafficRoute] \"Lost\"\n{\n"
                              "\"spline file name\" \"<CLP>\\objects\\missing.spl\"\n"
                              "\"Traffic speed (mps)\" 12\n}\n";
    // The read succeeds and the speed is taken although the spline file is missing.
    ASSERT_TRUE(testsupport::ReadSettings(block, route, "Lost"));
    EXPECT_FLOAT_EQ(route.maxSpeed, 12.0f);
    EXPECT_EQ(route.GetSpline(), nullptr);
    EXPECT_TRUE(route.GetSamples().empty());
    float bend = -1.0f;
    const TrackSpacePosition place = route.SampleAt(0.4f, &bend);
    EXPECT_FLOAT_EQ(place.lateral, 0.5f);
    EXPECT_FLOAT_EQ(place.distance, 0.0f);
    EXPECT_FLOAT_EQ(bend, 0.0f);
    // SampleAt answers distance 0 for this route, but that is a fallback and not a place the route
    // covers.
    EXPECT_FALSE(route.CoversTrackDistance(0.0f));
    EXPECT_FALSE(manager->IsInTrafficZone(0.5f));
    manager->CreateTraffic();
    EXPECT_TRUE(Vehicles().empty());
}

} // namespace
