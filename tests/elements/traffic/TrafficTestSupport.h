#pragma once
// Shared by the traffic tests: the kind list of the game's five kinds written into the
// test's folder as "<CP>\traffic\trafficList.txt" (no model files: every model is the
// loader's stand-in), the message server, the obstacle registry and the traffic
// manager started for a test and stopped after it, and routes of a given length laid
// along +x (no track: route parameters are metres / length).
#include "core/Debug.h"
#include "core/FileSystem.h"
#include "core/MessageServer.h"
#include "core/Spline.h"
#include "core/TalvernFileSystem.h"
#include "elements/traffic/TrafficManager.h"
#include "elements/traffic/TrafficRoute.h"
#include "elements/traffic/TrafficVehicle.h"
#include "game/GameParameters.h"
#include "riders/ai/AiObstacleManager.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace traffictest {

inline constexpr const char* kKindList = "# name model mass engine horn\n"
                                         "GreenCar car 1200 trafficenginesmall traffichornsmall\n"
                                         "PickupCar pickup 1800 trafficenginesmall traffichornsmall\n"
                                         "StreetCar van 2200 trafficenginemedium traffichornmedium\n"
                                         "Truck lorry 9000 trafficenginebig traffichornbig\n"
                                         "Bus bus 11000 trafficenginebig traffichornbig\n";

// Recent log lines holding the text.
inline int Reports(const std::string& what) {
    int n = 0;
    for (const std::string& line : Debug::Instance()->GetRecentLines())
        n += line.find(what) != std::string::npos ? 1 : 0;
    return n;
}

// A straight route of `metres` along +x from the origin (a spline of a point every 5 m).
inline std::unique_ptr<Spline> StraightPath(float metres, float climb = 0.0f) {
    std::vector<Vector3> points;
    for (float x = 0.0f; x <= metres + 0.01f; x += 5.0f)
        points.push_back(Vector3(x, climb * x / metres, 0.0f));
    auto path = std::make_unique<Spline>();
    path->Create(points, false);
    return path;
}

class TrafficTest : public ::testing::Test {
protected:
    void SetUp() override {
        MessageServer::Instance()->Init();
        std::filesystem::create_directories("cp/traffic");
        testsupport::WriteFile("cp/traffic/trafficList.txt", kindList);
        FileSystem::Instance()->SetPath("<CP>", "cp");
        RwInstallFileSystem();
        *GameParameters::Instance() = GameParameters();
        AiObstacleManager::Instance()->Init();
        manager->Init();
        Debug::Instance()->ClearRecentLines();
    }
    void TearDown() override {
        manager->Exit();
        routes.clear();
        AiObstacleManager::Instance()->Exit();
        *GameParameters::Instance() = GameParameters();
        RwUninstallFileSystem();
        FileSystem::Instance()->RemovePath("<CP>");
        MessageServer::Instance()->Shutdown();
    }

    // A route known to the manager: `metres` long, without a path.
    TrafficRoute& Route(float metres, const std::string& script, float spacing = 100.0f,
                        float speed = 10.0f) {
        auto route = std::make_unique<TrafficRoute>();
        route->SetName("route " + std::to_string(routes.size() + 1));
        route->length = metres;
        route->trafficScript = script;
        route->distanceBetweenCars = spacing;
        route->minSpeed = route->maxSpeed = speed;
        manager->AddRoute(route.get());
        routes.push_back(std::move(route));
        return *routes.back();
    }
    const std::vector<std::unique_ptr<TrafficVehicle>>& Vehicles() const { return manager->GetVehicles(); }

    std::string kindList = kKindList;
    TrafficManager* manager = TrafficManager::Instance();
    std::vector<std::unique_ptr<TrafficRoute>> routes;
};

} // namespace traffictest
