#pragma once
// Path steering of a computer rider: the steering angle towards the planned path's
// point a speed-dependent distance ahead, and the desired speed. The desired speed is a
// rubber band round the players (riders far ahead ease off, riders far behind ride flat
// out until they have caught up, each by its ability and the difficulty settings; in
// gang war the leader's profile and its fall-back after the bandana changed hands), or,
// while the rider follows another one, the follow controller that holds a gap. The race
// strategy sets the profile and the follow target; the rules are in AiRaceRules.h.
//
// Each rider takes its ability and marker flag from the race's ability table when it is
// made (random in timed assault).
#include "core/Object.h"
#include "core/Vector.h"
#include "riders/ai/AiRaceRules.h"

class Bike;
class Character;
class ComputerBikeAi;

class AiRaceNavigation : public Object {
public:
    static constexpr float kSpeedScale = 240.0f; // km/h
    static constexpr float kNoFollowTargetFactor = 1.0f;

    // Section "race navigation": one set for all computer riders.
    struct Settings {
        float abilitySpread = 1.0f;
        float lapsBeforeEndMarkersQuit = 0.5f;
        float extraLapNeutralZone = 150.0f; // metres
        float inTrafficSlowDown = 0.8f;     // plateau factor in traffic (jack bike)
    };
    static Settings& GetSettings() { return settings; }

    AiRaceNavigation(Character* rider, ComputerBikeAi* plannedPath);
    const char* GetClassName() const override { return "AiRaceNavigation"; }
    // An "ability Spread" of -1 is logged once per read (the ability then weighs nothing).
    void Serialize(Serializer& serializer, const char* name) override;

    void SetSpeedProfile(float plateauSpeed, float leadingDistance, float leadingPlateauDistance,
                         float minSpeed, float trailingDistance, float trailingPlateauDistance,
                         float maxSpeed, float leadingSpeedMatch);
    void SetSpeedProfile(const AiSpeedProfile& profile) { speedProfile = profile; }
    const AiSpeedProfile& GetSpeedProfile() const { return speedProfile; }
    // The rider to keep `gap` metres ahead of (negative: behind) with `follow` set; the
    // band's reference rider otherwise (null: no band, factor 1).
    void SetFollowTarget(float gap, Character* target, bool follow);
    Character* GetFollowTarget() const { return followTarget; }
    float GetFollowGap() const { return followGap; }
    // The follow controller starts again from rest (a new scout run).
    void ClearFollowIntegrator() { follow.integrator = 0.0f; }
    bool IsFollowing() const { return following; }
    void SetExtraTrailingDistance(float metres) { extraTrailingDistance = metres; }
    float GetExtraTrailingDistance() const { return extraTrailingDistance; }

    // Metres ahead of the bike the rider aims at: speed over "steeringDistanceSpeedFactor"
    // plus "steeringDistance" ("jackitSteeringDistance" in jack bike).
    float GetLookAheadDistance() const;
    // Degrees towards the path point at the look-ahead, right positive, at most 90.
    float GetSteeringAngle() const;
    // The angle towards a world point from a bike (the height dropped).
    static float SteeringAngleTowards(const Bike& bike, const Vector3& target);
    // km/h: the follow speed, or the race speed factor x the speed scale.
    float GetDesiredSpeed();
    // The rubber band's factor of the speed scale; 1 without a follow target.
    float GetRaceSpeedFactor() const;
    // km/h that hold the follow gap (one controller step).
    float GetFollowSpeed();

    float GetAbility() const { return ability; }
    bool IsMarker() const { return marker; }
    ComputerBikeAi* GetPlannedPath() const { return plannedPath; }

private:
    // The profile of step 1 with the extra trailing distance it uses.
    AiSpeedProfile ProfileInUse(bool gangWar, float* extraTrailing) const;
    // Gang war: a leader of team 1 eases off while a rider of team 0 is human or scouts.
    bool SlowsForTeamZero() const;
    // Jack bike: in a traffic zone with a vehicle on the rider's line within a member's
    // scout run ahead (a zone alone may be the whole lap).
    bool IsSlowedByTraffic() const;

    Character* rider;
    ComputerBikeAi* plannedPath;
    float ability = airace::kHumanAbility;
    bool marker = false;
    bool following = false;
    Character* followTarget = nullptr;
    float followGap = 0.0f;
    float extraTrailingDistance = 0.0f;
    AiSpeedProfile speedProfile;
    float speedScale = kSpeedScale;
    airace::FollowController follow;

    static Settings settings;
};
