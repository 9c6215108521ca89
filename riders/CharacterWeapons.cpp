// The weapons a rider picks up and throws: "picked up weapon" with its ammunition
// table, the boost crates, the drop of an empty weapon, the throw of a grenade or a
// petrol bomb (the flying body is the launcher's, installed by the game elements), the
// landing points the throws aim at, and the warnings a player hears and sees of throws
// at it.
//
// [SECTION] pick-ups
// [SECTION] the drop timer and the fire prompt
// [SECTION] throws
// [SECTION] landing points
// [SECTION] warnings and markers
#include "riders/Character.h"

#include "core/Debug.h"
#include "core/MessageNames.h"
#include "core/MessageServer.h"
#include "core/RwAudio.h"
#include "core/TextFormat.h"
#include "game/GameParameters.h"
#include "game/GameSettings.h"
#include "game/PlayerInfo.h"
#include "game/SaveData.h"
#include "physics/Bike.h"
#include "physics/BikeTrack.h"
#include "render/Hud.h"
#include "render/TextManager.h"
#include "riders/CharacterPuppet.h"
#include "riders/ProjectileLauncher.h"
#include "riders/RiderTables.h"
#include "riders/WeaponSettings.h"

#include <cmath>

namespace {

// Kind 9 is what the crates send for the health pack.
constexpr int kHealthPackKind = 9;
constexpr int kTextFirePrompt = 3216;
constexpr float kFirePromptSeconds = 1.0f;
constexpr int kFirePromptPriority = 9;

constexpr float kThrowEventTime = 0.6f;
// Where a throw leaves the bike, in the bike's axes, and how the projectile turns.
const Vector3 kThrowStart(0.0f, 1.15f, -0.6f);
const Vector3 kThrowSpin(0.0f, 0.0f, 7.0f);

// The flight time of a throw with upward speed v.y: 2 |v.y| / 9.8.
constexpr float kTwoOverGravity = 2.0f * 0.10204081f;
// The ray of the aim's landing point, above and below the point on the ground plane.
constexpr float kAimRayAbove = 4.0f;
constexpr float kAimRayBelow = 20.0f;
// A warning whose countdown fell below this is over.
constexpr float kWarningOver = -50.0f;

const char* PickUpSound(int kind) {
    switch (kind) {
    case WEAPON_SAWED_OFF_SHOTGUN:
        return "collect gun weapon";
    case WEAPON_MOLOTOV:
        return "collect molotov";
    case WEAPON_GRENADE:
        return "collect grenade";
    default:
        return "collect any weapon";
    }
}

bool IsFiredKind(int kind) {
    return kind == WEAPON_SAWED_OFF_SHOTGUN || kind == WEAPON_MOLOTOV || kind == WEAPON_GRENADE;
}

int LayoutOf(int id) {
    const GameParameters* parameters = GameParameters::Instance();
    return id == 0 ? parameters->controller_layout : parameters->controller_layout_2;
}

// The throw's velocity setting of a thrown kind, in the bike's axes (forward +x).
Vector3 ThrowVelocity(int kind) {
    const GameSettings* settings = GameSettings::Instance();
    return kind == WEAPON_MOLOTOV ? settings->petrolBombVelocity : settings->grenadeVelocity;
}

} // namespace

// [SECTION] pick-ups

Character::Ammunition Character::AmmunitionFor(int kind) {
    const GameSettings* settings = GameSettings::Instance();
    switch (kind) {
    case WEAPON_SAWED_OFF_SHOTGUN:
        return {settings->gunAmmunition, 0.0f, true};
    case WEAPON_TAZER:
        return {1, WeaponSettings::Instance()->GetRate(WEAPON_TAZER), false};
    case WEAPON_GRENADE:
        return {settings->grenadeAmmunition, 0.0f, false};
    case WEAPON_MOLOTOV:
        return {settings->molotovAmmunition, 0.0f, false};
    default:
        return {};
    }
}

