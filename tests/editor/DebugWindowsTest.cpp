// The log's message and watches windows, and the remote editor settings: what each
// window lists, how the log feeds them, and the settings block as files hold it.
#include "core/AsciiSerializer.h"
#include "core/Debug.h"
#include "core/FileSystem.h"
#include "core/RemoteEditorSettings.h"
#include "editor/CMessageWindow.h"
#include "editor/CWatchesWindow.h"
#include "editor/DebugWindows.h"
#include "editor/EditorClasses.h"
#include "editor/RemoteEditor.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// Copies the lines out, so that one comparison covers their number, order and text.
std::vector<std::string> LinesOf(const CMessageWindow& window) {
    std::vector<std::string> lines;
    for (size_t i = 0; i < window.LineCount(); ++i) {
        lines.push_back(window.Line(i));
    }
    return lines;
}

std::vector<std::string> TextsOf(const CWatchesWindow& window) {
    std::vector<std::string> texts;
    for (const CWatchesWindow::Line& line : window.Lines()) {
        texts.push_back(line.text);
    }
    return texts;
}

TEST(MessageWindow, KeepsWhatEachMessageShows) {
    struct Case {
        const char* what;
        std::string text;
        std::string shown;
    };
    const Case cases[] = {
        {"a long line keeps its first 4095 characters", std::string(5000, 'x'), std::string(4095, 'x')},
        {"one final line feed goes", "a\n", "a"},
        {"of two, the first stays", "a\n\n", "a\n"},
        {"a line within the limit stays whole", "***ERROR: no wheel", "***ERROR: no wheel"},
        {"an empty text is an empty line", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CMessageWindow window;
        // A line goes in first, so the message under test lands at index 1 and the selection has
        // to move to it.
        window.AddMessage("before");
        window.AddMessage(c.text.c_str());
        ASSERT_EQ(window.LineCount(), 2u);
        EXPECT_EQ(window.Line(1), c.shown);
        EXPECT_EQ(window.Selected(), 1u);
    }
}

TEST(MessageWindow, HoldsTheNewestLinesAndCountsTheDroppedOnes) {
    CMessageWindow window;
    EXPECT_EQ(window.Selected(), CMessageWindow::kNoSelection);
    // The loop includes kMaxLines itself and so sends one message more than the window holds.
    // Message 0 is the one dropped.
    for (size_t i = 0; i <= CMessageWindow::kMaxLines; ++i) {
        window.AddMessage(std::to_string(i).c_str());
    }
    // The notice about dropped lines comes on top of the kMaxLines messages and takes index 0. As
    // message 0 is gone, message n then stands at index n.
    ASSERT_EQ(window.LineCount(), CMessageWindow::kMaxLines + 1);
    EXPECT_EQ(window.Line(0), "1 earlier lines dropped");
    EXPECT_EQ(window.Line(1), "1");
    EXPECT_EQ(window.Line(CMessageWindow::kMaxLines), std::to_string(CMessageWindow::kMaxLines));
    EXPECT_EQ(window.Selected(), CMessageWindow::kMaxLines);
    window.Clear();
    EXPECT_EQ(window.LineCount(), 0u);
    EXPECT_EQ(window.Selected(), CMessageWindow::kNoSelection);
    // Clear also forgets the dropped count, so the next line stands alone, without the notice.
    window.AddMessage("after");
    EXPECT_EQ(LinesOf(window), std::vector<std::string>{"after"});
}

// Debug is one shared instance, so whatever a test adds to it would stay for the next one.
// TearDown therefore unregisters the windows, removes the watches added through AddWatch and lifts
// the lock.
class RegisteredWindows : public ::testing::Test {
protected:
    void SetUp() override {
        Debug::Instance()->Init();
        // Has to come before RegisterDebugWindows, because a newly made message window starts with
        // the recent lines.
        Debug::Instance()->ClearRecentLines();
        RegisterDebugWindows();
    }
    void TearDown() override {
        UnregisterDebugWindows();
        // Removing a watch a second time does nothing, so a test may remove one of its own before
        // this loop runs.
        for (int id : watches) {
            Debug::Instance()->RemoveWatch(id);
        }
        Debug::Instance()->watchesLocked = false;
    }
    // Usable only while the windows are registered. The window is looked up on each call, so a
    // test that registers again gets the new one.
    CMessageWindow& Messages() { return *GetMessageWindow(); }
    CWatchesWindow& Watches() { return *GetWatchesWindow(); }
    // Notes the id for TearDown and returns it, for tests that remove or look up the watch
    // themselves.
    int AddWatch(const char* name, Debug::WatchText text) {
        watches.push_back(Debug::Instance()->AddWatch(name, std::move(text)));
        return watches.back();
    }
    std::vector<int> watches;
};

TEST_F(RegisteredWindows, EveryReportReachesTheMessageWindowOnce) {
    struct Case {
        const char* what;
        // A plain function pointer is enough, because the lambdas in the table capture nothing.
        void (*report)();
        const char* shown;
    };
    const Case cases[] = {
        {"a message", [] { DebugMessageBox("hello"); }, "hello"},
        {"an error", [] { DebugError("no wheel\n"); }, "***ERROR: no wheel"},
        {"a warning", [] { DebugWarning("low fuel\n"); }, "***WARNING: low fuel"},
    };
    // The empty hook takes the text that DebugMessageBox would show, so that the test does not
    // wait on a box. It is global and is therefore set back to null at the end.
    Debug::SetMessageBoxHook([](const char*) {});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Emptied for each case, so that a report arriving twice would show as two lines.
        Messages().Clear();
        c.report();
        EXPECT_EQ(LinesOf(Messages()), std::vector<std::string>{c.shown});
    }
    Debug::SetMessageBoxHook(nullptr);
}

