// Animated clumps on a two-bone rig whose clips move bone 0 along x: a pose reads as
// the x of bone 0. Cross-fades, blend and delta animations, slots, clones, loading and
// level switches; a rider's bones worked out only when wanted; the built rider's weapon hand.
#include "render/AnimatedClump.h"
#include "core/FileSystem.h"
#include "core/TalvernFileSystem.h"
#include "kit/gfx/animation.h"
#include "kit/gfx/clump.h"
#include "kit/gfx/hierarchy.h"
#include "render/ClumpLOD.h"
#include "tests/render/NullGraphics.h"
#include "tests/support/TestSupport.h"
#include "tools/content/RiderContent.h"
#include "tools/content/RiderSkeleton.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

namespace gfx = kit::gfx;

constexpr float kTolerance = 1e-4f;

// Only the time and x vary from key to key, so clips made from these differ in nothing but where
// they put a bone along x.
gfx::KeyFrame Key(float time, float x) { return {-1, time, {}, {x, 0, 0}}; }

// Bone 0's x goes from `from` to `to` over the duration; bone 1 sits 1 along x.
gfx::Animation* Slide(float from, float to, float duration = 1, int nodes = 2) {
    // The first key list fills each node's track with a constant x of 1, and the next line then
    // replaces node 0's. That write needs `nodes` to be at least 1. A count other than 2 gives a
    // clip that does not fit the two-bone rig, which ListEdges uses on purpose.
    std::vector<std::vector<gfx::KeyFrame>> keys(size_t(nodes), {Key(0, 1), Key(duration, 1)});
    keys[0] = {Key(0, from), Key(duration, to)};
    return gfx::AnimationCreateFromNodeKeys(0, keys);
}

// Root, bone frame 0 (the hierarchy) and bone frame 1, one skinned triangle.
std::string RigFile(int hierarchyFlags = 0) {
    gfx::Clump* clump = gfx::ClumpCreate();
    clump->frame = gfx::FrameCreate();
    gfx::Frame* bones[2] = {gfx::FrameCreate(), gfx::FrameCreate()};
    gfx::FrameTranslate(bones[1], {1, 0, 0}, gfx::kCombineReplace);
    gfx::FrameAddChild(clump->frame, bones[0]);
    gfx::FrameAddChild(bones[0], bones[1]);
    gfx::FrameSetBoneId(bones[0], 0);
    gfx::FrameSetBoneId(bones[1], 1);
    // The ids here must be the ones set on the two frames above, since they are what ties the
    // hierarchy's nodes to the frames.
    const int ids[2] = {0, 1}, flags[2] = {0, gfx::kNodePop};
    gfx::FrameSetHierarchy(bones[0], gfx::HierarchyCreate(2, ids, flags, hierarchyFlags));
    gfx::Geometry* g = gfx::GeometryCreate(3, 1, gfx::kGeometryPositions);
    g->positions = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}};
    g->triangles[0] = {{0, 1, 2}, 0};
    gfx::Material* material = gfx::MaterialCreate();
    gfx::GeometryAddMaterial(g, material);
    // The geometry still needs the material when the clump is written, so this only gives up the
    // function's own hold on it. The GeometryDestroy below does the same once the atomic has the
    // geometry.
    gfx::MaterialDestroy(material);
    gfx::Skin* skin = gfx::SkinCreate(2, 3);
    skin->skinToBone[0] = gfx::TranslationMatrix({0, 0, 0});
    // This undoes bone 1's rest offset: a vertex at x = 1 goes to 0 in the bone's space, and the
    // bone at x = 1 brings it back to 1. A change to the offset of `bones[1]` needs the same
    // change here with the sign turned.
    skin->skinToBone[1] = gfx::TranslationMatrix({-1, 0, 0});
    // The vertex at x = 0 goes to bone 0 and the two at x = 1 to bone 1, so each hangs on the bone
    // at its own x.
    skin->indices = {{{0, 0, 0, 0}}, {{1, 0, 0, 0}}, {{1, 0, 0, 0}}};
    gfx::SkinFinish(skin, g);
    gfx::GeometrySetSkin(g, skin);
    gfx::Atomic* atomic = gfx::AtomicCreate();
    gfx::AtomicSetGeometry(atomic, g);
    gfx::GeometryDestroy(g);
    atomic->frame = clump->frame;
    gfx::ClumpAddAtomic(clump, atomic);
    std::vector<uint8_t> bytes;
    gfx::ClumpWrite(clump, bytes);
    gfx::ClumpDestroy(clump);
    return {bytes.begin(), bytes.end()};
}

