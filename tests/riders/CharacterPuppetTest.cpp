// The puppet's rules without a model: the base-animation choice, the time rules, the
// commands with the jack lock and delta redirection, hit events and the weapon hand-over.
#include "riders/CharacterPuppet.h"

#include "core/MessageNames.h"
#include "core/MessageServer.h"
#include "game/GameSettings.h"
#include "kit/gfx/clump.h"
#include "kit/gfx/frame.h"
#include "kit/gfx/geometry.h"
#include "physics/Bike.h"
#include "render/ParticleEmitter.h"
#include "riders/Character.h"
#include "riders/CharacterAnims.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using Input = CharacterPuppet::BaseInput;

// A riding human at 50 km/h with nothing pressed.
Input Riding() {
    // The speed is given twice, with and without its sign. Both are set here, and a case that
    // rolls backwards overrides the two apart, as -4 and 4.
    Input in;
    in.signedSpeed = in.speed = 50.0f;
    return in;
}

// ChooseBaseAnimation is a static function of its input, so the table needs no puppet, model or
// clock. A row expects either a looping pose in request, a one-off transition in action, or
// neither when what is shown may stay.
TEST(PuppetBaseChoice, EachStateOfBikeAndControllerShowsItsSlot) {
    struct Case {
        const char* what;
        Input in;
        // -1 here and in action means that nothing new is to be started. No row expects both at
        // once.
        int request;
        int action;
        // Throttle the choice adds by itself: 0.25 in the row that rolls backwards at 4, and 0 in
        // the others.
        float extra;
        // Set in the rows with a signed speed of 1, whether or not a stopping animation has to be
        // started. At 4, forwards or backwards, it stays false.
        bool stopped;
    };
    // Each row starts from a fresh Riding() and changes what it names, so a row can't inherit a
    // value from the one before.
    auto with = [](auto change) {
        Input in = Riding();
        change(in);
        return in;
    };
    // The rows also fix which input wins. A computer rider with steering 0.9 but no vehicle
    // steering counts as straight, and a busy weapon makes the bike's lean direction decide, so
    // steering 0.9 still gives the weapon pose. The slow rows that leave speed at 50 show that
    // stopping goes by the signed speed.
    const Case cases[] = {
        {"woozy steering right", with([](Input& i) { i.woosy = true, i.steering = 0.6f; }),
         ANM_WOOSY_LEAN_RIGHT, -1, 0, false},
        {"woozy steering left", with([](Input& i) { i.woosy = true, i.steering = -0.6f; }),
         ANM_WOOSY_LEAN_LEFT, -1, 0, false},
        {"woozy straight keeps a woozy lean",
         with([](Input& i) { i.woosy = true, i.current = ANM_WOOSY_LEAN_LEFT; }), -1, -1, 0, false},
        {"woozy straight from riding", with([](Input& i) { i.woosy = true; }), ANM_WOOSY_LEAN_RIGHT, -1, 0,
         false},
        {"slow: ride to stop, stopped", with([](Input& i) { i.signedSpeed = i.speed = 1.0f; }), -1,
         ANM_RIDE_TO_STOP, 0, true},
        {"slow, already stopping", with([](Input& i) { i.signedSpeed = 1.0f, i.current = ANM_RIDE_TO_STOP; }),
         -1, -1, 0, true},
        {"slow after walking back",
         with([](Input& i) { i.signedSpeed = 1.0f, i.current = ANM_WALK_BIKE_BACKWARDS; }), -1,
         ANM_WALK_BIKE_BACKWARDS_STOP, 0, true},
        {"rolling backwards", with([](Input& i) { i.signedSpeed = -4.0f, i.speed = 4.0f; }), -1,
         ANM_RIDE_TO_STOP, 0.25f, false},
        {"moving off", with([](Input& i) { i.signedSpeed = i.speed = 4.0f, i.current = ANM_RIDE_TO_STOP; }),
         -1, ANM_STOP_TO_RIDE, 0, false},
        {"wheelie", with([](Input& i) { i.wheelie = true; }), ANM_WHEELIE, -1, 0, false},
        {"stoppie", with([](Input& i) { i.stoppie = true; }), ANM_STOPPIE, -1, 0, false},
        {"computer leans by the vehicle's steering",
         with([](Input& i) { i.computer = true, i.vehicleSteering = 0.02f, i.steering = 0.1f; }),
         ANM_LEAN_RIGHT, -1, 0, false},
        {"computer straight",
         with([](Input& i) { i.computer = true, i.steering = 0.9f, i.current = ANM_BRAKE; }), ANM_RIDE_NORMAL,
         -1, 0, false},
        {"human leans past 0.3", with([](Input& i) { i.steering = -0.4f; }), ANM_LEAN_LEFT, -1, 0, false},
        {"human with a busy weapon leans by the bike",
         with([](Input& i) { i.weaponBusy = true, i.leanDirection = 1, i.steering = 0.1f; }), ANM_LEAN_RIGHT,
         -1, 0, false},
        {"busy weapon, upright", with([](Input& i) { i.weaponBusy = true, i.steering = 0.9f; }),
         ANM_HOLD_WEAPON_LEFT, -1, 0, false},
        {"full slide right", with([](Input& i) { i.steering = 0.5f, i.sliding = true; }),
         ANM_SLIDE_FULL_RIGHT, -1, 0, false},
        {"a later slide stage leans",
         with([](Input& i) { i.steering = -0.5f, i.sliding = true, i.slideKind = 1; }), ANM_LEAN_LEFT, -1, 0,
         false},
        {"reverse", with([](Input& i) { i.reverse = true; }), ANM_WALK_BIKE_BACKWARDS, -1, 0, false},
        {"braking", with([](Input& i) { i.accelerator = 0.8f; }), ANM_BRAKE, -1, 0, false},
        {"normal", Riding(), -1, -1, 0, false},
        {"normal from a lean", with([](Input& i) { i.current = ANM_LEAN_LEFT; }), ANM_RIDE_NORMAL, -1, 0,
         false},
    };
    for (const Case& c : cases) {
        const CharacterPuppet::BaseChoice choice = CharacterPuppet::ChooseBaseAnimation(c.in);
        EXPECT_EQ(choice.request, c.request) << c.what;
        EXPECT_EQ(choice.action, c.action) << c.what;
        EXPECT_FLOAT_EQ(choice.extraAccelerator, c.extra) << c.what;
        EXPECT_EQ(choice.stopped, c.stopped) << c.what;
    }
}