TEST_F(RegisteredWindows, RepeatsThatTheLogCountsAllReachTheWindow) {
    // The log writes the first of ten equal warnings and counts the other nine, while the window
    // gets them all: 10 lines and the final one make 11.
    for (int i = 0; i < 10; ++i) {
        DebugWarning("skid\n");
    }
    DebugWarning("done\n");
    EXPECT_EQ(Messages().LineCount(), 11u);
    EXPECT_EQ(testsupport::ReadLog(), "***WARNING: skid\n... repeated 9 times\n***WARNING: done\n");
}

TEST_F(RegisteredWindows, AWindowMadeLaterStartsWithTheRecentLines) {
    // SetUp has already made the windows. They are taken down so that the first warning is logged
    // while no window exists.
    UnregisterDebugWindows();
    DebugWarning("before the window\n");
    RegisterDebugWindows();
    DebugWarning("after it\n");
    EXPECT_EQ(LinesOf(Messages()),
              (std::vector<std::string>{"***WARNING: before the window", "***WARNING: after it"}));
    // Registering makes the window without showing it; that takes ShowMessageWindow.
    EXPECT_FALSE(Debug::Instance()->IsMessageWindowShown());
    ShowMessageWindow();
    EXPECT_TRUE(Debug::Instance()->IsMessageWindowShown());
    Debug::Instance()->HideMessageWindow();
    EXPECT_FALSE(Debug::Instance()->IsMessageWindowShown());
}

TEST_F(RegisteredWindows, WatchesListInOrderAndRefreshInPlaceOnTheIdlePass) {
    int laps = 1;
    AddWatch("frame rate", [] { return std::string("60.0"); });
    // The watch reads laps by reference, so a new value appears in the window only after the
    // watches are read again.
    AddWatch("player 1 lap", [&laps] { return std::to_string(laps); });
    AddWatch("riders", [] { return std::string("6"); });
    EXPECT_FALSE(Debug::Instance()->IsWatchesWindowShown());
    ShowWatchesWindow();
    EXPECT_TRUE(Debug::Instance()->IsWatchesWindowShown());
    const std::vector<std::string> first = {"frame rate: 60.0", "player 1 lap: 1", "riders: 6"};
    EXPECT_EQ(TextsOf(Watches()), first);

    laps = 2;
    Debug::Instance()->UpdateWatches();
    EXPECT_EQ(TextsOf(Watches())[1], "player 1 lap: 2");

    // Locked, the window stays at lap 2 through the log's UpdateWatches, while PressUpdate still
    // brings in lap 3. The button names what the next press does.
    Watches().PressLock();
    EXPECT_STREQ(Watches().LockButtonText(), CWatchesWindow::kUnlockText);
    laps = 3;
    Debug::Instance()->UpdateWatches();
    EXPECT_EQ(TextsOf(Watches())[1], "player 1 lap: 2");
    Watches().PressUpdate();
    EXPECT_EQ(TextsOf(Watches())[1], "player 1 lap: 3");
    Watches().PressLock();
    EXPECT_STREQ(Watches().LockButtonText(), CWatchesWindow::kLockText);

    // None of these watches belongs to filter 1, so the list is empty. The watches themselves
    // remain, and all three come back with kAllFilter.
    Watches().SelectFilter(1);
    EXPECT_TRUE(Watches().Lines().empty());
    Watches().SelectFilter(CWatchesWindow::kAllFilter);
    EXPECT_EQ(Watches().Lines().size(), 3u);
}

