/*
 * Keeps one JoystickInput for each pad slot the kit reports; once Init has succeeded, Update polls
 * the kit first, so pads found then are added and updated in the same call.
 */
#include "core/DXInput.h"

#include "core/Debug.h"
#include "kit/input/input.h"

DXInput::~DXInput() = default;

bool DXInput::Init() {
    if (!kit::input::Init()) {
        DebugError("DirectInput8Create failed\n");
        return false;
    }
    started = true;
    AddNewPads();
    return true;
}

// kitPads is both the next slot to wrap and the number done, so a falling pad count removes
// nothing.
void DXInput::AddNewPads() {
    for (; kitPads < kit::input::PadCount(); ++kitPads) {
        auto joystick = std::make_unique<JoystickInput>(kitPads);
        joystick->Init();
        AddJoystick(std::move(joystick));
    }
}

JoystickInput* DXInput::AddJoystick(std::unique_ptr<JoystickInput> joystick) {
    joysticks.push_back(std::move(joystick));
    return joysticks.back().get();
}

void DXInput::Update(float dt) {
    if (started) {
        kit::input::Update();
        AddNewPads();
    }
    for (auto& joystick : joysticks)
        joystick->Update(dt);
}

bool DXInput::Shutdown() {
    joysticks.clear();
    // A later Init must wrap the slots from 0 again.
    kitPads = 0;
    if (started)
        kit::input::Shutdown();
    started = false;
    return true;
}

JoystickInput* DXInput::GetJoystick(int index) const {
    return index >= 0 && index < GetJoystickCount() ? joysticks[index].get() : nullptr;
}
