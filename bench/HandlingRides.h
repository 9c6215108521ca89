#pragma once
// The handling rides of one bike on the flat test level, shared by the handling bench
// and the physics tests: a straight for top speed and 0-100 km/h, the 40 m circle at
// 90 km/h south of the oval, a wheelie and a boost from speed beside the plain ride, a
// turn of fixed steering, and a crash into the infield wall. The caller's RideHost
// runs the in-game frame and hands the scripted player's actions to the controller;
// the bike is a human player's on the level's own physics world.
//
// The level's square ends at |x|, |z| = 150; the oval lies within |x| < 96, |z| < 68;
// the infield wall stands across z = 0 from x = -30 to 30.
#include "core/Cast.h"
#include "core/Vector.h"
#include "game/GameMissions.h"
#include "game/SettingsFiles.h"
#include "physics/Bike.h"
#include "physics/BikeController.h"
#include "physics/HumanBikeController.h"
#include "physics/RigidBody.h"
#include "physics/Vehicle.h"
#include "riders/Character.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace bench {

class RideHost {
public:
    virtual ~RideHost() = default;
    // The scripted player's action value (HumanAction) until it is set again.
    virtual void Set(int action, float value) = 0;
    virtual void ClearInput() = 0;
    // One in-game frame: the physics step, the post-physics pass, the bikes' phases.
    virtual void Frame(float dt) = 0;
};

inline constexpr float kMetresPerSecond = 1.0f / 3.6f;
inline constexpr float kDegrees = 57.29578f;

// The variant's own file ("<CP>\settings\global\<bike name>.txt") read into the bike,
// its vehicle rebuilt from it; false when the file is missing.
inline bool ReadBikeFile(Bike& bike, int variant) {
    const char* name = GameMissions::kBikeNames[std::clamp(variant, 0, GameMissions::kBikeVariants - 1)];
    Cast cast;
    cast.Add(&bike, name);
    const bool read =
        LoadSettings(&cast, "<CP>\\settings\\global\\", (std::string(name) + ".txt").c_str(), false);
    cast.Clear();
    if (Vehicle* vehicle = bike.GetVehicle()) {
        vehicle->Recreate();
        vehicle->changed = false;
    }
    return read;
}

// The bike at `at` heading `yaw` (radians about up; 0 is +x) at `kmh`, upright, not
// turning, its controller's steering centred.
inline void Place(Bike& bike, const Vector3& at, float yaw, float kmh) {
    const Quaternion turn = Quaternion::FromAxisAngle(yaw, Vector3(0.0f, 1.0f, 0.0f));
    bike.ClearMassShift();
    if (BikeController* controller = bike.GetController()) {
        controller->Reset();
        controller->steering = 0.0f;
    }
    bike.chassis->SetPosition(at);
    bike.chassis->SetRotation(turn);
    bike.chassis->SetLinearVelocity(turn.Rotate(Vector3(kmh * kMetresPerSecond, 0.0f, 0.0f)));
    bike.chassis->SetAngularVelocity(Vector3());
    bike.position = at;
    bike.rotation = turn;
    // The upright constraint holds the heading it last saw until told the new one.
    if (Vehicle* vehicle = bike.GetVehicle())
        vehicle->ResetLean();
    bike.ReadVehicle();
    bike.InitTrackPosition();
}

// The steering input the vehicle shapes into `shaped` (its input curve inverted), so
// a rider's steering rule acts alike below and above the curve's knee.
inline float InputForShaped(const Bike& bike, float shaped) {
    const Vehicle* vehicle = bike.GetVehicle();
    if (!vehicle)
        return shaped;
    const kit::phys::VehicleDriverInput& curve = vehicle->driverInput.data;
    const float y = std::min(std::fabs(shaped), 1.0f);
    const float knee = curve.slopeChangePointX * curve.initialSlope;
    float x = y;
    if (y <= knee || curve.slopeChangePointX >= 1.0f)
        x = curve.initialSlope > 0.0f ? y / curve.initialSlope : y;
    else if (knee < 1.0f)
        x = curve.slopeChangePointX + (y - knee) * (1.0f - curve.slopeChangePointX) / (1.0f - knee);
    return std::copysign(std::min(x, 1.0f), shaped);
}

inline float Kmh(const Bike& bike) { return bike.chassis->GetLinearVelocity().Length() / kMetresPerSecond; }

inline float Heading(const Bike& bike) {
    const Vector3 f = bike.chassis->GetRotation().Rotate(Vector3(1.0f, 0.0f, 0.0f));
    return std::atan2(-f.z, f.x);
}

