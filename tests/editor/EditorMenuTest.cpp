// The editor's menu bar: what each click sends to the running game state, in order,
// and what the frame does with File > Exit.
#include "core/GameState.h"
#include "core/MainApp.h"
#include "core/MainProgram.h"
#include "core/Debug.h"
#include "core/Registries.h"
#include "editor/DebugWindows.h"
#include "editor/EditorFrame.h"
#include "kit/ui/ui.h"
#include "tests/core/RecordingShell.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Filled by RecordingState::SystemMessage and read by the tests. It stands at file level because
// the state is made by a function without arguments, so a fixture has no way to hand the state a
// place to write to.
std::vector<std::string> received;

class RecordingState : public GameState {
public:
    intptr_t OnMessage(int, void*) override { return 0; }
    void Init() override { running = true; }
    void Exit() override { running = false; }
    void Update(float) override {}
    void Render() override {}
    // Copies the command into a string of its own, so the record does not depend on how long the
    // caller's buffer lives. The two pointers are ignored and the answer is 0 for every command.
    int SystemMessage(const char* command, void*, void*) override {
        received.emplace_back(command);
        return 0;
    }
};

// A plain function, so that SetUp can register it under a name; each call makes a new state.
GameState* MakeRecordingState() { return new RecordingState; }

class EditorMenuClicks : public ::testing::Test {
protected:
    // The order matters: the recorder is registered before it is requested by name, and the screen
    // mode and the frame factory are in services before InitInstance runs. A failed ASSERT here
    // keeps the test body from running, so the tests may use frame without checking it.
    void SetUp() override {
        GameStateRegistry().Register("GameMenuRecorder", MakeRecordingState);
        program->RequestGame("GameMenuRecorder");
        program->SetGame();
        services.screen.fullscreen = false;
        // The positions file lies in the test's folder, so window positions stored elsewhere play
        // no part.
        services.makeFrame = [this] { return new EditorFrame(testsupport::TestFolder() + "/positions.txt"); };
        const char* argv[] = {"vostek"};
        ASSERT_TRUE(app.InitInstance(1, argv));
        frame = dynamic_cast<EditorFrame*>(app.GetMainFrame());
        ASSERT_NE(frame, nullptr);
        RegisterDebugWindows();
        // Comes last, so that anything sent during start-up is not counted as the result of a
        // click.
        received.clear();
    }
    // program is a shared instance that outlives the fixture, so the game is ended and the
    // recorder's name is replaced as the requested game before the next test.
    void TearDown() override {
        UnregisterDebugWindows();
        program->Exit();
        program->RequestGame("");
    }

    MainProgram* program = MainProgram::Instance();
    RecordingShellServices services;
    FakeShellPlatform platform;
    // Takes the addresses of services and platform, so both must stay declared above it: members
    // are built in this order and destroyed in reverse.
    CMainApp app{&services, &platform};
    EditorFrame* frame = nullptr;
};

} // namespace

TEST_F(EditorMenuClicks, EachClickSendsItsTextThenItsCommand) {
    struct Case {
        int id;
        std::vector<std::string> sent;
    };
    // The first string is the item's own text with its & marks kept; a second one follows where
    // the item also has a command. Reset therefore gives "Reset" and then "reset".
    const Case cases[] = {
        {EditorFrame::kReset, {"Reset", "reset"}},
        {EditorFrame::kObjectsBrowser, {"Objects Browser", "show objectsettings"}},
        {EditorFrame::kReloadText, {"Reload Text", "reload text"}},
        {EditorFrame::kExportCurveGuides, {"Export CurveGuides"}},
        {EditorFrame::kPrintCurrentUsage, {"Print Current Usage"}},
        {EditorFrame::kControlPanel, {"Control Panel"}},
        {EditorFrame::kWatches, {"Watches"}},
        {EditorFrame::kMessages, {"Messages"}},
        {EditorFrame::kHelp, {"Help Me!"}},
        {EditorFrame::kAbout, {"&About Vostek..."}},
    };
    for (const Case& c : cases) {
        received.clear();
        EXPECT_TRUE(frame->Menu().Click(c.id)) << c.id;
        // Comparing whole vectors checks the order and also that nothing else was sent.
        EXPECT_EQ(received, c.sent) << c.id;
    }
    // These items sent only their text, so their effect is checked on the windows that the loop
    // left open and, for the memory usage, in the log.
    EXPECT_TRUE(frame->Panel().IsShown());
    EXPECT_TRUE(Debug::Instance()->IsWatchesWindowShown());
    EXPECT_TRUE(Debug::Instance()->IsMessageWindowShown());
    EXPECT_TRUE(frame->Help().IsOpen());
    EXPECT_TRUE(frame->About().open);
    EXPECT_NE(testsupport::ReadLog().find("Memory: heap in use"), std::string::npos);
    received.clear();
    EXPECT_FALSE(frame->Menu().Click(12345)) << "no item has that id";
    EXPECT_TRUE(received.empty());
}

