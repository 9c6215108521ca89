// The rider's puppet. Index:
//   [SECTION] construction and life
//   [SECTION] commands and hit events
//   [SECTION] bones
//   [SECTION] the rules
//   [SECTION] the frame
//   [SECTION] boost points
//   [SECTION] fire and heat haze
//   [SECTION] drawing
#include "riders/CharacterPuppet.h"

#include "core/Debug.h"
#include "core/FileSystem.h"
#include "core/MathUtil.h"
#include "core/MessageNames.h"
#include "core/MessageServer.h"
#include "core/RwAudio.h"
#include "core/TextFormat.h"
#include "game/GameParameters.h"
#include "game/GameSettings.h"
#include "kit/gfx/camera.h"
#include "kit/gfx/clump.h"
#include "kit/gfx/frame.h"
#include "kit/gfx/geometry.h"
#include "kit/gfx/hierarchy.h"
#include "kit/gfx/texture.h"
#include "physics/Bike.h"
#include "physics/BikeController.h"
#include "render/AnimatedClump.h"
#include "render/Clump.h"
#include "render/ClumpAlpha.h"
#include "render/ClumpLOD.h"
#include "render/Hud.h"
#include "render/ParticleEmitter.h"
#include "render/RwMatrixConvert.h"
#include "render/TextManager.h"
#include "render/TextureManager.h"
#include "riders/Character.h"
#include "riders/CharacterAnims.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr const char* kModelFolder = "<PP>\\Characters\\Male_1\\";
constexpr const char* kModelFile = "char.dff"; // levels "charA.dff" .. "charC.dff"
constexpr int kLevelLoadFlags[CharacterPuppet::kLevels] = {1, 1, 9};
// The parts (A = atomic 0) each rider type shows.
constexpr const char* kVisibleParts[Character::kRiderTypes] = {"BDFM",   "CEFGHK", "AFIJLN",
                                                               "CEFGHK", "BDFM",   "F"};
// The frustum test: a sphere this big this far above the puppet.
constexpr float kCullRadius = 2.0f;
constexpr float kCullHeight = 0.5f;
constexpr float kFadeNear = 0.5f;
constexpr float kFadeFar = 1.0f;

// The base choice.
constexpr float kWoosyLean = 0.5f;
constexpr float kSlowSpeed = 3.0f;     // km/h: below it (forwards) the rider stops
constexpr float kRollingBack = -3.0f;  // km/h: below it the rider rolls backwards
constexpr float kRollBackTerm = 0.25f; // the controller's extra forward term then
// Wider than kSlowSpeed on purpose of the rule order: at 4 km/h forwards the stop rule has let go,
// but the riding poses have not yet taken over.
constexpr float kRideOffSpeed = 5.0f;
constexpr float kComputerLean = 0.01f;
constexpr float kHumanLean = 0.3f;
constexpr float kBrakeShown = 0.5f;
// Time by slot.
constexpr float kBrakeSpeed = 120.0f;
constexpr float kBrakeEase = 6.0f;
constexpr float kHumanLeanRange = 0.3f;
constexpr float kComputerLeanRange = 0.5f;
constexpr float kSlideStretch = 1.15f;
constexpr float kWoosyDeadZone = 0.3f;
constexpr float kWoosyRange = 1.4285715f; // 1 / (1 - 0.3)
// A finished one-way action is parked this far before its end, so its time stays below the
// duration.
constexpr float kActionEndMargin = 0.00001f;
// The tuck moves this much per second.
constexpr float kTuckRate = 2.0f;
// Boost popups.
constexpr int kTextWheelieBoost = 3217;
constexpr int kTextStoppieBoost = 3218;
constexpr int kTextsPerLayout = 1000;
constexpr float kPopupSeconds = 0.5f;
constexpr int kPopupPriority = 1;
constexpr const char* kBoostVoice = "wheelie nitro";
// Fire.
constexpr float kFireSpreadAcross = 0.3f;
constexpr float kFireHeight = 1.5f;
constexpr float kFireBikeVelocity = -0.05f;
constexpr float kHeatHazeBikeVelocity = 0.85f;
constexpr float kFireSizeMargin = 0.1f;
constexpr float kFireGrowthMargin = 0.01f;
constexpr int kFarLevel = 2;

// Guards the per-type tables: -1 or kRiderTypes becomes type 0 instead of reading past an array.
int CheckedType(int riderType) {
    return riderType >= 0 && riderType < Character::kRiderTypes ? riderType : 0;
}

bool IsJack(int slot) { return slot == ANM_JACK_LEFT || slot == ANM_JACK_RIGHT; }
// A range test, so the look slots must stay contiguous in the slot enum, from ANM_LOOK_LEFT to
// ANM_LOOK_BACK_RIGHT.
bool IsLook(int slot) { return slot >= ANM_LOOK_LEFT && slot <= ANM_LOOK_BACK_RIGHT; }

BoneMatrix BoneFromKit(const kit::gfx::Matrix& m) {
    return {Vector3FromKit(m.right), Vector3FromKit(m.up), Vector3FromKit(m.at), Vector3FromKit(m.pos)};
}

} // namespace

// [SECTION] construction and life

std::string CharacterPuppet::Folder(int riderType) { return kRiderModelNames[CheckedType(riderType)]; }

// Inverts the visible letters into part indices. Type 0 has "BDFM", so parts 1, 3, 5 and 12 stay
// visible and the other indices below kParts are returned.
std::vector<int> CharacterPuppet::HiddenParts(int riderType) {
    const std::string visible = kVisibleParts[CheckedType(riderType)];
    std::vector<int> hidden;
    for (int part = 0; part < kParts; ++part)
        if (visible.find(char('A' + part)) == std::string::npos)
            hidden.push_back(part);
    return hidden;
}

