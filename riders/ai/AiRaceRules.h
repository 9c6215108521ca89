#pragma once
// The rules of a computer rider's race pace, as plain functions of plain values, so that
// each one is tested without a race: the rubber band that stretches a rider's speed up
// when it is behind the players and down when it is ahead, the abilities and the two
// pace markers given out at race set-up, the follow controller that holds a gap to
// another rider, and the fall-back a gang leader takes after the bandana changed hands.
//
// AiRaceNavigation and AiRaceStrategy gather the inputs (bikes, progress, settings)
// and call these; nothing here reads a singleton, except the ability table, which the
// race set-up fills and each race navigation reads.
//
// Progress is in laps (laps + lap fraction), distances in metres, speeds in km/h;
// profile speeds are factors of the speed scale.
#include "riders/RiderIds.h"

#include <functional>
#include <vector>

class Serializer;

// How far ahead and behind the players a rider eases off or rides flat out.
struct AiSpeedProfile {
    float leadingDistance = 45.0f;
    float leadingPlateauDistance = 9.8f;
    float minSpeed = 0.1f;
    float trailingDistance = 35.8f;
    float trailingPlateauDistance = 4.5f;
    float plateauSpeed = 1.3f;
    float maxSpeed = 3.0f;
    float leadingSpeedMatch = 0.4f;

    // The four distances times `spread`, the three speeds times `speed`.
    AiSpeedProfile Scaled(float spread, float speed) const;
    // The three speeds times `speed`.
    AiSpeedProfile WithSpeeds(float speed) const;
    // The eight keys, with the given prefix ("raceMode" -> "raceModeLeadingDistance").
    void Serialize(Serializer& serializer, const char* prefix);
};

namespace airace {

// The plateau speed reached at full extra trailing distance, and that distance.
inline constexpr float kFallBackPlateauSpeed = 0.75f;
inline constexpr float kFullExtraTrailing = 300.0f; // metres
inline constexpr float kMinBandFactor = 0.1f;
inline constexpr float kMarkerAbilityBase = 0.4f;
inline constexpr float kMarkerAbilitySpread = 0.2f;
inline constexpr float kHumanAbility = 0.5f;
inline constexpr float kJackBikeRiderAbility = 0.9f;
inline constexpr int kJackBikeRider = 1;
inline constexpr int kMarkers = 2;
// The follow controller: leak and gain per update, and the lowest speed it asks for.
inline constexpr float kFollowLeak = 0.1f;
inline constexpr float kFollowGain = -0.1f;
inline constexpr float kMinFollowSpeed = 5.0f; // km/h
inline constexpr float kKphPerMs = 3.6f;
// A fall-back shorter than this (metres) ends.
inline constexpr float kFallBackEnd = 20.0f;

// A lap difference brought into [-0.5, 0.5).
float WrapLaps(float laps);

// The progress difference e (laps, rider - players) as the band reads it: in gang war
// wrapped into half a lap; in a race a rider a lap or more away that is within
// `neutralZone` metres of the players once wrapped counts as level (0).
float BandProgress(float e, bool gangWar, float trackLength, float neutralZone);

// The difficulty figures of a race's profile.
struct RaceDifficulty {
    float spread = 1.0f;
    float speedFactor = 1.0f;
    float spreadMarkers = 1.0f;
    float speedFactorMarkers = 1.0f;
};

// The profile a race uses: the stored one with its distances times the spread and its
// speeds times the speed factor; a marker takes the markers' factor, and the markers'
// spread while more than `markersQuit` laps are left.
AiSpeedProfile RaceProfile(const AiSpeedProfile& stored, bool marker, float lapsLeft, float markersQuit,
                           const RaceDifficulty& difficulty);

// What the band needs beside the profile.
struct BandInput {
    float extraTrailing = 0.0f; // metres (gang war fall-back)
    float trackLength = 0.0f;   // metres
    float bikeSpeed = 0.0f;     // km/h
    float speedScale = 240.0f;  // km/h
    float progress = 0.0f;      // e of BandProgress, laps
};

// The rubber band's factor of the speed scale (at least kMinBandFactor). A ramp whose two
// distances are equal is a step to its far value; a track of no length counts as level.
float BandFactor(const AiSpeedProfile& profile, const BandInput& input);

// The factor weighted by ability (0..1) in a race: (2 x ability + spread) x r /
// (spread + 1); a spread of -1 leaves the factor as it is.
float AbilityWeighted(float factor, float ability, float abilitySpread);

// The follow controller: the speed (km/h) that holds a rider `followGap` metres from
// its target, one step per update (not scaled by the frame time).
struct FollowController {
    float integrator = 0.0f; // m/s
    // gap: signed metres from the target to the rider (positive ahead); targetSpeed m/s.
    float Step(float gap, float followGap, float targetSpeed);
};

// A gang leader's fall-back after the bandana changed hands: an extra trailing distance
// that decays at the recover rate and grows with the target's progress, so that a target
// riding at the equilibrium speed keeps it constant.
struct FallBack {
    float distance = 0.0f;     // metres
    float progressMark = 0.0f; // laps, the target's progress at the last update

    // (random + 1.5) x 0.5 x initial distance x difficulty factor; random in [0, 1).
    void Start(float random, float initialDistance, float difficultyFactor, float targetProgress);
    // One update of dt seconds; a recover rate of 0 neither decays nor grows it.
    void Update(float dt, float recoverRate, float equilibriumKph, float trackLength, float targetProgress,
                bool teamHoldsBandana);
    bool IsActive() const { return distance > 0.0f; }
};

// One rider's entry of the ability table.
struct AbilityEntry {
    bool marker = false;
    float ability = kHumanAbility;
};

// The abilities of the race: the h humans (ids 0..h-1) 0.5; the others sorted by rank
// (lower is better, a stable sort); with `markers` set the first two are pace markers
// at 0.4 + 0.2 x random; the rest, in order, (i + random) / n. The ranks give the
// participants (at most kMaxRiders); ids past them keep the human entry. In jack bike
// rider 1 is 0.9 and no marker. `random` gives [0, 1).
std::vector<AbilityEntry> AssignAbilities(int humans, bool markers, const std::vector<int>& ranks,
                                          bool jackBike, const std::function<float()>& random);

// The race's ability table, filled at race set-up and read by each race navigation.
struct AbilityTable {
    static void Assign(int humans, bool gangWar, const std::vector<int>& ranks, bool jackBike);
    // The entry of a rider id; an id outside the table reads as a human entry.
    static AbilityEntry Get(int riderId);
    static void Clear();
};

} // namespace airace
