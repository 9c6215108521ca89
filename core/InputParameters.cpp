#include "core/InputParameters.h"

#include "core/GetVirtualKeyForChar.h"

namespace {

constexpr int kUp = 38, kDown = 40, kLeft = 37, kRight = 39, kControl = 17, kShift = 16, kSpace = 32;
constexpr int kF5 = 116, kF9 = 120;
// Layout 0's keys that depend on the keyboard layout: the characters they type.
constexpr int kPunchRight = 11, kRearView = 15;
constexpr char kPunchRightChar = static_cast<char>(0xF6); // ö
constexpr char kRearViewChar = static_cast<char>(0xE4);   // ä

class DefaultInputParameters : public InputParameters {
public:
    bool IsTwoPlayer() const override { return false; }
    int GetJoypadMode(int) const override { return 0; }
    int GetKey(int layout, int action) const override { return GetDefaultKey(layout, action); }
    int GetPadButton(int, int slot) const override { return kDefaultPadMap[slot]; }
};

DefaultInputParameters defaultSource;
InputParameters* installed = nullptr;

bool KeyMapIsEmpty(const InputParameters* source) {
    for (int layout = 0; layout < InputParameters::kKeyLayouts; ++layout) {
        for (int action = 0; action < InputParameters::kKeyActions; ++action) {
            if (source->GetKey(layout, action) != 0)
                return false;
        }
    }
    return true;
}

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
    {kUp, kDown, kLeft, kRight, kControl, 'L', 'O', 'M', 'I', 'P', 'K', 0, '9', 'J', '0', 0, kF5},
    {'T', 'G', 'F', 'H', kSpace, 'S', 'W', 'C', 'Q', 'E', 'A', 'D', '2', kShift, '3', 'R', kF9},
    {kUp, kDown, kLeft, kRight, kShift, 'X', 'S', 'W', 'Q', 'E', 'A', 'D', kSpace, 'W', kControl, '1', kF5},
};

const int kDefaultPadMap[InputParameters::kPadSlots] = {2, 0, 1, 3, 6, 8, 5, 4};

int GetDefaultKey(int layout, int action) {
    if (layout < 0 || layout >= InputParameters::kKeyLayouts || action < 0 ||
        action >= InputParameters::kKeyActions) {
        return 0;
    }
    if (layout == 0 && action == kPunchRight)
        return GetVirtualKeyForChar(kPunchRightChar);
    if (layout == 0 && action == kRearView)
        return GetVirtualKeyForChar(kRearViewChar);
    return kDefaultKeyMap[layout][action];
}

InputParameters* InputParameters::Get() { return installed ? installed : &defaultSource; }

void InputParameters::Install(InputParameters* source) { installed = source; }

int GetBoundKey(int layout, int action) {
    if (layout < 0 || layout >= InputParameters::kKeyLayouts || action < 0 ||
        action >= InputParameters::kKeyActions) {
        return 0;
    }
    const InputParameters* source = InputParameters::Get();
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
