#pragma once
// An invisible input area of a screen.
//
// MenuCustomElement ("CustomElement"): a rectangle of the 800 x 600 virtual screen
// ("position" and "size", by default the whole screen) that turns the five menu inputs
// into its command texts "OnSelect", "OnUp", "OnDown", "OnLeft" and "OnRight", each run
// with the element as sender, in every state of the slide, whatever the answers; only a
// select whose command is not empty plays "select". It draws nothing and is not reached
// by stepping the selection: a screen selects it with "selected" or a command. Its
// rectangle (GetRect) is the area moved by the slide, recomputed every update.
#include "frontend/menu/MenuItem.h"

#include <string>

class MenuCustomElement : public MenuItem {
public:
    static constexpr MenuRect kWholeScreen = {0.0f, 0.0f, 800.0f, 600.0f};

    intptr_t OnMessage(int messageId, void* data) override;
    void Update(float dt) override;
    bool Create(const XmlNode& element) override;
    MenuRect GetRect() const override { return rect; }

private:
    MenuRect baseRect = kWholeScreen;
    MenuRect rect = kWholeScreen;
};
