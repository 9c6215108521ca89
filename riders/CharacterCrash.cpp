// A rider whose bike crashes: the bike is told how to crash (with its pieces where a
// player sees it, unseen otherwise), the body flies as the rider's ragdoll beside the
// crashing bike, and 2.0 s later the rider rides the reset bike again. At most two bodies
// fly for the computer riders; a computer rider crashing out of view costs no physics.
// Also the ragdoll's frame (its update and the air's drag on the spine) and the switch
// of a rider's activity.
#include "riders/Character.h"

#include "core/Debug.h"
#include "core/GameModes.h"
#include "core/MessageNames.h"
#include "core/MessageServer.h"
#include "game/GameParameters.h"
#include "game/GameSettings.h"
#include "game/LevelSettings.h"
#include "game/PlayerInfo.h"
#include "physics/Bike.h"
#include "physics/BikeController.h"
#include "physics/BikeSfx.h"
#include "physics/Ragdoll.h"
#include "physics/RigidBody.h"
#include "physics/Vehicle.h"
#include "render/Hud.h"
#include "render/TextManager.h"
#include "riders/BikerManager.h"
#include "riders/CharacterPuppet.h"

#include <algorithm>

namespace {

// A crash is seen when this sphere around the rider lies in a player's view.
constexpr float kCrashSeenRadius = 10.0f;
constexpr float kCrashShakeSeconds = 1.0f;
// Air resistance waits this long while the bike does not crash (a knocked-off body).
constexpr float kNoAirResistanceDelay = 99.0f;
// The drag is tuned per 50 Hz frame.
constexpr float kDragFrameTime = 0.02f;
constexpr int kTextLeaderCrashedOnePlayer = 3227;
constexpr int kTextLeaderCrashedTwoPlayers = 3250;

bool DefaultCrashSeen(const Vector3& at) {
    return PlayerInfo::Instance()->IsSphereVisible(at, kCrashSeenRadius);
}

Character::CrashSeenTest crashSeenTest = DefaultCrashSeen;

} // namespace

void Character::SetCrashSeenTest(CrashSeenTest test) { crashSeenTest = test ? test : DefaultCrashSeen; }

bool Character::IsCrashSeen() const { return crashSeenTest(position); }

// [SECTION] the crash messages

void Character::HandleCrash(void* data, bool finishingMove) {
    const int kind = !finishingMove && data ? *static_cast<int*>(data) : 0;
    if (!finishingMove) {
        ++bikeCrashes;
        lastCrashSeverity = kind;
    }
    crashedAlone = !finishingMove;
    if (state != CHAR_STATE_RIDING && state != CHAR_STATE_WOOSY)
        return;
    const bool seen = finishingMove || IsCrashSeen();
    SendCrashToBike(kind, seen, finishingMove);
    PlaySound("bike crash", &position, 1.0f);
    if ((seen && Ragdoll::GetCountInWorld() < kMaxFlyingBodies) || IsHuman()) {
        StartRagdoll(lastFrameTime, GameSettings::Instance()->ragdollStiffnessDefault, true);
        if (finishingMove)
            PushRagdollWithBike();
    }
    DropWeapon();
    PlayVoice("crashing", 0.0f);
    crashTimer = kCrashTime;
    SetState(CHAR_STATE_CRASHED);
    Hud::Instance()->Shake(id, kCrashShakeSeconds);
    ShowLeaderDownPopup(kTextLeaderCrashedOnePlayer, kTextLeaderCrashedTwoPlayers);
}

void Character::SendCrashToBike(int kind, bool seen, bool finishingMove) {
    if (!bike)
        return;
    MessageServer* server = MessageServer::Instance();
    int zero = 0;
    if (!seen)
        server->SendMessageTo(bike, messages::kActivateInvisibleCrash.Id(), &zero);
    else if (finishingMove)
        server->SendMessageTo(bike, messages::kActivateFinalCrashingBike.Id(), &zero);
    else
        server->SendMessageTo(bike, messages::kActivateCrashingBike.Id(), &kind);
}

void Character::PushRagdollWithBike() {
    if (!ragdoll || !bike)
        return;
    const Vector3 linear = bike->crash.crashLinearVelocity;
    for (RigidBody* body : ragdoll->GetBodies())
        body->ApplyLinearImpulse(linear * body->GetMass());
    if (RigidBody* spine = ragdoll->GetSpineBody())
        spine->ApplyAngularImpulse(bike->crash.crashAngularVelocity * (spine->GetMass() * 0.5f));
}

void Character::DropWeapon() {
    if (puppet) {
        // A pick-up waiting on a swing is lost with the crash: nothing is handed over.
        puppet->SetDeferredWeapon(WEAPON_NONE);
        puppet->SetWeaponBusy(false);
    }
    gunReady = false;
    weapon.SetKind(WEAPON_NONE);
}

