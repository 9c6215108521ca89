// The planner over time: re-rooting at the rider's row, the fallback of a blocked
// re-root, budgeted steps, the shared node pool, clearing traffic at a respawn spot
// and the settings.
#include "PlannerRing.h"
#include "core/AsciiSerializer.h"
#include "core/Cast.h"
#include "core/CastManager.h"
#include "core/File.h"
#include "physics/Bike.h"
#include "riders/BikerManager.h"
#include "riders/ai/AStar.h"
#include "riders/ai/AiObstacleManager.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using plannertest::FakeOwner;

class Reroot : public plannertest::PlannerRing {
protected:
    // Where the planners start, as a fraction of the lap; the rows of the tests are counted from
    // here.
    static constexpr float kOrigin = 0.1f;
    // A hazard over the centre at row 8 makes the path bend.
    void SetUp() override {
        PlannerRing::SetUp();
        // With a bend the columns differ along the path, so a root taken from the wrong row can be
        // told from the right one.
        AddHazard(kOrigin, 8, 0.3f, 0.7f);
    }
    AiObstacleManager* registry = AiObstacleManager::Instance();
};

TEST_F(Reroot, TheNewRootsAreThePathsNodesAtTheRidersRow) {
    // A path has rows 0 to 12, and re-rooting needs two of them, the rider's row and the next. At
    // 11.5 rows these are 11 and 12; at 12.5 the second would be row 13, so the old rows 0 and 1
    // are used, as they are for a rider behind the origin.
    struct Case {
        float ridden; // rows
        int rootRow;  // the old path's row that becomes row 0
        // The whole rows by which the origin moves, cut towards zero: -2.5 gives -2, not -3. The
        // origin follows the rider even where the roots fall back to row 0.
        int originRows;
    } cases[] = {{0.2f, 0, 0}, {3.5f, 3, 3}, {11.5f, 11, 11}, {12.5f, 0, 12}, {20.0f, 0, 20}, {-2.5f, 0, -2}};
    for (const Case& c : cases) {
        AStar* planner = AddPlanner(kOrigin, 0.5f);
        ASSERT_TRUE(planner->StartSearch(kOrigin));
        // Copied before the update, which replaces the path.
        const std::vector<int> before = Columns(*planner);
        ASSERT_EQ(before.size(), 13u);
        const float ridden = kOrigin + c.ridden * Row();
        BikeOf(planner)->trackPlace.lapFraction = ridden;
        ASSERT_TRUE(planner->Update(ridden, AStar::kFullBudget)) << c.ridden;
        EXPECT_NEAR(planner->GetOrigin(), kOrigin + float(c.originRows) * Row(), 1e-5f) << c.ridden;
        ASSERT_EQ(planner->GetPathLength(), 13) << c.ridden;
        // Only the two roots are taken over from the old path; the rows after them are searched
        // anew and may differ. For 3.5 rows ridden, the old rows 3 and 4 become 0 and 1.
        for (int row : {0, 1}) {
            const AStarNode* node = planner->GetPathNode(row);
            EXPECT_EQ(node->row, row);
            EXPECT_EQ(node->column, before[size_t(c.rootRow + row)]) << c.ridden << " row " << row;
            const Vector3 expected = path.TrackSpaceToWorld(planner->GetOrigin() + float(row) * Row(),
                                                            ColumnLateral(node->column));
            EXPECT_LT((planner->GetPathPoint(row) - expected).Length(), 1e-3f) << c.ridden;
        }
        EXPECT_TRUE(planner->DidLastRerootSucceed());
        // Just one path's nodes are out, so the update gave back those of the old path.
        EXPECT_EQ(AStar::GetFreeNodeCount(), AStar::kPoolSize - AStar::kRows);
        // Returns this case's nodes to the pool; otherwise the count above would be short in the
        // next case.
        planners.clear();
    }
}

