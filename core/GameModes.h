#pragma once
// The game modes and race types by the numbers the menus, the mission tables, the save
// file and the settings store (GameParameters' `game_mode` and `raceType` hold them as
// ints). The one-player modes are the mission types; a two-player mode is its
// multiplayer type plus kTwoPlayerModeOffset. UpdateRaceType maps a mode to its race
// type.

enum GameMode : int {
    kGameModeGangWar = 0,
    kGameModeRace = 1,
    kGameModeTimeAttack = 2,
    kGameModeJackBike = 3,
    kGameModeTimedAssault = 4,
    kGameModeDropOut = 5,
    kGameModeSurvival = 6,
    kGameModeNone = 7,
    kGameModeTwoPlayerGangWar = 8,
    kGameModeTwoPlayerRace = 9,
    kGameModeNotChosen = 10, // a fresh record: nothing chosen yet
};
inline constexpr int kTwoPlayerModeOffset = 8;

inline constexpr bool IsOnePlayerMode(int mode) {
    return mode >= kGameModeGangWar && mode <= kGameModeSurvival;
}
inline constexpr bool IsTwoPlayerMode(int mode) {
    return mode == kGameModeTwoPlayerGangWar || mode == kGameModeTwoPlayerRace;
}

enum RaceType : int {
    kRaceTypeRace = 0,
    kRaceTypeTimeAttack = 1,
    kRaceTypeGangWar = 2,
    kRaceTypeNone = 4, // a fresh record
};
