// Jacking: a rider beside a woosy rider leaps onto the woosy rider's bike and throws
// its rider off. Every frame each rider works out which riders it may jack (range with
// hysteresis, line of sight) and shows a human the prompt; command 4 starts the jack,
// the jack animation's hit event 1.6 s later throws the victim off and swaps the bikes,
// and the jack ends 1.9 s after its start. From 1.2 s to 1.6 s the jacker's body
// crosses from its own bike to the target bike (UpdateTransform).
//
// [SECTION] seams: key names and sounds
// [SECTION] targets and the prompt
// [SECTION] the start (command 4)
// [SECTION] the jack at the hit event
// [SECTION] the jack timer, slow motion and the leap
#include "riders/Character.h"

#include "core/Debug.h"
#include "core/GameModes.h"
#include "core/MathUtil.h"
#include "core/MessageNames.h"
#include "core/MessageServer.h"
#include "core/RwAudio.h"
#include "core/TextFormat.h"
#include "core/TimeInfo.h"
#include "game/GameParameters.h"
#include "game/GameSettings.h"
#include "game/LevelSettings.h"
#include "game/SaveData.h"
#include "kit/phys/World.h"
#include "physics/Bike.h"
#include "physics/BikeController.h"
#include "physics/PhysicsEngine.h"
#include "physics/Ragdoll.h"
#include "physics/RigidBody.h"
#include "physics/Vehicle.h"
#include "render/Hud.h"
#include "render/TextManager.h"
#include "riders/BikerManager.h"
#include "riders/CharacterPuppet.h"
#include "riders/RiderTables.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int kTextJackPrompt = 3202;
constexpr int kTextJackBoost = 3212;
constexpr int kTextLeaderJacked = 3229;
constexpr int kTextLeaderJackedTwoPlayers = 3252;
// Short because ShowJackPrompt renews the popup on each update; once it stops, the prompt soon
// goes.
constexpr float kPromptSeconds = 0.1f;
constexpr int kPromptPriority = 7;
constexpr float kPromptScale = 1.3f;
constexpr float kPromptPulse = 0.1f;
// Two full turns in radians, so the prompt pulses twice a second, between scales 1.2 and 1.4.
constexpr float kPromptPulseRate = 12.56637f;
constexpr float kPopupSeconds = 1.5f;
constexpr int kJackBoostPriority = 3;
constexpr int kLeaderJackedPriority = 10;
constexpr float kSightHeight = 0.5f;
// A hit at the very end of the ray is taken as reaching the target, not as something in between.
constexpr float kSightEnd = 0.99999f;
// The crossing takes 1 / 2.5 = 0.4 s.
constexpr float kLeapBlendRate = 2.5f;
constexpr float kLeapDropStart = 1.5f;
// The drop takes 1 / 5 = 0.2 s, from 1.5 s to 1.7 s on the jack timer.
constexpr float kLeapDropRate = 5.0f;
constexpr float kLeapHeight = 0.5f;
constexpr float kVictimImpulseScale = 50.0f;
constexpr float kNoVictimStamina = 1.0f;

std::string NoKeyText(int, int) { return ""; }
// Shared by all riders. It starts with a function and SetKeyTextSource replaces null with
// NoKeyText, so GetKeyText can call it without a test; soundOutput follows the same rule.
Character::KeyTextSource keyTextSource = NoKeyText;

// Without a position the sound is played by name alone, and volume has no effect.
int DefaultSoundOutput(const char* name, const Vector3* at, float volume) {
    if (!at)
        return PlaySoundEvent(name);
    return PlaySoundEventAt(name, at->x, at->y, at->z, volume);
}
Character::SoundOutput soundOutput = DefaultSoundOutput;

int LayoutOf(int player) {
    const GameParameters* parameters = GameParameters::Instance();
    return player == 0 ? parameters->controller_layout : parameters->controller_layout_2;
}

bool IsGangWar() { return GameParameters::Instance()->raceType == kRaceTypeGangWar; }

// Any count other than 2 is treated as one player.
bool IsOnePlayer() { return GameParameters::Instance()->player_count != 2; }

