// A menu screen built from screen files: loading (items, macros, groups, "OnLoad"), the
// commands sent to its owner, selection stepping, the transitions, the text variables
// and the questions for missing items.
#include "core/Debug.h"
#include "core/FileSystem.h"
#include "core/MessageNames.h"
#include "render/TextManager.h"
#include "tests/frontend/MenuTestSupport.h"
#include "tests/support/TestSupport.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>

using menutest::ItemAt;
using menutest::RecordingMenu;
using menutest::RecordingOwner;
using menutest::Screen;
using menutest::Sent;
using ::testing::ElementsAre;

namespace {

// Relative to the test's folder. LoadFixture reaches the same place through the "<CP>" alias, so
// this path, the alias set in SetUp and the folders LoadFixture adds must change together.
constexpr const char* kScreensFolder = "data/common/Menu/Screens/";

// GoogleTest makes a new fixture object for each test, so owner and menu start empty every time.
// The message server, the path alias and the log are shared by the whole process. The first two
// are set up and undone here, and a test that counts log lines clears the log itself.
class MenuScreen : public ::testing::Test {
protected:
    void SetUp() override {
        MessageServer::Instance()->Init();
        // Must come before a screen is loaded: the loader finds the class for an element by its
        // name, and an element without a registered class is logged and left out.
        MenuItemRegistry().Register("MenuTestItem", &menutest::MakeTestItem);
        FileSystem::Instance()->SetPath("<CP>", "data\\common");
        const std::string screens = testsupport::TestFolder() + "/" + kScreensFolder;
        std::filesystem::create_directories(screens);
        // copy_file without options throws when the target exists, so the fixtures have to land in
        // a folder that does not hold them yet.
        for (const auto& entry :
             std::filesystem::directory_iterator(testsupport::FixturesFolder() + "/menu")) {
            std::filesystem::copy_file(entry.path(), screens + entry.path().filename().string());
        }
        menu.SetOwner(&owner);
    }
    // Runs before the fixture's members are destroyed, so menu and owner outlive the message
    // server's shutdown.
    void TearDown() override {
        FileSystem::Instance()->RemovePath("<CP>");
        MessageServer::Instance()->Shutdown();
    }

    // The name "screen_macros" becomes <CP>\Menu\Screens\screen_macros.xml. The parser's result
    // goes straight into Load, so a file that cannot be read shows up as a false return here.
    bool LoadFixture(const char* name) {
        return menu.Load(
            XmlParser::ParseGameFile(std::string("<CP>\\Menu\\Screens\\") + name + ".xml", true));
    }
    std::vector<std::string> ItemNames() {
        std::vector<std::string> names;
        for (int i = 0; i < menu.GetItemCount(); ++i) {
            names.push_back(menu.GetItemAt(i).GetName());
        }
        return names;
    }
    // The log belongs to the process, so the number means something only after a ClearRecentLines
    // in the same test.
    size_t LoggedLines() const { return Debug::Instance()->GetRecentLines().size(); }

    // Declared before menu and so destroyed after it: the owner pointer given to the menu in SetUp
    // stays valid for the menu's whole life.
    RecordingOwner owner;
    RecordingMenu menu;
};

} // namespace

TEST_F(MenuScreen, AnEmptyScreenHasNoItemsAndStillRunsOnLoad) {
    ASSERT_TRUE(menu.Load(Screen(R"(<Screen OnLoad="loaded"/>)")));
    EXPECT_EQ(menu.GetSelectedItem(), nullptr);
    EXPECT_EQ(menu.GetSelectedItemName(), "");
    menu.SelectNext();
    EXPECT_TRUE(menu.sounds.empty());
    EXPECT_THAT(owner.Commands(), ElementsAre("loaded"));
    menu.StartTransition(Menu::kTransitionFadingIn);
    // With no item to wait for, the fade ends on the first update, even one of zero seconds.
    menu.Update(0.0f);
    EXPECT_EQ(menu.GetTransitionState(), Menu::kTransitionShown);
}

