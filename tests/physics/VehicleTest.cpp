// The vehicle's blocks and settings, the rules of its frame step and tuning, and the
// raycast vehicle's grip, ray filter, damper and lean holder.
#include "core/AsciiSerializer.h"
#include "core/File.h"
#include "core/Serializer.h"
#include "game/DifficultySettings.h"
#include "game/GameSettings.h"
#include "physics/AngularVelocityDamper2.h"
#include "tests/physics/VehicleTestUtil.h"

#include <cstring>
#include <string>

using namespace vehicletest;

namespace {

// Checks the vehicle at three levels: its settings as text, its rules as plain functions, and its
// frame step on a simulated bike. Written and ReadInto turn an object into text and back, which
// serves both the round-trip test and the tests that provoke a rebuild. Tests of single rules call
// the vehicle or kit directly with tables of cases, while those on VehicleStep place a bike, set
// inputs and look at what reached the kit. Some settings and the tuning source are shared by all
// vehicles, so a test that changes them has to put them back.
template <class Body> std::string Written(Body body) {
    constexpr int kRoom = 1 << 20;
    MemFile file;
    file.SetBuffer(new char[kRoom], kRoom, true);
    {
        // The inner block ends the writer's life before the text is taken from the file.
        AsciiSerializer writer(&file, true);
        body(writer);
    }
    // The write position gives the length, so the text needs no terminator in the buffer.
    return std::string(static_cast<const char*>(static_cast<void*>(file.GetData())), size_t(file.Tell()));
}

// Loads the object through its own Serialize. The text is copied first because the string's
// characters are const, and the size handed over leaves out the spare byte.
void ReadInto(const std::string& text, const char* name, Object* object) {
    MemFile file;
    char* block = new char[text.size() + 1];
    std::memcpy(block, text.data(), text.size());
    file.SetBuffer(block, int(text.size()), true);
    AsciiSerializer reader(&file, false, "bike.txt");
    reader.SerializeObject(name, object);
}

// Gives every value a new one: floats count up, ints and bools flip.
class Scrambler : public Serializer {
public:
    // Next adds before it returns, so the first value given out is 1.75, then 2.25 and so on. No
    // two floats from one Scrambler are alike in these tests, so values that change places show
    // up.
    float next = 1.25f;
    // Claims to be reading, so that an object's Serialize accepts the values as loaded ones.
    bool IsWriting() override { return false; }
    bool SerializeQuaternion(const char*, Quaternion&) override { return true; }
    bool SerializeColor(const char*, Color&) override { return true; }
    bool SerializeVector3(const char*, Vector3& v) override {
        // C++ leaves the evaluation order of the three arguments open, so which component gets
        // which value is not fixed. Tests may rely on the values being new, not on their order.
        v = Vector3(Next(), Next(), Next());
        return true;
    }
    bool SerializeString(const char*, std::string&) override { return true; }
    bool SerializeBool(const char*, bool& value) override {
        value = !value;
        return true;
    }
    bool SerializeFloat(const char*, float& value) override {
        value = Next();
        return true;
    }
    bool SerializeInt(const char*, int& value) override {
        // Any non-zero value becomes 0, so scrambled ints stay within 0 and 1.
        value = value == 0 ? 1 : 0;
        return true;
    }
    bool SerializeObject(const char* name, Object* object) override {
        // Nested objects come back to this same Scrambler, so the count runs on through them
        // instead of starting again.
        object->Serialize(*this, name);
        return true;
    }
    bool BeginSection(const char*, const char*) override { return true; }
    bool EndSection() override { return true; }

private:
    float Next() { return next += 0.5f; }
};

// Saves the class-wide settings when declared and restores them when it goes out of scope, also
// when an assertion leaves the test early. Declare it before the first change, or it saves the
// changed values.
struct ClassWide {
    float torqueScale = Vehicle::torqueScale, duck = Vehicle::duckSpeedIncrease,
          smooth = Vehicle::aiSmoothness;
    bool on = Vehicle::smoothingOn;
    ~ClassWide() {
        Vehicle::torqueScale = torqueScale;
        Vehicle::duckSpeedIncrease = duck;
        Vehicle::aiSmoothness = smooth;
        Vehicle::smoothingOn = on;
    }
};

} // namespace

