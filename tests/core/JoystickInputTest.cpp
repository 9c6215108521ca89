/*
 * Feeds raw pad states into the kit and checks what the pads report through DXInput: scaled axes,
 * direction bits, buttons and point of view. A test attaches its pads, calls Init, writes into the
 * states and runs Frame, which hands over the states and then updates. The joypad mode decides
 * which raw axes serve as the third and fourth axis. Pads can also vanish and return between
 * frames without losing their slot.
 */
#include "core/DXInput.h"
#include "core/InputParameters.h"
#include "kit/input/null.h"

#include <gtest/gtest.h>

namespace {

// Joypad modes of the test; the rest as the defaults.
class ModeParameters : public InputParameters {
public:
    // One mode per pad. A change takes effect with the next Frame.
    int modes[2] = {0, 0};
    bool IsTwoPlayer() const override { return false; }
    int GetJoypadMode(int pad) const override { return modes[pad]; }
    int GetKey(int, int) const override { return 0; }
    int GetPadButton(int, int) const override { return 0; }
};

// The kit's fed pads: their states are set here and read through DXInput.
class JoystickInputTest : public ::testing::Test {
protected:
    void SetUp() override {
        InputParameters::Install(&parameters);
        kit::input::UseFedPads(true);
    }
    // Shuts the input down while the fed pads still exist, and takes back the pointer to the
    // parameters before the fixture goes.
    void TearDown() override {
        input.Shutdown();
        kit::input::UseFedPads(false);
        InputParameters::Install(nullptr);
    }
    int Attach() { return kit::input::AddFedPad(); }
    void Frame() {
        // There are two states, so a test may attach two pads at most.
        for (int pad = 0; pad < kit::input::PadCount(); ++pad)
            kit::input::FeedPadState(pad, states[pad]);
        input.Update(0.02f);
    }

