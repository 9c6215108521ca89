// The names of the controls: a virtual key's name as the screens show it (the names
// that depend on the language as "%id%" text placeholders, which the screens expand),
// the control that serves a key action for a player, race times and pad buttons.
#include "frontend/BrisanMenu.h"

#include "core/InputParameters.h"
#include "core/StringUtil.h"
#include "core/TextFormat.h"
#include "frontend/KeyBindings.h"
#include "game/GameParameters.h"
#include "kit/input/input.h"
#include "kit/os/keys.h"
#include "render/TextManager.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <iterator>

namespace {
constexpr const char* kUnboundName = "---";
constexpr const char* kNoKeyName = "-";
constexpr const char* kUntypedKeyName = "?";
constexpr int kUnboundKey = -1, kNoKey = 0, kLastVirtualKey = 255;
constexpr int kFirstDigitKey = '0', kLastDigitKey = '9', kFirstLetterKey = 'A', kLastLetterKey = 'Z';
// Characters below this (and Delete) print nothing: such keys are named "?".
constexpr int kFirstPrintingCharacter = 32, kDeleteCharacter = 127;

// Keys named by a text or by a fixed character.
struct NamedKey {
    int key;
    const char* name;
};
constexpr NamedKey kNamedKeys[] = {
    {8, "%60109%"},   // Backspace
    {9, "%60116%"},   // Tab
    {13, "%60108%"},  // Enter
    {16, "%60105%"},  // Shift
    {17, "%60104%"},  // Ctrl
    {18, "%60106%"},  // Alt
    {20, "%60117%"},  // Caps Lock
    {32, "%60107%"},  // Space
    {33, "%60114%"},  // Page Up
    {34, "%60115%"},  // Page Down
    {35, "%60113%"},  // End
    {36, "%60112%"},  // Home
    {37, "%60102%"},  // Left
    {38, "%60100%"},  // Up
    {39, "%60103%"},  // Right
    {40, "%60101%"},  // Down
    {45, "%60110%"},  // Insert
    {46, "%60111%"},  // Delete
    {160, "%60137%"}, // left Shift
    {161, "%60138%"}, // right Shift
    {162, "%60139%"}, // left Ctrl
    {163, "%60140%"}, // right Ctrl
    {164, "%60141%"}, // left Alt
    {165, "%60142%"}, // right Alt
    {187, "+"},
    {188, ","},
    {189, "-"},
    {190, "."},
};
// Keys named by the text of their code + kKeyRangeText: the numeric keypad's 0 to 9 and
// F1 to F12.
struct KeyRange {
    int first, last;
};
constexpr KeyRange kTextNamedKeys[] = {{96, 105}, {112, 123}};
constexpr int kKeyRangeText = 60031;
constexpr const char* kTextPlaceholder = "%%%d%%";

// A placeholder is "%" + a text id of at most seven digits + "%"; "%%" stands for text 0.
constexpr char kPlaceholderMark = '%';
constexpr size_t kMaxPlaceholderDigits = 7;
constexpr int kEmptyPlaceholderText = 0;

// The fixed pad controls are named by the text kFixedPadControlText + the control.
constexpr int kFixedPadControlText = 60191;
// Pad buttons: kButtonText with the button's number (from 1), kNoButtonText for a slot
// without one (a button above kLastPadButton).
constexpr int kButtonText = 3253, kNoButtonText = 3254;
constexpr int kLastPadButton = 30;
constexpr int kNoPadButton = -1;

// Race times: minutes with kMinuteUnitText, seconds and hundredths with kSecondUnitText.
constexpr int kMinuteUnitText = 20727, kSecondUnitText = 20728;
constexpr int kSecondsPerMinute = 60;
constexpr int kHundredths = 100;
constexpr int kOnePlayerLayout = 2;

std::string Text(int id) { return TextManager::Instance()->GetText(id); }

// The text a placeholder name stands for; any other name as it is.
std::string ExpandPlaceholder(const std::string& name) {
    if (name.size() < 2 || name.front() != kPlaceholderMark) {
        return name;
    }
    const size_t close = name.find(kPlaceholderMark, 1);
    const size_t digits = close == std::string::npos ? 0 : close - 1;
    if (close == 1) {
        return Text(kEmptyPlaceholderText);
    }
    if (digits == 0 || digits > kMaxPlaceholderDigits ||
        !std::all_of(name.begin() + 1, name.begin() + long(close), [](char c) { return c >= '0' && c <= '9'; })) {
        return name;
    }
    return Text(std::atoi(name.c_str() + 1));
}

bool AnyPadAttached() {
    for (int pad = 0; pad < kit::input::PadCount(); ++pad) {
        if (kit::input::IsPadAttached(pad)) {
            return true;
        }
    }
    return false;
}

std::string PadControlName(int player, int action) {
    const int control = GetPadControlForKeyAction(action);
    if (control >= kFirstFixedPadControl && control <= kLastFixedPadControl) {
        return Text(kFixedPadControlText + control);
    }
    if (control < 0 || control >= kPadButtonSlots) {
        return kUnboundName;
    }
    return BrisanMenu::FormatButtonName(GetBoundPadButton(player, control));
}

std::string KeyboardControlName(int player, int action) {
    const bool twoPlayers = GameParameters::Instance()->player_count == 2;
    const int layout = twoPlayers && (player == 0 || player == 1) ? player : kOnePlayerLayout;
    return ExpandPlaceholder(BrisanMenu::GetKeyName(GetBoundKey(layout, action)));
}
} // namespace

