// The objects browser's model and tree: where casts and "|"-separated names put their
// items, which icon an item shows, and what a drag and drop or a label edit changes.
#include "core/ObjectsBrowser.h"
#include "core/Cast.h"
#include "core/Object.h"
#include "editor/CObjectSettingsDialog.h"
#include "editor/ObjectsBrowserTreeCtrl.h"
#include "kit/gfx/image.h"
#include "kit/ui/ui.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using TreeItem = CObjectSettingsDialog::TreeItem;

// The class name is in mixed case while the icon list spells it "crateelement", so finding its
// icon depends on a match that ignores case.
class Crate : public Object {
public:
    const char* GetClassName() const override { return "CrateElement"; }
};

// The item at that "|"-separated path of labels, or null.
TreeItem* At(const CObjectSettingsDialog& browser, const std::string& path) {
    // The walk goes down one list of siblings per piece of the path, starting at the roots. An
    // item's children become the next list, so a piece is looked for just below the item found
    // before it.
    const std::vector<std::unique_ptr<TreeItem>>* level = &browser.GetRoots();
    TreeItem* found = nullptr;
    size_t at = 0;
    // The test is <= so that an empty last piece is still looked up. For "Level|Group", 11
    // characters long, the pieces end at 5 and 11, and the position goes 0, 6, 12, which ends the
    // loop.
    while (at <= path.size()) {
        // find gives npos when no bar is left; the minimum turns that into the end of the path, so
        // the last piece needs no case of its own.
        const size_t bar = std::min(path.find('|', at), path.size());
        const std::string piece = path.substr(at, bar - at);
        // Cleared for each piece, or a missing child would return its parent instead of null.
        found = nullptr;
        // The first sibling with the label wins, so a duplicate label further down cannot be
        // reached through a path.
        for (const auto& item : *level) {
            if (item->text == piece) {
                found = item.get();
                break;
            }
        }
        if (!found) {
            return nullptr;
        }
        level = &found->children;
        at = bar + 1;
    }
    return found;
}

// The labels come out in tree order, so comparing the result with a list checks the order of the
// items as well as their presence.
std::vector<std::string> Texts(const std::vector<std::unique_ptr<TreeItem>>& items) {
    std::vector<std::string> texts;
    for (const auto& item : items) {
        texts.push_back(item->text);
    }
    return texts;
}

using Names = std::vector<std::string>;

} // namespace

// A name that starts with the cast's shown name does not repeat it: "Objects|Lights|Sun" lies at
// Objects, Lights, Sun, while "Lamp" goes straight under Objects. Casts added under one shown name
// share one root, and folders of the same name merge.
TEST(ObjectsBrowserModel, CastsAndNamesGiveTheFolders) {
    Cast level, objects, lights;
    Object a, b, sun, lamp, bulb;
    level.Add(&a, "Group|A");
    level.Add(&b, "Group|B");
    objects.Add(&sun, "Objects|Lights|Sun");
    objects.Add(&lamp, "Lamp");
    lights.Add(&bulb, "Lights|Bulb"); // a second cast shown under the same name
    CObjectSettingsDialog browser;
    browser.AddCast(&level, "Level");
    browser.AddCast(&objects, "Objects");
    browser.AddCast(&lights, "Objects");

    EXPECT_EQ(Texts(browser.GetRoots()), (Names{"Level", "Objects"}));
    EXPECT_EQ(Texts(At(browser, "Level")->children), (Names{"Group"}));
    EXPECT_EQ(Texts(At(browser, "Level|Group")->children), (Names{"A", "B"}));
    EXPECT_EQ(Texts(At(browser, "Objects")->children), (Names{"Lights", "Lamp"}));
    // Bulb comes from the second cast but joins the Lights folder that Sun made, after the item
    // already there.
    EXPECT_EQ(Texts(At(browser, "Objects|Lights")->children), (Names{"Sun", "Bulb"}));
    EXPECT_EQ(At(browser, "Objects|Lights|Sun")->object, &sun);
    // A folder is told from an object's item by its null object.
    EXPECT_EQ(At(browser, "Objects|Lights")->object, nullptr);

    // Asking twice leaves a single new folder at the root, since its label is already taken the
    // second time.
    browser.CreateFolder();
    browser.CreateFolder();
    EXPECT_EQ(Texts(browser.GetRoots()), (Names{"Level", "Objects", CObjectSettingsDialog::kNewFolder}));
}

