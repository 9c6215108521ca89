#pragma once
// The game's raycast vehicle over the kit's: the grip of each wheel comes from the
// track material under it (none on slopes steeper than 45 degrees), each wheel's hit
// is recorded for the Vehicle, and the wheel rays pass through crash pieces, ragdoll
// bones and loose game elements. Only hits on the track's collision shape are touched;
// any other body (traffic, boxes, ramps) keeps its own friction.
#include "kit/phys/Vehicle.h"

class Vehicle;

class RaycastVehicle : public kit::phys::RaycastVehicle {
public:
    static constexpr float kMaxGripSlope = 0.7071f; // cos 45 degrees

    // Keeps the wheel rays off crash pieces, ragdoll bones and dynamic game elements.
    class RejectRayListener : public kit::phys::PhantomListener {
    public:
        // True when the body is to be ignored.
        bool OnOverlap(const kit::phys::Body* body) const;
        bool AcceptOverlap(const kit::phys::Body* body) override { return !OnOverlap(body); }
    };

    RaycastVehicle(const kit::phys::VehicleSetup& setup, Vehicle* vehicle);
    ~RaycastVehicle() override;

    void Update(kit::phys::World& world, float dt) override;
    void OnWheelHit(int wheel, const kit::phys::RayHit& hit, float& friction) override;

    Vehicle* GetVehicle() const { return vehicle; }
    bool IsListenerAttached() const { return listenerAttached; }

private:
    RejectRayListener rejectListener;
    Vehicle* vehicle;
    bool listenerAttached = false;
};