TEST_F(Reroot, ABlockedReRootFallsBackAndTheNextSearchAccelerates) {
    AStar* planner = AddPlanner(kOrigin, 0.5f);
    ASSERT_TRUE(planner->StartSearch(kOrigin));
    // The road is closed from side to side further on.
    const int closed = AddHazard(kOrigin, 10, -1.0f, 2.0f);
    // At 1.2 rows the origin moves on by one, so the closed row 10 becomes row 9 of the new search
    // and still lies across it.
    const float ridden = kOrigin + 1.2f * Row();
    BikeOf(planner)->trackPlace.lapFraction = ridden;
    // Update still answers true, because the fallback leaves a full path. Only
    // DidLastRerootSucceed tells that the road was blocked.
    ASSERT_TRUE(planner->Update(ridden, AStar::kFullBudget));
    EXPECT_EQ(planner->GetPathLength(), 13) << "the search without obstacles";
    EXPECT_FALSE(planner->DidLastRerootSucceed());
    EXPECT_TRUE(planner->IsSearchIdle());
    EXPECT_EQ(planner->GetPathNode(12)->speed, planner->GetPathNode(1)->speed) << "it ran at a = 0";

    // Open again: the next search plans at 5 m/s^2 and succeeds.
    registry->RemoveObstacle(closed);
    // The rider has not moved since the last update, yet a new search runs and clears the failure.
    ASSERT_TRUE(planner->Update(ridden, AStar::kFullBudget));
    EXPECT_TRUE(planner->DidLastRerootSucceed());
    // Starts at row 2, since rows 0 and 1 are roots taken over from the path planned without
    // acceleration.
    for (int i = 2; i < planner->GetPathLength(); ++i)
        EXPECT_GT(planner->GetPathNode(i)->speed, planner->GetPathNode(i - 1)->speed) << i;
}

// Two planners with the same start, speed and obstacles, one searching in a single update and one
// in steps of ten expansions, must end with the same path: the budget may spread the work but not
// change the result.
TEST_F(Reroot, StepsOfTenExpansionsFindThePathOfOneRun) {
    AStar* whole = AddPlanner(kOrigin, 0.5f, plannertest::kRowPerSecondKmh, 1);
    AStar* stepped = AddPlanner(kOrigin, 0.5f, plannertest::kRowPerSecondKmh, 2);
    AddHazard(kOrigin, 11, 0.0f, 0.45f);
    ASSERT_TRUE(whole->StartSearch(kOrigin));
    ASSERT_TRUE(stepped->StartSearch(kOrigin));
    const float ridden = kOrigin + 2.5f * Row();
    BikeOf(whole)->trackPlace.lapFraction = ridden;
    BikeOf(stepped)->trackPlace.lapFraction = ridden;

    ASSERT_TRUE(whole->Update(ridden, AStar::kFullBudget));
    int steps = 0;
    do {
        // An unfinished search also answers true, so the end has to be read from IsSearchIdle. The
        // limit of 1000 steps stops the loop if the search never becomes idle.
        ASSERT_TRUE(stepped->Update(ridden, 10));
        ++steps;
    } while (!stepped->IsSearchIdle() && steps < 1000);
    // Had the search ended in its first step, the comparison below would say nothing about pausing
    // and going on.
    EXPECT_GT(steps, 1);
    EXPECT_EQ(Columns(*stepped), Columns(*whole));
    EXPECT_EQ(stepped->GetOrigin(), whole->GetOrigin());
}

// [SECTION] the pool

class NodePool : public plannertest::PlannerRing {};

// A first search has no path to re-root, and on a closed road StartSearch fails with an empty
// path, where a blocked re-root falls back. Each failure must return all the nodes it took.
TEST_F(NodePool, PlannersFailingOnAClosedRoadGiveEveryNodeBack) {
    AddHazard(0.1f, 4, -1.0f, 2.0f);
    std::vector<AStar*> blocked;
    for (int id = 1; id <= 3; ++id)
        blocked.push_back(AddPlanner(0.1f, 0.5f, plannertest::kRowPerSecondKmh, id));
    // Sixty failed searches in all, so even a small loss of nodes per search would add up.
    for (int frame = 0; frame < 20; ++frame) {
        for (AStar* planner : blocked) {
            EXPECT_FALSE(planner->StartSearch(0.1f));
            EXPECT_TRUE(planner->IsSearchIdle());
            EXPECT_EQ(planner->GetPathLength(), 0);
            EXPECT_FALSE(planner->Update(0.1f, 10));
            EXPECT_EQ(AStar::GetFreeNodeCount(), AStar::kPoolSize);
        }
    }
    EXPECT_LT(AStar::GetStatistics().poolHighWater, AStar::kPoolSize);
    EXPECT_EQ(testsupport::ReadLog().find("astar node count"), std::string::npos);
    // Resetting a planner that holds no nodes must leave the count as it is, not return nodes a
    // second time.
    for (AStar* planner : blocked)
        planner->Reset();
    EXPECT_EQ(AStar::GetFreeNodeCount(), AStar::kPoolSize);
}

