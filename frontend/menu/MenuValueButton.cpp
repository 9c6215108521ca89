/*
 * Reads the attributes the value buttons share, looks up the integers they edit, and prints their
 * label and arrows. ReadPlace and ReadLabel fill the members that the later calls work from. All
 * printing goes through the one shared TextDisplay, so its alignment and print rectangle are
 * saved, changed and put back around a print. Positions stay in virtual units until Menu::ScaleXY
 * turns them into pixels. RunSelect, StepValue and PrintLabel need menu to be set before they are
 * called.
 */
#include "frontend/menu/MenuValueButton.h"

#include "core/Debug.h"
#include "frontend/menu/Menu.h"
#include "frontend/menu/MenuLabel.h"
#include "frontend/menu/XmlNode.h"
#include "render/TextDisplay.h"

namespace {

constexpr const char* kSelectSound = "select";
constexpr const char* kSelectedFontOpen = "<font selected>";
constexpr const char* kFontClose = "</font>";

constexpr MenuLabel::Rgb kArrowGrey = {128, 128, 128};
constexpr int kArrowGreyAlpha = 128;

} // namespace

std::string MenuValueButton::Greyed(const char* arrow, bool atEnd) {
    return atEnd ? MenuLabel::WrapInColour(arrow, kArrowGrey, kArrowGreyAlpha) : std::string(arrow);
}

void MenuValueButton::ReadPlace(const XmlNode& element) {
    position[0] = position[1] = 0.0f;
    if (element.HasAttribute("position")) {
        ReadFloatPair(element, "position", position);
    }
    target = element.GetAttribute("target");
    onSelect = element.GetAttribute("OnSelect");
    rect = {position[0], position[1], 0.0f, 0.0f};
}

void MenuValueButton::ReadLabel(const XmlNode& element, const char* className) {
    text = element.GetAttribute("text");
    // The default applies only when the attribute is missing; an empty selectedText is kept and
    // shows nothing while selected.
    selectedText = element.HasAttribute("selectedText") ? element.GetAttribute("selectedText")
                                                        : kSelectedFontOpen + text + kFontClose;
    halign = TextDisplay::kAlignLeft;
    halignGiven = false;
    if (element.HasAttribute("halign")) {
        const std::string& word = element.GetAttribute("halign");
        // With an unknown word halignGiven stays false, so PrintLabel leaves the screen's own
        // alignment in force.
        if (MenuLabel::AlignmentOf(word, halign)) {
            halignGiven = true;
        } else {
            DebugWarning("%s::Create: Unknown halign parameter: %s\n", className, word.c_str());
        }
    }
}

int* MenuValueButton::BoundValue(const std::string& valueName) {
    int* value = menu ? menu->FindEditValue(valueName) : nullptr;
    // The name goes into the set only on a miss, and insert reports true only the first time, so
    // repeated lookups warn once. The lookup itself is repeated on each call, so a value
    // registered later is still found.
    if (!value && reportedValues.insert(valueName).second) {
        DebugWarning("Edit Value %s does not exist!\n", valueName.c_str());
    }
    return value;
}

void MenuValueButton::WarnOfAMissingTarget() {
    if (targetChecked || !menu) {
        return;
    }
    // Set only once a menu is there, so a call made before that does not use up the single check.
    targetChecked = true;
    if (!target.empty() && !menu->HasItem(target)) {
        DebugWarning("%s: target \"%s\" is not on the screen; no arrows\n", name.c_str(), target.c_str());
    }
}

void MenuValueButton::RunSelect() {
    menu->ExecuteCommand(this, onSelect);
    if (!onSelect.empty()) {
        menu->PlaySound(kSelectSound);
    }
}

MenuValueStep::Outcome MenuValueButton::StepValue(int& value, const std::function<void(int&)>& step,
                                                  const std::string& command) {
    return MenuValueStep::Run(value, step, [&] { return menu->ExecuteCommand(this, command); });
}

