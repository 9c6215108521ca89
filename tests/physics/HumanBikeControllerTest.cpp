// The player's controller driven by scripted input actions on the flat test level.
#include "physics/HumanBikeController.h"
#include "FlatLevel.h"
#include "core/GameModes.h"
#include "game/GameMissions.h"
#include "game/GameParameters.h"
#include "game/GameSettings.h"
#include "game/SaveData.h"
#include "render/Hud.h"
#include "render/TextManager.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

namespace {

// Counts the messages a bike receives.
class BikeInbox : public Bike {
public:
    // Turns the message id back into its name through the message server, so the tests compare
    // names instead of numbers. The argument is read as a float for "wrong way reset" alone; other
    // messages may carry something else. Bike::OnMessage is not called, so the bike records a
    // message without acting on it.
    intptr_t OnMessage(int id, void* data) override {
        std::string name;
        MessageServer::Instance()->GetMessageName(id, name);
        received.push_back(name);
        if (data && name == "wrong way reset")
            lastPosition = *static_cast<float*>(data);
        return 1;
    }
    std::vector<std::string> received;
    float lastPosition = 0.0f;
};

// Fixed texts for the pop-ups, so the expected strings do not depend on loaded tables. The
// bike-unlocked text has no single %s, which JackSuccessUnlocksTheBike needs, and an unlisted id
// gives an empty string.
std::string TestTexts(int id) {
    switch (id) {
    case kTextJumpHeight:
        return "Height %s";
    case kTextJumpHeightRecord:
        return "Record height %s";
    case kTextJumpLength:
        return "Length %s";
    case kTextJumpLengthRecord:
        return "Record length %s";
    case kTextBikeUnlocked:
        return "%d%n";
    case kTextBikeNames + 6:
        return "Kestov";
    default:
        return std::string();
    }
}

// Sets up one riding player on the flat level with a controller that the tests update directly.
// The rider, bike and controller pointers are borrowed for the length of a test; the level clears
// its riders when the fixture is destroyed, after TearDown.
class HumanController : public ::testing::Test {
protected:
    // Game mode, save data, HUD slot and text source live in singletons or statics and outlast a
    // test, so they are set afresh here. Units 1 gives the metre texts that the jump test expects,
    // and the empty save data makes a first jump a record.
    void SetUp() override {
        ASSERT_TRUE(world.loaded);
        GameParameters* parameters = GameParameters::Instance();
        parameters->game_mode = kGameModeGangWar;
        parameters->player_count = 1;
        parameters->units = 1;
        *parameters->GetSaveData(true) = SaveData();
        Hud::Instance()->players[0] = Hud::PlayerState();
        HumanBikeController::SetTextSource(TestTexts);
        rider = world.AddRider(0, true);
        bike = rider->GetBike();
        controller = new HumanBikeController;
        rider->SetController(controller);
        // The boost and slide tests need a riding rider; the woosy test replaces this state
        // itself.
        rider->state = CHAR_STATE_RIDING;
        bike->speed = 50.0f;
    }
    // Puts back the shared values that the jack tests change, and drops the text source so that
    // later tests read the loaded tables.
    void TearDown() override {
        HumanBikeController::SetTextSource(nullptr);
        GameParameters* parameters = GameParameters::Instance();
        parameters->game_mode = kGameModeNotChosen;
        parameters->targetBikeTaken = false;
        parameters->jackTargetLap = -1;
        GameMissions::Instance()->jackTargetIndex = -1;
    }
    // Runs the controller alone: no clock, physics step or biker manager frame. Speed, lean and
    // positions therefore stay as the test set them, unless the controller changes them. At the
    // default 0.02 s, 50 frames make one second.
    void Run(int frames, float dt = 0.02f) {
        for (int i = 0; i < frames; ++i)
            controller->Update(dt);
    }
    // Empties the queue in the order the commands come out, so comparing the result also checks
    // their priority, and the next call sees new commands alone.
    std::vector<int> Drain() {
        std::vector<int> out;
        CharacterCommand command;
        while (controller->PopCommand(command))
            out.push_back(command.command);
        return out;
    }
    const Hud::PlayerState& HudState() const { return Hud::Instance()->players[0]; }

