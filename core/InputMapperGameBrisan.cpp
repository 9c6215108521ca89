#include "core/InputMapperGameBrisan.h"

#include "core/DXInput.h"
#include "core/Debug.h"
#include "core/GetVirtualKeyForChar.h"
#include "core/InputParameters.h"
#include "core/KeyboardInput.h"
#include "core/MathUtil.h"

#include <cmath>
#include <cstring>
#include <string>

// [SECTION] constants
namespace {

// Key actions of the key map.
enum KeyAction {
    kKeyAccelerate,
    kKeyBrake,
    kKeySteerLeft,
    kKeySteerRight,
    kKeyBoost,
    kKeyWheelie,
    kKeyStoppie,
    kKeyDuck,
    kKeyFinishLeft,
    kKeyFinishRight,
    kKeyPunchLeft,
    kKeyPunchRight,
    kKeyFire,
    kKeyJack,
    kKeyScout,
    kKeyRear,
    kKeyCamera,
};
// Pad button slots of the pad map.
enum PadSlot {
    kSlotBoost,
    kSlotFire,
    kSlotJack,
    kSlotScout,
    kSlotRear,
    kSlotCamera,
    kSlotAccelerate,
    kSlotBrake
};

// Fixed pad buttons of the menus.
constexpr int kButtonSelect = 0, kButtonBack = 1, kButtonPause = 9;
constexpr int kButtonUp = 12, kButtonRight = 13, kButtonDown = 14, kButtonLeft = 15;
// Direction bits (see JoystickInput).
constexpr uint32_t kDirLeft = 1u << 16, kDirRight = 1u << 17, kDirUp = 1u << 18, kDirDown = 1u << 19;
// D-pad positions in hundredths of a degree.
constexpr int kPovUp = 0, kPovRight = 9000, kPovDown = 18000, kPovLeft = 27000;

// Virtual keys.
constexpr int kVkBack = 8, kVkReturn = 13, kVkShift = 16, kVkEscape = 27, kVkSpace = 32;
constexpr int kVkLeft = 37, kVkUp = 38, kVkRight = 39, kVkDown = 40, kVkLeftShift = 160;
constexpr int kVkF1 = 112;
// Debug actions 38 to 48: left Shift and F9, F8 ... F1, F10, F11.
constexpr int kDebugKeys[] = {kVkF1 + 8, kVkF1 + 7, kVkF1 + 6, kVkF1 + 5, kVkF1 + 4, kVkF1 + 3,
                              kVkF1 + 2, kVkF1 + 1, kVkF1 + 0, kVkF1 + 9, kVkF1 + 10};

constexpr float kDeadZone = 0.2f;
constexpr float kDeadZoneScale = 1.25f;
constexpr float kDuckThreshold = -0.4f;
constexpr float kPunchThreshold = 0.5f;
constexpr float kGestureRadius = 0.7f;
constexpr int kGestureSamples = 11;
constexpr float kGestureTurn = 1.7453291f; // 100 degrees
constexpr float kAnyInputFloor = -100.0f;
constexpr int kLastAction = 74;

// Characters typed through the punctuation table (Windows-1252), then the terminator.
constexpr unsigned char kPunctuation[InputMapperGameBrisan::kPunctuationKeys] = {
    '!', '$', '%', '&', '/', '(', ')', '?', '+', '\'', '-', '.', ',', ';', ':', '"', 228,
    246, 252, 196, 214, 220, 223, 229, 197, 233, 232,  244, 226, 156, 231, 201, 206, 224,
    234, 235, 238, 239, 249, 251, 252, 255, 241, 250,  237, 243, 161, 176, 225, 0,
};
constexpr char kTypedKeys[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";

float ApplyDeadZone(float value) {
    float magnitude = std::fabs(value);
    if (magnitude < kDeadZone)
        return 0.0f;
    return (value < 0.0f ? -1.0f : 1.0f) * (magnitude - kDeadZone) * kDeadZoneScale;
}

float Flag(bool on) { return on ? 1.0f : 0.0f; }

bool HasBit(uint32_t bits, int bit) { return bit >= 0 && bit < 32 && (bits & (1u << bit)) != 0; }

} // namespace

// [SECTION] construction and devices
InputMapperGameBrisan::InputMapperGameBrisan(KeyboardInput* keyboardInput, DXInput* padInput)
    : keyboard(keyboardInput ? keyboardInput : KeyboardInput::Instance()),
      pads(padInput ? padInput : DXInput::Instance()) {
    for (Player& player : players)
        ClearAngles(player);
    for (int i = 0; i < kPunctuationKeys; ++i)
        punctuationKeys[i] = GetVirtualKeyForChar(static_cast<char>(kPunctuation[i]));
}

void InputMapperGameBrisan::ClearAngles(Player& player) { player.angles.assign(kAngleHistory, kNoAngle); }

bool InputMapperGameBrisan::SetDevice(const char* name, bool enable) {
    if (!name)
        return false;
    size_t length = std::strlen(name);
    int player = 0;
    std::string base = name;
    if (length > 0 && name[length - 1] >= '0' && name[length - 1] <= '9') {
        player = name[length - 1] - '1';
        base = length >= 2 ? base.substr(0, length - 2) : std::string();
    }
    if (player >= 0 && player < kPlayers && base == "bike controls")
        players[player].enabled = enable;
    return false;
}

bool InputMapperGameBrisan::EnableDevice(const char* name) { return SetDevice(name, true); }

bool InputMapperGameBrisan::DisableDevice(const char* name) { return SetDevice(name, false); }

// [SECTION] pads
void InputMapperGameBrisan::Update(float /*dt*/) {
    int count = pads->GetJoystickCount();
    if (count <= 0)
        return;
    for (int index = 0; index < count && index < kPlayers; ++index) {
        const JoystickInput* pad = pads->GetJoystick(index);
        Player& player = players[index];
        float raw[4];
        for (int axis = 0; axis < 4; ++axis) {
            player.previousAxes[axis] = player.axes[axis];
            raw[axis] = pad->GetAxis(axis);
        }
        player.buttons = pad->GetButtons();
        player.previousButtons = pad->GetPreviousButtons();
        player.pressed = pad->GetButtonsPressed();
        player.released = pad->GetButtonsReleased();
        player.directions = pad->GetDirections();
        player.newDirections = player.directions & ~pad->GetPreviousDirections();
        DebugTrace("Axis Values: X1 = %f, Y1 = %f, X2 = %f, Y2 = %f \n", raw[0], raw[1], raw[2], raw[3]);
        for (int axis = 0; axis < 4; ++axis)
            player.axes[axis] = ApplyDeadZone(raw[axis]);

        // The D-pad moved to one of the four directions this frame.
        uint32_t pov = pad->GetPov(0);
        bool direction = pov == kPovUp || pov == kPovRight || pov == kPovDown || pov == kPovLeft;
        player.dpadEvent = direction && pov != pad->GetPreviousPov(0) ? static_cast<int>(pov) : -1;

        if (static_cast<int>(player.angles.size()) >= kAngleHistory)
            player.angles.pop_front();
        float third = player.axes[2], fourth = player.axes[3];
        player.angles.push_back(std::sqrt(third * third + fourth * fourth) > kGestureRadius
                                    ? std::atan2(third, fourth)
                                    : kNoAngle);
    }
}

// A stick turn over the eleven oldest angles: steadily falling through positive
// angles (right) or rising through negative ones (left), by more than 100 degrees.
bool InputMapperGameBrisan::FinishingMove(int index, int direction, bool consume) {
    Player& player = players[index];
    if (static_cast<int>(player.angles.size()) < kGestureSamples)
        return false;
    for (int i = 0; i < kGestureSamples; ++i) {
        if (!(player.angles[i] > kNoAngle))
            return false;
    }
    for (int i = 1; i < kGestureSamples; ++i) {
        float angle = player.angles[i], before = player.angles[i - 1];
        bool steady = direction > 0 ? (angle >= 0.0f && angle <= before) : (angle <= 0.0f && angle >= before);
        if (!steady)
            return false;
    }
    if (!(std::fabs(AngleDifference(player.angles[0], player.angles[kGestureSamples - 1])) > kGestureTurn))
        return false;
    if (consume)
        ClearAngles(player);
    return true;
}

// [SECTION] actions
bool InputMapperGameBrisan::KeyHeld(int player, int action) const {
    int layout = InputParameters::Get()->IsTwoPlayer() ? player : 2;
    int key = GetBoundKey(layout, action);
    return key != 0 && keyboard->IsDown(key);
}

bool InputMapperGameBrisan::KeyPressed(int player, int action) const {
    int layout = InputParameters::Get()->IsTwoPlayer() ? player : 2;
    int key = GetBoundKey(layout, action);
    return key != 0 && keyboard->WasPressed(key);
}

bool InputMapperGameBrisan::SlotHeld(int player, int slot) const {
    int button = GetBoundPadButton(player, slot);
    return button != InputParameters::kNoButton && HasBit(players[player].buttons, button);
}

bool InputMapperGameBrisan::SlotPressed(int player, int slot) const {
    int button = GetBoundPadButton(player, slot);
    return button != InputParameters::kNoButton && HasBit(players[player].pressed, button);
}

float InputMapperGameBrisan::GetValue(int action, int player) { return Value(action, player, true); }

float InputMapperGameBrisan::Value(int action, int player, bool consumeGesture) {
    if (player == -1)
        player = 0;
    if (player < 0 || player >= kPlayers)
        return kNotHandled;
    const Player& p = players[player];
    if (action >= 0 && action <= 8 && !p.enabled)
        return 0.0f;
    if (player == 0 && players[0].dpadEvent != -1)
        DebugTrace("joyDPadEvent %d.\n", players[0].dpadEvent);

    switch (action) {
    case 0:
        if (KeyHeld(player, kKeySteerLeft))
            return -1.0f;
        if (KeyHeld(player, kKeySteerRight))
            return 1.0f;
        return p.axes[0];
    case 1:
        return Flag(KeyHeld(player, kKeyAccelerate) || SlotHeld(player, kSlotAccelerate));
    case 3:
        return Flag(KeyHeld(player, kKeyBrake) || SlotHeld(player, kSlotBrake));
    case 4:
        return Flag(KeyHeld(player, kKeyBoost) || SlotHeld(player, kSlotBoost));
    case 5:
        return Flag(KeyPressed(player, kKeyBoost) || SlotPressed(player, kSlotBoost));
    case 6:
        if (KeyHeld(player, kKeyWheelie))
            return 1.0f;
        if (KeyHeld(player, kKeyStoppie))
            return -1.0f;
        return p.axes[1];
    case 7:
        return Flag(KeyPressed(player, kKeyAccelerate) || SlotPressed(player, kSlotAccelerate));
    case 8:
        if (KeyHeld(player, kKeyDuck))
            return 1.0f;
        return p.axes[1] < kDuckThreshold ? -p.axes[1] : 0.0f;
    case 9:
        return Flag(KeyPressed(player, kKeyFinishLeft) || FinishingMove(player, -1, consumeGesture));
    case 10:
        return Flag(KeyPressed(player, kKeyFinishRight) || FinishingMove(player, 1, consumeGesture));
    case 11:
        return Flag(KeyPressed(player, kKeyPunchLeft) ||
                    (p.axes[2] <= -kPunchThreshold && p.axes[2] < p.previousAxes[2]));
    case 12:
        return Flag(KeyPressed(player, kKeyPunchRight) ||
                    (p.axes[2] >= kPunchThreshold && p.axes[2] > p.previousAxes[2]));
    case 14:
        return Flag(KeyPressed(player, kKeyFire) || SlotPressed(player, kSlotFire));
    case 15:
        return Flag(KeyHeld(player, kKeyFire) || SlotHeld(player, kSlotFire));
    case 16:
        return Flag(KeyPressed(player, kKeyJack) || SlotPressed(player, kSlotJack));
    case 18:
        return Flag(keyboard->WasPressed(kVkEscape) || HasBit(p.pressed, kButtonPause));
    case 19:
        return Flag(KeyPressed(player, kKeyCamera) || SlotPressed(player, kSlotCamera));
    case 20:
        return Flag(KeyHeld(player, kKeyRear) || SlotHeld(player, kSlotRear));
    case 21:
        return Flag(keyboard->WasPressed(kVkUp) || HasBit(p.pressed, kButtonUp) ||
                    (p.newDirections & kDirUp) || p.dpadEvent == kPovUp);
    case 22:
        return Flag(keyboard->WasPressed(kVkDown) || HasBit(p.pressed, kButtonDown) ||
                    (p.newDirections & kDirDown) || p.dpadEvent == kPovDown);
    case 23:
        return Flag(keyboard->WasPressed(kVkLeft) || HasBit(p.pressed, kButtonLeft) ||
                    (p.newDirections & kDirLeft) || p.dpadEvent == kPovLeft);
    case 24:
        return Flag(keyboard->WasPressed(kVkRight) || HasBit(p.pressed, kButtonRight) ||
                    (p.newDirections & kDirRight) || p.dpadEvent == kPovRight);
    case 25:
        return Flag(keyboard->WasPressed(kVkSpace) || keyboard->WasPressed(kVkReturn) ||
                    HasBit(p.pressed, kButtonSelect));
    case 26:
        return Flag(keyboard->WasPressed(kVkEscape) || HasBit(p.pressed, kButtonBack));
    case 28:
    case 29:
    case 30:
    case 31:
        return 0.0f;
    case 69:
        return Flag(KeyHeld(player, kKeyScout) || SlotHeld(player, kSlotScout));
    case 70:
        return Flag(keyboard->IsDown(kVkShift) && keyboard->WasPressed(kVkLeft));
    case 71:
        return Flag(keyboard->IsDown(kVkShift) && keyboard->WasPressed(kVkRight));
    case 72:
        return Flag(keyboard->IsDown(kVkShift) && keyboard->WasPressed(kVkUp));
    case 73:
        return Flag(keyboard->IsDown(kVkShift) && keyboard->WasPressed(kVkDown));
    default:
        break;
    }
    if (action >= 38 && action <= 48) {
        return Flag(keyboard->IsDown(kVkLeftShift) && keyboard->WasPressed(kDebugKeys[action - 38]));
    }
    return kNotHandled;
}

bool InputMapperGameBrisan::AnyInput() {
    for (int player = 0; player < kPlayers; ++player) {
        for (int action = 0; action <= kLastAction; ++action) {
            // Asking must not use up a finishing-move gesture.
            float value = Value(action, player, false);
            if (value > kAnyInputFloor && value != 0.0f)
                return true;
        }
    }
    return false;
}

bool InputMapperGameBrisan::IsButtonPressed(int button, int player) {
    if (player == -1)
        player = 0;
    if (player < 0 || player >= kPlayers)
        return false;
    return HasBit(players[player].pressed, button);
}

// [SECTION] typing
char InputMapperGameBrisan::GetTypedChar() {
    for (const char* key = kTypedKeys; *key; ++key) {
        if (keyboard->IsDown(*key))
            return *key;
    }
    for (int i = 0; i < kPunctuationKeys; ++i) {
        if (punctuationKeys[i] != 0 && keyboard->IsDown(punctuationKeys[i]))
            return static_cast<char>(kPunctuation[i]);
    }
    if (keyboard->IsDown(kVkBack))
        return static_cast<char>(kVkBack);
    if (keyboard->IsDown(kVkReturn))
        return static_cast<char>(kVkReturn);
    if (keyboard->IsDown(kVkSpace))
        return static_cast<char>(kVkSpace);
    return 0;
}