// An out-of-range type is replaced before anything uses it, so the stored riderType can index the
// type tables directly.
CharacterPuppet::CharacterPuppet(int type) : riderType(CheckedType(type)) {
    // 1. The rider type's texture dictionary.
    kit::gfx::TexDictionary* previous = kit::gfx::TexDictionaryGetCurrent();
    LoadDictionary(riderType);
    // 2. The shared model: the first puppet loads and uses it, the others clone it.
    const std::string texturePath = "<PP>\\Characters\\" + Folder(riderType) + "\\<TP>";
    // Tested before sharedModel is filled, because the same answer decides again further down
    // whether the animations are loaded.
    const bool first = !sharedModel;
    if (first) {
        sharedModel = new ClumpLOD(kLevels);
        for (int level = 0; level < kLevels; ++level)
            sharedModel->LoadLevel(level, kModelFolder, kModelFile, texturePath.c_str(),
                                   kLevelLoadFlags[level]);
        const Clump* near = sharedModel->GetLevel(0);
        // A missing or dummy level 0 counts as not loaded. The puppet is then drawn as a scaled
        // torso, and the part hiding, environment maps and animation are skipped.
        modelLoaded = near && !near->IsDummy();
        model = sharedModel;
    } else {
        // The clone's textures by their names under this type's texture path: the
        // texture manager keeps a texture by its whole name, so a bare name would give
        // every clone the colours of the first type cloned.
        model = sharedModel->Clone((texturePath + "\\").c_str(), "", true);
    }
    // LoadDictionary made the rider's dictionary current so the textures are found during the load
    // or clone. Putting the old one back keeps later loads elsewhere from using it.
    kit::gfx::TexDictionarySetCurrent(previous);
    // 3. Level switch distances.
    for (int level = 0; level < kLevels - 1; ++level)
        model->SetDistance(level, kLevelDistances[level]);
    // 4. The rider type's hidden parts (the torso standing in has none).
    if (Clump* near = model->GetLevel(0); near && modelLoaded)
        near->SetHiddenAtomics(HiddenParts(riderType));
    // 5. Frames for the environment maps of level 0.
    if (Clump* near = model->GetLevel(0); near && modelLoaded) {
        // The returned list holds just the materials that got a frame here, which is what the
        // destructor hands to ReleaseEnvMapFrames.
        std::vector<kit::gfx::Atomic*> atomics;
        near->GetAtomics(atomics);
        envMapMaterials = PrepareEnvMapFrames(atomics);
    }
    // 6. The first puppet loads the animations for every animated level (the clones
    // take them along).
    if (first)
        AttachAnimations();
    // 7. Counted, the fire clone, a clean state.
    ++puppetCount;
    // If the particle systems do not exist yet, fireParticles stays null and UpdateFire tries
    // again once the puppet burns.
    if (sharedParticles)
        fireParticles = sharedParticles->CloneFire();
    lastPosition = Vector3();
    burning = false;
    // Reset does not touch currentAnimation or the boost clocks and points, so those are set
    // separately below.
    Reset();
    // Every level of a clone starts in slot 0 too.
    if (modelLoaded)
        currentAnimation = ANM_RIDE_NORMAL;
    animationTime = 0.0f;
    wheelieTime = stoppieTime = wheeliePoints = stoppiePoints = 0.0f;
}

// The environment map frames go first, while the materials that point to them still exist. The
// shared model goes last, after the count shows that no other puppet is left.
CharacterPuppet::~CharacterPuppet() {
    ReleaseEnvMapFrames(envMapMaterials);
    // The first puppet uses the shared model itself. It may die before its clones, so the model is
    // not deleted with it but with the last puppet.
    if (model != sharedModel)
        delete model;
    model = nullptr;
    // The last puppet also unloads the animations. With sharedModel back at null, the next puppet
    // built counts as the first and loads everything again.
    if (--puppetCount <= 0) {
        puppetCount = 0;
        CharacterAnims::Instance()->Unload();
        delete sharedModel;
        sharedModel = nullptr;
    }
    // The clone is handed back to the system that made it, and is merely forgotten if that system
    // is already gone.
    if (fireParticles && sharedParticles)
        sharedParticles->ReleaseFire(fireParticles);
    fireParticles = nullptr;
    StopSounds();
}

// Leaves the type's dictionary as the current one. The caller has to remember the previous
// dictionary and restore it.
void CharacterPuppet::LoadDictionary(int type) {
    const std::string path = "<PP>\\Characters\\" + Folder(type) + ".dict";
    TextureManager* textures = TextureManager::Instance();
    kit::gfx::TexDictionary* dictionary = nullptr;
    if (FileSystem::Instance()->FileExists(path.c_str())) {
        DebugTrace("loading dict: %s\n", path.c_str());
        dictionary = textures->ReadDictionary(path.c_str(), true);
    }
    // Covers both a missing file and a failed read. An empty dictionary is registered, so there is
    // still one to make current.
    if (!dictionary) {
        DebugTrace("Creating texture dictionary %s\n", path.c_str());
        dictionary = kit::gfx::TexDictionaryCreate();
        textures->AddDictionary(dictionary, true);
    }
    kit::gfx::TexDictionarySetCurrent(dictionary);
}

void CharacterPuppet::AttachAnimations() {
    CharacterAnims* anims = CharacterAnims::Instance();
    anims->Load();
    currentAnimation = ANM_RIDE_NORMAL;
    // Every animated level, the far one too: a rider beyond 20 m would stand in the
    // bind pose otherwise.
    for (int level = 0; level < kLevels; ++level) {
        // A level that is not an animated clump, or is a dummy, has nothing to attach to and is
        // passed over without stopping the others.
        auto* animated = dynamic_cast<AnimatedMirrorableClump*>(model->GetLevel(level));
        if (!animated || animated->IsDummy())
            continue;
        anims->AttachTo(animated);
        animated->SetAnimation(ANM_RIDE_NORMAL, kCrossFade);
    }
}

std::vector<kit::gfx::Material*>
CharacterPuppet::PrepareEnvMapFrames(const std::vector<kit::gfx::Atomic*>& atomics) {
    std::vector<kit::gfx::Material*> prepared;
    for (kit::gfx::Atomic* atomic : atomics) {
        if (!atomic || !atomic->geometry)
            continue;
        for (kit::gfx::Material* material : atomic->geometry->materials) {
            const bool mapped = material->effectType == kit::gfx::kEffectEnvMap ||
                                material->effectType == kit::gfx::kEffectBumpEnvMap;
            // A material that already has a frame is left alone, so one shared by two atomics gets
            // a single frame and appears once in the list, and is destroyed once.
            if (!mapped || material->envMapFrame)
                continue;
            material->envMapFrame = kit::gfx::FrameCreate();
            prepared.push_back(material);
        }
    }
    return prepared;
}

