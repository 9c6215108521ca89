#pragma once
// Formation steering of a computer rider: instead of the planned path it follows a point
// beside another rider's bike. It holds an offset from that bike (metres across and
// behind), slides the offset at 2 m/s when a strategy asks for a new one, places the
// steering point at the target's lateral plus the offset some metres ahead of the own
// bike (never through the target's bike: while the two overlap along the road the point
// keeps clear of it, and a rider changing sides passes behind or in front of it), and
// gives a steering angle that also matches the target's heading when close,
// and a speed that holds the distance offset while matching the target's speed. The
// combat and formation strategies drive it; the controller updates it before physics
// while the mode steers by formation. Without a target bike it does nothing and asks
// for the rider's own speed. The rules are in AiFormationRules.h.
#include "core/Object.h"
#include "core/Vector.h"
#include "riders/ai/AiFormationRules.h"

class Bike;
class Character;

class AiFormationNavigation : public Object {
public:
    static constexpr float kMinLookAhead = 7.5f; // metres
    static constexpr float kMaxLookAhead = 50.0f;
    static constexpr float kInitialSpringiness = 0.8f;
    static constexpr float kInitialLateral = 1.0f; // before "combatCloseness"
    static constexpr float kSkidMinSpeed = 50.0f;  // km/h
    // The distance axis counts a quarter in DistanceToOffset.
    static constexpr float kDistanceWeight = 0.25f;

    // Sections "formation navigation" and "combat mode": one set for all riders.
    struct Settings {
        float skidInc = 2.0f;
        float skidDec = 0.5f;
        float speedDampingFactor = 0.1f;
        float speedSpringyness = -0.1f;
        float combatCloseness = 0.75f;
        float matchSpeedLag = 0.3f;
        float minSkidEnergyAdjust = 20.0f;
        float minSpeedAheadMultiplier = 100.0f; // km/h
        float maxSpeedAheadMultiplier = 200.0f;
        float maxAheadMultiplier = 2.0f;
        float minSteeringMatchDistance = 5.0f; // metres
        float maxSteeringMatchDistance = 15.0f;
        float steeringDampingFactor = 0.4f;
    };
    static Settings& GetSettings() { return settings; }

    explicit AiFormationNavigation(Character* rider);
    const char* GetClassName() const override { return "AiFormationNavigation"; }
    // Reading sets this object's speed filter again.
    void Serialize(Serializer& serializer, const char* name) override;

    void SetTargetBike(Bike* bike) { targetBike = bike; }
    Bike* GetTargetBike() const { return targetBike; }
    // (x x "combatCloseness", y) at once; a slide stops.
    void SetOffset(float x, float y);
    // Slides there at 2 m/s.
    void SetTargetOffset(float x, float y);
    // The hand-over from path steering: the point's lateral beside the target, and the
    // distance the own bike now rides behind it (so the speed control holds it there).
    void SetOffsetFromPoint(const Vector3& point);
    Vector2 GetOffset() const { return {slide.lateral, slide.distance}; }
    const Vector3& GetTargetPoint() const { return steeringPoint; }
    // The steering point's lateral (track units, 0..1 across the road).
    float GetTargetLateral() const { return steeringLateral; }
    // Squared metres from the own bike to the target plus (x, y), the distance axis
    // weighted by a quarter; the point's lateral (track units) to `lateral`.
    float DistanceToOffset(float x, float y, float* lateral) const;

    void Update(float dt);
    float GetSteeringAngle();
    float GetDesiredSpeed(float dt);
    bool IsSliding() const { return slide.IsSliding(); }
    // Changing sides round the target: the speed holds a passing distance meanwhile.
    bool IsPassing() const { return passing; }

    float GetGap() const { return gap; }
    float GetLookAhead() const { return lookAhead; } // laps
    void SetSteeringSpringiness(float value) { springiness = value; }
    void SetLateralScale(float value) { lateralScale = value; }

private:
    Bike* OwnBike() const;
    float TrackLength() const;
    // Step 3 of the update: the lateral kept on the road.
    float LimitLateral(float lateral, float width) const;
    // The lateral kept clear of the target bike while the two overlap along the road;
    // notes whether the rider is changing sides (see AiFormationRules.h).
    float KeepClearOfTarget(float lateral, float ownLateral, float width);

    Character* rider;
    Bike* targetBike = nullptr;
    aiformation::OffsetSlide slide;
    float lookAhead = 0.0f; // laps
    float minLookAhead = 0.0f;
    float maxLookAhead = 0.0f;
    aiformation::SpeedHold speed;
    float steeringFilter = 0.0f;
    float springiness = kInitialSpringiness;
    Vector3 steeringPoint;
    float steeringLateral = 0.5f;
    float gap = 0.0f;
    float lateralScale = 1.0f;
    bool passing = false; // changing sides: the speed holds a passing distance

    static Settings settings;
};
