/*
 * Builds and tears down a bike, steps its vehicle, reads and writes its settings, follows its
 * place on the track and searches for free respawn spots. Init makes the parts; after that
 * UpdateVehicle passes driverInput to the vehicle, steps it and copies the result into the bike,
 * where the steering and lean queries find it. A world position becomes a lap count and fraction
 * through UpdateTrackPosition and ApplyTrackDistance, which compares each measurement with the
 * last one. The chassis, vehicle, rider and track can be absent, and the methods then return early
 * or give neutral values.
 */
#include "physics/Bike.h"

#include "core/Debug.h"
#include "core/GameModes.h"
#include "core/MessageServer.h"
#include "core/Serializer.h"
#include "physics/BikeController.h"
#include "physics/BikeLights.h"
#include "physics/BikeRiders.h"
#include "physics/BikeSfx.h"
#include "physics/BikeTrack.h"
#include "physics/BikeWatchdog.h"
#include "physics/CollisionListener.h"
#include "physics/CrashingBike.h"
#include "physics/PhysicsEngine.h"
#include "physics/RigidBody.h"
#include "physics/SkidMarks.h"
#include "physics/Vehicle.h"
#include "render/Clump.h"
#include "render/Hud.h"
#include "render/ParticleEmitter.h"
#include "render/ProjectedShadow.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr const char* kModelNames[kBikeModelCount] = {"veloka",   "kestov", "soltara",
                                                      "tarsk950", "orvan",  "vortan"};
// The order carries meaning: ModelOfVariant works out the model from the index. Entries 0 to 14
// repeat the first five models in model order, and from 15 on they are the sixth model. Inserting
// a name in the middle would shift the models of those after it.
constexpr const char* kVariantNames[kBikeVariantCount] = {
    "veloka_1", "kestov_1",   "soltara_1",  "tarsk950", "orvan",    "veloka_2",
    "kestov_2", "soltara_2",  "tarsk950_2", "orvan_1",  "veloka",   "kestov",
    "soltara",  "tarsk950_1", "orvan_2",    "vortan",   "vortan_1", "vortan_2"};

// The start grid by slot: lateral and distance offset in grid steps.
constexpr float kGridLaterals[kGridSlots] = {0.26f, 0.7f, 0.3f, 0.74f, 0.3f, 0.7f, 0.3f, 0.7f, 0.3f, 0.7f};
// Slot 2 stands at the front with offset 0, slots 1 and 0 come one and two steps behind it, and
// from slot 3 on the order is plain.
constexpr float kGridSteps[kGridSlots] = {-2.0f, -1.0f, 0.0f,  -3.0f, -4.0f,
                                          -5.0f, -6.0f, -7.0f, -8.0f, -9.0f};
constexpr float kGridStepMetres = 4.0f;

constexpr float kLeanToSteering = 2.864789f; // 9 / pi: a lean of 20 degrees reads 1
// 28 degrees in radians.
constexpr float kLeanDirectionAngle = 0.48869f;
constexpr float kRespawnClearance = 36.0f; // 6 m, squared
constexpr float kFastBikeSpeed = 50.0f;
// Metres along the track, since it is compared with a difference in laps times the track length.
constexpr float kFastBikeRange = 40.0f;
// A tenth of the track width, as lateral positions run from 0 to 1.
constexpr float kSameLine = 0.1f;

// Truncates toward zero, so the sign stays: 2.75 gives 0.75, but -0.25 gives -0.25 and not 0.75.
// Callers that need a wrapped value must make the argument positive first.
float Fraction(float x) { return x - std::trunc(x); }

// Called directly before the value it belongs to; keep the two calls together when adding or
// moving keys.
void AngleHint(Serializer& serializer) { serializer.Hint("angle", nullptr); }

} // namespace

// [SECTION] tables

int Bike::ModelOfVariant(int variant) {
    if (variant < 0 || variant >= kBikeVariantCount)
        variant = 0;
    // Variant 7 gives 7 % 5 = 2, the model "soltara"; 15, 16 and 17 give 5, which the remainder
    // could never reach.
    return variant >= 15 ? 5 : variant % 5;
}

const char* Bike::ModelName(int model) {
    // An index out of range falls back to the first name without a warning.
    return kModelNames[model >= 0 && model < kBikeModelCount ? model : 0];
}

const char* Bike::VariantName(int variant) {
    return kVariantNames[variant >= 0 && variant < kBikeVariantCount ? variant : 0];
}

std::string Bike::VariantFolder(int variant) {
    return std::string("<PP>\\Bikes\\") + VariantName(variant) + "\\";
}

// Unlike VariantFolder, the result carries no prefix before the first backslash, and it is built
// from the model, so several variants share one folder.
std::string Bike::ModelFolder(int model) { return std::string("\\Bikes\\") + ModelName(model) + "\\"; }

