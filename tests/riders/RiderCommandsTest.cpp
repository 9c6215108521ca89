// The rider's commands over a plain bike and a puppet without a model: the attack keys
// by the held weapon, the lean variants, each attack's hit event and busy weapon, the
// queue's order, the deferred attack and the guards.
#include "RosterRider.h"
#include "core/GameModes.h"
#include "core/MessageServer.h"
#include "game/GameParameters.h"
#include "physics/Bike.h"
#include "physics/BikeController.h"
#include "riders/BikerManager.h"
#include "riders/Character.h"
#include "riders/CharacterPuppet.h"
#include "riders/RiderTables.h"
#include "tests/physics/TestController.h"

#include <gtest/gtest.h>

namespace {

using ridertest::AddRider;

// The argument is ignored, so a clip of whatever number lasts one second. Times in seconds and
// shares of a clip are then the same number, which the seventy percent test relies on.
float OneSecond(int) { return 1.0f; }

using QueueController = biketest::TestController;

class RiderCommandsTest : public ::testing::Test {
protected:
    // Singletons and the puppet's duration source outlive a test, so the parameters are replaced
    // by fresh ones before the mode is chosen. Without that, the time attack mode set by the last
    // test could carry over.
    void SetUp() override {
        MessageServer::Instance()->Init();
        *GameParameters::Instance() = GameParameters();
        GameParameters::Instance()->game_mode = kGameModeRace;
        CharacterPuppet::SetDurationSource(&OneSecond);
        rider = AddRider(0, 0.0f);
        rider->CreatePuppet(0);
        rider->state = CHAR_STATE_RIDING;
        // The fixture keeps this raw pointer to push commands and read the queue; it does not
        // delete the controller itself.
        controller = new QueueController;
        rider->SetController(controller);
        puppet = rider->GetPuppet();
    }
    void TearDown() override {
        // The riders go while the message server is still up, and the duration source is put back
        // to null because it is static and would otherwise serve later tests.
        BikerManager::Instance()->Clear();
        CharacterPuppet::SetDurationSource(nullptr);
        MessageServer::Instance()->Shutdown();
    }
    // Only fills the queue. Nothing reaches the rider until ProcessCommands runs.
    void Push(int command) { controller->PushCommand(CharacterCommand{command, 0.0f, 0}); }
    // The puppet takes its requested action.
    void Switch() { puppet->Update(0.0f); }
    // A new puppet: nothing playing, nothing requested.
    void Fresh() {
        rider->CreatePuppet(0);
        // The cached pointer has to be read again after CreatePuppet, or the test would go on
        // looking at the puppet from before.
        puppet = rider->GetPuppet();
    }

