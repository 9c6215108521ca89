// The obstacle registry: buckets, the start-line rule, walks, unknown ids, and the
// crate marking of one rider.
#include "riders/ai/AiObstacleManager.h"
#include "PlannerRing.h"
#include "core/MathUtil.h"
#include "core/TimeInfo.h"
#include "physics/Bike.h"
#include "riders/Character.h"
#include "riders/WeaponSettings.h"
#include "riders/ai/AStar.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <utility>
#include <limits>
#include <vector>

namespace {

using plannertest::FakeOwner;

// Each test works on the one shared registry, emptied by Init before it and closed by Exit after
// it, so boxes and ids from one test do not reach the next.
class Registry : public ::testing::Test {
protected:
    void SetUp() override { registry->Init(); }
    void TearDown() override { registry->Exit(); }

    // One box at the middle of every bucket, its id by bucket.
    std::vector<int> FillBuckets() {
        // The boxes have no length, so the near edge is the middle itself: i = 41 gives 0.415 and
        // bucket 41. The index into the returned ids is therefore also the bucket the box started
        // in.
        std::vector<int> ids;
        for (int i = 0; i < AiObstacleManager::kBuckets; ++i)
            ids.push_back(
                registry->AddObstacle(0.5f, (float(i) + 0.5f) / 100.0f, 0.1f, 0.0f, 0, 0, OBSTACLE_HAZARD));
        return ids;
    }
    // Uses up a walk that the caller has already begun with BeginRange or BeginAll. The buckets
    // come back in the order met, so the tests can check direction and repeats as well as content.
    std::vector<int> WalkedBuckets() {
        std::vector<int> visited;
        int id = 0;
        while (registry->NextObstacle(id))
            visited.push_back(registry->GetObstacle(id).bucket);
        return visited;
    }

    AiObstacleManager* registry = AiObstacleManager::Instance();
};

// Whole laps drop out and negative distances count back from the line: 1.015 gives 1, -0.003 gives
// 99 and -2.5 gives 50. The case -1e-9 matters because adding a lap to it in float rounds to
// exactly 1.0, which must not become bucket 100. Values that are not finite go to bucket 0, and at
// 1e30 a float has no fraction left, so only the range is checked.
TEST_F(Registry, DistancesFallIntoBucketsRoundTheLap) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        float distance;
        int bucket; // -1: any valid bucket
    } cases[] = {{0.0f, 0},   {0.005f, 0}, {0.999f, 99}, {1.0f, 0}, {1.015f, 1}, {-0.003f, 99}, {-1e-9f, 99},
                 {-2.5f, 50}, {nan, 0},    {inf, 0},     {-inf, 0}, {1e30f, -1}, {-1e30f, -1}};
    for (const Case& c : cases) {
        const int bucket = AiObstacleManager::BucketOf(c.distance);
        EXPECT_GE(bucket, 0) << c.distance;
        EXPECT_LT(bucket, 100) << c.distance;
        if (c.bucket >= 0) {
            EXPECT_EQ(bucket, c.bucket) << c.distance;
        }
    }
    // Bad distances must also leave a log entry that names the function.
    EXPECT_NE(testsupport::ReadLog().find("AiObstacleManager::BucketOf"), std::string::npos);
}

