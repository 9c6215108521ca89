#include "core/DXInput.h"
#include "core/InputParameters.h"

#include <SDL.h>
#include <gtest/gtest.h>

namespace {

// Joypad modes of the test; the rest as the defaults.
class ModeParameters : public InputParameters {
public:
    int modes[2] = {0, 0};
    bool IsTwoPlayer() const override { return false; }
    int GetJoypadMode(int pad) const override { return modes[pad]; }
    int GetKey(int, int) const override { return 0; }
    int GetPadButton(int, int) const override { return 0; }
};

// Real pads: SDL virtual joysticks read through kit::input.
class JoystickInputTest : public ::testing::Test {
protected:
    void SetUp() override {
        InputParameters::Install(&parameters);
        ASSERT_TRUE(kit::input::Init());
    }
    void TearDown() override {
        input.Shutdown();
        InputParameters::Install(nullptr);
    }
    SDL_Joystick* Attach(SDL_JoystickType type, int axes, int buttons, int hats) {
        int device = SDL_JoystickAttachVirtual(type, axes, buttons, hats);
        EXPECT_GE(device, 0) << SDL_GetError();
        return SDL_JoystickOpen(device);
    }
    void Frame() { input.Update(0.02f); }

    ModeParameters parameters;
    DXInput input;
};

TEST_F(JoystickInputTest, AxesButtonsAndPointOfView) {
    SDL_Joystick* raw = Attach(SDL_JOYSTICK_TYPE_UNKNOWN, 8, 16, 1);
    ASSERT_TRUE(input.Init());
    ASSERT_EQ(input.GetJoystickCount(), 1);
    JoystickInput* pad = input.GetJoystick(0);
    ASSERT_NE(pad, nullptr);
    EXPECT_EQ(input.GetJoystick(1), nullptr);
    EXPECT_EQ(input.GetJoystick(-1), nullptr);

    struct Case {
        int raw;
        int32_t scaled;
        bool leftBit;
    };
    const Case cases[] = {{-32768, -127, true}, {-16384, -64, true}, {-16256, -63, false}, {0, 0, false}};
    for (const Case& c : cases) {
        SDL_JoystickSetVirtualAxis(raw, 0, static_cast<Sint16>(c.raw));
        Frame();
        EXPECT_EQ(pad->GetState().x, c.scaled) << c.raw;
        EXPECT_FLOAT_EQ(pad->GetAxis(0), c.scaled / 127.0f);
        EXPECT_EQ((pad->GetDirections() & (1u << 16)) != 0, c.leftBit) << c.raw;
    }
    SDL_JoystickSetVirtualAxis(raw, 1, 32767);
    SDL_JoystickSetVirtualHat(raw, 0, SDL_HAT_LEFT);
    SDL_JoystickSetVirtualButton(raw, 3, 1);
    SDL_JoystickSetVirtualButton(raw, 7, 1);
    Frame();
    EXPECT_EQ(pad->GetDirections(), 1u << 19);
    EXPECT_EQ(pad->GetPov(0), 27000u);
    EXPECT_EQ(pad->GetNewestButton(), 7) << "the higher of two new buttons";
    EXPECT_EQ(pad->GetButtons(), (1u << 3) | (1u << 7));
    EXPECT_EQ(pad->GetButtonsPressed(), pad->GetButtons());
    EXPECT_EQ(pad->TakeNewestButton(), 7);
    EXPECT_EQ(pad->GetNewestButton(), -1);
    SDL_JoystickSetVirtualHat(raw, 0, SDL_HAT_CENTERED);
    SDL_JoystickSetVirtualButton(raw, 3, 0);
    Frame();
    EXPECT_EQ(pad->GetPov(0), 0xFFFFFFFFu);
    EXPECT_EQ(pad->GetPreviousPov(0), 27000u);
    EXPECT_EQ(pad->GetButtonsReleased(), 1u << 3);
    EXPECT_EQ(pad->GetNewestButton(), -1);
    SDL_JoystickClose(raw);
}

TEST_F(JoystickInputTest, JoypadModesPickTheirAxes) {
    // A raw pad (Z on axis 2, Rz on axis 5, slider on axis 6) and a controller (right
    // stick on Z/Rz, left trigger on the first slider).
    SDL_Joystick* raw = Attach(SDL_JOYSTICK_TYPE_UNKNOWN, 8, 4, 0);
    SDL_Joystick* controller = Attach(SDL_JOYSTICK_TYPE_GAMECONTROLLER, 6, 15, 0);
    ASSERT_TRUE(input.Init());
    ASSERT_EQ(input.GetJoystickCount(), 2);
    SDL_JoystickSetVirtualAxis(raw, 2, 32767);
    SDL_JoystickSetVirtualAxis(raw, 5, -32768);
    SDL_JoystickSetVirtualAxis(raw, 6, 16384);
    SDL_JoystickSetVirtualAxis(controller, 2, -32768); // right stick x
    SDL_JoystickSetVirtualAxis(controller, 3, 32767);  // right stick y
    SDL_JoystickSetVirtualAxis(controller, 4, 32767);  // left trigger
    parameters.modes[0] = 0;
    parameters.modes[1] = 1;
    Frame();
    JoystickInput* first = input.GetJoystick(0);
    JoystickInput* second = input.GetJoystick(1);
    EXPECT_FLOAT_EQ(first->GetAxis(2), 1.0f);
    EXPECT_FLOAT_EQ(first->GetAxis(3), -1.0f);
    EXPECT_EQ(first->GetDirections(), (1u << 21) | (1u << 22));
    EXPECT_FLOAT_EQ(second->GetAxis(2), 1.0f) << "mode 1: third = Z rotation";
    EXPECT_FLOAT_EQ(second->GetAxis(3), 1.0f) << "mode 1: fourth = first slider";
    parameters.modes[0] = 1;
    parameters.modes[1] = 0;
    Frame();
    EXPECT_FLOAT_EQ(first->GetAxis(2), -1.0f);
    EXPECT_FLOAT_EQ(first->GetAxis(3), 64 / 127.0f);
    EXPECT_FLOAT_EQ(second->GetAxis(2), -1.0f);
    EXPECT_FLOAT_EQ(second->GetAxis(3), 1.0f);
    SDL_JoystickClose(raw);
    SDL_JoystickClose(controller);
}

TEST_F(JoystickInputTest, UnplugAndPlugBackMidRun) {
    SDL_Joystick* raw = Attach(SDL_JOYSTICK_TYPE_UNKNOWN, 2, 4, 1);
    ASSERT_TRUE(input.Init());
    SDL_JoystickSetVirtualAxis(raw, 0, 32767);
    SDL_JoystickSetVirtualButton(raw, 1, 1);
    Frame();
    JoystickInput* pad = input.GetJoystick(0);
    EXPECT_EQ(pad->GetButtons(), 2u);
    SDL_JoystickClose(raw);
    SDL_JoystickDetachVirtual(0);
    Frame();
    ASSERT_EQ(input.GetJoystickCount(), 1);
    EXPECT_EQ(pad->GetButtons(), 0u);
    EXPECT_EQ(pad->GetAxis(0), 0.0f);
    EXPECT_EQ(pad->GetDirections(), 0u);
    EXPECT_EQ(pad->GetPov(0), 0xFFFFFFFFu);
    Frame();

    // Back in the same slot; a new pad is appended.
    raw = Attach(SDL_JOYSTICK_TYPE_UNKNOWN, 2, 4, 1);
    SDL_Joystick* other = Attach(SDL_JOYSTICK_TYPE_GAMECONTROLLER, 6, 15, 0);
    SDL_JoystickSetVirtualButton(raw, 2, 1);
    Frame();
    Frame();
    EXPECT_EQ(input.GetJoystickCount(), 2);
    EXPECT_EQ(input.GetJoystick(0), pad);
    EXPECT_EQ(pad->GetButtons(), 4u);
    EXPECT_EQ(input.GetJoystick(1)->GetIndex(), 1);
    SDL_JoystickClose(raw);
    SDL_JoystickClose(other);
}

TEST_F(JoystickInputTest, ShutdownEmptiesTheList) {
    SDL_Joystick* raw = Attach(SDL_JOYSTICK_TYPE_UNKNOWN, 2, 4, 0);
    ASSERT_TRUE(input.Init());
    SDL_JoystickClose(raw);
    EXPECT_EQ(input.GetJoystickCount(), 1);
    EXPECT_TRUE(input.Shutdown());
    EXPECT_EQ(input.GetJoystickCount(), 0);
    Frame(); // safe after shut-down
}

} // namespace
