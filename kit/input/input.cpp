/*
 * Keeps a list of pad slots, filled either from SDL's joysticks and game controllers or from
 * states the caller feeds in; the `fed` flag picks the source. Init opens what is attached, Update
 * follows plugging and then copies each pad's state into its slot, and the state queries answer
 * from that copy without asking SDL. Shutdown closes the devices and empties the list, so slot
 * numbers start again at 0. No lock guards the shared slots and flags, so calls must not overlap
 * between threads.
 */
#include "kit/input/input.h"

#include "kit/input/null.h"

#include <SDL.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace kit::input {

namespace {

// The position in `slots` is the pad number callers hold, so single slots are emptied and refilled
// but not erased. The GUID and name outlive a removal; Open needs the GUID to find the old slot.
struct Slot {
    SDL_JoystickGUID guid{};
    std::string name;
    // With `controller` set this handle is borrowed from it and must not be closed on its own.
    SDL_Joystick* joystick = nullptr;         // null while the pad is removed
    SDL_GameController* controller = nullptr; // set for the game-controller layout
    // SDL gives each connection a new instance id, so it tells open devices apart but cannot
    // recognise one that returns; the GUID does that.
    SDL_JoystickID instance = -1;
    PadState state;
    // A fed pad's own: whether it is plugged in, its layout and its latest state.
    bool fedAttached = false;
    bool fedController = false;
    // Held apart from `state` so that a fed value becomes readable only through Update.
    PadState fedState;
};

bool started = false;
bool fed = false; // the pads are fed by the caller, no device is opened
std::vector<Slot> slots;

bool IsOffscreenDriver() {
    const char* driver = std::getenv("SDL_VIDEODRIVER");
    return driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0);
}

bool SameGuid(const SDL_JoystickGUID& a, const SDL_JoystickGUID& b) {
    return std::memcmp(a.data, b.data, sizeof(a.data)) == 0;
}

// Point of view of a hat or of four D-pad directions, in hundredths of a degree
// clockwise from up; centre (or an impossible combination) is 0xFFFFFFFF.
uint32_t PovOfDirections(bool up, bool right, bool down, bool left) {
    // Opposite directions cancel before anything else: up, down and right together give 9000.
    // After this at most one of each pair is left, which the tests below rely on.
    if (up && down)
        up = down = false;
    if (left && right)
        left = right = false;
    if (up)
        return right ? 4500 : left ? 31500 : 0;
    if (down)
        return right ? 13500 : left ? 22500 : 18000;
    if (right)
        return 9000;
    if (left)
        return 27000;
    return kPovCentred;
}

uint32_t PovOfHat(Uint8 hat) {
    return PovOfDirections(hat & SDL_HAT_UP, hat & SDL_HAT_RIGHT, hat & SDL_HAT_DOWN, hat & SDL_HAT_LEFT);
}

uint8_t ButtonByte(bool down) { return down ? 0x80 : 0; }

// The fixed layout of a known controller: button number -> controller button.
constexpr SDL_GameControllerButton kControllerButtons[] = {
    SDL_CONTROLLER_BUTTON_A,
    SDL_CONTROLLER_BUTTON_B,
    SDL_CONTROLLER_BUTTON_X,
    SDL_CONTROLLER_BUTTON_Y,
    SDL_CONTROLLER_BUTTON_LEFTSHOULDER,
    SDL_CONTROLLER_BUTTON_RIGHTSHOULDER,
    SDL_CONTROLLER_BUTTON_INVALID,
    SDL_CONTROLLER_BUTTON_INVALID, // 6, 7: the triggers
    SDL_CONTROLLER_BUTTON_BACK,
    SDL_CONTROLLER_BUTTON_START,
    SDL_CONTROLLER_BUTTON_LEFTSTICK,
    SDL_CONTROLLER_BUTTON_RIGHTSTICK,
    SDL_CONTROLLER_BUTTON_DPAD_UP,
    SDL_CONTROLLER_BUTTON_DPAD_RIGHT,
    SDL_CONTROLLER_BUTTON_DPAD_DOWN,
    SDL_CONTROLLER_BUTTON_DPAD_LEFT,
    SDL_CONTROLLER_BUTTON_GUIDE,
};
// SDL triggers run from 0 to 32767. At 16384 the slider value is 63.502, rounded to 64, so the
// button goes down just as its slider steps from 63 to 64.
constexpr int kTriggerHalf = 16384;

