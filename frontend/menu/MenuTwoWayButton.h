#pragma once
// A button that steps two bound integers at once.
//
// MenuTwoWayButton ("TwoWayButton"): left and right step value A ("valueA", by
// "valueAStep" within "minAValue" .. "maxAValue", "wrapA" non-zero jumping to the other
// end), up and down value B (the same with B), each asking the owner through
// "OnChangeA" or "OnChangeB" (the stepping loop of MenuValueStep.h), then "toggle"
// plays. A step towards an end the value stands at (without wrap) does nothing and
// plays nothing. Only while static (no slide); it never moves the selection; select runs
// "OnSelect" (MenuValueButton.h).
//
// Both values are held in range at create and every update, each whether or not the
// other is bound (B is the bike of a class in the garage: an unbound class must not
// leave it past the last bike). It has no label: while visible, selected and static it
// draws "<" and ">" beside the target item, each greyed when A stands at that end. Its
// rectangle is (position, 0, 0).
//
// The menu commands change the ranges at run time: SetMaxValue (the maximum, held to at
// least the minimum), ResetToMin, and GetValue (an unbound value answers the minimum,
// with the warning).
#include "frontend/menu/MenuValueButton.h"

class MenuTwoWayButton : public MenuValueButton {
public:
    enum AxisName { kAxisB = 0, kAxisA = 1 };

    intptr_t OnMessage(int messageId, void* data) override;
    void Update(float dt) override;
    bool Create(const XmlNode& element) override;
    void Render() override;

    void ClampValues();
    void SetMaxValue(bool axisA, int value);
    void ResetToMin(bool axisA);
    int GetValue(bool axisA);
    bool IsAtMinimum(bool axisA);
    bool IsAtMaximum(bool axisA);
    void GetArrowLabels(std::string& left, std::string& right);

private:
    struct Axis {
        std::string valueName;
        std::string onChange;
        int minValue = 0;
        int maxValue = 0;
        int step = 1;
        bool wrap = false;
    };
    Axis& AxisOf(bool axisA) { return axes[axisA ? kAxisA : kAxisB]; }
    void ReadAxis(const XmlNode& element, const char* letter, Axis& axis);
    void Step(bool axisA, int direction);

    Axis axes[2];
};