void CharacterPuppet::ReleaseEnvMapFrames(std::vector<kit::gfx::Material*>& materials) {
    for (kit::gfx::Material* material : materials) {
        kit::gfx::FrameDestroy(material->envMapFrame);
        // Cleared so that PrepareEnvMapFrames sees the material as free again and no pointer to
        // the destroyed frame remains.
        material->envMapFrame = nullptr;
    }
    materials.clear();
}

Clump* CharacterPuppet::GetClump() const { return model ? model->GetLevel(0) : nullptr; }

// Null when the torso stands in or the current level is not an animated clump, so callers have to
// test the result. The answer can change when the camera distance switches the level.
AnimatedMirrorableClump* CharacterPuppet::ActiveClump() const {
    if (!model || !modelLoaded)
        return nullptr;
    return dynamic_cast<AnimatedMirrorableClump*>(model->GetLevel(model->GetActiveLevel()));
}

// Durations come from durationSource when it is set, otherwise from level 0 whatever level is
// shown, so timing does not depend on camera distance. Without a loaded model the result is 0.
float CharacterPuppet::SlotDuration(int slot) const {
    if (durationSource)
        return durationSource(slot);
    auto* near = model && modelLoaded ? dynamic_cast<AnimatedMirrorableClump*>(model->GetLevel(0)) : nullptr;
    return near ? near->GetAnimationDuration(slot) : 0.0f;
}

float CharacterPuppet::SlotTimeScale(int slot) const {
    return CharacterAnims::Instance()->GetTimeScale(slot);
}

// [SECTION] commands and hit events

bool CharacterPuppet::IsJackLocked() const { return IsJack(currentAnimation) || IsJack(requestedAnimation); }

// Records a request that SwitchAnimation carries out during Update, so a second base command
// before then replaces the first. Delta slots take their own path and leave the base action
// running; for them the loop flag has no effect.
void CharacterPuppet::Command(int slot, bool loop, bool pingPong) {
    // While a jack slot plays or is requested, other commands are dropped, deltas included.
    // Another jack slot or ANM_TPOSE still gets through.
    if (IsJackLocked() && !IsJack(slot) && slot != ANM_TPOSE)
        return;
    if (CharacterAnims::Instance()->IsDelta(slot)) {
        pingPong ? StartDeltaPingPong(slot) : StartDelta(slot);
        return;
    }
    requestedAnimation = slot;
    requestedStartTime = 0.0f;
    actionActive = true;
    actionLoops = loop;
    actionPingPong = pingPong;
    // A ping-pong action ends with direction at -1, so the next action would run backwards without
    // this.
    direction = 1;
    // Drops the hit event of the action being replaced. A caller that wants one for the new action
    // must therefore call SetHitEvent after the command; a locked event survives.
    CancelHitEvent();
}

void CharacterPuppet::PlayAction(int slot) { Command(slot, false, false); }
void CharacterPuppet::PlayActionLoop(int slot) { Command(slot, true, false); }
void CharacterPuppet::PlayActionPingPong(int slot) { Command(slot, false, true); }

// Without force a playing jack slot refuses to stop. The current slot and its time are left as
// they are, so the last pose holds until ChooseBase requests another.
void CharacterPuppet::StopAction(bool force) {
    if (!force && IsJack(currentAnimation))
        return;
    // Goes through SetWeaponBusy rather than clearing the flag, because that call also hands over
    // a weapon whose pickup was deferred.
    if (weaponBusy)
        SetWeaponBusy(false);
    actionActive = false;
    actionLoops = false;
    CancelHitEvent();
}

bool CharacterPuppet::IsActionPlaying() const { return actionActive && !IsLook(currentAnimation); }

// Fraction of the current slot played: 0.5 s into a 2 s slot gives 0.25. A slot without a duration
// reports 1, so a caller waiting for the end is not held up.
float CharacterPuppet::GetActionProgress() const {
    const float duration = SlotDuration(currentAnimation);
    return duration > 0.0f ? animationTime / duration : 1.0f;
}

// Writes both times because a pending switch copies requestedStartTime over animationTime. Call it
// after a command, since the command sets the start time back to 0.
void CharacterPuppet::SetAnimationTime(float seconds) { animationTime = requestedStartTime = seconds; }

// Stored as pending until UpdateDelta starts it. A delta already running is replaced then.
void CharacterPuppet::StartDelta(int slot) {
    pendingDelta = slot;
    pendingDeltaTime = 0.0f;
    deltaDirection = 1;
    deltaPingPong = false;
}

void CharacterPuppet::StartDeltaPingPong(int slot) {
    StartDelta(slot);
    // Set after StartDelta, which clears this flag.
    deltaPingPong = true;
}

// Unlike Reset, this also puts the clumps back. The fade of 0 makes the riding pose appear at once
// instead of blending out of the old one.
void CharacterPuppet::ResetAnimation() {
    Reset();
    for (int level = 0; model && level < model->GetLevelCount(); ++level)
        if (Clump* clump = model->GetLevel(level))
            clump->Update(0.0f);
    currentAnimation = ANM_RIDE_NORMAL;
    if (AnimatedMirrorableClump* clump = ActiveClump()) {
        clump->SetAnimation(ANM_RIDE_NORMAL, 0.0f);
        clump->SetTime(0.0f);
        clump->SetDeltaAnimation(kNoAnimation, 0.0f);
    }
}

void CharacterPuppet::Reset() {
    requestedAnimation = deltaAnimation = pendingDelta = kNoAnimation;
    animationTime = requestedStartTime = deltaTime = pendingDeltaTime = 0.0f;
    direction = deltaDirection = 1;
    actionActive = actionLoops = actionPingPong = deltaPingPong = false;
    // Cleared directly and not through SetWeaponBusy, so no deferred weapon is handed over by a
    // reset.
    weaponBusy = false;
    tuckAmount = 0.0f;
    burning = false;
    fireIntensity = 1.0f;
    fireAccumulator = heatHazeAccumulator = 0.0f;
    StopSounds();
    // A locked hit event outlives the reset and still waits for TakeHitEvent.
    CancelHitEvent();
}

// Starts a countdown in seconds, which must be above 0 because UpdateHitEvent reads 0 as no event.
// A locked event cannot be replaced until it has fired and been taken.
void CharacterPuppet::SetHitEvent(float seconds, int code, bool lock) {
    if (hitEvent.locked)
        return;
    hitEvent = {seconds, code, false, lock};
}

