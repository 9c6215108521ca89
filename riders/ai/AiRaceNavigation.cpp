/*
 * Turns a rider's place in the race into a steering angle and a desired speed. Steering aims at a
 * point of the planned path that can lie farther ahead as the bike goes faster. Speed comes either
 * from a gap controller, while the rider follows a target, or from a factor based on its progress
 * relative to the players', multiplied by the speed scale. The race factor starts from the stored
 * speed profile and is then adjusted for difficulty, traffic, ability or gang war, depending on
 * the mode. The follow target has to be set for the race factor as well, which is otherwise a
 * constant.
 */
#include "riders/ai/AiRaceNavigation.h"

#include "core/Debug.h"
#include "core/GameModes.h"
#include "core/MathUtil.h"
#include "core/Serializer.h"
#include "game/DifficultySettings.h"
#include "game/GameParameters.h"
#include "game/GameSettings.h"
#include "physics/Bike.h"
#include "physics/BikeController.h"
#include "riders/BikerManager.h"
#include "riders/Character.h"
#include "riders/ai/AStar.h"
#include "riders/ai/ComputerBikeAi.h"
#include "riders/ai/ComputerBikeController.h"

#include <algorithm>
#include <cmath>

// Shared by all instances, so reading the section through one rider's Serialize changes the values
// for every rider.
AiRaceNavigation::Settings AiRaceNavigation::settings;

namespace {

constexpr int kGangTeamZero = 0;
constexpr int kGangTeamOne = 1;
// Timed assault: abilities are (random + 1) / 3.
constexpr float kAssaultAbilityBase = 1.0f;
constexpr float kAssaultAbilityDivisor = 3.0f;

bool IsGangWar() { return GameParameters::Instance()->raceType == kRaceTypeGangWar; }

// A missing rider or bike counts as progress 0, which cannot be told from a real 0; GetFollowSpeed
// therefore checks both bikes before calling this.
float ProgressOf(const Character* rider) {
    const Bike* bike = rider ? rider->GetBike() : nullptr;
    return bike ? bike->trackPlace.totalTrackPosition : 0.0f;
}

} // namespace

AiRaceNavigation::AiRaceNavigation(Character* rider, ComputerBikeAi* plannedPath)
    : rider(rider), plannedPath(plannedPath) {
    // A null rider looks up id -1. Marker and ability are settled here once, so the game mode has
    // to be set before the rider's navigation is built.
    const airace::AbilityEntry entry = airace::AbilityTable::Get(rider ? rider->id : -1);
    marker = entry.marker;
    // Timed assault replaces the table's ability by a random one, a draw of 0.5 giving (0.5 + 1) /
    // 3 = 0.5, while the marker flag still comes from the table.
    ability = GameParameters::Instance()->game_mode == kGameModeTimedAssault
                  ? (Random01() + kAssaultAbilityBase) / kAssaultAbilityDivisor
                  : entry.ability;
}

void AiRaceNavigation::Serialize(Serializer& s, const char* name) {
    s.BeginSection("race navigation", name);
    s.SerializeFloat("ability Spread", settings.abilitySpread);
    s.SerializeFloat("laps before end that markers quit", settings.lapsBeforeEndMarkersQuit);
    s.SerializeFloat("extraLapNeutralZone", settings.extraLapNeutralZone);
    s.SerializeFloat("inTrafficSlowDown", settings.inTrafficSlowDown);
    s.EndSection();
    if (s.IsReading() && settings.abilitySpread == -1.0f)
        DebugWarning("AiRaceNavigation::Serialize - %s: \"ability Spread\" -1 leaves the abilities out",
                     s.SourceName().c_str());
}

// These are the unadjusted values. ProfileInUse returns its result by value, so difficulty and
// traffic changes made for one update do not build up in the stored profile.
void AiRaceNavigation::SetSpeedProfile(float plateauSpeed, float leadingDistance,
                                       float leadingPlateauDistance, float minSpeed, float trailingDistance,
                                       float trailingPlateauDistance, float maxSpeed,
                                       float leadingSpeedMatch) {
    speedProfile.plateauSpeed = plateauSpeed;
    speedProfile.leadingDistance = leadingDistance;
    speedProfile.leadingPlateauDistance = leadingPlateauDistance;
    speedProfile.minSpeed = minSpeed;
    speedProfile.trailingDistance = trailingDistance;
    speedProfile.trailingPlateauDistance = trailingPlateauDistance;
    speedProfile.maxSpeed = maxSpeed;
    speedProfile.leadingSpeedMatch = leadingSpeedMatch;
}

