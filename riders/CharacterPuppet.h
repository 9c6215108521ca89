#pragma once
// The visible, animated body of one rider (a Character). It owns the rider's three-level
// skinned model (the first puppet loads it and all rider animations, later ones clone
// it), chooses every frame the base animation the rider shows from the bike's and the
// controller's state, plays the actions the rider code and the race states command
// (punches, swings, jacks, falls, start, win and lose poses) with 0.2 s cross-fades,
// layers delta animations (looks, hits, the tuck) over the base, fires the timed hit
// events the rider code waits for, shows the wheelie and stoppie boost points and the
// fire of a burning rider. Animations are named by slot (RiderTables.h).
//
// Commands are taken at once and applied at the next Update: a requested slot becomes
// current there, with its time. While a jack (32/33) is current or requested only
// jacks and the T-pose are accepted, and only a forced stop ends it.
//
// The per-frame rules that need no model are pure functions here (ChooseBaseAnimation,
// AdvanceLoop, AdvanceAction, SlotTime, AlphaForDepth), so that tables test them.
#include "core/AudioVoice.h"
#include "core/Quaternion.h"
#include "core/RenderObject.h"
#include "core/Vector.h"
#include "physics/BikeRiders.h"
#include "riders/RiderTables.h"

#include <string>
#include <vector>

class AnimatedMirrorableClump;
class Character;
class Clump;
class ClumpLOD;
class ParticleEmitter;

namespace kit::gfx {
class Atomic;
class Hierarchy;
class Material;
} // namespace kit::gfx

// A bone's world matrix: the rows right, up, at and the position.
struct BoneMatrix {
    Vector3 right{1.0f, 0.0f, 0.0f};
    Vector3 up{0.0f, 1.0f, 0.0f};
    Vector3 at{0.0f, 0.0f, 1.0f};
    Vector3 pos;
};

// The particle systems a burning rider emits into, installed by the in-game state
// (the systems live above the riders); until then nothing burns visibly.
class PuppetParticles {
public:
    virtual ~PuppetParticles() = default;
    // This rider's own clone of "Character fire Particles" (null: none).
    virtual ParticleEmitter* CloneFire() { return nullptr; }
    virtual void ReleaseFire(ParticleEmitter* /*clone*/) {}
    // The shared "Character Heat Haze Particles" (null: none).
    virtual ParticleEmitter* HeatHaze() { return nullptr; }
    // Moves the clone's live particles; advances and draws it.
    virtual void MoveFire(ParticleEmitter* /*clone*/, const Vector3& /*offset*/) {}
    virtual void UpdateFire(ParticleEmitter* /*clone*/, float /*dt*/) {}
    virtual void RenderFire(ParticleEmitter* /*clone*/) {}
};

class CharacterPuppet : public RenderObject {
public:
    static constexpr int kLevels = 3;
    static constexpr int kParts = 14; // atomics A to N
    static constexpr float kLevelDistances[2] = {15.0f, 20.0f};
    static constexpr float kCrossFade = 0.2f;
    // The bones the rider code places things at (the skeleton's "Biped_Head" and the
    // right hand, which holds the weapon).
    static constexpr int kHeadBone = 28;
    static constexpr int kWeaponHandBone = 17;
    static constexpr int kNoAnimation = -1;
    static constexpr int kNoHitEvent = -1;
    // The seated torso drawn in place of a missing model: its size (across, up,
    // along, metres) and its centre's height up the rider's axis.
    static constexpr float kTorsoSize[3] = {0.4f, 0.7f, 0.3f};
    static constexpr float kTorsoHeight = 1.0f;

    // "Male_1" .. "Male_6" for rider types 0-5 (type 0's outside).
    static std::string Folder(int riderType);
    // The atomics a rider type hides: the letters of A..N it does not show.
    static std::vector<int> HiddenParts(int riderType);
    static int GetPuppetCount() { return puppetCount; }
    static ClumpLOD* GetSharedModel() { return sharedModel; }
    // The fire and heat-haze systems (not owned; null: none).
    static void SetParticles(PuppetParticles* particles) { sharedParticles = particles; }
    // Where slot durations come from (null: the clips on level 0 of the model); tests
    // without a model give their own.
    using DurationSource = float (*)(int slot);
    static void SetDurationSource(DurationSource source) { durationSource = source; }

