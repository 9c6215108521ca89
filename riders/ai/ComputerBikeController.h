#pragma once
// The bike controller of a computer rider. Stand-in until the planned path and the race
// strategies land: it rides the road on the lateral line its bike had on the grid, at a
// cruising speed that drops where the road bends, and leaves the fighting alone.
//
// The biker manager runs its four frame passes for every driven computer rider, in
// this order: UpdateStrategy, UpdateLeanOver, UpdateSteering, PostUpdate.
// UpdateSteering sets the steering and the target speed (through SetTargetSpeed, which
// turns it into throttle or brake); PostUpdate writes them into the bike's driver input.
#include "core/Vector.h"
#include "physics/BikeController.h"

class Bike;
class ComputerBikeAi;

class ComputerBikeController : public BikeController {
public:
    // Stand-in riding: the cruising speed (km/h) and the look-ahead's lateral line.
    static constexpr float kCruiseSpeed = 95.0f;
    static constexpr float kMaxTargetAngle = 45.0f; // degrees either side
    // The bend ahead: the track directions this far ahead (metres) give the turn radius.
    static constexpr float kCurvatureNear = 20.0f;
    static constexpr float kCurvatureFar = 25.0f;
    static constexpr float kStraightRadius = 1e20f;
    // The driver input's two response values.
    static constexpr float kInputResponse[2] = {1.0f, 0.02f};
    static constexpr float kAccelerationBelowSpeed = 20.0f; // km/h
    // Stuck: moved less than this (metres) in a sample of this length (seconds) while
    // aiming faster than this (km/h).
    static constexpr float kStuckDistance = 0.5f;
    static constexpr float kStuckSampleTime = 1.0f;
    static constexpr float kStuckMinTargetSpeed = 30.0f;

    explicit ComputerBikeController(ComputerBikeAi* plannedPath);
    ~ComputerBikeController() override;
    const char* GetClassName() const override { return "ComputerBikeController"; }

    // Section "ComputerBikeController": the two speed factors and the class-wide wobble
    // and swerve values of the base controller.
    void Serialize(Serializer& serializer, const char* name) override;
    void Prepare(float) override {}
    void UpdateEarly(float) override {}
    bool Attach() override;
    bool Detach() override { return true; }

    void UpdateStrategy(float) {}
    void UpdateLeanOver(float dt);
    void UpdateSteering(float dt);
    void PostUpdate(float dt);
    // Throttle or brake for the target speed v (km/h) at the bike's speed.
    void SetTargetSpeed(float v);

    // The steering for a target angle (degrees, right positive), with the game
    // settings' steering angle rules.
    static float SteeringForAngle(float degrees);
    // The speed limit (km/h) of a turn of that radius (metres).
    static float CurvatureSpeedLimit(float radius);
    // The turn radius from two track directions 5 m apart.
    static float TurnRadius(const Vector3& nearDirection, const Vector3& farDirection);

    ComputerBikeAi* GetPlannedPath() const { return plannedPath; }
    float GetTargetSpeed() const { return targetSpeed; }
    float GetTargetLateral() const { return targetLateral; }
    bool IsStuck() const { return stuck; }

    // The rider finished its race and rides on under the computer.
    bool finishedRacer = false;
    float velocityBrakeFactor = 40.0f;
    float velocityAccelerationFactor = 20.0f;

private:
    Bike* RiddenBike() const;
    // Degrees from the bike's heading to the look-ahead point (right positive).
    float TargetAngle(const Bike& bike) const;
    float TurnRadiusAhead(const Bike& bike) const;
    // The stuck samples, copied into the bike's watchdog.
    void UpdateStuck(Bike& bike, float dt);

    ComputerBikeAi* plannedPath;
    float targetSpeed = 0.0f;
    float targetLateral = 0.5f;
    Vector3 samplePosition;
    bool sampleStarted = false;
    float sampleTimer = 0.0f;
    float sampleDistance = 0.0f;
    bool stuck = false;
};
