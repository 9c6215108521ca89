/*
 * Runs one rider: its making and release, its ties to bike and controller, the messages it answers
 * and its share of the frame. Messages and game events change `state`, and the frame methods
 * branch on it to hold the rider on the grid, run its timers or choose what is drawn. The rider
 * owns its puppet and controller but not its bike; the two point at each other, and SetBike and
 * the destructor keep that link in step. Update counts down the timers, and the action, state and
 * weapon passes follow as separate calls that do nothing for an inactive rider or one without a
 * bike.
 */
#include "riders/Character.h"

#include "core/Debug.h"
#include "core/Matrix3.h"
#include "core/MessageNames.h"
#include "core/MessageServer.h"
#include "core/MessageTable.h"
#include "core/Serializer.h"
#include "game/GameParameters.h"
#include "game/GameSettings.h"
#include "game/TrackSettings.h"
#include "physics/Bike.h"
#include "physics/BikeController.h"
#include "physics/BikeWatchdog.h"
#include "physics/Ragdoll.h"
#include "render/Hud.h"
#include "riders/CharacterPuppet.h"
#include "riders/LightningArc.h"
#include "riders/RiderTables.h"
#include "riders/TrafficZones.h"
#include "riders/WeaponSettings.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr const char* kVoiceCodes[Character::kRiderTypes] = {"Kur", "Tre", "Rey", "Cru", "Dar", "Cra"};
constexpr float kHoldBrake = 1.0f;

} // namespace

// A type outside the table falls back to entry 0, so -1 gives "Kur" instead of reading past the
// array.
const char* Character::VoiceCode(int type) { return kVoiceCodes[type >= 0 && type < kRiderTypes ? type : 0]; }

Character::Character() {
    ammunition = GameSettings::Instance()->gunAmmunition;
    race = RaceProgress();
    ClearDelayedVoices();
    // This flag belongs to the whole game, not to the rider: making any rider clears it.
    GameParameters::Instance()->humanPassedFirstLapMiddle = false;
}

Character::~Character() {
    // An earlier ReleaseAll has set the flag, and the work is then not done twice.
    if (!released)
        ReleaseAll();
    // The bike may outlive its rider (the biker manager deletes riders first).
    if (bike && bike->rider == this)
        bike->rider = nullptr;
}

void Character::Serialize(Serializer& s, const char* name) {
    s.BeginSection("Character", name);
    // The controller is written only when there is one, so attach it before serializing if its
    // values are wanted.
    if (controller)
        s.SerializeObject("Controller", controller);
    s.SerializeFloat("gangWarSpecialRecoveryDistance", gangWarSpecialRecoveryDistance);
    s.SerializeFloat("gangWarSpawnSidePos", gangWarSpawnSidePos);
    s.SerializeFloat("humanGrenadeBlastRadius", humanGrenadeBlastRadius);
    // The key is spelt differently from the field. The serializer goes by the string, so renaming
    // the field must leave the key alone.
    s.SerializeFloat("AIGrenadeBlastRadius", aiGrenadeBlastRadius);
    s.SerializeFloat("grenadeMaxForceRadius", grenadeMaxForceRadius);
    s.SerializeBool("grenadeAffectsHealth", grenadeAffectsHealth);
    s.SerializeFloat("grenadeRumbleRadius", grenadeRumbleRadius);
    s.SerializeFloat("maxWalkieTalkieDistance", maxWalkieTalkieDistance);
    s.SerializeFloat("ragdollImpulseScale", ragdollImpulseScale);
    s.SerializeFloat("bikeImpulseScale", bikeImpulseScale);
    s.SerializeFloat("explosionHitDamage", explosionHitDamage);
    s.SerializeFloat("explosionVerticalOffset", explosionVerticalOffset);
    s.SerializeFloat("burningTime", burningTime);
    s.SerializeFloat("burningBoostTime", burningBoostTime);
    s.SerializeFloat("invulnerableTime", invulnerableTime);
    s.SerializeFloat("gunFireSpreadAngle", gunFireSpreadAngle);
    s.SerializeFloat("survivalExtraTime", survivalExtraTime);
    s.SerializeFloat("survivalExtraBrake", survivalExtraBrake);
    s.EndSection();
}

// [SECTION] life cycle

