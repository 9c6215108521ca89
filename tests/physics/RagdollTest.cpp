// The riders' ragdolls on the built rider model and ragdoll files: the count in the
// world, inert ragdolls from bad models and files, the mapper round trip in animated
// poses, the start velocities, the explosion rule, the velocity blend, a fall onto a
// box, and the fade and culling of the drawing.
#include "physics/Ragdoll.h"
#include "core/FileSystem.h"
#include "kit/gfx/camera.h"
#include "kit/gfx/frame.h"
#include "kit/gfx/hierarchy.h"
#include "kit/phys/Body.h"
#include "kit/phys/Ragdoll.h"
#include "kit/phys/Shape.h"
#include "kit/phys/World.h"
#include "physics/HAnimUtil.h"
#include "physics/PhysicsEngine.h"
#include "physics/RigidBody.h"
#include "render/AnimatedClump.h"
#include "render/Camera.h"
#include "tests/render/NullGraphics.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <vector>

namespace {

// Both paths begin with <PP>, which stands for data\pc only once SetUp has registered it, so they
// are usable from a test body but not before.
constexpr const char* kModel = "<PP>\\Characters\\Male_1\\charA.dff";
constexpr const char* kClip = "<PP>\\Characters\\Anims\\ride_normal.anm";

// Gives each test a graphics device, the registered paths and archive, and a running physics
// engine. The fixture owns the models while the tests hold their ragdolls as locals, so a ragdoll
// is destroyed before the model it was built on.
class RagdollTest : public NullGraphics {
protected:
    void SetUp() override {
        StartGraphics(160, 120);
        // The archive is copied from the run folder into the test's own folder before AddDataFile
        // names it below.
        testsupport::WriteFile(
            testsupport::TestFolder() + "/data/characters.dat",
            testsupport::ReadFile(testsupport::RunFolder() + "/data/pc/characters/characters.dat"));
        FileSystem* files = FileSystem::Instance();
        files->SetPath("<PP>", "data\\pc");
        files->SetPath("<CP>", "data\\common");
        files->SetPath("<TP>", "pc");
        files->AddDataFile("data\\characters.dat", false);
        // A fatal failure here makes GoogleTest skip the test body, but TearDown still runs.
        ASSERT_TRUE(PhysicsEngine::Instance()->Init());
    }
    void TearDown() override {
        // The models go first, while the graphics device they were loaded on is still up; the base
        // class takes that down last.
        models.clear();
        PhysicsEngine::Instance()->Shutdown();
        FileSystem* files = FileSystem::Instance();
        files->RemoveDataFile("data\\characters.dat");
        files->RemovePath("<PP>");
        files->RemovePath("<CP>");
        files->RemovePath("<TP>");
        NullGraphics::TearDown();
    }
    // Loads a fresh rider on each call, so ragdolls in one test don't share a skeleton unless they
    // are given the same pointer. The fixture keeps ownership and the returned pointer is only
    // borrowed. EXPECT is used because ASSERT can't return from a function that has a result.
    AnimatedClump* Model() {
        auto model = std::make_unique<AnimatedClump>();
        EXPECT_TRUE(model->LoadClump(kModel, "", 0));
        // An update by no time, so the matrices are computed before a ragdoll reads them.
        model->Update(0);
        models.push_back(std::move(model));
        return models.back().get();
    }
    static kit::gfx::Hierarchy* HierarchyOf(Clump* clump) {
        return kit::gfx::FrameGetHierarchy(clump->GetFrame());
    }
    // Counts every body in the world, so a test that adds a ground box would have that included.
    static int WorldBodies() { return PhysicsEngine::Instance()->GetWorld()->GetBodyCount(); }

    // Holding pointers keeps each model at its address when the vector grows, so earlier results
    // of Model() stay valid.
    std::vector<std::unique_ptr<AnimatedClump>> models;
};

} // namespace

