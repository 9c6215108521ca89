#pragma once
// The body of a rider thrown off a bike: eleven bodies of the ragdoll file on the rider
// model's 42-bone skeleton, joined by cone-twist and hinge joints. Built once per rider
// and out of the world while the rider rides; Activate puts it in the world in the
// model's current pose, moving from a start point towards a target point; from then on
// Update writes the bodies' pose into the model's bones and Render draws the model,
// until the rider code takes it out again. The count of ragdolls in the world is
// shared (the riders limit how many fly at once).
//
// A model without 42 bones, or a file without bodies, gives an inert ragdoll: nothing
// goes into the world, Activate logs once, and there is no spine body. The ragdoll
// never deletes its model, and touches no model after SetClump (null).
#include "core/Vector.h"

#include <memory>
#include <string>
#include <vector>

class Clump;
class RigidBody;

namespace kit::phys {
class Ragdoll;
class RagdollTemplates;
struct Pose;
} // namespace kit::phys

class Ragdoll {
public:
    static constexpr int kBoneCount = 42;
    static constexpr int kLayer = 7;               // ragdolls meet neither bikes nor each other
    static constexpr float kExplodedExtent = 8.0f; // metres
    static constexpr float kCullRadius = 1.5f;     // around the spine body
    static constexpr const char* kMaleFile = "<CP>\\Characters\\ragdoll\\ragdoll_male.xml";
    static constexpr const char* kFemaleFile = "<CP>\\Characters\\ragdoll\\ragdoll_female.xml";

    Ragdoll(Clump* clump, bool male);
    ~Ragdoll();
    Ragdoll(const Ragdoll&) = delete;
    Ragdoll& operator=(const Ragdoll&) = delete;

    // Into the world in the model's pose, its root at `start`, moving so as to be at
    // `target` after `seconds`; nothing when active already.
    void Activate(float seconds, const Vector3& start, const Vector3& target, float velocityBlend);
    void Update(float dt);
    void Render();
    // The bodies taken out of the world (0 when it was not in).
    int RemoveFromWorld();
    // Out of the world when the bodies fly apart beyond kExplodedExtent, or are not
    // numbers any more.
    bool CheckForExplodedRagdoll();
    // The file's bodies and joints into `context`; the count of bodies.
    static int loadRelevantElementsFromXMLFile(const char* path, kit::phys::RagdollTemplates& context);

    bool IsActive() const { return active; }
    bool IsInert() const { return bodies.empty(); }
    float GetActiveTime() const { return activeTime; }
    float GetSettleTimer() const { return settleTimer; }
    float GetVelocityBlend() const { return velocityBlend; }
    RigidBody* GetSpineBody() const { return spineBody; }
    const std::vector<RigidBody*>& GetBodies() const { return bodies; }
    int GetJointCount() const;
    // The widest gap, in metres, between the two halves of any joint (0 without joints).
    float GetWidestJointGap() const;
    void SetClump(Clump* newClump) { clump = newClump; }
    Clump* GetClump() const { return clump; }

    // Whether the last Render left the model out (the spine outside the view).
    bool WasCulled() const { return culled; }

    static int GetCountInWorld() { return countInWorld; }
    // The 42 parents the last ragdoll took from its model (-1 for the root).
    static const int* GetSkeletonParents();
    // The bones that carry bodies have names; "" for the others.
    static const char* GetBoneName(int bone);
    // The fade near the camera: 0 up to 0.5 m, 1 beyond 1 m.
    static float AlphaForDepth(float depth);
    // Whether bodies at these places have flown apart: beyond kExplodedExtent along an
    // axis, or not numbers.
    static bool IsExploded(const std::vector<Vector3>& positions);

private:
    bool ReadSkeleton();
    void BuildBodies(const std::string& file, kit::phys::RagdollTemplates& templates);
    // The model's bones placed with their root at `root` (the model's rotation kept).
    std::vector<kit::phys::Pose> PlacedBones(const Vector3& root) const;
    void WriteBones();
    void BlendVelocities();

    Clump* clump = nullptr;
    std::unique_ptr<kit::phys::Ragdoll> kitRagdoll;
    std::vector<RigidBody*> bodies; // owned wrappers of the kit bodies
    RigidBody* spineBody = nullptr;
    std::vector<kit::phys::Pose> referenceBones; // the activation pose, for bones without a body
    bool active = false;
    bool inertReported = false;
    bool culled = false;
    float activeTime = 0;
    float settleTimer = 0;
    float velocityBlend = 0;

    static int countInWorld;
};
