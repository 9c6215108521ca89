/*
 * Wraps SDL's counter and message box, the system clocks and the display environment in plain
 * types. The age of the process comes from two sources on the same time base, the start tick in
 * /proc/self/stat and the boot-time clock. Calendar times are copied out of std::tm, and the one
 * piece of state kept here is the replaceable UTC clock.
 */
#include "kit/os/os.h"

#include <SDL.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <iterator>
#include <sstream>
#include <thread>

#include <unistd.h>

namespace kit::os {

uint64_t PerformanceCounter() { return SDL_GetPerformanceCounter(); }

uint64_t PerformanceFrequency() { return SDL_GetPerformanceFrequency(); }

void SleepMs(unsigned milliseconds) { std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds)); }

namespace {

// The 22nd field of /proc/self/stat: the process's start in clock ticks since boot. The
// second field (the program's name in brackets) may hold spaces, so the count starts
// after its closing bracket, at the third field.
constexpr int kStartTicksAfterName = 22 - 3;

bool ReadStartTicks(unsigned long long& ticks) {
    std::ifstream stat("/proc/self/stat");
    const std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    // Searches from the end because the name may itself hold a bracket: in "12 (a) b) S 1" the
    // last one closes the name.
    const size_t nameEnd = text.rfind(')');
    if (nameEnd == std::string::npos) {
        return false;
    }
    std::istringstream fields(text.substr(nameEnd + 1));
    std::string field;
    // Skips fields 3 to 21, 19 in all, so the next read is field 22. Too few fields leave the
    // stream failed and the result false.
    for (int i = 0; i < kStartTicksAfterName && fields >> field; ++i) {
    }
    return static_cast<bool>(fields >> ticks);
}

} // namespace

double MillisecondsSinceProcessStart() {
    unsigned long long startTicks = 0;
    const long ticksPerSecond = sysconf(_SC_CLK_TCK);
    timespec now{};
    // CLOCK_BOOTTIME counts suspended time as the start ticks do; a clock that stops in suspend
    // would give too small an age.
    if (!ReadStartTicks(startTicks) || ticksPerSecond <= 0 || clock_gettime(CLOCK_BOOTTIME, &now) != 0) {
        return -1.0;
    }
    const double nowMs = double(now.tv_sec) * 1000.0 + double(now.tv_nsec) / 1.0e6;
    // At 100 ticks per second a start of 12345 ticks is 123450 ms; with the clock at 123.7 s the
    // age is 250 ms.
    return nowMs - double(startTicks) * 1000.0 / double(ticksPerSecond);
}

LocalTime GetLocalTime() {
    std::time_t now = std::time(nullptr);
    std::tm parts{};
    localtime_r(&now, &parts);
    return {parts.tm_year + 1900, parts.tm_mon + 1, parts.tm_mday, parts.tm_hour,
            parts.tm_min,         parts.tm_sec,     parts.tm_wday};
}

namespace {

// Null selects the system's clock.
int64_t (*utcClock)() = nullptr;

LocalTime FromParts(const std::tm& parts) {
    return {parts.tm_year + 1900, parts.tm_mon + 1, parts.tm_mday, parts.tm_hour,
            parts.tm_min,         parts.tm_sec,     parts.tm_wday};
}

} // namespace

LocalTime GetUtcTime() {
    const std::time_t now = utcClock ? static_cast<std::time_t>(utcClock()) : std::time(nullptr);
    std::tm parts{};
    gmtime_r(&now, &parts);
    return FromParts(parts);
}

void SetUtcClock(int64_t (*secondsSince1970)()) { utcClock = secondsSince1970; }

bool IsHeadless() {
    const char* driver = std::getenv("SDL_VIDEODRIVER");
    if (driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0)) {
        return true;
    }
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    // A variable that is set but empty counts as no display.
    return !(x11 && *x11) && !(wayland && *wayland);
}

void ShowMessageBox(const std::string& title, const std::string& text) {
    // The headless test comes first so that no dialog is attempted there; a box that SDL fails to
    // show also falls back to stderr.
    if (IsHeadless() ||
        SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_INFORMATION, title.c_str(), text.c_str(), nullptr) != 0) {
        std::fprintf(stderr, "%s: %s\n", title.c_str(), text.c_str());
    }
}

} // namespace kit::os
