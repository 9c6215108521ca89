// Bone hierarchies, skins, key-frame animations and interpolators, headless.
#include "kit/gfx/animation.h"
#include "LogCount.h"
#include "kit/gfx/clump.h"
#include "kit/gfx/hierarchy.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

using namespace kit::gfx;

namespace {

using gfxtest::EveryTruncationFails;
using gfxtest::logLines;

constexpr float kTolerance = 1e-5f;

void ExpectNear(V3 a, V3 b, float tolerance = kTolerance) {
    EXPECT_NEAR(a.x, b.x, tolerance);
    EXPECT_NEAR(a.y, b.y, tolerance);
    EXPECT_NEAR(a.z, b.z, tolerance);
}

// The same rotation (q and -q are one).
void ExpectSameRotation(Quat a, Quat b) {
    float dot = a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
    // For unit quaternions the dot is the cosine of half the angle between them. Near 1 that is
    // flat, so a tolerance of 1e-5 lets through a difference of about half a degree.
    EXPECT_NEAR(std::fabs(dot), 1.0f, kTolerance);
}

// The link to the previous key is left at -1 because AnimationCreateFromNodeKeys sets it from the
// order of the keys. Without a translation the key sits at the origin.
KeyFrame Key(float time, Quat q, V3 t = {}) { return {-1, time, q, t}; }

class GfxAnimation : public ::testing::Test {
protected:
    // Tests that expect no log lines without resetting logLines themselves rely on the count
    // starting afresh here.
    void SetUp() override { gfxtest::CountLogLines(); }
    // Takes the counting hook out again so that it does not reach into tests outside this fixture.
    void TearDown() override { SetLogHook(nullptr); }
};

// A two-bone rig: the clump root, its child (bone 10, the hierarchy) 1 up, and bone
// 11 one to the left of it (+x). A skinned atomic on the root with three vertices.
struct Rig {
    // The destructor destroys only the clump; the frames, the atomic and the hierarchy hung on it
    // go with it.
    Clump* clump = ClumpCreate();
    Frame* boneFrame[2] = {FrameCreate(), FrameCreate()};
    Hierarchy* hierarchy = nullptr;
    Atomic* atomic = AtomicCreate();

