#pragma once
// What the race states read of the riders and ask of the HUD, the sound, the menus and
// the save record. Riders are named by index (the rider id, human players first); a
// human rider's player index is its id. The in-game state installs the game's
// implementation; until it does (and in tests without one) the defaults answer: no
// riders, and every call does nothing.
#include "core/RiderStates.h"

#include <string>

class MessageName;

class RaceContext {
public:
    virtual ~RaceContext() = default;

    // The installed context, or the do-nothing one.
    static RaceContext* Get();
    // Null puts the do-nothing context back.
    static void Install(RaceContext* context);

    // Riders.
    virtual int GetRiderCount() const { return 0; }
    // A human player's rider (its id below the player count), whoever steers it now.
    virtual bool IsHuman(int /*rider*/) const { return false; }
    // Steered by a computer controller: the computer riders, and a human rider's bike
    // once that rider has finished.
    virtual bool IsComputerControlled(int /*rider*/) const { return true; }
    virtual bool IsFinished(int /*rider*/) const { return false; }
    virtual void SetFinished(int /*rider*/) {}
    // 1 for the leader.
    virtual int UpdateRacePosition(int /*rider*/) { return 1; }
    // The rider in that race position, -1 when none.
    virtual int GetCharacterByPosition(int /*position*/) const { return -1; }
    // Metres from b to a along the track, not wrapped.
    virtual float GetDistance(int /*a*/, int /*b*/) const { return 0.0f; }
    // The lap being ridden, 1 in the first lap; above the race's laps once they are done.
    virtual int GetLap(int /*rider*/) const { return 1; }
    // Time of lap i (0 = first lap), 0 for laps not ridden.
    virtual float GetLapTime(int /*rider*/, int /*lap*/) const { return 0.0f; }
    virtual float GetCurrentLapTime(int /*rider*/) const { return 0.0f; }
    virtual float GetBestLapTime(int /*rider*/) const { return 1e9f; }
    virtual int GetTeam(int /*rider*/) const { return 0; }
    virtual CharState GetRiderState(int /*rider*/) const { return CHAR_STATE_NONE; }
    virtual bool IsDroppedOut(int /*rider*/) const { return false; }
    // Still takes part in the race: not taken out of it (a computer rider dropped out,
    // a team member not riding).
    virtual bool IsInRace(int /*rider*/) const { return true; }
    virtual int GetActiveRiderCount() const { return 0; }
    virtual float GetSurvivalTime(int /*rider*/) const { return 0.0f; }
    virtual bool IsSurvivalEnded(int /*rider*/) const { return false; }
    // The finished rider's bike goes on under computer control (team 0 unless in the
    // gang war).
    virtual void HandOverToComputer(int /*rider*/, bool /*gangWar*/) {}
    virtual void OnJackSuccess(int /*rider*/) {}
    virtual void PlayAction(int /*rider*/, int /*animation*/, bool /*loop*/, float /*startTime*/) {}
    virtual void StopAction(int /*rider*/) {}
    virtual void PlayVoice(int /*rider*/, const char* /*event*/, float /*volume*/) {}

    // HUD, per player index.
    virtual void ShowPopup(int /*player*/, const std::string& /*text*/, float /*seconds*/, int /*priority*/,
                           bool /*alternate*/) {}
    virtual void ResetHud(int /*totalLaps*/, int /*racerCount*/) {}
    virtual void SetHudRacePosition(int /*player*/, int /*position*/) {}
    virtual void SetHudRaceTime(int /*player*/, float /*seconds*/) {}
    virtual void SetHudLapTime(int /*player*/, int /*lap*/, float /*seconds*/) {}
    virtual void SetHudBestLapTime(int /*player*/, float /*seconds*/) {}
    virtual void SetHudLap(int /*player*/, int /*lap*/) {}
    virtual void SetHudSilverMedal(int /*player*/) {}
    virtual void SetHudGoldMedal(int /*player*/) {}
    virtual void HideHud() {}

    // Sound, messages and texts.
    virtual void PlaySoundEvent(const char* /*name*/) {}
    virtual void Broadcast(const MessageName& /*message*/) {}
    // Text of the text tables, empty when there is none.
    virtual std::string GetText(int /*id*/) const { return std::string(); }
    virtual float Random01() { return 0.5f; }

    // Menus. SetMenu says whether the screen loaded (none does here): the race waits on no
    // screen that did not.
    virtual bool SetMenu(const char* /*screen*/) { return false; }
    // The menu's answer this frame, 0 for none.
    virtual int UpdateMenu(float /*dt*/) { return 0; }
    virtual void RenderMenu() {}
    virtual void DrawBlackScreen() {}

    // The live save record's current profile.
    virtual void CountTrackPlayed(int /*track*/) {}
    virtual void CountBikeUsed(int /*bike*/) {}
    virtual void AddPlayTime(float /*seconds*/) {}
    virtual int GetPoints() const { return 0; }
    virtual void AddPoints(int /*points*/) {}
};
