// What the riders see over the bikes, on the GL device with the built bikes and HUD:
// a computer rider's stamina ring in green and then in red, the gang war's team and
// bandana markers over the leaders and a player's marker leaning with its bike
// (compared with stored pictures), the jack-bike target's marker while its rider rides
// the bike, and the bandana's pulse.
#include "BikeTestWorld.h"
#include "core/GameModes.h"
#include "core/TalvernFileSystem.h"
#include "core/TimeInfo.h"
#include "game/GameMissions.h"
#include "game/GameParameters.h"
#include "game/GameSettings.h"
#include "game/SaveData.h"
#include "kit/gfx/clump.h"
#include "physics/PhysicsEngine.h"
#include "render/Clump.h"
#include "render/ClumpLOD.h"
#include "render/Hud.h"
#include "tests/support/ContentPicture.h"
#include "tests/support/SceneLights.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <utility>
#include <vector>

namespace {

// How many pixels are mostly one colour: red (r), green (g) or yellow (y).
int CountShade(testsupport::Picture& picture, char shade) {
    int count = 0;
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x) {
            const uint8_t* p = picture.At(x, y);
            const int r = p[0], g = p[1], b = p[2];
            const bool red = r > g + 60 && r > b + 60;
            const bool green = g > r + 60 && g > b + 60;
            const bool yellow = r > b + 80 && g > b + 80 && std::abs(r - g) < 40;
            count += shade == 'r' ? red : shade == 'g' ? green : yellow;
        }
    return count;
}

class BikeMarkerPicture : public testsupport::ContentPicture {
protected:
    BikeMarkerPicture() : ContentPicture({"bikes", "hud"}) {}

    void SetUp() override {
        ContentPicture::SetUp();
        if (HasFatalFailure())
            return;
        PhysicsEngine::Instance()->Init();
        Bike::LoadCollisionShapes({1, 2});
        *GameParameters::Instance() = GameParameters();
        GameParameters::Instance()->GetSaveData(true)->UnlockBike(1);
        GameParameters::Instance()->GetSaveData(true)->UnlockBike(2);
        TimeInfo::Instance()->Reset();
        RwInstallFileSystem(); // the marker images are read through the file system
        Hud::Instance()->Init(1);
        ASSERT_NE(Hud::Instance()->GetMarkerTexture(Hud::Marker::kTriangle), nullptr);
        ASSERT_NE(Hud::Instance()->GetMarkerTexture(Hud::Marker::kCircle), nullptr);
        ASSERT_TRUE(lights.Add(world, testsupport::LevelLighting()));
        LookAt({0, 1.9f, -3.8f}, {0, 1.0f, 0});
        Bike::drawObserver = [](const Bike& bike, Bike::Drawn what) { told.emplace_back(bike.slot, what); };
    }
    void TearDown() override {
        Bike::drawObserver = nullptr;
        told.clear();
        lights.Remove();
        Hud::Instance()->Release();
        RwUninstallFileSystem();
        riders.ClearRiders();
        Bike::ReleaseCollisionShapes();
        PhysicsEngine::Instance()->Shutdown();
        *GameParameters::Instance() = GameParameters();
        ContentPicture::TearDown();
        FileSystem::Instance()->ClearPaths();
    }
    // A riding computer rider on a bike of the variant at `at`, facing +x.
    Character* AddRider(int id, int variant, const Vector3& at) {
        Character* rider = riders.AddRider(id, false);
        rider->state = CHAR_STATE_RIDING;
        Bike* bike = rider->GetBike();
        bike->Init(variant, id);
        rider->SetStartingBike(bike);
        biketest::PlaceModelFacingX(bike, at);
        return rider;
    }
    // The bikes, then each bike's ring, lights and markers, as the race draws them.
    testsupport::Picture DrawBikes() {
        told.clear();
        return DrawPicture(Color::FromRGBA(0.12f, 0.14f, 0.18f, 1), [] {
            for (Bike* bike : BikerManager::Instance()->GetBikes())
                bike->Render();
            BikerManager::Instance()->RenderIndicators();
        });
    }
    static int Told(int slot, Bike::Drawn what) {
        int count = 0;
        for (const auto& [bike, drawn] : told)
            count += bike == slot && drawn == what;
        return count;
    }

    biketest::RiderWorld riders;
    testsupport::SceneLights lights;
    static inline std::vector<std::pair<int, Bike::Drawn>> told;
};

TEST_F(BikeMarkerPicture, TheRingTurnsFromGreenToRedAndTheGangWarMarkersStandOverTheRiders) {
    Character* first = AddRider(0, 1, {-1.3f, 0.0f, 0.0f});
    Character* second = AddRider(1, 2, {1.3f, 0.0f, 0.0f});
    // Full stamina: green rings, and no markers in a race.
    testsupport::Picture fresh = DrawBikes();
    EXPECT_TRUE(testsupport::MatchesStoredPicture("bike_rings_green", fresh));
    EXPECT_GT(CountShade(fresh, 'g'), 100);
    EXPECT_EQ(CountShade(fresh, 'r'), 0);
    EXPECT_EQ(Told(0, Bike::Drawn::kRing) + Told(1, Bike::Drawn::kRing), 2);
    EXPECT_EQ(Told(0, Bike::Drawn::kTeamMarker) + Told(1, Bike::Drawn::kTeamMarker), 0);

    // Spent stamina in a gang war: red rings; the leaders' team markers (green over
    // team 0, red over team 1) and the yellow bandana marker over team 1's leader,
    // whose team took the bandana long ago.
    GameParameters::Instance()->raceType = kRaceTypeGangWar;
    GameParameters::Instance()->game_mode = kGameModeGangWar;
    first->stamina = second->stamina = 0.2f;
    first->team = 0;
    second->team = 1;
    BikerManager::Instance()->bandanaTeam = 1;
    first->bandanaChangeTime = second->bandanaChangeTime = -10.0f;
    testsupport::Picture spent = DrawBikes();
    EXPECT_TRUE(testsupport::MatchesStoredPicture("bike_rings_red_gang_war", spent));
    EXPECT_GT(CountShade(spent, 'r'), 100);
    EXPECT_GT(CountShade(spent, 'y'), 10);
    EXPECT_EQ(Told(0, Bike::Drawn::kTeamMarker), 1);
    EXPECT_EQ(Told(1, Bike::Drawn::kTeamMarker), 1);
    EXPECT_EQ(Told(0, Bike::Drawn::kBandanaMarker), 0);
    EXPECT_EQ(Told(1, Bike::Drawn::kBandanaMarker), 1);
}

