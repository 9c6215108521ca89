/*
 * Steps small worlds and checks where bodies end up, what rays and phantoms find, and how
 * constraints, actions and the memory allocator behave. Tests on the WorldScene fixture get a
 * world of their own and empty report lists; most add bodies, call Run and compare the result with
 * hand-worked positions. Bodies leave through Drop, which takes them out of the world before
 * giving up the test's reference. The allocator test stands apart and calls Bullet's aligned
 * allocation directly.
 */
#include "PhysTestUtil.h"

#include "kit/phys/Constraint.h"

#include <LinearMath/btAlignedAllocator.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

using namespace kit::phys;
using namespace phystest;

namespace {

struct WorldScene : ::testing::Test {
    World world;
    void SetUp() override { RecordReports(); }
    void Run(float seconds, float step = 0.02f) {
        // t adds up in floats, so rounding may give one step more than seconds / step; checks
        // after Run need a tolerance or a wide bound.
        for (float t = 0; t < seconds; t += step) {
            world.Step(step);
        }
    }
    void Drop(Body* body) {
        world.RemoveBody(body);
        body->RemoveReference();
    }
};

} // namespace

TEST_F(WorldScene, OneSystemGroupPassesThroughItselfAndLayersFilterRays) {
    LayerFilter filter;
    filter.DisableCollisionsBetween(3, 7);
    world.SetFilter(filter);
    // The words hold a layer and a system group. The floor and the first box share group 9 and so
    // ignore each other, though layers 1 and 2 do collide, as the box of group 8 shows.
    Body* floor = MakeBox({5, 0.5f, 5}, 0, {0, -0.5f, 0}, MakeFilterWord(1, 9));
    Body* sameGroup = MakeBox({0.5f, 0.5f, 0.5f}, 1, {0, 2, 0}, MakeFilterWord(2, 9));
    Body* otherGroup = MakeBox({0.5f, 0.5f, 0.5f}, 1, {3, 2, 0}, MakeFilterWord(2, 8));
    world.AddBody(floor);
    world.AddBody(sameGroup);
    world.AddBody(otherGroup);
    Run(2);
    EXPECT_LT(sameGroup->GetPosition().y, -2.0f);
    EXPECT_NEAR(otherGroup->GetPosition().y, 0.5f, 0.05f);

    Body* seven = MakeBox({0.5f, 0.5f, 0.5f}, 0, {0, 10, 0}, MakeFilterWord(7));
    world.AddBody(seven);
    // The ray takes part as layer 3, which the filter keeps apart from layer 7, so it goes through
    // the box that the layer 0 ray meets at (20 - 10.5) / 15 of its length.
    RayHit three = world.CastRay(RayQuery{{0, 20, 0}, {0, 5, 0}, MakeFilterWord(3), {}});
    EXPECT_FALSE(three.hit);
    RayHit zero = world.CastRay(RayQuery{{0, 20, 0}, {0, 5, 0}, MakeFilterWord(0), {}});
    ASSERT_TRUE(zero.hit);
    EXPECT_EQ(zero.body, seven);
    EXPECT_NEAR(zero.fraction, 9.5f / 15, 1e-4);
    EXPECT_NEAR(zero.normal.y, 1, 1e-4);
    RayHit skipped =
        world.CastRay(RayQuery{{0, 20, 0}, {0, 5, 0}, 0, [&](const Body* b) { return b == seven; }});
    EXPECT_FALSE(skipped.hit);
    RayHit single = CastRay(seven, {0, 20, 0}, {0, 5, 0});
    EXPECT_TRUE(single.hit);
    Drop(seven);
    Drop(floor);
    Drop(sameGroup);
    Drop(otherGroup);
}

// A thrown ball passes through the one body it ignores (set before or after it joins
// the world) and still lands on everything else.
TEST_F(WorldScene, ABodyPassesThroughTheOneBodyItIgnores) {
    Body* floor = MakeBox({5, 0.5f, 5}, 0, {0, -0.5f, 0});
    Body* shelf = MakeBox({0.5f, 0.1f, 0.5f}, 0, {0, 2, 0});
    Body* otherShelf = MakeBox({0.5f, 0.1f, 0.5f}, 0, {3, 2, 0});
    Body* ignoring = MakeSphere(0.2f, 1, {0, 3, 0});
    Body* lateIgnoring = MakeSphere(0.2f, 1, {3, 3, 0});
    ignoring->SetIgnoredBody(shelf);
    for (Body* body : {floor, shelf, otherShelf, ignoring, lateIgnoring})
        world.AddBody(body);
    Run(0.1f);
    // The ball has hardly begun to fall and is still well above the shelf's top at 2.1, so the
    // change comes before they touch, but with both in the world.
    lateIgnoring->SetIgnoredBody(otherShelf);
    EXPECT_EQ(lateIgnoring->GetIgnoredBody(), otherShelf);
    Run(2);
    // On the floor the centre rests one radius up, at 0.2; held by the shelf it would be at 2.1 +
    // 0.2 = 2.3.
    EXPECT_NEAR(ignoring->GetPosition().y, 0.2f, 0.05f) << "stopped by the shelf it ignores";
    EXPECT_NEAR(lateIgnoring->GetPosition().y, 0.2f, 0.05f);
    for (Body* body : {floor, shelf, otherShelf, ignoring, lateIgnoring})
        Drop(body);
}

