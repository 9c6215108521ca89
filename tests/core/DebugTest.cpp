#include "core/Debug.h"
#include "core/MemTrack.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <new>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <vector>
#include <unistd.h>

TEST(Debug, ReportsAreLoggedWithPrefixesOnLinesOfTheirOwn) {
    DebugError("disk %s", "full");
    DebugWarning("100%% sure\n");
    DebugMessageBox("hello");
    EXPECT_EQ(testsupport::ReadLog(), "***ERROR: disk full\n***WARNING: 100% sure\nhello\n");
    ASSERT_EQ(testsupport::RecordedBoxes().size(), 1u);
    EXPECT_EQ(testsupport::RecordedBoxes()[0], "hello");
}

TEST(Debug, PercentSignsAndNewlinesInTheTextItself) {
    DebugError("%s", "file 100%d.txt"); // a text that looks like a format
    DebugWarning("%s", "already ended\n");
    DebugMessageBox("%s", "");
    EXPECT_EQ(testsupport::ReadLog(), "***ERROR: file 100%d.txt\n***WARNING: already ended\n\n");
    Debug::Instance()->WriteLog("50% done");
    EXPECT_EQ(testsupport::ReadLog(), "***ERROR: file 100%d.txt\n***WARNING: already ended\n\n50% done\n");
}

TEST(Debug, ASecondInitEmptiesTheLog) {
    DebugError("first run");
    Debug::Instance()->Init();
    DebugError("second run");
    EXPECT_EQ(testsupport::ReadLog(), "***ERROR: second run\n");
}

TEST(Debug, ALongReportIsCutAt8191Characters) {
    std::string huge(10000, 'x');
    DebugMessageBox("%s", huge.c_str());
    std::string expected = std::string(8191, 'x') + "\n";
    EXPECT_EQ(testsupport::ReadLog(), expected);
    ASSERT_EQ(testsupport::RecordedBoxes().size(), 1u);
    EXPECT_EQ(testsupport::RecordedBoxes()[0].size(), 8191u);
}

TEST(Debug, RecentLinesFeedTheMessageWindow) {
    Debug* debug = Debug::Instance();
    debug->ClearRecentLines();
    DebugWarning("low fuel\n");
    DebugMessageBox("hello");
    ASSERT_EQ(debug->GetRecentLines().size(), 2u);
    EXPECT_EQ(debug->GetRecentLines()[0], "***WARNING: low fuel");
    EXPECT_EQ(debug->GetRecentLines()[1], "hello");
    for (size_t i = 0; i < Debug::kRecentLines + 5; ++i) {
        DebugError("line %zu", i);
    }
    EXPECT_EQ(debug->GetRecentLines().size(), Debug::kRecentLines);
    EXPECT_EQ(debug->GetRecentLines().back(), "***ERROR: line 504");
}

namespace {
int nestedBoxes = 0;
void BoxThatAsksForAnother(const char*) {
    ++nestedBoxes;
    DebugMessageBox("from inside the box");
}
int watchRefreshes = 0;
void CountRefresh() { ++watchRefreshes; }
} // namespace

TEST(Debug, ABoxAskedForWhileOneIsOpenIsLoggedNotShown) {
    Debug::SetMessageBoxHook(BoxThatAsksForAnother);
    DebugMessageBox("outer");
    Debug::SetMessageBoxHook(nullptr);
    EXPECT_EQ(nestedBoxes, 1);
    EXPECT_EQ(testsupport::ReadLog(), "outer\nfrom inside the box\n");
}

TEST(Debug, WatchesRefreshOnlyWhenAHookIsSetAndNotLocked) {
    Debug* debug = Debug::Instance();
    debug->UpdateWatches(); // unset hook: nothing to refresh
    Debug::SetWatchesHook(CountRefresh);
    debug->UpdateWatches();
    debug->watchesLocked = true;
    debug->UpdateWatches();
    debug->watchesLocked = false;
    Debug::SetWatchesHook(nullptr);
    EXPECT_EQ(watchRefreshes, 1);
}

TEST(Debug, TracePrintsStaySilent) {
    DebugPrint("progress %d", 1);
    DebugTrace("progress %d", 2);
    EXPECT_EQ(testsupport::ReadLog(), "");
    EXPECT_TRUE(testsupport::RecordedBoxes().empty());
}