TEST(VehicleSettings, DefaultsAreWrittenUnderTheirKeysAndSections) {
    ClassWide keep;
    Vehicle vehicle(nullptr);
    std::string text = Written([&](AsciiSerializer& s) { s.SerializeObject("bike", &vehicle); });
    const char* lines[] = {
        "[Vehicle] \"bike\"",
        "\"High lean speed\" 500",
        "[Collision Box] \"Unknown\"",
        "\"Center Of Mass: \" 0 0 0",
        "\"Torque Scale: \" 1.4",
        "\"auto duck end time: \" 8",
        "\"ai smoothness\" 0.06",
        "\"smoothingOn\" 1",
        "[Wheels] \"Wheels\"",
        "[Front Wheel] \"Wheels\"",
        "\"max. friction\" 10",
        "[Chassis] \"Chassis\"",
        "\"coordinate system\" 1",
        "\"max steering angle\" 0.34906",
        "\"rear wheel does steer\" 0",
        "\"clutch slip RPM\" 2000",
        "\"transmission gear 3\" 2.5",
        "[Brakes] \"Brakes\"",
        "\"max braking torque\" 2000",
        "\"are connected to handbrake\" 1",
        "\"min time to block\" 1000",
        "[Hardpoints] \"Suspension\"",
        "\"hardpoint rear\" -0.7 -0.05 0",
        "\"extra gravity\" 0 -5 0",
        "[Angular Velocity Damper] \"Angular Velocity Damper\"",
        "\"collision threshold\" 4",
        "[Raycast Vehicle] \"Raycast Vehicle\"",
        "\"chassis unit inertia pitch\" 0.5",
        "[Wheels] \"Vehicle Framework\"",
        "\"max skidmark energy\" 400",
        "[Wheels] \"Driver Input\"",
        "\"auto reverse\" 1",
        "[Steering Friction] \"bike\"",
        "\"steeringLimit\" 99",
        "[Braking Friction] \"bike\"",
        "\"Max front brake torque modifer\" 1",
    };
    for (const char* line : lines) {
        // Each piece only has to occur somewhere in the text; the order of the lines is not
        // checked.
        EXPECT_NE(text.find(line), std::string::npos) << line;
    }
}

TEST(VehicleSettings, EveryValueSurvivesAWriteReadRoundTrip) {
    ClassWide keep;
    Vehicle scrambled(nullptr);
    Scrambler scrambler;
    scrambler.SerializeObject("bike", &scrambled);
    std::string text = Written([&](AsciiSerializer& s) { s.SerializeObject("bike", &scrambled); });

    // Both vehicles share these class-wide values, which the scrambling may have altered. Without
    // the reset, the second text could match even if the read never restored them.
    Vehicle::torqueScale = 1.4f;
    Vehicle::duckSpeedIncrease = 20;
    Vehicle::aiSmoothness = 0.06f;
    Vehicle::smoothingOn = true;
    Vehicle fresh(nullptr);
    EXPECT_FALSE(fresh.changed);
    ReadInto(text, "bike", &fresh);
    EXPECT_TRUE(fresh.changed);
    EXPECT_TRUE(fresh.wheels.changed);
    EXPECT_TRUE(fresh.driverInput.changed);
    // Writing the loaded vehicle again and comparing whole texts covers each written value without
    // naming it here.
    EXPECT_EQ(Written([&](AsciiSerializer& s) { s.SerializeObject("bike", &fresh); }), text);
    // These two guard against an empty success: if the scrambling had changed nothing, two default
    // vehicles would also give equal texts. The rear hardpoint starts at -0.7 and auto reverse at
    // true.
    EXPECT_NE(fresh.suspension.data.hardpoint[1].x, -0.7f);
    EXPECT_NE(fresh.driverInput.data.autoReverse, true);
}

