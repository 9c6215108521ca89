// The planner on a ring of known length and width: the rider's column, open road,
// the road's edges, the way back from the verge, ties, predicted traffic, hazards,
// crates, a way out of a box the rider is in, traffic on a rider's line, the segment
// tests and the lap's wrap.
#include "riders/ai/AStar.h"
#include "PlannerRing.h"
#include "core/TimeInfo.h"
#include "physics/Bike.h"
#include "riders/BikerManager.h"
#include "riders/ai/AiObstacleManager.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace {

using plannertest::FakeOwner;

class Planner : public plannertest::PlannerRing {
protected:
    static constexpr float kOrigin = 0.1f;
    AiObstacleManager* registry = AiObstacleManager::Instance();
};

TEST_F(Planner, TheRiderStartsInTheNearestColumn) {
    struct Case {
        float lateral;
        int column;
    } cases[] = {
        {0.5f, 13}, {0.0f, 7},  {1.0f, 19},  {0.04f, 7},  {0.06f, 8},
        {1.4f, 24}, {1.5f, 26}, {-0.6f, -1}, {-0.55f, 0}, {std::numeric_limits<float>::quiet_NaN(), -1}};
    for (const Case& c : cases)
        EXPECT_EQ(AStar::RiderColumn(c.lateral), c.column) << c.lateral;
}

TEST_F(Planner, ARiderBeyondTheGridFindsNoPathAndHoldsNoNodes) {
    AStar* planner = AddPlanner(kOrigin, 1.6f);
    EXPECT_FALSE(planner->StartSearch(kOrigin));
    EXPECT_EQ(planner->GetPathLength(), 0);
    EXPECT_TRUE(planner->IsSearchIdle());
    EXPECT_EQ(AStar::GetFreeNodeCount(), AStar::kPoolSize);
    EXPECT_FALSE(planner->Update(kOrigin, AStar::kFullBudget)) << "nothing to re-root";
}

TEST_F(Planner, WithoutATrackPathOrABikeNothingIsPlanned) {
    AStar* planner = AddPlanner(kOrigin, 0.5f);
    Track::Instance()->SetTrackPath(nullptr);
    EXPECT_FALSE(planner->StartSearch(kOrigin));
    EXPECT_FALSE(planner->Update(kOrigin, 10));
    Track::Instance()->SetTrackPath(&path);
    AStar riderless(nullptr);
    EXPECT_FALSE(riderless.StartSearch(kOrigin));
    EXPECT_EQ(AStar::GetFreeNodeCount(), AStar::kPoolSize);
    EXPECT_NE(testsupport::ReadLog().find("AStar::StartSearch - rider 1 has no track path"),
              std::string::npos);
}

TEST_F(Planner, AnOpenRoadGivesTheStraightCentreLine) {
    AStar* planner = AddPlanner(kOrigin, 0.5f);
    ASSERT_TRUE(planner->StartSearch(kOrigin));
    ASSERT_EQ(planner->GetPathLength(), AStar::kRows);
    EXPECT_TRUE(planner->IsSearchIdle());
    for (int i = 0; i < AStar::kRows; ++i) {
        const AStarNode* node = planner->GetPathNode(i);
        EXPECT_EQ(node->column, AStar::kCentreColumn) << i;
        EXPECT_EQ(node->row, i);
        EXPECT_EQ(node->heading, 0.0f) << i;
        const Vector3 expected = path.TrackSpaceToWorld(kOrigin + float(i) * Row(), 0.5f);
        EXPECT_LT((planner->GetPathPoint(i) - expected).Length(), 1e-3f) << i;
    }
    // Only the path stays out of the pool.
    EXPECT_EQ(AStar::GetFreeNodeCount(), AStar::kPoolSize - AStar::kRows);
    EXPECT_EQ(planner->CountGridNodes(), AStar::kRows);
    EXPECT_EQ(AStar::GetStatistics().searchesStarted, 1);
    EXPECT_GE(AStar::GetStatistics().expansions, AStar::kRows);
    planner->Reset();
    EXPECT_EQ(AStar::GetFreeNodeCount(), AStar::kPoolSize);
}