// Counts its updates and moves the time on by dt, before the clump poses.
class RecordingControl : public AnimationControl {
public:
    // The counter belongs to the test and must outlive the control, because the destructor writes
    // to it. That lets a test see a deletion after the object is gone.
    explicit RecordingControl(int* deleted) : deleted(deleted) {}
    ~RecordingControl() override { ++*deleted; }
    void Update(float dt) override {
        ++updates;
        target->SetTime(target->GetTime() + dt);
    }
    void SetAnimated(Animated* animated) override { target = animated; }
    // Finished from the second update on, so one test can see both answers.
    bool IsFinished() override { return updates >= 2; }
    int updates = 0;
    Animated* target = nullptr;
    int* deleted;
};

// The search goes on one character past each hit, so overlapping hits count too: "aa" is found
// twice in "aaa".
int Count(const std::string& text, const std::string& what) {
    int n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

// SetUp writes the rig to disk and makes the clips, Load builds a clump from that file and hands
// it the clips, and X reads the result. The clips stay the fixture's own and can be shared by
// several clumps in one test; TearDown destroys whatever is still in `clips`.
class AnimatedClumpTest : public NullGraphics {
protected:
    void SetUp() override {
        StartGraphics(160, 120);
        FileSystem::Instance()->SetPath("<PP>", "data\\pc");
        RwInstallFileSystem();
        testsupport::WriteFile("data/pc/rig.dff", RigFile());
        // Clips 0 to 2 hold x at their own index, so X tells which one is playing. Clip 3 holds
        // 10, which stands out when added to another, and clip 4 goes from 0 to 4 in 2 s, so x =
        // 2t shows the time. The expected numbers in the tests rest on these values.
        clips = {Slide(0, 0), Slide(1, 1), Slide(2, 2), Slide(10, 10), Slide(0, 4, 2)};
    }
    void TearDown() override {
        for (gfx::Animation* clip : clips)
            gfx::AnimationDestroy(clip);
        RwUninstallFileSystem();
        FileSystem::Instance()->ClearPaths();
        NullGraphics::TearDown();
    }
    // Clip i ends up at list index i, as the clips are added in order to a fresh clump. The load
    // is checked with EXPECT because GoogleTest's ASSERT macros work only in functions that return
    // void.
    template <typename T> std::unique_ptr<T> Load(int flags = 0) {
        auto clump = std::make_unique<T>();
        EXPECT_TRUE(clump->LoadClump("<PP>\\rig.dff", "", flags));
        for (gfx::Animation* clip : clips)
            clump->AddAnimation(clip);
        return clump;
    }
    // Bone 0's x after the last update.
    static float X(AnimatedClump& clump) { return clump.GetHierarchy()->matrices[0].pos.x; }
    // Slots 0-4 play clips 0-4; slot 3 is the delta one.
    static std::vector<AnimSlot> Slots() {
        std::vector<AnimSlot> slots(5);
        for (int i = 0; i < 5; ++i)
            slots[size_t(i)].animationIndex = i;
        slots[3].deltaAnim = 1;
        return slots;
    }
    std::vector<gfx::Animation*> clips;
};

} // namespace

