/*
 * Works in two passes. Update asks ChaseSubjects for the followed rider, picks a target point and
 * rotation for riding, crashing or jacking, then smooths the angles and the length factor.
 * ApplyToFrame fetches the subject again, turns that state into a camera place, tests it against
 * the track and writes the frame. The place it saves is where a later crash is watched from, and
 * the slide, lean and side-probe smoothing advances there, so it should run once after each
 * Update. A step that wants a jump instead of smoothing clears `initialised`.
 */
#include "render/DriverCameraControl2.h"

#include "core/Debug.h"
#include "core/MathUtil.h"
#include "core/Registries.h"
#include "core/Serializer.h"
#include "render/Billboard.h"
#include "render/CarTargetCameraControl.h"
#include "render/DriverCameraControl.h"
#include "render/FreeCameraControl.h"
#include "render/SplineCameraControl.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr Vector3 kAxisX{1.0f, 0.0f, 0.0f};
constexpr Vector3 kAxisY{0.0f, 1.0f, 0.0f};
constexpr Vector3 kAxisZ{0.0f, 0.0f, 1.0f};
constexpr float kFallenRaise = 3.0f;
constexpr float kLookAtRaise = 1.5f;
constexpr float kJackDuration = 1.9f;
// This decay and the slide and probe factors below act once per call and are not scaled by dt, so
// more calls a second make them work faster.
constexpr float kComputerOffsetDecay = 0.97f;
constexpr float kSlideDecay = 0.95f;
constexpr float kSlideOffsetBlend = 0.05f;
constexpr float kLeanPerFullOffset = 2.864789f; // full lean offset at 20 degrees
constexpr float kMinPullIn = 0.1f;
constexpr float kProbeHalfWidth = 0.5f;
constexpr float kProbeTurnBlend = 0.1f;
constexpr float kSlideShake = 0.004f;
constexpr float kCurveSlideShakeScale = 1.5f;
constexpr float kPowerSlideShakeScale = 0.3f;
constexpr int kAccidentCrash = 1; // ChaseSubject::crashKind
constexpr int kPowerSlide = 0;    // ChaseSubject::slideMode
constexpr int kCurveSlide = 1;

Quaternion Ry(float a) { return Quaternion::FromAxisAngle(a, kAxisY); }
Quaternion Rx(float a) { return Quaternion::FromAxisAngle(a, kAxisX); }
Quaternion Rz(float a) { return Quaternion::FromAxisAngle(a, kAxisZ); }

// Jacking does not count as off the bike: FollowBike still runs then, and FollowJacking overrides
// its targets afterwards.
bool OffBike(CharState state) { return state == CHAR_STATE_CRASHED || state == CHAR_STATE_FALLEN; }

// Eases an offset in with the slide amount s: x and z follow a sine, y follows 1 - cosine, and
// only x changes sign with the side. With s = 0.5 the angle is 45 degrees, so an offset of (0.2,
// -0.5, 0) gives about (0.141 * side, -0.146, 0).
Vector3 SlideGoal(float s, const Vector3& offset, int side) {
    float half = s * kHalfPi;
    return Vector3(std::sin(half) * offset.x * static_cast<float>(side),
                   (1.0f - std::cos(std::fabs(s) * kHalfPi)) * offset.y, std::sin(half) * offset.z);
}

} // namespace

