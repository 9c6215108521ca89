// Animated clumps: the animation list, cross-fades, blend (delta) animations and the
// riders' slot-addressed variant.
#include "render/AnimatedClump.h"

#include "core/Debug.h"
#include "core/File.h"
#include "core/FileSystem.h"
#include "kit/gfx/animation.h"
#include "kit/gfx/clump.h"
#include "kit/gfx/hierarchy.h"
#include "kit/io/stream.h"

#include <algorithm>

namespace {

constexpr float kSlotFade = 0.2f; // back to the base animation when a delta ends

// Depth-first search, a frame before its children, so the first hierarchy met in that order wins;
// null when the subtree has none.
kit::gfx::Hierarchy* FindHierarchy(kit::gfx::Frame* frame) {
    if (!frame)
        return nullptr;
    if (frame->hierarchy)
        return frame->hierarchy;
    for (kit::gfx::Frame* child : frame->children) {
        if (kit::gfx::Hierarchy* found = FindHierarchy(child))
            return found;
    }
    return nullptr;
}

// A time past the animation's end starts it again.
void WrapToStart(float& seconds, const kit::gfx::Animation* animation) {
    // The overshoot is dropped, not carried over: 1.05 s in a 1 s animation becomes 0, not 0.05. A
    // time equal to the duration stays on the last pose.
    if (seconds > kit::gfx::AnimationGetDuration(animation))
        seconds = 0;
}

} // namespace

kit::gfx::Animation* ReadAnimationClip(const char* file) {
    File* stream = file && *file ? FileSystem::Instance()->Open(file, "rb") : nullptr;
    if (!stream)
        return nullptr;
    // A negative length counts as 0; converted to size_t unclamped it would ask for a huge buffer.
    std::vector<uint8_t> bytes(size_t(std::max(0, stream->Length())));
    int got = bytes.empty() ? 0 : stream->Read(bytes.data(), int(bytes.size()));
    // Shrinks the buffer to what was really read, so a short read does not pass zero padding on as
    // animation data.
    bytes.resize(size_t(std::max(0, got)));
    stream->Close();
    delete stream;
    return kit::gfx::AnimationRead(bytes.data(), bytes.size());
}

// [SECTION] AnimatedClump

AnimatedClump::~AnimatedClump() {
    delete control;
    // AddAnimation takes a reference for its entry, so shared clips and clips loaded here are
    // released alike.
    for (Entry& entry : animations)
        kit::gfx::AnimationDestroy(entry.animation);
    kit::gfx::HierarchyDestroy(workA);
    kit::gfx::HierarchyDestroy(workB);
}

kit::gfx::Hierarchy* AnimatedClump::GetHierarchy() { return OwnHierarchy(); }

// Tries the clump's own frame first, then searches the frames below it. The code here uses this
// instead of GetHierarchy, which AnimatedMirrorableClump redefines to rebuild due matrices first.
kit::gfx::Hierarchy* AnimatedClump::OwnHierarchy() const {
    kit::gfx::Frame* frame = GetFrame();
    if (kit::gfx::Hierarchy* found = kit::gfx::FrameGetHierarchy(frame))
        return found;
    return FindHierarchy(frame);
}

kit::gfx::Interpolator* AnimatedClump::MainInterpolator() {
    kit::gfx::Hierarchy* hierarchy = OwnHierarchy();
    return hierarchy ? hierarchy->interpolator : nullptr;
}

kit::gfx::Animation* AnimatedClump::GetAnimationAt(int index) const {
    return index >= 0 && index < int(animations.size()) ? animations[size_t(index)].animation : nullptr;
}

// Makes two scratch copies whose interpolators hold the inputs of a mix, while the main
// interpolator takes the result. A carries the current animation; B carries the old pose during a
// cross-fade or the blend animation.
void AnimatedClump::MakeWorkHierarchies() {
    kit::gfx::HierarchyDestroy(workA);
    kit::gfx::HierarchyDestroy(workB);
    // Cleared before the early return below, so that a clump without a hierarchy keeps no pointers
    // to destroyed copies.
    workA = workB = nullptr;
    kit::gfx::Hierarchy* hierarchy = OwnHierarchy();
    if (!hierarchy)
        return;
    workA = kit::gfx::HierarchyCreateFromHierarchy(hierarchy, hierarchy->flags);
    workB = kit::gfx::HierarchyCreateFromHierarchy(hierarchy, hierarchy->flags);
}

