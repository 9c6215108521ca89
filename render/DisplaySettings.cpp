/*
 * Passes the culling and lighting settings through a Serializer, with the traffic distances in a
 * section nested inside the main one.
 */
#include "render/DisplaySettings.h"

#include "core/Serializer.h"

void DisplaySettings::Serialize(Serializer& serializer, const char* name) {
    serializer.BeginSection("DisplaySettings", name);
    serializer.SerializeFloat("bikeAmbientLightingFactor", bikeAmbientLightingFactor);
    // The inner EndSection runs only when this section was opened, which keeps the pairs matched;
    // otherwise the traffic values stay as they are.
    if (serializer.BeginSection("Traffic Display Distances", name)) {
        serializer.SerializeFloat("trafficCullDistance", trafficCullDistance);
        serializer.SerializeFloat("trafficShadowCullDistance", trafficShadowCullDistance);
        serializer.SerializeFloat("trafficCullOffset", trafficCullOffset);
        serializer.SerializeFloat("trafficShadowCullOffset", trafficShadowCullOffset);
        serializer.EndSection();
    }
    serializer.SerializeFloat("weaponPickupCullDistance", weaponPickupCullDistance);
    serializer.SerializeFloat("weaponPickupCullOffset", weaponPickupCullOffset);
    serializer.SerializeFloat("instancingCullDist", instancingCullDist);
    serializer.EndSection();
}