TEST(ObjectsBrowserModel, IconsByClassNameAndTheDynamicMark) {
    Cast cast;
    Crate crate, made;
    Object plain;
    cast.Add(&crate, "Crate");
    cast.Add(&made, "Made", 1);
    cast.Add(&plain, "Plain");
    struct Case {
        Names icons;
        int crateIcon, plainIcon, folderIcon, overlayIcon;
    };
    // An icon's number is its place in the name list. In the second row "crateelement" is 1 and
    // "folder" is 2, and as there is no "default", the plain object gets 0. The third row has
    // every special name, so the plain object gets 1, folders 3 and the dynamic mark 2. With no
    // names at all, items get 0 and the mark its fallback number.
    const Case cases[] = {
        {{}, 0, 0, 0, CObjectSettingsDialog::kFallbackOverlayIcon},
        {{"bike", "crateelement", "folder"}, 1, 0, 2, CObjectSettingsDialog::kFallbackOverlayIcon},
        {{"crateelement", "default", "dynamic", "folder"}, 0, 1, 3, 2},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(testing::PrintToString(row.icons));
        // A new browser per row starts with an empty tree, so items that took their icons from an
        // earlier list cannot be found by the path lookups.
        CObjectSettingsDialog browser;
        browser.SetIconNames(row.icons);
        browser.AddCast(&cast, "Misc");
        EXPECT_EQ(At(browser, "Misc|Crate")->icon, row.crateIcon);
        EXPECT_EQ(At(browser, "Misc|Plain")->icon, row.plainIcon);
        EXPECT_EQ(At(browser, "Misc")->icon, row.folderIcon);
        EXPECT_EQ(browser.GetOverlayIcon(), row.overlayIcon);
        EXPECT_FALSE(At(browser, "Misc|Crate")->overlay);
        // The overlay goes with the member's dynamic flag and not its class: both crates share a
        // class and only this one is marked.
        EXPECT_TRUE(At(browser, "Misc|Made")->overlay);
    }
}

// An icon file of that size (a side of 0: bytes that are no bitmap).
void WriteIcon(const std::string& path, int side) {
    using namespace kit::gfx;
    if (side == 0) {
        testsupport::WriteFile(path, "not a bitmap");
        return;
    }
    // The pixels are not filled in, because the tests depend on the size of the picture and on
    // whether it can be decoded.
    Image* image = ImageAllocatePixels(ImageCreate(side, side, 32));
    std::vector<uint8_t> bytes;
    // ASSERT_TRUE returns from this helper alone, which is why the helper returns void; the
    // calling test goes on after a failure here.
    ASSERT_TRUE(BMPEncode(image, bytes));
    ImageDestroy(image);
    // Building the string from a range keeps the zero bytes a bitmap contains; building it from a
    // C string would stop at the first one.
    testsupport::WriteFile(path, std::string(bytes.begin(), bytes.end()));
}

