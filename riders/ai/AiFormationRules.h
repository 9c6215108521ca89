#pragma once
// The rules of formation steering, as plain functions of plain values: the offset from
// the target bike that slides to a new request at 2 m/s, the limits that keep the
// steering point on the road, the look-ahead that grows with speed, the heading match
// that counts fully close to the target and not at all far from it, and the speed that
// holds the distance offset while matching the target's speed. AiFormationNavigation
// gathers the bikes and settings and calls these.
//
// Laterals are track fractions (0..1 across the road) unless said otherwise; distances
// in metres; speeds in km/h unless said otherwise.
#include "physics/FirstOrderFilter.h"

namespace aiformation {

// The speed at which an offset slides to a new request (m/s).
inline constexpr float kSlideSpeed = 2.0f;
// The steering point keeps this far (metres, in sum) from the road's two edges.
inline constexpr float kEdgeRoom = 3.0f;
inline constexpr float kMinDesiredSpeed = 5.0f; // km/h
inline constexpr float kKphPerMs = 3.6f;
// The own speed (km/h) at which the speed gain ahead of the offset is least.
inline constexpr float kGainFadeSpeed = 300.0f;
inline constexpr float kMinGainFade = 0.3f;
inline constexpr float kDegreesPerRadian = 57.29578f;

// The offset from the target bike and its slide towards a requested one.
struct OffsetSlide {
    float lateral = 0.0f;  // metres
    float distance = 0.0f; // metres behind the target (negative ahead)
    float velocityLateral = 0.0f;
    float velocityDistance = 0.0f;
    float timeLeft = 0.0f; // seconds

    // At once; a slide stops.
    void Set(float x, float y);
    // Slides there at kSlideSpeed; a request where the offset already is sets it.
    void SlideTo(float x, float y);
    // One frame of the slide.
    void Step(float dt);
    bool IsSliding() const { return timeLeft > 0.0f; }
};

// A lateral fraction kept within [margin, 1 - margin]; an empty interval gives 0.5.
float ClampLateralFraction(float lateral, float margin);
// A lateral in metres kept within [(3 + o) / 2, w - (3 - o) / 2] for the offset o and
// road width w; an empty interval gives its midpoint.
float ClampLateralMetres(float lateral, float offset, float width);
// The ahead distance: the look-ahead, times a factor that grows from 1 at `minSpeed`
// to `maxMultiplier` at `maxSpeed` (km/h) and stays there.
float AheadDistance(float lookAhead, float speed, float minSpeed, float maxSpeed, float maxMultiplier);
// How much of the heading difference counts at a gap (metres): 1 within `minDistance`,
// falling to 0 at `maxDistance`. Equal distances make it a step.
float HeadingMatchWeight(float gap, float minDistance, float maxDistance);
// One update of the steering filter (not scaled by the frame time).
float SteeringFilterStep(float filter, float damping, float springiness, float angle);

// Keeping clear of the target bike. Formation steering aims beside the target or onto
// its line ahead or behind; taken straight, a change of side or a move onto that line
// steers through the target's bike, since the steering closes a lateral gap within a
// fraction of a second while the speed control takes seconds to open a distance. So
// while the two bikes overlap along the road the steering point stays at least a side
// point's width off the target on the own side, further out the closer the own bike
// has come, and a rider changing sides first drops back (or, for a point ahead, gets
// ahead) far enough to pass behind (or in front of) the target.
// Laterals here are metres from the target bike (+ to the right); gaps metres ahead of it.
inline constexpr float kClearAlong = 3.0f;   // the bikes' length and a metre to spare
inline constexpr float kClearAcross = 1.0f;  // the closest side point of a weaving fight
inline constexpr float kClearPush = 4.0f;    // metres further out per metre the bike is inside that
inline constexpr float kClearMost = 3.0f;    // metres: the push goes no further out
inline constexpr float kPassDistance = 3.5f; // held behind or ahead while changing sides

// The lateral to steer at: `wanted`, or the least clearance on the own side (`across`,
// the own bike's lateral) while the bikes overlap along the road (`gap`) and `wanted`
// lies closer in: kClearAcross, plus kClearPush per metre the own bike is inside it, up
// to kClearMost.
float ClearOfTarget(float wanted, float across, float gap);
// The own bike and the steering point lie on opposite sides of the target.
bool IsChangingSides(float wanted, float across);
// The distance (metres behind the target, negative ahead) to hold while changing sides
// towards a point `offsetDistance` behind: at least kPassDistance behind, or ahead for a
// point that lies more than kClearAlong ahead.
float PassingDistance(float offsetDistance);

// The speed that holds a distance behind the target while matching its speed.
struct SpeedHold {
    FirstOrderFilter filter;
    float matchedSpeed = 0.0f; // m/s

    // The filter's damping and gain (x 10 of the settings).
    void SetFilter(float dampingFactor, float springyness);
    // gap: metres ahead of the target; offsetDistance: metres to hold behind it;
    // targetSpeed the target's signed speed, ownSpeed the own; both km/h. Gives km/h,
    // at least kMinDesiredSpeed.
    float Step(float dt, float gap, float offsetDistance, float targetSpeed, float ownSpeed,
               float springyness, float matchSpeedLag);
};

} // namespace aiformation
