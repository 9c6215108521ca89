/*
 * Runs a race as a chain of states: a briefing, a grid countdown, the race itself and the results.
 * An Update that returns false marks its state as done, and the next state is pushed by name from
 * Exit or from the race's ending. The states share GameParameters for scores, times, medal and
 * outcome, and reach riders, HUD and menus through RaceContext. The goal checks write medal and
 * outcome while the race still runs, so WinState works from whatever stands when it ends.
 */
#include "ingame/RaceStates.h"

#include "core/Debug.h"
#include "core/GameModes.h"
#include "core/MessageNames.h"
#include "core/Registries.h"
#include "core/RiderStates.h"
#include "core/StringUtil.h"
#include "core/TextFormat.h"
#include "game/GameMissions.h"
#include "game/GameParameters.h"
#include "game/GameSettings.h"
#include "game/LevelSettings.h"
#include "ingame/RaceContext.h"

#include <algorithm>

namespace {

constexpr int kTextWon = 20001;
constexpr int kTextLost = 20004;
constexpr float kNoLapTime = -1.0f; // a lap without a time
constexpr int kTextGo = 3207;
constexpr int kTextSilverReached = 3235;
constexpr int kTextOtherFinished = 3239;
constexpr int kTextCountdown = 3240;
constexpr int kTextGoldReached = 3244;
// Texts that depend on the controller layout lie this far apart: kTextGo is 3207, so a player with
// layout 2 gets text 5207.
constexpr int kLayoutTextStep = 1000;
// The menus' answers: a briefing's go-on, the results' continue (to the debriefing).
constexpr int kBriefingContinue = 1;
constexpr int kResultsContinue = 1;
constexpr int kAnimRaceStart = 81;
constexpr int kAnimWin = 82;
constexpr int kAnimLose = 84;
constexpr float kGridTime = 3.0f;
constexpr float kTimeAttackLimit = 600.0f;
// What a goal check answers.
constexpr int kGoalOpen = 0;
// Reached means decided, not won: a check can also return it right after Lost().
constexpr int kGoalReached = 1;
// GameParameters::forcedResult: won with silver, won with gold, lost.
constexpr int kNoForcedResult = 0;
constexpr int kForcedSilver = 1;
constexpr int kForcedGold = 2;
constexpr int kForcedLoss = 3;

RaceContext& Context() { return *RaceContext::Get(); }

GameParameters& Params() { return *GameParameters::Instance(); }

LevelSettings& Level() { return *LevelSettings::Instance(); }

int ControllerLayout(int player) {
    return player == 0 ? Params().controller_layout : Params().controller_layout_2;
}

// Message, medal and win flag are written together so that they agree. A later call replaces all
// three, which lets a goal check store a provisional result frame after frame. Medal 2 is gold, 1
// silver and 0 none.
void SetResult(bool won, int medal) {
    Params().SetRaceEndMessage(Context().GetText(won ? kTextWon : kTextLost).c_str());
    Params().medal = medal;
    Params().raceWon = won;
}

void Gold() { SetResult(true, 2); }
void Silver() { SetResult(true, 1); }
void Lost() { SetResult(false, 0); }

bool TwoPlayerGangWar() { return Params().game_mode == kGameModeTwoPlayerGangWar; }

// The gang war test comes first because a two-player result has no medal to choose by. Otherwise
// only gold gets the mission summary; silver and a loss share the other screen.
const char* SummaryScreen() {
    if (TwoPlayerGangWar()) {
        return "ingame_mp_summary_gangwar";
    }
    return Params().medal == 2 ? "ingame_mission_summary" : "ingame_mission_failed_summary";
}

} // namespace

// Static, so it outlives one GridState. A countdown that runs out leaves 0 or less here, which
// differs from 3, so the next grid announces its first number again.
int GridState::lastCountShown = -1;
// Exit pushes the race under this name, so another race state, such as GangRaceState, has to be
// chosen here before the grid ends.
std::string GridState::raceStateName = "RaceState";

// ---- GridState

