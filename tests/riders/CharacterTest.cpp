// The rider: its life cycle with bike, controller and puppet, its messages, its
// formation slots and accessors, and its settings section.
#include "riders/Character.h"
#include "core/AsciiSerializer.h"
#include "core/File.h"
#include "core/MessageServer.h"
#include "game/GameSettings.h"
#include "physics/Bike.h"
#include "physics/BikeController.h"
#include "render/Clump.h"
#include "render/ClumpLOD.h"
#include "riders/BikerManager.h"
#include "riders/CharacterPuppet.h"
#include "riders/WeaponSettings.h"
#include "riders/ai/ComputerBikeAi.h"
#include "riders/ai/ComputerBikeController.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// Records the slots the rider calls.
class RecordingController : public BikeController {
public:
    void SetCharacter(BikeRider* character) override {
        // The name is logged before the call goes on to the base class, which still has to learn
        // its rider. Attach and Detach below only log and report success.
        calls += "SetCharacter ";
        BikeController::SetCharacter(character);
    }
    void Prepare(float) override {}
    void UpdateEarly(float) override {}
    bool Attach() override {
        calls += "Attach ";
        return true;
    }
    bool Detach() override {
        calls += "Detach ";
        return true;
    }
    // Slot names in call order, each with a trailing space, so one string comparison checks both
    // which slots ran and in what order.
    std::string calls;
};

TEST(CharacterTest, SetBikeTellsTheControllerAroundTheChange) {
    Bike first, second;
    Character rider;
    auto* controller = new RecordingController;
    rider.SetController(controller);
    // The rider has no bike yet, but the controller is told its rider first and attached right
    // after. No Detach appears, as nothing was attached before.
    EXPECT_EQ(controller->calls, "SetCharacter Attach ");
    // Cleared so that the next comparison sees the calls of SetBike alone.
    controller->calls.clear();
    rider.SetBike(&first);
    // Detach runs even though the rider had no bike before: the controller lets go first, then
    // gets the rider again and attaches to the new state.
    EXPECT_EQ(controller->calls, "Detach SetCharacter Attach ");
    EXPECT_EQ(first.rider, &rider);
    rider.SetBike(&second);
    // Rider and bike point at each other, so a move to another bike must clear the old back
    // pointer too. Otherwise two bikes would claim the same rider.
    EXPECT_EQ(first.rider, nullptr);
    EXPECT_EQ(second.rider, &rider);
    // Null: the old bike only forgets its rider.
    rider.SetBike(nullptr);
    EXPECT_EQ(second.rider, nullptr);
    EXPECT_EQ(rider.GetBike(), nullptr);
}

TEST(CharacterTest, ABikeOutlivingItsRiderForgetsIt) {
    // The biker manager deletes the riders before the bikes; contacts ended while the
    // bikes leave the world still reach them.
    Bike bike;
    // On the heap, so the test can end the rider's life while the bike is still in scope.
    auto* rider = new Character;
    rider->SetBike(&bike);
    ASSERT_EQ(bike.rider, rider);
    delete rider;
    EXPECT_EQ(bike.rider, nullptr);
    // A bike without a rider must answer this query without reaching through its null pointer, and
    // it counts as inactive.
    EXPECT_TRUE(bike.IsRiderInactive());
}

TEST(CharacterPuppetTest, TheFirstPuppetLoadsTheSharedModelTheOthersCloneIt) {
    // The count is shared by the whole process. A puppet left over from another test would turn
    // the first one here into a clone.
    ASSERT_EQ(CharacterPuppet::GetPuppetCount(), 0);
    // The log keeps growing, so its length at this point serves as the offset from which the
    // searches below start.
    const std::string before = testsupport::ReadLog();
    {
        Character first, second;
        first.CreatePuppet(2);
        // Splits the log between the two creations: a model message past this offset could only
        // come from the second puppet.
        const size_t afterFirst = testsupport::ReadLog().size();
        second.CreatePuppet(3);
        EXPECT_EQ(CharacterPuppet::GetPuppetCount(), 2);
        EXPECT_EQ(first.GetPuppet()->GetModel(), CharacterPuppet::GetSharedModel());
        EXPECT_NE(second.GetPuppet()->GetModel(), CharacterPuppet::GetSharedModel());
        // No model file here: the first puppet's load reported it, the clone loaded nothing.
        EXPECT_NE(testsupport::ReadLog().find("charA.dff", before.size()), std::string::npos);
        EXPECT_EQ(testsupport::ReadLog().find("charA.dff", afterFirst), std::string::npos);
        // A failed load still leaves a shared model object with its levels, which is why the next
        // line can ask for level 0 of it.
        EXPECT_FALSE(CharacterPuppet::IsModelLoaded());
        EXPECT_EQ(first.GetModelClump(), first.GetPuppet()->GetModel()->GetLevel(0));
        // The distances of the three levels: 15 and 20 m.
        EXPECT_FLOAT_EQ(second.GetPuppet()->GetModel()->GetDistances()[0], 15.0f);
        EXPECT_FLOAT_EQ(second.GetPuppet()->GetModel()->GetDistances()[1], 20.0f);
    }
    // Both riders left scope at the brace above. Their puppets go with them, and the last one
    // takes the shared model along.
    EXPECT_EQ(CharacterPuppet::GetPuppetCount(), 0);
    EXPECT_EQ(CharacterPuppet::GetSharedModel(), nullptr);
}

