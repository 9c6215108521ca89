// The computer controller's combat and gang-team rules on riders placed along a 1000 m
// track (no physics): what angers a rider and at whom, one attacker per target and no
// chain of fights back to the attacker, the aggression and combat time of each role,
// when a fight ends, the members' scout windows, their scouting in traffic and their
// leader's orders.
#include "core/GameModes.h"
#include "core/TimeInfo.h"
#include "game/DifficultySettings.h"
#include "game/GameParameters.h"
#include "game/GameSettings.h"
#include "physics/Bike.h"
#include "physics/HumanBikeController.h"
#include "riders/BikerManager.h"
#include "riders/Character.h"
#include "riders/TrafficZones.h"
#include "riders/ai/AiObstacleManager.h"
#include "riders/ai/AiScoutStrategy.h"
#include "riders/ai/ComputerBikeAi.h"
#include "riders/ai/ComputerBikeController.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

constexpr float kTrackLength = 1000.0f;
constexpr float kDt = 1.0f / 60.0f;

class CombatField : public ::testing::Test {
protected:
    void SetUp() override {
        *GameSettings::Instance() = GameSettings();
        // The shipped combat values.
        GameSettings* game = GameSettings::Instance();
        game->maxCombatDistanceMetres = 40.0f;
        game->minCombatModeSpeedKph = 30.0f;
        game->minTimeBetweenCombatWithSameCharacter = 10.0f;
        savedDifficulty = DifficultySettings::Instance()->track;
        GameParameters::Instance()->raceType = kRaceTypeRace;
        GameParameters::Instance()->game_mode = kGameModeRace;
        manager->trackLength = kTrackLength;
        manager->bandanaTeam = 0;
        TimeInfo::Instance()->Reset();
    }
    void TearDown() override {
        manager->Clear();
        manager->Reset();
        manager->trackLength = 0.0f;
        manager->bandanaTeam = 0;
        DifficultySettings::Instance()->track = savedDifficulty;
        *GameSettings::Instance() = GameSettings();
        GameParameters::Instance()->raceType = kRaceTypeRace;
        GameParameters::Instance()->game_mode = kGameModeNotChosen;
    }

    // A riding rider at `metres` along the track, on the road's middle at 100 km/h; a
    // computer rider has its own controller, a human the player's. Teams are set before
    // the controller, so that it starts in the gang-war mode of its role.
    Character* AddRider(int id, bool computer, float metres, int team = 0, Character* leader = nullptr) {
        auto* rider = new Character;
        rider->id = id;
        rider->humanPlayers = computer ? 0 : id + 1;
        rider->team = team;
        rider->teamLeader = leader;
        auto* bike = new Bike;
        bike->speed = 100.0f;
        bike->trackPlace.trackWidth = 10.0f;
        bike->trackPlace.lateral = 0.5f;
        Place(*bike, metres);
        rider->SetBike(bike);
        if (computer) {
            auto* planner = new ComputerBikeAi(rider);
            manager->SetPlanner(id, planner);
            rider->SetController(new ComputerBikeController(planner));
        } else {
            rider->SetController(new HumanBikeController);
        }
        rider->Activate();
        rider->SetState(CHAR_STATE_RIDING);
        manager->AddRider(rider);
        manager->AddBike(bike);
        return rider;
    }
    static void Place(Bike& bike, float metres) {
        bike.trackPlace.totalTrackPosition = metres / kTrackLength;
        bike.trackPlace.lapFraction =
            bike.trackPlace.totalTrackPosition - std::floor(bike.trackPlace.totalTrackPosition);
    }
    static ComputerBikeController* Controller(Character* rider) {
        return dynamic_cast<ComputerBikeController*>(rider->GetController());
    }
    // Frames of the computer riders' strategy and mode passes.
    void Run(float seconds) {
        for (int frame = 0; frame < int(std::lround(seconds / kDt)); ++frame) {
            TimeInfo::Instance()->Update(kDt);
            for (int i = 0; i < manager->GetRiderCount(); ++i)
                if (ComputerBikeController* controller = Controller(manager->GetCharacter(i))) {
                    controller->UpdateEarly(kDt);
                    controller->UpdateStrategy(kDt);
                    controller->PostUpdate(kDt);
                }
        }
    }

    BikerManager* manager = BikerManager::Instance();
    TrackDifficultySettings savedDifficulty;
};