TEST(PuppetTimeRules, LoopsWrapAndActionsEndOrPingPongBack) {
    // Loops: past the end wraps; a step longer than two clips starts again.
    EXPECT_FLOAT_EQ(CharacterPuppet::AdvanceLoop(0.5f, 0.25f, 1.0f, 1.0f), 0.75f);
    // 0.9 + 0.2 = 1.1 runs 0.1 past a clip of length 1, and that remainder is kept so that the
    // loop doesn't stutter.
    EXPECT_FLOAT_EQ(CharacterPuppet::AdvanceLoop(0.9f, 0.2f, 1.0f, 1.0f), 0.1f);
    // The third argument scales the step: 0.2 x 10 = 2 takes the time to 2.9. Taking off one
    // length would leave 1.9, still past the end, so the result is 0.
    EXPECT_FLOAT_EQ(CharacterPuppet::AdvanceLoop(0.9f, 0.2f, 10.0f, 1.0f), 0.0f);
    // The scale applies to the step and not to the time already reached: 0.1 + 0.1 x 2 = 0.3.
    EXPECT_FLOAT_EQ(CharacterPuppet::AdvanceLoop(0.1f, 0.1f, 2.0f, 1.0f), 0.3f);
    struct Case {
        float time;
        // 1 plays forwards and -1 backwards. A ping-pong action has ended when it gets back to the
        // start, not when it reaches the far end.
        int direction;
        bool pingPong;
        float dt;
        float timeAfter;
        int directionAfter;
        bool ended;
    };
    // With a length of 1, the one-shot at 0.9 + 0.2 stops at 0.99999, just inside the clip, so
    // that its last frame can still be shown. The ping-pong at the same point keeps its time of
    // 0.9 for that frame and flips its direction; the way back begins with the next step.
    const Case cases[] = {
        {0.5f, 1, false, 0.25f, 0.75f, 1, false},  // on its way
        {0.9f, 1, false, 0.2f, 0.99999f, 1, true}, // the end holds the last frame
        {0.9f, 1, true, 0.2f, 0.9f, -1, false},    // turns back at the end
        {0.1f, -1, true, 0.2f, 0.0f, -1, true},    // back at the start: ended
        {0.5f, -1, true, 0.1f, 0.4f, -1, false},   // on its way back
    };
    for (const Case& c : cases) {
        // AdvanceAction changes time and direction in place, so each const row is copied into
        // locals first.
        float time = c.time;
        int direction = c.direction;
        const bool ended = CharacterPuppet::AdvanceAction(time, direction, c.pingPong, c.dt, 1.0f, 1.0f);
        EXPECT_NEAR(time, c.timeAfter, 1e-5f) << c.time << " " << c.pingPong;
        EXPECT_EQ(direction, c.directionAfter) << c.time << " " << c.pingPong;
        EXPECT_EQ(ended, c.ended) << c.time << " " << c.pingPong;
    }
}

