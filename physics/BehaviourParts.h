#pragma once
// The twelve behaviour-part blocks of a Vehicle: each holds the construction data of
// one component of the kit's raycast vehicle as editable settings, with the bikes'
// defaults, and writes one settings section. Per-wheel keys sit in the nested sections
// "Front Wheel" and "Rear Wheel". Reading a block sets its changed flag; the vehicle
// rebuilds its kit vehicle at the next step when any flag is set.
#include "core/Object.h"
#include "core/Vector.h"
#include "kit/phys/Vehicle.h"

#include <cstdint>

// The common part: the changed flag.
class BehaviourPart : public Object {
public:
    bool changed = false;

protected:
    void MarkIfReading(Serializer& serializer);
};

class WheelsBP : public BehaviourPart {
public:
    void Serialize(Serializer& serializer, const char* name) override;
    const char* GetClassName() const override { return "WheelsBP"; }

    kit::phys::VehicleWheels data;
    float forceFeedbackMultiplier[kit::phys::kVehicleWheelCount] = {1.0f, 1.0f};
};

class ChassisBP : public BehaviourPart {
public:
    void Serialize(Serializer& serializer, const char* name) override;
    const char* GetClassName() const override { return "ChassisBP"; }

    float mass = 250.0f;
    uint8_t coordinateSystem = 1;
};

class SteeringBP : public BehaviourPart {
public:
    void Serialize(Serializer& serializer, const char* name) override;
    const char* GetClassName() const override { return "SteeringBP"; }

    kit::phys::VehicleSteering data;
    float slideModifier = 1.0f;   // "max spd. steering angle slide modifier"
    float slideModifier2 = 0.87f; // "max spd. steering angle slide modifier2"
    float modifierDamperIncrement = 0.1f;
};

class EngineBP : public BehaviourPart {
public:
    void Serialize(Serializer& serializer, const char* name) override;
    const char* GetClassName() const override { return "EngineBP"; }

    kit::phys::VehicleEngine data;
};

class TransmissionBP : public BehaviourPart {
public:
    void Serialize(Serializer& serializer, const char* name) override;
    const char* GetClassName() const override { return "TransmissionBP"; }

    kit::phys::VehicleTransmission data;
};

class BrakeBP : public BehaviourPart {
public:
    void Serialize(Serializer& serializer, const char* name) override;
    const char* GetClassName() const override { return "BrakeBP"; }

    kit::phys::VehicleBrakes data;
};

class SuspensionBP : public BehaviourPart {
public:
    void Serialize(Serializer& serializer, const char* name) override;
    const char* GetClassName() const override { return "SuspensionBP"; }

    kit::phys::VehicleSuspension data;
};

class AerodynamicsBP : public BehaviourPart {
public:
    void Serialize(Serializer& serializer, const char* name) override;
    const char* GetClassName() const override { return "AerodynamicsBP"; }

    kit::phys::VehicleAerodynamics data;
};

class AngularVelocityDamperBP : public BehaviourPart {
public:
    void Serialize(Serializer& serializer, const char* name) override;
    const char* GetClassName() const override { return "AngularVelocityDamperBP"; }

    float normalSpinDamping = 1.0f;
    float collisionSpinDamping = 0;
    float collisionThreshold = 4.0f; // rad/s
    float collisionThresholdInSlide = 0;
};

class RaycastVehicleBP : public BehaviourPart {
public:
    void Serialize(Serializer& serializer, const char* name) override;
    const char* GetClassName() const override { return "RaycastVehicleBP"; }

    kit::phys::VehicleFriction data;
    float unitInertiaYaw = 0.3f, unitInertiaRoll = 0.3f, unitInertiaPitch = 0.5f;
    // The construction links, filled by Vehicle::Create.
    kit::phys::VehicleSetup links;
};

class VehicleFrameworkBP : public BehaviourPart {
public:
    void Serialize(Serializer& serializer, const char* name) override;
    const char* GetClassName() const override { return "VehicleFrameworkBP"; }

    kit::phys::VehicleFramework data;
};

class DriverInputBP : public BehaviourPart {
public:
    void Serialize(Serializer& serializer, const char* name) override;
    const char* GetClassName() const override { return "DriverInputBP"; }

    kit::phys::VehicleDriverInput data;
};
