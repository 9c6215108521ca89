// The bike's frame update: the rules as tables, boost and mass shift on a free chassis
// body, contacts and crashes, the crash loop, the post-physics pass and the effects.
#include "BikeTestWorld.h"
#include "TestController.h"
#include "core/GameModes.h"
#include "core/MessageServer.h"
#include "core/TimeInfo.h"
#include "game/GameParameters.h"
#include "game/GameSettings.h"
#include "kit/gfx/camera.h"
#include "kit/gfx/frame.h"
#include "kit/phys/Shape.h"
#include "physics/BikeController.h"
#include "physics/CollisionListener.h"
#include "physics/CrashingBike.h"
#include "physics/PhysicsEngine.h"
#include "physics/PhysicsUtil.h"
#include "physics/RigidBody.h"
#include "physics/SkidMarks.h"
#include "physics/Vehicle.h"
#include "render/Camera.h"
#include "render/Hud.h"
#include "render/ParticleEmitter.h"
#include "render/ProjectedShadow.h"
#include "render/RenderContext.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

using biketest::RingTrack;
using biketest::TestController;
using biketest::World;

// The list is shared by RecordSound and the tests because the sound output is a plain function
// that cannot capture a fixture. SetUp empties it, so a test sees only its own sounds.
std::vector<std::string>& Sounds() {
    static std::vector<std::string> sounds;
    return sounds;
}
// Keeps the names in the order they were played, which lets a test check the first sound, the last
// one or the whole sequence. The other two arguments are dropped.
int RecordSound(const char* name, const Vector3&, float) {
    Sounds().push_back(name);
    return 1;
}

// A ring track whose material friction and wall hits a test sets.
class TestTrack : public RingTrack {
public:
    float GetMaterialFriction(int) const override { return friction; }
    // With the wall up, the ring is not asked at all: the only thing a ray can hit is the plane at
    // wallX, whatever its y and z. The normal is the same from both sides.
    bool CastRayHit(const Vector3& from, const Vector3& to, RayHit* hit) override {
        if (!wall)
            return RingTrack::CastRayHit(from, to, hit);
        // A wall across x = wallX facing -x.
        if ((from.x < wallX) == (to.x < wallX))
            return false;
        // The two ends lie on different sides of wallX here, so the divisor is never zero. A ray
        // from x = 9 to x = 10.8 with the wall at 10 gives 1 / 1.8, about 0.56 of the way.
        hit->fraction = (wallX - from.x) / (to.x - from.x);
        hit->point = from + (to - from) * hit->fraction;
        hit->normal = Vector3(-1.0f, 0.0f, 0.0f);
        hit->body = wallBody;
        hit->shapeKey = 5;
        return true;
    }
    float friction = 1.0f;
    bool wall = false;
    float wallX = 0.0f;
    kit::phys::Body* wallBody = nullptr;
};

// One human rider whose bike has a plain box body as its chassis. The body is owned by the fixture
// and the bike only points to it. There is no Vehicle unless a test makes one, so the effects of
// boost and contacts can be read straight from the body and the rider.
class BikeFrame : public ::testing::Test {
protected:
    // The engine is started before the chassis body is created. The settings are a singleton and
    // are overwritten with fresh defaults, so the thresholds one test changes do not reach the
    // next.
    void SetUp() override {
        PhysicsEngine::Instance()->Init();
        BikeTrack::Install(&track);
        GameParameters::Instance()->game_mode = kGameModeGangWar;
        *GameSettings::Instance() = GameSettings();
        Bike::SetSoundOutput(RecordSound);
        Sounds().clear();
        rider = world.AddRider(0, true);
        rider->state = CHAR_STATE_RIDING;
        controller = new TestController;
        controller->SetComputerControlled(0);
        rider->SetController(controller);
        bike = rider->GetBike();
        body.reset(PhysicsUtil::CreateBoxBody(Vector3(), Vector3(2.0f, 0.6f, 0.4f), 100.0f));
        bike->chassis = body.get();
    }
    // The listener and the vehicle work on the chassis body, so they go before it. The bike
    // outlives the body because it belongs to `world`, and its chassis pointer is therefore
    // cleared before the body is freed.
    void TearDown() override {
        bike->crashPieceListener.reset();
        bike->vehicle.reset();
        bike->chassis = nullptr;
        body.reset();
        Bike::SetSoundOutput(nullptr);
        GameParameters::Instance()->game_mode = kGameModeNotChosen;
        PhysicsEngine::Instance()->Shutdown();
    }
    // The record of a contact with `other` at projected velocity i.
    ContactAddedData Contact(float i, RigidBody* other, Vector3 normal = Vector3(-1.0f, 0.0f, 0.0f)) {
        ContactAddedData record{};
        record.projectedVelocity = i;
        record.normal[0] = normal.x;
        record.normal[1] = normal.y;
        record.normal[2] = normal.z;
        record.other = other ? other->GetBody() : nullptr;
        record.body = body.get();
        return record;
    }
    // A key of 0 leaves the body without a property, which makes it a plain obstacle. The fixture
    // owns the body, and the returned pointer stays valid when the vector grows because only the
    // unique_ptrs move.
    RigidBody* Obstacle(int key, int value, float mass = 0.0f) {
        obstacles.emplace_back(PhysicsUtil::CreateBoxBody(Vector3(50, 0, 0), Vector3(1, 1, 1), mass));
        if (key)
            obstacles.back()->SetProperty(key, value);
        return obstacles.back().get();
    }

    World world;
    TestTrack track;
    Character* rider = nullptr;
    TestController* controller = nullptr;
    Bike* bike = nullptr;
    std::unique_ptr<RigidBody> body;
    std::vector<std::unique_ptr<RigidBody>> obstacles;
};

// [SECTION] rules

TEST(BikeFrameRules, StepScalingMatchesThePerStepValuesAndIsRateFree) {
    // The scale is dt / 0.02, so a value tuned for a step of 0.02 s is halved at 0.01 s.
    EXPECT_FLOAT_EQ(Bike::StepScale(0.02f), 1.0f);
    EXPECT_FLOAT_EQ(Bike::StepScale(0.01f), 0.5f);
    EXPECT_FLOAT_EQ(Bike::StepScale(0.0f), 0.0f);
    EXPECT_FLOAT_EQ(Bike::StepDivisor(2.0f, 0.02f), 2.0f);
    // A divisor has to be combined by multiplying: two half steps each divide by the square root
    // of 2, together by 2. A zero step must give 1, which leaves the divided value unchanged.
    EXPECT_FLOAT_EQ(Bike::StepDivisor(2.0f, 0.01f) * Bike::StepDivisor(2.0f, 0.01f), 2.0f);
    EXPECT_FLOAT_EQ(Bike::StepDivisor(2.0f, 0.0f), 1.0f);
}