// Ten joints are exactly what it takes to link eleven bodies into one tree without a loop. Both
// the male and the female file must give this.
TEST_F(RagdollTest, TheBuiltFilesGiveElevenBodiesAndTenJointsWithoutAWarning) {
    for (bool male : {true, false}) {
        SCOPED_TRACE(male);
        Ragdoll ragdoll(Model(), male);
        EXPECT_EQ(ragdoll.GetBodies().size(), 11u);
        EXPECT_EQ(ragdoll.GetJointCount(), 10);
        ASSERT_NE(ragdoll.GetSpineBody(), nullptr);
        for (RigidBody* body : ragdoll.GetBodies()) {
            // The property marks the body as a ragdoll bone, so code that is handed only the
            // physics body can still recognise it.
            EXPECT_EQ(EntityGetProperty(body->GetBody(), kPropertyRagdollBone), 1);
            EXPECT_EQ(kit::phys::LayerOf(body->GetBody()->GetFilter()), Ragdoll::kLayer);
            EXPECT_GT(body->GetMass(), 0.0f);
        }
    }
    // Read after both ragdolls have been built and destroyed, so a warning from either stage fails
    // the test; the whole log is printed if it does.
    EXPECT_EQ(testsupport::ReadLog().find("WARNING"), std::string::npos) << testsupport::ReadLog();
    EXPECT_EQ(testsupport::ReadLog().find("ERROR"), std::string::npos) << testsupport::ReadLog();
    EXPECT_EQ(Ragdoll::GetSkeletonParents()[28], 27); // the head hangs on the neck
}

// The count is static and covers ragdolls that are in the world, not those that exist: six are
// built here and it stays 0 until the first activation.
TEST_F(RagdollTest, TheCountInTheWorldFollowsActivationAndRemoval) {
    std::vector<std::unique_ptr<Ragdoll>> pool;
    for (int i = 0; i < 6; ++i) {
        pool.push_back(std::make_unique<Ragdoll>(Model(), true));
    }
    EXPECT_EQ(Ragdoll::GetCountInWorld(), 0);
    EXPECT_EQ(WorldBodies(), 0);
    pool[0]->Activate(0.5f, Vector3(0, 1, 0), Vector3(0, 1, 1), 0);
    pool[1]->Activate(0.5f, Vector3(3, 1, 0), Vector3(3, 1, 1), 0);
    EXPECT_EQ(Ragdoll::GetCountInWorld(), 2);
    // Activating a ragdoll that is already in the world restarts it. It must not be counted again
    // or have its bodies added twice, hence still 2 ragdolls and 2 * 11 = 22 bodies.
    pool[1]->Activate(0.5f, Vector3(3, 1, 0), Vector3(3, 1, 1), 0);
    EXPECT_EQ(Ragdoll::GetCountInWorld(), 2);
    EXPECT_EQ(WorldBodies(), 22);
    // The result is the number of bodies taken out: 11 the first time, then 0, so a repeated
    // removal does no harm to the count.
    EXPECT_EQ(pool[0]->RemoveFromWorld(), 11);
    EXPECT_EQ(pool[0]->RemoveFromWorld(), 0);
    EXPECT_EQ(Ragdoll::GetCountInWorld(), 1);
    // The destructor has to take the bodies out and lower the count itself, as nobody called
    // RemoveFromWorld here.
    pool[1].reset(); // destroyed while active
    EXPECT_EQ(Ragdoll::GetCountInWorld(), 0);
    EXPECT_EQ(WorldBodies(), 0);
}

