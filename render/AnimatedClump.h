#pragma once
// Skinned clumps driven by key-frame animations.
//
// `AnimatedClump` keeps a list of animations (each held by one reference: a clone or
// a caller may outlive the one who loaded it), the current one with its time, a
// cross-fade into a newly chosen animation (the old pose frozen at its time fades
// into the new one), an additive ("blend") animation on top with a time of its own,
// and an optional `AnimationControl` that advances the time at each update. While a
// blend animation is set, a new animation is switched to at once (no fade).
//
// `AnimatedMirrorableClump` is the riders' variant: animations are chosen by slot
// through a table the rider code gives it (`AnimSlot`, with mirror and delta flags),
// the additive one is the "delta" animation, and every fade starts from the pose
// shown, delta included. A slot index at or past the animation list counts as none
// (with a warning naming the slot).
//
// An animation whose node count is not the hierarchy's is kept in the list (indices
// stay aligned) with one log line and never played: the pose stays.
//
// A rider's bones follow its pose when they are wanted, not at every update: the
// update poses the interpolator and marks the bone matrices due, and drawing the
// clump, a clone of it or BringBonesUpToDate works them out from that pose, as the
// update would have. A race nobody watches reads a rider's bones only where a weapon,
// a gun's aim, a particle or a crash needs them.
#include "render/Clump.h"

#include <cstdint>
#include <string>
#include <vector>

namespace kit::gfx {
class Animation;
class Hierarchy;
class Interpolator;
} // namespace kit::gfx

// One animation slot of the riders' table.
struct AnimSlot {
    std::string file;
    int animationIndex = -1; // into the clump's animation list; -1 = not loaded
    uint8_t mirror = 0;
    uint8_t deltaAnim = 0;
    float timeScale = 1.0f;
};

// Reads a clip file through the game's file system (the caller holds its one
// reference); null when it is missing or cannot be read.
kit::gfx::Animation* ReadAnimationClip(const char* file);

// What an animation control drives: the time of the current animation.
class Animated {
public:
    virtual ~Animated() = default;
    virtual void SetTime(float seconds) = 0;
    virtual float GetTime() = 0;
    // Of the current animation; 0 when there is none.
    virtual float GetDuration() = 0;
};

// The time policy a clump may own (deleted with it or when replaced); its update
// runs once in every clump update, before the animation is applied.
class AnimationControl {
public:
    virtual ~AnimationControl() = default;
    virtual void Update(float dt) = 0;
    virtual void SetAnimated(Animated* animated) = 0;
    virtual bool IsFinished() = 0;
};

class AnimatedClump : public Clump, public Animated {
public:
    AnimatedClump() = default;
    ~AnimatedClump() override;

    const char* GetClassName() const override { return "AnimatedClump"; }
    // The clump, then the work hierarchies made from its hierarchy.
    bool LoadClump(const char* file, const char* texturePath, int flags) override;
    void Update(float dt) override;
    Clump* Clone() override;

    // Reads a clip file (the clump's own: not shared); false when it cannot be read
    // or the clump has no hierarchy.
    virtual bool LoadAnimation(const char* file);
    // Appends a shared animation (one more reference); none: an error and true.
    virtual bool AddAnimation(kit::gfx::Animation* animation);
    virtual float GetAnimationDuration(int index);
    virtual bool IsControlFinished();
    virtual void SetAnimation(int index, float fade);
    virtual int GetAnimation() { return current; }
    virtual void SetBlendAnimation(int index);
    virtual int GetBlendAnimation() { return blend; }
    virtual void SetBlendTime(float seconds);
    virtual float GetBlendTime() { return blendTime; }
    virtual float GetBlendDuration();
    virtual void SetAnimationControl(AnimationControl* control);
    virtual AnimationControl* GetAnimationControl() { return control; }
    virtual bool IsCrossFading() { return crossFading; }
    // On the clump's frame, else the first found depth first among its children (the
    // riders' clump with its bones up to date).
    virtual kit::gfx::Hierarchy* GetHierarchy();