TEST(BikeFrameRules, RampsAndFadesStayFinite) {
    // Between lo and hi the fade falls linearly: (250 - 175) / (250 - 100) = 0.5. The rows with
    // equal or swapped limits have no usable span to divide by, and there the fade must jump from
    // 1 to 0 instead of giving an infinite or negative value.
    struct Case {
        float speed, lo, hi, fade;
    } fades[] = {{50, 100, 250, 1},  {100, 100, 250, 1}, {175, 100, 250, 0.5f},
                 {250, 100, 250, 0}, {300, 100, 250, 0}, {50, 100, 100, 1},
                 {150, 100, 100, 0}, {150, 200, 100, 1}, {250, 200, 100, 0}};
    for (const Case& c : fades)
        EXPECT_FLOAT_EQ(Bike::BoostFade(c.speed, c.lo, c.hi), c.fade) << c.speed;
    EXPECT_FLOAT_EQ(Bike::LinearRamp(5, 0, 10), 0.5f);
    EXPECT_FLOAT_EQ(Bike::LinearRamp(-1, 0, 10), 0.0f);
    // With equal ends the ramp becomes a step at 5: 0 below it and 1 above it, without a division
    // by zero.
    EXPECT_FLOAT_EQ(Bike::LinearRamp(3, 5, 5), 0.0f);
    EXPECT_FLOAT_EQ(Bike::LinearRamp(7, 5, 5), 1.0f);
}

TEST(BikeFrameRules, MassShiftNeverOvershootsAndReturnsAtTheBackRate) {
    float shift = 0.0f;
    // The loop covers 2 s at a rate of 10 per second, far more than a shift of 0.8 needs. Most
    // steps therefore start at the target, and the check inside the loop catches a step that
    // passes it.
    for (int i = 0; i < 100; ++i) {
        shift = Bike::MassShiftStep(shift, 0.8f, 0.02f, 10.0f, 0.5f);
        EXPECT_LE(shift, 0.8f);
    }
    EXPECT_FLOAT_EQ(shift, 0.8f);
    EXPECT_FLOAT_EQ(Bike::MassShiftStep(0.8f, 0.0f, 0.1f, 10.0f, 0.5f), 0.75f);
    EXPECT_FLOAT_EQ(Bike::MassShiftStep(0.8f, 0.0f, 10.0f, 10.0f, 0.5f), 0.0f);
    // Moving further from centre uses the faster rate on the negative side too. One second allows
    // 10, the gap is only 1.1, and the result must land exactly on -1.2.
    EXPECT_FLOAT_EQ(Bike::MassShiftStep(-0.1f, -1.2f, 1.0f, 10.0f, 0.5f), -1.2f);
    EXPECT_FLOAT_EQ(Bike::MassShiftStep(0.0f, 0.0f, 1.0f, 10.0f, 0.5f), 0.0f);
}

// The step takes the rate after the last damping, the rate and angle the physics made of it, the
// divisor and the frame time. Its results must not depend on how a stretch of time is cut into
// frames.
TEST(BikeFrameRules, DampedPitchStepsAgreeAtEveryFrameTime) {
    constexpr float k = 3.0f;
    struct Case {
        float lastRate, push; // rad/s, rad/s^2
    } const cases[] = {{0.0f, 0.0f}, {2.0f, 0.0f}, {0.0f, 20.0f}, {1.5f, -8.0f}, {-1.0f, 30.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.lastRate << " " << c.push);
        // One frame of 1/30 s against two of 1/60 s and four of 1/120 s under the same push.
        const float frame = 1.0f / 30.0f;
        const Bike::PitchStep whole =
            Bike::DampedPitchStep(c.lastRate, c.lastRate + c.push * frame, 0.0f, k, frame);
        for (int parts : {2, 4}) {
            const float dt = frame / float(parts);
            float rate = c.lastRate, angle = 0.0f;
            for (int i = 0; i < parts; ++i) {
                // Each part gets push x dt, so the parts together receive the same push as the
                // whole frame. The damped rate is fed into the next part, while the angles are
                // added up, because each step returns only its own turn.
                const Bike::PitchStep step = Bike::DampedPitchStep(rate, rate + c.push * dt, 0.0f, k, dt);
                rate = step.rate;
                angle += step.angle;
            }
            EXPECT_NEAR(rate, whole.rate, 1e-4f) << parts;
            EXPECT_NEAR(angle, whole.angle, 1e-5f) << parts;
        }
    }
    // Without a push the rate falls by k every 0.02 s; a push of lambda x w holds w.
    EXPECT_NEAR(Bike::DampedPitchStep(3.0f, 3.0f, 0.0f, k, 0.02f).rate, 1.0f, 1e-5f);
    // Lambda is the decay rate that divides by k in 0.02 s: ln 3 / 0.02, about 54.9 per second.
    // Over 0.01 s the matching push adds about 0.55 to a rate of 1, and the damping must take
    // exactly that away again.
    const float lambda = std::log(k) / 0.02f;
    EXPECT_NEAR(Bike::DampedPitchStep(1.0f, 1.0f + lambda * 0.01f, 0.0f, k, 0.01f).rate, 1.0f, 1e-4f);
    // A divisor at or below 1 leaves the physics' rate and angle.
    const Bike::PitchStep none = Bike::DampedPitchStep(1.0f, 2.0f, 0.3f, 1.0f, 0.02f);
    EXPECT_FLOAT_EQ(none.rate, 2.0f);
    EXPECT_FLOAT_EQ(none.angle, 0.3f);
}

TEST(BikeFrameRules, WheelieYawHasADeadZone) {
    EXPECT_FLOAT_EQ(Bike::WheelieYawFactor(0.15f), 0.0f);
    EXPECT_FLOAT_EQ(Bike::WheelieYawFactor(-0.15f), 0.0f);
    EXPECT_FLOAT_EQ(Bike::WheelieYawFactor(1.0f), 1.0f);
    EXPECT_FLOAT_EQ(Bike::WheelieYawFactor(-1.0f), -1.0f);
    // The output starts from zero at the edge of the dead zone and does not jump. A zone of 0.2
    // fits the values: (0.6 - 0.2) / (1 - 0.2) = 0.5, and an input of 1 still gives 1.
    EXPECT_FLOAT_EQ(Bike::WheelieYawFactor(0.6f), 0.5f);
}

TEST(BikeFrameRules, CrashSeverityAndThreshold) {
    // The factors multiply the threshold of 10, so the severity rises at 20 and at 30: 15 stays at
    // 1, 25 gives 2 and 35 gives 3.
    EXPECT_EQ(Bike::CrashSeverity(15, 10, 2, 3), 1);
    EXPECT_EQ(Bike::CrashSeverity(25, 10, 2, 3), 2);
    EXPECT_EQ(Bike::CrashSeverity(35, 10, 2, 3), 3);
    // A vertical normal divides the threshold by the y factor, 10 / 0.5 = 20, and a horizontal one
    // leaves it alone. A factor of zero must leave it alone too, since it cannot be divided by.
    EXPECT_FLOAT_EQ(Bike::CrashThreshold(10, Vector3(0, 1, 0), 0.5f), 20.0f);
    EXPECT_FLOAT_EQ(Bike::CrashThreshold(10, Vector3(1, 0, 0), 0.5f), 10.0f);
    EXPECT_FLOAT_EQ(Bike::CrashThreshold(10, Vector3(0, 1, 0), 0.0f), 10.0f);
}

