#include "render/Hud.h"

#include <algorithm>

#include "core/StringUtil.h"

namespace {

bool IsPlayer(int player) { return player >= 0 && player < Hud::kPlayers; }

} // namespace

void Hud::SetGapArrowUp(int player, bool up) {
    if (IsPlayer(player)) {
        players[player].gapArrowUp = up;
    }
}

void Hud::SetMissionInfoTime(int player, const std::string& text) {
    if (IsPlayer(player)) {
        players[player].missionInfoTime = text;
    }
}

void Hud::SetMissionInfoDistance(int player, const std::string& text) {
    if (IsPlayer(player)) {
        players[player].missionInfoDistance = text;
    }
}

void Hud::SetTargetTimeText(int player, const std::string& text) {
    if (IsPlayer(player)) {
        players[player].targetTimeText = text;
    }
}

void Hud::SetSpeed(int player, float speed) {
    if (IsPlayer(player))
        players[player].speed = speed;
}

void Hud::SetNitroAmount(int player, float amount) {
    if (IsPlayer(player))
        players[player].nitroAmount = amount;
}

void Hud::SetNitroActive(int player, bool on) {
    if (IsPlayer(player))
        players[player].nitroActive = on;
}

void Hud::SetWoosyBar(int player, float value) {
    if (IsPlayer(player))
        players[player].woosyBar = value;
}

void Hud::SetWoosyBarBlink(int player, bool on) {
    if (IsPlayer(player))
        players[player].woosyBarBlink = on;
}

void Hud::ShowPopupMessage(int player, const std::string& text, float duration, bool, int priority,
                           bool doubleDuration, int) {
    if (!IsPlayer(player))
        return;
    PlayerState& state = players[player];
    state.popupText = text;
    state.popupTimer = doubleDuration ? duration * 2.0f : duration;
    state.popupPriority = priority;
    ++state.popupCount;
}

std::string Hud::FormatTime(float x, bool withHundredths) {
    if (!(x >= 0.0f) || x > 1000000.0f) {
        return withHundredths ? "--:--:--" : "--:--";
    }
    const int s = static_cast<int>(x);
    if (withHundredths) {
        const int hundredths = static_cast<int>((x - static_cast<float>(s)) * 100.0f);
        return StringUtil::Format("%02d:%02d:%02d", s / 60, s % 60, hundredths);
    }
    return StringUtil::Format("%02d:%02d", s / 60, s % 60);
}

void Hud::Shake(int player, float strength) {
    if (player < 0 || player >= kPlayers)
        return;
    players[player].shake = std::max(players[player].shake, strength);
    ++players[player].shakes;
}
