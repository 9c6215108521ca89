#pragma once
// GameState: a top-level state of the game (the menus, the in-game state). The main
// program owns the one current state and switches between states by class name
// through GameStateRegistry. A state's Init starts the message server and registers
// the state as a listener, so broadcasts reach its OnMessage; its Exit unregisters
// and shuts the server down.
#include "core/MessageListener.h"

class GameState : public MessageListener {
public:
    ~GameState() override = default;
    // Loads and starts the state; sets running as its last step.
    virtual void Init() = 0;
    // Unloads the state; clears running as its first step.
    virtual void Exit() = 0;
    virtual void Update(float dt) = 0;
    virtual void Render() = 0;
    // A text command from the window ("got focus", "lost focus") or the editor.
    virtual int SystemMessage(const char* command, void* first, void* second) {
        (void)command;
        (void)first;
        (void)second;
        return 0;
    }
    virtual bool IsRunning() const { return running; }

protected:
    bool running = false;
};
