/*
 * Turns the riders around one computer rider into at most one pending command. Update first runs
 * the throw timers down, and while attackHoldOff lasts it does little more than keep throw
 * warnings current. Otherwise ChooseAttack scores the other riders and may write a punch or jack
 * itself, the best ranged score goes on to UpdateThrow or UpdateGun, and in combat a glance may
 * take the slot if it is still empty. These steps share pendingCommand, so a later one replaces an
 * earlier one until TakeCommand empties it. The settings and their derived scales are static, so a
 * change reaches the other instances too.
 */
#include "riders/ai/AiCombatHitController.h"

// Index:
//   [SECTION] settings and life
//   [SECTION] the frame
//   [SECTION] throws
//   [SECTION] the shotgun
//   [SECTION] melee and jacks
//   [SECTION] looks

#include "core/Debug.h"
#include "core/GameModes.h"
#include "core/MathUtil.h"
#include "core/Quaternion.h"
#include "core/Serializer.h"
#include "core/TimeInfo.h"
#include "game/DifficultySettings.h"
#include "game/GameParameters.h"
#include "game/GameSettings.h"
#include "game/SaveData.h"
#include "physics/Bike.h"
#include "physics/BikeController.h"
#include "physics/BikeTrack.h"
#include "riders/BikerManager.h"
#include "riders/Character.h"
#include "riders/Weapon.h"
#include "riders/ai/ComputerBikeController.h"

#include <algorithm>
#include <cmath>

AiCombatHitController::Settings AiCombatHitController::settings;
AiCombatHitController::Derived AiCombatHitController::derived;

namespace {

// The gun's sector is 45 degrees either side, opening to 160 degrees at 0 m.
constexpr float kGunSectorHalfWidth = 45.0f;
constexpr float kGunSectorWidening = 115.0f;
constexpr float kGunCloseDistance = 3.5f;
// One degree outweighs the whole distance term, which is at most 20, so the gun score ranks riders
// by bearing first and by nearness second.
constexpr float kGunScorePerDegree = 50.0f;
constexpr float kQuarterTurn = 90.0f;
constexpr float kHalfTurn = 180.0f;
// The arming delay of a throw and the aim time of a shot: this plus up to as much again.
constexpr float kArmingDelayBase = 0.5f;
constexpr float kArmingDelaySpread = 0.5f;
constexpr float kAimTimeBase = 0.5f;
// A glance at the combat target every 2 to 6 s, while the rider is at most 1 m behind
// it; a rider more than 5 m ahead looks back.
constexpr float kLookIntervalBase = 2.0f;
constexpr float kLookIntervalSpread = 4.0f;
constexpr float kLookMinGap = -1.0f;
constexpr float kLookBackGap = 5.0f;
// Track distances searched without a bike's cache.
constexpr int kNoTrackUser = -1;

// A rider without a controller is judged by its own human flag instead.
bool IsComputer(const Character& rider) {
    if (BikeController* controller = rider.GetController())
        return controller->IsComputerControlled() != 0;
    return !rider.IsHuman();
}

bool IsGangWar() { return GameParameters::Instance()->raceType == kRaceTypeGangWar; }

// The other bike's position in this bike's axes (x ahead, y up, z to the right).
Vector3 LocalOffset(const Bike& own, const Bike& other) {
    return own.rotation.Inverse().Rotate(other.position - own.position);
}

// Stops at exactly 0. The throw code compares throwInterval and throwTargetDelay with 0 by
// equality, so a countdown that ran past it would never read as finished.
float CountDown(float value, float dt) { return std::max(0.0f, value - dt); }

} // namespace

// [SECTION] settings and life

void AiCombatHitController::UpdateDerivedValues() {
    // With the default settings the scales are 1 / 0.8 = 1.25 along the bike and 1 / 2.0 = 0.5 out
    // from it, and reachSquared is 7.84 + 1.21 = 9.05, a reach of about 3 m.
    const float along = settings.punchRangeMaxAlongBike - settings.punchRangeMinAlongBike;
    const float out = settings.punchRangeMaxOutFromBike - settings.punchRangeMinOutFromBike;
    if (along == 0.0f || out == 0.0f)
        DebugWarning("AiCombatHitController::UpdateDerivedValues - a punch range of no width scores 0");
    derived.alongScale = along != 0.0f ? 1.0f / along : 0.0f;
    derived.outScale = out != 0.0f ? 1.0f / out : 0.0f;
    derived.reachSquared = settings.punchRangeMaxOutFromBike * settings.punchRangeMaxOutFromBike +
                           settings.punchRangeMaxAlongBike * settings.punchRangeMaxAlongBike;
}

