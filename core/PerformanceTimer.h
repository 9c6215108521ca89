#pragma once
// A stopwatch on the high-resolution counter, for profiling.
#include <cstdint>

class PerformanceTimer {
public:
    void Start();
    // Seconds since Start (also kept as the last interval, in counter ticks).
    double GetSeconds();
    // Traces "PERFORMANCE TIMER: <label>: <seconds> sec".
    void Print(const char* label);

    uint64_t GetInterval() const { return interval; }

private:
    uint64_t start = 0;
    uint64_t frequency = 1;
    uint64_t interval = 0;
};
