#pragma once
// Rigid bodies. A body is reference counted like a shape (the creator holds one
// reference, a world holds one while the body is in it). Positions and rotations are
// those of the body frame, whatever its centre of mass; velocities are those of the
// centre of mass. Setters given a non-finite value ignore it with a warning.
#include "kit/phys/Types.h"

#include <cstdint>

namespace kit::phys {

class Shape;
class World;
class ContactListener;

// The editable construction record of a body.
struct BodyInfo {
    Shape* shape = nullptr; // the body takes a reference of its own
    MotionType motionType = MotionType::Fixed;
    float mass = 0;
    Vec3 inertia;      // diagonal, about the centre of mass
    Vec3 centerOfMass; // body space
    Vec3 position;
    Quat rotation;
    Vec3 linearVelocity;
    Vec3 angularVelocity;
    float friction = 0.5f;
    float restitution = 0.4f;
    float linearDamping = 0.0f;
    float angularDamping = 0.05f;
    FilterWord filter = 0;
};

// Mass, centre of mass and inertia of the shape's uniform solid into the record.
void SetMassProperties(BodyInfo& info, float mass);

class Body {
public:
    static Body* Create(const BodyInfo& info);

    void AddReference();
    void RemoveReference();
    int GetReferenceCount() const;

    World* GetWorld() const;
    bool IsInWorld() const { return GetWorld() != nullptr; }
    Shape* GetShape() const;

    Vec3 GetPosition() const;
    void SetPosition(const Vec3& position);
    Quat GetRotation() const;
    void SetRotation(const Quat& rotation);
    Vec3 GetLinearVelocity() const;
    void SetLinearVelocity(const Vec3& velocity);
    Vec3 GetAngularVelocity() const;
    void SetAngularVelocity(const Vec3& velocity);

    float GetMass() const;
    float GetInverseMass() const;
    void SetMass(float mass);
    Vec3 GetInertia() const;
    void SetInertia(const Vec3& diagonal);
    // Body space; may change every frame. The body frame does not move.
    Vec3 GetCenterOfMass() const;
    void SetCenterOfMass(const Vec3& centerOfMass);
    Vec3 GetCenterOfMassInWorld() const;

    float GetFriction() const;
    void SetFriction(float friction);
    float GetRestitution() const;
    void SetRestitution(float restitution);

    MotionType GetMotionType() const;
    void SetMotionType(MotionType type);

    // Below both speeds for a while the body goes to sleep (m/s, rad/s).
    void SetSleepingThresholds(float linear, float angular);

    // Only while the body is in a world.
    void Activate();
    void Deactivate();
    bool IsActive() const;

    void ApplyLinearImpulse(const Vec3& impulse);
    void ApplyPointImpulse(const Vec3& impulse, const Vec3& worldPoint);
    void ApplyAngularImpulse(const Vec3& impulse);

    FilterWord GetFilter() const;
    void SetFilter(FilterWord filter);
    // One other body this one never meets (a thrown object and its thrower's bike);
    // null: none. The other body is only compared, never reached, so it may go first.
    void SetIgnoredBody(const Body* other);
    const Body* GetIgnoredBody() const;

    void SetProperty(int key, int32_t value);
    bool HasProperty(int key) const;
    int32_t GetProperty(int key) const; // 0 when absent
    void RemoveProperty(int key);

    void SetOwner(void* owner);
    void* GetOwner() const;

    void AddContactListener(ContactListener* listener);
    void RemoveContactListener(ContactListener* listener);

protected:
    Body() = default;
    ~Body() = default;
};

} // namespace kit::phys
