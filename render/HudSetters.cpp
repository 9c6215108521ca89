// What the races, missions, riders and bikes tell the HUD, per player: the figures it
// shows, the flags that start a flash or a blink, the nitro pick-ups and the popup
// messages. Every setter ignores a player other than 0 and 1.
#include "render/detail/HudFlashes.h"
#include "render/detail/HudPlan.h"

#include "core/RwAudio.h"

#include <algorithm>

using namespace hud_detail;

namespace {

constexpr const char* kSoundNitroDeposit = "nitro deposit";
constexpr float kPopupAppearSeconds = 0.3f;
constexpr float kPopupZoomsOutAfter = 0.5f; // a longer popup shrinks away at its end
constexpr float kMedalFlashSeconds = 2.0f;
constexpr float kPositionBlinkHalf = 0.2f;
// A pick-up's message shows this long, shorter for a small one.
constexpr float kSmallDepositSeconds = 1.1f, kDepositSeconds = 1.5f;
constexpr float kSmallDepositPercent = 10.0f;

// A player's field set to a value.
template <typename Field, typename Value>
void Store(Hud::PlayerState (&players)[Hud::kPlayers], int player, Field Hud::PlayerState::*field,
           const Value& value) {
    if (IsPlayer(player))
        players[player].*field = value;
}

// A medal switched on the first time starts its flash.
void SwitchMedal(bool& medal, float& flashTimer, bool on) {
    if (!medal && on)
        flashTimer = kMedalFlashSeconds;
    medal = on;
}

} // namespace

// [SECTION] Figures and flags

// clang-format off
void Hud::SetRaceTime(int player, float seconds) { Store(players, player, &PlayerState::raceTime, seconds); }
void Hud::SetBestLapTime(int player, float seconds) { Store(players, player, &PlayerState::bestLapTime, seconds); }
void Hud::SetLap(int player, int lap) { Store(players, player, &PlayerState::lap, lap); }
void Hud::SetRacePosition(int player, int position) { Store(players, player, &PlayerState::racePosition, position); }
void Hud::SetWeapon(int player, int weapon) { Store(players, player, &PlayerState::weapon, weapon); }
void Hud::SetPlayerLevel(int player, float level) { Store(players, player, &PlayerState::playerLevel, level); }
void Hud::SetGear(int player, int gear) { Store(players, player, &PlayerState::gear, gear); }
void Hud::SetFatalCounter(int player, int value) { Store(players, player, &PlayerState::fatalCounter, value); }
void Hud::SetGapArrowUp(int player, bool up) { Store(players, player, &PlayerState::gapArrowUp, up); }
void Hud::SetMissionInfoTime(int player, const std::string& text) { Store(players, player, &PlayerState::missionInfoTime, text); }
void Hud::SetMissionInfoDistance(int player, const std::string& text) { Store(players, player, &PlayerState::missionInfoDistance, text); }
void Hud::SetTargetTimeText(int player, const std::string& text) { Store(players, player, &PlayerState::targetTimeText, text); }
void Hud::SetSpeed(int player, float speed) { Store(players, player, &PlayerState::speed, speed); }
void Hud::SetWrongWay(int player, bool on) { Store(players, player, &PlayerState::wrongWay, on); }
void Hud::SetNitroAmount(int player, float amount) { Store(players, player, &PlayerState::nitroAmount, amount); }
void Hud::SetWoosyBar(int player, float value) { Store(players, player, &PlayerState::woosyBar, value); }
void Hud::SetWoosyBarBlink(int player, bool on) { Store(players, player, &PlayerState::woosyBarBlink, on); }
void Hud::FlashNitroBar(int player) { Store(players, player, &PlayerState::nitroFlashTimer, kNitroFlashSeconds); }
// clang-format on

void Hud::SetLapTime(int player, int lap, float seconds) {
    if (IsPlayer(player) && lap >= 0 && lap < kLapTimes)
        players[player].lapTimes[lap] = seconds;
}

void Hud::SetPositionBlink(int player, bool on) {
    if (!IsPlayer(player))
        return;
    PlayerState& state = players[player];
    if (!on)
        state.positionBlinkPhase = 0.0f;
    else if (!state.positionBlink)
        state.positionBlinkPhase = kPositionBlinkHalf;
    state.positionBlink = on;
}

void Hud::SetSilverMedal(int player, bool on) {
    if (IsPlayer(player))
        SwitchMedal(players[player].silverMedal, players[player].silverFlashTimer, on);
}

void Hud::SetGoldMedal(int player, bool on) {
    if (IsPlayer(player))
        SwitchMedal(players[player].goldMedal, players[player].goldFlashTimer, on);
}

// Nitro switched on shakes the HUD, but not while a shake runs or cools down.
void Hud::SetNitroActive(int player, bool on) {
    if (!IsPlayer(player))
        return;
    PlayerState& state = players[player];
    if (state.shakeTimer == 0.0f && !state.nitroActive && on)
        state.shakeTimer = hudShakeTime;
    state.nitroActive = on;
}

void Hud::AddNitroDeposit(int player, float amount) {
    if (!IsPlayer(player))
        return;
    PlayerState& state = players[player];
    state.nitroDeposit += amount;
    state.depositTimer = amount * 100.0f < kSmallDepositPercent ? kSmallDepositSeconds : kDepositSeconds;
    PlaySoundEvent(kSoundNitroDeposit);
}

// [SECTION] Popups

void Hud::ShowPopupMessage(int player, const std::string& text, float duration, bool fade, int priority,
                           bool doubleDuration, int alternate) {
    if (!IsPlayer(player))
        return;
    if (doubleDuration)
        duration *= 2.0f;
    PlayerState& state = players[player];
    if (state.popupTimer > 0.0f && priority < state.popupPriority)
        return; // a running popup gives way only to an equal or higher priority
    state.popupText = text;
    state.popupTimer = duration;
    state.popupPriority = priority;
    state.popupAppearTimer = fade ? kPopupAppearSeconds : 0.0f;
    state.popupZoomOut = duration > kPopupZoomsOutAfter;
    state.popupAlternate = gameMode == kGameModeTwoPlayerRace ? (alternate ? 0 : 1) : 0;
    ++state.popupCount;
}

void Hud::ClearPopupMessage(int player, const std::string& text) {
    if (IsPlayer(player) && players[player].popupText == text)
        players[player].popupTimer = 0.0f;
}

void Hud::ClearPopupMessages() {
    for (PlayerState& state : players) {
        state.popupText.clear();
        state.popupTimer = 0.0f;
        state.popupPriority = 0;
        state.popupAppearTimer = 0.0f;
        state.popupZoomOut = false;
        state.popupAlternate = 0;
    }
}