TEST(BikeFrameRules, EmissionAccumulatorStaysInMinusOneToZero) {
    float accumulator = 0.0f;
    int total = 0;
    const float amounts[] = {0.3f, 0.0f, 2.7f, 0.001f, 5.0f, 0.999f};
    for (float amount : amounts) {
        total += Bike::Emit(accumulator, amount);
        EXPECT_GT(accumulator, -1.0f);
        EXPECT_LE(accumulator, 0.0f);
    }
    // The amounts add up to 9, so no particle is lost or doubled by the fractions carried between
    // the calls.
    EXPECT_EQ(total, 9);
    float first = 0.0f;
    EXPECT_EQ(Bike::Emit(first, 0.01f), 1); // the first particle comes at once
}

TEST(BikeFrameRules, ShadowRefresh) {
    // The distance is passed squared. The timer and the count of first refreshes live outside the
    // loop because they carry state from one frame to the next; a count of 0 leaves only the rule
    // for the distance.
    auto refreshes = [](float metres, int frames) {
        float timer = 0.0f;
        int first = 0;
        int count = 0;
        for (int frame = 0; frame < frames; ++frame)
            count += Bike::ShadowRefreshDue(metres * metres, 1.0f / 60.0f, frame, 0, timer, first);
        return count;
    };
    // Near shadows refresh in each frame. At 30 m, 60 frames make one second, which leaves room
    // for one or two refreshes. At 50 m none may come even in 10 s.
    EXPECT_EQ(refreshes(10, 60), 60);
    EXPECT_GE(refreshes(30, 60), 1);
    EXPECT_LE(refreshes(30, 60), 2); // at most every 0.5 s
    EXPECT_EQ(refreshes(50, 600), 0);
    float timer = 0.0f;
    // The first five calls refresh whatever the distance: 2500 is 50 m squared, where the loop
    // above got none, yet 8 frames must give exactly 5.
    int first = 5;
    int count = 0;
    for (int frame = 0; frame < 8; ++frame)
        count += Bike::ShadowRefreshDue(2500.0f, 0.02f, frame, 0, timer, first);
    EXPECT_EQ(count, 5);
}

// [SECTION] boost

TEST_F(BikeFrame, BoostImpulseFadesWithSpeed) {
    // The fade runs from 100 to 250 km/h, so 175 gives half the gain of 50. Half the frame time
    // also gives half the gain, and a zero step gives none.
    struct Case {
        float speed, dt, gain; // gain: m/s of one frame with ramp 1
    } cases[] = {{50, 0.02f, 20}, {50, 0.01f, 10}, {175, 0.02f, 10},
                 {250, 0.02f, 0}, {300, 0.02f, 0}, {50, 0.0f, 0}};
    controller->boostButton = true;
    for (const Case& c : cases) {
        // The body is stopped before each case, so its velocity afterwards is the gain itself. The
        // speed used for the fade is set separately on the bike, and no engine step is needed to
        // see the push.
        body->SetLinearVelocity(Vector3());
        bike->speed = c.speed;
        bike->handling.boostRamp = 1.0f;
        bike->handling.boostAmount = 0.5f;
        bike->UpdateBoost(c.dt);
        EXPECT_NEAR(body->GetLinearVelocity().x, c.gain, 1e-3f) << c.speed << " km/h, dt " << c.dt;
    }
}

TEST_F(BikeFrame, BoostStoreDrainsEmptiesAndRefills) {
    const GameSettings* settings = GameSettings::Instance();
    controller->boostButton = true;
    bike->handling.boostAmount = 0.0f;
    bike->UpdateBoost(0.02f);
    // Holding the button on an empty store takes it to -0.1 rather than leaving it at zero, and
    // the bike gets no push.
    EXPECT_FLOAT_EQ(bike->handling.boostAmount, -0.1f);
    EXPECT_FLOAT_EQ(body->GetLinearVelocity().x, 0.0f);

    // Held with a jack boost: the store does not drain and the bike is pushed.
    bike->handling.jackBoost = true;
    bike->handling.boostAmount = 0.5f;
    bike->UpdateBoost(0.02f);
    EXPECT_FLOAT_EQ(bike->handling.boostAmount, 0.5f);
    bike->handling.jackBoost = false;
    bike->UpdateBoost(0.1f);
    EXPECT_FLOAT_EQ(bike->handling.boostAmount, 0.5f - 0.1f * settings->boostUseSpeed);

    // Button up: refills only after 4 s and only up to "Min Boost".
    controller->boostButton = false;
    bike->handling.boostAmount = 0.0f;
    // The wait is read from the controller and not advanced by the frame time: 3.9 s must give no
    // refill although the step itself lasts a full second.
    controller->timeSinceLastBoost = 3.9f;
    bike->UpdateBoost(1.0f);
    EXPECT_FLOAT_EQ(bike->handling.boostAmount, 0.0f);
    controller->timeSinceLastBoost = 4.0f;
    bike->UpdateBoost(1.0f);
    EXPECT_FLOAT_EQ(bike->handling.boostAmount, settings->boostRestoreSpeed);
    // A full second of refilling would carry the store past the limit if it were not capped there.
    bike->handling.boostAmount = settings->minBoost;
    bike->UpdateBoost(1.0f);
    EXPECT_FLOAT_EQ(bike->handling.boostAmount, settings->minBoost);
}

TEST_F(BikeFrame, BoostParticlesFollowTheRateAndTheDisplayDistance) {
    RecordingEmitter emitter(30.0f);
    bike->effects.boostEmitters[0] = &emitter;
    controller->boostButton = true;
    bike->handling.boostAmount = 0.8f;
    // Fifty frames of 0.02 s make one second, so an emitter rate of 30 must give about 30
    // particles. The tolerance of 1 leaves room for the particle that is emitted in advance.
    for (int i = 0; i < 50; ++i)
        bike->UpdateBoost(0.02f);
    EXPECT_NEAR(static_cast<float>(emitter.particles.size()), 30.0f, 1.0f);
    EXPECT_FLOAT_EQ(emitter.particles[0].lifeFactor, 1.00001f);

    // A bike 60 m ahead of the players with a display distance of 50 m emits none.
    Character* other = world.AddRider(1, false);
    other->state = CHAR_STATE_RIDING;
    TestController* otherController = new TestController;
    other->SetController(otherController);
    otherController->boostButton = true;
    Bike* ahead = other->GetBike();
    ahead->effects.boostEmitters[0] = &emitter;
    bike->trackPlace.totalTrackPosition = 0.2f;
    // Track positions are fractions of a lap, so metres are divided by the ring's length. The gap
    // is first 60 m, beyond the display distance, and later 40 m, within it.
    ahead->trackPlace.totalTrackPosition = 0.2f + 60.0f / RingTrack::kLength;
    // Both bikes share this emitter, so the first bike's particles have to go before the other's
    // are counted.
    emitter.particles.clear();
    for (int i = 0; i < 50; ++i)
        ahead->UpdateBoost(0.02f);
    EXPECT_TRUE(emitter.particles.empty());
    ahead->trackPlace.totalTrackPosition = 0.2f + 40.0f / RingTrack::kLength;
    for (int i = 0; i < 50; ++i)
        ahead->UpdateBoost(0.02f);
    EXPECT_FALSE(emitter.particles.empty());
    // The emitter is local to the test while the bikes live on in the fixture, so neither may keep
    // a pointer to it.
    bike->effects.boostEmitters[0] = ahead->effects.boostEmitters[0] = nullptr;
}