TEST(VehicleRules, LeanFactorFollowsTheTable) {
    Vehicle vehicle(nullptr);
    struct Case {
        float speed;
        bool human;
        float factor;
    };
    // A human's factor rises evenly up to 500, so 250 gives 0.5. The computer's is already full at
    // 150, so 75 gives 0.5, and it stays full at 300.
    const Case cases[] = {
        {0, true, 0},      {250, true, 0.5f},  {500, true, 1},
        {600, true, 0}, // equal last speeds: 0 above
        {75, false, 0.5f}, {150, false, 1.0f}, {300, false, 1.0f},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(vehicle.ComputeLeanFactor(c.speed, c.human), c.factor, 1e-4f)
            << c.speed << " " << c.human;
    }
    // The segment now runs from 500 to 700: at 600 half of it is left, giving 0.5. Past its end
    // the factor grows again, and 900 is 200 beyond 700, which gives 1.
    vehicle.maxLeanSpeed = 700; // a real last segment: down to 0 at its end, back up after
    EXPECT_NEAR(vehicle.ComputeLeanFactor(600, true), 0.5f, 1e-4f);
    EXPECT_NEAR(vehicle.ComputeLeanFactor(700, true), 0.0f, 1e-4f);
    EXPECT_NEAR(vehicle.ComputeLeanFactor(900, true), 1.0f, 1e-4f);
}

TEST(VehicleRules, SteeringSmoothingStepsTowardTheNewValue) {
    struct Case {
        float current, wanted, step, result;
    };
    // In the close cases the move is difference * 4 * step: 0.1 * 0.24 = 0.024, and from 0.5
    // towards 0.4 it ends at 0.476. In the far cases the move is one whole step in either
    // direction, cut short at the wanted value.
    const Case cases[] = {
        {0, 0.1f, 0.06f, 0.024f}, // close: a quarter of the way per 4k
        {0, 1, 0.06f, 0.06f},     // far: one step
        {0, 1, 2, 1},             // far, a step past the value stops on it
        {0.5f, 0.4f, 0.06f, 0.476f},
        {1, 0, 0.06f, 0.94f},
        {0, -1, 2, -1},
        {0.3f, 0.3f, 0.06f, 0.3f},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(Vehicle::SmoothSteering(c.current, c.wanted, c.step), c.result, 1e-5f)
            << c.current << " -> " << c.wanted;
    }
}

// The arguments are speed, lower end and upper end. Full torque of 300 holds up to the lower end
// and falls evenly to 0 at the upper: at 75 between 50 and 100, half is left. With both ends at 50
// there is no slope to divide by, so 50 itself still gives full torque and anything above gives
// none.
TEST(VehicleRules, EngineSpeedLimitWithEqualEnds) {
    Vehicle vehicle(nullptr);
    EXPECT_FLOAT_EQ(vehicle.SpeedLimitedTorque(40, 50, 100), 300);
    EXPECT_FLOAT_EQ(vehicle.SpeedLimitedTorque(75, 50, 100), 150);
    EXPECT_FLOAT_EQ(vehicle.SpeedLimitedTorque(120, 50, 100), 0);
    EXPECT_FLOAT_EQ(vehicle.SpeedLimitedTorque(50, 50, 50), 300);
    EXPECT_FLOAT_EQ(vehicle.SpeedLimitedTorque(50.5f, 50, 50), 0);
}

TEST(VehicleRules, ExtraTorqueBySpeed) {
    Vehicle vehicle(nullptr);
    struct Case {
        float speed;
        bool reversing;
        float torque;
    };
    // The values fit a straight line from 0 at 10 to -0.5 at 30, flat after that: 20 is halfway
    // and gives -0.25. Reversing switches the extra torque off.
    const Case cases[] = {
        {9, false, 0}, {20, false, -0.25f}, {30, false, -0.5f}, {80, false, -0.5f}, {20, true, 0}};
    for (const Case& c : cases) {
        EXPECT_FLOAT_EQ(vehicle.ComputeExtraTorque(c.speed, c.reversing), c.torque) << c.speed;
    }
}

