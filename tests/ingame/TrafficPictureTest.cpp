// The game's traffic models on the GL device, compared with stored pictures: a car
// seen from the front with its lamps lit, and the lorry in a bend, its trailer turned
// against the tractor and its tail lamps on the trailer.
#include "tests/elements/traffic/TrafficTestSupport.h"

#include "core/TimeInfo.h"
#include "elements/traffic/ArticulatedLorry.h"
#include "render/Clump.h"
#include "render/Immediate3DCache.h"
#include "render/TextureManager.h"
#include "tests/support/GLGraphics.h"
#include "tests/support/SceneLights.h"

#include <cmath>

namespace {

using traffictest::StraightPath;

// Not a frame of the headlights' flash for a vehicle of serial 0.
constexpr int kSteadyFrame = 100;

class TrafficPictures : public testsupport::GLGraphics {
protected:
    void SetUp() override {
        StartGraphics(&world);
        ASSERT_TRUE(lights.Add(world, testsupport::LevelLighting()));
        MessageServer::Instance()->Init();
        // The game's traffic archive and the lights' sprites from the run folder.
        for (const char* sprite : {"front", "rear", "brake"}) {
            const std::string file = std::string("data/pc/bikes/lights/pc/") + sprite + ".tga";
            testsupport::WriteFile(file, testsupport::ReadFile(testsupport::RunFolder() + "/" + file));
        }
        testsupport::AddRunArchive("traffic");
        FileSystem* files = FileSystem::Instance();
        files->SetPath("<CP>", "data\\common");
        files->SetPath("<PP>", "data\\pc");
        files->SetPath("<TP>", "pc");
        RwInstallFileSystem();
        TextureManager::Instance()->Init();
        Immediate3DCache::Instance()->Init();
        AiObstacleManager::Instance()->Init();
        manager->Init();
        // Level 1's light layouts of the car and the truck.
        manager->vehicleInfos[0].frontLightPosition = Vector3(0.62f, 0.72f, 2.2f);
        manager->vehicleInfos[0].frontLightSize = 0.45f;
        manager->vehicleInfos[0].rearLightPosition = Vector3(0.66f, 0.78f, -2.2f);
        manager->vehicleInfos[0].rearLightSize = 0.4f;
        VehicleInfo& truck = manager->vehicleInfos[TrafficVehicle::kKindLorry];
        truck.frontLightPosition = Vector3(0.9f, 1.1f, 2.5f);
        truck.frontLightSize = 0.6f;
        truck.rearLightPosition = Vector3(1.0f, 1.2f, -7.5f);
        truck.rearLightSize = 0.5f;
        TimeInfo::Instance()->Reset();
        for (int frame = 0; frame < kSteadyFrame; ++frame)
            TimeInfo::Instance()->Update(0.02f);
    }
    void TearDown() override {
        TimeInfo::Instance()->Reset();
        manager->Exit();
        AiObstacleManager::Instance()->Exit();
        Immediate3DCache::Instance()->Exit();
        TextureManager::Instance()->Clear();
        testsupport::RemoveRunArchive("traffic");
        MessageServer::Instance()->Shutdown();
        lights.Remove();
        StopGraphics(&world);
        RwUninstallFileSystem();
        FileSystem::Instance()->ClearPaths();
    }

    // The vehicle placed on the route and drawn, then the lamps.
    testsupport::Picture Draw(TrafficVehicle& vehicle) {
        vehicle.serial = 0;
        vehicle.Update(0.02f);
        return DrawPicture(testsupport::LevelLighting().sky, [&] {
            vehicle.Render();
            TrafficVehicle::RenderLights();
            TrafficVehicle::ClearLights();
        });
    }

    World world;
    testsupport::SceneLights lights;
    TrafficManager* manager = TrafficManager::Instance();
    TrafficRoute route;
};

TEST_F(TrafficPictures, ACarSeenFromTheFrontHasItsHeadlightsLit) {
    route.SetSpline(StraightPath(100.0f), 100.0f);
    TrafficVehicle car;
    car.Setup(0, 0, 0.5f, 0.5f, 0, 0.1f, 0.3f, 0.02f, &route, 10);
    ASSERT_NE(car.model, nullptr);
    ASSERT_FALSE(car.model->IsDummy());
    // Ahead of it (it faces +x) and a little to its left.
    LookAt({56.0f, 1.3f, -2.0f}, {50.5f, 0.8f, 0.0f});
    EXPECT_TRUE(testsupport::MatchesStoredPicture("traffic_car_lamps", Draw(car)));
}

TEST_F(TrafficPictures, TheLorryInABendTurnsItsTrailer) {
    // A quarter circle of 15 m from +x round to +z; the lorry's tractor well into it.
    std::vector<Vector3> points;
    constexpr float kRadius = 15.0f;
    for (int k = 0; k <= 40; ++k) {
        const float a = 0.5f * float(M_PI) * float(k) / 40.0f;
        points.push_back(Vector3(kRadius * std::sin(a), 0.0f, kRadius * (1.0f - std::cos(a))));
    }
    auto path = std::make_unique<Spline>();
    path->Create(points, false);
    const float metres = path->GetLength();
    route.SetSpline(std::move(path), metres);
    ArticulatedLorry lorry;
    lorry.Setup(TrafficVehicle::kKindLorry, 0, 0.5f, 0.8f, 0, 10.0f / metres, 0.3f, 0.02f, &route, 10);
    ASSERT_NE(lorry.trailerFrame, nullptr);
    // From above the outside of the bend: the tractor ahead, the trailer turned behind
    // it, its tail lamps.
    LookAt({23.0f, 14.0f, -2.0f}, {12.0f, 0.5f, 6.5f});
    EXPECT_TRUE(testsupport::MatchesStoredPicture("traffic_lorry_bend", Draw(lorry)));
}

} // namespace
