#pragma once
// The kit's log lines while a test runs: counted, the last one kept.
#include "kit/gfx/engine.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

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

// Every cut of a chunk file, as it stands and with the chunk's size mended to the
// cut, is refused with one log line.
template <typename Read> void EveryTruncationFails(const std::vector<uint8_t>& file, Read read) {
    for (size_t cut = 0; cut < file.size(); ++cut) {
        for (bool mend : {false, true}) {
            std::vector<uint8_t> part(file.begin(), file.begin() + cut);
            if (mend && cut >= 12) {
                uint32_t body = uint32_t(cut - 12);
                std::memcpy(part.data() + 4, &body, 4);
            }
            logLines = 0;
            EXPECT_FALSE(read(part)) << "cut at " << cut << (mend ? " mended" : "");
            EXPECT_EQ(logLines, 1) << "cut at " << cut << (mend ? " mended" : "");
        }
    }
}

} // namespace gfxtest