// followedIndex is not among the settings, so a camera made through CreateInstance follows index 0
// until it is set.
void DriverCameraControl2::Serialize(Serializer& s, const char* name) {
    s.BeginSection("Driver Camera", name);
    s.SerializeVector3("Position", position);
    s.SerializeFloat("Rotation Speed", rotationSpeed);
    s.SerializeVector3("Driver Offset", driverOffset);
    s.SerializeVector3("Driver Lean Offset", driverLeanOffset);
    s.SerializeVector3("Driver Slide Offset", driverSlideOffset);
    s.SerializeVector3("Driver Slide Offset 2", driverSlideOffset2);
    s.SerializeVector3("Position Smoothing", positionSmoothing);
    s.SerializeVector3("Rotation Smoothing", rotationSmoothing);
    s.SerializeVector3("Rotation Scaling", rotationScaling);
    s.SerializeFloat("velocityAngleSmoothing", velocityAngleSmoothing);
    s.SerializeFloat("velocityAngleMinSpeed", velocityAngleMinSpeed);
    s.SerializeFloat("velocityAngleMaxSpeed", velocityAngleMaxSpeed);
    s.SerializeFloat("velocityAngleFactor", velocityAngleFactor);
    s.SerializeFloat("distanceSmoothing", distanceSmoothing);
    s.SerializeBool("isFirstPerson", isFirstPerson);
    s.Hint("angle", "");
    s.SerializeFloat("angleWhileSliding", angleWhileSliding);
    s.SerializeFloat("minSpeedDifference", minSpeedDifference);
    s.SerializeFloat("speedDifferenceScale", speedDifferenceScale);
    s.SerializeFloat("maxAcceleratingLengthModifier", maxAcceleratingLengthModifier);
    s.SerializeFloat("maxBrakingLengthModifier", maxBrakingLengthModifier);
    s.SerializeFloat("lengthModifierSmoothing", lengthModifierSmoothing);
    s.EndSection();
}

// The Update with no elapsed time puts the camera in place at once. If there is no subject yet it
// returns early, `initialised` stays false, and the first Update that finds one makes the jump.
bool DriverCameraControl2::Activate() {
    initialised = false;
    Update(0.0f);
    return true;
}

bool DriverCameraControl2::Deactivate() {
    initialised = false;
    return true;
}

Quaternion* DriverCameraControl2::GetRotation() {
    static Quaternion identity;
    identity = kQuaternionIdentity;
    DebugMessageBox("NOT IMPLEMENTED");
    return &identity;
}

void DriverCameraControl2::Reset() {
    hasBike = false;
    initialised = false;
}

void DriverCameraControl2::Update(float dt) {
    ChaseSubject subject;
    // Without a subject all state stays as it was, including hasBike.
    if (!ChaseSubjects::Get()->GetSubject(followedIndex, subject)) {
        return;
    }
    hasBike = true;
    if (subject.bikeReset) {
        initialised = false;
    }
    if (OffBike(subject.state)) {
        WatchCrash(subject);
    } else {
        FollowBike(subject);
    }
    // Must come before StartAfresh, which copies the new current speed into previousSpeed so that
    // a restart shows no acceleration.
    TakeSpeedAndView(subject);
    FollowJacking(subject);

    // Read only after the steps above, since a bike reset, a crash, a rear-view change and jacking
    // can each clear `initialised`.
    bool reset = !initialised;
    if (reset) {
        StartAfresh();
    }
    SmoothRotation(subject, reset);
    StretchWithAcceleration(dt);

    position = targetPoint;
    // A player's offset is worked out again in ApplyToFrame, but a computer rider's is only
    // carried over, so it fades here: about half is left after 23 updates.
    if (subject.computerControlled) {
        storedOffset = storedOffset * kComputerOffsetDecay;
    }
    initialised = true;
}

// Off the bike: the camera stays where it stood and turns to the crash.
void DriverCameraControl2::WatchCrash(const ChaseSubject& subject) {
    lookAt = subject.displayPosition;
    // Aims from the same raised place that ApplyToFrame will use, so the crash stays in the middle
    // of the view.
    Vector3 d = lookAt - FallenCameraPosition(subject);
    // Within one unit the direction is too short to aim by, or even zero, so the last target
    // rotation is kept.
    if (d.Length() > 1.0f) {
        d = d * (1.0f / d.Length());
        float yaw = std::atan2(d.x, d.z);
        // Positive pitch looks down: a direction of (0, -0.6, 0.8) gives yaw 0 and a pitch of
        // about 36.9 degrees.
        float pitch = std::atan2(-d.y, std::sqrt(d.x * d.x + d.z * d.z));
        targetRotation = Ry(yaw) * Rx(pitch);
    }
    // Only the first update of a crash jumps; later ones turn smoothly after the rider.
    if (!fallenMode) {
        initialised = false;
    }
    fallenMode = true;
}

