#pragma once
// A scripted input mapper for tests that drive the game by input actions: the test
// sets the value of an action for a player, and InputController answers it. It is
// registered with InputController on construction, so it is asked before any mapper
// registered later, and removed on destruction. Actions never set are not handled
// (they read 0 unless another mapper answers).
#include "core/InputMapper.h"

#include <map>
#include <utility>

namespace testsupport {

class ScriptedInput : public InputMapper {
public:
    ScriptedInput();
    ~ScriptedInput() override;
    ScriptedInput(const ScriptedInput&) = delete;
    ScriptedInput& operator=(const ScriptedInput&) = delete;

    void Set(int action, float value, int player = 0) { values[{action, player}] = value; }
    // One frame's press: the value reads 1 until the next Update.
    void Press(int action, int player = 0) { pressed[{action, player}] = 1.0f; }
    void Release(int action, int player = 0) { values.erase({action, player}); }
    void ClearAll() {
        values.clear();
        pressed.clear();
    }

    bool EnableDevice(const char*) override { return true; }
    bool DisableDevice(const char*) override { return true; }
    float GetValue(int action, int player) override;
    void Update(float) override { pressed.clear(); }
    bool AnyInput() override { return !values.empty() || !pressed.empty(); }

private:
    std::map<std::pair<int, int>, float> values;
    std::map<std::pair<int, int>, float> pressed;
};

} // namespace testsupport
