// The Vehicle. Index:
//   [SECTION] settings
//   [SECTION] building and releasing the kit vehicle
//   [SECTION] the frame step and its rules
//   [SECTION] tuning and modifiers
#include "physics/Vehicle.h"

#include "core/GameModes.h"
#include "core/MathUtil.h"
#include "core/Serializer.h"
#include "game/DifficultySettings.h"
#include "game/GameParameters.h"
#include "game/GameSettings.h"
#include "kit/phys/Body.h"
#include "kit/phys/World.h"
#include "physics/AngularVelocityDamper2.h"
#include "physics/PhysicsEngine.h"
#include "physics/PhysicsUtil.h"
#include "physics/RaycastVehicle.h"
#include "physics/RigidBody.h"
#include "physics/Track.h"
#include "physics/UprightConstraint.h"
#include "physics/VehicleAction.h"

#include <algorithm>
#include <cmath>

// These four are static: a value read by one vehicle's Serialize applies to all vehicles.
float Vehicle::torqueScale = 1.4f;
float Vehicle::duckSpeedIncrease = 20.0f;
float Vehicle::aiSmoothness = Vehicle::kDefaultAiSmoothness;
bool Vehicle::smoothingOn = true;

namespace {

constexpr int kBikeLayer = 3;
constexpr float kCreateStep = 1.0f / 60.0f;
constexpr float kComputerLeanPerKmh = 0.006666667f; // full lean factor at 150 km/h

// Optional replacements for the game's rules. UpdateTuning tests each function on its own, so a
// source may set just some of them and leave the rest to the Rules functions above their use.
Vehicle::TuningSource tuningSource;

bool IsGangWar() { return GameParameters::Instance()->raceType == kRaceTypeGangWar; }

// The gang war factor is raised by 1.4 here, while the race factor is passed on as it is.
float RulesSpeedFactor() {
    const DifficultySettings* difficulty = DifficultySettings::Instance();
    return IsGangWar() ? difficulty->GetGangwarSpeedWithFlag() * 1.4f : difficulty->GetRaceSpeedFactor();
}

float RulesSuperPowersSpeed() {
    const DifficultySettings* difficulty = DifficultySettings::Instance();
    return IsGangWar() ? difficulty->GetGangwarSuperPowersSpeed() : difficulty->GetRaceSuperPowersSpeed();
}

float RulesSteeringAngle() { return GameSettings::Instance()->aiSteeringAngleFactor; }

// Where vehicles wait out of sight until their bike places them.
kit::phys::Vec3 parkingPoint{-100, -400, 0};

// The position of a name is its slot in the matching friction array, so names and array must be
// reordered together.
const char* const kSteeringFrictionKeys[10] = {
    "steeringLimit",    "steeringTimerMin",         "steeringTimerMax", "timerReleaseRate",
    "front friction",   "front viscosity friction", "rear friction",    "rear viscosity friction",
    "speed min effect", "speed max effect"};
const char* const kAccelerationFrictionKeys[10] = {"deltaThrottle",    "startTime",
                                                   "holdTime",         "releaseTime",
                                                   "front friction",   "front viscosity friction",
                                                   "rear friction",    "rear viscosity friction",
                                                   "speed min effect", "speed max effect"};
const char* const kBrakingFrictionKeys[12] = {"deltaBrake",
                                              "startTime",
                                              "holdTime",
                                              "releaseTime",
                                              "front friction",
                                              "front viscosity friction",
                                              "rear friction",
                                              "rear viscosity friction",
                                              "speed min effect",
                                              "speed max effect",
                                              "Max front brake torque modifer",
                                              "Max rear brake torque modifer"};

// The smooth ramp of the lean table: 0 at 0, 1 at 1.
// 0 at x = 0 rising to 1 at x = 1 along half a cosine wave: the lean curve's blend.
float CosineRamp(float x) { return 1 - (std::cos(x * kPi) + 1) / 2; }

} // namespace

// Replaces the source for all vehicles; an empty TuningSource brings the game's rules back.
void Vehicle::SetTuningSource(const TuningSource& source) { tuningSource = source; }

// Only stores the chassis. The kit vehicle is built by Create, or by the first Step, which finds
// no raycastVehicle. Each new vehicle also puts the shared aiSmoothness back to its default.
Vehicle::Vehicle(RigidBody* chassisBody) : chassis(chassisBody) { aiSmoothness = kDefaultAiSmoothness; }

// Releases what Create built; the chassis body is taken out of the engine but not deleted here.
Vehicle::~Vehicle() { DestroyKitVehicle(); }

