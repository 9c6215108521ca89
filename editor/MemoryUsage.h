#pragma once
// Memory > Print Current Usage and Print Subtotaled Usage: the heap in use (mallinfo2)
// and the resident size (/proc/self/statm), the second with each cast's member count.
// Both go to the log; the texts come back for the caller too.
#include <string>

std::string PrintCurrentUsage();
std::string PrintSubtotaledUsage();