void Character::ShowLeaderDownPopup(int textOnePlayer, int textTwoPlayers) {
    GameParameters* parameters = GameParameters::Instance();
    if (parameters->raceType != kRaceTypeGangWar || teamLeader ||
        team != BikerManager::Instance()->bandanaTeam)
        return;
    Character* other = BikerManager::Instance()->GetCharacter(id ^ 1);
    if (!other || !other->IsHuman() || !IsNearOtherLeader())
        return;
    const int layout = id == 0 ? parameters->controller_layout : parameters->controller_layout_2;
    const int text = (parameters->player_count == 2 ? textTwoPlayers : textOnePlayer) + 1000 * layout;
    Hud::Instance()->ShowPopupMessage(other->id, TextManager::Instance()->GetText(text), kLeaderPopupSeconds,
                                      true, kLeaderPopupPriority, true);
}

// [SECTION] the crash timer

void Character::UpdateCrashTimer(float dt) {
    crashTimer -= dt;
    if (crashTimer >= 0.0f)
        return;
    MessageServer* server = MessageServer::Instance();
    int zero = 0;
    server->SendMessageTo(bike, messages::kDeactivateCrashingBike.Id(), &zero);
    Extinguish();
    if (takenBike) {
        if (GameParameters::Instance()->game_mode == kGameModeJackBike)
            TakeBackOwnBike();
        takenBike = nullptr;
    }
    if (ragdoll)
        ragdoll->RemoveFromWorld();
    stamina = 1.0f;
    SetState(CHAR_STATE_RIDING);
    if (IsHuman())
        server->SendMessage(0, messages::kDeleteAllAirborneProjectiles.Id(), &zero);
    UpdateTransform();
    if (puppet)
        puppet->ResetAnimation();
    justRespawned = true;
}

// In jack bike mode a rider that crashes a taken bike rides on on its own bike, put back
// behind the crashed one.
void Character::TakeBackOwnBike() {
    const float trackLength = BikerManager::Instance()->trackLength;
    if (trackLength > 0.0f) {
        const float back = GameSettings2::Instance()->failJackAIRespawnDistance *
                           LevelSettings::Instance()->rabbitMaxDistance / trackLength;
        takenBike->SetTrackPosition(bike->trackPlace.totalTrackPosition - back);
    }
    takenBike->StoreSafeTrackPosition();
    int zero = 0;
    MessageServer::Instance()->SendMessageTo(takenBike, messages::kReset.Id(), &zero);
    SwapBikes(takenBike);
}

// [SECTION] the ragdoll's frame

Vector3 Character::AirResistance(const Vector3& velocity, float resistance, float dt) {
    const float share = std::min(1.0f, resistance * velocity.LengthSquared() * dt / kDragFrameTime);
    return velocity * -std::max(0.0f, share);
}

void Character::UpdateAnimation(float frameTime) {
    if (inactive || !bike)
        return;
    const float dt = CharacterFrameTime(frameTime);
    if (state != CHAR_STATE_CRASHED && state != CHAR_STATE_FALLEN) {
        if (ragdoll && ragdoll->IsActive()) {
            DebugError("Ragdoll was still active, must not happen!\n");
            ragdoll->RemoveFromWorld();
        }
        if (puppet)
            puppet->Update(dt);
        return;
    }
    if (ragdoll && ragdoll->IsActive()) {
        ragdoll->Update(dt);
        SlowRagdollInAir(dt);
    }
    if (puppet)
        puppet->StopSounds();
}

void Character::SlowRagdollInAir(float dt) {
    RigidBody* spine = ragdoll->GetSpineBody();
    if (!spine)
        return;
    const GameSettings& settings = *GameSettings::Instance();
    const float delay =
        bike->crash.crashState != kCrashRiding ? settings.ragdollAirResistanceDelay : kNoAirResistanceDelay;
    if (ragdoll->GetActiveTime() <= delay)
        return;
    const Vector3 change = AirResistance(spine->GetLinearVelocity(), settings.ragdollAirResistance, dt);
    spine->ApplyLinearImpulse(change * spine->GetMass());
}

// [SECTION] activity

void Character::UpdateActiveState() {
    if (requestedInactive != inactive) {
        inactive = requestedInactive;
        if (bike && inactive)
            LeaveRace();
        else if (bike && bike->GetVehicle())
            bike->GetVehicle()->AddToWorld();
    }
    if (!inactive)
        return;
    if (bike && bike->GetVehicle() && bike->GetVehicle()->IsInWorld())
        bike->GetVehicle()->RemoveFromWorld();
    if (ragdoll && ragdoll->IsActive())
        ragdoll->RemoveFromWorld();
}

void Character::LeaveRace() {
    StopAllVoices();
    if (bike->sfx)
        bike->sfx->StopSounds();
    if (bike->GetVehicle())
        bike->GetVehicle()->RemoveFromWorld();
    if (controller)
        controller->OnRespawn();
}