TEST_F(Planner, FromTheLeftEdgeThePathNeverLeavesTheRoad) {
    // After 15 s the centre draws the path across; a hazard on the edge makes it move.
    TimeInfo::Instance()->Update(20.0f);
    AddHazard(kOrigin, 3, -0.1f, 0.2f);
    AStar* planner = AddPlanner(kOrigin, 0.0f);
    ASSERT_TRUE(planner->StartSearch(kOrigin));
    const std::vector<int> columns = Columns(*planner);
    ASSERT_EQ(columns.size(), 13u);
    EXPECT_EQ(columns.front(), 7);
    EXPECT_GE(*std::min_element(columns.begin(), columns.end()), 7);
    EXPECT_GT(columns[3], 9) << "round the hazard";
}

// A rider pushed onto the left verge: its path comes back onto the road within the
// rows it takes to cross, and never back into a box on the way (the verge itself
// holds no boxes, so a path free to stay there would never return).
TEST_F(Planner, FromTheVergeThePathComesBackOntoTheRoadClearOfTheBoxes) {
    struct Case {
        const char* what;
        bool hazardAlongTheEdge; // rows 1-4, lateral 0..0.3
        int backByRow;
    } cases[] = {
        {"an open road", false, 3},
        {"a hazard along the left edge", true, 5},
    };
    for (const Case& c : cases) {
        registry->Init();
        if (c.hazardAlongTheEdge)
            for (int row = 1; row <= 4; ++row)
                AddHazard(kOrigin, row, 0.0f, 0.3f);
        AStar* planner = AddPlanner(kOrigin, -0.3f);
        ASSERT_TRUE(planner->StartSearch(kOrigin)) << c.what;
        const std::vector<int> columns = Columns(*planner);
        ASSERT_EQ(columns.size(), 13u) << c.what;
        EXPECT_EQ(columns.front(), 3) << c.what;
        for (int row = c.backByRow; row < AStar::kRows; ++row)
            EXPECT_GE(columns[size_t(row)], 7) << c.what << ": row " << row << " off the road";
        for (int row = 1; c.hazardAlongTheEdge && row <= 4; ++row) {
            const float lateral = ColumnLateral(columns[size_t(row)]);
            EXPECT_FALSE(lateral >= 0.0f && lateral <= 0.3f) << c.what << ": row " << row << " in the hazard";
        }
        planners.clear();
    }
}

TEST_F(Planner, ATieGoesToTheNodeThatWasOpenedFirst) {
    // A narrow hazard on the centre line: going round it left or right costs the same,
    // and the left cell entered the open list first.
    AddHazard(kOrigin, 5, 0.46f, 0.54f);
    AStar* planner = AddPlanner(kOrigin, 0.5f);
    ASSERT_TRUE(planner->StartSearch(kOrigin));
    const std::vector<int> columns = Columns(*planner);
    ASSERT_EQ(columns.size(), 13u);
    EXPECT_EQ(columns[5], 12);
    EXPECT_EQ(*std::max_element(columns.begin(), columns.end()), 13);
}

TEST_F(Planner, TrafficIsMetWhereItWillBeWhenTheRiderGetsThere) {
    // A vehicle over columns 12-14 at row 2 now; the drifting one is over columns
    // 9-11 two seconds on, when a rider doing a row a second gets there.
    struct Case {
        const char* what;
        int riderColumn;
        bool drifting;
        std::vector<int> blockedColumns; // at row 2
        bool straight;
    } cases[] = {
        {"a drifting vehicle's present place is free", 13, true, {}, true},
        {"its place in two seconds is blocked", 10, true, {9, 10, 11}, false},
        {"a vehicle without an owner stays put: free", 10, false, {}, true},
        {"and blocks where it stands", 13, false, {12, 13, 14}, false},
    };
    for (const Case& c : cases) {
        registry->Init();
        FakeOwner vehicle;
        vehicle.drift = {-0.12f, 0.0f};
        vehicle.driftTime = 2.0f;
        const int id = registry->AddObstacle(0.5f, kOrigin + 2.0f * Row(), 0.24f, 10.0f / Length(), 0, 0,
                                             OBSTACLE_TRAFFIC);
        if (c.drifting)
            registry->SetObstacleOwner(id, &vehicle);
        AStar* planner = AddPlanner(kOrigin, ColumnLateral(c.riderColumn));
        ASSERT_TRUE(planner->StartSearch(kOrigin)) << c.what;
        const std::vector<int> columns = Columns(*planner);
        ASSERT_EQ(columns.size(), 13u) << c.what;
        for (int blocked : c.blockedColumns)
            EXPECT_NE(columns[2], blocked) << c.what;
        if (c.straight) {
            EXPECT_EQ(columns, std::vector<int>(13, c.riderColumn)) << c.what;
        }
        planners.clear();
    }
}

