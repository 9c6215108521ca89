// The rider's race services: its race measure each frame and the switch of activity.
#include "riders/Character.h"

#include "core/MathUtil.h"
#include "core/RwAudio.h"
#include "game/GameParameters.h"
#include "game/GameSettings.h"
#include "game/LevelSettings.h"
#include "game/SaveData.h"
#include "game/TrackSettings.h"
#include "physics/Bike.h"
#include "physics/BikeController.h"
#include "render/Hud.h"
#include "render/TextManager.h"
#include "riders/BikerManager.h"

#include <algorithm>
#include <iterator>

namespace {

constexpr float kMessageSeconds = 1.5f;
constexpr int kMessagePriority = 9;
// The kText values are base text numbers: the caller adds 1000 for each step of the player's
// controller layout, so layout 2 turns 3206 into 5206.
constexpr int kTextFinalLap = 3206;
constexpr int kTextTimeAttackSilverMissed = 3230;
constexpr int kTextTimeAttackGold = 3231;
constexpr int kTextTimeAttackSilver = 3237;
constexpr int kTextTimeAttackGoldMissed = 3245;
const char* const kFinalLapSound = "final lap";

// Game modes whose laps show the gap to the leader.
bool IsRaceMode(int mode) { return mode == kGameModeRace || mode == kGameModeTwoPlayerRace; }

// Game modes whose laps are measured against the track's high scores.
bool IsLapRecordMode(int mode) {
    return mode == kGameModeRace || mode == kGameModeTimeAttack || mode == kGameModeJackBike ||
           mode == kGameModeTwoPlayerRace;
}

// Doubling stops here, far below any int a point count is turned into.
constexpr float kMaxLapPoints = 1e6f;

// A player's lap faster than one of the five times of the active track's high-score
// table raises "pointsbeatLaptime" by itself (until the settings are read again).
void RaiseLapPoints(float lapTime) {
    GameParameters* parameters = GameParameters::Instance();
    const int track = parameters->activeTrack;
    // The track number indexes the save's high-score array below, so a number outside the table
    // must leave here, as must a negative lap time, which would beat every entry.
    if (!IsLapRecordMode(parameters->game_mode) || lapTime < 0.0f || track < 0 ||
        track >= SaveData::kHighscoreTracks) {
        return;
    }
    const HighscoreTrack& scores = parameters->GetSaveData(true)->highscores[track];
    // The comparison is strict: a lap that only equals a table time does not count.
    const bool beats = std::any_of(std::begin(scores.time), std::end(scores.time),
                                   [lapTime](float time) { return lapTime < time; });
    // One lap doubles the points once, however many of the times it beats. At 600000 the doubling
    // gives 1200000, which is cut to 1000000.
    if (beats) {
        float& points = GameSettings::Instance()->pointsbeatLaptime;
        points = std::min(points * 2.0f, kMaxLapPoints);
    }
}

} // namespace