TEST_F(EditorMenuClicks, ExitSendsItsTextAndEndsTheGameWithTheOrderlyCode) {
    frame->Menu().Click(EditorFrame::kExit);
    EXPECT_EQ(received, std::vector<std::string>{"E&xit"});
    // The click only posts a close, which the fake platform counts. The test then delivers the
    // Close message to the window procedure itself, and that step sets the quit code.
    ASSERT_EQ(platform.closesPosted, 1);
    kit::os::Message close;
    close.type = kit::os::MessageType::Close;
    app.GetRenderWindow().WndProc(close);
    EXPECT_EQ(platform.quitCode, kOrderlyExitCode);
    EXPECT_TRUE(app.HasExited());
}

TEST_F(EditorMenuClicks, TheBarReadsFileToHelpAndShowsLabelsWithoutMarks) {
    std::vector<std::string> bar = {"&File", "Edit", "Misc", "Memory", "Debug", "&Help"};
    // BarTexts keeps the & marks, while Label takes them out for display: a single & is dropped
    // and a doubled one becomes one, so "Salt && Pepper" reads "Salt & Pepper".
    EXPECT_EQ(frame->Menu().BarTexts(), bar);
    EXPECT_EQ(EditorMenu::Label("E&xit"), "Exit");
    EXPECT_EQ(EditorMenu::Label("&About Vostek..."), "About Vostek...");
    EXPECT_EQ(EditorMenu::Label("Salt && Pepper"), "Salt & Pepper");
    EXPECT_FALSE(frame->Panel().IsShown()) << "the panel starts hidden";
}

TEST_F(EditorMenuClicks, TheGameWindowIsOneMenuBarTallerThanThePicture) {
    EXPECT_GT(platform.made.menuStrip, 0);
    // The strip is passed beside the height and not taken out of it, so the picture keeps the full
    // size from the screen settings.
    EXPECT_EQ(platform.made.menuStrip, kit::ui::MenuStripHeight());
    EXPECT_EQ(platform.made.width, services.screen.width) << "the screen settings stay the picture's size";
    EXPECT_EQ(platform.made.height, services.screen.height);
}

// Ids count down from -100 over all popups together. The two refused calls between "one" and "two"
// use up no id, so "two" still gets -101.
TEST(EditorMenuModel, AddMenuCountsItsIdsAndRefusesAnUnknownParent) {
    EditorMenu menu;
    menu.AppendPopup("Misc");
    menu.AppendPopup("Memory");
    EXPECT_TRUE(menu.AddMenu("Misc", "one"));
    EXPECT_FALSE(menu.AddMenu("misc", "case matters"));
    EXPECT_FALSE(menu.AddMenu("Tools", "nowhere"));
    EXPECT_TRUE(menu.AddMenu("Memory", "two"));
    EXPECT_TRUE(menu.AddMenu("Memory", "three"));
    std::vector<int> ids;
    for (const EditorMenu::Popup& popup : menu.Popups()) {
        for (const EditorMenu::Item& item : popup.items) {
            ids.push_back(item.id);
        }
    }
    EXPECT_EQ(ids, (std::vector<int>{-100, -101, -102}));
    std::string log = testsupport::ReadLog();
    EXPECT_NE(log.find("AddMenu: parent not found <Tools>"), std::string::npos) << log;
    EXPECT_NE(log.find("AddMenu: parent not found <misc>"), std::string::npos) << log;
}

TEST(EditorMenuModel, ALongParentTextIsComparedOnItsFirst98Characters) {
    EditorMenu menu;
    std::string longText(120, 'x');
    menu.AppendPopup(longText);
    // Only the popup's text is cut to the limit, not the parent text asked for. The cut text of x
    // characters matches, while the full 120 characters are longer than anything they are compared
    // with.
    EXPECT_TRUE(menu.AddMenu(longText.substr(0, EditorMenu::kTextLimit), "found"));
    EXPECT_FALSE(menu.AddMenu(longText, "the full text is longer than what is read"));
}