TEST_F(WorldScene, ActionsRunBeforeEachStepInOrderWithTheStepTime) {
    struct Recorder : Action {
        std::vector<std::string>* log;
        std::string name;
        void Apply(World&, float dt) override {
            // Rounded, because a product just short of 15 would otherwise be cut to 14.
            log->push_back(name + std::to_string(int(std::lround(dt * 1000))));
        }
    };
    std::vector<std::string> log;
    Recorder a, b;
    a.log = b.log = &log;
    a.name = "a";
    b.name = "b";
    world.AddAction(&b);
    world.AddAction(&a);
    // Adding b again changes nothing: it keeps its first place and runs once per step, and a
    // single RemoveAction takes it off.
    world.AddAction(&b);
    world.Step(0.015f);
    world.RemoveAction(&b);
    world.Step(0.02f);
    EXPECT_EQ(log, (std::vector<std::string>{"b15", "a15", "a20"}));
}

TEST_F(WorldScene, PhantomTracksAcceptedOverlapsAndCastsRaysAgainstThem) {
    struct Refuse : PhantomListener {
        const Body* refused = nullptr;
        bool AcceptOverlap(const Body* body) override { return body != refused; }
    } listener;
    Body* a = MakeBox({0.5f, 0.5f, 0.5f}, 0, {0, 0, 0});
    Body* b = MakeBox({0.5f, 0.5f, 0.5f}, 0, {3, 0, 0});
    Body* outside = MakeBox({0.5f, 0.5f, 0.5f}, 0, {30, 0, 0});
    listener.refused = b;
    world.AddBody(a);
    world.AddBody(b);
    world.AddBody(outside);
    Phantom* phantom = Phantom::Create(Aabb{{-5, -5, -5}, {5, 5, 5}});
    phantom->SetListener(&listener);
    world.AddPhantom(phantom);
    EXPECT_EQ(phantom->GetOverlaps(), (std::vector<Body*>{a}));
    // Coming from x = 10 the ray would meet b first, at 3.5. The listener refused b, so the ray
    // goes on to a.
    RayHit hit = phantom->CastRay(RayQuery{{10, 0, 0}, {-10, 0, 0}, 0, {}});
    ASSERT_TRUE(hit.hit);
    EXPECT_EQ(hit.body, a);
    // Moving the bounds renews the overlaps at once, without a step: a drops out and the body at x
    // = 30 comes in.
    phantom->SetAabb(Aabb{{20, -1, -1}, {40, 1, 1}});
    EXPECT_EQ(phantom->GetOverlaps(), (std::vector<Body*>{outside}));
    world.RemovePhantom(phantom);
    phantom->RemoveReference();
    Drop(a);
    Drop(b);
    Drop(outside);
}

TEST_F(WorldScene, GenericConstraintHoldsBodyAndFramesCanBeRewritten) {
    Body* box = MakeBox({0.5f, 0.5f, 0.5f}, 1, {0, 5, 0});
    world.AddBody(box);
    // With no second body the other frame is in world space, so the box is held at (0, 5, 0).
    // Limits of 0 and 0 lock an axis, and the loop locks three linear and three angular ones.
    Constraint* hold = Constraint::CreateGeneric(box, nullptr, Pose{}, Pose{{0, 5, 0}, {}});
    for (int axis = 0; axis < 3; ++axis) {
        hold->SetLinearLimit(axis, 0, 0);
        hold->SetAngularLimit(axis, 0, 0);
    }
    world.AddConstraint(hold);
    Run(1);
    EXPECT_NEAR(box->GetPosition().y, 5, 0.05f);
    hold->SetFrames(Pose{}, Pose{{1, 5, 0}, {}});
    Run(1);
    EXPECT_NEAR(box->GetPosition().x, 1, 0.05f);
    world.RemoveConstraint(hold);
    hold->RemoveReference();
    Run(0.5f);
    EXPECT_LT(box->GetPosition().y, 4.5f);
    Drop(box);
}

TEST_F(WorldScene, HingeJointKeepsPivotTogether) {
    Body* bone = MakeBox({0.1f, 0.5f, 0.1f}, 1, {0, 4.5f, 0});
    world.AddBody(bone);
    Constraint* hinge = Constraint::CreateHinge(bone, nullptr, {0, 0.5f, 0}, {0, 5, 0}, {0, 0, 1}, {0, 0, 1});
    world.AddConstraint(hinge);
    bone->ApplyLinearImpulse({2, 0, 0});
    Run(1);
    Vec3 p = bone->GetPosition();
    // The pivot (0, 5, 0) is at the box's top end, so the centre must stay 0.5 away however far it
    // swings. The hinge axis along z also keeps it in the xy plane.
    float distance = std::sqrt(p.x * p.x + (p.y - 5) * (p.y - 5) + p.z * p.z);
    EXPECT_NEAR(distance, 0.5f, 0.03f);
    EXPECT_NEAR(p.z, 0, 0.01f);
    hinge->RemoveReference(); // the world keeps it
    Drop(bone);
}