namespace {
std::vector<std::string> caughtOnTheWorker;
void CatchOnTheWorker(const char* text) { caughtOnTheWorker.push_back(text); }
} // namespace

TEST(Debug, AThreadThatCatchesItsReportsKeepsThemOutOfTheLog) {
    caughtOnTheWorker.clear();
    std::thread worker([] {
        Debug::CatchThreadReports(CatchOnTheWorker);
        DebugError("bad picture %d", 3);
        DebugWarning("odd size");
        Debug::CatchThreadReports(nullptr);
    });
    worker.join();
    DebugWarning("from the game");
    EXPECT_EQ(caughtOnTheWorker, (std::vector<std::string>{"***ERROR: bad picture 3", "***WARNING: odd size"}));
    EXPECT_EQ(testsupport::ReadLog(), "***WARNING: from the game\n");
}

// A death test's child is a fresh run of this program in which no test folder is set
// up and Debug::Init has not run; these helpers give it a log of its own.
namespace {
std::string childFolder;

void StartLogInFreshFolder() {
    char pattern[] = "/tmp/vostek-death-XXXXXX";
    childFolder = mkdtemp(pattern);
    std::filesystem::create_directories(childFolder + "/data");
    std::filesystem::current_path(childFolder);
    Debug::Instance()->Init();
}

// Runs in the dying process just before it ends: shows what its log holds.
void PrintLogOnExit(int code) {
    std::string log = testsupport::ReadFile(childFolder + "/data/log.txt");
    std::fprintf(stderr, "exit %d, log [%s]\n", code, log.c_str());
    std::filesystem::remove_all(childFolder);
}
} // namespace