// These slots don't run with the clock: SlotTime works out the point in the clip from the controls
// and the bike. The arguments after the slot are the time now, 1, and the clip length, 2, so an
// expected value of 2 x 0.5 is the middle of the clip.
TEST(PuppetTimeRules, TimeBySlot) {
    CharacterPuppet::TimeInput in;
    in.accelerator = 0.5f;
    in.speed = 120.0f;
    // The two lean rows share this value: 0.15 / 0.3 = 0.5 of the clip for a human and 0.15 / 0.5
    // = 0.3 for the computer.
    in.vehicleSteering = 0.15f;
    // Negative on purpose: the stoppie row expects 2 x 0.25, so the size of the shift counts and
    // not its sign.
    in.massShift = -0.25f;
    in.slideValue = 0.1f;
    in.slideAmount = 0.23f;
    in.steering = 0.65f;
    in.leanWeight = 0.5f;
    struct Case {
        int slot;
        bool computer;
        float expected;
    };
    // 0.35 of steering beyond 0.3, scaled by 1 / 0.7, is 0.5, and the lean weight of 0.5 halves it
    // to 0.25. The row squares this, giving 2 x 0.0625 = 0.125, so a slight woozy lean shows very
    // little.
    const float woosy = (0.65f - 0.3f) * 1.4285715f * 0.5f;
    const Case cases[] = {
        {ANM_BRAKE, false, 1.0f + (2.0f * 0.5f - 1.0f) / 6.0f}, // eases towards |A| x speed / 120
        {ANM_LEAN_RIGHT, false, 2.0f * 0.5f},                   // steering / 0.3 for a human
        {ANM_LEAN_LEFT, true, 2.0f * 0.3f},                     // / 0.5 for the computer
        {ANM_STOPPIE, false, 2.0f * 0.25f},
        {ANM_SLIDE_FULL_LEFT, false, 2.0f * 0.5f},
        {ANM_WOOSY_LEAN_RIGHT, false, 2.0f * woosy * woosy},
    };
    for (const Case& c : cases) {
        in.computer = c.computer;
        // A value outside the clip, so that a slot which reports success without writing its time
        // is noticed.
        float out = -1.0f;
        // True means that the slot sets its own time. False, as checked at the end of this test,
        // leaves the slot to AdvanceLoop or AdvanceAction.
        ASSERT_TRUE(CharacterPuppet::SlotTime(c.slot, 1.0f, 2.0f, in, out)) << c.slot;
        EXPECT_NEAR(out, c.expected, 1e-5f) << c.slot;
    }
    // Without a slide amount any slide shows in full, none shows nothing.
    in.slideAmount = 0.0f;
    float out = -1.0f;
    ASSERT_TRUE(CharacterPuppet::SlotTime(ANM_SLIDE_FULL_RIGHT, 0.0f, 2.0f, in, out));
    EXPECT_FLOAT_EQ(out, 2.0f);
    in.slideValue = 0.0f;
    ASSERT_TRUE(CharacterPuppet::SlotTime(ANM_SLIDE_FULL_RIGHT, 0.0f, 2.0f, in, out));
    EXPECT_FLOAT_EQ(out, 0.0f);
    // Loops and actions advance by the frame.
    for (int slot : {ANM_RIDE_NORMAL, ANM_PUNCH_LEFT, ANM_BEGIN_RACE})
        EXPECT_FALSE(CharacterPuppet::SlotTime(slot, 0.0f, 2.0f, in, out)) << slot;
}

TEST(PuppetTimeRules, NoCrossFadeToOrFromTheTPose) {
    EXPECT_FLOAT_EQ(CharacterPuppet::SwitchFade(ANM_RIDE_NORMAL, ANM_LEAN_LEFT), 0.2f);
    EXPECT_FLOAT_EQ(CharacterPuppet::SwitchFade(ANM_RIDE_NORMAL, ANM_TPOSE), 0.0f);
    EXPECT_FLOAT_EQ(CharacterPuppet::SwitchFade(ANM_TPOSE, ANM_RIDE_NORMAL), 0.0f);
}

