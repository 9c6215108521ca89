// Bikes on the generated flat test level, run frame by frame in the in-game order
// (physics step, the post-physics pass, then the biker manager's frame): the drawn
// model follows the chassis and its wheels, boost, coasting and wheelies agree at 50
// and 100 frames per second, a crash into a box leaves the world and comes back
// behind it, the tunnelling guard at the infield wall and the fall-through check past
// the square's edge; a bike put back on a road along an axis of the world rides on.
#include "BikeArchive.h"
#include "FlatLevel.h"
#include "VehicleTestUtil.h"
#include "core/GameModes.h"
#include "core/MessageNames.h"
#include "core/TimeInfo.h"
#include "game/GameParameters.h"
#include "game/GameSettings.h"
#include "kit/gfx/clump.h"
#include "kit/gfx/frame.h"
#include "kit/phys/Shape.h"
#include "physics/BikeController.h"
#include "physics/BikeLights.h"
#include "physics/BikeWatchdog.h"
#include "physics/CollisionListener.h"
#include "physics/CrashingBike.h"
#include "physics/HumanBikeController.h"
#include "physics/PhysicsUtil.h"
#include "physics/RaycastVehicle.h"
#include "physics/RigidBody.h"
#include "physics/SkidMarks.h"
#include "physics/Vehicle.h"
#include "render/Clump.h"
#include "render/ClumpLOD.h"
#include "render/FastParticleSystem.h"
#include "render/ParticleEmitter.h"
#include "render/RwMatrixConvert.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr float kKmh = 1.0f / 3.6f;

// The level's oval runs anticlockwise from (0, 0, r) along +x; the infield wall
// stands across z = 0 from x = -30 to 30; the square ends at |x|, |z| = 150.
class BikeOnFlatLevel : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(level.loaded);
        level.ResetForOnePlayerGangWar();
    }
    void TearDown() override {
        BikerManager::Instance()->Clear();
        Bike::ReleaseCollisionShapes();
        if (modelsLoaded)
            biketest::RemoveBikeArchive();
        GameParameters::Instance()->game_mode = kGameModeNotChosen;
    }
    // The built bikes' models (without them every bike gets the dummy model).
    void LoadModels() {
        biketest::AddBikeArchive();
        modelsLoaded = true;
    }
    // A human rider on variant 1, riding, its bike at `at` heading +x at `kmh`.
    Character* AddRider(const Vector3& at, float kmh) {
        const int id = static_cast<int>(BikerManager::Instance()->GetBikes().size());
        Bike::LoadCollisionShapes(std::vector<int>(static_cast<size_t>(id + 1), 1));
        Bike* bike = new Bike;
        bike->Init(1, id);
        Character* rider = biketest::AddHumanRider(bike, id);
        BikerManager::Instance()->trackLength = level.Length();
        Place(*bike, at, kmh);
        return rider;
    }
    static void Place(Bike& bike, const Vector3& at, float kmh) {
        bike.chassis->SetPosition(at);
        bike.chassis->SetRotation(Quaternion());
        bike.chassis->SetLinearVelocity(Vector3(kmh * kKmh, 0.0f, 0.0f));
        bike.chassis->SetAngularVelocity(Vector3());
        bike.position = at;
        bike.ReadVehicle();
        bike.InitTrackPosition();
    }
    // One in-game frame.
    static void Frame(float dt) { biketest::FlatLevel::Frame(dt); }
    static float Kmh(const Bike& bike) { return bike.chassis->GetLinearVelocity().Length() / kKmh; }

    biketest::FlatLevel level;
    testsupport::ScriptedInput& input = level.input;
    bool modelsLoaded = false;
};

// The start of the oval's first straight, on the ground.
const Vector3 kStraight(-20.0f, 0.6f, 61.3f);