TEST_F(MenuScreen, AScreenThatDidNotParseLoadsNothing) {
    Debug::Instance()->ClearRecentLines();
    EXPECT_FALSE(LoadFixture("no such screen"));
    // Counted before the second load, so only the missing file's single line is pinned, not what
    // the unclosed element logs.
    EXPECT_EQ(LoggedLines(), 1u);
    EXPECT_FALSE(menu.Load(Screen("<Screen OnLoad=\"loaded\">")));
    EXPECT_EQ(menu.GetRoot(), nullptr);
    EXPECT_TRUE(owner.sent.empty());
    EXPECT_TRUE(testsupport::RecordedBoxes().empty());
}

TEST_F(MenuScreen, CommandsGoToTheOwnerInOrderUntilOneAnswersNegative) {
    // Commands without an entry are answered with 0, so only "stop" ends a list early; 7 is
    // positive and lets the list go on.
    owner.answers = {{"stop", -1}, {"seven", 7}};
    menutest::TestItem item;
    MenuItem* sender = &item;
    // Semicolons part the commands and empty pieces are dropped. Within a piece the first blank
    // ends the command and the rest is the argument as it stands: "a  blank first" gives "a" with
    // " blank first", and " a" gives an empty command with the argument "a". In "seven;stop x;a"
    // the -1 of "stop" becomes the result and "a" is not sent.
    struct Case {
        const char* text;
        std::vector<Sent> sent;
        int result;
    } cases[] = {
        {"", {}, 0},
        {"a 1;b two words", {{"a", "1", sender}, {"b", "two words", sender}}, 0},
        {"a;;b", {{"a", "", sender}, {"b", "", sender}}, 0},
        {";seven", {{"seven", "", sender}}, 7},
        {"a  blank first", {{"a", " blank first", sender}}, 0},
        {" a", {{"", "a", sender}}, 0},
        {"seven;stop x;a", {{"seven", "", sender}, {"stop", "x", sender}}, -1},
    };
    for (const Case& c : cases) {
        owner.sent.clear();
        EXPECT_EQ(menu.ExecuteCommand(sender, c.text), c.result) << c.text;
        EXPECT_EQ(owner.sent, c.sent) << c.text;
    }
}

TEST_F(MenuScreen, MacrosReplaceWholeValuesAndAMissingOneIsSkippedSilently) {
    Debug::Instance()->ClearRecentLines();
    ASSERT_TRUE(LoadFixture("screen_macros"));
    EXPECT_THAT(ItemNames(), ElementsAre("play", "quit", "loop", "ping", "pong"));
    // The node is read after the macros were put in: "NAME later" stays as written because a
    // macro's name counts only when it is the whole value, and "%30001%" stays unexpanded in the
    // attribute.
    const XmlNode& play = *menu.GetItem("play")->GetNode();
    EXPECT_EQ(play.GetAttribute("position"), "100,200");
    EXPECT_EQ(play.GetAttribute("label"), "LABEL");
    EXPECT_EQ(play.GetAttribute("note"), "NAME later");
    EXPECT_EQ(menu.GetItem("quit")->GetNode()->GetAttribute("label"), "%30001%");
    // The cast holds only while "quit" is a TestItem in the fixture.
    EXPECT_FLOAT_EQ(static_cast<menutest::TestItem*>(menu.GetItem("quit"))->position[1], 250.0f);
    EXPECT_EQ(menu.GetSelectedItemName(), "quit");
    EXPECT_THAT(owner.Commands(), ElementsAre("loaded"));

    // The two warnings: the loop including itself, and ping again through pong; the
    // missing macro says nothing.
    const auto& lines = Debug::Instance()->GetRecentLines();
    // An ASSERT, since the checks below index both lines and would read past the end of a shorter
    // log.
    ASSERT_EQ(lines.size(), 2u);
    // File and line number are part of the check, so an edit that moves the include inside the
    // macro file has to be followed here.
    EXPECT_NE(lines[0].find("macro_loop.xml line 4: the macro \"loop\" includes itself"), std::string::npos)
        << lines[0];
    EXPECT_NE(lines[1].find("macro_pong.xml line 3: the macro \"PING\" includes itself"), std::string::npos)
        << lines[1];
}

