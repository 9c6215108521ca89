#pragma once
// kit::input: the game controllers (pads), polled once a frame into a state laid out
// like a DirectInput joystick: six axes and two sliders in -127..127, four point-of-view
// values in hundredths of a degree (centre 0xFFFFFFFF), 32 buttons (0 or 0x80).
//
// A pad SDL's game-controller database knows is laid out one fixed way (south button
// first, start at 9, right stick on Z/Rz, triggers on the sliders); any other keeps the
// device's own order. Pads keep their slots: a removed pad reads as released (zero axes
// and buttons, centred point of view), the same device plugged in again refills its
// slot, a new one is appended. No SDL type appears here; kit/input/null.h feeds pads
// of the caller's in place of the devices.
#include <cstdint>
#include <string>

namespace kit::input {

constexpr int kPadButtons = 32;
constexpr int kPadPovs = 4;
constexpr uint32_t kPovCentred = 0xFFFFFFFFu;

struct PadState {
    int32_t x = 0, y = 0, z = 0;
    int32_t rx = 0, ry = 0, rz = 0;
    int32_t sliders[2] = {0, 0};
    uint32_t pov[kPadPovs] = {kPovCentred, kPovCentred, kPovCentred, kPovCentred};
    uint8_t buttons[kPadButtons] = {};
};

// Starts SDL's joystick and game-controller subsystems and finds the attached pads.
// False when SDL cannot start them (no pads then; Update and the queries stay safe).
// Calling it again only looks for new pads.
bool Init();
// Polls every pad and follows pads plugged in or out.
void Update();
// Closes every pad and stops the subsystems.
void Shutdown();

// Slots ever filled since Init (removed pads keep theirs).
int PadCount();
bool IsPadAttached(int index);
// The state of the last Update; a released state for a removed pad or a bad index.
PadState GetPadState(int index);
// The device's name, "" for a bad index.
std::string GetPadName(int index);
// True when the pad is read through the game-controller layout.
bool IsControllerLayout(int index);

// Axis value of SDL's -32768..32767 range in -127..127 (rounded, clamped).
int32_t ScaleAxis(int value);

} // namespace kit::input
