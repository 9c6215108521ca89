#include "riders/ai/ComputerBikeController.h"

#include "core/MathUtil.h"
#include "core/RiderStates.h"
#include "core/Serializer.h"
#include "game/DifficultySettings.h"
#include "game/GameParameters.h"
#include "game/GameSettings.h"
#include "physics/Bike.h"
#include "physics/BikeRiders.h"
#include "physics/BikeTrack.h"
#include "physics/BikeWatchdog.h"
#include "physics/Vehicle.h"

#include <algorithm>
#include <cmath>

namespace {

float Wrap01(float x) { return x - std::floor(x); }

// Heading of a direction seen from above, radians.
float Heading(const Vector3& direction) { return std::atan2(direction.z, direction.x); }

float LookAheadDistance(float speed) {
    const GameSettings* settings = GameSettings::Instance();
    const float base = GameParameters::Instance()->game_mode == kGameModeJackBike
                           ? settings->jackitSteeringDistance
                           : settings->steeringDistance;
    return speed / settings->steeringDistanceSpeedFactor + base;
}

} // namespace

ComputerBikeController::ComputerBikeController(ComputerBikeAi* plannedPath) : plannedPath(plannedPath) {
    SetComputerControlled(1);
    ResetSprings();
}

ComputerBikeController::~ComputerBikeController() { Detach(); }

void ComputerBikeController::Serialize(Serializer& s, const char* name) {
    s.BeginSection("ComputerBikeController", name);
    s.SerializeFloat("velocityBrakeFactor", velocityBrakeFactor);
    s.SerializeFloat("velocityAccelerationFactor", velocityAccelerationFactor);
    s.SerializeFloat("wobbleStiffness", wobbleStiffness);
    s.SerializeFloat("wobbleDamping", wobbleDamping);
    s.SerializeFloat("wobbleStrengthMultiplier", wobbleStrengthMultiplier);
    s.SerializeFloat("swerveStiffness", swerveStiffness);
    s.SerializeFloat("swerveDamping", swerveDamping);
    s.SerializeFloat("swerveStrengthMultiplier", swerveStrengthMultiplier);
    s.SerializeFloat("maxSwerveSpeed", maxSwerveSpeed);
    s.EndSection();
}

bool ComputerBikeController::Attach() {
    // The lateral line of the bike's grid slot keeps the riders apart.
    if (const Bike* bike = RiddenBike()) {
        targetLateral = Bike::GridLateral(bike->slot);
    }
    return true;
}

Bike* ComputerBikeController::RiddenBike() const { return rider ? rider->GetBike() : nullptr; }

void ComputerBikeController::UpdateLeanOver(float) {
    if (Bike* bike = RiddenBike()) {
        bike->driverInput.leanOver = Vehicle::kNoLeanOverride;
    }
    if (rider) {
        rider->StopScrapeSound();
    }
}

float ComputerBikeController::TargetAngle(const Bike& bike) const {
    const BikeTrack* track = BikeTrack::Get();
    const float length = track ? track->GetLength() : 0.0f;
    if (!(length > 0.0f)) {
        return 0.0f;
    }
    const float ahead = Wrap01(bike.trackPlace.lapFraction + LookAheadDistance(bike.GetSpeed()) / length);
    Vector3 to = track->TrackSpaceToWorld(ahead, targetLateral, nullptr) - bike.position;
    Vector3 forward = bike.vehicleReadings.forward;
    to.y = 0.0f;
    forward.y = 0.0f;
    // The cross product's y is positive for a point on the left: right is positive here.
    const float angle = -std::atan2(forward.Cross(to).y, forward.Dot(to)) * kRadToDeg;
    return std::isnan(angle) ? 0.0f : angle;
}

float ComputerBikeController::TurnRadius(const Vector3& nearDirection, const Vector3& farDirection) {
    float delta = Heading(farDirection) - Heading(nearDirection);
    delta = std::remainder(delta, 2.0f * kPi);
    constexpr float kMinTurn = 0.001f;
    constexpr float kSampleSpacing = kCurvatureFar - kCurvatureNear;
    return std::fabs(delta) <= kMinTurn ? kStraightRadius : kSampleSpacing / delta;
}

