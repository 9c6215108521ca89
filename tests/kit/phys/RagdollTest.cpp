// The ragdoll file reader (each bad element dropped with its warning), the bodies and
// joints in and out of a world, the mapper both ways and the start velocities.
#include "kit/phys/Ragdoll.h"
#include "kit/phys/Body.h"
#include "kit/phys/Shape.h"
#include "kit/phys/World.h"
#include "tests/kit/phys/PhysTestUtil.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

using namespace kit::phys;

namespace {

// A three-bone chain: 0 root, 1 upper, 2 lower; bodies on 1 and 2.
int BoneOf(const std::string& name) {
    if (name == "upper")
        return 1;
    if (name == "lower")
        return 2;
    if (name == "root")
        return 0;
    // -1 stands for an unknown bone; the case with "elbow" relies on it to get its warning.
    return -1;
}

const std::vector<int> kParents = {-1, 0, 1};

// The body sits 0.3 below its bone's origin, an offset the mapper test reckons with. The closing
// newline gives the element its own line, which the line numbers in the warnings depend on.
std::string BodyText(
    const std::string& name, const std::string& extra = "mass=\"2\"",
    const std::string& shape = "<shape type=\"capsule\" radius=\"0.1\" halfHeight=\"0.2\" axis=\"1\"/>") {
    return "<body name=\"" + name + "\" " + extra + " position=\"0 -0.3 0\">" + shape + "</body>\n";
}

// The hinge lies 0.3 below the upper body's centre and 0.3 above the lower one's, which is the
// lower bone's own origin. It turns about x from 0 to 2 radians.
const std::string kKnee = "<joint type=\"hinge\" bodyA=\"upper\" bodyB=\"lower\" pivotA=\"0 -0.3 0\" "
                          "pivotB=\"0 0.3 0\" axisA=\"1 0 0\" axisB=\"1 0 0\" low=\"0\" high=\"2\"/>\n";

std::string File(const std::string& elements) {
    return "<physics version=\"1\">\n" + elements + "</physics>\n";
}

bool Read(const std::string& text, RagdollTemplates& out, std::vector<std::string>& warnings,
          std::string& error) {
    return ReadRagdollFile(text.data(), text.size(), "test.xml", BoneOf, &out, &warnings, &error);
}

Pose At(float x, float y, float z, Quat q = {}) { return Pose{{x, y, z}, q}; }

// q and -q are the same rotation, so the sign of the dot product first brings b's quaternion to
// a's side. Without it a correct result could fail with its components negated.
void ExpectNear(const Pose& a, const Pose& b, float tolerance) {
    EXPECT_NEAR(a.position.x, b.position.x, tolerance);
    EXPECT_NEAR(a.position.y, b.position.y, tolerance);
    EXPECT_NEAR(a.position.z, b.position.z, tolerance);
    const float sign = a.rotation.w * b.rotation.w + a.rotation.x * b.rotation.x +
                                   a.rotation.y * b.rotation.y + a.rotation.z * b.rotation.z <
                               0
                           ? -1.0f
                           : 1.0f;
    EXPECT_NEAR(a.rotation.w, sign * b.rotation.w, tolerance);
    EXPECT_NEAR(a.rotation.x, sign * b.rotation.x, tolerance);
    EXPECT_NEAR(a.rotation.y, sign * b.rotation.y, tolerance);
    EXPECT_NEAR(a.rotation.z, sign * b.rotation.z, tolerance);
}

} // namespace