TEST_F(RegisteredWindows, ARemovedWatchIsNeverReadAgain) {
    // Kept on the heap and read through a plain pointer, so that the test can free the text while
    // the fixture still runs.
    auto source = std::make_unique<std::string>("12.5 km/h");
    const std::string* read = source.get();
    AddWatch("frame rate", [] { return std::string("60.0"); });
    const int speed = AddWatch("player 1 speed", [read] { return *read; });
    ShowWatchesWindow();
    ASSERT_EQ(Watches().Lines().size(), 2u);
    Debug::Instance()->RemoveWatch(speed);
    source.reset(); // reading the watch now would read freed memory
    // Refreshes both through the window and through the log, since either path could still hold
    // the removed watch.
    Watches().UpdateWatches(false);
    Debug::Instance()->UpdateWatches();
    EXPECT_EQ(TextsOf(Watches()), std::vector<std::string>{"frame rate: 60.0"});
    EXPECT_EQ(Debug::Instance()->FindWatch(speed), nullptr);
    Debug::Instance()->RemoveWatch(speed); // a second remove does nothing
}

std::string WrittenRemoteEditor() {
    FileSystem* files = FileSystem::Instance();
    File* file = files->OpenWrite("remote.txt", false);
    {
        // The inner block destroys the writer before the file is closed, so its destructor still
        // finds the file open. The reader below is scoped in the same way.
        AsciiSerializer writer(file, true);
        writer.SerializeObject("Remote Editor", RemoteEditor::Instance());
    }
    files->Close(file);
    return testsupport::ReadFile(testsupport::TestFolder() + "/remote.txt");
}

// Returns nothing because ASSERT_NE can only be used in a void function. A failure there ends this
// function, not the test that called it.
void ReadRemoteEditor(const std::string& text) {
    testsupport::WriteFile("remote.txt", text);
    FileSystem* files = FileSystem::Instance();
    File* file = files->OpenRead("remote.txt", false);
    ASSERT_NE(file, nullptr);
    {
        AsciiSerializer reader(file, false);
        reader.SerializeObject("Remote Editor", RemoteEditor::Instance());
    }
    files->Close(file);
}

TEST(RemoteEditorSettings, WritesAnEmptyMessageAndReadsOnlyTheCameraSwitch) {
    const std::string written = WrittenRemoteEditor();
    for (const char* part : {"[RemoteEditor] \"Remote Editor\"", "[General] \"\"", "\"message\" \"\"",
                             "\"override camera\" 0"}) {
        EXPECT_NE(written.find(part), std::string::npos) << part << " in\n" << written;
    }
    EXPECT_EQ(written.find("127.0.0.1"), std::string::npos) << "the host is not a setting";

    std::string edited = written;
    // 12 and 19 are the lengths of the pieces being replaced, quotes and inner space included, so
    // the rest of the file stays as written.
    edited.replace(edited.find("\"message\" \"\""), 12, "\"message\" \"hello\"");
    edited.replace(edited.find("\"override camera\" 0"), 19, "\"override camera\" 1");
    // The edited file changes two values, but only the camera switch takes effect. Writing again
    // gives an empty message, so hello was not kept.
    ReadRemoteEditor(edited);
    EXPECT_TRUE(RemoteEditor::Instance()->OverridesCamera());
    const std::string again = WrittenRemoteEditor();
    EXPECT_NE(again.find("\"message\" \"\""), std::string::npos) << "the read message is dropped";
    EXPECT_EQ(again.find("hello"), std::string::npos);
    // Reading the first text again shows that 0 is taken too, and puts the switch of the shared
    // instance back to off.
    ReadRemoteEditor(written);
    EXPECT_FALSE(RemoteEditor::Instance()->OverridesCamera());
    EXPECT_EQ(RemoteEditor::Instance()->HostAddress(), RemoteEditor::kDefaultHost);
}

TEST(RemoteEditorSettings, TheGameStatesBelowTheEditorReachTheOneInstance) {
    // Clears whatever an earlier test installed, so that the last check can pass only if
    // RegisterEditorClasses installs the instance.
    RemoteEditorSettings::Install(nullptr);
    EXPECT_EQ(RemoteEditorSettings::Get(), nullptr);
    RegisterEditorClasses();
    EXPECT_EQ(RemoteEditorSettings::Get(), RemoteEditor::Instance());
    UnregisterDebugWindows();
}

} // namespace
