#include "core/KeyboardInput.h"

#include "kit/os/keys.h"

#include <cstring>

namespace {
// The sided Shift and Control keys the window messages report only as 16 and 17.
constexpr int kSidedKeys[] = {160, 161, 162, 163};
} // namespace

void KeyboardInput::OnKeyDown(int virtualKey) {
    if (!InRange(virtualKey))
        return;
    const bool repeated = incoming.test(virtualKey);
    if (!repeated && incomingTyped.size() < size_t(kTypedKeysPerFrame))
        incomingTyped.push_back(virtualKey);
    incoming.set(virtualKey);
    downSinceUpdate.set(virtualKey);
    lastKeyDown = virtualKey;
}

void KeyboardInput::OnKeyUp(int virtualKey) {
    if (!InRange(virtualKey))
        return;
    incoming.reset(virtualKey);
}

bool KeyboardInput::IsDown(int virtualKey) const { return InRange(virtualKey) && current.test(virtualKey); }

bool KeyboardInput::WasPressed(int virtualKey) const {
    return InRange(virtualKey) && pressed.test(virtualKey);
}

bool KeyboardInput::WasReleased(int virtualKey) const {
    return InRange(virtualKey) && released.test(virtualKey);
}

int KeyboardInput::TakeLastPressed() {
    int key = lastPressed;
    lastPressed = 0;
    return key;
}

void KeyboardInput::SetLiveKeyQuery(LiveKeyQuery query) { liveKeyQuery = query; }

bool KeyboardInput::Update(float /*dt*/) {
    pressed.reset();
    released.reset();
    lastPressed = 0;
    lastReleased = 0;
    // A key pressed and let go again between two frames (a tap during a slow frame)
    // is held for this one frame, so that it is pressed once and never lost.
    current = incoming | downSinceUpdate;
    downSinceUpdate.reset();
    typedKeys.swap(incomingTyped);
    incomingTyped.clear();
    LiveKeyQuery live = liveKeyQuery ? liveKeyQuery : kit::os::IsKeyDownNow;
    for (int key : kSidedKeys)
        current.set(key, live(key));
    for (int key = 0; key < kKeys; ++key) {
        if (current.test(key) && !previous.test(key)) {
            pressed.set(key);
            lastPressed = key;
        } else if (!current.test(key) && previous.test(key)) {
            released.set(key);
            lastReleased = key;
        }
    }
    previous = current;
    if (lastReleased != 0) {
        std::memmove(history + 1, history, kHistory - 2);
        history[0] = static_cast<uint8_t>(lastReleased);
        history[kHistory - 1] = 0;
    }
    return true;
}