// The lean of an up axis from the vertical, across the bike's travel (degrees).
inline float LeanAcross(const Bike& bike, const Vector3& up) {
    Vector3 travel = bike.chassis->GetLinearVelocity();
    travel.y = 0.0f;
    if (travel.Length() < 0.1f)
        travel = bike.GetForward();
    travel.y = 0.0f;
    travel.Normalize();
    const Vector3 side = Vector3(0.0f, 1.0f, 0.0f).Cross(travel);
    return std::atan2(std::fabs(up.Dot(side)), up.y) * kDegrees;
}
// The drawn model's lean (its up axis) and the chassis's.
inline float DrawnLean(const Bike& bike) {
    return LeanAcross(bike, bike.pose.modelRotation.Rotate(Vector3(0.0f, 1.0f, 0.0f)));
}
inline float ChassisLean(const Bike& bike) {
    return LeanAcross(bike, bike.chassis->GetRotation().Rotate(Vector3(0.0f, 1.0f, 0.0f)));
}

inline bool Crashed(const Bike& bike) {
    const auto* rider = dynamic_cast<const Character*>(bike.rider);
    return bike.crash.crashState != kCrashRiding || (rider && rider->bikeCrashes > 0);
}

// Holds the bike at `kmh` along its heading for `seconds` with the throttle open, so
// the gearbox settles into its gear.
inline void Hold(Bike& bike, RideHost& host, float dt, float kmh, float seconds) {
    host.Set(kActionAccelerate, 1.0f);
    const Vector3 forward = bike.GetForward();
    for (int i = 0; i < static_cast<int>(seconds / dt + 0.5f); ++i) {
        host.Frame(dt);
        bike.chassis->SetLinearVelocity(forward * (kmh * kMetresPerSecond));
    }
}

// [SECTION] the straight

struct Straight {
    float topKmh = 0.0f;
    float zeroToHundred = -1.0f; // seconds; -1 when 100 km/h was never reached
};

// Full throttle from rest along z = -120 for `seconds`, moved back along its line
// before the square's edge.
inline Straight RideStraight(Bike& bike, RideHost& host, float dt, float seconds) {
    constexpr float kStartX = -140.0f, kTurnBackX = 135.0f;
    host.ClearInput();
    Place(bike, Vector3(kStartX, 0.6f, -120.0f), 0.0f, 0.0f);
    host.Set(kActionAccelerate, 1.0f);
    Straight straight;
    const int frames = static_cast<int>(seconds / dt + 0.5f);
    for (int i = 0; i < frames; ++i) {
        host.Frame(dt);
        Vector3 at = bike.chassis->GetPosition();
        if (at.x > kTurnBackX) {
            at.x -= kTurnBackX - kStartX;
            bike.chassis->SetPosition(at);
            bike.position = at;
        }
        const float kmh = Kmh(bike);
        straight.topKmh = std::max(straight.topKmh, kmh);
        if (straight.zeroToHundred < 0.0f && kmh >= 100.0f)
            straight.zeroToHundred = static_cast<float>(i + 1) * dt;
    }
    host.ClearInput();
    return straight;
}

// [SECTION] the circle

struct Circle {
    float drawnLean = 0.0f;   // degrees, mean over the measured part
    float chassisLean = 0.0f; // degrees
    float kmh = 0.0f;
    float radius = 0.0f;
    bool crashed = false;
};

inline constexpr float kCircleRadius = 40.0f;
inline const Vector3 kCircleCentre(0.0f, 0.6f, -108.0f);

