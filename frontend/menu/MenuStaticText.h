#pragma once
// The texts of a screen.
//
// MenuStaticText ("StaticText"): one marked-up label (TextDisplay.h) at a point of the
// 800 x 600 virtual screen, its text ids and variables expanded every frame (Menu.h).
// Attributes besides the common ones, read in this order: "position" ("x,y"), "text",
// "alter" (the label shown while the alter flag is set; by default "text" with its colour
// tags neutralised), "noglow" ("true": the alter look is steady white), "halign" ("left",
// "right" or "center", any case; another word is warned about and leaves the alignment
// as the screen has it) and "minArea" ("width,height" in pixels). While visible it prints
// the label decorated by its alter, highlight and disabled looks (MenuLabel.h) at the
// point moved by the slide and scaled to the camera, in the print rectangle in force;
// its rectangle (GetRect) is then the printed words' bounds in pixels, widened to
// minArea. The menu manager switches the highlight (SetHighlight).
//
// MenuTextArea ("TextArea", "position" and "size", by default the whole 800 x 600): sets
// the text display's print rectangle, scaled to the camera, every frame, shown or not,
// for the text items after it; the screen puts back the rectangle it found once its
// items are drawn (Menu.h).
#include "frontend/menu/MenuItem.h"

#include <string>

class MenuStaticText : public MenuItem {
public:
    static constexpr int kAlignLeft = 0, kAlignRight = 1, kAlignCenter = 2;

    void Update(float dt) override;
    bool Create(const XmlNode& element) override;
    void Render() override;
    MenuRect GetRect() const override { return rect; }
    virtual void SetHighlight(bool on) { highlight = on; }
    bool IsHighlighted() const { return highlight; }

    // The label as drawn at the running time: expanded and decorated.
    std::string GetLabel(float seconds);
    const std::string& GetText() const { return text; }
    const std::string& GetAlterText() const { return alterText; }
    bool IsHalignGiven() const { return halignGiven; }
    int GetHalign() const { return halign; }
    bool HasNoGlow() const { return noglow; }
    const float* GetMinArea() const { return minArea; }

private:
    std::string text;
    std::string alterText;
    float position[2] = {0.0f, 0.0f};
    int halign = kAlignLeft;
    bool halignGiven = false;
    bool noglow = false;
    bool highlight = false;
    float minArea[2] = {0.0f, 0.0f};
    MenuRect rect;
};

class MenuTextArea : public MenuItem {
public:
    static constexpr MenuRect kWholeScreen = {0.0f, 0.0f, 800.0f, 600.0f};

    void Update(float dt) override;
    bool Create(const XmlNode& element) override;
    void Render() override;
    MenuRect GetRect() const override { return rect; }

private:
    MenuRect rect = kWholeScreen;
};