// Corrects a bad variant instead of refusing it, so the caller goes on with a usable index. The
// range in the message is fixed text and has to be changed along with kBikeVariantCount.
int Bike::CheckVariant(int variant, const char* caller) {
    if (variant >= 0 && variant < kBikeVariantCount)
        return variant;
    DebugWarning("%s: bike variant %d is not 0..17, using variant 0\n", caller, variant);
    return 0;
}

constexpr int kShadowRasterSize = 64;

namespace {
// Set once for all bikes and copied by each of them. The constructor takes the boost, wheelie and
// heat haze emitters, so these must be set before a bike is made; the power slide emitters are
// picked up later by TakePlayerParticles.
Bike::SharedParticles sharedParticles;
struct SparkParticles {
    ParticleEmitter* trail = nullptr;
    ParticleEmitter* sparks = nullptr;
    ParticleEmitter* glow = nullptr;
};
// One set for each of the players 0 and 1; other ids are ignored by both the setter and
// TakePlayerParticles.
SparkParticles sparkParticles[2];
} // namespace

void Bike::SetSharedParticles(const SharedParticles& systems) { sharedParticles = systems; }

void Bike::SetSparkParticles(int player, ParticleEmitter* trail, ParticleEmitter* sparks,
                             ParticleEmitter* glow) {
    if (player == 0 || player == 1)
        sparkParticles[player] = {trail, sparks, glow};
}

// Needs the rider to be set, because the rider's id chooses the set. Without a rider, or with an
// id other than 0 or 1, the bike keeps the emitters it has.
void Bike::TakePlayerParticles() {
    const int player = rider ? rider->GetId() : -1;
    if (player != 0 && player != 1)
        return;
    const SparkParticles& sparks = sparkParticles[player];
    // The three are replaced together as soon as one of them is set, so a null among them clears
    // the bike's own pointer. If all three are null, the old ones stay.
    if (sparks.trail || sparks.sparks || sparks.glow) {
        effects.sparkTrailEmitter = sparks.trail;
        effects.sparkEmitter = sparks.sparks;
        effects.sparkGlowEmitter = sparks.glow;
    }
    if (ParticleEmitter* slide = sharedParticles.powerSlide[player])
        effects.powerSlideEmitter = slide;
}

Bike::Bike()
    : watchdog(std::make_unique<BikeWatchdog>(this)), skidMarks(std::make_unique<SkidMarks>()),
      projectedShadow(std::make_unique<ProjectedShadow>()) {
    // A bike whose shadow cannot be made has none.
    if (!projectedShadow->Create(kShadowRasterSize))
        projectedShadow.reset();
    std::copy(std::begin(sharedParticles.boost), std::end(sharedParticles.boost), effects.boostEmitters);
    effects.wheelieEmitter = sharedParticles.wheelie;
    effects.heatHazeEmitter = sharedParticles.heatHaze;
}

Bike::~Bike() {
    // No particle system keeps following a bike that is gone.
    for (ParticleEmitter* system : {effects.sparkTrailEmitter, effects.sparkEmitter, effects.sparkGlowEmitter,
                                    effects.heatHazeEmitter}) {
        // The emitters are shared between bikes, so one that already follows another bike is left
        // as it is.
        if (system && system->GetFollowedObject() == this)
            system->SetFollowedObject(nullptr);
    }
    // An id of 0 counts as not registered.
    if (listenerId != 0)
        MessageServer::Instance()->UnregisterListener(this);
    // The parts are released by hand to fix their order; left to the compiler, they would go in
    // reverse order of declaration after this body. The listener goes first because it was made
    // with the chassis body and a pointer to this bike.
    chassisListener.reset();
    DestroyEnvMapFrames();
    crashing.reset();
    ReleaseModel();
    lights.reset();
    sfx.reset();
    shadowModel.reset();
    vehicle.reset();
    frames.clear();
}

