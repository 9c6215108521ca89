#pragma once
// kit::os keys: the keyboard as the game sees it, Windows virtual-key codes (0-255).
// Key maps are stored in save files by these numbers, so the translation from SDL's
// scancodes is one fixed table: letters follow the keyboard layout (as on Windows, the
// code is the upper-case letter the key carries), every other key maps by position.
//
// The window's message code calls TranslateKeyEvent for every key event; it keeps the
// live state of each key, which IsKeyDownNow answers at any moment (the left/right
// Shift, Control and Alt codes 160-165 included, while messages carry 16/17/18).
// No SDL type appears here.
#include <cstdint>
#include <functional>

namespace kit::os {

// The keyboard layout: for a scancode, the SDL key code the key produces with no
// modifier (a Unicode code point for keys that type a character). By default SDL's
// own answer; tests install a layout of their own. An empty function restores SDL's.
using KeyboardLayoutQuery = std::function<int(int scancode)>;
void SetKeyboardLayoutQuery(KeyboardLayoutQuery query);

// The virtual-key code of a key's messages (Shift 16, Control 17, Alt 18), 0 for a key
// that sends no message. Keypad keys give digits with NumLock on, navigation codes off.
int VirtualKeyForScancode(int scancode, bool numLock);

// Translates one key event (SDL scancode, SDL modifier bits of the event, down or up)
// into the code of its message, 0 when the key sends none, and updates the live state.
// A key is released with the code it was pressed with.
int TranslateKeyEvent(int scancode, unsigned modifiers, bool pressed);

// Live state of a virtual key from the events translated so far (16/17/18 are down
// while either side is down).
bool IsKeyDownNow(int virtualKey);

// Forgets every held key (tests; a new window).
void ResetKeyStates();

// The Windows-1252 character the key types with no modifier under the current layout,
// 0 when it types none.
int KeyCharacter(int virtualKey);
// KeyCharacter of every virtual key at once (index = virtual-key code).
void KeyCharacters(int (&characters)[256]);

// The primary language of the keyboard layout, as Windows numbers them, probed from
// what the layout types (Linux has no layout language): a key that types "ö" gives
// kLanguageNeutral (no variant of a default key map), else "ñ" Spanish, else "ò"
// Italian (whose layout types "ù" as well), else "ù" French (which types "à" as
// well), else "à" Italian, else English.
constexpr int kLanguageNeutral = 0;
constexpr int kLanguageEnglish = 9;
constexpr int kLanguageSpanish = 10;
constexpr int kLanguageFrench = 12;
constexpr int kLanguageItalian = 16;
int KeyboardLanguage();

// Windows-1252 code of a Unicode code point (the 0x80-0x9F block included), 0 when the
// code page has no such character.
int Windows1252FromUnicode(uint32_t codePoint);

} // namespace kit::os
