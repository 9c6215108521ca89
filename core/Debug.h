#pragma once
// Diagnostics. Every error, warning and message box of the game is appended to the
// log "data\log.txt" (emptied by Debug::Init) and kept as a line for the editor's
// message window. The log is held by its copy of the game for as long as it runs (an
// advisory lock): a second copy started beside it never empties it, but logs to a
// log of its own ("data\log-2.txt", up to kMaxLogCopies), whose first line says why. A
// log that is a symbolic link is never followed (the file it names stays as it was):
// a plain file takes its place, and its first line says so. Reports are never
// exceptions: a failing operation logs a line that starts with its class and method
// ("MessageServer::UnregisterListener - listener not found\n") and returns false or
// null. Reports made before Debug::Init go to stderr.
//
// No input can flood the log: a report equal to the one before it is counted, not
// written, and the count goes into the log as "... repeated N times" when another
// report comes, and at most once a second while the repeats go on; past a burst of
// kLogBurstBytes the log takes at most kLogBytesPerSecond, and reports beyond that are
// counted ("... N reports left out of the log"). The editor's message window still
// gets every report: each line, prefix included, goes to the message hook before the
// repeat and budget rules. A log that cannot be written is reported once on stderr, with its
// path, instead of once per report.
//
// The log sits below the file system: the file system reports through it, and it finds
// its file on disk through the LogPlace the file system installs (below).
#include "core/Singleton.h"

#include <deque>
#include <functional>
#include <string>
#include <vector>

