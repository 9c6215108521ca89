#pragma once
// The ordinary menu button.
//
// MenuTextButton ("TextButton"): a label at a point of the 800 x 600 virtual screen,
// orange while not selected and pulsing white while selected, rust (101, 38, 0) while
// disabled. Attributes besides the common ones, read in this order: "position" ("x,y"),
// "text" (the label; the orange is added at create), "selectedText" (the label while
// selected; "text" as written by default), "halign" ("left", "right" or "center", any
// case; another word is warned about and leaves the screen's alignment), "textGrid"
// and "noDown" (each "true", exactly) and "OnSelect" (the command text run when chosen).
//
// Input, only while static (no slide) and selected; every message answers 0:
// - "menu select" runs "OnSelect" (maybe empty) with the button as sender, then plays
//   "select";
// - in a list, "menu up" and "menu down" step the screen's selection ("noDown" keeps
//   the button on "menu down"); left and right do nothing;
// - in a text grid the buttons are named "0", "1", ... and stand in pairs, the even
//   name on the left: up goes two names back (a button of the first row keeps the
//   selection), down two names on, or one when that is missing, or stays; left and
//   right step to the other of the pair. A name that is no number warns at create and
//   counts as 0.
// Only a visible button draws; its rectangle (GetRect) is the label's last printed
// bounds in screen pixels. GetText and SetText read and replace the unselected label as
// it is (SetText adds no colour).
#include "frontend/menu/MenuItem.h"

#include <string>

class MenuTextButton : public MenuItem {
public:
    static constexpr int kAlignLeft = 0, kAlignRight = 1, kAlignCenter = 2;

    intptr_t OnMessage(int messageId, void* data) override;
    void Update(float dt) override;
    bool Create(const XmlNode& element) override;
    void Render() override;
    MenuRect GetRect() const override { return rect; }
    bool IsSelectable() const override { return IsEnabled(); }

    virtual std::string GetText() const { return text; }
    virtual void SetText(const std::string& label) { text = label; }

    // The label as drawn at the running time: expanded and decorated.
    std::string GetLabel(float seconds);
    const std::string& GetSelectedText() const { return selectedText; }
    bool IsTextGrid() const { return textGrid; }
    bool HasNoDown() const { return noDown; }
    int GetGridNumber() const { return gridNumber; }

private:
    void StepInList(int messageId);
    void StepInGrid(int messageId);

    std::string text;
    std::string selectedText;
    std::string onSelect;
    float position[2] = {0.0f, 0.0f};
    int halign = kAlignLeft;
    bool halignGiven = false;
    bool textGrid = false;
    bool noDown = false;
    int gridNumber = 0;
    MenuRect rect;
};