TEST_F(AnimatedClumpTest, CrossFadeFreezesTheOldPoseAndTheControlRunsFirst) {
    auto clump = Load<AnimatedClump>();
    // A fade time of 0 switches at once, with no blend from an earlier pose.
    clump->SetAnimation(1, 0);
    clump->Update(0);
    EXPECT_NEAR(X(*clump), 1, kTolerance);
    clump->SetAnimation(2, 0.5f);
    EXPECT_TRUE(clump->IsCrossFading());
    // Both clips are constant, so only the fade can move x: 0.25 s of 0.5 s is half the way from 1
    // to 2.
    clump->Update(0.25f);
    EXPECT_NEAR(X(*clump), 1.5f, kTolerance) << "the 50 % blend at 0.25 s";
    clump->Update(0.25f);
    EXPECT_FALSE(clump->IsCrossFading());
    EXPECT_NEAR(X(*clump), 2, kTolerance);

    // The control moves the time before the pose is taken: clip 4 runs x = 2t.
    int deleted = 0;
    // The clump takes ownership of the control, so the test never deletes it. The two counts of
    // `deleted` at the end check that: one when the control is replaced, one when the clump goes.
    auto* control = new RecordingControl(&deleted);
    clump->SetAnimationControl(control);
    EXPECT_EQ(control->target, clump.get());
    clump->SetAnimation(4, 0);
    clump->SetTime(0);
    // The control takes the time from 0 to 0.5, which reads as 1. Posing before the control ran
    // would read 0, and a clump that added dt as well would read 2.
    clump->Update(0.5f);
    EXPECT_EQ(control->updates, 1);
    EXPECT_NEAR(X(*clump), 1, kTolerance);
    EXPECT_FALSE(clump->IsControlFinished());
    clump->Update(0.5f);
    EXPECT_TRUE(clump->IsControlFinished());
    clump->SetAnimationControl(new RecordingControl(&deleted));
    EXPECT_EQ(deleted, 1);
    clump.reset();
    EXPECT_EQ(deleted, 2);
}

TEST_F(AnimatedClumpTest, WithABlendTheSwitchIsAtOnceAlsoAfterTwoCalls) {
    auto clump = Load<AnimatedClump>();
    clump->SetAnimation(1, 0);
    clump->SetBlendAnimation(3); // +10
    // The blend animation is added on top of the main one: 1 + 10.
    clump->Update(0);
    EXPECT_NEAR(X(*clump), 11, kTolerance);
    // With a blend animation set, the fade time of 0.5 is ignored. Two calls without an update
    // between them must leave the later choice, clip 1, playing.
    clump->SetAnimation(2, 0.5f);
    clump->SetAnimation(1, 0.5f);
    EXPECT_FALSE(clump->IsCrossFading());
    clump->Update(0.1f);
    EXPECT_NEAR(X(*clump), 11, kTolerance) << "clip 1 and the blend, not the old main animation";
    clump->SetAnimation(2, 0.5f);
    // Only 0.1 s of the asked 0.5 s has passed, yet the full 2 + 10 shows.
    clump->Update(0.1f);
    EXPECT_NEAR(X(*clump), 12, kTolerance);
    // -1 takes the blend animation away and leaves the main one, so x falls from 12 to 2.
    clump->SetBlendAnimation(-1);
    clump->Update(0.1f);
    EXPECT_NEAR(X(*clump), 2, kTolerance);
}