TEST_F(BikeOnFlatLevel, DrawnModelAndItsWheelsFollowTheChassis) {
    LoadModels();
    Character* rider = AddRider(kStraight, 60.0f);
    Bike* bike = rider->GetBike();
    ClumpLOD* model = bike->GetModel();
    ASSERT_NE(model, nullptr);
    const char* letters = Bike::WheelFrameLetters(bike->model);
    ASSERT_GE(static_cast<int>(bike->frames.size()), letters[0] - 'A' + 1);
    EXPECT_EQ(testsupport::ReadLog().find("its wheels stay still"), std::string::npos);

    input.Set(kActionAccelerate, 0.6f);
    input.Set(kActionSteer, 0.2f);
    const float dt = 1.0f / 60.0f;
    float lastAngle = 0.0f;
    int turns = 0;
    for (int i = 0; i < 90; ++i) {
        Frame(dt);
        // The front wheel frame turns from frame to frame while the bike rolls.
        const Quaternion spin = QuaternionFromRwMatrix(bike->frames[letters[0] - 'A']->modelling);
        const float angle = 2.0f * std::acos(std::clamp(std::fabs(spin.w), 0.0f, 1.0f));
        if (i > 30 && std::fabs(angle - lastAngle) > 1e-3f)
            ++turns;
        lastAngle = angle;
    }
    ASSERT_GT(bike->GetSpeed(), 30.0f);
    EXPECT_GT(turns, 40);

    // The drawn level's root frame sits on the chassis (plus the model's offsets).
    Clump* drawn = model->GetLevel(model->GetActiveLevel());
    ASSERT_NE(drawn, nullptr);
    const kit::gfx::Matrix& root = kit::gfx::FrameGetLTM(drawn->GetFrame());
    const Vector3 expected = bike->chassis->GetPosition() +
                             bike->pose.modelRotation.Rotate(bike->tuning.chassisOffset) +
                             drawn->GetLocalOffset();
    EXPECT_NEAR(root.pos.x, expected.x, 0.02f);
    EXPECT_NEAR(root.pos.y, expected.y, 0.02f);
    EXPECT_NEAR(root.pos.z, expected.z, 0.02f);
    EXPECT_GT((Vector3(root.pos.x, root.pos.y, root.pos.z) - kStraight).Length(), 10.0f);
    // The model's forward axis (+z) is the bike's.
    const Vector3 forward = bike->GetForward();
    EXPECT_GT(root.at.x * forward.x + root.at.y * forward.y + root.at.z * forward.z, 0.98f);

    // The wheels are drawn where the vehicle's wheels are.
    for (int wheel = 0; wheel < 2; ++wheel) {
        if (model->GetActiveLevel() != 0)
            break;
        const kit::gfx::Matrix& at = kit::gfx::FrameGetLTM(bike->frames[letters[wheel] - 'A']);
        const kit::phys::Vec3 centre =
            bike->GetVehicle()->GetRaycastVehicle()->GetWheel(wheel).transform.position;
        EXPECT_NEAR(at.pos.x, centre.x, 0.05f) << wheel;
        EXPECT_NEAR(at.pos.y, centre.y, 0.05f) << wheel;
        EXPECT_NEAR(at.pos.z, centre.z, 0.05f) << wheel;
    }
}

TEST_F(BikeOnFlatLevel, ModelWithoutWheelFramesLogsOnceAndRides) {
    // No model files: every bike gets the one-frame dummy model.
    Character* first = AddRider(kStraight, 60.0f);
    AddRider(kStraight + Vector3(0.0f, 0.0f, 4.0f), 60.0f);
    EXPECT_EQ(first->GetBike()->pose.wheelFrames[0], -1);
    input.Set(kActionAccelerate, 1.0f);
    for (int i = 0; i < 60; ++i)
        Frame(1.0f / 60.0f);
    const std::string log = testsupport::ReadLog();
    size_t count = 0;
    for (size_t at = log.find("its wheels stay still"); at != std::string::npos;
         at = log.find("its wheels stay still", at + 1))
        ++count;
    EXPECT_EQ(count, 2u); // once per bike, at Init
    EXPECT_GT(first->GetBike()->GetSpeed(), 40.0f);
}

// What a ride of `seconds` in frames of dt leaves: the speed at the end and the time
// the wheelie flag was up.
struct Ride {
    float kmh = 0.0f;
    float wheelieSeconds = 0.0f;
    float firstFrontLift = -1.0f; // seconds until the front wheel first left the ground
};

class FlatLevelRates : public BikeOnFlatLevel {
protected:
    // From `kmh` on open ground (the square south of the oval), heading +x; for the
    // first `holdSeconds` the speed is held (the gearbox settles into its gear).
    Ride RideFor(float dt, float seconds, float kmh, float holdSeconds = 0.0f) {
        Character* rider = AddRider(Vector3(-120.0f, 0.6f, -100.0f), kmh);
        Bike* bike = rider->GetBike();
        bike->handling.boostAmount = 0.8f;
        for (int i = 0; i < static_cast<int>(holdSeconds / dt + 0.5f); ++i) {
            Frame(dt);
            bike->chassis->SetLinearVelocity(bike->GetForward() * (kmh * kKmh));
        }
        Ride ride;
        const int frames = static_cast<int>(seconds / dt + 0.5f);
        for (int i = 0; i < frames; ++i) {
            Frame(dt);
            if (bike->handling.wheelie)
                ride.wheelieSeconds += dt;
            if (ride.firstFrontLift < 0.0f && !bike->GetVehicle()->onGround[0])
                ride.firstFrontLift = static_cast<float>(i + 1) * dt;
        }
        ride.kmh = Kmh(*bike);
        BikerManager::Instance()->Clear();
        Bike::ReleaseCollisionShapes();
        return ride;
    }
};

