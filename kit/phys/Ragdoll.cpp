// Ragdolls: the file reader (format in Ragdoll.h), the bodies and joints, the mapper
// between bones and bodies and the pose set with its start velocities.
#include "kit/phys/Ragdoll.h"

#include "kit/phys/Body.h"
#include "kit/phys/Constraint.h"
#include "kit/phys/Shape.h"
#include "kit/phys/World.h"
#include "kit/phys/detail/Internal.h"
#include "kit/phys/detail/XmlShapes.h"

#include <tinyxml2.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numeric>

namespace kit::phys {
using namespace detail;

// [SECTION] Templates

RagdollTemplates::~RagdollTemplates() { Clear(); }

// Gives back the one reference held for each shape before the pointers are lost. The joints go
// too, since they are only indices into the bodies.
void RagdollTemplates::Clear() {
    for (RagdollBodyTemplate& body : bodies) {
        if (body.shape) {
            body.shape->RemoveReference();
        }
    }
    bodies.clear();
    joints.clear();
}

// Linear search for the first match. The index holds only until the list is reordered by
// SortByBone or emptied.
int RagdollTemplates::FindBody(const std::string& name) const {
    for (size_t i = 0; i < bodies.size(); ++i) {
        if (bodies[i].name == name) {
            return int(i);
        }
    }
    return -1;
}

// Sorts a list of old indices by bone, then inverts it so the joints can be renumbered. Bodies on
// bones 7, 2, 5 give order 1, 2, 0 and newIndex 2, 0, 1, so a joint on body 0 now names body 2.
// Bodies of equal bone keep their order.
void RagdollTemplates::SortByBone() {
    std::vector<int> order(bodies.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(),
                     [&](int a, int b) { return bodies[size_t(a)].bone < bodies[size_t(b)].bone; });
    std::vector<int> newIndex(bodies.size());
    std::vector<RagdollBodyTemplate> sorted;
    sorted.reserve(bodies.size());
    for (size_t i = 0; i < order.size(); ++i) {
        newIndex[size_t(order[i])] = int(i);
        // The move copies the raw shape pointer, and the old list is replaced without releasing
        // anything, so each reference is still held exactly once.
        sorted.push_back(std::move(bodies[size_t(order[i])]));
    }
    bodies = std::move(sorted);
    for (RagdollJointTemplate& joint : joints) {
        // Joint indices are used unchecked here, so every joint must already name two bodies of
        // the list, as ReadJoint makes sure.
        joint.bodyA = newIndex[size_t(joint.bodyA)];
        joint.bodyB = newIndex[size_t(joint.bodyB)];
    }
}

// [SECTION] Reading

namespace {

// The small slack lets a rounded pi in the file through: 3.1416 passes, 3.142 does not.
constexpr float kMaxSpan = float(SIMD_PI) + 1e-4f;

// Reads typed attributes of one element. Each method returns false on a bad value with the reason
// in the error string, which must not be null. When ReadVector succeeds with nothing read, the
// value is left alone, so the defaults of the template structs stand.
class ElementReader {
public:
    ElementReader(const tinyxml2::XMLElement* element, std::string* error) : e(element), error(error) {}

