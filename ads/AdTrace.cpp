/*
 * Formats each trace line into a stack buffer and hands it to the installed hook, or to DebugTrace
 * when no hook is set.
 */
#include "ads/AdTrace.h"

#include "core/Debug.h"

#include <cstdarg>
#include <cstdio>

namespace ads {
namespace {
TraceHook traceHook = nullptr;
constexpr size_t kTraceRoom = 1024;
} // namespace

void SetTraceHook(TraceHook hook) { traceHook = hook; }

void AdTrace(const char* format, ...) {
    char line[kTraceRoom];
    va_list args;
    va_start(args, format);
    // Text past 1023 characters is cut; the buffer is always terminated.
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    if (traceHook) {
        traceHook(line);
    } else {
        DebugTrace("%s", line);
    }
}

} // namespace ads
