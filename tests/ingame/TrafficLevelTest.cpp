// Level 1's road traffic in the running level: its two routes with their vehicles, each
// with its own model, shadow and body (the lap's lorry its trailer too), boxes in the
// computer riders' registry, and the start straight with the lap's traffic seen from a
// fixed camera.
#include "core/MathUtil.h"
#include "elements/traffic/ArticulatedLorry.h"
#include "elements/traffic/TrafficManager.h"
#include "elements/traffic/TrafficRoute.h"
#include "elements/traffic/TrafficVehicle.h"
#include "game/GameParameters.h"
#include "render/Clump.h"
#include "riders/ai/AiObstacleManager.h"
#include "tests/ingame/LevelFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

using gametest::GameBrisanLevel;

constexpr float kFrame = 1.0f / 60.0f;

void Ride(GameBrisan& game, float seconds) {
    for (int frame = 0; frame < int(std::lround(seconds / kFrame)); ++frame)
        game.Update(kFrame);
}

TEST_F(GameBrisanLevel, LevelOneDrivesItsTwoRoutesOfVehiclesThatAreSolidAndSeenByTheRiders) {
    GameParameters::Instance()->soakTest = true;
    Load();
    TrafficManager* traffic = TrafficManager::Instance();
    ASSERT_EQ(traffic->GetRoutes().size(), 2u);
    for (const TrafficRoute* route : traffic->GetRoutes())
        EXPECT_FALSE(route->GetSamples().empty()) << route->GetName();
    const size_t count = traffic->GetVehicles().size();
    EXPECT_GE(count, 17u);
    EXPECT_LE(count, 21u);
    int boxes = 0, lorries = 0;
    for (const auto& vehicle : traffic->GetVehicles()) {
        ASSERT_NE(vehicle->model, nullptr);
        EXPECT_FALSE(vehicle->model->IsDummy()) << "kind " << vehicle->kind;
        EXPECT_FALSE(vehicle->shadowModel->IsDummy()) << "kind " << vehicle->kind;
        EXPECT_NE(vehicle->GetBody(), nullptr) << "kind " << vehicle->kind;
        const auto* lorry = dynamic_cast<const ArticulatedLorry*>(vehicle.get());
        EXPECT_EQ(lorry != nullptr, vehicle->kind == TrafficVehicle::kKindLorry);
        // A lorry's tractor and trailer wheels, its trailer with a frame and a body.
        EXPECT_EQ(vehicle->wheelFrames.size(), lorry ? 6u : 4u) << "kind " << vehicle->kind;
        if (lorry) {
            ++lorries;
            EXPECT_NE(lorry->trailerFrame, nullptr);
            EXPECT_NE(lorry->shadowTrailerFrame, nullptr);
            EXPECT_NE(lorry->GetTrailerBody(), nullptr);
        }
        boxes += AiObstacleManager::Instance()->FindObstacle(vehicle->obstacleId) ? 1 : 0;
    }
    EXPECT_EQ(boxes, int(count));
    EXPECT_EQ(lorries, 1) << "one in the lap's traffic";
    // The oncoming line's stretch of the lap is a traffic zone; so is the whole lap.
    EXPECT_TRUE(traffic->IsInTrafficZone(0.5f));
    Unload();
}

TEST_F(GameBrisanLevel, TheStartStraightsTrafficFromAFixedCameraMatchesTheStoredPicture) {
    GameParameters::Instance()->soakTest = true;
    GameBrisan& game = Load();
    SeedRandom(1234);
    // 32 m past the start line beside the right-hand lane, looking back at the line:
    // the lap's first vehicle (the green car) coming on with its shadow under it, the
    // gantry and the grandstands behind.
    WatchTrackFrom(Vector3(32.0f, 2.5f, 7.0f), kStartLine);
    Ride(game, 1.0f); // past the screen's fade-in
    EXPECT_TRUE(testsupport::MatchesStoredPicture("level1_traffic", Drawn(game)));
    Unload();
}

} // namespace
