// The riders' ragdoll pool: built on the first rider's model, grown but never shrunk by
// a later set-up, handed out by rider number on each rider's own model, and let go of
// the models before they are deleted.
#include "RiderModels.h"
#include "physics/PhysicsEngine.h"
#include "physics/Ragdoll.h"
#include "riders/Character.h"
#include "tests/render/NullGraphics.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

class RagdollPoolTest : public NullGraphics {
protected:
    void SetUp() override {
        StartGraphics(160, 120);
        ridertest::AddRiderModels();
        ASSERT_TRUE(PhysicsEngine::Instance()->Init());
    }
    void TearDown() override {
        riders.clear();
        Character::DestroyRagdollPool();
        PhysicsEngine::Instance()->Shutdown();
        ridertest::RemoveRiderModels();
        NullGraphics::TearDown();
    }
    Character& Rider(int type) {
        riders.push_back(std::make_unique<Character>());
        EXPECT_TRUE(riders.back()->CreatePuppet(type));
        return *riders.back();
    }
    std::vector<std::unique_ptr<Character>> riders;
};

} // namespace

TEST_F(RagdollPoolTest, ASetUpBuildsWhatIsMissingAndHandsOutByRiderNumber) {
    Character& first = Rider(0);
    ASSERT_NE(first.GetModelClump(), nullptr);
    Character::CreateRagdollPool(&first, 3);
    EXPECT_EQ(Character::GetRagdollPoolSize(), 3);
    Ragdoll* thrown = first.AssignRagdoll(0);
    ASSERT_NE(thrown, nullptr);
    thrown->Activate(0.5f, Vector3(0, 1, 0), Vector3(0, 1, 1), 0);
    EXPECT_EQ(Ragdoll::GetCountInWorld(), 1);
    Character::CreateRagdollPool(&first, 3); // the same set-up again: out of the world, none built
    EXPECT_EQ(Character::GetRagdollPoolSize(), 3);
    EXPECT_EQ(Ragdoll::GetCountInWorld(), 0);
    Character::CreateRagdollPool(&first, 5);
    EXPECT_EQ(Character::GetRagdollPoolSize(), 5);

    Character& second = Rider(3);
    Ragdoll* mine = second.AssignRagdoll(4);
    ASSERT_NE(mine, nullptr);
    EXPECT_EQ(mine->GetClump(), second.GetModelClump());
    EXPECT_EQ(second.AssignRagdoll(6), nullptr);
    EXPECT_NE(testsupport::ReadLog().find("ragdoll 6 is beyond the pool of 5"), std::string::npos);
    EXPECT_EQ(mine->GetClump(), nullptr); // the old one was let go

    Character bare; // no puppet, no model
    EXPECT_EQ(bare.AssignRagdoll(1), nullptr);
    EXPECT_NE(testsupport::ReadLog().find("has no model, no ragdoll"), std::string::npos);
}

TEST_F(RagdollPoolTest, ModelsDeletedBeforeThePoolLeaveNoRagdollOnThem) {
    Character& first = Rider(1);
    Character::CreateRagdollPool(&first, 2);
    Ragdoll* ragdoll = first.AssignRagdoll(1);
    ASSERT_NE(ragdoll, nullptr);
    ragdoll->Activate(0.5f, Vector3(0, 1, 0), Vector3(0, 1, 1), 0);
    riders.clear(); // the rider and its puppet go first, as the level's exit has it
    EXPECT_EQ(ragdoll->GetClump(), nullptr);
    EXPECT_FALSE(ragdoll->IsActive());
    ragdoll->Update(0.02f);
    ragdoll->Render();
    // A restart with the same riders: the pool is reused, each ragdoll on the new model.
    Character& again = Rider(1);
    Character::CreateRagdollPool(&again, 2);
    EXPECT_EQ(Character::GetRagdollPoolSize(), 2);
    EXPECT_EQ(again.AssignRagdoll(1), ragdoll);
    EXPECT_EQ(ragdoll->GetClump(), again.GetModelClump());
    // The pool going first lets its rider go too.
    Character::DestroyRagdollPool();
    EXPECT_EQ(Character::GetRagdollPoolSize(), 0);
    EXPECT_EQ(again.GetRagdoll(), nullptr);
}
