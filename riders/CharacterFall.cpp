// A rider knocked off its bike: the body falls as the rider's ragdoll, lies for the
// respawn delay its settings give, and the rider rides again on its bike, put back on
// the track (a gang-war member leaves the race instead, until its leader brings it
// back). Also the fire on a burning rider, which boosting puts out.
#include "riders/Character.h"

#include "core/Debug.h"
#include "core/GameModes.h"
#include "core/MessageNames.h"
#include "core/MessageServer.h"
#include "core/TextFormat.h"
#include "core/TimeInfo.h"
#include "game/GameParameters.h"
#include "game/GameSettings.h"
#include "game/SaveData.h"
#include "physics/Bike.h"
#include "physics/BikeController.h"
#include "physics/Ragdoll.h"
#include "physics/RigidBody.h"
#include "render/Hud.h"
#include "render/TextManager.h"
#include "riders/BikerManager.h"
#include "riders/CharacterPuppet.h"
#include "riders/RiderTables.h"

#include <algorithm>
#include <cmath>

namespace {

// Large enough that subtracting a frame's dt is lost in float rounding, so a delay set to this
// stays put until SetRespawnDelay writes a real one.
constexpr float kNoRespawn = 1e9f;
constexpr int kTextKnockOffCount = 3232;
constexpr float kPopupSeconds = 1.5f;
constexpr int kPopupPriority = 9;
// The lift of a thrown body: the lean (radians) to degrees over 20, and the rise per
// metre of the last frame's motion.
constexpr float kLeanLift = 2.864789f * 0.2f;
constexpr float kSlowLiftSpeed = 200.0f;
// This is 1 / kSlowLiftSpeed, so the lift scaled by speed meets the full lift at 200 without a
// jump.
constexpr float kSlowLiftFactor = 0.005f;
constexpr float kMotionRise = 0.13333334f;
// A rider thrown below this speed is thrown up and forward, in its own axes.
constexpr float kSlowThrowSpeed = 20.0f;
const Vector3 kSlowThrow(0.0f, 12.0f, 20.0f);
constexpr float kSlowThrowScale = 50.0f;
constexpr int kTextBoostKeyPrompt = 3214;
constexpr const char* kBurningLoop = "burning loop";
constexpr float kBurningPopupSeconds = 1.0f;
constexpr int kBurningPopupPriority = 9;
// The crash a rider's burnt-out fire sends its bike.
constexpr int kCrashKindBurnOut = 5;

} // namespace

float Character::RespawnDelayFor(bool humanOrAlone, bool gangWar) {
    const GameSettings& settings = *GameSettings::Instance();
    if (gangWar)
        return humanOrAlone ? settings.fallOffResetTimeHumanGangWar : settings.fallOffResetTimeAiGangWar;
    return humanOrAlone ? settings.fallOffResetTimeHumanRace : settings.fallOffResetTimeAiRaceMode;
}

// crashedAlone is left over from the rider's last HandleCrash, which sets it unless a finishing
// move was the cause. A computer rider with the flag set therefore lies for the human delay.
void Character::SetRespawnDelay() {
    respawnDelay =
        RespawnDelayFor(IsHuman() || crashedAlone, GameParameters::Instance()->raceType == kRaceTypeGangWar);
}

// The kill total grows in each game mode, but only timed assault announces it, to player 0. Text
// ids step by 1000 per controller layout: layout 2 reads 3232 + 2000 = 5232.
void Character::CountKnockOff() {
    GameParameters* parameters = GameParameters::Instance();
    ++parameters->enemiesKilled;
    if (parameters->game_mode != kGameModeTimedAssault)
        return;
    const int layout = id == 0 ? parameters->controller_layout : parameters->controller_layout_2;
    const std::string text = TextManager::Instance()->GetText(kTextKnockOffCount + 1000 * layout);
    Hud::Instance()->ShowPopupMessage(0, FormatText(text, {parameters->enemiesKilled}), kPopupSeconds, true,
                                      kPopupPriority, true);
}

