// The guns: the sawn-off shotgun, which a player aims with the look control and which
// locks onto a rider inside its cone, and the stun gun, whose arc reaches the head of
// a rider beside the bike and drains its stamina while it holds.
//
// [SECTION] the shotgun's aim
// [SECTION] the shot
// [SECTION] the stun gun's target
// [SECTION] the stun gun
#include "riders/Character.h"

#include "core/GameModes.h"
#include "core/MathUtil.h"
#include "game/GameParameters.h"
#include "physics/Bike.h"
#include "physics/BikeController.h"
#include "riders/BikerManager.h"
#include "riders/CharacterPuppet.h"
#include "riders/LightningArc.h"
#include "riders/RiderTables.h"
#include "riders/WeaponSettings.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr float kShotEventTime = 0.6f;
constexpr float kStunGunEndEventTime = 0.5f;
// The stun gun's time while its arc holds a target (the target, the charge or the
// weapon ends it first) and the length of a discharge into the air.
constexpr float kStunGunHold = 50.0f;
constexpr float kStunGunAirDischarge = 0.4f;
// Where a discharge into the air ends, in the bike's axes per unit of the side.
constexpr float kAirReachAcross = 1.2f;
constexpr float kAirReachScatter = 0.6f;
// The head of a rider without its model, above the bike.
constexpr float kHeadHeight = 1.6f;

// The attack cone beside the bike: 45 degrees, opening by 115 more towards the bike.
constexpr float kSideCone = 45.0f;
constexpr float kSideConeOpening = 115.0f;
constexpr float kCloseRange = 3.5f;
constexpr float kPerMetreClose = 0.2857143f;
constexpr float kSideBearing = 90.0f;
constexpr float kAngleWeight = 50.0f;

// The shot's animation by the lean offset: upright, leaning left, leaning right.
constexpr int kShotByLean[] = {ANM_SHOOT_GUN_FRONT, ANM_LEAN_LEFT_SHOOT_GUN_FRONT,
                               ANM_LEAN_RIGHT_SHOOT_GUN_FRONT};

// Uniform in [0, 1) and [-1, 1) from the game's generator.
float RandomBelowOne() { return float(Rand()) / float(kRandMax + 1); }
float RandomSignedBelowOne() { return 2.0f * RandomBelowOne() - 1.0f; }

bool IsGangWar() { return GameParameters::Instance()->raceType == kRaceTypeGangWar; }

bool IsShotAnimation(int animation) {
    return animation >= ANM_LEAN_LEFT_SHOOT_GUN_FRONT && animation <= ANM_SHOOT_GUN_FRONT;
}

} // namespace

// [SECTION] the shotgun's aim

bool Character::IsShowingGun() const { return weapon.GetModel() && gunReady; }

void Character::UpdateGunAim() {
    if (inactive || !bike)
        return;
    const bool shooting =
        puppet && puppet->IsActionPlaying() && IsShotAnimation(puppet->GetCurrentAnimation());
    if (!shooting && controller)
        aimAngle = controller->lookAngle;
    if (!IsShowingGun()) {
        // Without the gun in view there is no target and no lock.
        aimTarget = nullptr;
        SetAimLock(nullptr);
        return;
    }
    const Quaternion model = rotation * QuarterTurnAboutY();
    const Vector3 direction = model.Rotate(Vector3(std::sin(aimAngle), 0.0f, std::cos(aimAngle)));
    Character* target = BikerManager::Instance()->FindAimTarget(
        this, position, direction, gunFireSpreadAngle,
        WeaponSettings::Instance()->GetRange(WEAPON_SAWED_OFF_SHOTGUN), aimTarget);
    if (aimTarget && aimTarget != target)
        SetAimLock(nullptr);
    aimTarget = target;
    if (target)
        SetAimLock(target);
}