bool Character::CreatePuppet(int type) {
    riderType = type;
    ResetFormationSlots();
    // The method may be called again for a new type: the old puppet goes first, and deleting null
    // does nothing on the first call.
    delete puppet;
    puppet = new CharacterPuppet(type);
    puppet->SetCharacter(this);
    stamina = 1.0f;
    ClearDeferredCommand();
    StartListening();
    // Arms the destructor again, so that what was made here is released even after an earlier
    // ReleaseAll.
    released = false;
    return true;
}

Clump* Character::GetModelClump() const { return puppet ? puppet->GetClump() : nullptr; }

void Character::StartListening() {
    MessageServer* server = MessageServer::Instance();
    // The flag prevents a second registration. While the server is not running it stays false, so
    // a later call can still register the rider.
    if (listening || !server->IsRunning())
        return;
    server->RegisterListener(this);
    listening = true;
}

// Lets go of what the rider holds for play but keeps the controller, which only ReleaseAll
// deletes. The puppet pointer is set to null, so a second call does not delete it again.
void Character::ReleaseResources() {
    StopAllVoices();
    arc.reset();
    ReleaseRagdoll(); // before the model it lies on goes
    delete puppet;
    puppet = nullptr;
    // A stopped server is not called, but the flag is cleared either way, so the rider can
    // register again later.
    if (listening && MessageServer::Instance()->IsRunning())
        MessageServer::Instance()->UnregisterListener(this);
    listening = false;
}

void Character::ReleaseAll() {
    ReleaseResources();
    // Detaching comes before the delete, so the controller lets go while it is still whole. The
    // link to the bike stays until the destructor cuts it.
    if (controller)
        controller->Detach();
    delete controller;
    controller = nullptr;
    released = true;
}

void Character::Activate() {
    // The pending request is cleared along with the flag itself, so one made earlier does not
    // outlive the activation.
    requestedInactive = false;
    inactive = false;
}

// The woosy loop starts on entering that state and stops on leaving it; setting the same state
// again does neither. Assigning `state` directly would skip this and leave the loop out of step.
void Character::SetState(CharState newState) {
    if (state == CHAR_STATE_WOOSY && newState != CHAR_STATE_WOOSY)
        StopWoosyLoop();
    else if (newState == CHAR_STATE_WOOSY && state != CHAR_STATE_WOOSY)
        StartWoosyLoop();
    state = newState;
}

// The controller is detached while the old bike is still set, and attached again only once the new
// link stands. Passing null leaves the rider without a bike.
void Character::SetBike(Bike* newBike) {
    if (controller)
        controller->Detach();
    // The old bike may already carry another rider, whose link must not be wiped.
    if (bike && bike->rider == this)
        bike->rider = nullptr;
    bike = newBike;
    if (bike)
        bike->rider = this;
    if (controller) {
        controller->SetCharacter(this);
        controller->Attach();
    }
}

// Takes ownership of the new controller and deletes the old one. Passing the current one again
// must do nothing, or it would be deleted and then used.
void Character::SetController(BikeController* newController) {
    if (controller == newController)
        return;
    if (controller)
        controller->Detach();
    delete controller;
    controller = newController;
    if (controller) {
        controller->SetCharacter(this);
        controller->Attach();
    }
}

// [SECTION] formation slots

void Character::ResetFormationSlots() {
    freeFormationSlots = kFormationSlots;
    formationSearch = 0;
    std::fill(std::begin(formationMembers), std::end(formationMembers), nullptr);
}

// The count drops without a look at the slot, so claim only a free one, such as
// NextFreeFormationSlot returns; otherwise freeFormationSlots no longer matches the array.
void Character::ClaimFormationSlot(int slot, Character* member) {
    if (slot < 0 || slot >= kFormationSlots)
        return;
    formationMembers[slot] = member;
    --freeFormationSlots;
}

// Returns the slot it was given, even one out of range, which it otherwise ignores. The count
// rises without a test, so release only a claimed slot.
int Character::ReleaseFormationSlot(int slot) {
    if (slot < 0 || slot >= kFormationSlots)
        return slot;
    formationMembers[slot] = nullptr;
    ++freeFormationSlots;
    return slot;
}

// The cursor only moves forward, so a slot already passed is not offered again until
// formationSearch is set back, as ResetFormationSlots does. With slot 0 held and slot 1 free, a
// fresh search returns 1 and leaves the cursor at 2. The slot is not claimed here.
int Character::NextFreeFormationSlot() {
    while (formationSearch < kFormationSlots) {
        const int slot = formationSearch++;
        if (!formationMembers[slot])
            return slot;
    }
    return kNoFormationSlot;
}

