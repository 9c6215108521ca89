// One vehicle: its kind's shared models, its pose on the route, its drive along it, its
// box in the computer riders' registry, leaving the road, and the lights it is drawn
// under.
#include "TrafficTestSupport.h"

#include "core/MessageNames.h"
#include "game/GameSettings.h"
#include "physics/Bike.h"
#include "physics/PhysicsEngine.h"
#include "physics/RigidBody.h"
#include "render/Light.h"
#include "riders/BikerManager.h"
#include "riders/Character.h"
#include "tests/physics/FlatLevel.h"

#include <cmath>

namespace {

using traffictest::Reports;
using traffictest::StraightPath;
using traffictest::TrafficTest;

TEST_F(TrafficTest, VehiclesOfAKindShareItsModelsUntilTheLastGoes) {
    TrafficRoute& route = Route(100, "");
    auto first = std::make_unique<TrafficVehicle>();
    auto second = std::make_unique<TrafficVehicle>();
    // Set up directly and not through the manager, so the test decides when each vehicle goes.
    first->Setup(0, 0, 0, 0.1f, 0, 0.1f, 0.5f, 0.02f, &route, 10);
    second->Setup(0, 0, 0, 0.5f, 0, 0.1f, 0.5f, 0.02f, &route, 10);
    EXPECT_EQ(TrafficVehicle::GetKindReferenceCount(0), 2);
    // Each has a clone of its own (of the loader's stand-in: there is no model file).
    ASSERT_NE(first->model, nullptr);
    ASSERT_NE(second->model, nullptr);
    EXPECT_NE(first->model, second->model);
    EXPECT_NE(first->shadowModel, nullptr);
    EXPECT_EQ(AiObstacleManager::Instance()->GetCount(), 2);
    first.reset();
    EXPECT_EQ(TrafficVehicle::GetKindReferenceCount(0), 1);
    // Deactivate gives back the kind's reference and the registry box at once, while the object
    // itself lives on.
    second->Deactivate();
    EXPECT_TRUE(second->inactive);
    EXPECT_EQ(TrafficVehicle::GetKindReferenceCount(0), 0);
    EXPECT_EQ(AiObstacleManager::Instance()->GetCount(), 0);
    // Gone twice: destroyed once, nothing counted below 0.
    second.reset();
    EXPECT_EQ(Reports("reference count error"), 0);
}

TEST_F(TrafficTest, AnIllegalKindIsReportedAndHoldsNothing) {
    TrafficRoute& route = Route(100, "");
    TrafficVehicle vehicle;
    // The list has five kinds, 0 to 4, so 7 is past its end.
    vehicle.Setup(7, 0, 0, 0.1f, 0, 0.1f, 0.5f, 0.02f, &route, 10);
    EXPECT_EQ(Reports("TrafficVehicle::Create illegal type specified (7)"), 1);
    EXPECT_EQ(vehicle.model, nullptr);
}

TEST_F(TrafficTest, KindLinesWithoutTheirSoundsKeepTheirPlaceWithAWarning) {
    manager->Exit();
    // "Short van" has no mass and is dropped, which makes the pickup kind 1. The lines that lack
    // only sounds stay and get empty names, so the kinds after them do not move up.
    kindList = "GreenCar car 1200 small\nShort van\nPickupCar pickup 1800\nBus bus 11000 big bighorn\n";
    testsupport::WriteFile("cp/traffic/trafficList.txt", kindList);
    // The warnings come from Init, so the log is cleared just before it.
    Debug::Instance()->ClearRecentLines();
    manager->Init();
    const std::vector<TrafficKind>& kinds = TrafficVehicle::GetKinds();
    ASSERT_EQ(kinds.size(), 3u);
    EXPECT_EQ(kinds[0].engineSound, "small");
    EXPECT_EQ(kinds[0].hornSound, "");
    EXPECT_EQ(kinds[1].model, "pickup");
    EXPECT_FLOAT_EQ(kinds[1].mass, 1800.0f);
    EXPECT_EQ(kinds[1].engineSound, "");
    EXPECT_EQ(kinds[2].hornSound, "bighorn");
    // The two messages are counted apart, because neither text contains the other.
    EXPECT_EQ(Reports("has no horn sound"), 1);
    EXPECT_EQ(Reports("has no engine or horn sound"), 1);
}

TEST_F(TrafficTest, PlacedOnTheRouteAVehicleFacesAlongItsDrivingDirection) {
    struct Case {
        const char* name;
        float climb, speed;
        Vector3 forward;
    };
    // The sloped path climbs 10 m over 100 m, so its direction (1, 0.1, 0) is divided by its
    // length, the root of 1.01.
    const float slope = 1.0f / std::sqrt(1.0f + 0.01f);
    const Case cases[] = {
        {"straight", 0.0f, 10.0f, {1, 0, 0}},
        {"sloped", 10.0f, 10.0f, {slope, 0.1f * slope, 0}},
        {"backwards", 0.0f, -10.0f, {-1, 0, 0}},
    };
    for (const Case& c : cases) {
        TrafficRoute& route = Route(0, "");
        route.SetSpline(StraightPath(100.0f, c.climb), 100.0f);
        TrafficVehicle vehicle;
        vehicle.Setup(0, 0, 0, 0.5f, 0, c.speed / 100.0f, 0.5f, 0.02f, &route, c.speed);
        vehicle.PlaceOnRoute();
        EXPECT_NEAR(vehicle.position.x, 50.0f, 0.05f) << c.name;
        EXPECT_NEAR(vehicle.position.y, c.climb * 0.5f, 0.05f) << c.name;
        // In the vehicle's own axes +z is forward and +y is up.
        const Vector3 forward = vehicle.rotation.Rotate(Vector3(0, 0, 1));
        const Vector3 up = vehicle.rotation.Rotate(Vector3(0, 1, 0));
        EXPECT_NEAR((forward - c.forward).Length(), 0.0f, 0.01f) << c.name;
        // Up must be square to the driving direction and still point skywards. On the slope up.y
        // is about 0.995, so the limit of 0.99 leaves room for the pitch but not for a vehicle
        // lying on its side.
        EXPECT_NEAR(up.Dot(c.forward), 0.0f, 0.01f) << c.name;
        EXPECT_GT(up.y, 0.99f) << c.name;
    }
}

TEST_F(TrafficTest, AdvancingWrapsAClosedRouteAndSendsAnOpenOneBackToItsStart) {
    for (bool closed : {true, false}) {
        TrafficRoute& route = Route(100, "");
        route.closed = closed;
        TrafficVehicle vehicle;
        // 0.99 plus 0.1 a second for 0.2 s is 1.01, which comes back as 0.01 on both kinds of
        // route.
        vehicle.Setup(0, 0, 0, 0.99f, 0, 0.1f, 0.5f, 0.02f, &route, 10);
        // Lowered by hand, so the value checked below is the one Advance sets.
        vehicle.teleport = false;
        vehicle.Advance(0.2f);
        EXPECT_NEAR(vehicle.routeParam, 0.01f, 1e-5f) << closed;
        // On a closed route the end and the start are the same place. On an open one the vehicle
        // jumps, and the flag marks that jump.
        EXPECT_EQ(vehicle.teleport, !closed) << closed;
        // Counts on from the place Advance reached: 0.01 + 0.1 * 1 s = 0.11, with no end passed.
        const auto [ahead, wrapped] = vehicle.AdvanceParam(1.0f);
        EXPECT_NEAR(ahead, 0.11f, 1e-5f);
        EXPECT_FALSE(wrapped);
    }
}

TEST_F(TrafficTest, OnlyARingOfThreeOrMoreLetsAVehicleLeave) {
    Route(200, "", 100);
    Route(300, "", 100);
    manager->CreateTraffic();
    const auto& v = Vehicles();
    // Vehicles 0 and 1 form a ring of two on the first route, 2 to 4 a ring of three on the
    // second.
    ASSERT_EQ(v.size(), 5u);
    EXPECT_FALSE(v[0]->RemoveFromRoute());
    EXPECT_FALSE(v[1]->RemoveFromRoute());
    EXPECT_EQ(v[0]->leader, v[1].get());
    // The ring of three: the one behind the leaver follows the leaver's leader.
    AiObstacleOwner* owner = v[3].get();
    // Called through the obstacle owner's interface, the same one a registry box gives access to.
    owner->LeaveRoute();
    EXPECT_TRUE(v[3]->inactive);
    EXPECT_EQ(v[2]->leader, v[4].get());
    EXPECT_EQ(v[4]->leader, v[2].get());
    // Two are left in the ring, so the next one may not leave.
    EXPECT_FALSE(v[2]->RemoveFromRoute());
    // The leaver's box is gone although the vehicle is still in the list.
    EXPECT_EQ(AiObstacleManager::Instance()->GetCount(), 4);
    // The list now holds an inactive vehicle, and Update has to cope with it.
    manager->Update(0.02f);
}

// A car's hull in its model's axes (forward +z, up +y): 1.8 m wide, 1.5 m high, 4.4 m
// long about its origin on the ground.
constexpr const char* kCarHull = "<physics version=\"1\">\n  <shape type=\"hull\" points=\""
                                 "-0.9 0 -2.2  0.9 0 -2.2  -0.9 1.5 -2.2  0.9 1.5 -2.2  "
                                 "-0.9 0 2.2  0.9 0 2.2  -0.9 1.5 2.2  0.9 1.5 2.2\"/>\n</physics>\n";

// Adds the physics level and a collision hull to the traffic fixture. The hull is written for the
// model "car", kind 0, so the tests here use vehicles of that kind and get one with a body.
class VehicleOnLevel : public TrafficTest {
protected:
    // The hull file is written before the base SetUp starts the manager. The level is reset after
    // it, because the base puts GameParameters back to their defaults and would undo anything set
    // there earlier.
    void SetUp() override {
        std::filesystem::create_directories("cp/traffic/physics");
        testsupport::WriteFile("cp/traffic/physics/car.xml", kCarHull);
        TrafficTest::SetUp();
        level.ResetForOnePlayerGangWar();
    }
    // The traffic is stopped first, then the riders are cleared, and the bikes' collision shapes
    // are released last. GameSettings2 is shared by all tests, so a switch turned on in one must
    // not reach the next.
    void TearDown() override {
        TrafficTest::TearDown();
        BikerManager::Instance()->Clear();
        Bike::ReleaseCollisionShapes();
        *GameSettings2::Instance() = GameSettings2();
    }
    // A route through the points (no ground projection), driven at `speed`.
    TrafficRoute& PathRoute(const std::vector<Vector3>& points, bool closed, float speed) {
        auto path = std::make_unique<Spline>();
        path->Create(points, closed);
        const float metres = path->GetLength();
        // The gap of 10000 m is longer than the paths used here, so the route gets a single
        // vehicle, at its beginning.
        TrafficRoute& route = Route(0, "", 10000, speed);
        route.closed = closed;
        route.SetSpline(std::move(path), metres);
        return route;
    }
    // The traffic's frame, then the game's (the physics step among it).
    void Frame(float dt) {
        // With the traffic first, the physics step works with the pose the car has just been
        // given, and a test can compare the two after the frame.
        manager->Update(dt);
        biketest::FlatLevel::Frame(dt);
    }