    Character* rider = nullptr;
    QueueController* controller = nullptr;
    CharacterPuppet* puppet = nullptr;
};

TEST_F(RiderCommandsTest, TheAttackKeysByTheHeldWeaponAndTheLeanVariants) {
    // The expected command numbers for the left and right attack key by weapon kind. Kinds 0 to 3
    // share one pair, kinds 4 and 5 have their own, and 6, 7 and 11 give 0 and 1.
    struct Kind {
        int kind, left, right;
    } kinds[] = {{0, 11, 12}, {1, 11, 12}, {2, 11, 12}, {3, 11, 12}, {4, 30, 31},
                 {5, 28, 29}, {6, 0, 1},   {7, 0, 1},   {11, 0, 1}};
    for (const Kind& k : kinds) {
        EXPECT_EQ(Character::TranslateAttack(kCommandAttackLeft, k.kind), k.left) << k.kind;
        EXPECT_EQ(Character::TranslateAttack(kCommandAttackRight, k.kind), k.right) << k.kind;
    }
    // A command that is not an attack key comes back unchanged, whatever the weapon.
    EXPECT_EQ(Character::TranslateAttack(kCommandJack, 0), kCommandJack);
    // The offset is added to an animation family to pick its variant. The limits themselves still
    // count as upright: 0.2 gives 0, while 0.3 gives 1 and -0.3 gives 2.
    struct Lean {
        float lean;
        int offset;
    } leans[] = {{-0.3f, 2}, {-0.2f, 0}, {0.0f, 0}, {0.2f, 0}, {0.3f, 1}};
    for (const Lean& l : leans)
        EXPECT_EQ(Character::LeanOffset(l.lean), l.offset) << l.lean;
}

TEST_F(RiderCommandsTest, EachAttackPlaysItsVariantAndArmsItsHitEvent) {
    // family is the upright animation, eventTime the second at which its hit event falls due, and
    // swingSide what the weapon should hold afterwards, 0 where the attack sets none.
    struct Row {
        int command, family;
        float eventTime;
        bool busy;
        int swingSide;
    } rows[] = {{0, ANM_PUNCH_LEFT, 0.2f, false, 0},
                {1, ANM_PUNCH_RIGHT, 0.2f, false, 0},
                {11, ANM_SWING_CLUB_LEFT, 0.3f, true, Weapon::kSwingLeft},
                {12, ANM_SWING_CLUB_RIGHT, 0.3f, true, Weapon::kSwingRight},
                {28, ANM_SHOTGUN_STRIKE_LEFT, 0.3f, true, 0},
                {29, ANM_SHOTGUN_STRIKE_RIGHT, 0.3f, true, 0},
                {30, ANM_TAZER_OUT_LEFT, 0.3f, true, 0},
                {31, ANM_TAZER_OUT_RIGHT, 0.3f, true, 0}};
    // A lean of 0.3 gives offset 1, which is why the requested animation below is family + 1.
    rider->GetBike()->leanAngle = 0.3f; // leaning left
    for (const Row& row : rows) {
        SCOPED_TRACE(row.command);
        // An attack still playing from the row before would hold this one back, so the row starts
        // with a new puppet and a cleared swing side.
        Fresh();
        rider->weapon.swingSide = 0;
        rider->ExecuteCommand(row.command, 0.0f, 0, false);
        EXPECT_EQ(puppet->GetRequestedAnimation(), row.family + 1);
        EXPECT_EQ(puppet->IsWeaponBusy(), row.busy);
        EXPECT_EQ(rider->weapon.swingSide, row.swingSide);
        // Steps to 0.01 s before the event and then 0.01 s past it, for a club 0.29 and 0.31 s.
        // The event reports the family and not the leaning variant that played.
        puppet->Update(row.eventTime - 0.01f);
        EXPECT_EQ(puppet->TakeHitEvent(), CharacterPuppet::kNoHitEvent);
        puppet->Update(0.02f);
        EXPECT_EQ(puppet->TakeHitEvent(), row.family);
    }
}

TEST_F(RiderCommandsTest, TheNewestQueuedCommandRunsFirst) {
    Push(kCommandAttackLeft);
    Push(kCommandAttackRight); // queued last: the right punch plays, the left meets it playing
    rider->ProcessCommands(0.0f);
    EXPECT_EQ(puppet->GetRequestedAnimation(), ANM_PUNCH_RIGHT);
    // One call takes both commands out of the queue, including the one that found the other attack
    // in its way.
    EXPECT_TRUE(controller->IsCommandQueueEmpty());
    // A jack (nobody to jack) and a punch in one frame: the punch is carried out.
    Fresh();
    Push(kCommandJack);
    Push(kCommandAttackLeft);
    rider->ProcessCommands(0.0f);
    EXPECT_EQ(puppet->GetRequestedAnimation(), ANM_PUNCH_LEFT);
    EXPECT_EQ(rider->GetState(), CHAR_STATE_RIDING);
}

TEST_F(RiderCommandsTest, AnAttackDuringAnAttackWaitsForSeventyPercentOrIsDropped) {
    // With the bat in hand the attack keys lead to the club swings instead of the punches.
    rider->weapon.SetKind(WEAPON_WOODEN_BASEBALL_BAT);
    rider->ExecuteCommand(kCommandAttackRight, 0.0f, 0, false);
    // The swing has to be the current animation, not merely the requested one, before the next
    // attack can meet it playing.
    Switch();
    ASSERT_EQ(puppet->GetCurrentAnimation(), ANM_SWING_CLUB_RIGHT);
    Push(kCommandAttackLeft);
    rider->ProcessCommands(0.0f);
    EXPECT_EQ(rider->deferredCommand, kCommandAttackLeft);
    // The animation being waited for is noted along with the command, so the rider can tell later
    // whether that swing is still the one playing.
    EXPECT_EQ(rider->deferredAnimation, ANM_SWING_CLUB_RIGHT);
    // With clips of one second, 0.69 and 0.71 lie just either side of seventy percent.
    puppet->SetAnimationTime(0.69f);
    rider->ProcessCommands(0.0f);
    EXPECT_EQ(rider->deferredCommand, kCommandAttackLeft); // still waiting
    EXPECT_EQ(puppet->GetRequestedAnimation(), CharacterPuppet::kNoAnimation);
    puppet->SetAnimationTime(0.71f);
    rider->ProcessCommands(0.0f);
    EXPECT_EQ(rider->deferredCommand, Character::kNoCommand);
    EXPECT_EQ(puppet->GetRequestedAnimation(), ANM_SWING_CLUB_LEFT); // resumed: past the guard
    // Cut short by another action: dropped.
    Switch();
    Push(kCommandAttackRight);
    rider->ProcessCommands(0.0f);
    ASSERT_EQ(rider->deferredCommand, kCommandAttackRight);
    // The explosion takes the place of the swing that the deferred attack was waiting for, so the
    // attack is forgotten and not run after the explosion.
    puppet->StopAction(true);
    puppet->PlayAction(ANM_THROWN_BY_EXPLOSION);
    Switch();
    rider->ProcessCommands(0.0f);
    EXPECT_EQ(rider->deferredCommand, Character::kNoCommand);
    EXPECT_EQ(puppet->GetRequestedAnimation(), CharacterPuppet::kNoAnimation);
}

TEST_F(RiderCommandsTest, GuardsOfAttacksAndLooksAndTimeAttack) {
    puppet->PlayAction(ANM_THROWN_BY_EXPLOSION);
    Switch();
    rider->ExecuteCommand(kCommandAttackLeft, 0.0f, 0, false); // during an action: ignored
    EXPECT_EQ(puppet->GetRequestedAnimation(), CharacterPuppet::kNoAnimation);
    rider->ExecuteCommand(kCommandLookNearLeft, 0.0f, 0, false);
    EXPECT_EQ(puppet->GetRequestedAnimation(), CharacterPuppet::kNoAnimation);
    puppet->StopAction(true);
    rider->state = CHAR_STATE_NONE; // a look on the grid: ignored
    rider->ExecuteCommand(kCommandLookFarRight, 0.0f, 0, false);
    EXPECT_EQ(puppet->GetRequestedAnimation(), CharacterPuppet::kNoAnimation);
    rider->state = CHAR_STATE_RIDING;
    // The same look goes through once the rider is riding, which shows that the state alone held
    // it back before.
    rider->ExecuteCommand(kCommandLookFarRight, 0.0f, 0, false);
    EXPECT_EQ(puppet->GetRequestedAnimation(), ANM_LOOK_BACK_RIGHT);
    // In time attack the fighting and jacking commands never reach the rider.
    puppet->StopAction(true);
    Switch();
    GameParameters::Instance()->game_mode = kGameModeTimeAttack;
    for (int command : {kCommandAttackLeft, kCommandAttackRight, kCommandJack, kCommandThrow, kCommandShotgun,
                        kCommandFinishLeft})
        Push(command);
    // The queue is empty before ProcessCommands has run: these commands are turned away when
    // pushed, so the mode must be set before the loop above.
    EXPECT_TRUE(controller->IsCommandQueueEmpty());
    rider->ProcessCommands(0.0f);
    EXPECT_EQ(puppet->GetRequestedAnimation(), CharacterPuppet::kNoAnimation);
}

} // namespace