TEST_F(AnimatedClumpTest, ListEdges) {
    auto clump = Load<AnimatedClump>();
    const int count = clump->GetAnimationCount();
    // The valid indices are 0 to count - 1, so `count` is the first one past the end; its duration
    // is 0 rather than an error.
    EXPECT_EQ(clump->GetAnimationDuration(count), 0.0f);
    EXPECT_EQ(clump->GetAnimationDuration(4), 2.0f);
    // A null animation is reported as added and logged, but the list does not grow.
    EXPECT_TRUE(clump->AddAnimation(nullptr));
    EXPECT_EQ(Count(testsupport::ReadLog(), "AddAnimation - anim is NULL"), 1);
    EXPECT_EQ(clump->GetAnimationCount(), count);

    clump->SetAnimation(2, 0);
    clump->SetAnimation(count, 0); // past the list: nothing
    clump->SetBlendAnimation(count);
    clump->Update(0);
    EXPECT_EQ(clump->GetAnimation(), 2);
    EXPECT_EQ(clump->GetBlendAnimation(), -1);
    EXPECT_NEAR(X(*clump), 2, kTolerance);

    // Another node count: kept in the list, logged once, never played.
    gfx::Animation* three = Slide(7, 7, 1, 3);
    EXPECT_TRUE(clump->AddAnimation(three));
    // The clump has its own hold on the animation, so the test can give up its hold straight away.
    gfx::AnimationDestroy(three);
    EXPECT_EQ(clump->GetAnimationCount(), count + 1);
    EXPECT_EQ(Count(testsupport::ReadLog(), "never played"), 1);
    // The same index was past the list above, but now it names the three-node clip. The call is in
    // range this time, and it is the node count that keeps the clip from moving the pose.
    clump->SetAnimation(count, 0);
    clump->Update(0.1f);
    EXPECT_NEAR(X(*clump), 2, kTolerance) << "the pose stays";
}

TEST_F(AnimatedClumpTest, MirrorableDeltasFadeFromThePoseShown) {
    auto clump = Load<AnimatedMirrorableClump>();
    // In this class the numbers given to SetAnimation and SetDeltaAnimation are slots, which lead
    // to clips through `animationIndex`. Slots and clips are numbered alike here, so the clip
    // values can be read off the slot numbers.
    clump->SetAnimSlots(Slots());
    clump->SetAnimation(1, 0);
    clump->SetDeltaAnimation(3, 0);
    clump->Update(0);
    EXPECT_NEAR(X(*clump), 11, kTolerance);
    EXPECT_EQ(clump->GetBlendAnimation(), 3);
    // Back to the base, whatever the fade asked for: 0.2 s from the pose shown.
    clump->SetDeltaAnimation(-1, 5);
    EXPECT_EQ(clump->GetBlendAnimation(), -1);
    // Half of the 0.2 s has gone, so x is midway from 11 to 1. With the 5 s asked for it would
    // still be 10.8.
    clump->Update(0.1f);
    EXPECT_NEAR(X(*clump), 6, kTolerance);
    clump->Update(0.1f);
    EXPECT_NEAR(X(*clump), 1, kTolerance);

    // A delta slot without the flag still plays (after a trace line).
    clump->SetDeltaAnimation(2, 0);
    // Slot 2 is added like a delta: 1 + 2.
    clump->Update(0);
    EXPECT_NEAR(X(*clump), 3, kTolerance);

    // A stale slot index counts as none, with a warning naming the slot.
    std::vector<AnimSlot> stale = Slots();
    stale[4].animationIndex = 99;
    clump->SetAnimSlots(stale);
    clump->SetDeltaAnimation(-1, 0);
    // A whole second outlasts the 0.2 s return to the base, so the pose is a settled 1 before the
    // stale slot is tried.
    clump->Update(1);
    clump->SetAnimation(4, 0);
    EXPECT_EQ(clump->GetAnimationDuration(4), 0.0f);
    // At least one warning is asked for, as more than one call here looks the slot up.
    EXPECT_GE(Count(testsupport::ReadLog(), "slot 4 names animation 99"), 1);
    clump->Update(0.1f);
    EXPECT_NEAR(X(*clump), 1, kTolerance) << "no animation: the pose stays";
}

