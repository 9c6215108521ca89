#pragma once
// The riders as the chase camera (ChaseSubjects), the missions' HUD figures (RaceView)
// and the HUD (HudRaceView) see them: read-only answers from the biker manager's
// lists. The in-game state installs them for a level and takes them back at its exit.
#include "game/MissionRacers.h"
#include "render/ChaseSubjects.h"
#include "render/Hud.h"

class RiderChaseSubjects : public ChaseSubjects {
public:
    bool GetSubject(int rider, ChaseSubject& subject) const override;
    bool CastTrackRay(const Vector3& from, const Vector3& to, float& fraction) const override;
    const TrackView* GetTrackView() const override;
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

class RiderHudView : public HudRaceView {
public:
    int GetLap(int player) const override;
    int GetBikeVariant(int player) const override;
    float GetProgress(int player) const override;
    float GetLateral(int player) const override;
    int GetActiveRiderCount() const override;
    std::vector<RadarBike> GetOtherBikes(int player) const override;
    bool PlayerTeamHoldsBandana(int player) const override;
};
