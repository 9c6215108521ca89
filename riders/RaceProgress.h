#pragma once
// A rider's own measure of the race: whole laps counted from the bike's lap fraction,
// the split points (at the multiples of 1/n of a lap, n the track's checkpoint count),
// the lap times in hundredths and the best lap. The rider feeds it the bike's lap
// fraction and the race time once per frame.
class RaceProgress {
public:
    static constexpr int kMaxLaps = 50;
    static constexpr int kMaxSplits = 50;

    // What one update saw.
    struct Step {
        bool recorded = false; // the first call: only the lap fraction was taken
        bool splitPassed = false;
        bool lapBoundary = false; // a split that begins a lap
        bool newBestLap = false;  // the lap just completed beat the best lap
    };

    RaceProgress();

    // The bike placed at track position x (in laps) on a track of n splits: a bike on
    // the grid just before the line reaches its first split, and lap boundary, on
    // crossing the line; a bike put back on the road on a later lap keeps its count.
    void InitCheckpoints(float x, int splits);
    // The same for a bike put back on the road at x by a reset: the splits already
    // passed stay passed (the split count is never lowered), so the line a bike is put
    // back behind is not counted a second time.
    void ResumeCheckpoints(float x, int splits);
    Step Update(float bikeLapFraction, float raceTime, bool raceOver, int splits);

    // Laps begun, at least 1.
    int GetLap() const { return lapsBegun > 1 ? lapsBegun : 1; }
    // Lap i (0 = the first); -1 for a lap not ridden or outside the table.
    float GetLapTime(int lap) const;
    float GetCurrentLapTime() const { return GetLapTime(GetLap() - 1); }
    // The sum of the times of laps 0 to n.
    float GetRaceTime(int lastLap) const;
    float GetBestLapTime() const { return bestLapTime; }
    float GetProgress() const { return progress; }
    // Race time at split s of lap l (both mod 50).
    float GetSplitTime(int split, int lap) const;

    float laps = 0.0f;
    float lapFraction = 0.0f;
    float previousLapFraction = -1.0f;
    float progress = 0.0f;
    int splitCount = 0;
    int lapsBegun = 0;
    float nextSplit = 1.0f;
    float halfSplit = 1.0f;
    float lapTimes[kMaxLaps];
    float bestLapTime = 1e9f;
    float lapStartTime = 0.0f;
    float splitTable[kMaxSplits][kMaxLaps] = {};
    // Set by the race states when the rider has done its race.
    bool finished = false;
};