    biketest::FlatLevel world;
    Character* rider = nullptr;
    Bike* bike = nullptr;
    HumanBikeController* controller = nullptr;
};

TEST_F(HumanController, BrakeAboveThresholdIgnoresTheAccelerator) {
    struct Case {
        float brake, accelerator, pedal;
    } cases[] = {{0.0f, 1.0f, -1.0f}, {0.3f, 1.0f, -0.7f}, {0.31f, 1.0f, 0.31f}, {1.0f, 0.5f, 1.0f}};
    // Up to a brake of 0.3 the pedal is brake minus accelerator: 0.3 - 1.0 = -0.7, where negative
    // means drive. Above it the accelerator is dropped: 0.31 with full accelerator gives 0.31.
    for (const Case& c : cases) {
        world.input.Set(kActionBrake, c.brake);
        world.input.Set(kActionAccelerate, c.accelerator);
        Run(1);
        EXPECT_FLOAT_EQ(bike->driverInput.pedal, c.pedal) << c.brake;
    }
    EXPECT_EQ(bike->driverInput.tuning[0], 0.13f);
    EXPECT_EQ(bike->driverInput.tuning[1], 1.45f);
}

TEST_F(HumanController, BoostNeedsAStoreAndARidingRider) {
    world.input.Set(kActionBoostHeld, 1.0f);
    world.input.Press(kActionBoostPressed);
    // With an empty store the press must start neither the boost nor the nitro voice, although the
    // button is also held.
    bike->handling.boostAmount = 0.0f;
    Run(1);
    EXPECT_FALSE(controller->boostButton);
    EXPECT_FALSE(rider->GetVoice(Character::kVoiceNitro));
    bike->handling.boostAmount = 0.5f;
    world.input.Press(kActionBoostPressed);
    Run(1);
    EXPECT_TRUE(controller->boostButton);
    EXPECT_TRUE(rider->GetVoice(Character::kVoiceNitro));
    // The accelerator was never set here, so the full drive of -1 comes from the boost itself.
    EXPECT_FLOAT_EQ(bike->driverInput.pedal, -1.0f);
    EXPECT_TRUE(HudState().nitroActive);
    // The store runs dry while the button is held: released.
    bike->handling.boostAmount = 0.0f;
    Run(1);
    EXPECT_FALSE(controller->boostButton);
    EXPECT_FALSE(rider->GetVoice(Character::kVoiceNitro));
}

TEST_F(HumanController, WoosyRiderRecoversByTappingOrFalls) {
    GameSettings::Instance()->recoveryAdd = 0.5f;
    rider->state = CHAR_STATE_WOOSY;
    rider->stamina = 0.1f;
    controller->woosyTargetSpeed = 50.0f;
    // A tap adds recoveryAdd, raised to 0.5 above, so three taps are enough to bring the rider
    // back. The scripted input is advanced after each frame so that the next press counts as a new
    // tap.
    for (int i = 0; i < 3; ++i) {
        world.input.Press(kActionAcceleratePressed);
        Run(1);
        world.input.Update(0.0f);
    }
    EXPECT_EQ(rider->stamina, 1.0f);
    // -999 is the HUD's value for no bar, while the controller's own bar goes back to 0.
    EXPECT_EQ(HudState().woosyBar, -999.0f);
    EXPECT_EQ(controller->woosyBar, 0.0f);

    // Never tapping: the bar falls to -1 and the rider falls off.
    Run(400);
    EXPECT_TRUE(rider->fellFromWoosy);
    // The 400 frames last 8 s and go on after the fall, so the count is checked as a minimum.
    EXPECT_GE(rider->bikeCrashes, 1);
    EXPECT_EQ(rider->lastCrashSeverity, 0);
    // The settings are a singleton, so the changed value is put back. The checks above are
    // EXPECTs, which do not return early, so this line is reached even when one fails.
    GameSettings::Instance()->recoveryAdd = 0.2f;
}

TEST_F(HumanController, TimeAttackQueuesOnlyScoutAndCamera) {
    GameParameters::Instance()->game_mode = kGameModeTimeAttack;
    // A timer far longer than the run keeps automatic spawn commands out of the compared list.
    // Other tests here set it for the same reason.
    controller->autoSpawnTimer = 100.0f;
    for (int action : {kActionPunchLeft, kActionPunchRight, kActionJack, kActionFirePressed, kActionFireHeld,
                       kActionScout, kActionCamera})
        world.input.Press(action);
    rider->weapon.SetKind(kWeaponShotgun);
    Run(1);
    // All seven actions are pressed at once, so the two commands left show what the mode lets
    // through. The camera command comes out before the scout command, although it was pressed
    // last.
    EXPECT_EQ(Drain(), (std::vector<int>{kCommandCamera, kCommandScout}));
    world.input.Update(0.0f);
    GameParameters::Instance()->game_mode = kGameModeGangWar;
    for (int action : {kActionPunchLeft, kActionJack, kActionFirePressed})
        world.input.Press(action);
    Run(1);
    // The order is the controller's, not that of the presses: fire comes out first and the punch
    // last. The weapon kind set above turns the fire action into the shotgun command.
    EXPECT_EQ(Drain(), (std::vector<int>{kCommandShotgun, kCommandJack, kCommandAttackLeft}));
}

TEST_F(HumanController, LooksAtANearRider) {
    Character* other = world.AddRider(1, false);
    controller->autoSpawnTimer = 100.0f;
    bike->trackPlace.totalTrackPosition = 0.5f;
    // Track positions are lap fractions, so metres are divided by the lap length: 2 m on a lap of
    // about 500 m is 0.004.
    other->GetBike()->trackPlace.totalTrackPosition = 0.5f + 2.0f / world.Length();
    world.Place(*bike, 0.5f, 0.5f);
    world.Place(*other->GetBike(), 0.5f, 0.2f); // beside it
    // Place sets the position and the forward reading but not the rotation, so the rotation is
    // given separately.
    bike->rotation = Quaternion::FromAxisAngle(-3.14159265f, Vector3(0, 1, 0));
    Run(1);
    std::vector<int> commands = Drain();
    ASSERT_EQ(commands.size(), 1u);
    // Either side is accepted: the check is for a near look, not for its direction.
    EXPECT_TRUE(commands[0] == kCommandLookNearLeft || commands[0] == kCommandLookNearRight);
    EXPECT_GE(controller->lookAtTimer, 2.0f);
    // Farther than 4 m: the far look; 15 m or more: none.
    other->GetBike()->trackPlace.totalTrackPosition = 0.5f + 10.0f / world.Length();
    // A look sets this timer to at least 2 s, which would hold back the next one; clearing it lets
    // the next frame choose again. The world positions stay side by side, so the change from near
    // to far to none follows from the track positions alone.
    controller->lookAtTimer = 0.0f;
    Run(1);
    commands = Drain();
    ASSERT_EQ(commands.size(), 1u);
    EXPECT_TRUE(commands[0] == kCommandLookFarLeft || commands[0] == kCommandLookFarRight);
    other->GetBike()->trackPlace.totalTrackPosition = 0.5f + 16.0f / world.Length();
    controller->lookAtTimer = 0.0f;
    Run(1);
    EXPECT_TRUE(Drain().empty());
}

TEST_F(HumanController, AtMostTwoAutoSpawns) {
    controller->Attach();
    // Attach loads the waiting time from the settings, in place of the long timer that other tests
    // set by hand.
    EXPECT_EQ(controller->autoSpawnTimer, GameSettings::Instance()->timeBeforeAutoSpawn);
    Run(1000, 0.05f); // 50 s
    // The whole list is compared, so a third spawn or any other command within the 50 s would
    // fail.
    EXPECT_EQ(Drain(), (std::vector<int>{kCommandSpawnTeamMember, kCommandSpawnTeamMember}));
}

TEST_F(HumanController, WrongWayResetAfterFiveSecondsBackwards) {
    BikeInbox* inbox = new BikeInbox;
    // The fixture's bike pointer still names the first bike after this, so the rest of the test
    // has to go through inbox.
    rider->SetBike(inbox);
    BikerManager::Instance()->AddBike(inbox);
    controller->autoSpawnTimer = 100.0f;
    inbox->SetTrackPosition(0.5f);
    Vector3 direction;
    world.At(0.5f, 0.5f, &direction);
    // Facing against the track direction is what counts as the wrong way here; the bike does not
    // have to move.
    inbox->vehicleReadings.forward = -direction;
    Run(245); // 4.9 s: not yet
    EXPECT_TRUE(inbox->received.empty());
    EXPECT_TRUE(HudState().wrongWay);
    Run(10);
    // 255 frames make 5.1 s, just past the limit, and exactly one message may have been sent by
    // then.
    ASSERT_EQ(inbox->received.size(), 1u);
    EXPECT_EQ(inbox->received[0], "wrong way reset");
    // The message carries the track position set above, the place where the bike is to be put
    // back.
    EXPECT_FLOAT_EQ(inbox->lastPosition, 0.5f);

    // Turning back after 3 s clears the timer.
    inbox->received.clear();
    Run(150);
    inbox->vehicleReadings.forward = direction;
    Run(1);
    EXPECT_FALSE(HudState().wrongWay);
    EXPECT_EQ(controller->wrongWayTimer, 0.0f);
    inbox->vehicleReadings.forward = -direction;
    // Another 3 s backwards. Without the clearing, this and the 3 s before the turn would add up
    // to 6 s and send a second reset.
    Run(150);
    EXPECT_TRUE(inbox->received.empty());
}

TEST_F(HumanController, JumpTexts) {
    // The length is given in metres; the second argument adds the plus sign and the third chooses
    // metres over feet. With 3.28 ft to the metre, 2.0 m becomes 6.6 ft and 12.34 m becomes 40.5
    // ft. Metre texts have no space before the unit, foot texts have one.
    EXPECT_EQ(HumanBikeController::JumpText(2.0f, true, true), "+2.0m");
    EXPECT_EQ(HumanBikeController::JumpText(12.34f, false, true), "12.3m");
    EXPECT_EQ(HumanBikeController::JumpText(2.0f, true, false), "+6.6 ft");
    EXPECT_EQ(HumanBikeController::JumpText(12.34f, false, false), "40.5 ft");
}

TEST_F(HumanController, JumpShowsHeightThenLength) {
    controller->autoSpawnTimer = 100.0f;
    bike->life.timeAlive = 5.0f;
    // Take-off: no ground contact, the rear wheel 2 m above the road.
    bike->vehicleReadings.groundContact = false;
    bike->vehicleReadings.rearWheelContact = Vector3(0, 2, 0);
    rider->position = Vector3(0, 2.5f, 0);
    // The first frame without ground contact starts the jump, and the rider's position in it is
    // where the length is measured from.
    Run(1);
    EXPECT_TRUE(controller->jump);
    // 2 m up, 4 m along: the height.
    rider->position = Vector3(4.0f, 2.0f, 0.0f);
    Run(1);
    EXPECT_EQ(HudState().popupText, "Record height +2.0m");
    // 12.34 m along: the length.
    rider->position = Vector3(12.34f, 1.0f, 0.0f);
    Run(1);
    // The length is horizontal: the rider has also come down 1.5 m since take-off, and counting
    // that would give 12.4 m.
    EXPECT_EQ(HudState().popupText, "Record length 12.3m");
    Run(1);
    // The frame before has stored 12.34 m as the record, so the same length no longer beats it and
    // gets the plain text.
    EXPECT_EQ(HudState().popupText, "Length 12.3m");
    // Landing gives nitro for the distance.
    const float before = bike->handling.boostAmount;
    bike->vehicleReadings.groundContact = true;
    Run(1);
    EXPECT_FALSE(controller->jump);
    // The store was read just before the landing frame, so the difference is the landing reward
    // alone: metres jumped times the nitro per metre, scaled by the bike's largest store.
    EXPECT_NEAR(bike->handling.boostAmount - before,
                12.34f * GameSettings::Instance()->jumpDistanceToNitro * bike->tuning.maxBoostAmount, 1e-4f);
}

TEST_F(HumanController, PowerSlideStartsAndStops) {
    controller->autoSpawnTimer = 100.0f;
    bike->speed = 80.0f;
    world.input.Set(kActionSteer, 0.8f);
    world.input.Set(kActionBrake, 1.0f);
    // The brake timer passes "minBrakeTimerForSliding" (1.0) after just over 1 s.
    Run(49);
    // 49 frames are 0.98 s, just short of the limit; three more make 1.04 s.
    EXPECT_FALSE(bike->handling.sliding);
    Run(3);
    ASSERT_TRUE(bike->handling.sliding);
    EXPECT_EQ(bike->handling.slideKind, 0);
    // The steering was 0.8, so the slide keeps the side as a full 1 and not the amount.
    EXPECT_EQ(bike->handling.slideInput, 1.0f);
    // Without accelerator the budget of 0.3 s runs out (brake released).
    world.input.Set(kActionBrake, 0.0f);
    Run(10);
    // 10 frames use 0.2 s of the 0.3 s; six more bring it to 0.32 s and end the slide.
    EXPECT_TRUE(bike->handling.sliding);
    Run(6);
    EXPECT_FALSE(bike->handling.sliding);
    // Too slow to start.
    bike->speed = 5.0f;
    world.input.Set(kActionBrake, 1.0f);
    // 1.6 s of full brake with the steering still held would be long enough, so the low speed
    // alone prevents the slide.
    Run(80);
    EXPECT_FALSE(bike->handling.sliding);
}

TEST_F(HumanController, CurveSlideStartsAndStops) {
    controller->autoSpawnTimer = 100.0f;
    bike->speed = 0.0f; // delay "curveSlideDelayMin" 1 s
    bike->vehicleReadings.leanFactor = 1.0f;
    bike->leanAngle = 0.5f; // k = 0.5 x 2.8648 x 2 = 2.86, past the start sum 2.7
    world.input.Set(kActionSteer, -0.5f);
    Run(49);
    EXPECT_FALSE(bike->handling.sliding);
    Run(3);
    ASSERT_TRUE(bike->handling.sliding);
    // Kind 1 is the curve slide and kind 0 the power slide. The brake is not touched in this test,
    // so the lean and the steering start it.
    EXPECT_EQ(bike->handling.slideKind, 1);
    EXPECT_EQ(bike->handling.slideInput, -1.0f);
    // Held above the stop sum, the slide keeps its timer.
    Run(50);
    EXPECT_TRUE(bike->handling.sliding);
    // Upright: below the stop sum the 0.2 s timer runs out.
    bike->leanAngle = 0.0f;
    Run(8);
    // 8 frames take 0.16 s of the timer, and four more pass its 0.2 s.
    EXPECT_TRUE(bike->handling.sliding);
    Run(4);
    EXPECT_FALSE(bike->handling.sliding);
    EXPECT_EQ(bike->handling.curveTimer, 0.0f);
    // Leaning the way of the slide input ends it at once.
    bike->leanAngle = 0.5f;
    Run(60);
    ASSERT_TRUE(bike->handling.sliding);
    bike->leanAngle = -0.1f;
    // One frame is 0.02 s, far less than the 0.2 s timer, so it is the sign of the lean, now equal
    // to that of the slide input, that stops the slide.
    Run(1);
    EXPECT_FALSE(bike->handling.sliding);
}

TEST_F(HumanController, StuckJackBoostCrashes) {
    controller->autoSpawnTimer = 100.0f;
    // The boost would last 3 s, but Run does not move the bike along the track, so the progress
    // check at 2 s finds it stuck. 99 frames are 1.98 s and 101 are 2.02 s.
    controller->StartJackBoost(3.0f);
    Run(99);
    EXPECT_EQ(rider->bikeCrashes, 0);
    Run(2); // past the 2 s check without progress
    EXPECT_EQ(rider->bikeCrashes, 1);
    // The rider answers the crash at once (the bike's crash state is set), so the
    // crash ends the boost in the same frame and counts in the profile.
    EXPECT_EQ(bike->crash.crashState, kCrashRequested);
    EXPECT_EQ(controller->jackBoostTimeLeft, 0.0f);
    EXPECT_FALSE(bike->handling.jackBoost);
    EXPECT_FALSE(GameParameters::Instance()->jackBoostActive);
    EXPECT_EQ(GameParameters::Instance()->GetSaveData(true)->GetCurrentProfile().jacksCrashed, 1);
}

TEST_F(HumanController, JackBoostKeepsTheStoreAndTakesTheTargetBike) {
    GameParameters* parameters = GameParameters::Instance();
    parameters->game_mode = kGameModeJackBike;
    // Makes the rider's own bike the mission's target, so that the end of the boost counts as
    // taking it.
    GameMissions::Instance()->jackTargetIndex = bike->slot;
    controller->autoSpawnTimer = 100.0f;
    bike->handling.boostAmount = 0.3f;
    controller->StartJackBoost(2.5f);
    // Riding on at 20 m/s: the 2 s progress check passes.
    auto frame = [&] {
        // 0.4 m for each frame, turned into a lap fraction. The controller runs alone, so the test
        // has to move the bike itself.
        bike->trackPlace.totalTrackPosition += 20.0f * 0.02f / world.Length();
        controller->Update(0.02f);
        // Without the bike's own boost update nothing could drain the store, and the check for an
        // unchanged 0.3 would prove nothing.
        bike->UpdateBoost(0.02f);
    };
    // 120 frames are 2.4 s: past the progress check at 2 s and just before the end at 2.5 s.
    for (int i = 0; i < 120; ++i) {
        frame();
        ASSERT_TRUE(parameters->jackBoostActive) << i;
    }
    EXPECT_TRUE(controller->boostButton);
    EXPECT_FLOAT_EQ(bike->handling.boostAmount, 0.3f); // a jack boost does not drain
    EXPECT_FALSE(parameters->targetBikeTaken);
    for (int i = 0; i < 10; ++i) // the end, and the next frame's mirror
        frame();
    EXPECT_EQ(rider->bikeCrashes, 0);
    EXPECT_FALSE(parameters->jackBoostActive);
    // Finishing the jack fills the store, which stayed at 0.3 during the boost.
    EXPECT_TRUE(bike->IsBoostFull());
    EXPECT_TRUE(parameters->targetBikeTaken);
    EXPECT_EQ(parameters->jackTargetLap, 1);

    // Another bike, or another mode, is no goal.
    for (int mode : {kGameModeJackBike, kGameModeGangWar}) {
        parameters->game_mode = mode;
        parameters->targetBikeTaken = false;
        parameters->jackTargetLap = -1;
        // Each round breaks one condition: first the right mode with another bike's slot, then the
        // right slot in gang war. Both must leave the target untaken.
        GameMissions::Instance()->jackTargetIndex = mode == kGameModeGangWar ? bike->slot : bike->slot + 1;
        controller->OnJackSuccess();
        EXPECT_FALSE(parameters->targetBikeTaken) << mode;
        EXPECT_EQ(parameters->jackTargetLap, -1);
    }
}

TEST_F(HumanController, JackSuccessUnlocksTheBike) {
    // Variant 6 is the bike that TestTexts has a name for.
    bike->variant = 6;
    controller->OnJackSuccess();
    SaveData* save = GameParameters::Instance()->GetSaveData(true);
    EXPECT_TRUE(save->IsBikeUnlocked(6));
    EXPECT_EQ(save->GetCurrentProfile().jacksSucceeded, 1);
    EXPECT_TRUE(bike->IsBoostFull());
    // "jacking_success" waits a second.
    EXPECT_EQ(Character::GetPendingVoiceCount(), 1);
    // The table text is not a single string conversion: shown as it stands.
    EXPECT_EQ(HudState().popupText, "%d%n");
    // The argument goes in as plain text: a percent sign inside it is not read as another
    // conversion.
    EXPECT_EQ(HumanBikeController::PopupText(kTextJumpHeight, "%n"), "Height %n");
}

} // namespace

// Without a test's own source the pop-ups read the loaded text tables; a number they
// lack shows the argument alone.
TEST(HumanControllerTexts, PopupsReadTheLoadedTextTables) {
    TextManager* texts = TextManager::Instance();
    // The text manager is shared, so it is emptied before and after; otherwise an earlier table
    // could supply the text that must be absent here.
    texts->Clear();
    texts->LoadBytes("3208;JUMP %s\n");
    HumanBikeController::SetTextSource(nullptr);
    // The loaded line is a number, a semicolon and the text, and the jump length id finds it by
    // that number.
    EXPECT_EQ(HumanBikeController::PopupText(kTextJumpLength, "12 m"), "JUMP 12 m");
    EXPECT_EQ(HumanBikeController::PopupText(kTextGoldJump, "12 m"), "12 m");
    texts->Clear();
}
