// Computer riders on the flat test level, frame by frame in the in-game order: one
// rides two laps on the road, one passes a slow scripted bike without touching it, and
// one parked against the infield wall is put back on the road by its watchdog (a
// disabled watchdog is the grid hold, tested with the controller's stuck rule).
#include "core/GameModes.h"
#include "core/MathUtil.h"
#include "core/TimeInfo.h"
#include "game/DifficultySettings.h"
#include "game/GameParameters.h"
#include "physics/Bike.h"
#include "physics/BikeWatchdog.h"
#include "physics/HumanBikeController.h"
#include "physics/RigidBody.h"
#include "riders/BikerManager.h"
#include "riders/Character.h"
#include "riders/ai/AStar.h"
#include "riders/ai/AiFormationNavigation.h"
#include "riders/ai/AiObstacleManager.h"
#include "riders/ai/AiRaceNavigation.h"
#include "riders/ai/AiScoutStrategy.h"
#include "riders/ai/ComputerBikeController.h"
#include "tests/riders/RiderLevel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

class ComputerRiderLevel : public ::testing::Test {
protected:
    static constexpr float kDt = 1.0f / 60.0f;
    static constexpr float kLevelCentrifugalForce = 200.0f;

    void SetUp() override {
        ASSERT_TRUE(level.loaded);
        level.Reset();
        GameParameters::Instance()->game_mode = kGameModeRace;
        GameParameters::Instance()->raceType = kRaceTypeRace;
        GameParameters::Instance()->player_count = 1;
        AStar::InitNodePool();
        AiObstacleManager::Instance()->Init();
        // The sample level's bend limit (its levelai.txt).
        DifficultySettings::Instance()->track.maxCentrifugalForce = kLevelCentrifugalForce;
    }
    void TearDown() override {
        level.Clear();
        ComputerBikeController::GetSettings().enableCombatMode = true;
        GameParameters::Instance()->raceType = kRaceTypeRace;
        AiObstacleManager::Instance()->Exit();
        DifficultySettings::Instance()->track.maxCentrifugalForce = 350.0f;
        GameParameters::Instance()->game_mode = kGameModeNotChosen;
    }

    // A rider on bike variant 1 at (lap metres, lateral), held until Start.
    Character* AddRider(int id, bool human, float metres, float lateral) {
        constexpr int kNoPuppet = ridertest::RiderLevel::kNoPuppet;
        Character* rider = human ? level.AddBikeRider(id, 1, kNoPuppet, new HumanBikeController)
                                 : level.AddComputerRider(id, 0, kNoPuppet);
        level.PlaceAt(*rider->GetBike(), metres, lateral);
        return rider;
    }
    static void Start() { ridertest::RiderLevel::StartRace(); }
    void Frame() { level.FrameWithPlanners(kDt); }
    // The scripted rider: the centre line 15 m on, at `speed`.
    void DriveScripted(const Bike& bike, float speed) { level.DriveScripted(bike, speed); }
    // The scripted rider weaving: towards `lateral` across the road 15 m on, at `speed`.
    void DriveScriptedAt(const Bike& bike, float lateral, float speed) {
        const float ahead = bike.trackPlace.lapFraction + 15.0f / level.Length();
        Vector3 to =
            level.path.TrackSpaceToWorld(ahead - std::floor(ahead), lateral, nullptr) - bike.position;
        to.y = 0.0f;
        to.Normalize();
        Vector3 forward = bike.vehicleReadings.forward;
        forward.y = 0.0f;
        forward.Normalize();
        level.input.Set(kActionSteer, std::clamp(-forward.Cross(to).y * 3.0f, -1.0f, 1.0f));
        level.input.Set(kActionAccelerate, bike.GetSpeed() < speed ? 1.0f : 0.0f);
    }
    static bool OffRoad(const Bike& bike) {
        return bike.trackPlace.lateral < 0.0f || bike.trackPlace.lateral > 1.0f;
    }

    ridertest::RiderLevel level;
};

TEST_F(ComputerRiderLevel, AComputerRiderRidesTwoLapsOnTheRoad) {
    Character* rider = AddRider(0, false, 20.0f, 0.5f);
    Bike& bike = *rider->GetBike();
    const float start = bike.trackPlace.totalTrackPosition;
    Start();
    float stretch = 0.0f, longest = 0.0f, topSpeed = 0.0f;
    const int maxFrames = int(150.0f / kDt);
    for (int frame = 0; frame < maxFrames && bike.trackPlace.totalTrackPosition - start < 2.0f; ++frame) {
        Frame();
        stretch = OffRoad(bike) ? stretch + kDt : 0.0f;
        longest = std::max(longest, stretch);
        topSpeed = std::max(topSpeed, bike.GetSpeed());
    }
    EXPECT_GE(bike.trackPlace.totalTrackPosition - start, 2.0f);
    EXPECT_LE(longest, 3.0f);
    EXPECT_EQ(rider->bikeCrashes, 0);
    EXPECT_GT(topSpeed, 90.0f) << "flat out on the straights";
}