TEST_F(AnimatedClumpTest, MirrorableCrossFadeAndRequestsBeforeAnyAnimation) {
    auto clump = std::make_unique<AnimatedMirrorableClump>();
    ASSERT_TRUE(clump->LoadClump("<PP>\\rig.dff", "", 0));
    // There are no clips or slots yet, but the two requests must be kept and take effect once both
    // are there. Slot 2 and the delta of slot 3 then give 2 + 10.
    clump->SetAnimation(2, 0.2f);
    clump->SetDeltaAnimation(3, 0);
    EXPECT_EQ(clump->GetAnimation(), 2);
    EXPECT_EQ(clump->GetBlendAnimation(), 3);
    for (gfx::Animation* clip : clips)
        clump->AddAnimation(clip);
    clump->SetAnimSlots(Slots());
    clump->Update(0);
    EXPECT_NEAR(X(*clump), 12, kTolerance);
    clump->SetAnimation(1, 0.4f); // drops the delta, fades from 12 to 1
    // A quarter of the 0.4 s fade: 12 - 11 * 0.25 = 9.25.
    clump->Update(0.1f);
    EXPECT_NEAR(X(*clump), 12 - 11 * 0.25f, kTolerance);
    clump->SetAnimation(2, 0.4f); // mid-fade: from the blend shown
    // The new fade starts from the 9.25 shown and not from clip 1, so half of its 0.4 s gives
    // (9.25 + 2) / 2 = 5.625.
    clump->Update(0.2f);
    EXPECT_NEAR(X(*clump), (12 - 11 * 0.25f + 2) / 2, kTolerance);
}

TEST_F(AnimatedClumpTest, ARidersBonesFollowItsPoseOnlyWhenWanted) {
    // The bones as the hierarchy holds them, asking nothing of the clump.
    const auto heldX = [](AnimatedMirrorableClump& clump) {
        return gfx::FrameGetHierarchy(clump.GetFrame())->matrices[0].pos.x;
    };
    struct Case {
        const char* what;
        void (*ask)(AnimatedMirrorableClump& clump);
    } cases[] = {
        {"brought up to date", [](AnimatedMirrorableClump& clump) { clump.BringBonesUpToDate(); }},
        {"its hierarchy asked for", [](AnimatedMirrorableClump& clump) { clump.GetHierarchy(); }},
        {"drawn", [](AnimatedMirrorableClump& clump) { clump.Render(); }},
        {"cloned", [](AnimatedMirrorableClump& clump) { delete clump.Clone(); }},
    };
    for (const Case& c : cases) {
        // Each case needs a fresh clump, since one ask clears the due bones and would hide whether
        // the next one works.
        auto clump = Load<AnimatedMirrorableClump>();
        clump->SetAnimSlots(Slots());
        clump->SetAnimation(1, 0);
        clump->Update(0);
        clump->SetAnimation(2, 0);
        clump->Update(0);
        EXPECT_TRUE(clump->AreBonesDue()) << c.what;
        EXPECT_NE(heldX(*clump), 2.0f) << c.what << ": the update only posed";
        c.ask(*clump);
        EXPECT_FALSE(clump->AreBonesDue()) << c.what;
        EXPECT_NEAR(heldX(*clump), 2, kTolerance) << c.what << ": the bones of the last pose";
        // Until it is posed again the bones are what others made of them (a ragdoll
        // drives a crashed rider's).
        gfx::FrameGetHierarchy(clump->GetFrame())->matrices[0].pos.x = 7.0f;
        // No pose came in between, so the second ask must leave the 7 alone. Working the bones out
        // again here would overwrite what a ragdoll had put there.
        c.ask(*clump);
        EXPECT_EQ(heldX(*clump), 7.0f) << c.what;
    }
}

