/*
 * Checks how key events and mouse states turn into frame values. Events may arrive at any moment,
 * but it is Update that moves them into the held, pressed and released sets, so each test feeds
 * input, updates once and then asks. The keyboard and mouse tests use objects of their own; the
 * last one goes through the shell services and reads the global instances and the default mapper
 * behind them.
 */
#include "core/InputController.h"
#include "core/KeyboardInput.h"
#include "core/MouseInput.h"
#include "core/ShellServices.h"
#include "kit/os/window.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <bitset>

namespace {

// The live key state the keyboard reads for 160-163, set by the tests.
std::bitset<256> liveKeys;
// bitset::test throws for a position past 255, so the keyboard may ask for codes inside the table
// only.
bool LiveKey(int key) { return liveKeys.test(key); }

class KeyboardTest : public ::testing::Test {
protected:
    void SetUp() override {
        liveKeys.reset();
        keyboard.SetLiveKeyQuery(LiveKey);
    }
    KeyboardInput keyboard;
};

// A tap shorter than a frame (a slow frame, or a key event pair delivered at once)
// is one press: held for the next frame, released in the one after.
TEST_F(KeyboardTest, KeyDownAndUpBetweenTwoUpdatesIsOnePress) {
    // An update with no keys first, so the tap falls between two ordinary frames.
    keyboard.Update(0.02f);
    keyboard.OnKeyDown('A');
    keyboard.OnKeyUp('A');
    keyboard.Update(0.02f);
    EXPECT_TRUE(keyboard.IsDown('A'));
    EXPECT_TRUE(keyboard.WasPressed('A'));
    EXPECT_FALSE(keyboard.WasReleased('A'));
    EXPECT_EQ(keyboard.GetLastKeyDown(), 'A');
    // The release is put off to this update. If both events took effect in the same one, the key
    // would never be seen as down.
    keyboard.Update(0.02f);
    EXPECT_FALSE(keyboard.IsDown('A'));
    EXPECT_FALSE(keyboard.WasPressed('A'));
    EXPECT_TRUE(keyboard.WasReleased('A'));
    EXPECT_EQ(keyboard.GetReleaseHistory()[0], 'A');
    keyboard.Update(0.02f);
    EXPECT_FALSE(keyboard.WasReleased('A'));
}

TEST_F(KeyboardTest, HeldKeyIsPressedInItsFirstFrameOnly) {
    keyboard.OnKeyDown('W');
    keyboard.OnKeyDown('A');
    for (int frame = 0; frame < 3; ++frame) {
        keyboard.Update(0.02f);
        EXPECT_TRUE(keyboard.IsDown('W'));
        EXPECT_EQ(keyboard.WasPressed('W'), frame == 0);
        // Both keys go down in one frame and the higher code is reported: 'W' is 0x57 and 'A' is
        // 0x41. 'A' is not released, which does not affect the later checks on 'W'.
        EXPECT_EQ(keyboard.GetLastPressed(), frame == 0 ? 'W' : 0) << "the highest of this frame";
    }
    keyboard.OnKeyUp('W');
    keyboard.Update(0.02f);
    EXPECT_FALSE(keyboard.IsDown('W'));
    EXPECT_TRUE(keyboard.WasReleased('W'));
    EXPECT_EQ(keyboard.GetLastReleased(), 'W');
    EXPECT_EQ(keyboard.GetReleaseHistory()[0], 'W');
    keyboard.Update(0.02f);
    EXPECT_EQ(keyboard.GetLastReleased(), 0);
}

TEST_F(KeyboardTest, LastPressedIsReadAndCleared) {
    keyboard.OnKeyDown(0x0D);
    keyboard.Update(0.02f);
    // Reading with Take clears this one value, so a second reader in the same frame gets 0.
    EXPECT_EQ(keyboard.TakeLastPressed(), 0x0D);
    EXPECT_EQ(keyboard.TakeLastPressed(), 0);
    EXPECT_TRUE(keyboard.WasPressed(0x0D)) << "the pressed set stays";
}

TEST_F(KeyboardTest, ShiftGivesTheCombinedAndTheSidedCode) {
    // The event brings the combined code 16 alone; which side it was comes from the live state,
    // here 161.
    keyboard.OnKeyDown(16);
    liveKeys.set(161);
    keyboard.Update(0.02f);
    EXPECT_TRUE(keyboard.IsDown(16));
    EXPECT_TRUE(keyboard.IsDown(161));
    EXPECT_FALSE(keyboard.IsDown(160));
    EXPECT_TRUE(keyboard.WasPressed(161));
    // The sided codes follow the live state, not the messages.
    keyboard.OnKeyDown(162);
    liveKeys.reset();
    keyboard.Update(0.02f);
    EXPECT_FALSE(keyboard.IsDown(162));
    EXPECT_FALSE(keyboard.IsDown(161));
    EXPECT_TRUE(keyboard.WasReleased(161));
}

TEST_F(KeyboardTest, ReleaseHistoryKeepsNinetyNineKeys) {
    for (int i = 0; i < 120; ++i) {
        int key = 'A' + i % 26;
        keyboard.OnKeyDown(key);
        keyboard.Update(0.02f);
        keyboard.OnKeyUp(key);
        keyboard.Update(0.02f);
    }
    const uint8_t* history = keyboard.GetReleaseHistory();
    // The newest release comes first. Age 0 is key 119, and 119 % 26 = 15 gives 'P'; age 98 is key
    // 21, 'V'. The 21 releases before that have dropped out, and the entry after the last one is
    // 0.
    for (int age = 0; age < 99; ++age)
        EXPECT_EQ(history[age], 'A' + (119 - age) % 26) << age;
    EXPECT_EQ(history[99], 0);
}

TEST_F(KeyboardTest, CodesOutsideTheTableAreIgnored) {
    // -1 and 256 lie just outside the table of 256 codes. Both the events and the questions about
    // such codes must leave the table alone.
    keyboard.OnKeyDown(-1);
    keyboard.OnKeyDown(256);
    keyboard.OnKeyUp(1000);
    keyboard.Update(0.02f);
    EXPECT_EQ(keyboard.GetLastKeyDown(), 0);
    EXPECT_FALSE(keyboard.IsDown(-1));
    EXPECT_FALSE(keyboard.IsDown(256));
    EXPECT_FALSE(keyboard.WasPressed(999));
}

TEST(MouseInputTest, FrameValues) {
    MouseInput mouse;
    mouse.SetState(100, 50, 1);
    mouse.Update(0.02f);
    int x, y, dx, dy, buttons, pressed;
    mouse.GetPosition(&x, &y);
    mouse.GetDelta(&dx, &dy);
    EXPECT_EQ(x, 100);
    EXPECT_EQ(y, 50);
    EXPECT_EQ(dx, 0) << "the first update reports no movement";
    EXPECT_EQ(dy, 0);
    // A coordinate of -1 means no change: x stays 100 with no movement, while y moves by 80 - 50 =
    // 30. Button 1 was down before, so only 16 is newly pressed.
    mouse.SetState(-1, 80, 1 | 16);
    mouse.SetWheel(-2);
    mouse.Update(0.02f);
    mouse.GetPosition(&x, &y);
    mouse.GetDelta(&dx, &dy);
    mouse.GetButtons(&buttons);
    mouse.GetButtonsPressed(&pressed);
    EXPECT_EQ(x, 100);
    EXPECT_EQ(dx, 0);
    EXPECT_EQ(dy, 30);
    EXPECT_EQ(buttons, 17);
    EXPECT_EQ(pressed, 16);
    EXPECT_EQ(mouse.GetWheel(), -2);
    mouse.Update(0.02f);
    EXPECT_EQ(mouse.GetWheel(), 0) << "wheel steps count once";
    // Placing the cursor is not a movement: the jump from 100 to 400 gives a delta of 0.
    mouse.SetPosition(400, 300);
    mouse.Update(0.02f);
    mouse.GetDelta(&dx, &dy);
    EXPECT_EQ(dx, 0);
    EXPECT_EQ(dy, 0);
}

} // namespace