TEST(KitVehicle, SteeringCurveAndEngineCurves) {
    kit::phys::VehicleDriverInput input;
    // Input up to 0.7 is halved, and the rest climbs steeply so that full input still gives 1. At
    // 0.85, halfway from 0.7 to 1, the result is halfway from 0.35 to 1, which is 0.675. The sign
    // is kept.
    EXPECT_FLOAT_EQ(kit::phys::RaycastVehicle::ShapeSteering(input, 0.6f), 0.3f);
    EXPECT_FLOAT_EQ(kit::phys::RaycastVehicle::ShapeSteering(input, -0.7f), -0.35f);
    EXPECT_FLOAT_EQ(kit::phys::RaycastVehicle::ShapeSteering(input, 1.0f), 1.0f);
    EXPECT_NEAR(kit::phys::RaycastVehicle::ShapeSteering(input, 0.85f), 0.675f, 1e-5f);
    input.deadZone = 0.1f;
    EXPECT_FLOAT_EQ(kit::phys::RaycastVehicle::ShapeSteering(input, 0.05f), 0);

    kit::phys::VehicleSteering steering;
    EXPECT_FLOAT_EQ(kit::phys::RaycastVehicle::SteeringAngle(steering, 1, 30), 0.3490658f);
    // The angle shrinks with speed: at 116 a quarter of the full 20 degrees remains.
    EXPECT_FLOAT_EQ(kit::phys::RaycastVehicle::SteeringAngle(steering, 1, 116), 0.3490658f / 4);

    kit::phys::VehicleEngine engine;
    engine.torqueFactorAtMinRPM = 0.5f;
    engine.torqueFactorAtMaxRPM = 0.8f;
    EXPECT_FLOAT_EQ(kit::phys::RaycastVehicle::TorqueFactor(engine, 500), 0.5f);
    // The factor climbs to 1 and then drops towards the value at maximum RPM: 0.75 is halfway from
    // 0.5 to 1, and 0.9 halfway from 1 to 0.8. Past the maximum it is cut to 0 and not held at
    // 0.8.
    EXPECT_FLOAT_EQ(kit::phys::RaycastVehicle::TorqueFactor(engine, 2500), 0.75f);
    EXPECT_FLOAT_EQ(kit::phys::RaycastVehicle::TorqueFactor(engine, 5250), 0.9f);
    EXPECT_FLOAT_EQ(kit::phys::RaycastVehicle::TorqueFactor(engine, 6001), 0);
    EXPECT_FLOAT_EQ(kit::phys::RaycastVehicle::ResistanceFactor(engine, 5250), 0.2f);
}

// ---------------------------------------------------------------- on the flat square

namespace {
struct VehicleStep : Rig {};
} // namespace

// Reading a block marks it changed. The next Step sees the mark, rebuilds, clears it, sets the
// vehicle's own changed flag and returns false; the step after that runs normally again.
TEST_F(VehicleStep, ReadingAnyBlockRebuildsAtTheNextStep) {
    Place();
    ASSERT_TRUE(vehicle->Step(kFrame, true));
    BehaviourPart* parts[] = {&vehicle->wheels,       &vehicle->chassisPart,
                              &vehicle->steeringPart, &vehicle->engine,
                              &vehicle->transmission, &vehicle->brakes,
                              &vehicle->suspension,   &vehicle->aerodynamics,
                              &vehicle->damperPart,   &vehicle->raycastVehiclePart,
                              &vehicle->framework,    &vehicle->driverInput};
    for (BehaviourPart* part : parts) {
        // Each block reads back its own text, so the values stay the same. The read alone is
        // enough to cause a rebuild.
        std::string text = Written([&](AsciiSerializer& s) { s.SerializeObject("part", part); });
        ReadInto(text, "part", part);
        RaycastVehicle* before = vehicle->GetRaycastVehicle();
        EXPECT_FALSE(vehicle->Step(kFrame, true)) << part->GetClassName();
        EXPECT_TRUE(vehicle->changed);
        EXPECT_NE(vehicle->GetRaycastVehicle(), nullptr);
        EXPECT_FALSE(part->changed);
        // Step sets this flag but does not clear it, so the test plays the part of the owner. Left
        // set, it would prove nothing for the next block.
        vehicle->changed = false; // the bike reports the rebuild and clears it
        EXPECT_TRUE(vehicle->Step(kFrame, true)) << part->GetClassName();
        (void)before;
    }
    ReadInto(Written([&](AsciiSerializer& s) { s.SerializeObject("bike", vehicle.get()); }), "bike",
             vehicle.get());
    EXPECT_FALSE(vehicle->Step(kFrame, true));
}

