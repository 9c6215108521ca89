/*
 * Checks that casts keep their entries and their members' names in step, and that the manager
 * finds casts by name. Adding an object names it and removing it clears the name, while clearing a
 * cast leaves the name alone. Casts do not own their members, but a destroyed object drops out of
 * every cast that held it. The manager is shared, so the fixture clears it after each test.
 */
#include "core/Cast.h"
#include "core/CastManager.h"
#include "core/Object.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

class CastTest : public ::testing::Test {
protected:
    // A test's local objects are already destroyed when this runs, so the casts have dropped them
    // by then.
    void TearDown() override { CastManager::Instance()->Clear(); }
};

} // namespace

TEST_F(CastTest, AddNamesAndRemoveUnnames) {
    Object bike;
    Cast cast;
    EXPECT_TRUE(cast.Add(&bike, "Veloka v1"));
    EXPECT_EQ(bike.GetName(), "Veloka v1");
    ASSERT_EQ(cast.GetCount(), 1);
    EXPECT_EQ(cast.GetMember(0)->GetName(), "Veloka v1");
    EXPECT_EQ(cast.GetMember(0)->dynamic, 0);

    // Under its own name: one copy of the text.
    EXPECT_TRUE(cast.Add(&bike, bike.GetName().c_str(), 1));
    EXPECT_EQ(bike.GetName(), "Veloka v1");
    EXPECT_EQ(cast.GetCount(), 2);

    // Of the two entries only the first goes: the one left has dynamic 1. The name is cleared
    // although the object is still a member.
    EXPECT_TRUE(cast.Remove(&bike));
    EXPECT_FALSE(bike.HasName());
    EXPECT_EQ(cast.GetCount(), 1);
    EXPECT_EQ(cast.GetMember(0)->dynamic, 1);

    Object stranger;
    stranger.SetName("stranger");
    EXPECT_FALSE(cast.Remove(&stranger));
    EXPECT_EQ(stranger.GetName(), "stranger");

    Cast other;
    other.Add(&bike, "Kestov v2");
    EXPECT_EQ(bike.GetName(), "Kestov v2");

    cast.Clear();
    EXPECT_EQ(cast.GetCount(), 0);
    EXPECT_EQ(bike.GetName(), "Kestov v2"); // objects are untouched
}

TEST_F(CastTest, ManagerLooksUpByNameInNameOrder) {
    CastManager* manager = CastManager::Instance();
    Cast* level = manager->CreateCast("level");
    Cast* bikes = manager->CreateCast("bikes");
    EXPECT_EQ(manager->GetCast("level"), level);
    EXPECT_EQ(manager->GetCast("Level"), nullptr); // case-sensitive
    EXPECT_EQ(manager->GetCast("global"), nullptr);

    // The unknown names stay as null entries, counted in name order.
    ASSERT_EQ(manager->GetCount(), 4);
    // Capitals sort before small letters, so "Level" comes ahead of "bikes". Two casts and two
    // failed lookups make the four entries.
    EXPECT_EQ(manager->GetCastByIndex(0), nullptr); // "Level"
    EXPECT_EQ(manager->GetCastByIndex(1), bikes);
    EXPECT_EQ(manager->GetCastByIndex(2), nullptr); // "global"
    EXPECT_EQ(manager->GetCastByIndex(3), level);
    // An index out of range gives null, just as an unknown name's entry does, so null does not
    // mark the end of the list.
    EXPECT_EQ(manager->GetCastByIndex(4), nullptr);
    EXPECT_EQ(manager->GetCastByIndex(-1), nullptr);
    manager->Dump();

    manager->Clear();
    EXPECT_EQ(manager->GetCast("level"), nullptr);
    EXPECT_EQ(manager->GetCast("bikes"), nullptr);
}

TEST_F(CastTest, CreatingACastTwiceReplacesItWithoutALeak) {
    CastManager* manager = CastManager::Instance();
    Object hud;
    manager->CreateCast("hud")->Add(&hud, "Hud");
    Cast* second = manager->CreateCast("hud"); // LeakSanitizer checks the first is gone
    EXPECT_EQ(manager->GetCast("hud"), second);
    EXPECT_EQ(second->GetCount(), 0);
    EXPECT_EQ(hud.GetName(), "Hud");
}

TEST_F(CastTest, ADestroyedMemberLeavesItsCasts) {
    CastManager* manager = CastManager::Instance();
    Cast* objects = manager->CreateCast("objects");
    Cast* level = manager->CreateCast("level");
    Object keeper;
    objects->Add(&keeper, "keeper");
    {
        auto ramp = std::make_unique<Object>();
        objects->Add(ramp.get(), "ramp", 1);
        // The same object may be in one cast twice; both entries must go when it is destroyed at
        // the end of this block.
        objects->Add(ramp.get(), "ramp again");
        level->Add(ramp.get(), "ramp");
    }
    ASSERT_EQ(objects->GetCount(), 1);
    EXPECT_EQ(objects->GetMember(0)->object, &keeper);
    EXPECT_EQ(level->GetCount(), 0);
    objects->Dump(); // walks only live members (ASan)
}
