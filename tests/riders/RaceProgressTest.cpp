// A rider's race measure over scripted lap fractions: laps forwards and backwards,
// lap boundaries at the split points, lap times in hundredths and the first call.
#include "riders/RaceProgress.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

struct Frame {
    float fraction;
    float raceTime;
    int lap;       // GetLap after the frame
    float laps;    // whole laps counted
    bool boundary; // a lap boundary was passed
};

TEST(RaceProgress, ScriptedLapsCountForwardsAndBackwards) {
    RaceProgress progress;
    progress.InitCheckpoints(0.98f, 4); // on the grid just before the line
    EXPECT_FLOAT_EQ(progress.nextSplit, 1.0f);
    EXPECT_EQ(progress.splitCount, 0);
    const Frame frames[] = {
        {0.98f, 0.0f, 1, 0.0f, false},                                 // first call: recorded only
        {0.99f, 0.5f, 1, 0.0f, false},   {0.01f, 1.0f, 1, 1.0f, true}, // across the line: lap 1 begins
        {0.30f, 20.0f, 1, 1.0f, false},                                // a split, no boundary
        {0.60f, 40.0f, 1, 1.0f, false},  {0.90f, 60.0f, 1, 1.0f, false},
        {0.05f, 65.126f, 2, 2.0f, true}, // lap 2 begins
        {0.95f, 66.0f, 2, 1.0f, false},  // backwards over the line
        {0.06f, 67.0f, 2, 2.0f, false},  // forwards again: no second boundary
        {0.50f, 90.0f, 2, 2.0f, false},
    };
    bool first = true;
    for (const Frame& f : frames) {
        RaceProgress::Step step = progress.Update(f.fraction, f.raceTime, false, 4);
        EXPECT_EQ(step.recorded, first) << f.raceTime;
        first = false;
        EXPECT_EQ(progress.GetLap(), f.lap) << f.raceTime;
        EXPECT_FLOAT_EQ(progress.laps, f.laps) << f.raceTime;
        EXPECT_EQ(step.lapBoundary, f.boundary) << f.raceTime;
    }
    // Lap 1 keeps the time of its last frame (60 s); the lap start moved to 65.126 s.
    EXPECT_FLOAT_EQ(progress.GetLapTime(0), 60.0f);
    EXPECT_FLOAT_EQ(progress.GetBestLapTime(), 60.0f);
    EXPECT_FLOAT_EQ(progress.lapStartTime, 65.126f);
    EXPECT_FLOAT_EQ(progress.GetCurrentLapTime(), 24.87f); // int(24.874 x 100) / 100
    EXPECT_FLOAT_EQ(progress.GetRaceTime(1), 60.0f + 24.87f);
    EXPECT_FLOAT_EQ(progress.GetLapTime(2), -1.0f);
    EXPECT_FLOAT_EQ(progress.GetLapTime(50), -1.0f);
}

TEST(RaceProgress, AResetOnAnyLapKeepsTheLapBoundariesOnTheLine) {
    // Five splits; the bike rides a tenth of a lap every 10 s from the grid, and a
    // wrong-way reset puts it back at `resetAt` (in laps) on its way round, as the bike
    // does with its best track position. Every lap after the first reads 90 s (a lap
    // keeps the time of its last frame before the line).
    for (float resetAt : {1.3f, 2.3f, 2.65f, 3.05f}) {
        SCOPED_TRACE(resetAt);
        constexpr int kSplits = 5;
        RaceProgress progress;
        progress.InitCheckpoints(0.98f, kSplits);
        progress.Update(0.98f, 0.0f, false, kSplits);
        bool reset = false;
        std::vector<int> boundaries; // the tenth of a lap of each lap boundary
        for (int tenth = 10; tenth <= 45; ++tenth) {
            const float at = 0.1f * static_cast<float>(tenth) + 0.001f;
            if (!reset && at > resetAt) {
                progress.InitCheckpoints(at, kSplits);
                reset = true;
            }
            const RaceProgress::Step step = progress.Update(
                at - std::floor(at), 10.0f * static_cast<float>(tenth - 10) + 2.0f, false, kSplits);
            if (step.lapBoundary)
                boundaries.push_back(tenth);
        }
        EXPECT_EQ(boundaries, (std::vector<int>{10, 20, 30, 40}));
        EXPECT_EQ(progress.GetLap(), 4);
        for (int lap = 1; lap < 3; ++lap)
            EXPECT_FLOAT_EQ(progress.GetLapTime(lap), 90.0f) << lap;
    }
}

TEST(RaceProgress, FirstCallOnlyRecordsAndTheLapIsOneBeforeTheFirstSplit) {
    RaceProgress progress;
    progress.InitCheckpoints(0.5f, 1);
    EXPECT_EQ(progress.GetLap(), 1);
    RaceProgress::Step step = progress.Update(0.95f, 3.0f, false, 1);
    EXPECT_TRUE(step.recorded);
    EXPECT_FLOAT_EQ(progress.GetLapTime(0), -1.0f); // nothing timed yet
    EXPECT_FLOAT_EQ(progress.previousLapFraction, 0.0f);
    step = progress.Update(0.05f, 4.0f, false, 1); // the line, one split per lap
    EXPECT_TRUE(step.lapBoundary);
    EXPECT_EQ(progress.GetLap(), 1);
    EXPECT_FLOAT_EQ(progress.GetLapTime(0), 4.0f);
}

TEST(RaceProgress, NoSplitsAndNoTimesOnceTheRaceIsOver) {
    RaceProgress progress;
    progress.InitCheckpoints(0.9f, 2);
    progress.Update(0.9f, 0.0f, false, 2);
    progress.Update(0.95f, 10.0f, false, 2);
    RaceProgress::Step step = progress.Update(0.05f, 20.0f, true, 2);
    EXPECT_FALSE(step.splitPassed);
    EXPECT_FLOAT_EQ(progress.GetLapTime(0), 10.0f);
}

} // namespace
