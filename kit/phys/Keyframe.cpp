#include "kit/phys/Keyframe.h"

#include "kit/phys/detail/Internal.h"

#include <LinearMath/btTransformUtil.h>

namespace kit::phys {
using namespace detail;

namespace {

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
    btTransform goal(rotation, ToBt(target.position) + btMatrix3x3(rotation) * ToBt(b->centerOfMass));
    btVector3 linear, angular;
    btTransformUtil::calculateVelocity(b->body->getWorldTransform(), goal, dt, linear, angular);
    v.linear = FromBt(linear);
    v.angular = FromBt(angular);
    return v;
}

void ApplyHardKeyframe(Body& body, const Pose& target, float dt) {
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
    KeyframeVelocities v = ComputeKeyframeVelocities(body, target, dt);
    btVector3 linear = ToBt(body.GetLinearVelocity());
    btVector3 angular = ToBt(body.GetAngularVelocity());
    linear += Limited((ToBt(v.linear) - linear) * params.velocityFactor, params.maxLinearAcceleration * dt);
    angular += Limited((ToBt(v.angular) - angular) * params.velocityFactor, params.maxAngularAcceleration * dt);
    body.SetLinearVelocity(FromBt(linear));
    body.SetAngularVelocity(FromBt(angular));
}

} // namespace kit::phys