TEST_F(VehicleStep, ComputerLeanIsClampedAndTheOverrideWins) {
    ClassWide keep;
    // With smoothing on, one step would only bring the steering part of the way, and each case
    // checks the lean after a single step.
    Vehicle::smoothingOn = false;
    struct Case {
        float curvature;
        float lean;
    };
    // Without curvature the lean is -0.2 of 120 degrees, that is -24 degrees. Curvature of 10
    // either way runs into the 45 degree clamp, with the lean's sign opposite to the curvature's.
    const Case cases[] = {{0, -0.2f * 2.0943949f}, {10, -0.7853981f}, {-10, 0.7853981f}};
    for (const Case& c : cases) {
        Place(150);
        SetControls(1, 0, 0);
        // The speed is written by hand before the step, here and below, so that a case does not
        // depend on what an earlier step left in it.
        vehicle->speed = 150;
        vehicle->curvatureInput = c.curvature;
        ASSERT_TRUE(vehicle->Step(kFrame, false));
        EXPECT_NEAR(vehicle->leanAngle, c.lean, 1e-5f) << c.curvature;
        EXPECT_FLOAT_EQ(vehicle->GetUprightConstraint()->targetLean, vehicle->leanAngle);
    }
    vehicle->speed = 150;
    vehicle->leanOverride = 0.1f;
    vehicle->Step(kFrame, false);
    EXPECT_FLOAT_EQ(vehicle->leanAngle, 0.1f);
    // The constant ends the override; the same input then leads to the clamped lean again.
    vehicle->leanOverride = Vehicle::kNoLeanOverride;
    vehicle->speed = 150;
    vehicle->curvatureInput = 10;
    vehicle->Step(kFrame, false);
    EXPECT_NEAR(vehicle->leanAngle, -0.7853981f, 1e-5f);
}

TEST_F(VehicleStep, ExtraTorqueReachesTheKitAndReverseIsCapped) {
    Place(20);
    SetControls(0, 0, 0);
    ASSERT_TRUE(vehicle->Step(kFrame, true));
    EXPECT_FLOAT_EQ(vehicle->GetRaycastVehicle()->GetExtraTorqueFactor(), -0.25f);

    // Standing still, the brake pedal engages reverse; backwards at 15 km/h is cut to 10.
    Place(0);
    // Half a second of brake at standstill is what gets the kit into reverse, and the cap below
    // applies only in that state.
    Ride(0.5f, [&](float) { SetControls(0, 0, 1); });
    ASSERT_TRUE(vehicle->GetRaycastVehicle()->IsReversing());
    chassis->SetLinearVelocity(Vector3(-15 / 3.6f, 0, 0));
    ASSERT_TRUE(vehicle->Step(kFrame, true));
    EXPECT_TRUE(vehicle->reversing);
    // Length is used because the bike moves along negative x; 15 km/h backwards comes out as 10.
    EXPECT_NEAR(chassis->GetLinearVelocity().Length() * 3.6f, 10, 1e-3f);
    EXPECT_FLOAT_EQ(vehicle->GetRaycastVehicle()->GetExtraTorqueFactor(), 0);

    // Forward, the same speed is left alone.
    Place(0);
    Ride(0.5f, [&](float) { SetControls(0, 1, 0); });
    ASSERT_FALSE(vehicle->GetRaycastVehicle()->IsReversing());
    chassis->SetLinearVelocity(Vector3(15 / 3.6f, 0, 0));
    vehicle->Step(kFrame, true);
    EXPECT_NEAR(chassis->GetLinearVelocity().Length() * 3.6f, 15, 1e-3f);
}