// The gap is in the units of the track length. A target may be set without following it: the flag
// chooses the gap controller, while the target alone is enough to enable the race factor.
void AiRaceNavigation::SetFollowTarget(float gap, Character* target, bool followFlag) {
    followGap = gap;
    followTarget = target;
    following = followFlag;
}

// [SECTION] steering

float AiRaceNavigation::GetLookAheadDistance() const {
    const Bike* bike = rider ? rider->GetBike() : nullptr;
    const GameSettings* gameSettings = GameSettings::Instance();
    const float base = GameParameters::Instance()->game_mode == kGameModeJackBike
                           ? gameSettings->jackitSteeringDistance
                           : gameSettings->steeringDistance;
    const float speed = bike ? bike->GetSpeed() : 0.0f;
    // A factor of 0 switches the speed part off instead of dividing by it. Otherwise a speed of
    // 100, a factor of 10 and a base of 5 look 15 ahead.
    return gameSettings->steeringDistanceSpeedFactor != 0.0f
               ? speed / gameSettings->steeringDistanceSpeedFactor + base
               : base;
}

float AiRaceNavigation::SteeringAngleTowards(const Bike& bike, const Vector3& target) {
    // Height is dropped before the turn into the bike's frame so that a slope does not count, and
    // again after it because a pitched or leaning bike turns a flat vector out of its own plane.
    Vector3 d = target - bike.position;
    d.y = 0.0f;
    d = bike.rotation.Inverse().Rotate(d);
    d.y = 0.0f;
    const float length = d.Length();
    // Written as a negated test so that a NaN length also gives 0, as does a target right at the
    // bike.
    if (!(length > 0.0f))
        return 0.0f;
    // 0 straight ahead (the bike's x axis), positive towards +z, its right.
    const float cosine = std::clamp(-d.z / length, -1.0f, 1.0f);
    // The clamp above keeps rounding from pushing acos out of its domain. A point 3 ahead and 4 to
    // the right has a length of 5 and a cosine of -0.8, so about 143.1 - 90 = 53.1 degrees.
    // Results lie in -90..90.
    return std::acos(cosine) * kRadToDeg - 90.0f;
}

float AiRaceNavigation::GetSteeringAngle() const {
    const Bike* bike = rider ? rider->GetBike() : nullptr;
    if (!bike || !plannedPath)
        return 0.0f;
    return SteeringAngleTowards(*bike, plannedPath->GetPathPoint(GetLookAheadDistance()));
}

// [SECTION] speed

float AiRaceNavigation::GetDesiredSpeed() {
    if (following)
        return GetFollowSpeed();
    // What the controller summed up while following is dropped here, so that a later follow does
    // not start with an old correction.
    follow.integrator = 0.0f;
    return GetRaceSpeedFactor() * speedScale;
}

float AiRaceNavigation::GetFollowSpeed() {
    const Bike* target = followTarget ? followTarget->GetBike() : nullptr;
    const Bike* bike = rider ? rider->GetBike() : nullptr;
    // The controller is stepped even without both bikes, with a gap and a target speed of 0, so
    // its state still advances.
    if (!target || !bike)
        return follow.Step(0.0f, followGap, 0.0f);
    const float trackLength = BikerManager::Instance()->trackLength;
    // The order is rider minus target, in laps; it must match the sign the controller expects. The
    // track length turns laps into distance: 0.01 lap of a 5000 metre track is 50 metres.
    const float gap = airace::WrapLaps(ProgressOf(rider) - ProgressOf(followTarget)) * trackLength;
    // The target's speed is signed, so a target rolling backwards passes on a negative speed. It
    // is converted from km/h to metres per second.
    return follow.Step(gap, followGap, target->GetSignedSpeed() / airace::kKphPerMs);
}