// [SECTION] messages

intptr_t Character::OnMessage(int messageId, void* data) {
    // The gear change and the accident come to every rider too, and need no answer.
    static constexpr MessageRow<Character> kRows[] = {
        {messages::kBikeCrash, &Character::OnBikeCrash},
        {messages::kFinishingMoveBikeCrash, &Character::OnFinishingMoveBikeCrash},
        {messages::kRaceStart, &Character::OnRaceStart},
        {messages::kPickedUpHealthpack, &Character::OnPickedUpHealthpack},
        {messages::kPickedUpWeapon, &Character::OnPickedUpWeapon},
        {messages::kPickedUpBoost, &Character::OnPickedUpBoost},
        {messages::kAnimJump, &Character::OnAnimJump},
        {messages::kAnimLanding, &Character::OnAnimLanding},
        {messages::kAnimDropWheelie, &Character::OnAnimDropWheelie},
        {messages::kBikeResetToTrack, &Character::OnBikeResetToTrack},
    };
    // A rider being jacked hears nothing, not even a crash or the race start, until that is over.
    if (!MessageServer::Instance()->IsRunning() || IsJackVictim())
        return 0;
    AnswerMessage(kRows, *this, messageId, data);
    return 0;
}

intptr_t Character::OnBikeCrash(void* severity) {
    HandleCrash(severity, false);
    return 0;
}

intptr_t Character::OnFinishingMoveBikeCrash(void* data) {
    HandleCrash(data, true);
    return 0;
}

// Leaving CHAR_STATE_NONE is what ends the hold on the grid: the next UpdateStates no longer calls
// HoldOnGrid and switches the watchdog back on.
intptr_t Character::OnRaceStart(void*) {
    SetState(CHAR_STATE_RIDING);
    return 0;
}

intptr_t Character::OnPickedUpHealthpack(void*) {
    PickUpHealthPack();
    return 0;
}

// The data points at an int holding the weapon kind; a message without data is ignored.
intptr_t Character::OnPickedUpWeapon(void* kind) {
    if (kind)
        PickUpWeapon(*static_cast<const int*>(kind));
    return 0;
}

intptr_t Character::OnPickedUpBoost(void*) {
    PickUpBoost();
    return 0;
}

intptr_t Character::OnAnimJump(void*) {
    PlayPuppetAction(ANM_TAKE_JUMP);
    return 0;
}

intptr_t Character::OnAnimLanding(void*) {
    PlayPuppetAction(ANM_LAND_JUMP);
    return 0;
}

intptr_t Character::OnAnimDropWheelie(void*) {
    PlayPuppetAction(ANM_DROP_WHEELIE);
    return 0;
}

intptr_t Character::OnBikeResetToTrack(void* resetBike) {
    // Every listening rider gets this message, so each compares the bike with its own. The
    // addresses are compared as void pointers, so the sender must pass the Bike itself and not one
    // of its bases.
    if (resetBike == bike)
        UpdateTransform();
    return 0;
}

// [SECTION] the frame

void Character::Update(float dt) {
    // Cleared ahead of the early return, so the mark goes even for a rider that is inactive or has
    // no bike.
    justRespawned = false;
    if (inactive || !bike)
        return;
    UpdateHud();
    attackCommandCooldown = std::max(0.0f, attackCommandCooldown - dt);
    // This is the plain frame time; UpdateStates works with the value from CharacterFrameTime
    // instead.
    lastFrameTime = dt;
    UpdateJackTargets();
    UpdateBandanaCountdown(dt);
    UpdateSurvivalCountdown(dt);
    UpdateDelayedVoices(dt);
    droneAlertTime = std::max(0.0f, droneAlertTime - dt);
}

// Uses the bike untested, relying on the check in Update.
void Character::UpdateHud() {
    Hud* hud = Hud::Instance();
    hud->SetWeapon(id, weapon.GetKind());
    hud->SetPlayerLevel(id, stamina);
    // The gear is passed on only with the wheels on the ground, so during a jump the display is
    // not sent a new one.
    if (IsHuman() && bike->vehicleReadings.groundContact)
        hud->SetGear(id, bike->vehicleReadings.gear);
}

