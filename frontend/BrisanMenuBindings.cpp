/*
 * Lets the player rebind keys and pad buttons from the control screens. A change command keeps the
 * old binding in the menu manager and puts -1 in the profile. UpdateCapture then polls the device
 * frame by frame until a usable input arrives, and the capture ends with the new binding or is
 * cancelled with the old one back. The capture's state lives in BrisanMenu's fields, where -1 as
 * action or slot means that none runs. Commands that copy or write bindings end a running capture
 * first, which keeps the temporary -1 out of the backups.
 */
#include "frontend/BrisanMenuBindings.h"

#include "core/DXInput.h"
#include "core/Debug.h"
#include "core/KeyboardInput.h"
#include "core/MessageNames.h"
#include "frontend/MenuCommandArguments.h"
#include "frontend/menu/Menu.h"
#include "game/GameParameters.h"
#include "game/SaveData.h"
#include "kit/input/input.h"

namespace {

constexpr intptr_t kGoOn = 0;
// The same number as kCapturing but in another place: this one marks the menu's capture fields as
// idle, the other stands in the profile's binding while a capture waits.
constexpr int kNoCapture = -1;
constexpr int kCapturing = -1; // the binding while its capture waits
constexpr int kNoKey = 0;
constexpr int kEscapeKey = 27;
constexpr int kFirstSystemKey = 91, kLastSystemKey = 93; // the Windows and application keys

SaveData* Record() { return GameParameters::Instance()->GetSaveData(true); }

bool CancelsKeyCapture(int key) { return key == kEscapeKey || (key >= kFirstSystemKey && key <= kLastSystemKey); }

// The pad of the capture, null when it is not there to be read.
JoystickInput* AttachedPad(int pad) {
    JoystickInput* joystick = DXInput::Instance()->GetJoystick(pad);
    // A joystick object can exist without a pad plugged in, so the attachment is asked for
    // separately, by the joystick's own index.
    return joystick && kit::input::IsPadAttached(joystick->GetIndex()) ? joystick : nullptr;
}

bool ReadKeySlot(const BrisanMenu& menu, const char* command, const char* argument, int& layout, int& action) {
    if (!MenuCommandArguments::ReadTwoInts({command, menu.menu.c_str()}, argument, layout, action))
        return false;
    // Both numbers index the profile's binding arrays later on, so the range check must pass
    // before a capture starts. "0 3" gives layout 0 and action 3; a negative number or one equal
    // to the count is refused.
    if (layout >= 0 && layout < SaveData::kKeyLayouts && action >= 0 && action < SaveData::kKeyActions)
        return true;
    DebugWarning("BrisanMenu: %s: \"%s %s\": no such key binding; nothing done\n", menu.menu.c_str(), command,
                 argument);
    return false;
}

bool ReadPadSlot(const BrisanMenu& menu, const char* command, const char* argument, int& pad, int& slot) {
    if (!MenuCommandArguments::ReadTwoInts({command, menu.menu.c_str()}, argument, pad, slot))
        return false;
    if (pad >= 0 && pad < SaveData::kPads && slot >= 0 && slot < SaveData::kPadSlots)
        return true;
    DebugWarning("BrisanMenu: %s: \"%s %s\": no such pad binding; nothing done\n", menu.menu.c_str(), command,
                 argument);
    return false;
}

void EndKeyCapture(BrisanMenu& menu) {
    menu.keyCaptureLayout = kNoCapture;
    menu.keyCaptureAction = kNoCapture;
}

void EndPadCapture(BrisanMenu& menu) {
    menu.padCapturePad = kNoCapture;
    menu.padCaptureSlot = kNoCapture;
}

void UpdateKeyCapture(BrisanMenu& menu) {
    const int key = KeyboardInput::Instance()->TakeLastPressed();
    if (key == kNoKey)
        return;
    // Tested before the key is looked up, so Escape and the system keys cancel and cannot become a
    // binding.
    if (CancelsKeyCapture(key)) {
        BrisanMenu::Bindings::CancelCaptures(menu);
        return;
    }
    SaveData* record = Record();
    // The action being captured holds -1 at this point, so its own old key does not count as used
    // and can be pressed again to keep it.
    if (record->IsKeyUsed(menu.keyCaptureLayout, key))
        return; // another action has it: wait for a free key
    record->SetKeyBinding(menu.keyCaptureLayout, menu.keyCaptureAction, key);
    menu.bindingsChanged = true;
    EndKeyCapture(menu);
}

void UpdatePadCapture(BrisanMenu& menu, bool backPressed) {
    JoystickInput* pad = AttachedPad(menu.padCapturePad);
    // Without the pad the button is -1, which leads to the cancel branch below. A button found is
    // bound first, even when the same press also counts as "menu back", so that button can be
    // assigned too.
    const int button = pad ? pad->TakeNewestButton() : kCapturing;
    if (button >= 0) {
        Record()->SetPadBinding(menu.padCapturePad, menu.padCaptureSlot, button);
        menu.bindingsChanged = true;
        EndPadCapture(menu);
    } else if (!pad || backPressed) {
        BrisanMenu::Bindings::CancelCaptures(menu);
    }
}

} // namespace

