/*
 * Keeps the running states as owned raw pointers in one vector whose back is the top. Push creates
 * a state by name and adds it once its Enter succeeds. Update drives the top state and marks it
 * dead when it answers false; the next Update pops it, and that is when its Exit runs and can push
 * a successor. The race-end choice lives beside the stack and falls back to -1 in the base Enter.
 */
#include "ingame/State.h"

#include "core/Registries.h"
#include "game/GameParameters.h"

namespace {

std::vector<State*>& Stack() {
    static std::vector<State*> states;
    return states;
}

int raceEndChoice = -1;

} // namespace

bool State::Enter(const char* /*argument*/) {
    timeInState = 0.0f;
    raceEndChoice = -1;
    return true;
}

bool State::Update(float dt) {
    timeInState += dt;
    return true;
}

bool State::Exit() { return true; }

bool State::Render() { return true; }

int GetRaceEndChoice() { return raceEndChoice; }

void SetRaceEndChoice(int choice) { raceEndChoice = choice; }

bool StateStack::Push(const char* name, const char* argument) {
    State* state = StateRegistry().Create(name ? name : "");
    if (!state) {
        return false;
    }
    // The state is not on the stack during its own Enter, so GetTop still gives the one below.
    if (!state->Enter(argument)) {
        delete state;
        return false;
    }
    Stack().push_back(state);
    return true;
}

bool StateStack::Start(const char* name, const char* argument) {
    GameParameters::Instance()->raceTime = 0.0f;
    return Push(name, argument);
}

bool StateStack::Update(float dt) {
    std::vector<State*>& states = Stack();
    if (states.empty()) {
        return false;
    }
    // An Exit run by Pop can push a successor, so the back is read afresh each round; the
    // successor then gets its first update in this same call.
    while (!states.empty() && !states.back()->alive) {
        Pop();
    }
    if (states.empty()) {
        return false;
    }
    State* top = states.back();
    if (top->Update(dt)) {
        return true;
    }
    top->alive = false;
    return false;
}

bool StateStack::Render() {
    std::vector<State*>& states = Stack();
    if (states.empty()) {
        return false;
    }
    return states.back()->Render();
}

bool StateStack::Pop() {
    std::vector<State*>& states = Stack();
    if (states.empty()) {
        return false;
    }
    State* top = states.back();
    // Off the stack before Exit runs, so that a successor pushed there becomes the new top.
    states.pop_back();
    bool result = top->Exit();
    delete top;
    return result;
}

bool StateStack::Clear() {
    std::vector<State*>& states = Stack();
    while (!states.empty()) {
        State* top = states.back();
        states.pop_back();
        delete top;
    }
    // The swap also releases the vector's memory, which clear() would keep.
    std::vector<State*>().swap(states);
    return true;
}

int StateStack::GetSize() { return static_cast<int>(Stack().size()); }

State* StateStack::GetTop() { return Stack().empty() ? nullptr : Stack().back(); }
