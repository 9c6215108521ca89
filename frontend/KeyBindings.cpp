#include "frontend/KeyBindings.h"

#include <iterator>

namespace {
// By key action: accelerate, brake, steer left, steer right, boost, wheelie, stoppie,
// duck, finish left, finish right, punch left, punch right, fire, jack, scout, rear
// view, camera. The steering, the tricks, the finishing moves and the punches are the
// sticks' and triggers' (9 onwards); the others take a button slot.
constexpr int kPadControlOfKeyAction[] = {6, 7, 9, 10, 0, 11, 12, 13, 14, 15, 16, 17, 1, 2, 3, 4, 5};
} // namespace

void InitKeyBindings() {}

std::string ReplaceKeyPlaceholders(const std::string& text) { return text; }

int GetPadControlForKeyAction(int action) {
    if (action < 0 || action >= int(std::size(kPadControlOfKeyAction))) {
        return kNoPadControl;
    }
    return kPadControlOfKeyAction[action];
}