TEST_F(NodePool, ARunDryPoolFailsTheSearchThatNeedsMore) {
    // Every finished search keeps its 13 nodes until one cannot get the nodes it needs.
    int held = 0;
    AStar* late = nullptr;
    // If each finished search keeps kRows nodes, at most kPoolSize / kRows planners can hold a
    // path, so one more is enough to meet an empty pool.
    for (int i = 0; i < AStar::kPoolSize / AStar::kRows + 1 && !late; ++i) {
        AStar* planner = AddPlanner(0.1f, 0.5f);
        if (planner->StartSearch(0.1f))
            ++held;
        else
            late = planner;
    }
    ASSERT_NE(late, nullptr);
    EXPECT_EQ(late->GetPathLength(), 0);
    EXPECT_TRUE(late->IsSearchIdle());
    EXPECT_EQ(late->CountGridNodes(), 0);
    // Only the finished paths are still out: the failed search gave back the nodes it had already
    // taken.
    EXPECT_EQ(AStar::GetFreeNodeCount(), AStar::kPoolSize - held * AStar::kRows);
    // Shows that the search failed because the pool was used up, not because of the road.
    EXPECT_EQ(AStar::GetStatistics().poolHighWater, AStar::kPoolSize);

    // While nodes are out, linking the pool again would lose them.
    AStar::InitNodePool();
    EXPECT_EQ(AStar::GetFreeNodeCount(), AStar::kPoolSize - held * AStar::kRows);
    EXPECT_NE(testsupport::ReadLog().find("AStar::InitNodePool - " + std::to_string(held * AStar::kRows) +
                                          " nodes are still out"),
              std::string::npos);
    // Destroying the planners brings back the nodes they held, which works only because the
    // refused InitNodePool left the pool alone.
    planners.clear();
    EXPECT_EQ(AStar::GetFreeNodeCount(), AStar::kPoolSize);
}

// [SECTION] respawn spots

TEST_F(NodePool, ClearingTrafficTellsEachVehicleOnceAfterTheWalk) {
    AiObstacleManager* registry = AiObstacleManager::Instance();
    // Two boxes of one vehicle and one of another in the stretch ahead of the spot (one
    // bucket), a third vehicle half a lap away; leaving takes a vehicle's boxes away.
    FakeOwner twoBoxes, oneBox, farAway;
    // Registers a box for the vehicle and notes its id with the owner, so that a vehicle told to
    // leave knows which boxes to take away.
    auto add = [&](FakeOwner& owner, float distance) {
        const int id = registry->AddObstacle(0.5f, distance, 0.2f, 0.002f, 0, 0, OBSTACLE_TRAFFIC);
        registry->SetObstacleOwner(id, &owner);
        owner.boxes.push_back(id);
    };
    add(twoBoxes, 0.305f);
    add(twoBoxes, 0.306f);
    add(oneBox, 0.307f);
    add(farAway, 0.8f);
    // A hazard in the same stretch, without an owner: clearing traffic must leave it standing.
    registry->AddObstacle(0.5f, 0.308f, 0.2f, 0.002f, 0, 0, OBSTACLE_HAZARD);

    // Without the last flag the call only reports that the spot is taken, and no vehicle is told.
    EXPECT_FALSE(AStar::ClearTrafficNear(0.5f, 0.3f, 2.0f, false));
    EXPECT_EQ(twoBoxes.leaveCalls + oneBox.leaveCalls + farAway.leaveCalls, 0);
    // Now the vehicles are told to leave, but the answer is still false although their boxes go
    // during the call. The vehicle with two boxes hears it once.
    EXPECT_FALSE(AStar::ClearTrafficNear(0.5f, 0.3f, 2.0f, true));
    EXPECT_EQ(twoBoxes.leaveCalls, 1);
    EXPECT_EQ(oneBox.leaveCalls, 1);
    EXPECT_EQ(farAway.leaveCalls, 0);
    // Of the five obstacles the three near boxes are gone; the far vehicle's box and the hazard
    // remain.
    EXPECT_EQ(registry->GetCount(), 2);

    // A bike put back on the road clears its spot through the roster: a player's spot
    // only.
    add(oneBox, 0.307f);
    EXPECT_FALSE(BikerManager::Instance()->ClearTrafficNear(0.5f, 0.3f, 2.0f, false));
    EXPECT_EQ(oneBox.leaveCalls, 1);
    EXPECT_FALSE(BikerManager::Instance()->ClearTrafficNear(0.5f, 0.3f, 2.0f, true));
    EXPECT_EQ(oneBox.leaveCalls, 2);
}

