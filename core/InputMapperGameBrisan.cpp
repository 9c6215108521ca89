/*
 * Turns key bindings and the state of up to two pads into numbered action values. Update copies
 * each pad into its Player record, and Value then finds the action's handler in a table and lets
 * it combine that record with the keyboard. Pad answers are therefore as old as the last Update,
 * while keys are asked at the moment of the query. A query can also change state: GetValue clears
 * the stick history when a finishing move is recognised, which AnyInput avoids. The typing methods
 * bypass the action table and use the punctuation key codes looked up in the constructor.
 */
#include "core/InputMapperGameBrisan.h"

#include "core/DXInput.h"
#include "core/Debug.h"
#include "core/GetVirtualKeyForChar.h"
#include "core/InputParameters.h"
#include "core/KeyboardInput.h"
#include "core/MathUtil.h"

#include <array>
#include <cmath>
#include <cstring>
#include <string>

// [SECTION] constants
namespace {

// Key actions of the key map.
enum KeyAction {
    // The order is a contract: these values are passed to GetBoundKey as the column of the key
    // map, so kKeyDuck must stay 7 to match kDefaultKeyMap and the stored profiles.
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
// The numbered input actions the mapper answers.
enum InputAction {
    // Numbers left out here, such as 13 or 17, have no handler, and an enabled player gets
    // kNotHandled for them.
    kInputSteer = 0,
    kInputAccelerate = 1,
    kInputBrake = 3,
    kInputBoostHeld = 4,
    kInputBoostPressed = 5,
    kInputLean = 6,
    kInputAcceleratePressed = 7,
    kInputDuck = 8,
    kInputFinishLeft = 9,
    kInputFinishRight = 10,
    kInputPunchLeft = 11,
    kInputPunchRight = 12,
    kInputFirePressed = 14,
    kInputFireHeld = 15,
    kInputJack = 16,
    kInputPause = 18,
    kInputCamera = 19,
    kInputRearView = 20,
    kInputMenuUp = 21,
    kInputMenuDown = 22,
    kInputMenuLeft = 23,
    kInputMenuRight = 24,
    kInputMenuSelect = 25,
    kInputMenuBack = 26,
    kInputHeldQuiet = 28, // 28 to 31
    kInputFirstDebug = 38,
    kInputLastDebug = 48,
    kInputScout = 69,
    kInputShiftLeft = 70,
    kInputShiftRight = 71,
    kInputShiftUp = 72,
    kInputShiftDown = 73,
};
// Value compares against this as a range from 0, so riding actions must stay contiguous. Finishing
// moves and punches (9 to 12) lie above it and still answer for a disabled player.
constexpr int kLastRidingAction = kInputDuck; // the actions a disabled player loses
// Pad button slots of the pad map.
enum PadSlot {
    // These values index the pad map, so their order must match the columns of kDefaultPadMap:
    // slot 0, boost, is button 2 by default.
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
// Equals 1 / (1 - kDeadZone), which brings a full deflection back to 1 after the dead zone is
// subtracted: (1 - 0.2) * 1.25 = 1. Change both constants together.
constexpr float kDeadZoneScale = 1.25f;
// The thresholds apply to values after the dead zone. Here -0.4 corresponds to a raw axis of
// -0.52, since (0.52 - 0.2) * 1.25 = 0.4.
constexpr float kDuckThreshold = -0.4f;
constexpr float kPunchThreshold = 0.5f;
// Distance from the centre that the second stick must exceed for its angle to be recorded;
// straight along one axis that is a raw deflection of 0.76.
constexpr float kGestureRadius = 0.7f;
constexpr int kGestureSamples = 11;
constexpr float kGestureTurn = 1.7453291f; // 100 degrees
constexpr float kAnyInputFloor = -100.0f;
// Sizes the handler table and ends the scan in AnyInput. Raise it before adding a row with a
// higher number, because the table is filled without a bounds check.
constexpr int kLastAction = 74;

// Characters typed through the punctuation table (Windows-1252), then the terminator.
constexpr unsigned char kPunctuation[InputMapperGameBrisan::kPunctuationKeys] = {
    '!', '$', '%', '&', '/', '(', ')', '?', '+', '\'', '-', '.', ',', ';', ':', '"', 228,
    246, 252, 196, 214, 220, 223, 229, 197, 233, 232,  244, 226, 156, 231, 201, 206, 224,
    234, 235, 238, 239, 249, 251, 252, 255, 241, 250,  237, 243, 161, 176, 225, 0,
};
constexpr char kTypedKeys[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";

// Subtracting the dead zone before scaling makes the output start at 0 on its edge instead of
// jumping to 0.2. A raw -0.6 becomes -(0.6 - 0.2) * 1.25 = -0.5.
float ApplyDeadZone(float value) {
    float magnitude = std::fabs(value);
    if (magnitude < kDeadZone)
        return 0.0f;
    return (value < 0.0f ? -1.0f : 1.0f) * (magnitude - kDeadZone) * kDeadZoneScale;
}

float Flag(bool on) { return on ? 1.0f : 0.0f; }

// The range test comes before the shift because shifting a 32-bit value by a negative count or by
// 32 and more is undefined.
bool HasBit(uint32_t bits, int bit) { return bit >= 0 && bit < 32 && (bits & (1u << bit)) != 0; }

} // namespace

// [SECTION] construction and devices
InputMapperGameBrisan::InputMapperGameBrisan(KeyboardInput* keyboardInput, DXInput* padInput)
    : keyboard(keyboardInput ? keyboardInput : KeyboardInput::Instance()),
      pads(padInput ? padInput : DXInput::Instance()) {
    for (Player& player : players)
        ClearAngles(player);
    // The lookup happens once, so a keyboard layout changed later is not seen by this mapper until
    // a new one is constructed.
    for (int i = 0; i < kPunctuationKeys; ++i)
        punctuationKeys[i] = GetVirtualKeyForChar(static_cast<char>(kPunctuation[i]));
}

// Refills the history to its full length with the "no angle" marker. As Update replaces one entry
// at a time from the front, 30 updates must pass before index 0 holds a measured angle again, and
// no gesture can match before that.
void InputMapperGameBrisan::ClearAngles(Player& player) { player.angles.assign(kAngleHistory, kNoAngle); }

bool InputMapperGameBrisan::SetDevice(const char* name, bool enable) {
    if (!name)
        return false;
    size_t length = std::strlen(name);
    int player = 0;
    std::string base = name;
    // A final digit selects the player and is cut off together with the character before it: "bike
    // controls 2" becomes "bike controls" with player 1. A final 0 gives player -1, which the
    // range test below rejects. Without a digit the name means player 0.
    if (length > 0 && name[length - 1] >= '0' && name[length - 1] <= '9') {
        player = name[length - 1] - '1';
        // The length test keeps length - 2 from wrapping round for a name that is a single digit.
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
            // Must run before the new axes are stored. The punch handlers compare the two sets to
            // see whether the stick is still moving outwards, and both are values after the dead
            // zone.
            player.previousAxes[axis] = player.axes[axis];
            raw[axis] = pad->GetAxis(axis);
        }
        player.buttons = pad->GetButtons();
        player.previousButtons = pad->GetPreviousButtons();
        player.pressed = pad->GetButtonsPressed();
        player.released = pad->GetButtonsReleased();
        player.directions = pad->GetDirections();
        // Keeps the direction bits set now that were clear the frame before: left held, then left
        // and up together, leaves just up. This stops a held stick from repeating a menu move.
        player.newDirections = player.directions & ~pad->GetPreviousDirections();
        DebugTrace("Axis Values: X1 = %f, Y1 = %f, X2 = %f, Y2 = %f \n", raw[0], raw[1], raw[2], raw[3]);
        for (int axis = 0; axis < 4; ++axis)
            player.axes[axis] = ApplyDeadZone(raw[axis]);

        // The D-pad moved to one of the four directions this frame.
        uint32_t pov = pad->GetPov(0);
        // Diagonal positions such as 4500 are not events.
        bool direction = pov == kPovUp || pov == kPovRight || pov == kPovDown || pov == kPovLeft;
        // Compared with the previous position, so a held D-pad gives one event and then -1 until
        // it moves to another of the four directions.
        player.dpadEvent = direction && pov != pad->GetPreviousPov(0) ? static_cast<int>(pov) : -1;

        // Dropping the oldest angle before adding one keeps the history at 30 entries, oldest
        // first, which FinishingMove relies on.
        if (static_cast<int>(player.angles.size()) >= kAngleHistory)
            player.angles.pop_front();
        float third = player.axes[2], fourth = player.axes[3];
        // The third axis is passed first, so the angle is 0 along the positive fourth axis,
        // positive where the third axis is positive, and about 1.57 with the third axis fully
        // positive and the fourth at 0. Near the centre the direction means little, so the marker
        // is stored instead.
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
    // One marker among the eleven samples rejects the turn, so the stick must stay outside the
    // radius throughout.
    for (int i = 0; i < kGestureSamples; ++i) {
        if (!(player.angles[i] > kNoAngle))
            return false;
    }
    // Equal neighbours pass, so a brief pause does not break a turn. Sample 0 needs no sign test
    // of its own: for a right turn it must be at least as large as sample 1, which is already 0 or
    // more.
    for (int i = 1; i < kGestureSamples; ++i) {
        float angle = player.angles[i], before = player.angles[i - 1];
        bool steady = direction > 0 ? (angle >= 0.0f && angle <= before) : (angle <= 0.0f && angle >= before);
        if (!steady)
            return false;
    }
    // For example, a fall from 2.8 to 0.8 radians covers 2.0 and passes the limit of about 1.75,
    // while one from 2.0 to 0.8 covers 1.2 and fails.
    if (!(std::fabs(AngleDifference(player.angles[0], player.angles[kGestureSamples - 1])) > kGestureTurn))
        return false;
    // Without the clearing, the same turn could match again on the next query or update. A second
    // consuming query in the same frame therefore gets false.
    if (consume)
        ClearAngles(player);
    return true;
}

// [SECTION] actions
bool InputMapperGameBrisan::KeyHeld(int player, int action) const {
    // In a one-player game the player number is ignored and layout 2 serves both, so asking for
    // player 1 reads the same keys as player 0.
    int layout = InputParameters::Get()->IsTwoPlayer() ? player : 2;
    int key = GetBoundKey(layout, action);
    // Key 0 means unbound and must not reach the keyboard as a key code.
    return key != 0 && keyboard->IsDown(key);
}

// Same lookup as KeyHeld, but asks for the frame in which the key went down.
bool InputMapperGameBrisan::KeyPressed(int player, int action) const {
    int layout = InputParameters::Get()->IsTwoPlayer() ? player : 2;
    int key = GetBoundKey(layout, action);
    return key != 0 && keyboard->WasPressed(key);
}

bool InputMapperGameBrisan::SlotHeld(int player, int slot) const {
    int button = GetBoundPadButton(player, slot);
    // The test for kNoButton is needed because its value, 31, is also a bit number that HasBit
    // accepts. Pads are bound by player number in both one-player and two-player games.
    return button != InputParameters::kNoButton && HasBit(players[player].buttons, button);
}

bool InputMapperGameBrisan::SlotPressed(int player, int slot) const {
    int button = GetBoundPadButton(player, slot);
    return button != InputParameters::kNoButton && HasBit(players[player].pressed, button);
}

// What one action's handler reads: the player's keys, pad and gesture.
struct InputMapperGameBrisan::Ask {
    // Built by Value for a single query and passed by reference. It refers to the mapper without
    // owning it, so a handler must not keep it beyond the call.
    InputMapperGameBrisan& mapper;
    int action;
    int player;
    bool consumeGesture;

