/*
 * Builds small scenes on a fixed ground slab, steps the world in slices of 0.02 seconds and checks
 * where bodies end up, how fast they move and what warnings were reported. The tests hold a
 * reference to the bodies and joints they make: these are added to the world, simulated, removed
 * again and then released. Physical results are compared with tolerances, since contacts and step
 * counts are not exact, while refused values are checked against the exact warning text.
 */
#include "PhysTestUtil.h"

#include "kit/phys/Constraint.h"
#include "kit/phys/Keyframe.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace kit::phys;
using namespace phystest;

namespace {

struct Scene : ::testing::Test {
    World world;
    Body* ground = nullptr;
    void SetUp() override {
        // Starts a fresh record, so a test that counts report lines sees none from the test
        // before.
        RecordReports();
        // The sizes are half extents: 0.5 up from a centre at -0.5 puts the top of the ground at y
        // = 0, the height the resting positions below are measured from.
        ground = MakeBox({50, 0.5f, 50}, 0, {0, -0.5f, 0});
        world.AddBody(ground);
    }
    void TearDown() override { ground->RemoveReference(); }
    void Run(float seconds, float step = 0.02f) {
        // The float sum can round to one step more or less than seconds / step, so checks on
        // distance travelled need room for at least one step.
        for (float t = 0; t < seconds; t += step) {
            world.Step(step);
        }
    }
};

// For 30 degrees about z, q.z is 0.2588, upY is 0.866 and the result 0.524 radians. A box lying on
// its side gives about 1.57.
float Tilt(const Quat& q) {
    // Angle between the body's up axis and world up.
    float upY = 1 - 2 * (q.x * q.x + q.z * q.z);
    // Rounding can push upY slightly past 1 or -1, where acos would answer NaN.
    return std::acos(std::fmax(-1.0f, std::fmin(1.0f, upY)));
}

} // namespace

TEST_F(Scene, MassZeroIsFixedAndMassOneFalls) {
    Body* fixed = MakeSphere(0.5f, 0, {0, 5, 0});
    Body* falling = MakeSphere(0.5f, 1, {3, 5, 0});
    EXPECT_EQ(fixed->GetMotionType(), MotionType::Fixed);
    EXPECT_EQ(falling->GetMotionType(), MotionType::SphereInertia);
    world.AddBody(fixed);
    world.AddBody(falling);
    world.AddBody(falling); // already in: nothing
    // The ground and the two spheres; the repeated add must not count.
    EXPECT_EQ(world.GetBodyCount(), 3);
    Run(0.5f);
    EXPECT_FLOAT_EQ(fixed->GetPosition().y, 5);
    EXPECT_LT(falling->GetPosition().y, 4.0f);
    Run(3);
    // At rest the centre lies one radius, 0.5, above the ground.
    EXPECT_NEAR(falling->GetPosition().y, 0.5f, 0.05f);
    world.RemoveBody(fixed);
    world.RemoveBody(fixed);
    EXPECT_FALSE(fixed->IsInWorld());
    world.RemoveBody(falling);
    fixed->RemoveReference();
    falling->RemoveReference();
}

TEST_F(Scene, MotionTypeSwitchKeepsPropertiesAndMembership) {
    Body* box = MakeBox({0.5f, 0.5f, 0.5f}, 2, {0, 3, 0}, MakeFilterWord(3, 4));
    box->SetProperty(8192, 77);
    world.AddBody(box);
    // Switched while in the world and by way of Fixed, so the mass of 2 has to survive a type that
    // does not move.
    box->SetMotionType(MotionType::Keyframed);
    box->SetMotionType(MotionType::Fixed);
    box->SetMotionType(MotionType::BoxInertia);
    EXPECT_TRUE(box->IsInWorld());
    EXPECT_EQ(box->GetProperty(8192), 77);
    EXPECT_EQ(box->GetFilter(), MakeFilterWord(3, 4));
    EXPECT_FLOAT_EQ(box->GetMass(), 2);
    Run(1);
    EXPECT_LT(box->GetPosition().y, 2.5f); // dynamic again: it falls
    world.RemoveBody(box);
    box->RemoveReference();
}