// Writes d0 to d8, each with one item and an include of the next. Items 0 to 7 load and d8, the
// ninth, is refused, which gives eight items and one warning. The file for d8 has to exist: a
// missing macro is skipped silently, so without it the limit would not be what stopped the
// loading.
TEST_F(MenuScreen, MacrosNestAtMostEightDeep) {
    for (int depth = 0; depth <= Menu::kMaxMacroDepth; ++depth) {
        testsupport::WriteFile(kScreensFolder + std::string("macro_d") + std::to_string(depth) + ".xml",
                               "<Macro><TestItem name=\"" + std::to_string(depth) + "\"/><Macro name=\"d" +
                                   std::to_string(depth + 1) + "\"/></Macro>");
    }
    Debug::Instance()->ClearRecentLines();
    ASSERT_TRUE(menu.Load(Screen(R"(<Screen><Macro name="d0"/></Screen>)")));
    EXPECT_EQ(menu.GetItemCount(), Menu::kMaxMacroDepth);
    ASSERT_EQ(LoggedLines(), 1u);
    EXPECT_NE(Debug::Instance()->GetRecentLines().front().find("nested more than 8 deep"), std::string::npos);
}

TEST_F(MenuScreen, GroupsLoadInPlaceAndOnLoadRunsOnceAfterThem) {
    // A -1 ends its own command list but not the load: "loaded" still follows "refuse", and Load
    // returns true.
    owner.answers = {{"refuse", -1}};
    Debug::Instance()->ClearRecentLines();
    ASSERT_TRUE(LoadFixture("screen_groups"));
    EXPECT_THAT(ItemNames(), ElementsAre("title", "a", "b"));
    EXPECT_THAT(owner.Commands(), ElementsAre("show", "show", "refuse", "loaded"));
    EXPECT_EQ(menu.GetSelectedItemName(), "b");
    // An element without an item class costs one line in the log, and the items around it still
    // load.
    ASSERT_EQ(LoggedLines(), 1u);
    EXPECT_NE(Debug::Instance()->GetRecentLines().front().find(
                  "screen_groups.xml line 13: no item class for the element \"Unknown\""),
              std::string::npos)
        << Debug::Instance()->GetRecentLines().front();

    // Drops the commands of the load, so what follows shows only the update's "tick" and the back
    // message's "back".
    owner.sent.clear();
    menu.Update(0.1f);
    menu.OnMessage(messages::kMenuBack.Id(), nullptr);
    EXPECT_THAT(owner.Commands(), ElementsAre("tick", "back"));
    EXPECT_EQ(owner.sent.back().argument, "screen");
    EXPECT_THAT(menu.sounds, ElementsAre("cancel"));
}

TEST_F(MenuScreen, SteppingWrapsAndSkipsWhatCannotBeSelected) {
    // Items: s selectable, d selectable but disabled, h selectable but hidden, x not a button.
    struct Case {
        const char* what;
        // One letter for each item, in screen order; the position in the string is the item's
        // index and also its name.
        const char* items;
        int selected; // -1: none
        int step;
        int expected; // -1: none
        bool sound;
    } cases[] = {
        {"next", "sss", 0, 1, 1, true},
        {"previous round the start", "sss", 0, -1, 2, true},
        {"next round the end", "sss", 2, 1, 0, true},
        {"over a disabled button", "sds", 0, 1, 2, true},
        {"onto a hidden button", "shs", 0, 1, 1, true},
        {"over what is no button", "sxxs", 3, 1, 0, true},
        {"nothing selected starts at the first", "xss", -1, 1, 1, true},
        {"the only selectable one", "sxx", 0, 1, 0, false},
        {"nothing selectable", "xx", -1, -1, -1, false},
    };
    for (const Case& c : cases) {
        // A screen for each case, so no selection or sound carries over from the one before. It
        // has no owner, and stepping does not need one.
        RecordingMenu screen;
        std::string xml = "<Screen>";
        for (const char* kind = c.items; *kind; ++kind) {
            xml += std::string("<TestItem selectable=\"") + (*kind == 'x' ? "0" : "1") + "\" name=\"" +
                   std::to_string(kind - c.items) + "\"/>";
        }
        ASSERT_TRUE(screen.Load(Screen(xml + "</Screen>")));
        // The states are set after the load because the XML built above carries only "selectable"
        // and the name. Disabling makes TestItem's IsSelectable false; hiding does not, which is
        // why "shs" stops at 1 while "sds" goes on to 2.
        for (int i = 0; i < screen.GetItemCount(); ++i) {
            if (c.items[i] == 'd') {
                screen.GetItemAt(i).Disable();
            } else if (c.items[i] == 'h') {
                screen.GetItemAt(i).Hide();
            }
        }
        if (c.selected >= 0) {
            screen.GetItemAt(c.selected).Select();
        }
        c.step > 0 ? screen.SelectNext() : screen.SelectPrevious();
        // The flags are counted item by item because GetSelectedItem answers with the first item
        // when none is selected, which would hide the -1 cases. The same rule explains "xss": the
        // step starts from item 0 and lands on 1.
        int selected = -1, count = 0;
        for (int i = 0; i < screen.GetItemCount(); ++i) {
            if (screen.GetItemAt(i).IsSelected()) {
                selected = i;
                ++count;
            }
        }
        EXPECT_EQ(selected, c.expected) << c.what;
        EXPECT_LE(count, 1) << c.what;
        EXPECT_EQ(screen.sounds.size(), c.sound ? 1u : 0u) << c.what;
        // When the step comes back to where it began, as in "sxx", the selection stays and no
        // sound is played.
        if (c.sound) {
            EXPECT_EQ(screen.sounds.front(), "toggle") << c.what;
        }
    }
}

