#pragma once
// A small handle on one graphics-kit frame (not owned) that camera controls write
// into. Angles are radians; the kit takes degrees. Combine modes are the kit's:
// 0 replace, 1 pre-concatenate, 2 post-concatenate.
#include "core/Quaternion.h"
#include "core/Vector.h"

namespace kit::gfx {
class Frame;
} // namespace kit::gfx

class RwFrameWrapper {
public:
    static constexpr int kReplace = 0;
    static constexpr int kPreConcat = 1;
    static constexpr int kPostConcat = 2;

    explicit RwFrameWrapper(kit::gfx::Frame* frame) : frame(frame) {}

    kit::gfx::Frame* GetFrame() const { return frame; }
    void SetIdentity();
    void Translate(const Vector3& offset, int combine);
    void Rotate(const Vector3& axis, float radians, int combine);
    void SetTranslation(const Vector3& offset) { Translate(offset, kReplace); }
    void SetAxisRotation(const Vector3& axis, float radians) { Rotate(axis, radians, kReplace); }
    // Replaces the matrix by the rotation; a zero angle gives the identity.
    void SetRotation(const Quaternion& rotation);

private:
    kit::gfx::Frame* frame;
};