std::string BrisanMenu::GetKeyName(int virtualKey) {
    if (virtualKey == kUnboundKey) {
        return kUnboundName;
    }
    if (virtualKey == kNoKey) {
        return kNoKeyName;
    }
    if (virtualKey < kNoKey || virtualKey > kLastVirtualKey) {
        return kUntypedKeyName;
    }
    if ((virtualKey >= kFirstDigitKey && virtualKey <= kLastDigitKey) ||
        (virtualKey >= kFirstLetterKey && virtualKey <= kLastLetterKey)) {
        return std::string(1, char(virtualKey));
    }
    for (const NamedKey& named : kNamedKeys) {
        if (named.key == virtualKey) {
            return named.name;
        }
    }
    for (const KeyRange& range : kTextNamedKeys) {
        if (virtualKey >= range.first && virtualKey <= range.last) {
            return StringUtil::Format(kTextPlaceholder, virtualKey + kKeyRangeText);
        }
    }
    const int typed = kit::os::KeyCharacter(virtualKey);
    if (typed < kFirstPrintingCharacter || typed == kDeleteCharacter) {
        return kUntypedKeyName;
    }
    return std::string(1, char(typed));
}

std::string BrisanMenu::GetKeyText(int player, int action) {
    if (action < 0 || action >= GameParameters::kKeyActions) {
        return kUnboundName;
    }
    return AnyPadAttached() ? PadControlName(player, action) : KeyboardControlName(player, action);
}

std::string BrisanMenu::FormatRaceTime(float seconds) {
    if (!std::isfinite(seconds) || seconds < 0.0f) {
        return kUnboundName;
    }
    // Whole hundredths first, so that 1.15 (stored as 1.1499999) reads 15: the allowance
    // is 0.001 hundredths, or half the float's step where that is more.
    const double step = double(std::nextafter(seconds, 2.0f * seconds + 1.0f)) - double(seconds);
    const long long hundredths = (long long)(double(seconds) * kHundredths + std::max(0.001, 51.0 * step));
    const long long whole = hundredths / kHundredths;
    return StringUtil::Format("%01lld", whole / kSecondsPerMinute) + Text(kMinuteUnitText) +
           StringUtil::Format(" %02lld.%02lld", whole % kSecondsPerMinute, hundredths % kHundredths) +
           Text(kSecondUnitText);
}

std::string BrisanMenu::FormatButtonName(int button) {
    if (button <= kNoPadButton) {
        return kUnboundName;
    }
    if (button > kLastPadButton) {
        return Text(kNoButtonText);
    }
    return FormatText(Text(kButtonText), {TextArgument(button + 1)});
}
