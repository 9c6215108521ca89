// The control screens' captures and commands over the live record: a key capture waits
// for a free key and a cancel puts the old key back; a pad capture takes the next button
// of an attached pad, moves it off the pad's other slots, and ends with the old button
// back when the pad goes or the player backs out; one capture runs at a time; the
// backups undo a screen's changes.
#include "frontend/BrisanMenu.h"
#include "frontend/BrisanMenuBindings.h"
#include "core/DXInput.h"
#include "core/FileSystem.h"
#include "core/KeyboardInput.h"
#include "core/MessageServer.h"
#include "frontend/FrontendClasses.h"
#include "game/GameParameters.h"
#include "game/SaveData.h"
#include "kit/input/null.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

namespace {

constexpr float kFrame = 1.0f / 60.0f;
// Keys are Windows virtual-key codes, in which a letter has the code of its capital, so 'T' and
// 'Z' can be written as characters.
constexpr int kLayout = 0, kAccelerate = 0, kUpArrow = 38, kPlayer2Accelerate = 'T', kFreeKey = 'Z';
// Slots and buttons are separate numberings: a slot is what the button does, a button is what is
// pressed. By default slot 0 holds button 2 and slot 1 holds button 0.
constexpr int kBoostSlot = 0, kFireSlot = 1, kBoostButton = 2, kFireButton = 0;

// Runs the live menu singleton against the real save record, with one simulated pad and a keyboard
// fed by hand. Commands go in through Send as a screen's buttons would issue them, and Frame
// advances a running capture. The results are read from the record and from the menu's capture
// fields, where -1 means that no capture runs.
class MenuBindings : public ::testing::Test {
protected:
    void SetUp() override {
        MessageServer::Instance()->Init();
        RegisterFrontendClasses();
        FileSystem::Instance()->SetPath("<CP>", "data\\common");
        testsupport::WriteFile("data/common/Menu/Screens/controls.xml", R"(<Screen><TextButton name="a"/></Screen>)");
        kept = *parameters;
        // Starts each test from the default bindings, which the expected values rely on.
        parameters->GetSaveData(true)->Reset();
        // The simulated pad has to exist before DXInput starts, so that Init finds it.
        kit::input::UseFedPads(true);
        kit::input::AddFedPad();
        ASSERT_TRUE(DXInput::Instance()->Init());
        menu->Init(true);
        menu->SetMenu("controls");
        // The menu outlives a single test, so the flag could still be up from an earlier one.
        menu->bindingsChanged = false;
    }
    // The menu is shut down first, while the input and the message server it uses still run. The
    // parameters are put back after that, so nothing the shutdown does to them remains.
    void TearDown() override {
        menu->Shutdown();
        DXInput::Instance()->Shutdown();
        kit::input::UseFedPads(false);
        *parameters = kept;
        parameters->GetSaveData(true)->Reset();
        FileSystem::Instance()->RemovePath("<CP>");
        MessageServer::Instance()->Shutdown();
    }
    void Send(const char* name, const char* argument) {
        // The command lives on the stack and is passed by pointer, so it is valid only during this
        // call. The cast is there because OnMessage takes a pointer to non-const data.
        const MenuCommand command{nullptr, argument};
        menu->OnMessage(MessageServer::Instance()->GetMessageId(name), const_cast<MenuCommand*>(&command));
    }
    // One frame of the capture with the key and the pad's button down (0 and -1: none).
    void Frame(int key, int button = -1, bool back = false) {
        // The capture is updated while the key and the button are down. Both are released
        // afterwards and the devices updated once more, so that the next Frame sees a fresh press
        // rather than a held one.
        KeyboardInput* keyboard = KeyboardInput::Instance();
        if (key)
            keyboard->OnKeyDown(key);
        kit::input::PadState state;
        // DirectInput marks a pressed button with the high bit of its byte.
        if (button >= 0)
            state.buttons[button] = 0x80;
        kit::input::FeedPadState(0, state);
        keyboard->Update(kFrame);
        DXInput::Instance()->Update(kFrame);
        BrisanMenu::Bindings::UpdateCapture(*menu, back);
        if (key)
            keyboard->OnKeyUp(key);
        kit::input::FeedPadState(0, {});
        keyboard->Update(kFrame);
        DXInput::Instance()->Update(kFrame);
    }
    SaveData* Record() { return parameters->GetSaveData(true); }