TEST_F(FlatLevelRates, BoostAndCoastingAgreeAtFiftyAndAHundredFramesPerSecond) {
    input.Set(kActionBoostHeld, 1.0f);
    input.Set(kActionBoostPressed, 1.0f);
    const float gain50 = RideFor(0.02f, 0.5f, 60.0f).kmh - 60.0f;
    const float gain100 = RideFor(0.01f, 0.5f, 60.0f).kmh - 60.0f;
    EXPECT_GT(gain50, 10.0f);
    EXPECT_NEAR(gain100, gain50, 0.05f * gain50);

    input.ClearAll();
    const float coast50 = RideFor(0.02f, 2.0f, 100.0f, 1.0f).kmh;
    const float coast100 = RideFor(0.01f, 2.0f, 100.0f, 1.0f).kmh;
    EXPECT_LT(coast50, 99.0f);
    EXPECT_GT(coast50, 5.0f);
    EXPECT_NEAR(coast100, coast50, 0.03f * coast50);
}

TEST_F(FlatLevelRates, HeldWheelieLiftsTheFrontWheelAtBothRates) {
    input.Set(kActionLean, 1.0f);
    input.Set(kActionAccelerate, 1.0f);
    const Ride at50 = RideFor(0.02f, 2.0f, 60.0f);
    const Ride at100 = RideFor(0.01f, 2.0f, 60.0f);
    EXPECT_GT(at50.firstFrontLift, 0.0f);
    EXPECT_LE(at50.firstFrontLift, 1.0f);
    EXPECT_GT(at100.firstFrontLift, 0.0f);
    EXPECT_LE(at100.firstFrontLift, 1.0f);
    EXPECT_GT(at50.wheelieSeconds, 0.2f);
    EXPECT_NEAR(at100.wheelieSeconds, at50.wheelieSeconds, 0.1f * at50.wheelieSeconds);
}

TEST_F(BikeOnFlatLevel, CrashIntoABoxLeavesTheWorldAndComesBackBehindIt) {
    GameSettings* settings = GameSettings::Instance();
    settings->minSpeedToCrash = 10.0f;
    settings->crashType2Factor = 1.5f;
    settings->crashType3Factor = 2.0f;
    // A fixed obstacle box across the straight, 30 m ahead: a crash into it respawns
    // "respawnMetresBackObstacle" (50 m) back.
    const Vector3 boxAt(10.0f, 1.0f, kStraight.z);
    std::unique_ptr<RigidBody> box(PhysicsUtil::CreateBoxBody(boxAt, Vector3(2.0f, 2.0f, 10.0f), 0.0f));
    box->SetProperty(kPropertyRamp, 1);
    PhysicsEngine::Instance()->AddRigidBody(box.get());
    Character* rider = AddRider(kStraight, 100.0f);
    Bike* bike = rider->GetBike();
    input.Set(kActionAccelerate, 1.0f);
    const float dt = 1.0f / 60.0f;
    int frames = 0;
    while (rider->bikeCrashes == 0 && frames < 120) {
        Frame(dt);
        ++frames;
    }
    ASSERT_EQ(rider->bikeCrashes, 1);
    EXPECT_EQ(rider->lastCrashSeverity, 3); // above 2 x 10 m/s
    EXPECT_EQ(rider->state, CHAR_STATE_CRASHED);
    Frame(dt);
    EXPECT_FALSE(bike->GetVehicle()->IsInWorld());
    EXPECT_EQ(bike->crash.crashState, kCrashed);
    EXPECT_TRUE(bike->crashing->IsActive());

    for (int i = 0; i < 118; ++i)
        Frame(dt);
    EXPECT_EQ(bike->crash.crashState, kCrashed); // 1.98 s: still down
    for (int i = 0; i < 4; ++i)
        Frame(dt);
    EXPECT_EQ(bike->crash.crashState, kCrashRiding);
    EXPECT_TRUE(bike->GetVehicle()->IsInWorld());
    EXPECT_FALSE(bike->crashing->IsActive());
    // Back on the track path, behind the box.
    float behind =
        level.track.FindDistance(boxAt, 7) - level.track.FindDistance(bike->chassis->GetPosition(), 7);
    behind -= std::round(behind);
    EXPECT_GT(behind * level.Length(), 45.0f);
    EXPECT_LT(behind * level.Length(), 70.0f);
    EXPECT_EQ(rider->bikeCrashes, 1);
    EXPECT_GE(bike->trackPlace.lateral, 0.0f);
    EXPECT_LE(bike->trackPlace.lateral, 1.0f);
    PhysicsEngine::Instance()->RemoveRigidBody(box.get());
}

TEST_F(BikeOnFlatLevel, RaceStartEndsACrashAndTheStrayPiecesAreCleared) {
    Character* rider = AddRider(kStraight, 60.0f);
    Bike* bike = rider->GetBike();
    MessageServer* server = MessageServer::Instance();
    int kind = 1;
    server->SendMessageTo(bike, messages::kActivateCrashingBike.Id(), &kind);
    Frame(1.0f / 60.0f);
    ASSERT_EQ(bike->crash.crashState, kCrashed);
    ASSERT_TRUE(bike->crashing->IsActive());
    server->SendMessageTo(bike, messages::kRaceStart.Id(), nullptr);
    EXPECT_EQ(bike->crash.crashState, kCrashRiding);
    EXPECT_EQ(testsupport::ReadLog().find("CrashingBike was still active"), std::string::npos);
    Frame(1.0f / 60.0f);
    EXPECT_FALSE(bike->crashing->IsActive());
    EXPECT_NE(testsupport::ReadLog().find("CrashingBike was still active, must not happen!"),
              std::string::npos);
}

