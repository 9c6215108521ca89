// Puppets on the built rider content in a race on the flat test level, frame by frame
// in the in-game order: the grid's pose gives way at the start, a computer rider leans
// into the bends, a bike rolling backwards gets the rider's push, and the weapon hand's
// bone follows a punch.
#include "core/AsciiSerializer.h"
#include "core/File.h"
#include "core/FileSystem.h"
#include "core/MessageServer.h"
#include "core/TimeInfo.h"
#include "game/GameParameters.h"
#include "game/GameSettings.h"
#include "game/ingame/BrisanRaceContext.h"
#include "physics/Bike.h"
#include "physics/BikeController.h"
#include "physics/HavokEngine.h"
#include "physics/HavokParameters.h"
#include "physics/RigidBody.h"
#include "render/AnimatedClump.h"
#include "render/ClumpLOD.h"
#include "render/ParticleEmitter.h"
#include "render/TextureManager.h"
#include "riders/BikerManager.h"
#include "riders/Character.h"
#include "riders/CharacterAnims.h"
#include "riders/CharacterPuppet.h"
#include "riders/ai/ComputerBikeAi.h"
#include "riders/ai/ComputerBikeController.h"
#include "tests/physics/FlatLevel.h"
#include "tests/render/NullGraphics.h"
#include "tests/riders/RiderAnimsTable.h"
#include "tools/content/RiderContent.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

constexpr float kDt = 1.0f / 50.0f;
constexpr int kComputerRider = 0;

class PuppetRace : public NullGraphics {
protected:
    void SetUp() override {
        ASSERT_TRUE(level.loaded);
        StartGraphics(160, 120);
        TextureManager::Instance()->Init();
        testsupport::WriteFile(
            testsupport::TestFolder() + "/data/characters.dat",
            testsupport::ReadFile(testsupport::RunFolder() + "/data/pc/characters/characters.dat"));
        FileSystem* files = FileSystem::Instance();
        files->AddDataFile("data\\characters.dat", false);
        files->SetPath("<PP>", "data\\pc");
        files->SetPath("<TP>", "pc");
        ridertest::ReadShippedAnims();
        HavokParameters::Get()->timeScale = 1.0f;
        TimeInfo::Instance()->Reset();
        *GameSettings::Instance() = GameSettings();
        GameParameters::Instance()->player_count = 1;
        BikerManager::Instance()->Reset();
        Bike::LoadCollisionShapes(std::vector<int>(2, 1));
        for (int id = 0; id < 2; ++id)
            AddComputerRider(id);
        float start = level.path.GetStartDistance(16.0f);
        MessageServer* server = MessageServer::Instance();
        for (Bike* bike : BikerManager::Instance()->GetBikes())
            server->SendMessageTo(bike, server->GetMessageId("init bike"), &start);
    }
    void TearDown() override {
        BikerManager::Instance()->Clear();
        Bike::ReleaseCollisionShapes();
        TextureManager::Instance()->Clear();
        FileSystem* files = FileSystem::Instance();
        files->RemoveDataFile("data\\characters.dat");
        files->RemovePath("<PP>");
        files->RemovePath("<TP>");
        ridertest::ClearAnims();
        NullGraphics::TearDown();
    }
    void AddComputerRider(int id) {
        BikerManager* manager = BikerManager::Instance();
        Bike* bike = new Bike;
        bike->Init(1, id);
        auto* rider = new Character;
        rider->id = id;
        rider->humanPlayers = 0;
        rider->CreatePuppet(id);
        rider->SetBike(bike);
        auto* planner = new ComputerBikeAi(rider);
        manager->SetPlanner(id, planner);
        rider->SetController(new ComputerBikeController(planner));
        rider->Activate();
        manager->AddRider(rider);
        manager->AddBike(bike);
        manager->trackLength = level.Length();
    }
    void Frame() {
        TimeInfo::Instance()->Update(kDt);
        HavokEngine::Instance()->Update(kDt);
        BikerManager* manager = BikerManager::Instance();
        manager->UpdateActiveStates();
        manager->UpdateAfterPhysics();
        manager->UpdateAiPlanning(kDt);
        manager->Update(kDt);
    }
    static Character* Rider(int id) { return BikerManager::Instance()->GetCharacter(id); }
    static CharacterPuppet* PuppetOf(int id) { return Rider(id)->GetPuppet(); }
    static AnimatedMirrorableClump* Shown(int id) {
        ClumpLOD* model = PuppetOf(id)->GetModel();
        return dynamic_cast<AnimatedMirrorableClump*>(model->GetLevel(model->GetActiveLevel()));
    }
    void Start() {
        for (int id = 0; id < 2; ++id)
            context.StopAction(id);
        MessageServer* server = MessageServer::Instance();
        server->SendMessage(0, server->GetMessageId("race start"), nullptr);
    }

    biketest::FlatLevel level;
    BrisanRaceContext context;
};

