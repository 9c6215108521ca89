#include "kit/os/keys.h"

#include <SDL.h>

#include <algorithm>
#include <array>
#include <iterator>
#include <cstring>
#include <utility>

namespace kit::os {

namespace {

// Virtual-key codes used by name below.
constexpr int kShift = 0x10, kControl = 0x11, kAlt = 0x12;
constexpr int kLeftShift = 0xA0, kRightShift = 0xA1, kLeftControl = 0xA2, kRightControl = 0xA3,
              kLeftAlt = 0xA4, kRightAlt = 0xA5;

struct KeyEntry {
    SDL_Scancode scancode;
    int virtualKey;
};

// Keys that map by position. Letters are in the table too: they give the layout's
// letter when the layout puts one there (see LayoutLetter).
constexpr KeyEntry kPositionTable[] = {
    {SDL_SCANCODE_A, 0x41},
    {SDL_SCANCODE_B, 0x42},
    {SDL_SCANCODE_C, 0x43},
    {SDL_SCANCODE_D, 0x44},
    {SDL_SCANCODE_E, 0x45},
    {SDL_SCANCODE_F, 0x46},
    {SDL_SCANCODE_G, 0x47},
    {SDL_SCANCODE_H, 0x48},
    {SDL_SCANCODE_I, 0x49},
    {SDL_SCANCODE_J, 0x4A},
    {SDL_SCANCODE_K, 0x4B},
    {SDL_SCANCODE_L, 0x4C},
    {SDL_SCANCODE_M, 0x4D},
    {SDL_SCANCODE_N, 0x4E},
    {SDL_SCANCODE_O, 0x4F},
    {SDL_SCANCODE_P, 0x50},
    {SDL_SCANCODE_Q, 0x51},
    {SDL_SCANCODE_R, 0x52},
    {SDL_SCANCODE_S, 0x53},
    {SDL_SCANCODE_T, 0x54},
    {SDL_SCANCODE_U, 0x55},
    {SDL_SCANCODE_V, 0x56},
    {SDL_SCANCODE_W, 0x57},
    {SDL_SCANCODE_X, 0x58},
    {SDL_SCANCODE_Y, 0x59},
    {SDL_SCANCODE_Z, 0x5A},
    {SDL_SCANCODE_1, 0x31},
    {SDL_SCANCODE_2, 0x32},
    {SDL_SCANCODE_3, 0x33},
    {SDL_SCANCODE_4, 0x34},
    {SDL_SCANCODE_5, 0x35},
    {SDL_SCANCODE_6, 0x36},
    {SDL_SCANCODE_7, 0x37},
    {SDL_SCANCODE_8, 0x38},
    {SDL_SCANCODE_9, 0x39},
    {SDL_SCANCODE_0, 0x30},
    {SDL_SCANCODE_F1, 0x70},
    {SDL_SCANCODE_F2, 0x71},
    {SDL_SCANCODE_F3, 0x72},
    {SDL_SCANCODE_F4, 0x73},
    {SDL_SCANCODE_F5, 0x74},
    {SDL_SCANCODE_F6, 0x75},
    {SDL_SCANCODE_F7, 0x76},
    {SDL_SCANCODE_F8, 0x77},
    {SDL_SCANCODE_F9, 0x78},
    {SDL_SCANCODE_F10, 0x79},
    {SDL_SCANCODE_F11, 0x7A},
    {SDL_SCANCODE_F12, 0x7B},
    {SDL_SCANCODE_F13, 0x7C},
    {SDL_SCANCODE_F14, 0x7D},
    {SDL_SCANCODE_F15, 0x7E},
    {SDL_SCANCODE_F16, 0x7F},
    {SDL_SCANCODE_F17, 0x80},
    {SDL_SCANCODE_F18, 0x81},
    {SDL_SCANCODE_F19, 0x82},
    {SDL_SCANCODE_F20, 0x83},
    {SDL_SCANCODE_F21, 0x84},
    {SDL_SCANCODE_F22, 0x85},
    {SDL_SCANCODE_F23, 0x86},
    {SDL_SCANCODE_F24, 0x87},
    {SDL_SCANCODE_ESCAPE, 0x1B},
    {SDL_SCANCODE_RETURN, 0x0D},
    {SDL_SCANCODE_KP_ENTER, 0x0D},
    {SDL_SCANCODE_SPACE, 0x20},
    {SDL_SCANCODE_BACKSPACE, 0x08},
    {SDL_SCANCODE_TAB, 0x09},
    {SDL_SCANCODE_CAPSLOCK, 0x14},
    {SDL_SCANCODE_LEFT, 0x25},
    {SDL_SCANCODE_UP, 0x26},
    {SDL_SCANCODE_RIGHT, 0x27},
    {SDL_SCANCODE_DOWN, 0x28},
    {SDL_SCANCODE_INSERT, 0x2D},
    {SDL_SCANCODE_DELETE, 0x2E},
    {SDL_SCANCODE_HOME, 0x24},
    {SDL_SCANCODE_END, 0x23},
    {SDL_SCANCODE_PAGEUP, 0x21},
    {SDL_SCANCODE_PAGEDOWN, 0x22},
    {SDL_SCANCODE_PRINTSCREEN, 0x2C},
    {SDL_SCANCODE_SCROLLLOCK, 0x91},
    {SDL_SCANCODE_PAUSE, 0x13},
    {SDL_SCANCODE_NUMLOCKCLEAR, 0x90},
    {SDL_SCANCODE_KP_DIVIDE, 0x6F},
    {SDL_SCANCODE_KP_MULTIPLY, 0x6A},
    {SDL_SCANCODE_KP_MINUS, 0x6D},
    {SDL_SCANCODE_KP_PLUS, 0x6B},
    {SDL_SCANCODE_LGUI, 0x5B},
    {SDL_SCANCODE_RGUI, 0x5C},
    {SDL_SCANCODE_APPLICATION, 0x5D},
    {SDL_SCANCODE_SEMICOLON, 0xBA},
    {SDL_SCANCODE_EQUALS, 0xBB},
    {SDL_SCANCODE_COMMA, 0xBC},
    {SDL_SCANCODE_MINUS, 0xBD},
    {SDL_SCANCODE_PERIOD, 0xBE},
    {SDL_SCANCODE_SLASH, 0xBF},
    {SDL_SCANCODE_GRAVE, 0xC0},
    {SDL_SCANCODE_LEFTBRACKET, 0xDB},
    {SDL_SCANCODE_BACKSLASH, 0xDC},
    {SDL_SCANCODE_RIGHTBRACKET, 0xDD},
    {SDL_SCANCODE_APOSTROPHE, 0xDE},
    {SDL_SCANCODE_NONUSBACKSLASH, 0xE2},
    {SDL_SCANCODE_LSHIFT, kShift},
    {SDL_SCANCODE_RSHIFT, kShift},
    {SDL_SCANCODE_LCTRL, kControl},
    {SDL_SCANCODE_RCTRL, kControl},
    {SDL_SCANCODE_LALT, kAlt},
    {SDL_SCANCODE_RALT, kAlt},
};

// Keypad keys: code with NumLock on, code with NumLock off (navigation, as Windows).
struct KeypadEntry {
    SDL_Scancode scancode;
    int withNumLock, withoutNumLock;
};
constexpr KeypadEntry kKeypadTable[] = {
    {SDL_SCANCODE_KP_0, 0x60, 0x2D}, {SDL_SCANCODE_KP_1, 0x61, 0x23},      {SDL_SCANCODE_KP_2, 0x62, 0x28},
    {SDL_SCANCODE_KP_3, 0x63, 0x22}, {SDL_SCANCODE_KP_4, 0x64, 0x25},      {SDL_SCANCODE_KP_5, 0x65, 0x0C},
    {SDL_SCANCODE_KP_6, 0x66, 0x27}, {SDL_SCANCODE_KP_7, 0x67, 0x24},      {SDL_SCANCODE_KP_8, 0x68, 0x26},
    {SDL_SCANCODE_KP_9, 0x69, 0x21}, {SDL_SCANCODE_KP_PERIOD, 0x6E, 0x2E},
};

// The punctuation keys by the character a layout puts on them (US positions): a
// letter position whose layout types one of these gives its code, as on Windows
// (AZERTY's key to the right of N types "," and is the comma key).
constexpr std::pair<char, int> kPunctuationByCharacter[] = {
    {';', 0xBA}, {'=', 0xBB}, {',', 0xBC},  {'-', 0xBD}, {'.', 0xBE},  {'/', 0xBF},
    {'`', 0xC0}, {'[', 0xDB}, {'\\', 0xDC}, {']', 0xDD}, {'\'', 0xDE},
};

struct Tables {
    std::array<int, SDL_NUM_SCANCODES> position{};
    std::array<int, SDL_NUM_SCANCODES> keypadOn{}, keypadOff{};
    Tables() {
        for (const KeyEntry& entry : kPositionTable)
            position[entry.scancode] = entry.virtualKey;
        for (const KeypadEntry& entry : kKeypadTable) {
            keypadOn[entry.scancode] = entry.withNumLock;
            keypadOff[entry.scancode] = entry.withoutNumLock;
        }
    }
};

const Tables& GetTables() {
    static const Tables tables;
    return tables;
}

KeyboardLayoutQuery& LayoutQuery() {
    static KeyboardLayoutQuery query;
    return query;
}

// What a US keyboard types on the character keys: the answer while SDL has no keymap
// (before the video subsystem starts).
int UsKey(int scancode) {
    if (scancode >= SDL_SCANCODE_A && scancode <= SDL_SCANCODE_Z)
        return 'a' + (scancode - SDL_SCANCODE_A);
    if (scancode >= SDL_SCANCODE_1 && scancode <= SDL_SCANCODE_9)
        return '1' + (scancode - SDL_SCANCODE_1);
    switch (scancode) {
    case SDL_SCANCODE_0:
        return '0';
    case SDL_SCANCODE_RETURN:
        return SDLK_RETURN;
    case SDL_SCANCODE_ESCAPE:
        return SDLK_ESCAPE;
    case SDL_SCANCODE_BACKSPACE:
        return SDLK_BACKSPACE;
    case SDL_SCANCODE_TAB:
        return SDLK_TAB;
    case SDL_SCANCODE_SPACE:
        return ' ';
    case SDL_SCANCODE_MINUS:
        return '-';
    case SDL_SCANCODE_EQUALS:
        return '=';
    case SDL_SCANCODE_LEFTBRACKET:
        return '[';
    case SDL_SCANCODE_RIGHTBRACKET:
        return ']';
    case SDL_SCANCODE_BACKSLASH:
        return '\\';
    case SDL_SCANCODE_NONUSBACKSLASH:
        return '\\';
    case SDL_SCANCODE_SEMICOLON:
        return ';';
    case SDL_SCANCODE_APOSTROPHE:
        return '\'';
    case SDL_SCANCODE_GRAVE:
        return '`';
    case SDL_SCANCODE_COMMA:
        return ',';
    case SDL_SCANCODE_PERIOD:
        return '.';
    case SDL_SCANCODE_SLASH:
        return '/';
    default:
        return SDL_SCANCODE_TO_KEYCODE(scancode);
    }
}

int LayoutKey(int scancode) {
    const KeyboardLayoutQuery& query = LayoutQuery();
    int key = query ? query(scancode) : SDL_GetKeyFromScancode(static_cast<SDL_Scancode>(scancode));
    return key != SDLK_UNKNOWN ? key : UsKey(scancode);
}

bool IsLetterPosition(int scancode) { return scancode >= SDL_SCANCODE_A && scancode <= SDL_SCANCODE_Z; }

// Live state: per scancode the code it went down with (0 = up), per virtual key the
// number of scancodes holding it (Enter and keypad Enter share a code).
struct LiveState {
    std::array<uint8_t, SDL_NUM_SCANCODES> heldAs{};
    std::array<uint8_t, 256> holders{};
};

LiveState& Live() {
    static LiveState state;
    return state;
}

// The left/right code kept in the live state besides the message code.
int SideCode(int scancode) {
    switch (scancode) {
    case SDL_SCANCODE_LSHIFT:
        return kLeftShift;
    case SDL_SCANCODE_RSHIFT:
        return kRightShift;
    case SDL_SCANCODE_LCTRL:
        return kLeftControl;
    case SDL_SCANCODE_RCTRL:
        return kRightControl;
    case SDL_SCANCODE_LALT:
        return kLeftAlt;
    case SDL_SCANCODE_RALT:
        return kRightAlt;
    default:
        return 0;
    }
}

} // namespace

void SetKeyboardLayoutQuery(KeyboardLayoutQuery query) { LayoutQuery() = std::move(query); }

int VirtualKeyForScancode(int scancode, bool numLock) {
    if (scancode <= 0 || scancode >= SDL_NUM_SCANCODES)
        return 0;
    const Tables& tables = GetTables();
    if (tables.keypadOn[scancode] != 0)
        return numLock ? tables.keypadOn[scancode] : tables.keypadOff[scancode];
    int code = tables.position[scancode];
    if (code == 0)
        return 0;
    // Keys of the character block follow the layout where it puts a letter on them.
    int layoutKey = LayoutKey(scancode);
    if (layoutKey >= 'a' && layoutKey <= 'z')
        return layoutKey - 'a' + 'A';
    if (layoutKey >= 'A' && layoutKey <= 'Z')
        return layoutKey;
    if (IsLetterPosition(scancode)) {
        for (const auto& [character, punctuation] : kPunctuationByCharacter) {
            if (layoutKey == character)
                return punctuation;
        }
    }
    return code;
}

int TranslateKeyEvent(int scancode, unsigned modifiers, bool pressed) {
    if (scancode <= 0 || scancode >= SDL_NUM_SCANCODES)
        return 0;
    LiveState& live = Live();
    int side = SideCode(scancode);
    if (pressed) {
        if (live.heldAs[scancode] != 0)
            return live.heldAs[scancode]; // auto-repeat
        int code = VirtualKeyForScancode(scancode, (modifiers & KMOD_NUM) != 0);
        if (code == 0)
            return 0;
        live.heldAs[scancode] = static_cast<uint8_t>(code);
        ++live.holders[code];
        if (side != 0)
            ++live.holders[side];
        return code;
    }
    int code = live.heldAs[scancode];
    if (code == 0) {
        // Released without a press seen (held when the window opened): still a message.
        return VirtualKeyForScancode(scancode, (modifiers & KMOD_NUM) != 0);
    }
    live.heldAs[scancode] = 0;
    if (live.holders[code] > 0)
        --live.holders[code];
    if (side != 0 && live.holders[side] > 0)
        --live.holders[side];
    return code;
}

bool IsKeyDownNow(int virtualKey) {
    if (virtualKey < 0 || virtualKey > 255)
        return false;
    return Live().holders[virtualKey] != 0;
}

void ResetKeyStates() { Live() = LiveState{}; }

int Windows1252FromUnicode(uint32_t codePoint) {
    // Code points of 0x80-0x9F in Windows-1252 (0 where the code page has a gap).
    static constexpr uint16_t kHighBlock[32] = {
        0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
        0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
        0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};
    if (codePoint < 0x80 || (codePoint >= 0xA0 && codePoint <= 0xFF))
        return static_cast<int>(codePoint);
    if (codePoint == 0)
        return 0;
    for (int i = 0; i < 32; ++i) {
        if (kHighBlock[i] != 0 && kHighBlock[i] == codePoint)
            return 0x80 + i;
    }
    return 0;
}

namespace {

int KeypadCharacter(int virtualKey) {
    // Keypad keys type their character with NumLock on, whatever the layout.
    if (virtualKey >= 0x60 && virtualKey <= 0x69)
        return '0' + (virtualKey - 0x60);
    switch (virtualKey) {
    case 0x6A:
        return '*';
    case 0x6B:
        return '+';
    case 0x6D:
        return '-';
    case 0x6E:
        return '.';
    case 0x6F:
        return '/';
    default:
        return 0;
    }
}

// The character a key of the position table types, 0 for none. Key codes with the
// scancode bit set are keys without a character; Delete (127) types none either.
int CharacterOfScancode(int scancode) {
    int layoutKey = LayoutKey(scancode);
    if (layoutKey <= 0 || (layoutKey & SDLK_SCANCODE_MASK) != 0 || layoutKey == SDLK_DELETE)
        return 0;
    return Windows1252FromUnicode(static_cast<uint32_t>(layoutKey));
}

} // namespace

int KeyCharacter(int virtualKey) {
    if (virtualKey <= 0 || virtualKey > 255)
        return 0;
    if (int keypad = KeypadCharacter(virtualKey))
        return keypad;
    for (const KeyEntry& entry : kPositionTable) {
        if (VirtualKeyForScancode(entry.scancode, true) != virtualKey)
            continue;
        if (int character = CharacterOfScancode(entry.scancode))
            return character;
    }
    return 0;
}

void KeyCharacters(int (&characters)[256]) {
    for (int key = 0; key < 256; ++key)
        characters[key] = KeypadCharacter(key);
    for (const KeyEntry& entry : kPositionTable) {
        int key = VirtualKeyForScancode(entry.scancode, true);
        if (key > 0 && characters[key] == 0)
            characters[key] = CharacterOfScancode(entry.scancode);
    }
}

int KeyboardLanguage() {
    // Windows-1252 codes of the letters that tell the layouts apart, in the order asked.
    struct Probe {
        int character;
        int language;
    };
    static constexpr Probe kProbes[] = {
        {0xF6, kLanguageNeutral}, // ö
        {0xF1, kLanguageSpanish}, // ñ
        {0xF2, kLanguageItalian}, // ò: Italian types ù too
        {0xF9, kLanguageFrench},  // ù: French types à too
        {0xE0, kLanguageItalian}, // à
    };
    int characters[256];
    KeyCharacters(characters);
    for (const Probe& probe : kProbes) {
        if (std::find(std::begin(characters), std::end(characters), probe.character) != std::end(characters))
            return probe.language;
    }
    return kLanguageEnglish;
}

} // namespace kit::os