    biketest::FlatLevel level;
};

TEST_F(VehicleOnLevel, AKeyedCarKeepsToItsPoseRoundTheOval) {
    ASSERT_TRUE(level.loaded);
    std::vector<Vector3> points;
    // The hundred points cover one lap without repeating the first, since the path is created
    // closed.
    for (int k = 0; k < 100; ++k)
        points.push_back(level.At(0.01f * float(k), 0.5f) + Vector3(0.0f, 0.05f, 0.0f));
    PathRoute(points, true, 13.0f);
    // A steady 13 m/s round the bends too: the body is keyed to whatever pose it is given.
    const float bendSlowdown = manager->curvatureSlowdownMultiplier;
    // With the multiplier at 0 the bends take no speed off, so the distance after the run is
    // simply speed times time. The manager is one shared object, so the old value is put back at
    // the end.
    manager->curvatureSlowdownMultiplier = 0.0f;
    manager->CreateTraffic();
    ASSERT_EQ(Vehicles().size(), 1u);
    TrafficVehicle& car = *Vehicles()[0];
    ASSERT_NE(car.GetBody(), nullptr);
    EXPECT_TRUE(EntityHasProperty(car.GetBody()->GetBody(), kPropertyTraffic));
    EXPECT_EQ(TrafficVehicle::GetShapeReferenceCount(0), 1);
    // The largest error over all 500 frames is kept, so a slip in a single frame is not hidden by
    // a good final pose.
    float worst = 0.0f, worstTurn = 0.0f;
    for (int frame = 0; frame < 500; ++frame) {
        Frame(0.02f);
        worst = std::max(worst, (car.GetBody()->GetPosition() - car.position).Length());
        const Vector3 ahead = car.GetBody()->GetRotation().Rotate(Vector3(0, 0, 1));
        // The distance between two unit vectors is nearly the angle between them in radians, so
        // the limit of 0.01 is a little over half a degree.
        worstTurn = std::max(worstTurn, (ahead - car.rotation.Rotate(Vector3(0, 0, 1))).Length());
    }
    EXPECT_LT(worst, 0.05f);
    EXPECT_LT(worstTurn, 0.01f);
    // 10 s at 13 m/s.
    EXPECT_NEAR(car.routeParam * car.route->length, 130.0f + 5.0f * car.route->length / level.Length(), 1.0f);
    manager->DeleteVehicles();
    // The hull shape is shared by the vehicles of a kind and must be given up when the last of
    // them is deleted.
    EXPECT_EQ(TrafficVehicle::GetShapeReferenceCount(0), 0);
    manager->curvatureSlowdownMultiplier = bendSlowdown;
}

TEST_F(VehicleOnLevel, ABikeIntoACarsSideAt80KmhCrashesIntoTraffic) {
    ASSERT_TRUE(level.loaded);
    GameSettings* settings = GameSettings::Instance();
    settings->minSpeedToCrash = 10.0f;
    GameSettings2::Instance()->stopAfterCrash = true;
    // A car standing across the first straight 30 m ahead of the bike, facing +z.
    PathRoute({{10.0f, 0.0f, 60.0f}, {10.0f, 0.0f, 70.0f}, {10.0f, 0.0f, 80.0f}}, false, 0.0f);
    manager->CreateTraffic();
    ASSERT_EQ(Vehicles().size(), 1u);
    manager->Update(0.02f);
    ASSERT_NE(Vehicles()[0]->GetBody(), nullptr);
    EXPECT_NEAR(Vehicles()[0]->position.z, 60.0f, 0.5f);

    Bike::LoadCollisionShapes({1});
    Bike* bike = new Bike;
    bike->Init(1, 0);
    Character* rider = biketest::AddHumanRider(bike, 0);
    BikerManager::Instance()->trackLength = level.Length();
    // The hull reaches 2.2 m either way along z from the car's place near 60, so a bike at 61.3
    // meets its side and does not pass in front of it.
    const Vector3 at(-20.0f, 0.6f, 61.3f);
    bike->chassis->SetPosition(at);
    bike->chassis->SetRotation(Quaternion());
    // 80 km/h is 22.2 m/s, so the 30 m take about 1.35 s. The 150 frames below allow 3 s.
    bike->chassis->SetLinearVelocity(Vector3(80.0f / 3.6f, 0.0f, 0.0f));
    bike->chassis->SetAngularVelocity(Vector3());
    bike->position = at;
    // The chassis was placed by hand, so the bike first takes its state from it and then looks up
    // its place on the track.
    bike->ReadVehicle();
    bike->InitTrackPosition();
    level.input.Set(kActionAccelerate, 1.0f);
    // Ends at the first crash, so the stop timer is read before more than that frame can run off
    // it.
    for (int frame = 0; frame < 150 && rider->bikeCrashes == 0; ++frame)
        Frame(0.02f);
    EXPECT_EQ(rider->bikeCrashes, 1);
    EXPECT_EQ(bike->crash.crashKind, Bike::kCrashKindTraffic);
    // The crash's "accident" named the car's body: with "stop after crash" on it stands
    // for 6 s from the crash's frame.
    TrafficVehicle& car = *Vehicles()[0];
    // Taken before the updates below count the timer down.
    const float stop = car.stopTimer;
    EXPECT_NEAR(stop, TrafficVehicle::kAccidentStop, 0.05f);
    float stood = 0.0f;
    for (int frame = 0; frame < 400; ++frame) {
        manager->Update(0.02f);
        // The car's route speed is 0 from the start, so the stop shows in its speedFactor and not
        // in its movement. The 8 s of updates outlast the stop, so the sum measures the stop and
        // not the loop.
        stood += car.speedFactor == 0.0f ? 0.02f : 0.0f;
    }
    EXPECT_NEAR(stood, stop, 0.05f);
}

TEST_F(VehicleOnLevel, AnAccidentWithItsBodyStopsTheVehicleForSixSecondsWithTheSwitchOn) {
    ASSERT_TRUE(level.loaded);
    std::vector<Vector3> points;
    for (int k = 0; k <= 10; ++k)
        points.push_back(level.At(0.01f * float(k), 0.5f));
    TrafficRoute& route = PathRoute(points, false, 10.0f);
    manager->CreateTraffic();
    ASSERT_EQ(Vehicles().size(), 1u);
    TrafficVehicle& car = *Vehicles()[0];
    ASSERT_NE(car.GetBody(), nullptr);
    TrafficVehicle other;
    // A second vehicle on the same route but outside the manager's list, so an accident can name a
    // body that is not the car's.
    other.Setup(0, 0, 0.5f, 0.5f, 0, 10.0f / route.length, 0.3f, 0.02f, &route, 10);
    ASSERT_NE(other.GetBody(), nullptr);
    struct Case {
        const char* what;
        void* body;
        bool stopAfterCrash;
        float carStop, otherStop;
    } cases[] = {
        {"another vehicle's body", other.GetBody()->GetBody(), true, 0.0f, TrafficVehicle::kAccidentStop},
        {"the switch off", car.GetBody()->GetBody(), false, 0.0f, 0.0f},
        {"its body with the switch on", car.GetBody()->GetBody(), true, TrafficVehicle::kAccidentStop, 0.0f},
    };
    // The order matters: the last case leaves the car with its full stop time, and the drive below
    // starts from there.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GameSettings2::Instance()->stopAfterCrash = c.stopAfterCrash;
        car.stopTimer = other.stopTimer = 0.0f;
        // The message goes out to all who listen and carries a body; a vehicle has to compare that
        // body with its own before it stops.
        MessageServer::Instance()->SendMessage(0, messages::kAccident.Id(), c.body);
        EXPECT_FLOAT_EQ(car.stopTimer, c.carStop);
        EXPECT_FLOAT_EQ(other.stopTimer, c.otherStop);
    }
    other.Deactivate();
    // It stands for the six seconds, then drives on.
    float stood = 0.0f, driven = 0.0f;
    // 400 frames are 8 s: six standing and about two to get back above half the base speed.
    for (int frame = 0; frame < 400; ++frame) {
        manager->Update(0.02f);
        (car.speedFactor == 0.0f ? stood : driven) += 0.02f;
    }
    EXPECT_NEAR(stood, 6.0f, 0.05f);
    EXPECT_GT(car.routeSpeed, 0.5f * car.baseRouteSpeed) << "on its way again";
}