void BrisanMenu::Bindings::CancelCaptures(BrisanMenu& menu) {
    SaveData* record = Record();
    // The old value is written back before the capture fields are cleared, because those fields
    // say which binding it belongs to. With no capture running both blocks are skipped, so the
    // commands can call this freely.
    if (menu.keyCaptureAction != kNoCapture) {
        record->SetKeyBinding(menu.keyCaptureLayout, menu.keyCaptureAction, menu.keyBeforeCapture);
        EndKeyCapture(menu);
    }
    if (menu.padCaptureSlot != kNoCapture) {
        record->SetButtonBinding(menu.padCapturePad, menu.padCaptureSlot, menu.buttonBeforeCapture);
        EndPadCapture(menu);
    }
}

bool BrisanMenu::Bindings::UpdateCapture(BrisanMenu& menu, bool backPressed) {
    if (menu.keyCaptureAction != kNoCapture) {
        UpdateKeyCapture(menu);
        // True even in the frame that ends the capture, so the press that ended it does not also
        // move or select something on the screen.
        return true;
    }
    if (menu.padCaptureSlot != kNoCapture) {
        UpdatePadCapture(menu, backPressed);
        return true;
    }
    return false;
}

intptr_t BrisanMenu::Bindings::RememberKeyAssignment(BrisanMenu& menu, const MenuCommand&) {
    // Comes before the copy: a capture still waiting would put -1 into the backup instead of the
    // real key.
    CancelCaptures(menu);
    GameParameters* parameters = GameParameters::Instance();
    const SaveData* record = Record();
    for (int layout = 0; layout < SaveData::kKeyLayouts; ++layout) {
        for (int action = 0; action < SaveData::kKeyActions; ++action)
            parameters->keyBindingBackup[layout][action] = record->GetKeyBinding(layout, action);
    }
    return kGoOn;
}

intptr_t BrisanMenu::Bindings::RestoreKeyAssignment(BrisanMenu& menu, const MenuCommand&) {
    CancelCaptures(menu);
    const GameParameters* parameters = GameParameters::Instance();
    SaveData* record = Record();
    for (int layout = 0; layout < SaveData::kKeyLayouts; ++layout) {
        for (int action = 0; action < SaveData::kKeyActions; ++action)
            record->SetKeyBinding(layout, action, parameters->keyBindingBackup[layout][action]);
    }
    return kGoOn;
}

intptr_t BrisanMenu::Bindings::ResetKeyAssignment(BrisanMenu& menu, const MenuCommand&) {
    CancelCaptures(menu);
    Record()->ResetKeyBindings();
    menu.bindingsChanged = true;
    return kGoOn;
}

intptr_t BrisanMenu::Bindings::ChangeKeyAssignment(BrisanMenu& menu, const MenuCommand& command) {
    int layout = 0, action = 0;
    if (!ReadKeySlot(menu, "ChangeKeyAssignment", command.argument, layout, action))
        return kGoOn;
    // The argument is checked first, so a bad one leaves a running capture alone. Cancelling must
    // come before the old key is read: when the same action is chosen twice, the saved value would
    // otherwise be -1 and the real key lost.
    CancelCaptures(menu);
    SaveData* record = Record();
    menu.keyCaptureLayout = layout;
    menu.keyCaptureAction = action;
    menu.keyBeforeCapture = record->GetKeyBinding(layout, action);
    // Throws away the key that chose this row, which would otherwise be taken as the new binding
    // in the next frame.
    KeyboardInput::Instance()->TakeLastPressed();
    record->SetKeyBinding(layout, action, kCapturing);
    return kGoOn;
}