    bool Float(const char* name, float& value, bool required = false) {
        std::vector<float> v;
        if (!ReadVector(e, name, 1, &v, error, required)) {
            return false;
        }
        if (!v.empty()) {
            value = v[0];
        }
        return true;
    }
    bool Vector(const char* name, Vec3& value) {
        std::vector<float> v;
        if (!ReadVector(e, name, 3, &v, error, false)) {
            return false;
        }
        if (!v.empty()) {
            value = Vec3{v[0], v[1], v[2]};
        }
        return true;
    }
    bool Rotation(const char* name, Quat& value) {
        std::vector<float> v;
        if (!ReadVector(e, name, 4, &v, error, false)) {
            return false;
        }
        if (v.empty()) {
            return true;
        }
        // The quaternion is scaled to unit length, so 2 0 0 0 in the file becomes 1 0 0 0. One of
        // nearly zero length names no rotation and would make the division blow up, so it is
        // refused.
        const float length = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2] + v[3] * v[3]);
        if (length < 1e-6f) {
            *error = std::string("attribute ") + name + " has no length";
            return false;
        }
        value = Quat{v[0] / length, v[1] / length, v[2] / length, v[3] / length};
        return true;
    }
    // The type is written in full because inside this class the name Pose means this method. A bad
    // rotation fails the call after the position has been stored, so the value is only good when
    // true comes back.
    bool Pose(const char* position, const char* rotation, kit::phys::Pose& value) {
        return Vector(position, value.position) && Rotation(rotation, value.rotation);
    }
    // Unlike the other readers, this one insists on the attribute, so a joint cannot silently get
    // a zero span or limit. Negative values are allowed, as a hinge's low limit needs them.
    bool Span(const char* name, float& value) {
        if (!Float(name, value, true)) {
            return false;
        }
        if (std::fabs(value) > kMaxSpan) {
            *error = std::string("attribute ") + name + " lies beyond +-pi";
            return false;
        }
        return true;
    }

private:
    const tinyxml2::XMLElement* e;
    std::string* error;
};

// Builds the element's label for a warning from whichever of these attributes it has, in this
// fixed order, and its line in the XML.
std::string Describe(const tinyxml2::XMLElement* e) {
    std::string text = std::string("<") + e->Name();
    for (const char* attribute : {"name", "type", "bodyA", "bodyB"}) {
        if (const char* value = e->Attribute(attribute)) {
            text += std::string(" ") + attribute + "=\"" + value + "\"";
        }
    }
    return text + "> (line " + std::to_string(e->GetLineNum()) + ")";
}

// Fills one body and stops at the first broken rule. The shape is read last, so no earlier failure
// leaves a shape reference to give back.
bool ReadBody(const tinyxml2::XMLElement* e, const std::function<int(const std::string&)>& boneOf,
              const RagdollTemplates& read, RagdollBodyTemplate& body, std::string* error) {
    const char* name = e->Attribute("name");
    if (!name) {
        *error = "body without name";
        return false;
    }
    body.name = name;
    // An empty boneOf counts as knowing no bones, so every body is then refused.
    body.bone = boneOf ? boneOf(body.name) : -1;
    if (body.bone < 0) {
        *error = "no bone of that name";
        return false;
    }
    // Only bodies accepted so far are searched, so the first good body keeps the name, and a body
    // dropped earlier does not block a later one that uses it.
    if (read.FindBody(body.name) >= 0) {
        *error = "a second body of that name";
        return false;
    }
    ElementReader r(e, error);
    if (!r.Float("mass", body.mass, true) || !r.Float("friction", body.friction) ||
        !r.Float("restitution", body.restitution) || !r.Float("linearDamping", body.linearDamping) ||
        !r.Float("angularDamping", body.angularDamping) || !r.Pose("position", "rotation", body.offset)) {
        return false;
    }
    // Written as a negated test so that a NaN would fail it as well as zero and negative masses.
    if (!(body.mass > 0)) {
        *error = "mass must be positive";
        return false;
    }
    const tinyxml2::XMLElement* shape = e->FirstChildElement("shape");
    if (!shape) {
        *error = "body without shape";
        return false;
    }
    body.shape = ReadShapeElement(shape, error);
    return body.shape != nullptr;
}