TEST_F(VehicleStep, TuningScalesTorqueAndGearing) {
    Vehicle::TuningSource source;
    source.speedFactor = [] { return 1.5f; };
    Vehicle::SetTuningSource(source);
    vehicle->UpdateTuning();
    // Held as a reference, so the expectations further down see what later UpdateTuning calls
    // write into this raycast vehicle's setup.
    const kit::phys::VehicleSetup& kit = vehicle->GetRaycastVehicle()->GetSetup();
    // 300 from the engine block, times the class-wide torque scale of 1.4, times the speed factor
    // of 1.5.
    EXPECT_NEAR(kit.engine.torque, 630, 1e-3f);
    EXPECT_NEAR(kit.transmission.primaryTransmissionRatio, 3.3f, 1e-5f);
    EXPECT_FLOAT_EQ(kit.steering.maxSteeringAngle, 1.0f);
    EXPECT_FLOAT_EQ(kit.suspension.strength[0], 150);
    EXPECT_FLOAT_EQ(vehicle->engine.data.torque, 300); // the block stays
    // The source belongs to the class, not to this vehicle. An empty one is needed for the checks
    // below and keeps the factor out of later tests.
    Vehicle::SetTuningSource({});

    // Without a source the rules decide: above the super-powers speed the grip rises.
    vehicle->speed = DifficultySettings::Instance()->GetRaceSuperPowersSpeed() + 10;
    vehicle->UpdateTuning();
    // The block's friction of 0.4 is multiplied by 2.5 and then raised by 1.2, giving 2.2.
    EXPECT_FLOAT_EQ(kit.wheels.wheel[0].friction, 0.4f * 2.5f + 1.2f);
    EXPECT_FLOAT_EQ(kit.steering.maxSteeringAngle, GameSettings::Instance()->aiSteeringAngleFactor);
}

TEST_F(VehicleStep, WheelGripFollowsTheTrackMaterial) {
    Track::Instance()->GetMaterial(1)->friction = 0.6f; // "C_sand"
    RaycastVehicle* rv = vehicle->GetRaycastVehicle();
    kit::phys::RayHit hit;
    hit.hit = true;
    hit.body = plane->GetBody();
    // The key's first number selects the track material and is the index that turns up in
    // wheelMaterial.
    hit.shapeKey = kit::phys::MeshShapeKey(1, 17);
    hit.normal = {0, 1, 0};
    hit.point = {1, 2, 3};
    float friction = 0.5f;
    // friction goes in with the wheel's value and comes back with the grip to use, so it is set
    // again before each call.
    rv->OnWheelHit(1, hit, friction);
    EXPECT_FLOAT_EQ(friction, 0.6f);
    EXPECT_EQ(vehicle->wheelMaterial[1], 1);
    EXPECT_EQ(vehicle->wheelContactPoint[1], Vector3(1, 2, 3));

    // A normal with y = 0.5 leans 60 degrees from the vertical. Ground that steep gives no grip,
    // whatever its material.
    hit.normal = {0.8660254f, 0.5f, 0};
    friction = 0.5f;
    rv->OnWheelHit(0, hit, friction);
    EXPECT_FLOAT_EQ(friction, 0);

    RigidBody* box = PhysicsUtil::CreateBoxBody(Vector3(0, 0, 0), Vector3(1, 1, 1), 0);
    // The box is not the track, so its hit has no track material to look up and the wheel keeps
    // the friction it came with.
    hit.body = box->GetBody();
    hit.normal = {0, 1, 0};
    friction = 0.8f;
    rv->OnWheelHit(0, hit, friction);
    EXPECT_FLOAT_EQ(friction, 0.8f);
    delete box;
}