bool GridState::Enter(const char* argument) {
    GameParameters& params = Params();
    RaceContext& context = Context();
    params.raceOver = false;
    State::Enter(argument);
    params.raceTime = 0.0f;
    if (params.player_count == 1) {
        context.CountTrackPlayed(params.activeTrack);
        context.CountBikeUsed(params.bike[1]);
    }
    params.goto_hiscore = 0;
    params.goto_hiscore2 = 0;
    std::fill(std::begin(params.menuSelections), std::end(params.menuSelections), -1);
    params.isCampaignAndWon = false;
    context.ResetHud(params.laps, context.GetRiderCount());
    params.jackUnlockedBikeCount = 0;
    std::fill(std::begin(params.jackUnlockedBikes), std::end(params.jackUnlockedBikes), 0);
    params.lastUnlockedTrack = 0;
    params.debriefValue = 0;
    // The start animation loops, and each rider enters it at a random time so that the grid need
    // not move in step. GridState::Exit stops it.
    for (int i = 0; i < context.GetRiderCount(); ++i) {
        context.PlayAction(i, kAnimRaceStart, true, context.Random01());
    }
    params.scores[0] = params.scores[1] = 0;
    params.progressMarks[0] = params.progressMarks[1] = 1000.0f;
    return true;
}

bool GridState::Update(float dt) {
    RaceContext& context = Context();
    State::Update(dt);
    // Truncation gives each number a full second: 0.4 s gives count 3, 1.4 s gives 2, 2.4 s gives
    // 1, and from 3.0 s the count is 0, which is the go.
    int whole = static_cast<int>(timeInState);
    int count = 3 - whole;
    // A frame at exactly 3.0 s does not yet end the grid, so the next one can still have whole at
    // 3. The test on the last count keeps the go from sounding twice.
    if (whole == 3 && lastCountShown != 0) {
        context.PlaySoundEvent("moderator_go");
        for (int player = 0; player < 2; ++player) {
            context.ShowPopup(player, context.GetText(kTextGo + kLayoutTextStep * ControllerLayout(player)),
                              0.5f, 9, true);
        }
    } else if (count >= 1 && count <= 3 && count != lastCountShown) {
        context.PlaySoundEvent(StringUtil::Format("moderator_count%d", count).c_str());
        std::string text = StringUtil::Format("<scale 2><font hud>%d</font></scale>", count);
        for (int player = 0; player < 2; ++player) {
            context.ShowPopup(player, text, 0.35f, 9, true);
        }
    }
    lastCountShown = count;
    // Tested after the announcements: the first frame past 3 seconds is usually the one that says
    // go, and an earlier return would swallow it.
    if (timeInState > kGridTime) {
        return false;
    }
    for (int i = 0; i < context.GetRiderCount(); ++i) {
        context.SetHudRacePosition(i, context.UpdateRacePosition(i));
    }
    return true;
}

bool GridState::Exit() {
    RaceContext& context = Context();
    for (int i = 0; i < context.GetRiderCount(); ++i) {
        context.StopAction(i);
    }
    context.Broadcast(messages::kRaceStart);
    return StateStack::Push(raceStateName.c_str(), nullptr);
}

// ---- RaceState

bool RaceState::Update(float dt) {
    // The frame's work is kept apart from the ending so that GangRaceState can run UpdateRace and
    // then end the race in its own way, without FinishRace.
    bool goesOn = UpdateRace(dt);
    if (!goesOn) {
        FinishRace();
    }
    return goesOn;
}

// The counters are cleared first because the rider loop builds them up and RaceGoesOn compares
// them. A rider that returns false ends the race at once: the riders after it are not updated in
// that frame and the tally is not judged.
bool RaceState::UpdateRace(float dt) {
    StartRaceFrame(dt);
    CopyLapTimes();
    FrameTally tally;
    for (int rider = 0; rider < Context().GetRiderCount(); ++rider) {
        if (!UpdateRider(rider, tally)) {
            return false;
        }
    }
    AnnounceOtherFinished(tally);
    return RaceGoesOn(tally);
}