TEST_F(ComputerRiderLevel, AComputerRiderPassesASlowBikeWithoutTouchingIt) {
    Character* slow = AddRider(0, true, 60.0f, 0.5f);
    Character* fast = AddRider(1, false, 20.0f, 0.5f);
    Bike& slowBike = *slow->GetBike();
    Bike& fastBike = *fast->GetBike();
    Start();
    const auto ahead = [&] {
        return AStar::WrapDelta(fastBike.trackPlace.lapFraction, slowBike.trackPlace.lapFraction) *
               level.Length();
    };
    int contacts = 0;
    float lastCounter = 0.0f;
    const int maxFrames = int(60.0f / kDt);
    for (int frame = 0; frame < maxFrames && ahead() < 20.0f; ++frame) {
        DriveScripted(slowBike, 40.0f);
        Frame();
        contacts += fastBike.life.contactCounter > lastCounter ? 1 : 0;
        lastCounter = fastBike.life.contactCounter;
    }
    EXPECT_GE(ahead(), 20.0f) << "passed";
    EXPECT_EQ(contacts, 0);
    EXPECT_EQ(fast->bikeCrashes + slow->bikeCrashes, 0);
}

TEST_F(ComputerRiderLevel, ARiderParkedAgainstTheWallIsPutBackOnTheRoad) {
    struct Case {
        const char* what;
        float centrifugalForce; // 0 holds the target speed at 0
        bool back;
    } cases[] = {
        {"stuck: reset", kLevelCentrifugalForce, true},
        {"a target of 30 km/h or less: not stuck", 0.0f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        BikerManager::Instance()->Clear();
        TimeInfo::Instance()->Reset();
        Character* rider = AddRider(0, false, 20.0f, 0.5f);
        Bike& bike = *rider->GetBike();
        Start();
        // Past the watchdog's start delay, then nose-on against the infield wall, held
        // there (wedged) until the watchdog takes it away.
        for (int frame = 0; frame < int((BikeWatchdog::kStartDelay + 1.0f) / kDt); ++frame)
            Frame();
        DifficultySettings::Instance()->track.maxCentrifugalForce = c.centrifugalForce;
        const Vector3 spot(0.0f, bike.position.y, -1.25f);
        const Quaternion towardsWall = Quaternion::FromAxisAngle(-0.5f * kPi, Vector3(0.0f, 1.0f, 0.0f));
        // A fresh vehicle (wheels at rest), then the bike moved to the wall.
        bike.ResetBikeToTrackSpacePosition(bike.trackPlace.totalTrackPosition, 0.5f, false);
        Frame();
        bike.chassis->SetPosition(spot);
        bike.chassis->SetRotation(towardsWall);
        bike.chassis->SetLinearVelocity(Vector3());
        bike.chassis->SetAngularVelocity(Vector3());
        const int resetsBefore = bike.watchdog->resets;
        float backAt = -1.0f; // seconds since it stopped at the wall
        for (int frame = 0; frame < int(4.0f / kDt); ++frame) {
            if (bike.watchdog->resets == resetsBefore) {
                bike.chassis->SetPosition(spot);
                bike.chassis->SetRotation(towardsWall);
                bike.chassis->SetLinearVelocity(Vector3());
                bike.chassis->SetAngularVelocity(Vector3());
            }
            Frame();
            const float now = float(frame + 1) * kDt;
            if (backAt < 0.0f && (bike.position - spot).Length() > 5.0f && !OffRoad(bike))
                backAt = now;
        }
        EXPECT_EQ(bike.watchdog->resets, resetsBefore + (c.back ? 1 : 0));
        if (c.back) {
            ASSERT_GE(backAt, 0.0f);
            EXPECT_LE(backAt, 2.1f) << "two 1 s samples and a watchdog frame";
        }
        DifficultySettings::Instance()->track.maxCentrifugalForce = kLevelCentrifugalForce;
    }
}

} // namespace

