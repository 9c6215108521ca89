// The riders' race services over plain bikes: race positions, the leader and the time
// behind it, lap counting through the rider, the command queue and camera switching.
#include "RosterRider.h"
#include "core/MathUtil.h"
#include "core/MessageNames.h"
#include "core/MessageServer.h"
#include "game/GameParameters.h"
#include "game/TrackSettings.h"
#include "physics/Bike.h"
#include "physics/BikeController.h"
#include "physics/BikeTrack.h"
#include "physics/CrashingBike.h"
#include "render/CameraManager.h"
#include "render/DriverCameraControl2.h"
#include "riders/BikerManager.h"
#include "riders/Character.h"
#include "riders/RiderViews.h"
#include "tests/physics/TestController.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using ridertest::AddRider;

// A controller that only queues commands.
class QueueController : public biketest::TestController {
public:
    // Counts the call in place of the base class's early update, so the queue holds just what a
    // test pushed into it.
    void UpdateEarly(float) override { ++earlyUpdates; }
    int earlyUpdates = 0;
};

// Counts its activations.
class CountingCamera : public DriverCameraControl2 {
public:
    // Reports success without touching a view, so a switch leaves only the counters changed.
    bool Activate() override {
        ++activations;
        return true;
    }
    bool Deactivate() override {
        ++deactivations;
        return true;
    }
    int activations = 0, deactivations = 0;
};

class RiderRaceTest : public ::testing::Test {
protected:
    // The manager, the parameters and the track settings are singletons that outlive a test, so
    // each test starts from values written here instead of what an earlier one left.
    void SetUp() override {
        manager->trackLength = 1000.0f;
        *GameParameters::Instance() = GameParameters();
        // Has to follow the whole-object assignment above, which would put the default track back.
        GameParameters::Instance()->activeTrack = 1;
        TrackSettings::Instance()->GetTrack(1).gangwarNumCheckPoints = 4;
    }
    void TearDown() override {
        manager->Clear();
        manager->trackLength = 0.0f;
        // The camera test hands the manager controls made with new and keeps no ownership of them;
        // this call disposes of them before the next test.
        CameraManager::Instance()->DeleteCameraControls();
    }
    BikerManager* manager = BikerManager::Instance();
};

// Progress is counted in laps: b at 1.7 is first, then a and c share 1.5 and are ordered by their
// ids 0 and 2.
TEST_F(RiderRaceTest, RacePositionsWithTiesByIdAndTheLeader) {
    Character* a = AddRider(0, 1.5f);
    Character* b = AddRider(1, 1.7f);
    Character* c = AddRider(2, 1.5f);
    // All three places are updated before the lookups by position below, which depend on them.
    EXPECT_EQ(manager->UpdateRacePosition(b), 1);
    EXPECT_EQ(manager->UpdateRacePosition(a), 2); // ties: the lower id is ahead
    EXPECT_EQ(manager->UpdateRacePosition(c), 3);
    EXPECT_EQ(manager->GetCharacterByPosition(2), a);
    EXPECT_EQ(manager->GetCharacterByPosition(4), nullptr);
    b->state = CHAR_STATE_RIDING;
    a->state = CHAR_STATE_RIDING;
    // Null leaves nobody out of the search. Passing a bike skips its rider, so without b the next
    // one, a, leads.
    EXPECT_EQ(manager->GetRaceLeader(nullptr), b);
    EXPECT_EQ(manager->GetRaceLeader(b->GetBike()), a);
    c->inactive = true;
    EXPECT_EQ(manager->GetActiveRiderCount(), 2);
    // b leads the race itself, and for the leader the result is -1 instead of a time.
    EXPECT_EQ(manager->GetTimeBehindLeader(b->GetBike()), -1.0f);
}

// The gap is taken between two times for the same finished lap, not from the distance between the
// bikes: 62.5 - 60.0 = 2.5.
TEST_F(RiderRaceTest, TimeBehindTheLeaderComparesTheLapsBefore) {
    Character* leader = AddRider(0, 3.2f);
    Character* rider = AddRider(1, 2.9f);
    leader->state = rider->state = CHAR_STATE_RIDING;
    leader->race.lapTimes[0] = 60.0f;
    rider->race.lapTimes[0] = 62.5f;
    rider->race.lapsBegun = 2; // riding lap 2: lap 1 is compared
    EXPECT_NEAR(manager->GetTimeBehindLeader(rider->GetBike()), 2.5f, 1e-4f);
}

