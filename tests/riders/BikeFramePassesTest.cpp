// The biker manager's bike passes: their order in one frame, and a crash from the
// contact to the rider's crash timer and back onto the bike.
#include "core/MessageServer.h"
#include "physics/Bike.h"
#include "physics/BikeController.h"
#include "physics/CollisionListener.h"
#include "physics/CrashingBike.h"
#include "physics/PhysicsEngine.h"
#include "physics/PhysicsUtil.h"
#include "physics/RigidBody.h"
#include "riders/BikerManager.h"
#include "riders/Character.h"
#include "tests/physics/TestController.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// The log is a static inside a function so that RecordPass, a plain function with no captured
// state, and the controllers can both reach it. It outlives a single test, hence the clear in
// SetUp.
std::vector<std::string>& Passes() {
    static std::vector<std::string> passes;
    return passes;
}
// A group of passes ends with "-".
void RecordPass(const char* pass) { Passes().push_back(pass ? pass : "-"); }

// Writes into the same log as the pass observer, so its entries land between the pass names: two
// "early" right after "UpdateEarly" show that both riders' controllers ran before the next pass
// was reported.
class RecordingController : public biketest::TestController {
public:
    void UpdateEarly(float) override { Passes().push_back("early"); }
};

class BikeFramePasses : public ::testing::Test {
protected:
    void SetUp() override {
        MessageServer::Instance()->Init();
        PhysicsEngine::Instance()->Init();
        Passes().clear();
        BikerManager::passObserver = RecordPass;
        for (int id = 0; id < 2; ++id) {
            Character* rider = new Character;
            rider->id = id;
            rider->state = CHAR_STATE_RIDING;
            rider->Activate();
            rider->SetController(new RecordingController);
            // Rider 0 is marked human and rider 1 computer-driven, so a frame has one of either
            // kind.
            rider->controller->SetComputerControlled(id == 0 ? 0 : 1);
            Bike* bike = new Bike;
            bike->slot = id;
            bike->crashing = std::make_unique<CrashingBike>();
            rider->SetBike(bike);
            manager->AddRider(rider);
            manager->AddBike(bike);
            // The fixture owns the bodies and the bikes only borrow them. The boxes stand 4 apart,
            // at z = 0 and z = 4.
            bodies.emplace_back(
                PhysicsUtil::CreateBoxBody(Vector3(0, 1, 4.0f * id), Vector3(2, 0.6f, 0.4f), 100.0f));
            bike->chassis = bodies.back().get();
        }
    }
    void TearDown() override {
        BikerManager::passObserver = nullptr;
        // The borrowed chassis pointers are dropped before the riders and bikes are cleared, and
        // the bodies are freed while the physics engine is still up.
        for (Bike* bike : manager->GetBikes())
            bike->chassis = nullptr;
        manager->Clear();
        bodies.clear();
        PhysicsEngine::Instance()->Shutdown();
        MessageServer::Instance()->Shutdown();
    }
    BikerManager* manager = BikerManager::Instance();
    std::vector<std::unique_ptr<RigidBody>> bodies;
};

TEST_F(BikeFramePasses, OneFrameRunsThePassesInOrder) {
    // Each of these three calls ends by reporting a null pass, which is the "-" that closes its
    // group in the list.
    manager->UpdateAfterPhysics();
    manager->UpdateAiPlanning(0.02f);
    manager->Update(0.02f);
    const std::vector<std::string> expected = {
        // After the physics step.
        "UpdateFromPhysics", "UpdateTransform", "-", "UpdateAiPlanning", "-",
        // 1. The controllers' early update, one per rider.
        "UpdateEarly", "early", "early",
        // 2. The bike passes.
        "UpdateCrash", "SyncModelToChassis", "UpdateBoost", "UpdateMassShift", "UpdateSkidMarks", "UpdateSfx",
        "UpdateWheelParticles", "UpdateSparks", "UpdateVehicle",
        // 3.-6. The bikes, the riders, the human controllers.
        "Update", "Character::Update", "HumanBikeController::Update",
        // 7. The computer riders.
        "UpdateTuning", "UpdateStrategy", "UpdateLeanOver", "UpdateSteering", "PostUpdate",
        // 8. The rider passes.
        "UpdateStamina", "UpdateGunAim", "UpdateActions", "UpdateStates", "ProcessCommands",
        "UpdateAnimation", "UpdateBandana", "UpdateWeaponTransform", "UpdateRaceProgress",
        "UpdateSoundPositions", "UpdateTazer",
        // 9. The shadows.
        "UpdateShadow", "-"};
    EXPECT_EQ(Passes(), expected);
}

TEST_F(BikeFramePasses, InactiveRidersBikeOnlyClearsItsResetFlag) {
    Character* rider = manager->GetCharacter(1);
    Bike* bike = rider->GetBike();
    rider->inactive = true;
    bike->life.resetFlag = true;
    // A request that one Update would turn into kCrashed on an active rider's bike, so finding it
    // unchanged shows that the crash pass left this bike alone.
    bike->crash.crashState = kCrashRequested;
    bike->life.timeAlive = 3.0f;
    const Vector3 before = bike->chassis->GetPosition();
    manager->UpdateAfterPhysics();
    manager->Update(0.02f);
    EXPECT_FALSE(bike->life.resetFlag);
    EXPECT_EQ(bike->crash.crashState, kCrashRequested);
    EXPECT_FLOAT_EQ(bike->life.timeAlive, 3.0f);
    EXPECT_FALSE(bike->crashing->IsActive());
    EXPECT_EQ(bike->position.y, 0.0f); // the post-physics pass did not copy the chassis
    EXPECT_FLOAT_EQ(bike->chassis->GetPosition().y, before.y);
}

TEST_F(BikeFramePasses, ACrashRunsFromTheContactToTheRidersTimerAndBack) {
    Character* rider = manager->GetCharacter(0);
    Bike* bike = rider->GetBike();
    std::unique_ptr<RigidBody> wall(PhysicsUtil::CreateBoxBody(Vector3(5, 0, 0), Vector3(1, 1, 1), 0.0f));
    ContactAddedData record{};
    // The contact is filled in by hand and no physics step runs. The normal points along -x, from
    // the wall at x = 5 back to the bike at x = 0.
    record.projectedVelocity = 100.0f;
    record.normal[0] = -1.0f;
    record.other = wall->GetBody();
    record.body = bike->chassis;
    // The message takes effect inside the call: the rider is crashed at once, while the bike only
    // holds a request until the next Update.
    MessageServer::Instance()->SendMessageTo(bike, kMessageContactAdded, &record);
    EXPECT_GE(rider->lastCrashSeverity, 1);
    EXPECT_EQ(rider->state, CHAR_STATE_CRASHED);
    EXPECT_EQ(bike->crash.crashState, kCrashRequested);
    manager->Update(0.02f);
    EXPECT_EQ(bike->crash.crashState, kCrashed);
    EXPECT_TRUE(bike->crashing->IsActive());
    // One frame has already run, so 95 more make 96 x 0.02 = 1.92 s. The ten after that reach 2.12
    // s, so the crash has to end between the two.
    for (int i = 0; i < 95; ++i)
        manager->Update(0.02f);
    EXPECT_EQ(rider->state, CHAR_STATE_CRASHED); // 1.92 s: still crashed
    for (int i = 0; i < 10; ++i)
        manager->Update(0.02f);
    EXPECT_EQ(rider->state, CHAR_STATE_RIDING);
    EXPECT_EQ(bike->crash.crashState, kCrashRiding);
    EXPECT_FALSE(bike->crashing->IsActive());
}

} // namespace
