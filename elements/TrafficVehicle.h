#pragma once
// Road traffic. Stand-in until the elements land: there are no vehicles yet, and the
// light sprites that bikes queue are dropped.
#include "core/Vector.h"

class TrafficVehicle {
public:
    // Kind 0 front, 1 rear, 2 brake. Dropped: no lights are drawn yet.
    static void AddLight(int kind, const Vector3& position, float size, float brightness);
    static void RenderLights() {}
    static void ClearLights() {}
};
