// Bodies: construction, motion types, the centre-of-mass wrapper and the setters.
#include "kit/phys/detail/Internal.h"

#include <algorithm>
#include <cstdio>
#include <string>

namespace kit::phys {
using namespace detail;

namespace {

// Exact comparison, with no tolerance: a tiny but nonzero centre of mass still counts as set and
// gets a wrapper shape.
bool IsZero(const Vec3& v) { return v.x == 0 && v.y == 0 && v.z == 0; }

// The refused value as a report's text shows it.
std::string ValueText(float v) {
    // %g prints at most six significant digits, so any float, inf or nan fits in 32 characters
    // with its sign and exponent.
    char number[32];
    std::snprintf(number, sizeof(number), "%g", double(v));
    return number;
}
std::string ValueText(const Vec3& v) {
    return "(" + ValueText(v.x) + ", " + ValueText(v.y) + ", " + ValueText(v.z) + ")";
}
// Prints w first, then x, y, z.
std::string ValueText(const Quat& q) {
    return "(" + ValueText(q.w) + ", " + ValueText(q.x) + ", " + ValueText(q.y) + ", " + ValueText(q.z) + ")";
}

// What each setter takes, for the warning when it refuses a value.
constexpr const char* kNotFinite = "is not finite";
constexpr const char* kNotARotation = "is not finite or has no length";
constexpr const char* kNotAboveZero = "is not finite or not above 0";
constexpr const char* kNegative = "is not finite or has a part below 0";

// False, with a warning naming the body and the refused value, unless `accepted`.
template <class Value>
bool CheckValue(bool accepted, const char* subject, const Body* body, const Value& value,
                const char* refusal = kNotFinite) {
    // The file and line handed on are those of this helper, so `subject` is what tells the setters
    // apart in a report. SetMass(-1) gives "value -1 is not finite or not above 0, ignored". The
    // report code is the same for every refusal, whichever rule the value broke.
    if (!accepted) {
        const std::string text = "value " + ValueText(value) + " " + refusal + ", ignored";
        ReportWarning(kReportNonFinite, subject, text.c_str(), __FILE__, __LINE__, body);
    }
    return accepted;
}

// SphereInertia spreads the largest diagonal part over all three axes, so (1, 2, 3) becomes (3, 3,
// 3) and the body resists spin equally in every direction. The other types pass through unchanged.
btVector3 MotionInertia(MotionType type, const Vec3& inertia) {
    if (type == MotionType::SphereInertia) {
        float i = std::max(inertia.x, std::max(inertia.y, inertia.z));
        return btVector3(i, i, i);
    }
    return ToBt(inertia);
}

} // namespace

namespace detail {

// Scales the quaternion to length 1, so (2, 0, 0, 0) becomes (1, 0, 0, 0). A NaN or infinite part
// makes the length non-finite, and a length of 1e-6 or less cannot be divided by reliably; both
// set *ok to false and give the identity, so the result is a usable rotation either way.
btQuaternion NormalisedRotation(const Quat& q, bool* ok) {
    btQuaternion r = ToBt(q);
    float length = r.length();
    *ok = std::isfinite(length) && length > 1e-6f;
    return *ok ? r / length : btQuaternion::getIdentity();
}

// Finds the body behind a Bullet object through the tag in its user pointer. A null object, an
// untagged one or a phantom gives null. The cast relies on every non-null user pointer being an
// ObjectTag.
BodyData* BodyOf(const btCollisionObject* object) {
    if (!object || !object->getUserPointer()) {
        return nullptr;
    }
    auto* tag = static_cast<ObjectTag*>(object->getUserPointer());
    return tag->kind == ObjectKind::Body ? static_cast<BodyData*>(tag->object) : nullptr;
}

PhantomData* PhantomOf(const btCollisionObject* object) {
    if (!object || !object->getUserPointer()) {
        return nullptr;
    }
    auto* tag = static_cast<ObjectTag*>(object->getUserPointer());
    return tag->kind == ObjectKind::Phantom ? static_cast<PhantomData*>(tag->object) : nullptr;
}

// Bullet places a body by its centre of mass, while callers place it by the shape's own origin;
// this converts from the first to the second. With a centre of (1, 0, 0), a quarter turn about z
// and Bullet's origin at (5, 1, 0), the turned offset is (0, 1, 0) and the body origin is (5, 0,
// 0).
btTransform BodyData::BodyFrame() const {
    const btTransform& com = body->getWorldTransform();
    return btTransform(com.getBasis(), com.getOrigin() - com.getBasis() * ToBt(centerOfMass));
}

// The inverse of BodyFrame. It reads centerOfMass, so that field must already hold the value the
// new frame is meant for.
void BodyData::SetBodyFrame(const btTransform& frame, bool keepInterpolation) {
    btTransform com(frame.getBasis(), frame.getOrigin() + frame.getBasis() * ToBt(centerOfMass));
    body->setWorldTransform(com);
    // Bullet works out a kinematic body's velocity from the step between its interpolation
    // transform and its world transform. Setting both makes the move a jump with no speed; keeping
    // the old one lets the move count as motion.
    if (!keepInterpolation) {
        body->setInterpolationWorldTransform(com);
    }
    if (world && motion == MotionType::Fixed) {
        world->GetImpl()->world->updateSingleAabb(body.get());
    }
}

// Brings the Bullet body into line with motion, mass, inertia and the keyframe velocities. It can
// be run again after any of them changes, and needs shape and body to be set.
void BodyData::ApplyMotion() {
    int flags = body->getCollisionFlags() | btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK;
    flags &= ~(btCollisionObject::CF_STATIC_OBJECT | btCollisionObject::CF_KINEMATIC_OBJECT);
    bool convex = shape->type != ShapeType::Mesh;
    switch (motion) {
    case MotionType::Fixed:
        // A mass of 0 gives Bullet an inverse mass of 0, so neither forces nor contacts move the
        // body.
        body->setMassProps(0, btVector3(0, 0, 0));
        body->setCollisionFlags(flags | btCollisionObject::CF_STATIC_OBJECT);
        body->setLinearVelocity(btVector3(0, 0, 0));
        body->setAngularVelocity(btVector3(0, 0, 0));
        body->setCcdMotionThreshold(0);
        // A body that was keyframed still carries DISABLE_DEACTIVATION, and the plain
        // setActivationState would leave that state in place, so it has to be forced.
        if (body->getActivationState() == DISABLE_DEACTIVATION) {
            body->forceActivationState(ACTIVE_TAG);
        }
        break;
    case MotionType::Keyframed:
        body->setMassProps(0, btVector3(0, 0, 0));
        // Must follow setMassProps, which marks a body of mass 0 as static; writing the prepared
        // flags leaves only the kinematic mark.
        body->setCollisionFlags(flags | btCollisionObject::CF_KINEMATIC_OBJECT);
        // A kinematic body must not fall asleep, or it would stop following its keyframe velocity.
        body->forceActivationState(DISABLE_DEACTIVATION);
        body->setLinearVelocity(ToBt(keyframeLinear));
        body->setAngularVelocity(ToBt(keyframeAngular));
        body->setCcdMotionThreshold(0);
        break;
    case MotionType::SphereInertia:
    case MotionType::BoxInertia: {
        // Bullet turns an inertia part of 0 into an inverse of 0, so the body cannot be spun about
        // that axis.
        body->setMassProps(mass, MotionInertia(motion, inertia));
        body->setCollisionFlags(flags);
        // setMassProps changes only the local inverse inertia; the world-space tensor used by the
        // solver has to be rebuilt from it.
        body->updateInertiaTensor();
        if (body->getActivationState() == DISABLE_DEACTIVATION) {
            body->forceActivationState(ACTIVE_TAG);
        }
        // Bullet keeps gravity as a force scaled by mass, so it is set again once the new mass is
        // in place.
        if (world) {
            body->setGravity(ToBt(world->GetGravity()));
        }
        if (convex) {
            // Continuous collision for fast convex bodies, from their smallest extent.
            btVector3 lo, hi;
            shape->shape->getAabb(btTransform::getIdentity(), lo, hi);
            // Half the extents: a box of 2 x 1 x 0.5 gives (1, 0.5, 0.25), so inner is 0.25 and
            // both the threshold and the swept radius are 0.125. A step longer than that is swept,
            // and the sphere stays well within the thinnest side.
            btVector3 size = (hi - lo) * 0.5f;
            float inner = std::min(size.x(), std::min(size.y(), size.z()));
            body->setCcdMotionThreshold(inner * 0.5f);
            body->setCcdSweptSphereRadius(inner * 0.5f);
        }
        break;
    }
    }
}

BodyData::~BodyData() {
    // Users go before what they use: the Bullet body points at the wrapper or the shape, and the
    // wrapper points at the shape. None of them owns the next, so the shape's reference is given
    // back last.
    body.reset();
    comWrapper.reset();
    if (shape) {
        shape->RemoveReference();
    }
}

} // namespace detail

// Fills the record from its shape, overwriting any inertia and centre of mass already there.
// Without a shape only the mass is stored, so the shape has to be set first.
void SetMassProperties(BodyInfo& info, float mass) {
    info.mass = mass;
    if (!info.shape) {
        return;
    }
    MassProperties m = info.shape->ComputeMassProperties(mass);
    info.inertia = m.inertia;
    info.centerOfMass = m.centerOfMass;
}

// Returns null, after a warning, when there is no shape, a checked value is not finite or the mass
// is negative. The body is built around the shape's origin first and given its centre of mass
// last.
Body* Body::Create(const BodyInfo& info) {
    UseProgramAllocator();
    InstallCallbacks();
    if (!info.shape) {
        KIT_PHYS_WARN(kReportBadArgument, "Body::Create", "no shape");
        return nullptr;
    }
    if (!Finite(info.mass) || !Finite(info.inertia) || !Finite(info.centerOfMass) || !Finite(info.position) ||
        !Finite(info.rotation) || !Finite(info.linearVelocity) || !Finite(info.angularVelocity) ||
        !Finite(info.friction) || !Finite(info.restitution) || info.mass < 0) {
        KIT_PHYS_WARN(kReportNonFinite, "Body::Create",
                      "construction record holds a value that is not finite");
        return nullptr;
    }
    auto* b = new BodyData;
    b->shape = Data(info.shape);
    // Held for the life of the body and released in ~BodyData.
    b->shape->AddReference();
    b->motion = info.motionType;
    b->mass = info.mass;
    b->inertia = info.inertia;
    b->filter = info.filter;
    bool dynamic = info.motionType == MotionType::SphereInertia || info.motionType == MotionType::BoxInertia;
    // A moving type with mass 0 cannot be simulated, so the body becomes Fixed and the record's
    // velocities are dropped.
    if (dynamic && info.mass <= 0) {
        b->motion = MotionType::Fixed;
    }
    // Built with mass 0 as a placeholder; ApplyMotion sets the real mass, inertia and flags.
    btRigidBody::btRigidBodyConstructionInfo ci(0, nullptr, b->shape->shape.get());
    ci.m_friction = info.friction;
    ci.m_restitution = info.restitution;
    ci.m_linearDamping = info.linearDamping;
    ci.m_angularDamping = info.angularDamping;
    b->body = std::make_unique<btRigidBody>(ci);
    // BodyOf depends on this tag to get from a Bullet object back to its body.
    b->body->setUserPointer(&b->tag);
    // The velocities go in before ApplyMotion, which copies the keyframe pair into the Bullet
    // body.
    if (b->motion == MotionType::Keyframed) {
        b->keyframeLinear = info.linearVelocity;
        b->keyframeAngular = info.angularVelocity;
    } else if (b->motion != MotionType::Fixed) {
        b->body->setLinearVelocity(ToBt(info.linearVelocity));
        b->body->setAngularVelocity(ToBt(info.angularVelocity));
    }
    b->ApplyMotion();
    bool ok = true;
    btTransform frame(NormalisedRotation(info.rotation, &ok), ToBt(info.position));
    b->SetBodyFrame(frame, false);
    // SetCenterOfMass adds the spin's share to the linear velocity, so the record's velocity is
    // taken at the shape's origin. With no linear velocity, a spin of (0, 0, 2) and a centre at
    // (1, 0, 0), the centre starts out at (0, 2, 0).
    if (!IsZero(info.centerOfMass)) {
        b->SetCenterOfMass(info.centerOfMass);
    }
    return b;
}

void Body::AddReference() { ++Data(this)->references; }

// The last release deletes the body, so the caller must not touch it afterwards.
void Body::RemoveReference() {
    BodyData* b = Data(this);
    if (--b->references > 0) {
        return;
    }
    if (b->world) {
        // Only a world's own reference could be left; never reached in practice.
        b->world->RemoveBody(this);
    }
    // The world may have been deleted before the body, so IsLiveWorld is asked before the pointer
    // is followed.
    if (b->eventWorld && IsLiveWorld(b->eventWorld)) {
        b->eventWorld->GetImpl()->ForgetBody(b);
    }
    delete b;
}

int Body::GetReferenceCount() const { return Data(this)->references; }
World* Body::GetWorld() const { return Data(this)->world; }
Shape* Body::GetShape() const { return Data(this)->shape; }

// The shape's origin, not the centre of mass; GetCenterOfMassInWorld gives the latter.
Vec3 Body::GetPosition() const { return FromBt(Data(this)->BodyFrame().getOrigin()); }

void Body::SetPosition(const Vec3& position) {
    if (!CheckValue(Finite(position), "Body::SetPosition", this, position)) {
        return;
    }
    BodyData* b = Data(this);
    btTransform frame = b->BodyFrame();
    frame.setOrigin(ToBt(position));
    b->SetBodyFrame(frame, false);
    // SetBodyFrame has already refreshed the broad-phase box of a Fixed body, so only the other
    // types need it here.
    if (b->world && b->motion != MotionType::Fixed) {
        b->world->GetImpl()->world->updateSingleAabb(b->body.get());
    }
}

Quat Body::GetRotation() const { return FromBt(Data(this)->BodyFrame().getRotation()); }

void Body::SetRotation(const Quat& rotation) {
    bool ok = true;
    btQuaternion q = NormalisedRotation(rotation, &ok);
    if (!CheckValue(ok, "Body::SetRotation", this, rotation, kNotARotation)) {
        return;
    }
    BodyData* b = Data(this);
    btTransform frame = b->BodyFrame();
    frame.setRotation(q);
    b->SetBodyFrame(frame, false);
}

// A keyframed body answers with the velocity it was given, because Bullet overwrites its own copy
// with one measured from the transforms.
Vec3 Body::GetLinearVelocity() const {
    const BodyData* b = Data(this);
    return b->motion == MotionType::Keyframed ? b->keyframeLinear : FromBt(b->body->getLinearVelocity());
}

// On a Fixed body the value is dropped without a warning. A keyframed body stores it twice: in the
// field that the getter reads and in the Bullet body.
void Body::SetLinearVelocity(const Vec3& velocity) {
    if (!CheckValue(Finite(velocity), "Body::SetLinearVelocity", this, velocity)) {
        return;
    }
    BodyData* b = Data(this);
    Activate();
    if (b->motion == MotionType::Keyframed) {
        b->keyframeLinear = velocity;
    }
    if (b->motion != MotionType::Fixed) {
        b->body->setLinearVelocity(ToBt(velocity));
    }
}

Vec3 Body::GetAngularVelocity() const {
    const BodyData* b = Data(this);
    return b->motion == MotionType::Keyframed ? b->keyframeAngular : FromBt(b->body->getAngularVelocity());
}

void Body::SetAngularVelocity(const Vec3& velocity) {
    if (!CheckValue(Finite(velocity), "Body::SetAngularVelocity", this, velocity)) {
        return;
    }
    BodyData* b = Data(this);
    Activate();
    if (b->motion == MotionType::Keyframed) {
        b->keyframeAngular = velocity;
    }
    if (b->motion != MotionType::Fixed) {
        b->body->setAngularVelocity(ToBt(velocity));
    }
}

float Body::GetMass() const { return Data(this)->mass; }

// 0 for Fixed and Keyframed bodies even though GetMass still returns their stored mass; a moving
// body of mass 4 gives 0.25.
float Body::GetInverseMass() const {
    const BodyData* b = Data(this);
    bool dynamic = b->motion == MotionType::SphereInertia || b->motion == MotionType::BoxInertia;
    return dynamic && b->mass > 0 ? 1.0f / b->mass : 0.0f;
}

// The stored inertia is not rescaled with the mass. Fixed and keyframed bodies only remember the
// value, for a later change of motion type.
void Body::SetMass(float mass) {
    if (!CheckValue(Finite(mass) && mass > 0, "Body::SetMass", this, mass, kNotAboveZero)) {
        return;
    }
    BodyData* b = Data(this);
    b->mass = mass;
    if (b->motion == MotionType::SphereInertia || b->motion == MotionType::BoxInertia) {
        b->ApplyMotion();
    }
}

Vec3 Body::GetInertia() const { return Data(this)->inertia; }

void Body::SetInertia(const Vec3& diagonal) {
    if (!CheckValue(Finite(diagonal) && diagonal.x >= 0 && diagonal.y >= 0 && diagonal.z >= 0,
                    "Body::SetInertia", this, diagonal, kNegative)) {
        return;
    }
    BodyData* b = Data(this);
    b->inertia = diagonal;
    if (b->motion == MotionType::SphereInertia || b->motion == MotionType::BoxInertia) {
        b->ApplyMotion();
    }
}

Vec3 Body::GetCenterOfMass() const { return Data(this)->centerOfMass; }

// Moves the centre of mass while the shape stays where it is in the world. Bullet has no separate
// offset for it, so the shape is hung in a one-child compound, displaced the opposite way.
void Body::SetCenterOfMass(const Vec3& centerOfMass) {
    if (!CheckValue(Finite(centerOfMass), "Body::SetCenterOfMass", this, centerOfMass)) {
        return;
    }
    BodyData* b = Data(this);
    if (b->shape->type == ShapeType::Mesh) {
        KIT_PHYS_WARN(kReportBadArgument, "Body::SetCenterOfMass", "a mesh body keeps its centre of mass");
        return;
    }
    // Both are read before anything changes: the frame to put the body back, the old centre to
    // measure how far it moved.
    btTransform frame = b->BodyFrame();
    btVector3 oldCom = b->body->getCenterOfMassPosition();
    if (!b->comWrapper) {
        // The bare shape already has its centre at its origin. Once a wrapper exists it stays, and
        // a later zero just moves the child back.
        if (IsZero(centerOfMass)) {
            return;
        }
        b->comWrapper = std::make_unique<btCompoundShape>(false, 1);
        b->comWrapper->addChildShape(btTransform::getIdentity(), b->shape->shape.get());
        b->body->setCollisionShape(b->comWrapper.get());
        if (b->world) {
            // The pairs were made for the old shape: let the broad phase make them again.
            btDiscreteDynamicsWorld* w = b->world->GetImpl()->world.get();
            w->getBroadphase()->getOverlappingPairCache()->cleanProxyFromPairs(b->body->getBroadphaseHandle(),
                                                                               w->getDispatcher());
        }
    }
    // Stored before SetBodyFrame, which uses it to place Bullet's origin.
    b->centerOfMass = centerOfMass;
    // The minus sign cancels the shift of Bullet's origin: with a centre of (0, 1, 0) the origin
    // goes up by 1 and the child down by 1. The last argument makes the compound recompute its
    // bounds.
    b->comWrapper->updateChildTransform(0, btTransform(btQuaternion::getIdentity(), -ToBt(centerOfMass)),
                                        true);
    b->SetBodyFrame(frame, false);
    // The new centre moves with the body's spin.
    btVector3 shift = b->body->getCenterOfMassPosition() - oldCom;
    // Points of a spinning body move at different speeds, so the linear velocity is restated for
    // the new centre and the motion of the body as a whole stays the same.
    if (b->motion != MotionType::Fixed && b->motion != MotionType::Keyframed) {
        b->body->setLinearVelocity(b->body->getLinearVelocity() + b->body->getAngularVelocity().cross(shift));
    }
    if (b->world) {
        b->world->GetImpl()->world->updateSingleAabb(b->body.get());
        if (!b->world->GetImpl()->inSimulation) {
            b->world->GetImpl()->Deliver();
        }
    }
}

Vec3 Body::GetCenterOfMassInWorld() const { return FromBt(Data(this)->body->getCenterOfMassPosition()); }

float Body::GetFriction() const { return Data(this)->body->getFriction(); }

void Body::SetFriction(float friction) {
    if (CheckValue(Finite(friction), "Body::SetFriction", this, friction)) {
        Data(this)->body->setFriction(friction);
    }
}

float Body::GetRestitution() const { return Data(this)->body->getRestitution(); }

void Body::SetRestitution(float restitution) {
    if (CheckValue(Finite(restitution), "Body::SetRestitution", this, restitution)) {
        Data(this)->body->setRestitution(restitution);
    }
}

MotionType Body::GetMotionType() const { return Data(this)->motion; }

// Changes the type while carrying the velocity over; setting the current type again does nothing.
void Body::SetMotionType(MotionType type) {
    BodyData* b = Data(this);
    if (type == b->motion) {
        return;
    }
    // Keyframe velocities live in their own fields, so they are handed over in whichever direction
    // the change goes. This needs the old type and so must come before motion is assigned.
    if (b->motion == MotionType::Keyframed) {
        b->body->setLinearVelocity(ToBt(b->keyframeLinear));
        b->body->setAngularVelocity(ToBt(b->keyframeAngular));
    } else if (type == MotionType::Keyframed) {
        b->keyframeLinear = FromBt(b->body->getLinearVelocity());
        b->keyframeAngular = FromBt(b->body->getAngularVelocity());
    }
    // True only when exactly one side is Fixed: BoxInertia to SphereInertia is no static change
    // and can be applied in place, while Fixed to Keyframed in a world has the body added again.
    bool staticChange = (type == MotionType::Fixed) != (b->motion == MotionType::Fixed);
    bool wasKeyframed = b->motion == MotionType::Keyframed;
    b->motion = type;
    if (b->world && staticChange) {
        b->world->GetImpl()->ReAddBody(b);
    } else {
        b->ApplyMotion();
        if (b->world && wasKeyframed) {
            b->world->GetImpl()->ReAddBody(b); // pairs with fixed bodies were left out while keyframed
        }
    }
    // Activate looks at the new type, so it must follow the assignment; outside a world it does
    // nothing.
    if (b->motion != MotionType::Fixed) {
        Activate();
    }
}

void Body::SetSleepingThresholds(float linear, float angular) {
    if (!Finite(linear) || !Finite(angular) || linear < 0 || angular < 0) {
        KIT_PHYS_WARN(kReportNonFinite, "Body::SetSleepingThresholds",
                      "thresholds must be finite, not negative");
        return;
    }
    Data(this)->body->setSleepingThresholds(linear, angular);
}

// Forced, because Bullet's unforced call skips static and kinematic objects.
void Body::Activate() {
    BodyData* b = Data(this);
    if (b->world && b->motion != MotionType::Fixed) {
        b->body->activate(true);
    }
}

// Puts the body to sleep at once instead of waiting for Bullet's timer. Keyframed bodies must stay
// awake and Fixed ones have no sleep state to change.
void Body::Deactivate() {
    BodyData* b = Data(this);
    if (b->world && b->body->isActive() && b->motion != MotionType::Keyframed &&
        b->motion != MotionType::Fixed) {
        b->body->setActivationState(ISLAND_SLEEPING);
    }
}

// A body outside a world reports false, whatever activation state Bullet holds for it.
bool Body::IsActive() const {
    const BodyData* b = Data(this);
    return b->world && b->motion != MotionType::Fixed && b->body->isActive();
}

void Body::ApplyLinearImpulse(const Vec3& impulse) {
    if (!CheckValue(Finite(impulse), "Body::ApplyLinearImpulse", this, impulse)) {
        return;
    }
    Activate();
    Data(this)->body->applyCentralImpulse(ToBt(impulse));
}

// Bullet wants the arm from the centre of mass, not a world point. With the centre at (1, 0, 0),
// an impulse of (0, 3, 0) at (2, 0, 0) has the arm (1, 0, 0) and an angular part of (0, 0, 3).
void Body::ApplyPointImpulse(const Vec3& impulse, const Vec3& worldPoint) {
    if (!CheckValue(Finite(impulse), "Body::ApplyPointImpulse", this, impulse) ||
        !CheckValue(Finite(worldPoint), "Body::ApplyPointImpulse", this, worldPoint)) {
        return;
    }
    Activate();
    btRigidBody* body = Data(this)->body.get();
    body->applyImpulse(ToBt(impulse), ToBt(worldPoint) - body->getCenterOfMassPosition());
}

void Body::ApplyAngularImpulse(const Vec3& impulse) {
    if (!CheckValue(Finite(impulse), "Body::ApplyAngularImpulse", this, impulse)) {
        return;
    }
    Activate();
    Data(this)->body->applyTorqueImpulse(ToBt(impulse));
}

FilterWord Body::GetFilter() const { return Data(this)->filter; }

void Body::SetFilter(FilterWord filter) {
    BodyData* b = Data(this);
    b->filter = filter;
    if (b->world) {
        b->world->GetImpl()->ReAddBody(b); // the broad phase filters its pairs afresh
    }
}

// Keeps the pointer without taking a reference. In a world the body is added again, so that
// existing pairs are reconsidered too.
void Body::SetIgnoredBody(const Body* other) {
    BodyData* b = Data(this);
    b->ignored = other;
    if (b->world) {
        b->world->GetImpl()->ReAddBody(b);
    }
}

const Body* Body::GetIgnoredBody() const { return Data(this)->ignored; }

void Body::SetProperty(int key, int32_t value) { Data(this)->properties[key] = value; }
bool Body::HasProperty(int key) const { return Data(this)->properties.count(key) != 0; }

// A missing key reads as 0, which HasProperty tells apart from a stored 0. The lookup uses find so
// that reading does not insert the key.
int32_t Body::GetProperty(int key) const {
    auto it = Data(this)->properties.find(key);
    return it == Data(this)->properties.end() ? 0 : it->second;
}

void Body::RemoveProperty(int key) { Data(this)->properties.erase(key); }
void Body::SetOwner(void* owner) { Data(this)->owner = owner; }
void* Body::GetOwner() const { return Data(this)->owner; }

// Null and listeners already in the list are ignored, so a single removal is enough however often
// one was added.
void Body::AddContactListener(ContactListener* listener) {
    auto& list = Data(this)->listeners;
    if (listener && std::find(list.begin(), list.end(), listener) == list.end()) {
        list.push_back(listener);
    }
}

void Body::RemoveContactListener(ContactListener* listener) {
    auto& list = Data(this)->listeners;
    list.erase(std::remove(list.begin(), list.end(), listener), list.end());
}

} // namespace kit::phys
