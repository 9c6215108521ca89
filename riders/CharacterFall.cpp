// A rider knocked off its bike: the body falls as the rider's ragdoll, lies for the
// respawn delay its settings give, and the rider rides again on its bike, put back on
// the track. Stand-ins until the crashes land: the ragdoll is only let go from the
// last frame's motion, and the respawn is the bike's reset; the respawn delay and the
// knock-off count are whole.
#include "riders/Character.h"

#include "core/Debug.h"
#include "core/GameModes.h"
#include "core/MessageNames.h"
#include "core/MessageServer.h"
#include "core/TextFormat.h"
#include "core/TimeInfo.h"
#include "game/GameParameters.h"
#include "game/GameSettings.h"
#include "physics/Bike.h"
#include "physics/BikeController.h"
#include "physics/Ragdoll.h"
#include "render/Hud.h"
#include "render/TextManager.h"
#include "riders/CharacterPuppet.h"

#include <cmath>

namespace {

constexpr float kNoRespawn = 1e9f;
constexpr int kTextKnockOffCount = 3232;
constexpr float kPopupSeconds = 1.5f;
constexpr int kPopupPriority = 9;
// The lift of a thrown body: the lean (radians) to degrees over 20, and the rise per
// metre of the last frame's motion.
constexpr float kLeanLift = 2.864789f * 0.2f;
constexpr float kSlowLiftSpeed = 200.0f;
constexpr float kSlowLiftFactor = 0.005f;
constexpr float kMotionRise = 0.13333334f;

} // namespace

float Character::RespawnDelayFor(bool humanOrAlone, bool gangWar) {
    const GameSettings& settings = *GameSettings::Instance();
    if (gangWar)
        return humanOrAlone ? settings.fallOffResetTimeHumanGangWar : settings.fallOffResetTimeAiGangWar;
    return humanOrAlone ? settings.fallOffResetTimeHumanRace : settings.fallOffResetTimeAiRaceMode;
}

void Character::SetRespawnDelay() {
    respawnDelay =
        RespawnDelayFor(IsHuman() || crashedAlone, GameParameters::Instance()->raceType == kRaceTypeGangWar);
}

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

void Character::StartRagdoll(float dt, float stiffness, bool lift) {
    if (!ragdoll || ragdoll->IsInert())
        return;
    const float lean = bike ? bike->GetLeanAngle() : 0.0f;
    const float speed = bike ? bike->GetSignedSpeed() : 0.0f;
    float height = std::fabs(lean * kLeanLift);
    if (std::fabs(speed) < kSlowLiftSpeed)
        height = std::fabs(speed) * height * kSlowLiftFactor;
    const Vector3 motion = position - previousPosition;
    const float rise = lift ? motion.Length() * kMotionRise : motion.y;
    const Vector3 from = previousPosition + Vector3(0.0f, height, 0.0f);
    const Vector3 to(previousPosition.x + motion.x, previousPosition.y + height + rise,
                     previousPosition.z + motion.z);
    ragdoll->Activate(dt, from, to, stiffness);
}

void Character::UpdateFallen(float dt) {
    respawnDelay -= dt;
    if (respawnDelay > 0.0f)
        return;
    respawnDelay = kNoRespawn;
    if (ragdoll)
        ragdoll->RemoveFromWorld();
    stamina = 1.0f;
    Respawn();
}

void Character::Respawn() {
    SetState(CHAR_STATE_RIDING);
    DebugTrace("respawning char %d, and his bike. GameTime = %f\n", id,
               static_cast<double>(TimeInfo::Instance()->GetTotalTime()));
    MessageServer* server = MessageServer::Instance();
    int zero = 0;
    if (bike)
        server->SendMessageTo(bike, messages::kReset.Id(), &zero);
    if (controller)
        controller->knockedOff = false;
    UpdateTransform();
    justRespawned = true;
}