void DriverCameraControl2::FollowBike(const ChaseSubject& subject) {
    // The quarter turn lays the camera's z axis, its line of view, along the bike's own x axis.
    targetRotation = subject.bikeRotation * Ry(kHalfPi);
    targetPoint = subject.bikePosition;
    velocity = subject.velocity;
    lookAt = subject.bikePosition + Vector3(0.0f, kLookAtRaise, 0.0f);
    if (fallenMode) {
        initialised = false;
    }
    fallenMode = false;
}

// A change of the rear-view input starts the camera afresh.
void DriverCameraControl2::TakeSpeedAndView(const ChaseSubject& subject) {
    previousSpeed = currentSpeed;
    currentSpeed = subject.speed;
    if (subject.rearView != rearView) {
        initialised = false;
    }
    rearView = subject.rearView;
}

// While the rider leaps onto another bike the camera swings round the rider.
void DriverCameraControl2::FollowJacking(const ChaseSubject& subject) {
    if (subject.state == CHAR_STATE_JACKING) {
        // Starts at 45 degrees, is furthest away halfway through at 0.95 s and is back at 1.9 s.
        // With jackSide 1 it swings to 0 degrees, with -1 to 90.
        float angle = kPi / 4.0f - (kPi / 4.0f) * static_cast<float>(subject.jackSide) *
                                       std::sin(kPi * subject.jackTime / kJackDuration);
        targetPoint = subject.riderPosition;
        targetRotation = subject.riderRotation * Ry(angle);
        // With no velocity the yaw is not drawn towards a direction of travel that belongs to the
        // bike, not to the leaping rider.
        velocity = Vector3();
        if (!jackingMode) {
            initialised = false;
        }
        jackingMode = true;
    } else if (jackingMode) {
        initialised = false;
    }
}

// The camera jumps to its target and forgets every smoothed offset.
void DriverCameraControl2::StartAfresh() {
    currentRotation = targetRotation;
    position = targetPoint;
    lengthModifier = 1.0f;
    previousSpeed = currentSpeed;
    // As this is cleared on each restart, the next jacking update finds it false and restarts
    // again, so the camera takes the swing unsmoothed.
    jackingMode = false;
    slideAmount1 = slideAmount2 = 0.0f;
    storedOffset = Vector3();
    smoothedSlideOffset1 = smoothedSlideOffset2 = Vector3();
    sideProbeRotation = kQuaternionIdentity;
}

// Each angle of the target rotation is smoothed on its own; at speed the yaw turns
// towards the direction of travel.
void DriverCameraControl2::SmoothRotation(const ChaseSubject& subject, bool reset) {
    float heading = std::atan2(velocity.x, velocity.z);
    float pitch = 0.0f, yaw = 0.0f, roll = 0.0f;
    SplitRotation(targetRotation, pitch, yaw, roll);
    // The scaling is for riding only; scaled angles would turn the view away from a fallen rider.
    if (!fallenMode) {
        pitch *= rotationScaling.x;
        yaw *= rotationScaling.y;
        roll *= rotationScaling.z;
    }
    // After a restart the smoothed angles equal their goals, so the blends below change nothing.
    if (reset) {
        smoothedPitch = pitch;
        smoothedYaw = yaw;
        smoothedRoll = roll;
        smoothedHeading = heading;
    }
    // A smoothing value is the share of the gap kept per update: 0.5 closes half of it, the
    // heading's 0.9 closes a tenth.
    smoothedPitch = LerpAngle(smoothedPitch, pitch, 1.0f - rotationSmoothing.x);
    smoothedYaw = LerpAngle(smoothedYaw, yaw, 1.0f - rotationSmoothing.y);
    smoothedRoll = LerpAngle(smoothedRoll, roll, 1.0f - rotationSmoothing.z);
    smoothedHeading = LerpAngle(smoothedHeading, heading, 1.0f - velocityAngleSmoothing);
    // The factors must stand in the order SplitRotation assumes, or the angles would not rebuild
    // the rotation they came from.
    currentRotation = Ry(YawTowardsTravel(subject)) * Rx(smoothedPitch) * Rz(smoothedRoll);
}