void Character::SetAimLock(Character* target) {
    if (target == aimLockOn)
        return;
    if (target)
        StartLoopVoice(kVoiceAimLockOn, "gun aim lock on");
    else
        StopVoice(voices[kVoiceAimLockOn]);
    aimLockOn = target;
}

// [SECTION] the shot

void Character::FireShotgun(float lean, bool resumed) {
    if (!gunReady || !puppet)
        return;
    if (!resumed && puppet->IsActionPlaying())
        return;
    ClearFirePrompt();
    puppet->PlayAction(kShotByLean[LeanOffset(lean)]);
    fireAngle = aimAngle;
    puppet->SetHitEvent(kShotEventTime, ANM_SHOOT_GUN_FRONT, false);
    puppet->SetWeaponBusy(true);
}

void Character::ShotHitEvent() {
    if (ammunition < 1)
        return;
    ++tally.shots;
    PlaySound("fire gun", &position, 1.0f);
    const Vector3 muzzle = WeaponTip();
    EmitParticles(kMuzzleParticles1, muzzle);
    EmitParticles(kMuzzleParticles2, muzzle);
    if (aimTarget) {
        ++tally.hits;
        if (aimTarget->puppet)
            aimTarget->puppet->CancelHitEvent();
        aimTarget->ReceiveHit(this, WEAPON_SAWED_OFF_SHOTGUN, false, fireAngle < 0.0f);
    } else {
        PlaySound("gun misses target", &position, 1.0f);
    }
    if (--ammunition <= 0)
        weaponDropTimer = kWeaponDropDelay;
}

Vector3 Character::WeaponTip() const {
    if (weapon.GetModel())
        return weapon.GetPosition();
    return position + rotation.Rotate(Vector3(0.0f, kStrikeHeight, 0.0f));
}

// [SECTION] the stun gun's target

float Character::GetAttackScore(const Character* target, int* side, float range) const {
    if (!bike || !target || !target->bike)
        return 0.0f;
    const Vector3 offset = target->bike->position - bike->position;
    const float distance = offset.Length();
    if (distance * distance > range * range || distance <= 0.0f)
        return 0.0f; // out of range, or on top of the bike (no bearing)
    const Vector3 local = bike->rotation.Inverse().Rotate(offset);
    // The bearing from the bike's forward axis in degrees, negative on the left.
    float bearing = std::asin(std::clamp(local.z / distance, -1.0f, 1.0f)) * kRadToDeg;
    if (local.x < 0.0f)
        bearing = local.z < 0.0f ? -bearing - 180.0f : 180.0f - bearing;
    const float cone = distance < kCloseRange
                           ? kSideCone + (kCloseRange - distance) * kPerMetreClose * kSideConeOpening
                           : kSideCone;
    float best = 0.0f;
    for (int s : {-1, 1}) {
        const float off = std::fabs(s * kSideBearing - bearing);
        if (off >= cone)
            continue;
        const float score = (cone - off) * kAngleWeight + (range - distance);
        if (score > best) {
            best = score;
            if (side)
                *side = s;
        }
    }
    return best;
}

Character* Character::FindAttackTarget(int side, float range) const {
    Character* best = nullptr;
    float bestScore = 0.0f;
    const bool gangWar = IsGangWar();
    const BikerManager* manager = BikerManager::Instance();
    for (int i = 0; i < manager->GetRiderCount(); ++i) {
        Character* other = manager->GetCharacter(i);
        if (!other || other == this || other->inactive || (gangWar && other->team == team))
            continue;
        int otherSide = 0;
        const float score = GetAttackScore(other, &otherSide, range);
        if (score > bestScore && otherSide == side) {
            best = other;
            bestScore = score;
        }
    }
    return best;
}

// [SECTION] the stun gun

