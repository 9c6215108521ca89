/*
 * Formats one line with the process's heap and resident size, sends it to the log and returns the
 * same text. Both public functions start from UsageLine; the subtotaled one appends a line for
 * each cast index and then logs the whole text as one message.
 */
#include "editor/MemoryUsage.h"

#include "core/Cast.h"
#include "core/CastManager.h"
#include "core/Debug.h"

#include <malloc.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>

namespace {

constexpr double kBytesPerKilobyte = 1024.0;

// The resident pages of /proc/self/statm (its second number) in bytes; 0 when unread.
double ResidentBytes() {
    std::ifstream statm("/proc/self/statm");
    long long totalPages = 0;
    long long residentPages = 0;
    // Both numbers must parse; the first is read only to get past it to the second.
    if (!(statm >> totalPages >> residentPages)) {
        return 0.0;
    }
    return static_cast<double>(residentPages) * static_cast<double>(sysconf(_SC_PAGESIZE));
}

std::string UsageLine() {
    struct mallinfo2 heap = mallinfo2();
    char line[160];
    // "%.0f" rounds to whole kilobytes: 3000 bytes are 2.93 KB and print as "3 KB".
    std::snprintf(line, sizeof line, "Memory: heap in use %.0f KB, resident %.0f KB\n",
                  static_cast<double>(heap.uordblks) / kBytesPerKilobyte, ResidentBytes() / kBytesPerKilobyte);
    return line;
}

} // namespace

std::string PrintCurrentUsage() {
    std::string text = UsageLine();
    Debug::Instance()->Message(text.c_str());
    return text;
}

std::string PrintSubtotaledUsage() {
    std::string text = UsageLine();
    CastManager* casts = CastManager::Instance();
    for (int index = 0; index < casts->GetCount(); ++index) {
        Cast* cast = casts->GetCastByIndex(index);
        char line[96];
        // A null cast still gets its line, with 0 members, so no index is skipped in the list.
        std::snprintf(line, sizeof line, "  cast %d: %d members\n", index, cast ? cast->GetCount() : 0);
        text += line;
    }
    Debug::Instance()->Message(text.c_str());
    return text;
}