TEST_F(Scene, KeyframedPlatformCarriesRestingBoxAndTeleportGivesNoVelocity) {
    Body* platform = MakeBody(CreateBoxShape({2, 0.25f, 2}), 0, {0, 2, 0}, MotionType::Keyframed);
    EXPECT_EQ(platform->GetMotionType(), MotionType::Keyframed);
    // The platform's top is at 2.25 and the box's half height is 0.3, so it rests at 2.55; it
    // starts 0.01 above that and settles first.
    Body* box = MakeBox({0.3f, 0.3f, 0.3f}, 1, {0, 2.56f, 0});
    world.AddBody(platform);
    world.AddBody(box);
    Run(1); // settle
    platform->SetLinearVelocity({1, 0, 0});
    Run(1.5f);
    EXPECT_NEAR(platform->GetPosition().x, 1.5f, 0.03f);
    // Looser than the platform's own tolerance, because friction has to bring the box up to speed
    // before it keeps pace.
    EXPECT_NEAR(box->GetPosition().x, 1.5f, 0.15f);
    EXPECT_NEAR(box->GetLinearVelocity().x, 1.0f, 0.1f);
    // A jump in position leaves the keyframed velocity as set.
    platform->SetPosition({10, 2, 0});
    EXPECT_FLOAT_EQ(platform->GetLinearVelocity().x, 1);
    world.Step(0.02f);
    // The new position plus one step at the old speed: 10 + 1 x 0.02.
    EXPECT_NEAR(platform->GetPosition().x, 10.02f, 1e-4);
    world.RemoveBody(box);
    world.RemoveBody(platform);
    box->RemoveReference();
    platform->RemoveReference();
}

TEST_F(Scene, ActivateOutsideWorldDoesNothingAndNonFiniteIsIgnored) {
    Body* box = MakeBox({0.5f, 0.5f, 0.5f}, 1, {0, 3, 0});
    box->Activate();
    EXPECT_FALSE(box->IsActive());
    box->SetPosition({NAN, 0, 0});
    box->SetLinearVelocity({0, INFINITY, 0});
    box->SetMass(NAN);
    EXPECT_FLOAT_EQ(box->GetPosition().y, 3);
    EXPECT_FLOAT_EQ(box->GetLinearVelocity().y, 0);
    EXPECT_FLOAT_EQ(box->GetMass(), 1);
    // One line for each of the three refused setters; Activate outside the world reports nothing.
    EXPECT_EQ(RecordingReports::lines.size(), 3u);
    box->RemoveReference();
}

// A refused value is named in the warning, with the body it was meant for, so that the
// game's log can say whose body was handed it.
TEST_F(Scene, ARefusedValueIsNamedInTheWarningWithItsBody) {
    struct Case {
        // A plain function pointer is enough, as the lambdas capture nothing and get the body as
        // an argument.
        void (*give)(Body& body);
        const char* line;
    };
    const Case cases[] = {
        {[](Body& b) {
             b.SetPosition({NAN, 0, 1.5f});
         },
         "warning Body::SetPosition: value (nan, 0, 1.5) is not finite, ignored"},
        {[](Body& b) {
             b.SetRotation({0, 0, 0, 0});
         },
         "warning Body::SetRotation: value (0, 0, 0, 0) is not finite or has no length, ignored"},
        {[](Body& b) {
             b.SetLinearVelocity({0, -INFINITY, 0});
         },
         "warning Body::SetLinearVelocity: value (0, -inf, 0) is not finite, ignored"},
        {[](Body& b) {
             b.SetAngularVelocity({NAN, NAN, NAN});
         },
         "warning Body::SetAngularVelocity: value (nan, nan, nan) is not finite, ignored"},
        {[](Body& b) { b.SetMass(0); },
         "warning Body::SetMass: value 0 is not finite or not above 0, ignored"},
        {[](Body& b) {
             b.SetInertia({1, -1, 1});
         },
         "warning Body::SetInertia: value (1, -1, 1) is not finite or has a part below 0, ignored"},
        {[](Body& b) {
             b.ApplyPointImpulse({1, 0, 0}, {0, INFINITY, 0});
         },
         "warning Body::ApplyPointImpulse: value (0, inf, 0) is not finite, ignored"},
        {[](Body& b) { b.SetFriction(NAN); }, "warning Body::SetFriction: value nan is not finite, ignored"},
    };
    Body* box = MakeBox({0.5f, 0.5f, 0.5f}, 1, {0, 3, 0});
    for (const Case& c : cases) {
        // Clears the record for each case, so comparing whole vectors also proves that a refused
        // call warns just once.
        RecordReports();
        c.give(*box);
        EXPECT_EQ(RecordingReports::lines, std::vector<std::string>{c.line});
        EXPECT_EQ(RecordingReports::warnedBodies, std::vector<const Body*>{box}) << c.line;
    }
    EXPECT_FLOAT_EQ(box->GetPosition().y, 3);
    EXPECT_FLOAT_EQ(box->GetMass(), 1);
    box->RemoveReference();
}