// Gives two points, one for the previous and one for the current position, both raised by the same
// lean height, so the difference between them is just the motion plus the rise. For lean 0.5,
// speed 50 and a level motion of 1.5 with lift, the height is 0.286 * 50 * 0.005 = 0.072 and the
// rise 0.2: the first point lies 0.072 up and the second 0.272.
Character::ThrowPoints Character::RagdollThrowPoints(float lean, float speed, const Vector3& previous,
                                                     const Vector3& current, bool lift) {
    float height = std::fabs(lean * kLeanLift);
    if (std::fabs(speed) < kSlowLiftSpeed)
        height = std::fabs(speed) * height * kSlowLiftFactor;
    const Vector3 motion = current - previous;
    // With lift, the length of the motion replaces its vertical part, so even a rider moving
    // downhill is thrown upwards.
    const float rise = lift ? motion.Length() * kMotionRise : motion.y;
    return {previous + Vector3(0.0f, height, 0.0f),
            Vector3(previous.x + motion.x, previous.y + height + rise, previous.z + motion.z)};
}

void Character::StartRagdoll(float dt, float stiffness, bool lift) {
    if (!ragdoll || ragdoll->IsInert())
        return;
    const float lean = bike ? bike->GetLeanAngle() : 0.0f;
    const float speed = bike ? bike->GetSignedSpeed() : 0.0f;
    const ThrowPoints points = RagdollThrowPoints(lean, speed, previousPosition, position, lift);
    ragdoll->Activate(dt, points.from, points.to, stiffness);
    if (puppet)
        puppet->PlayAction(ANM_TPOSE);
    RigidBody* spine = ragdoll->GetSpineBody();
    // The speed is signed, so a rider rolling backwards gets this push too. rotation turns the
    // impulse, (0, 600, 1000) in the rider's axes, into world axes.
    if (spine && speed < kSlowThrowSpeed)
        spine->ApplyLinearImpulse(rotation.Rotate(kSlowThrow) * kSlowThrowScale);
    // UpdateAnimation stops updating the puppet once the rider is crashed or fallen, so the T-pose
    // action gets its update here, with a zero time step.
    if (puppet)
        puppet->Update(0.0f);
}

// Returns true only when the rider has left the race. False covers both a rider still lying and
// one that has just respawned.
bool Character::UpdateFallen(float dt) {
    respawnDelay -= dt;
    if (respawnDelay > 0.0f)
        return false;
    respawnDelay = kNoRespawn;
    // Respawn sets the riding state, in which UpdateAnimation reports an active ragdoll as an
    // error, so the body has to be out of the world by then.
    if (ragdoll)
        ragdoll->RemoveFromWorld();
    stamina = 1.0f;
    Respawn();
    if (GameParameters::Instance()->raceType != kRaceTypeGangWar || !teamLeader)
        return false;
    // A member leaves the race; a human leader brings an unkilled one straight back.
    MarkKilled();
    // Calling UpdateActiveState directly applies the request at once: voices stop and the bike's
    // vehicle leaves the world before the leader may bring the rider back.
    requestedInactive = true;
    UpdateActiveState();
    if (!IsKilled() && teamLeader->IsHuman())
        teamLeader->SpawnTeamMember(this);
    return true;
}

void Character::Respawn() {
    SetState(CHAR_STATE_RIDING);
    DebugTrace("respawning char %d, and his bike. GameTime = %f\n", id,
               static_cast<double>(TimeInfo::Instance()->GetTotalTime()));
    MessageServer* server = MessageServer::Instance();
    int zero = 0;
    server->SendMessageTo(this, messages::kReset.Id(), &zero);
    if (bike)
        server->SendMessageTo(bike, messages::kReset.Id(), &zero);
    if (controller)
        controller->knockedOff = false;
    Extinguish();
    UpdateTransform();
    if (puppet)
        puppet->ResetAnimation();
    justRespawned = true;
    stunGunTime = 0.0f;
    stunGunTarget = nullptr;
    weaponDropTimer = 0.0f;
    humanControllerFlag = false;
    // Clears airborne projectiles for the whole race, not just this rider's, as the end of a
    // human's crash does in UpdateCrashTimer.
    if (IsHuman())
        server->SendMessage(0, messages::kDeleteAllAirborneProjectiles.Id(), &zero);
}