// [SECTION] mass shift

TEST_F(BikeFrame, MassShiftResetsWhenSlidingOrSteeringHard) {
    // Each row has just one of the two causes, which shows that either is enough by itself.
    struct Case {
        bool sliding;
        float steering;
    } cases[] = {{true, 0.0f}, {false, 0.5f}};
    for (const Case& c : cases) {
        // Every value starts away from its reset state, so a field that the reset misses shows up
        // in the checks below.
        bike->handling.massShift = bike->handling.smoothedMassShift = 0.5f;
        bike->handling.wheelieTime = 1.0f;
        bike->handling.wheelie = true;
        bike->handling.sliding = c.sliding;
        controller->steering = c.steering;
        bike->UpdateMassShift(0.02f);
        EXPECT_EQ(bike->handling.massShift, 0.0f);
        EXPECT_EQ(bike->handling.smoothedMassShift, 0.0f);
        EXPECT_EQ(bike->handling.wheelieTime, 0.0f);
        EXPECT_FALSE(bike->handling.wheelie);
    }
}

TEST_F(BikeFrame, MassShiftGrowsTowardsTheLeanTarget) {
    controller->lean = 1.0f;
    controller->accelerator = 1.0f;
    bike->speed = 60.0f;
    // Two seconds of full lean are meant to settle the shift on its target. The target grows with
    // the speed and is capped at 1, hence the min in the expected value.
    for (int i = 0; i < 100; ++i)
        bike->UpdateMassShift(0.02f);
    EXPECT_NEAR(
        bike->handling.massShift,
        std::min(1.0f, 60.0f * bike->tuning.maxMassShiftForwardOffset + bike->tuning.maxMassShiftForward),
        1e-5f);
    controller->lean = 0.0f;
    const float before = bike->handling.massShift;
    bike->UpdateMassShift(0.1f);
    // The way back has its own rate, blended between the two Out values by the speed's share of
    // the maximum. The max in the check stands for the stop at zero when one step would go past
    // the centre.
    const float r = 60.0f / bike->tuning.massShiftIncrementMaxSpeed;
    const float back = bike->tuning.massShiftIncrementOut1 +
                       (bike->tuning.massShiftIncrementOut2 - bike->tuning.massShiftIncrementOut1) * r;
    EXPECT_NEAR(bike->handling.massShift, std::max(before - 0.1f * back, 0.0f), 1e-5f);
}

TEST_F(BikeFrame, CentreOfMassShiftKeepsTheReportedPosition) {
    body->SetPosition(Vector3(3.0f, 1.0f, -2.0f));
    Vehicle vehicle(body.get());
    const Vector3 before = body->GetPosition();
    vehicle.ShiftCenterOfMass(Vector3(-0.8f, 0.0f, 0.0f));
    EXPECT_LT((body->GetPosition() - before).Length(), 0.001f);
    // The shift is kept apart from the base value: GetCenterOfMass returns their sum, while
    // centerOfMass itself stays. ApplyCollisionBox below must clear the shift, again without
    // moving the reported position.
    EXPECT_FLOAT_EQ(vehicle.GetCenterOfMass().x, vehicle.centerOfMass.x - 0.8f);
    vehicle.ApplyCollisionBox();
    EXPECT_FLOAT_EQ(vehicle.centerOfMassShift.x, 0.0f);
    EXPECT_LT((body->GetPosition() - before).Length(), 0.001f);
}

// [SECTION] contacts

TEST_F(BikeFrame, ContactsThatNeverCrash) {
    // The velocity of 200 is the same for each row, so only the property can hold the crash back.
    // A null sound means that the sound is not checked for that row.
    struct Case {
        int key, value;
        const char* sound;
    } cases[] = {{kPropertyDynamicElement, 2, "bike hits barrel"},
                 {kPropertyDynamicElement, 3, "bike hits sign"},
                 {kPropertyDynamicElement, 4, "bike hits trashbag"},
                 {kPropertyDynamicElement, 5, "bike hits cone"},
                 {kPropertyRampNoCrash, 1, nullptr},
                 {kPropertyCrashPiece, 1, nullptr}};
    for (const Case& c : cases) {
        Sounds().clear();
        bike->OnCollision(Contact(200.0f, Obstacle(c.key, c.value)));
        EXPECT_EQ(rider->bikeCrashes, 0) << c.key << " " << c.value;
        if (c.sound) {
            // The assert has to stop the test here, because front() on an empty vector is
            // undefined.
            ASSERT_FALSE(Sounds().empty());
            EXPECT_EQ(Sounds().front(), c.sound);
        }
    }
}