// Files are taken in name order with their names in lower case and without the extension, and
// loading stops at the first one with a wrong size or unreadable content. In "small", a is loaded,
// b is 4 pixels too small, and c is not reached although it is good. In "garbage" the same happens
// to folder.bmp, so the folder icon falls back to 0.
TEST(ObjectsBrowserModel, IconsLoadInNameOrderUpToTheFirstBadFile) {
    constexpr int kIcon = CObjectSettingsDialog::kIconPixels;
    struct File {
        const char* name;
        int side;
    };
    struct Case {
        const char* folder;
        // The files are written out of name order, so a loader that kept the order of writing
        // would give different numbers.
        std::vector<File> files; // written in this order
        Names names;
        int defaultIcon, folderIcon, overlayIcon;
    };
    const Case cases[] = {
        {"sorted",
         {{"zeta.bmp", kIcon}, {"Folder.bmp", kIcon}, {"dynamic.bmp", kIcon}, {"default.bmp", kIcon}},
         {"default", "dynamic", "folder", "zeta"},
         0,
         2,
         1},
        {"small",
         {{"c.bmp", kIcon}, {"b.bmp", kIcon - 4}, {"a.bmp", kIcon}},
         {"a"},
         0,
         0,
         CObjectSettingsDialog::kFallbackOverlayIcon},
        {"garbage",
         {{"a.bmp", kIcon}, {"b.bmp", 0}, {"folder.bmp", kIcon}},
         {"a"},
         0,
         0,
         CObjectSettingsDialog::kFallbackOverlayIcon},
        {"none", {}, {}, 0, 0, CObjectSettingsDialog::kFallbackOverlayIcon},
    };
    // Images may exist already, so the checks below compare against this count and not against
    // zero.
    const int imagesBefore = kit::ui::ImageCount();
    for (const Case& row : cases) {
        SCOPED_TRACE(row.folder);
        // Each row has a folder of its own, or the "*.bmp" pattern would also pick up the files of
        // the rows before it.
        const std::string folder = testsupport::TestFolder() + "/" + row.folder;
        for (const File& file : row.files) {
            WriteIcon(folder + "/" + file.name, file.side);
        }
        CObjectSettingsDialog browser;
        EXPECT_EQ(browser.LoadIconsFrom(folder + "/*.bmp"), static_cast<int>(row.names.size()));
        EXPECT_EQ(browser.GetIconNames(), row.names);
        EXPECT_EQ(browser.GetDefaultIcon(), row.defaultIcon);
        EXPECT_EQ(browser.GetFolderIcon(), row.folderIcon);
        EXPECT_EQ(browser.GetOverlayIcon(), row.overlayIcon);
        // Exactly one image per loaded icon: a file that was refused must not leave an image
        // behind.
        EXPECT_EQ(kit::ui::ImageCount(), imagesBefore + static_cast<int>(row.names.size()));
        for (int icon = 0; icon < static_cast<int>(row.names.size()); ++icon) {
            EXPECT_NE(browser.GetIconImage(icon), 0);
        }
        browser.Destroy();
        EXPECT_EQ(kit::ui::ImageCount(), imagesBefore) << "the images go with the browser";
    }
}

// The object's name lacks the cast's shown name, so its path in the tree is longer than its name:
// "Lights|Deep|Sun" is found at "Objects|Lights|Deep|Sun".
TEST(ObjectsBrowserModel, SelectingAnObjectOpensTheFoldersAboveIt) {
    Cast cast;
    Object sun;
    cast.Add(&sun, "Lights|Deep|Sun");
    CObjectSettingsDialog browser;
    browser.AddCast(&cast, "Objects");
    ASSERT_TRUE(browser.SelectObject(&sun));
    EXPECT_TRUE(At(browser, "Objects")->open);
    EXPECT_TRUE(At(browser, "Objects|Lights|Deep")->open);
    EXPECT_EQ(browser.GetTree().GetSelectedItem(), At(browser, "Objects|Lights|Deep|Sun"));
    // Selecting through the browser also asks for the item to be scrolled into view, which matters
    // when it lies in a folder that was closed until now.
    EXPECT_TRUE(browser.GetTree().scrollToSelection);
}