// Hands out a fired event once and releases its lock. Further calls return kNoHitEvent until
// another event fires.
int CharacterPuppet::TakeHitEvent() {
    if (!hitEvent.fired)
        return kNoHitEvent;
    hitEvent.fired = false;
    hitEvent.locked = false;
    return hitEvent.code;
}

void CharacterPuppet::CancelHitEvent() {
    if (hitEvent.locked)
        return;
    hitEvent.fired = false;
    hitEvent.time = 0.0f;
}

void CharacterPuppet::UpdateHitEvent(float dt) {
    // Also true after firing, so the clock stops there while fired stays set until the event is
    // taken or cancelled.
    if (hitEvent.time <= 0.0f)
        return;
    hitEvent.time -= dt;
    if (hitEvent.time <= 0.0f)
        hitEvent.fired = true;
}

// Clearing the flag is the moment a deferred weapon is delivered. Setting it, or clearing it with
// nothing deferred, changes the flag alone.
void CharacterPuppet::SetWeaponBusy(bool busy) {
    weaponBusy = busy;
    if (busy || deferredWeapon == kWeaponNone)
        return;
    // Stored first: a handler that sets and clears busy again must not hand it twice.
    int kind = deferredWeapon;
    // The deferred weapon is forgotten even when there is no owner or the message server is not
    // running.
    deferredWeapon = kWeaponNone;
    if (owner && MessageServer::Instance()->IsRunning())
        MessageServer::Instance()->SendMessageTo(owner, messages::kPickedUpWeapon.Id(), &kind);
}

void CharacterPuppet::SetBurning(bool value) {
    // Full intensity is restored only when the fire starts. Repeating true on a burning rider
    // keeps the intensity it has reached.
    if (value && !burning)
        fireIntensity = 1.0f;
    burning = value;
}

void CharacterPuppet::StopSounds() {
    if (boostVoice) {
        boostVoice->Stop();
        RwAudio::Instance()->DestroyVoice(boostVoice);
    }
    // An empty handle tells UpdateBoostPoints to create a fresh voice for the next boost. Calling
    // this with no voice does nothing more.
    boostVoice = AudioVoiceHandle();
}

// [SECTION] bones

kit::gfx::Hierarchy* CharacterPuppet::GetHierarchy() const {
    AnimatedMirrorableClump* clump = ActiveClump();
    return clump ? clump->GetHierarchy() : nullptr;
}

int CharacterPuppet::GetBoneCount() const {
    kit::gfx::Hierarchy* hierarchy = GetHierarchy();
    return hierarchy ? int(hierarchy->matrices.size()) : 0;
}

// World matrix of a bone on the level now shown. A missing hierarchy or matrix array, or an index
// out of range, gives a default BoneMatrix instead of failing.
BoneMatrix CharacterPuppet::GetBoneMatrix(int bone) const {
    kit::gfx::Hierarchy* hierarchy = GetHierarchy();
    if (!hierarchy) {
        DebugTrace("CharacterPuppet::GetBoneMatrix: not a valid hierarchy\n");
        return {};
    }
    kit::gfx::Matrix* matrices = kit::gfx::HierarchyGetMatrixArray(hierarchy);
    if (!matrices) {
        DebugTrace("CharacterPuppet::GetBoneMatrix: not a valid matrix-array pointer\n");
        return {};
    }
    if (bone < 0 || bone >= GetBoneCount())
        return {};
    // Worked on as a copy, so the multiplication below does not alter the hierarchy's own matrix.
    kit::gfx::Matrix matrix = matrices[bone];
    // Bones of a local-space hierarchy sit relative to the model's root.
    if ((hierarchy->flags & kit::gfx::kHierarchyLocalSpace) && ActiveClump()->GetFrame())
        matrix = kit::gfx::Multiply(matrix, kit::gfx::FrameGetLTM(ActiveClump()->GetFrame()));
    return BoneFromKit(matrix);
}

// [SECTION] the rules

CharacterPuppet::BaseChoice CharacterPuppet::ChooseBaseAnimation(const BaseInput& in) {
    // Rules run from the most special to the plainest and the first that applies returns. The
    // result is either an action, which plays once and blocks further choices, or a request for a
    // base slot; both may stay empty.
    BaseChoice choice;
    // Asking for the slot already playing leaves the request empty. Otherwise SwitchAnimation
    // would restart it from time 0 in each frame.
    auto request = [&](int slot) {
        if (slot != in.current)
            choice.request = slot;
    };
    if (in.woosy) {
        // Between -0.5 and 0.5 a woosy lean already showing is kept, so small steering does not
        // flip sides. Coming from any other slot, the right lean is the starting pose.
        if (in.steering > kWoosyLean)
            request(ANM_WOOSY_LEAN_RIGHT);
        else if (in.steering < -kWoosyLean)
            request(ANM_WOOSY_LEAN_LEFT);
        else if (in.current != ANM_WOOSY_LEAN_LEFT && in.current != ANM_WOOSY_LEAN_RIGHT)
            choice.request = ANM_WOOSY_LEAN_RIGHT;
        return choice;
    }
    // Uses the signed speed, so rolling backwards without reverse engaged lands here too. Both
    // stop slots are excluded below so that the stop is not started over.
    if (in.signedSpeed < kSlowSpeed && !in.reverse) {
        if (in.current == ANM_WALK_BIKE_BACKWARDS)
            choice.action = ANM_WALK_BIKE_BACKWARDS_STOP;
        else if (in.current != ANM_RIDE_TO_STOP && in.current != ANM_WALK_BIKE_BACKWARDS_STOP)
            choice.action = ANM_RIDE_TO_STOP;
        // At -5 km/h the controller gets the extra forward term of 0.25 and is not marked stopped.
        // From -3 up to 3 km/h it is marked stopped.
        if (in.signedSpeed < kRollingBack)
            choice.extraAccelerator = kRollBackTerm;
        else
            choice.stopped = true;
        return choice;
    }
    // Still too slow for a riding pose. A rider who had stopped plays the ride-off action at 4
    // km/h, and any other slot is kept. Slow reversing also ends here.
    if (in.speed < kRideOffSpeed) {
        if (in.current == ANM_RIDE_TO_STOP)
            choice.action = ANM_STOP_TO_RIDE;
        return choice;
    }
    if (in.wheelie) {
        request(ANM_WHEELIE);
        return choice;
    }
    if (in.stoppie) {
        request(ANM_STOPPIE);
        return choice;
    }
    // Three measures of leaning: the bike's own steering with a tiny threshold for the computer,
    // the bike's lean direction while a weapon is busy, and the controller's steering for a human.
    bool leaning;
    if (in.computer)
        leaning = std::fabs(in.vehicleSteering) > kComputerLean;
    else if (in.weaponBusy)
        leaning = in.leanDirection != 0;
    else
        leaning = std::fabs(in.steering) > kHumanLean;
    // Only slide kind 0 swaps a lean for the full slide pose. Reverse is tested first, so neither
    // shows while reversing.
    const bool fullSlide = in.sliding && in.slideKind == 0;
    if (leaning && in.reverse)
        request(ANM_WALK_BIKE_BACKWARDS);
    else if (leaning && in.steering > 0.0f)
        request(fullSlide ? ANM_SLIDE_FULL_RIGHT : ANM_LEAN_RIGHT);
    else if (leaning)
        request(fullSlide ? ANM_SLIDE_FULL_LEFT : ANM_LEAN_LEFT);
    else if (in.weaponBusy)
        request(ANM_HOLD_WEAPON_LEFT);
    else if (in.reverse)
        request(ANM_WALK_BIKE_BACKWARDS);
    else if (in.accelerator > kBrakeShown)
        request(ANM_BRAKE);
    else
        request(ANM_RIDE_NORMAL);
    return choice;
}