// The crash count keeps running through the whole test, and each part expects `crashes` plus the
// crashes so far. A part that is added or moved therefore changes the numbers in the parts after
// it.
TEST_F(BikeFrame, CrashThresholdsBySortOfContact) {
    rider->state = CHAR_STATE_NONE; // the rider only counts the crash messages
    GameSettings* settings = GameSettings::Instance();
    settings->minSpeedToCrash = 10.0f;
    settings->crashType2Factor = 2.0f;
    settings->crashType3Factor = 3.0f;
    // These values set all the limits below: severities change at 20 and 30 for a plain wall, and
    // computer riders crash into traffic from 4 instead of 10.
    settings->aiTrafficMinSpeedToCrash = 4.0f;

    // A plain wall: severities 1, 2, 3.
    RigidBody* wall = Obstacle(0, 0);
    const float speeds[] = {15, 25, 35};
    for (int k = 0; k < 3; ++k) {
        bike->OnCollision(Contact(speeds[k], wall));
        EXPECT_EQ(rider->lastCrashSeverity, k + 1);
        EXPECT_EQ(bike->crash.crashKind, 0);
    }
    const int crashes = rider->bikeCrashes;
    bike->OnCollision(Contact(9.0f, wall));
    EXPECT_EQ(rider->bikeCrashes, crashes);

    // The normal's y scales T: straight down with factor 0.5 doubles it.
    settings->crashSpeedFactorY = 0.5f;
    // The threshold becomes 10 / 0.5 = 20, so 15 no longer crashes, although it did with the
    // sideways normal above.
    bike->OnCollision(Contact(15.0f, wall, Vector3(0, 1, 0)));
    EXPECT_EQ(rider->bikeCrashes, crashes);
    settings->crashSpeedFactorY = 1.0f;

    // Another bike: twice the velocity.
    Character* otherRider = world.AddRider(1, false);
    std::unique_ptr<RigidBody> otherChassis(
        PhysicsUtil::CreateBoxBody(Vector3(5, 0, 0), Vector3(2, 1, 1), 100.0f));
    otherRider->GetBike()->chassis = otherChassis.get();
    // The limit against a bike is 2 x 10 = 20, so 15 must not crash and 21 must. The bump that
    // stays below the limit still starts the crash damping timer.
    bike->OnCollision(Contact(15.0f, otherChassis.get()));
    EXPECT_EQ(rider->bikeCrashes, crashes);
    EXPECT_FLOAT_EQ(bike->crash.crashDampingTimer, bike->tuning.crashDampingTime);
    bike->OnCollision(Contact(21.0f, otherChassis.get()));
    EXPECT_EQ(rider->bikeCrashes, crashes + 1);
    // The other bike belongs to `world` and outlives this local body, so it must not keep the
    // pointer.
    otherRider->GetBike()->chassis = nullptr;

    // Property 8201 crashes with kind 2.
    bike->OnCollision(Contact(15.0f, Obstacle(kPropertyRamp, 1)));
    EXPECT_EQ(rider->bikeCrashes, crashes + 2);
    EXPECT_EQ(bike->crash.crashKind, 2);

    // Traffic: T x 2 for a human, the traffic minimum for the computer; kind 1.
    RigidBody* car = Obstacle(kPropertyTraffic, 1, 1000.0f);
    // At 15 the human stays below 20, but the contact with traffic is still noted on the bike.
    bike->OnCollision(Contact(15.0f, car));
    EXPECT_EQ(rider->bikeCrashes, crashes + 2);
    EXPECT_TRUE(bike->life.trafficContact);
    bike->OnCollision(Contact(21.0f, car));
    EXPECT_EQ(rider->bikeCrashes, crashes + 3);
    EXPECT_EQ(bike->crash.crashKind, 1);
    controller->SetComputerControlled(1);
    // The same car at only 5 is enough once the rider is a computer, because 5 is above the
    // traffic minimum of 4.
    bike->OnCollision(Contact(5.0f, car));
    EXPECT_EQ(rider->bikeCrashes, crashes + 4);
    controller->SetComputerControlled(0);

    // A wheelie onto a ramp that never crashes: T x 0.2.
    bike->handling.wheelie = true;
    // The limit is 10 x 0.2 = 2, so 2.5 crashes. Without the wheelie the same property holds off
    // even a contact at 200, as the table of contacts that never crash shows.
    bike->OnCollision(Contact(2.5f, Obstacle(kPropertyRampNoCrash, 1)));
    EXPECT_EQ(rider->bikeCrashes, crashes + 5);
    bike->handling.wheelie = false;
}

TEST_F(BikeFrame, HealthDamageOnlyOnFrictionlessTrack) {
    RigidBody* trackBody = Obstacle(kPropertyTrack, 1);
    // The crash limit is raised above the 50 used here, so a loss of stamina can come only from
    // the contact damage and not from a crash.
    GameSettings::Instance()->minSpeedToCrash = 100.0f;
    track.friction = 1.0f;
    bike->OnCollision(Contact(50.0f, trackBody));
    EXPECT_FLOAT_EQ(rider->stamina, 1.0f);
    track.friction = 0.0f;
    bike->OnCollision(Contact(50.0f, trackBody));
    EXPECT_LT(rider->stamina, 1.0f);
    EXPECT_EQ(rider->bikeCrashes, 0);
}

// Follows a final crash through its one retrigger: the first hit comes too early, the second is
// not the track, the third starts variant 4, and a fourth must do nothing.
TEST_F(BikeFrame, CrashPiecesRetriggerOnTheTrackOnce) {
    // One box piece in the final crash's variant 0 and in the retrigger's variant 4.
    bike->crashing = std::make_unique<CrashingBike>();
    for (int variant : {0, 4}) {
        CrashingBike::Piece piece;
        piece.shape = kit::phys::CreateBoxShape({0.5f, 0.5f, 0.5f});
        piece.mass = 20.0f;
        std::vector<CrashingBike::Piece> pieces;
        pieces.push_back(piece);
        bike->crashing->SetPieces(variant, std::move(pieces));
    }
    RigidBody* trackBody = Obstacle(kPropertyTrack, 1);
    world.Send(*bike, "activate final crashing bike", nullptr);
    // The message only asks for the crash; UpdateCrash carries it out. The listener for the pieces
    // must exist from then until the retrigger has been used.
    bike->UpdateCrash();
    ASSERT_EQ(bike->crash.crashState, kCrashed);
    EXPECT_TRUE(bike->crashPieceListener);
    bike->OnCollision(Contact(30.0f, trackBody)); // before 0.5 s
    EXPECT_EQ(bike->crash.crashState, kCrashed);
    // Carries the crash past its first 0.5 s, so the next hit is turned down only because it is
    // not the track.
    bike->Update(0.6f);
    bike->OnCollision(Contact(30.0f, Obstacle(0, 0))); // not the track
    EXPECT_EQ(bike->crash.crashState, kCrashed);
    bike->OnCollision(Contact(30.0f, trackBody));
    EXPECT_EQ(bike->crash.crashState, kCrashRequested);
    EXPECT_EQ(bike->crash.crashVariant, 4);
    bike->UpdateCrash();
    EXPECT_EQ(bike->crash.crashState, kCrashed);
    // With the listener gone the retrigger is used up, and a further track hit after another
    // second leaves the state alone.
    EXPECT_FALSE(bike->crashPieceListener);
    bike->Update(1.0f);
    bike->OnCollision(Contact(30.0f, trackBody));
    EXPECT_EQ(bike->crash.crashState, kCrashed);
    // The pieces are taken out while the engine still runs, since TearDown shuts it down.
    bike->crashing->Deactivate();
}

TEST_F(BikeFrame, FragmentSoundsKeepOneStampPerSize) {
    // The three masses choose the three sounds: 2000, 500 and 10 stand for big, medium and small.
    RigidBody* big = Obstacle(0, 0, 2000.0f);
    RigidBody* medium = Obstacle(0, 0, 500.0f);
    RigidBody* small = Obstacle(0, 0, 10.0f);
    bike->OnCrashPieceImpact(Contact(10.0f, big));
    bike->Update(0.3f);
    // This comes 0.3 s after the first big hit and must stay silent, while the medium and small
    // hits right after it are heard because the wait is kept for each size.
    bike->OnCrashPieceImpact(Contact(10.0f, big));
    bike->OnCrashPieceImpact(Contact(10.0f, medium));
    bike->OnCrashPieceImpact(Contact(10.0f, small));
    const std::vector<std::string> expected = {"bike fragment big", "bike fragment medium",
                                               "bike fragment small"};
    EXPECT_EQ(Sounds(), expected);
    // Now 0.6 s have passed since the big sound that was heard, and the big one plays again. The
    // silent hit in between must not have restarted the wait. The last entry before this was the
    // small one, so the check on back() proves a new sound.
    bike->Update(0.3f);
    bike->OnCrashPieceImpact(Contact(10.0f, big));
    EXPECT_EQ(Sounds().back(), "bike fragment big");
}

