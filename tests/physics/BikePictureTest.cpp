// Two bikes of one model with their own skins, and their indicator rings, drawn on the
// GL device and compared with a stored picture.
#include "BikeTestWorld.h"
#include "core/FileSystem.h"
#include "core/TimeInfo.h"
#include "game/GameParameters.h"
#include "game/SaveData.h"
#include "kit/gfx/camera.h"
#include "kit/gfx/clump.h"
#include "physics/HavokEngine.h"
#include "render/Camera.h"
#include "render/Clump.h"
#include "render/ClumpLOD.h"
#include "render/Light.h"
#include "render/RwGraphics.h"
#include "render/TextureManager.h"
#include "render/World.h"
#include "render/WorldPVS.h"
#include "tests/support/Picture.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

namespace {

constexpr int kWidth = 160, kHeight = 120;

class BikePicture : public ::testing::Test {
protected:
    void SetUp() override {
        window = testsupport::OpenHiddenWindow(kWidth, kHeight);
        ASSERT_NE(window, nullptr);
        RwGraphics* graphics = RwGraphics::Instance();
        graphics->SetDevice(kit::gfx::kDeviceGL);
        graphics->SetWindow(window, -1);
        graphics->SetScreenSize(kWidth, kHeight);
        graphics->SetFullScreen(false);
        ASSERT_TRUE(graphics->Initialise()) << "no GL 3.3 context on the offscreen window";
        graphics->CreateCamera();
        primary = graphics->GetPrimaryCamera();
        ASSERT_TRUE(RenderWare::CreateWorld(&world));
        graphics->SetWorld(&world);
        graphics->SetCamera(primary, true);

        HavokEngine::Instance()->Init();
        TextureManager::Instance()->Init();
        testsupport::WriteFile(testsupport::TestFolder() + "/data/bikes.dat",
                               testsupport::ReadFile(testsupport::RunFolder() + "/data/pc/bikes/bikes.dat"));
        FileSystem* files = FileSystem::Instance();
        files->AddDataFile("data\\bikes.dat", false);
        files->SetPath("<PP>", "data\\pc");
        files->SetPath("<CP>", "data\\common");
        files->SetPath("<TP>", "pc");
        Bike::LoadCollisionShapes({1, 6});
        *GameParameters::Instance()->GetSaveData(true) = SaveData();
        TimeInfo::Instance()->Reset();
    }
    void TearDown() override {
        riders.ClearRiders();
        Bike::ReleaseCollisionShapes();
        FileSystem* files = FileSystem::Instance();
        files->RemoveDataFile("data\\bikes.dat");
        files->RemovePath("<PP>");
        files->RemovePath("<CP>");
        files->RemovePath("<TP>");
        TextureManager::Instance()->Clear();
        HavokEngine::Instance()->Shutdown();
        RwGraphics* graphics = RwGraphics::Instance();
        graphics->SetWorld(nullptr);
        graphics->SetCamera(nullptr, false);
        world.DestroyRwWorld();
        WorldPVS::Reset();
        if (graphics->GetPrimaryCamera())
            graphics->DestroyCamera();
        graphics->Exit();
        FileSystem::Instance()->ClearPaths();
        testsupport::CloseHiddenWindow(window);
    }
    // A human rider's bike of the variant at `at`, its model turned to face +x.
    Bike* AddBike(int id, int variant, const Vector3& at, float stamina) {
        Character* rider = riders.AddRider(id, true);
        rider->state = kRiderRiding;
        rider->stamina = stamina;
        Bike* bike = rider->GetBike();
        bike->Init(variant, id);
        bike->position = at;
        kit::gfx::Matrix placed;
        placed.right = {0, 0, -1};
        placed.up = {0, 1, 0};
        placed.at = {1, 0, 0};
        placed.pos = {at.x, at.y, at.z};
        for (int level = 0; level < bike->GetModel()->GetLevelCount(); ++level) {
            kit::gfx::Frame* frame = bike->GetModel()->GetLevel(level)->GetFrame();
            *kit::gfx::FrameGetMatrix(frame) = placed;
            kit::gfx::FrameUpdateObjects(frame);
        }
        return bike;
    }
    void LookAt(kit::gfx::V3 eye, kit::gfx::V3 target) {
        kit::gfx::Matrix m;
        m.at = kit::gfx::Normalize(target - eye);
        m.right = kit::gfx::Normalize(kit::gfx::Cross({0, 1, 0}, m.at));
        m.up = kit::gfx::Cross(m.at, m.right);
        m.pos = eye;
        *kit::gfx::FrameGetMatrix(primary->GetFrame()) = m;
        kit::gfx::FrameUpdateObjects(primary->GetFrame());
    }
    testsupport::Picture Read() {
        testsupport::Picture picture;
        kit::gfx::Raster* raster = primary->GetRaster();
        picture.width = raster->width;
        picture.height = raster->height;
        EXPECT_TRUE(kit::gfx::RasterReadPixels(raster, picture.rgba));
        return picture;
    }

    void* window = nullptr;
    PrimaryCamera* primary = nullptr;
    World world;
    biketest::RiderWorld riders;
};

TEST_F(BikePicture, TwoSkinsOfOneModelWithTheirRings) {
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
    world.RemoveLight(&ambient);
    world.RemoveLight(&sun);
}

} // namespace
