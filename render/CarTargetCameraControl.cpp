/*
 * Turns a point to watch and a track position into a smoothed camera pose. ApplyToFrame chooses
 * the point, gets the camera's place from PositionFor and the wanted rotation from LookRotation,
 * then blends the rotation kept from the last call towards it and writes the result to the frame.
 * That kept rotation counts only while the initialised flag is on; Activate and Deactivate clear
 * the flag, so the next blend starts from the goal itself.
 */
#include "render/CarTargetCameraControl.h"

#include "core/Debug.h"
#include "core/Matrix3.h"
#include "core/RenderObject.h"
#include "core/Serializer.h"
#include "kit/gfx/frame.h"
#include "render/Billboard.h"
#include "render/ChaseSubjects.h"
#include "render/RwMatrixConvert.h"
#include "render/TrackView.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr float kCentreLateral = 0.5f;
// Below this the up vector names no direction: the camera looks straight up or down.
constexpr float kShortestUp = 1e-6f;
constexpr Vector3 kWorldUp{0.0f, 1.0f, 0.0f};
constexpr Vector3 kWorldNorth{0.0f, 0.0f, 1.0f};

Vector3 TrackCentre(const TrackView& track, float lapFraction) {
    Vector3 point, direction;
    track.TrackSpaceToWorld(lapFraction, kCentreLateral, point, direction);
    return point;
}

// Whole laps off a lap fraction until it lies in [0, 1]; 1 stays 1.
float IntoOneLap(float q) {
    // 2.25 loses ceil(1.25) = 2 laps and gives 0.25; -0.25 gains one and gives 0.75.
    if (q > 1.0f) {
        q -= std::ceil(q - 1.0f);
    } else if (q < 0.0f) {
        q += std::ceil(-q);
    }
    return q;
}

// The camera's frame keeps its rotation and stands at `at`.
void MoveFrameTo(RwFrameWrapper& frame, const Vector3& at) {
    kit::gfx::Frame* handle = frame.GetFrame();
    if (!handle) {
        return;
    }
    kit::gfx::FrameGetMatrix(handle)->pos = KitFromVector3(at);
    kit::gfx::FrameUpdateObjects(handle);
}

} // namespace

// Only the settings are stored; the target, the track position and the rotations are run-time
// state.
void CarTargetCameraControl::Serialize(Serializer& s, const char* name) {
    s.BeginSection("Car Target Camera", name);
    s.SerializeVector3("Position", position);
    s.SerializeFloat("Rotation Speed", rotationSpeed);
    s.SerializeFloat("Orientation Smoothing", orientationSmoothing);
    s.SerializeFloat("Start Track Position", startTrackPosition);
    s.SerializeFloat("End Track Position", endTrackPosition);
    s.SerializeBool("Is Moving", isMoving);
    s.SerializeFloat("Start Move Track Position", startMoveTrackPosition);
    s.SerializeFloat("End Move Track Position", endMoveTrackPosition);
    s.EndSection();
}

bool CarTargetCameraControl::Activate() {
    initialised = false;
    return true;
}

bool CarTargetCameraControl::Deactivate() {
    initialised = false;
    return true;
}

Quaternion* CarTargetCameraControl::GetRotation() {
    static Quaternion identity;
    identity = kQuaternionIdentity;
    DebugMessageBox("NOT IMPLEMENTED");
    return &identity;
}

Vector3 CarTargetCameraControl::PositionFor(float p, const TrackView* track) const {
    if (!isMoving || !track) {
        return position;
    }
    // Progress from the start position, wrapped at the lap line. With start 0.2 and end 0.6, p =
    // 0.3 gives 0.1 / 0.4 = 0.25; p = 0.1 wraps to 0.9, gives 2.25 and is held at 1 below.
    float e = p - startTrackPosition;
    if (e < 0.0f) {
        e += 1.0f;
    }
    const float span = endTrackPosition - startTrackPosition;
    // With equal start and end positions there is nothing to divide by, and the move spreads over
    // a whole lap.
    if (span != 0.0f) {
        e /= span;
    }
    e = std::max(e, 0.0f);
    const float q = IntoOneLap(startMoveTrackPosition +
                               std::min(e, 1.0f) * (endMoveTrackPosition - startMoveTrackPosition));
    // Only the difference of two centre points is added, so the camera keeps its offset from the
    // track's middle and is not turned with the track.
    return position + (TrackCentre(*track, q) - TrackCentre(*track, startMoveTrackPosition));
}

Quaternion CarTargetCameraControl::LookRotation(const Vector3& from, const Vector3& at,
                                                const Quaternion& previous) {
    Vector3 d = at - from;
    const float length = d.Length();
    // Written as a negation so that a NaN length also returns the previous rotation.
    if (!(length > 0.0f)) {
        return previous;
    }
    d = d * (1.0f / length);
    // Takes the part along d out of the world's up, leaving a vector at right angles to the view.
    // It shrinks to nothing as d nears the vertical.
    Vector3 up = kWorldUp - d * d.y;
    if (up.Length() < kShortestUp) {
        up = kWorldNorth - d * d.z;
    }
    up = up * (1.0f / up.Length());
    const Vector3 right = up.Cross(d);
    // The columns are where the x, y and z axes go.
    const Matrix3 turn(right.x, up.x, d.x, right.y, up.y, d.y, right.z, up.z, d.z);
    return Quaternion::FromMatrix(turn);
}

void CarTargetCameraControl::ApplyToFrame(RwFrameWrapper& frame) {
    const TrackView* track = ChaseSubjects::Get()->GetTrackView();
    if (!track && !target) {
        MoveFrameTo(frame, position);
        return;
    }
    float p = trackPosition;
    Vector3 lookAt;
    if (target) {
        // A target wins over the stored track position, which then matters only when there is no
        // target.
        lookAt = *target->GetPosition();
        if (track) {
            p = track->WorldToTrackSpace(lookAt);
        }
    } else {
        lookAt = TrackCentre(*track, p);
        DebugPrint("Replay Camera: %f   %f %f %f\n", p, lookAt.x, lookAt.y, lookAt.z);
    }
    const Vector3 camera = PositionFor(p, track);
    // The old goal goes in as the fallback, so the view holds still if camera and target meet.
    goalRotation = LookRotation(camera, lookAt, goalRotation);
    if (!initialised) {
        currentRotation = goalRotation;
        initialised = true;
    }
    // Both on one side of the sphere, so the blend takes the short way.
    const Quaternion goal = currentRotation.Dot(goalRotation) < 0.0f ? -goalRotation : goalRotation;
    Quaternion blended;
    // With smoothing 0.8 each call covers a fifth of the remaining turn; after three calls towards
    // a still goal, 0.512 of it is left.
    Slerp(blended, 1.0f - orientationSmoothing, currentRotation, goal);
    currentRotation = blended;
    frame.SetRotation(currentRotation);
    frame.Translate(camera, RwFrameWrapper::kPostConcat);
}
