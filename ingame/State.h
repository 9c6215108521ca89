#pragma once
// The phases of a race inside a level (start countdown, the race, the results) are
// States kept on one stack. The in-game state starts the stack when a level is loaded
// or restarted, updates it every frame, draws its top state over the world and clears
// it when the level ends; the race states create their successors by name through
// the stack (StateRegistry).
#include <vector>

class State {
public:
    State() = default;
    virtual ~State() = default;

    // Called once when pushed; false refuses the state. Resets the time and the
    // race-end choice.
    virtual bool Enter(const char* argument);
    // Called every frame while the state is the top one; false ends it.
    virtual bool Update(float dt);
    // Called after the state left the stack and before it is deleted; a state
    // typically pushes its successor here.
    virtual bool Exit();
    // Drawn after the world and before the HUD.
    virtual bool Render();

    bool alive = true;
    float timeInState = 0.0f;
};

// The race's answer to the in-game state: -1 while none is pending; the win state
// writes 0 to 5 (0 debriefing, 2 and 4 restart, 3 and 5 main menu, 1 nothing).
int GetRaceEndChoice();
void SetRaceEndChoice(int choice);

class StateStack {
public:
    // Creates the state by name and enters it; false (nothing pushed) for an unknown
    // name or a refused Enter.
    static bool Push(const char* name, const char* argument);
    // Race time 0, then Push.
    static bool Start(const char* name, const char* argument);
    // Pops the ended states on top, then updates the top one; false when the stack is
    // empty or the top state ended this frame.
    static bool Update(float dt);
    // False on an empty stack, otherwise the top state's Render.
    static bool Render();
    // Removes the top state, runs its Exit, deletes it and returns the Exit result.
    static bool Pop();
    // Deletes every state from the top down without running Exit.
    static bool Clear();

    static int GetSize();
    // The top state or null.
    static State* GetTop();
};
