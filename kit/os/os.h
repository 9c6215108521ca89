#pragma once
// kit::os: the operating-system services the game needs, over SDL2 and POSIX.
// No SDL type appears here.
#include <cstdint>
#include <string>

namespace kit::os {

// High-resolution counter and its ticks per second (never 0 on Linux).
uint64_t PerformanceCounter();
uint64_t PerformanceFrequency();

void SleepMs(unsigned milliseconds);

// Milliseconds since this process started (its start as the system's clock ticks count
// it, so to within a tick, 10 ms), the loading of its libraries included; a negative
// number when the system does not say.
double MillisecondsSinceProcessStart();

struct LocalTime {
    int year, month, day; // month 1..12
    int hour, minute, second;
    int dayOfWeek; // 0 = Sunday
};
LocalTime GetLocalTime();
// The calendar time in UTC (gmtime_r of the clock below); dayOfWeek as GetLocalTime's.
LocalTime GetUtcTime();
// The clock GetUtcTime reads, in seconds since 1970 (tests inject one); null restores
// the system's clock.
void SetUtcClock(int64_t (*secondsSince1970)());

// True when no display is there to show a window on (no X/Wayland display, or
// SDL_VIDEODRIVER is "offscreen" or "dummy"): nothing may block on a dialog then.
bool IsHeadless();

// A modal box with an OK button; headless, the text goes to stderr instead.
void ShowMessageBox(const std::string& title, const std::string& text);

} // namespace kit::os
