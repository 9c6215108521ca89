#pragma once
// The players' view: which player is being drawn and, in a two-player game, each
// player's sub camera. Created on first use with every field zero.
#include "core/Singleton.h"

class SubCamera;

class PlayerInfo : public Singleton<PlayerInfo> {
public:
    // The player being drawn (set by the in-game render for each player).
    int currentPlayer = 0;
    // Set by the split-screen set-up; null in a one-player game.
    SubCamera* player1Camera = nullptr;
    SubCamera* player2Camera = nullptr;

private:
    friend class Singleton<PlayerInfo>;
    PlayerInfo() = default;
};
