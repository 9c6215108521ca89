/*
 * Moves a bound integer through a grid by turning it into a row and a column, changing one of them
 * and turning the pair back into a value. A message is first tested against the ends of the range,
 * then Step hands the owner-asking loop a callback that computes the next cell and starts the
 * highlight timer. Update runs that timer down, and Render reads it to choose how each arrow
 * looks. The value itself lives with the menu under a name, so each use looks it up again and
 * copes with finding none.
 */
#include "frontend/menu/MenuGridButton.h"

#include "core/Debug.h"
#include "core/MessageNames.h"
#include "frontend/menu/Menu.h"
#include "frontend/menu/MenuLabel.h"
#include "frontend/menu/XmlNode.h"

#include <algorithm>

namespace {

constexpr const char* kToggleSound = "toggle";
constexpr const char* kPlainLeftArrow = "&lt;";
constexpr const char* kPlainRightArrow = "&gt;";
constexpr const char* kHighlightOpen = "<font selected>";
constexpr const char* kHighlightClose = "</font>";
constexpr MenuLabel::Rgb kInvisible = {0, 0, 0};
constexpr int kInvisibleAlpha = 0;
// In virtual units: the left arrow's distance from the target, the right one's gap, an
// arrow's width.
constexpr float kLeftReach = 30.0f, kRightGap = 5.0f, kArrowWidth = 25.0f;

// Never negative, as the cells count from the grid's corner.
long long Modulo(long long value, long long count) {
    // The remainder takes the sign of the dividend in C++: -1 % 4 is -1, which becomes 3 here, the
    // last cell of a row of four.
    const long long rest = value % count;
    return rest < 0 ? rest + count : rest;
}

} // namespace

bool MenuGridButton::Create(const XmlNode& element) {
    ReadCommonAttributes(element);
    ReadPlace(element);
    ReadLabel(element, "MenuGridButton");
    valueName = element.GetAttribute("value");
    // Defaults are set before reading because a malformed attribute leaves its variable as it was.
    minValue = maxValue = 0;
    gridWidth = 1;
    MenuValueStep::ReadRange(element, "minValue", "maxValue", minValue, maxValue);
    if (element.HasAttribute("gridWidth")) {
        ReadInt(element, "gridWidth", gridWidth);
    }
    // NextCell divides by the width, so zero must not get past this point.
    if (gridWidth < 1) {
        DebugWarning("%s line %d: gridWidth=\"%d\" is below 1; 1 taken\n", element.GetFileName().c_str(),
                     element.GetLine(), gridWidth);
        gridWidth = 1;
    }
    int wrapFlag = 0;
    if (element.HasAttribute("wrap")) {
        ReadInt(element, "wrap", wrapFlag);
    }
    wrap = wrapFlag != 0;
    onChange = element.GetAttribute("OnChange");
    highlightTimer = 0.0f;
    highlightRight = false;
    // Must follow the reading of the range and the wrap flag, since the clamp uses all three.
    ClampValue();
    return true;
}

void MenuGridButton::Update(float dt) {
    MenuItem::Update(dt);
    WarnOfAMissingTarget();
    ClampValue();
    if (highlightTimer > 0.0f) {
        highlightTimer -= dt;
    }
    UpdateFade(dt);
}

void MenuGridButton::ClampValue() {
    if (int* value = BoundValue(valueName)) {
        *value = MenuValueStep::Walked(*value, minValue, maxValue, wrap);
    }
}

bool MenuGridButton::IsAtMinimum() {
    // Without a menu or a value the answer is false, so a move still reaches Step, which stops at
    // its own null check.
    const int* value = menu ? menu->FindEditValue(valueName) : nullptr;
    return value && !wrap && *value <= minValue;
}

bool MenuGridButton::IsAtMaximum() {
    const int* value = menu ? menu->FindEditValue(valueName) : nullptr;
    return value && !wrap && *value >= maxValue;
}