    void SetTime(float seconds) override;
    float GetTime() override { return time; }
    float GetDuration() override;

    int GetAnimationCount() const { return int(animations.size()); }
    kit::gfx::Animation* GetAnimationAt(int index) const;
    bool IsChanged() const { return changed; }
    float GetCrossFadeProgress() const { return progress; }

protected:
    // Poses an interpolator with animation `index` at `seconds`; false (the pose
    // kept) without that animation or when its node count differs.
    bool Pose(kit::gfx::Interpolator* interpolator, int index, float seconds) const;
    kit::gfx::Interpolator* MainInterpolator();
    // Appends to the list; the first animation makes the skinned atomics follow the
    // hierarchy and its frames move with it.
    bool Append(kit::gfx::Animation* animation, bool shared);
    void MakeWorkHierarchies();
    // GetHierarchy's search, whatever the bones.
    kit::gfx::Hierarchy* OwnHierarchy() const;
    void CloneAnimatedInto(AnimatedClump& copy) const;
    void UpdateMatrices();
    // The fade's progress after dt; true while it still runs.
    bool AdvanceFade(float dt);

    struct Entry {
        kit::gfx::Animation* animation = nullptr; // one reference
        bool shared = false;
    };
    std::vector<Entry> animations;
    bool changed = true;
    int current = -1;
    float time = 0;
    int blend = -1;
    float blendTime = 0;
    AnimationControl* control = nullptr;
    kit::gfx::Hierarchy* workA = nullptr;
    kit::gfx::Hierarchy* workB = nullptr;
    bool crossFading = false;
    float fadeDuration = 0;
    float progress = 0;
};

class AnimatedMirrorableClump : public AnimatedClump {
public:
    AnimatedMirrorableClump() = default;
    ~AnimatedMirrorableClump() override;

    const char* GetClassName() const override { return "AnimatedMirrorableClump"; }
    bool LoadClump(const char* file, const char* texturePath, int flags) override;
    // Poses the clump; its bones are due from then on.
    void Update(float dt) override;
    void Render() override;
    void RenderInstances(int n) override;
    Clump* Clone() override;
    void BringBonesUpToDate() override;
    kit::gfx::Hierarchy* GetHierarchy() override;
    bool AreBonesDue() const { return bonesDue; }
    bool AddAnimation(kit::gfx::Animation* animation) override;
    // Slot numbers from here on.
    float GetAnimationDuration(int slot) override;
    void SetAnimation(int slot, float fade) override;
    int GetAnimation() override;
    int GetBlendAnimation() override;
    virtual void SetDeltaAnimation(int slot, float fade);

    // A copy of the riders' table; slots requested before any animation was added
    // are applied now that there are animations.
    void SetAnimSlots(const std::vector<AnimSlot>& table);
    const std::vector<AnimSlot>& GetAnimSlots() const { return slots; }

private:
    void MakeInterpolators();
    // The slot's animation index (-1 for a slot outside the table or an index past
    // the list, with a warning for the latter).
    int SlotIndex(int slot) const;
    // Wraps both times into their animations and poses base + delta into `out`, or
    // the current animation alone without a delta.
    void PoseTarget(kit::gfx::Interpolator* out);
    // Stores the pose shown as the start of a fade.
    void Capture(bool resetDelta);

    std::vector<AnimSlot> slots;
    int currentSlot = -1, deltaSlot = -1;
    int requestedSlot = -1, requestedDelta = -1;
    kit::gfx::Interpolator* capture = nullptr;
    kit::gfx::Interpolator* target = nullptr;
    kit::gfx::Interpolator* base = nullptr;
    kit::gfx::Interpolator* delta = nullptr;
    bool bonesDue = false; // posed since the bone matrices were last worked out
    bool capturedThisFrame = false;
};