// Turns the two body names into indices into the bodies read so far, then reads the attributes its
// type needs.
bool ReadJoint(const tinyxml2::XMLElement* e, const RagdollTemplates& read, RagdollJointTemplate& joint,
               std::string* error) {
    const char* a = e->Attribute("bodyA");
    const char* b = e->Attribute("bodyB");
    joint.bodyA = a ? read.FindBody(a) : -1;
    joint.bodyB = b ? read.FindBody(b) : -1;
    // A missing attribute and a name that is not in the list both end as -1. A body that was
    // dropped is not in the list, so its joints are dropped with it.
    if (joint.bodyA < 0 || joint.bodyB < 0 || joint.bodyA == joint.bodyB) {
        *error = "a joint needs two bodies of the file";
        return false;
    }
    const char* type = e->Attribute("type");
    ElementReader r(e, error);
    if (type && !std::strcmp(type, "conetwist")) {
        joint.kind = RagdollJointKind::ConeTwist;
        return r.Pose("positionA", "rotationA", joint.frameA) &&
               r.Pose("positionB", "rotationB", joint.frameB) && r.Span("swing1", joint.swing1) &&
               r.Span("swing2", joint.swing2) && r.Span("twist", joint.twist);
    }
    if (type && !std::strcmp(type, "hinge")) {
        joint.kind = RagdollJointKind::Hinge;
        // A hinge has no joint rotations: its pivots go into the positions of the two frames and
        // its directions into the axes. Absent axes keep the default x axis.
        if (!r.Vector("pivotA", joint.frameA.position) || !r.Vector("pivotB", joint.frameB.position) ||
            !r.Vector("axisA", joint.axisA) || !r.Vector("axisB", joint.axisB) || !r.Span("low", joint.low) ||
            !r.Span("high", joint.high)) {
            return false;
        }
        for (const Vec3* axis : {&joint.axisA, &joint.axisB}) {
            // The limit is on the squared length, so axes shorter than 0.0001 are refused. The
            // axis is stored as written, not scaled to unit length.
            if (axis->x * axis->x + axis->y * axis->y + axis->z * axis->z < 1e-8f) {
                *error = "hinge axis has no length";
                return false;
            }
        }
        return true;
    }
    *error = std::string("unknown joint type ") + (type ? type : "(none)");
    return false;
}

} // namespace

bool ReadRagdollFile(const char* bytes, size_t size, const char* fileName,
                     const std::function<int(const std::string&)>& boneOf, RagdollTemplates* out,
                     std::vector<std::string>* warnings, std::string* error) {
    UseProgramAllocator();
    std::string ignored;
    // The code below writes to the error without testing it, so a null one is pointed at a local
    // string.
    if (!error) {
        error = &ignored;
    }
    // Emptied before parsing, so a failed read leaves no bodies from an earlier file.
    out->Clear();
    const std::string file = fileName ? fileName : "ragdoll file";
    tinyxml2::XMLDocument doc;
    if (!bytes || doc.Parse(bytes, size) != tinyxml2::XML_SUCCESS) {
        *error = file + ": broken XML: " + (bytes ? doc.ErrorStr() : "no data");
        return false;
    }
    const tinyxml2::XMLElement* root = doc.FirstChildElement("physics");
    // A missing version attribute reads as 0 and is refused like a wrong one.
    if (!root || root->IntAttribute("version", 0) != 1) {
        *error = file + ": not a ragdoll file of version 1";
        return false;
    }
    auto warn = [&](const tinyxml2::XMLElement* e, const std::string& why) {
        if (warnings) {
            warnings->push_back(file + ": " + Describe(e) + " dropped: " + why);
        }
    };
    // All bodies are read before any joint, because ReadJoint looks its bodies up in the output. A
    // joint may therefore stand above its bodies in the file.
    for (const tinyxml2::XMLElement* e = root->FirstChildElement("body"); e;
         e = e->NextSiblingElement("body")) {
        RagdollBodyTemplate body;
        std::string why;
        if (ReadBody(e, boneOf, *out, body, &why)) {
            // The shape reference passes to the output here, and its Clear releases it.
            out->bodies.push_back(std::move(body));
        } else {
            if (body.shape) {
                body.shape->RemoveReference();
            }
            warn(e, why);
        }
    }
    for (const tinyxml2::XMLElement* e = root->FirstChildElement("joint"); e;
         e = e->NextSiblingElement("joint")) {
        RagdollJointTemplate joint;
        std::string why;
        if (ReadJoint(e, *out, joint, &why)) {
            out->joints.push_back(joint);
        } else {
            warn(e, why);
        }
    }
    // Dropped elements do not make the read fail, so true can come with an empty body list.
    // Ragdoll::Create answers that with null.
    error->clear();
    return true;
}