// Returns true even without a chassis body: the bike then has no vehicle and no collision
// listener, and the methods that use the vehicle test for it. The model is loaded before the frame
// lists are filled and the wheels looked up.
bool Bike::Init(int newVariant, int riderIndex) {
    variant = CheckVariant(newVariant, "Bike::Init");
    model = ModelOfVariant(variant);
    slot = riderIndex;
    LoadModel();
    FillFrameLists();
    FindWheelFrames();
    CreateEnvMapFrames();
    crashing = std::make_unique<CrashingBike>();
    crashing->LoadShapes(this);
    crash.crashVariant = 0;
    LoadShadowModel();
    chassis = GetChassisBody(riderIndex);
    if (!chassis) {
        DebugError("Bike::Init: no chassis body for rider %d\n", riderIndex);
    } else {
        vehicle = std::make_unique<Vehicle>(chassis);
        vehicle->Create();
        // The level's chassis bodies outlive the bikes of a restart: the previous bike's
        // motion stays on the body until it is placed, so a new bike starts at rest.
        chassis->SetLinearVelocity(Vector3());
        chassis->SetAngularVelocity(Vector3());
        // The vehicle holds its own copies of the two limits; SerializeTorqueLimit renews them
        // after settings are read.
        vehicle->torqueLimitingMinSpeed = tuning.torqueLimitingMinSpeed;
        vehicle->torqueLimitingMaxSpeed = tuning.torqueLimitingMaxSpeed;
        // Copies the suspension geometry into the bike's own vector type, front wheel at 0 and
        // rear at 1. FindRespawnHeight casts its wheel rays from these copies, so they must match
        // the suspension the vehicle was created with.
        for (int i = 0; i < 2; ++i) {
            const auto& suspension = vehicle->suspension.data;
            wheels[i].hardPoint =
                Vector3(suspension.hardpoint[i].x, suspension.hardpoint[i].y, suspension.hardpoint[i].z);
            wheels[i].suspensionDirection =
                Vector3(suspension.direction[i].x, suspension.direction[i].y, suspension.direction[i].z);
            wheels[i].suspensionLength = suspension.length[i];
            wheels[i].radius = vehicle->wheels.data.wheel[i].radius;
        }
        chassisListener = std::make_unique<CollisionListener>(chassis, this, 0);
    }
    if (MessageServer::Instance()->IsRunning())
        Register();
    lights = std::make_unique<BikeLights>(this);
    sfx = std::make_unique<BikeSfx>();
    sfx->SetBike(this);
    handling.boostRamp = 0.0f;
    // Overwrites the boost and mass shift tuning, so settings read before Init would lose those
    // values. Read them afterwards.
    SetBoostAndMassShiftDefaults();
    handling.wheelieTime = 0.0f;
    return true;
}

// Does nothing until Init has made the sound object.
void Bike::InitSfx() {
    if (!sfx)
        return;
    sfx->SetBike(this);
    sfx->Init();
}

Vector3 Bike::GetLinearVelocity() const { return chassis ? chassis->GetLinearVelocity() : Vector3(); }

// Forward is the chassis's local x axis turned into the world. A bike at rest gives a dot product
// of 0 and counts as not moving forward, and so does a bike without a chassis, whose velocity is
// zero.
bool Bike::IsMovingForward() const {
    const Vector3 forward = (chassis ? chassis->GetRotation() : rotation).Rotate(Vector3(1.0f, 0.0f, 0.0f));
    return GetLinearVelocity().Dot(forward) > 0.0f;
}

void Bike::UpdateVehicle(float dt) {
    if (!vehicle || IsRiderInactive() || PhysicsEngine::IsHeld())
        return;
    kit::phys::DriverControls controls;
    controls.steering = driverInput.steering;
    // One pedal axis serves both controls: negative is throttle, positive is brake. A pedal of
    // -0.6 gives throttle 0.6 and brake 0, so the two are never applied together.
    controls.throttle = std::max(-driverInput.pedal, 0.0f);
    controls.brake = std::max(driverInput.pedal, 0.0f);
    controls.handbrake = driverInput.handbrake;
    vehicle->SetControls(controls);
    vehicle->leanOverride = driverInput.leanOver;
    vehicle->controllerLeanOffset = driverInput.wobble;
    vehicle->ApplyDriveModifiers(driverInput.duck, false, driverInput.brakeModifiers);
    BikeController* controller = GetController();
    // The second argument is true only for a controller that reports 0 for computer control; a
    // bike without a controller is treated like a computer-controlled one.
    const bool stepped = vehicle->Step(dt, controller ? controller->IsComputerControlled() == 0 : false);
    // The readings are refreshed even when Step returns false. This comes before FinishVehicleStep
    // so that it finds the position, speed and lean of this step.
    ReadVehicle();
    FinishVehicleStep(dt, !stepped);
}

void Bike::ReadVehicle() {
    if (!vehicle || !chassis)
        return;
    position = chassis->GetPosition();
    rotation = chassis->GetRotation();
    // The sign comes from the chassis velocity: a vehicle speed of 30 while rolling backwards is
    // stored as -30. The steering curves take the absolute value again.
    speed = IsMovingForward() ? vehicle->speed : -vehicle->speed;
    leanAngle = vehicle->leanAngle;
    vehicleReadings.leanFactor = vehicle->leanFactor;
    vehicleReadings.groundContact = vehicle->HasGroundContact();
    vehicleReadings.gear = vehicle->gear;
    vehicleReadings.autoDuckStartTime = vehicle->autoDuckStartTime;
    vehicleReadings.autoDuckEndTime = vehicle->autoDuckEndTime;
    // Index 1 is the rear wheel.
    vehicleReadings.rearWheelContact = vehicle->wheelContactPoint[1];
    vehicleReadings.forward = rotation.Rotate(Vector3(1.0f, 0.0f, 0.0f));
}

BikeController* Bike::GetController() const { return rider ? rider->GetController() : nullptr; }

// [SECTION] settings ("car")

