#pragma once
// The physical motorbike under a bike: a chassis body carried by the kit's raycast
// vehicle (front wheel 0, rear wheel 1), configured from the twelve behaviour-part
// blocks. Around the kit it adds the game's handling: a speed-dependent lean held by
// the upright constraint, the computer riders' steering shaping, rolling resistance
// per track material, the speed-dependent extra torque, the reverse speed cap,
// difficulty tuning, the computer riders' engine limit, slide and brake modifiers.
//
// Life: constructed with its bike's chassis body, Create when the bike is set up,
// Step every frame (false when it rebuilt instead: any block or the vehicle's own
// settings were read), AddToWorld / RemoveFromWorld with the bike's activity.
#include "core/Object.h"
#include "core/Vector.h"
#include "physics/BehaviourParts.h"

#include <memory>

class RigidBody;
class RaycastVehicle;
class VehicleAction;
class UprightConstraint;
class AngularVelocityDamper2;

class Vehicle : public Object {
public:
    static constexpr float kNoLeanOverride = 1e9f;
    static constexpr float kLeanOverrideLimit = 10000.0f;
    static constexpr float kHumanLeanAngle = -0.3490658f;    // -20 degrees at full steering
    static constexpr float kComputerLeanAngle = -2.0943949f; // -120 degrees
    static constexpr float kComputerMaxLean = 0.7853981f;    // 45 degrees
    static constexpr float kReverseSpeedLimit = 10.0f;       // km/h
    static constexpr float kDefaultAiSmoothness = 0.06f;

    // What the difficulty tuning reads of the game's rules. By default: in the gang-war
    // race type the difficulty's with-flag speed x 1.4 and its gang-war super-powers
    // speed, else the race speed factor and the race super-powers speed; the game
    // settings' "aiSteeringAngleFactor". A source set here replaces any of them.
    struct TuningSource {
        float (*speedFactor)() = nullptr;
        float (*superPowersSpeed)() = nullptr; // km/h
        float (*aiSteeringAngleFactor)() = nullptr;
    };
    static void SetTuningSource(const TuningSource& source);

    explicit Vehicle(RigidBody* chassis);
    ~Vehicle() override;
    Vehicle(const Vehicle&) = delete;
    Vehicle& operator=(const Vehicle&) = delete;

    void Serialize(Serializer& serializer, const char* name) override;
    const char* GetClassName() const override { return "Vehicle"; }

    bool Create();
    void Recreate();
    void DestroyKitVehicle();
    void AddToWorld();
    void RemoveFromWorld();
    bool Step(float dt, bool human);
    void UpdateTuning();
    void ApplyDriveModifiers(float duckAmount, bool reset, bool brakeModifiers);
    void SetEngineLimit(float torque, float grip);
    void ClearEngineLimit();
    void ScaleWheelFriction(float factor);
    void ResetLean();
    bool HasGroundContact() const { return onGround[0] || onGround[1]; }
    // False once the upright constraint can no longer hold the chassis (its nose points
    // steeply up or down).
    bool IsUpright() const;
    void ApplyCollisionBox();
    // An offset in chassis axes added to "Center Of Mass: " (the rider's mass shift);
    // the body's reported position stays, the same offset again does nothing and
    // ApplyCollisionBox takes the shift back to 0.
    void ShiftCenterOfMass(const Vector3& offset);
    // The chassis centre of mass in chassis axes with the shift.
    Vector3 GetCenterOfMass() const { return centerOfMass + centerOfMassShift; }

    // The rider's controls for the coming steps.
    void SetControls(const kit::phys::DriverControls& controls);
    const kit::phys::DriverControls& GetControls() const { return controls; }

    // The rules of Step as functions of their inputs.
    float ComputeLeanFactor(float speedKmh, bool human) const;
    static float SmoothSteering(float current, float wanted, float step);
    float ComputeExtraTorque(float speedKmh, bool reversingNow) const;
    // Speed limit of the engine: "torque" up to lo, linear to 0 at hi, 0 above.
    float SpeedLimitedTorque(float speedKmh, float lo, float hi) const;

    RigidBody* GetChassis() const { return chassis; }
    RaycastVehicle* GetRaycastVehicle() const { return raycastVehicle.get(); }
    UprightConstraint* GetUprightConstraint() const { return upright.get(); }
    AngularVelocityDamper2* GetDamper() const { return damper.get(); }
    RigidBody* GetWheelSphere(int wheel) const { return wheelSpheres[wheel]; }
    bool IsInWorld() const { return inWorld; }