// [SECTION] The ragdoll

namespace {

btTransform Bt(const Pose& pose) { return ToBt(pose); }

} // namespace

// Works in three passes: the bodies, then each body's parent, then the joints. The bodies stand at
// their bare offsets, as if every bone were at the origin, until SetPose places them.
Ragdoll* Ragdoll::Create(const RagdollTemplates& templates, const std::vector<int>& boneParents,
                         const RagdollBodySettings& settings) {
    UseProgramAllocator();
    if (templates.bodies.empty()) {
        return nullptr;
    }
    auto* ragdoll = new Ragdoll;
    ragdoll->boneParents = boneParents;
    ragdoll->boneBody.assign(boneParents.size(), -1);
    for (const RagdollBodyTemplate& t : templates.bodies) {
        BodyInfo info;
        info.shape = t.shape;
        info.motionType = MotionType::BoxInertia;
        SetMassProperties(info, t.mass);
        info.position = t.offset.position;
        info.rotation = t.offset.rotation;
        info.friction = t.friction;
        info.restitution = t.restitution;
        info.linearDamping = t.linearDamping;
        info.angularDamping = t.angularDamping;
        info.filter = settings.filter;
        Body* body = Body::Create(info);
        if (!body) {
            continue;
        }
        body->SetSleepingThresholds(settings.sleepLinear, settings.sleepAngular);
        // A body whose bone lies outside the skeleton is still made but no bone leads to it. If
        // two bodies share a bone, the later one is recorded for it.
        if (t.bone >= 0 && t.bone < int(ragdoll->boneBody.size())) {
            ragdoll->boneBody[size_t(t.bone)] = int(ragdoll->bodies.size());
        }
        ragdoll->bodies.push_back(body);
        ragdoll->bodyBones.push_back(t.bone);
        ragdoll->offsets.push_back(t.offset);
    }
    // Each body's parent: the body of its bone's nearest ancestor that has one.
    for (int bone : ragdoll->bodyBones) {
        int parent = -1;
        int walk = bone >= 0 && bone < int(boneParents.size()) ? boneParents[size_t(bone)] : -1;
        // The guard ends the walk after as many steps as there are bones, so a parent list that
        // loops cannot hang it.
        for (size_t guard = 0; walk >= 0 && guard < boneParents.size(); ++guard) {
            if (ragdoll->boneBody[size_t(walk)] >= 0) {
                parent = ragdoll->boneBody[size_t(walk)];
                break;
            }
            walk = boneParents[size_t(walk)];
        }
        ragdoll->bodyParents.push_back(parent);
    }
    for (const RagdollJointTemplate& t : templates.joints) {
        if (t.bodyA < 0 || t.bodyB < 0 || t.bodyA >= ragdoll->GetBodyCount() ||
            t.bodyB >= ragdoll->GetBodyCount()) {
            continue;
        }
        Body* a = ragdoll->bodies[size_t(t.bodyA)];
        Body* b = ragdoll->bodies[size_t(t.bodyB)];
        Constraint* joint = nullptr;
        if (t.kind == RagdollJointKind::ConeTwist) {
            joint = Constraint::CreateConeTwist(a, b, t.frameA, t.frameB, t.swing1, t.swing2, t.twist);
        } else {
            joint = Constraint::CreateHinge(a, b, t.frameA.position, t.frameB.position, t.axisA, t.axisB);
            // The limits are set apart from the creation, which can give null.
            if (joint) {
                joint->SetHingeLimit(t.low, t.high);
            }
        }
        if (joint) {
            joint->SetSolverIterations(settings.jointIterations);
            joint->SetErrorReduction(settings.jointErrorReduction);
            ragdoll->joints.push_back(joint);
        }
    }
    // When no body could be made, the caller gets null, just as for empty templates.
    if (ragdoll->bodies.empty()) {
        delete ragdoll;
        return nullptr;
    }
    return ragdoll;
}

