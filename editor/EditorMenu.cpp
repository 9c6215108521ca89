/*
 * Keeps the bar as a vector of popups, each with a vector of items, and finds an item by walking
 * them in order, so of two items with one id the first is reached. Ids come from the caller for
 * AppendItem and from a counter for AddMenu. References to popups and pointers to items last only
 * until the vector that holds them grows.
 */
#include "editor/EditorMenu.h"

#include "core/Debug.h"
#include "core/MainProgram.h"

#include <algorithm>

namespace {
std::string Limited(const std::string& text) { return text.substr(0, EditorMenu::kTextLimit); }
} // namespace

EditorMenu::Popup& EditorMenu::AppendPopup(const std::string& text) {
    return InsertPopup(popups.size(), text);
}

EditorMenu::Popup& EditorMenu::InsertPopup(size_t position, const std::string& text) {
    position = std::min(position, popups.size());
    auto inserted = popups.insert(popups.begin() + static_cast<std::ptrdiff_t>(position), Popup{text, {}});
    return *inserted;
}

void EditorMenu::AppendItem(Popup& popup, const std::string& text, int id, Handler handler) {
    popup.items.push_back(Item{text, id, std::move(handler)});
}

void EditorMenu::AppendSeparator(Popup& popup) { popup.items.push_back(Item{}); }

bool EditorMenu::AddMenu(const std::string& parentText, const std::string& itemText) {
    for (Popup& popup : popups) {
        if (Limited(popup.text) == parentText) {
            // The counter starts at 100 and is negated, giving -100 first; it moves on only after
            // a match, so an unknown parent uses up no id.
            AppendItem(popup, itemText, -nextAddedId);
            ++nextAddedId;
            return true;
        }
    }
    DebugError("AddMenu: parent not found <%s>\n", parentText.c_str());
    return false;
}

bool EditorMenu::SetHandler(int id, Handler handler) {
    Item* item = Find(id);
    if (!item) {
        return false;
    }
    item->handler = std::move(handler);
    return true;
}

EditorMenu::Item* EditorMenu::Find(int id) {
    // Separators carry this id too, so without the check a search for it would return the first
    // separator.
    if (id == kSeparatorId) {
        return nullptr;
    }
    for (Popup& popup : popups) {
        for (Item& item : popup.items) {
            if (item.id == id) {
                return &item;
            }
        }
    }
    return nullptr;
}

bool EditorMenu::Click(int id) {
    Item* item = Find(id);
    if (!item) {
        return false;
    }
    // The handler may change the menu: keep what it needs first.
    Handler handler = item->handler;
    MainProgram::Instance()->SystemMessage(Limited(item->text).c_str());
    if (handler) {
        handler();
    }
    return true;
}

std::vector<std::string> EditorMenu::BarTexts() const {
    std::vector<std::string> texts;
    for (const Popup& popup : popups) {
        texts.push_back(popup.text);
    }
    return texts;
}

std::string EditorMenu::Label(const std::string& text) {
    std::string label;
    for (size_t i = 0; i < text.size(); ++i) {
        // Skips the mark and takes the next character as it is: "E&xit" gives "Exit" and "&&"
        // gives "&". A mark at the very end has nothing after it and is kept.
        if (text[i] == '&' && i + 1 < text.size()) {
            ++i;
        }
        label += text[i];
    }
    return label;
}