// Fills a fresh state, so what this layout lacks (rx, ry, the other three points of view, buttons
// from 17 up) stays released.
PadState ReadController(SDL_GameController* controller) {
    PadState state;
    state.x = ScaleAxis(SDL_GameControllerGetAxis(controller, SDL_CONTROLLER_AXIS_LEFTX));
    state.y = ScaleAxis(SDL_GameControllerGetAxis(controller, SDL_CONTROLLER_AXIS_LEFTY));
    state.z = ScaleAxis(SDL_GameControllerGetAxis(controller, SDL_CONTROLLER_AXIS_RIGHTX));
    state.rz = ScaleAxis(SDL_GameControllerGetAxis(controller, SDL_CONTROLLER_AXIS_RIGHTY));
    int left = SDL_GameControllerGetAxis(controller, SDL_CONTROLLER_AXIS_TRIGGERLEFT);
    int right = SDL_GameControllerGetAxis(controller, SDL_CONTROLLER_AXIS_TRIGGERRIGHT);
    state.sliders[0] = ScaleAxis(left);
    state.sliders[1] = ScaleAxis(right);
    int index = 0;
    for (SDL_GameControllerButton button : kControllerButtons) {
        if (button != SDL_CONTROLLER_BUTTON_INVALID) {
            state.buttons[index] = ButtonByte(SDL_GameControllerGetButton(controller, button) != 0);
        }
        // Counts the INVALID entries too; otherwise back and start would slide from 8 and 9 down
        // to 6 and 7.
        ++index;
    }
    state.buttons[6] = ButtonByte(left >= kTriggerHalf);
    state.buttons[7] = ButtonByte(right >= kTriggerHalf);
    // The D-pad is reported twice: as buttons 12 to 15 by the table and as the first point of view
    // here.
    state.pov[0] = PovOfDirections(SDL_GameControllerGetButton(controller, SDL_CONTROLLER_BUTTON_DPAD_UP),
                                   SDL_GameControllerGetButton(controller, SDL_CONTROLLER_BUTTON_DPAD_RIGHT),
                                   SDL_GameControllerGetButton(controller, SDL_CONTROLLER_BUTTON_DPAD_DOWN),
                                   SDL_GameControllerGetButton(controller, SDL_CONTROLLER_BUTTON_DPAD_LEFT));
    return state;
}

PadState ReadRaw(SDL_Joystick* joystick) {
    PadState state;
    // The device's axis order maps onto this order; axes past the eighth are dropped, and missing
    // ones stay 0.
    int32_t* axes[8] = {&state.x,  &state.y,  &state.z,          &state.rx,
                        &state.ry, &state.rz, &state.sliders[0], &state.sliders[1]};
    int axisCount = SDL_JoystickNumAxes(joystick);
    for (int i = 0; i < 8 && i < axisCount; ++i)
        *axes[i] = ScaleAxis(SDL_JoystickGetAxis(joystick, i));
    int hatCount = SDL_JoystickNumHats(joystick);
    for (int i = 0; i < kPadPovs && i < hatCount; ++i)
        state.pov[i] = PovOfHat(SDL_JoystickGetHat(joystick, i));
    int buttonCount = SDL_JoystickNumButtons(joystick);
    for (int i = 0; i < kPadButtons && i < buttonCount; ++i) {
        state.buttons[i] = ButtonByte(SDL_JoystickGetButton(joystick, i) != 0);
    }
    return state;
}

// Closing the controller also releases its joystick, hence one call or the other. The state is
// reset so that a removed pad reads as released, and a second call finds both handles null.
void Close(Slot& slot) {
    if (slot.controller) {
        SDL_GameControllerClose(slot.controller);
    } else if (slot.joystick) {
        SDL_JoystickClose(slot.joystick);
    }
    slot.controller = nullptr;
    slot.joystick = nullptr;
    slot.instance = -1;
    slot.state = PadState{};
}

// Opens the device at SDL's device index into its old slot (same GUID, removed) or a
// new one at the end.
void Open(int deviceIndex) {
    SDL_GameController* controller = nullptr;
    SDL_Joystick* joystick = nullptr;
    if (SDL_IsGameController(deviceIndex)) {
        controller = SDL_GameControllerOpen(deviceIndex);
        if (controller)
            joystick = SDL_GameControllerGetJoystick(controller);
    }
    // Reached for devices outside the controller database and also when opening as a controller
    // failed; such a pad is then read raw.
    if (!joystick)
        joystick = SDL_JoystickOpen(deviceIndex);
    if (!joystick) {
        SDL_Log("kit::input: cannot open pad %d: %s", deviceIndex, SDL_GetError());
        return;
    }
    SDL_JoystickGUID guid = SDL_JoystickGetGUID(joystick);
    Slot* slot = nullptr;
    // The first empty slot with this GUID wins, so identical models that share a GUID refill their
    // slots in the order they are found.
    for (Slot& candidate : slots) {
        if (!candidate.joystick && SameGuid(candidate.guid, guid)) {
            slot = &candidate;
            break;
        }
    }
    // Appending may move the whole vector, so no reference to a slot may be held across a call of
    // Open.
    if (!slot)
        slot = &slots.emplace_back();
    slot->guid = guid;
    const char* name = controller ? SDL_GameControllerName(controller) : SDL_JoystickName(joystick);
    slot->name = name ? name : "";
    slot->joystick = joystick;
    slot->controller = controller;
    slot->instance = SDL_JoystickInstanceID(joystick);
    slot->state = PadState{};
}

