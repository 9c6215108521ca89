#pragma once
// An animated model placed in a level: an AnimatedClump with a list of clip files, one
// of which plays under a time policy (AnimationControls.h). Settings (section
// "AnimatedClumpElement", after the element's block):
//   "alpha clip" 0-255, "clump" (the model's own settings; each read makes a new model),
//   "anim count" 0-64 (outside reads as the nearer end, with a warning) and the files
//   "animation 00", "animation 01"..., "start animation" (an index of the list),
//   "animation mode" 0-4 [Stopped][Forward][Backward][Loop][PingPong],
//   "animation speed", then the element actions (ElementAction.h).
// After a read the files are loaded in list order (file i is animation i) and the
// animation restarts: the start animation (an index outside the list sets none, with
// one warning) under a fresh control of the mode (a mode outside 0-4 keeps the control
// there was). Message 256 restarts it the same way.
//
// Each frame in display range (out of it the animation time stands): the actions, the
// parent's placement when parented, the model's update (which moves the time), then
// the first atomic's transform as the world transform.
#include "elements/ModelElement.h"
#include "render/AnimatedClump.h"

#include <memory>
#include <string>
#include <vector>

class AnimatedClumpElement : public ModelElement {
public:
    static constexpr int kMaxAnimations = 64;

    AnimatedClumpElement();
    ~AnimatedClumpElement() override;
    const char* GetClassName() const override { return "AnimatedClumpElement"; }
    void Serialize(Serializer& serializer, const char* name) override;
    // Restarts the animation; the status bits are left as they are.
    void ResetStatus() override;
    void Render() override;
    void Update(float dt) override;
    intptr_t OnMessage(int messageId, void* data) override;
    Clump& GetModel() override { return *clump; }
    AnimatedClump& GetAnimatedModel() { return *clump; }

    std::vector<std::string> animationFiles;
    int startAnimation = 0;
    int animationMode = 0; // AnimationMode
    float animationSpeed = 1.0f;

private:
    void MakeModel();
    void SerializeAnimationFiles(Serializer& serializer);
    void LoadAnimations();
    std::unique_ptr<AnimatedClump> clump;
};