TEST_F(Planner, AHazardAcrossTheCentreIsPassedOnTheRoad) {
    AddHazard(kOrigin, 5, 0.3f, 0.7f);
    AStar* planner = AddPlanner(kOrigin, 0.5f);
    ASSERT_TRUE(planner->StartSearch(kOrigin));
    const std::vector<int> columns = Columns(*planner);
    ASSERT_EQ(columns.size(), 13u);
    const float lateral = ColumnLateral(columns[5]);
    EXPECT_TRUE(lateral < 0.3f || lateral > 0.7f) << columns[5];
    for (int column : columns) {
        EXPECT_GE(column, 7);
        EXPECT_LE(column, 19);
    }
}

// A vehicle come up behind the rider leaves it inside the vehicle's box (10 m behind it
// to 20 m ahead, over the centre): every move then starts in it, and the rider still
// plans a way out that never lies in it again. Inside a hazard's box it finds none.
TEST_F(Planner, ARiderInsideATrafficBoxPlansItsWayOut) {
    constexpr float kBehind = 10.0f, kAhead = 20.0f;
    constexpr float kLateralMin = 0.4f, kLateralMax = 0.6f;
    for (int kind : {OBSTACLE_TRAFFIC, OBSTACLE_HAZARD}) {
        registry->Init();
        const int id = registry->AddObstacle(0.5f * (kLateralMin + kLateralMax),
                                             kOrigin + 0.5f * (kAhead - kBehind) / Length(),
                                             kLateralMax - kLateralMin, (kAhead + kBehind) / Length(), 0, 0,
                                             kind);
        AStar* planner = AddPlanner(kOrigin, 0.5f);
        const bool found = planner->StartSearch(kOrigin);
        EXPECT_EQ(found, kind == OBSTACLE_TRAFFIC) << kind;
        const std::vector<int> columns = Columns(*planner);
        ASSERT_EQ(columns.size(), found ? 13u : 0u) << kind;
        for (int row = 1; row < int(columns.size()); ++row)
            EXPECT_FALSE(AStar::PointInBox({ColumnLateral(columns[size_t(row)]), kOrigin + float(row) * Row()},
                                           registry->GetObstacle(id)))
                << "kind " << kind << ": row " << row << " in the box";
        planners.clear();
    }
}

// Whether a vehicle lies on a rider's line ahead: a 4 m box 0.1 of the road wide,
// placed ahead of (or behind) the rider and aside of its line.
TEST_F(Planner, TrafficAheadLooksAlongTheRidersLineOnly) {
    constexpr float kReach = 50.0f;
    struct Case {
        const char* what;
        float riderDistance;
        float metresAhead, aside;
        int kind;
        bool ahead;
    } cases[] = {
        {"a car 30 m ahead on the line", kOrigin, 30.0f, 0.0f, OBSTACLE_TRAFFIC, true},
        {"the rider inside the car's box", kOrigin, 1.0f, 0.03f, OBSTACLE_TRAFFIC, true},
        {"past the reach", kOrigin, 60.0f, 0.0f, OBSTACLE_TRAFFIC, false},
        {"behind the rider", kOrigin, -20.0f, 0.0f, OBSTACLE_TRAFFIC, false},
        {"in the next lane", kOrigin, 30.0f, 0.2f, OBSTACLE_TRAFFIC, false},
        {"a hazard is no traffic", kOrigin, 30.0f, 0.0f, OBSTACLE_HAZARD, false},
        {"over the start line", 0.995f, 30.0f, 0.0f, OBSTACLE_TRAFFIC, true},
    };
    BikerManager::Instance()->trackLength = Length();
    for (const Case& c : cases) {
        registry->Init();
        AStar* planner = AddPlanner(c.riderDistance, 0.5f);
        float distance = c.riderDistance + c.metresAhead / Length();
        distance -= std::floor(distance);
        registry->AddObstacle(0.5f + c.aside, distance, 0.1f, 4.0f / Length(), 0, 0, c.kind);
        EXPECT_EQ(AStar::TrafficAhead(*planner->GetRider(), kReach), c.ahead) << c.what;
        planners.clear();
    }
    BikerManager::Instance()->trackLength = 0.0f;
}

