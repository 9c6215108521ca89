/*
 * Steers a chase camera around a followed rider. Each Update fetches the subject, derives goal
 * angles from its rotation and the track's heading, eases the stored angles towards them, and sets
 * the camera off from targetPoint by a distance that grows with speed. A jacked victim changes
 * that distance, and a crash or fall swaps in a widening orbit; in both cases a ray against the
 * track may pull the camera closer. GoalAngles has to run before the offset is used because it
 * also moves targetPoint. The result waits in cameraRotation and cameraPosition until ApplyToFrame
 * hands it to a frame.
 */
#include "render/DriverCameraControl.h"

#include "core/MathUtil.h"
#include "core/Serializer.h"
#include "render/Billboard.h"
#include "render/ChaseSubjects.h"
#include "render/DriverCameraControl2.h"
#include "render/TrackView.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr Vector3 kAxisX{1.0f, 0.0f, 0.0f};
constexpr Vector3 kAxisY{0.0f, 1.0f, 0.0f};
constexpr Vector3 kAxisZ{0.0f, 0.0f, 1.0f};
// The wheelie pitch rises this fast up to the mass shift's share of its limit, and
// decays by the factor per update once the rider sits back.
constexpr float kWheelieRate = 10.0f * kDegToRad;
constexpr float kWheelieLimit = 30.0f * kDegToRad;
constexpr float kWheelieDecay = 0.96f;
constexpr float kWheelieRaise = 30.0f * kDegToRad;
constexpr float kPitchLimit = 20.0f * kDegToRad;
// Per unit of lateral offset from the middle of the road, and the largest turn.
constexpr float kLateralTurn = 0.25f;
constexpr float kLateralTurnLimit = 0.5f;
constexpr float kOrbitGrowth = 5.0f; // metres per second
constexpr float kOrbitMaxDistance = 10.0f;
constexpr float kRayOvershoot = 0.1f;
constexpr float kPullInMargin = 0.9f;

Quaternion Ry(float a) { return Quaternion::FromAxisAngle(a, kAxisY); }
Quaternion Rx(float a) { return Quaternion::FromAxisAngle(a, kAxisX); }
Quaternion Rz(float a) { return Quaternion::FromAxisAngle(a, kAxisZ); }

// A zero vector comes back unchanged, which avoids a division by zero.
Vector3 Unit(const Vector3& v) {
    float length = v.Length();
    return length > 0.0f ? v * (1.0f / length) : v;
}

bool Orbiting(const ChaseSubject& subject) {
    return subject.knockedOff || subject.state == CHAR_STATE_CRASHED;
}

} // namespace

void DriverCameraControl::Serialize(Serializer& s, const char* name) {
    s.BeginSection("Driver Camera", name);
    s.SerializeVector3("lookAtOffset", lookAtOffset);
    s.Hint("angle", "");
    s.SerializeFloat("localAngleX", localAngleX);
    s.Hint("angle", "");
    s.SerializeFloat("localAngleY", localAngleY);
    s.SerializeFloat("minDistance", minDistance);
    s.SerializeFloat("maxDistance", maxDistance);
    s.SerializeFloat("maxDistanceSpeed", maxDistanceSpeed);
    s.SerializeVector3("rotationSmoothing", rotationSmoothing);
    s.SerializeVector3("rotationScaling", rotationScaling);
    s.SerializeFloat("distanceSmoothing", distanceSmoothing);
    s.SerializeVector3("driverOffset", driverOffset);
    s.SerializeFloat("beingVostekDistance", beingVostekDistance);
    s.EndSection();
}

bool DriverCameraControl::Activate() {
    // Makes the Update below snap to the subject instead of easing from old angles; its dt of 0
    // lets no timed value advance.
    initialised = false;
    Update(0.0f);
    return true;
}

bool DriverCameraControl::Deactivate() {
    initialised = false;
    return true;
}

void DriverCameraControl::Update(float dt) {
    ChaseSubject subject;
    if (!ChaseSubjects::Get()->GetSubject(followedIndex, subject)) {
        // Without a subject the last position and rotation stay in force.
        return;
    }
    const Angles goal = GoalAngles(subject, TrackYaw(subject), dt);
    if (!initialised || subject.justRespawned) {
        Snap(goal);
    }
    // Fades in over one second while the subject is a jack victim and out over another.
    victimBlend = subject.jackVictim ? std::min(1.0f, victimBlend + dt) : std::max(0.0f, victimBlend - dt);
    const Quaternion view = Smooth(goal);
    // Lateral 0.5 is the middle of the road: at 1 the turn is 0.125 radians, and the limit is
    // reached 2 away from the middle.
    const float turn =
        std::clamp((subject.lateral - 0.5f) * kLateralTurn, -kLateralTurnLimit, kLateralTurnLimit);
    // The local angles and the turn go into the camera's rotation but not into view, so they
    // change where it looks and not where it stands.
    cameraRotation = view * Rx(localAngleX) * Ry(localAngleY + turn);

    Vector3 offset = FollowOffset(subject, view);
    bool moved = false;
    if (victimBlend > 0.0f) {
        // Moves the length towards beingVostekDistance: from 4 towards 8 at a blend of 0.5 gives
        // 6.
        offset += Unit(offset) * ((beingVostekDistance - offset.Length()) * victimBlend);
        moved = true;
    }
    if (Orbiting(subject)) {
        offset = OrbitOffset(dt);
        moved = true;
    } else if (!moved) {
        // Kept in step during plain following, so an orbit begins at the current heading and
        // distance without a jump.
        orbitYaw = smoothedYaw;
        orbitDistance = distance;
    }
    if (moved) {
        offset = PullIn(offset, view);
    }
    cameraPosition = targetPoint + offset;
}

