#pragma once
// Memory accounting. MemTrack is the memory-tracking hook: it holds nothing and does
// nothing, and is created at the end of start-up. Allocation uses the standard
// operators; when one fails the new-handler writes "out of memory" to stderr and ends
// the process with exit code 1 (no caller has to test for a null pointer).
#include "core/Singleton.h"

class MemTrack : public Singleton<MemTrack> {
private:
    friend class Singleton<MemTrack>;
    MemTrack() = default;
};

void InstallOutOfMemoryHandler();
// The handler itself: writes "out of memory" to stderr and exits 1.
[[noreturn]] void OutOfMemory();
