/*
 * Checks the path from SDL key events to Windows virtual-key codes, and from those codes to
 * characters. Most tests push events into SDL's queue through Send, which drains the resulting
 * messages and returns the code; the live key state is then asked separately. Key states and the
 * keyboard layout query outlive a test, so the fixture resets both before and after each one. The
 * last tests cover the character lookup, with and without a replaced layout, and the conversion
 * from Unicode to Windows-1252.
 */
#include "kit/os/keys.h"
#include "kit/os/window.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

// Key events go through SDL's queue and kit::os's messages, as the window's do.
class KeysTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(kit::os::StartVideo(&error)) << error;
        kit::os::ResetKeyStates();
        // An empty query takes out any layout that another test has set.
        kit::os::SetKeyboardLayoutQuery({});
    }
    void TearDown() override {
        kit::os::SetKeyboardLayoutQuery({});
        kit::os::ResetKeyStates();
        kit::os::ShutdownVideo();
    }

    // Pushes one key event and returns the code of the key message it gives, 0 for none.
    static int Send(SDL_Scancode scancode, bool pressed, Uint16 modifiers = KMOD_NONE) {
        SDL_Event event{};
        event.type = pressed ? SDL_KEYDOWN : SDL_KEYUP;
        event.key.state = pressed ? SDL_PRESSED : SDL_RELEASED;
        event.key.keysym.scancode = scancode;
        event.key.keysym.mod = modifiers;
        // SDL returns 1 only when the event was queued; 0 means that a filter dropped it.
        EXPECT_EQ(SDL_PushEvent(&event), 1);
        int code = 0;
        kit::os::Message message;
        // Runs until no message is left, so nothing carries over into the next call. Messages of
        // other kinds are discarded, and if several fit, the last one gives the code.
        while (kit::os::PollMessage(&message)) {
            auto expected = pressed ? kit::os::MessageType::KeyDown : kit::os::MessageType::KeyUp;
            if (message.type == expected)
                code = message.key;
        }
        return code;
    }
};

