/*
 * Ties the fields of the level record and the game-wide record to their keys in the settings
 * files, and works out the strength values that grow or shrink with track repeats. Each Serialize
 * serves both reading and writing through the same calls. The game-wide object embeds the level
 * record as `track`; a ramped getter takes its base value from there and its maximum modifier and
 * repeat count from the game-wide fields. The game-wide Serialize ends by telling the installed
 * listener, while the level record's Serialize tells nobody.
 */
#include "game/DifficultySettings.h"

#include "core/Serializer.h"

namespace {

// Stands in while nothing is installed, so callers of Get can use the result without a null check.
DifficultyListener noListener;
DifficultyListener* listener = &noListener;

// The repeat counts are unsigned in the record and stored as ints in the file.
void SerializeCount(Serializer& s, const char* key, unsigned int& value) {
    // SerializeInt works on an int, so the count passes through a local copy. The field is written
    // back only after a successful read; otherwise it keeps the value it had, such as its default
    // of 2.
    int stored = static_cast<int>(value);
    if (s.SerializeInt(key, stored) && s.IsReading()) {
        value = static_cast<unsigned int>(stored);
    }
}

} // namespace

// The keys are the file format and differ from the field names, some with blanks in them: renaming
// a field is harmless, renaming a key cuts it off from existing files. The combat time and
// aggression sections lie inside the outer one, so each BeginSection needs its EndSection in this
// order.
void TrackDifficultySettings::Serialize(Serializer& s, const char* name) {
    s.BeginSection("Track Difficulty Setting", name);
    s.SerializeFloat("gangwar_flagSwapFallBack", gangwarFlagSwapFallBack);
    s.SerializeFloat("gangwar_speedWithFlag", gangwarSpeedWithFlag);
    s.SerializeFloat("gangwar_speedWithoutFlag", gangwarSpeedWithoutFlag);
    s.SerializeFloat("gangwar_hitFrequency", gangwarHitFrequency);
    s.SerializeFloat("gangwar_hitDamage", gangwarHitDamage);
    s.SerializeFloat("gangwar_sideLimit", gangwarSideLimit);
    s.SerializeFloat("gangwar_superPowersSpeed", gangwarSuperPowersSpeed);
    s.SerializeFloat("gangwar_timerSpeed", gangwarTimerSpeed);
    s.SerializeFloat("race_spread", raceSpread);
    s.SerializeFloat("race_spreadMarkers", raceSpreadMarkers);
    s.SerializeFloat("race_speedFactor", raceSpeedFactor);
    s.SerializeFloat("race_speedFactorMarkers", raceSpeedFactorMarkers);
    s.SerializeFloat("race_hitFrequency", raceHitFrequency);
    s.SerializeFloat("race_hitDamage", raceHitDamage);
    s.SerializeFloat("race_superPowersSpeed", raceSuperPowersSpeed);
    s.SerializeFloat("maxCentrifugalForce", maxCentrifugalForce);
    s.BeginSection("Max Combat Time", name);
    s.SerializeFloat("combatTimeRace", combatTimeRace);
    s.SerializeFloat("GangAILeaderFlag combatTime", gangAiLeaderFlagCombatTime);
    s.SerializeFloat("GangAIMemberFlag combatTime", gangAiMemberFlagCombatTime);
    s.SerializeFloat("GangHumanMemberFlag combatTime", gangHumanMemberFlagCombatTime);
    s.SerializeFloat("GangAILeaderNoFlag combatTime", gangAiLeaderNoFlagCombatTime);
    s.SerializeFloat("GangAIMemberNoFlag combatTime", gangAiMemberNoFlagCombatTime);
    s.SerializeFloat("GangHumanMemberNoFlag combatTime", gangHumanMemberNoFlagCombatTime);
    s.EndSection();
    s.BeginSection("Aggression", name);
    s.SerializeFloat("aggressionRace", aggressionRace);
    s.SerializeFloat("GangAILeaderFlag aggression", gangAiLeaderFlagAggression);
    s.SerializeFloat("GangAIMemberFlag aggression", gangAiMemberFlagAggression);
    s.SerializeFloat("GangHumanMemberFlag aggression", gangHumanMemberFlagAggression);
    s.SerializeFloat("GangAILeaderNoFlag aggression", gangAiLeaderNoFlagAggression);
    s.SerializeFloat("GangAIMemberNoFlag aggression", gangAiMemberNoFlagAggression);
    s.SerializeFloat("GangHumanMemberNoFlag aggression", gangHumanMemberNoFlagAggression);
    s.EndSection();
    s.EndSection();
}