void Character::UpdateRaceProgress(float) {
    if (inactive || !bike) {
        return;
    }
    GameParameters* parameters = GameParameters::Instance();
    int splits = TrackSettings::Instance()->GetTrack(parameters->activeTrack).gangwarNumCheckPoints;
    // Both values are taken before race.Update moves them on, because the code after a lap
    // boundary needs the lap that was just left.
    int lapBefore = race.GetLap();
    int lapsBegunBefore = race.lapsBegun;
    RaceProgress::Step step =
        race.Update(bike->trackPlace.lapFraction, parameters->raceTime, parameters->raceOver, splits);
    totalTrackPosition = race.GetProgress();
    // A step marked as recorded ends the frame here, with the total position already refreshed but
    // no checkpoint, drop-out or message work done.
    if (step.recorded) {
        return;
    }
    UpdateCheckpoints();
    UpdateDropOut();
    UpdateJackBikeMessages();
    if (!step.lapBoundary) {
        return;
    }
    // The id check keeps currentLap within its two player entries.
    bool human = IsHuman() && id >= 0 && id < 2;
    // Crossing the line with no lap begun completes nothing, so the first crossing stores no lap
    // and raises no points.
    if (lapsBegunBefore >= 1 && human) {
        parameters->currentLap[id] = lapBefore;
    }
    // Every rider gets the boost for a new best lap, but only a player gets points. They are paid
    // before RaiseLapPoints below, so a doubling caused by this lap first counts for a later one.
    if (step.newBestLap) {
        bike->AddBoost(GameSettings::Instance()->boostAddBeatLap);
        if (human) {
            parameters->GetSaveData(true)->AddPoints(
                static_cast<int>(GameSettings::Instance()->pointsbeatLaptime), false);
        }
    }
    if (!human) {
        return;
    }
    if (lapsBegunBefore >= 1) {
        // Lap times are indexed from 0 while laps count from 1, so finished lap 1 is read at index
        // 0.
        RaiseLapPoints(race.GetLapTime(lapBefore - 1));
    }
    int lap = race.GetLap();
    const int mode = parameters->game_mode;
    const int layout = id == 0 ? parameters->controller_layout : parameters->controller_layout_2;
    Hud* hud = Hud::Instance();
    TextManager* texts = TextManager::Instance();
    // lap is already the new lap, so lap - 2 is the index of the finished one. With 3 laps the gap
    // can appear on entering laps 2 and 3, but not after the last.
    if (IsRaceMode(mode) && lap - 2 >= 0 && lap - 2 < parameters->laps - 1) {
        float behind = BikerManager::Instance()->GetTimeBehindLeader(bike);
        if (behind > 0.0f) {
            hud->ShowPopupMessage(id, "+" + Hud::FormatTime(behind, true), kMessageSeconds, true,
                                  kMessagePriority, true);
        }
    } else if (mode == kGameModeTimeAttack) {
        // The range test in the next branch depends on the order of the game mode constants.
        ShowTimeAttackMedal(lap, layout);
    } else if (mode >= kGameModeJackBike && mode <= kGameModeNone && lap == parameters->laps) {
        PlaySound(kFinalLapSound, &position, 1.0f);
        hud->ShowPopupMessage(id, texts->GetText(kTextFinalLap + 1000 * layout), 1.0f, true, kMessagePriority,
                              true);
    }
}

void Character::ShowTimeAttackMedal(int lap, int layout) {
    GameParameters* parameters = GameParameters::Instance();
    // Once gold is reached, no later lap changes the medal or shows a message.
    if (lap - 2 < 0 || lap - 2 >= RaceProgress::kMaxLaps || parameters->goldTimeReached) {
        return;
    }
    const float lapTime = race.GetLapTime(lap - 2);
    const LevelSettings& level = *LevelSettings::Instance();
    TextManager* texts = TextManager::Instance();
    std::string text;
    // Gold is tested first and marks silver as reached too, so a gold lap straight away skips the
    // silver step. Equalling the limit is enough.
    if (lapTime <= level.goldLapTime) {
        text = texts->GetText(kTextTimeAttackGold + 1000 * layout);
        parameters->goldTimeReached = true;
        parameters->silverTimeReached = true;
        parameters->medal = 2;
    } else if (lapTime <= level.silverLapTime && !parameters->silverTimeReached) {
        text = texts->GetText(kTextTimeAttackSilver + 1000 * layout);
        parameters->silverTimeReached = true;
        parameters->medal = 1;
    } else if (!parameters->silverTimeReached) {
        // Here the lap is slower than the silver limit, so the difference after the plus sign is
        // positive: 62.5 against 60 gives 2.5.
        text = texts->GetText(kTextTimeAttackSilverMissed + 1000 * layout) + "<br>+" +
               Hud::FormatTime(lapTime - level.silverLapTime, true);
    } else {
        // With silver already held, a lap short of gold shows its gap to gold, even if it is
        // within the silver limit again.
        text = texts->GetText(kTextTimeAttackGoldMissed + 1000 * layout) + "<br>+" +
               Hud::FormatTime(lapTime - level.goldLapTime, true);
    }
    Hud::Instance()->ShowPopupMessage(id, text, kMessageSeconds, true, kMessagePriority, true);
}
