// The planned path on the planner's ring: where a rider is on its path, when it plans
// again, the fallback row, the offset's fade (in traffic as anywhere), the repulsion's
// zones and the settings.
#include "riders/ai/ComputerBikeAi.h"
#include "PlannerRing.h"
#include "core/AsciiSerializer.h"
#include "core/File.h"
#include "riders/TrafficZones.h"
#include "riders/ai/AStar.h"
#include "riders/ai/AiObstacleManager.h"
#include "riders/ai/AiRepulsion.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

TEST(ComputerBikeAi, PathParameterAcrossTheStartLineAndWithoutSpan) {
    struct Case {
        const char* what;
        float distance, start, end, length, ahead, expected;
    } cases[] = {
        {"halfway over the line", 0.0f, 0.95f, 0.05f, 100.0f, 0.0f, 0.5f},
        {"a path back over the line", 0.02f, 0.05f, 0.95f, 100.0f, 0.0f, 0.3f},
        {"metres ahead on the spline", 0.95f, 0.95f, 0.05f, 100.0f, 25.0f, 0.25f},
        {"a 0.4-lap path over the line (a short lap)", 0.9f, 0.8f, 0.2f, 200.0f, 0.0f, 0.25f},
        {"no span", 0.5f, 0.3f, 0.3f, 100.0f, 10.0f, 0.0f},
        {"a spline of no length", 0.35f, 0.3f, 0.4f, 0.0f, 10.0f, 0.5f},
        {"behind the start clamps", 0.2f, 0.3f, 0.4f, 100.0f, 0.0f, 0.0f},
        {"past the end clamps", 0.5f, 0.3f, 0.4f, 100.0f, 0.0f, 1.0f},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(ComputerBikeAi::PathParameter(c.distance, c.start, c.end, c.length, c.ahead), c.expected,
                    1e-4f)
            << c.what;
}

TEST(ComputerBikeAi, AnOffsetFadesAlongItselfToNothing) {
    struct Case {
        float fade, remaining;
    } cases[] = {
        {ComputerBikeAi::kOffsetFadeRate * 0.25f, 0.5f}, // a quarter second
        {ComputerBikeAi::kOffsetFadeRate * 0.5f, 0.0f},  // gone in 0.5 s
        {0.8f, 0.2f},                                    // a long step's fade
        {1.0f, 0.0f},                                    // one of the whole length
    };
    for (const Case& c : cases) {
        Vector3 offset(0.6f, 0.0f, 0.8f);
        float length = 1.0f;
        ComputerBikeAi::FadeOffset(offset, length, c.fade);
        EXPECT_NEAR(length, c.remaining, 1e-5f) << c.fade;
        EXPECT_NEAR(offset.Length(), c.remaining, 1e-5f) << c.fade;
        if (c.remaining > 0.0f) {
            EXPECT_NEAR(offset.x / offset.z, 0.75f, 1e-5f) << "along itself";
        }
    }
}

class PlannedPath : public plannertest::PlannerRing {
protected:
    static constexpr float kStart = 0.1f;

    ComputerBikeAi* AddPath(float distance, float lateral) {
        auto bike = std::make_unique<Bike>();
        bike->trackPlace.lapFraction = distance;
        bike->trackPlace.lateral = lateral;
        bike->trackPlace.trackWidth = plannertest::kRingWidth;
        bike->speed = plannertest::kRowPerSecondKmh;
        bike->slot = 1;
        bike->position = path.TrackSpaceToWorld(distance, lateral);
        auto rider = std::make_unique<Character>();
        rider->id = 1;
        rider->humanPlayers = 1;
        rider->SetBike(bike.get());
        rider->Activate();
        rider->SetState(CHAR_STATE_RIDING);
        paths.push_back(std::make_unique<ComputerBikeAi>(rider.get()));
        bikes.push_back(std::move(bike));
        riders.push_back(std::move(rider));
        return paths.back().get();
    }
    Bike* BikeOf(const ComputerBikeAi* planned) const { return planned->GetRider()->GetBike(); }
    // Puts the rider at that share of its path's span.
    void MoveAlong(ComputerBikeAi* planned, float share) {
        const float span = AStar::WrapDelta(planned->GetPathEnd(), planned->GetPathStart());
        BikeOf(planned)->trackPlace.lapFraction = planned->GetPathStart() + share * span;
    }

    std::vector<std::unique_ptr<ComputerBikeAi>> paths; // go before the riders
};

TEST_F(PlannedPath, TheFirstFrameSearchesAndTheSplineFollowsThePath) {
    ComputerBikeAi* planned = AddPath(kStart, 0.5f);
    EXPECT_TRUE(planned->IsReplanForced());
    EXPECT_EQ(planned->GetPathStart(), ComputerBikeAi::kNoPath);
    ASSERT_TRUE(planned->Update(0.02f));
    EXPECT_FALSE(planned->IsReplanForced());
    ASSERT_EQ(planned->GetPlanner()->GetPathLength(), AStar::kRows);
    EXPECT_FLOAT_EQ(planned->GetPathStart(), kStart);
    EXPECT_NEAR(planned->GetPathEnd(), kStart + AStar::kGoalRow * Row(), 1e-4f);
    EXPECT_NEAR(planned->GetSplineLength(), AStar::kGoalRow * AStar::kRowSpacing, 2.0f);
    EXPECT_FLOAT_EQ(planned->GetPathParameter(0.0f), 0.0f);
    EXPECT_LT((planned->GetPathPoint(0.0f) - path.TrackSpaceToWorld(kStart, 0.5f)).Length(), 0.05f);
    const Vector3 ahead = path.TrackSpaceToWorld(kStart + 6.0f * Row(), 0.5f);
    EXPECT_LT((planned->GetPathPoint(6.0f * AStar::kRowSpacing) - ahead).Length(), 1.0f);
    // Nothing more this frame, nor while the rider has used less than 6 of 13 parts.
    EXPECT_FALSE(planned->Update(0.02f));
}

TEST_F(PlannedPath, ItPlansAgainAtSixThirteenthsWithAPathAndHalfwayWithout) {
    struct Case {
        const char* what;
        float lateral; // 1.6 lies beyond the grid: no path, the fallback row
        float share;
        bool plans;
    } cases[] = {
        {"with a path, short of 6/13", 0.5f, 0.44f, false},
        {"with a path, past 6/13", 0.5f, 0.48f, true},
        {"without one, short of half", 1.6f, 0.48f, false},
        {"without one, past half", 1.6f, 0.52f, true},
    };
    for (const Case& c : cases) {
        ComputerBikeAi* planned = AddPath(kStart, c.lateral);
        ASSERT_TRUE(planned->Update(0.02f)) << c.what;
        EXPECT_EQ(planned->GetPlanner()->GetPathLength() > 0, c.lateral < 1.0f) << c.what;
        MoveAlong(planned, c.share);
        EXPECT_EQ(planned->Update(0.02f), c.plans) << c.what;
        paths.pop_back();
    }
}

TEST_F(PlannedPath, WithoutAPathTheFallbackRowLiesOnTheIdealLine) {
    ComputerBikeAi* planned = AddPath(kStart, 1.6f);
    ASSERT_TRUE(planned->Update(0.02f));
    const std::vector<ComputerBikeAi::FallbackPoint>& row = planned->GetFallbackPoints();
    ASSERT_EQ(row.size(), size_t(ComputerBikeAi::kFallbackPoints));
    for (size_t i = 0; i < row.size(); ++i) {
        const float distance = kStart + float(i) * ComputerBikeAi::kFallbackSpacing / Length();
        EXPECT_NEAR(row[i].distance, distance, 1e-5f) << i;
        EXPECT_FLOAT_EQ(row[i].lateral, path.GetIdealLateral(row[i].distance)) << i;
        EXPECT_LT((row[i].left - path.TrackSpaceToWorld(distance, 0.0f)).Length(), 1e-3f) << i;
    }
    EXPECT_NEAR(planned->GetSplineLength(), 90.0f, 0.5f);
    EXPECT_NEAR(planned->GetPathEnd(), kStart + planned->GetSplineLength() / Length(), 1e-5f);
}

TEST_F(PlannedPath, AnOffsetOfOneMetreFadesInHalfASecond) {
    ComputerBikeAi* planned = AddPath(kStart, 0.5f);
    ASSERT_TRUE(planned->Update(0.02f));
    const Vector3 point = planned->GetPathPoint(10.0f) + Vector3(0.0f, 0.0f, 1.0f);
    planned->SetOffsetFromPoint(point, 10.0f);
    EXPECT_NEAR(planned->GetOffsetLength(), 1.0f, 1e-4f);
    EXPECT_LT((planned->GetPathPoint(10.0f) - point).Length(), 1e-4f);
    for (int frame = 0; frame < 9; ++frame)
        planned->Update(0.05f);
    EXPECT_NEAR(planned->GetOffsetLength(), 0.1f, 1e-3f);
    planned->Update(0.05f);
    EXPECT_EQ(planned->GetOffsetLength(), 0.0f);
    // A reset drops the offset and forces a search.
    planned->SetOffsetFromPoint(point, 10.0f);
    planned->ResetPlanner();
    EXPECT_EQ(planned->GetOffsetLength(), 0.0f);
    EXPECT_TRUE(planned->IsReplanForced());
    EXPECT_EQ(planned->GetPlanner()->GetPathLength(), 0);
}

TEST_F(PlannedPath, TheOffsetNeverCarriesThePathIntoASolidBoxOrOffTheRoad) {
    // The rider on the centre line; an offset that moves its path 0.5 m to 2.5 m (a
    // quarter of the road) or 6 m aside, and a box over the left half of the road, 10-25 m
    // ahead or a long one from 25 m behind to 25 m ahead (it began two buckets back).
    struct Case {
        const char* what;
        float aside; // lateral units, negative to the left
        int boxKind; // 0: no box
        bool kept;
        float boxFrom = 10.0f, boxTo = 25.0f; // metres from the rider
    } cases[] = {
        {"to the left, nothing in the way", -0.25f, 0, true},
        {"to the left into a hazard", -0.25f, OBSTACLE_HAZARD, false},
        {"to the left into traffic", -0.25f, OBSTACLE_TRAFFIC, false},
        {"to the left over a crate", -0.25f, OBSTACLE_CRATE, true},
        {"to the right, the hazard on the left", 0.25f, OBSTACLE_HAZARD, true},
        {"off the road on the right", 0.6f, 0, false},
        {"to the left into a long hazard begun behind", -0.25f, OBSTACLE_HAZARD, false, -25.0f, 25.0f},
        // The box's edge is the centre line: a bike's width from it, not nearer.
        {"0.5 m to the right of a hazard's edge", 0.05f, OBSTACLE_HAZARD, false},
        {"1 m to the right of a hazard's edge", 0.1f, OBSTACLE_HAZARD, true},
        {"0.5 m to the right of a vehicle's box", 0.05f, OBSTACLE_TRAFFIC, false},
    };
    constexpr float kDt = 0.02f;
    const float ahead = 10.0f;
    for (const Case& c : cases) {
        AiObstacleManager::Instance()->Clear();
        ComputerBikeAi* planned = AddPath(kStart, 0.5f);
        ASSERT_TRUE(planned->Update(kDt)) << c.what;
        if (c.boxKind != 0)
            AiObstacleManager::Instance()->AddObstacle(
                0.25f, kStart + 0.5f * (c.boxFrom + c.boxTo) / Length(), 0.5f,
                (c.boxTo - c.boxFrom) / Length(), 0.0f, 0.0f, c.boxKind);
        // Straight across from the path's own point there.
        const Vector3 onPath = planned->GetPathPoint(ahead);
        const float along = path.FindDistance(onPath, -1, false);
        planned->SetOffsetFromPoint(path.TrackSpaceToWorld(along, path.FindLateral(onPath, along) + c.aside), ahead);
        const float before = planned->GetOffsetLength();
        EXPECT_NEAR(before, std::fabs(c.aside) * plannertest::kRingWidth, 0.05f) << c.what;
        EXPECT_EQ(planned->IsOffsetPathClear(), c.kept) << c.what;
        planned->Update(kDt);
        // Kept, it fades as ever; otherwise it is dropped at once.
        EXPECT_NEAR(planned->GetOffsetLength(),
                    c.kept ? before - ComputerBikeAi::kOffsetFadeRate * kDt : 0.0f, 1e-4f)
            << c.what;
        paths.pop_back();
    }
}

// A traffic zone may be the whole lap (a route round it): in it, and with a vehicle's box
// at the rider's place (on the far left, clear of the offset path on the right), the
// offset fades as anywhere.
TEST_F(PlannedPath, InTrafficTheOffsetFadesAsAnywhere) {
    struct EveryWhere : TrafficZones {
        bool IsInTrafficZone(float) const override { return true; }
    } everywhere;
    struct Case {
        const char* what;
        bool zone, box;
    } cases[] = {
        {"outside a zone", false, false},
        {"in a zone", true, false},
        {"in a zone beside a vehicle", true, true},
    };
    constexpr float kDt = 0.02f;
    constexpr float kBoxFrom = -5.0f, kBoxTo = 15.0f; // metres from the rider
    const float ahead = 10.0f;
    for (const Case& c : cases) {
        AiObstacleManager::Instance()->Clear();
        TrafficZones::Install(c.zone ? &everywhere : nullptr);
        ComputerBikeAi* planned = AddPath(kStart, 0.5f);
        ASSERT_TRUE(planned->Update(kDt)) << c.what;
        if (c.box)
            AiObstacleManager::Instance()->AddObstacle(0.15f, kStart + 0.5f * (kBoxFrom + kBoxTo) / Length(), 0.1f,
                                                       (kBoxTo - kBoxFrom) / Length(), 0.0f, 0.0f,
                                                       OBSTACLE_TRAFFIC);
        planned->SetOffsetFromPoint(path.TrackSpaceToWorld(kStart + ahead / Length(), 0.6f), ahead);
        const float before = planned->GetOffsetLength();
        planned->Update(kDt);
        EXPECT_NEAR(planned->GetOffsetLength(), before - ComputerBikeAi::kOffsetFadeRate * kDt, 1e-4f) << c.what;
        paths.pop_back();
    }
    TrafficZones::Install(nullptr);
}

TEST_F(PlannedPath, BackgroundStepsFinishASearchAndRebuild) {
    ComputerBikeAi* planned = AddPath(kStart, 0.5f);
    // No path and nothing pending: a whole search at once.
    EXPECT_TRUE(planned->Replan(1.0f));
    EXPECT_EQ(planned->GetPlanner()->GetPathLength(), AStar::kRows);
    // A re-root in steps of 10 expansions, the spline rebuilt when it is done.
    MoveAlong(planned, 0.3f);
    int steps = 1;
    while (!planned->Replan() && steps < 20)
        ++steps;
    EXPECT_LT(steps, 20);
    EXPECT_GT(planned->GetPathStart(), kStart);
}

TEST_F(PlannedPath, InactiveRidersDoNotPlan) {
    ComputerBikeAi* planned = AddPath(kStart, 0.5f);
    planned->GetRider()->inactive = true;
    EXPECT_FALSE(planned->Update(0.02f));
    EXPECT_TRUE(planned->IsReplanForced());
}

TEST(AiRepulsion, TheZonesTheSideFactorAndTheSpeed) {
    const AiRepulsion::Entry entry;
    // The other rider `side` metres to the right of the own bike (the push points
    // left, +z), x0 metres behind it; so fast a closing speed that the squeeze takes
    // the forward part out of the distance.
    const float sides[] = {0.5f, 1.0f, 2.0f, 5.0f, 10.0f, 100.0f};
    const float zone[] = {10.0f, 10.0f * 0.5f / 0.7f, 0.0f, 0.0f, 0.0f, 0.0f};
    const float behind[] = {-3.0f, 0.0f, 3.0f}; // ahead of us, level, behind
    const float sideFactor[] = {1.0f, 0.5f, 0.0f};
    const float speeds[] = {10.0f, 40.0f};
    const float speedFactor[] = {0.5f, 1.0f};
    constexpr float kFastClosing = 1e4f;
    for (int d = 0; d < 6; ++d)
        for (int x = 0; x < 3; ++x)
            for (int v = 0; v < 2; ++v) {
                const Vector3 offset(behind[x], 0.0f, sides[d]);
                const Vector3 force = AiRepulsion::Force(entry, offset, kFastClosing,
                                                         Vector3(speeds[v], 0.0f, 0.0f), Quaternion());
                const float expected = zone[d] * sideFactor[x] * speedFactor[v];
                SCOPED_TRACE(testing::Message()
                             << "side " << sides[d] << " x0 " << behind[x] << " v " << speeds[v]);
                EXPECT_NEAR(force.z, expected, 1e-3f);
                EXPECT_EQ(force.x, 0.0f);
                EXPECT_EQ(force.y, 0.0f);
                // The mirror image pushes the other way.
                const Vector3 mirrored =
                    AiRepulsion::Force(entry, Vector3(offset.x, 0.0f, -offset.z), kFastClosing,
                                       Vector3(speeds[v], 0.0f, 0.0f), Quaternion());
                EXPECT_NEAR(mirrored.z, -expected, 1e-3f);
            }
}

TEST(AiRepulsion, TheClosingSpeedSqueezesTheDistanceAhead) {
    const AiRepulsion::Entry entry;
    const Vector3 velocity(30.0f, 0.0f, 0.0f);
    struct Case {
        float closing, force;
    } cases[] = {
        {0.0f, 0.0f},   // 6 m ahead over 3: 2 squeezed metres, beyond the near end
        {10.0f, 10.0f}, // over 12: 0.5, within the near distance
    };
    for (const Case& c : cases) {
        const Vector3 force =
            AiRepulsion::Force(entry, Vector3(-6.0f, 0.0f, 0.01f), c.closing, velocity, Quaternion());
        EXPECT_NEAR(force.z, c.force, 1e-3f) << c.closing;
    }
    // No own speed: no direction to push in.
    EXPECT_EQ(AiRepulsion::Force(entry, Vector3(-1.0f, 0.0f, 0.5f), 0.0f, Vector3(), Quaternion()).Length(),
              0.0f);
}

TEST(AiRepulsion, OnASlopeThePushStaysHorizontal) {
    const AiRepulsion::Entry entry;
    const Vector3 uphill(40.0f * std::cos(0.3f), 40.0f * std::sin(0.3f), 0.0f);
    const Vector3 force = AiRepulsion::Force(entry, Vector3(-3.0f, 0.0f, 0.5f), 1e4f, uphill, Quaternion());
    EXPECT_EQ(force.y, 0.0f);
    EXPECT_EQ(force.x, 0.0f);
    EXPECT_NEAR(force.z, 10.0f, 1e-3f);
}

TEST(ComputerBikeAi, TheSettingsRoundTrip) {
    ComputerBikeAi planned(nullptr);
    ComputerBikeAi::repulsionAccumulateRate = 4.25f;
    ComputerBikeAi::repulsionFadeRate = 0.75f;
    constexpr int kRoom = 4096;
    MemFile out;
    out.SetBuffer(new char[kRoom], kRoom, true);
    {
        AsciiSerializer writer(&out, true);
        writer.SerializeObject("ComputerBikeAI", &planned);
    }
    const std::string text(static_cast<const char*>(static_cast<void*>(out.GetData())), size_t(out.Tell()));
    for (const char* key :
         {"[ComputerBikeAi]", "[AiRepulsion]", "\"repulsionAccumulateRate\"", "\"repulsionFadeRate\""})
        EXPECT_NE(text.find(key), std::string::npos) << key << "\n" << text;
    ComputerBikeAi::repulsionAccumulateRate = 3.0f;
    ComputerBikeAi::repulsionFadeRate = 0.5f;
    char* block = new char[text.size()];
    std::memcpy(block, text.data(), text.size());
    MemFile in;
    in.SetBuffer(block, int(text.size()), true);
    {
        AsciiSerializer reader(&in, false, "bikes.txt");
        reader.SerializeObject("ComputerBikeAI", &planned);
    }
    EXPECT_FLOAT_EQ(ComputerBikeAi::repulsionAccumulateRate, 4.25f);
    EXPECT_FLOAT_EQ(ComputerBikeAi::repulsionFadeRate, 0.75f);
    ComputerBikeAi::repulsionAccumulateRate = 3.0f;
    ComputerBikeAi::repulsionFadeRate = 0.5f;
}

} // namespace
