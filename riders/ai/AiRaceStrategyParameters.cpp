/*
 * Sets the default speed profiles and reads or writes them with the fall-back values in nested
 * sections. After reading, it warns about values that make a ramp a step or stop the fall-back's
 * recovery, but keeps them. After reading and writing alike it notifies the biker manager.
 */
#include "riders/ai/AiRaceStrategyParameters.h"

#include "core/Debug.h"
#include "core/Serializer.h"
#include "riders/BikerManager.h"

#include <string>

namespace {

constexpr const char* kSection = "Ai race strategy Parameters";

// The constructor values of the two gang-war profiles.
AiSpeedProfile GangFlagDefaults() {
    AiSpeedProfile p;
    p.maxSpeed = 2.6f;
    p.minSpeed = 0.8f;
    return p;
}

AiSpeedProfile GangNoFlagDefaults() {
    AiSpeedProfile p;
    p.leadingDistance = 13.0f;
    p.leadingPlateauDistance = 0.33f;
    p.trailingDistance = 16.3f;
    p.trailingPlateauDistance = 3.3f;
    p.maxSpeed = 6.0f;
    p.plateauSpeed = 1.5f;
    p.minSpeed = 0.1f;
    // With so small a match the rider's own speed hardly softens the slowing: at full speed the
    // low factor is 1.5 - 0.95 x 1.4 = 0.17, against 0.66 with the struct's 0.4.
    p.leadingSpeedMatch = 0.05f;
    return p;
}

bool HasStepRamp(const AiSpeedProfile& p) {
    // Equal distances leave the ramp no span, so the speed jumps there instead of blending.
    return p.leadingDistance == p.leadingPlateauDistance || p.trailingDistance == p.trailingPlateauDistance;
}

} // namespace

AiRaceStrategyParameters::AiRaceStrategyParameters()
    : gangFlag(GangFlagDefaults()), gangNoFlag(GangNoFlagDefaults()) {}

void AiRaceStrategyParameters::Serialize(Serializer& s, const char* name) {
    s.BeginSection(kSection, name);
    s.BeginSection("race mode parameters", name);
    raceMode.Serialize(s, "raceMode");
    s.EndSection();
    s.BeginSection("gang leader carrying the flag", name);
    gangFlag.Serialize(s, "gangFlag");
    s.EndSection();
    s.BeginSection("gang leader not carrying the flag", name);
    gangNoFlag.Serialize(s, "gangNoFlag");
    s.EndSection();
    s.SerializeFloat("flagExchangeRecoverRate", flagExchangeRecoverRate);
    s.SerializeFloat("equilibriumSpeedKPH", equilibriumSpeedKPH);
    s.SerializeFloat("initialFlagExchangeFallBackDistance", initialFlagExchangeFallBackDistance);
    s.EndSection();
    // Checked only after the last EndSection, when the three profiles and the fall-back values are
    // all in.
    if (s.IsReading())
        LogDegenerateValues(s);
    BikerManager::Instance()->NotifySettingsChanged();
}

void AiRaceStrategyParameters::LogDegenerateValues(const Serializer& s) const {
    const std::string from = s.SourceName();
    if (HasStepRamp(raceMode) || HasStepRamp(gangFlag) || HasStepRamp(gangNoFlag) ||
        flagExchangeRecoverRate == 0.0f || equilibriumSpeedKPH == 0.0f) {
        DebugWarning("AiRaceStrategyParameters::Serialize - %s: a distance equals its plateau distance or a "
                     "fall-back rate is 0; that ramp is a step and the fall-back does not recover",
                     from.c_str());
    }
}