// Records the contacts the bike is sent.
class RecordingBike : public Bike {
public:
    intptr_t OnMessage(int id, void* data) override {
        if (id == kMessageContactAdded && data)
            records.push_back(*static_cast<ContactAddedData*>(data));
        return Bike::OnMessage(id, data);
    }
    std::vector<ContactAddedData> records;
};

TEST_F(BikeOnFlatLevel, TunnellingGuardAtTheInfieldWall) {
    struct Case {
        float fromZ, toZ; // test point's path across the wall at z = 0 within one step
        float boostRamp;  // after the contact (12 m/s keeps 1 - 7 / 15 of it)
    } cases[] = {
        {-1.0f, 1.0f, 8.0f / 15.0f}, // passed through: the hit lies in the ray's first half
        {-1.5f, -0.5f, 0.0f},        // still short of it: the hit lies beyond half the ray
    };
    Bike::LoadCollisionShapes({1});
    const float threshold = GameSettings::Instance()->minSpeedToCrash / 1.8f;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fromZ);
        auto* bike = new RecordingBike;
        bike->Init(1, 0);
        biketest::AddHumanRider(bike);
        // The test point is 0.4 m above the chassis.
        const Vector3 from(0.0f, 0.6f, c.fromZ), to(0.0f, 0.6f, c.toZ);
        bike->position = from;
        bike->rotation = Quaternion();
        bike->chassis->SetPosition(to);
        bike->chassis->SetRotation(Quaternion());
        bike->chassis->SetLinearVelocity(Vector3(0.0f, 0.0f, 12.0f));
        bike->handling.boostRamp = 1.0f;
        bike->UpdateFromPhysics(1.0f / 60.0f);

        EXPECT_NEAR(bike->chassis->GetPosition().z, from.z, 1e-4f);
        EXPECT_NEAR(bike->position.z, from.z, 1e-4f);
        EXPECT_NEAR(std::fabs(bike->chassis->GetLinearVelocity().z), threshold, 0.01f);
        ASSERT_EQ(bike->records.size(), 1u);
        const ContactAddedData& record = bike->records[0];
        EXPECT_NEAR(record.projectedVelocity, 12.0f, 0.01f);
        EXPECT_EQ(record.other, Track::Instance()->GetStaticBody()->GetBody());
        EXPECT_EQ(record.body, bike->chassis);
        Track::MaterialProperty* material =
            Track::Instance()->GetMaterial(kit::phys::SubPartOf(record.shapeKey));
        ASSERT_NE(material, nullptr);
        EXPECT_EQ(std::string(material->GetName()), "C_wall");
        EXPECT_NEAR(bike->handling.boostRamp, c.boostRamp, 1e-4f);
        BikerManager::Instance()->Clear();
    }
}

TEST_F(BikeOnFlatLevel, FallingPastTheSquaresEdgeResetsAfterHalfASecond) {
    Character* rider = AddRider(Vector3(155.0f, 0.6f, 0.0f), 0.0f);
    Bike* bike = rider->GetBike();
    const char* warning = "Reset bike because we fell through the world!";
    const float dt = 1.0f / 60.0f;
    for (int i = 0; i < 27; ++i) // 0.45 s
        Frame(dt);
    EXPECT_EQ(testsupport::ReadLog().find(warning), std::string::npos);
    EXPECT_GT(bike->chassis->GetPosition().x, 150.0f);
    for (int i = 0; i < 6; ++i)
        Frame(dt);
    const std::string log = testsupport::ReadLog();
    const size_t first = log.find(warning);
    ASSERT_NE(first, std::string::npos);
    EXPECT_EQ(log.find(warning, first + 1), std::string::npos);
    // Back on the oval.
    const Vector3 at = bike->chassis->GetPosition();
    EXPECT_LT(std::fabs(at.x), 100.0f);
    EXPECT_LT(std::fabs(at.z), 100.0f);
    EXPECT_GE(bike->trackPlace.lateral, 0.0f);
    EXPECT_LE(bike->trackPlace.lateral, 1.0f);
}