TEST_F(MenuScreen, TheSlideDelaysComeFromEachItemsCorner) {
    // The rows fit 0.2 - x/4000 + y/2000 on the way in and x/4000 + y/2000 on the way out, both
    // held between 0 and 0.3. At 400,200 that is 0.2 each way; at 0,600 the way in comes to 0.5
    // and is held at 0.3; at -400,0 the way out comes to -0.1 and is held at 0.
    struct Case {
        float x, y;
        float in, out;
    } cases[] = {
        {0, 0, 0.2f, 0.0f},     {800, 0, 0.0f, 0.2f},  {0, 600, 0.3f, 0.3f},
        {400, 200, 0.2f, 0.2f}, {-400, 0, 0.3f, 0.0f},
    };
    for (const Case& c : cases) {
        RecordingMenu screen;
        ASSERT_TRUE(screen.Load(Screen("<Screen><TestItem position=\"" + std::to_string(c.x) + "," +
                                       std::to_string(c.y) + "\"/></Screen>")));
        // The delays are set when the transition starts, so they are read without an update, which
        // would already run them down. Starting the fade-out replaces a fade-in still waiting.
        screen.StartTransition(Menu::kTransitionFadingIn);
        EXPECT_NEAR(ItemAt(screen, 0).FadeTimer(), c.in, 1e-6f) << c.x << "," << c.y;
        EXPECT_EQ(ItemAt(screen, 0).GetFadeState(), MenuItem::kFadeWaitingIn);
        screen.StartTransition(Menu::kTransitionFadingOut);
        EXPECT_NEAR(ItemAt(screen, 0).FadeTimer(), c.out, 1e-6f) << c.x << "," << c.y;
        EXPECT_EQ(ItemAt(screen, 0).GetFadeState(), MenuItem::kFadeWaitingOut);
    }
}

TEST_F(MenuScreen, ATransitionEndsWhenItsItemsAreDone) {
    ASSERT_TRUE(
        menu.Load(Screen(R"(<Screen><TestItem position="0,0"/><TestItem position="800,0"/></Screen>)")));
    menu.StartTransition(Menu::kTransitionFadingIn);
    // The first item waits 0.2 s and slides a third of a second: 0.5 s in steps of 0.125.
    for (int step = 0; step < 4; ++step) {
        // Wait and slide together take about 0.533 s. Four steps reach 0.5 s, so the screen is
        // still fading; the fifth reaches 0.625 s and ends it.
        menu.Update(0.125f);
        EXPECT_EQ(menu.GetTransitionState(), Menu::kTransitionFadingIn) << step;
    }
    // The item at x 800 has no wait and is done after a third of a second, but stays "in place"
    // until the slower one arrives.
    EXPECT_EQ(ItemAt(menu, 1).GetFadeState(), MenuItem::kFadeInPlace);
    menu.Update(0.125f);
    EXPECT_EQ(menu.GetTransitionState(), Menu::kTransitionShown);
    EXPECT_EQ(ItemAt(menu, 0).GetFadeState(), MenuItem::kFadeStatic);
    menu.Render();
    EXPECT_EQ(ItemAt(menu, 0).renders, 1);

    menu.StartTransition(Menu::kTransitionFadingOut); // the second waits 0.2 s
    for (int step = 0; step < 4; ++step) {
        menu.Update(0.125f);
    }
    // The mirror of the fade-in: now the item at x 800 waits, so again four steps are too few and
    // the fifth is enough.
    EXPECT_EQ(menu.GetTransitionState(), Menu::kTransitionFadingOut);
    menu.Update(0.125f);
    EXPECT_EQ(menu.GetTransitionState(), Menu::kTransitionFadedOut);
    menu.Render();
    EXPECT_EQ(ItemAt(menu, 0).renders, 1); // a faded-out screen draws nothing
}