    // ---- the twelve blocks
    WheelsBP wheels;
    ChassisBP chassisPart;
    SteeringBP steeringPart;
    EngineBP engine;
    TransmissionBP transmission;
    BrakeBP brakes;
    SuspensionBP suspension;
    AerodynamicsBP aerodynamics;
    AngularVelocityDamperBP damperPart;
    RaycastVehicleBP raycastVehiclePart;
    VehicleFrameworkBP framework;
    DriverInputBP driverInput;

    // ---- settings
    float noLeanSpeed = 0, noLeanAmount = 0;
    float lowestLeanSpeed = 0, lowestLeanAmount = 0;
    float highLeanSpeed = 500, highLeanAmount = 1.0f;
    float maxLeanSpeed = 500;
    float aiLeanCurvatureFactor = 0.07f, aiLeanSteerFactor = 0.2f;
    float angularVelocityDampingFactor = 1.7f, angularVelocityDampingMaxSpeed = 150;
    Vector3 centerOfMass{0, 0, 0};
    float friction = 0.5f, restitution = 0.5f;
    static float torqueScale;       // "Torque Scale: "
    static float duckSpeedIncrease; // "duckSpeedIncrease: "
    float autoDuckStartTime = 2.0f, autoDuckEndTime = 8.0f;
    static float aiSmoothness;
    static bool smoothingOn;
    // The three friction sections: loaded and saved; of them only the two brake torque
    // modifiers are used.
    float steeringFriction[10] = {99, 1, 5, 1, 1.25f, 0.05f, 1.25f, 0.05f, 30, 60};
    float accelerationFriction[10] = {0.2f, 0.5f, 0.5f, 0.5f, 1.25f, 0.05f, 1.25f, 0.05f, 30, 60};
    float brakingFriction[12] = {0.2f, 0.75f, 0.25f, 0.1f, 3.0f, 0.19f, 0.3f, 0.03f, 30, 60, 1.0f, 1.0f};
    float& FrontBrakeTorqueModifier() { return brakingFriction[10]; }
    float& RearBrakeTorqueModifier() { return brakingFriction[11]; }

    // ---- state
    bool changed = false;
    int wheelMaterial[2] = {-1, -1};
    int previousWheelMaterial[2] = {-1, -1};
    Vector3 wheelContactPoint[2];
    Vector3 wheelContactNormal[2];
    bool onGround[2] = {false, false};
    bool onRamp[2] = {false, false};
    float skidEnergy = 0;
    float speed = 0; // km/h
    float engineRPM = 0;
    int gear = 1;
    bool reversing = false;
    float leanFactor = 0;
    float steering = 0;
    float controllerLeanOffset = 0;
    float leanOverride = kNoLeanOverride;
    float leanAngle = 0;
    float curvatureInput = 0;
    float steeringMultiplier = 1.0f;
    float smoothingValue = 0;
    bool engineLimited = false;
    float engineLimitTorque = 0;
    bool inSlide = false;
    bool slideModifierChoice = false;
    float slideBlend = 0;
    // The duck speed base (km/h), written by the bike: the engine's speed limit lies
    // between the two.
    float torqueLimitingMinSpeed = 100, torqueLimitingMaxSpeed = 200;
    float reverseSpeedLimit = kReverseSpeedLimit;
    Vector3 centerOfMassShift{0, 0, 0};
    // Extra collision spin damping after a bike contact, set by the bike each frame and
    // added whenever the damper is applied.
    float crashDamping = 0;

private:
    kit::phys::VehicleSetup MakeSetup() const;
    // Step's steps: a rebuild when a block changed, the wheel materials rolled over,
    // the steering and the lean it gives, the ground's resistance, then the wheels and
    // the drive read back and the reverse speed held.
    bool NeedsRebuild() const;
    void StartWheelMaterials();
    float ComputeSteering(float speedKmh, bool human);
    void LeanInto(float steering, bool human, float dt);
    void ApplyMaterialResistance(float dt);
    void ReadWheels();
    void ReadDrive();
    void LimitReverseSpeed();
    void ApplyEngineTorque(float torque);
    void ApplyWheelFriction(float frontFriction, float frontViscosity, float rearFriction,
                            float rearViscosity);

    RigidBody* chassis;
    std::unique_ptr<RaycastVehicle> raycastVehicle;
    std::unique_ptr<VehicleAction> action;
    std::unique_ptr<UprightConstraint> upright;
    std::unique_ptr<AngularVelocityDamper2> damper;
    RigidBody* wheelSpheres[2] = {nullptr, nullptr};
    bool inWorld = false;
    float frameTime = 0;
    kit::phys::DriverControls controls;
};
