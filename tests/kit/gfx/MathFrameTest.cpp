#include "kit/gfx/frame.h"

#include <gtest/gtest.h>

using namespace kit::gfx;

namespace {

void ExpectNear(V3 a, V3 b) {
    EXPECT_NEAR(a.x, b.x, 1e-5f);
    EXPECT_NEAR(a.y, b.y, 1e-5f);
    EXPECT_NEAR(a.z, b.z, 1e-5f);
}

TEST(GfxMatrix, RotationTurnsCounterClockwiseAboutTheAxis) {
    // About +y, 90 degrees: +z goes to +x, +x goes to -z.
    Matrix r = RotationMatrix({0, 1, 0}, 90);
    ExpectNear(TransformVector(r, {0, 0, 1}), {1, 0, 0});
    ExpectNear(TransformVector(r, {1, 0, 0}), {0, 0, -1});
}

TEST(GfxMatrix, InverseUndoesAnAffineMatrix) {
    Matrix m = Multiply(Multiply(ScaleMatrix({2, 3, 4}), RotationMatrix({1, 2, 3}, 37)),
                        TranslationMatrix({5, -6, 7}));
    V3 p{1.5f, -2, 0.25f};
    ExpectNear(TransformPoint(Invert(m), TransformPoint(m, p)), p);
}

TEST(GfxFrame, PreConcatActsInOwnSpaceAndPostConcatInParentSpace) {
    Frame* frame = FrameCreate();
    FrameRotate(frame, {0, 1, 0}, 90, kCombineReplace);
    FrameTranslate(frame, {0, 0, 1}, kCombinePreConcat); // along its own at (+x in the parent)
    ExpectNear(FrameGetLTM(frame).pos, {1, 0, 0});
    FrameTranslate(frame, {0, 0, 1}, kCombinePostConcat); // along the parent's +z
    ExpectNear(FrameGetLTM(frame).pos, {1, 0, 1});
    FrameDestroy(frame);
}

TEST(GfxFrame, ChildLtmFollowsItsParent) {
    Frame* parent = FrameCreate();
    Frame* child = FrameCreate();
    FrameAddChild(parent, child);
    FrameTranslate(child, {1, 0, 0}, kCombineReplace);
    ExpectNear(FrameGetLTM(child).pos, {1, 0, 0});
    FrameTranslate(parent, {0, 5, 0}, kCombineReplace);
    ExpectNear(FrameGetLTM(child).pos, {1, 5, 0});
    FrameDestroy(parent); // the child stays, detached
    EXPECT_EQ(child->parent, nullptr);
    ExpectNear(FrameGetLTM(child).pos, {1, 0, 0});
    FrameDestroy(child);
}

} // namespace
