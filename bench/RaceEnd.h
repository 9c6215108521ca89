#pragma once
// race_sim's game modes and race ends: --mode's choice checked against the player count,
// the race context under which a computer-ridden player 0 still counts as the human for
// the race's goals (--computer-player), and what ended the race, told from the riders
// and the race's results in the frame the win state came.
#include "core/GameModes.h"
#include "core/RiderStates.h"
#include "game/GameParameters.h"
#include "game/LevelSettings.h"
#include "ingame/BrisanRaceContext.h"
#include "riders/BikerManager.h"
#include "riders/Character.h"

#include <string>

namespace bench {

// The game mode's name as the harness prints it.
inline const char* ModeName(int mode) {
    switch (mode) {
    case kGameModeGangWar:
        return "gang war";
    case kGameModeRace:
        return "race";
    case kGameModeTimeAttack:
        return "time attack";
    case kGameModeJackBike:
        return "jack bike";
    case kGameModeTimedAssault:
        return "timed assault";
    case kGameModeDropOut:
        return "drop out";
    case kGameModeSurvival:
        return "survival";
    case kGameModeTwoPlayerGangWar:
        return "two-player gang war";
    case kGameModeTwoPlayerRace:
        return "two-player race";
    default:
        return "none";
    }
}

// A mode the harness can ride with that many players: 0-6 alone, 8 and 9 with two.
inline bool ModeFitsPlayers(int mode, int players) {
    return players == 2 ? IsTwoPlayerMode(mode) : IsOnePlayerMode(mode);
}

// The game's race context, with player 0 counted as a human racer while it has not
// finished although a computer controller rides its bike.
class ComputerRiddenPlayerContext : public BrisanRaceContext {
public:
    bool IsComputerControlled(int rider) const override {
        if (rider == kPlayer && !IsFinished(rider)) {
            return false;
        }
        return BrisanRaceContext::IsComputerControlled(rider);
    }

private:
    static constexpr int kPlayer = 0;
};

// What ended the race, read in the frame the win state came; `humanCounted` false when
// every bike was under a computer controller with no rider counted as a human.
class RaceEnd {
public:
    static std::string Condition(const BikerManager& manager, bool humanCounted) {
        const GameParameters& parameters = *GameParameters::Instance();
        const LevelSettings& level = *LevelSettings::Instance();
        const Character* player = manager.GetCharacter(0);
        if (!player) {
            return "no player";
        }
        const bool playerPassed = player->GetLap() > parameters.laps;
        if (!humanCounted) {
            return "every rider finished";
        }
        switch (parameters.game_mode) {
        case kGameModeGangWar:
        case kGameModeTwoPlayerGangWar:
            return GangWarEnd(parameters, level);
        case kGameModeRace:
            if (!playerPassed && EveryComputerRiderPassed(manager, parameters.laps)) {
                return "every computer rider finished";
            }
            break;
        case kGameModeTimeAttack:
            if (!playerPassed) {
                return "the lap clock passed its limit";
            }
            break;
        case kGameModeJackBike:
            return JackBikeEnd(manager, parameters, playerPassed);
        case kGameModeTimedAssault:
            if (!playerPassed) {
                return parameters.enemiesKilled >= level.goldEnemiesKilled ? "enough enemies knocked out"
                                                                            : "assault time out";
            }
            break;
        case kGameModeDropOut:
            if (player->droppedOut) {
                return "player eliminated at checkpoint " + std::to_string(player->dropOutCheckpoints);
            }
            if (!playerPassed && manager.GetActiveRiderCount() == 1) {
                return "every other rider eliminated";
            }
            break;
        case kGameModeSurvival:
            return SurvivalEnd(*player, parameters, level, playerPassed);
        case kGameModeTwoPlayerRace:
            return TwoPlayerRaceEnd(manager, parameters.laps);
        default:
            break;
        }
        return playerPassed ? "player finished" : "the race's goal was reached";
    }

private:
    static bool EveryComputerRiderPassed(const BikerManager& manager, int laps) {
        for (int i = 0; i < manager.GetRiderCount(); ++i) {
            const Character* rider = manager.GetCharacter(i);
            if (rider && !rider->IsHuman() && !rider->IsInactive() && rider->GetLap() <= laps) {
                return false;
            }
        }
        return true;
    }

    static std::string GangWarEnd(const GameParameters& parameters, const LevelSettings& level) {
        for (int team = 0; team < 2; ++team) {
            if (parameters.scores[team] >= level.totalTokens) {
                return "team " + std::to_string(team) + " reached " + std::to_string(level.totalTokens) +
                       " tokens";
            }
        }
        return "the gang war's goal was reached";
    }

    static std::string JackBikeEnd(const BikerManager& manager, const GameParameters& parameters,
                                   bool playerPassed) {
        if (parameters.targetBikeTaken) {
            return "target bike taken";
        }
        if (parameters.rabbitEscaped) {
            return "the target rider got away";
        }
        const Character* target = manager.GetCharacter(1);
        if (target && target->GetLap() > parameters.laps) {
            return "the target rider finished";
        }
        return playerPassed ? "player finished" : "the jack bike's goal was reached";
    }

    static std::string SurvivalEnd(const Character& player, const GameParameters& parameters,
                                   const LevelSettings& level, bool playerPassed) {
        if (parameters.scores[0] >= level.checkpointsForGold) {
            return "checkpoints for gold passed";
        }
        if (player.survivalEnded || player.GetSurvivalTime() <= kSurvivalOverrun) {
            return "survival time out";
        }
        if (player.GetState() == CHAR_STATE_FALLEN) {
            return "player fell off";
        }
        return playerPassed ? "player finished" : "the survival's goal was reached";
    }

    static std::string TwoPlayerRaceEnd(const BikerManager& manager, int laps) {
        int passed = 0;
        for (int i = 0; i < 2; ++i) {
            const Character* rider = manager.GetCharacter(i);
            passed += rider && rider->GetLap() > laps ? 1 : 0;
        }
        return passed == 2 ? "both players finished" : "the countdown after the first finish ran out";
    }

    // The race state ends a survival whose time is this far below zero.
    static constexpr float kSurvivalOverrun = -3.0f;
};

} // namespace bench