// The bike's chassis axes: its model rotation without the models' quarter turn.
Quaternion ChassisRotation(const Bike& bike) {
    // The turn was applied on the right, so its inverse goes on the right too. UpdateTransform
    // puts the turn back when it hands the rotation to the puppet.
    return bike.pose.modelRotation * QuarterTurnAboutY().Inverse();
}

// The angles (about z, x and y) of a rotation built as Qz x Qx x Qy.
struct ZxyAngles {
    float z, x, y;
};

// Reads the angles from the matrix of Qz x Qx x Qy, where m21 is the sine of x. The clamp keeps a
// rounding error such as 1.0000001 from turning the arc sine into NaN.
ZxyAngles ToZxy(const Quaternion& rotation) {
    const Matrix3 m = rotation.ToMatrix();
    return {std::atan2(-m.m01, m.m11), std::asin(std::clamp(m.m21, -1.0f, 1.0f)), std::atan2(-m.m20, m.m22)};
}

// The order of the factors must match ToZxy, or a rotation taken apart there would not come back
// the same.
Quaternion FromZxy(const ZxyAngles& a) {
    return Quaternion::FromAxisAngle(a.z, Vector3(0.0f, 0.0f, 1.0f)) *
           Quaternion::FromAxisAngle(a.x, Vector3(1.0f, 0.0f, 0.0f)) *
           Quaternion::FromAxisAngle(a.y, Vector3(0.0f, 1.0f, 0.0f));
}

} // namespace

// [SECTION] seams: key names and sounds

void Character::SetKeyTextSource(KeyTextSource source) { keyTextSource = source ? source : NoKeyText; }

std::string Character::GetKeyText(int player, int action) { return keyTextSource(player, action); }

void Character::SetSoundOutput(SoundOutput output) { soundOutput = output ? output : DefaultSoundOutput; }

int Character::PlaySound(const char* name, const Vector3* at, float volume) {
    return soundOutput(name, at, volume);
}

// [SECTION] targets and the prompt

bool Character::IsOnLeft(const BikeRider* other) const {
    const Bike* otherBike = other ? other->GetBike() : nullptr;
    if (!bike || !otherBike)
        return false;
    // The offset is turned into this bike's own axes, where negative z is the left side. A bike
    // exactly in line, at z 0, counts as left.
    const Vector3 local = bike->rotation.Inverse().Rotate(otherBike->position - bike->position);
    return local.z <= 0.0f;
}

// True while another active rider is in its jack and aims at this rider's bike. After a swap the
// jacker itself sits on its target bike, and leaving out this rider keeps it from counting as its
// own victim.
bool Character::IsJackVictim() const {
    if (!bike)
        return false;
    const BikerManager* manager = BikerManager::Instance();
    for (int i = 0; i < manager->GetRiderCount(); ++i) {
        const Character* other = manager->GetCharacter(i);
        if (other && other != this && !other->inactive && other->state == CHAR_STATE_JACKING &&
            other->jackTargetBike == bike)
            return true;
    }
    return false;
}

// Between the two ranges the earlier answer stands, so the prompt does not flicker at one border.
// With ranges 3 and 5, a rider coming in at 4 m is refused, allowed at 2.9 m, still allowed back
// at 4 m and refused at 5.1 m. An own team member is refused at any distance.
bool Character::KeepJackTarget(bool allowed, float distance, float minRange, float maxRange, bool ownTeam) {
    if (ownTeam)
        return false;
    if (distance < minRange)
        return true;
    if (distance > maxRange)
        return false;
    return allowed;
}

// Only traffic and bodies with the ramp property block the jack. A hit on another body, such as a
// bike, does not, and without a physics world nothing blocks.
bool Character::IsJackBlocked(const Vector3& from, const Vector3& to) {
    const kit::phys::World* world = PhysicsEngine::Instance()->GetWorld();
    if (!world)
        return false;
    kit::phys::RayQuery query;
    query.from = {from.x, from.y, from.z};
    query.to = {to.x, to.y, to.z};
    const kit::phys::RayHit hit = world->CastRay(query);
    if (!hit.hit || !hit.body || hit.fraction >= kSightEnd)
        return false;
    return hit.body->HasProperty(kPropertyTraffic) || hit.body->HasProperty(kPropertyRampNoCrash);
}