// The ragdoll leaves its world first, then drops the joints before the bodies they connect. The
// world is a plain pointer, so it must still exist here if the ragdoll is in it.
Ragdoll::~Ragdoll() {
    RemoveFromWorld();
    for (Constraint* joint : joints) {
        joint->RemoveReference();
    }
    for (Body* body : bodies) {
        body->RemoveReference();
    }
}

Body* Ragdoll::GetBody(int index) const {
    return index >= 0 && index < GetBodyCount() ? bodies[size_t(index)] : nullptr;
}
int Ragdoll::GetBodyBone(int index) const {
    return index >= 0 && index < GetBodyCount() ? bodyBones[size_t(index)] : -1;
}
// The result -1 stands both for a body without a parent and for an index out of range.
int Ragdoll::GetBodyParent(int index) const {
    return index >= 0 && index < GetBodyCount() ? bodyParents[size_t(index)] : -1;
}
Constraint* Ragdoll::GetJoint(int index) const {
    return index >= 0 && index < GetJointCount() ? joints[size_t(index)] : nullptr;
}

// Does nothing while the ragdoll is in a world, even if another one is passed; call
// RemoveFromWorld first to change worlds. Bodies go in before joints, so a joint never enters
// ahead of the bodies it connects.
void Ragdoll::AddToWorld(World& target) {
    if (world) {
        return;
    }
    world = &target;
    for (Body* body : bodies) {
        world->AddBody(body);
    }
    for (Constraint* joint : joints) {
        world->AddConstraint(joint);
    }
}

// The reverse order of AddToWorld: joints leave first, so none is left in the world pulling on a
// body that is gone.
void Ragdoll::RemoveFromWorld() {
    if (!world) {
        return;
    }
    for (Constraint* joint : joints) {
        world->RemoveConstraint(joint);
    }
    for (Body* body : bodies) {
        world->RemoveBody(body);
    }
    world = nullptr;
}

// [SECTION] The mapper

void Ragdoll::BodiesFromBones(const std::vector<Pose>& bones, std::vector<Pose>& bodyPoses) const {
    bodyPoses.resize(bodies.size());
    for (size_t k = 0; k < bodies.size(); ++k) {
        const int bone = bodyBones[k];
        // A bone missing from the list counts as the identity, which leaves the body at its
        // offset. Otherwise an unrotated bone at 0 1 0 with offset 0 0.5 0 puts the body at 0 1.5
        // 0.
        const btTransform boneFrame =
            bone >= 0 && bone < int(bones.size()) ? Bt(bones[size_t(bone)]) : btTransform::getIdentity();
        bodyPoses[k] = FromBt(boneFrame * Bt(offsets[k]));
    }
}

