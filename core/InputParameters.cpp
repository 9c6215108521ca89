/*
 * Decides which virtual key or pad button stands behind an action. GetBoundKey and
 * GetBoundPadButton ask the installed source, or a built-in one when none is installed, and use
 * the default maps while the source's map is entirely zero. Default keys are resolved in steps: a
 * row for the keyboard language, then a neutral row, then the fixed table. Both lookups check
 * their indices first, because the tables and sources behind them are indexed directly.
 */
#include "core/InputParameters.h"

#include "core/GetVirtualKeyForChar.h"
#include "kit/os/keys.h"

namespace {

constexpr int kUp = 38, kDown = 40, kLeft = 37, kRight = 39, kControl = 17, kShift = 16, kSpace = 32;
constexpr int kF5 = 116, kF9 = 120;
// The keys beside L and the semicolon key on a US keyboard (kit/os's codes).
constexpr int kSemicolonKey = 0xBA, kApostropheKey = 0xDE;
constexpr int kNoKey = 0;

// Actions of the default map that change with the keyboard layout.
constexpr int kStoppie = 6, kDuck = 7, kFinishLeft = 8, kPunchLeft = 10, kPunchRight = 11, kRearView = 15;

// A default key that depends on the keyboard layout: the key that types a character
// (Windows-1252), or a fixed virtual key.
struct KeyVariant {
    int language;
    int layout;
    int action;
    int character;  // 0: the virtual key below
    int virtualKey;
};

constexpr int kOUmlaut = 0xF6, kAUmlaut = 0xE4, kNTilde = 0xF1, kUGrave = 0xF9, kOGrave = 0xF2,
              kAGrave = 0xE0;

// The neutral rows serve every language without a row of its own for that key.
constexpr KeyVariant kKeyVariants[] = {
    {kit::os::kLanguageNeutral, 0, kPunchRight, kOUmlaut, 0},
    {kit::os::kLanguageNeutral, 0, kRearView, kAUmlaut, 0},
    {kit::os::kLanguageEnglish, 0, kPunchRight, ';', 0},
    {kit::os::kLanguageEnglish, 0, kRearView, '\'', 0},
    {kit::os::kLanguageSpanish, 0, kPunchRight, kNTilde, 0},
    {kit::os::kLanguageSpanish, 0, kRearView, 0, kApostropheKey},
    {kit::os::kLanguageFrench, 0, kDuck, ',', 0},
    {kit::os::kLanguageFrench, 0, kPunchRight, 'm', 0},
    {kit::os::kLanguageFrench, 0, kRearView, kUGrave, 0},
    {kit::os::kLanguageFrench, 1, kStoppie, 'z', 0},
    {kit::os::kLanguageFrench, 1, kFinishLeft, 'a', 0},
    {kit::os::kLanguageFrench, 1, kPunchLeft, 'q', 0},
    {kit::os::kLanguageFrench, 1, kPunchRight, 'd', 0},
    {kit::os::kLanguageItalian, 0, kPunchRight, kOGrave, 0},
    {kit::os::kLanguageItalian, 0, kRearView, kAGrave, 0},
};

// Matches the language exactly; the second try with the neutral language belongs to GetDefaultKey.
const KeyVariant* FindVariant(int language, int layout, int action) {
    for (const KeyVariant& row : kKeyVariants) {
        if (row.language == language && row.layout == layout && row.action == action)
            return &row;
    }
    return nullptr;
}

int ResolveVariant(const KeyVariant& row) {
    // The result can be 0 when the keyboard has no key for the character, and GetDefaultKey then
    // takes the fixed table.
    return row.character != 0 ? GetVirtualKeyForChar(static_cast<char>(row.character)) : row.virtualKey;
}

bool IsInMap(int layout, int action) {
    return layout >= 0 && layout < InputParameters::kKeyLayouts && action >= 0 &&
           action < InputParameters::kKeyActions;
}

// Answers while nothing is installed. GetPadButton indexes the table unchecked, so callers must
// keep the slot in range, as GetBoundPadButton does.
class DefaultInputParameters : public InputParameters {
public:
    bool IsTwoPlayer() const override { return false; }
    int GetJoypadMode(int) const override { return 0; }
    int GetKey(int layout, int action) const override { return GetDefaultKey(layout, action); }
    int GetPadButton(int, int slot) const override { return kDefaultPadMap[slot]; }
};

DefaultInputParameters defaultSource;
// A borrowed pointer: the installed object must stay alive until another source or null is
// installed.
InputParameters* installed = nullptr;

// One non-zero key in any layout makes the whole map count as the profile's. From then on a 0
// elsewhere means unbound and is not replaced by a default.
bool KeyMapIsEmpty(const InputParameters* source) {
    for (int layout = 0; layout < InputParameters::kKeyLayouts; ++layout) {
        for (int action = 0; action < InputParameters::kKeyActions; ++action) {
            if (source->GetKey(layout, action) != 0)
                return false;
        }
    }
    return true;
}

// Button 0 is a real button, so a single 0 cannot mean "not set"; only zeros in all slots of both
// pads do. A map filled with kNoButton is not empty and leaves the pads unbound.
bool PadMapIsEmpty(const InputParameters* source) {
    for (int pad = 0; pad < InputParameters::kPads; ++pad) {
        for (int slot = 0; slot < InputParameters::kPadSlots; ++slot) {
            if (source->GetPadButton(pad, slot) != 0)
                return false;
        }
    }
    return true;
}

} // namespace

