// Bikes on the generated flat test level, run frame by frame in the in-game order
// (physics step, the post-physics pass, then the biker manager's frame): the drawn
// model follows the chassis and its wheels follow the vehicle's.
#include "BikeTestWorld.h"
#include "VehicleTestUtil.h"
#include "core/FileSystem.h"
#include "core/TalvernFileSystem.h"
#include "core/TimeInfo.h"
#include "game/GameParameters.h"
#include "game/GameSettings.h"
#include "game/ingame/LevelBikeTrack.h"
#include "kit/gfx/clump.h"
#include "kit/gfx/frame.h"
#include "kit/phys/Shape.h"
#include "physics/BikeController.h"
#include "physics/CollisionListener.h"
#include "physics/CrashingBike.h"
#include "physics/HavokUtil.h"
#include "physics/HumanBikeController.h"
#include "physics/RaycastVehicle.h"
#include "physics/TrackPath.h"
#include "render/Clump.h"
#include "render/ClumpLOD.h"
#include "render/RwMatrixConvert.h"
#include "render/TextureManager.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr float kKmh = 1.0f / 3.6f;

// The level's oval runs anticlockwise from (0, 0, r) along +x; the infield wall
// stands across z = 0 from x = -30 to 30; the square ends at |x|, |z| = 150.
class FlatLevel : public ::testing::Test {
protected:
    void SetUp() override {
        HavokParameters::Get()->timeScale = 1.0f;
        ASSERT_TRUE(HavokEngine::Instance()->Init());
        MessageServer::Instance()->Init();
        TimeInfo::Instance()->Reset();
        *GameSettings::Instance() = GameSettings();
        std::filesystem::copy(testsupport::RunFolder() + "/data/common/flatlevel", "level",
                              std::filesystem::copy_options::recursive);
        FileSystem* files = FileSystem::Instance();
        files->SetPath("<CLP>", "level");
        RwInstallFileSystem();
        ASSERT_TRUE(Track::Instance()->Create("<CLP>\\objects\\level_collision.bsp"));
        Track::Instance()->CreateCollision();
        ASSERT_TRUE(path.Init("<CLP>\\objects\\"));
        BikeTrack::Install(&level);
        GameParameters::Instance()->game_mode = 0;
        GameParameters::Instance()->player_count = 1;
    }
    void TearDown() override {
        BikerManager::Instance()->Clear();
        Bike::ReleaseCollisionShapes();
        BikeTrack::Install(nullptr);
        Track::Instance()->Destroy();
        RwUninstallFileSystem();
        MessageServer::Instance()->Shutdown();
        HavokEngine::Instance()->Shutdown();
        FileSystem* files = FileSystem::Instance();
        files->RemovePath("<CLP>");
        if (modelsLoaded) {
            files->RemoveDataFile("data\\bikes.dat");
            files->RemovePath("<PP>");
            files->RemovePath("<CP>");
            files->RemovePath("<TP>");
            TextureManager::Instance()->Clear();
        }
        GameParameters::Instance()->game_mode = 10;
    }
    // The built bikes' models (without them every bike gets the dummy model).
    void LoadModels() {
        TextureManager::Instance()->Init();
        testsupport::WriteFile(testsupport::TestFolder() + "/data/bikes.dat",
                               testsupport::ReadFile(testsupport::RunFolder() + "/data/pc/bikes/bikes.dat"));
        FileSystem* files = FileSystem::Instance();
        files->AddDataFile("data\\bikes.dat", false);
        files->SetPath("<PP>", "data\\pc");
        files->SetPath("<CP>", "data\\common");
        files->SetPath("<TP>", "pc");
        modelsLoaded = true;
    }
    // A human rider on variant 1, riding, its bike at `at` heading +x at `kmh`.
    Character* AddRider(const Vector3& at, float kmh) {
        const int id = static_cast<int>(BikerManager::Instance()->GetBikes().size());
        Bike::LoadCollisionShapes(std::vector<int>(static_cast<size_t>(id + 1), 1));
        Character* rider = new Character;
        rider->id = id;
        rider->humanPlayers = id + 1;
        Bike* bike = new Bike;
        bike->Init(1, id);
        rider->SetBike(bike);
        rider->SetController(new HumanBikeController);
        rider->state = kRiderRiding;
        BikerManager::Instance()->AddRider(rider);
        BikerManager::Instance()->AddBike(bike);
        BikerManager::Instance()->trackLength = level.GetLength();
        Place(*bike, at, kmh);
        return rider;
    }
    static void Place(Bike& bike, const Vector3& at, float kmh) {
        bike.chassis->SetPosition(at);
        bike.chassis->SetRotation(Quaternion());
        bike.chassis->SetLinearVelocity(Vector3(kmh * kKmh, 0.0f, 0.0f));
        bike.chassis->SetAngularVelocity(Vector3());
        bike.position = at;
        bike.ReadVehicle();
        bike.InitTrackPosition();
    }
    // One in-game frame.
    void Frame(float dt) {
        TimeInfo::Instance()->Update(dt);
        HavokEngine::Instance()->Update(dt);
        BikerManager* manager = BikerManager::Instance();
        manager->UpdateActiveStates();
        manager->UpdateAfterPhysics();
        manager->Update(dt);
    }
    static float Kmh(const Bike& bike) { return bike.chassis->GetLinearVelocity().Length() / kKmh; }

