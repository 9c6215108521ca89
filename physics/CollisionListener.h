#pragma once
// Turns the kit's contact events on one body into synchronous messages to a game
// object: 272 when a contact point is added, 273 when one is removed, each with the
// listener's code. The listener holds a reference of the body's kit body while it
// lives; owners delete the listener before the RigidBody.
#include "kit/phys/World.h"

class MessageListener;
class RigidBody;

// Message 272, in this order.
struct ContactAddedData {
    float projectedVelocity; // approach speed along the normal
    int code;
    float position[3];
    float normal[3];        // from the other body towards the watched one
    kit::phys::Body* other; // null when neither body is the watched one
    int shapeKey;           // of the other body's touched part (track: sub-part in the top 12 bits)
    RigidBody* body;        // the watched body
};

// Message 273.
struct ContactRemovedData {
    int code;
    kit::phys::Body* other;
};

class CollisionListener : public kit::phys::ContactListener {
public:
    CollisionListener(RigidBody* body, MessageListener* target, int code);
    ~CollisionListener() override;
    CollisionListener(const CollisionListener&) = delete;
    CollisionListener& operator=(const CollisionListener&) = delete;

    void ContactAdded(const kit::phys::ContactAddedEvent& event) override;
    void ContactRemoved(const kit::phys::ContactRemovedEvent& event) override;

private:
    MessageListener* target;
    int code;
    RigidBody* body;
    kit::phys::Body* watched;
};