bool AnimatedClump::LoadClump(const char* file, const char* texturePath, int flags) {
    if (!Clump::LoadClump(file, texturePath, flags))
        return false;
    MakeWorkHierarchies();
    return true;
}

// Puts an animation on an interpolator at a time, changing the animation only when it differs from
// the one already there. A null interpolator or an index without an animation gives false, so
// callers can pass -1 or a missing work hierarchy.
bool AnimatedClump::Pose(kit::gfx::Interpolator* interpolator, int index, float seconds) const {
    kit::gfx::Animation* animation = GetAnimationAt(index);
    if (!interpolator || !animation)
        return false;
    if (kit::gfx::InterpolatorGetCurrentAnim(interpolator) != animation &&
        !kit::gfx::InterpolatorSetCurrentAnim(interpolator, animation)) {
        return false;
    }
    return kit::gfx::InterpolatorSetCurrentTime(interpolator, seconds);
}

void AnimatedClump::UpdateMatrices() { kit::gfx::HierarchyUpdateMatrices(OwnHierarchy()); }

bool AnimatedClump::Append(kit::gfx::Animation* animation, bool shared) {
    // Listed before the hierarchy is looked up, so the destructor releases the animation even when
    // this returns false.
    animations.push_back({animation, shared});
    kit::gfx::Hierarchy* hierarchy = OwnHierarchy();
    if (!hierarchy)
        return false;
    // A mismatch only warns: the clip keeps its place in the list, so the indices of later clips
    // still hold.
    if (kit::gfx::AnimationGetNumNodes(animation) != kit::gfx::HierarchyGetNumNodes(hierarchy)) {
        DebugWarning("AnimatedClump: animation %d has %d nodes, the hierarchy %d: it is never played\n",
                     int(animations.size()) - 1, kit::gfx::AnimationGetNumNodes(animation),
                     kit::gfx::HierarchyGetNumNodes(hierarchy));
    }
    // The skins are bound and the hierarchy attached for the first clip and for each one loaded
    // from a file; a shared clip added later relies on what the first one set up.
    const bool first = animations.size() == 1;
    if (first || !shared) {
        for (kit::gfx::Atomic* atomic : GetRpClump()->atomics) {
            if (kit::gfx::GeometryGetSkin(atomic->geometry))
                kit::gfx::SkinAtomicSetHierarchy(atomic, hierarchy);
        }
        hierarchy->flags |= kit::gfx::kHierarchyFrameUpdates;
    }
    // The newest clip becomes the current one: after three have been added, index 2 is selected
    // until SetAnimation picks another.
    current = int(animations.size()) - 1;
    Pose(hierarchy->interpolator, current, time);
    if (first || !shared) {
        kit::gfx::HierarchyAttach(hierarchy);
        kit::gfx::HierarchyUpdateMatrices(hierarchy);
    }
    changed = true;
    return true;
}

bool AnimatedClump::LoadAnimation(const char* file) {
    kit::gfx::Animation* animation = ReadAnimationClip(file);
    if (!animation)
        return false;
    return Append(animation, false);
}

bool AnimatedClump::AddAnimation(kit::gfx::Animation* animation) {
    if (!animation) {
        DebugError("AddAnimation - anim is NULL");
        return true;
    }
    return Append(kit::gfx::AnimationAddRef(animation), true);
}

float AnimatedClump::GetAnimationDuration(int index) {
    return kit::gfx::AnimationGetDuration(GetAnimationAt(index));
}

float AnimatedClump::GetDuration() { return kit::gfx::AnimationGetDuration(GetAnimationAt(current)); }

bool AnimatedClump::IsControlFinished() { return control && control->IsFinished(); }

float AnimatedClump::GetBlendDuration() { return kit::gfx::AnimationGetDuration(GetAnimationAt(blend)); }

void AnimatedClump::SetTime(float seconds) {
    if (seconds != time) {
        time = seconds;
        changed = true;
    }
}

void AnimatedClump::SetBlendTime(float seconds) {
    if (seconds != blendTime) {
        blendTime = seconds;
        changed = true;
    }
}

// Takes ownership: the previous control is deleted unless the same one is passed again, and null
// just removes it.
void AnimatedClump::SetAnimationControl(AnimationControl* newControl) {
    if (newControl != control)
        delete control;
    control = newControl;
    if (control)
        control->SetAnimated(this);
}