// Built on the first call and kept until the program ends; callers share the one object and must
// not delete it.
DifficultySettings* DifficultySettings::Instance() {
    static DifficultySettings settings;
    return &settings;
}

DifficultyListener& DifficultyListener::Get() { return *listener; }

// The pointer is kept as it is, so a listener must stay alive until another one, or null, is
// installed.
void DifficultyListener::Install(DifficultyListener* newListener) {
    listener = newListener ? newListener : &noListener;
}

// The two inner sections hold the maximum modifiers and the repeat counts, which
// ApplyRepeatModifier takes as a pair. repeatCount is not stored, so a read leaves the current
// position on the ramp alone.
void DifficultySettings::Serialize(Serializer& s, const char* name) {
    s.BeginSection("Difficulty Settings", name);
    s.BeginSection("Track Repeat Modifiers", name);
    s.SerializeFloat("gangwar_flagSwapFallBack_maxModifier", gangwarFlagSwapFallBackMaxModifier);
    s.SerializeFloat("gangwar_speedWithFlag_maxModifier", gangwarSpeedWithFlagMaxModifier);
    s.SerializeFloat("gangwar_speedWithoutFlag_maxModifier", gangwarSpeedWithoutFlagMaxModifier);
    s.SerializeFloat("gangwar_aggression_maxModifier", gangwarAggressionMaxModifier);
    s.SerializeFloat("gangwar_hitFrequency_maxModifier", gangwarHitFrequencyMaxModifier);
    s.SerializeFloat("gangwar_hitDamage_maxModifier", gangwarHitDamageMaxModifier);
    s.SerializeFloat("race_spread_maxModifier", raceSpreadMaxModifier);
    s.SerializeFloat("race_speedFactor_maxModifier", raceSpeedFactorMaxModifier);
    s.SerializeFloat("race_aggression_maxModifier", raceAggressionMaxModifier);
    s.SerializeFloat("race_hitFrequency_maxModifier", raceHitFrequencyMaxModifier);
    s.SerializeFloat("race_hitDamage_maxModifier", raceHitDamageMaxModifier);
    s.EndSection();
    s.BeginSection("Track Repeats to reach max modifiers", name);
    SerializeCount(s, "gangwar_trackRepeatsForMaxModifier", gangwarTrackRepeatsForMaxModifier);
    SerializeCount(s, "race_trackRepeatsForMaxModifier", raceTrackRepeatsForMaxModifier);
    s.EndSection();
    s.EndSection();
    // Comes after the last section, so that on a read the listener finds all the new values in
    // place and not a mix of old and new.
    DifficultyListener::Get().OnDifficultySettingsChanged();
}

// With N 2 and maxModifier 0.7 the factor is 1 at no repeats, 1 - 0.5 * 0.3 = 0.85 after one and
// 0.7 from the second on. A modifier above 1 raises the value instead: 1.6 gives 1.3 after one
// repeat.
float DifficultySettings::ApplyRepeatModifier(float value, unsigned int N, float maxModifier) const {
    const unsigned int n = repeatCount;
    float factor = maxModifier;
    // Also guards the division: no unsigned n is below an N of 0, so that case keeps maxModifier
    // and never divides.
    if (n < N) {
        factor = 1.0f - (static_cast<float>(n) / static_cast<float>(N)) * (1.0f - maxModifier);
    }
    return value * factor;
}