    explicit Rig(int flags = kHierarchyFrameUpdates) {
        clump->frame = FrameCreate();
        FrameTranslate(boneFrame[0], {0, 1, 0}, kCombineReplace);
        FrameTranslate(boneFrame[1], {1, 0, 0}, kCombineReplace);
        FrameAddChild(clump->frame, boneFrame[0]);
        FrameAddChild(boneFrame[0], boneFrame[1]);
        // The ids tie frames to nodes: HierarchyCreate gets the same numbers 10 and 11, so they
        // are set before HierarchyAttach joins the two.
        FrameSetBoneId(boneFrame[0], 10);
        FrameSetBoneId(boneFrame[1], 11);
        // The flags encode the tree in a flat list. Node 1 is a leaf and pops back to its parent;
        // node 0 does not, since its child comes next. Pops that do not balance are refused when a
        // clump is read.
        const int bones[2] = {10, 11}, nodeFlags[2] = {0, kNodePop};
        hierarchy = HierarchyCreate(2, bones, nodeFlags, flags);
        FrameSetHierarchy(boneFrame[0], hierarchy);
        HierarchyAttach(hierarchy);

        Geometry* g = GeometryCreate(3, 1, kGeometryPositions | kGeometryNormals);
        g->positions = {{1.5f, 1, 0}, {1, 1, 0}, {0, 1, 0}};
        g->normals = {{0, 1, 0}, {0, 1, 0}, {0, 1, 0}};
        g->triangles[0] = {{0, 1, 2}, 0};
        Material* material = MaterialCreate();
        GeometryAddMaterial(g, material);
        // Gives up this function's own reference; the geometry holds another and keeps the
        // material alive. GeometryDestroy further down does the same once the atomic has the
        // geometry.
        MaterialDestroy(material);
        Skin* skin = SkinCreate(2, 3);
        // These matrices undo the bind pose, taking a vertex from clump space into its bone's
        // space. Bone 10 stands at (0, 1, 0) and bone 11 at (1, 1, 0), hence the negated offsets.
        // With others, the unanimated rig would not give its own vertices back.
        skin->skinToBone[0] = TranslationMatrix({0, -1, 0});
        skin->skinToBone[1] = TranslationMatrix({-1, -1, 0});
        skin->indices = {{{1, 0, 0, 0}}, {{0, 1, 0, 0}}, {{1, 0, 0, 0}}};
        // Deliberately not normalised: one weight of 3, a pair of 2 and a vertex with none at all.
        // They must be fractions of 1 by the time the skin is used.
        skin->weights = {{{3, 0, 0, 0}}, {{2, 2, 0, 0}}, {{0, 0, 0, 0}}};
        EXPECT_TRUE(SkinFinish(skin, g));
        GeometrySetSkin(g, skin);
        AtomicSetGeometry(atomic, g);
        GeometryDestroy(g);
        atomic->frame = clump->frame;
        ClumpAddAtomic(clump, atomic);
        SkinAtomicSetHierarchy(atomic, hierarchy);
    }
    ~Rig() { ClumpDestroy(clump); }
    // Skins with the bone matrices as they stand, so HierarchyUpdateMatrices has to run first
    // after a change of pose. The normals are computed because SkinVertices yields both, then
    // dropped.
    std::vector<V3> Skinned() const {
        std::vector<Matrix> palette;
        SkinPalette(GeometryGetSkin(atomic->geometry), hierarchy, palette);
        std::vector<V3> positions, normals;
        SkinVertices(atomic->geometry, palette, positions, normals);
        return positions;
    }
};

// Bone 10 turned 90 degrees about z (its x to world y), bone 11 unturned, at t.
Animation* TurnClip() {
    // Both keys of a node are alike, so the pose is the same at any time. The translations repeat
    // the frames' own offsets because a key gives the whole local transform and not a change to
    // it.
    Quat turn = QuatFromAxisAngle({0, 0, 1}, 90);
    return AnimationCreateFromNodeKeys(0, {{Key(0, turn, {0, 1, 0}), Key(1, turn, {0, 1, 0})},
                                           {Key(0, {}, {1, 0, 0}), Key(1, {}, {1, 0, 0})}});
}

} // namespace

TEST_F(GfxAnimation, TwoBoneRigGivesHandComputedBonesAndSkinnedVertices) {
    Rig rig;
    // Before any animation: the bind pose of the frames.
    ExpectNear(rig.hierarchy->matrices[1].pos, {1, 1, 0});
    std::vector<V3> bind = rig.Skinned();
    ExpectNear(bind[0], {1.5f, 1, 0});
    ExpectNear(bind[1], {1, 1, 0});
    ExpectNear(bind[2], {0, 1, 0});

    // Moves the root so that the expected values below also show that the bones include the
    // clump's own position.
    FrameTranslate(rig.clump->frame, {5, 0, 0}, kCombineReplace);
    Animation* clip = TurnClip();
    ASSERT_TRUE(InterpolatorSetCurrentAnim(rig.hierarchy->interpolator, clip));
    HierarchyUpdateMatrices(rig.hierarchy);
    const Matrix* bones = HierarchyGetMatrixArray(rig.hierarchy);
    ExpectNear(bones[0].pos, {5, 1, 0});
    ExpectNear(bones[0].right, {0, 1, 0});
    // Bone 11 lies 1 along bone 10's x, which the turn points at world y: (5, 1, 0) + (0, 1, 0) =
    // (5, 2, 0).
    ExpectNear(bones[1].pos, {5, 2, 0});
    ExpectNear(bones[1].up, {-1, 0, 0});
    // The attached frame of bone 11 follows in the same frame.
    ExpectNear(FrameGetLTM(rig.boneFrame[1]).pos, {5, 2, 0});
    ExpectNear(FrameGetLTM(rig.boneFrame[1]).right, {0, 1, 0});

    // Weights 3 (normalised to 1), 2 + 2 (halves) and none (the first index).
    std::vector<V3> skinned = rig.Skinned();
    // Vertex 0 is (1.5, 0, 0) in bone 10's space, turned to (0, 1.5, 0) and moved by (5, 1, 0).
    // For vertex 1 both bones give (5, 2, 0), so the halves agree. Vertex 2 sits on bone 10
    // itself.
    ExpectNear(skinned[0], {5, 2.5f, 0});
    ExpectNear(skinned[1], {5, 2, 0});
    ExpectNear(skinned[2], {5, 1, 0});
    EXPECT_EQ(GeometryGetSkin(rig.atomic->geometry)->weights[1][0], 0.5f);

    // The world sphere holds both bones and every skinned vertex.
    Sphere sphere = AtomicGetWorldBoundingSphere(rig.atomic);
    for (V3 p : skinned)
        EXPECT_LE(Length(p - sphere.centre), sphere.radius + kTolerance);
    AnimationDestroy(clip);
}

