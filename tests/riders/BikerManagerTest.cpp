#include "riders/BikerManager.h"
#include "RosterRider.h"
#include "physics/Bike.h"
#include "riders/Character.h"

#include <gtest/gtest.h>

namespace {

using ridertest::AddRider;

class BikerManagerTest : public ::testing::Test {
protected:
    void SetUp() override { manager->trackLength = 1000.0f; }
    void TearDown() override {
        manager->Clear();
        manager->trackLength = 0.0f;
    }
    BikerManager* manager = BikerManager::Instance();
};

TEST_F(BikerManagerTest, IsTheBikesRoster) { EXPECT_EQ(BikeRoster::Get(), manager); }

TEST(CharacterTest, ABikeOutlivingItsRiderForgetsIt) {
    // The biker manager deletes the riders before the bikes; contacts ended while the
    // bikes leave the world still reach them.
    Bike bike;
    auto* rider = new Character;
    rider->SetBike(&bike);
    ASSERT_EQ(bike.rider, rider);
    delete rider;
    EXPECT_EQ(bike.rider, nullptr);
    EXPECT_TRUE(bike.IsRiderInactive());
}

TEST_F(BikerManagerTest, WrappedDistanceTakesTheShortWayRound) {
    struct Case {
        float a, b, metres;
    } cases[] = {{1.25f, 1.0f, 250.0f},
                 {1.0f, 1.25f, -250.0f},
                 {2.05f, 1.95f, 100.0f},
                 {0.95f, 3.05f, -100.0f},
                 {1.0f, 1.0f, 0.0f}};
    for (const Case& c : cases)
        EXPECT_NEAR(BikerManager::WrappedDistance(c.a, c.b, 1000.0f), c.metres, 0.05f);
}

TEST_F(BikerManagerTest, NearestActiveRiderAndItsDistance) {
    Character* a = AddRider(0, 1.5f);
    Character* b = AddRider(1, 1.52f);
    Character* c = AddRider(2, 1.49f);
    float d = 0.0f;
    EXPECT_EQ(manager->GetNearestRider(a, &d), c);
    EXPECT_NEAR(d, -10.0f, 0.05f);
    c->inactive = true;
    EXPECT_EQ(manager->GetNearestRider(a, &d), b);
    EXPECT_NEAR(d, 20.0f, 0.05f);
    EXPECT_NEAR(manager->GetDistance(b, a), 20.0f, 0.05f);
    b->inactive = true;
    EXPECT_EQ(manager->GetNearestRider(a, &d), nullptr);
    EXPECT_EQ(d, 1e20f);
    EXPECT_EQ(manager->GetCharacter(3), nullptr);
    EXPECT_EQ(manager->GetCharacter(-1), nullptr);
}

TEST_F(BikerManagerTest, ProgressToPlayersIsWrapped) {
    AddRider(0, 2.1f);
    Character* computer = AddRider(1, 1.8f);
    EXPECT_NEAR(manager->GetWrappedProgressToPlayers(computer->GetBike()), -0.3f, 1e-5f);
    computer->GetBike()->trackPlace.totalTrackPosition = 4.0f;
    EXPECT_NEAR(manager->GetWrappedProgressToPlayers(computer->GetBike()), -0.1f, 1e-5f);
}

} // namespace

#include "physics/HavokEngine.h"
#include "physics/Vehicle.h"
#include "riders/BikerRacers.h"

namespace {

TEST(BikerRacersTest, BikesWithBodiesAndVehiclesThenNothing) {
    HavokEngine::Instance()->Init();
    BikerRacers racers;
    racers.LoadCollisionShapes({1, 6});
    for (int i = 0; i < 2; ++i)
        racers.AddBike(racers.CreateBike(i, i == 0 ? 1 : 6, i));
    std::vector<Object*> bikes = racers.GetBikes();
    ASSERT_EQ(bikes.size(), 2u);
    Bike* second = static_cast<Bike*>(bikes[1]);
    EXPECT_EQ(second->variant, 6);
    EXPECT_EQ(second->model, 1);
    EXPECT_EQ(second->GetChassis(), Bike::GetChassisBody(1));
    ASSERT_NE(second->GetVehicle(), nullptr);
    EXPECT_EQ(BikerManager::Instance()->FindBikeIndex(Bike::GetChassisBody(1)), 1);
    racers.ClearRacers();
    EXPECT_TRUE(racers.GetBikes().empty());
    EXPECT_EQ(Bike::GetChassisBodyCount(), 0);
    HavokEngine::Instance()->Shutdown();
}

} // namespace
