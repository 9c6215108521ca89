#pragma once
// Key-frame helpers for bodies driven along a path (traffic): the velocities that
// take a body from its pose to a target pose in dt. The hard form sets them. The soft
// form steers instead: it wants the velocity positionFactor x (pose error), capped
// at what reaches the pose in dt, and moves the body's velocity towards it by
// velocityFactor x (velocity error) x dt, within the acceleration limits.
#include "kit/phys/Types.h"

namespace kit::phys {

class Body;

struct KeyframeVelocities {
    Vec3 linear; // of the centre of mass
    Vec3 angular;
};

KeyframeVelocities ComputeKeyframeVelocities(const Body& body, const Pose& target, float dt);
void ApplyHardKeyframe(Body& body, const Pose& target, float dt);

struct SoftKeyframeParams {
    // Per axis, in 1/s.
    Vec3 linearPositionFactor{5, 5, 5};
    Vec3 angularPositionFactor{5, 5, 5};
    Vec3 linearVelocityFactor{5, 5, 5};
    Vec3 angularVelocityFactor{5, 5, 5};
    float maxLinearAcceleration = 1000.0f;  // m/s^2
    float maxAngularAcceleration = 1000.0f; // rad/s^2
};
void ApplySoftKeyframe(Body& body, const Pose& target, const SoftKeyframeParams& params, float dt);

} // namespace kit::phys
