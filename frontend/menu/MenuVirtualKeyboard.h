#pragma once
// An on-screen keyboard for typing names with a pad or the arrow keys.
//
// MenuVirtualKeyboard ("VirtualKeyboard"): a grid of kDrawnKeys keys (the digits, A to
// Z, SPACE, BACKSPACE and OK) over which the four menu directions move a cursor, and a
// current key that select acts on: "menu select" runs "OnOk" while OK is current, else
// "OnSelect", with the keyboard as sender, then plays "select"; the owner asks
// GetCurrentKey and edits its name. A "key press" (its data points at the typed
// Windows-1252 character; null is ignored) makes that key current (8 BACKSPACE, 13 OK,
// 32 SPACE, any other the one-character key, case as typed) without a sound; a key that
// is not drawn (the punctuation and accented letters of the key list, kKeyCount in
// all) becomes current with the cursor on A. Input only while static and selected.
//
// The grid: rows of ten for 1 to 0, A to J and K to T, then U to Z, SPACE, BACKSPACE
// and OK, so the cursor's 10 x row + column is the key's index. Left and right wrap
// round a row (the last row in its own order: Z to OK, OK to U, SPACE and BACKSPACE
// each to the other); up and down move by rows, the last row's keys joining the rows
// above as the keys stand on the screen. Each step plays "toggle" and makes the key
// under the cursor current. Cursor and current key stay while the screen lives.
//
// Drawn only while visible (it starts hidden; a command shows it): every drawn key
// centred at its place from "position", in the "normal" font (OK in the screen's),
// orange but the one under the cursor, SPACE and BACKSPACE smaller. Its rectangle is
// empty. "text" and "selectedText" are kept (GetText) but not drawn; "halign" is read
// as the buttons read it, the keys are centred regardless.
#include "frontend/menu/MenuItem.h"

#include <string>

class MenuVirtualKeyboard : public MenuItem {
public:
    static constexpr int kKeyCount = 88;
    static constexpr int kDrawnKeys = 39;
    static constexpr int kSpaceKey = 36, kBackspaceKey = 37, kOkKey = 38, kKeyA = 10;

    intptr_t OnMessage(int messageId, void* data) override;
    void Update(float dt) override;
    bool Create(const XmlNode& element) override;
    void Render() override;
    MenuRect GetRect() const override { return {}; }
    bool IsSelectable() const override { return IsEnabled(); }

    virtual std::string GetText() const { return text; }
    std::string GetCurrentKey() const;
    // Makes the first key of that exact text current; false when there is none.
    bool SelectKey(const std::string& key);
    int GetCurrentIndex() const { return currentKey; }
    int GetCursor() const { return cursor; }
    // Key k (0 .. kKeyCount - 1) of the list.
    static const std::string& KeyAt(int index);
    // Key k (0 .. kDrawnKeys - 1) as drawn, and its place in virtual units before the
    // slide.
    std::string KeyLabel(int index) const;
    void KeyPlace(int index, float& x, float& y) const;

private:
    void Move(int messageId);
    void Type(const void* data);

    std::string text;
    std::string selectedText;
    std::string onOk;
    std::string onSelect;
    float position[2] = {0.0f, 0.0f};
    int halign = 0;
    bool halignGiven = false;
    int currentKey = kOkKey;
    int cursor = kOkKey;
};
