// The held weapon in the rider's hand on the GL device, compared with a stored
// picture: the built rider swings the bat to its left and is drawn at the swing's hit
// event, the bat placed at the hand bone by the rider's weapon pass.
#include "core/Cast.h"
#include "core/FileSystem.h"
#include "game/SettingsFiles.h"
#include "physics/Bike.h"
#include "render/Light.h"
#include "render/TextureManager.h"
#include "render/World.h"
#include "riders/Character.h"
#include "riders/CharacterAnims.h"
#include "riders/CharacterPuppet.h"
#include "riders/Weapon.h"
#include "tests/support/GLGraphics.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace {

const char* const kArchives[][2] = {
    {"data/pc/characters/characters.dat", "characters.dat"},
    {"data/pc/weapons/weapons.dat", "weapons.dat"},
    {"data/pc/settings/settings.dat", "settings.dat"},
};

class WeaponPicture : public testsupport::GLGraphics {
protected:
    void SetUp() override {
        StartGraphics(&world);
        if (HasFatalFailure())
            return;
        TextureManager::Instance()->Init();
        FileSystem* files = FileSystem::Instance();
        for (const auto& archive : kArchives) {
            testsupport::WriteFile(testsupport::TestFolder() + "/data/" + archive[1],
                                   testsupport::ReadFile(testsupport::RunFolder() + "/" + archive[0]));
            files->AddDataFile(("data\\" + std::string(archive[1])).c_str(), false);
        }
        files->SetPath("<PP>", "data\\pc");
        files->SetPath("<CP>", "data\\common");
        files->SetPath("<TP>", "pc");
        Cast anims;
        anims.Add(CharacterAnims::Instance(), "Game Animations");
        ASSERT_TRUE(LoadSettings(&anims, "<CP>\\settings\\global\\", "anims.txt", false));
        Weapon::LoadModels();
        ASSERT_TRUE(ambient.Create());
        ASSERT_TRUE(sun.Create());
        ambient.SetColor(Color::FromRGB(0.35f, 0.35f, 0.4f), 1);
        sun.SetColor(Color::FromRGB(0.9f, 0.85f, 0.75f), 1);
        sun.SetRotation(Quaternion::FromAxisAngle(0.7f, Vector3(1, 0, 0)) *
                        Quaternion::FromAxisAngle(2.6f, Vector3(0, 1, 0)));
        world.AddLight(&ambient, true);
        world.AddLight(&sun, true);
    }
    void TearDown() override {
        rider.reset();
        Weapon::UnloadModels();
        world.RemoveLight(&ambient);
        world.RemoveLight(&sun);
        TextureManager::Instance()->Clear();
        StopGraphics(&world);
        FileSystem* files = FileSystem::Instance();
        for (const auto& archive : kArchives)
            files->RemoveDataFile(("data\\" + std::string(archive[1])).c_str());
        files->ClearPaths();
    }

    World world;
    AmbientLight ambient;
    DirectionalLight sun;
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
    ASSERT_TRUE(primary->BeginUpdate());
    primary->Clear(Color::FromRGBA(0.3f, 0.35f, 0.45f, 1), 3);
    rider->Render();
    primary->EndUpdate();
    EXPECT_TRUE(testsupport::MatchesStoredPicture("rider_club_swing_hit", Read()));

    // Out of the hand the weapon is out of sight.
    puppet->SetWeaponBusy(false);
    rider->UpdateWeaponTransform(0.0f);
    EXPECT_EQ(rider->weapon.GetPosition().x, Character::kOutOfSight);
    rider->SetBike(nullptr);
}