void Bike::SetBoostAndMassShiftDefaults() {
    tuning.boostForce = 20.0f;
    tuning.jackBoostForce = 20.0f;
    tuning.jackBoostTime = 2.5f;
    tuning.minBoostSpeed = 100.0f;
    tuning.maxBoostSpeed = 250.0f;
    tuning.maxBoostAmount = 0.8f;
    tuning.wheelieBoostAmount = 0.02f;
    tuning.massShiftLimit = 0.8f;
    tuning.maxMassShiftForward = 0.8f;
    tuning.maxMassShiftForwardOffset = 0.003333f;
    tuning.massShiftScaleForward = 1.0f;
    tuning.maxMassShiftForwardStoppie = 0.8f;
    tuning.massShiftScaleForwardStoppie = 1.0f;
    tuning.maxMassShiftBackward = 1.2f;
    tuning.massShiftScaleBackward = 1.0f;
    tuning.wheelieExtraTorque = 100.0f;
    tuning.massOffsetSmoothing = 0.95f;
    tuning.minMassShiftSpeed = 120.0f;
    tuning.maxMassShiftSpeed = 180.0f;
    tuning.massShiftIncrementIn1 = 10.0f;
    tuning.massShiftIncrementIn2 = 0.5f;
    tuning.massShiftIncrementOut1 = 10.0f;
    tuning.massShiftIncrementOut2 = 0.5f;
    tuning.massShiftIncrementMaxSpeed = 200.0f;
    tuning.wheelieForce = 3.0f;
    tuning.wheelieDampenAngularVelocity = 2.0f;
    tuning.stoppieDampenAngularVelocity = 2.0f;
    tuning.wheelieAirResistance = 0.0f;
}

// The helpers without a section of their own (slides, crash damping, torque limit) put their keys
// directly into "car", so their names must not clash there.
void Bike::Serialize(Serializer& s, const char* name) {
    // The settings file's order: the blocks, the chassis offset, the controls, the noise,
    // the slides, the crash damping, the boost, the mass shift, the torque limit.
    s.BeginSection("car", name);
    SerializeBlocks(s);
    s.SerializeVector3("Chassis Offset", tuning.chassisOffset);
    SerializeControls(s);
    s.SerializeVector3("Bike noise", tuning.bikeNoise);
    SerializeSlides(s);
    SerializeCrashDamping(s);
    SerializeBoost(s);
    SerializeMassShift(s);
    SerializeTorqueLimit(s);
    s.EndSection();
}

// A part that does not exist is skipped along with its hints, so a bike without a chassis body has
// no "Vehicle" block.
void Bike::SerializeBlocks(Serializer& s) {
    if (vehicle)
        s.SerializeObject("Vehicle", vehicle.get());
    if (lights) {
        s.Hint("popup", nullptr);
        s.Hint("popup", nullptr);
        s.SerializeObject("Lights", lights.get());
    }
    if (sfx) {
        s.Hint("popup", nullptr);
        s.SerializeObject("Sfx", sfx.get());
    }
    if (crashing) {
        s.Hint("popup", nullptr);
        s.SerializeObject("Crashing", crashing.get());
    }
}

// The values feed SteeringCurve: the first three are base factors for the three steering queries,
// the last four shape the curve they have in common.
void Bike::SerializeControls(Serializer& s) {
    s.BeginSection("Controls", "");
    s.SerializeFloat("linear steering factor", tuning.linearSteeringFactor);
    s.SerializeFloat("proportional steering speed", tuning.proportionalSteeringSpeed);
    s.SerializeFloat("proportional reset speed", tuning.proportionalResetSpeed);
    s.SerializeFloat("steeringSpeedFactor", tuning.steeringSpeedFactor);
    s.SerializeFloat("steeringSpeedFactorSpeed", tuning.steeringSpeedFactorSpeed);
    AngleHint(s);
    s.SerializeFloat("steeringInertiaAngle", tuning.steeringInertiaAngle);
    s.SerializeFloat("steeringInertiaSpeed", tuning.steeringInertiaSpeed);
    s.EndSection();
}