AiSpeedProfile AiRaceNavigation::ProfileInUse(bool gangWar, float* extraTrailing) const {
    // Gang war uses the stored profile as it is, plus the extra trailing distance, and leaves
    // difficulty and markers out. Both branches write `extraTrailing`, so it must not be null.
    if (gangWar) {
        *extraTrailing = extraTrailingDistance;
        return speedProfile;
    }
    *extraTrailing = 0.0f;
    const DifficultySettings* difficulty = DifficultySettings::Instance();
    airace::RaceDifficulty d;
    d.spread = difficulty->GetRaceSpread();
    d.speedFactor = difficulty->GetRaceSpeedFactor();
    d.spreadMarkers = difficulty->GetRaceSpreadMarkers();
    d.speedFactorMarkers = difficulty->GetRaceSpeedFactorMarkers();
    // With 3 laps set, a players' progress of 1.5 leaves 2.5 and a progress of 4 leaves 0.
    const float lapsLeft = static_cast<float>(GameParameters::Instance()->laps) + 1.0f -
                           BikerManager::Instance()->GetPlayersProgress();
    return airace::RaceProfile(speedProfile, marker, lapsLeft, settings.lapsBeforeEndMarkersQuit, d);
}

bool AiRaceNavigation::IsSlowedByTraffic() const {
    // The zone test comes first, so the look for traffic ahead is made only for riders inside a
    // traffic zone.
    return rider && rider->IsInTrafficZone() &&
           AStar::TrafficAhead(*rider, ComputerBikeController::kTrafficScoutDistance);
}

// Only a team one rider without a leader can be slowed. One matching team zero rider is enough;
// with no team zero riders the answer is false.
bool AiRaceNavigation::SlowsForTeamZero() const {
    if (!rider || rider->team != kGangTeamOne || rider->GetTeamLeader() != nullptr)
        return false;
    const BikerManager* manager = BikerManager::Instance();
    for (int i = 0; i < manager->GetRiderCount(); ++i) {
        const Character* other = manager->GetCharacter(i);
        if (!other || other->team != kGangTeamZero)
            continue;
        BikeController* controller = other->GetController();
        bool forward = false;
        // A rider matches when it has no controller, is not computer controlled, or reports a
        // scout direction. The null test has to stay first, as the later tests use the controller.
        // The direction itself is not used, only whether there is one.
        if (!controller || !controller->IsComputerControlled() || controller->GetScoutDirection(&forward))
            return true;
    }
    return false;
}

float AiRaceNavigation::GetRaceSpeedFactor() const {
    const Bike* bike = rider ? rider->GetBike() : nullptr;
    // The target only decides whether a factor is worked out at all; the progress below is
    // measured against the players, not against it.
    if (!followTarget || !bike)
        return kNoFollowTargetFactor;
    const bool gangWar = IsGangWar();
    float extraTrailing = 0.0f;
    AiSpeedProfile profile = ProfileInUse(gangWar, &extraTrailing);
    // Only the plateau speed is lowered, and before the band is evaluated, so the slowdown acts
    // through the profile and not on the finished factor.
    if (GameParameters::Instance()->game_mode == kGameModeJackBike && IsSlowedByTraffic())
        profile.plateauSpeed *= settings.inTrafficSlowDown;
    const BikerManager* manager = BikerManager::Instance();
    airace::BandInput in;
    in.extraTrailing = extraTrailing;
    in.trackLength = manager->trackLength;
    in.bikeSpeed = bike->GetSpeed();
    in.speedScale = speedScale;
    in.progress = airace::BandProgress(bike->trackPlace.totalTrackPosition - manager->GetPlayersProgress(),
                                       gangWar, manager->trackLength, settings.extraLapNeutralZone);
    float r = airace::BandFactor(profile, in);
    // Ability counts only in this race type; in others the band factor passes on unweighted.
    if (GameParameters::Instance()->raceType == kRaceTypeRace)
        r = airace::AbilityWeighted(r, ability, settings.abilitySpread);
    // Applied last, as a plain multiplier on the finished factor. The gang war test comes first
    // and spares the loop over all riders in other race types.
    if (gangWar && SlowsForTeamZero())
        r *= GameSettings2::Instance()->scoutingAiSlowDown;
    return r;
}