// Wraps by subtraction to keep the overshoot: at 1.9 s of a 2 s loop, a step of 0.3 s gives 0.2 s.
// A step longer than a further whole loop, or a duration of 0, restarts at 0.
float CharacterPuppet::AdvanceLoop(float time, float dt, float timeScale, float duration) {
    time += dt * timeScale;
    if (time >= duration) {
        time -= duration;
        if (time >= duration)
            time = 0.0f;
    }
    return time;
}

// Moves the time and reports whether the action is over. One-way actions end at the duration;
// ping-pong actions run there and back and end at 0.
bool CharacterPuppet::AdvanceAction(float& time, int& dir, bool pingPong, float dt, float timeScale,
                                    float duration) {
    time += float(dir) * dt * timeScale;
    if (!pingPong) {
        if (time >= duration) {
            time = duration - kActionEndMargin;
            return true;
        }
        if (time < 0.0f)
            time = 0.0f;
        return false;
    }
    // Folds the overshoot back: with a duration of 1 s, a time of 1.1 s becomes 0.9 s and the
    // direction turns to -1.
    if (time >= duration) {
        dir = -dir;
        time = 2.0f * duration - time;
    }
    // The direction test matters because a ping-pong action also begins at 0, where it must not
    // count as finished.
    if (time <= 0.0f && dir == -1) {
        time = 0.0f;
        return true;
    }
    return false;
}

// For slots posed by input rather than by a clock, writes the time and returns true. For the
// others it returns false and leaves out untouched, which AdvanceTime relies on.
bool CharacterPuppet::SlotTime(int slot, float time, float duration, const TimeInput& in, float& out) {
    switch (slot) {
    case ANM_BRAKE: {
        // Braking fully at 60 km/h aims at half the slot. The time then closes a sixth of the
        // remaining gap per call: from 0 towards 0.6 s, the first step reaches 0.1 s.
        const float f = std::clamp(std::fabs(in.accelerator) * in.speed / kBrakeSpeed, 0.0f, 1.0f);
        out = time + (duration * f - time) / kBrakeEase;
        return true;
    }
    case ANM_LEAN_LEFT:
    case ANM_LEAN_RIGHT: {
        // A human's pose is complete at a bike steering of 0.3, the computer's at 0.5. So 0.15
        // shows half the lean for a human and 0.3 of it for the computer.
        const float range = in.computer ? kComputerLeanRange : kHumanLeanRange;
        out = duration * std::min(std::fabs(in.vehicleSteering) / range, 1.0f);
        return true;
    }
    case ANM_STOPPIE:
        // There is no clamp, so the mass shift has to lie within -1 to 1 for the time to stay
        // inside the slot.
        out = duration * std::fabs(in.massShift);
        return true;
    case ANM_SLIDE_FULL_LEFT:
    case ANM_SLIDE_FULL_RIGHT: {
        // Without a slide amount any slide shows in full.
        float f = in.slideValue != 0.0f ? 1.0f : 0.0f;
        // The stretch completes the pose before the slide reaches its limit: 0.4 of an amount of
        // 0.8 gives 0.575, and about 87 percent of the amount already gives 1.
        if (in.slideAmount > 0.0f)
            f = std::min(std::fabs(in.slideValue) / in.slideAmount * kSlideStretch, 1.0f);
        out = duration * f;
        return true;
    }
    case ANM_WOOSY_LEAN_LEFT:
    case ANM_WOOSY_LEAN_RIGHT: {
        // Rescales steering past the dead zone to 0 to 1 and then squares it, so the lean begins
        // gently. With a weight of 1, steering 0.65 gives 0.5 and a quarter of the slot; steering
        // 1 gives all of it.
        const float c = (std::fabs(in.steering) - kWoosyDeadZone) * kWoosyRange * in.leanWeight;
        out = duration * c * c;
        return true;
    }
    default:
        return false;
    }
}

// Ramps from 0 at a depth of 0.5 to 1 at a depth of 1, so 0.75 gives 0.5. A puppet behind the
// camera has a negative depth and gets 0.
float CharacterPuppet::AlphaForDepth(float depth) {
    if (depth > kFadeFar)
        return 1.0f;
    if (depth > kFadeNear)
        return 2.0f * (depth - kFadeNear);
    return 0.0f;
}

// Switching into or out of ANM_TPOSE is immediate; blending would show a mix of that pose and a
// riding one.
float CharacterPuppet::SwitchFade(int from, int to) {
    return from == ANM_TPOSE || to == ANM_TPOSE ? 0.0f : kCrossFade;
}

// Points are shown in hundredths and cut off, not rounded: 0.256 becomes 25, and anything below
// 0.01 becomes 0, which brings no popup.
int CharacterPuppet::ShownBoost(float points) { return int(points * 100.0f); }

// [SECTION] the frame

