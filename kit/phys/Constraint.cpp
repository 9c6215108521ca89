// Constraints: frames are given in body frames and turned into Bullet's
// centre-of-mass frames when set.
#include "kit/phys/detail/Internal.h"

#include <BulletDynamics/ConstraintSolver/btGeneric6DofSpring2Constraint.h>

namespace kit::phys {
using namespace detail;

namespace {

// For the fixed world this is Bullet's shared static body, which has no mass and an identity
// transform, so a frame or pivot relative to it is a world-space one.
btRigidBody& RigidOf(BodyData* b) { return b ? *b->body : btTypedConstraint::getFixedBody(); }

// A frame in the body frame -> the same frame relative to the centre of mass; for
// the fixed world (b null) the frame is in world space already.
btTransform ComFrame(const BodyData* b, const Pose& frame) {
    bool ok = true;
    btTransform t(NormalisedRotation(frame.rotation, &ok), ToBt(frame.position));
    // Only the origin moves, since the body frame and the centre-of-mass frame share their axes.
    // With the centre of mass at (0, 0.5, 0), a frame at (0, 2, 0) becomes (0, 1.5, 0).
    if (b) {
        t.setOrigin(t.getOrigin() - ToBt(b->centerOfMass));
    }
    return t;
}

btVector3 ComPoint(const BodyData* b, const Vec3& p) { return b ? ToBt(p) - ToBt(b->centerOfMass) : ToBt(p); }

// The caller has checked a already, because it is used here without a test. The references taken
// on both bodies keep them alive as long as the constraint, whose Bullet object refers to their
// rigid bodies directly.
ConstraintData* Make(Body* a, Body* b) {
    UseProgramAllocator();
    auto* c = new ConstraintData;
    c->a = Data(a);
    c->b = b ? Data(b) : nullptr;
    c->a->AddReference();
    if (c->b) {
        c->b->AddReference();
    }
    return c;
}

bool Valid(Body* a, const char* subject) {
    if (!a) {
        KIT_PHYS_WARN(kReportBadArgument, subject, "no body");
    }
    return a != nullptr;
}

} // namespace

namespace detail {
ConstraintData::~ConstraintData() {
    // The Bullet constraint goes first: it refers to the rigid bodies of a and b, and either
    // RemoveReference below may drop the last hold on one of them.
    constraint.reset();
    a->RemoveReference();
    if (b) {
        b->RemoveReference();
    }
}
} // namespace detail

Constraint* Constraint::CreateGeneric(Body* a, Body* b, const Pose& frameA, const Pose& frameB) {
    if (!Valid(a, "Constraint::CreateGeneric")) {
        return nullptr;
    }
    ConstraintData* c = Make(a, b);
    auto g = std::make_unique<btGeneric6DofSpring2Constraint>(RigidOf(c->a), RigidOf(c->b),
                                                              ComFrame(c->a, frameA), ComFrame(c->b, frameB));
    // Bullet starts the three translations locked at 0, so each axis is freed here. Indices 0 to 2
    // are the linear axes and 3 to 5 the angular ones.
    for (int axis = 0; axis < 6; ++axis) {
        g->setLimit(axis, 1, -1); // free
    }
    c->constraint = std::move(g);
    return c;
}

Constraint* Constraint::CreatePoint(Body* a, Body* b, const Vec3& pivotA, const Vec3& pivotB) {
    if (!Valid(a, "Constraint::CreatePoint")) {
        return nullptr;
    }
    ConstraintData* c = Make(a, b);
    c->constraint = std::make_unique<btPoint2PointConstraint>(RigidOf(c->a), RigidOf(c->b),
                                                              ComPoint(c->a, pivotA), ComPoint(c->b, pivotB));
    return c;
}

Constraint* Constraint::CreateHinge(Body* a, Body* b, const Vec3& pivotA, const Vec3& pivotB,
                                    const Vec3& axisA, const Vec3& axisB) {
    if (!Valid(a, "Constraint::CreateHinge")) {
        return nullptr;
    }
    ConstraintData* c = Make(a, b);
    // The pivots are points and are shifted to the centre of mass; the axes are directions, which
    // a shift of origin leaves unchanged, so they go in as given.
    c->constraint = std::make_unique<btHingeConstraint>(RigidOf(c->a), RigidOf(c->b), ComPoint(c->a, pivotA),
                                                        ComPoint(c->b, pivotB), ToBt(axisA), ToBt(axisB));
    return c;
}

Constraint* Constraint::CreateConeTwist(Body* a, Body* b, const Pose& frameA, const Pose& frameB,
                                        float swingSpan1, float swingSpan2, float twistSpan) {
    if (!Valid(a, "Constraint::CreateConeTwist")) {
        return nullptr;
    }
    ConstraintData* c = Make(a, b);
    auto cone = std::make_unique<btConeTwistConstraint>(RigidOf(c->a), RigidOf(c->b), ComFrame(c->a, frameA),
                                                        ComFrame(c->b, frameB));
    cone->setLimit(swingSpan1, swingSpan2, twistSpan);
    c->constraint = std::move(cone);
    return c;
}

void Constraint::AddReference() { ++Data(this)->references; }

// Dropping the last reference destroys the constraint. If a world is still recorded, the
// constraint is taken out of it first, while the object exists, so that the world does not keep a
// pointer to freed memory.
void Constraint::RemoveReference() {
    ConstraintData* c = Data(this);
    if (--c->references == 0) {
        if (c->world) {
            c->world->RemoveConstraint(this);
        }
        delete c;
    }
}

// Both frames are checked before either is used, so one bad frame leaves the pair as it was.
// ComFrame reads the centre of mass as it is at this call, and what Bullet stores is relative to
// that point. On another kind of constraint the call does nothing.
void Constraint::SetFrames(const Pose& frameA, const Pose& frameB) {
    ConstraintData* c = Data(this);
    if (!Finite(frameA) || !Finite(frameB)) {
        KIT_PHYS_WARN(kReportNonFinite, "Constraint::SetFrames", "frame is not finite, ignored");
        return;
    }
    if (auto* g = dynamic_cast<btGeneric6DofSpring2Constraint*>(c->constraint.get())) {
        g->setFrames(ComFrame(c->a, frameA), ComFrame(c->b, frameB));
    }
}

void Constraint::SetLinearLimit(int axis, float lower, float upper) {
    auto* g = dynamic_cast<btGeneric6DofSpring2Constraint*>(Data(this)->constraint.get());
    // A wrong kind of constraint, an axis outside 0 to 2 or a non-finite bound is ignored without
    // a warning, and the old limit stays.
    if (g && axis >= 0 && axis < 3 && Finite(lower) && Finite(upper)) {
        g->setLimit(axis, lower, upper);
    }
}

void Constraint::SetAngularLimit(int axis, float lower, float upper) {
    auto* g = dynamic_cast<btGeneric6DofSpring2Constraint*>(Data(this)->constraint.get());
    if (g && axis >= 0 && axis < 3 && Finite(lower) && Finite(upper)) {
        // Bullet numbers the angular axes after the linear ones, so axis 1 here is its axis 4.
        g->setLimit(3 + axis, lower, upper);
    }
}

// Negating a span also swaps its ends: 0 to 2 radians goes to Bullet as -2 to 0, which keeps the
// lower bound first. Passing the bounds on unswapped would give a lower bound above the upper one.
void Constraint::SetHingeLimit(float lower, float upper) {
    auto* h = dynamic_cast<btHingeConstraint*>(Data(this)->constraint.get());
    if (h && Finite(lower) && Finite(upper)) {
        // Bullet measures the hinge the other way round: A's turn against B.
        h->setLimit(-upper, -lower);
    }
}

void Constraint::SetSolverIterations(int iterations) {
    // Bullet takes -1 as no override, which puts the constraint back on the world's iteration
    // count.
    Data(this)->constraint->setOverrideNumSolverIterations(iterations > 0 ? iterations : -1);
}

void Constraint::SetErrorReduction(float fraction) {
    btTypedConstraint* c = Data(this)->constraint.get();
    // NaN needs the Finite test, as both range comparisons are false for it.
    if (!Finite(fraction) || fraction <= 0 || fraction > 1) {
        KIT_PHYS_WARN(kReportBadArgument, "Constraint::SetErrorReduction",
                      "fraction outside (0, 1], ignored");
        return;
    }
    // The cone-twist joint picks its target by the axis argument: 0 to 2 set the pivot's fraction,
    // and -1 falls through to the one for its angular limits. Generic and point constraints match
    // neither branch and keep their values.
    if (dynamic_cast<btConeTwistConstraint*>(c)) {
        for (int axis = 0; axis < 3; ++axis) {
            c->setParam(BT_CONSTRAINT_ERP, fraction, axis); // the pivot
        }
        c->setParam(BT_CONSTRAINT_STOP_ERP, fraction, -1); // the cone and twist limits
    } else if (dynamic_cast<btHingeConstraint*>(c)) {
        c->setParam(BT_CONSTRAINT_ERP, fraction, -1);
        c->setParam(BT_CONSTRAINT_STOP_ERP, fraction, -1);
    }
}

// The pivots are read back from Bullet in each body's centre-of-mass frame, so the centre-of-mass
// transforms below take them to the world without adding the offset again. A pivot at (0, 1.5, 0)
// on an unrotated body centred at (3, 1, 0) comes out at (3, 2.5, 0). For the fixed world the
// transform is the identity.
void Constraint::GetWorldPivots(Vec3& onA, Vec3& onB) const {
    const btTypedConstraint* c = Data(const_cast<Constraint*>(this))->constraint.get();
    btVector3 inA(0, 0, 0), inB(0, 0, 0);
    if (auto* hinge = dynamic_cast<const btHingeConstraint*>(c)) {
        inA = hinge->getAFrame().getOrigin();
        inB = hinge->getBFrame().getOrigin();
    } else if (auto* cone = dynamic_cast<const btConeTwistConstraint*>(c)) {
        inA = cone->getAFrame().getOrigin();
        inB = cone->getBFrame().getOrigin();
    } else if (auto* point = dynamic_cast<const btPoint2PointConstraint*>(c)) {
        inA = point->getPivotInA();
        inB = point->getPivotInB();
    } else if (auto* generic = dynamic_cast<const btGeneric6DofSpring2Constraint*>(c)) {
        inA = generic->getFrameOffsetA().getOrigin();
        inB = generic->getFrameOffsetB().getOrigin();
    }
    onA = FromBt(c->getRigidBodyA().getCenterOfMassTransform() * inA);
    onB = FromBt(c->getRigidBodyB().getCenterOfMassTransform() * inB);
}

} // namespace kit::phys
