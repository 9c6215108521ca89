/*
 * Turns an offset from a target bike into a steering angle and a desired speed. Update comes first
 * in a frame: it moves the offset and stores the gap, the passing flag and the steering point.
 * GetSteeringAngle and GetDesiredSpeed then read those and advance filters of their own, so each
 * is meant to be called once per frame. Look-ahead is kept in laps, and it links the two halves:
 * skidding lengthens it in GetSteeringAngle, and Update shortens it again.
 */
#include "riders/ai/AiFormationNavigation.h"

#include "core/GameModes.h"
#include "core/Serializer.h"
#include "game/DifficultySettings.h"
#include "game/GameParameters.h"
#include "physics/Bike.h"
#include "physics/BikeTrack.h"
#include "riders/BikerManager.h"
#include "riders/Character.h"
#include "riders/ai/AiRaceNavigation.h"
#include "riders/ai/AiRaceRules.h"

#include <algorithm>
#include <cmath>

AiFormationNavigation::Settings AiFormationNavigation::settings;

namespace {

constexpr int kSingleHuman = 1;
constexpr int kGangTeamOne = 1;
constexpr float kPi = 3.14159265f;

// Brings an angle into -pi up to pi, so that two headings either side of the wrap differ by
// little: 3.5 becomes about -2.78. A value that is not finite counts as no difference.
float WrapAngle(float radians) {
    if (!std::isfinite(radians))
        return 0.0f;
    return radians - 2.0f * kPi * std::floor((radians + kPi) / (2.0f * kPi));
}

float LapFraction(float laps) { return laps - std::floor(laps); }

} // namespace

AiFormationNavigation::AiFormationNavigation(Character* rider) : rider(rider) {
    const float length = TrackLength();
    // The limits are converted from metres to laps once, with the track length known at
    // construction: on a 3000 m track 7.5 m is 0.0025 laps. Without a length both stay 0.
    if (length > 0.0f) {
        minLookAhead = kMinLookAhead / length;
        maxLookAhead = kMaxLookAhead / length;
    }
    lookAhead = minLookAhead;
    speed.SetFilter(settings.speedDampingFactor, settings.speedSpringyness);
    SetOffset(kInitialLateral, 0.0f);
}

void AiFormationNavigation::Serialize(Serializer& s, const char* name) {
    s.BeginSection("formation navigation", name);
    s.SerializeFloat("skidInc", settings.skidInc);
    s.SerializeFloat("skidDec", settings.skidDec);
    s.SerializeFloat("speed dampingFactor", settings.speedDampingFactor);
    s.SerializeFloat("speed springyness", settings.speedSpringyness);
    s.SerializeFloat("combatCloseness", settings.combatCloseness);
    s.SerializeFloat("matchSpeedLag", settings.matchSpeedLag);
    s.SerializeFloat("minSkidEnergyAdjust", settings.minSkidEnergyAdjust);
    s.SerializeFloat("minSpeedAheadMultiplier", settings.minSpeedAheadMultiplier);
    s.SerializeFloat("maxSpeedAheadMultiplier", settings.maxSpeedAheadMultiplier);
    s.SerializeFloat("maxAheadMultiplier", settings.maxAheadMultiplier);
    s.SerializeFloat("minSteeringMatchDistance", settings.minSteeringMatchDistance);
    s.SerializeFloat("maxSteeringMatchDistance", settings.maxSteeringMatchDistance);
    s.BeginSection("combat mode", name);
    s.SerializeFloat("steeringDampingFactor", settings.steeringDampingFactor);
    s.EndSection();
    s.EndSection();
    // The damping is copied into the filter, so a read must set it again; the other settings here
    // are fetched at each use, the gain included.
    if (s.IsReading())
        speed.SetFilter(settings.speedDampingFactor, settings.speedSpringyness);
}

Bike* AiFormationNavigation::OwnBike() const { return rider ? rider->GetBike() : nullptr; }

float AiFormationNavigation::TrackLength() const { return BikerManager::Instance()->trackLength; }

