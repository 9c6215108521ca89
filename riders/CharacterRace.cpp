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

namespace {

constexpr float kMessageSeconds = 1.5f;
constexpr int kMessagePriority = 9;
constexpr int kTextFinalLap = 3206;
constexpr int kTextTimeAttackSilverMissed = 3230;
constexpr int kTextTimeAttackGold = 3231;
constexpr int kTextTimeAttackSilver = 3237;
constexpr int kTextTimeAttackGoldMissed = 3245;

// Game modes whose laps show the gap to the leader.
bool IsRaceMode(int mode) { return mode == kGameModeRace || mode == kGameModeTwoPlayerRace; }

} // namespace

void Character::UpdateRaceProgress(float) {
    if (inactive || !bike) {
        return;
    }
    GameParameters* parameters = GameParameters::Instance();
    int splits = TrackSettings::Instance()->GetTrack(parameters->activeTrack).gangwarNumCheckPoints;
    int lapBefore = race.GetLap();
    int lapsBegunBefore = race.lapsBegun;
    RaceProgress::Step step =
        race.Update(bike->trackPlace.lapFraction, parameters->raceTime, parameters->raceOver, splits);
    totalTrackPosition = race.GetProgress();
    if (!step.lapBoundary) {
        return;
    }
    bool human = IsHuman() && id >= 0 && id < 2;
    if (lapsBegunBefore >= 1 && human) {
        parameters->currentLap[id] = lapBefore;
    }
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
    int lap = race.GetLap();
    const int mode = parameters->game_mode;
    const int layout = id == 0 ? parameters->controller_layout : parameters->controller_layout_2;
    Hud* hud = Hud::Instance();
    TextManager* texts = TextManager::Instance();
    if (IsRaceMode(mode) && lap - 2 >= 0 && lap - 2 < parameters->laps - 1) {
        float behind = BikerManager::Instance()->GetTimeBehindLeader(bike);
        if (behind > 0.0f) {
            hud->ShowPopupMessage(id, "+" + Hud::FormatTime(behind, true), kMessageSeconds, true,
                                  kMessagePriority, true);
        }
    } else if (mode == kGameModeTimeAttack) {
        ShowTimeAttackMedal(lap, layout);
    } else if (mode >= kGameModeJackBike && mode <= kGameModeNone && lap == parameters->laps) {
        RwAudio::Instance()->PlayEventByName("final lap");
        hud->ShowPopupMessage(id, texts->GetText(kTextFinalLap + 1000 * layout), 1.0f, true, kMessagePriority,
                              true);
    }
}

void Character::ShowTimeAttackMedal(int lap, int layout) {
    GameParameters* parameters = GameParameters::Instance();
    if (lap - 2 < 0 || lap - 2 >= RaceProgress::kMaxLaps || parameters->goldTimeReached) {
        return;
    }
    const float lapTime = race.GetLapTime(lap - 2);
    const LevelSettings& level = *LevelSettings::Instance();
    TextManager* texts = TextManager::Instance();
    std::string text;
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
        text = texts->GetText(kTextTimeAttackSilverMissed + 1000 * layout) + "<br>+" +
               Hud::FormatTime(lapTime - level.silverLapTime, true);
    } else {
        text = texts->GetText(kTextTimeAttackGoldMissed + 1000 * layout) + "<br>+" +
               Hud::FormatTime(lapTime - level.goldLapTime, true);
    }
    Hud::Instance()->ShowPopupMessage(id, text, kMessageSeconds, true, kMessagePriority, true);
}