void Character::TazerHitEvent(int side) {
    if (ammunition < 1)
        return;
    ++tally.arcs;
    stunGunSide = side;
    stunGunTarget = FindAttackTarget(side, WeaponSettings::Instance()->GetRange(WEAPON_TAZER));
    if (stunGunTarget) {
        ++tally.hits;
        // The one charge is spent; the weapon drops once the arc is over.
        --ammunition;
        stunGunTime = kStunGunHold;
    } else {
        stunGunTime = kStunGunAirDischarge;
    }
    PlaySound("tazer", &position, 1.0f);
}

void Character::UpdateTazer(float dt) {
    if (inactive || !bike || stunGunTime <= 0.0f || weaponCharge <= 0.0f)
        return;
    if (!puppet || !puppet->IsWeaponBusy()) {
        EndArc();
        return;
    }
    const int held = weapon.GetKind();
    const WeaponSettings* weapons = WeaponSettings::Instance();
    if (FindAttackTarget(stunGunSide, weapons->GetRange(held)) != stunGunTarget) {
        EndArc(); // the target left the cone, or another came into it
        return;
    }
    if (!arc)
        arc = std::make_unique<LightningArc>();
    arc->start = WeaponTip();
    if (stunGunTarget) {
        Character& target = *stunGunTarget;
        if (target.TakeHit(dt * target.GetHitDamage(weapons->GetDamage(held)), this))
            stunGunTime = 0.0f; // made woosy
        arc->end = target.HeadPosition();
        arc->SetEnds(dt, true);
        stunGunTime = std::max(0.0f, stunGunTime - dt);
        weaponCharge -= dt;
        if (weaponCharge < 0.0f) {
            ammunition = 0;
            puppet->SetHitEvent(kStunGunEndEventTime,
                                stunGunSide < 0 ? ANM_TAZER_OUT_LEFT : ANM_TAZER_OUT_RIGHT, true);
            weaponCharge = 0.0f;
        }
        if (stunGunTime > 0.0f && weaponCharge > 0.0f)
            HoldStunGun();
    } else {
        // A discharge into the air, crackling somewhere out on its side of the bike
        // (across is the bike's z, negative on the left).
        const float u = RandomBelowOne(), v = RandomSignedBelowOne(), w = RandomSignedBelowOne();
        const Vector3 reach(w * kAirReachScatter, v * kAirReachScatter, u * stunGunSide * kAirReachAcross);
        arc->end = arc->start + bike->rotation.Rotate(reach);
        arc->SetEnds(dt, false);
        stunGunTime = std::max(0.0f, stunGunTime - dt);
    }
    if (stunGunTime <= 0.0f || weaponCharge <= 0.0f)
        EndArc();
}

void Character::HoldStunGun() {
    const int held =
        (stunGunSide < 0 ? ANM_TAZER_LOOP_LEFT : ANM_TAZER_LOOP_RIGHT) + LeanOffset(bike->GetLeanAngle());
    if (puppet->GetCurrentAnimation() != held && puppet->GetRequestedAnimation() != held)
        puppet->PlayActionLoop(held);
    puppet->SetWeaponBusy(true);
}

void Character::EndArc() {
    stunGunTime = 0.0f;
    stunGunTarget = nullptr;
    // The held pose ends with the arc (a pick-up that waited for it arrives now).
    const int animation = puppet ? puppet->GetCurrentAnimation() : -1;
    if (animation >= ANM_TAZER_LOOP_LEFT && animation <= ANM_TAZER_LOOP_RIGHT_LEAN_RIGHT &&
        puppet->IsActionLooping())
        puppet->StopAction(false);
    if (weapon.IsTazer() && ammunition <= 0 && weaponDropTimer <= 0.0f)
        weaponDropTimer = kWeaponDropDelay;
}

Vector3 Character::HeadPosition() const {
    if (puppet && puppet->GetBoneCount() > CharacterPuppet::kHeadBone)
        return puppet->GetBoneMatrix(CharacterPuppet::kHeadBone).pos;
    return position + Vector3(0.0f, kHeadHeight, 0.0f);
}
