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

TEST(GfxMatrix, OrthoNormalizeKeepsAtThenTheUpPlane) {
    struct Case {
        Matrix in;
        V3 right, up, at;
    };
    const Case cases[] = {
        // Scaled and sheared: at keeps its direction, up its plane with at.
        {{{2, 0, 0}, {0, 3, 0.5f}, {0, 0, 4}, {5, 6, 7}}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
        {{{0, 0, -1}, {0.2f, 1, 0}, {2, 0, 0}, {0, 0, 0}}, {0, 0, -1}, {0, 1, 0}, {1, 0, 0}},
        {{{1, 0, 0}, {0.6f, 0.8f, 0}, {0, 0, 1}, {0, 0, 0}}, {0.8f, -0.6f, 0}, {0.6f, 0.8f, 0}, {0, 0, 1}},
        // Up along at: the right vector gives the plane.
        {{{1, 0, 0}, {0, 0, 1}, {0, 0, 3}, {0, 0, 0}}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
        // No at: it comes from right x up.
        {{{1, 0, 0}, {0, 1, 0}, {0, 0, 0}, {0, 0, 0}}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
        // Nothing at all: the identity rotation.
        {{{0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {1, 2, 3}}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
    };
    for (const Case& c : cases) {
        Matrix m = OrthoNormalize(c.in);
        ExpectNear(m.right, c.right);
        ExpectNear(m.up, c.up);
        ExpectNear(m.at, c.at);
        ExpectNear(m.pos, c.in.pos);
    }
    // A slightly drifted rotation comes back to one within float precision.
    Matrix drifted = RotationMatrix({1, 2, 3}, 37);
    drifted.up = drifted.up * 1.01f + drifted.right * 0.02f;
    Matrix m = OrthoNormalize(drifted);
    EXPECT_NEAR(Length(m.right), 1, 1e-6f);
    EXPECT_NEAR(Length(m.up), 1, 1e-6f);
    EXPECT_NEAR(Dot(m.right, m.up), 0, 1e-6f);
    EXPECT_NEAR(Dot(m.up, m.at), 0, 1e-6f);
    ExpectNear(Cross(m.right, m.up), m.at); // right-handed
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