float DriverCameraControl2::YawTowardsTravel(const ChaseSubject& subject) const {
    float kmh = 0.0f;
    if (subject.movingForward && !OffBike(subject.state)) {
        kmh = velocity.Length() * kKmhPerMetrePerSecond;
    }
    if (kmh < velocityAngleMinSpeed) {
        return smoothedYaw;
    }
    // A maximum at or below the minimum takes the full blend at once.
    float range = velocityAngleMaxSpeed - velocityAngleMinSpeed;
    float blend = range > 0.0f ? std::min(1.0f, (kmh - velocityAngleMinSpeed) / range) : 1.0f;
    return LerpAngle(smoothedYaw, smoothedHeading, velocityAngleFactor * blend);
}

// The camera drops back while the bike speeds up and closes in while it brakes.
void DriverCameraControl2::StretchWithAcceleration(float dt) {
    // With no elapsed time the plain speed difference is used, which avoids a division by zero.
    float acceleration = dt > 0.0f ? (currentSpeed - previousSpeed) / dt : currentSpeed - previousSpeed;
    lastAcceleration = acceleration;
    float goal = 1.0f;
    if (std::fabs(acceleration) >= minSpeedDifference) {
        // Taking the threshold off lets the goal grow from 1 without a step. With a threshold of
        // 10 and a scale of 3, an acceleration of 10.05 gives 1.15, and from about 10.08 the limit
        // of 1.25 holds.
        acceleration += acceleration > 0.0f ? -minSpeedDifference : minSpeedDifference;
        goal = std::clamp(acceleration * speedDifferenceScale + 1.0f, 1.0f - maxBrakingLengthModifier,
                          1.0f + maxAcceleratingLengthModifier);
    }
    lengthModifier += (goal - lengthModifier) * lengthModifierSmoothing;
}

// The raise goes onto a copy, so repeated calls do not lift the saved position further and
// further.
Vector3 DriverCameraControl2::FallenCameraPosition(const ChaseSubject& subject) const {
    Vector3 camera = savedCameraPosition;
    if (subject.crashKind == kAccidentCrash) {
        camera.y += kFallenRaise;
    }
    return camera;
}

void DriverCameraControl2::ApplyToFrame(RwFrameWrapper& frame) {
    ChaseSubject subject;
    // hasBike is false until an Update has found a subject, which keeps a camera without targets
    // from being drawn.
    if (!hasBike || !ChaseSubjects::Get()->GetSubject(followedIndex, subject)) {
        return;
    }
    const ChaseSubjects& world = *ChaseSubjects::Get();
    Quaternion rotation;
    Vector3 camera;
    if (fallenMode) {
        rotation = currentRotation;
        camera = FallenCameraPosition(subject);
    } else {
        PlaceBehindBike(subject, rotation, camera);
        if (!isFirstPerson) {
            PullInFromWalls(world, camera);
            ProbeSides(world, rotation, camera);
        }
        savedCameraPosition = camera;
    }
    // A paused picture must not tremble.
    if (!world.IsPaused()) {
        ShakeWhileSliding(subject, rotation);
    }

    appliedRotation = rotation;
    appliedPosition = camera;
    frame.SetRotation(rotation);
    // Added after the rotation, so the camera position stays in world coordinates.
    frame.Translate(camera, RwFrameWrapper::kPostConcat);
}

