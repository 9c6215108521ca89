#include "core/InputParameters.h"
#include "core/GetVirtualKeyForChar.h"
#include "kit/os/keys.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <map>

namespace {

// A German layout: umlauts beside L and P, Y and Z swapped, sharp s on the minus key.
int German(int scancode) {
    static const std::map<int, int> keys = {
        {SDL_SCANCODE_SEMICOLON, 0xF6},   {SDL_SCANCODE_APOSTROPHE, 0xE4}, {SDL_SCANCODE_LEFTBRACKET, 0xFC},
        {SDL_SCANCODE_MINUS, 0xDF},       {SDL_SCANCODE_Y, 'z'},           {SDL_SCANCODE_Z, 'y'},
        {SDL_SCANCODE_RIGHTBRACKET, '+'}, {SDL_SCANCODE_SLASH, '-'},
    };
    auto found = keys.find(scancode);
    return found != keys.end() ? found->second : SDL_GetKeyFromScancode(static_cast<SDL_Scancode>(scancode));
}

class KeyForCharTest : public ::testing::Test {
protected:
    void SetUp() override { kit::os::ResetKeyStates(); }
    void TearDown() override {
        kit::os::SetKeyboardLayoutQuery({});
        kit::os::ResetKeyStates();
    }
};

TEST_F(KeyForCharTest, FindsTheKeyOfTheLayout) {
    kit::os::SetKeyboardLayoutQuery(German);
    const char umlaut = static_cast<char>(0xE4);
    EXPECT_EQ(GetVirtualKeyForChar(umlaut), 0xDE);
    // Shift held changes nothing: the unshifted layout is asked.
    kit::os::TranslateKeyEvent(SDL_SCANCODE_LSHIFT, KMOD_LSHIFT, true);
    ASSERT_TRUE(kit::os::IsKeyDownNow(0x10));
    EXPECT_EQ(GetVirtualKeyForChar(umlaut), 0xDE);
    EXPECT_EQ(GetVirtualKeyForChar(static_cast<char>(0xC4)), 0) << "capital A-umlaut needs Shift";
    EXPECT_EQ(GetVirtualKeyForChar(static_cast<char>(0xF6)), 0xBA);
    EXPECT_EQ(GetVirtualKeyForChar('z'), 'Z');
    EXPECT_EQ(GetVirtualKeyForChar('+'), 0x6B) << "the keypad key comes first";
    EXPECT_EQ(GetVirtualKeyForChar(0), 0);
}

TEST_F(KeyForCharTest, DefaultKeyMapFollowsTheLayout) {
    EXPECT_EQ(GetDefaultKey(0, 11), 0) << "no US key types o-umlaut";
    EXPECT_EQ(GetDefaultKey(0, 15), 0);
    kit::os::SetKeyboardLayoutQuery(German);
    EXPECT_EQ(GetDefaultKey(0, 11), 0xBA);
    EXPECT_EQ(GetDefaultKey(0, 15), 0xDE);
    EXPECT_EQ(GetDefaultKey(2, 7), 'W');
    EXPECT_EQ(GetDefaultKey(2, 13), 'W') << "duck and jack share W";
    EXPECT_EQ(GetDefaultKey(1, 16), 120);
    EXPECT_EQ(GetDefaultKey(3, 0), 0);
    EXPECT_EQ(GetDefaultKey(0, 17), 0);
}

// A profile's maps, as the save record keeps them.
class ProfileParameters : public InputParameters {
public:
    int keys[3][17] = {};
    int buttons[2][8] = {};
    bool IsTwoPlayer() const override { return true; }
    int GetJoypadMode(int) const override { return 0; }
    int GetKey(int layout, int action) const override { return keys[layout][action]; }
    int GetPadButton(int pad, int slot) const override { return buttons[pad][slot]; }
};

TEST(InputParametersTest, EmptyProfileMapsGiveTheDefaults) {
    EXPECT_FALSE(InputParameters::Get()->IsTwoPlayer());
    EXPECT_EQ(InputParameters::Get()->GetJoypadMode(1), 0);
    ProfileParameters profile;
    InputParameters::Install(&profile);
    EXPECT_EQ(GetBoundKey(2, 4), 16);
    EXPECT_EQ(GetBoundPadButton(1, 6), 5);
    profile.keys[2][4] = 'B';
    profile.buttons[0][0] = 7;
    EXPECT_EQ(GetBoundKey(2, 4), 'B');
    EXPECT_EQ(GetBoundKey(2, 5), 0) << "a bound profile keeps its unbound keys";
    EXPECT_EQ(GetBoundPadButton(0, 0), 7);
    EXPECT_EQ(GetBoundPadButton(1, 6), 0);
    EXPECT_EQ(GetBoundKey(-1, 0), 0);
    EXPECT_EQ(GetBoundKey(0, 17), 0);
    EXPECT_EQ(GetBoundPadButton(2, 0), InputParameters::kNoButton);
    InputParameters::Install(nullptr);
    EXPECT_EQ(GetBoundKey(2, 4), 16);
    EXPECT_EQ(GetBoundPadButton(0, 7), 4);
}

} // namespace
