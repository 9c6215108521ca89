// Building the traffic from the routes' scripts: kinds, places, leaders, colour
// variants, the refused scripts and the limits; rebuilding on "recreate traffic".
#include "TrafficTestSupport.h"

#include "core/AsciiSerializer.h"
#include "core/GameModes.h"
#include "core/MessageNames.h"
#include "tests/elements/ElementTestSupport.h"

#include <cmath>

namespace {

using traffictest::Reports;
using traffictest::TrafficTest;

// What a route's vehicles are: kind letters and metres along the route, in list order.
std::string Layout(const std::vector<std::unique_ptr<TrafficVehicle>>& vehicles) {
    std::string text;
    for (const auto& vehicle : vehicles) {
        if (!text.empty())
            text += ' ';
        text += char('A' + vehicle->kind);
        // The place is a share of the route, so it is multiplied back to metres and rounded. A
        // third of 300 m must print as 100 even when the float product falls just short of it.
        text += std::to_string(int(std::lround(vehicle->routeParam * vehicle->route->length)));
    }
    return text;
}

TEST_F(TrafficTest, ScriptsPlaceTheirKindsAtTheirGaps) {
    struct Case {
        const char* script;
        float metres, spacing, speed;
        const char* layout;
    };
    // Trace of "A 40 B 25 D" driven forwards: the first token A stands at 0, then reading goes on
    // from the end, with D after the default 100, B 25 further at 125, A 40 further at 165 and D
    // after the default gap again at 265. A place equal to the length is past the end, so 300 m
    // with gaps of 100 hold three vehicles.
    const Case cases[] = {
        {"", 300, 100, 10, "A0 A100 A200"},
        // Forward routes read their tokens from the end of the script backwards.
        {"A B 30", 300, 100, 10, "A0 B30 A130 B160 A260 B290"},
        {"A 40 B 25 D", 400, 100, 10, "A0 D100 B125 A165 D265 B290 A330"},
        // A route driven backwards reads them forwards.
        {"A B 30", 300, 100, -10, "A0 B100 A130 B230 A260"},
        {"C", 50, 100, 10, "C0"},
    };
    for (const Case& c : cases) {
        // The fixture owns the routes and AddRoute gives the manager a plain pointer, so the
        // manager is stopped before the previous case's routes are destroyed.
        manager->Exit();
        manager->Init();
        routes.clear();
        Route(c.metres, c.script, c.spacing, c.speed);
        manager->CreateTraffic();
        EXPECT_EQ(Layout(Vehicles()), c.layout) << c.script << " at " << c.speed;
        // routeSpeed is in route lengths per second and keeps the sign of the direction: 10 m/s on
        // 300 m is 0.033, and times 300 it is 10 again.
        for (const auto& vehicle : Vehicles())
            EXPECT_FLOAT_EQ(vehicle->routeSpeed * c.metres, c.speed) << c.script;
    }
}

TEST_F(TrafficTest, EachVehicleFollowsTheOneAheadInItsRoutesRing) {
    Route(300, "", 100, 10);
    Route(300, "", 100, -10);
    Route(50, "", 100, 10);
    manager->CreateTraffic();
    const auto& v = Vehicles();
    // One list holds the vehicles of all three routes in the order the routes were added: 0 to 2,
    // 3 to 5, then 6.
    ASSERT_EQ(v.size(), 7u);
    // Forward: the one at the larger place leads, the last wraps to the first.
    EXPECT_EQ(v[0]->leader, v[1].get());
    EXPECT_EQ(v[1]->leader, v[2].get());
    EXPECT_EQ(v[2]->leader, v[0].get());
    // Backwards: the ring turns the other way.
    EXPECT_EQ(v[3]->leader, v[5].get());
    // At a negative speed the vehicle at 100 m closes on the one at 0 m, which in turn follows the
    // one at 200 m round the ring.
    EXPECT_EQ(v[4]->leader, v[3].get());
    EXPECT_EQ(v[5]->leader, v[4].get());
    // A route shorter than its gap: one vehicle, its own leader.
    EXPECT_EQ(v[6]->leader, v[6].get());
}

TEST_F(TrafficTest, GapsThatDoNotAdvanceEndTheRouteWithAWarning) {
    struct Case {
        const char* script;
        float spacing;
        size_t vehicles;
    };
    // The first vehicle is placed before its gap counts, so one stands in each case. A gap of 0 or
    // less would never bring the next place to the end of the route, and 1e40 is beyond the
    // largest float, about 3.4e38.
    const Case cases[] = {
        {"A 0", 100, 1},
        {"", -5, 1},
        {"", 0, 1},
        {"A 1e40", 100, 1},
    };
    for (const Case& c : cases) {
        manager->Exit();
        manager->Init();
        routes.clear();
        // Cleared after Init and again for each case, so the single warning counted below belongs
        // to this case's route.
        Debug::Instance()->ClearRecentLines();
        Route(300, c.script, c.spacing).SetName("Ring road");
        manager->CreateTraffic();
        EXPECT_EQ(Vehicles().size(), c.vehicles) << c.script << " / " << c.spacing;
        EXPECT_EQ(Reports("route Ring road has the gap"), 1) << c.script << " / " << c.spacing;
    }
}

TEST_F(TrafficTest, KindsOutsideTheTableStandNowhereButKeepTheirPlace) {
    Route(300, "b", 100).SetName("Lower");
    Route(300, "Z A", 100).SetName("Past the table");
    manager->CreateTraffic();
    // "Z A" read backwards: Z at 0 and 200 (none), A at 100.
    EXPECT_EQ(Layout(Vehicles()), "A100");
    EXPECT_EQ(Reports("route Lower names the vehicle kind \"b\""), 1);
    // Z comes up twice on this route and is still reported once.
    EXPECT_EQ(Reports("route Past the table names the vehicle kind \"Z\""), 1);
}

TEST_F(TrafficTest, AMissingKindListPlacesNoVehicleAnywhere) {
    // Init reads the kind list, so the file is taken away while the manager is stopped.
    manager->Exit();
    std::filesystem::remove("cp/traffic/trafficList.txt");
    manager->Init();
    // The table is static, so the five kinds read by SetUp's Init must not survive in it.
    EXPECT_TRUE(TrafficVehicle::GetKinds().empty());
    EXPECT_NE(testsupport::ReadLog().find("trafficList.txt not found"), std::string::npos);
    Route(300, "", 100);
    manager->CreateTraffic();
    EXPECT_TRUE(Vehicles().empty());
}

TEST_F(TrafficTest, TwoPlayersHaveNoTrafficButTheZonesStillAnswer) {
    TrafficRoute& route = Route(300, "", 100);
    // The zones are answered from these samples and not from vehicles: 0.25 lies between the
    // distances 0.2 and 0.3, 0.35 lies past them.
    route.SetSamples({{0.5f, 0.2f, 0.0f}, {0.5f, 0.3f, 0.0f}}, false);
    GameParameters::Instance()->player_count = 2;
    manager->CreateTraffic();
    EXPECT_TRUE(Vehicles().empty());
    EXPECT_TRUE(manager->IsInTrafficZone(0.25f));
    EXPECT_TRUE(TrafficZones::Get()->IsInTrafficZone(0.25f));
    EXPECT_FALSE(manager->IsInTrafficZone(0.35f));
}

TEST_F(TrafficTest, TheZonesAreTheManagersFromInitToExit) {
    EXPECT_EQ(TrafficZones::Get(), manager);
    manager->Exit();
    EXPECT_NE(TrafficZones::Get(), manager);
    // Get() still returns an object after Exit, and it answers false, so it can be asked without a
    // running manager.
    EXPECT_FALSE(TrafficZones::Get()->IsInTrafficZone(0.5f));
    // TearDown stops the manager once more, so it is left started here.
    manager->Init();
}

TEST_F(TrafficTest, ColourVariantsTakeTheLevelsPairFirstThenEitherOfIt) {
    // The row is the level modulo 6: level 1 takes {0, 2}, level 5 takes {2, 3} and level 6 comes
    // round to {0, 1}.
    const int pairs[6][2] = {{0, 1}, {0, 2}, {0, 3}, {1, 2}, {1, 3}, {2, 3}};
    for (int level = 1; level <= 6; ++level) {
        manager->Exit();
        manager->Init();
        routes.clear();
        // A variant is settled when its vehicle is created, so the level is set before
        // CreateTraffic.
        GameParameters::Instance()->track = level;
        // The lorry and the bus have none and do not count.
        Route(1000, "A D E B C", 50);
        manager->CreateTraffic();
        const int* pair = pairs[level % 6];
        std::vector<int> variants;
        for (const auto& vehicle : Vehicles()) {
            if (vehicle->kind == TrafficVehicle::kKindLorry || vehicle->kind == TrafficVehicle::kKindBus)
                EXPECT_EQ(vehicle->variant, 0) << level;
            else
                variants.push_back(vehicle->variant);
        }
        ASSERT_GE(variants.size(), 3u) << level;
        EXPECT_EQ(variants[0], pair[0]) << level;
        EXPECT_EQ(variants[1], pair[1]) << level;
        for (int variant : variants)
            EXPECT_TRUE(variant == pair[0] || variant == pair[1]) << level << ": " << variant;
        // 1000 m with gaps of 50 hold 20 vehicles, four rounds of the script with three coloured
        // kinds in each, so the counter ends at 12. That holds only if it starts from 0 for each
        // level.
        EXPECT_EQ(manager->variantCounter, int(variants.size())) << level;
    }
}

TEST_F(TrafficTest, ALevelHoldsAtMost128VehiclesWithOneWarning) {
    // Each route asks for 200 vehicles. The first fills the level by itself, and the second must
    // add neither a vehicle nor another warning.
    Route(200, "", 1);
    Route(200, "", 1);
    manager->CreateTraffic();
    EXPECT_EQ(Vehicles().size(), size_t(TrafficManager::kMaxVehicles));
    EXPECT_EQ(Reports("a level holds at most 128 vehicles"), 1);
}

TEST_F(TrafficTest, RecreateTrafficRebuildsAndARemovedRouteEmptiesUntilIt) {
    TrafficRoute& kept = Route(300, "", 100);
    TrafficRoute& removed = Route(300, "", 100);
    MessageServer* server = MessageServer::Instance();
    server->SendMessageTo(manager, messages::kRecreateTraffic.Id(), nullptr);
    ASSERT_EQ(Vehicles().size(), 6u);
    // Taken off the road for good, then rebuilt: the ring closes without it.
    ASSERT_TRUE(Vehicles()[1]->RemoveFromRoute());
    server->SendMessageTo(manager, messages::kRecreateTraffic.Id(), nullptr);
    ASSERT_EQ(Vehicles().size(), 6u);
    EXPECT_FALSE(Vehicles()[1]->inactive);

    // Removing one route clears the vehicles of both, and their boxes leave the registry with
    // them. Update does not bring them back; the next message does, for the kept route.
    manager->RemoveRoute(&removed);
    EXPECT_FALSE(manager->HasRoute(&removed));
    EXPECT_TRUE(Vehicles().empty());
    EXPECT_EQ(AiObstacleManager::Instance()->GetCount(), 0);
    manager->Update(0.02f);
    EXPECT_TRUE(Vehicles().empty());
    server->SendMessageTo(manager, messages::kRecreateTraffic.Id(), nullptr);
    ASSERT_EQ(Vehicles().size(), 3u);
    EXPECT_EQ(Vehicles()[0]->route, &kept);
}

TEST_F(TrafficTest, TheDialogRebuildsTheTrafficAndTheSettingsFileDoesNot) {
    Route(300, "", 100);
    TrafficRoute& edited = Route(300, "", 100);
    manager->CreateTraffic();
    // The list is emptied first, so a rebuild by either way of reading would show.
    manager->DeleteVehicles();
    // A file read: no message. The route's path does not load: it has no vehicles.
    const std::string block = testsupport::WrittenSettings(edited, "Edited");
    ASSERT_TRUE(testsupport::ReadSettings(block, edited, "Edited"));
    EXPECT_TRUE(Vehicles().empty());
    elementtest::EditingSerializer dialog;
    edited.Serialize(dialog, "Edited");
    // All three stand on the first route; the edited one is left with length 0 and has no room for
    // a vehicle.
    EXPECT_EQ(Vehicles().size(), 3u);
    EXPECT_EQ(edited.length, 0.0f);
}

TEST_F(TrafficTest, TheBoxesAreThreeMetresOfRoadWideAndFiveInTheJackBikeMode) {
    struct Case {
        int mode;
        float meanWidth, boxWidth;
    };
    // The box width is a share of the road: 5 / 12.5 = 0.4 in one mode and 3 / 12.5 = 0.24 in the
    // other. A mean width of 0 cannot be divided by and gives 0.5.
    const Case cases[] = {
        {kGameModeJackBike, 12.5f, 0.4f},
        {kGameModeJackBike, 0.0f, 0.5f},
        {kGameModeGangWar, 12.5f, 0.24f},
        {kGameModeGangWar, 0.0f, 0.5f}};
    for (const Case& c : cases) {
        manager->Exit();
        manager->Init();
        routes.clear();
        GameParameters::Instance()->game_mode = c.mode;
        Route(50, "", 100).meanTrackWidth = c.meanWidth;
        manager->CreateTraffic();
        ASSERT_EQ(Vehicles().size(), 1u);
        EXPECT_FLOAT_EQ(Vehicles()[0]->obstacleWidth, c.boxWidth) << c.mode << " " << c.meanWidth;
    }
}

TEST_F(TrafficTest, TheBlockHoldsTheFiveInfosAndTheTunables) {
    ASSERT_EQ(manager->vehicleInfos.size(), 5u);
    EXPECT_EQ(manager->vehicleInfos[0].name, "green car");
    EXPECT_EQ(manager->vehicleInfos[4].name, "bus");
    const std::string text = "class type: \"class TrafficManager\"\n"
                             "[TrafficManager] \"Traffic Manager\"\n{\n"
                             "[VehicleInfo] \"bus\"\n{\n\"front light position\" 1 0.8 2.5\n"
                             "\"rear light size\" 0.5\n}\n"
                             "\"curvature slowdown multiplier\" 2\n\"excess length of ai obstacle\" 12\n}\n";
    // The other four infos' sections are missing: they keep their defaults.
    testsupport::ReadSettings(text, *manager, "Traffic Manager");
    // A section finds its info by name and not by position: "bus" is the first in the text but
    // fills the last of the five.
    EXPECT_EQ(manager->vehicleInfos[4].frontLightPosition, Vector3(1.0f, 0.8f, 2.5f));
    EXPECT_FLOAT_EQ(manager->vehicleInfos[4].rearLightSize, 0.5f);
    EXPECT_FLOAT_EQ(manager->vehicleInfos[0].rearLightSize, 1.0f);
    EXPECT_FLOAT_EQ(manager->curvatureSlowdownMultiplier, 2.0f);
    EXPECT_FLOAT_EQ(manager->excessLengthOfAiObstacle, 12.0f);
    // This tunable is not in the text either, so it keeps its default.
    EXPECT_FLOAT_EQ(manager->curvatureSlowdownLimit, 0.2f);
}

} // namespace
