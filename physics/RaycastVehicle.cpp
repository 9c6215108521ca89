/*
 * Adapts the kit's raycast vehicle to the game's track. Each wheel hit on the track's shape sets
 * that wheel's friction from the track material and records the contact in the owning vehicle.
 */
#include "physics/RaycastVehicle.h"

#include "core/Debug.h"
#include "kit/phys/Body.h"
#include "kit/phys/Shape.h"
#include "physics/RigidBody.h"
#include "physics/Track.h"
#include "physics/Vehicle.h"

bool RaycastVehicle::RejectRayListener::OnOverlap(const kit::phys::Body* body) const {
    return EntityHasProperty(body, kPropertyDynamicElement) || EntityHasProperty(body, kPropertyCrashPiece) ||
           EntityHasProperty(body, kPropertyRagdollBone);
}

RaycastVehicle::RaycastVehicle(const kit::phys::VehicleSetup& setup, Vehicle* owner)
    : kit::phys::RaycastVehicle(setup), vehicle(owner) {}

RaycastVehicle::~RaycastVehicle() {
    // The listener is a member of this object, so it is detached before it goes.
    if (listenerAttached) {
        SetPhantomListener(nullptr);
    }
}

void RaycastVehicle::Update(kit::phys::World& world, float dt) {
    kit::phys::RaycastVehicle::Update(world, dt);
    // Tried after each base update until a phantom exists, then attached once.
    if (!listenerAttached && GetPhantom()) {
        SetPhantomListener(&rejectListener);
        listenerAttached = true;
    }
}

void RaycastVehicle::OnWheelHit(int wheel, const kit::phys::RayHit& hit, float& friction) {
    if (wheel < 0 || wheel >= kit::phys::kVehicleWheelCount) {
        DebugMessageBox("wheel not found\n");
        wheel = 0;
    }
    Track* track = Track::Instance();
    const RigidBody* trackBody = track->GetStaticBody();
    // Hits on other shapes keep the friction passed in and the wheel's last recorded contact.
    if (!hit.body || !trackBody || hit.body->GetShape() != trackBody->GetBody()->GetShape()) {
        return;
    }
    int material = kit::phys::SubPartOf(hit.shapeKey);
    friction = track->GetMaterialFriction(material);
    if (vehicle) {
        vehicle->wheelMaterial[wheel] = material;
        vehicle->wheelContactPoint[wheel] = FromKit(hit.point);
        vehicle->wheelContactNormal[wheel] = FromKit(hit.normal);
    }
    // Comes last, so a steep surface overrides the material's friction; the contact is still
    // recorded.
    if (hit.normal.y < kMaxGripSlope) {
        friction = 0;
    }
}