// A frame read clean must follow the next pose, whether the clump moved before it
// (its frames dirty already) or not; so must a frame held below a bone.
TEST_F(GfxAnimation, AttachedFramesFollowEachNewPose) {
    for (bool clumpMoved : {false, true}) {
        SCOPED_TRACE(clumpMoved ? "the clump moved" : "the clump stayed");
        Rig rig;
        // Hangs below bone 11 without being a bone, so no node writes to it; it can only follow
        // through its parent.
        Frame* held = FrameCreate();
        FrameTranslate(held, {0, 0, 2}, kCombineReplace);
        FrameAddChild(rig.boneFrame[1], held);
        Quat turn = QuatFromAxisAngle({0, 0, 1}, 90);
        Animation* clip = AnimationCreateFromNodeKeys(0, {{Key(0, {}, {0, 1, 0}), Key(1, turn, {0, 1, 0})},
                                                          {Key(0, {}, {1, 0, 0}), Key(1, {}, {1, 0, 0})}});
        ASSERT_TRUE(InterpolatorSetCurrentAnim(rig.hierarchy->interpolator, clip));
        HierarchyUpdateMatrices(rig.hierarchy);
        // This read matters beyond its check: it brings the frames' matrices up to date, so the
        // reads after the next pose fail unless that pose marks them as stale again.
        ExpectNear(FrameGetLTM(held).pos, {1, 1, 2});
        if (clumpMoved)
            FrameTranslate(rig.clump->frame, {5, 0, 0}, kCombineReplace);
        InterpolatorSetCurrentTime(rig.hierarchy->interpolator, 1);
        HierarchyUpdateMatrices(rig.hierarchy);
        // At time 1 the turn swings bone 11 from beside bone 10 to above it, leaving x to the
        // clump alone. The held frame's offset of 2 lies along z, the axis of the turn, and so
        // does not change.
        const float x = clumpMoved ? 5.0f : 0.0f;
        ExpectNear(FrameGetLTM(rig.boneFrame[1]).pos, {x, 2, 0});
        ExpectNear(FrameGetLTM(held).pos, {x, 2, 2});
        ExpectNear(FrameGetLTM(rig.boneFrame[1]).pos, rig.hierarchy->matrices[1].pos);
        AnimationDestroy(clip);
    }
}