TEST_F(CombatField, HumanHitsAngerARiderByItsAggression) {
    struct Case {
        float aggression;
        int hitsToStart; // 0.5 / A hits are too few
    } cases[] = {{1.0f, 1}, {0.25f, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.aggression);
        manager->Clear();
        DifficultySettings::Instance()->track.aggressionRace = c.aggression;
        Character* human = AddRider(0, false, 100.0f);
        Character* other = AddRider(1, true, 500.0f);
        Character* rider = AddRider(2, true, 150.0f); // 50 m off: no interest grows
        ComputerBikeController* controller = Controller(rider);
        // A computer rider's hit does not count.
        controller->OnHit(0.5f, other, false);
        EXPECT_EQ(controller->GetHitCount(), 0.0f);
        for (int hit = 1; hit <= c.hitsToStart; ++hit) {
            controller->OnHit(0.5f, human, false);
            EXPECT_EQ(controller->GetLastHumanAttacker(), human);
            Run(kDt);
            EXPECT_EQ(controller->IsInCombat(), hit == c.hitsToStart) << "hit " << hit;
        }
        EXPECT_EQ(controller->GetCombatTarget(), human);
        EXPECT_EQ(controller->GetHitCount(), 0.0f);
        EXPECT_EQ(controller->GetMode(), AI_MODE_COMBAT);
    }
}