// ---------------------------------------------------------------- [SECTION] settings

void Vehicle::Serialize(Serializer& s, const char* name) {
    // Loaded settings do not reach a kit vehicle that is already built, so the flag makes the next
    // Step rebuild it.
    if (s.IsReading()) {
        changed = true;
    }
    s.BeginSection("Vehicle", name);
    s.SerializeFloat("No lean speed", noLeanSpeed);
    s.SerializeFloat("No lean amount", noLeanAmount);
    s.SerializeFloat("Lowest lean speed", lowestLeanSpeed);
    s.SerializeFloat("Lowest lean amount", lowestLeanAmount);
    s.SerializeFloat("High lean speed", highLeanSpeed);
    s.SerializeFloat("High lean amount", highLeanAmount);
    s.SerializeFloat("Max lean speed", maxLeanSpeed);
    s.SerializeFloat("aiLeanCurvatureFactor", aiLeanCurvatureFactor);
    s.SerializeFloat("aiLeanSteerFactor", aiLeanSteerFactor);
    s.SerializeFloat("angularVelocityDampingFactor", angularVelocityDampingFactor);
    s.SerializeFloat("angularVelocityDampingMaxSpeed", angularVelocityDampingMaxSpeed);
    // This section is nested in "Vehicle" and must be closed before the fields after it, or they
    // would land inside it.
    s.BeginSection("Collision Box", "Unknown");
    s.SerializeVector3("Center Of Mass: ", centerOfMass);
    s.SerializeFloat("Friction: ", friction);
    s.SerializeFloat("Restitution: ", restitution);
    s.SerializeFloat("Torque Scale: ", torqueScale);
    s.SerializeFloat("duckSpeedIncrease: ", duckSpeedIncrease);
    s.SerializeFloat("auto duck start time: ", autoDuckStartTime);
    s.SerializeFloat("auto duck end time: ", autoDuckEndTime);
    s.EndSection();
    s.SerializeFloat("ai smoothness", aiSmoothness);
    s.SerializeBoolAsInt("smoothingOn", smoothingOn);
    struct Block {
        const char* name;
        Object* part;
    };
    // Each part serialises itself under its block name, in this order.
    const Block blocks[] = {{"Wheels", &wheels},
                            {"Chassis", &chassisPart},
                            {"Steering", &steeringPart},
                            {"Engine", &engine},
                            {"Transmission", &transmission},
                            {"Brakes", &brakes},
                            {"Suspension", &suspension},
                            {"Aerodynamics", &aerodynamics},
                            {"Angular Velocity Damper", &damperPart},
                            {"Raycast Vehicle", &raycastVehiclePart},
                            {"Vehicle Framework", &framework},
                            {"Driver Input", &driverInput}};
    for (const Block& block : blocks) {
        s.Hint("popup", "");
        s.SerializeObject(block.name, block.part);
    }
    s.BeginSection("Steering Friction", name);
    for (int i = 0; i < 10; ++i) {
        s.SerializeFloat(kSteeringFrictionKeys[i], steeringFriction[i]);
    }
    s.EndSection();
    s.BeginSection("Acceleration Friction", name);
    for (int i = 0; i < 10; ++i) {
        s.SerializeFloat(kAccelerationFrictionKeys[i], accelerationFriction[i]);
    }
    s.EndSection();
    s.BeginSection("Braking Friction", name);
    for (int i = 0; i < 12; ++i) {
        s.SerializeFloat(kBrakingFrictionKeys[i], brakingFriction[i]);
    }
    s.EndSection();
    s.EndSection();
}

// ---------------------------------------------------------------- [SECTION] building and releasing

void Vehicle::ApplyCollisionBox() {
    // A rebuild drops any shift made by ShiftCenterOfMass, so the chassis starts from the tuned
    // centre again.
    centerOfMassShift = Vector3(0, 0, 0);
    if (chassis) {
        chassis->SetCenterOfMass(centerOfMass + centerOfMassShift);
        chassis->SetFriction(friction);
        chassis->SetRestitution(restitution);
    }
    for (int i = 0; i < 2; ++i) {
        // The spheres are made anew because their radius comes from the wheel settings, which may
        // have changed. Deleting is harmless on the first call if the pointers are null.
        delete wheelSpheres[i];
        wheelSpheres[i] = PhysicsUtil::CreateSphereBody(Vector3(0, 0, 0), wheels.data.wheel[i].radius, 1.0f);
        if (wheelSpheres[i]) {
            wheelSpheres[i]->GetBody()->SetFilter(kit::phys::MakeFilterWord(kBikeLayer));
        }
    }
}

