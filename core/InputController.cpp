/*
 * Gathers the answers of the registered mappers into one and passes each frame on to the
 * listeners. Update runs all mappers before the first listener, so listeners see this frame's
 * values. Every query walks the mappers from newest to oldest, but GetValue lets the oldest answer
 * win while the typed-text queries stop at the newest. Both lists hold plain pointers that are not
 * owned, so an object must unregister before it is deleted.
 */
#include "core/InputController.h"

#include "core/Debug.h"
#include "core/InputListener.h"
#include "core/InputMapper.h"

#include <algorithm>

InputController::InputController() {
    listeners.reserve(5);
    mappers.reserve(5);
}

void InputController::RegisterInputListener(InputListener* listener) {
    // Inserting at the front while Update walks from the back is what makes the oldest listener
    // the first told.
    listeners.insert(listeners.begin(), listener);
}

void InputController::UnregisterInputListener(InputListener* listener) {
    auto found = std::find(listeners.begin(), listeners.end(), listener);
    if (found == listeners.end()) {
        DebugWarning("InputController::UnregisterInputListener: could not find listener");
        return;
    }
    listeners.erase(found);
}

void InputController::RegisterInputMapper(InputMapper* mapper) { mappers.push_back(mapper); }

void InputController::UnregisterInputMapper(InputMapper* mapper) {
    auto found = std::find(mappers.begin(), mappers.end(), mapper);
    if (found == mappers.end()) {
        DebugWarning("InputController::UnregisterInputMapper: could not find Mapper");
        return;
    }
    mappers.erase(found);
}

void InputController::Update(float dt) {
    for (auto mapper = mappers.rbegin(); mapper != mappers.rend(); ++mapper)
        (*mapper)->Update(dt);
    // A listener may unregister itself while it is told: walk a copy.
    std::vector<InputListener*> told = listeners;
    for (auto listener = told.rbegin(); listener != told.rend(); ++listener) {
        if (!(*listener)->OnInput(dt))
            break;
    }
}

// Does not stop at the first answer: each older mapper overwrites the result. If the newest says
// 1.0 and the oldest 0.5, the result is 0.5.
float InputController::GetValue(int action, int player) {
    float result = 0.0f;
    for (auto mapper = mappers.rbegin(); mapper != mappers.rend(); ++mapper) {
        float value = (*mapper)->GetValue(action, player);
        // An exact compare works because mappers return this very constant; a plain 0 counts as an
        // answer and does overwrite.
        if (value != InputMapper::kNotHandled)
            result = value;
    }
    return result;
}

// The newest mapper with a character wins, the reverse of GetValue.
char InputController::GetTypedChar() {
    for (auto mapper = mappers.rbegin(); mapper != mappers.rend(); ++mapper) {
        char typed = (*mapper)->GetTypedChar();
        if (typed != 0)
            return typed;
    }
    return 0;
}

std::string InputController::GetTypedText() {
    for (auto mapper = mappers.rbegin(); mapper != mappers.rend(); ++mapper) {
        std::string typed = (*mapper)->GetTypedText();
        if (!typed.empty())
            return typed;
    }
    return {};
}

bool InputController::IsButtonPressed(int button, int player) {
    for (auto mapper = mappers.rbegin(); mapper != mappers.rend(); ++mapper) {
        if ((*mapper)->IsButtonPressed(button, player))
            return true;
    }
    return false;
}

bool InputController::AnyInput() {
    for (auto mapper = mappers.rbegin(); mapper != mappers.rend(); ++mapper) {
        if ((*mapper)->AnyInput())
            return true;
    }
    return false;
}