// [SECTION] crash loop

TEST_F(BikeFrame, CrashLoopTakesTheBikeOutAndBack) {
    bike->crashing = std::make_unique<CrashingBike>();
    // The bike gets a valid place on the ring and a last safe position, which the respawn at the
    // end of the crash can go back to.
    bike->position = world.track.TrackSpaceToWorld(0.3f, 0.5f, nullptr);
    bike->SetTrackPosition(0.3f);
    bike->trackPlace.lastSafeTrackPosition = 0.3f;
    int variant = 1;
    world.Send(*bike, "activate crashing bike", &variant);
    EXPECT_EQ(bike->crash.crashState, kCrashRequested);
    bike->UpdateCrash();
    EXPECT_EQ(bike->crash.crashState, kCrashed);
    EXPECT_TRUE(bike->crashing->IsActive());
    world.Send(*bike, "deactivate crashing bike", nullptr);
    // Leaving the crash also takes two steps: the message asks for it, then UpdateCrash
    // deactivates the pieces, returns to riding and resets the bike.
    bike->UpdateCrash();
    EXPECT_EQ(bike->crash.crashState, kCrashRiding);
    EXPECT_FALSE(bike->crashing->IsActive());
    EXPECT_TRUE(bike->life.resetFlag); // respawned through "reset"

    // "race start" forces state 0; a crashing bike still active is deactivated.
    world.Send(*bike, "activate crashing bike", &variant);
    bike->UpdateCrash();
    // The race start changes the state at once, without UpdateCrash, and so leaves the crashing
    // bike active. The next Update has to notice the mismatch, deactivate it and log it.
    world.Send(*bike, "race start", nullptr);
    EXPECT_EQ(bike->crash.crashState, kCrashRiding);
    bike->Update(0.02f);
    EXPECT_FALSE(bike->crashing->IsActive());
    EXPECT_NE(testsupport::ReadLog().find("CrashingBike was still active, must not happen!"),
              std::string::npos);
}

TEST_F(BikeFrame, InactiveRiderOnlyClearsTheResetFlag) {
    rider->inactive = true;
    bike->life.resetFlag = true;
    bike->life.timeAlive = 1.0f;
    // The button is held and the store is filled, so an update that ignored the inactive rider
    // would change the store. In the same way timeAlive would grow by 0.1.
    controller->boostButton = true;
    bike->handling.boostAmount = 0.5f;
    bike->Update(0.1f);
    bike->UpdateBoost(0.1f);
    bike->UpdateCrash();
    EXPECT_FALSE(bike->life.resetFlag);
    EXPECT_FLOAT_EQ(bike->life.timeAlive, 1.0f);
    EXPECT_FLOAT_EQ(bike->handling.boostAmount, 0.5f);
}

// [SECTION] after the physics step

TEST_F(BikeFrame, TunnellingGuardPutsTheBikeBack) {
    // The bike's own position is still the one from the last frame, x = 9, while the body is
    // already at 10.8. The guard casts a ray between the two, finds the wall at 10 and puts the
    // body back where it was.
    GameSettings::Instance()->minSpeedToCrash = 20.0f;
    std::unique_ptr<RigidBody> wallBody(
        PhysicsUtil::CreateBoxBody(Vector3(10, 0, 0), Vector3(1, 5, 5), 0.0f));
    wallBody->SetProperty(kPropertyTrack, 1);
    track.wall = true;
    track.wallX = 10.0f;
    track.wallBody = wallBody->GetBody();
    bike->position = Vector3(9.0f, 0.5f, 0.0f);
    bike->handling.boostRamp = 1.0f;
    bike->life.timeAlive = 0.1f;
    body->SetPosition(Vector3(10.8f, 0.5f, 0.0f)); // past the wall within one step
    body->SetLinearVelocity(Vector3(40.0f, 0.0f, 0.0f));
    bike->UpdateFromPhysics(0.02f);
    EXPECT_NEAR(body->GetPosition().x, 9.0f, 1e-4f);
    // The speed is cut from 40 to 20 / 1.8, about 11.1 m/s, and not to zero. The wall lies 1 /
    // 1.8, about 0.56, along the ray, which is past the half that decides about the boost ramp.
    const float threshold = 20.0f / 1.8f;
    EXPECT_NEAR(body->GetLinearVelocity().x, threshold, 0.05f);
    EXPECT_EQ(rider->bikeCrashes, 1);                // judged as a contact: 40 m/s into the wall
    EXPECT_FLOAT_EQ(bike->handling.boostRamp, 0.0f); // the hit lies beyond half the ray
    track.wall = false;
}

TEST_F(BikeFrame, FallThroughResetsAfterHalfASecond) {
    // The fixture's track and the world's own are separate rings, so both lose their ground.
    world.track.ground = false;
    track.ground = false;
    bike->SetTrackPosition(0.1f);
    bike->position = world.track.TrackSpaceToWorld(0.1f, 0.5f, nullptr);
    body->SetPosition(bike->position);
    // The two calls lie on either side of the half second: 0.4 plus one step of 0.02 stays below
    // it and must not reset, and 0.6 is above it.
    bike->life.timeAlive = 0.4f;
    bike->UpdateFromPhysics(0.02f);
    EXPECT_EQ(testsupport::ReadLog().find("Reset bike because we fell through the world!"),
              std::string::npos);
    bike->life.timeAlive = 0.6f;
    bike->UpdateFromPhysics(0.02f);
    EXPECT_NE(testsupport::ReadLog().find("Reset bike because we fell through the world!"),
              std::string::npos);
    EXPECT_TRUE(bike->life.resetFlag);
    track.ground = true;
}