TEST(CharacterPuppetTest, EachRiderTypeHidesThePartsItDoesNotShow) {
    struct Case {
        int type;
        // Part indices in rising order, where 0 to 13 stand for the letters A to N in the row
        // notes. Type 0 shows B, D, F and M, which are 1, 3, 5 and 12, so the other ten are
        // listed. The vectors are compared element by element, so the order counts.
        std::vector<int> hidden;
    } cases[] = {
        {0, {0, 2, 4, 6, 7, 8, 9, 10, 11, 13}},           // shows B D F M
        {1, {0, 1, 3, 8, 9, 11, 12, 13}},                 // C E F G H K
        {2, {1, 2, 3, 4, 6, 7, 10, 12}},                  // A F I J L N
        {3, {0, 1, 3, 8, 9, 11, 12, 13}},                 // C E F G H K
        {4, {0, 2, 4, 6, 7, 8, 9, 10, 11, 13}},           // B D F M
        {5, {0, 1, 2, 3, 4, 6, 7, 8, 9, 10, 11, 12, 13}}, // F
        {9, {0, 2, 4, 6, 7, 8, 9, 10, 11, 13}},           // outside 0..5: type 0's
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CharacterPuppet::HiddenParts(c.type), c.hidden) << c.type;
    }
    // The folder number is one above the type here: type 5 gives 6.
    EXPECT_EQ(CharacterPuppet::Folder(5), "Male_6");
    EXPECT_STREQ(Character::VoiceCode(4), "Dar");
    // The near fade of the drawn model.
    EXPECT_FLOAT_EQ(CharacterPuppet::AlphaForDepth(2.0f), 1.0f);
    // A depth of 0.75 falls inside the fade and gives half opacity. The depths 2 and 0.2 lie on
    // either side of it and give the full and the zero value.
    EXPECT_FLOAT_EQ(CharacterPuppet::AlphaForDepth(0.75f), 0.5f);
    EXPECT_FLOAT_EQ(CharacterPuppet::AlphaForDepth(0.2f), 0.0f);
}

class CharacterMessages : public ::testing::Test {
protected:
    void SetUp() override { MessageServer::Instance()->Init(); }
    void TearDown() override { MessageServer::Instance()->Shutdown(); }
    intptr_t Send(Character& rider, const char* message, void* data = nullptr) {
        MessageServer* server = MessageServer::Instance();
        // Messages travel by number, so the name is looked up first. The result is whatever the
        // rider's handler returned.
        return server->SendMessageTo(&rider, server->GetMessageId(message), data);
    }
};

TEST_F(CharacterMessages, RaceStartAndCrashesUnlessAnotherRiderJacksTheBike) {
    Bike bike;
    struct Case {
        bool victim;
        // Expected states after the two messages, and the crash count. A victim ignores both
        // messages, so it stays at CHAR_STATE_NONE with no crash counted.
        int afterStart, afterCrash, crashes;
    } cases[] = {{false, CHAR_STATE_RIDING, CHAR_STATE_CRASHED, 1},
                 {true, CHAR_STATE_NONE, CHAR_STATE_NONE, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.victim);
        Character rider;
        rider.SetBike(&bike);
        rider.Activate();
        if (c.victim) { // another rider jacks this bike
            auto* jacker = new Character;
            // An id different from that of the rider under test, which keeps its default.
            jacker->id = 1;
            jacker->Activate();
            jacker->state = CHAR_STATE_JACKING;
            // The victim is recognised by its bike: a registered rider in the jacking state aims
            // at the one it sits on.
            jacker->jackTargetBike = &bike;
            // Only the jacker is registered. The rider under test lives on the stack and must stay
            // out of the manager, which deletes its riders.
            BikerManager::Instance()->AddRider(jacker);
        }
        EXPECT_EQ(rider.IsJackVictim(), c.victim);
        EXPECT_EQ(Send(rider, "race start"), 0);
        EXPECT_EQ(rider.GetState(), c.afterStart);
        // The crash message carries its severity by address, so the variable has to outlive the
        // call.
        int severity = 2;
        Send(rider, "bike crash", &severity);
        EXPECT_EQ(rider.GetState(), c.afterCrash);
        EXPECT_EQ(rider.bikeCrashes, c.crashes);
        // The gear change and the accident do nothing.
        Send(rider, "anim change gear", &severity);
        Send(rider, "accident");
        EXPECT_EQ(rider.GetState(), c.afterCrash);
        // The bike is shared by both cases, so it is given up before the next rider takes it.
        rider.SetBike(nullptr);
        BikerManager::Instance()->Clear();
    }
}

