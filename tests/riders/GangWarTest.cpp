// Gang war on plain bikes: spawning members beside the leader, killing and resurrecting
// them, the bandana passing between the leaders, the holder's checkpoint timer and the
// leader's attack command.
#include "RosterRider.h"
#include "core/GameModes.h"
#include "core/MessageNames.h"
#include "core/MessageServer.h"
#include "core/TimeInfo.h"
#include "game/GameParameters.h"
#include "game/GameSettings.h"
#include "physics/Bike.h"
#include "physics/BikeController.h"
#include "render/Hud.h"
#include "render/TextManager.h"
#include "riders/BikerManager.h"
#include "riders/Character.h"
#include "tests/physics/TestController.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using ridertest::AddRider;

// At namespace scope because the sound output is a plain function, which has no object to store
// the names in. SetUp empties it for each test.
std::vector<std::string> sounds;
int RecordSound(const char* name, const Vector3*, float) {
    // Only the name is kept; position and the last argument are ignored. The order of the entries
    // is the order in which the sounds were asked for.
    sounds.push_back(name);
    return 1;
}

class TeamController : public biketest::TestController {
public:
    // The controller flag is a number, so the bool is turned into 1 or 0.
    explicit TeamController(bool computer) { SetComputerControlled(computer ? 1 : 0); }
    void OnCommand(const char* name) override { commands.push_back(name); }
    bool GetScoutDirection(bool*) override { return scouting; }
    void ForceReplan(float) override { ++replans; }
    std::vector<std::string> commands;
    // What GetScoutDirection answers. True by default, so a test has to clear it to get a member
    // that is not scouting.
    bool scouting = true;
    int replans = 0;
};

class GangWarTest : public ::testing::Test {
protected:
    void SetUp() override {
        MessageServer::Instance()->Init();
        *GameParameters::Instance() = GameParameters();
        // Set after the reset above, which would otherwise wipe it.
        GameParameters::Instance()->raceType = kRaceTypeGangWar;
        GameParameters::Instance()->player_count = 1;
        *GameSettings::Instance() = GameSettings();
        *GameSettings2::Instance() = GameSettings2();
        Hud::Instance()->Reset();
        // One "number;text" entry a line. Each text says which entry was picked: a trailing 2
        // marks the two-player wording, and an unexpected PAD text would fail the popup
        // comparisons.
        TextManager::Instance()->LoadBytes(
            "3223;Lost\n3224;Won\n3226;Timed out\n3247;Lost 2\n3248;Won 2\n"
            "3249;Timed out 2\n4223;PAD Lost\n4224;PAD Won\n4226;PAD Timed out\n");
        Character::SetSoundOutput(RecordSound);
        sounds.clear();
        TimeInfo::Instance()->Reset();
        // A round length makes track places easy to follow: places are fractions of a lap, so 100
        // m is 0.1.
        BikerManager::Instance()->trackLength = 1000.0f;
    }
    void TearDown() override {
        // The riders go first, while the message server and the settings they were built with
        // still exist.
        BikerManager::Instance()->Clear();
        Character::SetSoundOutput(nullptr);
        MessageServer::Instance()->Shutdown();
        *GameParameters::Instance() = GameParameters();
    }
    // Leaders 0 (human unless told) and 1 (computer unless told), riding, teams 0 and 1.
    void Leaders(bool humanLeader = true, bool humanRival = false) {
        for (int id = 0; id < 2; ++id) {
            const bool human = id == 0 ? humanLeader : humanRival;
            // Both leaders start at half a lap, and the spawn test adds its distance ahead to this
            // 0.5.
            Character* leader = AddRider(id, 0.5f, 0);
            leader->SetController(new TeamController(!human));
            leader->team = id;
            leader->state = CHAR_STATE_RIDING;
        }
        // Fetched again by index, which works because the leaders are the first riders added. Call
        // this on an empty manager.
        leader0 = BikerManager::Instance()->GetCharacter(0);
        leader1 = BikerManager::Instance()->GetCharacter(1);
        // Riders below humanPlayers are the players.
        leader0->humanPlayers = humanLeader ? (humanRival ? 2 : 1) : 0;
        // By default both leaders hold 1, so id 0 is a player and id 1 is not. With a human rival
        // both hold 2, and both ids are below it.
        leader1->humanPlayers = humanRival ? 2 : leader0->humanPlayers;
    }
    // A member of `leader`, inactive, with a bike unless told.
    Character* Member(int id, Character* leader, bool withBike = true) {
        Character* member = AddRider(id, 0.0f, 2);
        member->teamLeader = leader;
        member->team = leader->team;
        member->gangMember = true;
        member->SetController(new TeamController(true));
        // The current state and the requested one are separate. Setting both gives a member at
        // rest, with no change waiting for UpdateActiveState.
        member->inactive = member->requestedInactive = true;
        member->state = CHAR_STATE_RIDING;
        if (!withBike)
            member->SetBike(nullptr);
        return member;
    }
    static TeamController& ControllerOf(Character* rider) {
        // The cast holds only for riders made by Leaders or Member, which give each of them a
        // TeamController.
        return *static_cast<TeamController*>(rider->GetController());
    }
    Character* leader0 = nullptr;
    Character* leader1 = nullptr;
};

} // namespace

