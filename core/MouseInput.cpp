/*
 * Turns mouse values that arrive at any time into one steady state per frame. The setters write
 * the incoming values, and Update moves current to previous and incoming to current, from which
 * movement and fresh presses follow; the getters change only with Update, or with SetPosition for
 * the position.
 */
#include "core/MouseInput.h"

#include "kit/os/window.h"

void MouseInput::SetState(int x, int y, int buttons) {
    if (x != -1)
        incomingX = x;
    if (y != -1)
        incomingY = y;
    if (buttons != -1)
        incomingButtons = buttons;
}

void MouseInput::SetWheel(int steps) { incomingWheel = steps; }

void MouseInput::SetPosition(int x, int y) {
    incomingX = currentX = previousX = x;
    incomingY = currentY = previousY = y;
}

void MouseInput::SetCaptured(bool capture) {
    if (capture == IsCaptured())
        return;
    captured = capture ? 1 : 0;
    kit::os::ShowCursor(!capture);
    kit::os::ConfineCursor(capture);
}

void MouseInput::GetPosition(int* x, int* y) const {
    *x = currentX;
    *y = currentY;
}

void MouseInput::GetDelta(int* outDx, int* outDy) const {
    *outDx = dx;
    *outDy = dy;
}

void MouseInput::GetButtons(int* bits) const { *bits = currentButtons; }

// Bits down now but not at the last Update: current 3 and previous 1 give 2.
void MouseInput::GetButtonsPressed(int* bits) const { *bits = currentButtons & ~previousButtons; }

bool MouseInput::Update(float /*dt*/) {
    // Must be read before previousX is overwritten: -1 marks the first Update, whose jump from 0
    // to the cursor must not count as movement.
    bool first = previousX == -1;
    previousX = currentX;
    previousY = currentY;
    currentX = incomingX;
    currentY = incomingY;
    previousButtons = currentButtons;
    currentButtons = incomingButtons;
    wheel = incomingWheel;
    incomingWheel = 0;
    dx = first ? 0 : currentX - previousX;
    dy = first ? 0 : currentY - previousY;
    return true;
}