TEST_F(BikeOnFlatLevel, SkidMarksTakeTheGroundMaterialsFactor) {
    Bike* bike = AddRider(kStraight, 0.0f)->GetBike();
    Vehicle* vehicle = bike->GetVehicle();
    bike->handling.sliding = true; // strength (0 x slide + 1) x 0.5 x 0.4 = 0.2
    struct Case {
        int material;
        float intensity;
    } cases[] = {{0, 0.2f}, {1, 0.0f}, {9, 0.2f}}; // C_street 1.0, C_wall 0, no material: as is
    for (const Case& c : cases) {
        SCOPED_TRACE(c.material);
        vehicle->onGround[0] = vehicle->onGround[1] = true;
        vehicle->wheelMaterial[0] = c.material;
        vehicle->wheelMaterial[1] = -1; // unknown ground: no mark
        bike->UpdateSkidMarks();
        // A mark of that intensity (alpha), 0.2 wide, on the front wheel only.
        const SkidMarks::Strip* front = SkidMarks::GetStrip(bike->skidMarks->GetStripIndex(0));
        ASSERT_NE(front, nullptr);
        ASSERT_EQ(front->count, c.intensity > 0.0f ? 2 : 0);
        if (front->count == 2) {
            EXPECT_EQ(front->vertices[1].colour >> 24, uint32_t(c.intensity * 255.0f));
            const kit::gfx::V3 a = front->vertices[0].position, b = front->vertices[1].position;
            EXPECT_NEAR(std::hypot(a.x - b.x, a.y - b.y, a.z - b.z), 0.2f, 1e-4f);
        }
        EXPECT_EQ(SkidMarks::GetStrip(bike->skidMarks->GetStripIndex(1))->count, 0);
    }
}

// The level's track with recording particle systems for every effect number.
class EffectsTrack : public LevelBikeTrack {
public:
    using LevelBikeTrack::LevelBikeTrack;
    ParticleEmitter* GetParticleSystem(int effect, int player) override {
        lastPlayer = player;
        return &systems[effect];
    }
    std::map<int, RecordingEmitter> systems;
    int lastPlayer = -1;
};

TEST_F(BikeOnFlatLevel, WheelAndImpactParticlesOfTheGroundMaterial) {
    EffectsTrack effects(&level.path);
    BikeTrack::Install(&effects);
    Bike* bike = AddRider(kStraight, 0.0f)->GetBike();
    Vehicle* vehicle = bike->GetVehicle();
    // C_street: speed particles (effect 0) at 10 per second and wheel above 25 km/h, skid
    // particles (effect 20) only with skid energy or a slide.
    bike->speed = 60.0f;
    for (int i = 0; i < 50; ++i) {
        vehicle->wheelMaterial[0] = vehicle->wheelMaterial[1] = 0;
        vehicle->skidEnergy = 0.0f;
        bike->UpdateWheelParticles(0.02f);
    }
    EXPECT_NEAR(static_cast<float>(effects.systems[0].particles.size()), 20.0f, 2.0f);
    EXPECT_TRUE(effects.systems[20].particles.empty());
    EXPECT_EQ(effects.lastPlayer, 0);
    EXPECT_FLOAT_EQ(effects.systems[0].particles[0].lifeFactor, 1.00001f);
    // Sliding: skid particles at (0 + 1) x 0.5 x 0.4 x 20 = 4 per second.
    bike->handling.sliding = true;
    for (int i = 0; i < 50; ++i)
        bike->UpdateWheelParticles(0.02f);
    EXPECT_NEAR(static_cast<float>(effects.systems[20].particles.size()), 8.0f, 2.0f);
    // A wheel off the known ground emits nothing.
    effects.systems.clear();
    vehicle->wheelMaterial[0] = vehicle->wheelMaterial[1] = -1;
    for (int i = 0; i < 50; ++i)
        bike->UpdateWheelParticles(0.02f);
    EXPECT_TRUE(effects.systems.empty());

    // A crash piece hitting the wall throws up the wall's particles; soft hits none.
    ContactAddedData record{};
    record.other = Track::Instance()->GetStaticBody()->GetBody();
    record.shapeKey = 1 << kit::phys::kSubPartShift; // material 1, C_wall
    record.position[1] = 2.0f;
    record.projectedVelocity = 1.5f;
    bike->OnCrashPieceImpact(record);
    EXPECT_TRUE(effects.systems.empty());
    record.projectedVelocity = 5.0f; // clamp((5 - 0.1) x 0.2) x 20 = 19.6: 20 at once
    bike->OnCrashPieceImpact(record);
    const int wallEffect = Track::Instance()->GetMaterial(1)->particleEffect;
    ASSERT_EQ(effects.systems[wallEffect].particles.size(), 20u);
    EXPECT_FLOAT_EQ(effects.systems[wallEffect].particles[0].position.y, 2.0f);
    EXPECT_LE(bike->effects.impactAccumulator, 0.0f);
    EXPECT_GT(bike->effects.impactAccumulator, -1.0f);
    BikeTrack::Install(&level.track);
}

