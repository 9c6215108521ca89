// The menu buttons: what a text button's input does to the screen's selection and its
// owner, and the label it shows in each state; the custom element's commands.
#include "core/Debug.h"
#include "core/MessageNames.h"
#include "frontend/FrontendClasses.h"
#include "frontend/menu/MenuCustomElement.h"
#include "frontend/menu/MenuTextButton.h"
#include "tests/frontend/MenuTestSupport.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using menutest::RecordingMenu;
using menutest::RecordingOwner;
using menutest::Screen;
using menutest::Sent;
using ::testing::ElementsAre;

namespace {

// Loads small screens from XML into a menu that records the sounds it is asked to play, with an
// owner that records the commands sent to it. The tests hand messages directly to an item and then
// compare the selection, the two recordings and the log.
class MenuButtons : public ::testing::Test {
protected:
    void SetUp() override {
        MessageServer::Instance()->Init();
        RegisterFrontendClasses();
        menu.SetOwner(&owner);
        // The log is shared by the whole process; clearing it lets LoggedLines count only what
        // this test causes.
        Debug::Instance()->ClearRecentLines();
    }
    void TearDown() override { MessageServer::Instance()->Shutdown(); }

    // The cast is unchecked, so the index must be that of a TextButton.
    MenuTextButton& Button(int index) { return static_cast<MenuTextButton&>(menu.GetItemAt(index)); }
    size_t LoggedLines() const { return Debug::Instance()->GetRecentLines().size(); }

