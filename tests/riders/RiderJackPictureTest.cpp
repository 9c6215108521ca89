// A jack on the flat test level drawn on the GL device and compared with a stored
// picture: 1.4 s into it the jacker's body is on its way across, between the two bikes;
// at the hit event the victim's ragdoll flies.
#include "core/AsciiSerializer.h"
#include "core/File.h"
#include "core/FileSystem.h"
#include "core/MessageServer.h"
#include "core/TimeInfo.h"
#include "game/GameParameters.h"
#include "game/GameSettings.h"
#include "physics/Bike.h"
#include "physics/BikeController.h"
#include "physics/HavokEngine.h"
#include "physics/HavokParameters.h"
#include "physics/Ragdoll.h"
#include "render/Light.h"
#include "render/World.h"
#include "riders/BikerManager.h"
#include "riders/Character.h"
#include "riders/CharacterAnims.h"
#include "riders/CharacterPuppet.h"
#include "tests/physics/BikeArchive.h"
#include "tests/physics/FlatLevel.h"
#include "tests/support/GLGraphics.h"
#include "tools/content/RiderContent.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

constexpr float kDt = 1.0f / 50.0f;
constexpr float kPictureTime = 1.4f;

// No input: the bikes stand side by side on their grid spots.
class StandingController : public BikeController {
public:
    void Prepare(float) override {}
    void UpdateEarly(float) override {}
    bool Attach() override { return true; }
    bool Detach() override { return true; }
};

class RiderJackPicture : public testsupport::GLGraphics {
protected:
    void SetUp() override {
        ASSERT_TRUE(level.loaded);
        StartGraphics(&world);
        if (HasFatalFailure())
            return;
        biketest::AddBikeArchive();
        testsupport::WriteFile(
            testsupport::TestFolder() + "/data/characters.dat",
            testsupport::ReadFile(testsupport::RunFolder() + "/data/pc/characters/characters.dat"));
        FileSystem::Instance()->AddDataFile("data\\characters.dat", false);
        ReadShippedTable();
        HavokParameters::Get()->timeScale = 1.0f;
        TimeInfo::Instance()->Reset();
        *GameSettings::Instance() = GameSettings();
        GameSettings::Instance()->minAiJackingRange = 8.0f; // the grid spots are 6.6 m apart
        *GameParameters::Instance() = GameParameters();
        GameParameters::Instance()->player_count = 2; // no slow motion
    }
    void TearDown() override {
        BikerManager::Instance()->Clear();
        Character::DestroyRagdollPool();
        Bike::ReleaseCollisionShapes();
        FileSystem::Instance()->RemoveDataFile("data\\characters.dat");
        biketest::RemoveBikeArchive();
        for (int slot = 0; slot < CharacterAnims::kSlots; ++slot)
            *CharacterAnims::Instance()->GetSlot(slot) = AnimSlot();
        StopGraphics(&world);
        *GameParameters::Instance() = GameParameters();
    }
    // "anims.txt" as the game reads it.
    static void ReadShippedTable() {
        std::string text = content::RiderAnimsText();
        for (int line = 0; line < 2; ++line)
            text.erase(0, text.find('\n') + 1);
        MemFile file;
        char* block = new char[text.size() + 1];
        std::memcpy(block, text.data(), text.size());
        file.SetBuffer(block, int(text.size()), true);
        AsciiSerializer reader(&file, false, "anims.txt");
        reader.SerializeObject("Game Animations", CharacterAnims::Instance());
    }
    void Frame() {
        TimeInfo::Instance()->Update(kDt);
        HavokEngine::Instance()->Update(kDt);
        BikerManager* manager = BikerManager::Instance();
        manager->UpdateActiveStates();
        manager->UpdateAfterPhysics();
        manager->Update(kDt);
    }

    biketest::FlatLevel level;
    World world;
};

TEST_F(RiderJackPicture, TheJackerBetweenTheBikes) {
    BikerManager* manager = BikerManager::Instance();
    manager->Reset();
    Bike::LoadCollisionShapes({1, 1});
    for (int id = 0; id < 2; ++id) {
        Bike* bike = new Bike;
        bike->Init(1, id);
        auto* rider = new Character;
        rider->id = id;
        rider->humanPlayers = 0;
        rider->team = id;
        rider->CreatePuppet(id == 0 ? 0 : 2);
        rider->SetBike(bike);
        rider->SetController(new StandingController);
        rider->Activate();
        manager->AddRider(rider);
        manager->AddBike(bike);
    }
    ASSERT_TRUE(CharacterPuppet::IsModelLoaded());
    Character::CreateRagdollPool(manager->GetCharacter(0), 2);
    ASSERT_NE(manager->GetCharacter(1)->AssignRagdoll(1), nullptr);
    manager->trackLength = level.Length();
    float start = level.path.GetStartDistance(16.0f);
    MessageServer* server = MessageServer::Instance();
    for (Bike* bike : manager->GetBikes())
        server->SendMessageTo(bike, server->GetMessageId("init bike"), &start);
    server->SendMessage(0, server->GetMessageId("race start"), nullptr);
    for (int frame = 0; frame < 25; ++frame)
        Frame();
    Character* jacker = manager->GetCharacter(0);
    Character* victim = manager->GetCharacter(1);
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

    AmbientLight ambient;
    DirectionalLight sun;
    ASSERT_TRUE(ambient.Create());
    ASSERT_TRUE(sun.Create());
    ambient.SetColor(Color::FromRGB(0.35f, 0.35f, 0.4f), 1);
    sun.SetColor(Color::FromRGB(1, 0.95f, 0.85f), 1);
    sun.SetRotation(Quaternion::FromAxisAngle(-0.8f, Vector3(0, 0, 1)) *
                    Quaternion::FromAxisAngle(0.6f, Vector3(0, 1, 0)));
    world.AddLight(&ambient, true);
    world.AddLight(&sun, true);
    // Behind the pair, a little above them.
    const Vector3 middle = (own + target) * 0.5f + Vector3(0.0f, 0.9f, 0.0f);
    const Vector3 forward = jacker->GetBike()->GetForward();
    const Vector3 eye = middle - forward * 7.0f + Vector3(0.0f, 2.2f, 0.0f);
    LookAt({eye.x, eye.y, eye.z}, {middle.x, middle.y, middle.z});
    ASSERT_TRUE(primary->BeginUpdate());
    primary->Clear(Color::FromRGBA(0.45f, 0.55f, 0.65f, 1), 3);
    for (int id = 0; id < 2; ++id) {
        manager->GetCharacter(id)->GetBike()->Render();
        manager->GetCharacter(id)->Render();
    }
    primary->EndUpdate();
    EXPECT_TRUE(testsupport::MatchesStoredPicture("rider_jack_leap", Read()));
    world.RemoveLight(&ambient);
    world.RemoveLight(&sun);
    // At the hit event the victim is thrown off as its ragdoll.
    while (victim->GetState() == CHAR_STATE_WOOSY && jacker->GetState() == CHAR_STATE_JACKING)
        Frame();
    EXPECT_EQ(victim->GetState(), CHAR_STATE_FALLEN);
    EXPECT_TRUE(victim->GetRagdoll()->IsActive());
    EXPECT_EQ(jacker->GetBike()->rider, jacker);
}

} // namespace