// The frame's counts start over and the state's clock is the race time.
void RaceState::StartRaceFrame(float dt) {
    GameParameters& params = Params();
    humansCounted = 0;
    finishedCount = 0;
    State::Update(dt);
    if (params.player_count == 1) {
        Context().AddPlayTime(dt);
    }
    params.raceTime = timeInState;
}

// The players' times of every lap the race counts (all of them in the two-player gang war);
// a lap not ridden to its end (the one a player is on when the race ends) has none, so its
// running time never shows as a lap nor enters the best laps.
void RaceState::CopyLapTimes() {
    GameParameters& params = Params();
    RaceContext& context = Context();
    int lapCount = params.laps;
    if (lapCount >= GameParameters::kMaxLaps || params.game_mode == kGameModeTwoPlayerGangWar) {
        lapCount = GameParameters::kMaxLaps;
    }
    lapCount = std::clamp(lapCount, 0, GameParameters::kMaxLaps);
    const auto completedLapTime = [&](int rider, int lap) {
        // GetLap counts from 1 and lap from 0. A rider on lap 3 gets times for laps 0 and 1, as
        // both are below 2, while lap 2, still being ridden, gets -1.
        return lap < context.GetLap(rider) - 1 ? context.GetLapTime(rider, lap) : kNoLapTime;
    };
    for (int i = 0; i < lapCount; ++i) {
        params.lapTimes[i][0] = completedLapTime(0, i);
        if (params.player_count == 2) {
            params.lapTimes[i][1] = completedLapTime(1, i);
        }
    }
}

bool RaceState::UpdateRider(int rider, FrameTally& tally) {
    GameParameters& params = Params();
    RaceContext& context = Context();
    if (context.IsFinished(rider)) {
        tally.someoneFinished = true;
    }
    const int position = context.UpdateRacePosition(rider);
    // A rider has done the laps when its lap number exceeds them: lap 4 in a race of 3. Riders
    // taken out of the race are left aside, so they cannot hold up its end.
    if (context.IsInRace(rider) && context.GetLap(rider) <= params.laps) {
        tally.everyRiderPassed = false;
    }
    // A player who has finished is steered by the computer and also leaves here, so from the next
    // frame that player gets no goal check or HUD update and is not counted among the human
    // racers.
    if (context.IsComputerControlled(rider)) {
        // A computer rider past the last lap of a bike jacking wins it.
        return !(params.game_mode == kGameModeJackBike && context.GetLap(rider) > params.laps);
    }
    ++tally.humanRacers;
    // The per-player values have slots 0 and 1; a higher rider index shares slot 1.
    const int id = std::clamp(rider, 0, 1);
    params.bestLapTime[id] = context.GetBestLapTime(rider);
    // Counted before the goal check, which may hand this rider to the computer.
    // AnnounceOtherFinished relies on seeing the player in the very frame in which the laps are
    // passed.
    if (context.GetLap(rider) > params.laps) {
        ++tally.passedLaps;
        tally.lastPassed = rider;
    }
    if (params.raceType == kRaceTypeGangWar) {
        if (CheckGangWarScoreLimit() == kGoalReached) {
            return false;
        }
    } else {
        CheckHumanGoal(rider, id, position);
    }
    // With one player the first finish settles the race, so neither the HUD nor the remaining
    // riders are updated.
    if (IsOnePlayerMode(params.game_mode) && finishedCount > 0) {
        return false;
    }
    ShowRiderOnHud(rider, id, position);
    return true;
}

// The order matters. The mode's check writes its result first, so a forced result can overwrite it
// before FinishOnGoal acts on the answer. The countdown comes last because it must skip a rider
// who has just been marked finished.
void RaceState::CheckHumanGoal(int rider, int id, int position) {
    Params().racePosition[id] = position;
    int done = CheckModeGoal(rider, id, position);
    ++humansCounted;
    done = ApplyForcedResult(done);
    FinishOnGoal(rider, done);
    ShowCountdown(rider, id);
}