    TrackPath path;
    LevelBikeTrack level{&path};
    testsupport::ScriptedInput input;
    bool modelsLoaded = false;
};

// The start of the oval's first straight, on the ground.
const Vector3 kStraight(-20.0f, 0.6f, 61.3f);

TEST_F(FlatLevel, DrawnModelAndItsWheelsFollowTheChassis) {
    LoadModels();
    Character* rider = AddRider(kStraight, 60.0f);
    Bike* bike = rider->GetBike();
    ClumpLOD* model = bike->GetModel();
    ASSERT_NE(model, nullptr);
    const char* letters = Bike::WheelFrameLetters(bike->model);
    ASSERT_GE(static_cast<int>(bike->frames.size()), letters[0] - 'A' + 1);
    EXPECT_EQ(testsupport::ReadLog().find("its wheels stay still"), std::string::npos);

    input.Set(kActionAccelerate, 0.6f);
    input.Set(kActionSteer, 0.2f);
    const float dt = 1.0f / 60.0f;
    float lastAngle = 0.0f;
    int turns = 0;
    for (int i = 0; i < 90; ++i) {
        Frame(dt);
        // The front wheel frame turns from frame to frame while the bike rolls.
        const Quaternion spin = QuaternionFromRwMatrix(bike->frames[letters[0] - 'A']->modelling);
        const float angle = 2.0f * std::acos(std::clamp(std::fabs(spin.w), 0.0f, 1.0f));
        if (i > 30 && std::fabs(angle - lastAngle) > 1e-3f)
            ++turns;
        lastAngle = angle;
    }
    ASSERT_GT(bike->GetSpeed(), 30.0f);
    EXPECT_GT(turns, 40);

    // The drawn level's root frame sits on the chassis (plus the model's offsets).
    Clump* drawn = model->GetLevel(model->GetActiveLevel());
    ASSERT_NE(drawn, nullptr);
    const kit::gfx::Matrix& root = kit::gfx::FrameGetLTM(drawn->GetFrame());
    const Vector3 expected = bike->chassis->GetPosition() + bike->modelRotation.Rotate(bike->chassisOffset) +
                             drawn->GetLocalOffset();
    EXPECT_NEAR(root.pos.x, expected.x, 0.02f);
    EXPECT_NEAR(root.pos.y, expected.y, 0.02f);
    EXPECT_NEAR(root.pos.z, expected.z, 0.02f);
    EXPECT_GT((Vector3(root.pos.x, root.pos.y, root.pos.z) - kStraight).Length(), 10.0f);
    // The model's forward axis (+z) is the bike's.
    const Vector3 forward = bike->GetForward();
    EXPECT_GT(root.at.x * forward.x + root.at.y * forward.y + root.at.z * forward.z, 0.98f);

    // The wheels are drawn where the vehicle's wheels are.
    for (int wheel = 0; wheel < 2; ++wheel) {
        if (model->GetActiveLevel() != 0)
            break;
        const kit::gfx::Matrix& at = kit::gfx::FrameGetLTM(bike->frames[letters[wheel] - 'A']);
        const kit::phys::Vec3 centre = bike->GetVehicle()->GetRaycastVehicle()->GetWheel(wheel).transform.position;
        EXPECT_NEAR(at.pos.x, centre.x, 0.05f) << wheel;
        EXPECT_NEAR(at.pos.y, centre.y, 0.05f) << wheel;
        EXPECT_NEAR(at.pos.z, centre.z, 0.05f) << wheel;
    }
}

TEST_F(FlatLevel, ModelWithoutWheelFramesLogsOnceAndRides) {
    // No model files: every bike gets the one-frame dummy model.
    Character* first = AddRider(kStraight, 60.0f);
    AddRider(kStraight + Vector3(0.0f, 0.0f, 4.0f), 60.0f);
    EXPECT_EQ(first->GetBike()->wheelFrames[0], -1);
    input.Set(kActionAccelerate, 1.0f);
    for (int i = 0; i < 60; ++i)
        Frame(1.0f / 60.0f);
    const std::string log = testsupport::ReadLog();
    size_t count = 0;
    for (size_t at = log.find("its wheels stay still"); at != std::string::npos;
         at = log.find("its wheels stay still", at + 1))
        ++count;
    EXPECT_EQ(count, 2u); // once per bike, at Init
    EXPECT_GT(first->GetBike()->GetSpeed(), 40.0f);
}

} // namespace
