/*
 * Stands in for the race that the race states work on, so a test can drive them without a level. A
 * test fills in the rider records and plain fields, and the query overrides read them back as they
 * are, computing almost nothing. Calls that act on the race mostly append to lists or bump
 * counters, which the test compares afterwards. A few also feed back into later queries: finishing
 * a rider, handing one over and adding points. ResetRace puts the shared game singletons back to
 * defaults, so test-specific settings have to be made after it.
 */
#pragma once
// A race of plain riders for the race-state tests: every rider is a record the test
// sets, and every HUD, sound, menu and message call is written down.
#include "core/MessageNames.h"
#include "core/StringUtil.h"
#include "game/GameParameters.h"
#include "game/GameSettings.h"
#include "game/LevelSettings.h"
#include "ingame/RaceContext.h"
#include "ingame/RaceStates.h"
#include "ingame/State.h"

#include <deque>
#include <set>
#include <string>
#include <vector>

namespace racetest {

struct FakeRider {
    bool computer = false;
    bool finished = false;
    int lap = 1;
    int position = 1;
    // Starts far above a real lap time, so a first lap compares as faster.
    float bestLap = 1e9f;
    float currentLapTime = 0.0f;
    std::vector<float> lapTimes;
    int team = 0;
    CharState state = CHAR_STATE_RIDING;
    bool droppedOut = false;
    bool inRace = true;
    float survivalTime = 10.0f;
    bool survivalEnded = false;
    float trackDistance = 0.0f; // metres along the track, for GetDistance
};

class FakeRace : public RaceContext {
public:
    std::vector<FakeRider> riders;
    std::vector<std::string> popups; // "player:text:seconds:priority"
    std::vector<std::string> sounds;
    std::vector<std::string> broadcasts;
    std::vector<std::string> menus;
    std::set<std::string> missingScreens; // SetMenu says these did not load
    // Results for UpdateMenu, oldest first; each call uses up one.
    std::deque<int> answers;
    std::vector<int> handedOver;
    std::vector<std::string> actions; // "rider:animation"
    std::vector<std::string> voices;
    int silverMedals = 0;
    int goldMedals = 0;
    int activeRiders = 0;
    int points = 0;
    int hudLap[2] = {};
    int hudPosition[2] = {};
    bool hudHidden = false;

    // Construction registers this object and destruction passes null whichever race was
    // registered, so keep only one alive at a time.
    FakeRace() { Install(this); }
    ~FakeRace() override { Install(nullptr); }

    int GetRiderCount() const override { return static_cast<int>(riders.size()); }
    // Goes by index against the shared player count, not by the computer flag: with two players,
    // riders 0 and 1 stay human even after HandOverToComputer.
    bool IsHuman(int r) const override { return r < GameParameters::Instance()->player_count; }
    bool IsComputerControlled(int r) const override { return riders[r].computer; }
    bool IsFinished(int r) const override { return riders[r].finished; }
    void SetFinished(int r) override { riders[r].finished = true; }
    int UpdateRacePosition(int r) override { return riders[r].position; }
    // Positions are not kept unique. Riders default to position 1, so on a tie the lowest index
    // wins; -1 means nobody holds the place.
    int GetCharacterByPosition(int position) const override {
        for (size_t i = 0; i < riders.size(); ++i) {
            if (riders[i].position == position) {
                return static_cast<int>(i);
            }
        }
        return -1;
    }
    // Signed: riders at 120 and 100 metres give 20, and -20 with the arguments swapped.
    float GetDistance(int a, int b) const override {
        return riders[a].trackDistance - riders[b].trackDistance;
    }
    int GetLap(int r) const override { return riders[r].lap; }
    // Laps count from 0 here. With times {71, 69}, lap 1 gives 69 and lap 2, not yet driven, gives
    // 0.
    float GetLapTime(int r, int lap) const override {
        return lap >= 0 && lap < static_cast<int>(riders[r].lapTimes.size()) ? riders[r].lapTimes[lap] : 0.0f;
    }
    float GetCurrentLapTime(int r) const override { return riders[r].currentLapTime; }
    float GetBestLapTime(int r) const override { return riders[r].bestLap; }
    int GetTeam(int r) const override { return riders[r].team; }
    CharState GetRiderState(int r) const override { return riders[r].state; }
    bool IsDroppedOut(int r) const override { return riders[r].droppedOut; }
    bool IsInRace(int r) const override { return riders[r].inRace; }
    // Set by the test on its own; it does not follow the riders' droppedOut or inRace flags.
    int GetActiveRiderCount() const override { return activeRiders; }
    float GetSurvivalTime(int r) const override { return riders[r].survivalTime; }
    bool IsSurvivalEnded(int r) const override { return riders[r].survivalEnded; }
    void HandOverToComputer(int r, bool) override {
        riders[r].computer = true;
        handedOver.push_back(r);
    }
    void PlayAction(int r, int animation, bool, float) override {
        actions.push_back(StringUtil::Format("%d:%d", r, animation));
    }
    void PlayVoice(int r, const char* event, float) override {
        voices.push_back(StringUtil::Format("%d:%s", r, event));
    }
    void ShowPopup(int player, const std::string& text, float seconds, int priority, bool) override {
        // Seconds are written with two decimals, so expected strings need "2.00" rather than "2".
        // The last flag is not recorded.
        popups.push_back(StringUtil::Format("%d:%s:%.2f:%d", player, text.c_str(), seconds, priority));
    }
    void SetHudRacePosition(int player, int position) override {
        // The array has two entries, so other player numbers are dropped.
        if (player >= 0 && player < 2) {
            hudPosition[player] = position;
        }
    }
    void SetHudLap(int player, int lap) override {
        if (player >= 0 && player < 2) {
            hudLap[player] = lap;
        }
    }
    void SetHudSilverMedal(int) override { ++silverMedals; }
    void SetHudGoldMedal(int) override { ++goldMedals; }
    void HideHud() override { hudHidden = true; }
    void PlaySoundEvent(const char* name) override { sounds.push_back(name); }
    void Broadcast(const MessageName& message) override { broadcasts.push_back(message.Text()); }
    std::string GetText(int id) const override {
        // This text comes from a field the test can change, its %s still unfilled; other ids give
        // a recognisable name, such as "text17" for 17.
        if (id == 3240) {
            return countdownText;
        }
        return StringUtil::Format("text%d", id);
    }
    bool SetMenu(const char* screen) override {
        // Recorded before the result is decided, so a screen that fails to load is listed too.
        menus.push_back(screen);
        return missingScreens.count(screen) == 0;
    }
    int UpdateMenu(float) override {
        // With no answers left, the menu keeps reporting 0 on each update.
        if (answers.empty()) {
            return 0;
        }
        int answer = answers.front();
        answers.pop_front();
        return answer;
    }
    int GetPoints() const override { return points; }
    void AddPoints(int p) override { points += p; }

    std::string countdownText = "Time left %s";
};

inline void ResetRace() {
    StateStack::Clear();
    *GameParameters::Instance() = GameParameters();
    *LevelSettings::Instance() = LevelSettings();
    *GameSettings::Instance() = GameSettings();
    RegisterRaceStates();
}

} // namespace racetest
