/*
 * Times a span as the difference of two counter readings, divided by the frequency that Start
 * stores.
 */
#include "core/PerformanceTimer.h"

#include "core/Debug.h"
#include "kit/os/os.h"

void PerformanceTimer::Start() {
    frequency = kit::os::PerformanceFrequency();
    interval = 0;
    start = kit::os::PerformanceCounter();
}

double PerformanceTimer::GetSeconds() {
    // start is left alone, so repeated calls all measure from Start.
    interval = kit::os::PerformanceCounter() - start;
    return frequency ? static_cast<double>(interval) / static_cast<double>(frequency) : 0.0;
}

void PerformanceTimer::Print(const char* label) {
    DebugTrace("PERFORMANCE TIMER: %s: %f sec\n", label, GetSeconds());
}
