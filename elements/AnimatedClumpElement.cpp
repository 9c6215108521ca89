/*
 * Builds a model from the level settings, loads its clip files and plays one of them. The model
 * pointer is set from the constructor on, first to a dummy, and each read puts a new model there
 * before any setting is read into it. A read then loads the clips, restarts the animation and
 * takes over the model's placement; the restart picks among the loaded clips, so it has to follow
 * the loading.
 */
#include "elements/AnimatedClumpElement.h"

#include "core/Debug.h"
#include "core/Serializer.h"
#include "elements/AnimationControls.h"
#include "kit/gfx/engine.h"
#include "render/RenderStateSaver.h"

#include <cstdio>

namespace {

constexpr const char* kModeChoices = "[Stopped][Forward][Backward][Loop][PingPong]";
constexpr float kNoCrossFade = 0;
constexpr float kStartTime = 0;

} // namespace

AnimatedClumpElement::AnimatedClumpElement() { MakeModel(); }

// The list of actions is inherited and would outlive the model, which is a member of this class;
// clearing it here ends the actions while the model still exists.
AnimatedClumpElement::~AnimatedClumpElement() { actions.clear(); }

void AnimatedClumpElement::MakeModel() {
    clump = std::make_unique<AnimatedClump>();
    clump->CreateDummy();
}

void AnimatedClumpElement::Serialize(Serializer& serializer, const char* name) {
    serializer.BeginSection("AnimatedClumpElement", name);
    if (serializer.IsReading()) {
        MakeModel(); // the model's settings read into a fresh one
    }
    GameElement::Serialize(serializer, name);
    serializer.SerializeIntInRange("alpha clip", alphaClip, 0, 255);
    serializer.SerializeObject("clump", clump.get());
    SerializeAnimationFiles(serializer);
    serializer.SerializeInt("start animation", startAnimation);
    serializer.Hint("combobox", kModeChoices);
    serializer.SerializeInt("animation mode", animationMode);
    serializer.SerializeFloat("animation speed", animationSpeed);
    SerializeActions(serializer);
    if (serializer.IsReading()) {
        LoadAnimations();
        ResetStatus();
        TakeModelPlacement();
    }
    serializer.EndSection();
}

void AnimatedClumpElement::SerializeAnimationFiles(Serializer& serializer) {
    int count = int(animationFiles.size());
    if (ElementActions::SerializeCount(serializer, "anim count", count, kMaxAnimations)) {
        serializer.Hint("changed", "");
    }
    // Gives each name about to be read a string to land in; names beyond a smaller count are
    // dropped.
    animationFiles.resize(size_t(count));
    for (size_t i = 0; i < animationFiles.size(); ++i) {
        char key[32];
        // Two digits with a leading zero: index 7 gives "animation 07".
        std::snprintf(key, sizeof key, "animation %02d", int(i));
        serializer.Hint("filename", "");
        serializer.SerializeString(key, animationFiles[i]);
    }
}

void AnimatedClumpElement::LoadAnimations() {
    for (const std::string& file : animationFiles) {
        // A clip that fails is reported and the loop goes on, so the others still load.
        if (!clump->LoadAnimation(file.c_str())) {
            DebugWarning("AnimatedClumpElement %s: the clip \"%s\" was not loaded\n", GetName().c_str(),
                         file.c_str());
        }
    }
}

void AnimatedClumpElement::ResetStatus() {
    const int loaded = clump->GetAnimationCount();
    // Checked against what the model loaded: with two clips 0 and 1 pass and 2 warns. With none
    // loaded nothing is set and nothing is reported.
    if (startAnimation >= 0 && startAnimation < loaded) {
        clump->SetAnimation(startAnimation, kNoCrossFade);
        clump->SetTime(kStartTime);
    } else if (loaded > 0) {
        DebugWarning("AnimatedClumpElement %s: \"start animation\" %d is not one of the %d loaded\n",
                     GetName().c_str(), startAnimation, clump->GetAnimationCount());
    }
    // Each restart allocates a new control, which the model then owns. Replacing it also makes a
    // ping-pong start forward again.
    if (AnimationControl* control = MakeAnimationControl(animationMode, animationSpeed)) {
        clump->SetAnimationControl(control);
    }
}

void AnimatedClumpElement::Render() {
    if (!IsInDisplayRange()) {
        return;
    }
    RenderStateSaver states;
    if (alphaClip > 0) {
        states.Set(kit::gfx::kStateAlphaTestFunction, kit::gfx::kAlphaGreaterEqual);
        states.Set(kit::gfx::kStateAlphaTestRef, alphaClip);
    }
    clump->Render();
}

void AnimatedClumpElement::Update(float dt) {
    if (!IsInDisplayRange()) {
        return;
    }
    ElementActions::Update(actions, dt);
    // The parent's placement goes in before the model's update and the transform is recorded after
    // it, so the record holds this frame's placement.
    if (isParented) {
        clump->SetPosition(ParentedPosition());
        clump->SetRotation(ParentedRotation());
    }
    clump->Update(dt);
    RecordModelTransform();
}

intptr_t AnimatedClumpElement::OnMessage(int messageId, void* data) {
    GameElement::OnMessage(messageId, data);
    if (messageId == kMessageReset) {
        ResetStatus();
    }
    return 0;
}
