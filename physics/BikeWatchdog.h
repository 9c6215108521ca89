#pragma once
// Respawns a bike whose physics position has run away. Stand-in until the watchdog
// lands: updates only count. The rider switches it off while its bike is held on the
// start grid.
class BikeWatchdog {
public:
    void Update(float) { ++updates; }
    void SetEnabled(bool on) { enabled = on; }
    bool IsEnabled() const { return enabled; }
    int updates = 0;
    bool enabled = true;
};
