/*
 * Takes reports through one path: the free functions format the text, and Message passes it to the
 * thread's catcher or else to the message hook, the log and the recent lines. WriteLog folds
 * repeats, AppendWithinBudget limits the bytes, and AppendToFile writes to the held file, taking
 * hold of it again when needed. Until Init has run, or while the log itself is being opened,
 * WriteLog sends text to stderr instead. The hooks are plain process-wide pointers, while the
 * catcher and writingLog belong to each thread. The watch list is independent of the log.
 */
#include "core/Debug.h"

#include "kit/os/disk.h"
#include "kit/os/os.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

Debug::MessageBoxHook boxHook = nullptr;
Debug::ExitHook exitHook = nullptr;
Debug::WatchesHook watchesHook = nullptr;
Debug::MessageHook messageHook = nullptr;
bool boxOpen = false;

// Text beyond 8191 characters is cut off; vsnprintf still ends the buffer with a null.
std::string FormatV(const char* format, va_list args) {
    char buffer[Debug::kFormatBufferSize];
    std::vsnprintf(buffer, sizeof buffer, format, args);
    return buffer;
}

// Set while the log file is being opened or written: a report made by the file
// system meanwhile (a refused place of the log itself) goes to stderr, never into the
// log again.
thread_local bool writingLog = false;

// The calling thread's catcher of its reports, when it has one (CatchThreadReports).
thread_local Debug::MessageHook threadCatcher = nullptr;

const LogPlace defaultLogPlace;
const LogPlace* logPlace = &defaultLogPlace;

void DefaultBox(const char* text) { kit::os::ShowMessageBox("Vostek", text); }

double SteadySeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

Debug::ClockHook clockHook = SteadySeconds;

// The open error of a log that other running copies hold, with all the logs after it.
constexpr int kEveryLogHeld = -1;

} // namespace

// A macro because va_start must run in the variadic function itself; that function has to name its
// last fixed parameter format.
#define VOSTEK_FORMAT(text)                                                                                  \
    va_list args;                                                                                            \
    va_start(args, format);                                                                                  \
    std::string text = FormatV(format, args);                                                                \
    va_end(args)

void DebugError(const char* format, ...) {
    VOSTEK_FORMAT(text);
    Debug::Instance()->Error(text.c_str());
}

void DebugWarning(const char* format, ...) {
    VOSTEK_FORMAT(text);
    Debug::Instance()->Warning(text.c_str());
}

void DebugFatalError(const char* format, ...) {
    VOSTEK_FORMAT(text);
    Debug::Instance()->Error(text.c_str());
    Debug::ShowBox(text.c_str());
    Debug::Exit(1);
}

void DebugMessageBox(const char* format, ...) {
    VOSTEK_FORMAT(text);
    Debug::Instance()->Message(text.c_str());
    // Stops a report made while the box is up from opening a second one; its text has already been
    // logged.
    if (boxOpen) {
        return;
    }
    boxOpen = true;
    Debug::ShowBox(text.c_str());
    boxOpen = false;
}

void DebugPrint(const char* format, ...) {
    VOSTEK_FORMAT(text);
    (void)text;
    Debug::Instance();
}

void DebugTrace(const char*, ...) {}

void DebugAbort(const char* text) {
    Debug::Instance()->Message(text);
    Debug::Exit(3);
}

void Debug::Init() {
    watchesLocked = false;
    messageWindowShown = false;
    watchesWindowShown = false;
    initialised = true;
    SetLogFile("data\\log.txt");
    UpdateWatches();
}

std::string LogPlace::DiskPathOf(const std::string& name) const { return kit::os::DiskPath(name); }

void LogPlace::Install(const LogPlace* place) { logPlace = place ? place : &defaultLogPlace; }

const LogPlace& LogPlace::Get() { return *logPlace; }

void Debug::SetLogFile(const char* name) {
    // Limits belong to one log: the new one starts with a full budget and may report being
    // unwritable again.
    ResetLimits();
    requestedLogName = name ? name : "";
    writingLog = true;
    HoldLog();
    writingLog = false;
    AppendToFile(std::string()); // a log that cannot be written is reported at once
}