void Bike::SerializeSlides(Serializer& s) {
    AngleHint(s);
    s.SerializeFloat("Slide Amount", tuning.slideAmount);
    AngleHint(s);
    s.SerializeFloat("Slide Amount 2", tuning.slideAmount2);
    AngleHint(s);
    s.SerializeFloat("Slide Amount 3", tuning.slideAmount3);
    s.SerializeFloat("Slide Damper Increment in", tuning.slideDamperIncrementIn);
    s.SerializeFloat("Slide Damper Increment out", tuning.slideDamperIncrementOut);
    s.SerializeFloat("Slide Damper Increment in 2", tuning.slideDamperIncrementIn2);
    s.SerializeFloat("Slide Damper Increment out 2", tuning.slideDamperIncrementOut2);
    s.SerializeFloat("slideDamper3Smoothing", tuning.slideDamper3Smoothing);
    s.SerializeFloat("minAcceleratorForSliding", tuning.minAcceleratorForSliding);
    s.SerializeFloat("minBrakeForSliding", tuning.minBrakeForSliding);
    s.SerializeFloat("minLeaningForSliding", tuning.minLeaningForSliding);
    s.SerializeFloat("timeToSlide", tuning.timeToSlide);
    s.SerializeFloat("leanSlideReduceFactor", tuning.leanSlideReduceFactor);
    s.SerializeFloat("steeringWhileSlidingFactor", tuning.steeringWhileSlidingFactor);
    s.SerializeFloat("maxTimeWithoutAccelerator", tuning.maxTimeWithoutAccelerator);
    s.SerializeFloat("minSpeedToSlide", tuning.minSpeedToSlide);
    s.SerializeFloat("maxSteeringForStoppie", tuning.maxSteeringForStoppie);
    s.SerializeFloat("maxSteeringForWheelie", tuning.maxSteeringForWheelie);
    s.SerializeFloat("minBrakeTimerForSliding", tuning.minBrakeTimerForSliding);
    AngleHint(s);
    s.SerializeFloat("additionalTilt", tuning.additionalTilt);
    AngleHint(s);
    s.SerializeFloat("slideRandomRotation", tuning.slideRandomRotation);
    AngleHint(s);
    s.SerializeFloat("slideRandomRotation2", tuning.slideRandomRotation2);
    s.SerializeFloat("slideAirResistance", tuning.slideAirResistance);
    s.SerializeFloat("curveSlideMultiplierSteering", tuning.curveSlideMultiplierSteering);
    s.SerializeFloat("curveSlideMultiplierAccelerator", tuning.curveSlideMultiplierAccelerator);
    s.SerializeFloat("curveSlideAmountStart", tuning.curveSlideAmountStart);
    s.SerializeFloat("curveSlideAmountStop", tuning.curveSlideAmountStop);
    s.SerializeFloat("curveSlideAcceleratorExtra", tuning.curveSlideAcceleratorExtra);
    s.SerializeFloat("curveSlideTimer", tuning.curveSlideTimer);
    s.SerializeFloat("curveSlideTimerExtra", tuning.curveSlideTimerExtra);
    s.SerializeFloat("curveSlideDelayMin", tuning.curveSlideDelayMin);
    s.SerializeFloat("curveSlideDelayMax", tuning.curveSlideDelayMax);
    s.SerializeFloat("curveSlideDelayMaxSpeed", tuning.curveSlideDelayMaxSpeed);
}

void Bike::SerializeCrashDamping(Serializer& s) {
    s.SerializeFloat("crashDampingTime", tuning.crashDampingTime);
    s.SerializeFloat("crashDampingFactor", tuning.crashDampingFactor);
    s.SerializeFloat("trafficCrashDampingTime", tuning.trafficCrashDampingTime);
}

void Bike::SerializeBoost(Serializer& s) {
    s.BeginSection("Boost", "");
    s.SerializeFloat("boost force", tuning.boostForce);
    s.SerializeFloat("jack boost force", tuning.jackBoostForce);
    s.SerializeFloat("jack boost time", tuning.jackBoostTime);
    s.SerializeFloat("min boost speed", tuning.minBoostSpeed);
    s.SerializeFloat("max boost speed", tuning.maxBoostSpeed);
    s.SerializeFloat("maxBoostAmount", tuning.maxBoostAmount);
    s.SerializeFloat("wheelie boost amount", tuning.wheelieBoostAmount);
    s.EndSection();
}

void Bike::SerializeMassShift(Serializer& s) {
    s.BeginSection("Mass shift", "");
    s.SerializeFloat("mass shift Limit", tuning.massShiftLimit);
    s.SerializeFloat("max. mass shift forward", tuning.maxMassShiftForward);
    s.SerializeFloat("max. mass shift forward offset", tuning.maxMassShiftForwardOffset);
    s.SerializeFloat("mass shift scale forward", tuning.massShiftScaleForward);
    s.SerializeFloat("max. mass shift forward stoppie", tuning.maxMassShiftForwardStoppie);
    s.SerializeFloat("mass shift scale forward stoppie", tuning.massShiftScaleForwardStoppie);
    s.SerializeFloat("max. mass shift backward", tuning.maxMassShiftBackward);
    s.SerializeFloat("mass shift scale backward", tuning.massShiftScaleBackward);
    s.SerializeFloat("wheelie extra torque", tuning.wheelieExtraTorque);
    s.SerializeFloat("mass offset smoothing", tuning.massOffsetSmoothing);
    s.SerializeFloat("min. mass shift speed", tuning.minMassShiftSpeed);
    s.SerializeFloat("max. mass shift speed", tuning.maxMassShiftSpeed);
    s.SerializeFloat("massShiftIncrementIn1", tuning.massShiftIncrementIn1);
    s.SerializeFloat("massShiftIncrementIn2", tuning.massShiftIncrementIn2);
    s.SerializeFloat("massShiftIncrementOut1", tuning.massShiftIncrementOut1);
    s.SerializeFloat("massShiftIncrementOut2", tuning.massShiftIncrementOut2);
    s.SerializeFloat("massShiftIncrementMaxSpeed", tuning.massShiftIncrementMaxSpeed);
    s.SerializeFloat("wheelie force", tuning.wheelieForce);
    s.SerializeFloat("wheelieDampenAngularVelocity", tuning.wheelieDampenAngularVelocity);
    s.SerializeFloat("stoppieDampenAngularVelocity", tuning.stoppieDampenAngularVelocity);
    s.SerializeFloat("wheelieAirResistance", tuning.wheelieAirResistance);
    s.EndSection();
}