TEST_F(GangWarTest, MembersSpawnAheadOfTheLeaderTwoAtATimeOnBikesOthersGive) {
    Leaders();
    Character* a = Member(2, leader0);
    Character* b = Member(3, leader0);
    Character* c = Member(4, leader0);
    Member(5, leader1);
    // Before the start nobody spawns.
    leader0->state = CHAR_STATE_NONE;
    // A null argument leaves the choice of member to the leader. A leader that is not riding yet
    // gets a refusal.
    EXPECT_FALSE(leader0->SpawnTeamMember(nullptr));
    leader0->state = CHAR_STATE_RIDING;
    EXPECT_EQ(leader0->FindSpawnableMember(), a);
    ASSERT_TRUE(leader0->SpawnTeamMember(nullptr));
    EXPECT_FALSE(a->requestedInactive);
    // 100 m ahead on a lap of 1000 m: 0.5 + 0.1 = 0.6. The member's own starting place of 0 plays
    // no part.
    EXPECT_NEAR(a->GetBike()->trackPlace.totalTrackPosition, 0.5f + 100.0f / 1000.0f, 1e-6f);
    EXPECT_EQ(ControllerOf(a).commands, std::vector<std::string>{"scout back"});
    // Spawning only clears the request. This call makes the member active, and only then does the
    // search below pass over it to b.
    a->UpdateActiveState();
    EXPECT_FALSE(a->IsInactive());
    EXPECT_EQ(leader0->FindSpawnableMember(), b);
    ASSERT_TRUE(leader0->SpawnTeamMember(b));
    b->UpdateActiveState();
    // Two members ride: the third waits.
    EXPECT_FALSE(leader0->SpawnTeamMember(c));
    // A refused spawn must leave the member as it was, still asking to be inactive.
    EXPECT_TRUE(c->requestedInactive);
    // One goes: the third rides on a bike an inactive rider gives.
    b->RequestInactive(true);
    b->UpdateActiveState();
    c->SetBike(nullptr);
    // Remembered before the spawn, because the bike changes hands there and b can no longer be
    // asked for it afterwards.
    Bike* given = b->GetBike(); // the first inactive rider with a bike
    ASSERT_TRUE(leader0->SpawnTeamMember(c));
    EXPECT_EQ(c->GetBike(), given);
    EXPECT_EQ(given->rider, c);
    // The bike is moved, not shared: b loses its pointer while the bike's own back pointer goes to
    // c. The giver stays inactive.
    EXPECT_EQ(b->GetBike(), nullptr);
    EXPECT_TRUE(b->requestedInactive);
    // Nobody left to give one: the error line.
    Character* d = Member(6, leader1, false);
    // Takes the bikes from the inactive riders only. A bike under an active rider is not up for
    // giving, so this leaves no donor.
    for (int index = 0; index < BikerManager::Instance()->GetRiderCount(); ++index) {
        Character* rider = BikerManager::Instance()->GetCharacter(index);
        if (rider != d && rider->IsInactive())
            rider->SetBike(nullptr);
    }
    // This leader rides and has no active member, so neither the start rule nor the limit of two
    // explains the refusal. The missing bike does.
    EXPECT_FALSE(leader1->SpawnTeamMember(d));
    EXPECT_NE(testsupport::ReadLog().find("could not get a bike for the spawned character"),
              std::string::npos);
}