TEST(DebugDeathTest, ReportsBeforeInitGoToStderrAndMemory) {
    EXPECT_EXIT(
        {
            DebugError("too early");
            bool kept = Debug::Instance()->GetRecentLines().back() == "***ERROR: too early";
            std::exit(kept ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "^\\*\\*\\*ERROR: too early\n$");
}

TEST(DebugDeathTest, FatalErrorLogsShowsAndExitsWithOne) {
    EXPECT_EXIT(
        {
            StartLogInFreshFolder();
            Debug::SetMessageBoxHook([](const char* text) { std::fprintf(stderr, "box: %s\n", text); });
            Debug::SetExitHook(PrintLogOnExit);
            DebugFatalError("cannot go on: %d", 7);
        },
        ::testing::ExitedWithCode(1),
        "box: cannot go on: 7\nexit 1, log \\[\\*\\*\\*ERROR: cannot go on: 7\n\\]");
}

TEST(DebugDeathTest, AbortLogsAndExitsWithThree) {
    EXPECT_EXIT(
        {
            StartLogInFreshFolder();
            Debug::SetExitHook(PrintLogOnExit);
            DebugAbort("No Performance Counter!");
        },
        ::testing::ExitedWithCode(3), "exit 3, log \\[No Performance Counter!\n\\]");
}

TEST(DebugDeathTest, OutOfMemoryEndsWithOneAndAClearLine) {
    InstallOutOfMemoryHandler();
    std::new_handler handler = std::get_new_handler();
    ASSERT_NE(handler, nullptr);
    EXPECT_EXIT(handler(), ::testing::ExitedWithCode(1), "^out of memory\n$");
    std::set_new_handler(nullptr);
}

TEST(Debug, OnScreenTraceStartsEmptyAndOff) {
    OnScreenTrace* trace = OnScreenTrace::Instance();
    EXPECT_FALSE(trace->enabled);
    EXPECT_EQ(trace->lines[0][0], '\0');
    EXPECT_EQ(trace->lines[OnScreenTrace::kLines - 1][0], '\0');
}

namespace {
double fakeNow = 0.0;
double FakeClock() { return fakeNow; }
} // namespace

// A warning repeated every frame is written once and then counted; alternating lines
// are held to the log's rate; the window still gets every report.
TEST(Debug, RepeatedAndFloodingReportsCannotGrowTheLogWithoutBound) {
    fakeNow = 0.0;
    Debug::SetClockHook(FakeClock);
    Debug::Instance()->Init();
    for (int i = 0; i < 100000; ++i) {
        DebugWarning("Vehicle::Update - speed is not finite\n");
    }
    DebugError("next");
    std::string log = testsupport::ReadLog();
    EXPECT_LT(log.size(), 64u * 1024u);
    EXPECT_EQ(
        log, "***WARNING: Vehicle::Update - speed is not finite\n... repeated 99999 times\n***ERROR: next\n");

    // While the repeats go on, the count goes in at most once a second.
    Debug::Instance()->Init();
    for (int frame = 0; frame < 300; ++frame) {
        fakeNow = frame / 60.0;
        DebugWarning("every frame");
    }
    log = testsupport::ReadLog();
    EXPECT_NE(log.find("... repeated 60 times\n"), std::string::npos) << log;
    EXPECT_LT(log.size(), 400u);

    // Two lines taking turns: a burst, then a few kilobytes a second.
    fakeNow = 100.0;
    Debug::Instance()->Init();
    for (int i = 0; i < 100000; ++i) {
        DebugWarning(i % 2 ? "first of two" : "second of two");
    }
    fakeNow = 110.0; // ten seconds later
    for (int i = 0; i < 100000; ++i) {
        DebugWarning(i % 2 ? "first of two" : "second of two");
    }
    log = testsupport::ReadLog();
    EXPECT_LT(log.size(), size_t(Debug::kLogBurstBytes + 10 * Debug::kLogBytesPerSecond + 200));
    EXPECT_NE(log.find(" reports left out of the log\n"), std::string::npos);
    EXPECT_EQ(Debug::Instance()->GetRecentLines().back(), "***WARNING: first of two");
    Debug::SetClockHook(nullptr);
}

// A log that cannot be written says so once on stderr, with its path.
TEST(Debug, AnUnwritableLogIsReportedOnceOnStderr) {
    std::filesystem::create_directories("data/blocked.txt"); // a folder where the log would be
    testing::internal::CaptureStderr();
    Debug::Instance()->SetLogFile("data\\blocked.txt");
    for (int i = 0; i < 10; ++i) {
        DebugWarning("report %d", i);
    }
    const std::string err = testing::internal::GetCapturedStderr();
    Debug::Instance()->Init();
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    EXPECT_NE(err.find("cannot write the log data\\blocked.txt"), std::string::npos) << err;
    EXPECT_NE(err.find("data/blocked.txt"), std::string::npos) << err;
}

// Two copies of the game in one folder: the second finds the log held, logs to a log of
// its own and says so first; the first one's log stays whole and goes on.
TEST(Debug, ASecondRunningCopyKeepsTheFirstOnesLogWhole) {
    DebugError("first copy starts");
    const pid_t second = fork();
    ASSERT_GE(second, 0);
    if (second == 0) {
        Debug::Instance()->Init();
        DebugError("second copy starts");
        _exit(Debug::Instance()->GetLogFileName() == "data\\log-2.txt" ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(second, &status, 0), second);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    DebugError("first copy goes on");
    EXPECT_EQ(testsupport::ReadLog(), "***ERROR: first copy starts\n***ERROR: first copy goes on\n");
    EXPECT_EQ(testsupport::ReadFile(testsupport::TestFolder() + "/data/log-2.txt"),
              "This copy of the game logs to data\\log-2.txt: another running copy holds data\\log.txt\n"
              "***ERROR: second copy starts\n");
    // Once the first copy lets its log go, the next start takes it again.
    Debug::Instance()->Init();
    EXPECT_EQ(Debug::Instance()->GetLogFileName(), "data\\log.txt");
}

// A log that is a symbolic link: the file it names is neither emptied nor written; a
// plain log takes the link's place and says so.
TEST(Debug, ALogThatIsASymbolicLinkIsReplacedNotFollowed) {
    const std::string folder = testsupport::TestFolder();
    testsupport::WriteFile(folder + "/keep.txt", "a file of the user's\n");
    std::filesystem::remove(folder + "/data/log.txt");
    std::filesystem::create_symlink("../keep.txt", folder + "/data/log.txt");
    Debug::Instance()->Init();
    DebugError("after the start");
    EXPECT_EQ(testsupport::ReadFile(folder + "/keep.txt"), "a file of the user's\n");
    EXPECT_FALSE(std::filesystem::is_symlink(folder + "/data/log.txt"));
    EXPECT_EQ(testsupport::ReadLog(),
              "data\\log.txt was a symbolic link: this plain file took its place, and the file it named is "
              "left as it was\n***ERROR: after the start\n");
}
