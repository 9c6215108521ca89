// The HUD's race figures: the race position, the lap, the race time and the list of
// lap times, the speed and (one player) the gears.
#include "render/detail/HudPlan.h"

#include "core/StringUtil.h"

#include <algorithm>

using namespace hud_detail;

namespace {

// Race-position suffixes, glyph art of the HUD font: "st", "nd", "rd", "th".
const char* PositionPostfix(int position) {
    switch (position % 100 >= 11 && position % 100 <= 13 ? 0 : position % 10) {
    case 1:
        return "s";
    case 2:
        return "n";
    case 3:
        return "r";
    default:
        return "t";
    }
}

constexpr int kMaxSpeedShown = 999;

} // namespace

void Hud::Planner::Position() {
    if (State().positionBlink && State().positionBlinkPhase < 0.0f)
        return;
    Text(hud.positionNumber, Digits(State().racePosition));
    Text(hud.positionPostfix, PositionPostfix(State().racePosition));
    if (modes.Shows(kPositionTotal)) {
        Text(hud.positionSlash, "/");
        Text(hud.positionTotal, Digits(view->GetActiveRiderCount()));
    }
}

void Hud::Planner::Lap() {
    const float down = modes.lapOffset * frame.screenHeight / kVirtualHeight;
    Text(hud.lapCurrent, Digits(std::min(State().lap, hud.totalLaps)), down);
    Text(hud.lapSlash, "/", down);
    Text(hud.lapTotal, Digits(hud.totalLaps), down);
}

// The race time; in a time attack the last lap's time once a lap is done.
void Hud::Planner::Time() {
    float shown = State().raceTime;
    const int previous = State().lap - 2;
    if (hud.gameMode == kGameModeTimeAttack && previous >= 0 && previous < kLapTimes)
        shown = State().lapTimes[previous];
    Text(hud.time, FormatTime(shown, true));
}

void Hud::Planner::LapList() {
    const int lap = State().lap;
    if (lap <= 1 || lap > hud.totalLaps)
        return;
    const int completed = std::min(hud.gameMode == kGameModeTimeAttack ? lap - 1 : lap, kLapTimes);
    const TextElement& first = hud.lapTimeElements[0];
    // The split panels and texts are one player's (two players load no split panel).
    for (int k = 0; k < completed && !TwoPlayers(); ++k) {
        const TextElement& element = hud.lapTimeElements[k];
        Segment(HudSegment::kTopLeftSplit, (first.y - element.y) * 0.001f, (first.x - element.x) * 0.001f);
        Text(element, FormatTime(State().lapTimes[k], true));
    }
}

void Hud::Planner::Speed() {
    const int shown = std::clamp(static_cast<int>(State().speed * hud.speedMultiplicator), 0, kMaxSpeedShown);
    Text(hud.speedElement, StringUtil::Format("%03d", shown));
    Text(hud.speedUnitElement, hud.speedUnit == 1 ? "k" : "m");
}

// Gears 1 to 5 of player 0; the current one larger, growing in.
void Hud::Planner::Gears() {
    p = 0;
    shakeX = shakeY = 0.0f;
    if (HidesGears(view->GetBikeVariant(0)))
        return;
    for (int gear = 1; gear <= kGears; ++gear) {
        const TextElement& element = hud.gearElements[gear - 1];
        if (gear != State().gear) {
            Text(element, StringUtil::Format("%d", gear));
            continue;
        }
        const float scale = hud.activeGearAnimation;
        Draw& draw = Text(element, StringUtil::Format("%d", gear));
        draw.x = (element.x + hud.activeGearX * scale) * sx;
        draw.y = (element.y + hud.activeGearY * scale) * sy;
        draw.scale = scale;
        draw.textColour = hud.activeGearColour;
        draw.elementCopy = true;
    }
}
