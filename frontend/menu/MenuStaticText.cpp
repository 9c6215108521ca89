/*
 * Draws the static texts of a menu screen and sets the rectangle they print in. Create reads the
 * attributes over fresh defaults, Update runs the slide, and Render works out label, place and
 * bounds anew for each frame. Both classes act on the one shared TextDisplay: a static text
 * changes its default alignment only while it prints, whereas a text area leaves its print
 * rectangle set for the items drawn after it.
 */
#include "frontend/menu/MenuStaticText.h"

#include "core/Debug.h"
#include "core/StringUtil.h"
#include "core/TimeInfo.h"
#include "frontend/menu/Menu.h"
#include "frontend/menu/MenuLabel.h"
#include "frontend/menu/XmlNode.h"
#include "render/TextDisplay.h"

#include <algorithm>

namespace {

constexpr const char* kNoGlow = "true";

// AlignmentOf stores TextDisplay's numbers in halign, while users of the class compare it with the
// class's own constants, so the two sets must stay equal.
static_assert(MenuStaticText::kAlignLeft == TextDisplay::kAlignLeft && MenuStaticText::kAlignRight == TextDisplay::kAlignRight &&
              MenuStaticText::kAlignCenter == TextDisplay::kAlignCenter);

// Reads a "x,y" pair into a rectangle's corner or size.
void ReadPairInto(const XmlNode& element, const char* attribute, float& first, float& second) {
    // The pair is read into a copy and taken over only when the read succeeds, so a missing or
    // malformed attribute leaves both values as the caller set them.
    float pair[2] = {first, second};
    if (element.HasAttribute(attribute) && MenuItem::ReadFloatPair(element, attribute, pair)) {
        first = pair[0];
        second = pair[1];
    }
}

} // namespace

void MenuStaticText::Update(float dt) {
    MenuItem::Update(dt);
    UpdateFade(dt);
}

bool MenuStaticText::Create(const XmlNode& element) {
    ReadCommonAttributes(element);
    text.clear();
    position[0] = position[1] = 0.0f;
    halign = kAlignLeft;
    halignGiven = noglow = highlight = false;
    minArea[0] = minArea[1] = 0.0f;
    ReadPairInto(element, "position", position[0], position[1]);
    text = element.GetAttribute("text");
    // The default alter text loses its colour tags so that they cannot override the white wrapped
    // around it. A label given in "alter" keeps its own.
    alterText = element.HasAttribute("alter") ? element.GetAttribute("alter") : MenuLabel::Neutralised(text);
    noglow = element.GetAttribute("noglow") == kNoGlow;
    if (element.HasAttribute("halign")) {
        const std::string& word = element.GetAttribute("halign");
        if (MenuLabel::AlignmentOf(word, halign)) {
            halignGiven = true;
        } else {
            DebugWarning("MenuStaticText::Create: Unknown halign parameter: %s\n", word.c_str());
        }
    }
    ReadPairInto(element, "minArea", minArea[0], minArea[1]);
    return true;
}

std::string MenuStaticText::GetLabel(float seconds) {
    const std::string& shown = IsAlter() ? alterText : text;
    // Expansion comes before decoration, so that colour tags brought in by a variable are seen and
    // neutralised like those written in the label.
    const std::string expanded = menu ? menu->ReplaceTextVariables(shown) : shown;
    MenuLabel::Look look;
    look.alter = IsAlter();
    look.noglow = noglow;
    look.highlight = highlight;
    look.enabled = IsEnabled();
    return MenuLabel::Decorated(expanded, look, seconds);
}

void MenuStaticText::Render() {
    if (!IsVisible() || !menu) {
        return;
    }
    // The slide offset is in virtual screen units and must be added before ScaleXY.
    float x = position[0] + GetFadeOffset(), y = position[1];
    menu->ScaleXY(x, y);
    TextDisplay* display = TextDisplay::Instance();
    // Saved because the display is shared. It is put back only after GetTextRect, so that printing
    // and measuring run under the same alignment.
    const int screenAlignment = display->defaultHorizontalAlignment;
    if (halignGiven) {
        display->defaultHorizontalAlignment = halign;
    }
    const std::string label = GetLabel(TimeInfo::Instance()->GetTotalTime());
    display->PrintOffset(label, x, y);
    float bounds[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    display->GetTextRect(label, bounds);
    display->defaultHorizontalAlignment = screenAlignment;
    // The bounds are relative to the print point, hence the added x and y. Only the size is
    // widened: a text 40 wide with a minArea width of 100 gives 100, and one 120 wide stays 120.
    rect = {bounds[0] + x, bounds[1] + y, std::max(bounds[2], minArea[0]), std::max(bounds[3], minArea[1])};
}

void MenuTextArea::Update(float dt) {
    MenuItem::Update(dt);
    UpdateFade(dt);
}

bool MenuTextArea::Create(const XmlNode& element) {
    ReadCommonAttributes(element);
    rect = kWholeScreen;
    ReadPairInto(element, "position", rect.x, rect.y);
    ReadPairInto(element, "size", rect.width, rect.height);
    return true;
}

void MenuTextArea::Render() {
    if (!menu) {
        return;
    }
    // A copy is scaled, as scaling the member would compound with each frame. GetRect therefore
    // answers in virtual units here, unlike that of a static text.
    MenuRect scaled = rect;
    menu->ScaleRect(scaled);
    TextDisplay::Instance()->SetPrintRect(scaled.x, scaled.y, scaled.width, scaled.height);
}
