/*
 * Turns a lap fraction that drops back at the start line into a running race position, and derives
 * splits, lap times and the best lap from it. InitCheckpoints sets the first split to reach;
 * Update then compares each frame's fraction with the last one, tests the position against
 * `nextSplit` and writes the running lap time at the end. `laps` goes up and down with line
 * crossings, while `lapsBegun` only rises, and the lap times are indexed by the latter.
 */
#include "riders/RaceProgress.h"

#include "core/MathUtil.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace {

constexpr float kLineCrossing = 0.8f;

// C++'s % keeps the sign of the dividend, so -3 in a table of 50 would index -3; this gives 47.
// Split counts can be negative after InitCheckpoints.
int Wrap(int value, int size) {
    int wrapped = value % size;
    return wrapped < 0 ? wrapped + size : wrapped;
}

} // namespace

RaceProgress::RaceProgress() { std::fill(std::begin(lapTimes), std::end(lapTimes), -1.0f); }

// With 4 splits, x = 0.98 gives c = 4: no split passed, the next at 1.0, the line. x = 2.3 gives c
// = 10: six passed (1.0 to 2.25), the next at 2.5 and the half mark at 2.375.
void RaceProgress::InitCheckpoints(float x, int splits) {
    int n = std::max(splits, 1);
    // A track position in laps: the grid's, or a wrong-way reset's on any lap of the
    // race. Anything a damaged track gives beyond the lap table counts as the start line.
    const float start = x >= -1.0f && x <= static_cast<float>(kMaxLaps) ? x : 0.0f;
    int c = TruncateToInt(start * static_cast<float>(n)) + 1;
    splitCount = c - n;
    nextSplit = static_cast<float>(c) / static_cast<float>(n);
    halfSplit = nextSplit - 0.5f / static_cast<float>(n);
    if (halfSplit < 0.0f) {
        halfSplit += 1.0f;
    }
}

void RaceProgress::ResumeCheckpoints(float x, int splits) {
    const int passed = splitCount;
    const float next = nextSplit;
    const float half = halfSplit;
    InitCheckpoints(x, splits);
    // The three values are restored together, as they describe one split. With 4 splits, a bike
    // that passed the line (count 1, next 1.25) and is put back at 0.95 would otherwise get count
    // 0 and next 1.0.
    if (splitCount < passed) {
        splitCount = passed;
        nextSplit = next;
        halfSplit = half;
    }
}

RaceProgress::Step RaceProgress::Update(float bikeLapFraction, float raceTime, bool raceOver, int splits) {
    Step step;
    int n = std::max(splits, 1);
    bool first = previousLapFraction < 0.0f;
    previousLapFraction = lapFraction;
    lapFraction = bikeLapFraction;
    // There is no earlier fraction to compare with yet: a grid position of 0.98 against the
    // initial 0 would look like crossing the line backwards and cost a lap.
    if (first) {
        step.recorded = true;
        return step;
    }

    // Going from 0.99 to 0.01 gives 0.98, a forward crossing; the reverse gives -0.98. Smaller
    // changes count as riding within the lap.
    float d = previousLapFraction - lapFraction;
    if (d > kLineCrossing) {
        laps += 1.0f;
    } else if (d < -kLineCrossing) {
        laps -= 1.0f;
    }
    progress = laps + lapFraction;

    if (progress > nextSplit && !raceOver) {
        step.splitPassed = true;
        // The row is the running split count before this split is added, and the column is the lap
        // number from 1, unlike the lap times, which start at 0.
        splitTable[Wrap(splitCount, kMaxSplits)][Wrap(GetLap(), kMaxLaps)] = raceTime;
        ++splitCount;
        nextSplit = (std::trunc(progress * static_cast<float>(n)) + 1.0f) / static_cast<float>(n);
        halfSplit = nextSplit - 0.5f / static_cast<float>(n);
        if (halfSplit < 0.0f) {
            halfSplit += 1.0f;
        }
        // With 4 splits the counts 1, 5 and 9 begin laps. With one split the remainder is always
        // 0, hence the separate test.
        if (Wrap(splitCount, n) == 1 || n == 1) {
            step.lapBoundary = true;
            // The first boundary completes no lap and leaves `lapStartTime` alone, so lap 1 also
            // includes the time before the line. Later, GetLap still names the lap just ended,
            // because `lapsBegun` rises afterwards.
            if (lapsBegun >= 1) {
                float completed = GetLapTime(GetLap() - 1);
                if (completed >= 0.0f && completed < bestLapTime) {
                    bestLapTime = completed;
                    step.newBestLap = true;
                }
                lapStartTime = raceTime;
            }
            ++lapsBegun;
        }
    }

    if (!raceOver && GetLap() <= kMaxLaps) {
        // Cut, not rounded, to hundredths: 83.457 s becomes 83.45. This runs after the boundary
        // test, so a new lap starts at 0 and the ended lap keeps its value from the previous
        // update.
        lapTimes[GetLap() - 1] = std::trunc((raceTime - lapStartTime) * 100.0f) * 0.01f;
    }
    return step;
}

float RaceProgress::GetLapTime(int lap) const {
    if (lap < 0 || lap >= kMaxLaps) {
        return -1.0f;
    }
    return lapTimes[lap];
}

float RaceProgress::GetRaceTime(int lastLap) const {
    float total = 0.0f;
    for (int i = 0; i <= lastLap && i < kMaxLaps; ++i) {
        // Skips the -1 of laps not ridden, which would otherwise shorten the total.
        if (lapTimes[i] > 0.0f) {
            total += lapTimes[i];
        }
    }
    return total;
}

float RaceProgress::GetSplitTime(int split, int lap) const {
    return splitTable[Wrap(split, kMaxSplits)][Wrap(lap, kMaxLaps)];
}