TEST_F(VehicleStep, WheelRaysPassThroughCrashPiecesButNotRamps) {
    struct Case {
        int property;
        bool seen;
    };
    const Case cases[] = {{kPropertyCrashPiece, false},
                          {kPropertyRagdollBone, false},
                          {kPropertyDynamicElement, false},
                          {kPropertyRamp, true}};
    for (const Case& c : cases) {
        // The box lies low on the square near the front wheel, so that wheel's ray meets it before
        // the plane.
        RigidBody* piece = PhysicsUtil::CreateBoxBody(Vector3(0.7f, 0.05f, 0), Vector3(0.6f, 0.1f, 0.6f), 0);
        piece->GetBody()->SetFilter(kit::phys::MakeFilterWord(0));
        piece->SetProperty(c.property, 1);
        engine->AddRigidBody(piece);
        Place();
        Ride(0.5f, [&](float) { SetControls(0, 0, 0); });
        const kit::phys::VehicleWheelState& front = vehicle->GetRaycastVehicle()->GetWheel(0);
        // Both kinds of case need ground contact: a ray that ignores the piece has to carry on to
        // the plane beneath, not end without a hit.
        ASSERT_TRUE(front.onGround);
        EXPECT_EQ(front.contactBody == piece->GetBody(), c.seen) << c.property;
        EXPECT_EQ(front.contactBody == plane->GetBody(), !c.seen) << c.property;
        // Taken out of the engine before it is deleted, so that the engine is not left holding a
        // freed body.
        engine->RemoveRigidBody(piece);
        delete piece;
    }
}

TEST_F(VehicleStep, UprightHoldsUnlessTheNoseIsSteep) {
    UprightConstraint* upright = vehicle->GetUprightConstraint();
    struct Case {
        float pitchDegrees;
        bool holds;
    };
    // The hold ends somewhere between 60 and 66 degrees, the same for nose up and nose down.
    // Forward is x, so turning about z is pitch.
    const Case cases[] = {{0, true}, {60, true}, {-60, true}, {66, false}, {-66, false}, {90, false}};
    for (const Case& c : cases) {
        chassis->SetRotation(Quaternion::FromAxisAngle(c.pitchDegrees * 3.14159265f / 180, Vector3(0, 0, 1)));
        upright->Update(kFrame);
        EXPECT_EQ(upright->holds, c.holds) << c.pitchDegrees;
    }
    upright->Remove();
    // The 90 degree case has just left holds false, so true here shows that Remove itself resets
    // it. The chassis is still at 90 degrees for the Update that follows.
    EXPECT_TRUE(upright->holds);
    upright->Update(kFrame);
    EXPECT_TRUE(upright->holds); // out of the world it never reports a lost hold
}

// The arguments are the normal damping, the damping above the threshold, and the threshold. A spin
// of 2 is under 4 and loses 1.0 * 0.02 of itself, giving 1.96; a spin of 5 meets a damping of 0
// and is unchanged. With 10, a spin of 6 drops to 4.8, while 4.5 would fall to 2.25 and is held at
// 4.
TEST(VehicleDamper, SpinRule) {
    AngularVelocityDamper2 defaults(1.0f, 0, 4.0f);
    EXPECT_EQ(defaults.Damp(Vector3(0, 5, 0), 0.02f), Vector3(0, 5, 0));
    EXPECT_NEAR(defaults.Damp(Vector3(0, 2, 0), 0.02f).y, 1.96f, 1e-6f);
    AngularVelocityDamper2 crash(1.0f, 10, 4.0f);
    EXPECT_NEAR(crash.Damp(Vector3(6, 0, 0), 0.02f).x, 4.8f, 1e-5f);
    EXPECT_NEAR(crash.Damp(Vector3(4.5f, 0, 0), 0.05f).x, 4.0f, 1e-5f); // never below the threshold
}

