/*
 * Lets the player step one integer, owned outside the button and looked up by name through the
 * menu. OnMessage first maps the inputs to roles, then either steps the value, runs the select
 * command or moves the selection. Step and ClampValue both pass the value through
 * MenuValueStep::Jumped with the same range and wrap flag, so they agree on what lies in range.
 * The arrows drawn by Render use the same end tests that decide whether a step is allowed.
 */
#include "frontend/menu/MenuToggleButton.h"

#include "core/MessageNames.h"
#include "frontend/menu/Menu.h"
#include "frontend/menu/XmlNode.h"

namespace {

constexpr const char* kTrue = "true";
constexpr const char* kToggleSound = "toggle";

// Which input does what, after invertDirection and tiltControls.
struct Roles {
    const MessageName* decrease;
    const MessageName* increase;
    const MessageName* previous;
    const MessageName* next;
};

Roles RolesOf(bool invertDirection, bool tiltControls) {
    Roles roles = {&messages::kMenuLeft, &messages::kMenuRight, &messages::kMenuUp, &messages::kMenuDown};
    // The swap must come before the tilt step, which hands left and right on to the selection as
    // they then stand. With both flags, right selects the previous item and left the next, while
    // up still decreases and down increases.
    if (invertDirection) {
        std::swap(roles.decrease, roles.increase);
    }
    if (tiltControls) {
        roles.previous = roles.decrease;
        roles.next = roles.increase;
        roles.decrease = &messages::kMenuUp;
        roles.increase = &messages::kMenuDown;
    }
    return roles;
}

} // namespace

bool MenuToggleButton::Create(const XmlNode& element) {
    ReadCommonAttributes(element);
    ReadPlace(element);
    ReadLabel(element, "MenuToggleButton");
    valueName = element.GetAttribute("value");
    // Defaults for attributes that are absent, and a clean start if Create runs again.
    minValue = maxValue = 0;
    valueStep = 1;
    MenuValueStep::ReadRange(element, "minValue", "maxValue", minValue, maxValue);
    if (element.HasAttribute("valueStep")) {
        ReadInt(element, "valueStep", valueStep);
    }
    int wrapFlag = 0;
    if (element.HasAttribute("wrap")) {
        ReadInt(element, "wrap", wrapFlag);
    }
    // Any non-zero number turns wrapping on, unlike the flags below, which need the exact word
    // "true".
    wrap = wrapFlag != 0;
    lockSelector = element.GetAttribute("lockSelector") == kTrue;
    invertDirection = element.GetAttribute("invertDirection") == kTrue;
    tiltControls = element.GetAttribute("tiltControls") == kTrue;
    noSound = element.GetAttribute("noSound") == kTrue;
    onChange = element.GetAttribute("OnChange");
    // Has to follow the reading of the name, range and wrap flag, as it uses them all.
    ClampValue();
    return true;
}

void MenuToggleButton::Update(float dt) {
    MenuItem::Update(dt);
    WarnOfAMissingTarget();
    // The integer lives outside the button and may have been changed since the last frame, so it
    // is brought into range again here.
    ClampValue();
    UpdateFade(dt);
}

void MenuToggleButton::ClampValue() {
    if (int* value = BoundValue(valueName)) {
        *value = MenuValueStep::Jumped(*value, minValue, maxValue, wrap);
    }
}

bool MenuToggleButton::IsAtMinimum() {
    // With no menu or no such value the answer is false, as it is with wrap, where a step can go
    // on past either end. IsAtMaximum follows the same rule.
    const int* value = menu ? menu->FindEditValue(valueName) : nullptr;
    return value && !wrap && *value <= minValue;
}

bool MenuToggleButton::IsAtMaximum() {
    const int* value = menu ? menu->FindEditValue(valueName) : nullptr;
    return value && !wrap && *value >= maxValue;
}

intptr_t MenuToggleButton::OnMessage(int messageId, void* /*data*/) {
    if (!menu || GetFadeState() != kFadeStatic) {
        return 0;
    }
    const Roles roles = RolesOf(invertDirection, tiltControls);
    if (roles.decrease->Is(messageId)) {
        // Tested before Step, so that at an end neither the OnChange command nor the sound is set
        // off.
        if (!IsAtMinimum()) {
            Step(-1);
        }
    } else if (roles.increase->Is(messageId)) {
        if (!IsAtMaximum()) {
            Step(+1);
        }
    } else if (messages::kMenuSelect.Is(messageId)) {
        RunSelect();
    } else if (roles.previous->Is(messageId)) {
        if (!lockSelector) {
            menu->SelectPrevious();
        }
    } else if (roles.next->Is(messageId) && !lockSelector) {
        menu->SelectNext();
    }
    return 0;
}

void MenuToggleButton::Step(int direction) {
    int* value = BoundValue(valueName);
    if (!value) {
        return;
    }
    // The step is passed as a function so that StepValue can apply it and consult onChange. Each
    // call starts from the current v.
    StepValue(
        *value,
        [&](int& v) {
            // The sum is formed in 64 bits because 2147483647 + 1 would overflow an int. With a
            // range of 0 to 10, a value of 9 and a step of 3, the sum 12 ends at 10, or at 0 with
            // wrap.
            v = MenuValueStep::Jumped(MenuValueStep::Held((long long)v + (long long)direction * valueStep), minValue,
                                      maxValue, wrap);
        },
        onChange);
    if (!noSound) {
        menu->PlaySound(kToggleSound);
    }
}

void MenuToggleButton::GetArrowLabels(std::string& left, std::string& right) {
    // With invertDirection the left input increases, so the left arrow has to grey at the maximum
    // and the right one at the minimum.
    const bool leftAtEnd = invertDirection ? IsAtMaximum() : IsAtMinimum();
    const bool rightAtEnd = invertDirection ? IsAtMinimum() : IsAtMaximum();
    left = Greyed(kLeftArrow, leftAtEnd);
    right = Greyed(kRightArrow, rightAtEnd);
}

void MenuToggleButton::Render() {
    if (!IsVisible() || !menu) {
        return;
    }
    PrintLabel(LabelShown(true));
    // No target means no arrows, while the label above is still printed.
    if (const MenuItem* item = ArrowTarget()) {
        std::string left, right;
        GetArrowLabels(left, right);
        ArrowBox leftBox, rightBox;
        OffsetArrowBoxes(*item, leftBox, rightBox);
        PrintArrows(left, leftBox, right, rightBox);
    }
}