TEST_F(RiderRaceTest, TheRiderCountsLapsFromItsBike) {
    Character* rider = AddRider(0, 0.0f);
    rider->InitCheckpoints(0.98f);
    Bike* bike = rider->GetBike();
    GameParameters* parameters = GameParameters::Instance();
    // Seven samples, 10 apart on the race clock from 0 to 60. The fraction wraps from 0.99 to 0.01
    // as lap 1 begins and from 0.9 to 0.02 as lap 2 begins. The steps through 0.3, 0.6 and 0.9
    // take the bike round the track between the two crossings.
    const float fractions[] = {0.98f, 0.99f, 0.01f, 0.3f, 0.6f, 0.9f, 0.02f};
    float time = 0.0f;
    for (float f : fractions) {
        bike->trackPlace.lapFraction = f;
        // Place and clock are both written before the update reads them. Seven steps of 1/60 add
        // up to less than 0.12, so the lap time of 50 below can only come from raceTime, not from
        // the step passed in.
        parameters->raceTime = time;
        rider->UpdateRaceProgress(1.0f / 60.0f);
        time += 10.0f;
    }
    EXPECT_EQ(rider->GetLap(), 2);
    EXPECT_EQ(parameters->currentLap[0], 1); // the lap shown when lap 2 began
    // Index 0 holds lap 1. It is the only finished lap, so it is the best one too, and lap 2 has
    // just begun with its time at 0.
    EXPECT_FLOAT_EQ(rider->GetLapTime(0), 50.0f);
    EXPECT_FLOAT_EQ(rider->GetBestLapTime(), 50.0f);
    EXPECT_FLOAT_EQ(rider->GetCurrentLapTime(), 0.0f);

    rider->inactive = true; // an inactive rider measures nothing
    bike->trackPlace.lapFraction = 0.5f;
    rider->UpdateRaceProgress(1.0f / 60.0f);
    // Still the last sample of the loop, not the 0.5 written to the bike since.
    EXPECT_FLOAT_EQ(rider->race.lapFraction, 0.02f);
}

TEST_F(RiderRaceTest, CommandsArePoppedAndTheCameraKeyCyclesThePlayersCameras) {
    CameraManager* cameras = CameraManager::Instance();
    CountingCamera* controls[8];
    for (CountingCamera*& control : controls) {
        control = new CountingCamera;
        cameras->cameraControls.push_back(control);
    }
    // The first player's switches stay within indices 0 to 3. The second player's index starts at
    // 4, outside that range, so a switch applied to the wrong player would show.
    cameras->activeIndex[0] = 0;
    cameras->activeIndex[1] = 4;
    Character* rider = AddRider(0, 0.0f);
    rider->state = CHAR_STATE_RIDING;
    auto* controller = new QueueController;
    rider->SetController(controller);
    for (int i = 0; i < 5; ++i) {
        controller->PushCommand(CharacterCommand{kCommandCamera, 0.0f, 0});
    }
    // A command of another kind behind the camera ones shows that a single ProcessCommands call
    // empties the whole queue.
    controller->PushCommand(CharacterCommand{kCommandJack, 0.0f, 0});
    rider->ProcessCommands(0.0f);
    EXPECT_TRUE(controller->IsCommandQueueEmpty());
    EXPECT_EQ(cameras->activeIndex[0], 1); // 0 -> 1 -> 2 -> 3 -> 0 -> 1
    // Control 1 is entered on the first and the fifth press, and control 0 is left on the same
    // two, hence 2 for both.
    EXPECT_EQ(controls[1]->activations, 2);
    EXPECT_EQ(controls[0]->deactivations, 2);
    EXPECT_EQ(cameras->activeIndex[1], 4);

    // The command is still taken from the queue, so it cannot take effect later when the rider is
    // back on the bike.
    rider->state = CHAR_STATE_CRASHED; // ignored off the bike
    controller->PushCommand(CharacterCommand{kCommandCamera, 0.0f, 0});
    rider->ProcessCommands(0.0f);
    EXPECT_EQ(cameras->activeIndex[0], 1);
    EXPECT_TRUE(controller->IsCommandQueueEmpty());

    // Its id is 1, so a switch that went by the id alone would move activeIndex[1] away from 4.
    Character* computer = AddRider(1, 0.0f); // not a player: no camera
    computer->state = CHAR_STATE_RIDING;
    auto* other = new QueueController;
    computer->SetController(other);
    other->PushCommand(CharacterCommand{kCommandCamera, 0.0f, 0});
    computer->ProcessCommands(0.0f);
    EXPECT_EQ(cameras->activeIndex[1], 4);
}

