/*
 * Answers the numbered actions 52 to 65 from raw mouse and key state and gives kNotHandled for
 * other numbers. GetValue reads the mouse afresh on each call, so no input state is kept here, and
 * AnyInput is built on it plus a scan of the key codes. Enabling and disabling respond to the
 * device name "mouse" alone.
 */
#include "core/InputMapperDefault.h"

#include "core/KeyboardInput.h"
#include "core/MouseInput.h"

#include <cstring>

namespace {
// Masks into the mouse's button word. A single-button action returns the masked bit and not 1, so
// a held middle button reads as 16.0; test such answers against zero.
constexpr int kLeftButton = 1, kRightButton = 2, kMiddleButton = 16;
} // namespace

InputMapperDefault::InputMapperDefault(KeyboardInput* keyboardInput, MouseInput* mouseInput)
    : keyboard(keyboardInput ? keyboardInput : KeyboardInput::Instance()),
      mouse(mouseInput ? mouseInput : MouseInput::Instance()) {}

bool InputMapperDefault::EnableDevice(const char* name) {
    if (!name || std::strcmp(name, "mouse") != 0)
        return false;
    mouse->SetCaptured(true);
    return true;
}

bool InputMapperDefault::DisableDevice(const char* name) {
    if (!name || std::strcmp(name, "mouse") != 0)
        return false;
    mouse->SetCaptured(false);
    return true;
}

float InputMapperDefault::GetValue(int action, int player) {
    int x = 0, y = 0, dx = 0, dy = 0, held = 0, down = 0;
    mouse->GetPosition(&x, &y);
    mouse->GetDelta(&dx, &dy);
    mouse->GetButtons(&held);
    mouse->GetButtonsPressed(&down);
    switch (action) {
    case 52:
        return static_cast<float>(x);
    case 53:
        return static_cast<float>(y);
    case 54:
        return static_cast<float>(dx);
    case 55:
        return static_cast<float>(dy);
    case 56:
        return static_cast<float>(held & kLeftButton);
    case 57:
        return static_cast<float>(held & kMiddleButton);
    case 58:
        return static_cast<float>(held & kRightButton);
    case 59:
        return static_cast<float>(held);
    case 60:
        return static_cast<float>(down & kLeftButton);
    case 61:
        return static_cast<float>(down & kMiddleButton);
    case 62:
        return static_cast<float>(down & kRightButton);
    case 63:
        return static_cast<float>(down);
    case 64:
        return keyboard->WasPressed(player) ? 1.0f : 0.0f;
    case 65:
        return keyboard->IsDown(player) ? 1.0f : 0.0f;
    default:
        return kNotHandled;
    }
}

bool InputMapperDefault::AnyInput() {
    // Starts at 54 because a resting cursor at x = 300 would otherwise count as input, and stops
    // at 63 because 64 and 65 would take the player argument 0 as a key code.
    for (int action = 54; action <= 63; ++action) {
        if (GetValue(action, 0) != 0.0f)
            return true;
    }
    for (int key = 0; key < KeyboardInput::kKeys; ++key) {
        if (keyboard->IsDown(key))
            return true;
    }
    return false;
}
