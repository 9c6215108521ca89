#pragma once
// What the value buttons (MenuToggleButton, MenuTwoWayButton, MenuGridButton) share.
//
// The stepping loop (Run). A button that changes its bound value asks its owner through
// the change command whether the new value will do: it remembers the starting value,
// steps (the step also keeps the value in range) and runs the command; an answer of
// kRestore puts the starting value back and ends, kStepAgain steps once more (the owner
// skips a value it refuses, a locked bike say), any other answer keeps the value. After
// kMaxAttempts steps the starting value comes back whatever the answers, so an owner
// that refuses everything cannot hang the screen. The button plays its sound afterwards.
//
// The ranges. Jumped keeps a value in min .. max by jumping to the other end when it
// wraps (the toggle and two-way buttons), Walked by whole turns of the range (the grid,
// whose cells wrap round their row or column). ReadRange reads a range's two attributes
// and refuses a maximum below the minimum: the range becomes min .. min, with a warning
// naming file, line and attribute. Every sum is worked out wide and held to int, so no
// value or step written in a screen overflows.
#include <functional>
#include <string>

class XmlNode;

namespace MenuValueStep {

constexpr int kRestore = -1;
constexpr int kStepAgain = -2;
constexpr int kMaxAttempts = 21;

// The answers the loop gives its button (for the tests and the log).
struct Outcome {
    int attempts = 0;
    bool restored = false;
};

// `step` changes the value in place; `change` runs the change command and answers.
Outcome Run(int& value, const std::function<void(int&)>& step, const std::function<int()>& change);

// A wide sum held to the range of int.
int Held(long long value);
int Jumped(int value, int minValue, int maxValue, bool wrap);
int Walked(int value, int minValue, int maxValue, bool wrap);

// Both attributes when present; false (and one warning) when the maximum was refused.
bool ReadRange(const XmlNode& element, const char* minAttribute, const char* maxAttribute, int& minValue,
               int& maxValue);

} // namespace MenuValueStep