    RecordingOwner owner;
    RecordingMenu menu;
};

// Down goes from n to n + 2, as 0 to 2, and from 3 falls back to 4 because 5 is missing. Left and
// right both switch within the pair, so left from 0 also gives 1. A step without a target keeps
// the selection.
TEST_F(MenuButtons, TextGridStepsByNameInPairs) {
    // Buttons "0" to "4": two columns, the even name on the left.
    struct Case {
        const char* from;
        const MessageName& input;
        const char* expected;
    } cases[] = {
        {"4", messages::kMenuDown, "4"},  // nothing below
        {"3", messages::kMenuDown, "4"},  // 5 is missing, 4 is there
        {"0", messages::kMenuDown, "2"},
        {"1", messages::kMenuUp, "1"},    // the first row keeps the selection
        {"0", messages::kMenuUp, "0"},
        {"4", messages::kMenuUp, "2"},
        {"2", messages::kMenuRight, "3"}, // the even one steps on
        {"3", messages::kMenuLeft, "2"},  // the odd one steps back
        {"0", messages::kMenuLeft, "1"},
    };
    for (const auto& c : cases) {
        // A fresh screen for each case keeps an earlier selection from having an effect.
        RecordingMenu screen;
        std::string xml = "<Screen>";
        for (int n = 0; n < 5; ++n) {
            xml += "<TextButton textGrid=\"true\" name=\"" + std::to_string(n) + "\"/>";
        }
        ASSERT_TRUE(screen.Load(Screen(xml + "</Screen>")));
        screen.SelectItem(c.from);
        screen.GetSelectedItem()->OnMessage(c.input.Id(), nullptr);
        EXPECT_EQ(screen.GetSelectedItemName(), c.expected) << c.from << " " << c.input.Text();
    }
    // Looking for names that do not exist, such as 5 below 3, must not log a warning.
    EXPECT_EQ(LoggedLines(), 0u);
}

TEST_F(MenuButtons, ListButtonsStepAndRunTheirCommandOnlyWhenStaticAndSelected) {
    ASSERT_TRUE(menu.Load(Screen(R"(<Screen>
        <TextButton name="play" OnSelect="Return 1;Sound x"/>
        <TextButton name="off" OnSelect="Return 9"/>
        <TextButton name="quit" noDown="true"/>
    </Screen>)")));
    menu.GetItemAt(1).Disable();
    menu.SelectItem("play");
    MenuItem* play = menu.GetSelectedItem();
    play->OnMessage(messages::kMenuSelect.Id(), nullptr);
    // OnSelect is split at the semicolon into two commands, sent in their written order. Each has
    // its name, its argument and the button as sender, while the sound is played just once.
    EXPECT_THAT(owner.sent, ElementsAre(Sent{"Return", "1", play}, Sent{"Sound", "x", play}));
    EXPECT_THAT(menu.sounds, ElementsAre("select"));

    play->OnMessage(messages::kMenuDown.Id(), nullptr);
    EXPECT_EQ(menu.GetSelectedItemName(), "quit"); // over the disabled one
    menu.GetSelectedItem()->OnMessage(messages::kMenuDown.Id(), nullptr);
    EXPECT_EQ(menu.GetSelectedItemName(), "quit"); // noDown
    menu.GetSelectedItem()->OnMessage(messages::kMenuLeft.Id(), nullptr);
    // A button outside a text grid does not react to left.
    EXPECT_EQ(menu.GetSelectedItemName(), "quit");
    menu.GetSelectedItem()->OnMessage(messages::kMenuUp.Id(), nullptr);
    EXPECT_EQ(menu.GetSelectedItemName(), "play");

    // A button that is not selected, or in any state of a slide, ignores its input.
    owner.sent.clear();
    // The quit button is not the selected one at this point, so its input has no effect.
    menu.GetItemAt(2).OnMessage(messages::kMenuSelect.Id(), nullptr);
    // Runs through the fade states before kFadeStatic. The button is selected all along, so the
    // fade state alone makes it ignore the input.
    for (int state = MenuItem::kFadeWaitingIn; state < MenuItem::kFadeStatic; ++state) {
        play->SetFadeState(state);
        play->OnMessage(messages::kMenuSelect.Id(), nullptr);
        play->OnMessage(messages::kMenuDown.Id(), nullptr);
    }
    EXPECT_TRUE(owner.sent.empty());
    EXPECT_EQ(menu.GetSelectedItemName(), "play");
    // The refused down, the left and the ignored inputs add no sound.
    EXPECT_THAT(menu.sounds, ElementsAre("select", "toggle", "toggle")); // the select and two steps
}

TEST_F(MenuButtons, TheLabelIsOrangeWhiteWhenSelectedAndRustWhenDisabled) {
    menu.textVariables["%who%"] = "ANNA";
    ASSERT_TRUE(menu.Load(Screen(R"(<Screen>
        <TextButton text="GO %who%"/>
        <TextButton text="GO" selectedText="<color 1 2 3>HERE</color>"/>
    </Screen>)")));
    constexpr float kQuarterSecond = 0.25f; // the pulse at its brightest
    struct Case {
        int button;
        bool selected;
        bool enabled;
        // A state's colour has to win over colours written in the text, so those become "ignore"
        // tags, which keep the nesting intact. With button 1 selected and disabled this happens
        // twice: the text's own colour is ignored inside white, and white in turn inside rust.
        const char* label;
    } cases[] = {
        {0, false, true, "<color 205 77 0>GO ANNA</color>"},
        {0, true, true, "<color 255 255 255 255>GO ANNA</color>"},
        {0, false, false, "<color 101 38 0><ignore 205 77 0>GO ANNA</ignore></color>"},
        {1, true, true, "<color 255 255 255 255><ignore 1 2 3>HERE</ignore></color>"},
        {1, true, false,
         "<color 101 38 0><ignore 255 255 255 255><ignore 1 2 3>HERE</ignore></ignore></color>"},
    };
    for (const Case& c : cases) {
        MenuTextButton& button = Button(c.button);
        // Both states are set in each case because the two buttons are used again from one case to
        // the next.
        c.selected ? button.Select() : button.Deselect();
        c.enabled ? button.Enable() : button.Disable();
        EXPECT_EQ(button.GetLabel(kQuarterSecond), c.label) << c.button << c.selected << c.enabled;
    }
    // GetText gives the bare text; the colour tags are added only by GetLabel.
    Button(0).SetText("plain");
    EXPECT_EQ(Button(0).GetText(), "plain");
}

TEST_F(MenuButtons, ATextGridNameThatIsNoNumberWarnsAndCountsAsZero) {
    ASSERT_TRUE(menu.Load(Screen(R"(<Screen><TextButton textGrid="true" name="2x"/>
        <TextButton textGrid="true" name="7"/><TextButton name="list"/></Screen>)")));
    // A number with a tail is rejected as a whole, so "2x" gives 0 and not 2.
    EXPECT_EQ(Button(0).GetGridNumber(), 0);
    EXPECT_EQ(Button(1).GetGridNumber(), 7);
    // One line only: "7" is a valid number, and the name "list" is not read as one because that
    // button is not in a text grid.
    ASSERT_EQ(LoggedLines(), 1u);
    EXPECT_NE(Debug::Instance()->GetRecentLines().front().find("test.xml line 1: name=\"2x\""), std::string::npos);
}

TEST_F(MenuButtons, ACustomElementTurnsEachInputIntoItsCommandInEveryFadeState) {
    ASSERT_TRUE(menu.Load(Screen(R"(<Screen>
        <CustomElement name="map" OnSelect="Pick 1" OnUp="Go n" OnDown="Go s" OnLeft="Go w" OnRight="Go e"/>
        <CustomElement name="quiet" position="10,20" size="30,40"/>
        <TextButton name="button"/>
    </Screen>)")));
    MenuItem& map = menu.GetItemAt(0);
    // Includes kFadeStatic and the states before it, unlike a text button, which answers only in
    // the static one.
    for (int state = MenuItem::kFadeWaitingIn; state <= MenuItem::kFadeStatic; ++state) {
        owner.sent.clear();
        menu.sounds.clear();
        map.SetFadeState(state);
        for (const MessageName* input : {&messages::kMenuSelect, &messages::kMenuUp, &messages::kMenuDown,
                                         &messages::kMenuLeft, &messages::kMenuRight, &messages::kKeyPress}) {
            map.OnMessage(input->Id(), nullptr);
        }
        // Six inputs give five commands, as a key press has none. Only the select plays a sound;
        // the directions are silent.
        EXPECT_THAT(owner.sent, ElementsAre(Sent{"Pick", "1", &map}, Sent{"Go", "n", &map}, Sent{"Go", "s", &map},
                                            Sent{"Go", "w", &map}, Sent{"Go", "e", &map}))
            << state;
        EXPECT_THAT(menu.sounds, ElementsAre("select")) << state;
    }
    // An empty OnSelect plays nothing; stepping never lands on a custom element.
    menu.sounds.clear();
    menu.GetItemAt(1).OnMessage(messages::kMenuSelect.Id(), nullptr);
    EXPECT_TRUE(menu.sounds.empty());
    menu.SelectItem("button");
    // The button is the only item here that stepping can land on, so the selection comes back to
    // it.
    menu.SelectNext();
    EXPECT_EQ(menu.GetSelectedItemName(), "button");

    // An element without position and size covers the whole screen; one that has them keeps its
    // own rectangle.
    struct Case {
        int item;
        MenuRect rect;
    } cases[] = {{0, MenuCustomElement::kWholeScreen}, {1, {10.0f, 20.0f, 30.0f, 40.0f}}};
    for (const Case& c : cases) {
        MenuItem& element = menu.GetItemAt(c.item);
        element.SetFadeState(MenuItem::kFadeStatic);
        // The rectangle is read after an Update, which places the element for its fade state; zero
        // seconds are enough for that.
        element.Update(0.0f);
        const MenuRect rect = element.GetRect();
        EXPECT_EQ(rect.x, c.rect.x);
        EXPECT_EQ(rect.y, c.rect.y);
        EXPECT_EQ(rect.width, c.rect.width);
        EXPECT_EQ(rect.height, c.rect.height);
    }
    // While the screen waits to slide in from the left, the area stands 1000 to the left.
    menu.GetItemAt(1).SetFadeState(MenuItem::kFadeWaitingIn);
    menu.GetItemAt(1).StartFade(1.0f);
    menu.GetItemAt(1).Update(0.0f);
    // Gives 10 - 1000 = -990, the element's own x moved by the full slide, since no time has
    // passed yet.
    EXPECT_EQ(menu.GetItemAt(1).GetRect().x, 10.0f - MenuItem::kFadeDistance);
}

} // namespace