TEST_F(AnimatedClumpTest, ClonesShareAnimationsKeepTheirPosesAndOutliveTheSource) {
    auto source = Load<AnimatedMirrorableClump>();
    source->SetAnimSlots(Slots());
    source->SetAnimation(1, 0);
    source->Update(0);
    std::unique_ptr<AnimatedMirrorableClump> clone(dynamic_cast<AnimatedMirrorableClump*>(source->Clone()));
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(clone->GetAnimSlots().size(), 5u);
    // The same pointer, so the animation is shared, while the hierarchy below is the clone's own.
    // That is what lets the two show different poses from one set of clips.
    EXPECT_EQ(clone->GetAnimationAt(2), source->GetAnimationAt(2));
    EXPECT_NE(clone->GetHierarchy(), source->GetHierarchy());
    // The clone starts at animation 0, not at the 1 its source is playing.
    EXPECT_EQ(clone->GetAnimation(), 0);
    clone->SetAnimation(2, 0);
    clone->Update(0);
    source->Update(0);
    EXPECT_NEAR(X(*clone), 2, kTolerance);
    EXPECT_NEAR(X(*source), 1, kTolerance);
    for (gfx::Animation* clip : clips)
        gfx::AnimationDestroy(clip);
    // The clips are already destroyed, and emptying the list keeps TearDown from destroying them
    // again. With the source gone as well, only the clone's hold keeps clip 4 alive for the last
    // check.
    clips.clear();
    source.reset();
    clone->SetAnimation(4, 0);
    clone->SetTime(1);
    clone->Update(0);
    EXPECT_NEAR(X(*clone), 2, kTolerance);
}

TEST_F(AnimatedClumpTest, LoadingBindPoseNoMatricesAndAFrameOnABone) {
    Clump plain;
    ASSERT_TRUE(plain.LoadClump("<PP>\\rig.dff", "", Clump::kLoadBindPose));
    gfx::Hierarchy* hierarchy = gfx::FrameGetHierarchy(plain.GetFrame());
    ASSERT_NE(hierarchy, nullptr);
    EXPECT_TRUE(hierarchy->flags & gfx::kHierarchyLocalSpace);
    // Nothing has been animated, so the 1 can only be the offset of bone 1 from the file.
    EXPECT_EQ(hierarchy->matrices[1].pos.x, 1.0f);
    EXPECT_EQ(plain.GetRpClump()->atomics[0]->hierarchy, hierarchy);

    // The same rig with the no-matrices flag: the load must fail, say so in the log and leave no
    // clump behind.
    testsupport::WriteFile("data/pc/flat.dff", RigFile(gfx::kHierarchyNoMatrices));
    AnimatedClump flat;
    EXPECT_FALSE(flat.LoadClump("<PP>\\flat.dff", "", 0));
    EXPECT_EQ(flat.GetRpClump(), nullptr);
    EXPECT_EQ(Count(testsupport::ReadLog(), "Clump is exported with no matrices!"), 1);

    auto clump = Load<AnimatedClump>();
    clump->SetAnimation(4, 0);
    clump->SetTime(1);
    clump->SetPosition({0, 0, 5});
    clump->Update(0);
    gfx::Frame* tip = clump->GetHierarchy()->nodes[1].frame;
    ASSERT_NE(tip, nullptr);
    const gfx::Matrix& ltm = gfx::FrameGetLTM(tip);
    // Clip 4 at 1 s puts bone 0 at x = 2 and bone 1 is 1 further on, while z comes from the
    // position set on the clump. The frame on the bone and the bone's matrix must agree.
    EXPECT_NEAR(ltm.pos.x, 3, kTolerance);
    EXPECT_NEAR(ltm.pos.z, 5, kTolerance);
    EXPECT_NEAR(clump->GetHierarchy()->matrices[1].pos.x, 3, kTolerance);
}

