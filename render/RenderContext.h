#pragma once
// What the rendering layer needs to know of the game: the player count, the game
// mode and each player's camera. The game states fill it; render/ reads it and
// never includes game code.
#include "core/GameModes.h"

class Camera;

struct RenderContext {
    static constexpr int kMaxPlayers = 2;
    int playerCount = 1;
    int gameMode = kGameModeGangWar;
    Camera* playerCameras[kMaxPlayers] = {nullptr, nullptr};
};

RenderContext& GetRenderContext();
