/*
 * Holds the arithmetic of formation steering. Apart from OffsetSlide and SpeedHold, which carry
 * state between frames, these functions depend on their arguments alone. Many guards are written
 * as negated comparisons, so that a NaN takes the early way out too.
 */
#include "riders/ai/AiFormationRules.h"

#include <algorithm>
#include <cmath>

namespace aiformation {

namespace {

// `value` within [low, high]; an empty interval gives its midpoint.
float ClampOrMidpoint(float value, float low, float high) {
    // std::clamp is undefined when low exceeds high, so an empty interval is caught first. A 2 m
    // road with no offset gives 1.5 to 0.5, hence 1.
    if (!(low <= high))
        return 0.5f * (low + high);
    return std::clamp(value, low, high);
}

} // namespace

void OffsetSlide::Set(float x, float y) {
    lateral = x;
    distance = y;
    velocityLateral = velocityDistance = 0.0f;
    timeLeft = 0.0f;
}

// Starts from wherever the offset is now, so a new request in mid-slide causes no jump. From (0,
// 0) to (3, 4) is 5 m: 2.5 s at 1.2 and 1.6 m/s.
void OffsetSlide::SlideTo(float x, float y) {
    const float dx = x - lateral;
    const float dy = y - distance;
    const float time = std::sqrt(dx * dx + dy * dy) / kSlideSpeed;
    if (!(time > 0.0f) || !std::isfinite(time)) {
        Set(x, y);
        return;
    }
    velocityLateral = dx / time;
    velocityDistance = dy / time;
    timeLeft = time;
}

void OffsetSlide::Step(float dt) {
    if (!(timeLeft > 0.0f))
        return;
    // The last step is cut to the time left, so a long frame ends on the requested offset instead
    // of beyond it.
    const float step = std::min(dt, timeLeft);
    timeLeft -= step;
    lateral += step * velocityLateral;
    distance += step * velocityDistance;
}

float ClampLateralFraction(float lateral, float margin) {
    return ClampOrMidpoint(lateral, margin, 1.0f - margin);
}

// The offset shifts the whole interval to its own side: on a 10 m road an offset of 2 gives 2.5 to
// 9.5, and -2 gives 0.5 to 7.5.
float ClampLateralMetres(float lateral, float offset, float width) {
    return ClampOrMidpoint(lateral, 0.5f * (kEdgeRoom + offset), width - 0.5f * (kEdgeRoom - offset));
}

float AheadDistance(float lookAhead, float speed, float minSpeed, float maxSpeed, float maxMultiplier) {
    if (!(speed > minSpeed))
        return lookAhead;
    // Limits that are equal or reversed make the factor a step here, which keeps the division
    // below from a zero or negative span. With 100, 200 and a multiplier of 2, a speed of 150
    // gives 1.5.
    if (speed > maxSpeed || !(maxSpeed > minSpeed))
        return lookAhead * maxMultiplier;
    return lookAhead * (1.0f + (speed - minSpeed) / (maxSpeed - minSpeed) * (maxMultiplier - 1.0f));
}

float HeadingMatchWeight(float gap, float minDistance, float maxDistance) {
    const float g = std::fabs(gap);
    if (g <= minDistance)
        return 1.0f;
    if (!(maxDistance > minDistance))
        return 0.0f;
    return std::max(0.0f, (maxDistance - g) / (maxDistance - minDistance));
}

float SteeringFilterStep(float filter, float damping, float springiness, float angle) {
    return filter - damping * filter + springiness * angle;
}

float ClearOfTarget(float wanted, float across, float gap) {
    if (!(std::fabs(gap) < kClearAlong))
        return wanted;
    // A bike exactly on the target's line has no side of its own and takes that of the wanted
    // point.
    const float side = across < 0.0f || (across == 0.0f && wanted < 0.0f) ? -1.0f : 1.0f;
    // At 1 m or more across the clearance is 1 m; at 0.8 m it is 1.8 m, and from 0.5 m inwards it
    // stays at 3 m.
    const float least =
        std::min(kClearMost, kClearAcross + kClearPush * std::max(0.0f, kClearAcross - std::fabs(across)));
    return wanted * side < least ? side * least : wanted;
}

bool IsChangingSides(float wanted, float across) { return wanted * across < 0.0f; }

// A point 5 m ahead keeps -5 and one 3.2 m ahead becomes -3.5, but one only 2 m ahead becomes 3.5:
// the rider passes behind.
float PassingDistance(float offsetDistance) {
    if (offsetDistance < -kClearAlong)
        return std::min(offsetDistance, -kPassDistance);
    return std::max(offsetDistance, kPassDistance);
}

void SpeedHold::SetFilter(float dampingFactor, float springyness) {
    filter.damping = dampingFactor * 10.0f;
    filter.gain = springyness * 10.0f;
}

float SpeedHold::Step(float dt, float gap, float offsetDistance, float targetSpeed, float ownSpeed,
                      float springyness, float matchSpeedLag) {
    const float k = std::clamp(matchSpeedLag * dt * 10.0f, 0.0f, 1.0f);
    matchedSpeed += k * (targetSpeed / kKphPerMs - matchedSpeed);
    // Positive when the bike is too far forward: a gap of -6 with 4 m to hold gives -2, two metres
    // too far back.
    const float e = gap + offsetDistance;
    // Set afresh each time, since the fade below multiplies it in place and would otherwise
    // compound from frame to frame. At 150 km/h the fade is 0.5.
    filter.gain = springyness * 10.0f;
    if (e > 0.0f)
        filter.gain *= std::max(kMinGainFade, (kGainFadeSpeed - ownSpeed) / kGainFadeSpeed);
    filter.Update(e, dt);
    const float speed = (filter.value + matchedSpeed) * kKphPerMs;
    if (speed < kMinDesiredSpeed || !std::isfinite(speed)) {
        // Drops the stored correction at the floor, so that it does not hold the speed down
        // afterwards.
        filter.value = 0.0f;
        return kMinDesiredSpeed;
    }
    return speed;
}

} // namespace aiformation