// [SECTION] burning

std::string Character::GetBoostKeyPrompt() const {
    // SetOnFire shows this text and Extinguish passes it again to clear the popup, so both must
    // build it here.
    return FormatTextWithString(TextManager::Instance()->GetText(kTextBoostKeyPrompt).c_str(),
                                GetKeyText(id, kKeyBoost).c_str());
}

void Character::SetOnFire(int owner) {
    // A rider already burning keeps its first fireOwner and its running timers; a second hit
    // changes nothing.
    if (IsOnFire() || (bike && bike->life.timeAlive < invulnerableTime))
        return;
    fireOwner = owner;
    burnTime = burningTime;
    burnBoostTime = burningBoostTime;
    if (puppet) {
        puppet->SetBurning(true);
        puppet->SetFireIntensity(1.0f);
    }
    StartLoopVoice(kVoiceBurning, kBurningLoop);
    if (!IsHuman() || id > 1)
        return;
    GameParameters* parameters = GameParameters::Instance();
    const int layout = id == 0 ? parameters->controller_layout : parameters->controller_layout_2;
    if (parameters->GetSaveData(true)->ConsumePopupCounter(id, kTextBoostKeyPrompt + 1000 * layout))
        Hud::Instance()->ShowPopupMessage(id, GetBoostKeyPrompt(), kBurningPopupSeconds, true,
                                          kBurningPopupPriority, true);
}

// Two timers race: burnTime runs down constantly and ends in a crash, while burnBoostTime runs
// down only with the boost button held and puts the fire out.
void Character::UpdateBurning(float dt) {
    burnTime -= dt;
    if (burnTime <= 0.0f) {
        burnTime = 0.0f;
        BurnOut();
    }
    if (controller && controller->IsBoostButtonDown())
        burnBoostTime -= dt;
    // With 0.5 s left of a 2 s boost time the share is 0.25, shown as 25 %. A zero boost time
    // gives share 0, and the fire goes out on its first update.
    const float share = burningBoostTime > 0.0f ? burnBoostTime / burningBoostTime : 0.0f;
    if (puppet)
        puppet->SetFireIntensity(share);
    if (IsHuman()) {
        // The last boosted frame can take burnBoostTime below zero, hence the clamp.
        const int percent = std::clamp(static_cast<int>(share * 100.0f), 0, 100);
        Hud::Instance()->SetMissionInfoTime(id, FormatText("%d %%", {percent}));
    }
    if (burnBoostTime <= 0.0f)
        Extinguish();
}

// The fire burnt out: rider 0 is credited with a burn-out of another rider, and the bike
// crashes.
void Character::BurnOut() {
    GameParameters* parameters = GameParameters::Instance();
    if (fireOwner == 0 && id != 0) {
        if (Character* burner = BikerManager::Instance()->GetCharacter(0)) {
            burner->CountKnockOff();
            // The profile's knock-out count is left alone in a two-player game, though
            // CountKnockOff has already raised the race total.
            if (parameters->player_count != 2)
                ++parameters->GetSaveData(true)->GetCurrentProfile().koCount;
        }
    }
    int kind = kCrashKindBurnOut;
    MessageServer::Instance()->SendMessageTo(this, messages::kBikeCrash.Id(), &kind);
}

// Respawn and UpdateCrashTimer call this whether or not the rider burns, so it must tolerate a
// fire that is already out. burnBoostTime is left as it is because SetOnFire refills it.
void Character::Extinguish() {
    burnTime = 0.0f;
    if (puppet)
        puppet->SetBurning(false);
    StopVoice(voices[kVoiceBurning]);
    if (id == 0 || id == 1)
        Hud::Instance()->ClearPopupMessage(id, GetBoostKeyPrompt());
}