TEST_F(GfxAnimation, LocalSpaceBonesIgnoreTheClumpRootAndDrawAtIt) {
    Rig rig(kHierarchyLocalSpace);
    FrameTranslate(rig.clump->frame, {5, 0, 0}, kCombineReplace);
    HierarchyUpdateMatrices(rig.hierarchy);
    // The root's shift of 5 must not show up in the bones here. The draw matrix brings it in
    // instead; if both did, the mesh would be drawn 10 away.
    ExpectNear(rig.hierarchy->matrices[1].pos, {1, 1, 0});
    EXPECT_EQ(SkinAtomicDrawMatrix(rig.atomic).pos.x, 5.0f);
    // The sphere is in world space even so: 5.5 is midway between the bones at x 0 and 1, plus the
    // root's 5.
    ExpectNear(AtomicGetWorldBoundingSphere(rig.atomic).centre, {5.5f, 1, 0});
}

TEST_F(GfxAnimation, SetTimeRules) {
    // One node whose translation x is the time over a duration of 2.
    Animation* clip = AnimationCreateFromNodeKeys(0, {{Key(0, {}, {0, 0, 0}), Key(2, {}, {2, 0, 0})}});
    Animation* still = AnimationCreateFromNodeKeys(0, {{Key(0, {}, {7, 0, 0})}});
    ASSERT_NE(clip, nullptr);
    ASSERT_NE(still, nullptr);
    EXPECT_EQ(AnimationGetDuration(still), 0.0f);
    Interpolator* in = InterpolatorCreate(1, kStandardKeyFrameSize);
    // Negative and NaN times count as 0. Past the duration, whole lengths are taken off: 2.5 - 2 =
    // 0.5 and 5 - 2 * 2 = 1. The duration itself does not wrap, or time 2 would give 0.
    struct Case {
        Animation* clip;
        float time, x;
    } cases[] = {
        {clip, -1, 0},      {clip, std::numeric_limits<float>::quiet_NaN(), 0},
        {clip, 0.5f, 0.5f}, {clip, 2, 2}, // the duration: the last keys
        {clip, 2.5f, 0.5f}, {clip, 5, 1}, // wrapped
        {still, 3, 7},                    // duration 0: the first keys
    };
    for (const Case& c : cases) {
        // Setting an animation, even the one already current, rewinds to time 0 and fills the
        // nodes at once. Each case therefore starts from the same state, whatever time the last
        // one left.
        ASSERT_TRUE(InterpolatorSetCurrentAnim(in, c.clip));
        EXPECT_EQ(InterpolatorGetNode(in, 0)->t.x, c.clip == clip ? 0.0f : 7.0f)
            << "set the animation: time 0";
        InterpolatorSetCurrentTime(in, c.time);
        EXPECT_NEAR(InterpolatorGetNode(in, 0)->t.x, c.x, kTolerance) << c.time;
    }
    // A clip of another node count is refused; the pose stays.
    Interpolator* two = InterpolatorCreate(2, kStandardKeyFrameSize);
    // The clip has one node and this interpolator two. Being refused, the clip must not become the
    // current one either.
    EXPECT_FALSE(InterpolatorSetCurrentAnim(two, clip));
    EXPECT_EQ(InterpolatorGetCurrentAnim(two), nullptr);
    InterpolatorDestroy(two);
    InterpolatorDestroy(in);
    AnimationDestroy(clip);
    AnimationDestroy(still);
}

