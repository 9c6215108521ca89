#pragma once
// Tunable distances at which traffic, traffic shadows, weapon pickups and the
// world's instanced sectors are culled, and the share of a vehicle's colour in its
// ambient light. Registered in the cast "display" as "Display Settings".
#include "core/Object.h"
#include "core/Singleton.h"

class DisplaySettings : public Singleton<DisplaySettings>, public Object {
public:
    const char* GetClassName() const override { return "DisplaySettings"; }
    // The keys go out in key order, which differs from the field order.
    void Serialize(Serializer& serializer, const char* name) override;

    float bikeAmbientLightingFactor = 0.5f;
    float trafficCullDistance = 150.0f;
    float trafficCullOffset = 20.0f;
    float trafficShadowCullDistance = 75.0f;
    float trafficShadowCullOffset = 15.0f;
    float instancingCullDist = 400.0f;
    float weaponPickupCullDistance = 150.0f;
    float weaponPickupCullOffset = 20.0f;
};