intptr_t MenuGridButton::OnMessage(int messageId, void* /*data*/) {
    // Select is dropped during a slide too, as this test comes before it.
    if (!menu || GetFadeState() != kFadeStatic) {
        return 0;
    }
    struct Move {
        const MessageName& input;
        bool alongRow;
        int direction;
    };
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
        // Only the ends of the whole range block a move, not the ends of a row. With range 0 .. 5,
        // width 3 and no wrap, left from 0 is ignored, while left from 3 goes through Step, stays
        // at 3 and still plays the sound.
        if (move.input.Is(messageId) && !(move.direction < 0 ? IsAtMinimum() : IsAtMaximum())) {
            Step(move.alongRow, move.direction);
        }
    }
    return 0;
}

int MenuGridButton::NextCell(int value, bool alongRow, int direction) const {
    const long long width = gridWidth;
    // Counted in long long because the distance between two ints may not fit an int. With minimum
    // 1, width 4 and value 6 the distance is 5, so row 1, column 1; right gives 4 * 1 + 1 + 2 = 7,
    // and down gives 4 * 2 + 1 + 1 = 10.
    const long long fromCorner = (long long)value - minValue;
    long long row = fromCorner / width;
    long long column = fromCorner % width;
    if (alongRow) {
        column += direction;
        column = wrap ? Modulo(column, width) : std::clamp(column, 0LL, width - 1);
    } else {
        // The last row may be only partly filled: range 1 .. 10 with width 4 has last row 2,
        // holding just 9 and 10. Down from 7 therefore yields 11, past the maximum, and it is left
        // to Step to pass the result through MenuValueStep::Walked.
        const long long lastRow = ((long long)maxValue - minValue) / width;
        row += direction;
        row = wrap ? Modulo(row, lastRow + 1) : std::clamp(row, 0LL, lastRow);
    }
    return MenuValueStep::Held(width * row + minValue + column);
}

void MenuGridButton::Step(bool alongRow, int direction) {
    int* value = BoundValue(valueName);
    if (!value) {
        return;
    }
    StepValue(
        *value,
        [&](int& v) {
            v = MenuValueStep::Walked(NextCell(v, alongRow, direction), minValue, maxValue, wrap);
            highlightTimer = kHighlightSeconds;
            // Up and down light an arrow as well: down counts as right, up as left.
            highlightRight = direction > 0;
        },
        onChange);
    menu->PlaySound(kToggleSound);
}

void MenuGridButton::GetArrowLabels(std::string& left, std::string& right) {
    const auto shown = [&](const char* arrow, bool rightSide, bool atEnd) {
        // The highlight is tested before the end of the range, so a step that lands on the maximum
        // still shows its arrow lit until the timer runs out, and only then does it vanish.
        if (highlightTimer > 0.0f && highlightRight == rightSide) {
            return kHighlightOpen + std::string(arrow) + kHighlightClose;
        }
        return atEnd ? MenuLabel::WrapInColour(arrow, kInvisible, kInvisibleAlpha) : std::string(arrow);
    };
    left = shown(kPlainLeftArrow, false, IsAtMinimum());
    right = shown(kPlainRightArrow, true, IsAtMaximum());
}

void MenuGridButton::Render() {
    if (!IsVisible() || !menu) {
        return;
    }
    // The label goes first because a button's rectangle is that of its last drawn label, and the
    // arrows are placed from the target's rectangle.
    PrintLabel(LabelShown(false));
    if (const MenuItem* item = ArrowTarget()) {
        std::string left, right;
        GetArrowLabels(left, right);
        float sx = 1.0f, sy = 1.0f;
        Scale(sx, sy);
        // The rectangle is used unscaled while the arrow distances are multiplied by sx. With x
        // 400, width 100 and sx 2 the left arrow spans 340 .. 390 and the right one starts at 510.
        const MenuRect r = item->GetRect();
        PrintArrows(left, {r.x - kLeftReach * sx, r.y, kArrowWidth * sx, r.height}, right,
                    {r.x + r.width + kRightGap * sx, r.y, kArrowWidth * sx, r.height});
    }
}