float ComputerBikeController::TurnRadiusAhead(const Bike& bike) const {
    const BikeTrack* track = BikeTrack::Get();
    const float length = track ? track->GetLength() : 0.0f;
    if (!(length > 0.0f)) {
        return kStraightRadius;
    }
    Vector3 nearDirection, farDirection;
    track->TrackSpaceToWorld(Wrap01(bike.trackPlace.lapFraction + kCurvatureNear / length), 0.5f,
                             &nearDirection);
    track->TrackSpaceToWorld(Wrap01(bike.trackPlace.lapFraction + kCurvatureFar / length), 0.5f,
                             &farDirection);
    return TurnRadius(nearDirection, farDirection);
}

float ComputerBikeController::SteeringForAngle(float degrees) {
    const GameSettings* settings = GameSettings::Instance();
    const float factor = GameParameters::Instance()->game_mode == kGameModeJackBike
                             ? settings->jackitAiSteeringAngleFactor
                             : settings->aiSteeringAngleFactor;
    const float maxDegrees = settings->aiMaxSteeringAngle * kRadToDeg;
    if (!(maxDegrees > 0.0f)) {
        return 0.0f;
    }
    return std::clamp(degrees / maxDegrees * factor, -1.0f, 1.0f);
}

float ComputerBikeController::CurvatureSpeedLimit(float radius) {
    return std::sqrt(std::fabs(radius) * DifficultySettings::Instance()->track.maxCentrifugalForce);
}

void ComputerBikeController::UpdateSteering(float dt) {
    Bike* bike = RiddenBike();
    if (!bike || !rider->IsRiding()) {
        return;
    }
    // 1. The controls start cleared.
    accelerator = 0.0f;
    brake = 0.0f;
    steering = 0.0f;
    boostButton = false;
    UpdateStuck(*bike, dt);
    // 2. The aim on the grid line ahead, within reach of the handlebar.
    float angle = std::remainder(TargetAngle(*bike), 360.0f);
    angle = std::clamp(angle, -kMaxTargetAngle, kMaxTargetAngle);
    // 3. A hit's swerve and wobble.
    angle += swerve.Update(dt);
    bike->driverInput.wobble = wobble.Update(dt);
    steering = SteeringForAngle(angle);
    // 4. The cruising speed, held below what the bend ahead allows.
    const float limit = CurvatureSpeedLimit(TurnRadiusAhead(*bike));
    SetTargetSpeed(std::min(kCruiseSpeed, limit));
}

void ComputerBikeController::UpdateStuck(Bike& bike, float dt) {
    BikeWatchdog* watchdog = bike.watchdog.get();
    if (watchdog && !watchdog->IsEnabled()) {
        sampleTimer = 0.0f;
        sampleDistance = 0.0f;
        sampleStarted = false;
    } else if (rider->GetState() == CHAR_STATE_RIDING) {
        if (!sampleStarted) {
            samplePosition = bike.position;
            sampleStarted = true;
        }
        sampleTimer += dt;
        if (sampleTimer > kStuckSampleTime) {
            stuck = sampleDistance < kStuckDistance && targetSpeed > kStuckMinTargetSpeed;
            sampleTimer = 0.0f;
            sampleDistance = 0.0f;
        } else {
            sampleDistance += (bike.position - samplePosition).Length();
        }
        samplePosition = bike.position;
    }
    if (watchdog)
        watchdog->SetStuck(stuck);
}

void ComputerBikeController::SetTargetSpeed(float v) {
    targetSpeed = v;
    const Bike* bike = RiddenBike();
    const float s = std::max(bike ? bike->GetSignedSpeed() : 0.0f, 0.0f);
    float throttle = 1.0f;
    float brakeInput = 0.0f;
    if (s >= v) {
        brakeInput = std::min(1.0f, (s - v) / velocityBrakeFactor);
    } else if (v < kAccelerationBelowSpeed) {
        throttle = std::min(1.0f, (v - s) / velocityAccelerationFactor);
    }
    if (rider && rider->GetState() == CHAR_STATE_JACKING) {
        brakeInput = 0.0f;
    }
    if (brakeInput > 0.0f) {
        SetBrake(brakeInput);
    } else {
        accelerator = throttle;
    }
}

void ComputerBikeController::PostUpdate(float) {
    Bike* bike = RiddenBike();
    if (!bike) {
        return;
    }
    Bike::DriverInput& input = bike->driverInput;
    input.tuning[0] = kInputResponse[0];
    input.tuning[1] = kInputResponse[1];
    input.reverse = false;
    input.steering = steering;
    input.pedal = brake - GetAccelerator();
    input.handbrake = hold;
}