TEST(PuppetTimeRules, NearFadeAndBoostShown) {
    EXPECT_FLOAT_EQ(CharacterPuppet::AlphaForDepth(0.4f), 0.0f);
    // Halfway between vanishing and solid: a puppet at 0.4 or nearer the camera is invisible and
    // at 1.2 it is opaque.
    EXPECT_FLOAT_EQ(CharacterPuppet::AlphaForDepth(0.75f), 0.5f);
    EXPECT_FLOAT_EQ(CharacterPuppet::AlphaForDepth(1.2f), 1.0f);
    // The boost is shown in whole hundredths with the rest dropped, not rounded: 0.009 is 0.9 of
    // one and shows 0, 0.0123 is 1.23 and shows 1.
    EXPECT_EQ(CharacterPuppet::ShownBoost(0.009f), 0);
    EXPECT_EQ(CharacterPuppet::ShownBoost(0.0123f), 1);
}

// Every clip lasts two seconds.
float TwoSeconds(int) { return 2.0f; }

// Clip lengths normally need loaded animations. The duration source is static and so shared by all
// puppets, which is why it is set before each test and taken away again after it.
class PuppetCommands : public ::testing::Test {
protected:
    void SetUp() override { CharacterPuppet::SetDurationSource(&TwoSeconds); }
    void TearDown() override { CharacterPuppet::SetDurationSource(nullptr); }
};

// A play command only files a request; the next Update makes it the current animation and clears
// the request. The lock therefore has to hold in both phases, and the test tries it once before
// and once after that Update.
TEST_F(PuppetCommands, AJackLocksOutEverythingButJacksAndTheTPose) {
    CharacterPuppet puppet(0);
    puppet.PlayAction(ANM_JACK_LEFT);
    EXPECT_EQ(puppet.GetRequestedAnimation(), ANM_JACK_LEFT);
    puppet.PlayAction(ANM_PUNCH_LEFT); // requested jack: ignored
    EXPECT_EQ(puppet.GetRequestedAnimation(), ANM_JACK_LEFT);
    // The step is far shorter than the two-second clip, so the jack becomes current without coming
    // to its end.
    puppet.Update(0.01f);
    EXPECT_EQ(puppet.GetCurrentAnimation(), ANM_JACK_LEFT);
    puppet.PlayActionLoop(ANM_SWING_CLUB_LEFT); // current jack: ignored
    EXPECT_EQ(puppet.GetRequestedAnimation(), CharacterPuppet::kNoAnimation);
    puppet.StopAction(); // unforced: the jack runs on
    EXPECT_TRUE(puppet.IsActionActive());
    // One jack may replace another even while the first is still running.
    puppet.PlayAction(ANM_JACK_RIGHT);
    EXPECT_EQ(puppet.GetRequestedAnimation(), ANM_JACK_RIGHT);
    puppet.PlayAction(ANM_TPOSE);
    EXPECT_EQ(puppet.GetRequestedAnimation(), ANM_TPOSE);
    // Forcing overrides the lock, which the plain StopAction above respected.
    puppet.StopAction(true);
    EXPECT_FALSE(puppet.IsActionActive());
}

TEST_F(PuppetCommands, TheFormsSetTheirFlagsAndADeltaSlotBecomesADelta) {
    CharacterPuppet puppet(0);
    puppet.PlayActionLoop(ANM_BEGIN_RACE);
    // The loop flag belongs to the command and is set at once, before any Update has made the slot
    // current.
    EXPECT_TRUE(puppet.IsActionLooping());
    // Set after the request and before the switch: the Update that makes the slot current must
    // keep this time. 0.5 of two seconds gives the progress of 0.25 below.
    puppet.SetAnimationTime(0.5f);
    puppet.Update(0.0f);
    EXPECT_EQ(puppet.GetCurrentAnimation(), ANM_BEGIN_RACE);
    EXPECT_TRUE(puppet.IsActionPlaying());
    EXPECT_FLOAT_EQ(puppet.GetActionProgress(), 0.25f);
    // A one-shot holds its last frame at the end, then ends.
    puppet.PlayAction(ANM_PUNCH_LEFT);
    // An Update of no time carries out the request without moving the clip, so the following step
    // of 2.5 s starts at 0 and overruns the two seconds.
    puppet.Update(0.0f);
    puppet.Update(2.5f);
    EXPECT_FALSE(puppet.IsActionActive());
    EXPECT_EQ(puppet.GetCurrentAnimation(), ANM_PUNCH_LEFT);
    // The time stops just short of the clip's end, hence the tolerance. The slot stays current
    // after the action has ended, so the rider keeps the pose till something else is chosen.
    EXPECT_NEAR(puppet.GetAnimationTime(), 2.0f, 1e-4f);
    // A clip of no length gives progress 1, never NaN.
    CharacterPuppet::SetDurationSource(nullptr);
    EXPECT_FLOAT_EQ(puppet.GetActionProgress(), 1.0f);
    CharacterPuppet::SetDurationSource(&TwoSeconds);
    // A look is an action that does not count as playing one.
    puppet.PlayAction(ANM_LOOK_LEFT);
    puppet.Update(0.0f);
    EXPECT_FALSE(puppet.IsActionPlaying());

    // The slot table is a singleton, so the flag set here would reach later tests; it is put back
    // at the end.
    AnimSlot* look = CharacterAnims::Instance()->GetSlot(ANM_LOOK_RIGHT);
    look->deltaAnim = 1;
    // The slot's deltaAnim flag decides where a command goes. A delta is filed apart from the base
    // request, so both can be pending without one pushing out the other.
    puppet.PlayActionPingPong(ANM_LOOK_RIGHT);
    EXPECT_EQ(puppet.GetPendingDelta(), ANM_LOOK_RIGHT);
    EXPECT_EQ(puppet.GetRequestedAnimation(), CharacterPuppet::kNoAnimation);
    EXPECT_EQ(puppet.GetCurrentAnimation(), ANM_LOOK_LEFT); // the base is not touched
    look->deltaAnim = 0;
}