// Refreshes the flags that FindJackTarget later relies on. They last from one call to the next,
// which is what gives KeepJackTarget its memory.
void Character::UpdateJackTargets() {
    anyJackTarget = false;
    const GameSettings& settings = *GameSettings::Instance();
    const bool computer = controller ? controller->IsComputerControlled() != 0 : !IsHuman();
    const float minRange = computer ? settings.minAiJackingRange : settings.minJackingRange;
    const float maxRange = computer ? settings.maxAiJackingRange : settings.maxJackingRange;
    const bool gangWar = IsGangWar();
    const Vector3 up(0.0f, kSightHeight, 0.0f);
    const BikerManager* manager = BikerManager::Instance();
    const int count = std::min(manager->GetRiderCount(), kMaxRiders);
    for (int i = 0; i < count; ++i) {
        const Character* other = manager->GetCharacter(i);
        if (!other || other == this)
            continue;
        bool& allowed = allowedJackTargets[i];
        if (other->inactive || !other->IsWoosy()) {
            // A rider that recovers or goes inactive loses its flag, so it has to come within the
            // minimum range again.
            allowed = false;
            continue;
        }
        const float distance = (other->position - position).Length();
        allowed = KeepJackTarget(allowed, distance, minRange, maxRange, gangWar && other->team == team);
        // The ray is cast only for riders that passed the range test, half a metre above both
        // positions. A blocked view also clears the memory: a rider between the two ranges stays
        // refused after the view opens, until it comes closer.
        if (allowed && IsJackBlocked(position + up, other->position + up))
            allowed = false;
        anyJackTarget = anyJackTarget || allowed;
    }
    ShowJackPrompt();
}

void Character::ShowJackPrompt() {
    const bool show = anyJackTarget && IsHuman() && state != CHAR_STATE_JACKING &&
                      state != CHAR_STATE_WOOSY && IsRiding() && !IsJackVictim();
    if (!show) {
        // Clearing the flag arms the sound again, so it plays once for each new appearance of the
        // prompt and not on every update.
        jackPromptShown = false;
        return;
    }
    const std::string prompt = FormatTextWithString(TextManager::Instance()->GetText(kTextJackPrompt).c_str(),
                                                    GetKeyText(id, kKeyJack).c_str());
    const float scale =
        kPromptScale + kPromptPulse * std::sin(TimeInfo::Instance()->GetTotalTime() * kPromptPulseRate);
    const std::string text = FormatText("<scale %f>%s</scale>", {static_cast<double>(scale), prompt});
    Hud::Instance()->ShowPopupMessage(id, text, kPromptSeconds, false, kPromptPriority, false);
    if (!jackPromptShown)
        PlaySound("jack this", nullptr, 1.0f);
    jackPromptShown = true;
}

// Outside gang war the nearest allowed rider wins, and on equal distances the lower index. Ranges
// and sight are not tested again here. With no target the result is null and the distance 1e20.
Character* Character::FindJackTarget(float* distance) const {
    const BikerManager* manager = BikerManager::Instance();
    const bool gangWar = IsGangWar();
    const int count = std::min(manager->GetRiderCount(), kMaxRiders);
    Character* best = nullptr;
    float bestDistance = 1e20f;
    for (int i = 0; i < count; ++i) {
        Character* other = manager->GetCharacter(i);
        if (!other || other == this || !allowedJackTargets[i])
            continue;
        const float d = (other->position - position).Length();
        // In gang war a rider without a teamLeader is a leader and beats even a nearer member
        // found before it.
        if (gangWar && !other->teamLeader) {
            best = other;
            bestDistance = d;
            break; // a leader is taken at once
        }
        if (d < bestDistance) {
            best = other;
            bestDistance = d;
        }
    }
    if (distance)
        *distance = best ? bestDistance : 1e20f;
    return best;
}

// [SECTION] the start (command 4)

void Character::StartJack(bool resumed) {
    if (!resumed &&
        (state == CHAR_STATE_JACKING || state == CHAR_STATE_CRASHED || state == CHAR_STATE_FALLEN))
        return;
    if (controller) {
        // A running jack boost is ended before the search for a target, so it stops even when no
        // jack follows.
        controller->StartJackBoost(0.0f);
        controller->SetBoostButton(false);
    }
    if (!PrepareJack())
        return;
    DebugTrace("Trigger Jacking animation!\n");
    const int slot = jackSide == -1 ? ANM_JACK_LEFT : ANM_JACK_RIGHT;
    // The hit event runs Jack when the animation reaches its time; UpdateJackTimer counts the
    // length of the jack separately.
    if (puppet) {
        puppet->PlayAction(slot);
        puppet->SetHitEvent(kJackEventTime, slot, false);
    }
}

