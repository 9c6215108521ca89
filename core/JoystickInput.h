#pragma once
// One game controller (pad) as the game reads it, polled once a frame: the raw state
// (axes -127..127, point-of-view values, 32 buttons), the held, pressed and released
// button bits, four axis values of about -1..1 chosen by the pad's joypad mode, and
// direction bits for the menus:
//   bit 16 / 17: first axis below -0.5 / above 0.5;  bits 18 / 19: second axis;
//   bits 20 / 21: third axis;                         bits 22 / 23: fourth axis.
// A removed pad reads as released until it is plugged in again.
#include "kit/input/input.h"

#include <cstdint>

class JoystickInput {
public:
    // The kit's pad of the same index (tests feed it through kit/input/null.h).
    explicit JoystickInput(int index);
    virtual ~JoystickInput() = default;

    // True when the pad is there to be read.
    bool Init();
    bool Update(float dt);

    int GetIndex() const { return index; }
    float GetAxis(int axis) const; // 0-3, 0 outside
    float GetPreviousAxis(int axis) const;
    uint32_t GetButtons() const { return buttons; }
    uint32_t GetPreviousButtons() const { return previousButtons; }
    uint32_t GetButtonsPressed() const { return buttons & ~previousButtons; }
    uint32_t GetButtonsReleased() const { return previousButtons & ~buttons; }
    uint32_t GetDirections() const { return directions; }
    uint32_t GetPreviousDirections() const { return previousDirections; }
    uint32_t GetPov(int pov) const; // 0-3, centred outside
    uint32_t GetPreviousPov(int pov) const;
    const kit::input::PadState& GetState() const { return current; }

    // The button that went down this frame (the highest when several did), -1 for none;
    // the menus read it and clear it once they have used it.
    int GetNewestButton() const { return newestButton; }
    int TakeNewestButton();

private:
    int index;
    kit::input::PadState current, previous;
    uint32_t buttons = 0, previousButtons = 0;
    uint32_t directions = 0, previousDirections = 0;
    float axes[4] = {}, previousAxes[4] = {};
    int newestButton = -1;
};