// Looking back turns the camera round the bike; a computer rider's camera keeps the
// offset it had, decaying; a player's camera slides and leans with the bike.
void DriverCameraControl2::PlaceBehindBike(const ChaseSubject& subject, Quaternion& rotation,
                                           Vector3& camera) {
    if (rearView) {
        // Multiplying from the left turns about the world's vertical, so the pitch is kept while
        // driverOffset swings to the other side of the bike.
        rotation = Ry(kPi) * currentRotation;
        camera = position + rotation.Rotate(driverOffset);
    } else if (subject.computerControlled) {
        Vector3 offset(driverOffset.x * lengthModifier + storedOffset.x, driverOffset.y + storedOffset.y,
                       driverOffset.z * lengthModifier + storedOffset.z);
        rotation = currentRotation;
        camera = position + rotation.Rotate(offset);
    } else {
        // The length factor stretches x and z but not the height: at 1.25 a z of -15 becomes
        // -18.75.
        Vector3 base(driverOffset.x * lengthModifier, driverOffset.y, driverOffset.z * lengthModifier);
        // Has to run before storedOffset is used below, as it replaces it.
        UpdateSlideAndLeanOffset(subject);
        rotation = currentRotation;
        camera = position + rotation.Rotate(base + storedOffset);
    }
}

void DriverCameraControl2::UpdateSlideAndLeanOffset(const ChaseSubject& subject) {
    bool sliding = subject.slideAmount > 0.001f;
    // The amount of the current slide mode is taken at once, while the other one loses 5% a call,
    // so the offset of an ended slide fades out.
    slideAmount1 =
        sliding && subject.slideMode == kCurveSlide ? subject.slideAmount : slideAmount1 * kSlideDecay;
    slideAmount2 =
        sliding && subject.slideMode == kPowerSlide ? subject.slideAmount : slideAmount2 * kSlideDecay;
    Vector3 goal1 = SlideGoal(slideAmount1, driverSlideOffset, subject.slideSide);
    Vector3 goal2 = SlideGoal(slideAmount2, driverSlideOffset2, subject.slideSide);
    smoothedSlideOffset1 += (goal1 - smoothedSlideOffset1) * kSlideOffsetBlend;
    smoothedSlideOffset2 += (goal2 - smoothedSlideOffset2) * kSlideOffsetBlend;
    // Ten degrees of lean gives 0.5, so x gets sin 45 degrees, about 0.707, of its offset and y
    // about 0.293.
    float lean = subject.leanAngle * kLeanPerFullOffset;
    Vector3 leanPart(subject.leanDirection * std::sin(lean * kHalfPi) * driverLeanOffset.x,
                     (1.0f - std::cos(std::fabs(lean) * kHalfPi)) * driverLeanOffset.y, driverLeanOffset.z);
    storedOffset = smoothedSlideOffset1 + smoothedSlideOffset2 + leanPart;
}

// A wall between the bike and the camera pulls the camera in along the line of sight.
void DriverCameraControl2::PullInFromWalls(const ChaseSubjects& world, Vector3& camera) const {
    float fraction = 1.0f;
    if (world.CastTrackRay(lookAt, camera, fraction)) {
        // The floor keeps the camera off the look-at point itself: a hit at 0.4 leaves 40% of the
        // distance, a hit at 0.02 leaves 10%.
        camera = lookAt + (camera - lookAt) * std::max(fraction, kMinPullIn);
    }
}

// A wall across the camera's sides moves the camera to the first side probe that sees
// the bike, and the camera turns towards it over a few frames.
void DriverCameraControl2::ProbeSides(const ChaseSubjects& world, Quaternion& rotation, Vector3& camera) {
    Vector3 side = rotation.Rotate(Vector3(kProbeHalfWidth, 0.0f, 0.0f));
    Vector3 left = camera - side;
    Vector3 right = camera + side;
    Quaternion goalTurn = kQuaternionIdentity;
    float fraction = 1.0f;
    if (world.CastTrackRay(left, right, fraction)) {
        Vector3 hit = left + (right - left) * fraction;
        // Tries the left of the hit first, then the right. If both are hidden from the look-at
        // point, the camera stays where it is and no turn is asked for.
        for (int k = -1; k <= 1; k += 2) {
            Vector3 probe =
                hit + rotation.Rotate(Vector3(static_cast<float>(k) * kProbeHalfWidth, 0.0f, 0.0f));
            float probeFraction = 1.0f;
            if (world.CastTrackRay(lookAt, probe, probeFraction)) {
                continue;
            }
            // The turn is measured before the camera is moved, since it needs the old place.
            goalTurn = Ry(TurnAroundLookAt(camera, probe));
            camera = probe;
            break;
        }
    }
    Quaternion blended;
    // The place jumps but the turn eases in by a tenth per call. With no wall the goal is the
    // identity, so the turn eases out the same way.
    Slerp(blended, kProbeTurnBlend, sideProbeRotation, goalTurn);
    sideProbeRotation = blended;
    rotation = sideProbeRotation * rotation;
}

