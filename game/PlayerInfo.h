#pragma once
// The players' view: which player is being drawn and, in a two-player game, each
// player's sub camera. Created on first use with every field zero.
#include "core/Singleton.h"
#include "core/Vector.h"

class Camera;
class SubCamera;

class PlayerInfo : public Singleton<PlayerInfo> {
public:
    // The player being drawn (set by the in-game render for each player).
    int currentPlayer = 0;
    // Set by the split-screen set-up; null in a one-player game.
    SubCamera* player1Camera = nullptr;
    SubCamera* player2Camera = nullptr;

    // Whether a sphere lies in a player's view: the main camera's in a one-player game,
    // either player's with two. Without any camera (headless runs) everything is seen.
    bool IsSphereVisible(const Vector3& centre, float radius) const;
    static bool IsSphereInCamera(const Camera* camera, const Vector3& centre, float radius);

private:
    friend class Singleton<PlayerInfo>;
    PlayerInfo() = default;
};
