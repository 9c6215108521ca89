// A scripted player rides the ring road on a flat level: from the grid round one lap,
// the bike's vehicle driven by the human controller's input actions.
#include "BikeTestWorld.h"
#include "VehicleTestUtil.h"
#include "game/GameParameters.h"
#include "physics/HumanBikeController.h"

#include <gtest/gtest.h>

namespace {

// The ring's track space over the flat level's collision.
class FlatRing : public biketest::RingTrack {
public:
    bool CastRay(const Vector3& from, const Vector3& to, Vector3* hit) override {
        const Track::RayResult result = Track::Instance()->CastRay(from, to);
        if (result.hit && hit)
            *hit = result.point;
        return result.hit;
    }
};

class BikeRide : public ::testing::Test {
protected:
    void SetUp() override {
        HavokParameters::Get()->timeScale = 1.0f;
        ASSERT_TRUE(HavokEngine::Instance()->Init());
        MessageServer::Instance()->Init();
        vehicletest::WriteFlatCollision(400, 8);
        FileSystem::Instance()->SetPath("<CLP>", "level");
        Track::Instance()->CreateFrom(nullptr, 0);
        Track::Instance()->CreateCollision();
        BikeTrack::Install(&ring);
        GameParameters::Instance()->game_mode = 0;
        GameParameters::Instance()->player_count = 1;
        Bike::LoadCollisionShapes({1});
    }
    void TearDown() override {
        BikerManager::Instance()->Clear();
        Bike::ReleaseCollisionShapes();
        BikeTrack::Install(nullptr);
        Track::Instance()->Destroy();
        MessageServer::Instance()->Shutdown();
        HavokEngine::Instance()->Shutdown();
        FileSystem::Instance()->RemovePath("<CLP>");
        GameParameters::Instance()->game_mode = 10;
    }

    FlatRing ring;
    testsupport::ScriptedInput input;
};

TEST_F(BikeRide, ScriptedPlayerRidesOneLapFromTheGrid) {
    Character* rider = new Character;
    Bike* bike = new Bike;
    bike->Init(1, 0);
    ASSERT_NE(bike->GetVehicle(), nullptr);
    rider->SetBike(bike);
    rider->SetController(new HumanBikeController);
    rider->state = kRiderRiding;
    BikerManager::Instance()->AddRider(rider);
    BikerManager::Instance()->AddBike(bike);
    BikerManager::Instance()->trackLength = biketest::RingTrack::kLength;

    float start = 0.5f;
    MessageServer* server = MessageServer::Instance();
    server->SendMessageTo(bike, server->GetMessageId("init bike"), &start);
    bike->InitTrackPosition();
    const int startLaps = bike->lapCount;
    const float startTotal = bike->totalTrackPosition;
    EXPECT_NEAR(startTotal, 0.5f - 8.0f / biketest::RingTrack::kLength, 1e-3f);

    auto* controller = static_cast<HumanBikeController*>(rider->GetController());
    const float dt = vehicletest::kFrame;
    float seconds = 0.0f;
    while (seconds < 90.0f && bike->totalTrackPosition < startTotal + 1.02f) {
        // Aim 15 m ahead on the middle line; hold about 60 km/h.
        Vector3 aim =
            ring.TrackSpaceToWorld(bike->lapFraction + 15.0f / biketest::RingTrack::kLength, 0.5f, nullptr);
        Vector3 to = aim - bike->position;
        to.y = 0.0f;
        to.Normalize();
        Vector3 forward = bike->vehicleReadings.forward;
        forward.y = 0.0f;
        forward.Normalize();
        const float turn = forward.Cross(to).y; // positive: the aim lies to the left
        input.Set(kActionSteer, std::clamp(-turn * 3.0f, -1.0f, 1.0f));
        input.Set(kActionAccelerate, bike->GetSpeed() < 60.0f ? 1.0f : 0.2f);
        controller->Update(dt);
        bike->UpdateVehicle(dt);
        HavokEngine::Instance()->Update(dt);
        bike->ReadVehicle();
        bike->UpdateTrackPosition();
        bike->timeAlive += dt;
        rider->position = bike->position;
        seconds += dt;
    }
    EXPECT_LT(seconds, 90.0f);
    EXPECT_GE(bike->totalTrackPosition, startTotal + 1.0f);
    EXPECT_EQ(startLaps, 0);
    EXPECT_EQ(bike->lapCount, 1);
    EXPECT_NEAR(bike->lateral, 0.5f, 0.3f);
}

} // namespace