TEST_F(CombatField, InterestGrowsOnlyForTheRidersARiderMayFight) {
    // Rider 2 rides 10 m behind rider 3 for 1.2 s; at 10 m the interest grows by 10 a
    // second and the threshold is 10 / A (A = 1 in a race, 3 for a gang war's side
    // without the bandana).
    enum Role { kHuman, kComputer, kLeader, kMember };
    struct Case {
        const char* what;
        RaceType raceType;
        Role attacker, attackerTeamRole;
        Role other;
        int otherTeam;
        bool fights;
    } cases[] = {
        {"race: a human", kRaceTypeRace, kComputer, kComputer, kHuman, 0, true},
        {"race: never another computer rider", kRaceTypeRace, kComputer, kComputer, kComputer, 0, false},
        {"gang war: a leader fights the other leader", kRaceTypeGangWar, kLeader, kLeader, kLeader, 1, true},
        {"gang war: a leader never fights a member", kRaceTypeGangWar, kLeader, kLeader, kMember, 1, false},
        {"gang war: a member fights the other team", kRaceTypeGangWar, kMember, kMember, kMember, 1, true},
        {"gang war: a member never fights its own team", kRaceTypeGangWar, kMember, kMember, kMember, 0,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        manager->Clear();
        GameParameters::Instance()->raceType = c.raceType;
        manager->bandanaTeam = 1; // rider 2's team (0) has not got it
        // Leaders 0 and 1 out of reach, then the attacker and the other rider.
        Character* leader0 = AddRider(0, true, 130.0f, 0); // a member stays within 300 m of it
        Character* leader1 = AddRider(1, true, 800.0f, 1);
        Character* rider = AddRider(2, true, 100.0f, 0, c.attacker == kMember ? leader0 : nullptr);
        Character* other = AddRider(3, c.other != kHuman, 110.0f, c.otherTeam,
                                    c.other == kMember ? (c.otherTeam == 0 ? leader0 : leader1) : nullptr);
        if (c.other == kHuman) {
            other->humanPlayers = 4;
            rider->humanPlayers = 0;
        }
        ComputerBikeController* controller = Controller(rider);
        Run(1.2f);
        EXPECT_EQ(controller->IsInCombat(), c.fights);
        if (c.fights) {
            EXPECT_EQ(controller->GetCombatTarget(), other);
            EXPECT_EQ(controller->GetCombatInterest(other->GetId()), 0.0f) << "the interest starts again";
        }
    }
}

TEST_F(CombatField, OneAttackerPerTargetAndNoChainOfFightsBackToTheAttacker) {
    // A race: two computer riders beside one human, only one fights it.
    Character* human = AddRider(0, false, 100.0f);
    Character* first = AddRider(1, true, 95.0f);
    Character* second = AddRider(2, true, 105.0f);
    Run(2.0f);
    EXPECT_NE(Controller(first)->IsInCombat(), Controller(second)->IsInCombat());
    EXPECT_FALSE(Controller(second)->MayAttack(human) && Controller(first)->MayAttack(human));

    // Gang war: a fights b, b fights c; c may not fight a (the chain leads back), d may.
    manager->Clear();
    GameParameters::Instance()->raceType = kRaceTypeGangWar;
    Character* a = AddRider(0, true, 100.0f, 0);
    Character* b = AddRider(1, true, 110.0f, 1);
    Character* c = AddRider(2, true, 120.0f, 0, a);
    Character* d = AddRider(3, true, 130.0f, 0, a);
    ASSERT_TRUE(Controller(a)->StartCombat(b));
    ASSERT_TRUE(Controller(b)->StartCombat(c));
    EXPECT_FALSE(Controller(c)->StartCombat(a)) << "c -> a -> b -> c";
    EXPECT_FALSE(Controller(d)->StartCombat(b)) << "a already fights b";
    EXPECT_TRUE(Controller(d)->StartCombat(a));
    EXPECT_FALSE(Controller(c)->IsInCombat());
}

TEST_F(CombatField, EachRoleHasItsAggressionAndCombatTime) {
    TrackDifficultySettings& track = DifficultySettings::Instance()->track;
    track.aggressionRace = 1.1f, track.combatTimeRace = 11.0f;
    track.gangAiLeaderFlagAggression = 1.2f, track.gangAiLeaderFlagCombatTime = 12.0f;
    track.gangAiLeaderNoFlagAggression = 1.3f, track.gangAiLeaderNoFlagCombatTime = 13.0f;
    track.gangAiMemberFlagAggression = 1.4f, track.gangAiMemberFlagCombatTime = 14.0f;
    track.gangAiMemberNoFlagAggression = 1.5f, track.gangAiMemberNoFlagCombatTime = 15.0f;
    track.gangHumanMemberFlagAggression = 1.6f, track.gangHumanMemberFlagCombatTime = 16.0f;
    track.gangHumanMemberNoFlagAggression = 0.0f, track.gangHumanMemberNoFlagCombatTime = 17.0f;
    struct Case {
        const char* what;
        RaceType raceType;
        bool member, humanLeader, bandana;
        float leaderAhead; // metres the own leader rides ahead of the other leader
        float aggression, combatTime;
    } cases[] = {
        {"race", kRaceTypeRace, false, false, true, 0.0f, 1.1f, 11.0f},
        {"leader with the bandana", kRaceTypeGangWar, false, false, true, 0.0f, 1.2f, 12.0f},
        {"leader without it", kRaceTypeGangWar, false, false, false, 0.0f, 1.3f, 13.0f},
        {"member of a computer leader, bandana", kRaceTypeGangWar, true, false, true, 0.0f, 1.4f, 14.0f},
        {"member of a computer leader, none", kRaceTypeGangWar, true, false, false, 0.0f, 1.5f, 15.0f},
        {"member of a human leader, bandana", kRaceTypeGangWar, true, true, true, 300.0f, 1.6f, 16.0f},
        {"member of a human leader far ahead with it", kRaceTypeGangWar, true, true, true, 401.0f, 0.00001f,
         0.1f},
        {"member of a human leader, none: aggression 0 counts as 0.00001", kRaceTypeGangWar, true, true,
         false, 401.0f, 0.00001f, 17.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        manager->Clear();
        GameParameters::Instance()->raceType = c.raceType;
        manager->bandanaTeam = c.bandana ? 0 : 1;
        Character* leader = AddRider(0, !c.humanLeader, 100.0f + c.leaderAhead, 0);
        AddRider(1, true, 100.0f, 1);
        Character* member = AddRider(2, true, 90.0f, 0, leader);
        const ComputerBikeController* controller = Controller(c.member ? member : leader);
        ASSERT_NE(controller, nullptr);
        const ComputerBikeController::CombatRole role = controller->GetCombatRole();
        EXPECT_FLOAT_EQ(role.aggression, c.aggression);
        EXPECT_FLOAT_EQ(role.combatTime, c.combatTime);
    }
}

TEST_F(CombatField, AFightEndsWhenItShould) {
    // A computer rider fights the human 5 m ahead; each case changes one thing.
    struct Case {
        const char* what;
        void (*change)(Character& rider, Character& human, Character& leader);
        float within; // seconds the fight may take to end; 0: it goes on for 5 s
    } cases[] = {
        {"nothing changes", [](Character&, Character&, Character&) {}, 0.0f},
        {"the human gets 41 m ahead (A x 40 m)",
         [](Character&, Character& human, Character&) { Place(*human.GetBike(), 141.0f); }, kDt},
        {"39 m is near enough",
         [](Character&, Character& human, Character&) { Place(*human.GetBike(), 139.0f); }, 0.0f},
        {"the bike slows below 30 km/h",
         [](Character& rider, Character&, Character&) { rider.GetBike()->speed = 29.0f; }, kDt},
        {"the human falls",
         [](Character&, Character& human, Character&) { human.SetState(CHAR_STATE_FALLEN); }, kDt},
        {"tired: 3 s later", [](Character& rider, Character&, Character&) { rider.SetStamina(0.1f); },
         3.0f + kDt},
        {"a member whose leader is 301 m ahead",
         [](Character& rider, Character&, Character& leader) {
             rider.teamLeader = &leader;
             Place(*leader.GetBike(), 100.0f + 301.0f);
         },
         kDt},
        {"299 m is near enough",
         [](Character& rider, Character&, Character& leader) {
             rider.teamLeader = &leader;
             Place(*leader.GetBike(), 100.0f + 299.0f);
         },
         0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        manager->Clear();
        GameParameters::Instance()->raceType = kRaceTypeGangWar;
        manager->bandanaTeam = 0;
        DifficultySettings::Instance()->track.gangAiLeaderNoFlagAggression = 1.0f;
        DifficultySettings::Instance()->track.gangAiMemberNoFlagAggression = 1.0f;
        Character* human = AddRider(0, false, 105.0f, 0);
        Character* leader = AddRider(1, true, 700.0f, 1);
        Character* rider = AddRider(2, true, 100.0f, 1);
        ComputerBikeController* controller = Controller(rider);
        ASSERT_TRUE(controller->StartCombat(human));
        Run(kDt);
        c.change(*rider, *human, *leader);
        float lasted = 0.0f;
        while (controller->IsInCombat() && lasted < 5.0f) {
            Run(kDt);
            lasted += kDt;
        }
        if (c.within > 0.0f) {
            EXPECT_FALSE(controller->IsInCombat());
            EXPECT_LE(lasted, c.within + 0.5f * kDt);
            EXPECT_EQ(controller->GetLastOpponent(), human->GetId());
        } else {
            EXPECT_TRUE(controller->IsInCombat());
        }
    }
}

TEST_F(CombatField, TheCombatClockEndsAFightAndRunsFastWhileTheTargetBoosts) {
    DifficultySettings::Instance()->track.combatTimeRace = 1.0f;
    float ended[2] = {};
    for (bool boosting : {false, true}) {
        SCOPED_TRACE(boosting);
        manager->Clear();
        Character* human = AddRider(0, false, 105.0f);
        Character* rider = AddRider(1, true, 100.0f);
        ComputerBikeController* controller = Controller(rider);
        ASSERT_TRUE(controller->StartCombat(human));
        human->GetController()->boostButton = boosting;
        float lasted = 0.0f, clock = 0.0f;
        while (controller->IsInCombat() && lasted < 10.0f) {
            clock = controller->GetCombatTime();
            Run(kDt);
            lasted += kDt;
        }
        EXPECT_FALSE(controller->IsInCombat());
        EXPECT_LE(clock, 1.0f) << "never past the limit while the fight lasts";
        EXPECT_GT(controller->GetCombatTime(), 1.0f);
        EXPECT_LE(controller->GetCombatTime(), 1.0f + (boosting ? 40.0f : 1.0f) * kDt + 1e-4f);
        EXPECT_EQ(controller->GetMode(), AI_MODE_RACE);
        ended[boosting] = lasted;
    }
    EXPECT_LT(ended[1], ended[0]);
}

TEST_F(CombatField, ALeaderWithTheOtherTeamNearSummonsAMember) {
    // The other team's leader on the same spot counts as 0.1 m away: 0.05 / 0.1 a frame,
    // and past 1 the leader spawns its waiting member and starts again from 0.
    GameParameters::Instance()->raceType = kRaceTypeGangWar;
    Character* leader = AddRider(0, true, 100.0f, 0);
    AddRider(1, true, 100.0f, 1);
    Character* member = AddRider(2, true, 50.0f, 0, leader);
    member->RequestInactive(true);
    member->UpdateActiveState();
    ASSERT_TRUE(member->IsInactive());
    ComputerBikeController* controller = Controller(leader);
    const float levels[] = {0.5f, 1.0f, 0.0f};
    for (float level : levels) {
        Run(kDt);
        EXPECT_FLOAT_EQ(controller->GetSummoningLevel(), level);
    }
    member->UpdateActiveState();
    EXPECT_FALSE(member->IsInactive()) << "spawned";
    EXPECT_NEAR(manager->GetDistance(member, leader), 100.0f, 0.01f) << "ahead of its leader";
}

TEST(ComputerBikeControllerRules, MembersWithOddAndEvenIdsScoutInAlternateWindows) {
    struct Case {
        int id;
        float seconds;
        bool window;
    } cases[] = {
        {0, 0.0f, true},  {1, 0.0f, false},  {0, 5.99f, true},  {1, 6.0f, true},  {0, 6.0f, false},
        {2, 12.5f, true}, {3, 12.5f, false}, {3, 17.9f, false}, {5, 18.0f, true}, {4, 18.0f, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ComputerBikeController::IsScoutWindow(c.id, c.seconds), c.window)
            << c.id << " at " << c.seconds;
}

// With the whole lap a traffic zone (a route round it), a member in formation and in
// its scout window runs ahead only while a vehicle stands on its line within the run.
TEST_F(CombatField, AMemberScoutsOnlyWithTrafficOnItsLineAhead) {
    struct EveryWhere : TrafficZones {
        bool IsInTrafficZone(float) const override { return true; }
    } everywhere;
    TrafficZones::Install(&everywhere);
    GameParameters::Instance()->raceType = kRaceTypeGangWar;
    AiObstacleManager* registry = AiObstacleManager::Instance();
    for (bool vehicle : {false, true}) {
        SCOPED_TRACE(vehicle ? "a car 30 m ahead" : "an empty road");
        registry->Init();
        TimeInfo::Instance()->Reset();
        Character* leader = AddRider(0, true, 100.0f, 0);
        Character* member = AddRider(2, true, 95.0f, 0, leader); // even: in the first window
        ComputerBikeController* controller = Controller(member);
        Run(2.0f * kDt); // the start's run ends beside the leader
        ASSERT_EQ(controller->GetMode(), AI_MODE_FORMATION);
        if (vehicle)
            registry->AddObstacle(0.5f, 125.0f / kTrackLength, 0.2f, 4.0f / kTrackLength, 0, 0, OBSTACLE_TRAFFIC);
        Run(kDt);
        EXPECT_EQ(controller->GetRequestedMode(), vehicle ? AI_MODE_SCOUT : AI_MODE_FORMATION);
        manager->Clear();
        manager->Reset();
    }
    registry->Exit();
    TrafficZones::Install(nullptr);
}

TEST_F(CombatField, AMemberFollowsItsLeadersOrders) {
    GameParameters::Instance()->raceType = kRaceTypeGangWar;
    Character* leader = AddRider(0, true, 100.0f, 0);
    Character* member = AddRider(1, true, 95.0f, 0, leader);
    ComputerBikeController* controller = Controller(member);
    EXPECT_EQ(controller->GetMode(), AI_MODE_SCOUT) << "a member starts on a scout run";
    bool forward = false;
    struct Case {
        const char* order;
        bool forward;
    } cases[] = {{"scout forward", true}, {"scout back", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.order);
        controller->OnCommand(c.order);
        controller->PostUpdate(kDt);
        ASSERT_EQ(controller->GetMode(), AI_MODE_SCOUT);
        EXPECT_TRUE(controller->GetScoutDirection(&forward));
        EXPECT_EQ(forward, c.forward);
    }
    // Back within 20 m of the leader: the run is done and the member rides in formation.
    Run(2.0f * kDt);
    EXPECT_EQ(controller->GetMode(), AI_MODE_FORMATION);
    EXPECT_FALSE(controller->GetScoutDirection(&forward));
    // An inactive member hears nothing.
    member->RequestInactive(true);
    member->UpdateActiveState();
    controller->OnCommand("scout forward");
    EXPECT_EQ(controller->GetRequestedMode(), AI_MODE_FORMATION);
}

} // namespace