TEST_F(GfxAnimation, BlendsTakeTheShortArcAndAddsCompose) {
    Interpolator* a = InterpolatorCreate(1, kStandardKeyFrameSize);
    Interpolator* b = InterpolatorCreate(1, kStandardKeyFrameSize);
    Interpolator* out = InterpolatorCreate(1, kStandardKeyFrameSize);
    const Quat quarter = QuatFromAxisAngle({0, 1, 0}, 90);
    // The same rotation with all signs turned. Its dot with the unturned rotation is negative, so
    // a blend that ignored the sign would go the long way round: 270 degrees, and 135 the wrong
    // way at the half.
    const Quat flipped{-quarter.x, -quarter.y, -quarter.z, -quarter.w};
    // An empty Quat is the unturned rotation.
    a->nodes[0] = {{}, {0, 0, 0}};
    for (Quat target : {quarter, flipped}) {
        b->nodes[0] = {target, {2, 0, 0}};
        struct Case {
            float w, degrees;
        } cases[] = {{0, 0}, {0.5f, 45}, {1, 90}};
        for (const Case& c : cases) {
            ASSERT_TRUE(InterpolatorBlend(out, a, b, c.w));
            ExpectSameRotation(out->nodes[0].q, QuatFromAxisAngle({0, 1, 0}, c.degrees));
            // Translations blend in a straight line from 0 to 2, so a weight of 0.5 gives 1.
            EXPECT_NEAR(out->nodes[0].t.x, 2 * c.w, kTolerance);
        }
    }
    a->nodes[0] = {quarter, {1, 0, 0}};
    b->nodes[0] = {quarter, {0, 3, 0}};
    ASSERT_TRUE(InterpolatorAddTogether(out, a, b));
    // Adding puts one rotation on top of the other, 90 + 90 degrees about the same axis, and sums
    // the translations. No weight is involved.
    ExpectSameRotation(out->nodes[0].q, QuatFromAxisAngle({0, 1, 0}, 180));
    ExpectNear(out->nodes[0].t, {1, 3, 0});
    InterpolatorDestroy(a);
    InterpolatorDestroy(b);
    InterpolatorDestroy(out);
}

TEST_F(GfxAnimation, DeltaAtItsReferenceTimeLeavesTheBase) {
    const Quat tilt = QuatFromAxisAngle({1, 0, 0}, 30);
    Animation* delta = AnimationCreateFromNodeKeys(
        0, {{Key(0, {}, {0, 0, 0}), Key(0.5f, tilt, {0, 1, 0}), Key(1, QuatFromAxisAngle({1, 0, 0}, 60))}});
    // Rewrites the keys relative to the pose at 0.5, which is the middle key. At that time the
    // delta is then no turn and no shift, and adding it changes nothing.
    ASSERT_TRUE(AnimationMakeDelta(delta, 0.5f));
    Interpolator* base = InterpolatorCreate(1, kStandardKeyFrameSize);
    Interpolator* over = InterpolatorCreate(1, kStandardKeyFrameSize);
    Interpolator* out = InterpolatorCreate(1, kStandardKeyFrameSize);
    base->nodes[0] = {QuatFromAxisAngle({0, 1, 0}, 40), {3, 4, 5}};
    ASSERT_TRUE(InterpolatorSetCurrentAnim(over, delta));
    InterpolatorSetCurrentTime(over, 0.5f);
    InterpolatorAddTogether(out, base, over);
    ExpectSameRotation(out->nodes[0].q, base->nodes[0].q);
    ExpectNear(out->nodes[0].t, {3, 4, 5});
    InterpolatorSetCurrentTime(over, 1);
    InterpolatorAddTogether(out, base, over);
    // The last key is 60 degrees and the reference 30, which leaves 30, the same as tilt. The
    // delta is multiplied on the right of the base; as they turn about different axes, the other
    // order would give another rotation.
    ExpectSameRotation(out->nodes[0].q, QuatMultiply(base->nodes[0].q, tilt));
    InterpolatorDestroy(base);
    InterpolatorDestroy(over);
    InterpolatorDestroy(out);
    AnimationDestroy(delta);
}

