#pragma once
// A button that steps one bound integer.
//
// MenuToggleButton ("ToggleButton"): left and right step the edit value named by
// "value" by "valueStep" within "minValue" .. "maxValue" (with "wrap" non-zero a step
// past an end jumps to the other end), asking the owner through "OnChange" each time
// (the stepping loop of MenuValueStep.h); up and down step the screen's selection. Then
// "toggle" plays, unless "noSound". Roles: "invertDirection" swaps left and right;
// "tiltControls" gives the value to up (decrease) and down (increase) and the selection
// to the (maybe swapped) left and right; "lockSelector" keeps the selection. A step
// towards an end the value stands at (without wrap) does nothing and plays nothing.
// Only while static (no slide); select runs "OnSelect" (MenuValueButton.h).
//
// Drawn while visible: the label, rust (101, 38, 0) when disabled; while selected and
// static, "<" and ">" beside the target item, the arrow towards an end the value stands
// at in half-alpha grey (the sides follow invertDirection). The value is held in range
// at create and every update.
#include "frontend/menu/MenuValueButton.h"

class MenuToggleButton : public MenuValueButton {
public:
    intptr_t OnMessage(int messageId, void* data) override;
    void Update(float dt) override;
    bool Create(const XmlNode& element) override;
    void Render() override;

    void ClampValue();
    bool IsAtMinimum();
    bool IsAtMaximum();
    // The two arrows as drawn.
    void GetArrowLabels(std::string& left, std::string& right);

private:
    void Step(int direction);

    std::string valueName;
    std::string onChange;
    int minValue = 0;
    int maxValue = 0;
    int valueStep = 1;
    bool wrap = false;
    bool lockSelector = false;
    bool invertDirection = false;
    bool tiltControls = false;
    bool noSound = false;
};