int RaceState::CheckModeGoal(int rider, int id, int position) {
    GameParameters& params = Params();
    RaceContext& context = Context();
    switch (params.game_mode) {
    case kGameModeJackBike:
        return CheckJackBikeGoal();
    case kGameModeRace:
        return CheckRaceGoal(position, params.bestLapTime[id], rider);
    case kGameModeTimeAttack:
        return CheckTimeAttackGoal(context.GetCurrentLapTime(rider));
    case kGameModeTimedAssault:
        return CheckTimedAssaultGoal(params.raceTime, params.enemiesKilled, id);
    case kGameModeDropOut:
        return CheckDropOutGoal(rider);
    case kGameModeSurvival:
        return CheckSurvivalGoal(rider);
    default:
        // Modes without a goal of their own, such as the two-player race, finish a rider only by
        // laps, through FinishOnGoal.
        return kGoalOpen;
    }
}

int RaceState::ApplyForcedResult(int done) {
    GameParameters& params = Params();
    if (params.forcedResult == kForcedSilver || params.forcedResult == kForcedGold) {
        SetResult(true, params.forcedResult); // the forced result is the medal
    } else if (params.forcedResult == kForcedLoss) {
        Lost();
    } else {
        return done;
    }
    // Cleared so that it acts once. The goal then counts as reached, whatever the mode's own check
    // answered.
    params.forcedResult = kNoForcedResult;
    return kGoalReached;
}

void RaceState::FinishOnGoal(int rider, int done) {
    GameParameters& params = Params();
    RaceContext& context = Context();
    const bool goalReached = done == kGoalReached;
    // False for a rider already finished, so that staying past the last lap does not count as
    // finishing again.
    const bool justPassed = context.GetLap(rider) > params.laps && !context.IsFinished(rider);
    if (!goalReached && !justPassed) {
        return;
    }
    if (!context.IsFinished(rider)) {
        context.SetFinished(rider);
        if (params.player_count == 2) {
            // The first player home starts the time the other has left; RaceGoesOn keeps the race
            // open while it is above zero.
            params.countdown = GameSettings::Instance()->extraTimeForPlayer2;
        }
        // Covers the jacker who rides out the laps with the target bike taken; a goal reached in
        // CheckJackBikeGoal does not come here.
        if (params.game_mode == kGameModeJackBike && !goalReached && params.targetBikeTaken) {
            context.OnJackSuccess(rider);
        }
        context.HandOverToComputer(rider, params.raceType == kRaceTypeGangWar);
    }
    // Also raised for a rider finished earlier whose goal is reached again, so that the count can
    // still match humansCounted, which is rebuilt each frame.
    ++finishedCount;
}

void RaceState::ShowCountdown(int rider, int id) {
    GameParameters& params = Params();
    RaceContext& context = Context();
    if (!context.IsFinished(rider) && params.countdown > 0.0f) {
        context.ShowPopup(
            id, FormatText(context.GetText(kTextCountdown), {StringUtil::Format("%.1f", params.countdown)}),
            0.5f, 3, false);
    }
}

void RaceState::ShowRiderOnHud(int rider, int id, int position) {
    GameParameters& params = Params();
    RaceContext& context = Context();
    const int lap = context.GetLap(rider);
    context.SetHudRaceTime(id, params.raceTime);
    // The HUD's lap index starts at 0, so a rider on lap 1 writes entry 0.
    context.SetHudLapTime(id, lap - 1, context.GetCurrentLapTime(rider));
    context.SetHudBestLapTime(id, params.bestLapTime[id]);
    context.SetHudLap(id, lap);
    context.SetHudRacePosition(id, position);
}

// In the two-player race the first player past the last lap hears that the other is
// still riding.
void RaceState::AnnounceOtherFinished(const FrameTally& tally) {
    RaceContext& context = Context();
    if (Params().game_mode == kGameModeTwoPlayerRace && tally.passedLaps == 1 && tally.lastPassed >= 0) {
        context.ShowPopup(std::clamp(tally.lastPassed, 0, 1), context.GetText(kTextOtherFinished), 0.5f, 9,
                          false);
    }
}

