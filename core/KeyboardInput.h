#pragma once
// The keyboard as the game reads it: the state of the 256 virtual keys, fed by the
// render window's key messages at any time and turned into this frame's held,
// pressed and released keys once per frame by Update (the frame step calls it before
// the game update). It only records; the input mappers turn keys into actions.
#include "core/Singleton.h"

#include <bitset>
#include <cstdint>
#include <vector>

class KeyboardInput : public Singleton<KeyboardInput> {
public:
    static constexpr int kKeys = 256;
    static constexpr int kHistory = 100; // the last byte stays 0: 99 keys remembered
    static constexpr int kTypedKeysPerFrame = 16; // more keys going down in one frame are dropped

    KeyboardInput() = default;
    ~KeyboardInput() override = default;

    // From the window's key-down and key-up messages; codes outside 0-255 are ignored.
    void OnKeyDown(int virtualKey);
    void OnKeyUp(int virtualKey);

    bool IsDown(int virtualKey) const;
    bool WasPressed(int virtualKey) const;
    bool WasReleased(int virtualKey) const;

    // Takes this frame's keys: the incoming keys become the held ones, with the left
    // and right Shift and Control keys (160-163) from the live key state. A key that
    // went down and up again since the last Update is held for this frame.
    bool Update(float dt);

    // The highest key that went down (up) this frame, 0 for none; the menus read the
    // pressed key and clear it once they have used it.
    int GetLastPressed() const { return lastPressed; }
    int TakeLastPressed();
    int GetLastReleased() const { return lastReleased; }
    // The last key that received a key-down message.
    int GetLastKeyDown() const { return lastKeyDown; }
    // Most recently released keys, newest first, ending with 0.
    const uint8_t* GetReleaseHistory() const { return history; }
    // The keys that went down since the Update before this frame's, in the order they
    // went down: a key tapped twice comes twice, two keys tapped within one frame both
    // come, and a key held down comes once (the window's repeated key-downs are not new).
    const std::vector<int>& GetTypedKeys() const { return typedKeys; }

    // The live-state query for 160-163 (kit::os::IsKeyDownNow by default).
    using LiveKeyQuery = bool (*)(int virtualKey);
    void SetLiveKeyQuery(LiveKeyQuery query);

private:
    static bool InRange(int virtualKey) { return virtualKey >= 0 && virtualKey < kKeys; }

    std::bitset<kKeys> incoming, downSinceUpdate, current, previous, pressed, released;
    int lastPressed = 0;
    int lastReleased = 0;
    int lastKeyDown = 0;
    uint8_t history[kHistory] = {};
    std::vector<int> incomingTyped, typedKeys;
    LiveKeyQuery liveKeyQuery = nullptr;
};