TEST_F(GfxAnimation, ClipRoundTripTruncationsAndRefusals) {
    Animation* clip = TurnClip();
    std::vector<uint8_t> file;
    ASSERT_TRUE(AnimationWrite(clip, file));
    Animation* read = AnimationRead(file.data(), file.size());
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(AnimationGetNumNodes(read), 2);
    // Keys are stored by time and not node by node: 0 and 1 are the first keys of the two nodes, 2
    // and 3 their second ones. Key 3 thus belongs to node 1 and links back to key 1.
    EXPECT_EQ(read->keys[3].previous, 1);
    std::vector<uint8_t> again;
    ASSERT_TRUE(AnimationWrite(read, again));
    EXPECT_EQ(again, file);
    EXPECT_EQ(logLines, 0);
    AnimationDestroy(read);
    // The callback reports whether the read succeeded and frees the result itself, passing null to
    // AnimationDestroy when the read was refused.
    EveryTruncationFails(file, [](const std::vector<uint8_t>& bytes) {
        Animation* a = AnimationRead(bytes.data(), bytes.size());
        AnimationDestroy(a);
        return a != nullptr;
    });

    // Fields of the file: the node count at 20, key k at 36 + 36 k (previous, time,
    // rotation, translation).
    auto patch = [&file](size_t offset, uint32_t value) {
        std::vector<uint8_t> bytes = file;
        std::memcpy(bytes.data() + offset, &value, 4);
        return bytes;
    };
    // The float's bit pattern, as patch stores a uint32_t; a plain conversion would turn 1.5 into
    // the integer 1.
    auto bits = [](float f) {
        uint32_t v;
        std::memcpy(&v, &f, 4);
        return v;
    };
    // In the good file key 2 links to key 0 and key 3 to key 1, with a duration of 1. So a
    // previous of 3 in key 2 points forward, and 0 in key 3 takes a link already used. A time of 0
    // for key 3 only equals that of the key before it, which is refused too: times must strictly
    // rise.
    const struct {
        const char* what;
        std::vector<uint8_t> bytes;
    } refused[] = {
        {"no nodes", patch(20, 0)},
        {"100,000 nodes", patch(20, 100000)},
        {"a forward link", patch(36 + 36 * 2, 3)},
        {"two keys on one link", patch(36 + 36 * 3, 0)},
        {"a key past the duration", patch(36 + 36 * 3 + 4, bits(1.5f))},
        {"times that do not rise", patch(36 + 36 * 3 + 4, bits(0))},
        {"a NaN translation", patch(36 + 36 * 1 + 24, bits(std::numeric_limits<float>::quiet_NaN()))},
        {"a zero rotation", patch(36 + 36 * 1 + 20, 0)}, // node 1 is unturned: w was its only part
    };
    for (const auto& c : refused) {
        // Reset for each case, because a refusal must log exactly one line: neither silence nor a
        // report from every level of the reader.
        logLines = 0;
        EXPECT_EQ(AnimationRead(c.bytes.data(), c.bytes.size()), nullptr) << c.what;
        EXPECT_EQ(logLines, 1) << c.what;
    }
    AnimationDestroy(clip);
}

