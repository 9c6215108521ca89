// Two bikes of one model with their own skins, and their indicator rings, drawn on the
// GL device and compared with a stored picture; a bike in the showroom camera's view.
#include "BikeTestWorld.h"
#include "core/FileSystem.h"
#include "core/TimeInfo.h"
#include "game/GameParameters.h"
#include "game/SaveData.h"
#include "kit/gfx/camera.h"
#include "kit/gfx/clump.h"
#include "physics/PhysicsEngine.h"
#include "render/Billboard.h"
#include "render/Clump.h"
#include "render/ClumpLOD.h"
#include "render/SplineCameraControl.h"
#include "render/World.h"
#include "tests/support/ContentPicture.h"
#include "tests/support/SceneLights.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

class BikePicture : public testsupport::ContentPicture {
protected:
    BikePicture() : ContentPicture({"bikes"}) {}

    void SetUp() override {
        ContentPicture::SetUp();
        if (HasFatalFailure())
            return;
        PhysicsEngine::Instance()->Init();
        Bike::LoadCollisionShapes({1, 6});
        *GameParameters::Instance()->GetSaveData(true) = SaveData();
        TimeInfo::Instance()->Reset();
    }
    void TearDown() override {
        lights.Remove();
        riders.ClearRiders();
        Bike::ReleaseCollisionShapes();
        PhysicsEngine::Instance()->Shutdown();
        ContentPicture::TearDown();
        FileSystem::Instance()->ClearPaths();
    }
    // A human rider's bike of the variant at `at`, its model turned to face +x.
    Bike* AddBike(int id, int variant, const Vector3& at, float stamina) {
        Character* rider = riders.AddRider(id, true);
        rider->state = CHAR_STATE_RIDING;
        rider->stamina = stamina;
        Bike* bike = rider->GetBike();
        bike->Init(variant, id);
        biketest::PlaceModelFacingX(bike, at);
        return bike;
    }

    // A soft ambient light and a warm sun from the upper left.
    void LightTheScene() { ASSERT_TRUE(lights.Add(world, testsupport::LevelLighting())); }

    biketest::RiderWorld riders;
    testsupport::SceneLights lights;
};

TEST_F(BikePicture, TwoSkinsOfOneModelWithTheirRings) {
    LightTheScene();
    if (HasFatalFailure())
        return;
    // Variant 1 is unlocked and at full stamina (green ring); variant 6 can still be
    // won (white sectors) and its rider is at half stamina (yellow ring).
    GameParameters::Instance()->GetSaveData(true)->UnlockBike(1);
    Bike* first = AddBike(0, 1, Vector3(-1.25f, 0.0f, 0.0f), 1.0f);
    Bike* second = AddBike(1, 6, Vector3(1.25f, 0.0f, 0.0f), 0.5f);
    ASSERT_EQ(first->GetModel()->GetLevelCount(), 4);
    LookAt({0, 2.0f, -3.3f}, {0, 0.1f, 0});
    ASSERT_TRUE(primary->BeginUpdate());
    primary->Clear(Color::FromRGBA(0.12f, 0.14f, 0.18f, 1), 3);
    for (Bike* bike : {first, second})
        bike->Render();
    for (Bike* bike : {first, second})
        bike->RenderIndicator();
    primary->EndUpdate();
    EXPECT_TRUE(testsupport::MatchesStoredPicture("bike_skins_and_rings", Read()));
}

// The built showroom path half way round (3 s of 6), around a bike at the origin.
TEST_F(BikePicture, ShowroomPathMiddlePoseAroundABike) {
    const std::string showroom = "/data/common/Menu/Objects/Showroom/";
    std::filesystem::create_directories(testsupport::TestFolder() + showroom);
    for (const char* file : {"bikeCAM.dff", "bikeCAM.anm"}) {
        std::filesystem::copy_file(testsupport::RunFolder() + showroom + file,
                                   testsupport::TestFolder() + showroom + file);
    }
    LightTheScene();
    if (HasFatalFailure())
        return;
    GameParameters::Instance()->GetSaveData(true)->UnlockBike(1);
    Bike* bike = AddBike(0, 1, Vector3(0.0f, 0.0f, 0.0f), 1.0f);

    SplineCameraControl camera;
    ASSERT_TRUE(camera.HasPath());
    EXPECT_FLOAT_EQ(camera.GetDuration(), 6.0f);
    camera.Activate();
    camera.Update(3.0f);
    RwFrameWrapper frame(primary->GetFrame());
    camera.ApplyToFrame(frame);
    // Half way round the bike's front, 3 m out at most, looking at its middle.
    const kit::gfx::Matrix& m = *kit::gfx::FrameGetMatrix(primary->GetFrame());
    EXPECT_NEAR(kit::gfx::Length({m.pos.x, 0, m.pos.z}), 3.0f, 0.2f);
    EXPECT_GT(kit::gfx::Dot(m.at, kit::gfx::Normalize(kit::gfx::V3{0, 0.5f, 0} - m.pos)), 0.999f);

    ASSERT_TRUE(primary->BeginUpdate());
    primary->Clear(Color::FromRGBA(0.12f, 0.14f, 0.18f, 1), 3);
    bike->Render();
    primary->EndUpdate();
    EXPECT_TRUE(testsupport::MatchesStoredPicture("showroom_path_middle_pose", Read()));
}

} // namespace