AiCombatHitController::AiCombatHitController(Character* rider) : rider(rider) {
    landingPoint = Vector3();
    Reset();
}

// Puts this instance back to its start but leaves the shared settings as they are; just the scales
// are worked out from them again.
void AiCombatHitController::Reset() {
    pendingCommand = kNoCommand;
    attackHoldOff = 0.0f;
    throwInterval = 0.0f;
    lookTimer = 0.0f;
    gunTarget = nullptr;
    aimTimer = 0.0f;
    aimDirection = kNoAimDirection;
    throwArmed = false;
    armingDelay = 0.0f;
    projectileWarningSfxScore = 0.05f;
    // The sign carries the state: -1 means no target delay is running, above 0 it counts down, and
    // exactly 0 means the throw is ready.
    throwTargetDelay = -1.0f;
    landingPoint = Vector3();
    landingLead = 0.0f;
    UpdateDerivedValues();
}

void AiCombatHitController::Serialize(Serializer& s, const char* name) {
    s.BeginSection("combat strategy", name);
    s.SerializeFloat("put gun away score", settings.putGunAwayScore);
    s.SerializeFloat("get gun out score", settings.getGunOutScore);
    s.SerializeFloat("aim at character score", settings.aimAtCharacterScore);
    s.SerializeFloat("human targetting preference", settings.humanTargettingPreference);
    s.SerializeFloat("minimum time between jacking the same character", settings.minTimeBetweenJacks);
    s.SerializeFloat("maxGrenadeDistance", settings.maxGrenadeDistance);
    s.SerializeFloat("maxMolotovDistance", settings.maxMolotovDistance);
    s.SerializeFloat("minProjectileLaunchAheadDistance", settings.minProjectileLaunchAheadDistance);
    s.SerializeFloat("maxWarningDistance", settings.maxWarningDistance);
    s.SerializeFloat("maxWarningDistanceBehind", settings.maxWarningDistanceBehind);
    s.SerializeFloat("grenadeTargetForward", settings.grenadeTargetForward);
    s.SerializeFloat("molotovTargetForward", settings.molotovTargetForward);
    s.SerializeFloat("minimumThrowSpeedKPH", settings.minimumThrowSpeedKph);
    s.SerializeFloat("projectileWarningSFXScore", projectileWarningSfxScore);
    s.SerializeFloat("targetDelay", settings.targetDelay);
    s.SerializeFloat("targetDelayRandomVariation", settings.targetDelayRandomVariation);
    s.SerializeFloat("throwIntervalTime", settings.throwIntervalTime);
    s.SerializeFloat("punchRangeMaxAlongBike", settings.punchRangeMaxAlongBike);
    s.SerializeFloat("punchRangeMinAlongBike", settings.punchRangeMinAlongBike);
    s.SerializeFloat("punchRangeMaxOutFromBike", settings.punchRangeMaxOutFromBike);
    s.SerializeFloat("punchRangeMinOutFromBike", settings.punchRangeMinOutFromBike);
    s.SerializeFloat("scoreHitThreshold(<2.0)", settings.scoreHitThreshold);
    s.SerializeFloat("hitProbability", settings.hitProbability);
    s.EndSection();
    // PunchScore and GetPunchScore read the derived values, not the ranges, so these must follow
    // any change of the punch settings.
    UpdateDerivedValues();
}

// Empties the slot as it reads it, so one decision is handed out once.
int AiCombatHitController::TakeCommand() {
    const int command = pendingCommand;
    pendingCommand = kNoCommand;
    return command;
}

// [SECTION] the frame