// Changes nothing on this rider when it returns false.
bool Character::PrepareJack() {
    Character* target = FindJackTarget(nullptr);
    // The flags may be older than the target's present condition, so woosy is tested again. The
    // victim test keeps two riders from jacking the same bike.
    if (!target || !target->IsWoosy() || target->IsJackVictim())
        return false;
    // The timer starts from zero before the state changes, so nothing left from an earlier jack
    // can end this one early.
    jackTimer = 0.0f;
    jackTargetBike = target->bike;
    if (IsHuman() && GameParameters::Instance()->game_mode == kGameModeJackBike)
        jackLap = GetLap();
    // The side is fixed now and later serves the animation, the push on the victim and the landing
    // of the leap.
    jackSide = IsOnLeft(target) ? -1 : 1;
    DebugTrace("*************PrepareJack\n");
    SetState(CHAR_STATE_JACKING);
    const int targetId = target->id;
    // A computer jacker notes the time in its own entry for the target; a human jacker clears the
    // target's entry for itself. The bounds keep the ids inside the range of riders.
    if (!IsHuman() && targetId >= 0 && targetId < kMaxRiders)
        lastCombatTime[targetId] = TimeInfo::Instance()->GetTotalTime();
    else if (IsHuman() && id >= 0 && id < kMaxRiders)
        target->lastCombatTime[id] = 0.0f;
    return true;
}

// [SECTION] the jack at the hit event

void Character::Jack() {
    // The rider is looked up by bike at the hit event, because the bike may have changed hands
    // since the start. When nothing can be jacked, the state is left for UpdateJackTimer to end.
    Character* victim =
        jackTargetBike ? BikerManager::Instance()->GetCharacterByBike(jackTargetBike) : nullptr;
    if (!victim || victim == this || !bike) {
        DebugWarning("Character %d: the jack target bike has no rider, nothing is jacked\n", id);
        return;
    }
    const GameSettings& settings = *GameSettings::Instance();
    GameParameters* parameters = GameParameters::Instance();
    // 1. A human victim's controller knows it lost its bike.
    if (victim->IsHuman() && victim->controller)
        victim->controller->knockedOff = true;
    // 2. The victim falls off.
    ThrowOffVictim(*victim);
    // 3. A human jacker counts a knock-off; the profile's "Jacks Succeded" grows once the
    // jack boost ends without a crash (HumanBikeController::OnJackSuccess), not here too.
    if (IsHuman())
        CountKnockOff();
    // 4, 5, 6.
    PlayVoice("falling_off", 0.0f);
    // Must follow ThrowOffVictim, which starts the ragdoll that is pushed here.
    PushVictimRagdoll(*victim);
    DebugTrace("JACKING!!! Character %d jacks character %d\n", id, victim->id);
    // 7. Both engines free, the jacker's boost goes with the bike it takes.
    Bike* target = jackTargetBike;
    for (Bike* each : {bike, target})
        if (Vehicle* vehicle = each->GetVehicle())
            vehicle->ClearEngineLimit();
    // Done before the swap, while bike is still the jacker's old one. The amount replaces what the
    // target bike had, and the bonus comes on top.
    target->SetBoostAmount(bike->handling.boostAmount);
    target->AddBoost(settings.boostAddJacking, true);
    // 8. The bikes change riders; in gang war a computer jacker keeps its own.
    if (IsGangWar() && !IsHuman()) {
        takenBike = nullptr;
    } else {
        // Remembers the old bike before SwapBikes changes bike to the target.
        takenBike = bike;
        SwapBikes(target);
    }
    // 9, 10.
    parameters->GetSaveData(true)->AddPoints(static_cast<int>(settings.pointsJack), false);
    PlayVoice(Random01() <= settings.thresholdForRandomLaughter ? "jacking" : "laugh", 0.0f);
    // 11. The other human leader hears that the bandana's leader lost its bike.
    if (IsGangWar() && !victim->teamLeader && victim->team == BikerManager::Instance()->bandanaTeam) {
        // The victim is a leader here, so its id is 0 or 1 and flipping the lowest bit gives the
        // other leader, who may be the jacker.
        const int otherLeader = victim->id ^ 1;
        Character* other = BikerManager::Instance()->GetCharacter(otherLeader);
        if (other && other->IsHuman()) {
            const int text =
                (IsOnePlayer() ? kTextLeaderJacked : kTextLeaderJackedTwoPlayers) + 1000 * LayoutOf(id);
            Hud::Instance()->ShowPopupMessage(otherLeader, TextManager::Instance()->GetText(text),
                                              kPopupSeconds, true, kLeaderJackedPriority, true);
        }
    }
}

