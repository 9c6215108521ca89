/*
 * Drives the pad code from three sides: SDL virtual joysticks, a virtual joystick beside an
 * unfocused window, and fed pads that need no device. A test changes a device or feeds a state,
 * calls Update, and then reads the result by slot index, since attachments and new values become
 * visible only at an update. The fixture starts the input code for each test and keeps the handles
 * it opened, so that they can be closed before shutdown. Together the tests fix the axis scaling,
 * the two button and axis layouts, and the rules by which slots are kept and refilled.
 */
#include "kit/input/input.h"
#include "kit/input/null.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <vector>

namespace {

// Pads are SDL virtual joysticks: attached, driven and detached while the kit polls.
class PadTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(kit::input::Init()); }
    // Handles are closed and devices detached while the joystick subsystem is still running, so
    // Shutdown comes last. The devices are detached from the highest index down because removing
    // one renumbers those after it.
    void TearDown() override {
        for (SDL_Joystick* handle : handles)
            SDL_JoystickClose(handle);
        // Only virtual devices exist here.
        for (int device = SDL_NumJoysticks() - 1; device >= 0; --device)
            SDL_JoystickDetachVirtual(device);
        kit::input::Shutdown();
    }

    // Attaches a device and opens a handle of our own to drive it.
    SDL_Joystick* Attach(SDL_JoystickType type, int axes, int buttons, int hats) {
        // SDL returns a device index, or a negative value on failure. The index holds only until
        // the device list changes, so the opened handle is what gets stored.
        int device = SDL_JoystickAttachVirtual(type, axes, buttons, hats);
        EXPECT_GE(device, 0) << SDL_GetError();
        SDL_Joystick* handle = SDL_JoystickOpen(device);
        EXPECT_NE(handle, nullptr);
        handles.push_back(handle);
        return handle;
    }
    void Detach(SDL_Joystick* handle) {
        // The instance id stays with a device for its lifetime while its index may shift, so the
        // current index is searched for by id.
        SDL_JoystickID instance = SDL_JoystickInstanceID(handle);
        for (int device = 0; device < SDL_NumJoysticks(); ++device) {
            if (SDL_JoystickGetDeviceInstanceID(device) == instance) {
                // Taken off the list before closing, or TearDown would close the same handle
                // twice.
                std::erase(handles, handle);
                SDL_JoystickClose(handle);
                SDL_JoystickDetachVirtual(device);
                break;
            }
        }
    }

    std::vector<SDL_Joystick*> handles;
};

TEST_F(PadTest, AxesScaleRoundedAndClamped) {
    struct Case {
        int raw;
        int32_t scaled;
    };
    // The values check rounding as well as the ends of the range. 16384 * 127 / 32767 is just over
    // 63.5 and gives 64, while 258 * 127 / 32767 falls just short of 1, which truncation would
    // turn into 0. The lowest raw value, -32768, is one step larger in size than the highest and
    // still gives -127.
    const Case cases[] = {{-32768, -127}, {32767, 127}, {0, 0},  {-16384, -64},
                          {-16256, -63},  {16384, 64},  {258, 1}};
    for (const Case& c : cases)
        EXPECT_EQ(kit::input::ScaleAxis(c.raw), c.scaled) << c.raw;
}

