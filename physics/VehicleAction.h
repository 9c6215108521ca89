#pragma once
// Runs a vehicle's kit update inside the world's steps: every period-th step, with
// that step's time. Its entity is the chassis body.
#include "kit/phys/World.h"

class RaycastVehicle;
class RigidBody;

class VehicleAction : public kit::phys::Action {
public:
    VehicleAction(RigidBody* chassis, RaycastVehicle* vehicle, int counter, int period);

    void Apply(kit::phys::World& world, float dt) override;

    RigidBody* GetEntity() const { return chassis; }

    RigidBody* chassis;
    RaycastVehicle* vehicle;
    int counter;
    int period;
};