CharacterPuppet::BaseInput CharacterPuppet::ReadBaseInput() const {
    BaseInput in;
    in.current = currentAnimation;
    in.weaponBusy = weaponBusy;
    // Controller and bike are checked separately below, so a rider lacking one still supplies the
    // values of the other and the remaining fields keep their defaults.
    if (!owner)
        return in;
    in.woosy = owner->IsWoosy();
    const Bike* bike = owner->GetBike();
    BikeController* controller = owner->GetController();
    if (controller) {
        in.steering = controller->steering;
        // The field called accelerator carries the controller's brake value. This is why the brake
        // slot is chosen from it.
        in.accelerator = controller->brake;
        in.computer = controller->IsComputerControlled() != 0;
    }
    if (bike) {
        in.reverse = bike->driverInput.reverse;
        in.signedSpeed = bike->GetSignedSpeed();
        in.speed = bike->GetSpeed();
        in.wheelie = bike->handling.wheelie;
        in.stoppie = bike->handling.stoppie;
        in.vehicleSteering = bike->driverInput.steering;
        in.leanDirection = bike->GetLeanDirection();
        in.sliding = bike->handling.sliding;
        in.slideKind = bike->handling.slideKind;
    }
    return in;
}

CharacterPuppet::TimeInput CharacterPuppet::ReadTimeInput() const {
    TimeInput in;
    if (!owner)
        return in;
    const Bike* bike = owner->GetBike();
    BikeController* controller = owner->GetController();
    if (controller) {
        in.accelerator = controller->brake;
        in.steering = controller->steering;
        in.computer = controller->IsComputerControlled() != 0;
    }
    if (bike) {
        in.speed = bike->GetSpeed();
        in.vehicleSteering = bike->driverInput.steering;
        in.massShift = bike->GetMassShiftFactor();
        in.slideValue = bike->handling.slideYaw;
        in.slideAmount = bike->tuning.slideAmount;
        // The bike's lean counts only while the steering points to the side being shown. If it
        // crosses over, the weight of 0 takes the pose back to its start until the opposite lean
        // is requested.
        const bool sideMatches =
            currentAnimation == ANM_WOOSY_LEAN_RIGHT ? in.steering > 0.0f : in.steering < 0.0f;
        in.leanWeight = sideMatches ? bike->vehicleReadings.leanFactor : 0.0f;
    }
    return in;
}

// Choice, switch and time run in that order so a slot chosen in this frame is also shown in it.
// Boost points are earned near the start and paid at the end, after the last frame's share is in.
void CharacterPuppet::Update(float dt) {
    // 1. The model follows the puppet; no extra forward term unless the choice sets it.
    PlaceActiveLevel();
    BikeController* controller = owner ? owner->GetController() : nullptr;
    // The term lasts a single frame: ChooseBase has to set it again while the bike still rolls
    // back.
    if (controller)
        controller->extraAccelerator = 0.0f;
    // 2-3. Wheelie and stoppie points.
    UpdateBoostPoints(dt);
    // 4. The base animation.
    ChooseBase();
    // 5. The hit event's clock.
    UpdateHitEvent(dt);
    // 6-7. The switch and the animation's time.
    SwitchAnimation();
    AdvanceTime(dt);
    // 8. Deltas, and the level for the camera.
    UpdateDelta(dt);
    if (model)
        model->Update(dt, owner ? owner->GetId() : 0);
    // 9. Fire.
    UpdateFire(dt);
    // 10-11. Points paid when a boost state ends, lost on a fall.
    EndBoost();
}

// Turns the chosen rule into a request or an action and passes its side effects to the controller.
// It must run before SwitchAnimation, which consumes the request.
void CharacterPuppet::ChooseBase() {
    // Without a rider on a bike (a menu's or a test's puppet) the animation stays.
    if (!owner || !owner->GetBike())
        return;
    BikeController* controller = owner->GetController();
    // A running action or a waiting command outranks the base rules. The stopped mark is lifted
    // meanwhile, as the rule that sets it is not evaluated.
    if (actionActive || requestedAnimation != kNoAnimation) {
        if (controller)
            controller->stopped = false;
        return;
    }
    const BaseChoice choice = ChooseBaseAnimation(ReadBaseInput());
    if (choice.action != kNoAnimation)
        PlayAction(choice.action);
    else if (choice.request != kNoAnimation) {
        requestedAnimation = choice.request;
        requestedStartTime = 0.0f;
    }
    if (controller) {
        controller->stopped = choice.stopped;
        if (choice.extraAccelerator != 0.0f)
            controller->extraAccelerator = choice.extraAccelerator;
    }
}

// Carries out the waiting request. Clearing it afterwards lets ChooseBase work again in the next
// frame and prevents the slot from restarting.
void CharacterPuppet::SwitchAnimation() {
    if (requestedAnimation == kNoAnimation)
        return;
    const int previous = currentAnimation;
    currentAnimation = requestedAnimation;
    animationTime = requestedStartTime;
    requestedAnimation = kNoAnimation;
    if (AnimatedMirrorableClump* clump = ActiveClump())
        clump->SetAnimation(currentAnimation, SwitchFade(previous, currentAnimation));
}

void CharacterPuppet::AdvanceTime(float dt) {
    const float duration = SlotDuration(currentAnimation);
    switch (currentAnimation) {
    case ANM_RIDE_NORMAL:
    case ANM_RIDE_FAST:
    case ANM_WALK_BIKE_BACKWARDS:
    case ANM_HOLD_WEAPON_LEFT:
        // These slots loop by the clock even when started as an action, so such an action lasts
        // until StopAction or another command. The input-driven slots below likewise never report
        // an end.
        animationTime = AdvanceLoop(animationTime, dt, SlotTimeScale(currentAnimation), duration);
        break;
    default:
        // animationTime goes in by value and comes out by reference, so the easing in the brake
        // slot still reads the old time.
        if (SlotTime(currentAnimation, animationTime, duration, ReadTimeInput(), animationTime))
            break;
        if (actionLoops) {
            animationTime = AdvanceLoop(animationTime, dt, SlotTimeScale(currentAnimation), duration);
        } else if (AdvanceAction(animationTime, direction, actionPingPong, dt,
                                 SlotTimeScale(currentAnimation), duration)) {
            // Forced, because an unforced stop would refuse to end a jack action that has just
            // finished.
            StopAction(true);
        }
        break;
    }
    if (AnimatedMirrorableClump* clump = ActiveClump())
        clump->SetTime(animationTime);
}