std::string MenuValueButton::LabelShown(bool greyWhenDisabled) const {
    // Only the text that fits the selection state is expanded, on each call, so the label follows
    // the variables as they change.
    std::string label = menu ? menu->ReplaceTextVariables(IsSelected() ? selectedText : text)
                             : (IsSelected() ? selectedText : text);
    if (greyWhenDisabled && !IsEnabled()) {
        label = MenuLabel::WrapInColour(MenuLabel::Neutralised(label), MenuLabel::kDisabledTagged);
    }
    return label;
}

void MenuValueButton::PrintLabel(const std::string& label) {
    // The slide offset is added before ScaleXY, so it is scaled together with the position.
    float x = position[0] + GetFadeOffset(), y = position[1];
    TextDisplay* display = TextDisplay::Instance();
    const int screenAlignment = display->defaultHorizontalAlignment;
    if (halignGiven) {
        display->defaultHorizontalAlignment = halign;
    }
    menu->ScaleXY(x, y);
    display->PrintOffset(label, x, y);
    float bounds[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    // Measured before the alignment is put back, so measuring and printing see the same setting.
    // The bounds are taken as relative to the print point, hence x and y are added below.
    display->GetTextRect(label, bounds);
    display->defaultHorizontalAlignment = screenAlignment;
    rect = {bounds[0] + x, bounds[1] + y, bounds[2], bounds[3]};
}

MenuItem* MenuValueButton::ArrowTarget() const {
    if (!menu || GetFadeState() != kFadeStatic || !IsSelected() || !IsVisible() || target.empty() ||
        !menu->HasItem(target)) {
        return nullptr;
    }
    return menu->GetItem(target);
}

void MenuValueButton::PrintArrows(const std::string& left, const ArrowBox& leftBox, const std::string& right,
                                  const ArrowBox& rightBox) {
    TextDisplay* display = TextDisplay::Instance();
    float printRect[4];
    display->GetPrintRect(printRect);
    const int alignment = display->defaultHorizontalAlignment;
    display->defaultHorizontalAlignment = TextDisplay::kAlignCenter;
    display->SetPrintRect(leftBox.x, leftBox.y, leftBox.width, leftBox.height);
    display->Print(left);
    display->SetPrintRect(rightBox.x, rightBox.y, rightBox.width, rightBox.height);
    display->Print(right);
    display->SetPrintRect(printRect[0], printRect[1], printRect[2], printRect[3]);
    display->defaultHorizontalAlignment = alignment;
}

void MenuValueButton::OffsetArrowBoxes(const MenuItem& item, ArrowBox& left, ArrowBox& right) const {
    // In virtual units: the gap and width of an arrow, and how far it stands above the
    // target's top.
    constexpr float kLeftGap = 26.0f, kRightGap = 5.0f, kRise = 5.0f, kArrowWidth = 25.0f;
    float sx = 1.0f, sy = 1.0f;
    Scale(sx, sy);
    const MenuRect r = item.GetRect();
    // The target's rectangle is used as it is, while gaps, offsets and arrow width are scaled. At
    // scale 1 with no offsets, a target at x 100 gets a left box from 74 to 99; one ending at 300
    // gets a right box from 305 to 330.
    left = {r.x - (item.GetTargetLOffsetX() + kLeftGap) * sx, r.y - (item.GetTargetLOffsetY() + kRise) * sy,
            kArrowWidth * sx, r.height};
    right = {r.x + r.width + (item.GetTargetROffsetX() + kRightGap) * sx,
             r.y - (item.GetTargetROffsetY() + kRise) * sy, kArrowWidth * sx, r.height};
}

void MenuValueButton::Scale(float& sx, float& sy) const {
    // Sending (1, 1) through ScaleXY yields the two factors themselves; without a menu they stay
    // 1.
    sx = sy = 1.0f;
    if (menu) {
        menu->ScaleXY(sx, sy);
    }
}