TEST_F(KeysTest, EventsGiveTheTablesCodes) {
    struct Case {
        SDL_Scancode scancode;
        Uint16 modifiers;
        int code;
    };
    // Keypad digits depend on NumLock: with it they give 0x60 plus the digit, without it the code
    // of the matching navigation key, so keypad 0 gives 0x2D like Insert. Left and right Shift,
    // Ctrl and Alt share one code per pair in messages. The mute key has no code here, so Send
    // returns 0 for it.
    const Case cases[] = {
        {SDL_SCANCODE_A, 0, 0x41},
        {SDL_SCANCODE_Z, 0, 0x5A},
        {SDL_SCANCODE_0, 0, 0x30},
        {SDL_SCANCODE_9, 0, 0x39},
        {SDL_SCANCODE_F1, 0, 0x70},
        {SDL_SCANCODE_F10, 0, 0x79},
        {SDL_SCANCODE_F24, 0, 0x87},
        {SDL_SCANCODE_ESCAPE, 0, 0x1B},
        {SDL_SCANCODE_RETURN, 0, 0x0D},
        {SDL_SCANCODE_KP_ENTER, 0, 0x0D},
        {SDL_SCANCODE_SPACE, 0, 0x20},
        {SDL_SCANCODE_BACKSPACE, 0, 0x08},
        {SDL_SCANCODE_TAB, 0, 0x09},
        {SDL_SCANCODE_CAPSLOCK, 0, 0x14},
        {SDL_SCANCODE_LEFT, 0, 0x25},
        {SDL_SCANCODE_UP, 0, 0x26},
        {SDL_SCANCODE_RIGHT, 0, 0x27},
        {SDL_SCANCODE_DOWN, 0, 0x28},
        {SDL_SCANCODE_INSERT, 0, 0x2D},
        {SDL_SCANCODE_DELETE, 0, 0x2E},
        {SDL_SCANCODE_HOME, 0, 0x24},
        {SDL_SCANCODE_END, 0, 0x23},
        {SDL_SCANCODE_PAGEUP, 0, 0x21},
        {SDL_SCANCODE_PAGEDOWN, 0, 0x22},
        {SDL_SCANCODE_PRINTSCREEN, 0, 0x2C},
        {SDL_SCANCODE_SCROLLLOCK, 0, 0x91},
        {SDL_SCANCODE_PAUSE, 0, 0x13},
        {SDL_SCANCODE_NUMLOCKCLEAR, 0, 0x90},
        {SDL_SCANCODE_KP_0, KMOD_NUM, 0x60},
        {SDL_SCANCODE_KP_5, KMOD_NUM, 0x65},
        {SDL_SCANCODE_KP_9, KMOD_NUM, 0x69},
        {SDL_SCANCODE_KP_PERIOD, KMOD_NUM, 0x6E},
        {SDL_SCANCODE_KP_0, 0, 0x2D},
        {SDL_SCANCODE_KP_1, 0, 0x23},
        {SDL_SCANCODE_KP_2, 0, 0x28},
        {SDL_SCANCODE_KP_3, 0, 0x22},
        {SDL_SCANCODE_KP_4, 0, 0x25},
        {SDL_SCANCODE_KP_5, 0, 0x0C},
        {SDL_SCANCODE_KP_6, 0, 0x27},
        {SDL_SCANCODE_KP_7, 0, 0x24},
        {SDL_SCANCODE_KP_8, 0, 0x26},
        {SDL_SCANCODE_KP_9, 0, 0x21},
        {SDL_SCANCODE_KP_PERIOD, 0, 0x2E},
        {SDL_SCANCODE_KP_DIVIDE, 0, 0x6F},
        {SDL_SCANCODE_KP_MULTIPLY, KMOD_NUM, 0x6A},
        {SDL_SCANCODE_KP_MINUS, 0, 0x6D},
        {SDL_SCANCODE_KP_PLUS, 0, 0x6B},
        {SDL_SCANCODE_LGUI, 0, 0x5B},
        {SDL_SCANCODE_RGUI, 0, 0x5C},
        {SDL_SCANCODE_APPLICATION, 0, 0x5D},
        {SDL_SCANCODE_SEMICOLON, 0, 0xBA},
        {SDL_SCANCODE_EQUALS, 0, 0xBB},
        {SDL_SCANCODE_COMMA, 0, 0xBC},
        {SDL_SCANCODE_MINUS, 0, 0xBD},
        {SDL_SCANCODE_PERIOD, 0, 0xBE},
        {SDL_SCANCODE_SLASH, 0, 0xBF},
        {SDL_SCANCODE_GRAVE, 0, 0xC0},
        {SDL_SCANCODE_LEFTBRACKET, 0, 0xDB},
        {SDL_SCANCODE_BACKSLASH, 0, 0xDC},
        {SDL_SCANCODE_RIGHTBRACKET, 0, 0xDD},
        {SDL_SCANCODE_APOSTROPHE, 0, 0xDE},
        {SDL_SCANCODE_NONUSBACKSLASH, 0, 0xE2},
        {SDL_SCANCODE_LSHIFT, 0, 0x10},
        {SDL_SCANCODE_RSHIFT, 0, 0x10},
        {SDL_SCANCODE_LCTRL, 0, 0x11},
        {SDL_SCANCODE_RCTRL, 0, 0x11},
        {SDL_SCANCODE_LALT, 0, 0x12},
        {SDL_SCANCODE_RALT, 0, 0x12},
        {SDL_SCANCODE_MUTE, 0, 0},
        {SDL_SCANCODE_F13, 0, 0x7C},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(SDL_GetScancodeName(c.scancode));
        // Press and release must report the same code, and the release leaves the key up for the
        // next case.
        EXPECT_EQ(Send(c.scancode, true, c.modifiers), c.code);
        EXPECT_EQ(Send(c.scancode, false, c.modifiers), c.code);
    }
}

