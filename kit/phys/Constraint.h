#pragma once
// Constraints between a body and the fixed world (second body null) or a second
// body. Frames and pivots are given in each body's frame. Reference counted; a world
// holds a reference while the constraint is in it.
#include "kit/phys/Types.h"

namespace kit::phys {

class Body;

class Constraint {
public:
    // Six axes between two frames; each axis free until limited (lower > upper frees
    // it again, lower == upper locks it).
    static Constraint* CreateGeneric(Body* a, Body* b, const Pose& frameA, const Pose& frameB);
    static Constraint* CreatePoint(Body* a, Body* b, const Vec3& pivotA, const Vec3& pivotB);
    static Constraint* CreateHinge(Body* a, Body* b, const Vec3& pivotA, const Vec3& pivotB,
                                   const Vec3& axisA, const Vec3& axisB);
    // The twist axis is each frame's x axis.
    static Constraint* CreateConeTwist(Body* a, Body* b, const Pose& frameA, const Pose& frameB,
                                       float swingSpan1, float swingSpan2, float twistSpan);

    void AddReference();
    void RemoveReference();

    // Generic constraints only.
    void SetFrames(const Pose& frameA, const Pose& frameB);
    void SetLinearLimit(int axis, float lower, float upper);
    void SetAngularLimit(int axis, float lower, float upper);
    // Hinge constraints only: the span of body B's turn against body A about the
    // hinge axis, in radians by the right-hand rule (a knee about its sideways axis).
    void SetHingeLimit(float lower, float upper);

    // Solver iterations for this constraint alone (more hold a chain of joints
    // together under a hard landing); 0 or less: the world's.
    void SetSolverIterations(int iterations);
    // Cone-twist and hinge joints: the fraction (0, 1] of a joint's error (its pivot
    // pulled apart, a limit passed) put right in each step; the world's is 0.2.
    void SetErrorReduction(float fraction);

    // Where the joint's pivot lies now in the world as each body carries it; the two
    // points part only as far as the solver lets the joint stretch.
    void GetWorldPivots(Vec3& onA, Vec3& onB) const;

protected:
    Constraint() = default;
    ~Constraint() = default;
};

} // namespace kit::phys