// [SECTION] settings

TEST_F(NodePool, AiParametersRoundTripAndPlannersJoinTheBikesCast) {
    // The cast has to exist before the planner is made, since the planner joins it on its own.
    Cast* bikes = CastManager::Instance()->CreateCast("bikes");
    AStar* planner = AddPlanner(0.1f, 0.5f);
    ASSERT_EQ(bikes->GetCount(), 1);
    EXPECT_EQ(bikes->GetMember(0)->GetName(), "AStar");

    // A reference to the one set of parameters that all planners share, so writing through it
    // changes what the planner saves.
    AStar::Parameters& values = AStar::GetParameters();
    values.scorePerRadianDeviation = 1234.5f;
    values.crateAttraction = 0.125f;
    values.confineToTrackSpace = false;
    constexpr int kRoom = 4096;
    MemFile out;
    out.SetBuffer(new char[kRoom], kRoom, true);
    {
        AsciiSerializer writer(&out, true);
        writer.SerializeObject("AStar", planner);
    }
    // The text ends where writing stopped, so its length comes from Tell and not from the size of
    // the buffer.
    const std::string text(static_cast<const char*>(static_cast<void*>(out.GetData())), size_t(out.Tell()));
    // The entry is headed "Unknown" although the object was written under the name "AStar"; the
    // reader below therefore asks for "Unknown".
    EXPECT_NE(text.find("[AI Parameters] \"Unknown\""), std::string::npos) << text;
    for (const char* key :
         {"score per radian deviation", "score per unit from the end", "score per radian from vertical",
          "score per grid from centre", "crate attraction", "deltaDesirabilityThreshold",
          "fMaxScoreCollision", "confineToTrackSpace"})
        EXPECT_NE(text.find(std::string("\"") + key + "\""), std::string::npos) << key;

    // Back to the defaults, so that the changed values found after reading can only come from the
    // text.
    values = AStar::Parameters{};
    char* block = new char[text.size()];
    std::memcpy(block, text.data(), text.size());
    MemFile in;
    in.SetBuffer(block, int(text.size()), true);
    {
        AsciiSerializer reader(&in, false, "bikes.txt");
        reader.SerializeObject("Unknown", planner);
    }
    EXPECT_FLOAT_EQ(values.scorePerRadianDeviation, 1234.5f);
    EXPECT_FLOAT_EQ(values.crateAttraction, 0.125f);
    EXPECT_FALSE(values.confineToTrackSpace);
    // Never changed by the test: it must come through the round trip as its default.
    EXPECT_FLOAT_EQ(values.maxScoreCollision, 5000.0f);

    // The planners go before the casts are cleared: each leaves its cast when destroyed, and the
    // count is read through a pointer to that cast.
    planners.clear();
    EXPECT_EQ(bikes->GetCount(), 0);
    CastManager::Instance()->Clear();
}

} // namespace
