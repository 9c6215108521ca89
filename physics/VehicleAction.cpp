/*
 * Counts the world's steps and passes the step to the raycast vehicle each time the count reaches
 * the period; a start counter of period - 1 makes the first step count.
 */
#include "physics/VehicleAction.h"

#include "physics/RaycastVehicle.h"

VehicleAction::VehicleAction(RigidBody* body, RaycastVehicle* raycastVehicle, int startCounter,
                             int updatePeriod)
    : chassis(body), vehicle(raycastVehicle), counter(startCounter), period(updatePeriod) {}

void VehicleAction::Apply(kit::phys::World& world, float dt) {
    ++counter;
    if (counter >= period) {
        counter = 0;
        if (vehicle) {
            vehicle->Update(world, dt);
        }
    }
}