TEST_F(BikeFrame, SlideAmountTiltAndRotationAboutTheCentreOfMass) {
    bike->vehicle = std::make_unique<Vehicle>(body.get());
    bike->vehicle->ShiftCenterOfMass(Vector3(-0.5f, 0.0f, 0.0f));
    body->SetPosition(Vector3(0.0f, 0.5f, 0.0f));
    body->SetLinearVelocity(Vector3());
    // Kind 0 moves by 0.1 per second both ways, so one step changes it by 0.01. Kind 1 rises by 1
    // and falls by 1.5 per second: 0.5 - 0.15 = 0.35. The last two rows would reach 1.05 and -0.05
    // and must stop at 1 and 0.
    struct Case {
        bool sliding;
        int kind;
        float start, expected; // slide amount after one 0.1 s step
    } cases[] = {{true, 0, 0.0f, 0.01f},  {true, 1, 0.0f, 0.1f},  {false, 0, 0.5f, 0.49f},
                 {false, 1, 0.5f, 0.35f}, {true, 1, 0.95f, 1.0f}, {false, 1, 0.1f, 0.0f}};
    for (const Case& c : cases) {
        bike->handling.sliding = c.sliding;
        bike->handling.slideKind = c.kind;
        bike->handling.slideAmountValue = c.start;
        bike->UpdateFromPhysics(0.1f);
        EXPECT_NEAR(bike->handling.slideAmountValue, c.expected, 1e-5f)
            << c.sliding << " " << c.kind << " " << c.start;
        EXPECT_EQ(bike->vehicle->inSlide, c.sliding);
    }
    // The tilt: full steering and a full lean factor.
    controller->steering = 1.0f;
    bike->vehicle->leanFactor = 1.0f;
    bike->handling.sliding = false;
    bike->UpdateFromPhysics(0.02f);
    EXPECT_NEAR(bike->handling.tiltAngle, bike->tuning.additionalTilt + 0.4363323f, 1e-5f);

    // A slide yaw turns the model about the shifted centre of mass: the centre stays.
    bike->handling.slideYaw = 0.3f;
    bike->handling.slideAmountValue = 1.0f;
    bike->handling.sliding = false;
    bike->handling.slideKind = 0;
    // A step of zero keeps the slide amount at 1, so the whole yaw of 0.3 is applied.
    bike->UpdateFromPhysics(0.0f);
    const Vector3 c = bike->vehicle->GetCenterOfMass();
    const Vector3 centreBefore = bike->position + bike->rotation.Rotate(c);
    // Turning the model alone would swing the centre away, so the model's position has to make up
    // for it: the old position plus the rotated difference between c and the turned c.
    const Vector3 centreAfter =
        bike->pose.modelPosition + bike->rotation.Rotate(bike->handling.slideRotation.Rotate(c));
    EXPECT_LT((centreAfter - centreBefore).Length(), 1e-4f);
    // Without this check a yaw that was never applied would pass, since the centre would stay in
    // place then as well.
    EXPECT_GT((bike->pose.modelPosition - bike->position).Length(), 0.01f);
    bike->vehicle.reset();
}

TEST_F(BikeFrame, LandingShakesTheHudAndTellsTheRider) {
    bike->vehicle = std::make_unique<Vehicle>(body.get());
    // The HUD is a singleton and its count may already be above zero, so only the increase is
    // checked.
    const int shakes = Hud::Instance()->players[0].shakes;
    bike->vehicle->onGround[0] = bike->vehicle->onGround[1] = false;
    // Forty frames of 0.02 s give 0.8 s in the air. One wheel on the ground is then enough to
    // count as a landing and to clear the air time.
    for (int i = 0; i < 40; ++i)
        bike->Update(0.02f);
    bike->vehicle->onGround[0] = true;
    bike->Update(0.02f);
    EXPECT_EQ(Hud::Instance()->players[0].shakes, shakes + 1);
    EXPECT_FLOAT_EQ(Hud::Instance()->players[0].shake, 1.0f);
    EXPECT_FLOAT_EQ(bike->life.airTime, 0.0f);
    bike->vehicle.reset();
}

// A rider of a gang war's team, recording the team handling it is asked for.
class TeamRider : public Character {
public:
    BikeRider* GetTeamLeader() const override { return leader; }
    void MarkKilled() override { calls += "killed "; }
    bool IsKilled() const override { return killed; }
    void RequestInactive(bool inactive) override {
        calls += inactive ? "inactive " : "active ";
        Character::RequestInactive(inactive);
    }
    void UpdateActiveState() override {
        calls += "update ";
        Character::UpdateActiveState();
    }
    void RespawnAtLeader() override { calls += "at leader "; }
    BikeRider* leader = nullptr;
    bool killed = false;
    std::string calls;
};

TEST_F(BikeFrame, EndOfACrashInAGangWarGoesThroughTheTeam) {
    Character leader;
    auto* leaderController = new TestController;
    leader.SetController(leaderController);
    // The team path needs race type 2 and a leader; without either, the bike gets the ordinary
    // reset and the team is not called. Within the team path the member returns at the leader only
    // if the leader is human and the member is not killed.
    struct Case {
        int raceType;
        bool hasLeader, computerLeader, killed;
        const char* calls;
        bool reset;
    } cases[] = {
        {2, true, false, false, "killed inactive update at leader ", false},
        {2, true, true, false, "killed inactive update ", false},
        {2, true, false, true, "killed inactive update ", false},
        {2, false, false, false, "", true},
        {0, true, false, false, "", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.calls);
        TeamRider member;
        member.state = CHAR_STATE_RIDING;
        member.Activate();
        member.leader = c.hasLeader ? &leader : nullptr;
        member.killed = c.killed;
        leaderController->SetComputerControlled(c.computerLeader ? 1 : 0);
        bike->rider = &member;
        GameParameters::Instance()->raceType = c.raceType;
        // Any value other than zero works here: the reset sets it to 0, and that is how the last
        // check tells the two paths apart.
        bike->life.timeAlive = 5.0f;
        bike->crash.crashState = kCrashEndRequested;
        bike->UpdateCrash();
        EXPECT_EQ(bike->crash.crashState, kCrashRiding);
        EXPECT_EQ(member.calls, c.calls);
        EXPECT_EQ(bike->life.timeAlive == 0.0f, c.reset); // "reset" starts the bike's life again
        // The member is destroyed at the end of each round, so the bike gets the fixture's rider
        // back first.
        bike->rider = rider;
    }
    GameParameters::Instance()->raceType = kRaceTypeNone;
}

// A camera standing at a point.
class StandingCamera : public Camera {
public:
    explicit StandingCamera(const Vector3& at) : frame(kit::gfx::FrameCreate()) {
        frame->modelling.pos = {at.x, at.y, at.z};
    }
    ~StandingCamera() override { kit::gfx::FrameDestroy(frame); }
    kit::gfx::Frame* GetFrame() const override { return frame; }
    kit::gfx::Frame* frame;
};

