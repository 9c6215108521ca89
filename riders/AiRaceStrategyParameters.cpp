/*
 * Serializes the settings object as a named section that holds no values.
 */
#include "riders/AiRaceStrategyParameters.h"

#include "core/Serializer.h"

void AiRaceStrategyParameters::Serialize(Serializer& serializer, const char* name) {
    serializer.BeginSection("AiRaceStrategyParameters", name);
    serializer.EndSection();
}
