#pragma once
// The common ground of the value buttons (MenuToggleButton, MenuTwoWayButton,
// MenuGridButton): each steps integers the screen's owner bound by name (edit values,
// Menu::RegisterVariable) and, while selected, draws arrows beside another item, its
// "target", that shows them.
//
// - The place: "position" ("x,y" in the 800 x 600 virtual screen); the rectangle
//   (GetRect) is (position, 0, 0) until a label is drawn, then the label's printed bounds
//   in screen pixels. A hidden button draws nothing, neither label nor arrows, and keeps
//   its last rectangle; it stays selectable.
// - The label (toggle and grid): "text" (with text variables), "selectedText" (while
//   selected; "<font selected>" + text + "</font>" by default), "halign" as the text
//   button reads it.
// - A bound value that is missing warns "Edit Value %s does not exist!" once per button
//   and name; the button then leaves its steps alone (select still works).
// - A "target" the screen does not have warns once, at the first update (when every item
//   of the screen exists); the arrows are then left out.
// - "OnSelect" runs on select; only a command that is not empty plays "select".
#include "frontend/menu/MenuItem.h"
#include "frontend/menu/MenuValueStep.h"

#include <functional>
#include <set>
#include <string>

class MenuValueButton : public MenuItem {
public:
    MenuRect GetRect() const override { return rect; }
    bool IsSelectable() const override { return IsEnabled(); }

    const std::string& GetTarget() const { return target; }

    // The arrows of the toggle and two-way buttons; an arrow towards an end the value
    // stands at is greyed (half-alpha grey).
    static constexpr const char* kLeftArrow = "<font normal>&lt;</font>";
    static constexpr const char* kRightArrow = "<font normal>&gt;</font>";
    static std::string Greyed(const char* arrow, bool atEnd);

protected:
    // A print rectangle of the text display: x, y, width, height in screen pixels.
    struct ArrowBox {
        float x, y, width, height;
    };

    // Position, target and OnSelect, the rectangle at the position.
    void ReadPlace(const XmlNode& element);
    // text, selectedText and halign; `className` names the warning of a bad halign.
    void ReadLabel(const XmlNode& element, const char* className);
    // The edit value of that name, or null (the first miss warns).
    int* BoundValue(const std::string& valueName);
    void WarnOfAMissingTarget();
    void RunSelect();
    // The stepping loop on the value with the change command, the button as sender.
    MenuValueStep::Outcome StepValue(int& value, const std::function<void(int&)>& step, const std::string& command);
    // The label as shown (expanded, with the looks of the state), printed at the place;
    // `greyWhenDisabled` adds the disabled rust.
    std::string LabelShown(bool greyWhenDisabled) const;
    void PrintLabel(const std::string& label);
    // The target when arrows are due: static, selected, visible, a target the screen has.
    MenuItem* ArrowTarget() const;
    // Each arrow centred in its box; the print rectangle and alignment are put back.
    static void PrintArrows(const std::string& left, const ArrowBox& leftBox, const std::string& right,
                            const ArrowBox& rightBox);
    // The boxes beside the target, moved by its arrow offsets (toggle and two-way).
    void OffsetArrowBoxes(const MenuItem& item, ArrowBox& left, ArrowBox& right) const;
    // The virtual-to-pixel scale of the screen.
    void Scale(float& sx, float& sy) const;

    std::string text;
    std::string selectedText;
    std::string target;
    std::string onSelect;
    float position[2] = {0.0f, 0.0f};
    int halign = 0;
    bool halignGiven = false;
    MenuRect rect;

private:
    std::set<std::string> reportedValues;
    bool targetChecked = false;
};