// Fills the bones in three passes, with done marking those already placed: bones with bodies, then
// the ancestors of the root body's bone, then the rest from the parent down.
void Ragdoll::BonesFromBodies(const std::vector<Pose>& bodyPoses, const std::vector<Pose>& reference,
                              std::vector<Pose>& bones) const {
    const size_t count = boneParents.size();
    bones.assign(count, Pose{});
    std::vector<bool> done(count, false);
    // The child's transform in its parent's frame, derived from two reference poses. These must
    // share one common frame and not be relative to their parents. A reference too short for
    // either bone gives the identity.
    auto local = [&](size_t parent, size_t child) {
        return parent < reference.size() && child < reference.size()
                   ? Bt(reference[parent]).inverse() * Bt(reference[child])
                   : btTransform::getIdentity();
    };
    // Bones with a body.
    int rootBone = -1;
    for (size_t k = 0; k < bodies.size() && k < bodyPoses.size(); ++k) {
        const int bone = bodyBones[k];
        if (bone < 0 || size_t(bone) >= count) {
            continue;
        }
        // Undoes BodiesFromBones: a body at 0 1.5 0 with offset 0 0.5 0, both unrotated, puts the
        // bone back at 0 1 0.
        bones[size_t(bone)] = FromBt(Bt(bodyPoses[k]) * Bt(offsets[k]).inverse());
        done[size_t(bone)] = true;
        // The first body without a parent body is taken as the root; only the bones above that one
        // are placed by the climb below.
        if (bodyParents[k] < 0 && rootBone < 0) {
            rootBone = bone;
        }
    }
    // The bones above the root body follow it rigidly.
    for (int child = rootBone, guard = 0; child >= 0 && guard < int(count); ++guard) {
        const int parent = boneParents[size_t(child)];
        if (parent < 0) {
            break;
        }
        if (!done[size_t(parent)]) {
            // Since child = parent x local, the parent is child x local^-1. A child at 0 3 0 that
            // sits 0 1 0 from its parent in the reference puts an unrotated parent at 0 2 0.
            bones[size_t(parent)] =
                FromBt(Bt(bones[size_t(child)]) * local(size_t(parent), size_t(child)).inverse());
            done[size_t(parent)] = true;
        }
        child = parent;
    }
    // The rest keep their place under their parents (parents come first).
    for (size_t i = 0; i < count; ++i) {
        if (done[i]) {
            continue;
        }
        const int parent = boneParents[i];
        // Relies on increasing order: a parent with a lower index is already done. A bone with no
        // usable parent takes its reference pose unchanged.
        if (parent >= 0 && size_t(parent) < count && done[size_t(parent)]) {
            bones[i] = FromBt(Bt(bones[size_t(parent)]) * local(size_t(parent), i));
        } else if (i < reference.size()) {
            bones[i] = reference[i];
        }
        done[i] = true;
    }
}

// [SECTION] Poses

void Ragdoll::SetPose(const std::vector<Pose>& from, const std::vector<Pose>* to, float seconds) {
    // A target list shorter than the bodies, or a time that is not finite and above 0, puts the
    // whole ragdoll at rest rather than moving part of it.
    const bool moving = to && to->size() >= bodies.size() && std::isfinite(seconds) && seconds > 0;
    for (size_t k = 0; k < bodies.size() && k < from.size(); ++k) {
        Body* body = bodies[k];
        body->SetPosition(from[k].position);
        body->SetRotation(from[k].rotation);
        Vec3 linear, angular;
        if (moving) {
            const Pose& target = (*to)[k];
            const float inverse = 1.0f / seconds;
            // Covering 0.2 m in 0.02 s gives 10 m/s.
            linear = Vec3{(target.position.x - from[k].position.x) * inverse,
                          (target.position.y - from[k].position.y) * inverse,
                          (target.position.z - from[k].position.z) * inverse};
            // The turn that, applied after the start rotation, gives the target one, so its axis
            // is in the frame of the poses and not in the body's own.
            btQuaternion turn = ToBt(target.rotation) * ToBt(from[k].rotation).inverse();
            // A quaternion and its negative are the same rotation, but getAngle is twice the arc
            // cosine of w: w = -0.5 reads as 240 degrees, and negated as 120 degrees the other
            // way.
            if (turn.w() < 0) {
                turn = -turn; // the short way round
            }
            const btScalar angle = turn.getAngle();
            // With almost no turn the axis has no meaningful direction, so the angular velocity
            // keeps its default.
            if (angle > 1e-6f) {
                angular = FromBt(turn.getAxis() * (angle * inverse));
            }
        }
        body->SetLinearVelocity(linear);
        body->SetAngularVelocity(angular);
        body->Activate();
    }
}

// Poses come out in body order, the order BonesFromBodies expects and SetPose takes.
void Ragdoll::GetPose(std::vector<Pose>& bodyPoses) const {
    bodyPoses.resize(bodies.size());
    for (size_t k = 0; k < bodies.size(); ++k) {
        bodyPoses[k] = Pose{bodies[k]->GetPosition(), bodies[k]->GetRotation()};
    }
}

} // namespace kit::phys