// A bad element costs that element alone: the read still succeeds, with one warning. Broken XML or
// version 2 makes the whole read fail.
TEST(RagdollFile, EachBadElementIsDroppedWithItsWarning) {
    struct Case {
        const char* what;
        std::string element;
        const char* warned; // "" when kept
    } cases[] = {
        {"good body", BodyText("lower"), ""},
        {"unknown bone", BodyText("elbow"), "<body name=\"elbow\"> (line 3) dropped: no bone of that name"},
        {"second body", BodyText("upper"),
         "<body name=\"upper\"> (line 3) dropped: a second body of that name"},
        {"mass 0", BodyText("lower", "mass=\"0\""), "dropped: mass must be positive"},
        {"mass nan", BodyText("lower", "mass=\"nan\""), "dropped: attribute mass needs 1 finite numbers"},
        {"bad shape",
         BodyText("lower", "mass=\"1\"", "<shape type=\"capsule\" radius=\"-1\" halfHeight=\"1\"/>"),
         "dropped: capsule needs a positive radius"},
        {"joint to nothing",
         "<joint type=\"hinge\" bodyA=\"upper\" bodyB=\"foot\" pivotA=\"0 0 0\" pivotB=\"0 0 0\" axisA=\"1 0 "
         "0\" "
         "axisB=\"1 0 0\" low=\"0\" high=\"1\"/>\n",
         "dropped: a joint needs two bodies of the file"},
        {"unknown joint", "<joint type=\"ball\" bodyA=\"upper\" bodyB=\"lower\"/>\n",
         "dropped: unknown joint type ball"},
        {"limit beyond pi",
         "<joint type=\"conetwist\" bodyA=\"upper\" bodyB=\"lower\" swing1=\"4\" swing2=\"0.5\" "
         "twist=\"0.5\"/>\n",
         "dropped: attribute swing1 lies beyond +-pi"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const bool isBody = c.element.rfind("<body", 0) == 0;
        // The upper body first, then the case, then (for joints) the lower body they need.
        const std::string text =
            File(BodyText("upper") + (isBody ? c.element : BodyText("lower")) + (isBody ? "" : c.element));
        RagdollTemplates read;
        std::vector<std::string> warnings;
        std::string error;
        ASSERT_TRUE(Read(text, read, warnings, error)) << error;
        // An empty text marks a case that is kept: no warning, and both bodies come through.
        if (*c.warned == 0) {
            EXPECT_TRUE(warnings.empty());
            EXPECT_EQ(read.bodies.size(), 2u);
        } else {
            ASSERT_EQ(warnings.size(), 1u);
            EXPECT_NE(warnings[0].find(std::string("test.xml: ")), std::string::npos) << warnings[0];
            EXPECT_NE(warnings[0].find(c.warned), std::string::npos) << warnings[0];
        }
    }
    RagdollTemplates read;
    std::vector<std::string> warnings;
    std::string error;
    EXPECT_FALSE(Read("<physics version=\"1\"><body", read, warnings, error));
    EXPECT_NE(error.find("test.xml: broken XML"), std::string::npos) << error;
    EXPECT_TRUE(read.bodies.empty());
    EXPECT_FALSE(Read("<physics version=\"2\"/>", read, warnings, error));
}

TEST(KitRagdoll, MapperRoundTripsAndVelocitiesReachTheSecondPose) {
    RagdollTemplates templates;
    std::vector<std::string> warnings;
    std::string error;
    ASSERT_TRUE(Read(File(BodyText("upper") + BodyText("lower") + kKnee), templates, warnings, error));
    ASSERT_TRUE(warnings.empty());
    std::unique_ptr<Ragdoll> ragdoll(Ragdoll::Create(templates, kParents, RagdollBodySettings{}));
    ASSERT_NE(ragdoll, nullptr);
    EXPECT_EQ(ragdoll->GetBodyCount(), 2);
    EXPECT_EQ(ragdoll->GetJointCount(), 1);
    // Body indices differ from bone indices: body 0 rides on bone 1, whose parent, the root, has
    // no body, hence -1. Body 1 rides on bone 2 and finds body 0 through bone 1.
    EXPECT_EQ(ragdoll->GetBodyParent(0), -1);
    EXPECT_EQ(ragdoll->GetBodyParent(1), 0);

    // A bent chain: bodies at bone x offset, and back to the same bones.
    const Quat bend{std::cos(0.4f), std::sin(0.4f), 0, 0};
    const std::vector<Pose> bones = {At(1, 2, 3), At(1, 3, 3, bend), At(1, 2.6f, 3.2f, bend)};
    std::vector<Pose> bodies, back;
    ragdoll->BodiesFromBones(bones, bodies);
    ASSERT_EQ(bodies.size(), 2u);
    EXPECT_NEAR(bodies[0].position.x, 1.0f, 1e-6f);
    // The offset (0, -0.3, 0) turns with the bone: 0.3 x cos 0.8 = 0.209, which puts the body at y
    // = 2.791 instead of 2.7.
    EXPECT_NEAR(bodies[0].position.y, 3.0f - 0.3f * std::cos(0.8f), 1e-5f);
    // Three bones have to come back from two bodies. The bone poses go in as well, because the
    // root has no body to be read from.
    ragdoll->BonesFromBodies(bodies, bones, back);
    ASSERT_EQ(back.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        ExpectNear(back[size_t(i)], bones[size_t(i)], 1e-5f);
    }

    // Half a second to a pose 1 m along x: every body at 2 m/s before the first step.
    std::vector<Pose> moved = bodies;
    for (Pose& pose : moved) {
        pose.position.x += 1;
    }
    World world;
    ragdoll->AddToWorld(world);
    EXPECT_EQ(world.GetBodyCount(), 2);
    // The second pose and the time give the speed: 1 / 0.5 = 2 along x. The rotations are equal,
    // so the angular velocity is zero.
    ragdoll->SetPose(bodies, &moved, 0.5f);
    for (int k = 0; k < 2; ++k) {
        EXPECT_NEAR(ragdoll->GetBody(k)->GetLinearVelocity().x, 2.0f, 1e-5f);
        EXPECT_NEAR(ragdoll->GetBody(k)->GetAngularVelocity().x, 0.0f, 1e-5f);
    }
    ragdoll->SetPose(bodies, &moved, 0.0f); // no time: at rest
    EXPECT_EQ(ragdoll->GetBody(0)->GetLinearVelocity().x, 0.0f);
    // The world was declared after the ragdoll and so is destroyed first; the bodies must be out
    // of it by then.
    ragdoll->RemoveFromWorld();
    EXPECT_EQ(world.GetBodyCount(), 0);
    EXPECT_FALSE(ragdoll->IsInWorld());

    RagdollTemplates none;
    EXPECT_EQ(Ragdoll::Create(none, kParents, RagdollBodySettings{}), nullptr);
}

TEST(KitRagdoll, CapsulesRestOnTheGround) {
    World world;
    Body* ground = phystest::MakeBox({10, 0.5f, 10}, 0, {0, -0.5f, 0});
    world.AddBody(ground);
    // Radius 0.2 and half height 0.5 along x (axis 0): the bounds reach 0.5 + 0.2 = 0.7 in x and
    // 0.2 in y. The tolerance of 0.06 leaves room for a collision margin.
    Shape* capsule = CreateCapsuleShape(0.2f, 0.5f, 0);
    ASSERT_NE(capsule, nullptr);
    EXPECT_EQ(capsule->GetType(), ShapeType::Capsule);
    const Aabb box = capsule->GetAabb(Pose{});
    EXPECT_NEAR(box.max.x, 0.7f, 0.06f);
    EXPECT_NEAR(box.max.y, 0.2f, 0.06f);
    Body* body = phystest::MakeBody(capsule, 3, {0, 1, 0});
    world.AddBody(body);
    for (int i = 0; i < 200; ++i) {
        world.Step(0.02f);
    }
    // The ground's top is at y = 0, so a capsule lying on its side rests with its centre one
    // radius up.
    EXPECT_NEAR(body->GetPosition().y, 0.2f, 0.03f);
    // A radius of 0 is refused, and so is axis 3, as the axes run from 0 to 2.
    EXPECT_EQ(CreateCapsuleShape(0, 1, 1), nullptr);
    EXPECT_EQ(CreateCapsuleShape(1, 1, 3), nullptr);
    world.RemoveBody(body);
    world.RemoveBody(ground);
    body->RemoveReference();
    ground->RemoveReference();
}