void Vehicle::ShiftCenterOfMass(const Vector3& offset) {
    // The offset is measured from the tuned centre and does not add up: a shift of 0.1 followed by
    // 0.2 leaves 0.2, not 0.3. An unchanged offset returns early and leaves the body alone.
    if (offset.x == centerOfMassShift.x && offset.y == centerOfMassShift.y &&
        offset.z == centerOfMassShift.z) {
        return;
    }
    centerOfMassShift = offset;
    if (chassis) {
        chassis->SetCenterOfMass(centerOfMass + centerOfMassShift);
    }
}

// Gathers the settings of the separate parts into the one structure the kit vehicle takes. The
// chassis body and the damper go in as plain pointers, so the damper must be made before this call
// and must outlive the setup's use.
kit::phys::VehicleSetup Vehicle::MakeSetup() const {
    kit::phys::VehicleSetup setup;
    setup.chassis = chassis ? chassis->GetBody() : nullptr;
    setup.wheels = wheels.data;
    setup.chassisData.mass = chassisPart.mass;
    setup.chassisData.coordinateSystem = chassisPart.coordinateSystem;
    setup.chassisData.unitInertiaYaw = raycastVehiclePart.unitInertiaYaw;
    setup.chassisData.unitInertiaRoll = raycastVehiclePart.unitInertiaRoll;
    setup.chassisData.unitInertiaPitch = raycastVehiclePart.unitInertiaPitch;
    setup.steering = steeringPart.data;
    setup.engine = engine.data;
    setup.transmission = transmission.data;
    setup.brakes = brakes.data;
    setup.suspension = suspension.data;
    setup.aerodynamics = aerodynamics.data;
    setup.driverInput = driverInput.data;
    setup.friction = raycastVehiclePart.data;
    setup.framework = framework.data;
    setup.damper = damper.get();
    return setup;
}

bool Vehicle::Create() {
    // Nothing has been changed yet when this returns false, so the call can be repeated once a
    // chassis body and a physics world exist.
    kit::phys::World* world = PhysicsEngine::Instance()->GetWorld();
    if (!chassis || !chassis->GetBody() || !world) {
        return false;
    }
    ApplyCollisionBox();
    // Made before MakeSetup, which stores its address.
    damper = std::make_unique<AngularVelocityDamper2>(
        damperPart.normalSpinDamping, damperPart.collisionSpinDamping, damperPart.collisionThreshold);
    raycastVehiclePart.links = MakeSetup();
    raycastVehicle = std::make_unique<RaycastVehicle>(raycastVehiclePart.links, this);
    // Hands over the last controls, so input given before a build or rebuild is not lost.
    raycastVehicle->SetControls(controls);

    // Successive vehicles park 10 m apart: the first at x = -90, the twentieth at 100, the
    // twenty-first back at -100, after which the places repeat.
    parkingPoint.x += 10;
    if (parkingPoint.x > 100) {
        parkingPoint.x = -100;
    }
    // The chassis is placed before the upright constraint is created, because that constraint
    // takes its frames from the chassis as it stands.
    chassis->SetPosition(FromKit(parkingPoint));
    chassis->SetRotation(Quaternion(1, 0, 0, 0));
    PhysicsEngine::Instance()->AddRigidBody(chassis);

    // The action works on the chassis and the raycast vehicle by pointer, so both must exist first
    // and DestroyKitVehicle drops the action before them.
    action = std::make_unique<VehicleAction>(chassis, raycastVehicle.get(), 0, 1);
    world->AddAction(action.get());
    upright = std::make_unique<UprightConstraint>();
    upright->Create(chassis);
    upright->Add();
    inWorld = true;

    // Runs the kit vehicle once for 1/60 s while it is still at the parking point.
    raycastVehicle->Update(*world, kCreateStep);
    for (int i = 0; i < 2; ++i) {
        // -1 stands for no material. Set after the update above, so both wheels begin without a
        // touched surface and ApplyMaterialResistance skips them.
        wheelMaterial[i] = previousWheelMaterial[i] = -1;
    }
    return true;
}

void Vehicle::DestroyKitVehicle() {
    kit::phys::World* world = PhysicsEngine::Instance()->GetWorld();
    // Users go before what they use: the action leaves the world before it is freed, then the
    // raycast vehicle goes, then the damper its setup points to. Each step copes with an empty
    // pointer, so a vehicle that was never built can pass through here.
    if (action) {
        if (world) {
            world->RemoveAction(action.get());
        }
        action.reset();
    }
    // The constraint's destructor takes it out of the physics world before letting go of it.
    upright.reset();
    for (RigidBody*& sphere : wheelSpheres) {
        delete sphere;
        sphere = nullptr;
    }
    raycastVehicle.reset();
    damper.reset();
    // The stored setup still holds the address of the freed damper, so it is cleared as well.
    raycastVehiclePart.links = kit::phys::VehicleSetup{};
    PhysicsEngine::Instance()->RemoveRigidBody(chassis);
    inWorld = false;
}