float DriverCameraControl::TrackYaw(const ChaseSubject& subject) {
    const TrackView* track = ChaseSubjects::Get()->GetTrackView();
    if (!track) {
        return 0.0f;
    }
    Vector3 point, left, right;
    track->TrackSpaceToWorld(subject.lapFraction, 0.0f, point, left);
    track->TrackSpaceToWorld(subject.lapFraction, 1.0f, point, right);
    // The heading halfway between those of the two road edges; blending as angles copes with the
    // wrap at a full turn.
    return LerpAngle(std::atan2(left.x, left.z), std::atan2(right.x, right.z), 0.5f);
}

DriverCameraControl::Angles DriverCameraControl::GoalAngles(const ChaseSubject& subject, float trackYaw,
                                                            float dt) {
    Quaternion base = kQuaternionIdentity;
    // In a crash targetPoint is left alone, so the camera stays centred on the last point before
    // it.
    if (subject.state != CHAR_STATE_CRASHED) {
        const bool jacking = subject.state == CHAR_STATE_JACKING;
        base = (jacking ? subject.mountedRotation : subject.riderRotation) * QuarterTurnAboutY();
        targetPoint = (jacking ? subject.mountedPosition : subject.riderPosition) + lookAtOffset;
    }
    Angles goal;
    SplitRotation(base, goal.pitch, goal.yaw, goal.roll);

    const float massShift = std::fabs(subject.massShiftFactor);
    if (massShift > 0.0f) {
        // Half a mass shift caps the pitch at 15 degrees, reached after 1.5 seconds.
        wheeliePitch = std::min(wheeliePitch + dt * kWheelieRate, massShift * kWheelieLimit);
    } else {
        wheeliePitch *= kWheelieDecay;
    }
    // The raise starts gently and steepens: a wheelie pitch of 15 degrees adds about 8.8, and 30
    // adds the full 30.
    goal.pitch += (1.0f - std::cos(3.0f * wheeliePitch)) * kWheelieRaise;
    goal.yaw = trackYaw + AngleDifference(trackYaw, goal.yaw);
    goal.pitch *= rotationScaling.x;
    goal.roll *= rotationScaling.z;
    // A soft limit: 10 degrees becomes about 14.1, and 20 or more stays at 20.
    goal.pitch = std::sin(std::clamp(goal.pitch / kPitchLimit, -1.0f, 1.0f) * kHalfPi) * kPitchLimit;
    return goal;
}

void DriverCameraControl::Snap(const Angles& goal) {
    smoothedPitch = goal.pitch;
    smoothedYaw = goal.yaw;
    smoothedRoll = goal.roll;
    wheeliePitch = 0.0f;
    victimBlend = 0.0f;
    // Starts at the near end; FollowOffset then eases the distance out to suit the speed.
    distance = minDistance;
    initialised = true;
}

// Each smoothing value is the share of the old angle kept per update: 0.9 moves a tenth of the
// way, 0 follows at once and 1 never moves.
Quaternion DriverCameraControl::Smooth(const Angles& goal) {
    smoothedPitch = LerpAngle(smoothedPitch, goal.pitch, 1.0f - rotationSmoothing.x);
    smoothedYaw = LerpAngle(smoothedYaw, goal.yaw, 1.0f - rotationSmoothing.y);
    smoothedRoll = LerpAngle(smoothedRoll, goal.roll, 1.0f - rotationSmoothing.z);
    return Ry(smoothedYaw) * Rx(smoothedPitch) * Rz(smoothedRoll);
}

Vector3 DriverCameraControl::FollowOffset(const ChaseSubject& subject, const Quaternion& view) {
    // A speed range of 0 or below has no ramp: the camera stands at its farthest.
    float goal = maxDistance;
    if (maxDistanceSpeed > 0.0f) {
        // With distances 4 to 8 and a top speed of 40, a speed of 20 asks for 6.
        goal = minDistance +
               std::clamp(subject.speed / maxDistanceSpeed, 0.0f, 1.0f) * (maxDistance - minDistance);
    }
    distance = goal * (1.0f - distanceSmoothing) + distanceSmoothing * distance;
    // Gives the orbit a valid distance even if the subject is already down on the first update,
    // before plain following could set one.
    if (!orbitStarted) {
        orbitDistance = distance;
        orbitStarted = true;
    }
    return Unit(view.Rotate(driverOffset)) * distance;
}

Vector3 DriverCameraControl::OrbitOffset(float dt) {
    orbitDistance = std::min(kOrbitMaxDistance, orbitDistance + kOrbitGrowth * dt);
    // Yaw stays as it was when the orbit began, while pitch and roll go on easing. This replaces
    // the rotation set in Update, local angles and turn included.
    cameraRotation = Ry(orbitYaw) * Rx(smoothedPitch) * Rz(smoothedRoll);
    return Unit(cameraRotation.Rotate(driverOffset)) * orbitDistance;
}

Vector3 DriverCameraControl::PullIn(const Vector3& offset, const Quaternion& view) const {
    // The ray reaches slightly past the camera, so a surface just behind it counts too.
    const Vector3 end = targetPoint + offset + Unit(view.Rotate(driverOffset)) * kRayOvershoot;
    float fraction = 1.0f;
    if (ChaseSubjects::Get()->CastTrackRay(targetPoint, end, fraction)) {
        // A hit halfway along the ray leaves 0.45 of the offset, which keeps the camera short of
        // the surface.
        return offset * (fraction * kPullInMargin);
    }
    return offset;
}

void DriverCameraControl::ApplyToFrame(RwFrameWrapper& frame) {
    frame.SetRotation(cameraRotation);
    // Added after the rotation, so cameraPosition itself is not turned by it.
    frame.Translate(cameraPosition, RwFrameWrapper::kPostConcat);
}