    explicit CharacterPuppet(int riderType);
    ~CharacterPuppet() override;
    CharacterPuppet(const CharacterPuppet&) = delete;
    CharacterPuppet& operator=(const CharacterPuppet&) = delete;
    const char* GetClassName() const override { return "CharacterPuppet"; }

    void SetCharacter(Character* rider) { owner = rider; }
    Character* GetCharacter() const { return owner; }
    ClumpLOD* GetModel() const { return model; }
    // Level 0's clump (the ragdolls build on it).
    Clump* GetClump() const;
    // False while level 0 of the model failed to load: the torso stands in.
    static bool IsModelLoaded() { return modelLoaded; }

    // [SECTION] animation commands (slots of RiderTables.h)
    // A one-shot action; its last frame holds until the next update chooses a base.
    void PlayAction(int slot);
    void PlayActionLoop(int slot);
    // Forward, then back.
    void PlayActionPingPong(int slot);
    // Ends the action (and a busy weapon); without force a running jack stays.
    void StopAction(bool force = false);
    // An action other than the looks (8-11) runs.
    bool IsActionPlaying() const;
    // Time over the current animation's duration (1 for a clip of no length).
    float GetActionProgress() const;
    void SetAnimationTime(float seconds);
    void StartDelta(int slot);
    void StartDeltaPingPong(int slot);
    // Reset, then the model at slot 0 at once, time 0, no delta.
    void ResetAnimation();
    // Every request, time, flag and accumulator back to its start; the boost voice off.
    void Reset();
    int GetCurrentAnimation() const { return currentAnimation; }
    int GetRequestedAnimation() const { return requestedAnimation; }
    int GetDeltaAnimation() const { return deltaAnimation; }
    int GetPendingDelta() const { return pendingDelta; }
    float GetAnimationTime() const { return animationTime; }
    bool IsActionActive() const { return actionActive; }
    bool IsActionLooping() const { return actionLoops; }

    // [SECTION] hit events: the rider code's timing of a blow within an action
    // Ignored while a locked event waits; `code` is usually the action's slot.
    void SetHitEvent(float seconds, int code, bool lock);
    // The code once the event fired (and the event cleared), else kNoHitEvent.
    int TakeHitEvent();
    // Unless locked: not fired, no time left.
    void CancelHitEvent();
    void UpdateHitEvent(float dt);

    // [SECTION] weapon, fire, sounds
    // Clearing it hands a deferred weapon kind to the owner ("picked up weapon").
    void SetWeaponBusy(bool busy);
    bool IsWeaponBusy() const { return weaponBusy; }
    // The kind given to the owner once the weapon is no longer busy (kWeaponNone: none).
    void SetDeferredWeapon(int kind) { deferredWeapon = kind; }
    int GetDeferredWeapon() const { return deferredWeapon; }
    void SetBurning(bool value);
    bool IsBurning() const { return burning; }
    void SetFireIntensity(float value) { fireIntensity = value; }
    float GetFireIntensity() const { return fireIntensity; }
    void StopSounds();

    // [SECTION] bones
    // The active level's animation hierarchy and its number of bone matrices.
    kit::gfx::Hierarchy* GetHierarchy() const;
    int GetBoneCount() const;
    // The bone's world matrix; the identity for anything invalid (logged).
    BoneMatrix GetBoneMatrix(int bone) const;

    // [SECTION] environment maps
    // Each environment-mapped material of the atomics' geometries that has no frame to
    // orient its map gets an identity frame; the materials given one.
    static std::vector<kit::gfx::Material*>
    PrepareEnvMapFrames(const std::vector<kit::gfx::Atomic*>& atomics);
    // Takes the frames off the materials and destroys them.
    static void ReleaseEnvMapFrames(std::vector<kit::gfx::Material*>& materials);

    // [SECTION] the frame
    void Update(float dt) override;
    void Render() override;