TEST_F(BikeFrame, ShadowRefreshFollowsTheNearestPlayerCamera) {
    TimeInfo::Instance()->Reset();
    bike->position = Vector3();
    StandingCamera near(Vector3(10.0f, 0.0f, 0.0f)), far(Vector3(0.0f, 0.0f, 50.0f));
    // Only as many cameras as there are players count: with one player the near second camera is
    // ignored, with two it decides. A null camera is skipped. The distances of 10 m and 50 m lie
    // on either side of the refresh range.
    struct Case {
        int players;
        Camera* first;
        Camera* second;
        int renders; // of 10 frames after the first 5 calls
    } cases[] = {
        {1, &near, nullptr, 10}, {1, &far, &near, 0},      {2, &far, &near, 10},
        {2, &far, nullptr, 0},   {1, nullptr, nullptr, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.players);
        RenderContext& context = GetRenderContext();
        context.playerCount = c.players;
        context.playerCameras[0] = c.first;
        context.playerCameras[1] = c.second;
        bike->effects.shadowUpdateCountdown = 5;
        bike->projectedShadow->refreshes = 0;
        for (int i = 0; i < 5; ++i) {
            bike->UpdateShadow(0.02f);
            // The time is moved on by hand after each shadow update, because nothing else in this
            // test advances it between the frames.
            TimeInfo::Instance()->Update(0.02f);
        }
        EXPECT_EQ(bike->projectedShadow->refreshes, 5); // the first calls always
        for (int i = 0; i < 10; ++i) {
            bike->UpdateShadow(0.02f);
            TimeInfo::Instance()->Update(0.02f);
        }
        EXPECT_EQ(bike->projectedShadow->refreshes, 5 + c.renders);
        EXPECT_TRUE(bike->effects.shadowReady);
        // The update leaves the texture due; the frame's render draws it.
        EXPECT_TRUE(bike->projectedShadow->IsDrawDue());
        Bike::DrawShadowTextures(&bike, 1);
        EXPECT_FALSE(bike->projectedShadow->IsDrawDue());
    }
    // The context is global and still points to the cameras of this test, so it is reset before
    // they go out of scope.
    GetRenderContext() = RenderContext();
}

// A player camera over a kit camera at `at`, looking along +z (the render Camera frees it).
class LookingCamera : public Camera {
public:
    explicit LookingCamera(const Vector3& at) {
        camera = kit::gfx::CameraCreate();
        kit::gfx::Frame* frame = kit::gfx::FrameCreate();
        frame->modelling.pos = {at.x, at.y, at.z};
        kit::gfx::CameraSetFrame(camera, frame);
        kit::gfx::CameraSetNearClipPlane(camera, 0.1f);
        kit::gfx::CameraSetFarClipPlane(camera, 500.0f);
    }
};

TEST_F(BikeFrame, AShadowNoPlayerCameraSeesStaysDueUntilOneDoes) {
    RenderContext& context = GetRenderContext();
    // Both cameras look along +z, from z = 0 and z = 100, so the bike's z alone decides which of
    // them has it in view.
    LookingCamera first(Vector3(0.0f, 0.0f, 0.0f)), second(Vector3(0.0f, 0.0f, 100.0f));
    struct Case {
        int players;
        Vector3 bike;
        bool drawn;
    } const cases[] = {
        {1, Vector3(0.0f, 0.0f, 20.0f), true},   // ahead of the first camera
        {1, Vector3(0.0f, 0.0f, -30.0f), false}, // behind it
        {1, Vector3(0.0f, 0.0f, -5.0f), true},   // within the shadow's reach of the view
        {2, Vector3(0.0f, 0.0f, 130.0f), true},  // ahead of the second player's camera
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bike.z);
        context.playerCount = c.players;
        context.playerCameras[0] = &first;
        context.playerCameras[1] = c.players == 2 ? &second : nullptr;
        bike->position = c.bike;
        // Placing the shadow by hand makes it due without an UpdateShadow, so what happens next
        // depends only on the cameras. The radius of 1 lets the bike at z = -5 count while the one
        // at -30 does not.
        bike->projectedShadow->Place(true, ProjectedShadow::Sphere{c.bike, 1.0f}, c.bike);
        Bike::DrawShadowTextures(&bike, 1);
        EXPECT_EQ(bike->projectedShadow->IsDrawDue(), !c.drawn);
        // Seen again, it is drawn.
        bike->position = Vector3(0.0f, 0.0f, 20.0f);
        // A shadow that was not seen must stay due, otherwise the bike would come back into view
        // with an old texture.
        Bike::DrawShadowTextures(&bike, 1);
        EXPECT_FALSE(bike->projectedShadow->IsDrawDue());
    }
    GetRenderContext() = RenderContext();
}

TEST_F(BikeFrame, TheShadowIsFittedWhenItDrawsAndFollowsTheBikeBetween) {
    TimeInfo::Instance()->Reset();
    ProjectedShadow* shadow = bike->projectedShadow.get();
    // The width before any fitting is kept, so the test can tell the update, which must leave it
    // alone, from the draw, which sets it.
    const float created = shadow->GetShadowCamera()->viewWindow.x;
    bike->position = Vector3(1.0f, 0.0f, 2.0f);
    // No player camera is set up here, so the refresh has to come from the countdown of first
    // calls.
    bike->effects.shadowUpdateCountdown = 5;
    bike->UpdateShadow(0.02f);
    EXPECT_TRUE(shadow->IsDrawDue());
    EXPECT_FLOAT_EQ(shadow->GetShadowCamera()->viewWindow.x, created) << "not fitted by the update";
    Bike::DrawShadowTextures(&bike, 1);
    // Taken before the bike moves, because the check after the move compares against this centre.
    // The fitted width adds a margin of 0.1 to the radius and scales the sum by 1.35.
    const ProjectedShadow::Sphere sphere = bike->GetShadowSphere();
    EXPECT_FLOAT_EQ(shadow->GetShadowCamera()->viewWindow.x, (sphere.radius + 0.1f) * 1.35f);
    // This bike has no model to draw: a stand-in caster gives the shadow its texture.
    class Caster : public RenderObject {
    public:
        void Serialize(Serializer&, const char*) override {}
        void Render() override {}
        void Update(float) override {}
    } caster;
    RenderObject* casters[] = {&caster};
    shadow->Follow(true, bike->position);
    ProjectedShadow::DrawDue(&shadow, casters, 1);
    ASSERT_NE(shadow->GetResultRaster(), nullptr);
    // Drawn, the shadow rides along with the bike until it draws again.
    bike->effects.shadowUpdateCountdown = 0;
    const Vector3 moved(4.0f, 0.0f, -1.0f);
    bike->position += moved;
    bike->UpdateShadow(0.02f); // no camera: only the first calls refresh
    EXPECT_FALSE(shadow->IsDrawDue());
    shadow->Render();
    // The bike moved by (4, 0, -1) and the shadow must move by exactly as much, although its
    // texture was not drawn again.
    EXPECT_EQ(*shadow->GetTexture()->GetPosition(), sphere.centre + moved);
    // With shadows off nothing is left due or drawn.
    Bike::shadowsOn = false;
    // The countdown would force a refresh here, so nothing being due shows that the switch comes
    // first. The switch is static and shared by all bikes, which is why it is turned on again at
    // the end.
    bike->effects.shadowUpdateCountdown = 5;
    bike->UpdateShadow(0.02f);
    EXPECT_FALSE(shadow->IsDrawDue());
    Bike::shadowsOn = true;
}

} // namespace