// [SECTION] offsets

void AiFormationNavigation::SetOffset(float x, float y) { slide.Set(settings.combatCloseness * x, y); }

void AiFormationNavigation::SetTargetOffset(float x, float y) {
    slide.SlideTo(settings.combatCloseness * x, y);
}

void AiFormationNavigation::SetOffsetFromPoint(const Vector3& point) {
    const Bike* bike = OwnBike();
    BikeTrack* track = BikeTrack::Get();
    if (!bike || !targetBike || !track)
        return;
    // The point is measured across the road at the own bike's place along the lap, between the
    // world positions of laterals 0 and 1.
    const float at = bike->trackPlace.lapFraction;
    float width = 0.0f;
    const float lateral = Bike::LateralBetween(point, track->TrackSpaceToWorld(at, 0.0f, nullptr),
                                               track->TrackSpaceToWorld(at, 1.0f, nullptr), &width);
    const float x = (lateral - targetBike->trackPlace.lateral) * targetBike->trackPlace.trackWidth;
    // Positive when the own bike is behind. Riding 20 m back gives y = 20 against a gap of -20, so
    // the speed control starts with no error to correct.
    const float y =
        airace::WrapLaps(targetBike->trackPlace.totalTrackPosition - bike->trackPlace.totalTrackPosition) *
        TrackLength();
    SetOffset(x, y);
}

float AiFormationNavigation::DistanceToOffset(float x, float y, float* lateral) const {
    const Bike* bike = OwnBike();
    // Without both bikes the distance is 0, which callers read as being on the point, so no
    // reselection is forced by distance.
    if (!bike || !targetBike) {
        if (lateral)
            *lateral = bike ? bike->trackPlace.lateral : 0.5f;
        return 0.0f;
    }
    const float width = targetBike->trackPlace.trackWidth;
    const float pointLateral = targetBike->trackPlace.lateral + (width > 0.0f ? x / width : 0.0f);
    if (lateral)
        *lateral = pointLateral;
    const float across = (bike->trackPlace.lateral - pointLateral) * width;
    // The own bike's lead plus the wanted distance behind: 4 m back with y = 4 gives 0. An error
    // of 1 m across and 4 m along returns 1 + 0.25 * 16 = 5.
    const float along =
        airace::WrapLaps(bike->trackPlace.totalTrackPosition - targetBike->trackPlace.totalTrackPosition) *
            TrackLength() +
        y;
    return across * across + kDistanceWeight * along * along;
}

// [SECTION] the update

float AiFormationNavigation::LimitLateral(float lateral, float width) const {
    const GameParameters* parameters = GameParameters::Instance();
    const bool gangWar = parameters->raceType == kRaceTypeGangWar;
    // The fraction limit holds in every race type but gang war, and there still for team one when
    // a single human plays. Other gang war riders get the limit in metres, which shifts with their
    // offset.
    const bool fractionLimits =
        !gangWar || (parameters->player_count == kSingleHuman && rider && rider->team == kGangTeamOne);
    if (fractionLimits)
        return aiformation::ClampLateralFraction(lateral,
                                                 DifficultySettings::Instance()->GetGangwarSideLimit());
    if (!(width > 0.0f))
        return lateral;
    // Must be the same scaled offset that Update added to the target's lateral, or the interval
    // would shift by a different amount than the point.
    const float offset = slide.lateral * lateralScale;
    return aiformation::ClampLateralMetres(lateral * width, offset, width) / width;
}

