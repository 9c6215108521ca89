#pragma once
// The chassis spin damper of a Vehicle: below the collision threshold the spin decays
// by the normal damping; above it by the collision damping, never below the threshold
// (a crash spin keeps its pace until the bike has landed). The vehicle changes the
// values every frame: the normal damping by speed, the threshold while sliding.
#include "kit/phys/Vehicle.h"

struct Vector3;

class AngularVelocityDamper2 : public kit::phys::VehicleDamper {
public:
    AngularVelocityDamper2(float normalSpinDamping, float collisionSpinDamping, float collisionThreshold);

    void ApplyDamping(float dt, kit::phys::RaycastVehicle& vehicle) override;
    // The rule on one angular velocity.
    Vector3 Damp(const Vector3& spin, float dt) const;

    float normalSpinDamping;
    float collisionSpinDamping;
    float collisionThreshold; // rad/s
};
