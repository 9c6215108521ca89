// The objects browser and its create dialog as the editor draws them over the game.
#include "core/Cast.h"
#include "core/Object.h"
#include "core/Registries.h"
#include "editor/CObjectSettingsDialog.h"
#include "editor/ObjectsBrowserView.h"
#include "tests/editor/EditorPicture.h"

#include <gtest/gtest.h>

namespace {

constexpr int kWidth = 320;
constexpr int kHeight = 400;

void DrawBrowser(void* browser) { DrawObjectsBrowser(*static_cast<CObjectSettingsDialog*>(browser)); }

class ObjectsBrowserPicture : public editortest::EditorPictureFixture {
protected:
    void SetUp() override {
        OpenWindow(kWidth, kHeight);
        level.Add(&crate, "Crates|Crate 1");
        level.Add(&made, "Crates|Crate 2", 1);
        level.Add(&start, "Start Line");
        objects.Add(&sun, "Objects|Lights|Sun");
        misc.Add(&editor, "Remote Editor");
        browser.Create();
        browser.AddCast(&misc, "Misc");
        browser.AddCast(&objects, "Objects");
        browser.AddCast(&level, "Level");
        browser.SelectObject(&made); // opens Level > Crates
        browser.Show();
    }

    Cast level, objects, misc;
    Object crate, made, start, sun, editor;
    CObjectSettingsDialog browser;
};

TEST_F(ObjectsBrowserPicture, ThreeCastsAnOpenFolderASelectionAndADynamicMember) {
    EXPECT_TRUE(testsupport::MatchesStoredPicture("editor_objects_browser", Show(DrawBrowser, &browser)));
}

TEST_F(ObjectsBrowserPicture, TheCreateDialog) {
    GameElementRegistry().Register("WeaponCrate", nullptr);
    GameElementRegistry().Register("LevelLight", nullptr);
    browser.Hide();
    browser.RunMenu(CObjectSettingsDialog::kCreateGameElement);
    ASSERT_TRUE(browser.CreateDialog().IsShown());
    EXPECT_TRUE(testsupport::MatchesStoredPicture("editor_create_game_element", Show(DrawBrowser, &browser)));
}

} // namespace