namespace {

// "data\log.txt" as the log of copy `copy` (2 and on): "data\log-2.txt".
std::string CopyLogName(const std::string& name, int copy) {
    const size_t slash = name.find_last_of("\\/");
    const size_t dot = name.rfind('.');
    // A dot in a folder name is not an extension: "my.data\log" becomes "my.data\log-2".
    const bool extension = dot != std::string::npos && (slash == std::string::npos || dot > slash);
    const size_t at = extension ? dot : name.size();
    return name.substr(0, at) + "-" + std::to_string(copy) + name.substr(at);
}

// The log held under that name where its place puts it; refused when the place
// refuses the name.
kit::os::HeldFile HoldAt(const std::string& name) {
    const LogPlace& place = LogPlace::Get();
    if (!place.MayWrite(name)) {
        kit::os::HeldFile refused;
        // Gives AppendToFile an error number to put into words on stderr.
        refused.error = EACCES;
        return refused;
    }
    return kit::os::OpenHeldFile(place.DiskPathOf(name));
}

} // namespace

void Debug::HoldLog() {
    ReleaseLog();
    logFileName = requestedLogName;
    kit::os::HeldFile held = HoldAt(logFileName);
    std::string firstLine;
    // Tries copies 2 to 8 in turn; firstLine is replaced on each pass, so it names just the log
    // finally tried.
    for (int copy = 2; held.outcome == kit::os::HeldFile::Outcome::HeldElsewhere && copy <= kMaxLogCopies;
         ++copy) {
        logFileName = CopyLogName(requestedLogName, copy);
        held = HoldAt(logFileName);
        firstLine = "This copy of the game logs to " + logFileName + ": another running copy holds " +
                    requestedLogName + "\n";
    }
    if (held.outcome == kit::os::HeldFile::Outcome::HeldElsewhere) {
        // Every log is held: this copy's reports reach the editor's window only.
        logOpenError = kEveryLogHeld;
        return;
    }
    logDescriptor = held.descriptor;
    logDiskPath = LogPlace::Get().DiskPathOf(logFileName);
    logOpenError = held.error;
    if (held.outcome == kit::os::HeldFile::Outcome::ReplacedLink) {
        firstLine += logFileName +
                     " was a symbolic link: this plain file took its place, and the file it named is left "
                     "as it was\n";
    }
    // Written directly, outside the byte budget, because AppendToFile can itself call HoldLog.
    if (logDescriptor >= 0) {
        kit::os::AppendToHeldFile(logDescriptor, firstLine.data(), firstLine.size());
    }
}

void Debug::ReleaseLog() {
    kit::os::CloseHeldFile(logDescriptor);
    logDescriptor = -1;
    logOpenError = 0;
}

void Debug::ResetLimits() {
    lastLine.clear();
    repeats = 0;
    lastRepeatReport = clockHook();
    budget = kLogBurstBytes;
    budgetTime = lastRepeatReport;
    leftOut = 0;
    unwritableReported = false;
}

bool Debug::AppendToFile(const std::string& line) {
    // A log removed behind the game's back (its folder emptied or made anew) is held
    // again where its name now leads.
    if (logDescriptor < 0 || !kit::os::IsStillAtPath(logDescriptor, logDiskPath)) {
        // HoldLog may report a refused name; the flag sends that to stderr rather than back into
        // this method.
        writingLog = true;
        HoldLog();
        writingLog = false;
    }
    const bool written =
        logDescriptor >= 0 && kit::os::AppendToHeldFile(logDescriptor, line.data(), line.size());
    if (!written && !unwritableReported) {
        unwritableReported = true;
        const std::string path = LogPlace::Get().DiskPathOf(logFileName);
        // Goes straight to stderr: DebugError here would lead back to AppendToFile.
        std::fprintf(stderr, "Vostek: cannot write the log %s (%s in %s): %s; reports are not logged\n",
                     logFileName.c_str(), path.c_str(), kit::os::CurrentDirectory().c_str(),
                     logDescriptor >= 0              ? "a write failed"
                     : logOpenError == kEveryLogHeld ? "other running copies hold every log"
                                                     : std::strerror(logOpenError));
    }
    return written;
}

void Debug::AppendWithinBudget(const std::string& line) {
    const double now = clockHook();
    // The budget refills at 4096 bytes a second up to 65536, so half a second adds 2048; a clock
    // that steps back adds nothing.
    budget = std::min(kLogBurstBytes, budget + std::max(0.0, now - budgetTime) * kLogBytesPerSecond);
    budgetTime = now;
    if (leftOut > 0) {
        const std::string note = "... " + std::to_string(leftOut) + " reports left out of the log\n";
        // The note and the line must fit together. With 12 left out, the note is 35 bytes, so a
        // 100-byte line needs 135; with less it becomes the thirteenth.
        if (budget < static_cast<double>(note.size() + line.size())) {
            ++leftOut;
            return;
        }
        leftOut = 0;
        budget -= static_cast<double>(note.size());
        AppendToFile(note);
    }
    if (budget < static_cast<double>(line.size())) {
        ++leftOut;
        return;
    }
    budget -= static_cast<double>(line.size());
    AppendToFile(line);
}