TEST(TrafficEngine, PitchAndVolumeRiseWithTheShareOfTheBaseSpeed) {
    struct Case {
        float speed, base, pitch, volume;
    } cases[] = {{10, 10, 1.0f, 1.0f}, {5, 10, 0.7f, 0.75f}, {0, 10, 0.4f, 0.5f}, {-4, -8, 0.7f, 0.75f},
                 {0, 0, 0.4f, 0.5f}, {3, 0, 0.4f, 0.5f}};
    // Both levels are linear in the share of the base speed: pitch 0.4 + 0.6 * share, volume 0.5 +
    // 0.5 * share, so 5 of 10 gives 0.7 and 0.75. Two negative speeds give a positive share, and a
    // base of 0 counts as a share of 0 instead of being divided by.
    for (const Case& c : cases) {
        const TrafficVehicle::EngineLevel level = TrafficVehicle::EngineLevelAt(c.speed, c.base);
        EXPECT_FLOAT_EQ(level.pitch, c.pitch) << c.speed << " of " << c.base;
        EXPECT_FLOAT_EQ(level.volume, c.volume) << c.speed << " of " << c.base;
    }
}

TEST_F(VehicleOnLevel, ItsBoxFollowsItAndItsOwnerPredictsItsDrive) {
    ASSERT_TRUE(level.loaded);
    std::vector<Vector3> points;
    for (int k = 0; k <= 10; ++k)
        points.push_back(level.At(0.01f * float(k), 0.5f));
    auto path = std::make_unique<Spline>();
    path->Create(points, false);
    const float metres = path->GetLength();
    TrafficRoute& route = Route(0, "", 1000, 13);
    route.SetSpline(std::move(path), metres);
    manager->CreateTraffic();
    ASSERT_EQ(Vehicles().size(), 1u);
    TrafficVehicle& car = *Vehicles()[0];
    // Fifty frames of 0.02 s are one second, 13 m at this speed.
    for (int frame = 0; frame < 50; ++frame)
        manager->Update(0.02f);
    EXPECT_NEAR(car.lateral, 0.5f, 0.02f);
    // Past the start by 5 m of the lap's length in route parameter, 13 m on, less half
    // the car.
    EXPECT_NEAR(car.trackDistance * level.Length(), 5.0f * metres / level.Length() + 13.0f - 3.0f, 0.6f);
    const ASObstacle& box = AiObstacleManager::Instance()->GetObstacle(car.obstacleId);
    EXPECT_EQ(box.kind, OBSTACLE_TRAFFIC);
    EXPECT_EQ(box.owner, &car);
    // Compared modulo one lap, so a difference of a whole lap between the box and the car counts
    // as none.
    EXPECT_NEAR(std::remainder((box.distanceMin + box.distanceMax) * 0.5f - car.trackDistance, 1.0f), 0.0f,
                1e-4f);
    EXPECT_NEAR((box.lateralMin + box.lateralMax) * 0.5f, 0.5f, 0.02f);
    // The box is the car and 10 m either side of it.
    EXPECT_NEAR((box.distanceMax - box.distanceMin) * level.Length(), 26.0f, 0.1f);
    // The answer is the change and not the new place: 2 s at 13 m/s are 26 m along the lap, with
    // no move sideways on a lane of constant lateral.
    const TrackSpacePosition change = box.owner->PredictTrackPosition(2.0f);
    EXPECT_NEAR(change.distance * level.Length(), 26.0f, 1.0f);
    EXPECT_NEAR(change.lateral, 0.0f, 0.02f);
    EXPECT_NEAR((car.position - route.GetPoint(car.routeParam)).Length(), 0.0f, 1e-4f);
}