TEST_F(Registry, ABoxOverTheStartLineIsRaisedALapByItsUpdate) {
    // The near edge is 0.002 - 0.01 / 2 = -0.003. Adding keeps that negative value as it is,
    // though the bucket is already the wrapped one, 99.
    const int id = registry->AddObstacle(0.5f, 0.002f, 0.2f, 0.01f, 0, 0, OBSTACLE_HAZARD);
    EXPECT_FLOAT_EQ(registry->GetObstacle(id).distanceMin, -0.003f);
    EXPECT_EQ(registry->GetObstacle(id).bucket, 99);
    EXPECT_EQ(registry->GetObstacle(id).trackSlot, -1);

    // Moves the clock on between adding and updating, so the timestamp checked below belongs to
    // the update.
    TimeInfo::Instance()->Update(0.5f);
    ASSERT_TRUE(registry->UpdateObstacle(id, 0.5f, 0.002f, 0.2f, 0.01f, 0.1f, 0.2f));
    const ASObstacle& box = registry->GetObstacle(id);
    // Both edges go up by one lap, -0.003 to 0.997 and 0.007 to 1.007, which keeps the length at
    // 0.01. The far edge may therefore lie beyond 1.
    EXPECT_FLOAT_EQ(box.distanceMin, 0.997f);
    EXPECT_FLOAT_EQ(box.distanceMax, 1.007f);
    EXPECT_EQ(box.bucket, 99);
    EXPECT_FLOAT_EQ(box.distanceSpeed, 0.2f);
    EXPECT_FLOAT_EQ(box.timestamp, TimeInfo::Instance()->GetTotalTime());
    EXPECT_EQ(box.kind, OBSTACLE_HAZARD);

    // Moving on relists it: a walk over its new bucket finds it, one over the old not.
    ASSERT_TRUE(registry->UpdateObstacle(id, 0.5f, 0.305f, 0.2f, 0.0f, 0, 0));
    EXPECT_EQ(registry->GetObstacle(id).bucket, 30);
    registry->BeginRange(0.5f, 0.5f);
    EXPECT_TRUE(WalkedBuckets().empty());
    registry->BeginRange(0.305f, 0.305f);
    EXPECT_EQ(WalkedBuckets(), std::vector<int>{30});
    // The clock is shared too, so it is set back for the tests that follow.
    TimeInfo::Instance()->Reset();
}

TEST_F(Registry, WalksGoForwardBucketByBucketRoundTheStartLine) {
    registry->BeginAll();
    int id = 0;
    EXPECT_FALSE(registry->NextObstacle(id)) << "an empty registry";

    FillBuckets();
    struct Case {
        float from, to;
        std::vector<int> buckets;
    } cases[] = {{0.995f, 0.005f, {98, 99, 0, 1}}, {0.425f, 0.425f, {41, 42, 43}}, {0.0f, 0.0f, {99, 0, 1}}};
    // A range takes one bucket more at either end: 0.425 lies in 42 and gives 41 to 43, and 0.995
    // to 0.005 runs from 98 through the line to 1.
    for (const Case& c : cases) {
        registry->BeginRange(c.from, c.to);
        EXPECT_EQ(WalkedBuckets(), c.buckets) << c.from << " to " << c.to;
    }
    // Ranges whose ends meet cover the lap.
    registry->BeginRange(0.505f, 0.475f);
    // The walk starts one before bucket 50 and ends one after 47, so 49 round to 48 meets each
    // bucket exactly once.
    EXPECT_EQ(WalkedBuckets().size(), 100u);

    registry->BeginAll();
    const std::vector<int> all = WalkedBuckets();
    ASSERT_EQ(all.size(), 100u);
    EXPECT_EQ(all.front(), 0);
    EXPECT_EQ(all.back(), 99);
}