TEST_F(PadTest, RawDeviceKeepsItsOwnOrder) {
    SDL_Joystick* pad = Attach(SDL_JOYSTICK_TYPE_UNKNOWN, 8, 32, 2);
    kit::input::Update();
    ASSERT_EQ(kit::input::PadCount(), 1);
    EXPECT_FALSE(kit::input::IsControllerLayout(0));
    // Every axis gets its own value, from -4096 down to -32768, the lowest a Sint16 holds, so two
    // swapped axes would show.
    for (int axis = 0; axis < 8; ++axis)
        SDL_JoystickSetVirtualAxis(pad, axis, static_cast<Sint16>(-4096 * (axis + 1)));
    SDL_JoystickSetVirtualHat(pad, 0, SDL_HAT_LEFT);
    SDL_JoystickSetVirtualHat(pad, 1, SDL_HAT_RIGHTUP);
    SDL_JoystickSetVirtualButton(pad, 0, 1);
    SDL_JoystickSetVirtualButton(pad, 31, 1);
    kit::input::Update();
    kit::input::PadState state = kit::input::GetPadState(0);
    // The expected order for a raw device: SDL axes 0 to 5 go to x, y, z, rx, ry, rz, and axes 6
    // and 7 to the two sliders.
    const int32_t axes[8] = {state.x,  state.y,  state.z,          state.rx,
                             state.ry, state.rz, state.sliders[0], state.sliders[1]};
    for (int axis = 0; axis < 8; ++axis)
        EXPECT_EQ(axes[axis], kit::input::ScaleAxis(-4096 * (axis + 1))) << axis;
    // Points of view are hundredths of a degree clockwise from up: left is 270 degrees, so 27000,
    // and up-right is 45 degrees, so 4500.
    EXPECT_EQ(state.pov[0], 27000u);
    EXPECT_EQ(state.pov[1], 4500u);
    // The device has only two hats, so the third point of view stays centred.
    EXPECT_EQ(state.pov[2], kit::input::kPovCentred);
    EXPECT_EQ(state.buttons[0], 0x80);
    EXPECT_EQ(state.buttons[1], 0);
    EXPECT_EQ(state.buttons[31], 0x80);
    SDL_JoystickSetVirtualHat(pad, 0, SDL_HAT_CENTERED);
    kit::input::Update();
    EXPECT_EQ(kit::input::GetPadState(0).pov[0], 0xFFFFFFFFu);
}

TEST_F(PadTest, ControllerHasTheFixedLayout) {
    // SDL's virtual controller: buttons in SDL's controller order (a b x y back guide
    // start leftstick rightstick leftshoulder rightshoulder dpup dpdown dpleft dpright),
    // axes leftx lefty rightx righty lefttrigger righttrigger.
    SDL_Joystick* pad = Attach(SDL_JOYSTICK_TYPE_GAMECONTROLLER, 6, 15, 0);
    kit::input::Update();
    ASSERT_TRUE(kit::input::IsControllerLayout(0));
    struct Case {
        int sdlButton, padButton;
    };
    // Pad buttons 6 and 7 are absent from this table because they come from the triggers, checked
    // further down. The D-pad changes order on the way: SDL's up, down, left, right become pad
    // buttons 12, 14, 15 and 13.
    const Case cases[] = {{0, 0},  {1, 1},  {2, 2},   {3, 3},   {9, 4},   {10, 5},  {4, 8}, {6, 9},
                          {7, 10}, {8, 11}, {11, 12}, {14, 13}, {12, 14}, {13, 15}, {5, 16}};
    for (const Case& c : cases) {
        SDL_JoystickSetVirtualButton(pad, c.sdlButton, 1);
        kit::input::Update();
        kit::input::PadState state = kit::input::GetPadState(0);
        // Looks at the whole button array, so a press that also sets a wrong button fails.
        for (int button = 0; button < kit::input::kPadButtons; ++button) {
            EXPECT_EQ(state.buttons[button], button == c.padButton ? 0x80 : 0)
                << c.sdlButton << " " << button;
        }
        // Released before the next case, so that one button at a time is down.
        SDL_JoystickSetVirtualButton(pad, c.sdlButton, 0);
    }
    // The D-pad is point of view 0 as well.
    SDL_JoystickSetVirtualButton(pad, 12, 1); // down
    // Down and left held together make one diagonal, 225 degrees, read below as 22500.
    SDL_JoystickSetVirtualButton(pad, 13, 1); // left
    SDL_JoystickSetVirtualAxis(pad, 0, -32768);
    SDL_JoystickSetVirtualAxis(pad, 1, 16384);
    // The right stick lands on z and rz. No SDL axis feeds rx in this layout, so it reads 0 below.
    SDL_JoystickSetVirtualAxis(pad, 2, 32767);
    SDL_JoystickSetVirtualAxis(pad, 3, -16384);
    // Triggers run from 0 to 127 on the sliders, so a raw -32768 means 0 here and not -127 as on a
    // stick. A full trigger also sets its button, 6 for the left and 7 for the right.
    SDL_JoystickSetVirtualAxis(pad, 4, 32767);  // left trigger full
    SDL_JoystickSetVirtualAxis(pad, 5, -32768); // right trigger released
    kit::input::Update();
    kit::input::PadState state = kit::input::GetPadState(0);
    EXPECT_EQ(state.pov[0], 22500u);
    EXPECT_EQ(state.x, -127);
    EXPECT_EQ(state.y, 64);
    EXPECT_EQ(state.z, 127);
    EXPECT_EQ(state.rz, -64);
    EXPECT_EQ(state.rx, 0);
    EXPECT_EQ(state.sliders[0], 127);
    EXPECT_EQ(state.sliders[1], 0);
    EXPECT_EQ(state.buttons[6], 0x80);
    EXPECT_EQ(state.buttons[7], 0);
}