void Bike::SerializeTorqueLimit(Serializer& s) {
    s.SerializeFloat("torqueLimitingMinSpeed", tuning.torqueLimitingMinSpeed);
    s.SerializeFloat("torqueLimitingMaxSpeed", tuning.torqueLimitingMaxSpeed);
    // Settings can be read after Init has already copied the limits, so they are passed on again
    // here. Without this the vehicle would go on with the old ones.
    if (vehicle) {
        vehicle->torqueLimitingMinSpeed = tuning.torqueLimitingMinSpeed;
        vehicle->torqueLimitingMaxSpeed = tuning.torqueLimitingMaxSpeed;
    }
}

// [SECTION] track position, laps and the start grid

void Bike::SetTrackPosition(float total) {
    trackPlace.totalTrackPosition = total;
    trackPlace.lapCount = static_cast<int>(std::trunc(total));
    trackPlace.lapFraction = total - static_cast<float>(trackPlace.lapCount);
    trackPlace.previousLapFraction = trackPlace.lapFraction;
}

void Bike::ApplyTrackDistance(float measured) {
    // A measurement more than a tenth of a lap away from the last one (crossings,
    // shortcuts) is ignored for this frame. A bike not measured yet (placed by its
    // chassis, not by a track position) takes its first measurement wherever it is.
    const bool measuredBefore = trackPlace.previousLapFraction != TrackPlace::kNotMeasured;
    // Adding 100 keeps the argument positive, so the difference wraps around the lap. From 0.95 to
    // 0.02 it gives 0.93, a short move over the line, which is accepted; from 0.2 to 0.7 it gives
    // 0.5, and the old fraction stays.
    const float moved = Fraction(trackPlace.previousLapFraction - measured + 100.0f);
    trackPlace.lapFraction =
        (!measuredBefore || moved < 0.1f || moved > 0.9f) ? measured : trackPlace.previousLapFraction;
    // With both fractions equal, a first measurement cannot trigger either of the lap tests below.
    if (!measuredBefore)
        trackPlace.previousLapFraction = trackPlace.lapFraction;
    // The fraction falling from the last tenth into the first means the line was crossed forwards;
    // the reverse below takes the lap back, so rolling to and fro over the line gains nothing.
    if (trackPlace.lapFraction < 0.1f && trackPlace.previousLapFraction >= 0.9f)
        ++trackPlace.lapCount;
    if (trackPlace.lapFraction > 0.9f && trackPlace.previousLapFraction <= 0.1f)
        --trackPlace.lapCount;
    trackPlace.previousLapFraction = trackPlace.lapFraction;
    trackPlace.totalTrackPosition = static_cast<float>(trackPlace.lapCount) + trackPlace.lapFraction;
    // Updated only while the rider is riding, so after a fall these keep the last place where he
    // still was.
    if (rider && rider->IsRiding()) {
        trackPlace.lastSafeTrackPosition = trackPlace.totalTrackPosition;
        trackPlace.lastSafeLapFraction = trackPlace.lapFraction;
    }
}

// Gives 0 at the left edge and 1 at the right, and values outside that range for a point beside
// the track. On a 10 m wide track a point 2.5 m from the left edge gives 0.25. The width pointer
// may be null; if the edges coincide, the result is the middle, which avoids a division by zero.
float Bike::LateralBetween(const Vector3& point, const Vector3& left, const Vector3& right, float* width) {
    Vector3 edge = right - left;
    const float w = edge.Length();
    if (width)
        *width = w;
    if (w <= 0.0f)
        return 0.5f;
    edge *= 1.0f / w;
    return (point - left).Dot(edge) / w;
}

float Bike::GridLateral(int slot) { return kGridLaterals[std::clamp(slot, 0, kGridSlots - 1)]; }

float Bike::GridOffsetSteps(int slot) { return kGridSteps[std::clamp(slot, 0, kGridSlots - 1)]; }

float Bike::GridOffset(int slot, float trackLength, int gameMode, float rabbitLead) {
    if (trackLength <= 0.0f)
        return 0.0f;
    // In this mode slot 1 starts ahead of the line by the given lead, in metres, instead of taking
    // its grid place.
    if (gameMode == kGameModeJackBike && slot == 1)
        return rabbitLead / trackLength;
    // The result is a fraction of a lap: slot 3 on a 2000 m track gives -3 * 4 / 2000 = -0.006.
    // The test above keeps a missing track length out of the division.
    return GridOffsetSteps(slot) * (kGridStepMetres / trackLength);
}

// [SECTION] steering curves, boost and mass shift queries