TEST_F(Scene, CentreOfMassNearBaseRightsTallBoxAndWithoutItFalls) {
    // Quaternions are written w first and hold half the angle: 0.2618 radians is 15 degrees, for a
    // turn of 30.
    Quat tipped{std::cos(0.2618f), 0, 0, std::sin(0.2618f)}; // 30 degrees about z
    auto drop = [&](bool lowCentre) {
        // Tipped by 30 degrees, the lowest corner is 0.866 + 0.125 = 0.991 below the centre, so a
        // height of 1.2 starts the box clear of the ground.
        Body* box = MakeBox({0.25f, 1.0f, 0.25f}, 10, {0, 1.2f, 0});
        box->SetRotation(tipped);
        if (lowCentre) {
            // The centre of mass now sits 0.1 above the base instead of 1.0. With a half width of
            // 0.25 the box tips over beyond about 68 degrees instead of 14, so from 30 it rights
            // itself.
            box->SetCenterOfMass({0, -0.9f, 0});
        }
        world.AddBody(box);
        Run(4);
        float tilt = Tilt(box->GetRotation());
        world.RemoveBody(box);
        box->RemoveReference();
        return tilt;
    };
    EXPECT_LT(drop(true), 0.1f);
    EXPECT_GT(drop(false), 1.2f);
}

TEST_F(Scene, MovingTheCentreKeepsPoseAndImpulseAtItAddsNoSpin) {
    Body* box = MakeBox({0.5f, 1, 0.5f}, 2, {1, 5, 2});
    box->SetRotation({std::cos(0.3f), std::sin(0.3f), 0, 0});
    world.AddBody(box);
    Vec3 before = box->GetPosition();
    box->SetCenterOfMass({0.2f, -0.5f, 0.1f});
    EXPECT_NEAR(box->GetPosition().x, before.x, 1e-5);
    EXPECT_NEAR(box->GetPosition().y, before.y, 1e-5);
    EXPECT_NEAR(box->GetPosition().z, before.z, 1e-5);
    box->SetCenterOfMass({0, 0.3f, 0}); // again, as a bike's mass shift does every frame
    EXPECT_NEAR(box->GetPosition().y, before.y, 1e-5);
    box->ApplyPointImpulse({3, 0, 1}, box->GetCenterOfMassInWorld());
    Vec3 w = box->GetAngularVelocity();
    EXPECT_NEAR(w.x * w.x + w.y * w.y + w.z * w.z, 0, 1e-8);
    // Impulse over mass: 3 / 2. No step is run in this test, so gravity has added nothing to the
    // velocities.
    EXPECT_NEAR(box->GetLinearVelocity().x, 1.5f, 1e-5);
    box->ApplyPointImpulse({3, 0, 0}, {1, 7, 2}); // above the centre: spins
    EXPECT_GT(std::fabs(box->GetAngularVelocity().z), 0.1f);
    world.RemoveBody(box);
    box->RemoveReference();
}