// clang-format off
float DifficultySettings::GetRaceSpread() const { return ApplyRepeatModifier(track.raceSpread, raceTrackRepeatsForMaxModifier, raceSpreadMaxModifier); }
float DifficultySettings::GetRaceSpeedFactor() const { return ApplyRepeatModifier(track.raceSpeedFactor, raceTrackRepeatsForMaxModifier, raceSpeedFactorMaxModifier); }
// Shares the maximum modifier of GetRaceSpeedFactor, so both speeds drop by the same proportion;
// only the base values differ.
float DifficultySettings::GetRaceSpeedFactorMarkers() const { return ApplyRepeatModifier(track.raceSpeedFactorMarkers, raceTrackRepeatsForMaxModifier, raceSpeedFactorMaxModifier); }
float DifficultySettings::GetRaceHitFrequency() const { return ApplyRepeatModifier(track.raceHitFrequency, raceTrackRepeatsForMaxModifier, raceHitFrequencyMaxModifier); }
// The default modifier of 1.0 makes the ramp flat, so the damage stays at the level's value until
// the settings file gives another modifier.
float DifficultySettings::GetRaceHitDamage() const { return ApplyRepeatModifier(track.raceHitDamage, raceTrackRepeatsForMaxModifier, raceHitDamageMaxModifier); }
float DifficultySettings::GetAggressionRace() const { return ApplyRepeatModifier(track.aggressionRace, gangwarTrackRepeatsForMaxModifier, raceAggressionMaxModifier); }
float DifficultySettings::GetGangwarHitFrequency() const { return ApplyRepeatModifier(track.gangwarHitFrequency, gangwarTrackRepeatsForMaxModifier, gangwarHitFrequencyMaxModifier); }
float DifficultySettings::GetGangwarHitDamage() const { return ApplyRepeatModifier(track.gangwarHitDamage, gangwarTrackRepeatsForMaxModifier, gangwarHitDamageMaxModifier); }
float DifficultySettings::GetGangwarSpeedWithFlag() const { return ApplyRepeatModifier(track.gangwarSpeedWithFlag, gangwarTrackRepeatsForMaxModifier, gangwarSpeedWithFlagMaxModifier); }
float DifficultySettings::GetGangwarSpeedWithoutFlag() const { return ApplyRepeatModifier(track.gangwarSpeedWithoutFlag, gangwarTrackRepeatsForMaxModifier, gangwarSpeedWithoutFlagMaxModifier); }
// The default modifier here is 1.6, so this value grows with the repeats while the two gang-war
// speeds above shrink.
float DifficultySettings::GetGangwarFlagSwapFallBack() const { return ApplyRepeatModifier(track.gangwarFlagSwapFallBack, gangwarTrackRepeatsForMaxModifier, gangwarFlagSwapFallBackMaxModifier); }
// The six gang-war aggression getters share one modifier and one repeat count, so the proportions
// between the roles stay as the level sets them. A base of 0, the default for this role, stays 0
// at any repeat count.
float DifficultySettings::GetGangAILeaderFlagAggression() const { return ApplyRepeatModifier(track.gangAiLeaderFlagAggression, gangwarTrackRepeatsForMaxModifier, gangwarAggressionMaxModifier); }
float DifficultySettings::GetGangAIMemberFlagAggression() const { return ApplyRepeatModifier(track.gangAiMemberFlagAggression, gangwarTrackRepeatsForMaxModifier, gangwarAggressionMaxModifier); }
float DifficultySettings::GetGangHumanMemberFlagAggression() const { return ApplyRepeatModifier(track.gangHumanMemberFlagAggression, gangwarTrackRepeatsForMaxModifier, gangwarAggressionMaxModifier); }
// With the defaults, the base of 3.0 falls to 2.4 after one repeat (factor 0.8) and to 1.8 from
// the second on (factor 0.6).
float DifficultySettings::GetGangAILeaderNoFlagAggression() const { return ApplyRepeatModifier(track.gangAiLeaderNoFlagAggression, gangwarTrackRepeatsForMaxModifier, gangwarAggressionMaxModifier); }
float DifficultySettings::GetGangAIMemberNoFlagAggression() const { return ApplyRepeatModifier(track.gangAiMemberNoFlagAggression, gangwarTrackRepeatsForMaxModifier, gangwarAggressionMaxModifier); }
float DifficultySettings::GetGangHumanMemberNoFlagAggression() const { return ApplyRepeatModifier(track.gangHumanMemberNoFlagAggression, gangwarTrackRepeatsForMaxModifier, gangwarAggressionMaxModifier); }
// clang-format on
