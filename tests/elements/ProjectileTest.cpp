// The projectile type table (the shipped one and a written one), its reference counts
// and shared models, and the aimed throw's velocity.
#include "ThrowLevel.h"

#include "render/Clump.h"

#include <cmath>

namespace {

class ProjectileTable : public throwtest::ThrowLevel {};

TEST_F(ProjectileTable, TheShippedTableHasThePetrolBombThenTheGrenadeWithTheirModels) {
    ProjectileElement::Init(); // a second start: the first one's models go (the leak check)
    const std::vector<ProjectileType>& types = ProjectileElement::GetTypes();
    ASSERT_EQ(types.size(), 2u);
    EXPECT_EQ(types[ProjectileElement::kPetrolBombType].name, "PetrolBomb");
    EXPECT_EQ(types[ProjectileElement::kPetrolBombType].model, "molotov");
    EXPECT_FLOAT_EQ(types[ProjectileElement::kPetrolBombType].mass, 1.0f);
    EXPECT_EQ(types[ProjectileElement::kGrenadeType].name, "Grenade");
    EXPECT_EQ(types[ProjectileElement::kGrenadeType].model, "grenade");
    EXPECT_FLOAT_EQ(types[ProjectileElement::kGrenadeType].mass, 0.5f);
    for (int type : {ProjectileElement::kPetrolBombType, ProjectileElement::kGrenadeType}) {
        EXPECT_EQ(ProjectileElement::GetReferenceCount(type), 1);
        ASSERT_NE(ProjectileElement::GetPrototype(type), nullptr);
        EXPECT_FALSE(ProjectileElement::GetPrototype(type)->IsDummy()) << "type " << type;
    }
}

TEST_F(ProjectileTable, CommentsAndOneWordLinesAddNoType) {
    testsupport::WriteFile(testsupport::TestFolder() + "/data/common/Items/projectiles.txt",
                           "# name model mass\n"
                           "Lonely\n"
                           "\n"
                           "Bomb\tmolotov 2.5\r\n"
                           "  # not a comment: the hash is not first\n"
                           "Stone rock\n");
    ProjectileElement::Shutdown();
    FileSystem::Instance()->RemoveDataFile("data\\items.dat"); // the shipped table would win
    ProjectileElement::Init();
    const std::vector<ProjectileType>& types = ProjectileElement::GetTypes();
    ASSERT_EQ(types.size(), 3u);
    EXPECT_EQ(types[0].name, "Bomb");
    EXPECT_FLOAT_EQ(types[0].mass, 2.5f);
    EXPECT_EQ(types[1].name, "#");
    EXPECT_EQ(types[1].model, "not");
    EXPECT_EQ(types[2].model, "rock");
    EXPECT_FLOAT_EQ(types[2].mass, 0.0f);
    // A model that is not there leaves the kit's stand-in cube, with a line.
    EXPECT_TRUE(throwtest::Logged("ProjectileElement::Create cannot load <PP>\\items\\objects\\rock.dff"));
}

TEST_F(ProjectileTable, EachFlyingProjectileHoldsAReferenceAndTheLastOneDeletesTheModel) {
    Character* thrower = StandingRider(0, true, 0.0f);
    ASSERT_EQ(ProjectileElement::GetReferenceCount(ProjectileElement::kGrenadeType), 1);
    ProjectileElement* first = ThrowFrom(thrower, WEAPON_GRENADE);
    ProjectileElement* second = ThrowFrom(StandingRider(1, false, 0.0f, 6.0f), WEAPON_GRENADE);
    EXPECT_EQ(ProjectileElement::GetReferenceCount(ProjectileElement::kGrenadeType), 3);
    EXPECT_EQ(ProjectileElement::GetReferenceCount(ProjectileElement::kPetrolBombType), 1);
    ASSERT_NE(first->GetModel(), nullptr);
    EXPECT_NE(first->GetModel(), ProjectileElement::GetPrototype(ProjectileElement::kGrenadeType));
    first->Destroy();
    EXPECT_EQ(first->GetTypeIndex(), ProjectileElement::kNoType);
    EXPECT_EQ(first->GetBody(), nullptr);
    EXPECT_EQ(ProjectileElement::GetReferenceCount(ProjectileElement::kGrenadeType), 2);
    first->Destroy(); // a second time changes nothing
    EXPECT_EQ(ProjectileElement::GetReferenceCount(ProjectileElement::kGrenadeType), 2);
    // The level's own reference goes at exit; the last flying grenade takes the model.
    ProjectileElement::Shutdown();
    ProjectileElement::Init();
    ASSERT_EQ(ProjectileElement::GetReferenceCount(ProjectileElement::kGrenadeType), 1);
    EXPECT_FALSE(ProjectileElement::Create(2));
    EXPECT_TRUE(throwtest::Logged("ProjectileElement::Create illegal type specified (2)"));
    EXPECT_FALSE(ProjectileElement::Create(-1));
    (void)second;
}

TEST(ProjectileFlight, TheFlightTimeIsTwiceTheUpwardSpeedOverGravity) {
    EXPECT_NEAR(ProjectileElement::FlightTime(Vector3(20, 7, 0)), 14.0f / 9.8f, 1e-5f);
    EXPECT_NEAR(ProjectileElement::FlightTime(Vector3(0, -3, 5)), 6.0f / 9.8f, 1e-5f);
    EXPECT_EQ(ProjectileElement::FlightTime(Vector3(10, 0, 0)), 0.0f);
}

// An aimed throw lands on its target when the speed reaches it, and is thrown at 45
// degrees (falling short) when it does not.
TEST(ProjectileFlight, AnAimedThrowReachesItsTargetOrGoesAtFortyFiveDegrees) {
    struct Case {
        Vector3 target;
        float speed;
        bool reaches;
    };
    const Vector3 from(5, 1, -3);
    const Case cases[] = {
        {{25, 1, -3}, 20.0f, true},  // 20 m ahead along x
        {{5, 1, 27}, 20.0f, true},   // 30 m along z
        {{-35, 1, 37}, 25.0f, true}, // 56.6 m on the diagonal
        {{105, 1, -3}, 20.0f, false},
    };
    for (const Case& c : cases) {
        const Vector3 v = ProjectileElement::ComputeLaunchVelocity(from, c.target, c.speed);
        SCOPED_TRACE(testing::Message() << "target " << c.target.x << " " << c.target.z);
        const float across = std::sqrt(v.x * v.x + v.z * v.z);
        const float flight = 2.0f * v.y / 9.81f;
        const Vector3 to = c.target - from;
        // Heading straight for the target.
        EXPECT_NEAR(v.x * to.z - v.z * to.x, 0.0f, 1e-3f * to.Length());
        EXPECT_GT(v.x * to.x + v.z * to.z, 0.0f);
        if (c.reaches) {
            EXPECT_NEAR(across * flight, to.Length(), 0.01f * to.Length());
            EXPECT_NEAR(v.Length(), c.speed, 0.01f * c.speed);
        } else {
            EXPECT_NEAR(v.y, across, 1e-3f) << "not 45 degrees";
            EXPECT_LT(across * flight, to.Length());
        }
    }
}

} // namespace
