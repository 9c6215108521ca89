#pragma once
// The raycast vehicle: a chassis body carried by wheel rays, with its own engine,
// gears, clutch, brakes, aerodynamics, driver-input shaping and tyre friction. It is
// built for two wheels in line (0 front, 1 rear), as a motorbike has them.
//
// Every component is plain data and may be set again at any time; the next Update
// uses it, nothing is rebuilt. Update runs once per world step (the owner's action
// calls it with the step time) and works only through impulses on the chassis: the
// solver step that follows adds gravity and contacts.
//
// Chassis axes: x forward, y up, z to the right. A positive steering value turns
// right. The wheel rays are cast through a phantom around the vehicle; the phantom's
// listener may refuse bodies, and the own chassis is always passed through.
#include "kit/phys/Types.h"
#include "kit/phys/World.h"

namespace kit::phys {

class Body;

constexpr int kVehicleWheelCount = 2;
constexpr int kVehicleGearCount = 5;

struct VehicleWheel {
    float radius = 0.4f;
    float width = 0.25f;
    float friction = 1.25f;
    float viscosityFriction = 0.05f; // per m/s of slip
    float maxFriction = 10.0f;
    float mass = 15.0f; // spin inertia 1/2 m r^2 while in the air
};

struct VehicleWheels {
    VehicleWheel wheel[kVehicleWheelCount];
};

struct VehicleChassis {
    float mass = 250.0f;
    int coordinateSystem = 1; // 1: the axes above (the only one there is)
    float unitInertiaRoll = 0.3f, unitInertiaYaw = 0.3f, unitInertiaPitch = 0.5f;
};

struct VehicleSteering {
    float maxSteeringAngle = 0.3490658f;     // radians
    float maxSpeedFullSteeringAngle = 58.0f; // km/h; above it the angle falls with 1/v^2
    bool doesSteer[kVehicleWheelCount] = {true, false};
};

struct VehicleEngine {
    float minRPM = 500, optRPM = 4500, maxRPM = 6000;
    float torque = 300;
    float torqueFactorAtMinRPM = 1.0f, torqueFactorAtMaxRPM = 1.0f;
    float resistanceFactorAtMinRPM = 0.05f, resistanceFactorAtOptRPM = 0.1f, resistanceFactorAtMaxRPM = 0.3f;
    float clutchSlipRPM = 2000;
};

struct VehicleTransmission {
    float downshiftRPM = 2500, upshiftRPM = 5300;
    float reverseGearRatio = 1.0f;
    float primaryTransmissionRatio = 5.5f;
    float clutchDelayTime = 0;
    float gearRatio[kVehicleGearCount] = {6.0f, 4.5f, 2.5f, 1.5f, 1.0f};
    float wheelTorqueRatio[kVehicleWheelCount] = {0.2f, 0.8f};
};

struct VehicleBrakes {
    float maxBrakingTorque[kVehicleWheelCount] = {200, 2000};
    bool connectedToHandbrake[kVehicleWheelCount] = {false, true};
    float minPedalInputToBlock[kVehicleWheelCount] = {0.9f, 0.9f};
    float minTimeToBlock = 1000;
};

struct VehicleSuspension {
    float length[kVehicleWheelCount] = {0.35f, 0.35f};
    float strength[kVehicleWheelCount] = {50, 50};         // per metre of compression, times chassis mass
    float dampingCompression[kVehicleWheelCount] = {3, 3}; // per m/s, times chassis mass
    float dampingRelaxation[kVehicleWheelCount] = {3, 3};
    Vec3 direction[kVehicleWheelCount] = {{0, -1, 0}, {0, -1, 0}};
    Vec3 hardpoint[kVehicleWheelCount] = {{0.7f, -0.05f, 0}, {-0.7f, -0.05f, 0}};
};

struct VehicleAerodynamics {
    float airDensity = 1.3f, frontalArea = 1.0f;
    float dragCoefficient = 0.7f, liftCoefficient = -0.3f;
    Vec3 extraGravity{0, -5, 0}; // acceleration, world space
};

struct VehicleDriverInput {
    float slopeChangePointX = 0.7f, initialSlope = 0.5f, deadZone = 0;
    bool autoReverse = true;
};

struct VehicleFriction {
    float frictionEqualizer = 0.5f;
    float torqueRollFactor = 0.25f, torquePitchFactor = 0.3f, torqueYawFactor = 0.35f;
    float extraTorqueFactor = -0.5f;
    float maxVelocityForPositionalFriction = 10.0f; // m/s
    float normalClippingAngle = 0.1f;               // cosine of the widest normal from chassis up
};

struct VehicleFramework {
    float minSkidmarkEnergy = 100, maxSkidmarkEnergy = 400;
};

// What the rider does, as read from the controls: steering -1..1, pedals 0..1.
struct DriverControls {
    float steering = 0;
    float throttle = 0;
    float brake = 0;
    bool handbrake = false;
};

struct VehicleWheelState {
    bool onGround = false;
    Body* contactBody = nullptr;
    Vec3 contactPoint, contactNormal;
    int contactShapeKey = -1;
    Vec3 groundForce;        // suspension and tyre force on the chassis, N
    float friction = 0;      // grip used in the last update
    float skid = 0;          // sliding speed x friction force x dt
    float spinSpeed = 0;     // rad/s, positive rolling forward
    float rotationAngle = 0; // radians
    float steeringAngle = 0;
    float suspensionOffset = 0; // hardpoint to wheel centre along the suspension
    Pose transform;             // wheel centre and orientation, world space
};

class RaycastVehicle;

// Changes the chassis spin once per update, after the wheels.
class VehicleDamper {
public:
    virtual ~VehicleDamper() = default;
    virtual void ApplyDamping(float dt, RaycastVehicle& vehicle) = 0;
};

struct VehicleSetup {
    Body* chassis = nullptr; // the vehicle holds a reference
    VehicleWheels wheels;
    VehicleChassis chassisData;
    VehicleSteering steering;
    VehicleEngine engine;
    VehicleTransmission transmission;
    VehicleBrakes brakes;
    VehicleSuspension suspension;
    VehicleAerodynamics aerodynamics;
    VehicleDriverInput driverInput;
    VehicleFriction friction;
    VehicleFramework framework;
    VehicleDamper* damper = nullptr; // not owned
};

class RaycastVehicle {
public:
    explicit RaycastVehicle(const VehicleSetup& setup);
    virtual ~RaycastVehicle();
    RaycastVehicle(const RaycastVehicle&) = delete;
    RaycastVehicle& operator=(const RaycastVehicle&) = delete;

