/*
 * Builds the riders' ragdoll XML as text from the skeleton's bind pose. MakeRagdollFile writes one
 * body for each row of kBodies, then ten joints that tie the eleven bodies into a tree, naming
 * them by their bones' names. The joints' anchors come from InBody, which works on positions
 * summed along the parent chain. Moving a bone in the skeleton therefore moves the anchors, while
 * shapes, masses and body offsets stay as the table gives them and may need changing by hand.
 */
#include "tools/content/RagdollContent.h"

#include "tools/content/RiderSkeleton.h"

#include <cmath>
#include <cstdio>
#include <string>

namespace content {
namespace {

struct V {
    float x, y, z;
};

V Add(V a, V b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
V Sub(V a, V b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }

// A bone's origin in the bind pose.
V BindPosition(int bone) {
    V p{0, 0, 0};
    // The root's negative parent ends the walk. Offsets are summed without turning them, which
    // holds only while the bind pose has no rotations.
    for (int b = bone; b >= 0; b = rider::kBones[size_t(b)].parent) {
        const float* o = rider::kBones[size_t(b)].bind;
        p = Add(p, {o[0], o[1], o[2]});
    }
    return p;
}

std::string Numbers(V v) {
    char text[96];
    std::snprintf(text, sizeof text, "%g %g %g", double(v.x), double(v.y), double(v.z));
    return text;
}

// Rotations (w x y z) that turn a joint frame's x axis, the twist axis, along the limb.
constexpr const char* kTwistAlongX = "1 0 0 0";
// A half turn about y, which takes x to -x.
constexpr const char* kTwistAlongMinusX = "0 0 1 0";
// A quarter turn about z, which takes x to +y; the next one turns the other way, to -y.
constexpr const char* kTwistUp = "0.70710678 0 0 0.70710678";
constexpr const char* kTwistDown = "0.70710678 0 0 -0.70710678";

struct BodyRow {
    int bone;
    float mass;
    const char* shape; // the <shape .../> attributes
    V offset;          // the body in its bone's frame
};

// The masses add up to 75. Legs use capsules along y and arms along x, each moved half a limb from
// its joint: the thigh's half height and radius, 0.14 + 0.07, equal its offset of 0.21, so one end
// lies at the hip.
const BodyRow kBodies[] = {
    {rider::kPelvis, 12, "type=\"box\" halfExtents=\"0.15 0.1 0.1\"", {0, 0, 0}},
    {rider::kLeftThigh, 8, "type=\"capsule\" radius=\"0.07\" halfHeight=\"0.14\" axis=\"1\"", {0, -0.21f, 0}},
    {rider::kLeftCalf,
     4,
     "type=\"capsule\" radius=\"0.055\" halfHeight=\"0.155\" axis=\"1\"",
     {0, -0.21f, 0}},
    {rider::kRightThigh,
     8,
     "type=\"capsule\" radius=\"0.07\" halfHeight=\"0.14\" axis=\"1\"",
     {0, -0.21f, 0}},
    {rider::kRightCalf,
     4,
     "type=\"capsule\" radius=\"0.055\" halfHeight=\"0.155\" axis=\"1\"",
     {0, -0.21f, 0}},
    {rider::kSpine0, 25, "type=\"box\" halfExtents=\"0.17 0.22 0.11\"", {0, 0.22f, 0}},
    {rider::kLeftUpperArm,
     2.5f,
     "type=\"capsule\" radius=\"0.05\" halfHeight=\"0.09\" axis=\"0\"",
     {0.14f, 0, 0}},
    {rider::kLeftForeArm,
     2,
     "type=\"capsule\" radius=\"0.045\" halfHeight=\"0.1\" axis=\"0\"",
     {0.15f, 0, 0}},
    {rider::kHead, 5, "type=\"box\" halfExtents=\"0.1 0.12 0.11\"", {0, 0.1f, 0}},
    {rider::kRightUpperArm,
     2.5f,
     "type=\"capsule\" radius=\"0.05\" halfHeight=\"0.09\" axis=\"0\"",
     {-0.14f, 0, 0}},
    {rider::kRightForeArm,
     2,
     "type=\"capsule\" radius=\"0.045\" halfHeight=\"0.1\" axis=\"0\"",
     {-0.15f, 0, 0}},
};

// A bone without a row gets the pelvis's row, whose offset is zero; InBody then measures from the
// bone's own origin.
const BodyRow& Row(int bone) {
    for (const BodyRow& row : kBodies) {
        if (row.bone == bone) {
            return row;
        }
    }
    return kBodies[0];
}

// Where a joint at the child bone's origin lies in a body's frame (bind pose, no
// rotations: a difference of positions).
V InBody(int bodyBone, int jointBone) {
    // For a body's own joint this is the offset reversed: the thigh's body lies 0.21 below the
    // hip, so the hip is at (0, 0.21, 0) in its frame.
    return Sub(BindPosition(jointBone), Add(BindPosition(bodyBone), Row(bodyBone).offset));
}

// Both bodies get the same point, the child bone's origin, each in its own frame, and the same
// twist frame. As neither is rotated in the bind pose, the two halves of the joint coincide there.
std::string ConeTwist(int parent, int child, const char* twistFrame, float swing1, float swing2,
                      float twist) {
    char limits[96];
    std::snprintf(limits, sizeof limits, "swing1=\"%g\" swing2=\"%g\" twist=\"%g\"", double(swing1),
                  double(swing2), double(twist));
    return std::string("  <joint type=\"conetwist\" bodyA=\"") + rider::kBones[size_t(parent)].name +
           "\" bodyB=\"" + rider::kBones[size_t(child)].name + "\"\n         positionA=\"" +
           Numbers(InBody(parent, child)) + "\" rotationA=\"" + twistFrame + "\" positionB=\"" +
           Numbers(InBody(child, child)) + "\" rotationB=\"" + twistFrame + "\"\n         " + limits + "/>\n";
}

std::string Hinge(int parent, int child, const char* axis, float low, float high) {
    char limits[64];
    std::snprintf(limits, sizeof limits, "low=\"%g\" high=\"%g\"", double(low), double(high));
    return std::string("  <joint type=\"hinge\" bodyA=\"") + rider::kBones[size_t(parent)].name +
           "\" bodyB=\"" + rider::kBones[size_t(child)].name + "\"\n         pivotA=\"" +
           Numbers(InBody(parent, child)) + "\" pivotB=\"" + Numbers(InBody(child, child)) + "\" axisA=\"" +
           axis + "\" axisB=\"" + axis + "\"\n         " + limits + "/>\n";
}

} // namespace

std::string RagdollEntryName(bool male) {
    return std::string("data\\common\\Characters\\ragdoll\\ragdoll_") + (male ? "male" : "female") + ".xml";
}

// The flag changes only the words in the opening XML comment; bodies and joints are the same for
// both files.
std::string MakeRagdollFile(bool male) {
    std::string text = std::string("<!-- The rider's ragdoll (") + (male ? "male" : "female") +
                       "), made by the content builder from the rider skeleton's bind pose. -->\n"
                       "<physics version=\"1\">\n";
    for (const BodyRow& row : kBodies) {
        char attributes[256];
        std::snprintf(attributes, sizeof attributes,
                      "mass=\"%g\" friction=\"0.7\" restitution=\"0.05\" linearDamping=\"0.05\" "
                      "angularDamping=\"0.85\"",
                      double(row.mass));
        text += std::string("  <body name=\"") + rider::kBones[size_t(row.bone)].name + "\" " + attributes +
                "\n        position=\"" + Numbers(row.offset) + "\" rotation=\"1 0 0 0\">\n    <shape " +
                row.shape + "/>\n  </body>\n";
    }
    using namespace rider;
    text += ConeTwist(kPelvis, kSpine0, kTwistUp, 0.5f, 0.5f, 0.35f);
    text += ConeTwist(kPelvis, kLeftThigh, kTwistDown, 0.9f, 0.5f, 0.3f);
    text += ConeTwist(kPelvis, kRightThigh, kTwistDown, 0.9f, 0.5f, 0.3f);
    text += Hinge(kLeftThigh, kLeftCalf, "1 0 0", -0.05f, 2.4f);
    text += Hinge(kRightThigh, kRightCalf, "1 0 0", -0.05f, 2.4f);
    text += ConeTwist(kSpine0, kHead, kTwistUp, 0.6f, 0.6f, 0.6f);
    text += ConeTwist(kSpine0, kLeftUpperArm, kTwistAlongX, 1.2f, 1.2f, 0.7f);
    text += ConeTwist(kSpine0, kRightUpperArm, kTwistAlongMinusX, 1.2f, 1.2f, 0.7f);
    // Bending both arms forward turns them opposite ways about y, so the right elbow's range is
    // the left one's negated and swapped. The knees bend about x, which mirroring leaves alone,
    // and share one range.
    text += Hinge(kLeftUpperArm, kLeftForeArm, "0 1 0", -2.4f, 0.05f);
    text += Hinge(kRightUpperArm, kRightForeArm, "0 1 0", -0.05f, 2.4f);
    return text + "</physics>\n";
}

} // namespace content
