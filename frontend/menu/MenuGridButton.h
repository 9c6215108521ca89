#pragma once
// A button that walks one bound integer over a grid of cells.
//
// MenuGridButton ("GridButton"): the edit value "value" runs over "minValue" ..
// "maxValue" in rows of "gridWidth" cells; left and right move within the row, up and
// down between rows (with "wrap" non-zero round the row or the column, otherwise held at
// its edge, which still asks the owner and plays "toggle"), each asking the owner
// through "OnChange" (the stepping loop of MenuValueStep.h), then "toggle" plays. A
// step left or up from the minimum, or right or down from the maximum, without wrap
// does nothing. Only while static (no slide); it never moves the selection; select runs
// "OnSelect" (MenuValueButton.h). A "maxValue" below "minValue" and a "gridWidth" below
// 1 are refused at create (the range min .. min, the width 1, each with a warning), so
// the walk always ends.
//
// Drawn while visible: the label; while selected and static, "&lt;" and "&gt;" beside the
// target item: for kHighlightSeconds after a step the arrow on its side in the
// "selected" font; any other arrow towards an end the value stands at is drawn
// invisible. The value is held in range at create and every update.
#include "frontend/menu/MenuValueButton.h"

class MenuGridButton : public MenuValueButton {
public:
    static constexpr float kHighlightSeconds = 0.2f;

    intptr_t OnMessage(int messageId, void* data) override;
    void Update(float dt) override;
    bool Create(const XmlNode& element) override;
    void Render() override;

    void ClampValue();
    bool IsAtMinimum();
    bool IsAtMaximum();
    void GetArrowLabels(std::string& left, std::string& right);
    int GetGridWidth() const { return gridWidth; }
    int GetMaxValue() const { return maxValue; }

private:
    void Step(bool alongRow, int direction);
    // The next cell from the value, within the grid's rules.
    int NextCell(int value, bool alongRow, int direction) const;

    std::string valueName;
    std::string onChange;
    int minValue = 0;
    int maxValue = 0;
    int gridWidth = 1;
    bool wrap = false;
    float highlightTimer = 0.0f;
    bool highlightRight = false;
};