TEST_F(Scene, HardKeyframeReachesThePoseInOneStep) {
    Body* box = MakeBody(CreateBoxShape({1, 0.5f, 2}), 0, {0, 5, 0}, MotionType::Keyframed);
    world.AddBody(box);
    Pose target{{0.3f, 5.1f, -0.2f}, {std::cos(0.05f), 0, std::sin(0.05f), 0}};
    // Sets the velocities that cover the whole way in the given time, here 0.3 / 0.02 = 15 along
    // x, so the step that follows must have the same length.
    ApplyHardKeyframe(*box, target, 0.02f);
    world.Step(0.02f);
    EXPECT_NEAR(box->GetPosition().x, 0.3f, 1e-4);
    EXPECT_NEAR(box->GetPosition().z, -0.2f, 1e-4);
    EXPECT_NEAR(box->GetRotation().y, std::sin(0.05f), 1e-4);
    world.RemoveBody(box);
    box->RemoveReference();
}

TEST_F(Scene, SoftKeyframeSteersToThePoseWithLimitedAcceleration) {
    Body* car = MakeBody(CreateBoxShape({1, 0.5f, 2}), 0, {0, 5, 0}, MotionType::Keyframed);
    world.AddBody(car);
    SoftKeyframeParams soft; // every factor 5, as traffic uses in slow motion
    soft.maxLinearAcceleration = 50.0f;
    Pose target{{10, 5, 0}, {std::cos(0.5f), 0, std::sin(0.5f), 0}};
    // Called once without a step, to check the velocity it sets from rest before any movement.
    ApplySoftKeyframe(*car, target, soft, 0.02f);
    EXPECT_NEAR(car->GetLinearVelocity().x, 1.0f, 1e-4); // 5 x (50 - 0) x 0.02 = 5, capped at 50 x 0.02
    float fastest = 0;
    for (int i = 0; i < 250; ++i) {
        ApplySoftKeyframe(*car, target, soft, 0.02f);
        world.Step(0.02f);
        fastest = std::fmax(fastest, car->GetLinearVelocity().x);
        EXPECT_LT(car->GetPosition().x, 12.0f); // the overshoot of its gains, no more
    }
    EXPECT_NEAR(car->GetPosition().x, 10, 0.05f);
    EXPECT_NEAR(car->GetRotation().y, std::sin(0.5f), 0.01f);
    // The limit holds back the change per call, at most 50 x 0.02 = 1, and not the speed itself,
    // which builds up over several calls.
    EXPECT_GT(fastest, 5.0f);
    world.RemoveBody(car);
    car->RemoveReference();
}

TEST_F(Scene, ConeTwistJointHoldsBoneToItsParent) {
    Body* parent = MakeBox({0.2f, 0.2f, 0.2f}, 0, {0, 5, 0});
    Body* bone = MakeBox({0.1f, 0.5f, 0.1f}, 1, {0, 4.3f, 0});
    world.AddBody(parent);
    world.AddBody(bone);
    Quat down{std::cos(-0.785398f), 0, 0, std::sin(-0.785398f)}; // the twist axis x turned to -y
    // Both pivots start at the same point: 5 - 0.2 on the parent and 4.3 + 0.5 on the bone are
    // both 4.8, so the joint begins without a pull.
    Constraint* joint = Constraint::CreateConeTwist(parent, bone, Pose{{0, -0.2f, 0}, down},
                                                    Pose{{0, 0.5f, 0}, down}, 0.5f, 0.5f, 0.2f);
    world.AddConstraint(joint);
    bone->ApplyLinearImpulse({3, 0, 0});
    Run(2);
    Vec3 p = bone->GetPosition();
    // Distance from the pivot at y = 4.8 to the bone's centre, which stays 0.5 however the bone
    // swings.
    float reach = std::sqrt(p.x * p.x + (p.y - 4.8f) * (p.y - 4.8f) + p.z * p.z);
    EXPECT_NEAR(reach, 0.5f, 0.05f);
    // Allows an angle of 0.6, a little more than the 0.5 given to the joint: 0.5 x sin(0.6) is
    // about 0.28.
    EXPECT_LT(std::fabs(p.x), 0.5f * std::sin(0.6f)); // within the swing cone
    // The joint leaves the world before the two bodies it links.
    world.RemoveConstraint(joint);
    joint->RemoveReference();
    world.RemoveBody(bone);
    world.RemoveBody(parent);
    bone->RemoveReference();
    parent->RemoveReference();
}
