#pragma once
// Key-frame helpers for bodies driven along a path (traffic): the velocities that
// take a body from its pose to a target pose in dt. The hard form sets them; the
// soft form moves the body's velocities towards them with limited acceleration.
#include "kit/phys/Types.h"

namespace kit::phys {

class Body;

struct KeyframeVelocities {
    Vec3 linear;  // of the centre of mass
    Vec3 angular;
};

KeyframeVelocities ComputeKeyframeVelocities(const Body& body, const Pose& target, float dt);
void ApplyHardKeyframe(Body& body, const Pose& target, float dt);

struct SoftKeyframeParams {
    float velocityFactor = 0.5f;          // share of the velocity error taken per step
    float maxLinearAcceleration = 100.0f; // m/s^2
    float maxAngularAcceleration = 100.0f; // rad/s^2
};
void ApplySoftKeyframe(Body& body, const Pose& target, const SoftKeyframeParams& params, float dt);

} // namespace kit::phys