// Actions: accelerate, brake, steer left, steer right, boost, wheelie, stoppie, duck,
// finish left, finish right, punch left, punch right, fire, jack, scout, rear view, camera.
const int kDefaultKeyMap[InputParameters::kKeyLayouts][InputParameters::kKeyActions] = {
    {kUp, kDown, kLeft, kRight, kControl, 'L', 'O', 'M', 'I', 'P', 'K', kSemicolonKey, '9', 'J', '0', kApostropheKey, kF5},
    {'T', 'G', 'F', 'H', kSpace, 'S', 'W', 'C', 'Q', 'E', 'A', 'D', '2', kShift, '3', 'R', kF9},
    {kUp, kDown, kLeft, kRight, kShift, 'X', 'S', 'W', 'Q', 'E', 'A', 'D', kSpace, 'W', kControl, '1', kF5},
};

// One map serves both pads. The 0 in slot 1 binds fire to button 0.
const int kDefaultPadMap[InputParameters::kPadSlots] = {2, 0, 1, 3, 6, 8, 5, 4};

int GetDefaultKey(int layout, int action) { return GetDefaultKey(layout, action, kit::os::KeyboardLanguage()); }

int GetDefaultKey(int layout, int action, int language) {
    if (!IsInMap(layout, action))
        return kNoKey;
    // French with layout 1 and action 6 finds its own row, 'z'. Italian has no such row and there
    // is no neutral one either, so the table's 'W' is used.
    const KeyVariant* row = FindVariant(language, layout, action);
    if (!row)
        row = FindVariant(kit::os::kLanguageNeutral, layout, action);
    const int key = row ? ResolveVariant(*row) : kNoKey;
    // If the neutral row for layout 0, action 11 finds no key that types its character, the
    // table's kSemicolonKey takes its place.
    return key != kNoKey ? key : kDefaultKeyMap[layout][action];
}

// Does not return null, so callers use the result without a test.
InputParameters* InputParameters::Get() { return installed ? installed : &defaultSource; }

void InputParameters::Install(InputParameters* source) { installed = source; }

int GetBoundKey(int layout, int action) {
    if (!IsInMap(layout, action))
        return kNoKey;
    const InputParameters* source = InputParameters::Get();
    // Checked on every query, so a profile that gains its keys later takes effect without a new
    // Install.
    if (KeyMapIsEmpty(source))
        return GetDefaultKey(layout, action);
    return source->GetKey(layout, action);
}

int GetBoundPadButton(int pad, int slot) {
    if (pad < 0 || pad >= InputParameters::kPads || slot < 0 || slot >= InputParameters::kPadSlots) {
        return InputParameters::kNoButton;
    }
    const InputParameters* source = InputParameters::Get();
    if (PadMapIsEmpty(source))
        return kDefaultPadMap[slot];
    return source->GetPadButton(pad, slot);
}
