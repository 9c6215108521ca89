/*
 * Turns a target pose of the body frame into velocities for the centre of mass and sets them on
 * the body. ComputeKeyframeVelocities does the conversion; the hard form applies its result
 * directly, while the soft form uses it both as the pose error and as the upper bound for its
 * steering.
 */
#include "kit/phys/Keyframe.h"

#include "kit/phys/detail/Internal.h"

#include <LinearMath/btTransformUtil.h>

namespace kit::phys {
using namespace detail;

namespace {

// Scales the whole vector, so its direction is kept: (3, 4, 0) with limit 2.5 becomes (1.5, 2, 0).
btVector3 Limited(const btVector3& change, float limit) {
    float length = change.length();
    return length > limit && length > 0 ? change * (limit / length) : change;
}

} // namespace

KeyframeVelocities ComputeKeyframeVelocities(const Body& body, const Pose& target, float dt) {
    KeyframeVelocities v;
    if (!(dt > 0) || !Finite(dt) || !Finite(target)) {
        return v;
    }
    const BodyData* b = Data(&body);
    bool ok = true;
    btQuaternion rotation = NormalisedRotation(target.rotation, &ok);
    // Bullet's world transform sits at the centre of mass, so the goal is the target position plus
    // the body's offset turned by the target rotation.
    btTransform goal(rotation, ToBt(target.position) + btMatrix3x3(rotation) * ToBt(b->centerOfMass));
    btVector3 linear, angular;
    btTransformUtil::calculateVelocity(b->body->getWorldTransform(), goal, dt, linear, angular);
    v.linear = FromBt(linear);
    v.angular = FromBt(angular);
    return v;
}

void ApplyHardKeyframe(Body& body, const Pose& target, float dt) {
    // Returning here leaves the velocity untouched; ComputeKeyframeVelocities would answer such
    // input with default velocities, which would then be set.
    if (!(dt > 0) || !Finite(target)) {
        return;
    }
    KeyframeVelocities v = ComputeKeyframeVelocities(body, target, dt);
    body.SetLinearVelocity(v.linear);
    body.SetAngularVelocity(v.angular);
}

void ApplySoftKeyframe(Body& body, const Pose& target, const SoftKeyframeParams& params, float dt) {
    if (!(dt > 0) || !Finite(target)) {
        return;
    }
    // The hard velocities are the pose error over dt.
    KeyframeVelocities hard = ComputeKeyframeVelocities(body, target, dt);
    // With dt 0.1, reach 10, a body at rest and both factors 5, the error is 1, the wanted
    // velocity 5 and the change 5 x 5 x 0.1 = 2.5.
    auto steer = [dt](const btVector3& reach, const btVector3& current, const Vec3& positionFactor,
                      const Vec3& velocityFactor, float maxAcceleration) {
        btVector3 wanted;
        for (int i = 0; i < 3; ++i) {
            float error = reach[i] * dt; // pose error along the axis
            float v = (&positionFactor.x)[i] * error;
            // Stops overshoot when the factor exceeds 1/dt: a factor of 20 in that example asks
            // for 20 and gets 10.
            float cap = std::fabs(reach[i]);
            wanted[i] = std::fmax(-cap, std::fmin(cap, v));
        }
        btVector3 change;
        for (int i = 0; i < 3; ++i) {
            change[i] = (&velocityFactor.x)[i] * (wanted[i] - current[i]) * dt;
            // Likewise, one step never carries the velocity past the wanted one, even if
            // velocityFactor x dt is above 1.
            float cap = std::fabs(wanted[i] - current[i]);
            change[i] = std::fmax(-cap, std::fmin(cap, change[i]));
        }
        return current + Limited(change, maxAcceleration * dt);
    };
    btVector3 linear = steer(ToBt(hard.linear), ToBt(body.GetLinearVelocity()), params.linearPositionFactor,
                             params.linearVelocityFactor, params.maxLinearAcceleration);
    btVector3 angular =
        steer(ToBt(hard.angular), ToBt(body.GetAngularVelocity()), params.angularPositionFactor,
              params.angularVelocityFactor, params.maxAngularAcceleration);
    body.SetLinearVelocity(FromBt(linear));
    body.SetAngularVelocity(FromBt(angular));
}

} // namespace kit::phys
