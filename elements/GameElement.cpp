/*
 * Loads and saves an element's settings, finds its parent and works out where it stands and
 * whether it is near enough to matter. Reading the settings rebuilds the configured status, drops
 * the cached parent and then calls ResetStatus, whose base version copies the status into the
 * run-time flags. Parent lookups go through the current game state's message handler, and the
 * placement helpers build on the result.
 */
#include "elements/GameElement.h"

#include "core/Debug.h"
#include "core/GameState.h"
#include "core/MainProgram.h"
#include "core/MessageNames.h"
#include "core/Serializer.h"
#include "game/GameParameters.h"
#include "game/GameSettings.h"
#include "render/RwGraphics.h"

#include <cerrno>
#include <cstdlib>

namespace {

constexpr int kOnePlayer = 1;

} // namespace

void GameElement::Serialize(Serializer& serializer, const char* name) {
    serializer.BeginSection("GameElement", name);
    bool enabled = (configuredStatus & kEnabled) != 0;
    bool visible = (configuredStatus & kVisible) != 0;
    serializer.SerializeBool("Enabled", enabled);
    serializer.SerializeBool("Visible", visible);
    // Rebuilt from the two booleans, so any other bit is dropped, on writing as well as on
    // reading.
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
        // The name may just have changed, so the next FindParent must look it up afresh and may
        // report a failure again.
        cachedParent = nullptr;
        missingParentReported = false;
    }
    serializer.EndSection();
    if (serializer.IsReading()) {
        ResetStatus();
    }
}

void GameElement::SerializeState(Serializer& serializer, const char* name) {
    serializer.BeginSection("GameElement", name);
    serializer.SerializeInt("statusFlags", statusFlags);
    serializer.EndSection();
}

Vector3 GameElement::GetWorldPosition() { return hasWorldTransform ? worldPosition : *GetPosition(); }

Quaternion GameElement::GetWorldRotation() { return hasWorldTransform ? worldRotation : *GetRotation(); }

GameElement* GameElement::FindParent() {
    if (!isParented) {
        return nullptr;
    }
    if (cachedParent) {
        return cachedParent;
    }
    GameState* state = MainProgram::Instance()->GetCurrentState();
    if (state) {
        const intptr_t found = MessageServer::Instance()->SendMessageTo(
            state, messages::kFindGameElement.Id(), const_cast<char*>(parentName.c_str()));
        // The answer is cast back without a check, so the state must return the address of the
        // GameElement itself; with two base classes, a base pointer could differ.
        cachedParent = reinterpret_cast<GameElement*>(found);
    }
    if (cachedParent) {
        missingParentReported = false;
    } else if (!missingParentReported) {
        DebugError("Could not find parent object: %s\n", parentName.c_str());
        missingParentReported = true;
    }
    return cachedParent;
}

Vector3 GameElement::GetParentPosition() {
    GameElement* parent = FindParent();
    return parent ? parent->GetWorldPosition() : Vector3();
}

Quaternion GameElement::GetParentRotation() {
    GameElement* parent = FindParent();
    return parent ? parent->GetWorldRotation() : Quaternion();
}

// With the parent at (10, 0, 0) and an own position of (1, 0, 0), an unturned parent gives (11, 0,
// 0) and one turned half round the y axis gives (9, 0, 0).
Vector3 GameElement::ParentedPosition() { return GetParentPosition() + GetParentRotation().Rotate(position); }

Quaternion GameElement::ParentedRotation() { return GetParentRotation() * rotation; }

void GameElement::SetWorldTransform(const Vector3& newPosition, const Quaternion& newRotation) {
    hasWorldTransform = true;
    worldPosition = newPosition;
    worldRotation = newRotation;
}

bool GameElement::IsInDisplayRange() {
    if (GameParameters::Instance()->player_count != kOnePlayer) {
        return true;
    }
    const float range =
        displayDistance != 0 ? float(displayDistance) : GameSettings::Instance()->gameElementDisplayDistance;
    const Vector3 at = hasWorldTransform ? worldPosition : *GetPosition();
    return RwGraphics::Instance()->GetDistanceToCamera(at) <= range;
}

intptr_t GameElement::OnMessage(int messageId, void* data) {
    if (messageId != kMessageEnableGroup || !data) {
        return 0;
    }
    const char* text = static_cast<const char*>(data);
    char* end = nullptr;
    // strtol sets errno on overflow but never clears it, so an old error would make a good number
    // fail. Text without digits leaves end at text; "12abc" still reads as 12.
    errno = 0;
    const long number = std::strtol(text, &end, 10);
    if (end != text && errno == 0 && number == group) {
        // Only the run-time flags change, so the base ResetStatus undoes this.
        statusFlags |= kEnabled | kVisible;
    }
    return 0;
}
