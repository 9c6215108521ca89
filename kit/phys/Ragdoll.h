#pragma once
// Ragdolls: a set of bodies joined by cone-twist and hinge joints, each body riding on
// one bone of a skeleton, put into and taken out of a world as one.
//
// The ragdoll file is our XML, beside the object files of ObjectFile.h:
//
//   <physics version="1">
//     <body name="Biped_Pelvis" mass="12" friction="0.6" restitution="0.1"
//           linearDamping="0.05" angularDamping="0.85"
//           position="0 0 0" rotation="1 0 0 0">       the body in its bone's frame
//       <shape type="box" halfExtents="0.15 0.1 0.1"/>   any shape of ObjectFile.h
//     </body>
//     <joint type="conetwist" bodyA="Biped_Pelvis" bodyB="Biped_Spine0"
//            positionA="0 0.1 0" rotationA="1 0 0 0"      the joint frame in body A
//            positionB="0 0 0" rotationB="1 0 0 0"        ... and in body B
//            swing1="0.5" swing2="0.5" twist="0.3"/>      spans in radians, twist about x
//     <joint type="hinge" bodyA="Biped_L_Thigh" bodyB="Biped_L_Calf"
//            pivotA="0 -0.42 0" pivotB="0 0 0" axisA="1 0 0" axisB="1 0 0"
//            low="-2.4" high="0"/>                         limits in radians
//   </physics>
//
// Rotations are w first. A body's name must be a bone the caller knows; its mass is
// positive; every number finite; joint spans and limits within +-pi. An element that
// breaks a rule (an unknown bone, a second body of one name, a joint to a body the file
// lacks, an unknown joint type, a bad number or a bad shape) is dropped with a warning
// naming the file and the element; the rest of the file is used. Broken XML gives no
// bodies and an error.
//
// The mapper: body = bone x offset; bone = body x offset^-1 for a bone with a body; a
// bone without one keeps its transform under its parent from a reference pose, and the
// bones above the root body follow it rigidly. Bone lists are in skeleton order with
// every parent before its children.
#include "kit/phys/Types.h"

#include <functional>
#include <string>
#include <vector>

namespace kit::phys {

class Body;
class Constraint;
class Shape;
class World;

struct RagdollBodyTemplate {
    std::string name;
    int bone = -1;
    float mass = 1;
    float friction = 0.5f;
    float restitution = 0.1f;
    float linearDamping = 0.05f;
    float angularDamping = 0.85f;
    Pose offset;            // the body frame in its bone's frame
    Shape* shape = nullptr; // one reference, held by the template set
};

enum class RagdollJointKind { ConeTwist, Hinge };

struct RagdollJointTemplate {
    RagdollJointKind kind = RagdollJointKind::ConeTwist;
    int bodyA = -1, bodyB = -1; // indices into the bodies
    Pose frameA, frameB;        // cone-twist frames; a hinge's pivots are their positions
    Vec3 axisA{1, 0, 0}, axisB{1, 0, 0};
    float swing1 = 0, swing2 = 0, twist = 0; // cone-twist spans
    float low = 0, high = 0;                 // hinge limits
};

// The bodies and joints a ragdoll file describes; releases its shapes.
class RagdollTemplates {
public:
    RagdollTemplates() = default;
    ~RagdollTemplates();
    RagdollTemplates(const RagdollTemplates&) = delete;
    RagdollTemplates& operator=(const RagdollTemplates&) = delete;

    int FindBody(const std::string& name) const; // -1 when absent
    void Clear();
    // Puts the bodies in the order of their bones (joints follow).
    void SortByBone();

    std::vector<RagdollBodyTemplate> bodies;
    std::vector<RagdollJointTemplate> joints;
};

// Reads a ragdoll file into `out` (emptied first). `boneOf` gives the bone of a body
// name, -1 for none. Warnings (one per dropped element) go to `warnings`; false with
// `error` for broken XML or a file that is not a ragdoll file version 1.
bool ReadRagdollFile(const char* bytes, size_t size, const char* fileName,
                     const std::function<int(const std::string&)>& boneOf, RagdollTemplates* out,
                     std::vector<std::string>* warnings, std::string* error);

struct RagdollBodySettings {
    FilterWord filter = 0;
    float sleepLinear = 1.6f;  // m/s
    float sleepAngular = 2.5f; // rad/s
    // Joints held firmer than the world's other constraints: a landing on the bodies'
    // chain must not pull a joint apart (50 steps a second).
    int jointIterations = 20;
    float jointErrorReduction = 0.8f;
};

class Ragdoll {
public:
    // Dynamic bodies from the templates (each placed at its offset from the origin) and
    // the joints between them; out of any world. `boneParents` gives every bone's parent
    // (-1 for the root). Null when the templates hold no body.
    static Ragdoll* Create(const RagdollTemplates& templates, const std::vector<int>& boneParents,
                           const RagdollBodySettings& settings);
    ~Ragdoll();
    Ragdoll(const Ragdoll&) = delete;
    Ragdoll& operator=(const Ragdoll&) = delete;

    int GetBodyCount() const { return int(bodies.size()); }
    Body* GetBody(int index) const;
    int GetBodyBone(int index) const;
    // The body of the nearest ancestor bone that has one, -1 for the root body.
    int GetBodyParent(int index) const;
    int GetJointCount() const { return int(joints.size()); }
    Constraint* GetJoint(int index) const;

    // Every body and joint into the world, or out of the world it is in.
    void AddToWorld(World& world);
    void RemoveFromWorld();
    bool IsInWorld() const { return world != nullptr; }

    // Bone poses (skeleton order) to body poses (body order) and back; `reference`
    // holds the bones without a body.
    void BodiesFromBones(const std::vector<Pose>& bones, std::vector<Pose>& bodyPoses) const;
    void BonesFromBodies(const std::vector<Pose>& bodyPoses, const std::vector<Pose>& reference,
                         std::vector<Pose>& bones) const;
    // Places the bodies at `from`, moving with the velocities that reach `to` after
    // `seconds`; without `to`, or for seconds not above 0, at rest.
    void SetPose(const std::vector<Pose>& from, const std::vector<Pose>* to, float seconds);
    void GetPose(std::vector<Pose>& bodyPoses) const;

private:
    Ragdoll() = default;

    std::vector<Body*> bodies; // one reference each
    std::vector<int> bodyBones;
    std::vector<int> bodyParents;
    std::vector<Pose> offsets;
    std::vector<int> boneParents;
    std::vector<int> boneBody; // per bone: its body or -1
    std::vector<Constraint*> joints;
    World* world = nullptr;
};

} // namespace kit::phys