void Character::ThrowOffVictim(Character& victim) {
    victim.StartRagdoll(victim.lastFrameTime, GameSettings::Instance()->ragdollStiffnessJack, false);
    if (victim.puppet) {
        // A pick-up waiting on a swing goes with the bike: nothing is handed over.
        victim.puppet->SetDeferredWeapon(kWeaponNone);
        victim.puppet->SetWeaponBusy(false);
    }
    victim.gunReady = false;
    victim.weapon.SetKind(WEAPON_NONE);
    // A step of zero seconds, after the weapon is cleared, updates the puppet without letting time
    // pass.
    if (victim.puppet)
        victim.puppet->Update(0.0f);
    victim.SetRespawnDelay();
    victim.SetState(CHAR_STATE_FALLEN);
    // Stamina goes to 1, the same ceiling that ResurrectTeamMember uses.
    victim.stamina = kNoVictimStamina;
}

void Character::PushVictimRagdoll(Character& victim) {
    // A ragdoll without bodies has no spine to push: the rest of the jack goes on.
    RigidBody* spine = victim.ragdoll ? victim.ragdoll->GetSpineBody() : nullptr;
    if (!spine)
        return;
    const GameSettings& settings = *GameSettings::Instance();
    const Vector3& m = settings.ragdollImpulseMultiplier;
    // In the victim's axes: forward, up and away from the jacker. With multipliers of 1 and the
    // victim on the left, this is (2, 0.5, -1), and the scale makes it (100, 25, -50).
    const Vector3 push(2.0f * m.x, 0.5f * m.y, static_cast<float>(jackSide) * m.z);
    spine->ApplyLinearImpulse(victim.rotation.Rotate(push) * kVictimImpulseScale);
    const Vector3& range = settings.ragdollAngularImpulseRange;
    const Vector3& factor = settings.ragdollAngularImpulseMultiplier;
    const float mass = spine->GetMass();
    // The range is in degrees and becomes radians here. Separate statements keep the random draws
    // in the order x, y, z, which function arguments would not guarantee.
    const float x = RandomSigned() * range.x * kDegToRad * factor.x * mass;
    const float y = RandomSigned() * range.y * kDegToRad * factor.y * mass;
    const float z = RandomSigned() * range.z * kDegToRad * factor.z * mass;
    spine->ApplyAngularImpulse(Vector3(x, 0.0f, 0.0f));
    spine->ApplyAngularImpulse(Vector3(0.0f, y, 0.0f));
    spine->ApplyAngularImpulse(Vector3(0.0f, 0.0f, z));
}

void Character::SwapBikes(Bike* other) {
    if (!other || other == bike)
        return;
    // Looked up before either SetBike call, since afterwards the bike would lead to a different
    // rider.
    Character* otherRider = BikerManager::Instance()->GetCharacterByBike(other);
    MessageServer* server = MessageServer::Instance();
    // A bike in a crash, or about to enter one, is told to leave it before it changes hands, so
    // the new rider does not take the crash over.
    for (Bike* each : {bike, other}) {
        if (each && (each->crash.crashState == kCrashRequested || each->crash.crashState == kCrashed)) {
            int zero = 0;
            server->SendMessageTo(each, messages::kDeactivateCrashingBike.Id(), &zero);
        }
    }
    Bike* own = bike;
    // A bike without a rider is simply taken, and nobody receives the old one.
    if (otherRider && otherRider != this)
        otherRider->SetBike(own);
    SetBike(other);
    for (Bike* each : {own, other})
        if (each)
            each->InitSfx();
    // After the swap each human among the two has the drive modifiers applied to the vehicle now
    // under that rider.
    for (Character* rider : {static_cast<Character*>(this), otherRider}) {
        if (rider && rider->IsHuman() && rider->bike && rider->bike->GetVehicle())
            rider->bike->GetVehicle()->ApplyDriveModifiers(0.0f, true, false);
    }
}

