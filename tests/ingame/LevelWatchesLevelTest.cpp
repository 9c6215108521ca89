// The level's watches and the remote editor settings as a loaded level holds them.
#include "core/Cast.h"
#include "core/CastManager.h"
#include "core/Debug.h"
#include "core/RemoteEditorSettings.h"
#include "editor/CWatchesWindow.h"
#include "editor/DebugWindows.h"
#include "editor/RemoteEditor.h"
#include "kit/os/window.h"
#include "tests/editor/EditorPicture.h"
#include "tests/ingame/LevelFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The first test takes its expected count from this list and then reads the lines by index 0 to 4,
// so adding or dropping a name here means changing those checks too.
const std::vector<std::string> kLevelWatches = {"player 1 speed", "player 1 lap", "player 1 position", "elements",
                                                "riders"};

// Debug's watches are the outer loop, so the lines come out in Debug's order, not that of
// kLevelWatches. Watches with other names are skipped, and the result is empty when none match.
std::vector<std::string> LevelWatchLines() {
    std::vector<std::string> lines;
    for (const Debug::Watch& watch : Debug::Instance()->GetWatches()) {
        for (const std::string& name : kLevelWatches) {
            if (watch.name == name) {
                lines.push_back(watch.Line());
            }
        }
    }
    return lines;
}

// Null means that there is no "misc" cast, no member of that name, or a member holding no object.
// The pointer is borrowed from the cast's member.
Object* MiscMember(const char* name) {
    Cast* misc = CastManager::Instance()->GetCast("misc");
    if (!misc) {
        return nullptr;
    }
    for (const auto& member : misc->GetMembers()) {
        if (member->GetName() == name) {
            return member->object;
        }
    }
    return nullptr;
}

} // namespace

namespace gametest {

TEST_F(GameBrisanLevel, TheLevelsWatchesAndTheRemoteEditorComeAndGoWithTheLevel) {
    // Checked before the load as well, so that the lines found afterwards can only come from the
    // level.
    EXPECT_TRUE(LevelWatchLines().empty());
    GameBrisan& game = Load();
    const std::vector<std::string> lines = LevelWatchLines();
    // An ASSERT, because the checks below index the lines and must not run on a shorter list.
    ASSERT_EQ(lines.size(), kLevelWatches.size());
    EXPECT_EQ(lines[0], "player 1 speed: 0.0 km/h");
    EXPECT_EQ(lines[1], "player 1 lap: 1");
    // rfind from position 0 can match only at the start, so the label is checked and the figure
    // after it is left open.
    EXPECT_EQ(lines[2].rfind("player 1 position: ", 0), 0u) << lines[2];
    EXPECT_EQ(lines[3], "elements: " + std::to_string(game.GetElements().size()));
    EXPECT_EQ(lines[4], "riders: 6");

    EXPECT_EQ(MiscMember("Remote Editor"), RemoteEditor::Instance());
    EXPECT_EQ(RemoteEditorSettings::Get(), RemoteEditor::Instance());

    // Exit is called without Unload's reset: the state object lives on until TearDown, so `game`
    // stays a valid reference.
    game.Exit();
    EXPECT_TRUE(LevelWatchLines().empty());
}

} // namespace gametest

namespace {

constexpr int kUiWidth = 320;
constexpr int kUiHeight = 240;
// Two seconds of the start screen at 60 frames a second: the grid before the start.
constexpr int kFixedFrames = 120;

void DrawWatches(void*) { DrawDebugWindows(); }

// Level 1 on a game window of kit::os, where the editor's UI can be drawn.
class LevelWatchesPicture : public gametest::GameBrisanLevel {
protected:
    // The base set-up points the graphics at its hidden 160 x 120 window and unregisters the debug
    // windows; both are replaced here, before a test calls Load.
    void SetUp() override {
        GameBrisanLevel::SetUp();
        std::string error;
        kit::os::WindowDesc desc;
        desc.width = kUiWidth;
        desc.height = kUiHeight;
        desc.fullscreen = false;
        ASSERT_TRUE(kit::os::CreateGameWindow(desc, &error)) << error;
        RwGraphics* graphics = RwGraphics::Instance();
        graphics->SetWindow(kit::os::NativeWindow(), -1);
        graphics->SetScreenSize(kUiWidth, kUiHeight);
        Debug::Instance()->ClearRecentLines();
        RegisterDebugWindows();
    }
    // The UI stops first, while the graphics and the window still exist. The base then exits the
    // graphics, and only after that is video shut down.
    void TearDown() override {
        kit::ui::Stop();
        UnregisterDebugWindows();
        GameBrisanLevel::TearDown();
        kit::os::ShutdownVideo();
    }
};

TEST_F(LevelWatchesPicture, TheWatchesWindowShowsTheRacesFiguresAtAFixedFrame) {
    GameBrisan& game = Load();
    for (int frame = 0; frame < kFixedFrames; ++frame) {
        game.Update(1.0f / 60.0f);
    }
    ASSERT_TRUE(kit::ui::Start(kit::ui::Renderer::Window));
    ShowWatchesWindow();
    // No shell runs here, so the level's figures are the whole list (the shell's frame
    // rate would differ from run to run).
    GetWatchesWindow()->UpdateWatches(true);
    std::vector<std::string> listed;
    for (const CWatchesWindow::Line& line : GetWatchesWindow()->Lines()) {
        listed.push_back(line.text);
    }
    // Whole lists are compared, so a watch outside kLevelWatches or a different order in the
    // window fails here too.
    EXPECT_EQ(listed, LevelWatchLines());
    EXPECT_TRUE(testsupport::MatchesStoredPicture(
        "editor_watches_level_one",
        editortest::ShowUi(RwGraphics::Instance()->GetPrimaryCamera()->GetRwCamera(), DrawWatches, nullptr)));
}

} // namespace
