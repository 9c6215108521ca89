#pragma once
// The computer riders' strength. TrackDifficultySettings holds one level's base values
// (cast "levelai", "AI Track Settings", in the level's "levelai.txt");
// DifficultySettings is game-wide (cast "aiglobal", "AI Game Settings") and adds,
// for the main values, a maximum modifier and the number of track repeats after which
// it is reached in full. The riders read the values through the getters: the ramped
// ones scale their base value by ApplyRepeatModifier, the plain ones do not.
#include "core/Object.h"

class TrackDifficultySettings : public Object {
public:
    void Serialize(Serializer& serializer, const char* name) override;
    const char* GetClassName() const override { return "TrackDifficultySettings"; }

    float gangwarFlagSwapFallBack = 1.0f;
    float gangwarSpeedWithFlag = 1.0f;
    float gangwarSpeedWithoutFlag = 1.0f;
    float gangwarHitFrequency = 1.0f;
    float gangwarHitDamage = 1.0f;
    float gangwarSideLimit = -0.6f;
    float gangwarSuperPowersSpeed = 160.0f;
    float gangwarTimerSpeed = 120.0f;
    float raceSpread = 1.0f;
    float raceSpreadMarkers = 0.15f;
    float raceSpeedFactor = 1.0f;
    float raceSpeedFactorMarkers = 1.0f;
    float raceHitFrequency = 1.0f;
    float raceHitDamage = 1.0f;
    float raceSuperPowersSpeed = 160.0f;
    float maxCentrifugalForce = 350.0f;
    float combatTimeRace = 30.0f;
    float gangAiLeaderFlagCombatTime = 1.0f;
    float gangAiMemberFlagCombatTime = 30.0f;
    float gangHumanMemberFlagCombatTime = 30.0f;
    float gangAiLeaderNoFlagCombatTime = 30.0f;
    float gangAiMemberNoFlagCombatTime = 30.0f;
    float gangHumanMemberNoFlagCombatTime = 30.0f;
    float aggressionRace = 1.0f;
    float gangAiLeaderFlagAggression = 0.0f;
    float gangAiMemberFlagAggression = 1.0f;
    float gangHumanMemberFlagAggression = 1.0f;
    float gangAiLeaderNoFlagAggression = 3.0f;
    float gangAiMemberNoFlagAggression = 3.0f;
    float gangHumanMemberNoFlagAggression = 1.0f;
};

// Told after every whole read or write of the difficulty settings: the biker manager,
// above game/, installs the listener that passes the change on to every rider's
// controller; until then the do-nothing default hears it.
class DifficultyListener {
public:
    virtual ~DifficultyListener() = default;
    virtual void OnDifficultySettingsChanged() {}

    // The installed one, or the do-nothing default.
    static DifficultyListener& Get();
    // Not owned; null puts the default back.
    static void Install(DifficultyListener* listener);
};

class DifficultySettings : public Object {
public:
    static DifficultySettings* Instance();

    // The embedded track record is not serialised here; it has a cast entry of its own.
    void Serialize(Serializer& serializer, const char* name) override;
    const char* GetClassName() const override { return "DifficultySettings"; }

    // value x factor, the factor running linearly from 1 at repeatCount 0 to maxModifier
    // at repeatCount N and staying there (maxModifier at once when N is 0).
    float ApplyRepeatModifier(float value, unsigned int N, float maxModifier) const;

    // The level's "maxCentrifugalForce", not scaled: the computer riders' bend limit.
    float GetMaxCentrifugalForce() const { return track.maxCentrifugalForce; }
    // Ramped getters.
    float GetRaceSpread() const;
    float GetRaceSpeedFactor() const;
    float GetRaceSpeedFactorMarkers() const;
    float GetRaceHitFrequency() const;
    float GetRaceHitDamage() const;
    // Ramps over the gang-war repeats.
    float GetAggressionRace() const;
    float GetGangwarHitFrequency() const;
    float GetGangwarHitDamage() const;
    float GetGangwarSpeedWithFlag() const;
    float GetGangwarSpeedWithoutFlag() const;
    float GetGangwarFlagSwapFallBack() const;
    float GetGangAILeaderFlagAggression() const;
    float GetGangAIMemberFlagAggression() const;
    float GetGangHumanMemberFlagAggression() const;
    float GetGangAILeaderNoFlagAggression() const;
    float GetGangAIMemberNoFlagAggression() const;
    float GetGangHumanMemberNoFlagAggression() const;
    // Plain getters.
    float GetRaceSpreadMarkers() const { return track.raceSpreadMarkers; }
    float GetGangwarSideLimit() const { return track.gangwarSideLimit; }
    float GetGangwarSuperPowersSpeed() const { return track.gangwarSuperPowersSpeed; }
    float GetRaceSuperPowersSpeed() const { return track.raceSuperPowersSpeed; }
    float GetGangwarTimerSpeed() const { return track.gangwarTimerSpeed; }
    float GetCombatTimeRace() const { return track.combatTimeRace; }
    float GetGangAILeaderFlagCombatTime() const { return track.gangAiLeaderFlagCombatTime; }
    float GetGangAIMemberFlagCombatTime() const { return track.gangAiMemberFlagCombatTime; }
    float GetGangHumanMemberFlagCombatTime() const { return track.gangHumanMemberFlagCombatTime; }
    float GetGangAILeaderNoFlagCombatTime() const { return track.gangAiLeaderNoFlagCombatTime; }
    float GetGangAIMemberNoFlagCombatTime() const { return track.gangAiMemberNoFlagCombatTime; }
    float GetGangHumanMemberNoFlagCombatTime() const { return track.gangHumanMemberNoFlagCombatTime; }

    // Nothing in the game changes it yet, so the ramp stays at its first point.
    unsigned int repeatCount = 0;
    TrackDifficultySettings track;
    float gangwarFlagSwapFallBackMaxModifier = 1.6f;
    float gangwarSpeedWithFlagMaxModifier = 0.7f;
    float gangwarSpeedWithoutFlagMaxModifier = 0.8f;
    float gangwarAggressionMaxModifier = 0.6f;
    float gangwarHitFrequencyMaxModifier = 0.6f;
    float gangwarHitDamageMaxModifier = 1.0f;
    float raceSpreadMaxModifier = 1.0f;
    float raceSpeedFactorMaxModifier = 0.7f;
    float raceAggressionMaxModifier = 0.6f;
    float raceHitFrequencyMaxModifier = 0.6f;
    float raceHitDamageMaxModifier = 1.0f;
    unsigned int gangwarTrackRepeatsForMaxModifier = 2;
    unsigned int raceTrackRepeatsForMaxModifier = 2;
};