void Character::PickUpWeapon(int kind) {
    if (kind == kHealthPackKind) {
        PickUpHealthPack();
        return;
    }
    if (!Weapon::IsValidKind(kind)) {
        DebugWarning("Character %d: picked up weapon kind %d, which is none\n", id, kind);
        return;
    }
    if (kind == WEAPON_NONE) {
        // The empty weapon goes first; a pick-up the weapon was waiting for arrives after.
        HoldWeapon(WEAPON_NONE);
        if (puppet)
            puppet->SetWeaponBusy(false);
        return;
    }
    if (puppet && puppet->IsWeaponBusy()) {
        puppet->SetDeferredWeapon(kind);
        return;
    }
    if (puppet)
        puppet->SetDeferredWeapon(WEAPON_NONE);
    ShowFirePrompt(kind);
    const GameSettings* settings = GameSettings::Instance();
    if (bike)
        bike->AddBoost(settings->boostAddCollectWeapon, true);
    if (IsHuman()) {
        GameParameters* parameters = GameParameters::Instance();
        SaveData* save = parameters->GetSaveData(true);
        save->AddPoints(static_cast<int>(settings->pointsWeaponPickup), false);
        PlaySound(PickUpSound(kind), &position, 1.0f);
        if (parameters->player_count != 2)
            ++save->GetCurrentProfile().weaponUsed[kind];
    }
    if (kind == WEAPON_SAWED_OFF_SHOTGUN && !IsHuman())
        return; // a computer rider never holds the shotgun
    HoldWeapon(kind);
}

void Character::HoldWeapon(int kind) {
    const Ammunition taken = AmmunitionFor(kind);
    ammunition = taken.ammunition;
    weaponCharge = taken.charge;
    gunReady = taken.gunReady;
    if (gunReady)
        aimTarget = nullptr;
    weapon.SetKind(kind);
}

void Character::PickUpBoost() {
    if (IsHuman())
        PlaySound("collect nitro", &position, 1.0f);
    if (bike)
        bike->AddBoost(GameSettings::Instance()->boostAddCrate, true);
    Hud::Instance()->FlashNitroBar(id);
}

// [SECTION] the drop timer and the fire prompt

void Character::UpdateWeaponDropTimer(float dt) {
    if (weaponDropTimer <= 0.0f)
        return;
    weaponDropTimer -= dt;
    if (weaponDropTimer > 0.0f)
        return;
    weaponDropTimer = 0.0f;
    SendDrop();
}

void Character::SendDrop() {
    MessageServer* server = MessageServer::Instance();
    int none = WEAPON_NONE;
    if (server->IsRunning())
        server->SendMessageTo(this, messages::kPickedUpWeapon.Id(), &none);
    else
        PickUpWeapon(none);
}

std::string Character::GetFireKeyPrompt() const {
    return FormatTextWithString(TextManager::Instance()->GetText(kTextFirePrompt).c_str(),
                                GetKeyText(id, kKeyFire).c_str());
}

void Character::ShowFirePrompt(int kind) {
    if (!IsFiredKind(kind) || !IsHuman())
        return;
    SaveData* save = GameParameters::Instance()->GetSaveData(true);
    if (save->ConsumePopupCounter(id, kTextFirePrompt + 1000 * LayoutOf(id)))
        Hud::Instance()->ShowPopupMessage(id, GetFireKeyPrompt(), kFirePromptSeconds, true,
                                          kFirePromptPriority, true);
}

void Character::ClearFirePrompt() {
    if (id == 0 || id == 1)
        Hud::Instance()->ClearPopupMessage(id, GetFireKeyPrompt());
}

// [SECTION] throws

void Character::StartThrow(float lean, bool resumed) {
    if (!puppet || ammunition < 1 || !Weapon::IsThrownKind(weapon.GetKind()))
        return;
    if (!resumed && puppet->IsActionPlaying())
        return;
    ClearFirePrompt();
    puppet->PlayAction(ANM_THROW_GRENADE + LeanOffset(lean));
    puppet->SetHitEvent(kThrowEventTime, ANM_THROW_GRENADE, false);
    puppet->SetWeaponBusy(true);
}