bool RaceState::RaceGoesOn(const FrameTally& tally) {
    GameParameters& params = Params();
    // With every bike under a computer controller no human racer is counted: the race
    // goes on until every rider still in it has passed the laps.
    if (tally.humanRacers == 0 && Context().GetRiderCount() > 0) {
        if (!tally.everyRiderPassed) {
            return true;
        }
        // Cleared on each path that ends the race here, so that a forced result left unused does
        // not decide the next race.
        params.forcedResult = kNoForcedResult;
        return false;
    }
    // Every human racer given a goal check this frame has finished (a frame without
    // one, as in the gang war, never ends the race here).
    if (humansCounted > 0 && finishedCount >= humansCounted) {
        params.forcedResult = kNoForcedResult;
        return false;
    }
    // The flag is read before a rider's goal check, so a player who finishes in this frame is seen
    // only in the next one. By then the countdown has been set, and the race runs on until it is
    // used up.
    if (!tally.someoneFinished) {
        return true;
    }
    if (params.countdown > 0.0f) {
        return true;
    }
    params.forcedResult = kNoForcedResult;
    return false;
}

void RaceState::FinishRace() {
    GameParameters& params = Params();
    const char* screen = params.medal == 2 ? "ingame_mission_summary" : "ingame_mission_failed_summary";
    // The one-player modes are recognised by their numeric range, so the order of the mode
    // constants matters. A mode outside both tests pushes no results from here; the gang wars push
    // theirs in GangRaceState.
    if (params.game_mode >= kGameModeRace && params.game_mode <= kGameModeSurvival) {
        StateStack::Push("WinState", screen);
    } else if (params.game_mode == kGameModeTwoPlayerRace) {
        StateStack::Push("WinState", "ingame_mp_summary_race");
    }
}

int RaceState::CheckRaceGoal(int position, float bestLap, int rider) {
    RaceContext& context = Context();
    LevelSettings& level = Level();
    // The largest gap is kept, not the present one. With a silver limit of 50, a rider once 60
    // metres behind still fails it after closing up to 5.
    if (position != 1) {
        int leader = context.GetCharacterByPosition(1);
        if (leader >= 0) {
            // The leader's lead over the rider: positive while the leader is ahead.
            maxGapToLeader = std::max(maxGapToLeader, context.GetDistance(leader, rider));
        }
    }
    if (position >= 1 && position <= level.goldPosition) {
        // A gold lap time of -1 or less switches the lap condition off. With goldPosition 1 and a
        // limit of 40 seconds, a first place with a best lap of 41 gives silver.
        if (level.goldBestLapTime <= -1.0f || bestLap <= level.goldBestLapTime) {
            Gold();
        } else {
            Silver();
        }
    } else if (position >= level.goldPosition && position <= level.silverPosition) {
        // Whatever the field's name suggests, this is an upper limit on the gap to the leader, and
        // -1 or less switches it off.
        if (level.silverMinDistFromLeader <= -1 ||
            maxGapToLeader <= static_cast<float>(level.silverMinDistFromLeader)) {
            Silver();
        } else {
            Lost();
        }
    } else {
        Lost();
    }
    // The goal is decided when every computer rider has done the laps; with none the
    // player's own finish ends the race.
    int computers = 0;
    for (int i = 0; i < context.GetRiderCount(); ++i) {
        if (context.IsComputerControlled(i)) {
            ++computers;
            if (context.GetLap(i) <= Params().laps) {
                // The result written above is provisional: while one computer rider is still on
                // its laps, the positions are judged again next frame.
                return 0;
            }
        }
    }
    return computers > 0 ? 1 : 0;
}

int RaceState::CheckJackBikeGoal() {
    GameParameters& params = Params();
    LevelSettings& level = Level();
    // From rider 0 to rider 1, so it is positive while rider 1 is ahead.
    float gap = Context().GetDistance(1, 0);
    // The lap of the jacking picks the medal. With goldLap 2 and silverLap 4, lap 2 gives gold and
    // lap 3 silver; lap 5 passes both tests and is judged by the gap below.
    if (params.jackTargetLap > 0 && params.jackTargetLap <= level.goldLap) {
        Gold();
        params.jackTargetLap = -1;
        return 1;
    }
    if (params.jackTargetLap > level.goldLap && params.jackTargetLap <= level.silverLap) {
        Silver();
        params.jackTargetLap = -1;
        return 1;
    }
    if (gap > level.rabbitMaxDistance) {
        Lost();
        params.rabbitEscaped = true;
        return 1;
    }
    // Nothing is decided yet. This is the result that stands if the laps run out first.
    if (params.targetBikeTaken) {
        Silver();
    } else {
        Lost();
    }
    params.rabbitEscaped = false;
    return 0;
}

