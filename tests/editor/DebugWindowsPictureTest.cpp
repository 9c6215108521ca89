// The log's windows as the editor draws them over the game: the message window with an
// error and a warning among its lines.
#include "core/Debug.h"
#include "editor/CMessageWindow.h"
#include "editor/DebugWindows.h"
#include "tests/editor/EditorPicture.h"

#include <gtest/gtest.h>

namespace {

constexpr int kWidth = 320;
constexpr int kHeight = 240;

void DrawWindows(void*) { DrawDebugWindows(); }

class DebugWindowsPicture : public editortest::EditorPictureFixture {
protected:
    void SetUp() override {
        OpenWindow(kWidth, kHeight);
        Debug::Instance()->ClearRecentLines();
        RegisterDebugWindows();
    }
    void TearDown() override {
        UnregisterDebugWindows();
        EditorPictureFixture::TearDown();
    }
};

TEST_F(DebugWindowsPicture, TheMessageWindowListsTheLogsLinesNewestSelected) {
    GetMessageWindow()->Clear();
    DebugTrace("a trace reaches nobody\n");
    Debug::Instance()->Message("Loading level 1\n");
    DebugWarning("low fuel\n");
    DebugError("no wheel on bike 3\n");
    ShowMessageWindow();
    EXPECT_TRUE(testsupport::MatchesStoredPicture("editor_message_window", Show(DrawWindows, nullptr)));
}

} // namespace