// Round the circle at 90 km/h turning left: the rider aims 25 m ahead on the circle
// and trims its line by the radius error (both on the shaped steering), the throttle
// holds the speed. `settle`
// seconds first, then `measure` seconds measured.
inline Circle RideCircle(Bike& bike, RideHost& host, float dt, float settle, float measure) {
    constexpr float kTarget = 90.0f;
    // The wanted yaw rate: the circle's, 1 % more per 1 % outside it, and 1 rad/s more
    // per unit of heading out; the steering held by the integral of the yaw error.
    constexpr float kRadiusGain = 1.0f, kHeadingGain = 1.0f;
    constexpr float kYawGain = 0.3f, kYawIntegral = 0.7f;
    constexpr float kThrottleGain = 0.2f; // per km/h below 2 km/h over the target
    host.ClearInput();
    // Held at the speed along the tangent to the circle's north point, heading +x with
    // the centre on the left, so the gearbox has settled when the circle begins.
    constexpr float kHoldSeconds = 1.0f;
    const float run = kTarget * kMetresPerSecond * kHoldSeconds;
    Place(bike, kCircleCentre + Vector3(-run, 0.0f, kCircleRadius), 0.0f, kTarget);
    Hold(bike, host, dt, kTarget, kHoldSeconds);
    float held = 0.0f; // the shaped steering the turn has settled on
    float lastHeading = 0.0f;
    Circle circle;
    const int settleFrames = static_cast<int>(settle / dt + 0.5f);
    const int frames = settleFrames + static_cast<int>(measure / dt + 0.5f);
    int measured = 0;
    for (int i = 0; i < frames; ++i) {
        Vector3 from = bike.chassis->GetPosition() - kCircleCentre;
        from.y = 0.0f;
        const float r = from.Length();
        // The yaw rate of the circle, more while the bike is outside it or heading out.
        const Vector3 radial = from * (1.0f / std::max(r, 0.1f));
        Vector3 travel = bike.chassis->GetLinearVelocity();
        travel.y = 0.0f;
        const float v = travel.Length();
        travel.Normalize();
        const float wantedYaw =
            v / kCircleRadius * (1.0f + kRadiusGain * (r - kCircleRadius) / kCircleRadius) +
            kHeadingGain * travel.Dot(radial);
        // The turn of the travel since the last frame (left positive).
        const float heading = std::atan2(-travel.z, travel.x);
        float turned = i == 0 ? 0.0f : heading - lastHeading;
        turned -= 6.2831853f * std::round(turned / 6.2831853f);
        lastHeading = heading;
        const float yaw = i == 0 ? 0.0f : turned / dt;
        const float yawError = wantedYaw - yaw;
        held += kYawIntegral * yawError * dt;
        held = std::clamp(held, -1.0f, 1.0f);
        host.Set(kActionSteer, InputForShaped(bike, std::clamp(-(held + kYawGain * yawError), -1.0f, 1.0f)));
        host.Set(kActionAccelerate, std::clamp((kTarget + 2.0f - Kmh(bike)) * kThrottleGain, 0.0f, 1.0f));
        host.Frame(dt);
        if (i >= settleFrames) {
            circle.drawnLean += DrawnLean(bike);
            circle.chassisLean += ChassisLean(bike);
            circle.kmh += Kmh(bike);
            circle.radius += r;
            ++measured;
        }
        circle.crashed = circle.crashed || Crashed(bike);
    }
    if (measured > 0) {
        const float n = static_cast<float>(measured);
        circle.drawnLean /= n;
        circle.chassisLean /= n;
        circle.kmh /= n;
        circle.radius /= n;
    }
    host.ClearInput();
    return circle;
}

// [SECTION] wheelie and boost beside the plain ride

struct Wheelie {
    float gain = 0.0f;      // km/h in 1.5 s with the wheelie held
    float plainGain = 0.0f; // the same without it
    float peakPitch = 0.0f; // degrees nose up
    float peakRise = 0.0f;  // metres above the riding height
    bool rearAlwaysDown = true;
    bool crashed = false;
};

inline constexpr float kWheelieSeconds = 1.5f;
// Beside the oval's first straight, heading its way (+x): a player riding against the
// track for 5 s is put back on the road.
inline const Vector3 kOpenGround(-120.0f, 0.6f, 100.0f);

// Full throttle for `seconds` from `kmh` with the extra actions held; the speed gained.
inline float GainFrom(Bike& bike, RideHost& host, float dt, float kmh, float seconds, Wheelie* wheelie,
                      bool boost) {
    host.ClearInput();
    Place(bike, kOpenGround, 0.0f, kmh);
    if (boost)
        bike.handling.boostAmount = bike.tuning.maxBoostAmount;
    Hold(bike, host, dt, kmh, 1.0f);
    const float ridingHeight = bike.chassis->GetPosition().y;
    const float start = Kmh(bike);
    if (wheelie)
        host.Set(kActionLean, 1.0f);
    if (boost) {
        host.Set(kActionBoostHeld, 1.0f);
        host.Set(kActionBoostPressed, 1.0f);
    }
    for (int i = 0; i < static_cast<int>(seconds / dt + 0.5f); ++i) {
        host.Frame(dt);
        if (!wheelie)
            continue;
        const Vector3 forward = bike.chassis->GetRotation().Rotate(Vector3(1.0f, 0.0f, 0.0f));
        wheelie->peakPitch =
            std::max(wheelie->peakPitch, std::asin(std::clamp(forward.y, -1.0f, 1.0f)) * kDegrees);
        wheelie->peakRise = std::max(wheelie->peakRise, bike.chassis->GetPosition().y - ridingHeight);
        wheelie->rearAlwaysDown = wheelie->rearAlwaysDown && bike.GetVehicle()->onGround[1];
        wheelie->crashed = wheelie->crashed || Crashed(bike);
    }
    host.ClearInput();
    return Kmh(bike) - start;
}