// The fixture of the drop cases: the cast "objects" shown as "Objects", and "Other".
class ObjectsBrowserDrop : public testing::Test {
protected:
    void SetUp() override {
        objects.Add(&sun, "Objects|Sun");
        objects.Add(&lamp, "Objects|Lights|Lamp");
        objects.Add(&bulb, "Objects|Lights|Deep|Bulb");
        objects.Add(&shade, "Objects|Lights|Deep|Shade");
        other.Add(&cone, "Cone");
        browser.AddCast(&objects, "Objects");
        browser.AddCast(&other, "Other");
        // The record of message boxes is shared between tests, so it is emptied for the checks
        // that expect none or exactly one.
        testsupport::ClearRecordedBoxes();
    }
    // The order is that of the names column in the drop cases; both have to change together.
    Names AllNames() const {
        return {sun.GetName(), lamp.GetName(), bulb.GetName(), shade.GetName(), cone.GetName()};
    }
    // Drags the item at one path onto the item at the other ("": the empty area).
    bool Move(const std::string& from, const std::string& onto) {
        TreeItem* source = At(browser, from);
        // EXPECT and not ASSERT, since ASSERT needs a function that returns void and this one
        // returns whether the move happened.
        EXPECT_NE(source, nullptr) << from;
        browser.GetTree().BeginDrag(source);
        // The target has to be set between BeginDrag and Drop; null stands for the empty area
        // below the tree, which means the root level.
        browser.GetTree().DragOver(onto.empty() ? nullptr : At(browser, onto));
        return browser.GetTree().Drop();
    }

    // The browser comes last so that it is destroyed first, while the casts and objects its items
    // refer to still exist.
    Cast objects, other;
    Object sun, lamp, bulb, shade, cone;
    CObjectSettingsDialog browser;
};

// A drop on a folder puts the item inside it, a drop on an object puts it beside that object, and
// a drop on the empty area makes it a root item. A folder dropped on itself or on a folder below
// it is refused without a box. The moved objects then take their full tree path as their name.
TEST_F(ObjectsBrowserDrop, MovesRenameTheObjectsToTheirNewPaths) {
    struct Case {
        const char* from;
        const char* onto;
        bool moved;
        Names names; // sun, lamp, bulb, shade, cone
        const char* selected;
    };
    // In the fifth row Lights lands beside Cone, so "Objects|Lights|Deep|Bulb" becomes
    // "Other|Lights|Deep|Bulb". Cone keeps its short name, because a move renames just the objects
    // that moved and not their new neighbours.
    const Case cases[] = {
        {"Objects|Lights",
         "Objects|Lights|Deep",
         false,
         {"Objects|Sun", "Objects|Lights|Lamp", "Objects|Lights|Deep|Bulb", "Objects|Lights|Deep|Shade",
          "Cone"},
         nullptr},
        {"Objects|Lights",
         "Objects|Lights",
         false,
         {"Objects|Sun", "Objects|Lights|Lamp", "Objects|Lights|Deep|Bulb", "Objects|Lights|Deep|Shade",
          "Cone"},
         nullptr},
        {"Objects|Sun",
         "Objects|Lights|Lamp",
         true,
         {"Objects|Lights|Sun", "Objects|Lights|Lamp", "Objects|Lights|Deep|Bulb",
          "Objects|Lights|Deep|Shade", "Cone"},
         "Objects|Lights|Sun"},
        {"Objects|Sun",
         "Objects|Lights",
         true,
         {"Objects|Lights|Sun", "Objects|Lights|Lamp", "Objects|Lights|Deep|Bulb",
          "Objects|Lights|Deep|Shade", "Cone"},
         "Objects|Lights|Sun"},
        {"Objects|Lights",
         "Other|Cone",
         true,
         {"Objects|Sun", "Other|Lights|Lamp", "Other|Lights|Deep|Bulb", "Other|Lights|Deep|Shade", "Cone"},
         "Other|Lights"},
        {"Objects|Sun",
         "",
         true,
         {"Sun", "Objects|Lights|Lamp", "Objects|Lights|Deep|Bulb", "Objects|Lights|Deep|Shade", "Cone"},
         "Sun"},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(std::string(row.from) + " onto " + row.onto);
        // The fixture's names back, the tree rebuilt.
        sun.SetName("Objects|Sun");
        lamp.SetName("Objects|Lights|Lamp");
        bulb.SetName("Objects|Lights|Deep|Bulb");
        shade.SetName("Objects|Lights|Deep|Shade");
        // The tree is built from the names, so it is emptied and filled again after they are put
        // back; otherwise it would still show where the previous row left the items.
        browser.ClearTree();
        browser.AddCast(&objects, "Objects");
        browser.AddCast(&other, "Other");
        testsupport::ClearRecordedBoxes();

        EXPECT_EQ(Move(row.from, row.onto), row.moved);
        EXPECT_EQ(AllNames(), row.names);
        // A refused row has no selected path: it holds null there, which must not reach the path
        // lookup.
        if (row.moved) {
            EXPECT_EQ(At(browser, row.from), nullptr) << "the original goes";
            // The selection follows the item to its new place, so the path looked up is the one
            // after the move.
            EXPECT_EQ(browser.GetTree().GetSelectedItem(), At(browser, row.selected));
        }
        // This holds for the refused rows too: dropping a folder into itself is ignored silently,
        // unlike a clash of names.
        EXPECT_TRUE(testsupport::RecordedBoxes().empty());
    }
}