// Riding along the infield wall at 80 km/h, pressed against it: the contacts set the
// spark intensity and the player's spark trail, sparks and glow fill.
TEST_F(BikeOnFlatLevel, ScrapingTheInfieldWallAtEightyFillsTheSparkSystems) {
    FastParticleTrailSystem trail;
    FastParticleSystem sparks, glow;
    FastParticlePool* const systems[3] = {&trail, &sparks, &glow};
    for (FastParticlePool* system : systems) {
        system->autoGenerateParticles = false;
        system->numParticles = 256;
        auto life = std::make_unique<ConstantEmitter>();
        life->value = 5.0f;
        system->lifeTimeEmitter.Set(std::move(life));
        system->BuildPool();
    }
    Bike::SetSparkParticles(0, &trail, &sparks, &glow);
    Bike* bike = AddRider(Vector3(-20.0f, 0.6f, -0.9f), 80.0f)->GetBike();
    const float dt = 1.0f / 60.0f;
    for (int frame = 0; frame < 60; ++frame) {
        // Pressed sideways against the wall (at z = 0) while riding along it.
        Vector3 velocity = bike->chassis->GetLinearVelocity();
        velocity.x = 80.0f * kKmh;
        velocity.z = 1.5f;
        bike->chassis->SetLinearVelocity(velocity);
        Frame(dt);
    }
    EXPECT_EQ(bike->crash.crashState, 0);
    for (FastParticlePool* system : systems)
        EXPECT_GT(system->GetLiveCount(), 0) << system->GetClassName();
    EXPECT_EQ(trail.GetFollowedObject(), bike);
    BikerManager::Instance()->Clear();
    EXPECT_EQ(trail.GetFollowedObject(), nullptr) << "a bike that is gone is not followed";
    Bike::SetSparkParticles(0, nullptr, nullptr, nullptr);
}

TEST_F(BikeOnFlatLevel, AChassisStandingOnItsTailIsABikeCrash) {
    struct Case {
        CrashState crashState;
        int crashKind; // after
    } cases[] = {{kCrashRiding, 0}, {kCrashed, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.crashState);
        Character* rider = AddRider(kStraight, 0.0f);
        Bike* bike = rider->GetBike();
        // Nose 70 degrees up: the upright constraint cannot hold it.
        bike->chassis->SetRotation(Quaternion::FromAxisAngle(1.2217305f, Vector3(0.0f, 0.0f, 1.0f)));
        bike->crash.crashState = c.crashState;
        bike->crash.crashKind = 2;
        bike->UpdateVehicle(1.0f / 60.0f);
        EXPECT_FALSE(bike->GetVehicle()->IsUpright());
        EXPECT_EQ(rider->bikeCrashes, 1);
        EXPECT_EQ(rider->lastCrashSeverity, 1);
        EXPECT_EQ(bike->crash.crashKind, c.crashKind);
        BikerManager::Instance()->Clear();
    }
    // Upright, nothing.
    Character* rider = AddRider(kStraight, 0.0f);
    rider->GetBike()->UpdateVehicle(1.0f / 60.0f);
    EXPECT_TRUE(rider->GetBike()->GetVehicle()->IsUpright());
    EXPECT_EQ(rider->bikeCrashes, 0);
}

namespace {

// The level's road, its direction turned to one axis of the world everywhere (level 1's
// straights run along the world's axes).
class AxisRoad : public LevelBikeTrack {
public:
    AxisRoad(TrackPath* path, const Vector3& along) : LevelBikeTrack(path), along(along) {}
    Vector3 TrackSpaceToWorld(float distance, float lateral, Vector3* direction) const override {
        if (direction)
            *direction = along;
        return LevelBikeTrack::TrackSpaceToWorld(distance, lateral, nullptr);
    }

private:
    Vector3 along;
};

bool Finite(const Vector3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

} // namespace

// A bike put back on the road as the grid and the wrong-way reset put it (no launch)
// rides on with finite numbers whichever axis the road runs along. Its kit vehicle is
// made anew for the placement; the upright constraint must hold the placed chassis
// before the next physics step, not the new constraint's frames at the world's x axis:
// a quarter turn from those (a road along z) is the constraint's singular angle, where
// the step divides by a zero length and the chassis's velocities turn into NaN.
TEST_F(BikeOnFlatLevel, ABikePutBackOnARoadAlongEachAxisOfTheWorldRidesOnFinite) {
    const Vector3 axes[] = {{0.0f, 0.0f, 1.0f}, {0.0f, 0.0f, -1.0f}, {1.0f, 0.0f, 0.0f}, {-1.0f, 0.0f, 0.0f}};
    Bike* bike = AddRider(kStraight, 0.0f)->GetBike();
    const float putBackAt = level.track.FindDistance(kStraight, 0);
    for (const Vector3& along : axes) {
        SCOPED_TRACE(testing::Message() << "road along " << along.x << " " << along.z);
        AxisRoad road(&level.path, along);
        BikeTrack::Install(&road);
        bike->ResetBikeToTrackSpacePosition(putBackAt, 0.5f, false);
        const std::string logBefore = testsupport::ReadLog();
        for (int frame = 0; frame < 10; ++frame)
            Frame(1.0f / 50.0f);
        const kit::phys::Body& chassis = *bike->chassis->GetBody();
        EXPECT_TRUE(Finite(FromKit(chassis.GetLinearVelocity())));
        EXPECT_TRUE(Finite(FromKit(chassis.GetAngularVelocity())));
        EXPECT_TRUE(Finite(bike->position));
        EXPECT_GT(bike->GetForward().Dot(along), 0.99f) << "facing along the road";
        EXPECT_EQ(testsupport::ReadLog().find("not finite", logBefore.size()), std::string::npos);
        BikeTrack::Install(&level.track);
    }
}

TEST_F(BikeOnFlatLevel, BrakeLightAndLightsUpdate) {
    Bike* bike = AddRider(kStraight, 0.0f)->GetBike();
    kit::phys::DriverControls controls;
    struct Case {
        float brake;
        CrashState crashState;
        bool light;
        int updates; // after
    } cases[] = {{0.5f, kCrashRiding, true, 1}, {0.2f, kCrashRiding, false, 2}, {0.5f, kCrashed, true, 2}};
    for (const Case& c : cases) {
        controls.brake = c.brake;
        bike->GetVehicle()->SetControls(controls);
        bike->crash.crashState = c.crashState;
        bike->Update(0.02f);
        EXPECT_EQ(bike->lights->brakeLight, c.light) << c.brake;
        EXPECT_EQ(bike->lights->updates, c.updates) << c.brake;
    }
    bike->crash.crashState = kCrashRiding;
}

} // namespace

