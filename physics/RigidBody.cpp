/*
 * Forwards the game's calls to one kit body, converting vectors and quaternions with ToKit and
 * FromKit. The constructor tags the body and sets its owner pointer, which FromEntity later
 * follows back to the wrapper. Velocity setters and impulses wake the body first; position,
 * rotation and material setters do not. Outside the constructor and destructor the stored body is
 * used without a null test.
 */
#include "physics/RigidBody.h"

RigidBody::RigidBody(kit::phys::Body* kitBody) : body(kitBody) {
    if (body) {
        body->SetProperty(kRigidBodyProperty, 1);
        body->SetOwner(this);
    }
}

RigidBody::~RigidBody() {
    // The body can outlive the wrapper when someone else holds a reference. With the tag and owner
    // cleared before ours is dropped, FromEntity then gives null and not a dangling pointer.
    if (body) {
        body->RemoveProperty(kRigidBodyProperty);
        body->SetOwner(nullptr);
        body->RemoveReference();
    }
}

RigidBody* RigidBody::FromEntity(const kit::phys::Body* entity) {
    // The tag is tested before the cast, so the owner pointer of an untagged body is never read as
    // a RigidBody.
    if (!entity || !entity->HasProperty(kRigidBodyProperty)) {
        return nullptr;
    }
    return static_cast<RigidBody*>(entity->GetOwner());
}

void RigidBody::SetProperty(int key, int value) { body->SetProperty(key, value); }
void RigidBody::SetPosition(const Vector3& position) { body->SetPosition(ToKit(position)); }
Vector3 RigidBody::GetPosition() const { return FromKit(body->GetPosition()); }
void RigidBody::SetRotation(const Quaternion& rotation) { body->SetRotation(ToKit(rotation)); }
Quaternion RigidBody::GetRotation() const { return FromKit(body->GetRotation()); }

void RigidBody::SetLinearVelocity(const Vector3& velocity) {
    body->Activate();
    body->SetLinearVelocity(ToKit(velocity));
}

Vector3 RigidBody::GetLinearVelocity() const { return FromKit(body->GetLinearVelocity()); }

void RigidBody::SetAngularVelocity(const Vector3& velocity) {
    body->Activate();
    body->SetAngularVelocity(ToKit(velocity));
}

Vector3 RigidBody::GetAngularVelocity() const { return FromKit(body->GetAngularVelocity()); }
void RigidBody::SetRestitution(float restitution) { body->SetRestitution(restitution); }
void RigidBody::SetFriction(float friction) { body->SetFriction(friction); }

void RigidBody::SetKeyframed(bool on) {
    // A repeated call must stop here: a second SetKeyframed(true) would save Keyframed as the type
    // to restore, and the body could not return to its former motion type.
    if (on == keyframed) {
        return;
    }
    if (on) {
        savedMotionType = body->GetMotionType();
        body->SetMotionType(kit::phys::MotionType::Keyframed);
    } else {
        body->SetMotionType(savedMotionType);
    }
    keyframed = on;
}

void RigidBody::Activate() { body->Activate(); }
void RigidBody::Deactivate() { body->Deactivate(); }
float RigidBody::GetMass() const { return body->GetMass(); }

void RigidBody::ApplyLinearImpulse(const Vector3& impulse) {
    body->Activate();
    body->ApplyLinearImpulse(ToKit(impulse));
}

void RigidBody::ApplyPointImpulse(const Vector3& impulse, const Vector3& worldPoint) {
    body->Activate();
    body->ApplyPointImpulse(ToKit(impulse), ToKit(worldPoint));
}

void RigidBody::ApplyAngularImpulse(const Vector3& impulse) {
    body->Activate();
    body->ApplyAngularImpulse(ToKit(impulse));
}

void RigidBody::SetCenterOfMass(const Vector3& centerOfMass) { body->SetCenterOfMass(ToKit(centerOfMass)); }

bool EntityHasProperty(const kit::phys::Body* body, int key) { return body && body->HasProperty(key); }
int32_t EntityGetProperty(const kit::phys::Body* body, int key) { return body ? body->GetProperty(key) : 0; }
