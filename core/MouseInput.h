#pragma once
// The mouse as the game reads it: cursor position in client pixels, movement, the
// buttons as MK bits (1 left, 2 right, 16 middle) and wheel steps. The window's mouse
// messages fill the incoming values; while the mouse is captured the frame step feeds
// the cursor's screen position and puts the cursor back to the window centre. Update
// takes the incoming values as this frame's.
#include "core/Singleton.h"

#include <cstdint>

class MouseInput : public Singleton<MouseInput> {
public:
    MouseInput() = default;
    ~MouseInput() override = default;

    // Each argument other than -1 replaces the incoming value.
    void SetState(int x, int y, int buttons);
    void SetWheel(int steps);
    // Incoming, current and previous position all become the point.
    void SetPosition(int x, int y);
    // Hides the cursor and keeps it inside the window while captured; shows and frees
    // it on release. The system counts shows and hides, so calls come in pairs: a
    // repeated call with the same flag changes nothing.
    void SetCaptured(bool captured);
    bool IsCaptured() const { return captured != 0; }

    void GetPosition(int* x, int* y) const;
    void GetDelta(int* dx, int* dy) const;
    void GetButtons(int* bits) const;
    void GetButtonsPressed(int* bits) const;
    int GetWheel() const { return wheel; }

    bool Update(float dt);

private:
    int32_t incomingButtons = 0, incomingX = 0, incomingY = 0, incomingWheel = 0;
    int32_t previousX = -1, previousY = -1;
    int32_t currentX = 0, currentY = 0;
    int32_t dx = 0, dy = 0;
    int32_t previousButtons = 0, currentButtons = 0;
    int32_t wheel = 0;
    uint8_t captured = 0;
};
