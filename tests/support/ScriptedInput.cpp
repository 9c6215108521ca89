/*
 * Looks an action up among the presses first and then among the set values, so a press reads 1
 * over a set 0.5 until Update clears it.
 */
#include "tests/support/ScriptedInput.h"

#include "core/InputController.h"

namespace testsupport {

ScriptedInput::ScriptedInput() { InputController::Instance()->RegisterInputMapper(this); }

ScriptedInput::~ScriptedInput() { InputController::Instance()->UnregisterInputMapper(this); }

float ScriptedInput::GetValue(int action, int player) {
    auto press = pressed.find({action, player});
    if (press != pressed.end())
        return press->second;
    auto value = values.find({action, player});
    return value != values.end() ? value->second : kNotHandled;
}

} // namespace testsupport
