// The held weapon in the rider's hand on the GL device, compared with a stored
// picture: the built rider swings the bat to its left and is drawn at the swing's hit
// event, the bat placed at the hand bone by the rider's weapon pass.
#include "core/Cast.h"
#include "game/SettingsFiles.h"
#include "physics/Bike.h"
#include "riders/Character.h"
#include "riders/CharacterAnims.h"
#include "riders/CharacterPuppet.h"
#include "riders/Weapon.h"
#include "tests/support/RiderModelPicture.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class WeaponPicture : public testsupport::RiderModelPicture {
protected:
    WeaponPicture() : RiderModelPicture(kSunTilt, {"weapons", "settings"}) {}

    void SetUp() override {
        RiderModelPicture::SetUp();
        if (HasFatalFailure())
            return;
        Cast anims;
        anims.Add(CharacterAnims::Instance(), "Game Animations");
        ASSERT_TRUE(LoadSettings(&anims, "<CP>\\settings\\global\\", "anims.txt", false));
        Weapon::LoadModels();
    }
    void TearDown() override {
        rider.reset();
        Weapon::UnloadModels();
        RiderModelPicture::TearDown();
    }

    // The models' usual sun.
    static constexpr float kSunTilt = 0.7f;

    Bike bike;
    std::unique_ptr<Character> rider;
};

} // namespace

TEST_F(WeaponPicture, TheBatInTheHandAtTheClubSwingsHitEvent) {
    rider = std::make_unique<Character>();
    ASSERT_TRUE(rider->CreatePuppet(0));
    ASSERT_TRUE(CharacterPuppet::IsModelLoaded());
    rider->SetBike(&bike);
    rider->Activate();
    rider->SetState(CHAR_STATE_RIDING);
    rider->weapon.SetKind(WEAPON_WOODEN_BASEBALL_BAT);
    ASSERT_NE(rider->weapon.GetModel(), nullptr);
    CharacterPuppet* puppet = rider->GetPuppet();
    puppet->PlayAction(ANM_SWING_CLUB_LEFT);
    puppet->SetHitEvent(0.3f, ANM_SWING_CLUB_LEFT, false);
    puppet->SetWeaponBusy(true);
    int event = CharacterPuppet::kNoHitEvent;
    for (int frame = 0; frame < 50 && event == CharacterPuppet::kNoHitEvent; ++frame) {
        rider->UpdateAnimation(0.02f);
        event = puppet->TakeHitEvent();
    }
    ASSERT_EQ(event, ANM_SWING_CLUB_LEFT);
    rider->UpdateWeaponTransform(0.0f);
    const Vector3 hand = puppet->GetBoneMatrix(CharacterPuppet::kWeaponHandBone).pos;
    EXPECT_LT((rider->weapon.GetPosition() - hand).Length(), 1e-4f) << "the grip is at the hand";
    EXPECT_GT(hand.y, 0.5f);

    LookAt({1.3f, 1.4f, 1.1f}, {0.3f, 1.1f, 0.0f});
    EXPECT_TRUE(
        testsupport::MatchesStoredPicture("rider_club_swing_hit", DrawModels([&] { rider->Render(); })));

    // Out of the hand the weapon is out of sight.
    puppet->SetWeaponBusy(false);
    rider->UpdateWeaponTransform(0.0f);
    EXPECT_EQ(rider->weapon.GetPosition().x, Character::kOutOfSight);
    rider->SetBike(nullptr);
}