TEST_F(ObjectsBrowserDrop, AMoveOntoATakenNameIsRefusedWithOneBox) {
    Object capital;
    objects.Add(&capital, "Objects|Lights|Deep|SUN"); // case only
    browser.ClearTree();
    browser.AddCast(&objects, "Objects");
    browser.AddCast(&other, "Other");
    // The snapshot covers the fixture's five objects only, so the extra object's name is checked
    // by itself below.
    const Names before = AllNames();

    // The move would name the object "Objects|Lights|Deep|Sun", which differs from the taken name
    // in case alone, and names are compared without case.
    EXPECT_FALSE(Move("Objects|Sun", "Objects|Lights|Deep"));
    EXPECT_EQ(AllNames(), before);
    EXPECT_EQ(capital.GetName(), "Objects|Lights|Deep|SUN");
    EXPECT_EQ(testsupport::RecordedBoxes(), (Names{"name not unique"}));
    EXPECT_NE(At(browser, "Objects|Sun"), nullptr) << "the tree is unchanged";

    // A folder whose objects would clash is refused the same way: a member of the same
    // cast already bears the name the lamp would get under "Other".
    testsupport::ClearRecordedBoxes();
    Object taken;
    // Moving Lights under Other would turn the lamp's name into "Other|Lights|Lamp", the same as
    // this one apart from case. The object is a member of the cast that holds the lamp, so the
    // clash is there although its item is shown elsewhere.
    objects.Add(&taken, "other|lights|LAMP");
    browser.ClearTree();
    browser.AddCast(&objects, "Objects");
    browser.AddCast(&other, "Other");
    EXPECT_FALSE(Move("Objects|Lights", "Other"));
    // One clash stops the whole folder: the bulb and the shade keep their names too, although
    // their new ones would be free.
    EXPECT_EQ(AllNames(), before);
    EXPECT_EQ(testsupport::RecordedBoxes().size(), 1u);
}

// The listed values fit 6 minus the distance divided by 20 in whole numbers, and at least 1: 45
// gives 6 - 2 = 4, 99 gives 6 - 4 = 2, and 500 is held at 1. A negative distance counts as the
// edge itself.
TEST(ObjectsBrowserTree, AutoScrollIntervalByDistanceFromTheEdge) {
    const struct {
        int distance, ticks;
    } cases[] = {{0, 6}, {19, 6}, {20, 5}, {45, 4}, {99, 2}, {100, 1}, {500, 1}, {-5, 6}};
    for (const auto& row : cases) {
        EXPECT_EQ(CTreeCtrlX::ScrollInterval(row.distance), row.ticks) << row.distance;
    }
    // A line every 450 ms at the edge and every 75 ms from 100 on, so one tick lasts 75 ms.
    EXPECT_EQ(CTreeCtrlX::ScrollInterval(0) * CTreeCtrlX::kScrollTickMs, 450);
    EXPECT_EQ(CTreeCtrlX::ScrollInterval(100) * CTreeCtrlX::kScrollTickMs, 75);
}