void AnimatedClump::SetAnimation(int index, float fade) {
    if (animations.empty() || index < 0)
        return;
    if (index >= int(animations.size())) {
        DebugWarning("AnimatedClump::SetAnimation: no animation %d (%d loaded)\n", index,
                     int(animations.size()));
        return;
    }
    if (blend >= 0) {
        // Under a blend animation the switch is at once: the new animation goes on A,
        // B keeps the blend.
        current = index;
        crossFading = false;
        progress = 0;
        Pose(workA ? workA->interpolator : nullptr, current, time);
        changed = true;
        return;
    }
    // Has to run before current is overwritten: B takes the outgoing animation at the present time
    // and holds it still as the pose to fade from.
    if (crossFading || fade > 0) {
        progress = 0;
        crossFading = false;
        Pose(workB ? workB->interpolator : nullptr, current, time); // the old pose
    }
    fadeDuration = fade;
    current = index;
    if (fade > 0) {
        crossFading = true;
        Pose(workA ? workA->interpolator : nullptr, current, time);
    } else {
        Pose(MainInterpolator(), current, time);
    }
    changed = true;
}

void AnimatedClump::SetBlendAnimation(int index) {
    if (index < 0) {
        // Cleared before the call, or SetAnimation would take its blend branch and pose only A,
        // leaving the main interpolator with the blended pose.
        blend = -1;
        SetAnimation(current, 0);
        return;
    }
    if (index >= int(animations.size())) {
        DebugWarning("AnimatedClump::SetBlendAnimation: no animation %d (%d loaded)\n", index,
                     int(animations.size()));
        return;
    }
    // A running fade is given up, because B cannot hold both the old pose and the blend animation,
    // and Update looks at crossFading before blend.
    progress = 0;
    crossFading = false;
    Pose(workA ? workA->interpolator : nullptr, current, time);
    blend = index;
    Pose(workB ? workB->interpolator : nullptr, blend, blendTime);
    changed = true;
}

// Returns true while the fade still runs. With a fade of 0.2 s and steps of 0.05 s progress goes
// 0.25, 0.5, 0.75, and the fourth step ends it; a duration of 0 or less ends it at once.
bool AnimatedClump::AdvanceFade(float dt) {
    progress += fadeDuration > 0 ? dt / fadeDuration : 1.0f;
    if (progress < 1)
        return true;
    progress = 0;
    crossFading = false;
    return false;
}

void AnimatedClump::Update(float dt) {
    Clump::Update(dt);
    // The control runs before any posing, so a time or animation it sets on this clump shows in
    // the same frame.
    if (control)
        control->Update(dt);
    kit::gfx::Interpolator* main = MainInterpolator();
    if (!main || !workA || !workB)
        return;
    if (crossFading && !AdvanceFade(dt))
        Pose(main, current, time);
    if (current < 0)
        return;
    if (crossFading) {
        Pose(workA->interpolator, current, time);
        // The last argument is the share of the second pose: at progress 0.25 the old pose on B
        // still counts for 0.75. AnimatedMirrorableClump passes old before new and therefore gives
        // progress itself.
        kit::gfx::InterpolatorBlend(main, workA->interpolator, workB->interpolator, 1 - progress);
    } else if (blend < 0) {
        Pose(main, current, time);
    } else if (Pose(workA->interpolator, current, time) && Pose(workB->interpolator, blend, blendTime)) {
        // Reached only when both poses could be set; otherwise the main interpolator keeps what it
        // had.
        kit::gfx::InterpolatorAddTogether(main, workA->interpolator, workB->interpolator);
    }
    UpdateMatrices();
    changed = false;
}

void AnimatedClump::CloneAnimatedInto(AnimatedClump& copy) const {
    CloneInto(copy);
    // Made from the copy's own hierarchy, so this has to follow CloneInto.
    copy.MakeWorkHierarchies();
}

Clump* AnimatedClump::Clone() {
    AnimatedClump* copy = new AnimatedClump;
    CloneAnimatedInto(*copy);
    return copy;
}

// [SECTION] AnimatedMirrorableClump

AnimatedMirrorableClump::~AnimatedMirrorableClump() {
    for (kit::gfx::Interpolator* interpolator : {capture, target, base, delta})
        kit::gfx::InterpolatorDestroy(interpolator);
}

