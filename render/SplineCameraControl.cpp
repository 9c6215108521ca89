/*
 * Plays one node of a key-frame animation as a camera pose. The constructor loads the clump that
 * places the path, reads the clip and ties it to an interpolator, whose pointer doubles as the
 * sign that there is a path. Update moves the time on, SetTime clamps it and hands it to the
 * interpolator, and ApplyToFrame writes the pose found there into the camera's frame.
 */
#include "render/SplineCameraControl.h"

#include "core/Debug.h"
#include "core/Serializer.h"
#include "kit/gfx/animation.h"
#include "kit/gfx/frame.h"
#include "render/AnimatedClump.h"
#include "render/Billboard.h"
#include "render/Clump.h"

#include <algorithm>

namespace {

constexpr int kPathNode = 0;

} // namespace

SplineCameraControl::SplineCameraControl() {
    clump = new Clump;
    clump->LoadClump(kPathModel, "", 0);
    animation = ReadAnimationClip(kPathAnimation);
    if (animation) {
        interpolator = kit::gfx::InterpolatorCreate(kit::gfx::AnimationGetNumNodes(animation),
                                                    kit::gfx::kStandardKeyFrameSize);
    }
    // Covers an unread clip, a failed interpolator and a clip it does not take. An animation that
    // was read stays loaded and is freed by the destructor.
    if (!interpolator || !kit::gfx::InterpolatorSetCurrentAnim(interpolator, animation)) {
        DebugError("SplineCameraControl: no camera path in \"%s\": the camera stays where it is\n",
                   kPathAnimation);
        kit::gfx::InterpolatorDestroy(interpolator);
        interpolator = nullptr;
        return;
    }
    SetTime(0.0f);
}

SplineCameraControl::~SplineCameraControl() {
    // The interpolator goes before the animation it was set to.
    kit::gfx::InterpolatorDestroy(interpolator);
    if (animation) {
        kit::gfx::AnimationDestroy(animation);
    }
    delete clump;
}

void SplineCameraControl::Serialize(Serializer& s, const char* name) {
    s.BeginSection("SplineCameraControl", name);
    s.SerializeFloat("speed", speed);
    s.EndSection();
}

float SplineCameraControl::GetDuration() const {
    return interpolator ? kit::gfx::AnimationGetDuration(animation) : 0.0f;
}

void SplineCameraControl::SetTime(float seconds) {
    // Clamping makes both ends hold: with a duration of 10, a step of 0.2 from 9.9 gives 10.
    // Without a path the range is 0 to 0.
    time = std::clamp(seconds, 0.0f, GetDuration());
    if (interpolator) {
        kit::gfx::InterpolatorSetCurrentTime(interpolator, time);
    }
}

void SplineCameraControl::Update(float dt) {
    if (interpolator) {
        SetTime(time + dt * speed);
    }
}

bool SplineCameraControl::Activate() {
    Restart();
    return true;
}

void SplineCameraControl::Restart() { SetTime(0.0f); }

Vector3* SplineCameraControl::GetPosition() {
    static Vector3 zero;
    zero = Vector3();
    DebugMessageBox("SplineCameraControl::GetPosition not implemented\n");
    return &zero;
}

Quaternion* SplineCameraControl::GetRotation() {
    static Quaternion identity;
    identity = kQuaternionIdentity;
    DebugMessageBox("SplineCameraControl::GetRotation not implemented\n");
    return &identity;
}

void SplineCameraControl::ApplyToFrame(RwFrameWrapper& frame) {
    kit::gfx::Frame* handle = frame.GetFrame();
    if (!interpolator || !handle) {
        return;
    }
    const kit::gfx::NodePose* key = kit::gfx::InterpolatorGetNode(interpolator, kPathNode);
    kit::gfx::Matrix placed = kit::gfx::MatrixFromPose(key->q, key->t);
    if (const kit::gfx::Matrix* path = clump->GetMatrix()) {
        // The pose is relative to the path's clump, so the clump's matrix is applied after it.
        placed = kit::gfx::Multiply(placed, *path);
    }
    // Made orthonormal so that no scale from the clump reaches the camera; the result replaces the
    // frame's former pose.
    kit::gfx::FrameTransform(handle, kit::gfx::OrthoNormalize(placed), kit::gfx::kCombineReplace);
    kit::gfx::FrameUpdateObjects(handle);
}