// 1.5 s of wheelie at full throttle from 100 km/h beside the plain ride.
inline Wheelie RideWheelie(Bike& bike, RideHost& host, float dt) {
    Wheelie wheelie;
    wheelie.plainGain = GainFrom(bike, host, dt, 100.0f, kWheelieSeconds, nullptr, false);
    wheelie.gain = GainFrom(bike, host, dt, 100.0f, kWheelieSeconds, &wheelie, false);
    return wheelie;
}

// What 2 s of boost from 60 km/h adds to the plain ride's gain.
inline float BoostGain(Bike& bike, RideHost& host, float dt) {
    const float plain = GainFrom(bike, host, dt, 60.0f, 2.0f, nullptr, false);
    return GainFrom(bike, host, dt, 60.0f, 2.0f, nullptr, true) - plain;
}

// The speed lost coasting (no throttle, no brake) for 1 s and for 2 s from 100 km/h.
struct Coast {
    float firstSecond = 0.0f;
    float twoSeconds = 0.0f;
};
inline Coast RideCoasting(Bike& bike, RideHost& host, float dt) {
    host.ClearInput();
    Place(bike, kOpenGround, 0.0f, 100.0f);
    Hold(bike, host, dt, 100.0f, 1.0f);
    host.ClearInput();
    const float start = Kmh(bike);
    Coast coast;
    const int second = static_cast<int>(1.0f / dt + 0.5f);
    for (int i = 0; i < 2 * second; ++i) {
        host.Frame(dt);
        if (i + 1 == second)
            coast.firstSecond = start - Kmh(bike);
    }
    coast.twoSeconds = start - Kmh(bike);
    return coast;
}

// [SECTION] turn and crash

// The heading change (degrees) after 1 s of `steering` from 80 km/h, the throttle
// holding the speed.
inline float Turn(Bike& bike, RideHost& host, float dt, float steering) {
    host.ClearInput();
    Place(bike, kOpenGround, 0.0f, 80.0f);
    Hold(bike, host, dt, 80.0f, 0.5f);
    const float start = Heading(bike);
    host.Set(kActionSteer, steering);
    for (int i = 0; i < static_cast<int>(1.0f / dt + 0.5f); ++i) {
        host.Set(kActionAccelerate, Kmh(bike) < 80.0f ? 1.0f : 0.0f);
        host.Frame(dt);
    }
    host.ClearInput();
    float turned = (Heading(bike) - start) * kDegrees;
    turned -= 360.0f * std::round(turned / 360.0f);
    return std::fabs(turned);
}

struct WallCrash {
    float speedAtCrash = -1.0f; // the reading when the crash began; -1 without a crash
    float peakWhileCrashed = 0.0f;
    float respawnKmh = -1.0f; // the chassis speed right after the respawn
    bool respawned = false;
};

// Into the infield wall at 100 km/h, heading +z, with the wheelie, boost and
// throttle held, until the bike is back on the road (at most 6 s).
inline WallCrash RideIntoTheWall(Bike& bike, RideHost& host, float dt) {
    constexpr float kQuarterTurn = 1.5707964f;
    host.ClearInput();
    Place(bike, Vector3(0.0f, 0.6f, -30.0f), -kQuarterTurn, 100.0f);
    bike.handling.boostAmount = bike.tuning.maxBoostAmount;
    host.Set(kActionAccelerate, 1.0f);
    host.Set(kActionLean, 1.0f);
    host.Set(kActionBoostHeld, 1.0f);
    host.Set(kActionBoostPressed, 1.0f);
    WallCrash crash;
    for (int i = 0; i < static_cast<int>(6.0f / dt + 0.5f); ++i) {
        const bool wasCrashed = bike.crash.crashState != kCrashRiding;
        host.Frame(dt);
        const bool crashed = bike.crash.crashState != kCrashRiding;
        if (crashed && crash.speedAtCrash < 0.0f)
            crash.speedAtCrash = bike.crash.speedAtCrash;
        if (crashed)
            crash.peakWhileCrashed = std::max(crash.peakWhileCrashed, bike.GetSpeed());
        if (wasCrashed && !crashed) {
            crash.respawned = true;
            crash.respawnKmh = Kmh(bike);
            break;
        }
    }
    host.ClearInput();
    return crash;
}

} // namespace bench
