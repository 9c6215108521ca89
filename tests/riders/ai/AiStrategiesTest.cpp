// The formation, combat and scout strategies on riders placed along a 1000 m track (no
// physics): the formation tables and slots, the column that stays with nobody in the
// way and moves when a rider blocks it, the obstruction of a way, the combat point that
// is chosen again round the whole ring when the rider is far from it, the weave, and a
// scout run out and back at its gap speed.
#include "core/GameModes.h"
#include "game/GameParameters.h"
#include "physics/Bike.h"
#include "riders/BikerManager.h"
#include "riders/Character.h"
#include "riders/ai/AiCombatStrategy.h"
#include "riders/ai/AiFormationNavigation.h"
#include "riders/ai/AiFormationStrategy.h"
#include "riders/ai/AiRaceNavigation.h"
#include "riders/ai/AiScoutStrategy.h"
#include "tests/riders/RosterRider.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

constexpr float kTrackLength = 1000.0f;
constexpr float kWidth = 10.0f;

class Strategies : public ::testing::Test {
protected:
    void SetUp() override {
        manager->trackLength = kTrackLength;
        GameParameters::Instance()->raceType = kRaceTypeGangWar;
    }
    void TearDown() override {
        navigations.clear();
        manager->Clear();
        manager->Reset();
        manager->trackLength = 0.0f;
        GameParameters::Instance()->raceType = kRaceTypeRace;
    }
    // A rider `metres` along the track at `lateral` (metres from the road's middle).
    Character* AddRider(int id, float metres, float lateral = 0.0f) {
        Character* rider = ridertest::AddRider(id, metres / kTrackLength, 0);
        Move(*rider, metres, lateral);
        return rider;
    }
    static void Move(Character& rider, float metres, float lateral) {
        auto& place = rider.GetBike()->trackPlace;
        place.trackWidth = kWidth;
        place.lateral = 0.5f + lateral / kWidth;
        place.totalTrackPosition = metres / kTrackLength;
        place.lapFraction = place.totalTrackPosition - std::floor(place.totalTrackPosition);
    }
    AiFormationNavigation* Navigation(Character* rider) {
        navigations.push_back(std::make_unique<AiFormationNavigation>(rider));
        return navigations.back().get();
    }

    BikerManager* manager = BikerManager::Instance();
    std::vector<std::unique_ptr<AiFormationNavigation>> navigations;
};

TEST_F(Strategies, AComputerLeadersFormationZeroHasItsSlotsAheadLeftAndRight) {
    struct Case {
        int slot;
        bool computerLeader;
        float lateral, ahead;
    } cases[] = {
        {0, true, -3.0f, 10.0f}, {1, true, 3.0f, 10.0f}, {0, false, -4.0f, 10.0f}, {1, false, 4.0f, 10.0f}};
    for (const Case& c : cases) {
        const Vector2 point =
            AiFormationStrategy::FormationPoint(0, AiFormationStrategy::HomeColumn(c.slot), c.computerLeader);
        EXPECT_EQ(point, Vector2(c.lateral, c.ahead)) << c.slot << " " << c.computerLeader;
    }
    // Two members take the two slots of a computer leader; a third gets none until one
    // is given back.
    Character* leader = AddRider(0, 100.0f);
    Character* members[3] = {AddRider(1, 80.0f), AddRider(2, 80.0f), AddRider(3, 80.0f)};
    std::unique_ptr<AiFormationStrategy> strategies[3];
    for (int i = 0; i < 3; ++i) {
        members[i]->teamLeader = leader;
        strategies[i] = std::make_unique<AiFormationStrategy>(members[i], Navigation(members[i]));
        strategies[i]->Start();
        EXPECT_EQ(navigations.back()->GetTargetBike(), leader->GetBike());
    }
    EXPECT_EQ(strategies[0]->GetSlot(), 0);
    EXPECT_EQ(strategies[0]->ColumnPoint(strategies[0]->GetColumn()), Vector2(-3.0f, 10.0f));
    EXPECT_EQ(strategies[1]->GetSlot(), 1);
    EXPECT_EQ(strategies[1]->ColumnPoint(strategies[1]->GetColumn()), Vector2(3.0f, 10.0f));
    EXPECT_EQ(strategies[2]->GetSlot(), AiFormationStrategy::kNoSlot);
    EXPECT_EQ(leader->GetFreeFormationSlotCount(), 0);
    strategies[0].reset(); // gives its slot back
    strategies[2]->Start();
    EXPECT_EQ(strategies[2]->GetSlot(), 0);
}