TEST_F(RagdollTest, BadModelsAndFilesGiveInertRagdolls) {
    // Hierarchies of 41 and 43 nodes: the message, no bodies, the skeleton table kept.
    const std::vector<int> before(Ragdoll::GetSkeletonParents(), Ragdoll::GetSkeletonParents() + 42);
    // One node too few and one too many around the expected 42, so the check must be for equality
    // and not for a minimum.
    for (int nodes : {41, 43}) {
        SCOPED_TRACE(nodes);
        Clump dummy;
        ASSERT_TRUE(dummy.CreateDummy());
        std::vector<int> ids(static_cast<size_t>(nodes));
        std::vector<int> flags(static_cast<size_t>(nodes), 0);
        for (int i = 0; i < nodes; ++i) {
            ids[size_t(i)] = i;
        }
        flags.back() = kit::gfx::kNodePop;
        kit::gfx::Hierarchy* chain = kit::gfx::HierarchyCreate(nodes, ids.data(), flags.data(), 0);
        ASSERT_NE(chain, nullptr);
        kit::gfx::FrameSetHierarchy(dummy.GetFrame(), chain);
        // Cleared before each construction, so that the single box expected below belongs to this
        // ragdoll.
        testsupport::ClearRecordedBoxes();
        Ragdoll ragdoll(&dummy, true);
        ASSERT_EQ(testsupport::RecordedBoxes().size(), 1u);
        EXPECT_EQ(testsupport::RecordedBoxes()[0],
                  "wrong number of bones (old=42) new=" + std::to_string(nodes) + "!\n");
        EXPECT_TRUE(ragdoll.IsInert());
        EXPECT_EQ(ragdoll.GetSpineBody(), nullptr);
        // An inert ragdoll has no bodies, so these three calls must return without doing anything,
        // and above all without counting it as being in the world.
        ragdoll.Activate(0.5f, Vector3(), Vector3(1, 0, 0), 0);
        ragdoll.Update(0.02f);
        ragdoll.Render();
        EXPECT_FALSE(ragdoll.IsActive());
        EXPECT_EQ(Ragdoll::GetCountInWorld(), 0);
        // The parent table is static and shared by all ragdolls. A rejected hierarchy must not
        // have written its own parents into it, or later ragdolls would use the wrong skeleton.
        EXPECT_EQ(std::vector<int>(Ragdoll::GetSkeletonParents(), Ragdoll::GetSkeletonParents() + 42),
                  before);
        // Detached before it is destroyed, so the frame isn't left with a pointer to a freed
        // hierarchy when the clump goes at the end of the pass.
        kit::gfx::FrameSetHierarchy(dummy.GetFrame(), nullptr);
        kit::gfx::HierarchyDestroy(chain);
    }

    // The model stays; its ragdoll file goes (the archive out), then comes back loose
    // without the spine.
    AnimatedClump* model = Model();
    // The model had to be loaded before this line; from here on the ragdoll file can't be found in
    // the archive.
    FileSystem::Instance()->RemoveDataFile("data\\characters.dat");
    Ragdoll missing(model, true);
    EXPECT_TRUE(missing.IsInert());
    EXPECT_NE(testsupport::ReadLog().find("Ragdoll::loadRelevantElementsFromXMLFile could not load "
                                          "<<CP>\\Characters\\ragdoll\\ragdoll_male.xml>"),
              std::string::npos);
    // Activated twice because a second call takes the path of a restart in a working ragdoll;
    // neither may raise the count.
    missing.Activate(0.5f, Vector3(), Vector3(1, 0, 0), 0);
    missing.Activate(0.5f, Vector3(), Vector3(1, 0, 0), 0);
    EXPECT_EQ(Ragdoll::GetCountInWorld(), 0);

    // SetUp maps <CP> to data\common, so this folder is where the loader looks for the loose file.
    std::filesystem::create_directories("data/common/Characters/ragdoll");
    testsupport::WriteFile(
        "data/common/Characters/ragdoll/ragdoll_male.xml",
        "<physics version=\"1\">\n"
        "<body name=\"Biped_Pelvis\" mass=\"10\"><shape type=\"box\" halfExtents=\"0.1 0.1 0.1\"/></body>\n"
        "<body name=\"Biped_Head\" mass=\"5\" position=\"0 0.1 0\"><shape type=\"sphere\" "
        "radius=\"0.1\"/></body>\n"
        "</physics>\n");
    Ragdoll spineless(model, true);
    EXPECT_EQ(spineless.GetBodies().size(), 2u);
    // Without a body of the spine's name the first body in the file, here the pelvis, takes its
    // place, so callers still get a usable body. The log names what was absent.
    EXPECT_EQ(spineless.GetSpineBody(), spineless.GetBodies()[0]);
    EXPECT_NE(testsupport::ReadLog().find("ragdoll_male.xml has no body \"Biped_Spine0\""),
              std::string::npos);
    // Registered again so that TearDown finds the entry it removes.
    FileSystem::Instance()->AddDataFile("data\\characters.dat", false);
}

