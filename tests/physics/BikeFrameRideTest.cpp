// The bike's frame phases on the flat level at two frame rates: the same boost gives
// the same speed gain at 50 and at 100 frames per second.
#include "BikeTestWorld.h"
#include "VehicleTestUtil.h"
#include "core/GameModes.h"
#include "game/GameParameters.h"
#include "physics/HumanBikeController.h"

#include <gtest/gtest.h>

namespace {

// Sends the bike's ground rays to the game's own Track, so the ride runs on the collision that
// SetUp prepares. `hit` may be null and is written only when the ray hits; on a miss the caller's
// point stays as it was.
class FlatGround : public biketest::RingTrack {
public:
    bool CastRay(const Vector3& from, const Vector3& to, Vector3* hit) override {
        const Track::RayResult result = Track::Instance()->CastRay(from, to);
        if (result.hit && hit)
            *hit = result.point;
        return result.hit;
    }
};

class BikeFrameRide : public ::testing::Test {
protected:
    void SetUp() override {
        PhysicsParameters::Get()->timeScale = 1.0f;
        ASSERT_TRUE(PhysicsEngine::Instance()->Init());
        MessageServer::Instance()->Init();
        // The collision is written and its search path set before the track is created, since
        // CreateCollision needs both in place.
        vehicletest::WriteFlatCollision(400, 8);
        FileSystem::Instance()->SetPath("<CLP>", "level");
        Track::Instance()->CreateFrom(nullptr, 0);
        Track::Instance()->CreateCollision();
        BikeTrack::Install(&ground);
        GameParameters::Instance()->game_mode = kGameModeGangWar;
        GameParameters::Instance()->player_count = 1;
        Bike::LoadCollisionShapes({1});
    }
    void TearDown() override {
        // The bikes go first, while the shapes, the track and the engine they use still exist.
        BikerManager::Instance()->Clear();
        Bike::ReleaseCollisionShapes();
        BikeTrack::Install(nullptr);
        Track::Instance()->Destroy();
        MessageServer::Instance()->Shutdown();
        PhysicsEngine::Instance()->Shutdown();
        FileSystem::Instance()->RemovePath("<CLP>");
        GameParameters::Instance()->game_mode = kGameModeNotChosen;
    }
    // km/h gained by 0.5 s of boost from 60 km/h in frames of dt.
    float BoostGain(float dt) {
        Bike* bike = new Bike;
        bike->Init(1, 0);
        Character* rider = biketest::AddHumanRider(bike);
        bike->chassis->SetPosition(Vector3(0.0f, 0.6f, 0.0f));
        bike->chassis->SetRotation(Quaternion());
        bike->chassis->SetLinearVelocity(Vector3(60.0f / 3.6f, 0.0f, 0.0f));
        bike->handling.boostAmount = 0.8f;
        auto kmh = [&] { return bike->chassis->GetLinearVelocity().Length() * 3.6f; };
        const float start = kmh();
        BikeController* controller = rider->GetController();
        // Adding a half rounds to the nearest count, so an inexact quotient cannot lose a frame:
        // 25 frames at 0.02 s and 50 at 0.01 s.
        const int frames = static_cast<int>(0.5f / dt + 0.5f);
        for (int i = 0; i < frames; ++i) {
            controller->boostButton = true;
            // The boost fades by this field rather than by the body's velocity, so it is refreshed
            // before each boost step.
            bike->speed = kmh();
            bike->UpdateBoost(dt);
            PhysicsEngine::Instance()->Update(dt);
        }
        const float gain = kmh() - start;
        // The next call must start without this bike, so the gain is read before the clear.
        BikerManager::Instance()->Clear();
        return gain;
    }
    FlatGround ground;
};

TEST_F(BikeFrameRide, BoostGainsAgreeAtFiftyAndAHundredFramesPerSecond) {
    const float at50 = BoostGain(0.02f);
    const float at100 = BoostGain(0.01f);
    // The floor keeps two runs without any boost from passing as equal.
    EXPECT_GT(at50, 1.0f);
    EXPECT_NEAR(at100, at50, 0.05f * at50) << at50 << " " << at100;
}

} // namespace