TEST(CharacterTest, FormationSlotsWeaponsLapsAndStamina) {
    Character leader, member;
    EXPECT_EQ(leader.NextFreeFormationSlot(), 0);
    EXPECT_EQ(leader.NextFreeFormationSlot(), 1);
    // The search keeps a cursor that moves past each slot it returns. With two slots the third
    // call finds none, although nothing has been claimed.
    EXPECT_EQ(leader.NextFreeFormationSlot(), Character::kNoFormationSlot);
    leader.RestartFormationSlotSearch();
    leader.ClaimFormationSlot(0, &member);
    // The free count looks at claims and not at the cursor: one of two slots is taken, which
    // leaves 1.
    EXPECT_EQ(leader.GetFreeFormationSlotCount(), 1);
    // The rewound search starts at slot 0 again, finds it claimed and goes on to 1.
    EXPECT_EQ(leader.NextFreeFormationSlot(), 1);
    EXPECT_EQ(leader.ReleaseFormationSlot(0), 0);
    EXPECT_EQ(leader.GetFreeFormationSlotCount(), 2);

    const GameSettings* settings = GameSettings::Instance();
    // A rate other than the 1.0 restored below shows that the stun gun is compared with its
    // setting: a charge of 1.5 is full and 1.0 is not.
    WeaponSettings::Instance()->weapons[WEAPON_TAZER].rate = 1.5f;
    struct Case {
        int held;
        int ammunition;
        float charge;
        // The kind asked about may differ from the kind held. The answer is then no, even for a
        // club, which needs no ammunition.
        int asked;
        bool full;
    } cases[] = {
        {2, 0, 0.0f, 2, true},                                // a club is always full
        {2, 0, 0.0f, 5, false},                               // another kind: not
        {4, 0, 1.5f, 4, true},                                // the stun gun's charge at its rate
        {4, 0, 1.0f, 4, false},                               //
        {5, settings->gunAmmunition, 0.0f, 5, true},          // the shotgun
        {5, settings->gunAmmunition - 1, 0.0f, 5, false},     //
        {6, settings->molotovAmmunition, 0.0f, 6, true},      // petrol bombs
        {7, settings->grenadeAmmunition - 1, 0.0f, 7, false}, // grenades
    };
    for (const Case& c : cases) {
        leader.weapon.SetKind(c.held);
        leader.ammunition = c.ammunition;
        leader.weaponCharge = c.charge;
        EXPECT_EQ(leader.IsWeaponFull(c.asked), c.full) << c.held << " " << c.asked;
    }
    WeaponSettings::Instance()->weapons[WEAPON_TAZER].rate = 1.0f;

    EXPECT_EQ(leader.GetLap(), 1); // before the first split point
    leader.stamina = 0.3f;
    leader.ReduceStamina(0.2f);
    // 0.3 - 0.2 is not exactly 0.1 in floats, hence the tolerance. The next reduction asks for
    // more than is left and must stop at exactly 0.
    EXPECT_NEAR(leader.GetStamina(), 0.1f, 1e-6f);
    leader.ReduceStamina(0.5f);
    EXPECT_EQ(leader.GetStamina(), 0.0f);
}

TEST(CharacterTest, SettingsRoundTripWithTheControllerNested) {
    Character rider;
    ComputerBikeAi planner(&rider);
    rider.SetController(new ComputerBikeController(&planner));
    // These three are static members, yet they are written and read through one rider object. The
    // values differ from those set before reading.
    Character::burningTime = 7.5f;
    Character::grenadeAffectsHealth = true;
    BikeController::maxSwerveSpeed = 123.0f;
    constexpr int kRoom = 1 << 16;
    MemFile out;
    out.SetBuffer(new char[kRoom], kRoom, true);
    {
        AsciiSerializer writer(&out, true);
        writer.SerializeObject("NPC character", &rider);
    }
    // The text is taken by the number of bytes written, not up to a terminator.
    const std::string text(static_cast<const char*>(static_cast<void*>(out.GetData())), size_t(out.Tell()));
    EXPECT_NE(text.find("[ComputerBikeController] \"Controller\""), std::string::npos) << text;
    EXPECT_NE(text.find("\"survivalExtraBrake\""), std::string::npos);

    // Changed between writing and reading, otherwise a reader that did nothing would pass the
    // checks below.
    Character::burningTime = 4.0f;
    Character::grenadeAffectsHealth = false;
    BikeController::maxSwerveSpeed = 300.0f;
    // Exactly as long as the text, with no terminator, so the reader has to stop at the size it is
    // given.
    char* block = new char[text.size()];
    std::memcpy(block, text.data(), text.size());
    MemFile in;
    in.SetBuffer(block, int(text.size()), true);
    {
        AsciiSerializer reader(&in, false, "bikes.txt");
        reader.SerializeObject("NPC character", &rider);
    }
    EXPECT_FLOAT_EQ(Character::burningTime, 7.5f);
    EXPECT_TRUE(Character::grenadeAffectsHealth);
    EXPECT_FLOAT_EQ(BikeController::maxSwerveSpeed, 123.0f);
    // Static values outlive the test, so they are put back for the tests that run after it.
    Character::burningTime = 4.0f;
    Character::grenadeAffectsHealth = false;
    BikeController::maxSwerveSpeed = 300.0f;
}

} // namespace
