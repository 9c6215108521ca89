/*
 * Copies the kit's contact events into plain structs and sends them to one target. The constructor
 * registers with the kit body and the destructor undoes that, so the listener's lifetime is the
 * time it listens.
 */
#include "physics/CollisionListener.h"

#include "core/Debug.h"
#include "core/MessageServer.h"
#include "physics/RigidBody.h"

CollisionListener::CollisionListener(RigidBody* rigidBody, MessageListener* messageTarget, int messageCode)
    : target(messageTarget), code(messageCode), body(rigidBody),
      watched(rigidBody ? rigidBody->GetBody() : nullptr) {
    // Without a body the listener stays unregistered, and the destructor has nothing to undo.
    if (watched) {
        watched->AddReference();
        watched->AddContactListener(this);
    }
}

CollisionListener::~CollisionListener() {
    if (watched) {
        // Unregister before giving up the reference, which may be the one keeping the body alive.
        watched->RemoveContactListener(this);
        watched->RemoveReference();
    }
}

void CollisionListener::ContactAdded(const kit::phys::ContactAddedEvent& event) {
    // The data lives on this stack frame, so a receiver must copy what it wants to keep.
    ContactAddedData data{};
    data.projectedVelocity = event.approachSpeed;
    data.code = code;
    data.position[0] = event.point.x;
    data.position[1] = event.point.y;
    data.position[2] = event.point.z;
    data.normal[0] = event.normal.x;
    data.normal[1] = event.normal.y;
    data.normal[2] = event.normal.z;
    if (event.body == watched) {
        data.other = event.other;
        data.shapeKey = event.otherShapeKey;
    } else {
        DebugError("CollisionListener::contactPointAddedCallback rigid body not found\n");
        data.other = nullptr;
        data.shapeKey = -1;
    }
    data.body = body;
    MessageServer::Instance()->SendMessageTo(target, kMessageContactAdded, &data);
}

void CollisionListener::ContactRemoved(const kit::phys::ContactRemovedEvent& event) {
    // The other body starts as null and stays so on a mismatch; the message still goes out.
    ContactRemovedData data{code, nullptr};
    if (event.body == watched) {
        data.other = event.other;
    } else {
        DebugError("EndCollisionListener::contactPointAddedCallback rigid body not found\n");
    }
    MessageServer::Instance()->SendMessageTo(target, kMessageContactRemoved, &data);
}
