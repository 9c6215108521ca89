#pragma once
// kit::os::OpenUrl: hands an address to the desktop's opener ("xdg-open") as the one
// argument of an argument vector, so no shell ever reads the address: blanks, quotes
// and ";" reach the opener as they are. The opener runs beside the game; the frame
// asks PollOpening each pass and the child is reaped without waiting for it.
#include <string>

namespace kit::os {

struct Opening {
    int child = -1; // the opener's process id; -1 when it could not be started
    int error = 0;  // the errno of a start that failed (ENOENT: no opener installed)
};

Opening OpenUrl(const std::string& address);

// True once the child has ended (it is reaped then); exitStatus gets its exit status,
// 128 + the signal that ended it, or -1 when no status is left. False while it runs.
bool PollOpening(int child, int* exitStatus);

} // namespace kit::os
