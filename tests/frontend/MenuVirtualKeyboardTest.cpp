// The on-screen keyboard: its key list, every step of the cursor over the grid, the
// keys typed on the real keyboard, what select runs and how each key is labelled.
#include "core/Debug.h"
#include "core/MessageNames.h"
#include "frontend/FrontendClasses.h"
#include "frontend/menu/MenuVirtualKeyboard.h"
#include "tests/frontend/MenuTestSupport.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using menutest::RecordingMenu;
using menutest::RecordingOwner;
using menutest::Screen;
using menutest::Sent;
using ::testing::ElementsAre;

namespace {

// Loads a menu with a single keyboard, which the tests drive with messages sent straight to it.
// The menu owns the keyboard, so the pointer lasts as long as the menu; the owner is declared
// before the menu and so outlives it.
class MenuVirtualKeyboardTest : public ::testing::Test {
protected:
    void SetUp() override {
        MessageServer::Instance()->Init();
        RegisterFrontendClasses();
        menu.SetOwner(&owner);
        Debug::Instance()->ClearRecentLines();
        // If the load fails, this assertion keeps the test body from running with a null keyboard.
        ASSERT_TRUE(menu.Load(Screen(R"(<Screen><VirtualKeyboard name="keys" position="400,300" text="NAME"
            OnOk="Done 1" OnSelect="Type 1"/></Screen>)")));
        menu.SelectItem("keys");
        keyboard = static_cast<MenuVirtualKeyboard*>(menu.GetItem("keys"));
    }
    void TearDown() override { MessageServer::Instance()->Shutdown(); }
    void Send(const MessageName& input, void* data = nullptr) { keyboard->OnMessage(input.Id(), data); }
    // The message carries the address of this parameter, which is gone once the call returns, so
    // the handler has to read the character before it returns.
    void Type(char typed) { Send(messages::kKeyPress, &typed); }

    RecordingOwner owner;
    RecordingMenu menu;
    MenuVirtualKeyboard* keyboard = nullptr;
};

// Indexes 0 to 9 are the digits with 0 last, and the letters follow from 10, so Z is 10 + 25 = 35.
// The accented keys are single bytes, where UTF-8 would need two, and the same character can stand
// in the list twice.
TEST_F(MenuVirtualKeyboardTest, TheKeyListHoldsEveryKeyInWindows1252) {
    EXPECT_EQ(MenuVirtualKeyboard::KeyAt(0), "1");
    EXPECT_EQ(MenuVirtualKeyboard::KeyAt(9), "0");
    EXPECT_EQ(MenuVirtualKeyboard::KeyAt(35), "Z");
    EXPECT_EQ(MenuVirtualKeyboard::KeyAt(MenuVirtualKeyboard::kSpaceKey), "SPACE");
    EXPECT_EQ(MenuVirtualKeyboard::KeyAt(MenuVirtualKeyboard::kBackspaceKey), "BACKSPACE");
    EXPECT_EQ(MenuVirtualKeyboard::KeyAt(MenuVirtualKeyboard::kOkKey), "OK");
    EXPECT_EQ(MenuVirtualKeyboard::KeyAt(39), "!");
    EXPECT_EQ(MenuVirtualKeyboard::KeyAt(54), "\"");
    EXPECT_EQ(MenuVirtualKeyboard::KeyAt(55), "\xE4");
    EXPECT_EQ(MenuVirtualKeyboard::KeyAt(68), "\x9C");
    EXPECT_EQ(MenuVirtualKeyboard::KeyAt(79), "\xFC"); // the second one
    EXPECT_EQ(MenuVirtualKeyboard::KeyAt(MenuVirtualKeyboard::kKeyCount - 1), "\xE1");
    for (int k = 0; k < MenuVirtualKeyboard::kKeyCount; ++k) {
        EXPECT_FALSE(MenuVirtualKeyboard::KeyAt(k).empty()) << k;
    }
}

// Select runs OnOk on the OK key and OnSelect on the others. The recorded command holds its
// argument and the sender but not the key, so an owner learns which key was chosen by asking the
// keyboard.
TEST_F(MenuVirtualKeyboardTest, ItStartsHiddenWithOkCurrentAndSelectRunsOkOrTheKeysCommand) {
    EXPECT_FALSE(keyboard->IsVisible());
    EXPECT_EQ(keyboard->GetCurrentKey(), "OK");
    EXPECT_EQ(keyboard->GetText(), "NAME");
    Send(messages::kMenuSelect);
    ASSERT_TRUE(keyboard->SelectKey("Q"));
    Send(messages::kMenuSelect);
    EXPECT_THAT(owner.sent, ElementsAre(Sent{"Done", "1", keyboard}, Sent{"Type", "1", keyboard}));
    EXPECT_THAT(menu.sounds, ElementsAre("select", "select"));

    // Not while sliding, nor when not selected.
    owner.sent.clear();
    // The keyboard is still selected here, so the slide alone must block the inputs; after
    // Deselect it is at rest, so the missing selection alone must.
    for (int state = MenuItem::kFadeWaitingIn; state < MenuItem::kFadeStatic; ++state) {
        keyboard->SetFadeState(state);
        Send(messages::kMenuSelect);
        Send(messages::kMenuLeft);
        Type('A');
    }
    keyboard->SetFadeState(MenuItem::kFadeStatic);
    keyboard->Deselect();
    Send(messages::kMenuSelect);
    Send(messages::kMenuLeft);
    EXPECT_TRUE(owner.sent.empty());
    // Q was chosen before the blocked inputs, so its still being current shows that neither the
    // left steps nor the typed A got through.
    EXPECT_EQ(keyboard->GetCurrentKey(), "Q");
    EXPECT_TRUE(Debug::Instance()->GetRecentLines().empty());
}

// The rows are ten digits, A to J, K to T, then U to Z with OK, and last SPACE and BACKSPACE. The
// lower rows have fewer, wider keys, so several keys share a neighbour and a step is not always
// undone by its opposite: Q goes down to Z, but Z goes up to P.
TEST_F(MenuVirtualKeyboardTest, TheCursorStepsOverTheGridAsTheKeysStand) {
    struct Case {
        const char* from;
        const MessageName& input;
        const char* to;
    } cases[] = {
        {"1", messages::kMenuLeft, "0"},          // round the row
        {"A", messages::kMenuLeft, "J"},
        {"U", messages::kMenuLeft, "OK"},
        {"V", messages::kMenuLeft, "U"},
        {"OK", messages::kMenuLeft, "Z"},
        {"SPACE", messages::kMenuLeft, "BACKSPACE"},
        {"BACKSPACE", messages::kMenuLeft, "SPACE"},
        {"0", messages::kMenuRight, "1"},
        {"Z", messages::kMenuRight, "OK"},
        {"OK", messages::kMenuRight, "U"},
        {"U", messages::kMenuRight, "V"},
        {"SPACE", messages::kMenuRight, "BACKSPACE"},
        {"BACKSPACE", messages::kMenuRight, "SPACE"},
        {"1", messages::kMenuUp, "SPACE"},
        {"4", messages::kMenuUp, "SPACE"},
        {"5", messages::kMenuUp, "BACKSPACE"},
        {"0", messages::kMenuUp, "BACKSPACE"},
        {"A", messages::kMenuUp, "1"},
        {"U", messages::kMenuUp, "K"},
        {"Z", messages::kMenuUp, "P"},
        {"SPACE", messages::kMenuUp, "V"},
        {"BACKSPACE", messages::kMenuUp, "Z"},
        {"OK", messages::kMenuUp, "T"},
        {"1", messages::kMenuDown, "A"},
        {"A", messages::kMenuDown, "K"},
        {"K", messages::kMenuDown, "U"},
        {"P", messages::kMenuDown, "Z"},
        {"Q", messages::kMenuDown, "Z"},
        {"R", messages::kMenuDown, "Z"},
        {"S", messages::kMenuDown, "OK"},
        {"T", messages::kMenuDown, "OK"},
        {"SPACE", messages::kMenuDown, "2"},
        {"BACKSPACE", messages::kMenuDown, "6"},
        {"U", messages::kMenuDown, "SPACE"},
        {"W", messages::kMenuDown, "SPACE"},
        {"X", messages::kMenuDown, "BACKSPACE"},
        {"Z", messages::kMenuDown, "BACKSPACE"},
        {"OK", messages::kMenuDown, "BACKSPACE"},
    };
    for (const Case& c : cases) {
        // Placing the cursor anew makes the cases independent of their order.
        ASSERT_TRUE(keyboard->SelectKey(c.from)) << c.from;
        // Cleared for each case, so the check below asks for exactly one sound per step.
        menu.sounds.clear();
        Send(c.input);
        EXPECT_EQ(keyboard->GetCurrentKey(), c.to) << c.from << " " << c.input.Text();
        // For keys drawn on the grid the cursor and the current key are the same index. They part
        // only for a typed key that is not drawn.
        EXPECT_EQ(keyboard->GetCursor(), keyboard->GetCurrentIndex()) << c.from << " " << c.input.Text();
        EXPECT_THAT(menu.sounds, ElementsAre("toggle"));
    }
}

// A typed character is looked up in the key list. Codes 13, 8 and 32 are carriage return,
// backspace and space and stand for the three named keys; '!' is in the list but not on the grid,
// so it becomes current while the cursor goes to A.
TEST_F(MenuVirtualKeyboardTest, TypedKeysBecomeCurrentAndAKeyThatIsNotDrawnLeavesTheCursorOnA) {
    struct Case {
        char typed;
        const char* current;
        int cursor;
    } cases[] = {
        {'e', "Q", 26},   // no lower-case keys: nothing changes
        {'!', "!", MenuVirtualKeyboard::kKeyA},
        {13, "OK", MenuVirtualKeyboard::kOkKey},
        {8, "BACKSPACE", MenuVirtualKeyboard::kBackspaceKey},
        {32, "SPACE", MenuVirtualKeyboard::kSpaceKey},
        {'7', "7", 6},
        {'\xFC', "\xFC", MenuVirtualKeyboard::kKeyA},
    };
    for (const Case& c : cases) {
        // Starting from Q, index 10 + 16 = 26, lets an ignored character be told from one that
        // moved the cursor.
        ASSERT_TRUE(keyboard->SelectKey("Q"));
        Type(c.typed);
        EXPECT_EQ(keyboard->GetCurrentKey(), c.current) << int(c.typed);
        EXPECT_EQ(keyboard->GetCursor(), c.cursor) << int(c.typed);
    }
    ASSERT_TRUE(keyboard->SelectKey("Q"));
    // A key press without data has to be ignored and not dereferenced.
    Send(messages::kKeyPress, nullptr);
    EXPECT_EQ(keyboard->GetCurrentKey(), "Q");
    // Typing and SelectKey are both silent, unlike a step of the cursor.
    EXPECT_TRUE(menu.sounds.empty());
    EXPECT_FALSE(keyboard->SelectKey("e"));
    // From a key beyond the grid the cursor steps on from A.
    Type('!');
    // The step starts from the cursor on A and not from the current "!", so right gives B.
    Send(messages::kMenuRight);
    EXPECT_EQ(keyboard->GetCurrentKey(), "B");
}

// The current key drops the orange colour that the others carry. K is index 20, since the letters
// start at 10. OK goes without the normal font, and SPACE is also scaled down to 0.6.
TEST_F(MenuVirtualKeyboardTest, EachKeyIsLabelledAndPlacedAsItStands) {
    ASSERT_TRUE(keyboard->SelectKey("K"));
    EXPECT_EQ(keyboard->KeyLabel(20), "<font normal>K</font>");
    EXPECT_EQ(keyboard->KeyLabel(21), "<color 255 96 0><font normal>L</font></color>");
    EXPECT_EQ(keyboard->KeyLabel(MenuVirtualKeyboard::kOkKey), "<color 255 96 0>OK</color>");
    EXPECT_EQ(keyboard->KeyLabel(MenuVirtualKeyboard::kSpaceKey),
              "<color 255 96 0><font normal><scale 0.6>SPACE</scale></font></color>");
    // Keys in a row are 35 apart and rows 38: key 9 is at 150 + 9 * 35 = 465. Z is the sixth key
    // of the fourth row, so x is 150 - 30 + 5 * 35 = 295 and y is 300 + 3 * 38 = 414. OK, SPACE
    // and BACKSPACE have places of their own outside this pattern.
    struct Case {
        int key;
        float x, y;
    } cases[] = {
        {0, 150.0f, 300.0f},  // 400 - 250
        {9, 465.0f, 300.0f},
        {10, 140.0f, 338.0f}, // each row 10 further left
        {35, 295.0f, 414.0f},
        {MenuVirtualKeyboard::kOkKey, 432.0f, 417.0f},
        {MenuVirtualKeyboard::kSpaceKey, 160.0f, 460.0f},
        {MenuVirtualKeyboard::kBackspaceKey, 295.0f, 460.0f},
    };
    for (const Case& c : cases) {
        float x = 0.0f, y = 0.0f;
        keyboard->KeyPlace(c.key, x, y);
        // Exact comparison works here because the expected places are whole numbers, which a float
        // holds without rounding.
        EXPECT_EQ(x, c.x) << c.key;
        EXPECT_EQ(y, c.y) << c.key;
    }
}

} // namespace