TEST_F(RiderRaceTest, ChaseSubjectFollowsTheRidersBike) {
    RiderChaseSubjects subjects;
    ChaseSubject subject;
    // No rider has been added yet, so there is no subject to fill in.
    EXPECT_FALSE(subjects.GetSubject(0, subject));
    Character* rider = AddRider(0, 0.0f);
    rider->GetBike()->position = Vector3(1.0f, 2.0f, 3.0f);
    rider->justRespawned = true;
    ASSERT_TRUE(subjects.GetSubject(0, subject));
    EXPECT_EQ(subject.bikePosition, Vector3(1.0f, 2.0f, 3.0f));
    EXPECT_EQ(subject.displayPosition, Vector3(1.0f, 2.0f, 3.0f));
    EXPECT_TRUE(subject.bikeReset);
    // Crashed: the camera looks at the crash piece, the bike stays where it was.
    rider->GetBike()->crashing = std::make_unique<CrashingBike>();
    rider->GetBike()->crashing->Activate(0, Vector3(4.0f, 5.0f, 6.0f), Quaternion(), Vector3(), Vector3());
    ASSERT_TRUE(subjects.GetSubject(0, subject));
    EXPECT_EQ(subject.displayPosition, Vector3(4.0f, 5.0f, 6.0f));
    EXPECT_EQ(subject.bikePosition, Vector3(1.0f, 2.0f, 3.0f));
    EXPECT_FALSE(subjects.GetSubject(1, subject));
    // The rider sits where the bike's model is drawn, in the chassis axes (the model's
    // without its quarter turn); the puppet takes the model's own.
    Bike* bike = rider->GetBike();
    // Half a unit off the bike's own x of 1.0, so the check below can tell which of the two
    // positions the rider took.
    bike->pose.modelPosition = Vector3(1.5f, 2.0f, 3.0f);
    const Quaternion chassis = Quaternion::FromAxisAngle(0.3f, Vector3(0.0f, 1.0f, 0.0f));
    bike->pose.modelRotation = chassis * Quaternion::FromAxisAngle(kPi * 0.5f, Vector3(0.0f, 1.0f, 0.0f));
    rider->UpdateTransform();
    EXPECT_EQ(rider->position, Vector3(1.5f, 2.0f, 3.0f));
    // Compares a rotated axis instead of the quaternions, because a quaternion and its negative
    // are the same turn yet differ in their components. A quarter turn left in would swing this
    // axis by 90 degrees.
    const Vector3 forward = rider->rotation.Rotate(Vector3(1.0f, 0.0f, 0.0f));
    const Vector3 expected = chassis.Rotate(Vector3(1.0f, 0.0f, 0.0f));
    EXPECT_NEAR(forward.x, expected.x, 1e-5f);
    EXPECT_NEAR(forward.z, expected.z, 1e-5f);
}

// Flat ground at height 0.
class FloorTrack : public BikeTrack {
public:
    float GetLength() const override { return 1000.0f; }
    float FindDistance(const Vector3&, int) override { return 0.0f; }
    Vector3 TrackSpaceToWorld(float, float, Vector3*) const override { return {}; }
    bool CastRay(const Vector3& from, const Vector3& to, Vector3* hit) override {
        // Only a ray that starts at or above the ground and ends below it hits. This also keeps
        // the divisor from.y - to.y above zero.
        if (from.y < 0.0f || to.y >= 0.0f)
            return false;
        *hit = from + (to - from) * (from.y / (from.y - to.y));
        return true;
    }
};

TEST_F(RiderRaceTest, ChaseCameraRayReportsTheTrackHitFraction) {
    RiderChaseSubjects subjects;
    float fraction = -1.0f;
    EXPECT_FALSE(subjects.CastTrackRay(Vector3(0, 1, 0), Vector3(0, -3, 0), fraction)); // no track
    FloorTrack floor;
    // The track is installed by pointer to a local, so it must be uninstalled before the test
    // returns.
    BikeTrack::Install(&floor);
    EXPECT_TRUE(subjects.CastTrackRay(Vector3(0, 1, 0), Vector3(0, -3, 0), fraction));
    // From height 1 to -3 the ray falls 4 and meets the ground after 1, so the fraction is 1 / 4.
    EXPECT_FLOAT_EQ(fraction, 0.25f);
    fraction = -1.0f;
    EXPECT_FALSE(subjects.CastTrackRay(Vector3(0, 1, 0), Vector3(4, 2, 0), fraction));
    EXPECT_EQ(fraction, -1.0f); // a miss leaves the fraction alone
    BikeTrack::Install(nullptr);
}

} // namespace

// Runs without the fixture, so it starts the message server, empties the manager and shuts the
// server down itself.
TEST(RiderRace, RidersHeldByTheManagerStartRidingOnTheRaceStartBroadcast) {
    MessageServer* server = MessageServer::Instance();
    server->Init();
    BikerManager* manager = BikerManager::Instance();
    manager->Clear();
    auto* rider = new Character();
    // From here the manager owns the rider, and its Clear deletes it. The pointer must not be used
    // after that.
    manager->AddRider(rider);
    EXPECT_EQ(rider->GetState(), CHAR_STATE_NONE);
    server->SendMessage(0, messages::kRaceStart.Id(), nullptr);
    EXPECT_EQ(rider->GetState(), CHAR_STATE_RIDING);
    manager->Clear(); // the deleted rider leaves the listeners: the next broadcast is safe
    server->SendMessage(0, messages::kRaceStart.Id(), nullptr);
    server->Shutdown();
}
