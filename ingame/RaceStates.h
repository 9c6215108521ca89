#pragma once
// The states of one race: GridState counts down and pushes the race state of the game
// mode, RaceState checks the human racers' goals every frame, GangRaceState does the
// same for the gang war, WinState shows the results menu and hands the answer back as
// the race-end choice; PreRaceState is the briefing before the grid.
//
// Game modes: core/GameModes.h. Medals: 2 gold, 1 silver, 0 none.
#include "ingame/State.h"

#include <string>

class GridState : public State {
public:
    bool Enter(const char* argument) override;
    bool Update(float dt) override;
    bool Exit() override;

    // The countdown number last announced; -1 at program start and never reset.
    static int lastCountShown;
    // The race state the grid pushes ("RaceState" or "GangRaceState").
    static std::string raceStateName;
};

class RaceState : public State {
public:
    bool Update(float dt) override;
    bool Exit() override { return false; }

    // True while the race goes on.
    bool UpdateRace(float dt);
    void FinishRace();

    int CheckRaceGoal(int position, float bestLap, int rider);
    int CheckJackBikeGoal();
    int CheckTimeAttackGoal(float currentLapTime);
    int CheckTimedAssaultGoal(float raceTime, int kills, int player);
    int CheckDropOutGoal(int rider);
    int CheckSurvivalGoal(int rider);
    int CheckGangWarScoreLimit();

    int humansCounted = 0;
    int finishedCount = 0;
    float maxGapToLeader = 0.0f;
    bool silverAwarded = false;
    bool goldAwarded = false;

private:
    // What the walk over the riders of one frame found.
    struct FrameTally {
        bool someoneFinished = false;
        int passedLaps = 0;  // human racers past the last lap
        int lastPassed = -1; // the last of them
        int humanRacers = 0; // riders not under a computer controller
        bool everyRiderPassed = true; // every rider still in the race is past the last lap
    };
    // UpdateRace's steps, in their order.
    void StartRaceFrame(float dt);
    void CopyLapTimes();
    // One rider's frame: the race position, and for a human racer the goal, the finish
    // and the HUD. False when the rider's frame ends the race.
    bool UpdateRider(int rider, FrameTally& tally);
    void AnnounceOtherFinished(const FrameTally& tally);
    bool RaceGoesOn(const FrameTally& tally);
    // A human racer's goal of the game mode, or a forced result; reaching it or passing
    // the last lap finishes the racer, who hands the bike to the computer.
    void CheckHumanGoal(int rider, int id, int position);
    int CheckModeGoal(int rider, int id, int position);
    // A forced result is taken once and reaches the goal; without one, `done` stands.
    int ApplyForcedResult(int done);
    void FinishOnGoal(int rider, int done);
    void ShowCountdown(int rider, int id);
    void ShowRiderOnHud(int rider, int id, int position);
};

class GangRaceState : public RaceState {
public:
    bool Update(float dt) override;
};

class PreRaceState : public State {
public:
    bool Enter(const char* argument) override;
    bool Update(float dt) override;
    bool Exit() override;
    bool Render() override;

    float menuTime = 0.0f;
    bool briefingShown = false; // its screen loaded: the grid waits for its answer
};

class WinState : public State {
public:
    bool Enter(const char* argument) override;
    bool Update(float dt) override;
    bool Render() override;

private:
    bool resultsShown = false; // without its screen the results answer "continue"
};

// Registers the five race states in StateRegistry.
void RegisterRaceStates();