int RaceState::CheckTimeAttackGoal(float currentLapTime) {
    GameParameters& params = Params();
    // Without a jump goal that half counts as met, and the time alone decides gold.
    if (Level().goldJumpLength <= 0.0f) {
        params.goldJumpReached = true;
    }
    if (params.goldTimeReached && params.goldJumpReached) {
        Gold();
        params.silverTimeReached = true;
    } else if (params.silverTimeReached) {
        // The medal still holds the previous result here, so the HUD is told only on the change to
        // silver. Calling Silver() first would hide that change.
        if (params.medal != 1) {
            Context().SetHudSilverMedal(0);
        }
        Silver();
    } else {
        Lost();
    }
    // Ends the attempt when a single lap runs past 600 seconds; the medal set above is kept.
    return currentLapTime > kTimeAttackLimit ? 1 : 0;
}

int RaceState::CheckTimedAssaultGoal(float raceTime, int kills, int player) {
    GameParameters& params = Params();
    LevelSettings& level = Level();
    RaceContext& context = Context();
    // Say gold needs 20 kills in 60 seconds and silver 10 in 90. With 20 kills at 50 seconds the
    // race ends in gold; with 12 it shows silver and stays open. From 60 to 90 seconds nothing is
    // judged, and after 90 the kills decide: 12 give silver, 9 a loss.
    if (raceTime <= level.goldGoalTime) {
        if (kills >= level.goldEnemiesKilled) {
            Gold();
            return 1;
        }
        if (kills >= level.silverEnemiesKilled && raceTime <= level.silverGoalTime && params.medal != 1) {
            context.ShowPopup(
                player, context.GetText(kTextSilverReached + kLayoutTextStep * ControllerLayout(player)),
                1.5f, 9, false);
            // Only the medal is set, which stops the popup from repeating. The end message and the
            // win flag wait for the final judgement.
            params.medal = 1;
            context.SetHudSilverMedal(player);
        }
        return 0;
    }
    if (raceTime <= level.silverGoalTime) {
        return 0;
    }
    if (kills < level.silverEnemiesKilled) {
        Lost();
    } else {
        Silver();
    }
    return 1;
}

int RaceState::CheckDropOutGoal(int rider) {
    LevelSettings& level = Level();
    RaceContext& context = Context();
    int player = std::clamp(rider, 0, 1);
    int active = context.GetActiveRiderCount();
    // Decided once this rider is out or only one rider is left.
    int done = (context.IsDroppedOut(rider) || active == 1) ? 1 : 0;
    // goldLapNum counts from 1 and GetLapTime from 0. Without a gold lap the time stays -2, which
    // meets a limit of -2 or more.
    float lapTime = -2.0f;
    if (level.goldLapNum > 0) {
        lapTime = context.GetLapTime(rider, level.goldLapNum - 1);
    }
    if (!goldAwarded && active <= level.goldRemainingNum && lapTime <= level.dropOutGoldLapTime) {
        Gold();
        // Gold also marks silver as given, or the block below would replace it in the same frame.
        // The reverse does not hold: silver at 3 riders left can still become gold at 1.
        goldAwarded = silverAwarded = true;
        context.ShowPopup(player,
                          context.GetText(kTextGoldReached + kLayoutTextStep * ControllerLayout(player)),
                          1.5f, 9, false);
        context.SetHudGoldMedal(player);
    }
    if (!silverAwarded && active <= level.silverRemainingNum) {
        Silver();
        silverAwarded = true;
        context.ShowPopup(player,
                          context.GetText(kTextSilverReached + kLayoutTextStep * ControllerLayout(player)),
                          1.5f, 9, false);
        context.SetHudSilverMedal(player);
    }
    // A loss is written only until a medal is earned, so dropping out later does not take the
    // medal away.
    if (!goldAwarded && !silverAwarded) {
        Lost();
    }
    return done;
}