TEST_F(GangWarTest, KilledMembersByTheirLeadersKindAndWhoMaySpawn) {
    struct Case {
        // The leader's kind selects which of the two killable settings counts. A human leader with
        // only aiKillable set loses nobody, as in the second row.
        bool computerLeader, aiKillable, humanKillable, crashedAlone;
        bool killed;
    } cases[] = {
        {false, false, true, false, true}, {false, true, false, false, false},
        {true, true, false, false, true},  {true, false, true, false, false},
        {false, true, true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.computerLeader << c.aiKillable << c.humanKillable << c.crashedAlone);
        Leaders(!c.computerLeader);
        GameSettings::Instance()->aiTeamMembersKillable = c.aiKillable;
        GameSettings::Instance()->humanTeamMembersKillable = c.humanKillable;
        // The clock is moved on from its reset, since a killed member is told by its kill time.
        TimeInfo::Instance()->Update(3.0f);
        Character* member = Member(2, leader0);
        member->crashedAlone = c.crashedAlone;
        member->MarkKilled();
        EXPECT_EQ(member->IsKilled(), c.killed);
        // The mark is used up by the call whether or not the member was killed, so it cannot
        // excuse a later crash.
        EXPECT_FALSE(member->crashedAlone);
        // A killed member spawns only for a computer leader.
        EXPECT_EQ(leader0->FindSpawnableMember(), !c.killed || c.computerLeader ? member : nullptr);
        BikerManager::Instance()->Clear();
        TimeInfo::Instance()->Reset();
    }
}

TEST_F(GangWarTest, AHealthPackResurrectsTheEarliestKilledMemberAndRaisesTheStamina) {
    Leaders();
    GameSettings::Instance()->woosyRecoveryLevel = 0.3f;
    leader0->stamina = 0.5f;
    leader0->ResurrectTeamMember(); // nobody dead: the stamina still rises
    // 0.5 + 0.3 = 0.8. The pack further down would reach 1.1 and is held at 1.0.
    EXPECT_FLOAT_EQ(leader0->GetStamina(), 0.8f);
    EXPECT_TRUE(sounds.empty());
    // Added first but killed last, so a search that took the first dead member in rider order
    // would pick the wrong one.
    Character* late = Member(2, leader0);
    Character* early = Member(3, leader0);
    // Setting the time alone is enough to make a member count as killed.
    late->killTime = 20.0f;
    early->killTime = 10.0f;
    MessageServer::Instance()->SendMessageTo(leader0, messages::kPickedUpHealthpack.Id(), nullptr);
    EXPECT_FALSE(early->IsKilled());
    EXPECT_TRUE(late->IsKilled());
    EXPECT_FLOAT_EQ(leader0->GetStamina(), 1.0f);
    EXPECT_EQ(sounds, (std::vector<std::string>{"picked up healthpack", "resurrect team member"}));
    // A computer rider's pack plays its sound only.
    sounds.clear();
    leader1->stamina = 0.5f;
    MessageServer::Instance()->SendMessageTo(leader1, messages::kPickedUpHealthpack.Id(), nullptr);
    EXPECT_EQ(sounds, std::vector<std::string>{"picked up healthpack"});
    EXPECT_FLOAT_EQ(leader1->GetStamina(), 0.5f);
}

