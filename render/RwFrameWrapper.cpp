/*
 * Writes moves and turns into a kit frame, converting vectors, angles and combine modes on the
 * way; without a frame the calls do nothing. SetRotation turns a quaternion into an axis and angle
 * and goes through Rotate.
 */
#include "render/RwFrameWrapper.h"

#include "core/MathUtil.h"
#include "kit/gfx/frame.h"

#include <cmath>

namespace {

// Any value other than the two concatenations means replace.
kit::gfx::CombineOp Combine(int combine) {
    if (combine == RwFrameWrapper::kPreConcat) {
        return kit::gfx::kCombinePreConcat;
    }
    return combine == RwFrameWrapper::kPostConcat ? kit::gfx::kCombinePostConcat : kit::gfx::kCombineReplace;
}

} // namespace

void RwFrameWrapper::SetIdentity() {
    if (frame) {
        kit::gfx::FrameTransform(frame, kit::gfx::Matrix(), kit::gfx::kCombineReplace);
    }
}

void RwFrameWrapper::Translate(const Vector3& offset, int combine) {
    if (frame) {
        kit::gfx::FrameTranslate(frame, kit::gfx::V3{offset.x, offset.y, offset.z}, Combine(combine));
    }
}

void RwFrameWrapper::Rotate(const Vector3& axis, float radians, int combine) {
    if (frame) {
        kit::gfx::FrameRotate(frame, kit::gfx::V3{axis.x, axis.y, axis.z}, radians * kRadToDeg, Combine(combine));
    }
}

void RwFrameWrapper::SetRotation(const Quaternion& rotation) {
    float length = std::sqrt(rotation.Dot(rotation));
    // Written this way round so that a NaN length also ends in the identity.
    if (!(length > 0.0f)) {
        SetIdentity();
        return;
    }
    // Rounding can push w just past 1, where acos gives NaN. For w = z = 0.7071 the angle is
    // 1.5708, s is 0.7071 and the axis (0, 0, 1).
    float w = std::fmax(-1.0f, std::fmin(1.0f, rotation.w / length));
    float angle = 2.0f * std::acos(w);
    float s = std::sqrt(std::fmax(0.0f, 1.0f - w * w));
    if (angle == 0.0f || s < 1e-6f) {
        SetIdentity();
        return;
    }
    Vector3 axis(rotation.x / length / s, rotation.y / length / s, rotation.z / length / s);
    Rotate(axis, angle, kReplace);
}
