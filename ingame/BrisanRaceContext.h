#pragma once
// The race states' view of the running level: the biker manager's riders, the HUD,
// the sound events, the text tables, the in-game menu and the live save record.
#include "ingame/RaceContext.h"

class Character;

class BrisanRaceContext : public RaceContext {
public:
    int GetRiderCount() const override;
    bool IsHuman(int rider) const override;
    bool IsComputerControlled(int rider) const override;
    bool IsFinished(int rider) const override;
    void SetFinished(int rider) override;
    int UpdateRacePosition(int rider) override;
    int GetCharacterByPosition(int position) const override;
    float GetDistance(int a, int b) const override;
    int GetLap(int rider) const override;
    float GetLapTime(int rider, int lap) const override;
    float GetCurrentLapTime(int rider) const override;
    float GetBestLapTime(int rider) const override;
    int GetTeam(int rider) const override;
    CharState GetRiderState(int rider) const override;
    // Drop out's elimination and survival's end, as the rider's race progress wrote them.
    bool IsDroppedOut(int rider) const override;
    // An active rider.
    bool IsInRace(int rider) const override;
    int GetActiveRiderCount() const override;
    float GetSurvivalTime(int rider) const override;
    bool IsSurvivalEnded(int rider) const override;
    void HandOverToComputer(int rider, bool gangWar) override;
    // The player's controller credits the taken bike: the jack counted, the bike's
    // variant unlocked with its popup, the boost filled (a computer rider gets nothing).
    void OnJackSuccess(int rider) override;
    // The rider's puppet plays the action (the grid's start pose, win and lose poses)
    // from `startTime` seconds in.
    void PlayAction(int rider, int animation, bool loop, float startTime) override;
    void StopAction(int rider) override;
    void PlayVoice(int rider, const char* event, float volume) override;

    void ShowPopup(int player, const std::string& text, float seconds, int priority, bool alternate) override;
    void PlaySoundEvent(const char* name) override;
    void Broadcast(const MessageName& message) override;
    std::string GetText(int id) const override;
    void ResetHud(int totalLaps, int racerCount) override;
    void SetHudRacePosition(int player, int position) override;
    void SetHudRaceTime(int player, float seconds) override;
    void SetHudLapTime(int player, int lap, float seconds) override;
    void SetHudBestLapTime(int player, float seconds) override;
    void SetHudLap(int player, int lap) override;
    void SetHudSilverMedal(int player) override;
    void SetHudGoldMedal(int player) override;
    void HideHud() override;
    float Random01() override;

    bool SetMenu(const char* screen) override;
    int UpdateMenu(float dt) override;
    // The front end's menu drawn over the frame.
    void RenderMenu() override;
    // Black over the whole screen (the briefing's background).
    void DrawBlackScreen() override;

    void CountTrackPlayed(int track) override;
    void CountBikeUsed(int bike) override;
    void AddPlayTime(float seconds) override;
    int GetPoints() const override;
    void AddPoints(int points) override;

private:
    static Character* Rider(int index);
};