TEST_F(Planner, AWantedCrateDrawsThePathThroughItsCentre) {
    // The crate lies between rows 6 and 7 at column 10; the move into row 7 meets it.
    struct Case {
        bool wanted;
        int columnAtCrate;
    } cases[] = {{true, 10}, {false, 13}};
    for (const Case& c : cases) {
        registry->Init();
        FakeOwner crate;
        crate.weaponKind = 2;
        crate.active = c.wanted;
        crate.worldPosition = path.TrackSpaceToWorld(kOrigin + 6.5f * Row(), ColumnLateral(10));
        const int id = registry->AddCrate(&crate);
        AStar* planner = AddPlanner(kOrigin, 0.5f);
        registry->UpdateCrateKinds(planner->GetRider());
        ASSERT_EQ(registry->GetObstacleKind(id), c.wanted ? OBSTACLE_CRATE : OBSTACLE_IGNORED);
        ASSERT_TRUE(planner->StartSearch(kOrigin));
        const std::vector<int> columns = Columns(*planner);
        ASSERT_EQ(columns.size(), 13u);
        EXPECT_EQ(columns[7], c.columnAtCrate) << c.wanted;
        if (!c.wanted) {
            EXPECT_EQ(columns, std::vector<int>(13, 13));
        }
        planners.clear();
    }
}

TEST(PlannerGeometry, SegmentsMeetClosedBoxes) {
    ASObstacle box;
    box.lateralMin = 0.25f;
    box.lateralMax = 0.75f;
    box.distanceMin = 0.25f;
    box.distanceMax = 0.75f;
    struct Case {
        const char* what;
        TrackSpacePosition a, b;
        bool hit, near;
    } cases[] = {
        {"inside", {0.5f, 0.5f}, {0.625f, 0.375f}, true, true},
        {"one end inside", {0.5f, 0.5f}, {1.0f, 1.0f}, true, true},
        {"across the track", {0.0f, 0.5f}, {1.0f, 0.5f}, true, true},
        {"along the track", {0.5f, 0.0f}, {0.5f, 1.0f}, true, true},
        {"diagonally through", {0.0f, 0.0f}, {1.0f, 1.0f}, true, true},
        {"past a corner", {0.0f, 0.625f}, {0.25f, 1.0f}, false, true},
        {"touching a corner", {0.0f, 0.5f}, {0.5f, 1.0f}, true, true},
        {"along an edge", {0.25f, 0.0f}, {0.25f, 1.0f}, true, true},
        {"parallel beside it", {0.125f, 0.0f}, {0.125f, 1.0f}, false, true},
        {"both beyond one side", {0.875f, 0.0f}, {1.0f, 1.0f}, false, true},
        {"both before it", {0.0f, 0.0f}, {1.0f, 0.125f}, false, false},
        {"both after it", {0.5f, 0.875f}, {0.5f, 1.0f}, false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(AStar::SegmentMeetsBox(c.a, c.b, box), c.hit) << c.what;
        EXPECT_EQ(AStar::SegmentMeetsBox(c.b, c.a, box), c.hit) << c.what << ", reversed";
        EXPECT_EQ(AStar::SegmentNearBox(c.a, c.b, box), c.near) << c.what;
    }
}

TEST(PlannerGeometry, WrapDeltaTakesTheShortWayRoundTheLap) {
    struct Case {
        float a, b, delta;
    } cases[] = {{0.5f, 0.0f, 0.5f},
                 {0.0f, 0.5f, 0.5f},
                 {0.75f, 0.0f, -0.25f},
                 {0.0f, 0.75f, 0.25f},
                 {0.95f, 0.05f, -0.1f},
                 {3.25f, 0.0f, 0.25f},
                 {std::numeric_limits<float>::infinity(), 0.0f, 0.0f},
                 {std::numeric_limits<float>::quiet_NaN(), 0.0f, 0.0f}};
    for (const Case& c : cases)
        EXPECT_NEAR(AStar::WrapDelta(c.a, c.b), c.delta, 1e-6f) << c.a << " - " << c.b;
}

} // namespace