float Bike::SteeringCurve(float speed, float lean, float factor, float speedFactor, float speedFactorSpeed,
                          float inertiaAngle, float inertiaSpeed) {
    const float v = std::fabs(speed);
    float scale = 1.0f;
    // Blends from 1 at rest toward speedFactor: at half of speedFactorSpeed with a factor of 0.5,
    // scale is 0.25 + 0.5 = 0.75. As v is not negative, the test also rules out a division by
    // zero.
    if (v < speedFactorSpeed) {
        const float r = v / speedFactorSpeed;
        scale = r * speedFactor + (1.0f - r);
    }
    float angle = inertiaAngle;
    // The inertia angle grows in proportion to speed until inertiaSpeed, so leaning hardly affects
    // steering at a crawl.
    if (v < inertiaSpeed)
        angle = v / inertiaSpeed * angle;
    // An upright bike has a cosine of 1 and keeps the full factor. At a lean of 20 degrees the
    // factor is multiplied by the cosine of angle itself, and the side of the lean makes no
    // difference.
    return std::cos(lean * kLeanToSteering * angle) * scale * factor;
}

// This and the next two queries use the same curve and differ only in the base factor, so a change
// to the curve's tuning affects all three.
float Bike::GetSteeringFactor() const {
    return SteeringCurve(speed, leanAngle, tuning.linearSteeringFactor, tuning.steeringSpeedFactor,
                         tuning.steeringSpeedFactorSpeed, tuning.steeringInertiaAngle,
                         tuning.steeringInertiaSpeed);
}

float Bike::GetSteeringSpeed() const {
    return SteeringCurve(speed, leanAngle, tuning.proportionalSteeringSpeed, tuning.steeringSpeedFactor,
                         tuning.steeringSpeedFactorSpeed, tuning.steeringInertiaAngle,
                         tuning.steeringInertiaSpeed);
}

float Bike::GetSteeringResetSpeed() const {
    return SteeringCurve(speed, leanAngle, tuning.proportionalResetSpeed, tuning.steeringSpeedFactor,
                         tuning.steeringSpeedFactorSpeed, tuning.steeringInertiaAngle,
                         tuning.steeringInertiaSpeed);
}

// Gives the shift as a share of its maximum: in a wheelie 0.4 of 0.8 is 0.5. The backward share is
// made positive. Outside a wheelie or stoppie, or with a maximum of 0, the result is 0.
float Bike::GetMassShiftFactor() const {
    if (handling.wheelie)
        return tuning.maxMassShiftForward != 0.0f ? handling.massShift / tuning.maxMassShiftForward : 0.0f;
    if (handling.stoppie)
        return tuning.maxMassShiftBackward != 0.0f
                   ? std::fabs(handling.massShift / tuning.maxMassShiftBackward)
                   : 0.0f;
    return 0.0f;
}

// Chooses the maximum by the sign of the smoothed shift and not by the wheelie and stoppie flags,
// so it can still fade out after they are cleared. A shift of -0.6 with a maximum of 1.2 gives
// 0.5.
float Bike::GetSmoothedMassShiftFactor() const {
    if (handling.smoothedMassShift >= 0.0f)
        return tuning.maxMassShiftForward != 0.0f ? handling.smoothedMassShift / tuning.maxMassShiftForward
                                                  : 0.0f;
    return tuning.maxMassShiftBackward != 0.0f
               ? std::fabs(handling.smoothedMassShift / tuning.maxMassShiftBackward)
               : 0.0f;
}

// Takes an absolute amount, while AddBoost takes a share of the maximum.
void Bike::SetBoostAmount(float amount) { handling.boostAmount = std::min(amount, tuning.maxBoostAmount); }

// With a maximum of 0.8 a fraction of 0.25 adds 0.2; a negative fraction drains the boost down to
// 0 at the lowest. The HUD is updated only for human riders and receives the filled share, hence
// the test for a maximum above 0.
void Bike::AddBoost(float fraction, bool updateHud) {
    handling.boostAmount =
        std::clamp(handling.boostAmount + fraction * tuning.maxBoostAmount, 0.0f, tuning.maxBoostAmount);
    if (updateHud && rider && rider->IsHuman() && tuning.maxBoostAmount > 0.0f)
        Hud::Instance()->SetNitroAmount(rider->GetId(), handling.boostAmount / tuning.maxBoostAmount);
}

bool Bike::IsBoostButtonDown() const {
    const BikeController* controller = GetController();
    return controller && controller->IsBoostButtonDown();
}

// The sign is opposite to that of leanAngle, and leans within the limit on either side count as
// upright.
int Bike::GetLeanDirection() const {
    if (leanAngle < -kLeanDirectionAngle)
        return 1;
    if (leanAngle > kLeanDirectionAngle)
        return -1;
    return 0;
}

// [SECTION] respawn placement

float Bike::MirrorLateral(float lateral) {
    // Moves to the other side but not to the exact mirror point: 0.3 becomes 0.8 and 0.7 becomes
    // 0.2. Near an edge the result would leave the track, as 0.05 gives 1.05, and the middle is
    // taken instead.
    const float mirrored = (lateral < 0.5f ? 1.1f : 0.9f) - lateral;
    return mirrored < 0.0f || mirrored > 1.0f ? 0.5f : mirrored;
}