    ModeParameters parameters;
    DXInput input;
    kit::input::PadState states[2];
};

TEST_F(JoystickInputTest, AxesButtonsAndPointOfView) {
    Attach();
    ASSERT_TRUE(input.Init());
    ASSERT_EQ(input.GetJoystickCount(), 1);
    JoystickInput* pad = input.GetJoystick(0);
    ASSERT_NE(pad, nullptr);
    EXPECT_EQ(input.GetJoystick(1), nullptr);
    EXPECT_EQ(input.GetJoystick(-1), nullptr);

    struct Case {
        int32_t x;
        bool leftBit;
    };
    // The direction bit comes on about half way: -64 / 127 = -0.504 sets it, -63 / 127 = -0.496
    // does not. Bit 16 is the negative side of the first axis.
    const Case cases[] = {{-127, true}, {-64, true}, {-63, false}, {0, false}};
    for (const Case& c : cases) {
        states[0].x = c.x;
        Frame();
        EXPECT_EQ(pad->GetState().x, c.x);
        EXPECT_FLOAT_EQ(pad->GetAxis(0), c.x / 127.0f);
        EXPECT_EQ((pad->GetDirections() & (1u << 16)) != 0, c.leftBit) << c.x;
    }
    states[0].y = 127;
    states[0].pov[0] = 27000;
    states[0].buttons[3] = 0x80;
    states[0].buttons[7] = 0x80;
    Frame();
    // The last row left x at 0, so the only bit is the one for y. Bits go in pairs from 16 on,
    // negative side first: axis 1 has 18 and 19.
    EXPECT_EQ(pad->GetDirections(), 1u << 19);
    EXPECT_EQ(pad->GetPov(0), 27000u);
    EXPECT_EQ(pad->GetNewestButton(), 7) << "the higher of two new buttons";
    EXPECT_EQ(pad->GetButtons(), (1u << 3) | (1u << 7));
    EXPECT_EQ(pad->GetButtonsPressed(), pad->GetButtons());
    // Taking the newest button clears it but leaves the held set alone. The next frame has no new
    // press, so it stays -1 although button 7 is still down.
    EXPECT_EQ(pad->TakeNewestButton(), 7);
    EXPECT_EQ(pad->GetNewestButton(), -1);
    states[0].pov[0] = kit::input::kPovCentred;
    states[0].buttons[3] = 0;
    Frame();
    EXPECT_EQ(pad->GetPov(0), 0xFFFFFFFFu);
    // The previous frame's angle is kept beside the current one, so a change of direction can be
    // noticed.
    EXPECT_EQ(pad->GetPreviousPov(0), 27000u);
    EXPECT_EQ(pad->GetButtonsReleased(), 1u << 3);
    EXPECT_EQ(pad->GetNewestButton(), -1);
}

TEST_F(JoystickInputTest, JoypadModesPickTheirAxes) {
    // Mode 0 reads Z and Rz as the third and fourth axes, mode 1 Rz and the first slider.
    Attach();
    Attach();
    ASSERT_TRUE(input.Init());
    ASSERT_EQ(input.GetJoystickCount(), 2);
    // Z and Rz have opposite signs on both pads, so reading the wrong axis shows up as a wrong
    // sign.
    states[0].z = 127;
    states[0].rz = -127;
    states[0].sliders[0] = 64;
    states[1].z = -127;
    states[1].rz = 127;
    states[1].sliders[0] = 127;
    parameters.modes[0] = 0;
    parameters.modes[1] = 1;
    Frame();
    JoystickInput* first = input.GetJoystick(0);
    JoystickInput* second = input.GetJoystick(1);
    EXPECT_FLOAT_EQ(first->GetAxis(2), 1.0f);
    EXPECT_FLOAT_EQ(first->GetAxis(3), -1.0f);
    // The third axis is positive, bit 16 + 2 * 2 + 1 = 21, and the fourth negative, bit 16 + 2 * 3
    // = 22.
    EXPECT_EQ(first->GetDirections(), (1u << 21) | (1u << 22));
    EXPECT_FLOAT_EQ(second->GetAxis(2), 1.0f) << "mode 1: third = Z rotation";
    EXPECT_FLOAT_EQ(second->GetAxis(3), 1.0f) << "mode 1: fourth = first slider";
    // Only the modes are swapped while the raw states stay the same. Pad 0 now reads Rz, -1, and
    // its slider, 64 / 127 = 0.504.
    parameters.modes[0] = 1;
    parameters.modes[1] = 0;
    Frame();
    EXPECT_FLOAT_EQ(first->GetAxis(2), -1.0f);
    EXPECT_FLOAT_EQ(first->GetAxis(3), 64 / 127.0f);
    EXPECT_FLOAT_EQ(second->GetAxis(2), -1.0f);
    EXPECT_FLOAT_EQ(second->GetAxis(3), 1.0f);
}

TEST_F(JoystickInputTest, UnplugAndPlugBackMidRun) {
    const int raw = Attach();
    ASSERT_TRUE(input.Init());
    states[0].x = 127;
    states[0].buttons[1] = 0x80;
    Frame();
    JoystickInput* pad = input.GetJoystick(0);
    EXPECT_EQ(pad->GetButtons(), 2u);
    // The fed state still has the stick and button 1 set, but a detached pad must read as
    // untouched. Its slot and its object stay, so the pointer taken above remains valid.
    kit::input::SetFedPadAttached(raw, false);
    Frame();
    ASSERT_EQ(input.GetJoystickCount(), 1);
    EXPECT_EQ(pad->GetButtons(), 0u);
    EXPECT_EQ(pad->GetAxis(0), 0.0f);
    EXPECT_EQ(pad->GetDirections(), 0u);
    EXPECT_EQ(pad->GetPov(0), 0xFFFFFFFFu);
    Frame();

    // Back in the same slot; a new pad is appended.
    kit::input::SetFedPadAttached(raw, true);
    Attach();
    // A fresh state: the mask 1 << 2 = 4 below also shows that button 1 from before the unplugging
    // has not survived.
    states[0] = kit::input::PadState{};
    states[0].buttons[2] = 0x80;
    Frame();
    Frame();
    EXPECT_EQ(input.GetJoystickCount(), 2);
    EXPECT_EQ(input.GetJoystick(0), pad);
    EXPECT_EQ(pad->GetButtons(), 4u);
    EXPECT_EQ(input.GetJoystick(1)->GetIndex(), 1);
}

TEST_F(JoystickInputTest, ShutdownEmptiesTheList) {
    Attach();
    ASSERT_TRUE(input.Init());
    EXPECT_EQ(input.GetJoystickCount(), 1);
    // TearDown calls Shutdown a second time, so it has to cope with an already empty list.
    EXPECT_TRUE(input.Shutdown());
    EXPECT_EQ(input.GetJoystickCount(), 0);
    Frame(); // safe after shut-down
}

} // namespace
