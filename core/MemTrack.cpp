/*
 * Ends the process when operator new fails, by installing OutOfMemory as the standard new-handler.
 */
#include "core/MemTrack.h"

#include <cstdio>
#include <cstdlib>
#include <new>
#include <unistd.h>

void OutOfMemory() {
    // No allocation here: the heap is exhausted.
    static const char text[] = "out of memory\n";
    ssize_t written = write(STDERR_FILENO, text, sizeof text - 1);
    (void)written;
    // Skips atexit handlers and static destructors, which might allocate.
    std::_Exit(1);
}

void InstallOutOfMemoryHandler() { std::set_new_handler(OutOfMemory); }
