/*
 * Lets one button step two integers, axis A with left and right and axis B with up and down.
 * ReadAxis fills both Axis records from attributes that differ only in a letter, and the other
 * methods pick a record with a flag that is true for A. The integers themselves are found by name
 * through the menu. Up and down belong to axis B, so this button does not move the selection.
 */
#include "frontend/menu/MenuTwoWayButton.h"

#include "core/MessageNames.h"
#include "frontend/menu/Menu.h"
#include "frontend/menu/XmlNode.h"

#include <algorithm>

namespace {

constexpr const char* kToggleSound = "toggle";

} // namespace

// The letter is set inside the attribute names: "A" gives "valueA", "minAValue", "maxAValue",
// "valueAStep", "wrapA" and "OnChangeA".
void MenuTwoWayButton::ReadAxis(const XmlNode& element, const char* letter, Axis& axis) {
    const std::string l = letter;
    // Back to the defaults first, so that an absent attribute does not keep a setting from an
    // earlier Create.
    axis = Axis();
    axis.valueName = element.GetAttribute(("value" + l).c_str());
    const std::string minName = "min" + l + "Value", maxName = "max" + l + "Value", stepName = "value" + l + "Step",
                      wrapName = "wrap" + l;
    MenuValueStep::ReadRange(element, minName.c_str(), maxName.c_str(), axis.minValue, axis.maxValue);
    if (element.HasAttribute(stepName.c_str())) {
        ReadInt(element, stepName.c_str(), axis.step);
    }
    int wrapFlag = 0;
    if (element.HasAttribute(wrapName.c_str())) {
        ReadInt(element, wrapName.c_str(), wrapFlag);
    }
    axis.wrap = wrapFlag != 0;
    axis.onChange = element.GetAttribute(("OnChange" + l).c_str());
}

bool MenuTwoWayButton::Create(const XmlNode& element) {
    ReadCommonAttributes(element);
    ReadPlace(element);
    ReadAxis(element, "A", AxisOf(true));
    ReadAxis(element, "B", AxisOf(false));
    // Needs both axes read, since it brings the two values into range together.
    ClampValues();
    return true;
}

void MenuTwoWayButton::Update(float dt) {
    MenuItem::Update(dt);
    WarnOfAMissingTarget();
    ClampValues();
    UpdateFade(dt);
}

// Skips an axis whose name is not bound to a value, so one axis can be used without the other.
void MenuTwoWayButton::ClampValues() {
    for (bool axisA : {true, false}) {
        const Axis& axis = AxisOf(axisA);
        if (int* value = BoundValue(axis.valueName)) {
            *value = MenuValueStep::Jumped(*value, axis.minValue, axis.maxValue, axis.wrap);
        }
    }
}

void MenuTwoWayButton::SetMaxValue(bool axisA, int value) {
    Axis& axis = AxisOf(axisA);
    // The maximum cannot drop below the minimum: with a minimum of 0, a request for -1 gives 0.
    // The current value is not touched here and is brought into the new range by the next
    // ClampValues, in Update or in a step.
    axis.maxValue = std::max(value, axis.minValue);
}

void MenuTwoWayButton::ResetToMin(bool axisA) {
    const Axis& axis = AxisOf(axisA);
    if (int* value = BoundValue(axis.valueName)) {
        *value = axis.minValue;
    }
}

int MenuTwoWayButton::GetValue(bool axisA) {
    const Axis& axis = AxisOf(axisA);
    const int* value = BoundValue(axis.valueName);
    // An unbound axis reads as its minimum, so callers get a number within the range and need no
    // null check.
    return value ? *value : axis.minValue;
}

bool MenuTwoWayButton::IsAtMinimum(bool axisA) {
    const Axis& axis = AxisOf(axisA);
    // An axis that wraps, or has no value, counts as not being at its end. Step then makes its own
    // check for a missing value.
    const int* value = menu ? menu->FindEditValue(axis.valueName) : nullptr;
    return value && !axis.wrap && *value <= axis.minValue;
}

bool MenuTwoWayButton::IsAtMaximum(bool axisA) {
    const Axis& axis = AxisOf(axisA);
    const int* value = menu ? menu->FindEditValue(axis.valueName) : nullptr;
    return value && !axis.wrap && *value >= axis.maxValue;
}

intptr_t MenuTwoWayButton::OnMessage(int messageId, void* /*data*/) {
    if (!menu || GetFadeState() != kFadeStatic) {
        return 0;
    }
    struct Move {
        const MessageName& input;
        bool axisA;
        int direction;
    };
    // Each input has one row, so a message moves at most one axis by one step. Right, for example,
    // gives axis A and +1.
    static const Move kMoves[] = {
        {messages::kMenuLeft, true, -1},
        {messages::kMenuRight, true, +1},
        {messages::kMenuUp, false, -1},
        {messages::kMenuDown, false, +1},
    };
    if (messages::kMenuSelect.Is(messageId)) {
        RunSelect();
        return 0;
    }
    for (const Move& move : kMoves) {
        if (move.input.Is(messageId)) {
            // Only the end the move heads for matters: a value at its maximum can still go down.
            const bool atEnd = move.direction < 0 ? IsAtMinimum(move.axisA) : IsAtMaximum(move.axisA);
            if (!atEnd) {
                Step(move.axisA, move.direction);
            }
        }
    }
    return 0;
}

void MenuTwoWayButton::Step(bool axisA, int direction) {
    const Axis& axis = AxisOf(axisA);
    int* value = BoundValue(axis.valueName);
    if (!value) {
        return;
    }
    StepValue(
        *value,
        [&](int& v) {
            // The sum is stored unclamped at first, and ClampValues then limits or wraps it. With
            // a range of 0 to 4 and wrap, 4 + 1 is stored as 5 and becomes 0. ClampValues finds
            // the integer through BoundValue and not through v, so v must refer to the bound
            // integer itself. The 64-bit sum avoids int overflow.
            v = MenuValueStep::Held((long long)v + (long long)direction * axis.step);
            ClampValues();
        },
        axis.onChange);
    menu->PlaySound(kToggleSound);
}

void MenuTwoWayButton::GetArrowLabels(std::string& left, std::string& right) {
    // The arrows show the state of axis A alone. Axis B has no marks for its ends.
    left = Greyed(kLeftArrow, IsAtMinimum(true));
    right = Greyed(kRightArrow, IsAtMaximum(true));
}

void MenuTwoWayButton::Render() {
    // There is no label to print, so without an arrow target nothing is drawn.
    if (const MenuItem* item = ArrowTarget()) {
        std::string left, right;
        GetArrowLabels(left, right);
        ArrowBox leftBox, rightBox;
        OffsetArrowBoxes(*item, leftBox, rightBox);
        PrintArrows(left, leftBox, right, rightBox);
    }
}
