/*
 * Turns one pad's polled state into per-frame values that the getters merely read. Update first
 * moves the last frame's state, axes, buttons and directions into their previous copies, then
 * derives the new ones. It has to run once per frame, since the pressed and released bits are the
 * difference between two successive calls.
 */
#include "core/JoystickInput.h"

#include "core/InputParameters.h"

namespace {
constexpr float kAxisScale = 1.0f / 127.0f;
constexpr float kDirectionThreshold = 0.5f;
} // namespace

JoystickInput::JoystickInput(int padIndex) : index(padIndex) {}

bool JoystickInput::Init() { return kit::input::IsPadAttached(index); }

float JoystickInput::GetAxis(int axis) const { return axis >= 0 && axis < 4 ? axes[axis] : 0.0f; }

float JoystickInput::GetPreviousAxis(int axis) const {
    return axis >= 0 && axis < 4 ? previousAxes[axis] : 0.0f;
}

uint32_t JoystickInput::GetPov(int pov) const {
    return pov >= 0 && pov < kit::input::kPadPovs ? current.pov[pov] : kit::input::kPovCentred;
}

uint32_t JoystickInput::GetPreviousPov(int pov) const {
    return pov >= 0 && pov < kit::input::kPadPovs ? previous.pov[pov] : kit::input::kPovCentred;
}

int JoystickInput::TakeNewestButton() {
    int button = newestButton;
    newestButton = -1;
    return button;
}

bool JoystickInput::Update(float /*dt*/) {
    previous = current;
    current = kit::input::GetPadState(index);

    for (int axis = 0; axis < 4; ++axis)
        previousAxes[axis] = axes[axis];
    previousDirections = directions;
    newestButton = -1;
    previousButtons = buttons;
    buttons = 0;
    for (int button = 0; button < kit::input::kPadButtons; ++button) {
        if (current.buttons[button] == 0)
            continue;
        uint32_t bit = 1u << button;
        buttons |= bit;
        // Only a button that was up last frame counts. The loop climbs, so buttons 2 and 5 going
        // down together leave 5.
        if ((previousButtons & bit) == 0)
            newestButton = button;
    }

    // Pads past the second use the first pad's mode.
    int mode = InputParameters::Get()->GetJoypadMode(index == 1 ? 1 : 0);
    int32_t raw[4] = {current.x, current.y, current.z, current.rz};
    // Mode 1 takes the fourth axis from the first slider and moves rz to the third.
    if (mode == 1) {
        raw[2] = current.rz;
        raw[3] = current.sliders[0];
    }
    directions = 0;
    for (int axis = 0; axis < 4; ++axis) {
        axes[axis] = static_cast<float>(raw[axis]) * kAxisScale;
        // Both tests are strict: raw 64 gives 0.504 and sets a bit, raw 63 gives 0.496 and sets
        // none.
        if (axes[axis] < -kDirectionThreshold)
            directions |= 1u << (16 + 2 * axis);
        if (axes[axis] > kDirectionThreshold)
            directions |= 1u << (17 + 2 * axis);
    }
    return true;
}
