/*
 * Holds two rectangles: the one read at create stays fixed, and the reported one is rebuilt from
 * it at each update with the current slide offset, so offsets never pile up. Messages are matched
 * against a table, and the command text is looked up in the item's own element at that moment, so
 * the item answers only once it has both its menu and its element.
 */
#include "frontend/menu/MenuCustomElement.h"

#include "core/MessageNames.h"
#include "frontend/menu/Menu.h"
#include "frontend/menu/XmlNode.h"

namespace {

constexpr const char* kSelectSound = "select";

// Each input and the command attribute it runs.
struct InputCommand {
    const MessageName& input;
    const char* attribute;
};
const InputCommand kInputCommands[] = {
    {messages::kMenuSelect, "OnSelect"}, {messages::kMenuUp, "OnUp"},       {messages::kMenuDown, "OnDown"},
    {messages::kMenuLeft, "OnLeft"},     {messages::kMenuRight, "OnRight"},
};

} // namespace

bool MenuCustomElement::Create(const XmlNode& element) {
    ReadCommonAttributes(element);
    baseRect = kWholeScreen;
    float pair[2] = {baseRect.x, baseRect.y};
    // Each attribute stands alone: "position" of "40,50" without "size" gives 40, 50, 800, 600,
    // which reaches past the virtual screen's edge.
    if (element.HasAttribute("position") && ReadFloatPair(element, "position", pair)) {
        baseRect.x = pair[0];
        baseRect.y = pair[1];
    }
    pair[0] = baseRect.width;
    pair[1] = baseRect.height;
    if (element.HasAttribute("size") && ReadFloatPair(element, "size", pair)) {
        baseRect.width = pair[0];
        baseRect.height = pair[1];
    }
    rect = baseRect;
    return true;
}

void MenuCustomElement::Update(float dt) {
    // The slide advances first so that the offset below belongs to this frame, and the base update
    // comes last so that an OnUpdate command finds the rectangle already moved.
    UpdateFade(dt);
    rect = baseRect;
    rect.x += GetFadeOffset();
    MenuItem::Update(dt);
}

intptr_t MenuCustomElement::OnMessage(int messageId, void* /*data*/) {
    const XmlNode* element = GetNode();
    if (!menu || !element) {
        return 0;
    }
    for (const InputCommand& row : kInputCommands) {
        if (!row.input.Is(messageId)) {
            continue;
        }
        const std::string& command = element->GetAttribute(row.attribute);
        menu->ExecuteCommand(this, command);
        // The row holds a reference to the global message name, so comparing addresses tells which
        // row this is.
        if (&row.input == &messages::kMenuSelect && !command.empty()) {
            menu->PlaySound(kSelectSound);
        }
    }
    return 0;
}
