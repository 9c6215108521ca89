#pragma once
// What a rider needs of the road traffic, which lives above riders/ with the game
// elements: whether a lap fraction lies where traffic drives. The traffic manager
// installs its answer when a level starts and takes it back when the level ends; until
// then the default answers that no stretch of the lap has traffic.
class TrafficZones {
public:
    virtual ~TrafficZones() = default;

    // True when some traffic route covers the lap fraction (0..1).
    virtual bool IsInTrafficZone(float /*lapFraction*/) const { return false; }

    // The installed answer, or the default.
    static TrafficZones* Get();
    // Null puts the default back.
    static void Install(TrafficZones* zones);
};