void AiCombatHitController::Update(float dt, bool inCombat, Character* target) {
    if (!rider)
        return;
    const int kind = rider->GetWeaponKind();
    const bool shotgun = kind == WEAPON_SAWED_OFF_SHOTGUN;
    const bool gunUp = shotgun && rider->gunReady;
    const bool gangWar = IsGangWar();
    // A delay of -1 is left alone here, as counting it down would clamp it to 0 and make the throw
    // ready. Both throw timers run before the hold-off check, so they go on during a hold-off.
    if (throwTargetDelay > 0.0f)
        throwTargetDelay = CountDown(throwTargetDelay, dt);
    if (throwInterval > 0.0f)
        throwInterval = CountDown(throwInterval, dt);

    BikerManager* manager = BikerManager::Instance();
    if (attackHoldOff > 0.0f) {
        // Holding off: only the landing point and the human targets' warnings go on.
        for (int i = 0; i < manager->GetRiderCount(); ++i) {
            // The score is dropped; the call is made for what it does on the way. Besides the
            // landing point and the warning it can start the target delay if throwInterval has run
            // out, as it may have after a punch.
            Character* candidate = manager->GetCharacter(i);
            if (candidate && !IsComputer(*candidate))
                GetThrowScore(*candidate);
        }
        attackHoldOff = CountDown(attackHoldOff, dt);
        return;
    }

    // Candidates must beat 0 strictly, so bestRider stays null when nobody scores, and of two
    // equal scores the earlier rider keeps the place.
    float bestScore = 0.0f;
    Character* bestRider = nullptr;
    int bestDirection = kAimAhead;
    pendingCommand = kNoCommand;
    ChooseAttack(dt, gangWar, shotgun, &bestScore, &bestRider, &bestDirection);

    if (!shotgun) {
        if (kind == WEAPON_MOLOTOV || kind == WEAPON_GRENADE)
            UpdateThrow(bestScore, dt);
    } else if (gunUp && bestScore >= settings.putGunAwayScore) {
        UpdateGun(bestScore, bestRider, bestDirection, dt);
    }

    // A glance uses the same slot as an attack, so it has to wait for a frame in which no attack
    // was chosen.
    if (inCombat && pendingCommand == kNoCommand)
        UpdateLook(dt, target);
}

void AiCombatHitController::ChooseAttack(float dt, bool gangWar, bool shotgun, float* bestScore,
                                         Character** bestRider, int* bestDirection) {
    BikerManager* manager = BikerManager::Instance();
    for (int i = 0; i < manager->GetRiderCount(); ++i) {
        Character* candidate = manager->GetCharacter(i);
        if (!candidate || candidate == rider || candidate->IsInactive() || !candidate->GetBike())
            continue;
        if (gangWar && candidate->team == rider->team)
            continue;
        // Ranged.
        if (!shotgun) {
            // Called whatever the rider carries: without a petrol bomb or grenade it returns 0
            // before it touches the landing point.
            const float score = GetThrowScore(*candidate);
            if (score > *bestScore) {
                *bestScore = score;
                *bestRider = candidate;
            }
        } else {
            int direction = kAimAhead;
            const float score = GetGunScore(*candidate, &direction);
            if (score > 0.0f && score > *bestScore) {
                *bestScore = score;
                *bestRider = candidate;
                *bestDirection = direction;
            }
        }
        // Melee.
        bool left = false;
        const float punch = GetPunchScore(*candidate, &left);
        // Scaling by dt makes the chance a rate per second that hardly depends on the frame rate.
        // A score of 1.5 with hitProbability 1 gives 2.5 % in a frame of 1/60 s, about 1.5 hits a
        // second until the hold-off begins. Below the threshold no random number is drawn, which
        // matters for runs repeated from a seed.
        if (punch > settings.scoreHitThreshold && Random01() < settings.hitProbability * punch * dt)
            ChoosePunch(*candidate, left);
        // Jack.
        if (MayJack(*candidate, gangWar))
            pendingCommand = kCommandJack;
    }
}

// [SECTION] throws

float AiCombatHitController::GetThrowScore(Character& candidate) {
    const int kind = rider->GetWeaponKind();
    if (kind != WEAPON_MOLOTOV && kind != WEAPON_GRENADE)
        return 0.0f;
    // Throws are aimed at human riders alone, and in a gang war a rider wearing the team bandana
    // does not throw.
    if (IsComputer(candidate) || (IsGangWar() && rider->HasTeamBandana()))
        return 0.0f;
    const GameSettings* game = GameSettings::Instance();
    const bool molotov = kind == WEAPON_MOLOTOV;
    // Must be set before the scoring and the warning below, which both measure from landingPoint.
    landingPoint = molotov
                       ? rider->GetThrowLandingPoint(game->petrolBombVelocity, game->molotovIndicatorOffset)
                       : rider->GetThrowLandingPoint(game->grenadeVelocity, 0.0f);
    float score = 0.0f;
    if (throwInterval == 0.0f) {
        score = molotov
                    ? GetThrowAimScore(candidate, settings.molotovTargetForward, settings.maxMolotovDistance)
                    : GetThrowAimScore(candidate, settings.grenadeTargetForward, settings.maxGrenadeDistance);
    }
    // Comes after the scoring because that may have just started the target delay and refreshed
    // landingLead, which the warning uses.
    WarnThrowTarget(candidate);
    return score;
}

