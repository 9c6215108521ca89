#pragma once
// What belongs to one level: where the player's bike starts, rain, the shadow light,
// the tunnel stretches of the track, the computer riders of the missions, the target
// of the jack-bike mission and the medal targets of every mission type. Each level
// has its own copy in "<CLP>\settings\level\level.txt" (cast "level", "Level
// Settings"); a key missing from a level's file keeps the value of the level before.
//
// The key "Gold lap time" occurs twice, in the time-attack and in the drop-out
// section; the sections keep them apart.
#include "core/Object.h"
#include "core/Singleton.h"
#include "core/Vector.h"

class LevelSettings : public Singleton<LevelSettings>, public Object {
public:
    static constexpr int kTunnels = 16;
    static constexpr int kNpcSlots = 6; // race slots; slot 0 is player 1's and never stored
    static constexpr int kNoBike = 18;
    static constexpr int kNoRider = 6;

    LevelSettings() = default;

    void Serialize(Serializer& serializer, const char* name) override;
    const char* GetClassName() const override { return "LevelSettings"; }

    // Both comparisons are strict: a bike at a tunnel's start is not inside.
    bool IsInTunnel(float lapFraction) const;

    float tunnelStart[kTunnels] = {1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f,
                                   1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f};
    float tunnelEnd[kTunnels] = {-1.0f, -1.0f, -1.0f, -1.0f, -1.0f, -1.0f, -1.0f, -1.0f,
                                 -1.0f, -1.0f, -1.0f, -1.0f, -1.0f, -1.0f, -1.0f, -1.0f};
    int npcBike[kNpcSlots] = {};
    int npcChar[kNpcSlots] = {};
    bool raining = false;
    int levelToGoTo = -1;
    float startLineBehindDistance = 12.0f;
    float shadowAlpha = 0.7f;
    int shadowSize = 128;
    float shadowLightAngleX = 1.3089969f;  // 75 degrees
    float shadowLightAngleY = -0.7853981f; // -45 degrees
    int bikeToJackIndex = 1;
    // Jack bike mission.
    int silverLap = 2;
    int goldLap = 1;
    float rabbitInitialLead = 100.0f;
    float rabbitMaxDistance = 800.0f;
    float jackBoostTime = 4.0f;
    // Race mission.
    int silverPosition = -1;
    int silverMinDistFromLeader = -1;
    int goldPosition = -1;
    float goldBestLapTime = -1.0f;
    // Gang battle.
    int totalTokens = 10;
    int goldMaxTokensEnemy = 0;
    // Time attack.
    float silverLapTime = -1.0f;
    float silverTotalTime = -1.0f;
    float goldLapTime = -1.0f;
    float goldTotalTime = -1.0f;
    float goldJumpLength = 0.0f;
    // Timed assault.
    int silverEnemiesKilled = 10;
    float silverGoalTime = 100.0f;
    int goldEnemiesKilled = 10;
    float goldGoalTime = 100.0f;
    // Drop out.
    int silverRemainingNum = 1;
    int goldRemainingNum = 1;
    int goldLapNum = 1;
    float dropOutGoldLapTime = 0.0f;
    float darkeningTextureMultiplier = 0.8f;
    // Survival.
    int checkpointsForGold = 8;
    int checkpointsForSilver = 5;
    Vector3 bikeInitialPosition;
    float bikeInitialRotation = 0.0f;
};