void DebugError(const char* format, ...) __attribute__((format(printf, 1, 2)));
void DebugWarning(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Logs, shows the text in a modal box and ends the process with exit code 1.
[[noreturn]] void DebugFatalError(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Logs and shows a modal box; a box asked for while one is open is logged only.
void DebugMessageBox(const char* format, ...) __attribute__((format(printf, 1, 2)));
// The trace print: formats and prints nothing.
void DebugPrint(const char* format, ...) __attribute__((format(printf, 1, 2)));
void DebugTrace(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Start-up aborts ("No Performance Counter!", an unknown game state): logs the text
// and ends the process with exit code 3 (in place of the runtime's abort, whose signal
// would end the process without an exit code). Callers show their box first.
[[noreturn]] void DebugAbort(const char* text);

// Where the log's file lies on disk. The file system installs the game's answer when
// it starts (the name resolved as every game file is, and a log outside the game folder
// refused with a report); until then the default answers: the name as the disk finds it
// from the working folder, always writable. Install(nullptr) puts the default back.
class LogPlace {
public:
    virtual ~LogPlace() = default;
    // The log of that name as a path on disk.
    virtual std::string DiskPathOf(const std::string& name) const;
    // False, with a report, when the log may not be written under that name.
    virtual bool MayWrite(const std::string& /*name*/) const { return true; }

    static void Install(const LogPlace* place);
    static const LogPlace& Get();
};

class Debug : public Singleton<Debug> {
public:
    using MessageBoxHook = void (*)(const char* text);
    using ExitHook = void (*)(int code);
    // Refreshes the editor's watches window (unset until the editor installs one).
    using WatchesHook = void (*)();
    // Gets every report as it came, prefix included (the editor's message window;
    // unset until the editor installs one).
    using MessageHook = void (*)(const char* line);
    // The current value of a watch, as text.
    using WatchText = std::function<std::string()>;

    // A watch: a named figure the watches window lists as "name: value". Owners add
    // theirs and remove them before they go; ids are never used again.
    struct Watch {
        int id = 0;
        std::string name;
        WatchText text;
        std::string Line() const;
    };

    // Seconds since some fixed point (a steady clock by default; tests install a fake).
    using ClockHook = double (*)();

    static constexpr size_t kFormatBufferSize = 8192;
    static constexpr size_t kRecentLines = 500;
    static constexpr double kLogBurstBytes = 64.0 * 1024.0;
    static constexpr double kLogBytesPerSecond = 4.0 * 1024.0;
    static constexpr double kRepeatReportSeconds = 1.0;
    // The logs tried in turn while other copies hold them: the name, then "-2" up to
    // "-kMaxLogCopies" before its extension.
    static constexpr int kMaxLogCopies = 8;

    void Init();
    void SetLogFile(const char* name);
    void WriteLog(const char* text);
    void Message(const char* text);
    void Error(const char* text);
    void Warning(const char* text);
    // Refreshes the watches window unless the watches are locked.
    void UpdateWatches();
    // Writes the count of a pending run of repeats (the next different report does it
    // too).
    void FlushRepeats();

    const std::string& GetLogFileName() const { return logFileName; }
    bool IsInitialised() const { return initialised; }
    // Recent reports, oldest first, for the editor's message window.
    const std::deque<std::string>& GetRecentLines() const { return recentLines; }
    void ClearRecentLines() { recentLines.clear(); }

    // The box shown by DebugMessageBox and DebugFatalError (kit::os's box by default;
    // tests install a recording one).
    static void SetMessageBoxHook(MessageBoxHook hook);
    static MessageBoxHook GetMessageBoxHook();
    // Runs just before the process ends through DebugFatalError or DebugAbort (the
    // shell restores the display there); then the process exits with the code.
    static void SetExitHook(ExitHook hook);
    [[noreturn]] static void Exit(int code);

    static void ShowBox(const char* text);

    static void SetWatchesHook(WatchesHook hook);
    static void SetMessageHook(MessageHook hook);
    static void SetClockHook(ClockHook hook);
    // Reports made on the calling thread go to `catcher` in place of the log (null: to
    // the log again). The log has one writer, the game's thread: a worker thread catches
    // its reports and hands them back for the game's thread to deal with.
    static void CatchThreadReports(MessageHook catcher);

    // The watch list, in the order added. AddWatch gives the new watch's id (from 1);
    // RemoveWatch of an id not in the list does nothing. The generation changes with
    // every add and remove, so a window knows its lines are stale.
    int AddWatch(std::string name, WatchText text);
    void RemoveWatch(int id);
    const std::vector<Watch>& GetWatches() const { return watches; }
    // The watch of that id, or null once it is removed.
    const Watch* FindWatch(int id) const;
    unsigned WatchesGeneration() const { return watchesGeneration; }

    // The editor's two tool windows, shown from its Debug menu; their views draw them
    // while the flags are set, and their close boxes hide them.
    void ShowMessageWindow() { messageWindowShown = true; }
    void HideMessageWindow() { messageWindowShown = false; }
    void ShowWatchesWindow() { watchesWindowShown = true; }
    void HideWatchesWindow() { watchesWindowShown = false; }
    bool IsMessageWindowShown() const { return messageWindowShown; }
    bool IsWatchesWindowShown() const { return watchesWindowShown; }

    bool watchesLocked = false;

private:
    friend class Singleton<Debug>;
    Debug() = default;

    // Appends to the log within its byte budget.
    void AppendWithinBudget(const std::string& line);
    // Appends to the file; false (reported once on stderr) when it cannot be written.
    bool AppendToFile(const std::string& line);
    void ResetLimits();
    // Gives up the log held, then holds the log asked for or, while other copies hold
    // it, a log of this copy's own; the line saying which goes first into it.
    void HoldLog();
    void ReleaseLog();

    std::string requestedLogName; // the log asked for
    std::string logFileName;      // the log written: that one, or this copy's own
    std::string logDiskPath;      // where logFileName is on disk
    int logDescriptor = -1;       // the log held, or -1
    int logOpenError = 0;         // why it could not be opened
    std::deque<std::string> recentLines;
    bool initialised = false;
    std::string lastLine;          // the last report written, for counting repeats
    long long repeats = 0;         // repeats of lastLine not yet counted in the log
    double lastRepeatReport = 0.0; // when the last count went into the log
    double budget = kLogBurstBytes;
    double budgetTime = 0.0;
    long long leftOut = 0; // reports beyond the budget
    bool unwritableReported = false;
    std::vector<Watch> watches;
    int nextWatchId = 1;
    unsigned watchesGeneration = 0;
    bool messageWindowShown = false;
    bool watchesWindowShown = false;
};

// Forty text lines for an on-screen trace; nothing writes or draws them.
class OnScreenTrace : public Singleton<OnScreenTrace> {
public:
    static constexpr int kLines = 40;
    static constexpr int kLineLength = 160;
    char lines[kLines][kLineLength] = {};
    bool enabled = false;

private:
    friend class Singleton<OnScreenTrace>;
    OnScreenTrace() = default;
};
