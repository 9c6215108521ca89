#include "render/Hud.h"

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