// Without a constraint the vehicle counts as upright, and so it does once the constraint is
// removed. It turns false when the nose points too steeply up or down while the constraint is in
// the world.
bool Vehicle::IsUpright() const { return !upright || upright->holds; }

void Vehicle::Recreate() {
    // Saved because Create moves the chassis to a parking point; without this a rebuild would
    // throw the bike off the road. Position and rotation are put back, velocity is not.
    Vector3 position = chassis ? chassis->GetPosition() : Vector3();
    Quaternion rotation = chassis ? chassis->GetRotation() : Quaternion();
    DestroyKitVehicle();
    PhysicsEngine::Instance()->Update(0);
    Create();
    if (chassis) {
        chassis->SetPosition(position);
        chassis->SetRotation(rotation);
    }
    ResetLean(); // the new upright constraint holds the chassis where it was put back
    BehaviourPart* parts[] = {&wheels,    &chassisPart, &steeringPart, &engine,     &transmission,
                              &brakes,    &suspension,  &aerodynamics, &damperPart, &raycastVehiclePart,
                              &framework, &driverInput};
    // The new kit vehicle already contains these settings, so the flags are cleared; otherwise
    // NeedsRebuild would ask for the same rebuild again.
    for (BehaviourPart* part : parts) {
        part->changed = false;
    }
    // Step computes the lean from the stored speed before it reads a new one, so the old value
    // must not carry over.
    speed = 0;
    leanFactor = 0;
    leanOverride = kNoLeanOverride;
}

void Vehicle::AddToWorld() {
    kit::phys::World* world = PhysicsEngine::Instance()->GetWorld();
    // Needs an earlier Create. It puts the existing objects back without rebuilding them, and a
    // second call does nothing. The constraint needs no test of its own because Create makes it
    // together with the action and DestroyKitVehicle drops both.
    if (inWorld || !world || !action) {
        return;
    }
    PhysicsEngine::Instance()->AddRigidBody(chassis);
    world->AddAction(action.get());
    upright->Add();
    inWorld = true;
}

void Vehicle::RemoveFromWorld() {
    kit::phys::World* world = PhysicsEngine::Instance()->GetWorld();
    // Takes the objects out of the world but keeps them, so AddToWorld can bring them back as they
    // were.
    if (!inWorld) {
        return;
    }
    PhysicsEngine::Instance()->RemoveRigidBody(chassis);
    if (world && action) {
        world->RemoveAction(action.get());
    }
    if (upright) {
        upright->Remove();
    }
    inWorld = false;
}

void Vehicle::SetControls(const kit::phys::DriverControls& newControls) {
    // Kept here as well, since there may be no kit vehicle yet; Create passes them on.
    controls = newControls;
    if (raycastVehicle) {
        raycastVehicle->SetControls(controls);
    }
}

// ---------------------------------------------------------------- [SECTION] the frame step and its rules

float Vehicle::ComputeLeanFactor(float v, bool human) const {
    // For a human rider the factor follows four cosine pieces through the tuned speeds and
    // amounts, and ends at 0 at maxLeanSpeed. Halfway from 20 to 60 km/h with amounts 0.2 and 0.6,
    // the ramp gives 0.5 and the factor is 0.4. A computer rider gets a straight line: 75 km/h
    // gives 0.5.
    float lean;
    if (!human) {
        lean = v * kComputerLeanPerKmh;
    } else if (v <= noLeanSpeed) {
        lean = noLeanSpeed > 0 ? CosineRamp(v / noLeanSpeed) * noLeanAmount : noLeanAmount;
    } else if (v <= lowestLeanSpeed) {
        // Two equal speeds leave no span to divide by, so the end amount is used directly.
        float span = lowestLeanSpeed - noLeanSpeed;
        lean = span > 0
                   ? noLeanAmount + CosineRamp((v - noLeanSpeed) / span) * (lowestLeanAmount - noLeanAmount)
                   : lowestLeanAmount;
    } else if (v <= highLeanSpeed) {
        float span = highLeanSpeed - lowestLeanSpeed;
        lean = span > 0 ? lowestLeanAmount +
                              CosineRamp((v - lowestLeanSpeed) / span) * (highLeanAmount - lowestLeanAmount)
                        : highLeanAmount;
    } else {
        // The last segment ends at 0; with equal speeds that end is where it starts.
        float span = maxLeanSpeed - highLeanSpeed;
        lean = span > 0 ? highLeanAmount - CosineRamp((v - highLeanSpeed) / span) * highLeanAmount : 0;
    }
    // Keeps the factor from 0 to 1; the computer rider's line would reach 2 at 300 km/h.
    return std::min(std::fabs(lean), 1.0f);
}