float AiCombatHitController::GetThrowAimScore(const Character& candidate, float forward, float maxDistance) {
    const Bike* bike = candidate.GetBike();
    BikeTrack* track = BikeTrack::Get();
    if (!bike || !track)
        return 0.0f;
    // The point aimed at lies `forward` metres ahead of the candidate along its bike's own axis,
    // so it turns with the bike.
    const Vector3 aimPoint = bike->position + bike->rotation.Rotate(Vector3(forward, 0.0f, 0.0f));
    // The landing point's lap fraction (searched, no bike's cache) against the bike's own.
    float lead = track->FindDistance(landingPoint, kNoTrackUser) - bike->trackPlace.lapFraction;
    // Takes the short way round the lap across the start line: a landing point at 0.01 and a bike
    // at 0.99 give -0.98, which becomes 0.02, or 20 m ahead on a lap of 1000 m.
    if (lead < -0.5f)
        lead += 1.0f;
    else if (lead > 0.5f)
        lead -= 1.0f;
    landingLead = lead * track->GetLength();
    const bool ahead = landingLead > settings.minProjectileLaunchAheadDistance;
    // The distance counts just for starting the delay, and a delay already running or finished is
    // not drawn again. With the defaults it lasts 3 - 0.5 + 0 to 1, so 2.5 to 3.5 s.
    if ((aimPoint - landingPoint).Length() < maxDistance && ahead && throwTargetDelay < 0.0f) {
        throwTargetDelay = settings.targetDelay - settings.targetDelayRandomVariation / 2.0f +
                           Random01() * settings.targetDelayRandomVariation;
    }
    // Once the delay is over, the landing point still has to be far enough ahead of the bike in
    // this very frame.
    return throwTargetDelay == 0.0f && ahead ? 1.0f : 0.0f;
}

void AiCombatHitController::UpdateThrow(float score, float dt) {
    // Losing the score disarms the throw but keeps throwTargetDelay, so a target that lines up
    // again needs a new arming delay and not a new target delay.
    if (score <= kArmScore) {
        throwArmed = false;
        return;
    }
    if (!throwArmed)
        armingDelay = Random01() * kArmingDelaySpread + kArmingDelayBase;
    throwArmed = true;
    armingDelay -= dt;
    if (armingDelay > 0.0f)
        return;
    pendingCommand = kCommandThrow;
    // Hold-off and interval run side by side: with the default 5 s interval, other attacks are
    // possible again after 3 s and the next throw can be lined up 2 s later.
    attackHoldOff = kThrowHoldOff;
    throwInterval = settings.throwIntervalTime;
    // Back to "not running", or the next throw would count as ready as soon as the interval ends.
    throwTargetDelay = -1.0f;
    throwArmed = false;
}

void AiCombatHitController::WarnThrowTarget(Character& candidate) {
    const bool lined = throwTargetDelay >= 0.0f;
    // throwInterval starts at its full value on a throw, so with the defaults this holds from 5
    // down to 4.4 s, the first 0.6 s after the throw.
    const bool justThrown = throwInterval > settings.throwIntervalTime - kThrowWarningTime;
    if ((!lined && !justThrown) || IsComputer(candidate) || !candidate.GetBike())
        return;
    if ((candidate.GetBike()->position - landingPoint).Length() >= settings.maxWarningDistance)
        return;
    // While throwInterval runs no aim score is worked out, so after a throw landingLead still
    // holds the last value from before it.
    candidate.SetIncomingProjectile(landingPoint, landingLead, rider->GetWeaponKind(), false, false);
    rider->SetAimMarker(landingPoint);
}

// [SECTION] the shotgun

