/*
 * Holds the time scale that HavokEngine::Update reads on each call, so a newly loaded value works
 * from the next update.
 */
#include "physics/HavokParameters.h"

#include "core/Serializer.h"

HavokParameters* HavokParameters::Get() {
    static HavokParameters parameters;
    return &parameters;
}

void HavokParameters::Serialize(Serializer& serializer, const char* name) {
    serializer.BeginSection("Havok Parameters", name);
    serializer.SerializeFloat("Time Scale", timeScale);
    serializer.EndSection();
}