namespace {

// The metres from a bike to the point `across` metres beside and `behind` metres behind
// another bike, by track position.
float MetresFromPoint(const Bike& bike, const Bike& target, float across, float behind, float trackLength) {
    const float width = target.trackPlace.trackWidth;
    const float lateral = (bike.trackPlace.lateral - target.trackPlace.lateral) * width - across;
    const float along =
        (bike.trackPlace.totalTrackPosition - target.trackPlace.totalTrackPosition) * trackLength + behind;
    return std::sqrt(lateral * lateral + along * along);
}

TEST_F(ComputerRiderLevel, FormationSteeringHoldsItsPointBesideAScriptedBike) {
    // Formation steering alone: the follower would otherwise pick a fight with the human.
    ComputerBikeController::GetSettings().enableCombatMode = false;
    Character* leader = AddRider(0, true, 40.0f, 0.4f);
    Character* follower = AddRider(1, false, 32.0f, 0.53f); // about its point
    auto* controller = dynamic_cast<ComputerBikeController*>(follower->GetController());
    ASSERT_NE(controller, nullptr);
    Start();
    Frame();
    AiFormationNavigation* formation = controller->GetFormationNavigation();
    ASSERT_NE(formation, nullptr);
    formation->SetTargetBike(leader->GetBike());
    controller->RequestMode(AI_MODE_FORMATION);
    Frame();
    ASSERT_EQ(controller->GetMode(), AI_MODE_FORMATION);
    formation->SetTargetOffset(2.0f, 8.0f); // 1.5 m across after "combatCloseness"
    const float across = 2.0f * AiFormationNavigation::GetSettings().combatCloseness;
    constexpr float kRun = 20.0f, kJudgedFrom = 10.0f;
    float worst = 0.0f;
    for (int frame = 0; frame < static_cast<int>(kRun / kDt); ++frame) {
        DriveScripted(*leader->GetBike(), 60.0f);
        Frame();
        if (frame * kDt >= kJudgedFrom)
            worst = std::max(worst, MetresFromPoint(*follower->GetBike(), *leader->GetBike(), across, 8.0f,
                                                    level.Length()));
    }
    EXPECT_LT(worst, 3.0f);
    EXPECT_EQ(follower->bikeCrashes, 0);
}

} // namespace

namespace {

// A fight against a human that weaves across the road: the computer rider comes up
// from 15 m behind on the human's own line, rides round it through its side points for
// 30 s and keeps clear of its bike (steering straight at its points it ran into the
// human 6-24 times). Its formation steering takes over where the rider is: 15 m
// behind, not 15 m ahead (which sent it charging into the human's back).
TEST_F(ComputerRiderLevel, AFightingRiderKeepsClearOfTheHumansBike) {
    struct Case {
        float weave;  // the human's swing either side of the centre line (road widths)
        float period; // seconds
    } cases[] = {{0.2f, 3.0f}, {0.15f, 4.0f}};
    GameSettings* game = GameSettings::Instance(); // the shipped combat values
    game->maxCombatDistanceMetres = 40.0f;
    game->minCombatModeSpeedKph = 30.0f;
    game->averageTimeBetweenHits = 2.5f;
    game->hitIntervalSpread = 1.0f;
    game->minTimeBetweenCombatWithSameCharacter = 10.0f;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.period);
        BikerManager::Instance()->Clear();
        TimeInfo::Instance()->Reset();
        Character* human = AddRider(0, true, 60.0f, 0.5f);
        Character* fighter = AddRider(1, false, 45.0f, 0.5f);
        auto* controller = dynamic_cast<ComputerBikeController*>(fighter->GetController());
        ASSERT_NE(controller, nullptr);
        Start();
        for (int frame = 0; frame < int(1.0f / kDt); ++frame) {
            DriveScripted(*human->GetBike(), 60.0f);
            Frame();
        }
        ASSERT_TRUE(controller->StartCombat(human));
        Frame();
        ASSERT_EQ(controller->GetMode(), AI_MODE_COMBAT);
        const float behind = (human->GetBike()->trackPlace.totalTrackPosition -
                              fighter->GetBike()->trackPlace.totalTrackPosition) *
                             level.Length();
        ASSERT_GT(behind, 5.0f);
        EXPECT_NEAR(controller->GetFormationNavigation()->GetOffset().y, behind, 1.0f)
            << "the hand-over holds the rider where it is";
        int touches = 0;
        float humanCounter = human->GetBike()->life.contactCounter;
        float fighterCounter = fighter->GetBike()->life.contactCounter;
        float fightTime = 0.0f;
        for (int frame = 0; frame < int(30.0f / kDt); ++frame) {
            const float swing = c.weave * std::sin(2.0f * kPi * float(frame) * kDt / c.period);
            DriveScriptedAt(*human->GetBike(), 0.5f + swing, 60.0f);
            Frame();
            const float humanNow = human->GetBike()->life.contactCounter;
            const float fighterNow = fighter->GetBike()->life.contactCounter;
            touches += humanNow > humanCounter && fighterNow > fighterCounter ? 1 : 0;
            humanCounter = humanNow;
            fighterCounter = fighterNow;
            fightTime += controller->IsInCombat() ? kDt : 0.0f;
        }
        EXPECT_GT(fightTime, 20.0f);
        EXPECT_LE(touches, 1);
        EXPECT_EQ(fighter->bikeCrashes + human->bikeCrashes, 0);
    }
}

