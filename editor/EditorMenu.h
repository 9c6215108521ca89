#pragma once
// The editor's menu bar as a plain model: top-level popups, each a list of items
// (text, command id, handler) and separators. Click(id) first sends the item's text,
// "&" marks and all ("E&xit"), to the running game state through
// MainProgram::SystemMessage, then runs the item's handler, if it has one. The view
// draws the labels without the "&" marks (Label).
//
// AddMenu appends an item to the popup whose text equals the parent text exactly (both
// read up to kTextLimit characters), with the ids -100, -101, ... in the order added; an
// unknown parent logs "AddMenu: parent not found <%s>" and adds nothing.
#include <functional>
#include <string>
#include <vector>

class EditorMenu {
public:
    static constexpr size_t kTextLimit = 98;
    static constexpr int kFirstAddedId = 100;
    static constexpr int kSeparatorId = 0;

    using Handler = std::function<void()>;

    struct Item {
        std::string text; // empty for a separator
        int id = kSeparatorId;
        Handler handler;
        bool IsSeparator() const { return id == kSeparatorId && text.empty(); }
    };
    struct Popup {
        std::string text;
        std::vector<Item> items;
    };

    // Appends a popup at the end of the bar; gives it for its items.
    Popup& AppendPopup(const std::string& text);
    // Inserts a popup at a position of the bar (clamped to the end).
    Popup& InsertPopup(size_t position, const std::string& text);
    static void AppendItem(Popup& popup, const std::string& text, int id, Handler handler = nullptr);
    static void AppendSeparator(Popup& popup);

    // Gives an item its handler; false when no item has the id.
    bool SetHandler(int id, Handler handler);

    // The menu-extension call: see above. False when the parent was not found.
    bool AddMenu(const std::string& parentText, const std::string& itemText);

    // Sends the item's text, then runs its handler; false for an id no item has (nothing
    // is sent then).
    bool Click(int id);

    const std::vector<Popup>& Popups() const { return popups; }
    // The bar's texts in order, "&" marks kept.
    std::vector<std::string> BarTexts() const;
    // A menu text as shown: "&" marks dropped ("&&" shows one "&").
    static std::string Label(const std::string& text);

private:
    Item* Find(int id);

    std::vector<Popup> popups;
    int nextAddedId = kFirstAddedId;
};