int RaceState::CheckSurvivalGoal(int rider) {
    GameParameters& params = Params();
    LevelSettings& level = Level();
    RaceContext& context = Context();
    int player = std::clamp(rider, 0, 1);
    if (params.scores[0] >= level.checkpointsForGold) {
        Gold();
        return 1;
    }
    if (params.scores[0] < level.checkpointsForSilver) {
        Lost();
    } else {
        // Tested before Silver() raises the medal to 1, so that popup and HUD medal appear once.
        if (params.medal <= 0) {
            context.ShowPopup(
                player, context.GetText(kTextSilverReached + kLayoutTextStep * ControllerLayout(player)),
                1.5f, 9, false);
            context.SetHudSilverMedal(player);
        }
        Silver();
    }
    // The survival clock may run below zero: the run ends at -3 seconds, not at 0. Silver or loss
    // then stands as set above.
    if (context.GetRiderState(rider) == CHAR_STATE_FALLEN || context.GetSurvivalTime(rider) <= -3.0f ||
        context.IsSurvivalEnded(rider)) {
        return 1;
    }
    return 0;
}

// Says only that one of the teams has reached the token total. Which team won, and with what
// medal, is worked out in GangRaceState::Update after UpdateRace has returned false.
int RaceState::CheckGangWarScoreLimit() {
    GameParameters& params = Params();
    int total = Level().totalTokens;
    if (params.scores[0] >= total || params.scores[1] >= total) {
        ++finishedCount;
        return 1;
    }
    return 0;
}

// ---- GangRaceState

bool GangRaceState::Update(float dt) {
    GameParameters& params = Params();
    LevelSettings& level = Level();
    // Handled here because a gang war's riders never get to ApplyForcedResult. The race is not
    // updated in this frame.
    if (params.forcedResult != 0) {
        if (params.forcedResult == 1 || params.forcedResult == 2) {
            SetResult(true, params.forcedResult);
            DebugTrace("CHEATING: Winning the gang battle!\n");
        } else if (params.forcedResult == 3) {
            Lost();
            DebugTrace("CHEATING: Losing the gang battle!\n");
        }
        params.forcedResult = 0;
        StateStack::Push("WinState", SummaryScreen());
        return false;
    }
    if (UpdateRace(dt)) {
        return true;
    }
    // The outcome is judged from the side of rider 0's team; if it has not reached the total, the
    // other team is taken as the winner.
    int team = std::clamp(Context().GetTeam(0), 0, 1);
    if (params.scores[team] >= level.totalTokens) {
        params.winningTeam = team;
        if (TwoPlayerGangWar()) {
            StateStack::Push("WinState", "ingame_mp_summary_gangwar");
            return false;
        }
        // Gold depends on how few tokens scores[1] holds: with a limit of 5, a score of 5 gives
        // medal 2 and 6 gives medal 1.
        SetResult(true, (params.scores[1] >= 0 && params.scores[1] <= level.goldMaxTokensEnemy) ? 2 : 1);
    } else {
        params.winningTeam = 1 - team;
        if (params.player_count == 1) {
            Lost();
        }
        params.raceWon = false;
    }
    StateStack::Push("WinState", SummaryScreen());
    return false;
}

// ---- PreRaceState

bool PreRaceState::Enter(const char* /*argument*/) {
    GameParameters& params = Params();
    params.raceMenuOpen = true;
    // Stays in place for modes without a briefing of their own. When SetMenu reports that a screen
    // did not load, Update leaves at once instead of waiting for an answer.
    const char* screen = "error";
    switch (params.game_mode) {
    case kGameModeGangWar:
        screen = "start_gangwar_sp";
        break;
    case kGameModeRace:
    case kGameModeJackBike:
        screen = "start_race_sp";
        break;
    case kGameModeTimeAttack:
        screen = "start_timeattack_sp";
        break;
    case kGameModeTwoPlayerGangWar:
        screen = "start_gangwar_mp";
        break;
    case kGameModeTwoPlayerRace:
        screen = "start_race_mp";
        break;
    default:
        break;
    }
    briefingShown = Context().SetMenu(screen);
    // Forgets the choice of an earlier race; WinState stores 0 to 5 here.
    SetRaceEndChoice(-1);
    menuTime = 0.0f;
    return true;
}

