#pragma once
// One kit body as the rest of the game sees it: position, rotation, velocities,
// material, activation and impulses in the game's own vector and quaternion types.
// The wrapper owns one reference of the kit body and marks it with property
// kRigidBodyProperty; the body's owner pointer leads back to the wrapper (a pointer
// does not fit the kit's 32-bit property values), see RigidBody::FromEntity.
//
// Life: built by a PhysicsUtil builder, configured by its owner (layer, properties,
// listener), added with PhysicsEngine::AddRigidBody, removed before it is deleted.
#include "core/Quaternion.h"
#include "core/Vector.h"
#include "kit/phys/Body.h"

#include <cstdint>

// Kit body property keys.
inline constexpr int kPropertyTrack = 4113;
inline constexpr int kRigidBodyProperty = 8192;
inline constexpr int kPropertyDynamicElement = 8197;
inline constexpr int kPropertyRampNoCrash = 8198;
inline constexpr int kPropertyCrashPiece = 8199;
inline constexpr int kPropertyTraffic = 8200;
inline constexpr int kPropertyRamp = 8201;
inline constexpr int kPropertyRagdollBone = 8202;

class RigidBody {
public:
    explicit RigidBody(kit::phys::Body* body); // takes over the caller's reference
    virtual ~RigidBody();
    RigidBody(const RigidBody&) = delete;
    RigidBody& operator=(const RigidBody&) = delete;

    // The wrapper of a kit body, or null.
    static RigidBody* FromEntity(const kit::phys::Body* body);

    kit::phys::Body* GetBody() const { return body; }

    void SetProperty(int key, int value);
    void SetPosition(const Vector3& position);
    Vector3 GetPosition() const;
    void SetRotation(const Quaternion& rotation);
    Quaternion GetRotation() const;
    void SetLinearVelocity(const Vector3& velocity);
    Vector3 GetLinearVelocity() const;
    void SetAngularVelocity(const Vector3& velocity);
    Vector3 GetAngularVelocity() const;
    void SetRestitution(float restitution);
    void SetFriction(float friction);
    void SetKeyframed(bool on);
    bool IsKeyframed() const { return keyframed; }
    void Activate();
    void Deactivate();
    float GetMass() const;
    void ApplyLinearImpulse(const Vector3& impulse);
    void ApplyPointImpulse(const Vector3& impulse, const Vector3& worldPoint);
    void ApplyAngularImpulse(const Vector3& impulse);
    void SetCenterOfMass(const Vector3& centerOfMass);

private:
    kit::phys::Body* body;
    bool keyframed = false;
    kit::phys::MotionType savedMotionType = kit::phys::MotionType::Keyframed;
};

// Property tests on a kit body (0 when the key is absent or the body null).
bool EntityHasProperty(const kit::phys::Body* body, int key);
int32_t EntityGetProperty(const kit::phys::Body* body, int key);

inline kit::phys::Vec3 ToKit(const Vector3& v) { return {v.x, v.y, v.z}; }
inline Vector3 FromKit(const kit::phys::Vec3& v) { return {v.x, v.y, v.z}; }
inline kit::phys::Quat ToKit(const Quaternion& q) { return {q.w, q.x, q.y, q.z}; }
inline Quaternion FromKit(const kit::phys::Quat& q) { return {q.w, q.x, q.y, q.z}; }