    const Player& Pad() const { return mapper.players[player]; }
    bool KeyHeld(KeyAction key) const { return mapper.KeyHeld(player, key); }
    bool KeyPressed(KeyAction key) const { return mapper.KeyPressed(player, key); }
    bool Held(KeyAction key, PadSlot slot) const { return KeyHeld(key) || mapper.SlotHeld(player, slot); }
    bool Pressed(KeyAction key, PadSlot slot) const {
        return KeyPressed(key) || mapper.SlotPressed(player, slot);
    }
    bool Typed(int virtualKey) const { return mapper.keyboard->WasPressed(virtualKey); }
    bool ShiftTyped(int virtualKey) const { return mapper.keyboard->IsDown(kVkShift) && Typed(virtualKey); }
    bool ButtonPressed(int button) const { return HasBit(Pad().pressed, button); }
    bool FinishingMove(int direction) const {
        return mapper.FinishingMove(player, direction, consumeGesture);
    }
    // A menu move: its arrow key, its pad button, the stick or the D-pad going there.
    bool MenuMove(int virtualKey, int button, uint32_t direction, int pov) const {
        // The stick and D-pad parts are changes found by Update, and the key and button parts are
        // fresh presses, so holding a direction moves the menu once.
        return Typed(virtualKey) || ButtonPressed(button) || (Pad().newDirections & direction) ||
               Pad().dpadEvent == pov;
    }
};

// The action table: one row per action the mapper answers. Keys are asked before the
// pad; a pressed key or button counts in the frame it went down only.
InputMapperGameBrisan::ActionHandler InputMapperGameBrisan::HandlerOf(int action) {
    using A = const Ask&;
    struct Row {
        int action;
        ActionHandler handler;
    };
    static const Row kRows[] = {
        {kInputSteer,
         [](A a) {
             // Keys outrank the stick, and left outranks right when both are held. The stick value
             // is used only while neither key is down.
             return a.KeyHeld(kKeySteerLeft) ? -1.0f : a.KeyHeld(kKeySteerRight) ? 1.0f : a.Pad().axes[0];
         }},
        {kInputAccelerate, [](A a) { return Flag(a.Held(kKeyAccelerate, kSlotAccelerate)); }},
        {kInputBrake, [](A a) { return Flag(a.Held(kKeyBrake, kSlotBrake)); }},
        {kInputBoostHeld, [](A a) { return Flag(a.Held(kKeyBoost, kSlotBoost)); }},
        {kInputBoostPressed, [](A a) { return Flag(a.Pressed(kKeyBoost, kSlotBoost)); }},
        {kInputLean,
         [](A a) {
             return a.KeyHeld(kKeyWheelie) ? 1.0f : a.KeyHeld(kKeyStoppie) ? -1.0f : a.Pad().axes[1];
         }},
        {kInputAcceleratePressed, [](A a) { return Flag(a.Pressed(kKeyAccelerate, kSlotAccelerate)); }},
        {kInputDuck,
         [](A a) {
             // Ducking shares the lean axis and answers with its strength made positive: -0.6
             // gives 0.6, while exactly -0.4 still gives 0.
             float stick = a.Pad().axes[1];
             return a.KeyHeld(kKeyDuck) ? 1.0f : stick < kDuckThreshold ? -stick : 0.0f;
         }},
        {kInputFinishLeft, [](A a) { return Flag(a.KeyPressed(kKeyFinishLeft) || a.FinishingMove(-1)); }},
        {kInputFinishRight, [](A a) { return Flag(a.KeyPressed(kKeyFinishRight) || a.FinishingMove(1)); }},
        // A punch: the right stick swung out sideways past the threshold.
        {kInputPunchLeft,
         [](A a) {
             const Player& pad = a.Pad();
             // The stick must be past the threshold and further out than at the last update: -0.6
             // after -0.3 is a punch, while holding still at -0.6 is not.
             return Flag(a.KeyPressed(kKeyPunchLeft) ||
                         (pad.axes[2] <= -kPunchThreshold && pad.axes[2] < pad.previousAxes[2]));
         }},
        {kInputPunchRight,
         [](A a) {
             const Player& pad = a.Pad();
             return Flag(a.KeyPressed(kKeyPunchRight) ||
                         (pad.axes[2] >= kPunchThreshold && pad.axes[2] > pad.previousAxes[2]));
         }},
        {kInputFirePressed, [](A a) { return Flag(a.Pressed(kKeyFire, kSlotFire)); }},
        {kInputFireHeld, [](A a) { return Flag(a.Held(kKeyFire, kSlotFire)); }},
        {kInputJack, [](A a) { return Flag(a.Pressed(kKeyJack, kSlotJack)); }},
        {kInputPause, [](A a) { return Flag(a.Typed(kVkEscape) || a.ButtonPressed(kButtonPause)); }},
        {kInputCamera, [](A a) { return Flag(a.Pressed(kKeyCamera, kSlotCamera)); }},
        {kInputRearView, [](A a) { return Flag(a.Held(kKeyRear, kSlotRear)); }},
        {kInputMenuUp, [](A a) { return Flag(a.MenuMove(kVkUp, kButtonUp, kDirUp, kPovUp)); }},
        {kInputMenuDown, [](A a) { return Flag(a.MenuMove(kVkDown, kButtonDown, kDirDown, kPovDown)); }},
        {kInputMenuLeft, [](A a) { return Flag(a.MenuMove(kVkLeft, kButtonLeft, kDirLeft, kPovLeft)); }},
        {kInputMenuRight, [](A a) { return Flag(a.MenuMove(kVkRight, kButtonRight, kDirRight, kPovRight)); }},
        {kInputMenuSelect,
         [](A a) { return Flag(a.Typed(kVkSpace) || a.Typed(kVkReturn) || a.ButtonPressed(kButtonSelect)); }},
        {kInputMenuBack, [](A a) { return Flag(a.Typed(kVkEscape) || a.ButtonPressed(kButtonBack)); }},
        // Held at nothing, over any answer of a mapper registered earlier.
        {kInputHeldQuiet + 0, [](A) { return 0.0f; }},
        {kInputHeldQuiet + 1, [](A) { return 0.0f; }},
        {kInputHeldQuiet + 2, [](A) { return 0.0f; }},
        {kInputHeldQuiet + 3, [](A) { return 0.0f; }},
        {kInputScout, [](A a) { return Flag(a.Held(kKeyScout, kSlotScout)); }},
        {kInputShiftLeft, [](A a) { return Flag(a.ShiftTyped(kVkLeft)); }},
        {kInputShiftRight, [](A a) { return Flag(a.ShiftTyped(kVkRight)); }},
        {kInputShiftUp, [](A a) { return Flag(a.ShiftTyped(kVkUp)); }},
        {kInputShiftDown, [](A a) { return Flag(a.ShiftTyped(kVkDown)); }},
    };
    // The debug actions: left Shift held and the action's function key typed.
    static const ActionHandler kDebugKey = [](A a) {
        // Asks for left Shift by its own code, so the right one does not enable these actions. The
        // index stays within the eleven keys because this handler is installed for 38 to 48 only:
        // action 38 takes entry 0, F9.
        return Flag(a.mapper.keyboard->IsDown(kVkLeftShift) &&
                    a.Typed(kDebugKeys[a.action - kInputFirstDebug]));
    };
    // Filled on the first call and shared by all mappers of this class. Entries without a row stay
    // null, which Value turns into kNotHandled.
    static const std::array<ActionHandler, kLastAction + 1> kHandlers = [] {
        std::array<ActionHandler, kLastAction + 1> handlers{};
        for (const Row& row : kRows)
            handlers[size_t(row.action)] = row.handler;
        for (int debug = kInputFirstDebug; debug <= kInputLastDebug; ++debug)
            handlers[size_t(debug)] = kDebugKey;
        return handlers;
    }();
    return action >= 0 && action <= kLastAction ? kHandlers[size_t(action)] : nullptr;
}

// Ordinary queries consume a finishing move, so a caller needing the result twice in one frame
// must keep it.
float InputMapperGameBrisan::GetValue(int action, int player) { return Value(action, player, true); }

float InputMapperGameBrisan::Value(int action, int player, bool consumeGesture) {
    if (player == -1)
        player = 0;
    if (player < 0 || player >= kPlayers)
        return kNotHandled;
    // Gives 0 and not kNotHandled, so the action counts as answered and the bindings are not
    // consulted.
    if (action >= 0 && action <= kLastRidingAction && !players[player].enabled)
        return 0.0f;
    if (player == 0 && players[0].dpadEvent != -1)
        DebugTrace("joyDPadEvent %d.\n", players[0].dpadEvent);
    ActionHandler handler = HandlerOf(action);
    return handler ? handler(Ask{*this, action, player, consumeGesture}) : kNotHandled;
}

bool InputMapperGameBrisan::AnyInput() {
    for (int player = 0; player < kPlayers; ++player) {
        for (int action = 0; action <= kLastAction; ++action) {
            // Asking must not use up a finishing-move gesture.
            float value = Value(action, player, false);
            // Steering left answers -1, so negative values have to count as input. The floor lies
            // far below the axis range for that reason.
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
    // Takes the pad's own button number without going through the bindings, and reflects the last
    // Update.
    return HasBit(players[player].pressed, button);
}

// [SECTION] typing
char InputMapperGameBrisan::GetTypedChar() {
    // Looks at held keys, so the same character comes back on each call until the key is released.
    // Only the first match in table order is returned: with A and 5 both down the answer is '5'.
    for (const char* key = kTypedKeys; *key; ++key) {
        if (keyboard->IsDown(*key))
            return *key;
    }
    for (int i = 0; i < kPunctuationKeys; ++i) {
        // A stored code of 0 marks a character without a key and is skipped.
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

std::string InputMapperGameBrisan::GetTypedText() {
    std::string text;
    // Walks the typed keys in their given order, so several keys in one frame all reach the text.
    // Keys for which CharacterOf gives 0, such as the arrows, add nothing.
    for (int key : keyboard->GetTypedKeys()) {
        if (const char typed = CharacterOf(key))
            text += typed;
    }
    return text;
}

char InputMapperGameBrisan::CharacterOf(int virtualKey) const {
    // Digits and capitals type themselves (their virtual-key codes are their characters).
    const bool digit = virtualKey >= '0' && virtualKey <= '9';
    const bool capital = virtualKey >= 'A' && virtualKey <= 'Z';
    if (digit || capital)
        return static_cast<char>(virtualKey);
    // Digits and letters were settled above, so a punctuation character on one of those keys is
    // not reported. If several characters in the table share a key, the one listed first wins.
    for (int i = 0; i < kPunctuationKeys; ++i) {
        if (punctuationKeys[i] != 0 && punctuationKeys[i] == virtualKey)
            return static_cast<char>(kPunctuation[i]);
    }
    // The codes 8, 13 and 32 are also the ASCII codes of backspace, carriage return and space, so
    // the cast is enough.
    const bool control = virtualKey == kVkBack || virtualKey == kVkReturn || virtualKey == kVkSpace;
    return control ? static_cast<char>(virtualKey) : 0;
}