// The walk by boxes meets what the walk by ids meets, as the boxes stored: after a box
// moved to another bucket and another was removed (so the map and the buckets changed).
TEST_F(Registry, AWalkByBoxesMeetsTheBoxesTheIdsName) {
    // The box from bucket 10 moves to 60 and gets a lateral of its own, 0.25, by which it is
    // recognised later. Bucket 61 is left empty.
    const std::vector<int> ids = FillBuckets();
    ASSERT_TRUE(registry->UpdateObstacle(ids[10], 0.25f, 0.605f, 0.1f, 0.0f, 0, 0));
    ASSERT_TRUE(registry->RemoveObstacle(ids[61]));
    for (const auto& [from, to] : {std::pair{0.58f, 0.63f}, std::pair{0.0f, 0.0f}}) {
        std::vector<const ASObstacle*> byIds, byBoxes;
        registry->BeginRange(from, to);
        int id = 0;
        while (registry->NextObstacle(id))
            byIds.push_back(registry->FindObstacle(id));
        registry->BeginRange(from, to);
        while (const ASObstacle* box = registry->NextBox())
            byBoxes.push_back(box);
        // Compares addresses, so both walks must yield the very same stored boxes in the same
        // order, not just equal copies.
        EXPECT_EQ(byBoxes, byIds) << from << " to " << to;
        EXPECT_EQ(std::count(byBoxes.begin(), byBoxes.end(), nullptr), 0);
    }
    registry->BeginRange(0.58f, 0.63f);
    std::vector<float> lateral;
    while (const ASObstacle* box = registry->NextBox())
        lateral.push_back(0.5f * (box->lateralMin + box->lateralMax));
    EXPECT_EQ(std::count(lateral.begin(), lateral.end(), 0.25f), 1) << "the moved box, in its new bucket";
    // Buckets 58 to 63 with one more at either end make eight. One box is gone and one has come
    // in, so the count is eight again.
    EXPECT_EQ(lateral.size(), 8u) << "buckets 57-64, less the removed box at 61, with the moved one";

    // A test over every box finds the moved one, and ends a walk in progress as a walk
    // over every box would.
    registry->BeginRange(0.58f, 0.63f);
    ASSERT_NE(registry->NextBox(), nullptr);
    // The moved box reaches from 0.2 to 0.3 across and the others begin at 0.45, so it alone
    // satisfies the test.
    EXPECT_TRUE(registry->AnyBox([](const ASObstacle& box) { return box.lateralMin < 0.3f; }));
    // AnyBox shares its position with the walks: a walk begun earlier cannot go on after it, even
    // when a box was found early. Begin a new range instead.
    EXPECT_EQ(registry->NextBox(), nullptr);
    EXPECT_FALSE(registry->AnyBox([](const ASObstacle& box) { return box.lateralMin < 0.0f; }));
}

TEST_F(Registry, ARangeWalkMeetsALongBoxThatBeganBucketsBeforeIt) {
    // A 3.5-bucket box from 0.40 on overlaps a range at 0.43, three buckets past its own.
    const int longBox = registry->AddObstacle(0.5f, 0.418f, 0.2f, 0.035f, 0, 0, OBSTACLE_HAZARD);
    ASSERT_EQ(registry->GetObstacle(longBox).bucket, 40);
    registry->BeginRange(0.43f, 0.435f);
    std::vector<int> met;
    int id = 0;
    while (registry->NextObstacle(id))
        met.push_back(id);
    EXPECT_EQ(met, std::vector<int>{longBox});
    // Reaching back never wraps a range of nearly a lap into a short one: it covers the lap.
    registry->Clear();
    FillBuckets();
    // With the margins the walk starts at 49 and ends at 48, 49 or 50. In the last two cases the
    // ends have passed each other, and taken round the lap they would look like a walk of one or
    // two buckets. The count must stay at 100, with no bucket met twice.
    for (float to : {0.475f, 0.485f, 0.495f}) {
        registry->BeginRange(0.505f, to);
        EXPECT_EQ(WalkedBuckets().size(), 100u) << to;
    }
}

TEST_F(Registry, UnknownIdsAreRefusedAndLookUpAsDefaultsThatAreNotStored) {
    const int id = registry->AddObstacle(0.5f, 0.5f, 0.1f, 0.01f, 0, 0, OBSTACLE_TRAFFIC);
    const int unknown = id + 1000;
    EXPECT_FALSE(registry->RemoveObstacle(unknown));
    EXPECT_FALSE(registry->UpdateObstacle(unknown, 0.5f, 0.5f, 1, 1, 0, 0));
    EXPECT_EQ(registry->GetObstacleKind(unknown), OBSTACLE_IGNORED);
    EXPECT_EQ(registry->GetObstacleOwner(unknown), nullptr);
    EXPECT_EQ(registry->GetObstacle(unknown).distanceMax, 0.0f);
    // Looking up the unknown id three times must not have added an entry for it.
    EXPECT_EQ(registry->GetCount(), 1);

    EXPECT_TRUE(registry->RemoveObstacle(id));
    // An id is gone after its first removal, so a second one is refused like any unknown id.
    EXPECT_FALSE(registry->RemoveObstacle(id));
    EXPECT_EQ(registry->GetCount(), 0);
    registry->BeginAll();
    EXPECT_TRUE(WalkedBuckets().empty());
}