TEST_F(KeysTest, LiveStateKnowsTheSides) {
    EXPECT_EQ(Send(SDL_SCANCODE_RCTRL, true), 0x11);
    // One press answers to two codes: the shared 0x11 and the right-hand 0xA3. The left-hand 0xA2
    // stays up.
    EXPECT_TRUE(kit::os::IsKeyDownNow(0x11));
    EXPECT_TRUE(kit::os::IsKeyDownNow(0xA3));
    EXPECT_FALSE(kit::os::IsKeyDownNow(0xA2));
    Send(SDL_SCANCODE_LSHIFT, true);
    EXPECT_TRUE(kit::os::IsKeyDownNow(0xA0));
    EXPECT_FALSE(kit::os::IsKeyDownNow(0xA1));
    // The second Shift goes down before the first comes up, so the shared code 0x10 has to stay
    // down across the change.
    Send(SDL_SCANCODE_RSHIFT, true);
    Send(SDL_SCANCODE_LSHIFT, false);
    EXPECT_TRUE(kit::os::IsKeyDownNow(0x10)) << "right Shift still held";
    Send(SDL_SCANCODE_RSHIFT, false);
    Send(SDL_SCANCODE_RCTRL, false);
    for (int code : {0x10, 0x11, 0xA0, 0xA1, 0xA2, 0xA3})
        EXPECT_FALSE(kit::os::IsKeyDownNow(code)) << code;
    // Codes outside 0 to 255 count as not pressed.
    EXPECT_FALSE(kit::os::IsKeyDownNow(-1));
    EXPECT_FALSE(kit::os::IsKeyDownNow(256));
}

TEST_F(KeysTest, KeyGoesUpWithTheCodeItWentDownWith) {
    // NumLock changes while keypad 8 is held: the release still ends the digit.
    EXPECT_EQ(Send(SDL_SCANCODE_KP_8, true, KMOD_NUM), 0x68);
    // A repeat must not count as a second hold, since the single release below has to bring 0x68
    // up again.
    EXPECT_EQ(Send(SDL_SCANCODE_KP_8, true, KMOD_NUM), 0x68) << "auto-repeat";
    // Without NumLock this key would give 0x26 on its own, so the release must use the code
    // remembered from the press.
    EXPECT_EQ(Send(SDL_SCANCODE_KP_8, false, KMOD_NONE), 0x68);
    EXPECT_FALSE(kit::os::IsKeyDownNow(0x68));
    // Both Enter keys share a code: it stays down while one of them is held.
    Send(SDL_SCANCODE_RETURN, true);
    // Two physical keys now hold 0x0D, and releasing the first must not clear it.
    Send(SDL_SCANCODE_KP_ENTER, true);
    Send(SDL_SCANCODE_RETURN, false);
    EXPECT_TRUE(kit::os::IsKeyDownNow(0x0D));
    Send(SDL_SCANCODE_KP_ENTER, false);
    EXPECT_FALSE(kit::os::IsKeyDownNow(0x0D));
}

// A French AZERTY layout: A/Q and Z/W swapped, M beside L, "," where US has M.
int Azerty(int scancode) {
    static const std::map<int, int> keys = {
        {SDL_SCANCODE_Q, 'a'}, {SDL_SCANCODE_A, 'q'},         {SDL_SCANCODE_W, 'z'},
        {SDL_SCANCODE_Z, 'w'}, {SDL_SCANCODE_SEMICOLON, 'm'}, {SDL_SCANCODE_M, ','},
        {SDL_SCANCODE_1, '&'}, {SDL_SCANCODE_2, 0xE9},        {SDL_SCANCODE_APOSTROPHE, 0xF9},
    };
    auto found = keys.find(scancode);
    return found != keys.end() ? found->second : SDL_GetKeyFromScancode(static_cast<SDL_Scancode>(scancode));
}

