// race_sim's lap count of a rider: the laps it crossed the line for. The race ends for a
// player still out on the road once every computer rider has done the laps; its lap in
// progress then is no completed lap (it once printed as a 16.6 s third lap). And the
// band's "behind" rule: a watchdog reset excuses the time after it, like a crash.
#include "bench/RaceFigures.h"
#include "bench/BandFigures.h"
#include "riders/Character.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

TEST(RaceFigures, AFinishedRiderHasOnlyTheLapsItCrossedTheLineFor) {
    constexpr int kSplits = 5;
    struct Case {
        float endAt; // track position where the race ended (the grid at 0.98, lap 1 from 1)
        int completed;
    } cases[] = {
        {3.25f, 2}, // a quarter into the third lap
        {4.12f, 3}, // over the line of the third lap
        {0.99f, 0}, // still before the line
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.endAt);
        Character rider;
        rider.race.InitCheckpoints(0.98f, kSplits);
        rider.race.Update(0.98f, 0.0f, false, kSplits);
        float raceTime = 0.0f;
        for (float at = 1.0f; at <= c.endAt; at += 0.05f) {
            raceTime += 3.0f;
            rider.race.Update(at - std::floor(at), raceTime, false, kSplits);
        }
        rider.SetFinished(true);
        EXPECT_EQ(bench::CompletedLaps(rider), c.completed);
    }
}

TEST(RaceFigures, AWatchdogResetExcusesTheBandsBehindStretchLikeACrash) {
    constexpr float kDt = 0.1f;
    bench::BandFigures band;
    float now = 0.0f;
    band.CountResets(0, now);
    // 150 m behind: 5 s count, then the watchdog puts the bike back (a few metres, no
    // jump) and the next 20 s are excused.
    for (; now < 5.0f; now += kDt)
        band.Sample(-150.0f, now, kDt);
    EXPECT_NEAR(band.longestBehind, 5.0f, 2.0f * kDt);
    band.CountResets(1, now);
    for (const float end = now + 15.0f; now < end; now += kDt) {
        band.CountResets(1, now);
        band.Sample(-150.0f, now, kDt);
    }
    EXPECT_NEAR(band.longestBehind, 5.0f, 2.0f * kDt) << "the stretch after the reset is excused";
}

} // namespace