// Clears the count but keeps lastLine, so a continuing run is still recognised. A count line that
// does not fit the budget is itself counted as left out.
void Debug::FlushRepeats() {
    if (repeats > 0) {
        const long long counted = repeats;
        repeats = 0;
        lastRepeatReport = clockHook();
        AppendWithinBudget("... repeated " + std::to_string(counted) + " times\n");
    }
}

void Debug::WriteLog(const char* text) {
    std::string line = text;
    // The newline is added before comparing, so "x" and "x\n" count as the same report.
    if (line.empty() || line.back() != '\n') {
        line += '\n';
    }
    if (!initialised || writingLog) {
        std::fputs(line.c_str(), stderr);
        return;
    }
    if (line == lastLine) {
        ++repeats;
        // With the last count written at 10.0 s, repeats at 10.2 and 10.7 are only counted, and
        // one at 11.0 writes "... repeated 3 times". After a longer quiet spell the first repeat
        // is written at once.
        if (clockHook() - lastRepeatReport >= kRepeatReportSeconds) {
            FlushRepeats();
        }
        return;
    }
    FlushRepeats();
    lastLine = line;
    AppendWithinBudget(line);
}

void Debug::Message(const char* text) {
    // A caught report ends here, so the thread leaves the message hook, the log and the recent
    // lines alone; they have no lock.
    if (threadCatcher) {
        threadCatcher(text);
        return;
    }
    if (messageHook) {
        messageHook(text);
    }
    WriteLog(text);
    std::string line = text;
    while (!line.empty() && line.back() == '\n') {
        line.pop_back();
    }
    recentLines.push_back(line);
    if (recentLines.size() > kRecentLines) {
        recentLines.pop_front();
    }
}

// The prefix is part of the text compared for repeats, so an error and a warning with equal
// wording stay separate reports.
void Debug::Error(const char* text) { Message((std::string("***ERROR: ") + text).c_str()); }

void Debug::Warning(const char* text) { Message((std::string("***WARNING: ") + text).c_str()); }

void Debug::UpdateWatches() {
    if (watchesLocked || !watchesHook) {
        return;
    }
    watchesHook();
}

void Debug::SetWatchesHook(WatchesHook hook) { watchesHook = hook; }

void Debug::SetMessageHook(MessageHook hook) { messageHook = hook; }

void Debug::CatchThreadReports(MessageHook catcher) { threadCatcher = catcher; }

// A watch without a text function gives its name and colon with nothing after them; calling an
// empty std::function would throw.
std::string Debug::Watch::Line() const { return name + ": " + (text ? text() : std::string()); }

int Debug::AddWatch(std::string name, WatchText text) {
    const int id = nextWatchId++;
    watches.push_back(Watch{id, std::move(name), std::move(text)});
    ++watchesGeneration;
    return id;
}

void Debug::RemoveWatch(int id) {
    // remove_if keeps the remaining watches in the order they were added.
    auto gone = std::remove_if(watches.begin(), watches.end(), [id](const Watch& watch) { return watch.id == id; });
    if (gone == watches.end()) {
        return;
    }
    watches.erase(gone, watches.end());
    ++watchesGeneration;
}

// The pointer leads into the vector, so the next AddWatch or RemoveWatch can make it invalid.
const Debug::Watch* Debug::FindWatch(int id) const {
    for (const Watch& watch : watches) {
        if (watch.id == id) {
            return &watch;
        }
    }
    return nullptr;
}

// Times already stamped by the old clock stay as they are; SetLogFile stamps them afresh through
// ResetLimits.
void Debug::SetClockHook(ClockHook hook) { clockHook = hook ? hook : SteadySeconds; }

void Debug::SetMessageBoxHook(MessageBoxHook hook) { boxHook = hook; }

Debug::MessageBoxHook Debug::GetMessageBoxHook() { return boxHook ? boxHook : DefaultBox; }

void Debug::SetExitHook(ExitHook hook) { exitHook = hook; }

void Debug::Exit(int code) {
    // _Exit runs no destructors or atexit handlers and need not flush stdio, so streams are
    // flushed first. It also ends the process when the exit hook returns.
    std::fflush(nullptr);
    if (exitHook) {
        exitHook(code);
    }
    std::_Exit(code);
}

void Debug::ShowBox(const char* text) { GetMessageBoxHook()(text); }