TEST(ObjectsBrowserTree, FolderLabelsAndTheMenuWithoutAGameState) {
    Cast cast;
    Object sun;
    cast.Add(&sun, "Lights|Sun");
    CObjectSettingsDialog browser;
    browser.AddCast(&cast, "Objects");
    ObjectsBrowserTreeCtrl& tree = browser.GetTree();

    TreeItem* lights = At(browser, "Objects|Lights");
    tree.BeginLabelEdit(lights);
    tree.editText = "Lamps";
    // False drops the typed text, so the label stays as it was; true takes it, subject to the two
    // limits tried next.
    tree.EndLabelEdit(false); // Escape
    EXPECT_EQ(lights->text, "Lights");
    tree.BeginLabelEdit(lights);
    tree.editText = std::string(200, 'x');
    tree.EndLabelEdit(true);
    // A label that is too long is cut to the limit and still accepted, not refused.
    EXPECT_EQ(lights->text, std::string(CTreeCtrlX::kLabelLimit, 'x'));
    tree.BeginLabelEdit(lights);
    tree.editText.clear();
    tree.EndLabelEdit(true);
    EXPECT_EQ(lights->text.size(), CTreeCtrlX::kLabelLimit) << "an empty label is refused";

    // A right-click selects; "Clone" cannot be chosen.
    tree.OnRightClick(At(browser, "Objects|" + lights->text + "|Sun"));
    // The click went to the tree control directly, so the browser takes over the tree's selection
    // here before it is asked for the selected object.
    browser.SyncSelection();
    EXPECT_EQ(browser.GetSelectedObject(), &sun);
    EXPECT_FALSE(tree.RunMenuCommand(ObjectsBrowserTreeCtrl::MenuCommand::kClone));
}

// Runs the menu through a browser's whole life: commands without a selection, the create dialog,
// closing, and destruction. Closing only hides the browser; Destroy is what takes it off the list
// of live browsers.
TEST(ObjectsBrowserMenu, ItemsWithoutAGameState) {
    Cast cast;
    Object sun;
    cast.Add(&sun, "Sun");
    CObjectSettingsDialog browser;
    browser.Create();
    browser.Show();
    browser.AddCast(&cast, "Objects");
    testsupport::ClearRecordedBoxes();

    // Import and Export need a selection; a folder will do.
    browser.RunMenu(CObjectSettingsDialog::kImport);
    browser.RunMenu(CObjectSettingsDialog::kExport);
    EXPECT_EQ(testsupport::RecordedBoxes(), (Names{"Nothing selected", "Nothing selected"}));
    // The selected item is a folder without an object, and that is enough for Export: the number
    // of boxes stays at 2.
    browser.GetTree().SelectItem(At(browser, "Objects"));
    browser.RunMenu(CObjectSettingsDialog::kExport);
    EXPECT_EQ(testsupport::RecordedBoxes().size(), 2u);

    browser.RunMenu(CObjectSettingsDialog::kCreateFolderItem);
    browser.RunMenu(CObjectSettingsDialog::kCreateFolderItem);
    EXPECT_EQ(Texts(browser.GetRoots()), (Names{"Objects", CObjectSettingsDialog::kNewFolder}));

    // The items without a handler are shown disabled.
    for (int i = 0; i < CObjectSettingsDialog::kMenuCount; ++i) {
        const CObjectSettingsDialog::MenuItem& item = CObjectSettingsDialog::kMenu[i];
        // Only these two items have no handler; giving one of them a handler means changing this
        // condition along with its enabled flag in the menu table.
        const bool handled =
            item.id != CObjectSettingsDialog::kSaveHud && item.id != CObjectSettingsDialog::kCreateHudElement;
        EXPECT_EQ(item.enabled, handled) << item.text;
    }
    EXPECT_FALSE(browser.CreateDialog().IsShown());
    browser.RunMenu(CObjectSettingsDialog::kCreateGameElement);
    EXPECT_TRUE(browser.CreateDialog().IsShown());
    EXPECT_EQ(CObjectSettingsDialog::LiveBrowsers(), std::vector<CObjectSettingsDialog*>{&browser});
    browser.RunMenu(CObjectSettingsDialog::kClose);
    EXPECT_FALSE(browser.shown);
    browser.Destroy();
    EXPECT_TRUE(CObjectSettingsDialog::LiveBrowsers().empty());
    // The create dialog was opened from the menu and is gone with its browser, so it cannot stay
    // on screen without an owner.
    EXPECT_FALSE(browser.CreateDialog().IsShown());
}