// A hit event is a slot with a countdown. UpdateHitEvent runs the time down, and TakeHitEvent
// gives the slot once it is due and clears it. A locked event resists replacing and cancelling
// until it is taken.
TEST(PuppetHitEvents, ALockedEventIsKeptAndTakenOnce) {
    CharacterPuppet puppet(0);
    EXPECT_EQ(puppet.TakeHitEvent(), CharacterPuppet::kNoHitEvent);
    puppet.SetHitEvent(0.5f, ANM_PUNCH_LEFT, true);
    puppet.SetHitEvent(0.1f, ANM_PUNCH_RIGHT, false); // the locked one stays
    puppet.CancelHitEvent();                          // and is not cancelled
    puppet.PlayAction(ANM_SWING_CLUB_LEFT);           // nor by a new action
    puppet.UpdateHitEvent(0.25f);
    EXPECT_EQ(puppet.TakeHitEvent(), CharacterPuppet::kNoHitEvent);
    // 0.25 + 0.25 reaches the delay of 0.5 exactly, which already counts as due.
    puppet.UpdateHitEvent(0.25f);
    EXPECT_EQ(puppet.TakeHitEvent(), ANM_PUNCH_LEFT);
    EXPECT_EQ(puppet.TakeHitEvent(), CharacterPuppet::kNoHitEvent);
    // Unlocked events are replaced and cancelled.
    puppet.SetHitEvent(0.3f, ANM_PUNCH_LEFT, false);
    // The new event takes the place of the first, and the PlayAction that follows cancels it. The
    // 0.5 s afterwards exceeds both delays, so an event that had survived would show.
    puppet.SetHitEvent(0.1f, ANM_PUNCH_RIGHT, false);
    puppet.PlayAction(ANM_PUNCH_RIGHT);
    puppet.UpdateHitEvent(0.5f);
    EXPECT_EQ(puppet.TakeHitEvent(), CharacterPuppet::kNoHitEvent);
    puppet.SetHitEvent(0.25f, ANM_PUNCH_RIGHT, false);
    puppet.UpdateHitEvent(0.25f);
    EXPECT_EQ(puppet.TakeHitEvent(), ANM_PUNCH_RIGHT);
}

// Counts the weapons handed over; on the first it takes a weapon up and puts it
// away again, as a rider switching weapons would.
class HandOverRider : public Character {
public:
    // Runs inside the puppet's own SetWeaponBusy(false), which makes the calls below re-enter it.
    // The puppet must have cleared its deferred weapon before sending, or the inner call would
    // hand it over again without end.
    intptr_t OnMessage(int messageId, void* data) override {
        if (messageId != messages::kPickedUpWeapon.Id())
            return Character::OnMessage(messageId, data);
        // The message data points to the weapon kind as an int, which is copied out here.
        kinds.push_back(*static_cast<int*>(data));
        puppet->SetWeaponBusy(true);
        puppet->SetWeaponBusy(false);
        return 0;
    }
    std::vector<int> kinds;
};