// Handles the one delta laid over the base animation. A commanded delta replaces whatever runs;
// the tuck fills in when there is none.
void CharacterPuppet::UpdateDelta(float dt) {
    AnimatedMirrorableClump* clump = ActiveClump();
    // 1. A pending delta starts.
    if (pendingDelta != kNoAnimation) {
        deltaAnimation = pendingDelta;
        deltaTime = pendingDeltaTime;
        pendingDelta = kNoAnimation;
        if (clump)
            clump->SetDeltaAnimation(deltaAnimation, kCrossFade);
    }
    if (deltaAnimation == kNoAnimation || deltaAnimation == ANM_TUCK_IN) {
        // 2. The tuck follows the duck input.
        BikeController* controller = owner ? owner->GetController() : nullptr;
        const float wanted = controller ? std::clamp(controller->driveModifier, 0.0f, 1.0f) : 0.0f;
        if (owner && owner->IsWoosy())
            tuckAmount = 0.0f;
        else
            tuckAmount += std::clamp(wanted - tuckAmount, -kTuckRate * dt, kTuckRate * dt);
        if (tuckAmount <= 0.0f) {
            tuckAmount = 0.0f;
            if (deltaAnimation == ANM_TUCK_IN)
                EndDelta();
            return;
        }
        const Bike* bike = owner ? owner->GetBike() : nullptr;
        // Asks the clump which slot it is showing, and falls back on the puppet's own slot when
        // there is no active clump.
        const int shown = clump ? clump->GetAnimation() : currentAnimation;
        // Sliding or leaning keeps a tuck from starting but does not end one already running. The
        // amount keeps building while blocked, so the pose may begin partway in.
        const bool blocked =
            (bike && bike->handling.sliding) || shown == ANM_LEAN_LEFT || shown == ANM_LEAN_RIGHT;
        if (deltaAnimation != ANM_TUCK_IN) {
            if (blocked)
                return;
            deltaAnimation = ANM_TUCK_IN;
            deltaDirection = 1;
            deltaPingPong = false;
            if (clump)
                clump->SetDeltaAnimation(ANM_TUCK_IN, kCrossFade);
        }
        // Here the time is a position and not a clock: a tuck amount of 0.5 holds the pose at half
        // the slot.
        deltaTime = SlotDuration(ANM_TUCK_IN) * tuckAmount;
    } else {
        // 3. A commanded delta runs its course.
        const float duration = SlotDuration(deltaAnimation);
        // Commanded deltas run in plain seconds, without the slot time scale used for base
        // animations.
        deltaTime += dt * float(deltaDirection);
        if (deltaPingPong) {
            // The same fold as in AdvanceAction: past the end, the overshoot is reflected and the
            // delta runs back to 0.
            if (deltaTime >= duration) {
                deltaDirection = -deltaDirection;
                deltaTime = 2.0f * duration - deltaTime;
            }
            if (deltaTime <= 0.0f && deltaDirection == -1) {
                EndDelta();
                return;
            }
        } else if (deltaTime >= duration) {
            EndDelta();
            return;
        }
    }
    // 4. The clump's delta time.
    if (clump)
        clump->SetBlendTime(deltaTime);
}

// Fades the delta out but keeps tuckAmount, so a tuck interrupted by a commanded delta resumes
// from where it was.
void CharacterPuppet::EndDelta() {
    deltaAnimation = kNoAnimation;
    deltaTime = 0.0f;
    if (AnimatedMirrorableClump* clump = ActiveClump())
        clump->SetDeltaAnimation(kNoAnimation, kCrossFade);
}

// [SECTION] boost points

namespace {

// One boost state's clock and points; true while points are earned.
bool EarnBoost(bool inState, float delay, float amount, float dt, float& time, float& points) {
    if (!inState)
        return false;
    // The clock runs through the delay, but points start after it. With a delay of 1 s and an
    // amount of 0.1, holding the state for 3 s earns about 0.2 points.
    time += dt;
    if (time <= delay)
        return false;
    points += dt * amount;
    return true;
}

} // namespace

void CharacterPuppet::UpdateBoostPoints(float dt) {
    Bike* bike = owner ? owner->GetBike() : nullptr;
    if (!bike)
        return;
    const GameSettings* settings = GameSettings::Instance();
    // Both states earn at this one rate; only their delays, clocks and texts differ.
    const float amount = bike->tuning.wheelieBoostAmount;
    struct Boost {
        bool inState;
        float delay;
        // References into the puppet, so what EarnBoost adds stays there when the local table is
        // gone.
        float& time;
        float& points;
        int text;
    } boosts[] = {
        {bike->handling.wheelie, settings->wheelieBoostDelay, wheelieTime, wheeliePoints, kTextWheelieBoost},
        {bike->handling.stoppie, settings->stoppieBoostDelay, stoppieTime, stoppiePoints, kTextStoppieBoost}};
    for (Boost& boost : boosts) {
        if (!EarnBoost(boost.inState, boost.delay, amount, dt, boost.time, boost.points))
            continue;
        // Wheelie and stoppie share one voice. It is created when points first come in and kept,
        // so later frames do not start the sound again.
        if (!boostVoice) {
            boostVoice = RwAudio::Instance()->CreateVoiceByName(kBoostVoice, false);
            boostVoice->SetPosition(bike->position);
            boostVoice->Play();
        }
        const int shown = ShownBoost(boost.points);
        // Computer riders earn the points and make the sound, but get no popup.
        if (shown <= 0 || !owner->IsHuman())
            continue;
        const GameParameters* parameters = GameParameters::Instance();
        const int layout =
            owner->GetId() == 0 ? parameters->controller_layout : parameters->controller_layout_2;
        // The texts are spaced 1000 apart per controller layout: the wheelie text for layout 2 is
        // 3217 + 2000 = 5217.
        const std::string text =
            FormatText(TextManager::Instance()->GetText(boost.text + kTextsPerLayout * layout), {shown});
        Hud::Instance()->ShowPopupMessage(owner->GetId(), text, kPopupSeconds, false, kPopupPriority, true);
    }
}