TEST_F(Registry, InitEmptiesEverythingAndReseedsTheGenerator) {
    FakeOwner crate;
    registry->AddObstacle(0.5f, 0.5f, 0.1f, 0.01f, 0, 0, OBSTACLE_TRAFFIC);
    registry->Init();
    // Init must leave the generator as seed 1 does: the first number drawn after it equals the
    // first after SeedRandom(1).
    const int first = Rand();
    SeedRandom(1);
    EXPECT_EQ(first, Rand());
    EXPECT_EQ(registry->GetCount(), 0);
    EXPECT_TRUE(registry->GetCrates().empty());
}

// [SECTION] crate marking

// Marks with the weapon settings' constructor values (desirability 1, 4, 9, 11, 7, 15,
// 13, 13; pick-up 1 but for the shotgun's 0.15 and the thrown weapons' 0.25).
class CrateMarking : public plannertest::PlannerRing {
protected:
    // The tests write into the shared weapon table, so the constructor values are put back before
    // the base class cleans up.
    void TearDown() override {
        *weapons = WeaponSettings();
        PlannerRing::TearDown();
    }
    WeaponSettings* weapons = WeaponSettings::Instance();
};

TEST_F(CrateMarking, EachRiderMarksTheCratesBeforeItsSearch) {
    // The crate holds a lead pipe (kind 1), the rider a bat (kind 0) or nothing; the
    // table sets their desirabilities.
    AiObstacleManager* registry = AiObstacleManager::Instance();
    // A crate is marked when its weapon beats the held one by strictly more than the threshold: 4
    // - 1 = 3 passes a margin of 2.5 but not one of 3. It must also be active, lie within a
    // lateral gap whose limit falls between 0.39 and 0.41, and the rider must not be human.
    struct Case {
        const char* what;
        float offered, held;
        bool holdsNothing = false;
        float riderLateral = 0.5f;
        bool active = true, human = false;
        float threshold = 0.3f;
        int kind = OBSTACLE_IGNORED;
    } cases[] = {
        {"a weapon where there was none", 4.0f, 1.0f, true, 0.5f, true, false, 0.3f, OBSTACLE_CRATE},
        {"0.5 better", 1.5f, 1.0f, false, 0.5f, true, false, 0.3f, OBSTACLE_CRATE},
        {"0.25 better", 1.25f, 1.0f, false, 0.5f, true, false, 0.3f, OBSTACLE_IGNORED},
        {"worse", 1.0f, 4.0f, false, 0.5f, true, false, 0.3f, OBSTACLE_IGNORED},
        {"3 better, margin 2.5", 4.0f, 1.0f, false, 0.5f, true, false, 2.5f, OBSTACLE_CRATE},
        {"3 better, margin 3", 4.0f, 1.0f, false, 0.5f, true, false, 3.0f, OBSTACLE_IGNORED},
        {"within the lateral gap", 4.0f, 1.0f, true, 0.5f + 0.39f, true, false, 0.3f, OBSTACLE_CRATE},
        {"beyond the lateral gap", 4.0f, 1.0f, true, 0.5f - 0.41f, true, false, 0.3f, OBSTACLE_IGNORED},
        {"an inactive crate", 4.0f, 1.0f, true, 0.5f, false, false, 0.3f, OBSTACLE_IGNORED},
        {"a human rider", 4.0f, 1.0f, true, 0.5f, true, true, 0.3f, OBSTACLE_IGNORED},
    };
    AStar* planner = AddPlanner(0.1f, 0.5f);
    Character* rider = planner->GetRider();
    for (const Case& c : cases) {
        // The crate of the previous round has gone out of scope, so its entry is dropped before
        // the next one is added.
        registry->Init();
        weapons->weapons[1].desirability = c.offered;
        weapons->weapons[0].desirability = c.held;
        FakeOwner crate;
        crate.weaponKind = 1;
        crate.active = c.active;
        crate.worldPosition = path.TrackSpaceToWorld(0.5f, 0.5f);
        const int id = registry->AddCrate(&crate);
        ASSERT_NE(id, AiObstacleManager::kNoObstacle);
        // The box is far wider than the lateral gap allowed, so that limit is a separate test and
        // does not follow from the box's edges.
        EXPECT_NEAR(registry->GetObstacle(id).lateralMax - registry->GetObstacle(id).lateralMin, 4.2f, 1e-4f);
        AStar::GetParameters().deltaDesirabilityThreshold = c.threshold;
        rider->weapon.SetKind(c.holdsNothing ? kWeaponNone : 0);
        rider->humanPlayers = c.human ? 2 : 1;
        BikeOf(planner)->trackPlace.lateral = c.riderLateral;
        // The mark is stored on the shared box and depends on this rider's weapon and place, so it
        // holds only for the rider last passed in.
        registry->UpdateCrateKinds(rider);
        EXPECT_EQ(registry->GetObstacleKind(id), c.kind) << c.what;
    }
    rider->humanPlayers = 1;
}