// Maps the animated bones to bodies and straight back with no physics step between, so any
// difference comes from the mapping itself. Only eleven bodies carry the pose, so bones without a
// body of their own must be rebuilt from the others.
TEST_F(RagdollTest, BonesBodiesBonesReturnsTheAnimatedPose) {
    AnimatedClump* model = Model();
    ASSERT_TRUE(model->LoadAnimation(kClip));
    model->SetAnimation(0, 0);
    Ragdoll ragdoll(model, true);
    for (float time : {0.1f, 0.4f}) {
        SCOPED_TRACE(time);
        model->SetTime(time);
        model->Update(0);
        kit::gfx::Hierarchy* hierarchy = HierarchyOf(model);
        // A copy, because the ragdoll's Update writes its result into this same array.
        const std::vector<kit::gfx::Matrix> animated = hierarchy->matrices;
        // The root's own position is used as both start and target, so activation doesn't shift
        // the model and the poses can be compared in place.
        const Vector3 root = HAnimUtil::GetBonePosition(hierarchy, 0);
        ragdoll.Activate(0.0f, root, root, 0.0f); // at rest where the model is
        ragdoll.Update(0.0f);                     // bones written back from the bodies
        for (int bone = 0; bone < Ragdoll::kBoneCount; ++bone) {
            const kit::gfx::Matrix& a = animated[size_t(bone)];
            const kit::gfx::Matrix& b = hierarchy->matrices[size_t(bone)];
            for (auto [x, y] : {std::pair{a.right, b.right}, {a.up, b.up}, {a.at, b.at}, {a.pos, b.pos}}) {
                EXPECT_NEAR(x.x, y.x, 1e-5f) << bone;
                EXPECT_NEAR(x.y, y.y, 1e-5f) << bone;
                EXPECT_NEAR(x.z, y.z, 1e-5f) << bone;
            }
        }
        // Taken out so that the second time starts from a new activation in another pose.
        ragdoll.RemoveFromWorld();
    }
    EXPECT_NE(testsupport::ReadLog().find("time 0 is not above 0; the bodies start at rest"),
              std::string::npos);
}

// The start velocity is the way to the target divided by the time: (1 - 0) / 0.5 s = 2 m/s along x
// and nothing along y. Each body gets the same velocity and no spin, so the rider sets off as one
// piece.
TEST_F(RagdollTest, ActivationMovesEveryBodyTowardsTheTarget) {
    Ragdoll ragdoll(Model(), true);
    ragdoll.Activate(0.5f, Vector3(0, 1, 0), Vector3(1, 1, 0), 0.0f);
    ASSERT_TRUE(ragdoll.IsActive());
    // Read before the first Update, so this is the value activation itself sets.
    EXPECT_EQ(ragdoll.GetSettleTimer(), 1.0f);
    for (RigidBody* body : ragdoll.GetBodies()) {
        EXPECT_NEAR(body->GetLinearVelocity().x, 2.0f, 1e-4f);
        EXPECT_NEAR(body->GetLinearVelocity().y, 0.0f, 1e-4f);
        EXPECT_NEAR(body->GetAngularVelocity().Length(), 0.0f, 1e-4f);
    }
    // The root bone starts at the start point.
    ragdoll.Update(0.0f);
    const Vector3 root = HAnimUtil::GetBonePosition(HierarchyOf(ragdoll.GetClump()), 0);
    EXPECT_NEAR((root - Vector3(0, 1, 0)).Length(), 0.0f, 1e-4f);
}

