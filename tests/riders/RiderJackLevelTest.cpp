// Jacking on the flat test level: the line of sight through the physics world.
#include "physics/HavokEngine.h"
#include "physics/HavokUtil.h"
#include "physics/RigidBody.h"
#include "riders/Character.h"
#include "tests/physics/FlatLevel.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// The oval's infield wall stands across z = 0 from x = -30 to 30, 3 m high; the open
// square lies around x = 50.
TEST(RiderJackLevel, TrafficAndCrashFreeRampsBlockTheLineOfSightTheLevelDoesNot) {
    biketest::FlatLevel level;
    ASSERT_TRUE(level.loaded);
    EXPECT_FALSE(Character::IsJackBlocked(Vector3(0.0f, 0.5f, -2.0f), Vector3(0.0f, 0.5f, 2.0f))); // the wall
    struct Case {
        int property; // 0: none
        float endZ;   // the box's near face is at z = 9
        bool blocked;
    } cases[] = {
        {kPropertyTraffic, 9.5f, true},      {kPropertyRampNoCrash, 9.5f, true},
        {kPropertyRamp, 9.5f, false},        {0, 9.5f, false},
        {kPropertyTraffic, 8.5f, false},     // short of it
        {kPropertyTraffic, 9.00005f, false}, // the hit lies past 0.99999 of the ray
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.property << " " << c.endZ);
        std::unique_ptr<RigidBody> box(
            HavokUtil::CreateBoxBody(Vector3(50.0f, 1.0f, 10.0f), Vector3(2, 2, 2), 0.0f));
        if (c.property)
            box->SetProperty(c.property, 1);
        HavokEngine::Instance()->AddRigidBody(box.get());
        EXPECT_EQ(Character::IsJackBlocked(Vector3(50.0f, 0.5f, 0.0f), Vector3(50.0f, 0.5f, c.endZ)),
                  c.blocked);
        HavokEngine::Instance()->RemoveRigidBody(box.get());
    }
}

} // namespace
