// A grenade's blast on a rider: within the knock-off radius the rider is blown off its
// bike as a ragdoll and lies until its respawn delay ends; further out it wobbles, feels
// it and, where the settings say so, loses stamina.
#include "riders/Character.h"

#include "core/ForceFeedback.h"
#include "core/TimeInfo.h"
#include "game/GameParameters.h"
#include "game/GameSettings.h"
#include "game/SaveData.h"
#include "physics/Bike.h"
#include "physics/BikeController.h"
#include "physics/Ragdoll.h"
#include "physics/RigidBody.h"
#include "riders/WeaponSettings.h"

#include <algorithm>

namespace {

constexpr int kTextLeaderBlownOnePlayer = 3228;
constexpr int kTextLeaderBlownTwoPlayers = 3251;
constexpr int kBlastRumble = 4;
// The force of a blast at which the rumble is at its strongest.
constexpr float kFullRumbleForce = 10.0f;
// A configured stamina of 0 divides by this instead.
constexpr float kMinBlastStaminaDivisor = 0.01f;

} // namespace

float Character::BlastForce(float force, float distance, float maxForceRadius) {
    if (distance <= maxForceRadius || distance <= 0.0f)
        return force;
    const float ratio = maxForceRadius / distance;
    return force * ratio * ratio;
}

void Character::ApplyGrenadeBlast(const Vector3& point, float force, Character* thrower) {
    if (state == CHAR_STATE_CRASHED || state == CHAR_STATE_FALLEN || state == CHAR_STATE_JACKING)
        return;
    timeSinceHit = 0.0f;
    const float distance = (position - point).Length();
    const float f = BlastForce(force, distance, grenadeMaxForceRadius);
    const float radius = IsHuman() ? humanGrenadeBlastRadius : aiGrenadeBlastRadius;
    if (distance < radius)
        BlowOff(point, f, thrower);
    else
        ShakeByBlast(f, distance);
}

void Character::BlowOff(const Vector3& point, float f, Character* thrower) {
    const GameSettings& settings = *GameSettings::Instance();
    woosyHitCount = settings.numWoozyHitsToFallOff;
    if (IsJackVictim()) {
        --woosyHitCount;
        return;
    }
    Vector3 away = position - Vector3(point.x, point.y - explosionVerticalOffset, point.z);
    if (away.Length() > 0.0f)
        away.Normalize();
    if (bike && bike->GetChassis())
        bike->GetChassis()->ApplyLinearImpulse(away * (f * bikeImpulseScale));
    StartRagdoll(lastFrameTime, settings.ragdollStiffnessGrenade, true);
    DropWeapon();
    PlayVoice("falling_off", 0.0f);
    if (controller) {
        controller->knockedOff = true;
        controller->storedLapFraction = bike ? bike->trackPlace.lapFraction : 0.0f;
    }
    // A ragdoll without bodies has no spine to push: the rider falls all the same.
    if (RigidBody* spine = ragdoll ? ragdoll->GetSpineBody() : nullptr)
        spine->ApplyLinearImpulse(away * (f * ragdollImpulseScale));
    woosyHitCount = 0;
    SetRespawnDelay();
    SetState(CHAR_STATE_FALLEN);
    stamina = 1.0f;
    if (thrower && thrower->IsHuman()) {
        thrower->CountKnockOff();
        GameParameters* parameters = GameParameters::Instance();
        if (parameters->player_count != 2)
            ++parameters->GetSaveData(true)->GetCurrentProfile().koCount;
    }
    ShowLeaderDownPopup(kTextLeaderBlownOnePlayer, kTextLeaderBlownTwoPlayers);
}

void Character::ShakeByBlast(float f, float distance) {
    woosyHitCount = 0;
    if (IsHuman() && distance < grenadeRumbleRadius) {
        const float strength = std::clamp(f / kFullRumbleForce, 0.0f, 1.0f);
        ForceFeedback::Instance()->Rumble(id, kBlastRumble, strength, strength, 0);
    }
    const float configured = IsHuman() ? WeaponSettings::Instance()->character.stamina
                                       : WeaponSettings::Instance()->GetEffectiveStamina(riderType);
    const float damage = explosionHitDamage * f / std::max(kMinBlastStaminaDivisor, configured);
    if (IsRiding()) {
        if (grenadeAffectsHealth) {
            ReduceStamina(damage);
            MakeWoosy(nullptr);
        }
        if (controller)
            controller->StartWobble(damage, true);
    }
    lastHitTime = TimeInfo::Instance()->GetTotalTime();
}