    // One step of dt seconds in world; the first one puts the phantom into world.
    virtual void Update(World& world, float dt);
    // Each wheel-ray hit: friction comes in as the hit body's and may be changed.
    virtual void OnWheelHit(int wheel, const RayHit& hit, float& friction);

    Body* GetChassis() const { return chassis; }
    Phantom* GetPhantom() const { return phantom; }
    // Set on the phantom; also filters the rays, so it holds from the next update.
    void SetPhantomListener(PhantomListener* listener);
    PhantomListener* GetPhantomListener() const { return phantomListener; }

    // Components, re-appliable at any time.
    const VehicleSetup& GetSetup() const { return setup; }
    void SetWheels(const VehicleWheels& data) { setup.wheels = data; }
    void SetChassisData(const VehicleChassis& data); // also the chassis mass and inertia
    void SetSteering(const VehicleSteering& data) { setup.steering = data; }
    void SetEngine(const VehicleEngine& data) { setup.engine = data; }
    void SetTransmission(const VehicleTransmission& data) { setup.transmission = data; }
    void SetBrakes(const VehicleBrakes& data) { setup.brakes = data; }
    void SetSuspension(const VehicleSuspension& data) { setup.suspension = data; }
    void SetAerodynamics(const VehicleAerodynamics& data) { setup.aerodynamics = data; }
    void SetDriverInput(const VehicleDriverInput& data) { setup.driverInput = data; }
    void SetFriction(const VehicleFriction& data) { setup.friction = data; }
    void SetFramework(const VehicleFramework& data) { setup.framework = data; }
    void SetDamper(VehicleDamper* damper) { setup.damper = damper; }
    VehicleDamper* GetDamper() const { return setup.damper; }
    float GetExtraTorqueFactor() const { return setup.friction.extraTorqueFactor; }
    void SetExtraTorqueFactor(float factor) { setup.friction.extraTorqueFactor = factor; }

    void SetControls(const DriverControls& controls) { this->controls = controls; }
    const DriverControls& GetControls() const { return controls; }

    // Outputs of the last update.
    float GetSpeed() const { return speed; } // km/h, |chassis velocity| x 3.6
    float GetRPM() const { return rpm; }
    int GetGear() const { return gear; } // 0 = first gear
    bool IsReversing() const { return reversing; }
    float GetSteering() const { return steering; } // after the input curve, -1..1
    const VehicleWheelState& GetWheel(int wheel) const { return wheels[wheel]; }

    // The input curve of the steering: 0 in the dead zone, then two straight pieces.
    static float ShapeSteering(const VehicleDriverInput& input, float x);
    // Steering angle for a shaped steering value at a speed in km/h.
    static float SteeringAngle(const VehicleSteering& steering, float value, float speedKmh);
    // Engine torque factor and resistance factor at an RPM.
    static float TorqueFactor(const VehicleEngine& engine, float rpm);
    static float ResistanceFactor(const VehicleEngine& engine, float rpm);

private:
    // One update's steps, in their order, over what the update works on (Vehicle.cpp).
    struct Step;
    void BeginStep(Step& step, float dt);
    void ApplyAir(Step& step);
    void PlacePhantomAndRays(World& world, Step& step);
    void MakeResponse(Step& step);
    void CastWheelRays(Step& step);
    void EqualizeFriction(Step& step);
    void UpdateEngine(Step& step);
    void ApplyWheelTorques(Step& step);
    void SolveTyres(World& world, Step& step);
    void PoseWheels(Step& step);
    // The steps' helpers.
    void TouchGround(int wheel, const RayHit& hit, float groundFriction, Step& step);
    float DrivenWheelSpin(const Step& step) const;
    void SpinWheelInAir(int wheel, float wheelDrive, float brakeTorque, bool blocked, float dt);
    void ReadControls(float forwardSpeed, float dt);
    void UpdateTransmission(float dt);

    VehicleSetup setup;
    Body* chassis = nullptr;
    Phantom* phantom = nullptr;
    World* phantomWorld = nullptr;
    PhantomListener* phantomListener = nullptr;
    DriverControls controls;

    float speed = 0, rpm = 0, steering = 0;
    int gear = 0;
    bool reversing = false;
    float accelerator = 0, brakePedal = 0;
    float clutchTimer = 0;
    float blockTimer[kVehicleWheelCount] = {0, 0};
    VehicleWheelState wheels[kVehicleWheelCount];
};

} // namespace kit::phys
