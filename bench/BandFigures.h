#pragma once
// What race_sim measures of the rubber band: each computer rider's distance to the
// scripted rider by track progress (not wrapped, metres; positive ahead) over the
// scripted rider's laps after its first, and the "band" checks. Behind: no computer
// rider is more than 100 m behind for more than 10 s at a stretch, outside the 20 s
// after its own crash or reset. Near: at least four of the five computer riders are
// within 150 m for at least 90 % of the time. No timing is ever checked.
#include <algorithm>
#include <cmath>

namespace bench {

inline constexpr float kNearDistance = 150.0f;    // metres
inline constexpr float kBehindDistance = 100.0f;  // metres
inline constexpr float kMaxBehindStretch = 10.0f; // seconds
inline constexpr float kAfterCrashGrace = 20.0f;  // seconds
inline constexpr float kMinNearShare = 0.9f;
inline constexpr int kMinNearRiders = 4;

struct BandFigures {
    float smallest = 1e20f, largest = -1e20f;
    float time = 0.0f, nearTime = 0.0f;
    float behindStretch = 0.0f, longestBehind = 0.0f;
    float lastCrash = -1e9f;
    int watchdogResets = 0;

    // A crash or a reset of this rider at `now`.
    void Crashed(float now) { lastCrash = now; }
    // The watchdog's reset count of the rider's bike: a new reset is a reset (the
    // watchdog puts a stuck bike back on the road a few metres away, no jump).
    void CountResets(int resets, float now) {
        if (resets != watchdogResets)
            Crashed(now);
        watchdogResets = resets;
    }
    // One frame inside the window: the signed distance to the scripted rider.
    void Sample(float distance, float now, float dt) {
        smallest = std::min(smallest, distance);
        largest = std::max(largest, distance);
        time += dt;
        if (std::fabs(distance) <= kNearDistance)
            nearTime += dt;
        const bool excused = now - lastCrash < kAfterCrashGrace;
        if (distance < -kBehindDistance && !excused) {
            behindStretch += dt;
            longestBehind = std::max(longestBehind, behindStretch);
        } else {
            behindStretch = 0.0f;
        }
    }
    float NearShare() const { return time > 0.0f ? nearTime / time : 0.0f; }
};

} // namespace bench