float Vehicle::SmoothSteering(float c, float n, float k) {
    // Moves c towards n. From a gap of 0.25 on it takes a fixed step k and stops at n; closer in
    // it covers 4k of the gap. Both give k at exactly 0.25, so the motion has no jump. With k =
    // 0.1 and n = 1, 0 becomes 0.1 and 0.9 becomes 0.94. The step is per call and not scaled by
    // time, and k above 0.25 would overshoot in the near part.
    if (c < n) {
        if (n - c < 0.25f) {
            c += (n - c) * 4 * k;
        } else {
            c += k;
            if (c > n) {
                c = n;
            }
        }
    } else if (n < c) {
        if (n - c > -0.25f) {
            c += (n - c) * 4 * k;
        } else {
            c -= k;
            if (c < n) {
                c = n;
            }
        }
    }
    return c;
}

float Vehicle::ComputeExtraTorque(float v, bool reversingNow) const {
    // Nothing up to 10 km/h, the full factor from 30 on and a straight line between: 20 km/h gives
    // half. The line reaches exactly 1 at 30, so the torque does not jump there. Reversing gets
    // none.
    float factor = raycastVehiclePart.data.extraTorqueFactor;
    if (reversingNow || v < 10) {
        return 0;
    }
    if (v < 30) {
        return (v - 10) * 0.05f * factor;
    }
    return factor;
}

bool Vehicle::Step(float dt, bool human) {
    // Kept for ApplyDriveModifiers, which has no time argument and scales its slide blend with it.
    frameTime = dt;
    // A frame that rebuilds does nothing else and returns false. The flag is left set afterwards,
    // and while it stays set each further Step rebuilds again.
    if (NeedsRebuild()) {
        Recreate();
        changed = true;
        return false;
    }
    // Runs before ApplyMaterialResistance, which reads the materials saved here.
    StartWheelMaterials();
    if (chassis->GetBody()->IsInWorld()) {
        chassis->Activate();
    }
    // Lean and steering use the speed that ReadDrive stored in the step before; this step's speed
    // is read further down.
    leanFactor = ComputeLeanFactor(speed, human);
    steering = ComputeSteering(speed, human);
    LeanInto(steering, human, dt);
    ApplyMaterialResistance(dt);
    ReadWheels();
    ReadDrive();
    // Comes after ReadDrive, which sets the reversing flag it tests.
    LimitReverseSpeed();
    return true;
}

bool Vehicle::NeedsRebuild() const {
    const BehaviourPart* parts[] = {&wheels,    &chassisPart, &steeringPart, &engine,     &transmission,
                                    &brakes,    &suspension,  &aerodynamics, &damperPart, &raycastVehiclePart,
                                    &framework, &driverInput};
    bool rebuild = changed;
    for (const BehaviourPart* part : parts) {
        rebuild = rebuild || part->changed;
    }
    // If Create fails there is still no raycastVehicle, so the next Step tries again.
    return rebuild || !raycastVehicle;
}

void Vehicle::StartWheelMaterials() {
    // The step reads the materials the wheels touched last; the coming contacts fill them again.
    for (int i = 0; i < 2; ++i) {
        previousWheelMaterial[i] = wheelMaterial[i];
        wheelMaterial[i] = -1;
    }
}

float Vehicle::ComputeSteering(float v, bool human) {
    // A human rider's steering is only shaped by the driver input settings; the gain, the
    // curvature and the smoothing below are for computer riders.
    const float shaped = kit::phys::RaycastVehicle::ShapeSteering(driverInput.data, controls.steering);
    if (human) {
        return shaped;
    }
    // A computer rider steers harder above 12 km/h and leans into the curve ahead.
    float d = shaped;
    if (v > 12) {
        // The gain grows by 1 for every 128 km/h above 12, so at 140 km/h a steering of 0.3
        // becomes 0.6.
        d *= (v - 12) * 0.0078125f + 1;
    }
    d *= steeringMultiplier;
    // The limit applies to the steering share alone; the curvature term is added afterwards, so
    // the sum may pass 1.
    if (std::fabs(d) > 1) {
        d = d > 0 ? 1.0f : -1.0f;
    }
    float s = curvatureInput * aiLeanCurvatureFactor + d * aiLeanSteerFactor;
    if (smoothingOn) {
        // The smoothed value is remembered from call to call, so the steering approaches its
        // target over several steps instead of jumping.
        smoothingValue = SmoothSteering(smoothingValue, s, aiSmoothness);
        s = smoothingValue;
    }
    return s;
}

