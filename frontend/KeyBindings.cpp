#include "frontend/KeyBindings.h"

#include "frontend/BrisanMenu.h"
#include "game/GameParameters.h"

#include <iterator>

namespace {

// In key-action order.
const char* const kKeyActionNames[] = {
    "KEY_ACCELERATE_WOOSY", "KEY_BRAKE",       "KEY_STEER_LEFT",   "KEY_STEER_RIGHT",  "KEY_BOOST",
    "KEY_WHEELIE",          "KEY_STOPPIE",     "KEY_DUCK",         "KEY_FINISH_LEFT",  "KEY_FINISH_RIGHT",
    "KEY_PUNCH_LEFT",       "KEY_PUNCH_RIGHT", "KEY_FIRE",         "KEY_JACK",         "KEY_SCOUT",
    "KEY_REAR",             "KEY_CAMERA",
};
static_assert(std::size(kKeyActionNames) == GameParameters::kKeyActions);

constexpr char kPlaceholderMark = '%';
constexpr int kNoKeyAction = -1;
// Texts name the first player's controls.
constexpr int kNamedPlayer = 0;

// By key action: accelerate, brake, steer left, steer right, boost, wheelie, stoppie,
// duck, finish left, finish right, punch left, punch right, fire, jack, scout, rear
// view, camera. The steering, the tricks, the finishing moves and the punches are the
// sticks' and triggers' (9 onwards); the others take a button slot.
constexpr int kPadControlOfKeyAction[] = {6, 7, 9, 10, 0, 11, 12, 13, 14, 15, 16, 17, 1, 2, 3, 4, 5};

} // namespace

void InitKeyBindings() {
    GameParameters* parameters = GameParameters::Instance();
    for (int action = 0; action < GameParameters::kKeyActions; ++action)
        parameters->keyActionNames[action] = kKeyActionNames[action];
}

int FindKeyActionByName(const std::string& name) {
    for (int action = 0; action < GameParameters::kKeyActions; ++action) {
        if (name == kKeyActionNames[action])
            return action;
    }
    return kNoKeyAction;
}

bool ReplaceKeyPlaceholder(std::string& text) {
    const size_t open = text.find(kPlaceholderMark);
    if (open == std::string::npos)
        return false;
    const size_t close = text.find(kPlaceholderMark, open + 1);
    if (close == std::string::npos)
        return false;
    const std::string name = text.substr(open + 1, close - open - 1);
    const int action = FindKeyActionByName(name);
    const bool found = action != kNoKeyAction;
    const std::string replacement = found ? BrisanMenu::GetKeyText(kNamedPlayer, action) : name;
    text = text.substr(0, open) + replacement + text.substr(close + 1);
    return found;
}

bool ReplaceKeyPlaceholders(std::string& text) {
    int replaced = 0;
    while (replaced < kMaxKeyPlaceholders && ReplaceKeyPlaceholder(text))
        ++replaced;
    return replaced > 0;
}

int GetPadControlForKeyAction(int action) {
    if (action < 0 || action >= int(std::size(kPadControlOfKeyAction))) {
        return kNoPadControl;
    }
    return kPadControlOfKeyAction[action];
}
