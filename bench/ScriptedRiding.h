#pragma once
// What the benchmarks' scripted riders share: an input mapper that answers ahead of
// the game's own while it lives, the aim at the middle of the road ahead, and the
// rider's steering and speed rules on the road.
#include "core/InputController.h"
#include "core/InputMapper.h"
#include "physics/Bike.h"
#include "physics/TrackPath.h"

#include <algorithm>
#include <cmath>

namespace bench {

// Registered from construction to destruction; every device is there and something
// is always pressed. GetValue is the rider's own.
class ScriptedMapper : public InputMapper {
public:
    ScriptedMapper() { InputController::Instance()->RegisterInputMapper(this); }
    ~ScriptedMapper() override { InputController::Instance()->UnregisterInputMapper(this); }
    ScriptedMapper(const ScriptedMapper&) = delete;
    ScriptedMapper& operator=(const ScriptedMapper&) = delete;

    bool EnableDevice(const char*) override { return true; }
    bool DisableDevice(const char*) override { return true; }
    void Update(float) override {}
    bool AnyInput() override { return true; }
};

// How far the middle of the road `metres` ahead on the path lies to the bike's left,
// seen flat: the sine of the angle from its heading (negative to the right). Ahead is
// up the lap fractions on every track, as the lap count runs.
inline float TurnTowards(const Bike& bike, const TrackPath& path, float metres) {
    const float ahead = bike.trackPlace.lapFraction + metres / path.GetLength();
    Vector3 to = path.TrackSpaceToWorld(ahead - std::floor(ahead), 0.5f, nullptr) - bike.position;
    to.y = 0.0f;
    to.Normalize();
    Vector3 forward = bike.vehicleReadings.forward;
    forward.y = 0.0f;
    forward.Normalize();
    return forward.Cross(to).y;
}

// The road's radius (metres) at the lap fraction, from its direction `span` metres
// either side; very large on a straight.
inline float RoadRadius(const TrackPath& path, float lapFraction, float span = 5.0f) {
    const float laps = span / path.GetLength();
    Vector3 before, after;
    path.TrackSpaceToWorld(lapFraction - laps - std::floor(lapFraction - laps), 0.5f, &before);
    path.TrackSpaceToWorld(lapFraction + laps - std::floor(lapFraction + laps), 0.5f, &after);
    before.y = after.y = 0.0f;
    before.Normalize();
    after.Normalize();
    const float turn = std::acos(std::clamp(before.Dot(after), -1.0f, 1.0f));
    return turn > 1e-4f ? 2.0f * span / turn : 1e9f;
}

// The benches' rider on the road: it steers towards the middle of the road 0.75 s
// ahead at its speed (15 m at least) with 1.5 x the sine of the angle to it (the input
// reaches the bike a frame late, as a player's does: a gain of 3 swings at 30 frames
// per second; a fixed 15 m took the fast bikes and the slow-turning Orvans wide). Its target speed is
// its straight speed, or less where a bend within braking distance ahead asks it: a
// bend of radius R is taken at sqrt(12 m/s^2 x R), reached braking at 3.5 m/s^2. It
// holds the throttle below the target and brakes above it.
struct RoadRider {
    static constexpr float kAimAhead = 15.0f; // metres, at least
    static constexpr float kAimTime = 0.75f;  // seconds at the bike's speed
    static constexpr float kSteerGain = 1.5f;
    static constexpr float kStraightSpeed = 90.0f; // km/h
    static constexpr float kMinTargetSpeed = 40.0f;
    static constexpr float kCornering = 12.0f;  // m/s^2 across the road
    static constexpr float kBraking = 3.5f;     // m/s^2
    static constexpr float kLookStep = 10.0f;   // metres between the bends looked at
    static constexpr float kLookAhead = 400.0f; // metres
    static constexpr float kBrakeMargin = 5.0f; // km/h
    static constexpr float kBrake = 0.4f;

    // The speed (km/h) the road ahead of the lap fraction allows. A bend farther than
    // braking from the target so far takes cannot lower it (its bend term is never
    // negative): the look ends there.
    float TargetSpeed(const TrackPath& path, float lapFraction) const {
        const float straight = straightSpeed / 3.6f;
        float target = straight * straight;
        for (float ahead = 0.0f; ahead <= kLookAhead && 2.0f * kBraking * ahead < target;
             ahead += kLookStep) {
            const float at = lapFraction + ahead / path.GetLength();
            const float bend = kCornering * RoadRadius(path, at - std::floor(at));
            target = std::min(target, bend + 2.0f * kBraking * ahead);
        }
        return std::max(kMinTargetSpeed, std::sqrt(target) * 3.6f);
    }

    void Drive(const Bike& bike, const TrackPath& path) {
        const float aim = std::max(kAimAhead, bike.GetSpeed() / 3.6f * kAimTime);
        steer = std::clamp(-TurnTowards(bike, path, aim) * kSteerGain, -1.0f, 1.0f);
        const float target = TargetSpeed(path, bike.trackPlace.lapFraction);
        const float speed = bike.GetSpeed();
        accelerate = speed < target ? 1.0f : 0.0f;
        brake = speed > target + kBrakeMargin ? kBrake : 0.0f;
    }

    float straightSpeed = kStraightSpeed;
    float steer = 0.0f, accelerate = 1.0f, brake = 0.0f;
};

} // namespace bench