// Rebuilds the four pose buffers: capture is where a fade starts, target where it is heading, and
// base and delta are the two inputs added together under a delta animation.
void AnimatedMirrorableClump::MakeInterpolators() {
    for (kit::gfx::Interpolator** interpolator : {&capture, &target, &base, &delta}) {
        kit::gfx::InterpolatorDestroy(*interpolator);
        *interpolator = nullptr;
    }
    kit::gfx::Hierarchy* hierarchy = OwnHierarchy();
    if (!hierarchy)
        return;
    const int nodes = kit::gfx::HierarchyGetNumNodes(hierarchy);
    // Sized like the hierarchy's own interpolator, in nodes and in key frame size, since poses are
    // copied and mixed between them.
    for (kit::gfx::Interpolator** interpolator : {&capture, &target, &base, &delta})
        *interpolator = kit::gfx::InterpolatorCreate(nodes, hierarchy->interpolator->maxKeyFrameSize);
    kit::gfx::InterpolatorCopyPose(capture, hierarchy->interpolator);
}

bool AnimatedMirrorableClump::LoadClump(const char* file, const char* texturePath, int flags) {
    if (!AnimatedClump::LoadClump(file, texturePath, flags))
        return false;
    MakeInterpolators();
    return true;
}

bool AnimatedMirrorableClump::AddAnimation(kit::gfx::Animation* animation) {
    const bool first = animations.empty();
    bool added = AnimatedClump::AddAnimation(animation);
    // Tests the list rather than the result, because a null clip also returns true. The first clip
    // goes on all four buffers at time 0, so none is left without an animation.
    if (first && !animations.empty()) {
        for (kit::gfx::Interpolator* interpolator : {capture, target, base, delta})
            Pose(interpolator, 0, 0);
    }
    return added;
}

// Replays the slots asked for while no animation was loaded. Adding clips does not replay them, so
// the table has to be set after the clips; with an empty list the requests keep waiting.
void AnimatedMirrorableClump::SetAnimSlots(const std::vector<AnimSlot>& table) {
    slots = table;
    if (animations.empty())
        return;
    // The base goes before the delta, because SetAnimation drops the delta in use through
    // Capture(true).
    if (requestedSlot >= 0)
        SetAnimation(requestedSlot, 0);
    if (requestedDelta >= 0)
        SetDeltaAnimation(requestedDelta, 0);
    requestedSlot = requestedDelta = -1;
}

// Turns a slot into an index in the animation list; a slot outside the table, or one naming a clip
// beyond the list, gives -1, which Pose refuses.
int AnimatedMirrorableClump::SlotIndex(int slot) const {
    if (slot < 0 || slot >= int(slots.size()))
        return -1;
    int index = slots[size_t(slot)].animationIndex;
    if (index >= int(animations.size())) {
        DebugWarning("AnimatedMirrorableClump: slot %d names animation %d of %d: none\n", slot, index,
                     int(animations.size()));
        return -1;
    }
    return index;
}

float AnimatedMirrorableClump::GetAnimationDuration(int slot) {
    return kit::gfx::AnimationGetDuration(GetAnimationAt(SlotIndex(slot)));
}

// Until clips are loaded this reports the waiting request, so a caller reads back the slot it set.
int AnimatedMirrorableClump::GetAnimation() { return animations.empty() ? requestedSlot : currentSlot; }

int AnimatedMirrorableClump::GetBlendAnimation() { return animations.empty() ? requestedDelta : deltaSlot; }

// Writes the pose now asked for into out, the delta added when one is on. With a delta both stored
// times are wrapped, which changes the clump's own clocks; without one the time is used as it
// stands.
void AnimatedMirrorableClump::PoseTarget(kit::gfx::Interpolator* out) {
    if (blend >= 0) {
        WrapToStart(time, GetAnimationAt(current));
        WrapToStart(blendTime, GetAnimationAt(blend));
        if (Pose(base, current, time) && Pose(delta, blend, blendTime))
            kit::gfx::InterpolatorAddTogether(out, base, delta);
        return;
    }
    Pose(out, current, time);
}

// Freezes the pose a new fade starts from. In the middle of a fade the mix on the main
// interpolator is copied, so a second switch goes on from what is shown without a jump.
void AnimatedMirrorableClump::Capture(bool resetDelta) {
    kit::gfx::Interpolator* main = MainInterpolator();
    if (crossFading && main) {
        kit::gfx::InterpolatorCopyPose(capture, main); // the blend shown
    } else if (current >= 0) {
        PoseTarget(capture);
    }
    // Dropped only after the pose was taken, so the captured pose still has the delta in it.
    if (resetDelta && blend >= 0) {
        blend = -1;
        deltaSlot = -1;
    }
    capturedThisFrame = true;
}