TEST_F(PuppetRace, TheGridPoseGivesWayAtTheStartAndAComputerRiderLeansIntoTheBends) {
    ASSERT_TRUE(CharacterPuppet::IsModelLoaded());
    for (int id = 0; id < 2; ++id)
        context.PlayAction(id, ANM_BEGIN_RACE, true, 0.5f);
    for (int frame = 0; frame < 50; ++frame)
        Frame();
    EXPECT_EQ(PuppetOf(kComputerRider)->GetCurrentAnimation(), ANM_BEGIN_RACE);
    EXPECT_TRUE(PuppetOf(kComputerRider)->IsActionLooping());

    Start();
    Frame();
    EXPECT_NE(PuppetOf(kComputerRider)->GetCurrentAnimation(), ANM_BEGIN_RACE);
    for (int frame = 1; frame < int(0.2f / kDt); ++frame)
        Frame();
    EXPECT_FALSE(Shown(kComputerRider)->IsCrossFading()) << "the fade from the grid pose took over 0.2 s";

    // Once it rides, the rider rides in slot 0 on the straights and leans in the bends.
    int ridingFrames = 0, leaningFrames = 0, leaningInBends = 0, bendFrames = 0;
    for (int frame = 0; frame < int(40.0f / kDt); ++frame) {
        Frame();
        const int shown = PuppetOf(kComputerRider)->GetCurrentAnimation();
        const Bike& bike = *Rider(kComputerRider)->GetBike();
        ridingFrames += shown == ANM_RIDE_NORMAL;
        const bool leaning = shown == ANM_LEAN_LEFT || shown == ANM_LEAN_RIGHT;
        leaningFrames += leaning;
        // In the oval's bends the computer steers by 0.05 to 0.09.
        if (bike.GetSpeed() > 30.0f && std::fabs(bike.driverInput.steering) > 0.03f) {
            ++bendFrames;
            leaningInBends += leaning;
        }
    }
    EXPECT_GT(ridingFrames, 50);
    EXPECT_GT(leaningFrames, 50);
    EXPECT_GT(bendFrames, 50);
    EXPECT_GT(leaningInBends, bendFrames * 9 / 10);
}

TEST_F(PuppetRace, ABikeRollingBackwardsGetsThePushAndAStandingOneIsStopped) {
    // Held on the grid the rider stops (the ride-to-stop pose plays out first).
    CharacterPuppet* puppet = PuppetOf(kComputerRider);
    for (int frame = 0; frame < 150 && (frame == 0 || puppet->IsActionActive()); ++frame)
        Frame();
    ASSERT_FALSE(puppet->IsActionActive());
    EXPECT_EQ(puppet->GetCurrentAnimation(), ANM_RIDE_TO_STOP);
    Frame();
    BikeController* controller = Rider(kComputerRider)->GetController();
    EXPECT_TRUE(controller->stopped);
    EXPECT_FLOAT_EQ(controller->extraAccelerator, 0.0f);
    Bike& bike = *Rider(kComputerRider)->GetBike();
    bike.chassis->SetLinearVelocity(bike.vehicleReadings.forward * -3.0f); // 10.8 km/h
    Frame();
    ASSERT_LT(bike.GetSignedSpeed(), -3.0f);
    EXPECT_FLOAT_EQ(controller->extraAccelerator, 0.25f);
    EXPECT_FALSE(controller->stopped);
}

TEST_F(PuppetRace, TheWeaponHandsBoneFollowsThePunchingHand) {
    Start();
    for (int frame = 0; frame < 20; ++frame)
        Frame();
    CharacterPuppet* puppet = PuppetOf(kComputerRider);
    auto fromRider = [&](int bone) { return puppet->GetBoneMatrix(bone).pos - *puppet->GetPosition(); };
    const Vector3 handBefore = fromRider(CharacterPuppet::kWeaponHandBone);
    const Vector3 otherBefore = fromRider(32);
    puppet->PlayAction(ANM_PUNCH_LEFT);
    float handTravel = 0.0f, otherTravel = 0.0f;
    for (int frame = 0; frame < 15; ++frame) {
        Frame();
        handTravel =
            std::max(handTravel, (fromRider(CharacterPuppet::kWeaponHandBone) - handBefore).Length());
        otherTravel = std::max(otherTravel, (fromRider(32) - otherBefore).Length());
    }
    EXPECT_GT(handTravel, 0.2f);
    EXPECT_GT(handTravel, 2.0f * otherTravel);
}

TEST_F(PuppetRace, AHeadHitBurstComesAtTheHeadBone) {
    Start();
    for (int frame = 0; frame < 20; ++frame)
        Frame();
    RecordingEmitter head(20.0f);
    Character::SetHitParticles(Character::kWeaponHitParticles, &head);
    Character* rider = Rider(kComputerRider);
    ASSERT_GT(rider->GetPuppet()->GetBoneCount(), CharacterPuppet::kHeadBone);
    rider->EmitHeadHitParticles();
    Character::ClearHitParticles();
    const Vector3 bone = rider->GetPuppet()->GetBoneMatrix(CharacterPuppet::kHeadBone).pos;
    ASSERT_EQ(head.particles.size(), 20u);
    EXPECT_FLOAT_EQ(head.particles[0].position.x, bone.x);
    EXPECT_FLOAT_EQ(head.particles[0].position.y, bone.y);
    EXPECT_FLOAT_EQ(head.particles[19].position.z, bone.z);
    EXPECT_GT(bone.y, rider->GetBike()->position.y + 0.5f) << "the head rides above the bike";
}

} // namespace