void Character::UpdateStates(float frameTime) {
    if (inactive || !bike)
        return;
    const float dt = CharacterFrameTime(frameTime);
    // When this returns true the rider is out of the race, and nothing below may work on it any
    // more.
    if (state == CHAR_STATE_FALLEN && UpdateFallen(dt))
        return; // a gang-war member left the race
    // The watchdog is switched on again in each frame outside the grid state, so leaving the grid
    // needs no step of its own.
    if (state == CHAR_STATE_NONE)
        HoldOnGrid();
    else if (bike->watchdog)
        bike->watchdog->SetEnabled(true);
    // The tests are separate, not an else chain, and read `state` afresh, so a change made by one
    // step is acted on by a later one in the same frame. Burning depends on its timer alone and
    // runs in any state.
    if (state == CHAR_STATE_WOOSY)
        UpdateWoosy();
    if (state == CHAR_STATE_JACKING)
        UpdateJackTimer(dt);
    if (state == CHAR_STATE_CRASHED)
        UpdateCrashTimer(dt);
    if (burnTime > 0.0f)
        UpdateBurning(dt);
}

// Repeated every frame while the state is CHAR_STATE_NONE. Both the controller and the bike's
// driver input are set, so the bike is held even when the rider has no controller.
void Character::HoldOnGrid() {
    if (bike->watchdog)
        bike->watchdog->SetEnabled(false);
    if (controller) {
        controller->SetBrake(kHoldBrake);
        controller->accelerator = 0.0f;
    }
    bike->driverInput.pedal = 0.0f;
    bike->driverInput.handbrake = true;
    bike->driverInput.reverse = false;
}

void Character::PlayPuppetAction(int animation) {
    if (puppet)
        puppet->PlayAction(animation);
}

void Character::ContinueNitroAnimation() {
    // Past the nitro pose the rider rides on fast.
    if (puppet && puppet->GetCurrentAnimation() == ANM_USE_NITRO &&
        puppet->GetActionProgress() > kNitroPoseEnd)
        puppet->PlayActionLoop(ANM_RIDE_FAST);
}

// The hit events by their codes; the other fights add their rows.
void Character::UpdateActions(float dt) {
    if (inactive || !bike)
        return;
    // Runs ahead of the puppet test, so the drop timer counts even for a rider without a puppet.
    UpdateWeaponDropTimer(dt);
    if (!puppet)
        return;
    // The event is taken once and kept in a local, since the switch and the melee handler both
    // need it. Codes without a case of their own go to MeleeHitEvent, which must cope with any
    // value.
    const int event = puppet->TakeHitEvent();
    switch (event) {
    case ANM_JACK_LEFT:
    case ANM_JACK_RIGHT:
        Jack();
        PlaySound("bike jack", &position, 1.0f);
        break;
    case ANM_LEAN_LEFT_SHOOT_GUN_FRONT:
    case ANM_LEAN_RIGHT_SHOOT_GUN_FRONT:
    case ANM_SHOOT_GUN_FRONT:
        ShotHitEvent();
        break;
    case ANM_TAZER_OUT_LEFT:
        TazerHitEvent(-1);
        break;
    case ANM_TAZER_OUT_RIGHT:
        TazerHitEvent(1);
        break;
    case ANM_THROW_GRENADE:
        ThrowProjectile();
        break;
    default:
        MeleeHitEvent(event);
        break;
    }
}

void Character::UpdateWeaponTransform(float dt) {
    if (inactive || !bike || !puppet)
        return;
    Quaternion grip;
    const BoneMatrix hand =
        puppet->IsWeaponBusy() ? puppet->GetBoneMatrix(CharacterPuppet::kWeaponHandBone) : BoneMatrix();
    // An idle weapon fails the first test, so the blank matrix made above is never used as a hand.
    if (puppet->IsWeaponBusy() && HandRotation(hand.right, hand.up, hand.at, grip)) {
        weapon.SetPosition(hand.pos);
        weapon.SetRotation(grip);
    } else {
        // Out of the hand (or a degenerate hand bone): out of sight.
        weapon.SetPosition(Vector3(kOutOfSight, kOutOfSight, kOutOfSight));
        // Only a weapon that is not busy loses its deferred kind; a degenerate hand bone during
        // use hides the weapon for now but leaves the kind alone.
        if (!puppet->IsWeaponBusy())
            puppet->SetDeferredWeapon(kWeaponNone);
    }
    weapon.Update(dt);
}

