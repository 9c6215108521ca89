#pragma once
// The mapper the shell registers at start-up: the mouse and raw key tests, for the
// editor and the free camera. Actions (the characters "4" to "A"):
//   52/53 cursor x/y, 54/55 movement this frame, 56/57/58 left/middle/right held
//   (1/16/2), 59 all held bits, 60/61/62 the same buttons gone down this frame,
//   63 all bits gone down, 64 the key whose code is passed as the player went down
//   this frame, 65 that key is held. Enabling the device "mouse" captures the mouse.
#include "core/InputMapper.h"

class KeyboardInput;
class MouseInput;

class InputMapperDefault : public InputMapper {
public:
    explicit InputMapperDefault(KeyboardInput* keyboard = nullptr, MouseInput* mouse = nullptr);

    const char* GetClassName() const override { return "InputMapperDefault"; }
    bool EnableDevice(const char* name) override;
    bool DisableDevice(const char* name) override;
    float GetValue(int action, int player) override;
    void Update(float) override {}
    // Movement, buttons and held keys; the cursor position alone is no input.
    bool AnyInput() override;

private:
    KeyboardInput* keyboard;
    MouseInput* mouse;
};