TEST_F(KeysTest, LettersFollowTheLayout) {
    kit::os::SetKeyboardLayoutQuery(Azerty);
    // The code follows the letter the layout puts on the key: the Q position types "a" and so
    // gives 0x41. The keys are left down, as TearDown clears the states.
    EXPECT_EQ(Send(SDL_SCANCODE_Q, true), 0x41) << "AZERTY's A key";
    EXPECT_EQ(Send(SDL_SCANCODE_A, true), 0x51);
    EXPECT_EQ(Send(SDL_SCANCODE_W, true), 0x5A);
    EXPECT_EQ(Send(SDL_SCANCODE_SEMICOLON, true), 0x4D);
    EXPECT_EQ(Send(SDL_SCANCODE_M, true), 0xBC) << "the comma key";
    // The layout puts "&" here, yet the key keeps the digit's code 0x31.
    EXPECT_EQ(Send(SDL_SCANCODE_1, true), 0x31) << "digits by position";
    // 0xF9 is not one of the letters A to Z, so the key keeps the code of its position.
    EXPECT_EQ(Send(SDL_SCANCODE_APOSTROPHE, true), 0xDE);
    // The way back from code to character also asks the layout: 0x41 is found on the Q position
    // and gives "a", and 0x32 gives the 0xE9 that the layout puts on the 2 key.
    EXPECT_EQ(kit::os::KeyCharacter(0x41), 'a');
    EXPECT_EQ(kit::os::KeyCharacter(0x32), 0xE9);
    EXPECT_EQ(kit::os::KeyCharacter(0xDE), 0xF9);
    EXPECT_EQ(kit::os::KeyCharacter(0xBC), ',');
}

TEST_F(KeysTest, KeyCharacters) {
    struct Case {
        int virtualKey, character;
    };
    // Keys that type nothing, such as F1 (0x70), Delete (0x2E) and Shift (0x10), give 0. So do
    // codes outside the table, here -5 and 300.
    const Case cases[] = {
        {0x41, 'a'}, {0x5A, 'z'},  {0x30, '0'}, {0x20, ' '},  {0x0D, '\r'}, {0x08, '\b'}, {0x1B, 0x1B},
        {0xBA, ';'}, {0xDE, '\''}, {0xC0, '`'}, {0xE2, '\\'}, {0x65, '5'},  {0x6A, '*'},  {0x70, 0},
        {0x2E, 0},   {0x26, 0},    {0x10, 0},   {0x00, 0},    {0xFF, 0},    {-5, 0},      {300, 0},
    };
    // KeyCharacters fills one entry per code, so the array needs room for 256.
    int table[256];
    kit::os::KeyCharacters(table);
    for (const Case& c : cases) {
        EXPECT_EQ(kit::os::KeyCharacter(c.virtualKey), c.character) << c.virtualKey;
        // The codes outside the range can be tried only on the function, as they would index
        // outside the table.
        if (c.virtualKey >= 0 && c.virtualKey < 256) {
            EXPECT_EQ(table[c.virtualKey], c.character) << c.virtualKey;
        }
    }
}

TEST_F(KeysTest, Windows1252) {
    EXPECT_EQ(kit::os::Windows1252FromUnicode('A'), 'A');
    EXPECT_EQ(kit::os::Windows1252FromUnicode(0xE4), 0xE4);
    // Windows-1252 differs from Unicode between 0x80 and 0x9F, so characters placed there need a
    // lookup: 0x0153 becomes 156, which is 0x9C. 0xE4 above has the same value in both.
    EXPECT_EQ(kit::os::Windows1252FromUnicode(0x0153), 156) << "oe ligature";
    EXPECT_EQ(kit::os::Windows1252FromUnicode(0x20AC), 0x80) << "euro";
    EXPECT_EQ(kit::os::Windows1252FromUnicode(0x0178), 0x9F);
    EXPECT_EQ(kit::os::Windows1252FromUnicode(0x85), 0) << "a C1 control is not in the code page";
    // A character that the code page does not have gives 0.
    EXPECT_EQ(kit::os::Windows1252FromUnicode(0x3042), 0);
}

} // namespace