    // [SECTION] the rules, as pure functions
    // What the base choice reads.
    struct BaseInput {
        int current = ANM_RIDE_NORMAL;
        bool woosy = false;
        float steering = 0.0f;    // the controller's steering S
        float accelerator = 0.0f; // the controller's brake (A)
        bool reverse = false;     // the vehicle's reverse gear
        float signedSpeed = 0.0f; // the bike's, km/h
        float speed = 0.0f;       // the vehicle's, km/h
        bool wheelie = false, stoppie = false;
        bool computer = false;
        float vehicleSteering = 0.0f; // the vehicle's steering input
        bool weaponBusy = false;
        int leanDirection = 0; // Bike::GetLeanDirection
        bool sliding = false;
        int slideKind = 0;
    };
    // What it decides: a slot to request, or an action to play, and the controller's
    // extra forward term and stopped flag.
    struct BaseChoice {
        int request = kNoAnimation;
        int action = kNoAnimation;
        float extraAccelerator = 0.0f;
        bool stopped = false;
    };
    static BaseChoice ChooseBaseAnimation(const BaseInput& in);
    // The loop's time after dt at the slot's time scale.
    static float AdvanceLoop(float time, float dt, float timeScale, float duration);
    // The action's time after dt; true when the action has ended.
    static bool AdvanceAction(float& time, int& direction, bool pingPong, float dt, float timeScale,
                              float duration);
    // What the time-by-slot rule reads.
    struct TimeInput {
        float accelerator = 0.0f; // A
        float steering = 0.0f;    // S
        float speed = 0.0f;       // the vehicle's, km/h
        float vehicleSteering = 0.0f;
        bool computer = false;
        float massShift = 0.0f;   // Bike::GetMassShiftFactor
        float slideValue = 0.0f;  // the bike's slide value
        float slideAmount = 0.0f; // the bike's "Slide Amount"
        float leanWeight = 0.0f;  // the vehicle's lean factor on the side S points to
    };
    // The time a slot's rule sets directly; false for the slots that advance by dt
    // (loops and actions).
    static bool SlotTime(int slot, float time, float duration, const TimeInput& in, float& out);
    // The near fade: 1 beyond 1 m in front of the camera, 0 nearer than 0.5 m.
    static float AlphaForDepth(float depth);
    // The cross-fade of a switch between two slots (none to or from the T-pose).
    static float SwitchFade(int from, int to);
    // The boost shown by a popup: int(points x 100); none below 1.
    static int ShownBoost(float points);

private:
    void LoadDictionary(int riderType);
    void AttachAnimations();
    // The active level placed at the puppet (the torso scaled and raised).
    void PlaceActiveLevel();
    AnimatedMirrorableClump* ActiveClump() const;
    float SlotDuration(int slot) const;
    float SlotTimeScale(int slot) const;
    bool IsJackLocked() const;
    // The three PlayAction forms.
    void Command(int slot, bool loop, bool pingPong);

    // Update's steps.
    void UpdateBoostPoints(float dt);
    void ChooseBase();
    void SwitchAnimation();
    void AdvanceTime(float dt);
    void UpdateDelta(float dt);
    void EndDelta();
    void UpdateFire(float dt);
    void EmitParticles(ParticleEmitter* system, float& accumulator, float dt, float rate,
                       float velocityFactor, bool ownSystem);
    void EndBoost();
    BaseInput ReadBaseInput() const;
    TimeInput ReadTimeInput() const;

    Character* owner = nullptr;
    ClumpLOD* model = nullptr;
    int riderType = 0;

    int currentAnimation = kNoAnimation;
    float animationTime = 0.0f;
    int direction = 1;
    int requestedAnimation = kNoAnimation;
    float requestedStartTime = 0.0f;
    int deltaAnimation = kNoAnimation;
    float deltaTime = 0.0f;
    int deltaDirection = 1;
    int pendingDelta = kNoAnimation;
    float pendingDeltaTime = 0.0f;
    bool deltaPingPong = false;
    bool actionActive = false;
    bool actionLoops = false;
    bool actionPingPong = false;
    bool weaponBusy = false;
    int deferredWeapon = kWeaponNone;
    struct HitEvent {
        float time = 0.0f;
        int code = kNoHitEvent;
        bool fired = false;
        bool locked = false;
    } hitEvent;
    float tuckAmount = 0.0f;
    bool burning = false;
    float fireIntensity = 1.0f;
    ParticleEmitter* fireParticles = nullptr;
    float fireAccumulator = 0.0f;
    float heatHazeAccumulator = 0.0f;
    Vector3 lastPosition;
    float wheelieTime = 0.0f, stoppieTime = 0.0f;
    float wheeliePoints = 0.0f, stoppiePoints = 0.0f;
    AudioVoiceHandle boostVoice;
    std::vector<kit::gfx::Material*> envMapMaterials;

    static inline ClumpLOD* sharedModel = nullptr;
    static inline int puppetCount = 0;
    static inline bool modelLoaded = false;
    static inline PuppetParticles* sharedParticles = nullptr;
    static inline DurationSource durationSource = nullptr;
};
