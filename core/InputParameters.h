#pragma once
// What the input and audio classes read of the game's parameters. The game parameters
// live above core; they install their source at start-up. Until then (and in tests)
// the default source answers: one player. (Stand-in until the input classes land:
// only the two-player flag.)

class InputParameters {
public:
    virtual ~InputParameters() = default;

    virtual bool IsTwoPlayer() const = 0;

    // The installed source (the default one while none is installed); null restores it.
    static InputParameters* Get();
    static void Install(InputParameters* source);
};