TEST_F(VehicleStep, DriveModifiersLimitTheEngineAndScaleBrakesAndDamping) {
    const kit::phys::VehicleSetup& kit = vehicle->GetRaycastVehicle()->GetSetup();
    struct Case {
        float speed, duck, torque;
    };
    // Between "torqueLimitingMinSpeed" 100 and "torqueLimitingMaxSpeed" 200, ducking adds 20 to both.
    const Case cases[] = {{90, 0, 300}, {150, 0, 150}, {150, 1, 210}, {150, 3, 210}, {250, 0, 0}};
    for (const Case& c : cases) {
        vehicle->speed = c.speed;
        vehicle->ApplyDriveModifiers(c.duck, false, false);
        // Torque goes back up from 150 to 210 between cases, so each call starts from the block's
        // value and the reductions do not pile up.
        EXPECT_NEAR(kit.engine.torque, c.torque, 1e-3f) << c.speed << " " << c.duck;
    }
    vehicle->speed = 75;
    // The modifier takes effect only when the last argument is true: 200 becomes 100 and the rear
    // brake keeps 2000. It is still 0.5 at the final call, which passes false and gets 200 back.
    vehicle->FrontBrakeTorqueModifier() = 0.5f;
    vehicle->ApplyDriveModifiers(0, false, true);
    EXPECT_FLOAT_EQ(kit.brakes.maxBrakingTorque[0], 100);
    EXPECT_FLOAT_EQ(kit.brakes.maxBrakingTorque[1], 2000);
    EXPECT_FLOAT_EQ(vehicle->GetDamper()->normalSpinDamping, 1.35f);
    vehicle->ApplyDriveModifiers(0, false, false);
    EXPECT_FLOAT_EQ(kit.brakes.maxBrakingTorque[0], 200);
}

TEST_F(VehicleStep, RollingResistanceOfTheGroundHoldsTheBikeBack) {
    // Runs at full throttle for two seconds from 50 km/h, despite its name. Both runs start alike,
    // so the ground's resistance is the one thing that differs.
    auto coast = [&](float resistance) {
        Track::Instance()->GetMaterial(0)->materialResistance = resistance;
        Place(50);
        Ride(2, [&](float) { SetControls(0, 1, 0); });
        return vehicle->speed;
    };
    float free = coast(0);
    float resisted = coast(0.2f); // 0.4 x v per second with both wheels on it
    // A margin of 15 km/h keeps small differences between the runs from passing as resistance.
    EXPECT_LT(resisted, free - 15);
    EXPECT_EQ(vehicle->previousWheelMaterial[0], 0);
}

TEST_F(VehicleStep, CentreOfMassShiftAddsToTheCollisionBoxUntilARebuild) {
    vehicle->centerOfMass = Vector3(0, -0.1f, 0);
    vehicle->ShiftCenterOfMass(Vector3(0.2f, 0, 0));
    auto com = [&] { return FromKit(chassis->GetBody()->GetCenterOfMass()); };
    // The shift is added to the collision box's own centre: (0, -0.1, 0) plus (0.2, 0, 0).
    EXPECT_EQ(com(), Vector3(0.2f, -0.1f, 0));
    // Each call replaces the previous shift. If shifts added up, a zero shift would leave the 0.2
    // in place.
    vehicle->ShiftCenterOfMass(Vector3(0, 0, 0));
    EXPECT_EQ(com(), Vector3(0, -0.1f, 0));
    vehicle->ShiftCenterOfMass(Vector3(-0.2f, 0, 0));
    // Recreate drops the shift of -0.2 but keeps the centerOfMass setting, so -0.1 remains in y.
    vehicle->Recreate(); // a rebuild (a respawn) starts without a shift
    EXPECT_EQ(com(), Vector3(0, -0.1f, 0));
}