void AiFormationNavigation::Update(float dt) {
    const Bike* bike = OwnBike();
    BikeTrack* track = BikeTrack::Get();
    if (!targetBike || !bike)
        return;
    slide.Step(dt);
    const float width = targetBike->trackPlace.trackWidth;
    float lateral =
        targetBike->trackPlace.lateral + (width > 0.0f ? slide.lateral * lateralScale / width : 0.0f);
    lateral = LimitLateral(lateral, width);
    const float length = TrackLength();
    // Metres the own bike is ahead of the target, negative behind. KeepClearOfTarget below reads
    // it, so it has to be fresh by then.
    gap = airace::WrapLaps(bike->trackPlace.totalTrackPosition - targetBike->trackPlace.totalTrackPosition) *
          length;
    // Comes after the road limit, so clearance from the target has the last word on the lateral.
    lateral = KeepClearOfTarget(lateral, bike->trackPlace.lateral, width);
    // Shrinks by skidDec metres per update, whatever the frame time, and never below the minimum.
    // With the defaults a skidding frame nets 1.5 m: 2 gained, 0.5 lost.
    if (length > 0.0f)
        lookAhead = std::max(minLookAhead, lookAhead - settings.skidDec / length);
    const float ahead =
        aiformation::AheadDistance(lookAhead, bike->GetSpeed(), settings.minSpeedAheadMultiplier,
                                   settings.maxSpeedAheadMultiplier, settings.maxAheadMultiplier);
    steeringLateral = lateral;
    if (track)
        steeringPoint =
            track->TrackSpaceToWorld(LapFraction(bike->trackPlace.lapFraction + ahead), lateral, nullptr);
}

float AiFormationNavigation::KeepClearOfTarget(float lateral, float ownLateral, float width) {
    passing = false;
    if (!(width > 0.0f))
        return lateral;
    const float target = targetBike->trackPlace.lateral;
    // Both laterals become metres from the target. With the target at 0.5 on a 10 m road, a point
    // at 0.65 and the own bike at 0.4 give 1.5 and -1: opposite sides, so the rider is passing,
    // and while the bikes overlap the point is held at -1, which is lateral 0.4.
    const float wanted = (lateral - target) * width;
    const float across = (ownLateral - target) * width;
    // Judged on the lateral before it is cleared, since the cleared one lies on the own side and
    // would hide the change.
    passing = aiformation::IsChangingSides(wanted, across);
    return target + aiformation::ClearOfTarget(wanted, across, gap) / width;
}

float AiFormationNavigation::GetSteeringAngle() {
    const Bike* bike = OwnBike();
    if (!bike || !targetBike)
        return 0.0f;
    const float towards = AiRaceNavigation::SteeringAngleTowards(*bike, steeringPoint);
    const float heading = WrapAngle(bike->trackPlace.heading - targetBike->trackPlace.heading);
    const float match = aiformation::HeadingMatchWeight(gap, settings.minSteeringMatchDistance,
                                                        settings.maxSteeringMatchDistance);
    // The filter is not scaled by time. For a steady angle it settles at springiness / damping
    // times that angle: 2 times with 0.8 and 0.4, 0.75 times with the 0.3 that combat sets by
    // default.
    steeringFilter =
        aiformation::SteeringFilterStep(steeringFilter, settings.steeringDampingFactor, springiness, towards);
    // A hard skid at speed moves the steering point further off, which softens the angle asked for
    // the same lateral error. The change takes effect at the next Update.
    if (bike->effects.skidEnergy > settings.minSkidEnergyAdjust && bike->GetSpeed() > kSkidMinSpeed &&
        TrackLength() > 0.0f)
        lookAhead = std::min(maxLookAhead, lookAhead + settings.skidInc / TrackLength());
    return steeringFilter + match * heading * aiformation::kDegreesPerRadian;
}

float AiFormationNavigation::GetDesiredSpeed(float dt) {
    const Bike* bike = OwnBike();
    if (!bike)
        return aiformation::kMinDesiredSpeed;
    if (!targetBike)
        return bike->GetSpeed();
    // The slide itself is left alone, so the requested distance applies again as soon as the side
    // change ends.
    const float distance = passing ? aiformation::PassingDistance(slide.distance) : slide.distance;
    return speed.Step(dt, gap, distance, targetBike->GetSignedSpeed(), bike->GetSpeed(),
                      settings.speedSpringyness, settings.matchSpeedLag);
}
