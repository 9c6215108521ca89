#pragma once
// The one place game code asks for input: the value of a numbered input action for a
// player (steering of player 0, fire pressed by player 1). The registered mappers
// answer; the oldest mapper that handles an action wins, 0 when none does. Once per
// frame, after the devices, Update runs the mappers (newest first) and then hands
// the frame to the input listeners, oldest first, until one keeps it.
#include "core/Singleton.h"

#include <string>
#include <vector>

class InputListener;
class InputMapper;

class InputController : public Singleton<InputController> {
public:
    InputController();
    ~InputController() override = default;

    // Listeners go to the front: the newest is told last.
    void RegisterInputListener(InputListener* listener);
    void UnregisterInputListener(InputListener* listener);
    void RegisterInputMapper(InputMapper* mapper);
    void UnregisterInputMapper(InputMapper* mapper);

    void Update(float dt);
    float GetValue(int action, int player);
    char GetTypedChar();
    // The first mapper's typed text that is not empty, newest mapper first.
    std::string GetTypedText();
    bool IsButtonPressed(int button, int player);
    bool AnyInput();

private:
    std::vector<InputListener*> listeners;
    std::vector<InputMapper*> mappers;
};
