#pragma once
// The states of a rider (riders/ Character), by the numbers the rider tables use. The
// bikes, the chase camera and the race states tell them apart through BikeRider and
// ChaseSubject, so they live here, below all of them.

enum CharState : int {
    CHAR_STATE_NONE = 0,    // built, race not started: the bike is held
    CHAR_STATE_RIDING = 1,  // on the bike
    CHAR_STATE_CRASHED = 2, // the bike crashed; back on it after the crash time
    CHAR_STATE_FALLEN = 3,  // knocked off; back after the respawn delay
    CHAR_STATE_WOOSY = 4,   // stunned on the bike, the stamina spent
    CHAR_STATE_JACKING = 5, // leaping onto another rider's bike
};