TEST_F(PadTest, RemovedPadKeepsItsSlotAndComesBack) {
    SDL_Joystick* first = Attach(SDL_JOYSTICK_TYPE_UNKNOWN, 2, 4, 1);
    // An update between the two attachments fixes the slots: the raw device takes 0 and the
    // controller 1.
    kit::input::Update();
    Attach(SDL_JOYSTICK_TYPE_GAMECONTROLLER, 6, 15, 0);
    kit::input::Update();
    ASSERT_EQ(kit::input::PadCount(), 2);
    SDL_JoystickSetVirtualAxis(first, 0, 32767);
    SDL_JoystickSetVirtualButton(first, 2, 1);
    kit::input::Update();
    EXPECT_EQ(kit::input::GetPadState(0).x, 127);

    // The device goes away with its axis and button still set, so the zeros below show that the
    // slot does not keep the last state.
    Detach(first);
    kit::input::Update();
    EXPECT_EQ(kit::input::PadCount(), 2);
    EXPECT_FALSE(kit::input::IsPadAttached(0));
    EXPECT_TRUE(kit::input::IsPadAttached(1));
    kit::input::PadState gone = kit::input::GetPadState(0);
    EXPECT_EQ(gone.x, 0);
    EXPECT_EQ(gone.buttons[2], 0);
    EXPECT_EQ(gone.pov[0], kit::input::kPovCentred) << "a released pad does not point up";

    // The same kind of device again refills slot 0; a new kind is appended.
    SDL_Joystick* again = Attach(SDL_JOYSTICK_TYPE_UNKNOWN, 2, 4, 1);
    SDL_Joystick* wheel = Attach(SDL_JOYSTICK_TYPE_WHEEL, 3, 8, 0);
    kit::input::Update();
    // Three and not four: the returning device took over slot 0 and only the wheel was added, as
    // slot 2.
    EXPECT_EQ(kit::input::PadCount(), 3);
    EXPECT_TRUE(kit::input::IsPadAttached(0));
    // Each handle moves a different axis, so the two checks below prove which slot belongs to
    // which device.
    SDL_JoystickSetVirtualAxis(again, 1, -32768);
    SDL_JoystickSetVirtualAxis(wheel, 0, 32767);
    kit::input::Update();
    EXPECT_EQ(kit::input::GetPadState(0).y, -127);
    EXPECT_EQ(kit::input::GetPadState(2).x, 127);
}

TEST_F(PadTest, BadIndexGivesAReleasedPad) {
    // No device is attached, so every index used here lies outside the list of pads. The state is
    // a released one and the name is empty.
    kit::input::Update();
    EXPECT_FALSE(kit::input::IsPadAttached(-1));
    EXPECT_FALSE(kit::input::IsPadAttached(5));
    EXPECT_EQ(kit::input::GetPadState(7).pov[0], kit::input::kPovCentred);
    EXPECT_EQ(kit::input::GetPadName(7), "");
}

} // namespace

