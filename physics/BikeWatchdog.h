#pragma once
// Respawns a bike whose physics position has run away. Stand-in until the watchdog
// lands: updates only count.
class BikeWatchdog {
public:
    void Update(float) { ++updates; }
    int updates = 0;
};
