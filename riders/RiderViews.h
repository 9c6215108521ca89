#pragma once
// The riders as the chase camera (ChaseSubjects) and the missions' HUD figures
// (RaceView) see them: read-only answers from the biker manager's lists. The in-game
// state installs both for a level and takes them back at its exit.
#include "game/MissionRacers.h"
#include "render/ChaseSubjects.h"

class RiderChaseSubjects : public ChaseSubjects {
public:
    bool GetSubject(int rider, ChaseSubject& subject) const override;
    bool CastTrackRay(const Vector3& from, const Vector3& to, float& fraction) const override;
    bool IsPaused() const override { return paused; }

    // Written by the in-game state each frame.
    bool paused = false;
};

class RiderRaceView : public RaceView {
public:
    int GetRiderCount() const override;
    float GetTrackPosition(int rider) const override;
    int GetTeam(int rider) const override;
    int GetBandanaTeam() const override;
    float GetTrackLength() const override;
    int GetNearestRider(int rider, float* distance) const override;
    int GetNearestRiderAhead(int rider) const override;
};