// [SECTION] the jack timer, slow motion and the leap

float Character::CharacterFrameTime(float dt) const {
    const GameSettings& settings = *GameSettings::Instance();
    // In slow motion, rider 0's jack uses the TimeInfo step divided by the factor and ignores dt:
    // 0.016 s at a factor of 0.5 gives 0.032 s. The test for a positive factor prevents a division
    // by zero.
    if (id == 0 && state == CHAR_STATE_JACKING && IsOnePlayer() && settings.slowMotionJacking &&
        settings.slowMotionFactorCharacter > 0.0f)
        return TimeInfo::Instance()->GetDeltaTime() / settings.slowMotionFactorCharacter;
    return dt;
}

void Character::UpdateJackTimer(float dt) {
    jackTimer += dt;
    if (jackTimer < kJackEndTime)
        return;
    // Runs for computers too, and clearing the target bike ends IsJackVictim for its rider. What
    // follows is for humans.
    SetState(CHAR_STATE_RIDING);
    jackTimer = 0.0f;
    jackTargetBike = nullptr;
    if (!IsHuman())
        return;
    if (controller) {
        // Outside the jack bike mode the boost time comes from the bike ridden now, which after a
        // swap is the jacked one.
        const bool jackBikeMode = GameParameters::Instance()->game_mode == kGameModeJackBike;
        controller->StartJackBoost(jackBikeMode ? LevelSettings::Instance()->jackBoostTime
                                                : bike->tuning.jackBoostTime);
    }
    const std::string text = TextManager::Instance()->GetText(kTextJackBoost + 1000 * LayoutOf(id));
    Hud::Instance()->ShowPopupMessage(id, text, kPopupSeconds, true, kJackBoostPriority, true);
}

Character::Leap Character::LeapAt(float timer) {
    Leap leap;
    leap.t = std::clamp((timer - kLeapStartTime) * kLeapBlendRate, 0.0f, 1.0f);
    leap.h = std::clamp(1.0f - (timer - kLeapDropStart) * kLeapDropRate, 0.0f, 1.0f) * kLeapHeight;
    return leap;
}

void Character::UpdateTransform() {
    // A crashed rider keeps its last position and rotation.
    if (!bike || state == CHAR_STATE_CRASHED)
        return;
    previousPosition = position;
    const Quaternion own = ChassisRotation(*bike);
    Vector3 puppetPosition = bike->pose.modelPosition;
    // After the swap bike and jackTargetBike are the same, so both ends of the blend agree and
    // only the sideways offset is left to run out.
    if (state == CHAR_STATE_JACKING && jackTimer > kLeapStartTime && jackTargetBike) {
        // The leap: the body crosses to the target bike, landing on the jacker's side.
        const Leap leap = LeapAt(jackTimer);
        const Quaternion target = ChassisRotation(*jackTargetBike);
        const ZxyAngles a = ToZxy(own), b = ToZxy(target);
        rotation =
            FromZxy({LerpAngle(a.z, b.z, leap.t), LerpAngle(a.x, b.x, leap.t), LerpAngle(a.y, b.y, leap.t)});
        // For a target on the left jackSide is -1, which puts the landing point at positive z, the
        // side facing the jacker.
        const Vector3 landing =
            jackTargetBike->pose.modelPosition + target.Rotate(Vector3(0.0f, 0.0f, -jackSide * leap.h));
        position = bike->pose.modelPosition + (landing - bike->pose.modelPosition) * leap.t;
        puppetPosition = position;
    } else {
        position = bike->pose.modelPosition;
        rotation = own;
    }
    if (puppet) {
        puppet->SetPosition(puppetPosition);
        puppet->SetRotation(rotation * QuarterTurnAboutY());
    }
}
