/*
 * Runs a text button: it draws its label and turns menu messages into a command or a move of the
 * selection. Create prepares two labels, one with orange added and one for the selected state, and
 * GetLabel picks between them at each draw. OnMessage handles select itself and hands other
 * messages to StepInGrid or StepInList, depending on the textGrid flag. The selection itself
 * belongs to the menu, so both only ask it to move.
 */
#include "frontend/menu/MenuTextButton.h"

#include "core/Debug.h"
#include "core/MessageNames.h"
#include "core/StringUtil.h"
#include "core/TimeInfo.h"
#include "frontend/menu/Menu.h"
#include "frontend/menu/MenuLabel.h"
#include "frontend/menu/XmlNode.h"
#include "render/TextDisplay.h"

#include <algorithm>
#include <charconv>

namespace {

constexpr const char* kTrue = "true";
constexpr const char* kSelectSound = "select";
constexpr MenuLabel::Rgb kOrange = {205, 77, 0};
constexpr int kGridRow = 2; // names in a row of the text grid

static_assert(MenuTextButton::kAlignLeft == TextDisplay::kAlignLeft && MenuTextButton::kAlignRight == TextDisplay::kAlignRight &&
              MenuTextButton::kAlignCenter == TextDisplay::kAlignCenter);

// The whole name as a decimal number, or nothing.
bool ReadGridNumber(const std::string& name, int& number) {
    // from_chars takes digits with an optional minus, but no plus sign or leading space. For "12a"
    // it stores 12 and stops at the "a", so the check against the end makes the answer false
    // although number has changed.
    const char* end = name.data() + name.size();
    const auto [last, fault] = std::from_chars(name.data(), end, number);
    return !name.empty() && fault == std::errc() && last == end;
}

} // namespace

void MenuTextButton::Update(float dt) {
    MenuItem::Update(dt);
    UpdateFade(dt);
}

bool MenuTextButton::Create(const XmlNode& element) {
    ReadCommonAttributes(element);
    position[0] = position[1] = 0.0f;
    halign = kAlignLeft;
    halignGiven = textGrid = noDown = false;
    if (element.HasAttribute("position")) {
        ReadFloatPair(element, "position", position);
    }
    // Only the unselected label gets the orange wrap. The selected one falls back to the text as
    // written, since GetLabel gives it the pulsing white.
    const std::string& written = element.GetAttribute("text");
    text = MenuLabel::WrapInColour(written, kOrange);
    selectedText = element.HasAttribute("selectedText") ? element.GetAttribute("selectedText") : written;
    if (element.HasAttribute("halign")) {
        const std::string& word = element.GetAttribute("halign");
        if (MenuLabel::AlignmentOf(word, halign)) {
            halignGiven = true;
        } else {
            DebugWarning("MenuTextButton::Create: Unknown halign parameter: %s\n", word.c_str());
        }
    }
    textGrid = element.GetAttribute("textGrid") == kTrue;
    noDown = element.GetAttribute("noDown") == kTrue;
    onSelect = element.GetAttribute("OnSelect");
    gridNumber = 0;
    if (textGrid && !ReadGridNumber(name, gridNumber)) {
        // Resets what a partly numeric name such as "12a" may have left behind.
        gridNumber = 0;
        DebugWarning("MenuTextButton: %s line %d: name=\"%s\" is no number in a text grid; 0 taken\n",
                     element.GetFileName().c_str(), element.GetLine(), name.c_str());
    }
    return true;
}

intptr_t MenuTextButton::OnMessage(int messageId, void* /*data*/) {
    // A button that is sliding or not selected ignores input, so a message sent to several buttons
    // acts on the selected one alone.
    if (!menu || GetFadeState() != kFadeStatic || !IsSelected()) {
        return 0;
    }
    if (messages::kMenuSelect.Is(messageId)) {
        menu->ExecuteCommand(this, onSelect);
        menu->PlaySound(kSelectSound);
    } else if (textGrid) {
        StepInGrid(messageId);
    } else {
        StepInList(messageId);
    }
    return 0;
}