TEST_F(GangWarTest, TheBandanaPassesWhenTheHolderIsDownInReachOrItsTimerRanOut) {
    struct Case {
        int holderState;
        bool holderInactive;
        // The distance in metres between the leaders, and the holder's seconds left. With the
        // default settings 50 is within reach and 250 is not.
        float distance, holderTimer;
        // Matters only for a crashed holder: the two CHAR_STATE_CRASHED rows differ in nothing
        // else, and only the one with true loses the bandana.
        bool loseIfCrashed;
        bool taken;
        // A timeout works at any distance, as at 900 m. If the holder is also down in reach,
        // "Lost" wins over "Timed out": see the last row, with its timer at -1.
        const char* loserText; // the human holder's popup
    } cases[] = {
        {CHAR_STATE_FALLEN, false, 50.0f, 10.0f, false, true, "Lost"},
        {CHAR_STATE_RIDING, true, 50.0f, 10.0f, false, true, "Lost"},
        {CHAR_STATE_FALLEN, false, 250.0f, 10.0f, false, false, nullptr},
        {CHAR_STATE_RIDING, false, 50.0f, 10.0f, false, false, nullptr},
        {CHAR_STATE_CRASHED, false, 50.0f, 10.0f, false, false, nullptr},
        {CHAR_STATE_CRASHED, false, 50.0f, 10.0f, true, true, "Lost"},
        {CHAR_STATE_RIDING, false, 900.0f, 0.0f, false, true, "Timed out"},
        {CHAR_STATE_FALLEN, false, 50.0f, -1.0f, false, true, "Lost"},
    };
    for (int players : {1, 2}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message()
                         << players << " players, state " << c.holderState << " d " << c.distance);
            Leaders(true, true); // both leaders human: each side's popup
            GameParameters::Instance()->player_count = players;
            GameSettings::Instance()->loseBandanaIfCrashed = c.loseIfCrashed;
            // Team 1 is that of leader1, so leader1 is the holder and leader0 the one who tries to
            // take it.
            BikerManager::Instance()->bandanaTeam = 1;
            leader1->state = static_cast<CharState>(c.holderState);
            leader1->inactive = c.holderInactive;
            leader1->checkpointTimer = c.holderTimer;
            // Reach is set up through world positions; the track places of both leaders stay
            // equal.
            leader1->position = leader0->position + Vector3(c.distance, 0.0f, 0.0f);
            // Clears the popups of the case before, so that an empty text really means nothing was
            // shown.
            Hud::Instance()->Reset();
            leader0->UpdateBandana(0.02f);
            EXPECT_EQ(leader0->HasTeamBandana(), c.taken);
            const std::string suffix = players == 2 ? " 2" : "";
            if (c.taken) {
                EXPECT_EQ(Hud::Instance()->players[1].popupText, std::string(c.loserText) + suffix);
                EXPECT_EQ(Hud::Instance()->players[0].popupText, "Won" + suffix);
                // 1e15 stands for a timer that is not running, so a smaller value shows that the
                // new holder's timer has started.
                EXPECT_LT(leader0->checkpointTimer, 1e15f);
            } else {
                EXPECT_EQ(Hud::Instance()->players[1].popupText, "");
            }
            BikerManager::Instance()->Clear();
        }
    }
    // A computer holder replans.
    Leaders();
    // The rival is a computer rider this time. Its timer at 0 makes the bandana free to take, and
    // the loss must make its controller plan again once.
    BikerManager::Instance()->bandanaTeam = 1;
    leader1->checkpointTimer = 0.0f;
    EXPECT_TRUE(leader0->TryTakeBandana());
    EXPECT_EQ(ControllerOf(leader1).replans, 1);
}

