/*
 * Builds the one parameter object on the first Get and passes its time scale by name through a
 * serializer.
 */
#include "physics/PhysicsParameters.h"

#include "core/Serializer.h"

PhysicsParameters* PhysicsParameters::Get() {
    static PhysicsParameters parameters;
    return &parameters;
}

void PhysicsParameters::Serialize(Serializer& serializer, const char* name) {
    serializer.BeginSection("Physics Parameters", name);
    serializer.SerializeFloat("Time Scale", timeScale);
    serializer.EndSection();
}