Bike::SpotSearch Bike::FindFreeSpot(float total, float lateral, float step, float trackLength,
                                    const std::vector<OtherBike>& others, SpotAt spotAt, void* context) {
    SpotSearch search;
    search.total = total;
    search.lateral = lateral;
    // Mirroring can cycle between lines (several fast bikes behind on alternate lines),
    // so the search stops after a fixed number of passes and keeps the last spot.
    while (search.passes < kMaxSpotPasses) {
        ++search.passes;
        bool valid = true;
        Vector3 spot = spotAt(Fraction(search.total), search.lateral, context);
        // Each change of the spot takes effect at once for the bikes later in the list, while the
        // earlier ones were tested against the old spot. That is why any change makes the pass
        // invalid and the whole list is tested again.
        for (const OtherBike& other : others) {
            // Compares world positions, so it also catches bikes that are on another lap. Each hit
            // moves the spot back along the track by one step.
            if ((other.position - spot).LengthSquared() < kRespawnClearance) {
                search.total -= step;
                valid = false;
                spot = spotAt(Fraction(search.total), search.lateral, context);
            }
            // Metres by which the other bike trails the spot: totals of 2.50 and 2.49 on a 2000 m
            // track give 20. Totals include whole laps, so a bike a full lap behind is far out of
            // range here.
            const float behind = (search.total - other.totalTrackPosition) * trackLength;
            // A fast bike coming up from behind on nearly the same line would run into the placed
            // one, so the spot changes sides rather than moving back.
            if (other.speed > kFastBikeSpeed && behind >= 0.0f && behind <= kFastBikeRange &&
                std::fabs(other.lateral - search.lateral) <= kSameLine) {
                search.lateral = MirrorLateral(search.lateral);
                valid = false;
                spot = spotAt(Fraction(search.total), search.lateral, context);
            }
        }
        if (valid) {
            search.valid = true;
            return search;
        }
    }
    // The caller gets the last spot tried, without valid being set. The 16 in the text is fixed
    // and should follow kMaxSpotPasses.
    DebugWarning("Bike::ResetBikeToTrackSpacePosition: no free spot after 16 passes\n");
    return search;
}

Vector3 Bike::GetChassisPosition() const { return chassis ? chassis->GetPosition() : position; }

// The order matters: ApplyTrackDistance settles lapFraction, which gives the two track edges, and
// these give the lateral position needed for the direction and the shadow color. If the
// measurement is rejected, everything below uses the previous fraction.
void Bike::UpdateTrackPosition() {
    BikeTrack* track = BikeTrack::Get();
    if (!track)
        return;
    const Vector3 at = GetChassisPosition();
    ApplyTrackDistance(track->FindDistance(at, slot));
    const Vector3 left = track->TrackSpaceToWorld(trackPlace.lapFraction, 0.0f, nullptr);
    const Vector3 right = track->TrackSpaceToWorld(trackPlace.lapFraction, 1.0f, nullptr);
    trackPlace.lateral = LateralBetween(at, left, right, &trackPlace.trackWidth);
    trackPlace.trackEdgeDirection = right - left;
    trackPlace.trackEdgeDirection.Normalize();
    // Called only for the direction it writes; the returned position is not needed.
    track->TrackSpaceToWorld(trackPlace.lapFraction, trackPlace.lateral, &trackPlace.trackDirection);
    trackPlace.trackDirection.Normalize();
    trackPlace.shadowColor = track->GetShadowColor(trackPlace.lapFraction, trackPlace.lateral);
}

void Bike::InitTrackPosition() {
    life.contactCounter = 0.0f;
    UpdateTrackPosition();
}

// Lowers the bike in 16 steps from 0.5 to -0.5 relative to the given position and stops as soon as
// a wheel ray meets the track. The result is an offset to the height, not a height in the world.
float Bike::FindRespawnHeight(const Vector3& at, const Quaternion& bikeRotation) const {
    BikeTrack* track = BikeTrack::Get();
    if (!track)
        return 0.0f;
    constexpr int kSteps = 16;
    constexpr float kStep = 1.0f / 15.0f;
    for (int i = 0; i < kSteps; ++i) {
        const float h = 0.5f - static_cast<float>(i) * kStep;
        // Both wheels are tried at each height, so on a slope the one that touches first decides.
        for (const WheelGeometry& wheel : wheels) {
            const Vector3 from = at + bikeRotation.Rotate(wheel.hardPoint) + Vector3(0.0f, h, 0.0f);
            // The ray is a fifth longer than suspension and wheel together: 0.3 and 0.3 give 0.72.
            // This holds as long as the suspension direction has length 1.
            const Vector3 along = bikeRotation.Rotate(wheel.suspensionDirection) *
                                  (1.2f * (wheel.suspensionLength + wheel.radius));
            Vector3 hit;
            if (track->CastRay(from, from + along, &hit))
                return h + kStep;
        }
    }
    // No wheel ray hits: the height stays as it is.
    return 0.0f;
}
