// A jack on the flat test level drawn on the GL device and compared with a stored
// picture: 1.4 s into it the jacker's body is on its way across, between the two bikes;
// at the hit event the victim's ragdoll flies.
#include "RiderLevel.h"
#include "core/AsciiSerializer.h"
#include "core/File.h"
#include "game/GameParameters.h"
#include "game/GameSettings.h"
#include "physics/Bike.h"
#include "physics/Ragdoll.h"
#include "riders/BikerManager.h"
#include "riders/Character.h"
#include "riders/CharacterAnims.h"
#include "riders/CharacterPuppet.h"
#include "tests/physics/TestController.h"
#include "tests/riders/RiderAnimsTable.h"
#include "tools/content/RiderContent.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

constexpr float kDt = 1.0f / 50.0f;
constexpr float kPictureTime = 1.4f;

class RiderJackPicture : public ridertest::LevelPicture {
protected:
    void SetUp() override {
        LevelPicture::SetUp();
        if (HasFatalFailure())
            return;
        ridertest::ReadShippedAnims();
        GameSettings::Instance()->minAiJackingRange = 8.0f; // the grid spots are 6.6 m apart
        GameParameters::Instance()->player_count = 2;       // no slow motion
    }
    void TearDown() override {
        LevelPicture::TearDown();
        ridertest::ClearAnims();
    }
    void Frame() { level.Frame(kDt); }
};

TEST_F(RiderJackPicture, TheJackerBetweenTheBikes) {
    BikerManager* manager = BikerManager::Instance();
    // No input: the bikes stand side by side on their grid spots.
    for (int id = 0; id < 2; ++id)
        level.AddBikeRider(id, 0, id == 0 ? 0 : 2, new biketest::TestController)->team = id;
    ASSERT_TRUE(CharacterPuppet::IsModelLoaded());
    Character::CreateRagdollPool(manager->GetCharacter(0), 2);
    ASSERT_NE(manager->GetCharacter(1)->AssignRagdoll(1), nullptr);
    level.StartOnGrid();
    for (int frame = 0; frame < 25; ++frame)
        Frame();
    Character* jacker = manager->GetCharacter(0);
    Character* victim = manager->GetCharacter(1);
    victim->stamina = 0.0f; // woosy with its stamina spent (at 1 it would ride on)
    victim->SetState(CHAR_STATE_WOOSY);
    Frame();
    jacker->GetController()->PushCommand(CharacterCommand{kCommandJack, 0.0f, 0});
    Frame();
    while (jacker->jackTimer < kPictureTime - 0.5f * kDt && jacker->GetState() == CHAR_STATE_JACKING)
        Frame();
    ASSERT_EQ(jacker->GetState(), CHAR_STATE_JACKING);
    // Between the two bikes, across the road.
    const Vector3 own = jacker->GetBike()->pose.modelPosition;
    const Vector3 target = victim->GetBike()->pose.modelPosition;
    const Vector3 across = target - own;
    const float along = (jacker->position - own).Dot(across) / across.Dot(across);
    EXPECT_GT(along, 0.3f);
    EXPECT_LT(along, 0.9f);

    // Behind the pair, a little above them.
    const Vector3 middle = (own + target) * 0.5f + Vector3(0.0f, 0.9f, 0.0f);
    const Vector3 forward = jacker->GetBike()->GetForward();
    const Vector3 eye = middle - forward * 7.0f + Vector3(0.0f, 2.2f, 0.0f);
    LookAt({eye.x, eye.y, eye.z}, {middle.x, middle.y, middle.z});
    ASSERT_NO_FATAL_FAILURE(DrawRiders());
    EXPECT_TRUE(testsupport::MatchesStoredPicture("rider_jack_leap", Read()));
    // At the hit event the victim is thrown off as its ragdoll.
    while (victim->GetState() == CHAR_STATE_WOOSY && jacker->GetState() == CHAR_STATE_JACKING)
        Frame();
    EXPECT_EQ(victim->GetState(), CHAR_STATE_FALLEN);
    EXPECT_TRUE(victim->GetRagdoll()->IsActive());
    EXPECT_EQ(jacker->GetBike()->rider, jacker);
}

} // namespace
