/*
 * Slows a vehicle chassis's rotation once per call by scaling its angular velocity, converting
 * from the kit's vector type and back around the rule.
 */
#include "physics/AngularVelocityDamper2.h"

#include "core/Vector.h"
#include "kit/phys/Body.h"
#include "physics/RigidBody.h"

#include <algorithm>

AngularVelocityDamper2::AngularVelocityDamper2(float normal, float collision, float threshold)
    : normalSpinDamping(normal), collisionSpinDamping(collision), collisionThreshold(threshold) {}

Vector3 AngularVelocityDamper2::Damp(const Vector3& spin, float dt) const {
    float length = spin.Length();
    if (length > collisionThreshold) {
        // Without the clamp a long step would reverse the spin: dt 0.5 with damping 3 gives a
        // factor of -0.5.
        Vector3 damped = spin * std::max(0.0f, 1 - dt * collisionSpinDamping);
        if (damped.Length() < collisionThreshold && length > 0) {
            // With threshold 4, a spin of 5 decayed to 3 becomes 5 * 4/5 = 4.
            damped = spin * (collisionThreshold / length);
        }
        return damped;
    }
    return spin * std::max(0.0f, 1 - dt * normalSpinDamping);
}

void AngularVelocityDamper2::ApplyDamping(float dt, kit::phys::RaycastVehicle& vehicle) {
    kit::phys::Body* chassis = vehicle.GetChassis();
    if (!chassis) {
        return;
    }
    if (chassis->IsInWorld()) {
        chassis->Activate();
    }
    chassis->SetAngularVelocity(ToKit(Damp(FromKit(chassis->GetAngularVelocity()), dt)));
}