void Vehicle::LeanInto(float s, bool human, float dt) {
    // The lean is steering times lean factor times a largest angle. Only the computer rider's
    // result is clamped here, and the controller offset is added after that clamp, so it can lead
    // beyond the limit.
    float a;
    if (human) {
        a = s * leanFactor * kHumanLeanAngle;
    } else {
        a = std::clamp(s * leanFactor * kComputerLeanAngle, -kComputerMaxLean, kComputerMaxLean);
    }
    leanAngle = a + controllerLeanOffset;
    // An override below the limit replaces the whole angle, including the controller offset.
    if (leanOverride < kLeanOverrideLimit) {
        leanAngle = leanOverride;
    }
    // Used without a test: Step gets here only with a raycastVehicle, and Create makes the
    // constraint along with it.
    upright->targetLean = leanAngle;
    // Called on each step even when the lean is unchanged, because the frames must follow the
    // chassis.
    upright->Update(dt);
}

void Vehicle::ApplyMaterialResistance(float dt) {
    const float mass = chassis->GetMass();
    const Vector3 velocity = chassis->GetLinearVelocity();
    Vector3 resistance(0, 0, 0);
    for (int i = 0; i < 2; ++i) {
        if (previousWheelMaterial[i] >= 0) {
            float r = Track::Instance()->GetMaterialResistance(previousWheelMaterial[i]);
            // The impulse takes the share dt * r of the velocity for each wheel on a material.
            // With r = 0.5, dt = 0.02 and both wheels touching, 20 m/s loses 0.4 m/s. Multiplying
            // by the mass makes the slowdown the same for light and heavy bikes.
            resistance += velocity * (-dt * r * mass);
        }
    }
    // No material or no motion leaves a zero vector, and then no impulse is applied.
    if (resistance.LengthSquared() > 0) {
        chassis->ApplyLinearImpulse(resistance);
    }
}

void Vehicle::ReadWheels() {
    // Summed over both wheels, so it must start from zero in each step.
    skidEnergy = 0;
    for (int i = 0; i < 2; ++i) {
        const kit::phys::VehicleWheelState& w = raycastVehicle->GetWheel(i);
        onGround[i] = w.onGround;
        // The contact body is looked at only when the wheel is on the ground.
        onRamp[i] = w.onGround && EntityHasProperty(w.contactBody, kPropertyRampNoCrash);
        skidEnergy += w.skid;
    }
}

void Vehicle::ReadDrive() {
    // This is the length of the velocity, so it is positive in reverse too and includes vertical
    // motion in a jump.
    speed = chassis->GetLinearVelocity().Length() * kKmhPerMetrePerSecond;
    engineRPM = raycastVehicle->GetRPM();
    // The kit's gear index is raised by one for the rest of the game.
    gear = raycastVehicle->GetGear() + 1;
    reversing = raycastVehicle->IsReversing();
    float extra = ComputeExtraTorque(speed, reversing);
    // Passed on only when it differs from what the kit vehicle already has.
    if (extra != raycastVehicle->GetExtraTorqueFactor()) {
        raycastVehicle->SetExtraTorqueFactor(extra);
    }
}

void Vehicle::LimitReverseSpeed() {
    if (!reversing) {
        return;
    }
    Vector3 current = chassis->GetLinearVelocity();
    // The limit is given in km/h and the velocity in m/s: 18 km/h becomes 5 m/s, and a bike
    // reversing at 8 m/s is scaled by 0.625. The direction stays the same. The stored speed was
    // read before this cut and keeps the higher value.
    float limit = reverseSpeedLimit / kKmhPerMetrePerSecond;
    float length = current.Length();
    if (length > limit) {
        chassis->SetLinearVelocity(current * (limit / length));
    }
}

void Vehicle::ResetLean() {
    if (upright) {
        upright->targetLean = 0;
        // Rebuilds the frames from the present pose of the chassis. The constraint ignores the
        // time argument, so its size does not matter.
        upright->Update(0.01f);
    }
}

// ---------------------------------------------------------------- [SECTION] tuning and modifiers