// Nose first into the infield wall's south face from a standing start 2.5 m off it, 2
// degrees off its normal: the throttle takes the bike to the wall at about 15 km/h (a
// faster hit bounces it off and it glances away along the wall) and holds it there.
// `after` holds from the stop on: the pedals, and whether the watchdog is on.
struct WallStop {
    float accelerator = 1.0f, brake = 0.0f;
    bool watchdog = true;
};

TEST_F(BikeOnFlatLevel, AHumanStuckAtTheWallIsBackOnTheRoadFiveSecondsAfterItStops) {
    const struct {
        const char* what;
        WallStop after;
        bool reset;
    } cases[] = {
        {"accelerate held", {}, true},
        {"no pedal", {0.0f, 0.0f, true}, false},
        {"reversing away", {0.0f, 1.0f, true}, false},
        {"held on the grid: watchdog off", {1.0f, 0.0f, false}, false},
    };
    const float dt = 1.0f / 60.0f;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Character* rider = AddRider(Vector3(0.0f, 0.6f, -2.5f), 0.0f);
        Bike* bike = rider->GetBike();
        bike->watchdog->startDelay = 0.0f; // well into the race
        const float a = 2.0f * 3.14159265f / 180.0f;
        const Vector3 heading(std::sin(a), 0.0f, std::cos(a));
        bike->chassis->SetRotation(
            Quaternion::FromAxisAngle(std::atan2(-heading.z, heading.x), Vector3(0, 1, 0)));
        bike->ReadVehicle();
        input.Set(kActionAccelerate, 1.0f);
        input.Set(kActionBrake, 0.0f);
        // Until it has stood within 0.5 m for a second.
        std::vector<Vector3> track;
        int stoppedAt = -1;
        for (int i = 0; i < 5 * 60 && stoppedAt < 0; ++i) {
            Frame(dt);
            track.push_back(bike->position);
            if (i >= 60 && (track[size_t(i)] - track[size_t(i - 60)]).Length() < 0.5f)
                stoppedAt = i - 60;
        }
        ASSERT_GE(stoppedAt, 0);
        EXPECT_EQ(bike->crash.crashState, 0);
        EXPECT_LT(std::fabs(bike->position.z), 2.0f); // at the wall
        const float since = float(int(track.size()) - stoppedAt) * dt;
        input.Set(kActionAccelerate, c.after.accelerator);
        input.Set(kActionBrake, c.after.brake);
        // The rider switches its watchdog off only while held on the grid.
        if (!c.after.watchdog)
            rider->SetState(CHAR_STATE_NONE);
        const int resetsBefore = bike->watchdog->resets;
        float resetAfter = -1.0f;
        for (int i = 0; i < 8 * 60 && resetAfter < 0.0f; ++i) {
            Frame(dt);
            if (bike->watchdog->resets > resetsBefore)
                resetAfter = since + float(i + 1) * dt;
        }
        EXPECT_EQ(resetAfter >= 0.0f, c.reset) << resetAfter;
        if (c.reset) {
            EXPECT_GE(resetAfter, 5.0f);
            EXPECT_LE(resetAfter, 6.1f);
            // On the road (12 m wide), away from the wall.
            const Vector3 at = bike->chassis->GetPosition();
            const Vector3 centre = level.At(level.track.FindDistance(at, 7), 0.5f);
            EXPECT_LT((Vector3(at.x, centre.y, at.z) - centre).Length(), 6.0f);
            EXPECT_GT(std::fabs(at.z), 40.0f);
        }
        BikerManager::Instance()->Clear();
    }
}