// A hinge limit spans body B's turn against body A by the right-hand rule: a rod hung
// below a fixed block by a limit that excludes hanging straight rests at the near end.
TEST_F(WorldScene, HingeLimitsSpanTheSecondBodysTurnAboutTheAxis) {
    // Hanging straight is angle 0, outside both ranges, so gravity pulls the rod to the limit
    // nearest 0. A turn of +0.3 about z carries the lower end towards +x: 0.5 x sin 0.3 = 0.148.
    // The second case mirrors it.
    const struct {
        float lower, upper;
        float restX; // the rod's centre, 0.5 below the pivot
    } cases[] = {{0.3f, 1.0f, 0.5f * std::sin(0.3f)}, {-1.0f, -0.3f, -0.5f * std::sin(0.3f)}};
    for (const auto& c : cases) {
        Body* block = MakeBox({0.2f, 0.2f, 0.2f}, 0, {0, 5, 0});
        Body* rod = MakeBox({0.05f, 0.5f, 0.05f}, 1, {0, 4.5f, 0});
        world.AddBody(block);
        world.AddBody(rod);
        Constraint* hinge =
            Constraint::CreateHinge(block, rod, {0, 0, 0}, {0, 0.5f, 0}, {0, 0, 1}, {0, 0, 1});
        hinge->SetHingeLimit(c.lower, c.upper);
        world.AddConstraint(hinge);
        Run(3);
        EXPECT_NEAR(rod->GetPosition().x, c.restX, 0.02f) << c.lower;
        world.RemoveConstraint(hinge);
        hinge->RemoveReference();
        Drop(rod);
        Drop(block);
    }
}

TEST_F(WorldScene, BodyLeavingTheWorldBoxStopsWithOneWarning) {
    Body* box = MakeBox({0.5f, 0.5f, 0.5f}, 1, {2990, 0, 0});
    world.AddBody(box);
    box->SetLinearVelocity({500, 0, 0});
    Run(0.2f);
    EXPECT_FALSE(box->IsActive());
    EXPECT_FLOAT_EQ(box->GetLinearVelocity().x, 0);
    // Woken and thrown outwards again, the body must not warn a second time: the count below
    // covers both runs.
    box->Activate();
    box->SetLinearVelocity({500, 0, 0});
    Run(0.1f);
    EXPECT_EQ(RecordingReports::lines.size(), 1u);
    Drop(box);
}

// The physics' blocks: each aligned as asked and its own, small ones (kept for reuse
// between frees in an optimised build) and large ones, freed and made again in turn.
TEST(PhysicsAllocator, BlocksAreAlignedAndKeepTheirBytesThroughReuse) {
    UseProgramAllocator();
    struct Block {
        unsigned char* bytes;
        size_t size;
        int alignment;
    };
    std::vector<Block> blocks;
    auto make = [&](size_t size, int alignment) {
        auto* bytes = static_cast<unsigned char*>(btAlignedAlloc(size, alignment));
        ASSERT_NE(bytes, nullptr);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(bytes) % uintptr_t(alignment), 0u) << size << " " << alignment;
        // Filled with its own index, 0 to 17 within a round, and checked once the others are made,
        // so a block that overlaps another shows a wrong byte.
        std::memset(bytes, int(blocks.size() & 0xff), size);
        blocks.push_back({bytes, size, alignment});
    };
    auto check = [&](const Block& block, size_t index) {
        for (size_t i = 0; i < block.size; ++i)
            if (block.bytes[i] != (index & 0xff))
                return false;
        return true;
    };
    for (int round = 0; round < 3; ++round) {
        // The sizes sit on both sides of 16 and 512, and size 0 must still give an aligned block
        // that isn't null.
        for (size_t size : {size_t(0), size_t(1), size_t(15), size_t(16), size_t(17), size_t(100), size_t(512),
                            size_t(513), size_t(4000)})
            for (int alignment : {16, 64})
                make(size, alignment);
        for (size_t i = 0; i < blocks.size(); ++i)
            EXPECT_TRUE(check(blocks[i], i)) << "block " << i << " of " << blocks[i].size << " bytes";
        // Every other block back, then the rest, so the next round reuses freed ones.
        for (size_t i = 0; i < blocks.size(); i += 2)
            btAlignedFree(blocks[i].bytes);
        for (size_t i = 1; i < blocks.size(); i += 2)
            btAlignedFree(blocks[i].bytes);
        blocks.clear();
    }
}