void Character::ThrowProjectile() {
    if (!bike)
        return;
    --ammunition;
    const int kind = weapon.GetKind();
    const Vector3 start = bike->position + bike->rotation.Rotate(kThrowStart);
    if (Weapon::IsThrownKind(kind)) {
        ++tally.throws;
        ProjectileLauncher::Get()->Throw(kind, this, start, kQuaternionIdentity, kThrowSpin);
    }
    if (ammunition <= 0)
        SendDrop();
}

// [SECTION] landing points

float Character::ThrowFlightTime(const Vector3& velocity) { return std::fabs(velocity.y) * kTwoOverGravity; }

Vector3 Character::GetThrowLandingPoint(const Vector3& velocity, float extra) const {
    if (!bike)
        return position;
    BikeTrack* track = BikeTrack::Get();
    const float length = track ? track->GetLength() : 0.0f;
    if (length <= 0.0f)
        return bike->position; // no track path to measure along
    const float ahead = (velocity.x * ThrowFlightTime(velocity) + extra) / length;
    float fraction = bike->trackPlace.lapFraction + ahead;
    fraction -= std::floor(fraction);
    return track->TrackSpaceToWorld(fraction, bike->trackPlace.lateral, nullptr);
}

Vector3 Character::GetAimLandingPoint(const Vector3& velocity) const {
    if (!bike)
        return position;
    const Vector3 ground =
        bike->position + bike->rotation.Rotate(Vector3(ThrowFlightTime(velocity) * velocity.x, 0.0f, 0.0f));
    BikeTrack* track = BikeTrack::Get();
    Vector3 hit;
    if (track && track->CastRay(ground + Vector3(0.0f, kAimRayAbove, 0.0f),
                                ground - Vector3(0.0f, kAimRayBelow, 0.0f), &hit))
        return hit;
    return ground;
}

// [SECTION] warnings and markers

void Character::SetIncomingProjectile(const Vector3& point, float countdown, int kind, bool launched,
                                      bool throwerHuman) {
    if (!IsRiding() || (incomingProjectile && incomingLaunched))
        return;
    incomingProjectile = true;
    incomingPoint = point;
    incomingCountdown = countdown;
    incomingKind = kind;
    incomingLaunched = launched;
    incomingFromHuman = throwerHuman;
}

void Character::SetAimMarker(const Vector3& point) {
    if (!IsRiding())
        return;
    aimMarker = true;
    aimMarkerPoint = point;
}

void Character::FollowWithVoice(RiderVoice which, const char* event) {
    StartLoopVoice(which, event);
    if (voices[which])
        voices[which]->SetPosition(position);
}

void Character::UpdateProjectileWarnings() {
    // A player hears a throw at it only while the warning is renewed.
    if (!incomingProjectile || !IsHuman()) {
        StopVoice(voices[kVoiceProjectileTarget]);
        StopVoice(voices[kVoiceIncomingProjectile]);
        return;
    }
    incomingProjectile = false;
    const bool grenade = incomingKind == WEAPON_GRENADE;
    if (incomingCountdown < kWarningOver) {
        StopVoice(voices[kVoiceProjectileTarget]);
        StopVoice(voices[kVoiceIncomingProjectile]);
    } else if (incomingLaunched) {
        FollowWithVoice(kVoiceIncomingProjectile,
                        grenade ? "incoming grenade launched" : "incoming molotov launched");
        StopVoice(voices[kVoiceProjectileTarget]);
    } else {
        FollowWithVoice(kVoiceProjectileTarget,
                        grenade ? "projectile target loop" : "projectile target loop molotov");
        StopVoice(voices[kVoiceIncomingProjectile]);
    }
}

void Character::RenderMarkers() {
    // A computer thrower's aiming point.
    ProjectileLauncher* launcher = ProjectileLauncher::Get();
    if (!IsHuman() && aimMarker) {
        launcher->RenderTargetMarker(aimMarkerPoint, false, false, false);
        aimMarker = false;
    }
    // A player holding a throw sees where it would land.
    const int held = weapon.GetKind();
    if (IsHuman() && Weapon::IsThrownKind(held))
        launcher->RenderTargetMarker(GetAimLandingPoint(ThrowVelocity(held)), false, true,
                                     id != PlayerInfo::Instance()->currentPlayer);
}