TEST_F(GfxAnimation, SkinnedClumpRoundTripTruncationsAndRefusals) {
    std::vector<uint8_t> file;
    {
        // The rig is gone at the end of this block, so the clump read below can only come from the
        // bytes.
        Rig rig;
        ASSERT_TRUE(ClumpWrite(rig.clump, file));
    }
    Clump* read = ClumpRead(file.data(), file.size(), false);
    ASSERT_NE(read, nullptr);
    // The rig set the hierarchy on bone 10's frame, but it is asked for at the root, so the lookup
    // has to go down the tree.
    Hierarchy* hierarchy = FrameGetHierarchy(read->frame);
    ASSERT_NE(hierarchy, nullptr);
    EXPECT_EQ(HierarchyGetNumNodes(hierarchy), 2);
    // Node 1 has to be joined to the new clump's own frame for bone 11, the grandchild of the
    // root.
    EXPECT_EQ(hierarchy->nodes[1].frame, read->frame->children[0]->children[0]);
    ExpectNear(hierarchy->matrices[1].pos, {1, 1, 0});
    EXPECT_TRUE(read->extensions.empty());
    const Skin* skin = GeometryGetSkin(read->atomics[0]->geometry);
    ASSERT_NE(skin, nullptr);
    EXPECT_EQ(skin->boneCount, 2);
    std::vector<uint8_t> again;
    ASSERT_TRUE(ClumpWrite(read, again));
    // Reading and writing again must give the same bytes, which also covers fields not compared
    // one by one above.
    EXPECT_EQ(again, file);
    ClumpDestroy(read);
    EXPECT_EQ(logLines, 0);
    EveryTruncationFails(file, [](const std::vector<uint8_t>& bytes) {
        Clump* c = ClumpRead(bytes.data(), bytes.size(), false);
        ClumpDestroy(c);
        return c != nullptr;
    });

    const struct {
        const char* what;
        // Changes a finished rig directly, past the checks made while building it. The write still
        // succeeds, so the refusal has to come from the reader.
        void (*spoil)(Rig& rig);
    } refused[] = {
        {"a skin index past the bones",
         [](Rig& rig) { GeometryGetSkin(rig.atomic->geometry)->indices[0][0] = 2; }},
        {"65 bones",
         [](Rig& rig) {
             Skin* skin = GeometryGetSkin(rig.atomic->geometry);
             skin->boneCount = 65;
             // Resized together with the count, so that the writer has a matrix for each bone it
             // is told of.
             skin->skinToBone.resize(65);
         }},
        {"an unbalanced pop", [](Rig& rig) { rig.hierarchy->nodes[0].flags = kNodePop; }},
        {"no pop", [](Rig& rig) { rig.hierarchy->nodes[1].flags = 0; }},
    };
    for (const auto& c : refused) {
        Rig rig;
        c.spoil(rig);
        std::vector<uint8_t> bytes;
        ASSERT_TRUE(ClumpWrite(rig.clump, bytes));
        // Reset after the write and right before the read, so that only the reader's lines are
        // counted.
        logLines = 0;
        EXPECT_EQ(ClumpRead(bytes.data(), bytes.size(), false), nullptr) << c.what;
        EXPECT_EQ(logLines, 1) << c.what;
    }
}

TEST_F(GfxAnimation, ClonesOwnTheirHierarchyAndOutliveTheirSource) {
    Clump* clone = nullptr;
    // Lives outside the block because the clone goes on playing it after the rig is gone.
    Animation* clip = TurnClip();
    {
        Rig rig;
        clone = ClumpClone(rig.clump);
        Hierarchy* own = FrameGetHierarchy(clone->frame);
        ASSERT_NE(own, nullptr);
        EXPECT_NE(own, rig.hierarchy);
        EXPECT_EQ(clone->atomics[0]->hierarchy, own);
        // The geometry, skin included, is shared and not copied; only the hierarchy, which holds
        // the pose, belongs to each clump.
        EXPECT_EQ(clone->atomics[0]->geometry, rig.atomic->geometry);
        ASSERT_TRUE(InterpolatorSetCurrentAnim(own->interpolator, clip));
        HierarchyUpdateMatrices(own);
        HierarchyUpdateMatrices(rig.hierarchy);
        // Only the clone plays the clip, so its bone 11 swings up to (0, 2, 0), while the source
        // stays in its bind pose although it is updated as well.
        ExpectNear(own->matrices[1].pos, {0, 2, 0});
        ExpectNear(rig.hierarchy->matrices[1].pos, {1, 1, 0});
        EXPECT_EQ(own->nodes[1].frame, clone->frame->children[0]->children[0]);
    }
    // The source has been destroyed by now. The clone must still be able to pose its bones and
    // hold its skinned geometry, which fails if either was merely borrowed from the rig.
    HierarchyUpdateMatrices(FrameGetHierarchy(clone->frame));
    EXPECT_TRUE(AtomicIsSkinned(clone->atomics[0]));
    ClumpDestroy(clone);
    AnimationDestroy(clip);
}
