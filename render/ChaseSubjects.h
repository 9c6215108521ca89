#pragma once
// What the chase camera reads of the riders, their bikes and the track, which live
// above render/: riders/ installs the implementation; until it does, no rider has a
// bike, no ray hits and there is no track. One ChaseSubject is a snapshot of one rider
// with its bike.
#include "core/Quaternion.h"
#include "core/RiderStates.h"
#include "core/Vector.h"

struct ChaseSubject {
    // The rider.
    CharState state = CHAR_STATE_RIDING;
    Vector3 riderPosition;
    Quaternion riderRotation;
    float jackTime = 0.0f;
    int jackSide = 0;
    bool jackVictim = false;    // another rider is taking its bike
    bool justRespawned = false; // on for the frame of a respawn
    // While jacking: the rider on the bike it leaps onto (itself when there is none).
    Vector3 mountedPosition;
    Quaternion mountedRotation;
    // Its controller: the rear-view input is held; a computer steers.
    bool rearView = false;
    bool computerControlled = false;
    bool knockedOff = false;
    // Its bike.
    Vector3 bikePosition;
    Quaternion bikeRotation;
    // Where the bike is drawn: the crash pieces while crashed.
    Vector3 displayPosition;
    int crashKind = 0;      // 1: an accident
    bool bikeReset = false; // just put back on the track
    float slideAmount = 0.0f;
    int slideMode = 0;
    int slideSide = 1;
    float leanDirection = 1.0f;
    bool movingForward = true;
    Vector3 velocity;       // the chassis body's linear velocity, m/s
    float speed = 0.0f;     // the vehicle's speed, km/h
    float leanAngle = 0.0f; // radians
    float lapFraction = 0.0f;
    float lateral = 0.5f;         // 0 on the left edge, 1 on the right
    float massShiftFactor = 0.0f; // smoothed, -1..1
};

class TrackView;

class ChaseSubjects {
public:
    virtual ~ChaseSubjects() = default;

    // The installed implementation, or the empty one.
    static ChaseSubjects* Get();
    // Null puts the empty one back.
    static void Install(ChaseSubjects* subjects);

    // False when no rider with a bike has that index.
    virtual bool GetSubject(int /*rider*/, ChaseSubject& /*subject*/) const { return false; }
    // A ray against the track's collision shape; the hit fraction along from-to.
    virtual bool CastTrackRay(const Vector3& /*from*/, const Vector3& /*to*/, float& /*fraction*/) const {
        return false;
    }
    // The level's track as the rendering layer sees it; null without a track path.
    virtual const TrackView* GetTrackView() const { return nullptr; }
    // The in-game state is paused (no camera shake).
    virtual bool IsPaused() const { return false; }
};