TEST(PuppetWeapon, ADeferredWeaponIsHandedOverOnceWhenTheWeaponIsPutAway) {
    // The hand-over travels as a message, so the server is started before the rider exists. The
    // inner block ends the rider's life before Shutdown.
    MessageServer::Instance()->Init();
    {
        HandOverRider rider;
        rider.CreatePuppet(0);
        CharacterPuppet* puppet = rider.GetPuppet();
        puppet->SetWeaponBusy(true);
        // Picked up while the hands are full: the kind waits in the puppet until the weapon in use
        // is put away.
        puppet->SetDeferredWeapon(2);
        puppet->SetWeaponBusy(true); // still busy: kept
        EXPECT_TRUE(rider.kinds.empty());
        puppet->StopAction(true); // puts the weapon away
        EXPECT_FALSE(puppet->IsWeaponBusy());
        // Exactly one entry, although the handler itself put a weapon away a second time.
        EXPECT_EQ(rider.kinds, std::vector<int>{2});
        EXPECT_EQ(puppet->GetDeferredWeapon(), kWeaponNone);
        rider.ReleaseAll();
    }
    MessageServer::Instance()->Shutdown();
}

TEST(PuppetBones, WithoutAModelEveryBoneIsTheIdentity) {
    CharacterPuppet puppet(0);
    EXPECT_EQ(puppet.GetBoneCount(), 0);
    // With a bone count of 0 no index is valid, so the named bones take the same way out as -1 and
    // 99. Callers may use the matrix without asking for a model first.
    for (int bone : {CharacterPuppet::kWeaponHandBone, CharacterPuppet::kHeadBone, -1, 99}) {
        const BoneMatrix m = puppet.GetBoneMatrix(bone);
        EXPECT_EQ(m.right.x, 1.0f);
        EXPECT_EQ(m.up.y, 1.0f);
        EXPECT_EQ(m.at.z, 1.0f);
        EXPECT_EQ(m.pos.x + m.pos.y + m.pos.z, 0.0f);
    }
}

} // namespace

namespace {

TEST(PuppetEnvMaps, EnvironmentMappedMaterialsWithoutAFrameGetOneTillReleased) {
    namespace gfx = kit::gfx;
    gfx::Geometry* geometry = gfx::GeometryCreate(3, 1, 0);
    gfx::Frame* own = gfx::FrameCreate();
    // The position in this list is the material's index below: 1 and 2 need a frame, 0 and 3 use
    // no environment map, and 4 gets its own frame before the pass.
    const int effects[] = {gfx::kEffectNone, gfx::kEffectEnvMap, gfx::kEffectBumpEnvMap, gfx::kEffectBumpMap,
                           gfx::kEffectEnvMap};
    for (int effect : effects) {
        gfx::Material* material = gfx::MaterialCreate();
        material->effectType = effect;
        // The geometry holds its own reference, so the material stays usable through it after the
        // destroy that follows.
        gfx::GeometryAddMaterial(geometry, material);
        gfx::MaterialDestroy(material);
    }
    geometry->materials[4]->envMapFrame = own; // has its own: left alone
    gfx::Atomic* atomic = gfx::AtomicCreate();
    gfx::AtomicSetGeometry(atomic, geometry);
    // The null entry must be skipped. The result lists just the materials that were given a frame,
    // which tells the release later what to undo.
    std::vector<gfx::Material*> prepared = CharacterPuppet::PrepareEnvMapFrames({atomic, nullptr});
    ASSERT_EQ(prepared.size(), 2u);
    EXPECT_EQ(prepared[0], geometry->materials[1]);
    EXPECT_EQ(prepared[1], geometry->materials[2]);
    EXPECT_NE(geometry->materials[1]->envMapFrame, nullptr);
    EXPECT_EQ(geometry->materials[0]->envMapFrame, nullptr);
    EXPECT_EQ(geometry->materials[3]->envMapFrame, nullptr);
    // A second pass finds every map with its frame.
    EXPECT_TRUE(CharacterPuppet::PrepareEnvMapFrames({atomic}).empty());
    // Done while the geometry still lives, since the list holds plain pointers to its materials.
    // The list is emptied too, so a second release would find nothing to do.
    CharacterPuppet::ReleaseEnvMapFrames(prepared);
    EXPECT_TRUE(prepared.empty());
    EXPECT_EQ(geometry->materials[1]->envMapFrame, nullptr);
    // Material 4 was not in the list, so its frame is still the caller's to destroy.
    EXPECT_EQ(geometry->materials[4]->envMapFrame, own);
    gfx::AtomicDestroy(atomic);
    gfx::GeometryDestroy(geometry);
    gfx::FrameDestroy(own);
}

} // namespace