// The control counts whole ticks since its clock started and gives one line each time the interval
// for the current distance has passed. At the edge that takes six ticks, far beyond it one.
TEST(ObjectsBrowserTree, AutoScrollCountsTicksFromTheFrameClock) {
    CTreeCtrlX tree;
    constexpr double kTick = CTreeCtrlX::kScrollTickMs / 1000.0;
    EXPECT_EQ(tree.TakeScrollLines(10.0, 0), 0) << "the clock starts";
    // The times lie half a tick off the boundaries, so rounding in the floating point clock cannot
    // move a check to the neighbouring tick.
    EXPECT_EQ(tree.TakeScrollLines(10.0 + 5.5 * kTick, 0), 0) << "five ticks of six";
    EXPECT_EQ(tree.TakeScrollLines(10.0 + 6.5 * kTick, 0), 1);
    // From 6.5 to 9.5 ticks three more have passed, and at distance 100 each gives a line. One
    // call can therefore return several lines after a slow frame.
    EXPECT_EQ(tree.TakeScrollLines(10.0 + 9.5 * kTick, 100), 3) << "every tick far beyond the edge";
    // Without the stop, the time up to 20.0 would count as well, more than 120 ticks at 75 ms
    // each, and the tree would jump. After it, the next call only starts the clock again and
    // returns 0.
    tree.StopScrollClock();
    EXPECT_EQ(tree.TakeScrollLines(20.0, 100), 0);
    EXPECT_EQ(tree.TakeScrollLines(20.0 + 2.5 * kTick, 100), 2);
}

// A state below the editor makes its browser through the installed maker: the editor's
// window once installed, a browser that does nothing before.
TEST(ObjectsBrowserMaker, TheDefaultDoesNothingAndTheEditorsMakesItsWindow) {
    Cast cast;
    Object sun;
    cast.Add(&sun, "Sun");
    struct Case {
        ObjectsBrowserMaker* installed;
        bool window;
    };
    // Installing null brings back the default maker, so the first row tests the browser that does
    // nothing.
    const Case cases[] = {{nullptr, false}, {CObjectSettingsDialog::Maker(), true}};
    for (const Case& row : cases) {
        SCOPED_TRACE(row.window ? "the editor's" : "the default");
        ObjectsBrowserMaker::Install(row.installed);
        std::unique_ptr<ObjectsBrowser> browser = ObjectsBrowserMaker::Instance()->Make(nullptr);
        ASSERT_NE(browser, nullptr);
        // Both makers return the same base type; the cast tells the editor's window from the
        // default browser, for which it gives null.
        auto* window = dynamic_cast<CObjectSettingsDialog*>(browser.get());
        EXPECT_EQ(window != nullptr, row.window);
        browser->AddCast(&cast, "Misc");
        EXPECT_EQ(browser->SelectObject(&sun), row.window);
        EXPECT_EQ(browser->GetSelectedObject(), row.window ? &sun : nullptr);
        // After this the browser must no longer hand out the object. For the default browser the
        // call changes nothing, as it had no selection.
        browser->ForgetObject(&sun);
        EXPECT_EQ(browser->GetSelectedObject(), nullptr);
        if (window) {
            // Make returns a window that is already created but still hidden; showing it is left
            // to the caller.
            EXPECT_TRUE(window->created);
            EXPECT_FALSE(window->shown);
            EXPECT_EQ(CObjectSettingsDialog::LiveBrowsers(), std::vector<CObjectSettingsDialog*>{window});
            browser->Show();
            EXPECT_TRUE(window->shown);
        }
        browser->Destroy();
        browser.reset();
        EXPECT_TRUE(CObjectSettingsDialog::LiveBrowsers().empty());
    }
    // The installed maker is shared by the whole program, so the default is put back for the tests
    // that run after this one.
    ObjectsBrowserMaker::Install(nullptr);
}