void Vehicle::ApplyEngineTorque(float torque) {
    if (raycastVehicle) {
        // Works on a copy, so engine.data keeps the tuned torque and repeated calls do not build
        // on each other.
        kit::phys::VehicleEngine data = engine.data;
        data.torque = torque;
        raycastVehicle->SetEngine(data);
    }
}

void Vehicle::ApplyWheelFriction(float frontFriction, float frontViscosity, float rearFriction,
                                 float rearViscosity) {
    if (raycastVehicle) {
        // Starts from the tuned wheels, so the fields not set here, maxFriction among them, return
        // to their tuned values.
        kit::phys::VehicleWheels data = wheels.data;
        data.wheel[0].friction = frontFriction;
        data.wheel[0].viscosityFriction = frontViscosity;
        data.wheel[1].friction = rearFriction;
        data.wheel[1].viscosityFriction = rearViscosity;
        raycastVehicle->SetWheels(data);
    }
}

void Vehicle::UpdateTuning() {
    if (!raycastVehicle) {
        return;
    }
    const float v = speed;
    // Only a factor above 1 has an effect: 1.5 raises the torque scale from 1.4 to 2.1 and lowers
    // the transmission ratio factor from 0.9 to 0.6. A factor of 1 or less leaves 1.4 and 0.9.
    float f = tuningSource.speedFactor ? tuningSource.speedFactor() : RulesSpeedFactor();
    float t = torqueScale;
    float r = 0.9f;
    if (f > 1) {
        t *= f;
        r = 0.9f / f;
    }
    // Grip and viscosity are taken from the front wheel and later applied to both wheels.
    const kit::phys::VehicleWheel& front = wheels.data.wheel[0];
    float grip = front.friction;
    float viscosity = front.viscosityFriction;
    float threshold =
        tuningSource.superPowersSpeed ? tuningSource.superPowersSpeed() : RulesSuperPowersSpeed();
    if (v > threshold) {
        // Grip rises with the excess speed: 10 km/h over the threshold gives h = 0.4, a grip of
        // 2.2 and 1.4 times the viscosity. Grip stays 0.01 below the wheel's maximum and viscosity
        // stops at 1.
        float h = (v - threshold) * 0.04f;
        grip = std::min(h * 2.5f + 1.2f, front.maxFriction - 0.01f);
        viscosity = std::min((h + 1) * viscosity, 1.0f);
    } else {
        // Reset only at or below the threshold; above it the multiplier keeps the value it had.
        steeringMultiplier = 1.0f;
    }

    kit::phys::VehicleSteering steer = steeringPart.data;
    steer.maxSteeringAngle =
        tuningSource.aiSteeringAngleFactor ? tuningSource.aiSteeringAngleFactor() : RulesSteeringAngle();
    steer.maxSpeedFullSteeringAngle = 5000;
    raycastVehicle->SetSteering(steer);

    kit::phys::VehicleTransmission gears = transmission.data;
    gears.primaryTransmissionRatio *= r;
    raycastVehicle->SetTransmission(gears);

    kit::phys::VehicleSuspension springs = suspension.data;
    for (int i = 0; i < 2; ++i) {
        // Added to a copy of the tuned springs, so calling this every frame does not stiffen them
        // further.
        springs.strength[i] += 100;
        springs.dampingCompression[i] += 10;
        springs.dampingRelaxation[i] += 10;
    }
    raycastVehicle->SetSuspension(springs);

    // An active engine limit wins over the torque worked out above; without this branch the next
    // tuning update would undo SetEngineLimit. Grip is then at least three times the tuned front
    // friction, still kept below the maximum.
    if (engineLimited) {
        ApplyEngineTorque(engineLimitTorque);
        float limitedGrip = std::min(std::max(3 * front.friction, grip), front.maxFriction - 0.01f);
        ApplyWheelFriction(limitedGrip, viscosity, limitedGrip, viscosity);
    } else {
        ApplyEngineTorque(t * engine.data.torque);
        ApplyWheelFriction(grip, viscosity, grip, viscosity);
    }
}

float Vehicle::SpeedLimitedTorque(float v, float lo, float hi) const {
    // Falls in a straight line from full torque at lo to none at hi: with 100 and 120, a speed of
    // 115 leaves a quarter. The division is reached only with lo < v < hi, so its divisor is above
    // zero.
    const float torque = engine.data.torque;
    if (v <= lo) {
        return torque;
    }
    if (v >= hi) {
        return 0; // lo == hi lands here too: full torque up to lo, none above
    }
    return torque * (hi - v) / (hi - lo);
}