namespace {

// Points gather in the puppet while the wheelie or stoppie lasts and reach the bike's store in the
// first Update after it ends. The settings are global, so they are reset on both sides of the
// test.
TEST(PuppetBoost, WheeliePointsArePaidWhenTheWheelieEndsAndLostOnAFall) {
    *GameSettings::Instance() = GameSettings();
    GameSettings::Instance()->wheelieBoostDelay = 0.5f;
    GameSettings::Instance()->stoppieBoostDelay = 0.5f;
    struct Case {
        const char* what;
        bool stoppie;
        float seconds; // in the state
        bool fall;     // the rider comes off in the state's last frame
        float paid;    // fraction of the bike's boost store
    };
    // At 0.25 s a frame, 0.5 s is two frames and ends on the delay itself, which earns nothing.
    // 1.5 s is six frames: the four past the delay earn 0.25 x 0.02 = 0.005 each, together 0.02.
    const Case cases[] = {
        {"a wheelie up to the delay earns nothing", false, 0.5f, false, 0.0f},
        {"a wheelie past the delay", false, 1.5f, false, 0.02f},
        {"a stoppie past the delay", true, 1.5f, false, 0.02f},
        {"a fall loses the points", false, 1.5f, true, 0.0f},
    };
    for (const Case& c : cases) {
        Bike bike;
        bike.tuning.wheelieBoostAmount = 0.02f;
        // With a store of 1, the amount paid and the fraction of the store are the same number.
        bike.tuning.maxBoostAmount = 1.0f;
        bike.speed = 60.0f;
        Character rider;
        rider.humanPlayers = 0;
        rider.CreatePuppet(0);
        rider.SetBike(&bike);
        rider.Activate();
        rider.SetState(CHAR_STATE_RIDING);
        (c.stoppie ? bike.handling.stoppie : bike.handling.wheelie) = true;
        // Frames of 0.25 s: after the delay, 0.02 a second for a second.
        const int frames = int(c.seconds / 0.25f + 0.5f);
        for (int frame = 0; frame < frames; ++frame) {
            // The state changes before the frame's Update, so the puppet sees the fall while it
            // still holds the points.
            if (c.fall && frame == frames - 1)
                rider.SetState(CHAR_STATE_CRASHED);
            rider.GetPuppet()->Update(0.25f);
        }
        bike.handling.wheelie = bike.handling.stoppie = false;
        // The rider is back on the bike before the paying Update. The 0 expected then shows that
        // the points were lost in the fall, not merely held back while he was down.
        if (c.fall)
            rider.SetState(CHAR_STATE_RIDING);
        // The flags have just gone down, and this one frame makes the payment.
        rider.GetPuppet()->Update(0.25f);
        EXPECT_NEAR(bike.handling.boostAmount, c.paid, 1e-5f) << c.what;
        rider.SetBike(nullptr);
        rider.ReleaseAll();
    }
    *GameSettings::Instance() = GameSettings();
}

} // namespace