TEST_F(Strategies, AFormationNumberOutOfRangeIsClampedWithOneLogLine) {
    struct Case {
        int formation, used;
    } cases[] = {{-1, 0}, {0, 0}, {3, 3}, {7, 3}};
    for (const Case& c : cases) {
        bool logged = false;
        EXPECT_EQ(AiFormationStrategy::ClampFormation(c.formation, &logged), c.used);
        EXPECT_EQ(logged, c.formation != c.used);
    }
    Character* leader = AddRider(0, 100.0f);
    Character* member = AddRider(1, 90.0f);
    member->teamLeader = leader;
    leader->formation = 9;
    AiFormationStrategy strategy(member, Navigation(member));
    strategy.Start();
    EXPECT_EQ(strategy.ColumnPoint(0), AiFormationStrategy::FormationPoint(3, 0, true));
}

TEST_F(Strategies, TheObstructionOfAWay) {
    // The way from (0, 0) to (0, 10) metres; the lateral is stretched by 2.8.
    struct Case {
        const char* what;
        Vector2 other;
        float obstruction; // 2 x 7 / distance
    } cases[] = {
        {"on the way: the distance counts as 0.01 m", {0.0f, 5.0f}, 2.0f * 7.0f / 0.01f},
        {"beside it: 2.5 m across is 7 m stretched", {2.5f, 5.0f}, 2.0f},
        {"behind the start", {0.0f, -7.0f}, 2.0f},
        {"past the end", {0.0f, 17.0f}, 2.0f},
        {"beside and past the end", {2.5f, 17.0f}, 1.0f},
        {"beyond 50 m", {20.0f, 5.0f}, 0.0f},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(AiFormationStrategy::Obstruction({0.0f, 0.0f}, {0.0f, 10.0f}, c.other), c.obstruction,
                    1e-3f * c.obstruction)
            << c.what;
    EXPECT_TRUE(std::isfinite(AiFormationStrategy::Obstruction({1.0f, 1.0f}, {1.0f, 1.0f}, {1.0f, 1.0f})));
}

TEST_F(Strategies, TheColumnStaysWithNobodyInTheWayAndMovesWhenBlocked) {
    // The member rides level with its leader, 3 m to its left: its point lies 10 m
    // straight ahead.
    Character* leader = AddRider(0, 100.0f);
    Character* member = AddRider(1, 100.0f, -3.0f);
    member->teamLeader = leader;
    AiFormationStrategy strategy(member, Navigation(member));
    strategy.Start();
    ASSERT_EQ(strategy.GetColumn(), 0);
    for (int i = 0; i < 60; ++i)
        strategy.Reevaluate();
    EXPECT_EQ(strategy.GetColumn(), 0);
    EXPECT_EQ(strategy.GetSlot(), 0);
    // A rider on the way to the point: the member moves to a column it can reach.
    AddRider(2, 105.0f, -3.0f);
    strategy.Reevaluate();
    EXPECT_NE(strategy.GetColumn(), 0);
    EXPECT_EQ(strategy.GetSlot(), 0) << "the slot stays";
}

TEST_F(Strategies, ACombatRiderFarFromItsPointChoosesAgainRoundTheWholeRing) {
    // Point 0 lies 4 m behind the target; the rider rides 4 m ahead of it, 8 m from the
    // point. Among all eight the one 5 m ahead wins, which a routine look at the
    // neighbours of point 0 cannot reach.
    Character* target = AddRider(0, 100.0f);
    Character* rider = AddRider(1, 104.0f);
    AiFormationNavigation* navigation = Navigation(rider);
    AiCombatStrategy strategy(rider, navigation);
    strategy.SetTarget(target);
    EXPECT_EQ(navigation->GetTargetBike(), target->GetBike());
    EXPECT_EQ(strategy.GetCurrentPoint(), 0);
    strategy.TrackPoint(true, 1.0f / 60.0f);
    EXPECT_EQ(strategy.GetCurrentPoint(), 4);
    EXPECT_FLOAT_EQ(strategy.GetSwapTimer(), AiCombatStrategy::GetSettings().swapWait);
    EXPECT_TRUE(navigation->IsSliding());
    // Near its point (within 3 m) a routine choice waits for the swap timer and then
    // looks at the neighbours only.
    Move(*rider, 104.5f, 0.0f);
    strategy.TrackPoint(true, 0.5f);
    EXPECT_EQ(strategy.GetCurrentPoint(), 4);
    EXPECT_NEAR(strategy.GetPointTimer(4), 0.5f, 1e-5f) << "down by 0.2 x 0.5 to 0, then up by 0.5";
}

TEST_F(Strategies, TheWeaveSwellsTheLateralByAThird) {
    struct Case {
        float phase, scale;
    } cases[] = {{0.0f, 1.0f},
                 {0.25f * 3.14159265f, 4.0f / 3.0f},
                 {0.75f * 3.14159265f, 2.0f / 3.0f},
                 {1.0f, 1.0f + std::sin(2.0f) / 3.0f}};
    for (const Case& c : cases)
        EXPECT_NEAR(AiCombatStrategy::WeaveScale(c.phase), c.scale, 1e-5f) << c.phase;
    Character* target = AddRider(0, 100.0f);
    Character* rider = AddRider(1, 96.0f);
    AiCombatStrategy strategy(rider, Navigation(rider));
    strategy.SetTarget(target);
    for (int i = 0; i < 4; ++i)
        strategy.Update(0.25f);
    EXPECT_FLOAT_EQ(strategy.GetWeavePhase(), 1.0f);
    strategy.SetTarget(target);
    EXPECT_EQ(strategy.GetWeavePhase(), 0.0f);
}

TEST_F(Strategies, AScoutRunGoesOutAndComesBack) {
    // The member follows its desired gap exactly; "scout forward" runs 100 m out at
    // 6 m/s (16.7 s), turns and is done once it is within 20 m of the leader again.
    Character* leader = AddRider(0, 200.0f);
    Character* member = AddRider(1, 200.0f);
    member->teamLeader = leader;
    AiRaceNavigation navigation(member, nullptr);
    AiScoutStrategy scout(member, &navigation);
    scout.Start(AiScoutStrategy::kKindOutAndBack, 100.0f, 6.0f);
    EXPECT_EQ(scout.GetPhase(), AiScoutStrategy::kPhaseRunningOut);
    constexpr float kDt = 1.0f / 60.0f;
    float turned = -1.0f, doneAt = -1.0f, farthest = 0.0f;
    for (int frame = 1; frame <= int(40.0f / kDt) && doneAt < 0.0f; ++frame) {
        scout.Update(kDt);
        Move(*member, 200.0f + scout.GetGap(), 0.0f);
        farthest = std::max(farthest, scout.GetGap());
        if (turned < 0.0f && scout.GetPhase() == AiScoutStrategy::kPhaseReturning)
            turned = float(frame) * kDt;
        if (scout.IsDone())
            doneAt = float(frame) * kDt;
    }
    EXPECT_NEAR(turned, 100.0f / 6.0f, 0.05f);
    EXPECT_NEAR(farthest, 100.0f, 0.2f);
    EXPECT_NEAR(doneAt, 100.0f / 6.0f + 80.0f / 6.0f, 0.1f);
    EXPECT_LT(std::fabs(manager->GetDistance(member, leader)), 20.0f);
    EXPECT_TRUE(navigation.IsFollowing());
    EXPECT_EQ(navigation.GetFollowTarget(), leader);
    EXPECT_FLOAT_EQ(navigation.GetFollowGap(), scout.GetGap());

    // An update without a run starts one back to the leader by itself; from 50 m behind
    // the gap closes at 6 m/s.
    AiScoutStrategy back(member, &navigation);
    Move(*member, 150.0f, 0.0f);
    back.Update(kDt);
    EXPECT_EQ(back.GetKind(), AiScoutStrategy::kKindBack);
    EXPECT_FLOAT_EQ(back.GetGapSpeed(), 6.0f);
    EXPECT_FALSE(back.IsDone());
}

} // namespace
