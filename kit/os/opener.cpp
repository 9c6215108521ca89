/*
 * Starts xdg-open as a child process and later collects its exit status without blocking. The
 * caller keeps the process id from OpenUrl and passes it to PollOpening until that returns true.
 */
#include "kit/os/opener.h"

#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

namespace kit::os {

namespace {
constexpr const char* kOpener = "xdg-open";
// The shell's convention: a child ended by signal 15 reports 143.
constexpr int kSignalStatusBase = 128;
// The child is gone without a status (someone else reaped it).
constexpr int kLostChild = -1;
} // namespace

Opening OpenUrl(const std::string& address) {
    Opening opening;
    // The argument vector needs writable char pointers, hence the local copies.
    std::string program = kOpener;
    std::string argument = address;
    char* arguments[] = {program.data(), argument.data(), nullptr};
    pid_t child = -1;
    int error = posix_spawnp(&child, kOpener, nullptr, nullptr, arguments, environ);
    if (error != 0) {
        opening.error = error;
        return opening;
    }
    opening.child = child;
    return opening;
}

bool PollOpening(int child, int* exitStatus) {
    int status = 0;
    pid_t ended = waitpid(child, &status, WNOHANG);
    if (ended == 0) {
        return false;
    }
    if (ended < 0) {
        *exitStatus = kLostChild;
        return true;
    }
    *exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : kSignalStatusBase + WTERMSIG(status);
    return true;
}

} // namespace kit::os