// The limit lies between 7.9 and 8.5 m and applies to each axis separately: 7.9 m on all three is
// about 13.7 m corner to corner and still passes.
TEST_F(RagdollTest, ExplodedRagdollsLeaveTheWorld) {
    struct Case {
        const char* what;
        Vector3 offset; // of the head body from where it started
        bool exploded;
    } cases[] = {
        {"7.9 m in each axis", {7.9f, 7.9f, 7.9f}, false},
        {"8.5 m up", {0, 8.5f, 0}, true},
        {"far away", {0, 0, 1e6f}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Ragdoll ragdoll(Model(), true);
        ragdoll.Activate(0.5f, Vector3(0, 1, 0), Vector3(0, 1, 0), 0);
        // Spread the bodies: every one to the lowest corner, the last one by the offset.
        const std::vector<RigidBody*>& bodies = ragdoll.GetBodies();
        for (RigidBody* body : bodies) {
            body->SetPosition(Vector3(0, 0, 0));
        }
        bodies.back()->SetPosition(c.offset);
        // The check also acts: an exploded ragdoll is removed from the world within the call,
        // which the next two lines confirm.
        EXPECT_EQ(ragdoll.CheckForExplodedRagdoll(), c.exploded);
        EXPECT_EQ(ragdoll.IsActive(), !c.exploded);
        EXPECT_EQ(Ragdoll::GetCountInWorld(), c.exploded ? 0 : 1);
        ragdoll.RemoveFromWorld();
    }
}

// Comparisons with a NaN are false, so a plain test for "wider than the limit" would let it
// through; the rule must catch it separately. An empty list has no extent and isn't exploded. The
// rule is static, so no fixture is needed.
TEST(RagdollRule, NotANumberCountsAsExploded) {
    const float nan = std::nanf("");
    EXPECT_FALSE(Ragdoll::IsExploded({Vector3(0, 0, 0), Vector3(7.9f, 7.9f, 7.9f)}));
    EXPECT_TRUE(Ragdoll::IsExploded({Vector3(0, 0, 0), Vector3(0, 8.5f, 0)}));
    EXPECT_TRUE(Ragdoll::IsExploded({Vector3(0, 0, 0), Vector3(nan, 0, 0)}));
    EXPECT_FALSE(Ragdoll::IsExploded({}));
}

// With a blend of 1 each body takes the mean horizontal velocity. One body moves at (4, -3, 2) and
// ten stand still, which gives 4 / 11 = 0.364 in x and 2 / 11 = 0.182 in z. The vertical part
// stays with its body, so falling isn't evened out.
TEST_F(RagdollTest, BlendOneEqualisesTheHorizontalVelocitiesOnly) {
    Ragdoll ragdoll(Model(), true);
    ragdoll.Activate(0.5f, Vector3(0, 1, 0), Vector3(0, 1, 0), 1.0f);
    const std::vector<RigidBody*>& bodies = ragdoll.GetBodies();
    for (size_t k = 0; k < bodies.size(); ++k) {
        bodies[k]->SetLinearVelocity(k == 0 ? Vector3(4, -3, 2) : Vector3(0, 0, 0));
    }
    ragdoll.Update(0.0f);
    const float n = float(bodies.size());
    for (size_t k = 0; k < bodies.size(); ++k) {
        const Vector3 v = bodies[k]->GetLinearVelocity();
        EXPECT_NEAR(v.x, 4.0f / n, 1e-5f);
        EXPECT_NEAR(v.z, 2.0f / n, 1e-5f);
        EXPECT_NEAR(v.y, k == 0 ? -3.0f : 0.0f, 1e-5f);
    }
}

TEST_F(RagdollTest, ARagdollDroppedOntoABoxComesToRestOnIt) {
    kit::phys::World* world = PhysicsEngine::Instance()->GetWorld();
    kit::phys::BodyInfo info;
    info.shape = kit::phys::CreateBoxShape({5, 0.5f, 5});
    // Half the height is 0.5, so a centre at -0.5 puts the top of the box at y = 0, the level the
    // heights below are measured from.
    info.position = {0, -0.5f, 0};
    kit::phys::Body* ground = kit::phys::Body::Create(info);
    info.shape->RemoveReference();
    world->AddBody(ground);

    Ragdoll ragdoll(Model(), true);
    // The model's root 1 m up: the feet 1 m above the box.
    ragdoll.Activate(0.5f, Vector3(0, 1, 0), Vector3(0, 1, 0), 0);
    ASSERT_EQ(ragdoll.GetJointCount(), 10);
    EXPECT_LT(ragdoll.GetWidestJointGap(), 1e-4f); // the joints fit the activation pose
    float lowest = 1e9f, widestGap = 0;
    // 250 steps of 0.02 s are 5 s. The engine steps first, so that the ragdoll's Update works from
    // the poses of the same frame.
    for (int frame = 0; frame < 250; ++frame) {
        PhysicsEngine::Instance()->Update(0.02f);
        ragdoll.Update(0.02f);
        for (RigidBody* body : ragdoll.GetBodies()) {
            lowest = std::min(lowest, body->GetPosition().y);
        }
        widestGap = std::max(widestGap, ragdoll.GetWidestJointGap());
    }
    EXPECT_TRUE(ragdoll.IsActive());
    // A landing may press a limb into the box for a moment, its centre just below the top.
    EXPECT_GT(lowest, -0.02f);
    EXPECT_LT(widestGap, 0.02f); // no joint pulled more than 2 cm apart by the landing
    int sleeping = 0;
    for (RigidBody* body : ragdoll.GetBodies()) {
        EXPECT_GT(body->GetPosition().y, 0.0f); // it ends on the box, not in it
        // The upper bound makes sure the rider is lying down, with no body still propped up.
        EXPECT_LT(body->GetPosition().y, 0.5f);
        sleeping += body->GetBody()->IsActive() ? 0 : 1;
    }
    // All bodies must have been put to sleep; one that kept jittering would stay active.
    EXPECT_EQ(sleeping, 11);
    // A wheel's ray (the bike's layer) passes through the ragdoll onto the box below;
    // a ray of the static layer (1), which meets everything, stops on it.
    RigidBody* spine = ragdoll.GetSpineBody();
    ASSERT_NE(spine, nullptr);
    const Vector3 over = spine->GetPosition();
    kit::phys::RayQuery wheelRay;
    wheelRay.from = {over.x, 1.5f, over.z};
    wheelRay.to = {over.x, -0.2f, over.z};
    wheelRay.filter = kit::phys::MakeFilterWord(3);
    const kit::phys::RayHit wheelHit = world->CastRay(wheelRay);
    ASSERT_TRUE(wheelHit.hit);
    EXPECT_EQ(wheelHit.body, ground);
    EXPECT_NEAR(wheelHit.point.y, 0.0f, 1e-3f);
    // The same ray with only the filter changed, so a different hit can only come from the layer.
    kit::phys::RayQuery plainRay = wheelRay;
    plainRay.filter = kit::phys::MakeFilterWord(1);
    const kit::phys::RayHit plainHit = world->CastRay(plainRay);
    ASSERT_TRUE(plainHit.hit);
    EXPECT_NE(plainHit.body, ground);
    // More than 2 cm above the box's top, so the ray met the ragdoll and not the ground.
    EXPECT_GT(plainHit.point.y, 0.02f);
    // A bike (layer 3) falls through it.
    kit::phys::BodyInfo bike;
    bike.shape = kit::phys::CreateBoxShape({0.3f, 0.3f, 0.3f});
    bike.motionType = kit::phys::MotionType::BoxInertia;
    kit::phys::SetMassProperties(bike, 200);
    bike.position = {0, 1.0f, 0};
    bike.filter = kit::phys::MakeFilterWord(3);
    kit::phys::Body* bikeBody = kit::phys::Body::Create(bike);
    bike.shape->RemoveReference();
    world->AddBody(bikeBody);
    for (int frame = 0; frame < 25; ++frame) {
        PhysicsEngine::Instance()->Update(0.02f);
    }
    // Resting on the ground the bike's centre is at 0.3, its half height. Staying below 0.4 after
    // half a second shows that the ragdoll didn't hold it up.
    EXPECT_LT(bikeBody->GetPosition().y, 0.4f);
    // Everything leaves the world before the test gives up its references to the bodies.
    ragdoll.RemoveFromWorld();
    world->RemoveBody(bikeBody);
    world->RemoveBody(ground);
    bikeBody->RemoveReference();
    ground->RemoveReference();
}

// Three depths pin the fade: invisible at 0.4, half at 0.75 and solid at 1.2.
TEST_F(RagdollTest, TheDrawingFadesNearTheCameraAndIsCulledByTheSpine) {
    EXPECT_EQ(Ragdoll::AlphaForDepth(0.4f), 0.0f);
    EXPECT_NEAR(Ragdoll::AlphaForDepth(0.75f), 0.5f, 1e-6f);
    EXPECT_EQ(Ragdoll::AlphaForDepth(1.2f), 1.0f);

    RwGraphics* graphics = RwGraphics::Instance();
    Camera* camera = graphics->GetPrimaryCamera();
    ASSERT_NE(camera, nullptr);
    graphics->SetCamera(camera, false);
    kit::gfx::Frame* eye = camera->GetRwCamera()->frame;
    ASSERT_NE(eye, nullptr);
    *kit::gfx::FrameGetMatrix(eye) = kit::gfx::Identity(); // at the origin, looking along +z
    // The matrix was written directly, so the objects attached to the frame, the camera among
    // them, have to be brought up to date by hand.
    kit::gfx::FrameUpdateObjects(eye);

    Ragdoll ragdoll(Model(), true);
    ragdoll.Activate(0.5f, Vector3(0, 0, 5), Vector3(0, 0, 5), 0);
    ragdoll.Render();
    EXPECT_FALSE(ragdoll.WasCulled());
    // The spine well behind the camera while a limb reaches into the view.
    for (RigidBody* body : ragdoll.GetBodies()) {
        body->SetPosition(Vector3(0, 0, -3));
    }
    // One body is 2 m in front of the camera, yet the ragdoll is still culled: the spine alone
    // decides, not the extent of all bodies.
    ragdoll.GetBodies().back()->SetPosition(Vector3(0, 0, 2));
    ragdoll.Render();
    EXPECT_TRUE(ragdoll.WasCulled());
    ragdoll.RemoveFromWorld();
}
