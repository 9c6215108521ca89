#pragma once
// The kit's log lines while a test runs: counted, the last one kept.
#include "kit/gfx/engine.h"

#include <string>

namespace gfxtest {

inline int logLines = 0;
inline std::string lastLog;

// Hooks the count in, from zero.
inline void CountLogLines() {
    kit::gfx::SetLogHook([](const char* line) {
        ++logLines;
        lastLog = line;
    });
    logLines = 0;
}

} // namespace gfxtest