// Over a player the team marker leans with the bike as it is drawn: the triangle's
// tip (its lower rows) stands off its base's middle towards the side the bike leans to.
TEST_F(BikeMarkerPicture, APlayersMarkerLeansWithItsBike) {
    Character* player = AddRider(0, 1, {0.0f, 0.0f, 0.0f});
    player->humanPlayers = 1;
    player->timeSinceHit = GameSettings::Instance()->playerHitFadeHudTime; // no ring
    GameParameters::Instance()->raceType = kRaceTypeGangWar;
    GameParameters::Instance()->game_mode = kGameModeGangWar;
    player->team = 1;                   // a red marker over the bike's green and purple
    player->bandanaChangeTime = -10.0f; // team 0 holds the bandana, for long
    Bike* bike = player->GetBike();
    // Leaning 40 degrees about its forward axis (+x).
    bike->pose.modelRotation = Quaternion::FromAxisAngle(0.7f, Vector3(1.0f, 0.0f, 0.0f));
    LookAt({-1.6f, 0.45f, 0.0f}, {0, 0.4f, 0});
    testsupport::Picture picture = DrawBikes();
    EXPECT_EQ(Told(0, Bike::Drawn::kTeamMarker), 1);
    EXPECT_TRUE(testsupport::MatchesStoredPicture("bike_player_marker_leaning", picture));
    // The red rows' middles: the first and last thirds of the marker's rows.
    std::vector<float> middles;
    for (int y = 0; y < picture.height; ++y) {
        float sum = 0.0f;
        int count = 0;
        for (int x = 0; x < picture.width; ++x) {
            const uint8_t* p = picture.At(x, y);
            if (p[0] > p[1] + 60 && p[0] > p[2] + 60) {
                sum += float(x);
                ++count;
            }
        }
        if (count)
            middles.push_back(sum / float(count));
    }
    ASSERT_GE(middles.size(), 6u);
    const size_t third = middles.size() / 3;
    float top = 0.0f, bottom = 0.0f;
    for (size_t k = 0; k < third; ++k) {
        top += middles[k] / float(third);
        bottom += middles[middles.size() - 1 - k] / float(third);
    }
    EXPECT_GT(std::abs(top - bottom), 1.5f) << "the marker stands upright";
}

TEST_F(BikeMarkerPicture, TheJackTargetIsMarkedUntilItsBikeIsTaken) {
    AddRider(0, 1, {-1.3f, 0.0f, 0.0f});
    Character* target = AddRider(1, 2, {1.3f, 0.0f, 0.0f});
    GameParameters::Instance()->game_mode = kGameModeJackBike;
    GameParameters::Instance()->raceType = kRaceTypeRace;
    GameMissions::Instance()->jackTargetIndex = 1;
    DrawBikes();
    EXPECT_EQ(Told(1, Bike::Drawn::kTargetMarker), 1);
    EXPECT_EQ(Told(0, Bike::Drawn::kTargetMarker), 0);
    // Its rider on another bike (the player took its own): no marker any more.
    target->SetStartingBike(nullptr);
    DrawBikes();
    EXPECT_EQ(Told(1, Bike::Drawn::kTargetMarker), 0);
    GameMissions::Instance()->jackTargetIndex = -1;
}

// The bandana's marker pulses in over 0.75 s at the leader whose team took it (from
// 61 times its size, fading in) and out at the one that lost it; then only the holder
// keeps it.
TEST(BikeBandanaPulse, InAtTheTakerOutAtTheLoserThenOnlyTheHolderKeepsIt) {
    struct Case {
        bool holds;
        float since;
        bool shown;
        float scale, alpha;
    };
    const Case cases[] = {
        {true, 0.0f, true, 61.0f, 0.0f},     {true, 0.375f, true, 31.0f, 0.25f},
        {true, 5.0f, true, 1.0f, 1.0f},      {false, 0.0f, true, 1.0f, 1.0f},
        {false, 0.375f, true, 31.0f, 0.25f}, {false, 5.0f, false, 1.0f, 1.0f},
        {true, -1.0f, true, 1.0f, 1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.holds ? "holds" : "lost") << " after " << c.since << " s");
        float scale = 0.0f, alpha = 0.0f;
        EXPECT_EQ(Bike::BandanaPulse(c.holds, c.since, &scale, &alpha), c.shown);
        if (c.shown) {
            EXPECT_NEAR(scale, c.scale, 1e-4f);
            EXPECT_NEAR(alpha, c.alpha, 1e-4f);
        }
    }
}

} // namespace