// Runs after UpdateBoostPoints in the same Update. A state that is still on keeps collecting; one
// that is off is paid out and cleared.
void CharacterPuppet::EndBoost() {
    Bike* bike = owner ? owner->GetBike() : nullptr;
    if (!bike)
        return;
    struct Boost {
        bool inState;
        float& time;
        float& points;
    } boosts[] = {{bike->handling.wheelie, wheelieTime, wheeliePoints},
                  {bike->handling.stoppie, stoppieTime, stoppiePoints}};
    for (Boost& boost : boosts) {
        if (boost.inState)
            continue;
        if (boost.points > 0.0f)
            bike->AddBoost(boost.points, true);
        // The clock goes back to 0 even when no points were earned, so several short wheelies do
        // not add up to pass the delay.
        boost.points = boost.time = 0.0f;
    }
    // The voice is shared, so it may stop only when both states are over.
    if (!bike->handling.wheelie && !bike->handling.stoppie)
        StopSounds();
    // Points earned in the frame of a fall are lost.
    if (!owner->IsRiding())
        wheeliePoints = stoppiePoints = 0.0f;
}

// [SECTION] fire and heat haze

void CharacterPuppet::UpdateFire(float dt) {
    // A puppet built before the systems were installed takes its clone now.
    if (burning && !fireParticles && sharedParticles)
        fireParticles = sharedParticles->CloneFire();
    // The flames already alive are carried along by the puppet's movement first. New particles
    // come afterwards, since they are placed at the current position and must not be moved twice.
    if (burning && sharedParticles) {
        if (fireParticles)
            sharedParticles->MoveFire(fireParticles, position - lastPosition);
        EmitParticles(fireParticles, fireAccumulator, dt, fireIntensity, kFireBikeVelocity, true);
        // The haze system is shared between puppets, while the accumulator is this puppet's own,
        // so riders do not use up each other's fractions.
        EmitParticles(sharedParticles->HeatHaze(), heatHazeAccumulator, dt, 1.0f, kHeatHazeBikeVelocity,
                      false);
    }
    // Kept up to date while not burning too. Otherwise the first burning frame would shift the
    // fire by the whole distance ridden since the last one.
    lastPosition = position;
    // Not tied to burning, so flames left over after the fire goes out still run their course.
    if (fireParticles && sharedParticles)
        sharedParticles->UpdateFire(fireParticles, dt);
}

void CharacterPuppet::EmitParticles(ParticleEmitter* system, float& accumulator, float dt, float rate,
                                    float velocityFactor, bool ownSystem) {
    if (!system)
        return;
    // Carries the fraction of a particle between frames. At 50 per second and rate 1, a frame of
    // 0.03 s adds 1.5: one particle is emitted and 0.5 waits.
    accumulator += dt * system->GetEmissionRate() * rate;
    const Bike* bike = owner ? owner->GetBike() : nullptr;
    const Vector3 bikeVelocity = bike ? bike->GetLinearVelocity() : Vector3();
    const int bones = GetBoneCount();
    while (accumulator > 1.0f) {
        EmittedParticle particle;
        // On the far level the rider's own fire is scattered in a box 0.6 wide and 1.5 high,
        // without looking up bones. The haze still uses them.
        if (ownSystem && model && model->GetActiveLevel() == kFarLevel) {
            particle.position =
                position + Vector3((Random01() * 2.0f - 1.0f) * kFireSpreadAcross, Random01() * kFireHeight,
                                   (Random01() * 2.0f - 1.0f) * kFireSpreadAcross);
        } else {
            // Picks a random bone of the active level, or the puppet's position when that level
            // has no bones.
            particle.position = bones > 0 ? GetBoneMatrix(RandomInt(bones)).pos : position;
        }
        particle.velocity = bikeVelocity * velocityFactor;
        // A weak fire also has smaller particles: a rate of 0.5 gives a size factor of 0.6 and a
        // growth factor of 0.51. Both stop at 1.
        particle.sizeFactor = std::min(rate + kFireSizeMargin, 1.0f);
        particle.sizeSpeedFactor = std::min(rate + kFireGrowthMargin, 1.0f);
        // A full pool stops the burst: what is left waits below one particle.
        if (!system->Emit(particle)) {
            accumulator = std::fmod(accumulator, 1.0f);
            break;
        }
        accumulator -= 1.0f;
    }
}

// [SECTION] drawing

void CharacterPuppet::PlaceActiveLevel() {
    // Only the active level is placed, so this has to run again after a level switch.
    Clump* level = model ? model->GetLevel(model->GetActiveLevel()) : nullptr;
    if (!level)
        return;
    if (modelLoaded) {
        level->SetPosition(position);
        level->SetRotation(rotation);
        return;
    }
    level->SetScale(Vector3(kTorsoSize[0], kTorsoSize[1], kTorsoSize[2]));
    level->SetPosition(position + rotation.Rotate(Vector3(0.0f, kTorsoHeight, 0.0f)));
    level->SetRotation(rotation);
}

void CharacterPuppet::Render() {
    Clump* level = model ? model->GetLevel(model->GetActiveLevel()) : nullptr;
    kit::gfx::Camera* camera = kit::gfx::CameraGetCurrent();
    if (!level || !camera || !camera->frame)
        return;
    // Repeated here because model->Update ran after the placement in Update and may have changed
    // the active level.
    PlaceActiveLevel();
    // 1. Outside the view nothing is drawn.
    const Vector3 centre = position + Vector3(0.0f, kCullHeight, 0.0f);
    if (kit::gfx::CameraFrustumTestSphere(camera, KitFromVector3(centre), kCullRadius) ==
        kit::gfx::kFrustumOutside)
        return;
    // 2. Faded near the camera.
    const kit::gfx::Matrix& view = kit::gfx::FrameGetLTM(camera->frame);
    // The depth is measured along the view direction and not as a straight distance, so a rider
    // far to the side but level with the camera is faded as well.
    const kit::gfx::V3 at = KitFromVector3(position) - view.pos;
    // Set for each draw, including the value 1, so a level that was faded earlier becomes solid
    // again.
    SetClumpAlpha(level, AlphaForDepth(kit::gfx::Dot(at, view.at)));
    // 3. The model, then the fire.
    model->Render();
    // Drawn after the model and reached only when the puppet passes the frustum test, so the fire
    // of a culled rider is skipped too.
    if (fireParticles && sharedParticles)
        sharedParticles->RenderFire(fireParticles);
}
