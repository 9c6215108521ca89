#include "elements/GameElement.h"

#include "core/Serializer.h"

#include <cerrno>
#include <cstdlib>

void GameElement::Serialize(Serializer& serializer, const char* name) {
    serializer.BeginSection("GameElement", name);
    bool enabled = (configuredStatus & kEnabled) != 0;
    bool visible = (configuredStatus & kVisible) != 0;
    serializer.SerializeBool("Enabled", enabled);
    serializer.SerializeBool("Visible", visible);
    configuredStatus = (enabled ? kEnabled : 0) | (visible ? kVisible : 0);
    serializer.SerializeInt("group", group);
    serializer.SerializeInt("displayDistance", displayDistance);
    serializer.Hint("combobox", "[Low][Med][High]");
    serializer.SerializeInt("priority", priority);
    const bool wasParented = isParented;
    serializer.SerializeBool("is parented", isParented);
    if (wasParented != isParented) {
        serializer.Hint("changed", "");
    }
    if (isParented) {
        serializer.SerializeString("parent name", parentName);
    }
    if (serializer.IsReading()) {
        cachedParent = nullptr;
    }
    serializer.EndSection();
    if (serializer.IsReading()) {
        ResetStatus();
    }
}

intptr_t GameElement::OnMessage(int messageId, void* data) {
    if (messageId != kMessageEnableGroup || !data) {
        return 0;
    }
    const char* text = static_cast<const char*>(data);
    char* end = nullptr;
    errno = 0;
    const long number = std::strtol(text, &end, 10);
    if (end != text && errno == 0 && number == group) {
        statusFlags |= kEnabled | kVisible;
    }
    return 0;
}