intptr_t BrisanMenu::Bindings::AcceptKeyAssignment(BrisanMenu& menu, const MenuCommand&) {
    // Keys already captured are in the profile by now; only a capture still waiting is undone. The
    // flag makes the next OptionsSave write the file.
    CancelCaptures(menu);
    menu.bindingsChanged = true;
    return kGoOn;
}

intptr_t BrisanMenu::Bindings::RememberPadAssignment(BrisanMenu& menu, const MenuCommand&) {
    CancelCaptures(menu);
    GameParameters* parameters = GameParameters::Instance();
    const SaveData* record = Record();
    for (int pad = 0; pad < SaveData::kPads; ++pad) {
        for (int slot = 0; slot < SaveData::kPadSlots; ++slot)
            parameters->padBindingBackup[pad][slot] = record->GetButtonBinding(pad, slot);
    }
    return kGoOn;
}

intptr_t BrisanMenu::Bindings::RestorePadAssignment(BrisanMenu& menu, const MenuCommand&) {
    CancelCaptures(menu);
    const GameParameters* parameters = GameParameters::Instance();
    SaveData* record = Record();
    for (int pad = 0; pad < SaveData::kPads; ++pad) {
        for (int slot = 0; slot < SaveData::kPadSlots; ++slot)
            record->SetButtonBinding(pad, slot, parameters->padBindingBackup[pad][slot]);
    }
    return kGoOn;
}

intptr_t BrisanMenu::Bindings::ResetPadAssignment(BrisanMenu& menu, const MenuCommand&) {
    CancelCaptures(menu);
    Record()->ResetPadBindings();
    menu.bindingsChanged = true;
    return kGoOn;
}

intptr_t BrisanMenu::Bindings::ChangePadAssignment(BrisanMenu& menu, const MenuCommand& command) {
    int pad = 0, slot = 0;
    if (!ReadPadSlot(menu, "ChangePadAssignment", command.argument, pad, slot))
        return kGoOn;
    CancelCaptures(menu);
    // Looked up after the cancel, so choosing a pad that is not attached still ends the capture
    // that was running.
    JoystickInput* joystick = AttachedPad(pad);
    if (!joystick)
        return kGoOn; // a pad that is not there starts no capture
    SaveData* record = Record();
    menu.padCapturePad = pad;
    menu.padCaptureSlot = slot;
    menu.buttonBeforeCapture = record->GetButtonBinding(pad, slot);
    // Drops the button press that chose this row, as ChangeKeyAssignment does for keys.
    joystick->TakeNewestButton();
    record->SetButtonBinding(pad, slot, kCapturing);
    return kGoOn;
}

intptr_t BrisanMenu::Bindings::AcceptPadAssignment(BrisanMenu& menu, const MenuCommand&) {
    CancelCaptures(menu);
    menu.bindingsChanged = true;
    return kGoOn;
}

intptr_t BrisanMenu::Bindings::SwapJoypadMode(BrisanMenu& menu, const MenuCommand& command) {
    int player = 0;
    if (!MenuCommandArguments::ReadInt({"SwapJoypadMode", menu.menu.c_str()}, command.argument, player))
        return kGoOn;
    if (player < 0 || player >= SaveData::kPlayers) {
        DebugWarning("BrisanMenu: %s: \"SwapJoypadMode %s\": no such player; nothing done\n", menu.menu.c_str(),
                     command.argument);
        return kGoOn;
    }
    SaveData* record = Record();
    // Mode 0 becomes 1 and any other value becomes 0. The result goes to the profile and to
    // GameParameters, because SaveOptionsSettings copies the latter back over the profile and
    // would undo a change made in the profile alone.
    const int mode = record->GetCurrentProfile().joypadMode[player] == 0 ? 1 : 0;
    record->SetJoypadMode(player, mode);
    GameParameters* parameters = GameParameters::Instance();
    (player == 0 ? parameters->joypad_mode_0 : parameters->joypad_mode_1) = mode;
    menu.bindingsChanged = true;
    return kGoOn;
}