// Into the infield wall's south face at 100 km/h with the throttle open, at 10, 30 and
// 80 degrees to it. A glancing hit keeps the speed along the wall: half a second on the
// bike rides along it no slower than it came, headed along it on its own side of it (no
// stop dead, no spin round to face the way it came). The hit at 80 degrees comes at more
// than the crash speed and crashes the bike.
TEST_F(BikeOnFlatLevel, AGlancingWallHitKeepsTheSpeedAlongTheWall) {
    const struct {
        float degrees;
        bool crash;
    } cases[] = {{10.0f, false}, {30.0f, false}, {80.0f, true}};
    const float dt = 1.0f / 60.0f;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.degrees);
        // 1.5 m off the wall, headed and riding into it at the angle.
        const float a = c.degrees * 3.14159265f / 180.0f;
        Character* rider = AddRider(Vector3(-25.0f, 0.6f, -1.5f), 0.0f);
        Bike* bike = rider->GetBike();
        bike->chassis->SetRotation(Quaternion::FromAxisAngle(-a, Vector3(0.0f, 1.0f, 0.0f)));
        bike->chassis->SetLinearVelocity(Vector3(std::cos(a), 0.0f, std::sin(a)) * (100.0f * kKmh));
        bike->ReadVehicle();
        input.Set(kActionAccelerate, 1.0f);
        input.Set(kActionSteer, 0.0f);
        const float alongBefore = 100.0f * std::cos(a);
        const int hitsBefore = bike->life.wallContacts;
        int hitAt = -1;
        for (int i = 0; i < 3 * 60 && (hitAt < 0 || i < hitAt + 30); ++i) {
            Frame(dt);
            if (hitAt < 0 && bike->life.wallContacts > hitsBefore)
                hitAt = i;
        }
        ASSERT_GE(hitAt, 0) << "the bike never reached the wall";
        EXPECT_EQ(rider->bikeCrashes > 0, c.crash) << rider->bikeCrashes;
        if (!c.crash) {
            const float along = bike->chassis->GetLinearVelocity().x / kKmh;
            EXPECT_GE(along, alongBefore) << along << " km/h along the wall, of " << alongBefore;
            EXPECT_EQ(bike->crash.crashState, kCrashRiding);
            EXPECT_GT(bike->GetForward().x, std::cos(10.0f * 3.14159265f / 180.0f));
            EXPECT_LT(bike->chassis->GetPosition().z, 0.0f);
        }
        BikerManager::Instance()->Clear();
    }
}

// Hard braking into a power slide (brake held with the bars turned).
TEST_F(BikeOnFlatLevel, HardBrakingFromEightyLeavesMarksOnTheRoad) {
    Bike* bike = AddRider(kStraight, 80.0f)->GetBike();
    input.Set(kActionBrake, 1.0f);
    input.Set(kActionSteer, 0.8f);
    for (int i = 0; i < 150; ++i)
        Frame(1.0f / 60.0f);
    int vertices = 0;
    for (int s = 0; s < SkidMarks::kPoolSize; ++s) {
        const SkidMarks::Strip* strip = SkidMarks::GetStrip(s);
        for (int v = 0; v < strip->count; ++v) {
            const kit::gfx::V3 p = strip->vertices[v].position;
            Vector3 ground;
            ASSERT_TRUE(
                level.track.CastRay(Vector3(p.x, p.y + 2.0f, p.z), Vector3(p.x, p.y - 2.0f, p.z), &ground));
            EXPECT_NEAR(p.y, ground.y, 0.05f);
            ++vertices;
        }
    }
    EXPECT_GE(vertices, 8);
    EXPECT_TRUE(bike->handling.sliding || vertices > 0);
}

TEST_F(BikeOnFlatLevel, ABikePlacedAnywhereTakesItsFirstTrackMeasurementAndRides) {
    // Spots a tenth of a lap and more from the start line: the first measurement was
    // once thrown away against the "not measured" mark, and the bike kept track
    // position -1 (its respawns at the start line) until it came near the line.
    const Vector3 spots[] = {
        {0.0f, 0.6f, -30.0f},   // the infield, off the path
        {-20.0f, 0.6f, -61.3f}, // the back straight
        {-60.0f, 0.6f, 20.0f},  // the infield by a bend
    };
    for (const Vector3& at : spots) {
        SCOPED_TRACE(testing::Message() << at.x << " " << at.z);
        Bike* bike = AddRider(at, 30.0f)->GetBike();
        const float expected = level.path.FindDistance(at, -1, false);
        EXPECT_NEAR(bike->trackPlace.lapFraction, expected, 1e-4f);
        EXPECT_NEAR(bike->trackPlace.totalTrackPosition, expected, 1e-4f);
        EXPECT_EQ(bike->trackPlace.lapCount, 0);
        for (int frame = 0; frame < 30; ++frame)
            Frame(1.0f / 60.0f);
        const Vector3 now = bike->chassis->GetPosition();
        ASSERT_TRUE(std::isfinite(now.x) && std::isfinite(now.y) && std::isfinite(now.z));
        EXPECT_GT((now - at).Length(), 3.0f) << "it rolls on";
        EXPECT_TRUE(std::isfinite(bike->trackPlace.lateral));
        EXPECT_NEAR(bike->trackPlace.lapFraction, level.path.FindDistance(now, -1, false), 1e-3f);
        BikerManager::Instance()->Clear();
    }
}