void AnimatedMirrorableClump::SetAnimation(int slot, float fade) {
    if (animations.empty()) {
        requestedSlot = slot;
        return;
    }
    if (slot < 0 || slot >= int(slots.size())) {
        DebugWarning("AnimatedMirrorableClump::SetAnimation: no slot %d\n", slot);
        return;
    }
    // Must come before the fields below change: it reads crossFading, current and blend as they
    // were for the old pose.
    Capture(true);
    currentSlot = slot;
    crossFading = fade > 0;
    progress = 0;
    fadeDuration = fade;
    // A slot without a usable clip sets current to -1, and Update then leaves the last pose
    // standing.
    current = SlotIndex(slot);
    changed = true;
}

void AnimatedMirrorableClump::SetDeltaAnimation(int slot, float fade) {
    if (animations.empty()) {
        requestedDelta = slot;
        return;
    }
    // Asking again for the delta already on does not restart its fade, and without a current
    // animation there is nothing to add a delta to.
    if (current < 0 || slot == deltaSlot)
        return;
    if (slot >= int(slots.size())) {
        DebugWarning("AnimatedMirrorableClump::SetDeltaAnimation: no slot %d\n", slot);
        return;
    }
    deltaSlot = slot;
    // A capture made earlier in the frame is kept, since SetAnimation may already have moved
    // current to the new animation and a second capture could take that pose instead of the old
    // one.
    if (!capturedThisFrame)
        Capture(false);
    // blend is still set here, so SetAnimation captures the pose with the delta, drops the delta
    // and fades to the plain base animation in 0.2 s.
    if (slot < 0) {
        SetAnimation(currentSlot, kSlotFade);
        return;
    }
    crossFading = fade != 0;
    progress = 0;
    fadeDuration = fade;
    blend = SlotIndex(slot);
    if (!slots[size_t(slot)].deltaAnim)
        DebugTrace("Delta Animation %d not flagged as delta!! \n", slot);
    changed = true;
}

void AnimatedMirrorableClump::Update(float dt) {
    // Calls Clump::Update directly, past AnimatedClump::Update, because fades here run from
    // capture to target and not through the work hierarchies.
    Clump::Update(dt);
    if (control)
        control->Update(dt);
    kit::gfx::Interpolator* main = MainInterpolator();
    if (animations.empty() || !main || current < 0)
        return;
    // The step that completes a fade makes AdvanceFade false, so the new pose goes straight to the
    // main interpolator.
    if (crossFading && AdvanceFade(dt)) {
        // Posed anew in each update, so the incoming animation keeps moving during the fade while
        // capture stands still.
        PoseTarget(target);
        kit::gfx::InterpolatorBlend(main, capture, target, progress);
    } else {
        PoseTarget(main);
    }
    // The matrices are only marked as due; drawing, cloning or GetHierarchy rebuilds them, so
    // several updates without any of these cost one rebuild.
    bonesDue = true;
    changed = false;
    capturedThisFrame = false;
}

kit::gfx::Hierarchy* AnimatedMirrorableClump::GetHierarchy() {
    BringBonesUpToDate();
    return OwnHierarchy();
}

void AnimatedMirrorableClump::BringBonesUpToDate() {
    if (!bonesDue)
        return;
    bonesDue = false;
    UpdateMatrices();
}

void AnimatedMirrorableClump::Render() {
    BringBonesUpToDate();
    AnimatedClump::Render();
}

void AnimatedMirrorableClump::RenderInstances(int n) {
    BringBonesUpToDate();
    AnimatedClump::RenderInstances(n);
}

Clump* AnimatedMirrorableClump::Clone() {
    BringBonesUpToDate(); // the copy starts from the bones the pose gives
    AnimatedMirrorableClump* copy = new AnimatedMirrorableClump;
    CloneAnimatedInto(*copy);
    // Needed before the clips are added, because the first AddAnimation poses these buffers.
    copy->MakeInterpolators();
    for (const Entry& entry : animations)
        copy->AddAnimation(entry.animation);
    copy->slots = slots;
    // The copy starts on slot 0, whatever the source is showing, and needs the slot table set
    // first. Without clips this only becomes a waiting request.
    copy->SetAnimation(0, kSlotFade);
    return copy;
}