TEST(GangWar, TheCheckpointTimerOverProgressCheckpointsAndSpeed) {
    struct Case {
        float progress, next;
        int passed, checkpoints;
        float extra, speed;
        // 36 km/h is 10 m/s, and running timers get 2 s on top. First row: 500 m / 10 + 2 = 52. A
        // quarter lap to the next checkpoint gives 25 + 2 = 27, and extra adds another 25. With n
        // taken as 1 the second boundary is two laps away: 200 + 2 = 202.
        float seconds;
    } cases[] = {
        // Before the first checkpoint: the second boundary ahead, 0.5 of 1000 m at 36 km/h.
        {0.0f, 0.0f, 0, 4, 0.0f, 36.0f, 52.0f},
        {0.1f, 0.0f, 0, 4, 0.0f, 36.0f, 42.0f},
        // Past one: to the next checkpoint, plus a quarter lap with extra.
        {0.25f, 0.5f, 1, 4, 0.0f, 36.0f, 27.0f},
        {0.25f, 0.5f, 1, 4, 1.0f, 36.0f, 52.0f},
        // n below 1 counts as 1.
        {0.0f, 0.0f, 0, 0, 0.0f, 36.0f, 202.0f},
        // Before the start, or a timer speed of 0 or below: not running.
        {-1.0f, 0.0f, 0, 4, 0.0f, 36.0f, 1e15f},
        {0.3f, 0.5f, 1, 4, 0.0f, 0.0f, 1e15f},
        {0.3f, 0.5f, 1, 4, 0.0f, -5.0f, 1e15f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.progress << " n " << c.checkpoints << " speed " << c.speed);
        EXPECT_FLOAT_EQ(Character::CheckpointSeconds(c.progress, c.next, c.passed, c.checkpoints, c.extra,
                                                     1000.0f, c.speed),
                        c.seconds);
    }
}

TEST_F(GangWarTest, TheAttackCommandMovesTheMembersAndCallsOnceAnInterval) {
    Leaders();
    Character* a = Member(2, leader0);
    Character* b = Member(3, leader0);
    // Made active directly, without a spawn, so the command lists start empty.
    a->inactive = b->inactive = false;
    // Delayed voices are kept for all riders together, so leftovers would spoil the count of 1
    // below.
    Character::ClearDelayedVoices();
    sounds.clear();
    leader0->IssueAttackCommand();
    EXPECT_EQ(ControllerOf(a).commands, std::vector<std::string>{"scout forward"});
    EXPECT_EQ(ControllerOf(b).commands, std::vector<std::string>{"scout forward"});
    EXPECT_EQ(sounds, std::vector<std::string>{"Kur_attack_command"});
    EXPECT_EQ(Character::GetPendingVoiceCount(), 1); // the first member answers 1.5 s later
    EXPECT_FLOAT_EQ(leader0->attackCommandCooldown, 5.0f);
    // Both members were scouting, so the call raises no alert.
    EXPECT_FLOAT_EQ(leader0->droneAlertTime, 0.0f);
    // Again within the interval: the members move, nobody speaks.
    sounds.clear();
    leader0->IssueAttackCommand();
    // The interval holds back only the voice. The order itself reaches the members each time.
    EXPECT_EQ(ControllerOf(a).commands.size(), 2u);
    EXPECT_TRUE(sounds.empty());
    // A member not scouting: the call comes at once, and the alert is raised.
    ControllerOf(b).scouting = false;
    leader0->IssueAttackCommand();
    // The one entry comes from this call, as the list was empty just before. A member that is not
    // scouting lets the leader speak before the interval is over.
    EXPECT_EQ(sounds, std::vector<std::string>{"Kur_attack_command"});
    EXPECT_FLOAT_EQ(leader0->droneAlertTime, GameSettings::Instance()->dangerousDronesTime);
    // Only the leaders are ever near the other leader.
    EXPECT_TRUE(leader0->IsNearOtherLeader());
    EXPECT_FALSE(a->IsNearOtherLeader());
}