namespace {

// The level's fire systems as recorders.
class RecordingParticles : public PuppetParticles {
public:
    // Gives out the same emitter each time, so the test can read what the puppet emitted into its
    // clone.
    ParticleEmitter* CloneFire() override {
        ++clones;
        return &fire;
    }
    // Counts a release only if the puppet gives back the very emitter it was handed.
    void ReleaseFire(ParticleEmitter* clone) override { releases += clone == &fire; }
    ParticleEmitter* HeatHaze() override { return &haze; }
    void MoveFire(ParticleEmitter*, const Vector3& offset) override { moved = moved + offset; }
    void UpdateFire(ParticleEmitter*, float) override { ++updates; }
    // The numbers are the emission rates per second: in a frame of 0.05 s the fire is owed 1.5
    // particles and the haze 0.5.
    RecordingEmitter fire{30.0f}, haze{10.0f};
    int clones = 0, releases = 0, updates = 0;
    Vector3 moved;
};

TEST(PuppetFire, ABurningRiderEmitsByRateCarryingTheFractionAndStopsAtAFullPool) {
    RecordingParticles particles;
    // Comes before the puppet is built, because the constructor already clones its fire. The
    // pointer is static and aims at a local, so it is cleared before the test returns.
    CharacterPuppet::SetParticles(&particles);
    {
        CharacterPuppet puppet(0);
        EXPECT_EQ(particles.clones, 1);
        puppet.Update(0.05f);
        EXPECT_TRUE(particles.fire.particles.empty()); // not burning
        puppet.SetBurning(true);
        EXPECT_FLOAT_EQ(puppet.GetFireIntensity(), 1.0f);
        // 30 a second in frames of 0.05 s: 1.5, 2.0, 2.5 owed; a particle is emitted
        // while more than one is owed.
        const size_t emitted[] = {1, 2, 4};
        // The first frame emits 1 of 1.5 and keeps 0.5. The second has 2.0, emits 1 and stops at
        // exactly 1.0. The third has 2.5 and emits 2, which makes 4 in all.
        for (size_t total : emitted) {
            puppet.Update(0.05f);
            EXPECT_EQ(particles.fire.particles.size(), total);
        }
        EXPECT_EQ(particles.haze.particles.size(), 1u); // 0.5 a frame: 1.5 owed
        puppet.Update(0.05f);
        EXPECT_EQ(particles.haze.particles.size(), 1u); // exactly 1 owed
        // Half the intensity: half the particles, drawn smaller.
        puppet.SetFireIntensity(0.5f);
        // Emptied so that the count starts anew and particle 0 is one drawn at half intensity.
        particles.fire.particles.clear();
        // The fire enters with 1.0 still owed and gains 0.75 a frame: 1.75, 1.5 and 1.25 emit one
        // each, and the fourth frame stands at exactly 1.0 and emits none.
        for (int frame = 0; frame < 4; ++frame)
            puppet.Update(0.05f);
        ASSERT_EQ(particles.fire.particles.size(), 3u);
        EXPECT_FLOAT_EQ(particles.fire.particles[0].sizeFactor, 0.6f);
        EXPECT_FLOAT_EQ(particles.fire.particles[0].sizeSpeedFactor, 0.51f);
        // A huge rate into a nearly full pool: one more particle, then the burst stops.
        particles.fire.rate = 1e9f;
        particles.fire.capacity = int(particles.fire.particles.size()) + 1;
        // At this rate millions of particles are owed. The first refusal has to end the burst, or
        // the frame would go on trying for all of them.
        puppet.Update(0.05f);
        EXPECT_EQ(particles.fire.refused, 1);
        EXPECT_EQ(int(particles.fire.particles.size()), particles.fire.capacity);
        // The live fire moves with the rider.
        puppet.SetPosition(Vector3(2.0f, 0.0f, 0.0f));
        puppet.Update(0.05f);
        // The recorder adds up the offsets, so 2 also shows that the earlier frames, with the
        // puppet at rest, moved nothing.
        EXPECT_FLOAT_EQ(particles.moved.x, 2.0f);
        EXPECT_GT(particles.updates, 0);
    }
    // The block has ended the puppet, and its destructor gave the clone back while the particle
    // systems were still set.
    EXPECT_EQ(particles.releases, 1);
    CharacterPuppet::SetParticles(nullptr);
}

} // namespace

namespace {

TEST_F(PuppetCommands, TheRidersJumpRowsAndTheNitroPosePlayThroughThePuppet) {
    MessageServer* server = MessageServer::Instance();
    server->Init();
    {
        Character rider;
        rider.CreatePuppet(0);
        CharacterPuppet* puppet = rider.GetPuppet();
        const struct {
            const MessageName& message;
            int slot;
        } rows[] = {{messages::kAnimJump, ANM_TAKE_JUMP},
                    {messages::kAnimLanding, ANM_LAND_JUMP},
                    {messages::kAnimDropWheelie, ANM_DROP_WHEELIE}};
        for (const auto& row : rows) {
            // The message is handled during the call, so the request can be read straight after
            // it. No Update runs between the rows; each request replaces the one before.
            server->SendMessageTo(&rider, row.message.Id(), nullptr);
            EXPECT_EQ(puppet->GetRequestedAnimation(), row.slot) << row.message.Text();
        }
        // Past 95 % of the nitro pose the rider rides on fast, in a loop.
        puppet->PlayAction(ANM_USE_NITRO);
        // Makes the nitro pose current, so that the times set below belong to its two-second clip.
        puppet->Update(0.0f);
        // 1.8 of 2 seconds is 90 %, too early to go on. The 1.95 below is 97.5 %.
        puppet->SetAnimationTime(1.8f);
        rider.ContinueNitroAnimation();
        EXPECT_EQ(puppet->GetRequestedAnimation(), CharacterPuppet::kNoAnimation);
        puppet->SetAnimationTime(1.95f);
        rider.ContinueNitroAnimation();
        EXPECT_EQ(puppet->GetRequestedAnimation(), ANM_RIDE_FAST);
        EXPECT_TRUE(puppet->IsActionLooping());
        rider.ReleaseAll();
    }
    server->Shutdown();
}

} // namespace