    BrisanMenu* menu = BrisanMenu::Instance();
    GameParameters* parameters = GameParameters::Instance();
    GameParameters kept;
};

TEST_F(MenuBindings, AKeyCaptureWaitsForAFreeKeyAndACancelPutsTheOldKeyBack) {
    struct Case {
        const char* name;
        int key;
        int binding;
        bool waiting, changed;
    };
    // A key already in use and no key at all both leave the capture waiting with the action
    // unbound. Escape, the Windows key and the application key end it and bring back the up arrow
    // without raising the changed flag. Only the free key is taken and counts as a change.
    const Case cases[] = {
        {"a key player 2 uses", kPlayer2Accelerate, -1, true, false},
        {"no key", 0, -1, true, false},
        {"Escape", 27, kUpArrow, false, false},
        {"the Windows key", 91, kUpArrow, false, false},
        {"the application key", 93, kUpArrow, false, false},
        {"a free key", kFreeKey, kFreeKey, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one record, and the one before may have left another key here.
        Record()->SetKeyBinding(kLayout, kAccelerate, kUpArrow);
        menu->bindingsChanged = false;
        // The argument is the layout followed by the action.
        Send("ChangeKeyAssignment", "0 0");
        ASSERT_EQ(menu->keyCaptureAction, kAccelerate);
        EXPECT_EQ(Record()->GetKeyBinding(kLayout, kAccelerate), -1) << "unbound while it waits";
        Frame(c.key);
        EXPECT_EQ(Record()->GetKeyBinding(kLayout, kAccelerate), c.binding);
        EXPECT_EQ(menu->keyCaptureAction >= 0, c.waiting);
        EXPECT_EQ(menu->bindingsChanged, c.changed);
        // Ends a capture that is still waiting, so that it does not run on into the next case.
        BrisanMenu::Bindings::CancelCaptures(*menu);
    }
    // Layout 3 and action 17 lie just past the end of their ranges; such a command must not start
    // a capture.
    Send("ChangeKeyAssignment", "3 0");
    Send("ChangeKeyAssignment", "0 17");
    EXPECT_EQ(menu->keyCaptureAction, -1) << "no such binding";
}

TEST_F(MenuBindings, APadCaptureTakesTheNextButtonOrEndsWithTheOldOne) {
    struct Case {
        const char* name;
        int button;
        bool back, detach;
        int boost, fire; // the two slots after the frame
        bool waiting;
    };
    // While the capture waits the slot reads -1. Pressing button 0, which fire holds, gives it to
    // boost and leaves the fire slot with kNoButton, so one button never serves both.
    const Case cases[] = {
        {"nothing pressed", -1, false, false, -1, kFireButton, true},
        {"a new button", 7, false, false, 7, kFireButton, false},
        {"fire's button", kFireButton, false, false, kFireButton, SaveData::kNoButton, false},
        {"menu back", -1, true, false, kBoostButton, kFireButton, false},
        {"the pad unplugged", -1, false, true, kBoostButton, kFireButton, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Record()->ResetPadBindings();
        kit::input::SetFedPadAttached(0, true);
        // DXInput notices an attached pad only in its Update, so this must come before the capture
        // is started.
        DXInput::Instance()->Update(kFrame);
        Send("ChangePadAssignment", "0 0");
        ASSERT_EQ(menu->padCaptureSlot, kBoostSlot);
        if (c.detach)
            kit::input::SetFedPadAttached(0, false);
        Frame(0, c.button, c.back);
        EXPECT_EQ(Record()->GetButtonBinding(0, kBoostSlot), c.boost);
        EXPECT_EQ(Record()->GetButtonBinding(0, kFireSlot), c.fire);
        EXPECT_EQ(menu->padCaptureSlot >= 0, c.waiting);
        BrisanMenu::Bindings::CancelCaptures(*menu);
    }
    kit::input::SetFedPadAttached(0, true);
    DXInput::Instance()->Update(kFrame);
    // Only one pad was added, so index 1 has no device. The command is refused before the slot is
    // unbound, which is why the default button is still there.
    Send("ChangePadAssignment", "1 0");
    EXPECT_EQ(menu->padCaptureSlot, -1) << "pad 1 is not there";
    EXPECT_EQ(Record()->GetButtonBinding(1, kBoostSlot), kBoostButton);
}

TEST_F(MenuBindings, OneCaptureRunsAtATime) {
    Record()->ResetPadBindings();
    Send("ChangePadAssignment", "0 0");
    // Starting a key capture first cancels the pad capture, which puts the old button back; the
    // second half checks the opposite direction.
    Send("ChangeKeyAssignment", "2 0");
    EXPECT_EQ(menu->padCaptureSlot, -1);
    EXPECT_EQ(Record()->GetButtonBinding(0, kBoostSlot), kBoostButton) << "the pad slot is back";
    Send("ChangePadAssignment", "0 0");
    EXPECT_EQ(menu->keyCaptureAction, -1);
    EXPECT_EQ(Record()->GetKeyBinding(2, kAccelerate), kUpArrow) << "the key is back";
    // Accepting before a button was pressed would otherwise store an empty slot; the old button
    // returns instead.
    Send("AcceptPadAssignment", "");
    EXPECT_EQ(menu->padCaptureSlot, -1);
    EXPECT_EQ(Record()->GetButtonBinding(0, kBoostSlot), kBoostButton) << "nothing unbound is accepted";
    EXPECT_TRUE(menu->bindingsChanged);
}

TEST_F(MenuBindings, TheBackupsUndoAScreensChangesAndTheDefaultsComeBack) {
    // The backups have to be taken before the edits, as Restore copies back whatever was
    // remembered last.
    Send("RememberKeyAssignment", "");
    Send("RememberPadAssignment", "");
    Record()->SetKeyBinding(2, kAccelerate, kFreeKey);
    Record()->SetPadBinding(1, kFireSlot, 7);
    Send("RestoreKeyAssignment", "");
    Send("RestorePadAssignment", "");
    EXPECT_EQ(Record()->GetKeyBinding(2, kAccelerate), kUpArrow);
    EXPECT_EQ(Record()->GetButtonBinding(1, kFireSlot), kFireButton);
    EXPECT_FALSE(menu->bindingsChanged);

    // These edits are undone by the Reset commands, which go to the defaults and not to the
    // backup, and which leave the changed flag up.
    Record()->SetKeyBinding(1, 3, kFreeKey);
    Record()->SetButtonBinding(0, 7, 9);
    Send("ResetKeyAssignment", "");
    Send("ResetPadAssignment", "");
    EXPECT_EQ(Record()->GetKeyBinding(1, 3), 'H');
    EXPECT_EQ(Record()->GetButtonBinding(0, 7), 4);
    EXPECT_TRUE(menu->bindingsChanged);

    menu->bindingsChanged = false;
    // The argument is the pad. Each command flips its mode, 0 to 1 and back to 0, and writes both
    // the profile and the matching game parameter.
    Send("SwapJoypadMode", "1");
    EXPECT_EQ(Record()->GetCurrentProfile().joypadMode[1], 1);
    EXPECT_EQ(parameters->joypad_mode_1, 1);
    EXPECT_EQ(parameters->joypad_mode_0, 0);
    EXPECT_TRUE(menu->bindingsChanged);
    Send("SwapJoypadMode", "1");
    EXPECT_EQ(parameters->joypad_mode_1, 0);
    // Pad 2 does not exist; the command must not spill over into pad 0's mode.
    Send("SwapJoypadMode", "2");
    EXPECT_EQ(Record()->GetCurrentProfile().joypadMode[0], 0);
}

} // namespace