// Gang war on the flat level: a computer leader races, its two computer members come
// back from their start run and ride in its formation 0, each at its slot's point
// (the navigation's offset from the leader, kept on the road as the navigation keeps
// it) most of the time.
TEST_F(ComputerRiderLevel, TwoMembersRideInTheirComputerLeadersFormation) {
    GameParameters::Instance()->raceType = kRaceTypeGangWar;
    GameParameters::Instance()->game_mode = kGameModeGangWar;
    Character* leader = AddRider(0, false, 60.0f, 0.5f);
    Character* members[2] = {AddRider(1, false, 40.0f, 0.3f), AddRider(2, false, 40.0f, 0.7f)};
    for (Character* member : members) {
        member->teamLeader = leader;
        member->GetController()->Reset(); // a member's start: a run back to its leader
    }
    Start();
    constexpr float kSettle = 20.0f, kJudged = 20.0f, kNear = 5.0f;
    float near[2] = {};
    int judged = 0;
    for (int frame = 0; frame < int((kSettle + kJudged) / kDt); ++frame) {
        Frame();
        if (frame * kDt < kSettle)
            continue;
        ++judged;
        for (int i = 0; i < 2; ++i) {
            auto* controller = dynamic_cast<ComputerBikeController*>(members[i]->GetController());
            const Vector2 offset = controller->GetFormationNavigation()->GetOffset();
            const Bike& target = *leader->GetBike();
            const float width = target.trackPlace.trackWidth;
            const float across = aiformation::ClampLateralMetres(target.trackPlace.lateral * width + offset.x,
                                                                 offset.x, width) -
                                 target.trackPlace.lateral * width;
            near[i] += controller->GetMode() == AI_MODE_FORMATION &&
                               MetresFromPoint(*members[i]->GetBike(), target, across, offset.y,
                                               level.Length()) < kNear
                           ? 1.0f
                           : 0.0f;
        }
    }
    for (int i = 0; i < 2; ++i) {
        EXPECT_GE(near[i] / float(judged), 0.8f) << "member " << i + 1;
        EXPECT_EQ(members[i]->bikeCrashes, 0);
    }
    EXPECT_EQ(leader->GetFreeFormationSlotCount(), 0) << "both slots taken";
}

} // namespace

namespace {

// A member that rode in its leader's formation and dropped out, spawned by the leader
// 100 m ahead of itself, runs back to it and takes its slot again. The leader's "scout
// back" reaches the member while it is still inactive, so its controller ignores the
// order; the bike's reset at the spawn spot has already put the controller back to a
// member's start, a run back to the leader that starts itself.
TEST_F(ComputerRiderLevel, ASpawnedMemberRunsBackToItsLeader) {
    GameParameters::Instance()->raceType = kRaceTypeGangWar;
    GameParameters::Instance()->game_mode = kGameModeGangWar;
    Character* leader = AddRider(0, false, 60.0f, 0.5f);
    Character* member = AddRider(1, false, 40.0f, 0.3f);
    member->teamLeader = leader;
    member->GetController()->Reset(); // a member's start: a run back to its leader
    auto* controller = dynamic_cast<ComputerBikeController*>(member->GetController());
    ASSERT_NE(controller, nullptr);
    Start();
    for (int frame = 0; frame < int(25.0f / kDt); ++frame)
        Frame();
    ASSERT_EQ(controller->GetMode(), AI_MODE_FORMATION);
    member->RequestInactive(true);
    for (int frame = 0; frame < int(2.0f / kDt); ++frame)
        Frame();
    ASSERT_TRUE(member->IsInactive());
    ASSERT_TRUE(leader->SpawnTeamMember(member));
    const auto ahead = [&] { return BikerManager::Instance()->GetDistance(member, leader); };
    EXPECT_NEAR(ahead(), 100.0f, 1.0f);
    Frame();
    ASSERT_FALSE(member->IsInactive());
    EXPECT_EQ(controller->GetMode(), AI_MODE_SCOUT);
    EXPECT_EQ(controller->GetScoutStrategy()->GetPhase(), AiScoutStrategy::kPhaseReturning);
    float back = -1.0f;
    for (int frame = 0; frame < int(40.0f / kDt) && back < 0.0f; ++frame) {
        Frame();
        if (controller->GetMode() == AI_MODE_FORMATION)
            back = float(frame) * kDt;
    }
    EXPECT_GE(back, 10.0f) << "6 m/s back from 100 m to within 20 m";
    EXPECT_LE(back, 25.0f);
    EXPECT_LT(std::fabs(ahead()), 20.0f);
    EXPECT_EQ(member->bikeCrashes, 0);
}

} // namespace
