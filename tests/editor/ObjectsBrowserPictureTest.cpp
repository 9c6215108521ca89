// The objects browser and its create dialog as the editor draws them over the game.
#include "core/Cast.h"
#include "core/Object.h"
#include "core/Registries.h"
#include "editor/CObjectSettingsDialog.h"
#include "editor/ObjectsBrowserView.h"
#include "tests/editor/EditorPicture.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

namespace {

constexpr int kWidth = 320;
constexpr int kHeight = 400;

// An object of a class the run folder's icons know.
class OfClass : public Object {
public:
    explicit OfClass(const char* className) : className(className) {}
    const char* GetClassName() const override { return className; }

private:
    const char* className;
};

// Show takes a plain function and an untyped pointer, so the dialog travels as void* and is cast
// back here; the pointer handed over has to be that of a CObjectSettingsDialog.
void DrawBrowser(void* browser) { DrawObjectsBrowser(*static_cast<CObjectSettingsDialog*>(browser)); }

class ObjectsBrowserPicture : public editortest::EditorPictureFixture {
protected:
    void SetUp() override {
        OpenWindow(kWidth, kHeight);
        level.Add(&crate, "Crates|Crate 1");
        // The third argument makes this the dynamic member, the item that carries the overlay
        // mark.
        level.Add(&made, "Crates|Crate 2", 1);
        level.Add(&start, "Start Line");
        objects.Add(&sun, "Objects|Lights|Sun");
        misc.Add(&editor, "Remote Editor");
        browser.Create();
        ASSERT_GT(browser.LoadIconsFrom(testsupport::RunFolder() + "/data/common/icons/*.bmp"), 0);
        browser.AddCast(&misc, "Misc");
        browser.AddCast(&objects, "Objects");
        browser.AddCast(&level, "Level");
        // Selecting comes after the casts are added, because the object's item has to be in the
        // tree before the folders above it can open.
        browser.SelectObject(&made); // opens Level > Crates
        browser.Show();
    }

    // The casts and objects are declared before the browser, so they are destroyed after it and
    // outlive the tree items that point at them.
    Cast level, objects, misc;
    OfClass crate{"WeaponCrate"}, made{"WeaponCrate"}, start{"PriorityCheckElement"}, sun{"Lensflares"};
    Object editor; // no icon of its own: the default one
    CObjectSettingsDialog browser;
};

TEST_F(ObjectsBrowserPicture, ThreeCastsAnOpenFolderASelectionAndADynamicMember) {
    EXPECT_TRUE(testsupport::MatchesStoredPicture("editor_objects_browser", Show(DrawBrowser, &browser)));
}

TEST_F(ObjectsBrowserPicture, TheCreateDialog) {
    GameElementRegistry().Register("WeaponCrate", nullptr);
    GameElementRegistry().Register("LevelLight", nullptr);
    // With the browser hidden, the picture holds the create dialog, which stays shown on its own
    // although it is drawn through the same browser.
    browser.Hide();
    browser.RunMenu(CObjectSettingsDialog::kCreateGameElement);
    ASSERT_TRUE(browser.CreateDialog().IsShown());
    EXPECT_TRUE(testsupport::MatchesStoredPicture("editor_create_game_element", Show(DrawBrowser, &browser)));
}

} // namespace