// A light that keeps every colour it is given.
class RecordingLight : public Light {
public:
    // Notes the colour and still passes it on, so GetColor and GetIntensity keep answering as for
    // an ordinary light.
    void SetColor(const Color& newColor, float newIntensity) override {
        seen.push_back(newColor);
        Light::SetColor(newColor, newIntensity);
    }
    std::vector<Color> seen;
};

TEST_F(TrafficTest, EachVehicleIsDrawnUnderItsShadeAndTheLightsComeBack) {
    Route(50, "");
    manager->CreateTraffic();
    ASSERT_EQ(Vehicles().size(), 1u);
    Vehicles()[0]->shadeColour = Color::FromBytes(143, 143, 143, 255);
    RecordingLight ambient, directional;
    // The qualified call goes past the recording override, so `seen` starts empty and holds what
    // Render sets.
    ambient.Light::SetColor(Color::FromRGB(0.5f, 0.5f, 0.5f), 0.8f);
    directional.Light::SetColor(Color::FromRGB(0.9f, 0.8f, 0.7f), 0.6f);
    manager->SetLights(&ambient, &directional);
    manager->Render();
    // The lights are locals and the manager outlives them, so it must let go of their addresses.
    manager->SetLights(nullptr, nullptr);
    // Two colours for one vehicle: its shade, then the light's own colour put back.
    ASSERT_EQ(directional.seen.size(), 2u);
    EXPECT_NEAR(directional.seen[0].r, 143.0f / 255.0f, 1e-4f);
    // The shade replaces the directional colour and is not multiplied with it: blue is 0.56
    // although the light's own blue is 0.7.
    EXPECT_NEAR(directional.seen[0].b, 0.56f, 0.01f);
    // The bikes' ambient: the shade at half strength over half white, times the ambient.
    ASSERT_EQ(ambient.seen.size(), 2u);
    // In numbers: 0.56 at half strength plus 0.5 is 0.78, and times the ambient's 0.5 it is 0.39.
    EXPECT_NEAR(ambient.seen[0].g, (0.56f * 0.5f + 0.5f) * 0.5f, 0.01f);
    EXPECT_FLOAT_EQ(directional.GetColor().g, 0.8f);
    EXPECT_FLOAT_EQ(directional.GetIntensity(), 0.6f);
    EXPECT_FLOAT_EQ(ambient.GetColor().r, 0.5f);
    EXPECT_FLOAT_EQ(ambient.GetIntensity(), 0.8f);
}

} // namespace
