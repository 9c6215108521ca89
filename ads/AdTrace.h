#pragma once
// The trace print of the ad manager and the ad objects. Every trace line goes to the
// game's trace print (which prints nothing in the live game), or to the hook a test
// installs to read them.
#include <string>

namespace ads {

using TraceHook = void (*)(const std::string& line);
// Null goes back to the game's trace print.
void SetTraceHook(TraceHook hook);
void AdTrace(const char* format, ...) __attribute__((format(printf, 1, 2)));

} // namespace ads