float AiCombatHitController::GunScore(const Vector3& local, float distance, int* direction) {
    *direction = kAimAhead;
    if (distance > kGunRange)
        return 0.0f;
    float bearing = 0.0f;
    // Keeps the division below away from a distance of zero; such a rider counts as straight
    // ahead.
    if (distance >= kMinBearingDistance) {
        // The arcsine covers -90 to 90 degrees and folds the rear onto the front, hence the
        // correction by the sign of x. For x = -2, z = 4 it gives 63.4, corrected to 116.6: 26.6
        // off the right sector's centre, for a score of about 18.4 * 50 + 15.5 = 937.
        bearing = std::asin(std::clamp(local.z / distance, -1.0f, 1.0f)) * kRadToDeg;
        // Behind the bike the bearing runs on to +-180 (straight behind counts as 180).
        if (local.x < 0.0f)
            bearing = local.z >= 0.0f ? kHalfTurn - bearing : -kHalfTurn - bearing;
    }
    // Widens evenly as the rider gets closer: at 1.75 m, half the close distance, it is 45 + 57.5
    // = 102.5 degrees.
    const float halfWidth =
        distance < kGunCloseDistance
            ? kGunSectorHalfWidth + (kGunCloseDistance - distance) / kGunCloseDistance * kGunSectorWidening
            : kGunSectorHalfWidth;
    // The first sector that holds the bearing wins, so the order matters where they overlap, which
    // happens below 3.5 m. Further out they just touch, and a bearing exactly on an edge belongs
    // to none.
    for (int sector : {kAimLeft, kAimAhead, kAimRight}) {
        const float off = std::fabs(kQuarterTurn * float(sector) - bearing);
        if (off < halfWidth) {
            *direction = sector;
            return (halfWidth - off) * kGunScorePerDegree + (kGunRange - distance);
        }
    }
    return 0.0f;
}

float AiCombatHitController::GetGunScore(const Character& candidate, int* direction) const {
    *direction = kAimAhead;
    const Bike* own = rider->GetBike();
    const Bike* other = candidate.GetBike();
    if (!own || !other)
        return 0.0f;
    const float distance = (other->position - own->position).Length();
    float score = GunScore(LocalOffset(*own, *other), distance, direction);
    // Halving the score of computer riders, as the default does, narrows the angle at which they
    // are aimed at. To pass the default 800 at 10 m, a human may be about 29 degrees off a
    // sector's centre and a computer rider about 13.
    if (IsComputer(candidate))
        score *= settings.humanTargettingPreference;
    return score;
}

void AiCombatHitController::UpdateGun(float bestScore, Character* bestRider, int bestDirection, float dt) {
    if (bestScore > settings.aimAtCharacterScore) {
        // The aim time is drawn when the target changes, not each frame; a target that stays the
        // best keeps its running timer.
        if (bestRider != gunTarget) {
            gunTarget = bestRider;
            aimTimer = Random01() + kAimTimeBase;
        }
    } else {
        gunTarget = nullptr;
    }
    if (!gunTarget)
        return;
    SetAimDirection(bestDirection);
    aimTimer -= dt;
    if (aimTimer <= 0.0f) {
        pendingCommand = kCommandShotgun;
        // Forgetting the target makes the next shot, even at the same rider, draw a fresh aim time
        // of 0.5 to 1.5 s. A shot sets no hold-off, so this is what spaces the shots.
        gunTarget = nullptr;
    }
}

void AiCombatHitController::SetAimDirection(int direction) {
    // Sends a command on a change of sector alone, so the slot stays free while the aim is steady.
    // The start value 100 matches no sector, so the first call does send one.
    if (direction == aimDirection)
        return;
    aimDirection = direction;
    pendingCommand = direction == kAimLeft    ? ComputerBikeController::kCommandAimLeft
                     : direction == kAimRight ? ComputerBikeController::kCommandAimRight
                                              : ComputerBikeController::kCommandAimAhead;
}

// [SECTION] melee and jacks

float AiCombatHitController::PunchScore(const Vector3& local, bool* left) {
    *left = local.z <= 0.0f;
    // Each part reaches 1 at its minimum range and goes on rising closer in, as it is not capped.
    // With the defaults a rider at x = 0.7, z = 1.8 gets 0.4 * 1.25 + 1.0 * 0.5 = 1.0. The parts
    // are added, so one can count while the other is 0.
    const float along =
        std::max(0.0f, (settings.punchRangeMaxAlongBike - std::fabs(local.x)) * derived.alongScale);
    const float out =
        std::max(0.0f, (settings.punchRangeMaxOutFromBike - std::fabs(local.z)) * derived.outScale);
    return along + out;
}