bool PreRaceState::Update(float dt) {
    if (!briefingShown || Context().UpdateMenu(dt) == kBriefingContinue) {
        return false;
    }
    menuTime += dt;
    return true;
}

bool PreRaceState::Exit() {
    Params().raceMenuOpen = false;
    return StateStack::Push("GridState", nullptr);
}

bool PreRaceState::Render() {
    Context().DrawBlackScreen();
    Context().RenderMenu();
    return true;
}

// ---- WinState

bool WinState::Enter(const char* argument) {
    GameParameters& params = Params();
    RaceContext& context = Context();
    State::Enter(argument);
    params.raceOver = true;
    // Read before the loop below adds the finishing points, so that it holds the total from before
    // the race.
    params.pointsBefore = context.GetPoints();
    if (params.raceWon) {
        GameMissions::Instance()->UnlockRewards(params.activeTrack);
        params.UnlockFinalBike();
    }
    GameSettings* settings = GameSettings::Instance();
    for (int rider = 0; rider < context.GetRiderCount(); ++rider) {
        if (!context.IsHuman(rider)) {
            continue;
        }
        int position = context.UpdateRacePosition(rider);
        // One-player modes lie below the offset and earn points for the first three places; the
        // others only record who came first.
        if (params.game_mode < kTwoPlayerModeOffset) {
            float points = 0.0f;
            if (position == 1) {
                points = settings->pointsFinish1st;
            } else if (position == 2) {
                points = settings->pointsFinish2nd;
            } else if (position == 3) {
                points = settings->pointsFinish3rd;
            }
            if (position >= 1 && position <= 3) {
                context.AddPoints(static_cast<int>(points));
                params.racePoints = static_cast<int>(points);
            }
        } else if (position == 1) {
            params.winnerIndex = rider;
        }
    }
    for (int rider = 0; rider < context.GetRiderCount(); ++rider) {
        // Picks one of two neighbouring animations: 82 or 83 after a win, 84 or 85 after a loss.
        int animation = (params.raceWon ? kAnimWin : kAnimLose) + (context.Random01() > 0.5f ? 0 : 1);
        context.PlayAction(rider, animation, false, 0.0f);
        if (context.IsHuman(rider)) {
            if (params.raceWon) {
                context.PlayVoice(rider, "win", 0.5f);
            } else {
                context.PlayVoice(rider, "loose", 1.0f);
            }
        }
    }
    context.HideHud();
    params.raceMenuOpen = true;
    resultsShown = context.SetMenu(argument ? argument : "");
    return true;
}

bool WinState::Update(float dt) {
    State::Update(dt);
    GameParameters& params = Params();
    // Without a results screen the answer counts as continue, so the race end cannot hang on a
    // menu that never opened.
    const int answer = resultsShown ? Context().UpdateMenu(dt) : kResultsContinue;
    params.raceMenuOpen = false;
    // Answers 1 to 6 become choices 0 to 5. With another answer the state stays, and the menu
    // flag, lowered just above, is raised again.
    if (answer >= 1 && answer <= 6) {
        SetRaceEndChoice(answer - 1);
        return false;
    }
    params.raceMenuOpen = true;
    return true;
}

bool WinState::Render() {
    Context().RenderMenu();
    return true;
}

// The names must match the strings pushed in this code and the one in GridState::raceStateName.
// Each creation gives a new object, so flags held as members, such as the awarded medals, start
// afresh.
void RegisterRaceStates() {
    Factory<State>& registry = StateRegistry();
    registry.Register("GangRaceState", []() -> State* { return new GangRaceState; });
    registry.Register("GridState", []() -> State* { return new GridState; });
    registry.Register("PreRaceState", []() -> State* { return new PreRaceState; });
    registry.Register("RaceState", []() -> State* { return new RaceState; });
    registry.Register("WinState", []() -> State* { return new WinState; });
}
