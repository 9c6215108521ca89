// The race navigation and race strategy on riders at track positions: the band's
// reference and the ability, the markers' spread until they quit, no target, the
// profiles of the strategy with the gang-war speed factors, a parameter change that
// reaches every controller's profile, the fall-back, the jack-bike slow-down in traffic
// and the flag-exchange request.
#include "riders/ai/AiRaceNavigation.h"
#include "../RosterRider.h"
#include "core/AsciiSerializer.h"
#include "core/File.h"
#include "core/GameModes.h"
#include "game/DifficultySettings.h"
#include "game/GameParameters.h"
#include "riders/TrafficZones.h"
#include "riders/ai/AiObstacleManager.h"
#include "riders/ai/AiRaceStrategy.h"
#include "riders/ai/AiRaceStrategyParameters.h"
#include "riders/ai/ComputerBikeAi.h"
#include "riders/ai/ComputerBikeController.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

namespace {

using ridertest::AddRider;

constexpr float kTrack = 1000.0f;

class RaceNavigation : public ::testing::Test {
protected:
    void SetUp() override {
        manager->trackLength = kTrack;
        GameParameters* p = GameParameters::Instance();
        saved = *p;
        p->raceType = kRaceTypeRace;
        p->game_mode = kGameModeRace;
        p->laps = 3;
        p->player_count = 1;
        difficulty = DifficultySettings::Instance()->track;
        airace::AbilityTable::Clear();
    }
    void TearDown() override {
        manager->Clear();
        manager->Reset();
        manager->trackLength = 0.0f;
        *GameParameters::Instance() = saved;
        DifficultySettings::Instance()->track = difficulty;
        *AiRaceStrategyParameters::Instance() = AiRaceStrategyParameters();
        airace::AbilityTable::Clear();
    }
    BikerManager* manager = BikerManager::Instance();
    GameParameters saved;
    TrackDifficultySettings difficulty;
};

TEST_F(RaceNavigation, TheBandRunsOnTheRaceTargetWithTheRidersAbility) {
    airace::AbilityTable::Assign(1, false, {0, 5, 1}, false); // rider 1 the only other
    Character* player = AddRider(0, 1.0f);
    Character* rider = AddRider(1, 1.0f + 400.0f / kTrack); // far ahead
    AiRaceNavigation navigation(rider, nullptr);
    EXPECT_FALSE(navigation.IsMarker() && navigation.GetAbility() > 0.6f);
    // No race target: the factor is 1.
    EXPECT_FLOAT_EQ(navigation.GetRaceSpeedFactor(), 1.0f);
    AiRaceStrategy strategy(rider, &navigation);
    EXPECT_EQ(strategy.GetRaceTarget(), player);
    strategy.Update(0.01f);
    EXPECT_EQ(navigation.GetFollowTarget(), player);
    EXPECT_FALSE(navigation.IsFollowing());
    // Standing far ahead: the low end, minimum speed 0.1 (q = 0), weighted by ability.
    const float a = navigation.GetAbility();
    EXPECT_NEAR(navigation.GetRaceSpeedFactor(), (2.0f * a + 1.0f) * 0.1f / 2.0f, 1e-5f);
    EXPECT_NEAR(navigation.GetDesiredSpeed(), navigation.GetRaceSpeedFactor() * 240.0f, 1e-3f);
    // Far behind at 240 km/h: the maximum speed 3.
    rider->GetBike()->trackPlace.totalTrackPosition = 1.0f - 400.0f / kTrack;
    rider->GetBike()->speed = 240.0f;
    EXPECT_NEAR(navigation.GetRaceSpeedFactor(), (2.0f * a + 1.0f) * 3.0f / 2.0f, 1e-4f);
}

TEST_F(RaceNavigation, AMarkerKeepsItsSpreadUntilTheLastLaps) {
    DifficultySettings::Instance()->track.raceSpreadMarkers = 0.15f;
    airace::AbilityTable::Assign(1, false, {0, 1, 2, 3}, false); // riders 1 and 2 markers
    Character* player = AddRider(0, 1.0f);
    Character* rider = AddRider(1, 1.0f - 20.0f / kTrack); // 20 m behind
    rider->GetBike()->speed = 240.0f;
    AiRaceNavigation navigation(rider, nullptr);
    ASSERT_TRUE(navigation.IsMarker());
    navigation.SetFollowTarget(0.0f, player, false);
    // 3 laps left: the markers' spread puts 20 m beyond the trailing distance (5.4 m).
    const float weight = (2.0f * navigation.GetAbility() + 1.0f) / 2.0f;
    EXPECT_NEAR(navigation.GetRaceSpeedFactor(), 3.0f * weight, 1e-4f);
    // Past "laps before end that markers quit": the race spread, 20 m is inside the ramp.
    player->GetBike()->trackPlace.totalTrackPosition = 3.6f;
    rider->GetBike()->trackPlace.totalTrackPosition = 3.6f - 20.0f / kTrack;
    EXPECT_LT(navigation.GetRaceSpeedFactor(), 2.5f * weight);
    // A non-marker far behind gets the whole band too.
    Character* other = AddRider(3, 3.6f - 20.0f / kTrack);
    AiRaceNavigation otherNavigation(other, nullptr);
    EXPECT_FALSE(otherNavigation.IsMarker());
}

TEST_F(RaceNavigation, TheStrategysProfilesCarryTheGangWarSpeedFactors) {
    DifficultySettings::Instance()->track.gangwarSpeedWithFlag = 1.5f;
    DifficultySettings::Instance()->track.gangwarSpeedWithoutFlag = 0.5f;
    Character* rider = AddRider(0, 0.0f);
    AiRaceNavigation navigation(rider, nullptr);
    AiRaceStrategy strategy(rider, &navigation);
    EXPECT_EQ(strategy.GetProfile(), AiRaceStrategy::kProfileNeutral);
    EXPECT_FLOAT_EQ(navigation.GetSpeedProfile().maxSpeed, 3.0f);
    strategy.SetLeading();
    EXPECT_EQ(strategy.GetProfile(), AiRaceStrategy::kProfileLeading);
    const float withFlag = DifficultySettings::Instance()->GetGangwarSpeedWithFlag();
    EXPECT_FLOAT_EQ(navigation.GetSpeedProfile().maxSpeed, 2.6f * withFlag);
    EXPECT_FLOAT_EQ(navigation.GetSpeedProfile().minSpeed, 0.8f * withFlag);
    EXPECT_FLOAT_EQ(navigation.GetSpeedProfile().leadingDistance, 45.0f);
    strategy.SetTrailing();
    const float withoutFlag = DifficultySettings::Instance()->GetGangwarSpeedWithoutFlag();
    EXPECT_FLOAT_EQ(navigation.GetSpeedProfile().plateauSpeed, 1.5f * withoutFlag);
    EXPECT_FLOAT_EQ(navigation.GetSpeedProfile().leadingSpeedMatch, 0.05f);
    // A change of the parameters shows after ReapplyMode.
    AiRaceStrategyParameters::Instance()->gangNoFlag.plateauSpeed = 2.0f;
    strategy.ReapplyMode();
    EXPECT_FLOAT_EQ(navigation.GetSpeedProfile().plateauSpeed, 2.0f * withoutFlag);
}

// Jack bike: a rider beside its race target rides on the band's plateau, slowed in
// traffic. The whole lap may be a zone: only a vehicle on its line within a scout run
// ahead slows it.
TEST_F(RaceNavigation, AJackBikeRiderSlowsOnlyWithTrafficOnItsLineAhead) {
    struct EveryWhere : TrafficZones {
        bool IsInTrafficZone(float) const override { return true; }
    } everywhere;
    GameParameters::Instance()->game_mode = kGameModeJackBike;
    AiObstacleManager* registry = AiObstacleManager::Instance();
    registry->Init();
    Character* player = AddRider(0, 1.5f);
    Character* rider = AddRider(1, 1.5f, 0);
    rider->GetBike()->trackPlace.lapFraction = 0.5f;
    AiRaceNavigation navigation(rider, nullptr);
    navigation.SetFollowTarget(0.0f, player, false);
    const float open = navigation.GetRaceSpeedFactor();
    struct Case {
        const char* what;
        bool zone;
        float metresAhead;
        bool slowed;
    } cases[] = {
        {"a zone with a car 30 m ahead", true, 30.0f, true},
        {"a zone with a car 80 m ahead", true, 80.0f, false},
        {"a car 30 m ahead outside any zone", false, 30.0f, false},
    };
    for (const Case& c : cases) {
        TrafficZones::Install(c.zone ? &everywhere : nullptr);
        const int id = registry->AddObstacle(0.5f, 0.5f + c.metresAhead / kTrack, 0.2f, 4.0f / kTrack, 0, 0,
                                             OBSTACLE_TRAFFIC);
        const float factor = navigation.GetRaceSpeedFactor();
        if (c.slowed)
            EXPECT_LT(factor, open) << c.what;
        else
            EXPECT_FLOAT_EQ(factor, open) << c.what;
        registry->RemoveObstacle(id);
    }
    TrafficZones::Install(&everywhere);
    EXPECT_FLOAT_EQ(navigation.GetRaceSpeedFactor(), open) << "a zone with an empty road";
    TrafficZones::Install(nullptr);
    registry->Exit();
}

TEST_F(RaceNavigation, AParameterReadReachesEveryComputerRidersProfile) {
    Character* a = AddRider(0, 0.0f);
    Character* b = AddRider(1, 0.0f);
    ComputerBikeAi plannerA(a), plannerB(b);
    auto* controllerA = new ComputerBikeController(&plannerA);
    auto* controllerB = new ComputerBikeController(&plannerB);
    a->SetController(controllerA);
    b->SetController(controllerB);
    ASSERT_TRUE(controllerA->Attach());
    ASSERT_TRUE(controllerB->Attach());
    AiRaceStrategyParameters* parameters = AiRaceStrategyParameters::Instance();
    const std::string text = [&] {
        AiRaceStrategyParameters changed;
        changed.raceMode.maxSpeed = 2.25f;
        constexpr int kRoom = 8192;
        MemFile out;
        out.SetBuffer(new char[kRoom], kRoom, true);
        AsciiSerializer writer(&out, true);
        writer.SerializeObject("AI Race Strategy Parameters", &changed);
        return std::string(static_cast<const char*>(static_cast<void*>(out.GetData())), size_t(out.Tell()));
    }();
    char* block = new char[text.size()];
    std::memcpy(block, text.data(), text.size());
    MemFile in;
    in.SetBuffer(block, int(text.size()), true);
    AsciiSerializer reader(&in, false, "levelai.txt");
    reader.SerializeObject("AI Race Strategy Parameters", parameters);
    for (ComputerBikeController* controller : {controllerA, controllerB})
        EXPECT_FLOAT_EQ(controller->GetRaceNavigation()->GetSpeedProfile().maxSpeed, 2.25f);
    a->SetController(nullptr); // deletes it
    b->SetController(nullptr);
}

TEST_F(RaceNavigation, TheFlagExchangeRequestIsTakenByRiderOneOnly) {
    GameParameters::Instance()->raceType = kRaceTypeGangWar;
    manager->bandanaTeam = 0;
    DifficultySettings::Instance()->track.gangwarFlagSwapFallBack = 1.0f;
    Character* leader0 = AddRider(0, 0.5f);
    Character* leader1 = AddRider(1, 0.4f);
    Character* member = AddRider(2, 0.3f);
    leader1->team = 1;
    member->team = 1;
    ComputerBikeAi planner1(leader1), planner2(member);
    auto* controller1 = new ComputerBikeController(&planner1);
    auto* controller2 = new ComputerBikeController(&planner2);
    leader1->SetController(controller1);
    member->SetController(controller2);
    controller1->ForceReplan(0.0f);
    controller2->ForceReplan(0.0f);
    ASSERT_TRUE(controller1->Attach());
    ASSERT_TRUE(controller2->Attach());
    EXPECT_FALSE(controller1->HasForceReplanRequest());
    EXPECT_TRUE(controller2->HasForceReplanRequest()); // not rider 1: left alone
    const float flagSwap = DifficultySettings::Instance()->GetGangwarFlagSwapFallBack();
    const float fallBack = controller1->GetRaceStrategy()->GetFallBack().distance;
    EXPECT_GE(fallBack, 1.5f * 0.5f * 300.0f * flagSwap - 1e-3f);
    EXPECT_LE(fallBack, 2.5f * 0.5f * 300.0f * flagSwap + 1e-3f);
    EXPECT_FLOAT_EQ(controller1->GetRaceStrategy()->GetFallBack().progressMark, 0.5f);
    // The next Reset takes a new request too.
    controller1->ForceReplan(0.0f);
    ASSERT_TRUE(controller1->Reset());
    EXPECT_FALSE(controller1->HasForceReplanRequest());
    // With its team holding the bandana, rider 1 keeps the request.
    manager->bandanaTeam = 1;
    controller1->ForceReplan(0.0f);
    ASSERT_TRUE(controller1->Reset());
    EXPECT_TRUE(controller1->HasForceReplanRequest());
    (void)leader0;
    leader1->SetController(nullptr); // deletes it
    member->SetController(nullptr);
}

} // namespace