float AiCombatHitController::GetPunchScore(const Character& candidate, bool* left) const {
    *left = false;
    // In survival mode computer riders are not punched, which leaves the humans as melee targets.
    if (GameParameters::Instance()->game_mode == kGameModeSurvival && IsComputer(candidate))
        return 0.0f;
    const Bike* own = rider->GetBike();
    const Bike* other = candidate.GetBike();
    if (!own || !other)
        return 0.0f;
    // A cheap first test that spares distant riders the rotation into bike axes. The limit is the
    // diagonal of the two maximum ranges, so no rider within both, at the same height, is lost.
    if ((other->position - own->position).LengthSquared() > derived.reachSquared)
        return 0.0f;
    return PunchScore(LocalOffset(*own, *other), left);
}

void AiCombatHitController::ChoosePunch(const Character&, bool left) {
    const GameSettings* game = GameSettings::Instance();
    // The chance of a finishing move is drawn for riders with a club alone; the others go straight
    // to the plain attack.
    if (rider->HasClub() && Random01() < game->aiFinishingMoveProbability)
        pendingCommand = left ? kCommandFinishLeft : kCommandFinishRight;
    else
        pendingCommand = left ? kCommandAttackLeft : kCommandAttackRight;
    // Spreads evenly around the average: an average of 2 s with a spread of 1 s gives 1.5 to 2.5
    // s. A hit frequency of 2 then halves that.
    float holdOff =
        game->averageTimeBetweenHits - game->hitIntervalSpread / 2.0f + Random01() * game->hitIntervalSpread;
    const DifficultySettings* difficulty = DifficultySettings::Instance();
    float frequency = 1.0f;
    if (IsGangWar()) {
        // A human leader's members hit as often as the settings say.
        const Character* leader =
            rider->GetTeamLeader() ? static_cast<const Character*>(rider->GetTeamLeader()) : rider;
        if (IsComputer(*leader))
            frequency = difficulty->GetGangwarHitFrequency();
    } else {
        frequency = difficulty->GetRaceHitFrequency();
    }
    // A frequency of 0 or below would never end the hold-off: it is left undivided.
    if (frequency > 0.0f)
        holdOff /= frequency;
    attackHoldOff = holdOff;
}

bool AiCombatHitController::MayJack(const Character& candidate, bool gangWar) const {
    if (!candidate.IsWoosy() || GameParameters::Instance()->game_mode == kGameModeJackBike)
        return false;
    const bool computer = IsComputer(candidate);
    // A rider with no leader above it counts as the leader of its gang.
    const bool computerLeader = gangWar && candidate.GetTeamLeader() == nullptr && computer;
    const Bike* own = rider->GetBike();
    SaveData* save = GameParameters::Instance()->GetSaveData(true);
    const bool unlocked = own && save && save->IsBikeUnlocked(own->variant);
    // Two kinds of target pass: a computer leader in a gang war, whatever is unlocked, or a human,
    // provided the save data has this rider's own bike variant unlocked.
    if (!computerLeader && (computer || !unlocked))
        return false;
    const int id = candidate.GetId();
    // The id indexes two per-rider arrays below, so it must be in range first.
    if (id < 0 || id >= kMaxRiders)
        return false;
    const float last = rider->lastCombatTime[id];
    // A time of 0 stands for no earlier combat and passes at once. Otherwise, with the default 180
    // s, a last time of 100 allows the jack once the total time is past 280.
    const bool longAgo =
        last == 0.0f || TimeInfo::Instance()->GetTotalTime() > last + settings.minTimeBetweenJacks;
    return longAgo && rider->allowedJackTargets[id] && candidate.IsAiJackDelayOver();
}

// [SECTION] looks

void AiCombatHitController::UpdateLook(float dt, Character* target) {
    if (!target)
        return;
    const float gap = BikerManager::Instance()->GetDistance(rider, target);
    // Returns before the countdown, so the look timer stands still while the rider is too far
    // behind. It starts at 0, so the first glance comes without a wait.
    if (gap <= kLookMinGap)
        return;
    lookTimer -= dt;
    if (lookTimer > 0.0f)
        return;
    LookAtTarget(*target, gap);
    lookTimer = Random01() * kLookIntervalSpread + kLookIntervalBase;
}

void AiCombatHitController::LookAtTarget(const Character& target, float gap) {
    const bool left = rider->IsOnLeft(&target);
    // A gap of exactly 5 m still takes the near look.
    if (gap > kLookBackGap)
        pendingCommand = left ? kCommandLookFarLeft : kCommandLookFarRight;
    else
        pendingCommand = left ? kCommandLookNearLeft : kCommandLookNearRight;
}