namespace {

// An offscreen window never has the focus: pad input must arrive all the same.
TEST(PadWindowTest, InputArrivesWithoutFocus) {
    // By default SDL drops joystick presses while the program has a window but no keyboard focus.
    // The test therefore needs a real window, and checks first that nothing has the focus.
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    SDL_Window* window = SDL_CreateWindow("pads", 0, 0, 64, 64, SDL_WINDOW_HIDDEN);
    ASSERT_NE(window, nullptr) << SDL_GetError();
    ASSERT_EQ(SDL_GetKeyboardFocus(), nullptr);
    ASSERT_TRUE(kit::input::Init());
    int device = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_UNKNOWN, 2, 2, 0);
    SDL_Joystick* pad = SDL_JoystickOpen(device);
    kit::input::Update();
    SDL_JoystickSetVirtualButton(pad, 1, 1);
    kit::input::Update();
    EXPECT_EQ(kit::input::GetPadState(0).buttons[1], 0x80);
    SDL_JoystickClose(pad);
    kit::input::Shutdown();
    SDL_DestroyWindow(window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

} // namespace

namespace {

// Fed pads: no device and no SDL subsystem; the slots follow the devices' rules.
TEST(FedPadTest, FedStatesFollowTheSlotRules) {
    // Chosen before Init, so that Init leaves SDL's joystick subsystem alone.
    kit::input::UseFedPads(true);
    ASSERT_TRUE(kit::input::Init());
    EXPECT_EQ(SDL_WasInit(SDL_INIT_JOYSTICK), 0u) << "fed pads start no joystick subsystem";
    // Slots are given out in the order of adding, starting at 0. The flag on the second call marks
    // the pad as having the controller layout.
    const int raw = kit::input::AddFedPad("wheel");
    const int pad = kit::input::AddFedPad("controller", true);
    ASSERT_EQ(raw, 0);
    ASSERT_EQ(pad, 1);
    EXPECT_EQ(kit::input::GetPadName(pad), "controller");
    EXPECT_FALSE(kit::input::IsControllerLayout(raw));
    EXPECT_TRUE(kit::input::IsControllerLayout(pad));

    kit::input::PadState state;
    state.x = -127;
    state.pov[0] = 9000;
    state.buttons[5] = 0x80;
    kit::input::FeedPadState(pad, state);
    EXPECT_EQ(kit::input::GetPadState(pad).x, 0) << "seen from the next update on";
    kit::input::Update();
    EXPECT_EQ(kit::input::GetPadState(pad).x, -127);
    EXPECT_EQ(kit::input::GetPadState(pad).pov[0], 9000u);
    EXPECT_EQ(kit::input::GetPadState(pad).buttons[5], 0x80);
    // The other pad stays untouched: a fed state reaches only the slot it names.
    EXPECT_EQ(kit::input::GetPadState(raw).buttons[5], 0);

    kit::input::SetFedPadAttached(pad, false);
    kit::input::Update();
    EXPECT_EQ(kit::input::PadCount(), 2) << "a detached pad keeps its slot";
    EXPECT_FALSE(kit::input::IsPadAttached(pad));
    // The layout answer is false while the pad is away, although it was added as a controller.
    EXPECT_FALSE(kit::input::IsControllerLayout(pad));
    EXPECT_EQ(kit::input::GetPadState(pad).x, 0);
    EXPECT_EQ(kit::input::GetPadState(pad).pov[0], kit::input::kPovCentred);
    kit::input::SetFedPadAttached(pad, true);
    kit::input::Update();
    EXPECT_TRUE(kit::input::IsPadAttached(pad));
    // Nothing was fed since the pad was detached, so its last fed state must have been kept and
    // shown again.
    EXPECT_EQ(kit::input::GetPadState(pad).buttons[5], 0x80) << "its slot refilled";

    kit::input::FeedPadState(7, state); // a bad slot is ignored
    kit::input::Shutdown();
    EXPECT_EQ(kit::input::PadCount(), 0);
    // The switch outlives Shutdown, so it is turned back for the tests that use devices.
    kit::input::UseFedPads(false);
    EXPECT_EQ(kit::input::AddFedPad("late"), -1) << "no fed pad without the feed";
    EXPECT_EQ(kit::input::PadCount(), 0);
}

} // namespace