// The signed angle round the vertical from `from` to `to` as seen from the look-at
// point; none when either lies on it.
float DriverCameraControl2::TurnAroundLookAt(const Vector3& from, const Vector3& to) const {
    Vector3 a(from.x - lookAt.x, 0.0f, from.z - lookAt.z);
    Vector3 b(to.x - lookAt.x, 0.0f, to.z - lookAt.z);
    float turn = 0.0f;
    if (a.Length() > 0.0f && b.Length() > 0.0f) {
        a = a * (1.0f / a.Length());
        b = b * (1.0f / b.Length());
        // The arc cosine has no sign; the cross product's y supplies it. From +z to +x it is
        // positive, which matches Ry.
        turn = SafeAcos(a.Dot(b));
        if (a.Cross(b).y < 0.0f) {
            turn = -turn;
        }
    }
    // A turn that is not finite would stay in sideProbeRotation, because each call blends from the
    // last result.
    if (!std::isfinite(turn) || turn < -100.0f || turn > 100.0f) {
        turn = 0.0f;
    }
    return turn;
}

void DriverCameraControl2::ShakeWhileSliding(const ChaseSubject& subject, Quaternion& rotation) const {
    float shake = subject.slideAmount * kSlideShake *
                  (subject.slideMode == kCurveSlide ? kCurveSlideShakeScale : kPowerSlideShakeScale);
    if (shake != 0.0f) {
        // Turns about the camera's own axes and touches only this frame's rotation, so shakes do
        // not add up. At a slide amount of 1 the scale is 0.006 radians in a curve slide and
        // 0.0012 otherwise.
        rotation = rotation * Rx(RandomSigned() * shake) * Ry(RandomSigned() * shake);
    }
}

void SplitRotation(const Quaternion& q, float& pitch, float& yaw, float& roll) {
    Vector3 column0 = q.Rotate(kAxisX);
    Vector3 column1 = q.Rotate(kAxisY);
    Vector3 column2 = q.Rotate(kAxisZ);
    // Rounding can push the component just past 1, where asin would give NaN. At a pitch of 90
    // degrees either way the arguments of both atan2 calls vanish, so yaw and roll are not well
    // defined there.
    pitch = std::asin(std::clamp(-column2.y, -1.0f, 1.0f));
    yaw = std::atan2(column2.x, column2.z);
    roll = std::atan2(column0.y, column1.y);
}

// Player 0 going on from 3 reaches 4, which is past 3, and returns to 0; from 1, with the other
// player on 2, it goes to 3.
int NextChaseCameraIndex(int active, int player, int otherActive, bool twoPlayers) {
    int next = active + 1;
    if (twoPlayers && next == otherActive) {
        next = active + 2;
    }
    if (next > 4 * player + 3) {
        next = 4 * player;
    }
    return next;
}

// Hands over creation functions only; no camera is made here.
void RegisterCameraControls() {
    CameraControlRegistry().Register("CarTargetCameraControl", &CarTargetCameraControl::CreateInstance);
    CameraControlRegistry().Register("DriverCameraControl", &DriverCameraControl::CreateInstance);
    CameraControlRegistry().Register("DriverCameraControl2", &DriverCameraControl2::CreateInstance);
    CameraControlRegistry().Register("FreeCameraControl", &FreeCameraControl::CreateInstance);
    CameraControlRegistry().Register("SplineCameraControl", &SplineCameraControl::CreateInstance);
}