// Moves by the menu's own selection order, without looking at names. With noDown set, a down
// message falls through and the selection stays.
void MenuTextButton::StepInList(int messageId) {
    if (messages::kMenuUp.Is(messageId)) {
        menu->SelectPrevious();
    } else if (messages::kMenuDown.Is(messageId) && !noDown) {
        menu->SelectNext();
    }
}

void MenuTextButton::StepInGrid(int messageId) {
    // Staying put is the default: when no branch finds a target, the button selects itself again
    // at the end.
    int next = gridNumber;
    if (messages::kMenuUp.Is(messageId)) {
        // Names 0 and 1 form the first row and stay. From 2 the step goes to 0, from 3 to 1.
        if (gridNumber > 1) {
            next = gridNumber - kGridRow;
        }
    } else if (messages::kMenuDown.Is(messageId) && !noDown) {
        // With buttons "0" to "4", down from 2 finds "4". Down from 3 misses "5" and takes "4"
        // instead, which reaches a last row holding a single button. Down from 4 finds neither "6"
        // nor "5" and stays.
        if (menu->HasItem(std::to_string(gridNumber + kGridRow))) {
            next = gridNumber + kGridRow;
        } else if (menu->HasItem(std::to_string(gridNumber + 1))) {
            next = gridNumber + 1;
        }
    } else if (messages::kMenuLeft.Is(messageId) || messages::kMenuRight.Is(messageId)) {
        // The even name stands on the left of its pair.
        if (gridNumber % kGridRow == 0) {
            // Goes by selection order and not by name, so the two buttons of a pair must be
            // neighbours in that order, the even one first.
            menu->SelectNext();
        } else {
            menu->SelectPrevious();
        }
        // Must leave here: next still holds this button's number, and the SelectItem below would
        // take the selection straight back.
        return;
    } else {
        return;
    }
    // The number is turned back into a name, so grid buttons must be named in plain decimal: "02"
    // would be looked up as "2".
    menu->SelectItem(std::to_string(next).c_str());
}

std::string MenuTextButton::GetLabel(float seconds) {
    std::string label;
    if (IsSelected()) {
        const std::string expanded = menu ? menu->ReplaceTextVariables(selectedText) : selectedText;
        // Neutralised after expansion, so neither the label's own tags nor those from a variable
        // can break the white pulse.
        label = MenuLabel::WrapInColour(MenuLabel::Neutralised(expanded), MenuLabel::kWhite,
                                        MenuLabel::PulseAlpha(seconds));
    } else {
        label = menu ? menu->ReplaceTextVariables(text) : text;
    }
    // Comes last so that it overrides both states. It neutralises the orange or white wrap added
    // earlier, leaving rust as the only active colour.
    if (!IsEnabled()) {
        label = MenuLabel::WrapInColour(MenuLabel::Neutralised(label), MenuLabel::kDisabledTagged);
    }
    return label;
}

void MenuTextButton::Render() {
    if (!IsVisible() || !menu) {
        return;
    }
    float x = position[0] + GetFadeOffset(), y = position[1];
    TextDisplay* display = TextDisplay::Instance();
    // The display's alignment is shared by the items of the screen, so it is changed just for this
    // print and measurement and then put back.
    const int screenAlignment = display->defaultHorizontalAlignment;
    if (halignGiven) {
        display->defaultHorizontalAlignment = halign;
    }
    menu->ScaleXY(x, y);
    const std::string label = GetLabel(TimeInfo::Instance()->GetTotalTime());
    display->PrintOffset(label, x, y);
    float bounds[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    display->GetTextRect(label, bounds);
    display->defaultHorizontalAlignment = screenAlignment;
    rect = {bounds[0] + x, bounds[1] + y, bounds[2], bounds[3]};
}