// Removed pads are closed first because Open reuses only slots without a joystick; a device that
// was quickly replugged would otherwise get a second slot.
void FollowHotPlug() {
    for (Slot& slot : slots) {
        if (slot.joystick && !SDL_JoystickGetAttached(slot.joystick))
            Close(slot);
    }
    int count = SDL_NumJoysticks();
    for (int device = 0; device < count; ++device) {
        SDL_JoystickID instance = SDL_JoystickGetDeviceInstanceID(device);
        if (instance < 0)
            continue;
        bool known = false;
        // Compared by instance id, since SDL's device indices shift as devices come and go.
        for (const Slot& slot : slots)
            known = known || (slot.joystick && slot.instance == instance);
        if (!known)
            Open(device);
    }
}

} // namespace

// 32767 gives 127, and -32768 gives -127.004, which rounds to -127. The clamp therefore matters
// only for values outside SDL's range.
int32_t ScaleAxis(int value) {
    long scaled = std::lround(static_cast<double>(value) * 127.0 / 32767.0);
    if (scaled < -127)
        scaled = -127;
    if (scaled > 127)
        scaled = 127;
    return static_cast<int32_t>(scaled);
}

bool Init() {
    // Leaves the slots alone, so fed pads added before Init are kept.
    if (fed) {
        started = true;
        return true;
    }
    if (started) {
        FollowHotPlug();
        return true;
    }
    // SDL drops pad input while none of its windows has the focus; a window of the
    // offscreen or dummy driver never gets it.
    if (IsOffscreenDriver())
        SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    if (SDL_InitSubSystem(SDL_INIT_JOYSTICK | SDL_INIT_GAMECONTROLLER) != 0) {
        SDL_Log("kit::input: no game controllers: %s", SDL_GetError());
        // `started` stays false, so a later Init tries again.
        return false;
    }
    // The pads are polled; their events would only fill the window's queue.
    SDL_JoystickEventState(SDL_IGNORE);
    SDL_GameControllerEventState(SDL_IGNORE);
    started = true;
    FollowHotPlug();
    return true;
}

void Update() {
    if (!started)
        return;
    if (fed) {
        for (Slot& slot : slots)
            slot.state = slot.fedAttached ? slot.fedState : PadState{};
        return;
    }
    // With joystick events ignored, pumping events no longer refreshes the pads; without this call
    // both the readings and the attached check in FollowHotPlug would go stale.
    SDL_JoystickUpdate();
    FollowHotPlug();
    for (Slot& slot : slots) {
        if (!slot.joystick)
            continue;
        slot.state = slot.controller ? ReadController(slot.controller) : ReadRaw(slot.joystick);
    }
}

void Shutdown() {
    if (!started)
        return;
    if (!fed) {
        for (Slot& slot : slots)
            Close(slot);
        SDL_QuitSubSystem(SDL_INIT_JOYSTICK | SDL_INIT_GAMECONTROLLER);
    }
    slots.clear();
    started = false;
}

// Shutdown must run before `fed` changes, because it decides by the old value whether there are
// devices to close. The extra clear covers fed pads added without Init, where Shutdown returns
// early.
void UseFedPads(bool on) {
    Shutdown();
    slots.clear();
    fed = on;
}

bool UsingFedPads() { return fed; }

int AddFedPad(const std::string& name, bool controllerLayout) {
    if (!fed)
        return -1;
    Slot& slot = slots.emplace_back();
    slot.name = name;
    slot.fedAttached = true;
    slot.fedController = controllerLayout;
    return PadCount() - 1;
}

void FeedPadState(int index, const PadState& state) {
    if (fed && index >= 0 && index < PadCount())
        slots[index].fedState = state;
}

void SetFedPadAttached(int index, bool attached) {
    if (fed && index >= 0 && index < PadCount())
        slots[index].fedAttached = attached;
}

int PadCount() { return static_cast<int>(slots.size()); }

bool IsPadAttached(int index) {
    if (index < 0 || index >= PadCount())
        return false;
    return fed ? slots[index].fedAttached : slots[index].joystick != nullptr;
}

PadState GetPadState(int index) {
    if (index < 0 || index >= PadCount())
        return PadState{};
    return slots[index].state;
}

std::string GetPadName(int index) {
    return index >= 0 && index < PadCount() ? slots[index].name : std::string();
}

bool IsControllerLayout(int index) {
    return IsPadAttached(index) && (fed ? slots[index].fedController : slots[index].controller != nullptr);
}

} // namespace kit::input
