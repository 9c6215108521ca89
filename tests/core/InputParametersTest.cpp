/*
 * Checks how characters are traced back to keys under different keyboard layouts, and when a
 * profile's key and pad maps give way to the default ones. The layouts are plain functions from
 * scancode to character, handed to the kit in place of the real keyboard. Layout query, key states
 * and installed parameters are global to the program, so each is put back after use.
 */
#include "core/InputParameters.h"
#include "core/GetVirtualKeyForChar.h"
#include "kit/os/keys.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <map>
#include <vector>

namespace {

// A German layout: umlauts beside L and P, Y and Z swapped, sharp s on the minus key.
int German(int scancode) {
    // Lists only the keys that differ from the layout SDL reports; other scancodes fall through to
    // SDL. The values are character codes, so 0xE4 is "ä".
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
    // Cleared before and after, because one test leaves Shift down.
    void SetUp() override { kit::os::ResetKeyStates(); }
    void TearDown() override {
        kit::os::SetKeyboardLayoutQuery({});
        kit::os::ResetKeyStates();
    }
};

TEST_F(KeyForCharTest, FindsTheKeyOfTheLayout) {
    kit::os::SetKeyboardLayoutQuery(German);
    const char umlaut = static_cast<char>(0xE4);
    // The table puts "ä" on the apostrophe scancode, and the virtual key of that position is 0xDE.
    EXPECT_EQ(GetVirtualKeyForChar(umlaut), 0xDE);
    // Shift held changes nothing: the unshifted layout is asked.
    kit::os::TranslateKeyEvent(SDL_SCANCODE_LSHIFT, KMOD_LSHIFT, true);
    // Makes sure Shift really counts as held; if it did not, the next check would pass without
    // showing anything.
    ASSERT_TRUE(kit::os::IsKeyDownNow(0x10));
    EXPECT_EQ(GetVirtualKeyForChar(umlaut), 0xDE);
    EXPECT_EQ(GetVirtualKeyForChar(static_cast<char>(0xC4)), 0) << "capital A-umlaut needs Shift";
    EXPECT_EQ(GetVirtualKeyForChar(static_cast<char>(0xF6)), 0xBA);
    // The table has 'z' on the Y position, yet the answer is 'Z': the virtual code of a letter key
    // follows the letter it types and not its place.
    EXPECT_EQ(GetVirtualKeyForChar('z'), 'Z');
    EXPECT_EQ(GetVirtualKeyForChar('+'), 0x6B) << "the keypad key comes first";
    EXPECT_EQ(GetVirtualKeyForChar(0), 0);
}

// Layouts as SDL reports them: the key code each scancode types with no modifier.
using Layout = int (*)(int scancode);

int Sdl(int scancode) { return SDL_GetKeyFromScancode(static_cast<SDL_Scancode>(scancode)); }

// The lookup shared by the layouts below: the table first, then SDL's own layout.
int FromTable(const std::map<int, int>& keys, int scancode) {
    auto found = keys.find(scancode);
    return found != keys.end() ? found->second : Sdl(scancode);
}

// French AZERTY: A/Q and Z/W swapped, M beside L, "," where US has M, "à" on the 0 key.
int Azerty(int scancode) {
    // "ù" (0xF9) on the apostrophe key is the mark that sets this layout apart. The Italian one
    // below has the same letter on another key and must be told apart by that.
    static const std::map<int, int> keys = {
        {SDL_SCANCODE_Q, 'a'}, {SDL_SCANCODE_A, 'q'},         {SDL_SCANCODE_W, 'z'},
        {SDL_SCANCODE_Z, 'w'}, {SDL_SCANCODE_SEMICOLON, 'm'}, {SDL_SCANCODE_M, ','},
        {SDL_SCANCODE_0, 0xE0}, {SDL_SCANCODE_APOSTROPHE, 0xF9},
    };
    return FromTable(keys, scancode);
}

int Spanish(int scancode) {
    static const std::map<int, int> keys = {{SDL_SCANCODE_SEMICOLON, 0xF1}, {SDL_SCANCODE_APOSTROPHE, 0xB4}};
    return FromTable(keys, scancode);
}

// Italian types "ù" too (beside Enter), which must not make it French.
int Italian(int scancode) {
    static const std::map<int, int> keys = {
        {SDL_SCANCODE_SEMICOLON, 0xF2}, {SDL_SCANCODE_APOSTROPHE, 0xE0}, {SDL_SCANCODE_BACKSLASH, 0xF9}};
    return FromTable(keys, scancode);
}

// A layout whose keys beside L type letters Windows-1252 does not have.
int Cyrillic(int scancode) {
    // Both codes are above 0xFF. Cut down to one byte they would turn into 0x36 and 0x4D, the
    // characters '6' and 'M', so they must be dropped as a whole.
    static const std::map<int, int> keys = {{SDL_SCANCODE_SEMICOLON, 0x0436}, {SDL_SCANCODE_APOSTROPHE, 0x044D}};
    return FromTable(keys, scancode);
}

TEST_F(KeyForCharTest, DefaultKeyMapsSuitTheKeyboardInUse) {
    // Codes of the keys right of L and right of N or M on a US keyboard. On the French layout the
    // key beside L types M and has the code 'M' instead.
    constexpr int kSemicolonKey = 0xBA, kApostropheKey = 0xDE, kCommaKey = 0xBC;
    struct Key {
        int layout, action, key;
    };
    struct Case {
        const char* name;
        Layout layout;
        int language;
        std::vector<Key> keys; // punch right and rear view of layout 0, and what the variant moves
    };
    // The French row shows the defaults following the place of a key: action 7 moves from 'M' to
    // the comma key, which is where a US keyboard has M, and action 11 takes 'M', the key beside
    // L. In the other rows action 11 stays on the semicolon key. German is reported as the neutral
    // language, and unknown letters end up as English.
    const Case cases[] = {
        {"German", German, kit::os::kLanguageNeutral, {{0, 11, kSemicolonKey}, {0, 15, kApostropheKey}, {0, 7, 'M'}}},
        {"US", Sdl, kit::os::kLanguageEnglish, {{0, 11, kSemicolonKey}, {0, 15, kApostropheKey}}},
        {"French",
         Azerty,
         kit::os::kLanguageFrench,
         {{0, 7, kCommaKey},
          {0, 11, 'M'},
          {0, 15, kApostropheKey},
          {1, 6, 'Z'},
          {1, 8, 'A'},
          {1, 10, 'Q'},
          {1, 11, 'D'},
          {1, 5, 'S'}}},
        {"Spanish", Spanish, kit::os::kLanguageSpanish, {{0, 11, kSemicolonKey}, {0, 15, kApostropheKey}}},
        {"Italian", Italian, kit::os::kLanguageItalian, {{0, 11, kSemicolonKey}, {0, 15, kApostropheKey}, {0, 7, 'M'}}},
        {"no such letters", Cyrillic, kit::os::kLanguageEnglish, {{0, 11, kSemicolonKey}, {0, 15, kApostropheKey}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Has to come before the lookups of the row, since the default keys are worked out from
        // the layout in use at the time of the call.
        kit::os::SetKeyboardLayoutQuery(c.layout);
        EXPECT_EQ(kit::os::KeyboardLanguage(), c.language);
        for (const Key& k : c.keys)
            EXPECT_EQ(GetDefaultKey(k.layout, k.action), k.key) << "layout " << k.layout << ", action " << k.action;
        // 0 means no key, so this makes sure that no layout variant leaves an action without a
        // default.
        for (int layout = 0; layout < InputParameters::kKeyLayouts; ++layout) {
            for (int action = 0; action < InputParameters::kKeyActions; ++action)
                EXPECT_NE(GetDefaultKey(layout, action), 0) << "layout " << layout << ", action " << action;
        }
        EXPECT_EQ(GetDefaultKey(2, 7), 'W');
        EXPECT_EQ(GetDefaultKey(2, 13), 'W') << "duck and jack share W";
    }
    EXPECT_EQ(GetDefaultKey(1, 16), 120);
    // A layout or an action just past the end gives 0, the same as an unbound key.
    EXPECT_EQ(GetDefaultKey(3, 0), 0);
    EXPECT_EQ(GetDefaultKey(0, 17), 0);
    // The index is the slot and the value the pad button, so slot 0 is button 2 and slot 6 is
    // button 5. The comparison runs over these eight entries and needs the default map to be at
    // least as long.
    const int pads[InputParameters::kPadSlots] = {2, 0, 1, 3, 6, 8, 5, 4};
    EXPECT_TRUE(std::equal(std::begin(pads), std::end(pads), std::begin(kDefaultPadMap)));
}

// A profile's maps, as the save record keeps them.
class ProfileParameters : public InputParameters {
public:
    // Indexed by layout and action, and below by pad and slot. All zeros is the state of a profile
    // without bindings of its own.
    int keys[3][17] = {};
    int buttons[2][8] = {};
    bool IsTwoPlayer() const override { return true; }
    int GetJoypadMode(int) const override { return 0; }
    // There is no range check here, so GetBoundKey and GetBoundPadButton have to refuse bad
    // indices before they ask.
    int GetKey(int layout, int action) const override { return keys[layout][action]; }
    int GetPadButton(int pad, int slot) const override { return buttons[pad][slot]; }
};

TEST(InputParametersTest, EmptyProfileMapsGiveTheDefaults) {
    // Without an installed object Get() still returns one, with one player and joypad mode 0.
    EXPECT_FALSE(InputParameters::Get()->IsTwoPlayer());
    EXPECT_EQ(InputParameters::Get()->GetJoypadMode(1), 0);
    ProfileParameters profile;
    InputParameters::Install(&profile);
    EXPECT_EQ(GetBoundKey(2, 4), 16);
    EXPECT_EQ(GetBoundPadButton(1, 6), 5);
    // One binding is enough to make a map count as the profile's own. The defaults are then gone
    // for the whole map: key 5 of layout 2 becomes 0, and slot 6 of pad 1 drops from 5 to 0
    // although only pad 0 was bound.
    profile.keys[2][4] = 'B';
    profile.buttons[0][0] = 7;
    EXPECT_EQ(GetBoundKey(2, 4), 'B');
    EXPECT_EQ(GetBoundKey(2, 5), 0) << "a bound profile keeps its unbound keys";
    EXPECT_EQ(GetBoundPadButton(0, 0), 7);
    EXPECT_EQ(GetBoundPadButton(1, 6), 0);
    EXPECT_EQ(GetBoundKey(-1, 0), 0);
    EXPECT_EQ(GetBoundKey(0, 17), 0);
    // For a pad that does not exist the answer is kNoButton.
    EXPECT_EQ(GetBoundPadButton(2, 0), InputParameters::kNoButton);
    // Takes back the pointer to the local profile before it goes out of scope, and the defaults
    // apply again.
    InputParameters::Install(nullptr);
    EXPECT_EQ(GetBoundKey(2, 4), 16);
    EXPECT_EQ(GetBoundPadButton(0, 7), 4);
}

} // namespace
