#pragma once
// Path steering of a computer rider: the steering angle towards the planned path's
// point a speed-dependent distance ahead, and the desired speed. Stand-in until the race
// navigation lands: no rubber band and no follow target, so the desired speed is the
// speed scale (240 km/h) and riders race flat out; the controller caps it at the bend's
// limit.
#include "core/Object.h"
#include "core/Vector.h"

class Bike;
class Character;
class ComputerBikeAi;

class AiRaceNavigation : public Object {
public:
    static constexpr float kSpeedScale = 240.0f; // km/h
    static constexpr float kRaceSpeedFactor = 1.0f;

    AiRaceNavigation(Character* rider, ComputerBikeAi* plannedPath)
        : rider(rider), plannedPath(plannedPath) {}
    const char* GetClassName() const override { return "AiRaceNavigation"; }
    // Section "race navigation" (its values come with the race navigation).
    void Serialize(Serializer& serializer, const char* name) override;

    // Metres ahead of the bike the rider aims at: speed over "steeringDistanceSpeedFactor"
    // plus "steeringDistance" ("jackitSteeringDistance" in jack bike).
    float GetLookAheadDistance() const;
    // Degrees towards the path point at the look-ahead, right positive, at most 90.
    float GetSteeringAngle() const;
    // The angle towards a world point from a bike (the height dropped).
    static float SteeringAngleTowards(const Bike& bike, const Vector3& target);
    float GetDesiredSpeed() const { return kRaceSpeedFactor * kSpeedScale; }
    ComputerBikeAi* GetPlannedPath() const { return plannedPath; }

private:
    Character* rider;
    ComputerBikeAi* plannedPath;
};