// Turns the hand bone's axes into a unit quaternion. False means that an axis has no length and
// cannot be normalized; `rotation` is then left untouched and the caller hides the weapon.
bool Character::HandRotation(Vector3 right, Vector3 up, Vector3 at, Quaternion& rotation) {
    constexpr float kMinLength = 0.9f, kMaxLength = 1.1f;
    if (right.Length() <= 0.0f || up.Length() <= 0.0f || at.Length() <= 0.0f)
        return false;
    right.Normalize();
    up.Normalize();
    at.Normalize();
    Matrix3 axes;
    axes.SetColumn(0, right.x, right.y, right.z);
    axes.SetColumn(1, up.x, up.y, up.z);
    axes.SetColumn(2, at.x, at.y, at.z);
    Quaternion q = Quaternion::FromMatrix(axes);
    const float length = std::sqrt(q.Dot(q));
    // Unit axes that are not at right angles can give a quaternion whose length is not 1. A length
    // of 1.05 is scaled back by 1 / 1.05; one of 0.8 is too far off, so the weapon stays in the
    // hand with the identity rotation and the answer is still true.
    if (length < kMinLength || length > kMaxLength) {
        rotation = kQuaternionIdentity;
        return true;
    }
    rotation = (1.0f / length) * q;
    return true;
}

void Character::Render() {
    if (inactive || !puppet)
        return;
    // A thrown rider's body flies as its ragdoll; one without a body is not drawn.
    if (state == CHAR_STATE_CRASHED || state == CHAR_STATE_FALLEN) {
        if (ragdoll && ragdoll->IsActive())
            ragdoll->Render();
    } else {
        puppet->Render();
        weapon.Render();
        if (arc)
            arc->Render();
    }
    // Markers are drawn in every state, even for a thrown rider whose ragdoll is not active.
    RenderMarkers();
}

// [SECTION] accessors

bool Character::IsInTrafficZone() const {
    return bike && TrafficZones::Get()->IsInTrafficZone(bike->trackPlace.lapFraction);
}

bool Character::IsWeaponFull(int kind) const {
    if (kind != weapon.GetKind())
        return false;
    const GameSettings* settings = GameSettings::Instance();
    switch (kind) {
    case WEAPON_TAZER:
        // This is an exact comparison of the charge with the settings' rate, so any loss of charge
        // makes the tazer count as not full.
        return weaponCharge == WeaponSettings::Instance()->GetRate(WEAPON_TAZER);
    case WEAPON_SAWED_OFF_SHOTGUN:
        return ammunition == settings->gunAmmunition;
    case WEAPON_MOLOTOV:
        return ammunition == settings->molotovAmmunition;
    case WEAPON_GRENADE:
        return ammunition == settings->grenadeAmmunition;
    default:
        // The other kinds have no supply to top up, so holding one already counts as full.
        return true;
    }
}

void Character::ReduceStamina(float amount) {
    // A NaN must not reach the line below: std::max(0, NaN) yields 0 here and would empty the
    // stamina at one blow.
    if (!std::isfinite(amount)) {
        DebugWarning("Character %d: stamina loss %f ignored\n", id, static_cast<double>(amount));
        return;
    }
    // A loss of 0.5 from 0.3 stops at 0. There is no upper limit, so a negative amount would raise
    // the stamina.
    stamina = std::max(0.0f, stamina - amount);
}

// The number of checkpoints is looked up by the active track, so that must be chosen before this
// is called. ResumeCheckpoints depends on it in the same way.
void Character::InitCheckpoints(float startPosition) {
    checkpointStart = startPosition;
    GameParameters* parameters = GameParameters::Instance();
    race.InitCheckpoints(startPosition,
                         TrackSettings::Instance()->GetTrack(parameters->activeTrack).gangwarNumCheckPoints);
}

void Character::ResumeCheckpoints(float position) {
    // The resumed position also replaces the stored start, so `checkpointStart` no longer holds
    // the one InitCheckpoints was given.
    checkpointStart = position;
    GameParameters* parameters = GameParameters::Instance();
    race.ResumeCheckpoints(
        position, TrackSettings::Instance()->GetTrack(parameters->activeTrack).gangwarNumCheckPoints);
}
