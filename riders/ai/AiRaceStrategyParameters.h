#pragma once
// How computer riders pace a level's race ("AI Race Strategy Parameters" in cast
// "levelai", read with the level's settings): the speed profile of a race, and in gang
// war those of a leader whose team carries the bandana and of one whose team does not,
// with the fall-back after the bandana changed hands. The race strategies read the
// values at each use, so a level's file and the editor take effect at once; after every
// read or write the biker manager tells every controller, which re-applies its profile.
#include "core/Object.h"
#include "core/Singleton.h"
#include "riders/ai/AiRaceRules.h"

class AiRaceStrategyParameters : public Singleton<AiRaceStrategyParameters>, public Object {
public:
    AiRaceStrategyParameters();
    const char* GetClassName() const override { return "AiRaceStrategyParameters"; }
    // Section "Ai race strategy Parameters": three sub-sections of eight values and
    // the three fall-back values. A profile whose distance equals its plateau distance,
    // or a recover rate of 0, is logged once per read.
    void Serialize(Serializer& serializer, const char* name) override;

    AiSpeedProfile raceMode;
    AiSpeedProfile gangFlag;
    AiSpeedProfile gangNoFlag;
    float flagExchangeRecoverRate = 20.0f;              // metres per second
    float equilibriumSpeedKPH = 300.0f;                 // target speed that keeps a fall-back constant
    float initialFlagExchangeFallBackDistance = 300.0f; // metres

private:
    void LogDegenerateValues(const Serializer& serializer) const;
};