void Vehicle::ApplyDriveModifiers(float duckAmount, bool reset, bool brakeModifiers) {
    if (!raycastVehicle) {
        return;
    }
    const float x = std::clamp(duckAmount, 0.0f, 1.0f);
    // The blend moves by this much per call, using the time of the last Step: an increment of 2
    // and a frame of 0.02 s give 0.04, so a full change takes 25 calls.
    const float rate = steeringPart.modifierDamperIncrement * frameTime;
    if (inSlide) {
        slideBlend = std::min(1.0f, slideBlend + rate);
        // The threshold switches at once, while the steering change fades in and out with the
        // blend.
        damper->collisionThreshold = damperPart.collisionThresholdInSlide;
    } else {
        slideBlend = std::max(0.0f, slideBlend - rate);
        damper->collisionThreshold = damperPart.collisionThreshold;
    }
    float m = slideModifierChoice ? steeringPart.slideModifier2 : steeringPart.slideModifier;
    kit::phys::VehicleSteering steer = steeringPart.data;
    // At blend 0 the tuned speed is untouched and at 1 it is multiplied by m; a modifier of 1.5 at
    // half blend gives 1.25.
    steer.maxSpeedFullSteeringAngle *= 1 + (m - 1) * slideBlend;

    // Spin damping grows with speed from its tuned value to the full factor: with a factor of 3,
    // half the maximum speed doubles it. A maximum of 0 would divide by zero, so the full factor
    // applies at once.
    float q = angularVelocityDampingMaxSpeed > 0
                  ? std::clamp(speed / angularVelocityDampingMaxSpeed, 0.0f, 1.0f)
                  : 1.0f;
    damper->normalSpinDamping = damperPart.normalSpinDamping * (1 + q * (angularVelocityDampingFactor - 1));
    damper->collisionSpinDamping = damperPart.collisionSpinDamping + crashDamping;
    raycastVehicle->SetSteering(steer);

    // Puts back the tuned transmission and wheels, replacing whatever UpdateTuning or
    // ScaleWheelFriction had set.
    if (reset) {
        raycastVehicle->SetTransmission(transmission.data);
        raycastVehicle->SetWheels(wheels.data);
    }

    // Ducking moves both ends of the torque fade up together: with an increase of 20, half a duck
    // adds 10 km/h to each.
    float lo = torqueLimitingMinSpeed + duckSpeedIncrease * x;
    float hi = torqueLimitingMaxSpeed + duckSpeedIncrease * x;
    ApplyEngineTorque(SpeedLimitedTorque(speed, lo, hi));

    // A fresh copy each time, so the modifiers do not multiply up over the frames, and a call
    // without them restores the tuned brakes.
    kit::phys::VehicleBrakes brakeData = brakes.data;
    if (brakeModifiers) {
        brakeData.maxBrakingTorque[0] *= FrontBrakeTorqueModifier();
        brakeData.maxBrakingTorque[1] *= RearBrakeTorqueModifier();
    }
    raycastVehicle->SetBrakes(brakeData);
}

void Vehicle::SetEngineLimit(float torque, float grip) {
    // The first limit stays until ClearEngineLimit; a second call with other values is ignored.
    if (engineLimited) {
        return;
    }
    engineLimited = true;
    // Remembered so that UpdateTuning can apply it again, also when there is no kit vehicle at
    // this moment.
    engineLimitTorque = torque;
    ApplyEngineTorque(torque);
    if (raycastVehicle) {
        kit::phys::VehicleWheels data = wheels.data;
        for (kit::phys::VehicleWheel& w : data.wheel) {
            w.friction = grip;
            // The maximum is raised along with the grip so that it does not lie below it.
            w.maxFriction = std::max(w.maxFriction, grip);
        }
        raycastVehicle->SetWheels(data);
    }
}

void Vehicle::ClearEngineLimit() {
    if (!engineLimited) {
        return;
    }
    engineLimited = false;
    // Goes back to the tuned torque times the shared scale, without the speed factor, which the
    // next UpdateTuning brings in.
    ApplyEngineTorque(torqueScale * engine.data.torque);
    if (raycastVehicle) {
        raycastVehicle->SetWheels(wheels.data);
    }
}

void Vehicle::ScaleWheelFriction(float factor) {
    if (raycastVehicle) {
        const kit::phys::VehicleWheel* w = wheels.data.wheel;
        // Scales the tuned values, not the current ones: calling it twice with 0.5 still gives
        // half, and a factor of 1 restores the tuned friction.
        ApplyWheelFriction(w[0].friction * factor, w[0].viscosityFriction * factor, w[1].friction * factor,
                           w[1].viscosityFriction * factor);
    }
}
