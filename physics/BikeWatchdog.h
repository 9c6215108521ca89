#pragma once
// Respawns a bike that cannot go on: one whose physics position has run away (a
// component beyond -/+10000 or not a number), and one that is stuck. The stuck flag
// is the one interface for both kinds of rider: a computer controller copies its own
// stuck test into SetStuck every frame; for a human rider the watchdog raises it
// itself when five 1 s samples in a row find the rider riding, the bike not crashed,
// accelerator or brake above 0.5 and the bike moved less than 0.5 m, or held at a wall:
// the accelerator above 0.5, a wall touched and the bike slower than walking pace all
// through the sample (one scraping a wall, a tunnel's among them, at a few km/h with the
// throttle open).
// Any other sample starts the count again, so stopping or backing out is never reset.
//
// Nothing happens while disabled (the start hold) or during the first 5 s (the start
// delay), nor without a track to respawn on. A raised stuck flag sends "reset" once:
// the bike resets again only after the flag was cleared (a human's flag clears itself
// with the reset). Each reset is traced with the rider id, the position and the game
// time.
#include "core/Vector.h"

class Bike;

class BikeWatchdog {
public:
    static constexpr float kStartDelay = 5.0f;
    static constexpr float kPositionLimit = 10000.0f;
    static constexpr float kSampleTime = 1.0f;
    static constexpr float kStuckDistance = 0.5f;
    static constexpr float kStuckPedal = 0.5f;
    // A brisk walking pace, 8 km/h in metres a second: a bike slower at a wall is held.
    static constexpr float kWalkingPace = 8.0f / 3.6f;
    static constexpr int kStuckSamples = 5;

    explicit BikeWatchdog(Bike* owner = nullptr) : bike(owner) {}
    virtual ~BikeWatchdog() = default;

    void SetBike(Bike* owner) { bike = owner; }
    void SetEnabled(bool on) { enabled = on; }
    bool IsEnabled() const { return enabled; }
    // Set by a computer controller every frame; a rise sends one "reset".
    void SetStuck(bool stuck);
    bool IsStuck() const { return stuck; }
    void Update(float dt);

    // True when a component lies beyond -/+10000 or is not a number.
    static bool IsRunAway(const Vector3& position);

    Bike* bike = nullptr;
    bool enabled = true;
    float startDelay = kStartDelay;
    int resets = 0;

private:
    bool Ready() const;
    void SampleHuman(float dt);
    // SampleHuman's steps: a sample started from where the bike is, and what a whole
    // sample found (the bike within kStuckDistance of its start; held at a wall).
    void StartSample();
    bool StoodStill() const;
    bool HeldAtWall() const;
    void SendReset(const char* why);

    bool stuck = false;
    bool stuckHandled = false; // the reset of this raising was sent
    float sampleTimer = 0.0f;
    Vector3 sampleStart;
    bool sampleStarted = false;
    bool samplePushed = true;
    bool sampleThrottleOpen = true;     // the accelerator above kStuckPedal all through the sample
    bool sampleBelowWalkingPace = true; // the chassis slower than kWalkingPace all through it
    int sampleWallContacts = 0;         // the bike's wall contacts at the sample's start
    int stuckCount = 0;
};