TEST_F(MenuScreen, TextVariablesAndTextIdsAreExpanded) {
    // The text manager is shared, so it is emptied before and after; a text left behind could
    // answer an id that should be unknown here.
    TextManager::Instance()->Clear();
    TextManager::Instance()->LoadBytes("100;Play\n101;Quit %name%\n");
    menu.textVariables = {{"%name%", "now"},     {"%outer%", "[%inner%]"}, {"%inner%", "%100%"},
                          {"%Name%", "capital"}, {"%%", "percent"},        {"%self%", "a%self%"}};
    // A replacement is searched again: "%outer%" becomes "[%inner%]", then "[%100%]", then
    // "[Play]". What matches nothing stays, and the search goes on behind it, so "100% %100%"
    // still finds its text id. Names differ by case.
    struct Case {
        const char* text;
        const char* expected;
    } cases[] = {
        {"%100%", "Play"},
        {"go: %100%!", "go: Play!"},
        {"%name%", "now"},
        {"%name% and %Name%", "now and capital"},
        {"%101%", "Quit now"},
        {"%outer%", "[Play]"},
        {"100%", "100%"},
        {"100% %100%", "100% Play"},
        {"%12", "%12"},
        {"%12345678%", "%12345678%"},
        {"%unknown% %name%", "%unknown% now"},
        {"%%", "percent"},
        {"", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(menu.ReplaceTextVariables(c.text), c.expected) << c.text;
    }
    // The pair of percent signs is a variable only while the table holds it; without the entry it
    // stays as it is.
    menu.textVariables.erase("%%");
    EXPECT_EQ(menu.ReplaceTextVariables("%%"), "%%");

    Debug::Instance()->ClearRecentLines();
    // Each replacement puts one "a" in front and brings "%self%" back, so only the limit ends it:
    // kMaxReplacements letters, the variable still unexpanded, and one line in the log.
    const std::string endless = menu.ReplaceTextVariables("%self%");
    EXPECT_EQ(endless, std::string(Menu::kMaxReplacements, 'a') + "%self%");
    ASSERT_EQ(LoggedLines(), 1u);
    EXPECT_NE(Debug::Instance()->GetRecentLines().front().find("\"%self%\""), std::string::npos);
    TextManager::Instance()->Clear();
}

TEST_F(MenuScreen, AMissingItemWarnsOnceAndShowsNoBox) {
    ASSERT_TRUE(menu.Load(Screen(R"(<Screen><TestItem name="there" selectable="1"/></Screen>)")));
    menu.GetItemAt(0).Select();
    Debug::Instance()->ClearRecentLines();
    // Two questions a frame for 100 frames and the SelectItem below make 201 for the same missing
    // name, and the log must hold one line for them all.
    for (int frame = 0; frame < 100; ++frame) {
        menu.Update(0.02f);
        EXPECT_EQ(menu.GetItem("ghost"), nullptr);
        EXPECT_EQ(menu.SendToItem("ghost", messages::kMenuSelect.Id(), nullptr), 0);
    }
    // Selecting a name that is not there still takes the selection from the item that had it.
    menu.SelectItem("ghost");
    EXPECT_EQ(menu.GetSelectedItem(), &menu.GetItemAt(0)); // none selected: the first
    EXPECT_FALSE(menu.GetItemAt(0).IsSelected());
    EXPECT_EQ(LoggedLines(), 1u);
    EXPECT_TRUE(testsupport::RecordedBoxes().empty());
    EXPECT_TRUE(menu.HasItem("there"));
    EXPECT_FALSE(menu.HasItem("there", 1));
    menu.RemoveItem("there");
    EXPECT_EQ(menu.GetItemCount(), 0);
}
