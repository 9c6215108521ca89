#pragma once
// What race_sim measures of the computer riders, frame by frame, and its checks. Each
// rider's figures: laps and lap times, the time off the road (its lateral outside 0..1
// while riding, not in the 5 s after a reset; in all, its longest stretch, and its
// longest stretch outside the hairpin with the lap metre it began at), resets (the watchdog's and others: a jump of
// the bike), crashes, contacts with other bikes, the largest path offset and how long
// it stood. The run's: frames with two chassis centres within 0.6 m (and two such
// frames running), frames with a bike centre in the hazard box.
//
// A check group ("path") turns the figures into rules; each rule prints its measured
// figure, and the group passes when every rule holds. No timing is ever checked.
#include "core/Vector.h"
#include "physics/Bike.h"
#include "physics/BikeWatchdog.h"
#include "physics/TrackPath.h"
#include "riders/Character.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace bench {

// The places of the circuit ridden, in lap metres of its track path: the hairpins'
// stretches (where riding off the road is allowed), the hazard box's stretch and the
// slowest lap allowed. Level 1's unless the run sets its level's (race_sim from the
// circuit's layout).
struct CircuitPlaces {
    struct Stretch {
        float start, end;
    };
    std::vector<Stretch> hairpins{{1100.0f, 1250.0f}};
    float hazardStart = 540.0f, hazardEnd = 570.0f;
    float maxLapTime = 81.0f;
};
inline CircuitPlaces& Places() {
    static CircuitPlaces places;
    return places;
}
inline bool InAHairpin(float metres) {
    for (const CircuitPlaces::Stretch& hairpin : Places().hairpins) {
        if (metres >= hairpin.start && metres <= hairpin.end)
            return true;
    }
    return false;
}
inline constexpr float kHazardWidth = 3.0f; // metres from the left edge
inline constexpr float kAfterResetGrace = 5.0f;
inline constexpr float kResetJump = 10.0f;   // metres in one frame
inline constexpr float kCloseCentres = 0.6f; // metres
inline constexpr float kStandRadius = 0.5f;  // metres
inline constexpr float kStandFor = 3.0f;     // seconds
inline constexpr float kStandFromTime = 10.0f;

// The laps the rider crossed the line for. A player can be finished without them: the
// race ends for a player still out on the road once every computer rider has done the
// laps, and its lap in progress then is no completed lap.
inline int CompletedLaps(const Character& rider) {
    int completed = 0;
    for (int lap = 0; lap < rider.GetLap() - 1; ++lap) {
        if (rider.GetLapTime(lap) > 0.0f) {
            ++completed;
        }
    }
    return completed;
}

struct RiderFigures {
    float offRoad = 0.0f, longestOffRoad = 0.0f, longestOffRoadOutsideHairpin = 0.0f;
    float stretch = 0.0f, stretchFrom = 0.0f; // the stretch going on, from that lap metre
    float longestOutsideHairpinFrom = 0.0f;
    bool stretchInHairpin = false;
    float raceTime = 0.0f;
    float lastReset = -1e9f;
    int watchdogResets = 0, otherResets = 0, contacts = 0;
    float lastContactCounter = 0.0f;
    float largestOffset = 0.0f;
    Vector3 lastPosition;
    bool started = false;
    Vector3 standSpot;
    float standTime = 0.0f, longestStand = 0.0f;
    int longStands = 0; // stands of kStandFor or more after kStandFromTime

    void EndStretch() {
        longestOffRoad = std::max(longestOffRoad, stretch);
        if (!stretchInHairpin && stretch > longestOffRoadOutsideHairpin) {
            longestOffRoadOutsideHairpin = stretch;
            longestOutsideHairpinFrom = stretchFrom;
        }
        stretch = 0.0f;
        stretchInHairpin = false;
    }

    // One frame of a rider in the race (`now` seconds since the start).
    void Sample(const Character& rider, const Bike& bike, const TrackPath& path, float offset, float now,
                float dt) {
        const bool riding = rider.IsRiding() && bike.crash.crashState == kCrashRiding;
        const int resets = bike.watchdog ? bike.watchdog->resets : 0;
        if (resets != watchdogResets) {
            watchdogResets = resets;
            lastReset = now;
        } else if (started && (bike.position - lastPosition).Length() > kResetJump) {
            ++otherResets;
            lastReset = now;
        }
        started = true;
        lastPosition = bike.position;
        if (bike.life.contactCounter > lastContactCounter)
            ++contacts;
        lastContactCounter = bike.life.contactCounter;
        largestOffset = std::max(largestOffset, offset);
        if (rider.IsFinished())
            return;
        raceTime += dt;
        const float metres = bike.trackPlace.lapFraction * path.GetLength();
        const bool off = riding && now - lastReset > kAfterResetGrace &&
                         (bike.trackPlace.lateral < 0.0f || bike.trackPlace.lateral > 1.0f);
        if (off) {
            if (stretch == 0.0f)
                stretchFrom = metres;
            offRoad += dt;
            stretch += dt;
            stretchInHairpin = stretchInHairpin || InAHairpin(metres);
        } else if (stretch > 0.0f) {
            EndStretch();
        }
        if (!riding || (bike.position - standSpot).Length() > kStandRadius) {
            standSpot = bike.position;
            standTime = 0.0f;
        } else {
            standTime += dt;
            if (now > kStandFromTime) {
                if (standTime >= kStandFor && standTime - dt < kStandFor)
                    ++longStands;
                longestStand = std::max(longestStand, standTime);
            }
        }
    }
};

// Whether a bike centre lies inside the hazard box at the left edge before the tunnel.
inline bool InHazard(const Bike& bike, const TrackPath& path) {
    const float metres = bike.trackPlace.lapFraction * path.GetLength();
    if (metres < Places().hazardStart || metres > Places().hazardEnd)
        return false; // the road's width is read only beside the box
    const float across = bike.trackPlace.lateral * path.GetWidth(bike.trackPlace.lapFraction);
    return across >= 0.0f && across <= kHazardWidth;
}

// Rules of a check group, printed as they are judged.
class Checks {
public:
    void Rule(const std::string& rule, bool holds, const std::string& measured) {
        std::printf("check: %s: %s (%s)\n", rule.c_str(), holds ? "holds" : "FAILS", measured.c_str());
        if (!holds)
            failed.push_back(rule);
    }
    // The closing line and the exit code of the group.
    int Finish(const std::string& group) const {
        if (failed.empty()) {
            std::printf("check %s: passed\n", group.c_str());
            return 0;
        }
        for (const std::string& rule : failed)
            std::printf("check %s: failed: %s\n", group.c_str(), rule.c_str());
        return 1;
    }

private:
    std::vector<std::string> failed;
};

inline std::string Figure(const char* format, double value) {
    char text[64];
    std::snprintf(text, sizeof(text), format, value);
    return text;
}

} // namespace bench