namespace {

TEST(MouseInputTest, CaptureHidesTheCursorOnce) {
    kit::os::ShowCursor(true);
    // The kit keeps a counter, and ShowCursor returns its new value. Take shown as 0: capturing
    // makes it -1 and the repeated call leaves it there, so one show gives 0 again.
    const int shown = kit::os::ShowCursor(false);
    MouseInput mouse;
    mouse.SetCaptured(true);
    EXPECT_TRUE(mouse.IsCaptured());
    mouse.SetCaptured(true);
    EXPECT_EQ(kit::os::ShowCursor(true), shown) << "hidden once: one show brings it back";
    kit::os::ShowCursor(false);
    // The hide above put the counter one below shown. Letting go raises it once, back to shown,
    // and the second call adds nothing, so the next show gives shown + 1.
    mouse.SetCaptured(false);
    mouse.SetCaptured(false);
    EXPECT_FALSE(mouse.IsCaptured());
    EXPECT_EQ(kit::os::ShowCursor(true), shown + 1);
    // Brings the counter back to where it was before the test, since it outlives the mouse object.
    kit::os::ShowCursor(false);
}

// The live shell services feed the input singletons and own the default mapper.
TEST(ShellInputTest, LiveServicesReachTheInputClasses) {
    LiveShellServices services;
    services.InputStartup();
    services.KeyDown('G');
    services.SetMouseState(12, 34, 2);
    services.InputUpdate(0.02f);
    EXPECT_TRUE(KeyboardInput::Instance()->IsDown('G'));
    // For this action the second argument is the key code.
    EXPECT_EQ(InputController::Instance()->GetValue(65, 'G'), 1.0f) << "the default mapper answers";
    EXPECT_EQ(InputController::Instance()->GetValue(53, 0), 34.0f);
    EXPECT_EQ(InputController::Instance()->GetValue(58, 0), 2.0f);
    services.SetMouseCaptured(true);
    EXPECT_TRUE(services.IsMouseCaptured());
    services.SetMouseCaptured(false);
    services.KeyUp('G');
    services.InputUpdate(0.02f);
    EXPECT_FALSE(KeyboardInput::Instance()->IsDown('G'));
    services.InputShutdown();
    services.UnregisterDefaultMapper();
    // With the default mapper gone nobody answers action 53, and the controller gives 0.
    EXPECT_EQ(InputController::Instance()->GetValue(53, 0), 0.0f);
    services.UnregisterDefaultMapper(); // once only
    // The second call must not reach the controller, which logs this message when asked to remove
    // a mapper it does not have.
    EXPECT_EQ(testsupport::ReadLog().find("could not find Mapper"), std::string::npos);
}

} // namespace