TEST_F(AnimatedClumpTest, LevelSwitchCarriesSlotsTimesAndFades) {
    testsupport::WriteFile("data/pc/rigA.dff", RigFile());
    testsupport::WriteFile("data/pc/rigB.dff", RigFile());
    ClumpLOD lod(2);
    ASSERT_TRUE(lod.Load("<PP>\\", "rig.dff", "", 2, 1));
    EXPECT_TRUE(lod.IsAnimated());
    for (int level = 0; level < 2; ++level) {
        auto* clump = dynamic_cast<AnimatedMirrorableClump*>(lod.GetLevel(level));
        ASSERT_NE(clump, nullptr);
        for (gfx::Animation* clip : clips)
            clump->AddAnimation(clip);
        clump->SetAnimSlots(Slots());
        // The far level starts on another slot, so the 4 it has after the switch can only have
        // come from the near level.
        clump->SetAnimation(level == 0 ? 4 : 0, 0);
        clump->Update(0);
    }
    auto* near = dynamic_cast<AnimatedMirrorableClump*>(lod.GetLevel(0));
    auto* far = dynamic_cast<AnimatedMirrorableClump*>(lod.GetLevel(1));
    near->SetTime(0.5f);
    near->SetDeltaAnimation(3, 0);
    near->SetBlendTime(0.25f);
    // The switch hands over the slot, the delta, the time and the blend time, and starts a fade on
    // the level switched to.
    lod.SetLOD(1);
    EXPECT_EQ(far->GetAnimation(), 4);
    EXPECT_EQ(far->GetBlendAnimation(), 3);
    EXPECT_EQ(far->GetTime(), 0.5f);
    EXPECT_EQ(far->GetBlendTime(), 0.25f);
    EXPECT_TRUE(far->IsCrossFading());
    far->Update(0.2f);
    EXPECT_FALSE(far->IsCrossFading());
    // 2 * 0.5 from slot 4 and 10 from the delta. With no control set the update does not move the
    // time on, or x would have grown past 1 + 10.
    EXPECT_NEAR(X(*far), 1 + 10, kTolerance);

    ClumpLOD bikes(2);
    // With these flags the levels are plain clumps, so the cast to the animated class gives null.
    ASSERT_TRUE(bikes.Load("<PP>\\", "rig.dff", "", 2, Clump::kLoadIgnoreInst | Clump::kLoadBindPose));
    EXPECT_FALSE(bikes.IsAnimated());
    EXPECT_EQ(dynamic_cast<AnimatedClump*>(bikes.GetLevel(0)), nullptr);
}

TEST_F(AnimatedClumpTest, TheRiderModelsWeaponHandFrameFollowsBone17) {
    gfx::Clump* built = content::MakeRiderClump(2);
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(gfx::ClumpWrite(built, bytes));
    gfx::ClumpDestroy(built);
    testsupport::WriteFile("data/pc/charC.dff", std::string(bytes.begin(), bytes.end()));
    AnimatedMirrorableClump rider;
    ASSERT_TRUE(rider.LoadClump("<PP>\\charC.dff", "", 9));
    gfx::Animation* punch = content::MakeRiderClip("punch_left");
    rider.AddAnimation(punch);
    gfx::AnimationDestroy(punch);
    // Slot 25 needs a list of at least 26. It names animation 0, the only one this clump has.
    std::vector<AnimSlot> slots(26);
    slots[25].animationIndex = 0;
    rider.SetAnimSlots(slots);
    rider.SetAnimation(25, 0);
    rider.SetTime(0.3f);
    rider.SetPosition({4, 0, -2});
    rider.Update(0);
    gfx::Hierarchy* hierarchy = rider.GetHierarchy();
    gfx::Frame* hand = hierarchy->nodes[rider::kWeaponHandBone].frame;
    ASSERT_NE(hand, nullptr);
    EXPECT_EQ(gfx::FrameGetName(hand), "Biped_L_Hand");
    const gfx::Matrix& ltm = gfx::FrameGetLTM(hand);
    const gfx::Matrix& bone = hierarchy->matrices[rider::kWeaponHandBone];
    // Two axes are compared besides the position, so a hand frame in the right place but turned
    // the wrong way fails too.
    for (auto [a, b] : {std::pair{ltm.pos, bone.pos}, {ltm.right, bone.right}, {ltm.at, bone.at}}) {
        EXPECT_NEAR(a.x, b.x, kTolerance);
        EXPECT_NEAR(a.y, b.y, kTolerance);
        EXPECT_NEAR(a.z, b.z, kTolerance);
    }
    // At the strike the hand is out to the rider's left (+x) of the placement.
    EXPECT_GT(bone.pos.x, 4.5f);
}