TEST_F(CrateMarking, ARiderDecidesOnAnUncertainCrateOncePerApproach) {
    AiObstacleManager* registry = AiObstacleManager::Instance();
    AStar* planner = AddPlanner(0.1f, 0.5f);
    Character* rider = planner->GetRider();
    // The decision and the skip are kept on the crate's owner, indexed by rider id, so riders can
    // decide differently about one crate.
    const int riderId = rider->GetId();
    FakeOwner sure, unsure;
    sure.weaponKind = 1;                           // picked up whenever wanted
    unsure.weaponKind = 5;                         // 15 % of the time
    weapons->weapons[1].aiPickupPercentage = 1.0f; // the bound counts as sure
    for (FakeOwner* crate : {&sure, &unsure})
        crate->worldPosition = path.TrackSpaceToWorld(0.5f, 0.5f);
    const int sureId = registry->AddCrate(&sure);
    const int unsureId = registry->AddCrate(&unsure);

    // Many approaches: the sure crate is never skipped; each approach of the unsure one
    // draws once, far from it, and the draw decides.
    int skips = 0;
    for (int approach = 0; approach < 40; ++approach) {
        // Puts the rider 0.3 lap before the crates, well outside the 0.1 lap within which a
        // decision is forgotten.
        BikeOf(planner)->trackPlace.lapFraction = 0.2f;
        const uint32_t seed = uint32_t(approach + 1) * 2654435761u;
        // The first pass reads the next two numbers ahead, and seeding again lets the registry
        // draw the same ones. If it draws exactly once, the next number after it is the second.
        SeedRandom(seed);
        const float expected = Random01();
        const float following = Random01();
        SeedRandom(seed);
        // The first call decides and the other two must reuse that decision. Drawing on every
        // frame would give the rider several chances at the same crate.
        for (int frame = 0; frame < 3; ++frame)
            registry->UpdateCrateKinds(rider);
        EXPECT_EQ(Random01(), following) << "one draw per approach";
        EXPECT_TRUE(unsure.decided[riderId]);
        // A draw below 0.15 takes the crate: 0.10 marks it, while 0.15 itself already skips it.
        EXPECT_EQ(unsure.skipped[riderId], expected >= 0.15f) << approach;
        EXPECT_EQ(registry->GetObstacleKind(unsureId), expected >= 0.15f ? OBSTACLE_IGNORED : OBSTACLE_CRATE);
        EXPECT_EQ(registry->GetObstacleKind(sureId), OBSTACLE_CRATE);
        // A crate that is picked up for sure bypasses the draw, so neither flag is ever set and no
        // random number is used up.
        EXPECT_FALSE(sure.decided[riderId]);
        EXPECT_FALSE(sure.skipped[riderId]);
        skips += unsure.skipped[riderId];
        // Within 0.1 lap the decision is forgotten (the skip stands until the next).
        BikeOf(planner)->trackPlace.lapFraction = 0.45f;
        // At 0.05 lap from the crate the decided flag is cleared, which is what lets the next
        // approach draw afresh.
        registry->UpdateCrateKinds(rider);
        EXPECT_FALSE(unsure.decided[riderId]);
    }
    // At 85 % about 34 of the 40 approaches should skip. The bounds ask for more than half and at
    // least one pick-up, and the fixed seeds make the count the same on each run.
    EXPECT_GT(skips, 20);
    EXPECT_LT(skips, 40);
}

} // namespace
