#include "render/Hud.h"

#include "core/GameModes.h"
#include "core/MathUtil.h"
#include "core/Serializer.h"
#include "core/StringUtil.h"
#include "render/TextDisplay.h"
#include "render/TextManager.h"

#include <algorithm>
#include <cmath>

namespace {

bool IsPlayer(int player) { return player >= 0 && player < Hud::kPlayers; }

// Race-position suffixes: 1st, 2nd, 3rd, 4th...
const char* PositionPostfix(int position) {
    switch (position) {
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

// One digit: the value added to the code of "0" (two-digit values show whatever
// glyph that code has).
std::string Digit(int value) { return std::string(1, static_cast<char>('0' + value)); }

} // namespace

void Hud::TextElement::Serialize(Serializer& s, const char* name) {
    s.BeginSection("Text Element", name);
    s.SerializeFloat("position x", x);
    s.SerializeFloat("position y", y);
    s.SerializeFloat("scale", scale);
    s.SerializeColor("color", colour);
    s.Hint("combobox [left][right][center]", nullptr);
    s.SerializeInt("alignment", alignment);
    s.SerializeString("font", font);
    s.SerializeBool("proportional numbers", proportionalNumbers);
    s.SerializeFloat("display rect x", rect[0]);
    s.SerializeFloat("display rect y", rect[1]);
    s.SerializeFloat("display rect w", rect[2]);
    s.SerializeFloat("display rect h", rect[3]);
    s.BeginSection("Multiplayer", name);
    s.SerializeFloat("MP position x", mpX);
    s.SerializeFloat("MP position y", mpY);
    s.SerializeFloat("MP scale", mpScale);
    s.EndSection();
    s.EndSection();
}

void Hud::Serialize(Serializer& s, const char* name) {
    s.BeginSection("Hud", name);
    s.BeginSection("Segment 1", name);
    s.SerializeObject("positionNumber", &positionNumber);
    s.SerializeObject("positionPostfix", &positionPostfix);
    s.SerializeObject("positionSlash", &positionSlash);
    s.SerializeObject("positionTotal", &positionTotal);
    s.EndSection();
    s.BeginSection("Segment 2", name);
    s.SerializeObject("lapCurrent", &lapCurrent);
    s.SerializeObject("lapSlash", &lapSlash);
    s.SerializeObject("lapTotal", &lapTotal);
    s.SerializeObject("time", &time);
    for (int k = 0; k < kLapTimes; ++k) {
        s.SerializeObject(StringUtil::Format("lapTime %01d", k + 1).c_str(), &lapTimeElements[k]);
    }
    s.EndSection();
    s.BeginSection("Segment 4", name);
    s.SerializeObject("speed", &speedElement);
    s.SerializeObject("speed unit", &speedUnitElement);
    s.EndSection();
    s.BeginSection("Segment 6", name);
    s.SerializeObject("popupMessage", &popupMessage);
    s.SerializeObject("popupMessageRaceMP", &popupMessageRaceMP);
    s.EndSection();
    s.SerializeObject("wrongWay", &wrongWayElement);
    s.BeginSection("Hud Shake", name);
    s.SerializeFloat("hudShakeAmount", hudShakeAmount);
    s.SerializeFloat("hudShakeTime", hudShakeTime);
    s.SerializeFloat("hudShakeDelay", hudShakeDelay);
    s.EndSection();
    s.SerializeFloat("speedMultiplicator", speedMultiplicator);
    s.SerializeColor("popupGradientTop", popupGradientTop);
    s.SerializeColor("popupGradientBottom", popupGradientBottom);
    s.EndSection();
}

void Hud::Init(int playerCount) {
    visible = true;
    twoPlayers = playerCount >= 2;
    totalLaps = 3;
    Reset();
    for (PlayerState& state : players) {
        state.killCount = 0;
        state.woosyBarBlink = false;
        state.missionInfoTime.clear();
        state.missionInfoDistance.clear();
        state.targetTimeText.clear();
        state.shakeTimer = 0.0f;
    }
    hudShakeAmount = 1.0f;
    hudShakeTime = 1.0f;
    hudShakeDelay = 0.5f;
    shakeX = shakeY = 0.0f;
    shaking = false;
}

void Hud::Reset() {
    for (PlayerState& state : players) {
        const int killCount = state.killCount;
        const bool gapArrowUp = state.gapArrowUp;
        const bool woosyBarBlink = state.woosyBarBlink;
        const float shakeTimer = state.shakeTimer;
        std::string missionTime = state.missionInfoTime;
        std::string missionDistance = state.missionInfoDistance;
        std::string target = state.targetTimeText;
        state = PlayerState();
        state.killCount = killCount;
        state.gapArrowUp = gapArrowUp;
        state.woosyBarBlink = woosyBarBlink;
        state.shakeTimer = shakeTimer;
        state.missionInfoTime = std::move(missionTime);
        state.missionInfoDistance = std::move(missionDistance);
        state.targetTimeText = std::move(target);
    }
    ClearPopupMessages();
    visible = true;
}

void Hud::Update(float dt) {
    for (int p = 0; p < kPlayers; ++p) {
        PlayerState& state = players[p];
        if (state.popupTimer > 0.0f) {
            state.popupTimer -= dt;
        }
        if (state.popupAppearTimer > 0.0f) {
            state.popupAppearTimer -= dt;
        }
        if (state.shakeTimer > 0.0f) {
            state.shakeTimer -= dt;
            if (state.shakeTimer < 0.0f) {
                state.shakeTimer = -hudShakeDelay;
            }
        } else if (state.shakeTimer < 0.0f) {
            state.shakeTimer = std::min(0.0f, state.shakeTimer + dt);
        }
        for (float* timer : {&state.silverFlashTimer, &state.goldFlashTimer}) {
            *timer = *timer > 0.0f ? *timer - dt : 0.0f;
        }
        if (lapSource) {
            const int lap = lapSource(p);
            if (lap >= 0) {
                state.lap = lap;
            }
        }
    }
}

void Hud::SetRaceTime(int player, float seconds) {
    if (IsPlayer(player))
        players[player].raceTime = seconds;
}

void Hud::SetLapTime(int player, int lap, float seconds) {
    if (IsPlayer(player) && lap >= 0 && lap < kLapTimes)
        players[player].lapTimes[lap] = seconds;
}

void Hud::SetBestLapTime(int player, float seconds) {
    if (IsPlayer(player))
        players[player].bestLapTime = seconds;
}

void Hud::SetLap(int player, int lap) {
    if (IsPlayer(player))
        players[player].lap = lap;
}

void Hud::SetRacePosition(int player, int position) {
    if (IsPlayer(player))
        players[player].racePosition = position;
}

void Hud::SetSilverMedal(int player, bool on) {
    if (!IsPlayer(player))
        return;
    if (!players[player].silverMedal && on)
        players[player].silverFlashTimer = 2.0f;
    players[player].silverMedal = on;
}

void Hud::SetGoldMedal(int player, bool on) {
    if (!IsPlayer(player))
        return;
    if (!players[player].goldMedal && on)
        players[player].goldFlashTimer = 2.0f;
    players[player].goldMedal = on;
}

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
    if (!IsPlayer(player))
        return;
    PlayerState& state = players[player];
    if (state.shakeTimer == 0.0f && !state.nitroActive && on)
        state.shakeTimer = hudShakeTime;
    state.nitroActive = on;
}

void Hud::SetWoosyBar(int player, float value) {
    if (IsPlayer(player))
        players[player].woosyBar = value;
}

void Hud::SetWoosyBarBlink(int player, bool on) {
    if (IsPlayer(player))
        players[player].woosyBarBlink = on;
}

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
    state.popupAppearTimer = fade ? 0.3f : 0.0f;
    state.popupZoomOut = duration > 0.5f;
    state.popupAlternate = gameMode == kGameModeTwoPlayerRace ? (alternate ? 0 : 1) : 0;
    ++state.popupCount;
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

void Hud::Shake(int player, float seconds) {
    if (!IsPlayer(player))
        return;
    players[player].shake = std::max(players[player].shake, seconds);
    ++players[player].shakes;
    players[player].shakeTimer = seconds;
}

void Hud::ComputeShake(int player) {
    shakeX = shakeY = 0.0f;
    shaking = false;
    if (!IsPlayer(player))
        return;
    const float t = players[player].shakeTimer;
    if (t > 0.0f && hudShakeTime > 0.0f) {
        const float b = std::pow(t / hudShakeTime, 3.0f);
        shakeX = RandomSigned() * hudShakeAmount * b;
        shakeY = RandomSigned() * hudShakeAmount * b;
        shaking = true;
    }
}

void Hud::GetShakeOffset(int player, float& x, float& y) {
    ComputeShake(player);
    x = shakeX;
    y = shakeY;
}

// [SECTION] Drawing

void Hud::ZoomPopup(std::vector<TextDisplay::Word>& words, const PlayerState& state, float cx, float cy) {
    float f = 1.0f, alpha = 1.0f;
    if (state.popupAppearTimer > 0.0f) {
        // Springs in from large while it appears.
        const float s = 2.0f * state.popupAppearTimer;
        const float k = std::pow(s, 1.5f);
        f = (std::cos((1.0f - s) * (1.0f - s) * 31.415924f) + 1.0f) * 0.5f * k + 1.0f;
    } else if (state.popupZoomOut && state.popupTimer < 0.1f) {
        // Shrinks and fades in its last tenth of a second.
        const float c = std::pow(10.0f * std::max(state.popupTimer, 0.0f), 3.0f);
        f = (c + 1.0f) * 0.5f;
        alpha = c;
    }
    for (TextDisplay::Word& word : words) {
        word.x = cx + f * (word.x - cx);
        word.y = cy + f * (word.y - cy);
        word.width *= f;
        word.height *= f;
        word.style.scaleX *= f;
        word.style.scaleY *= f;
        word.style.top.a *= alpha;
        word.style.bottom.a *= alpha;
    }
}

void Hud::DrawElement(const TextElement& element, const std::string& text, float verticalOffset, int player,
                      bool zoom) {
    TextDisplay* display = TextDisplay::Instance();
    display->PushStyle();
    float x = (twoPlayers ? element.mpX : element.x) * sx - shakeX * 4.0f;
    float y = (twoPlayers ? element.mpY : element.y) * sy - shakeY * 4.0f + verticalOffset;
    float rect[4] = {element.rect[0] * sx, element.rect[1] * sy, element.rect[2] * sx, element.rect[3] * sy};
    const bool hasRect = rect[2] != 0.0f && rect[3] != 0.0f;
    if (twoPlayers && player == 1) {
        const float down = screenHeight * 0.5f - sy * 20.0f;
        if (hasRect) {
            rect[1] += down;
        } else {
            y += down;
        }
    }
    display->defaultHorizontalAlignment = element.alignment;
    display->SetFont(element.font.c_str());
    if (hasRect) {
        display->SetPrintRect(rect[0], rect[1], rect[2], rect[3]);
    }
    const float scale = twoPlayers ? element.mpScale : element.scale;
    display->SetStyleScale(scale, scale);
    display->SetStyleColour(element.colour);
    display->proportionalNumbers = element.proportionalNumbers;
    std::vector<TextDisplay::Word> words = display->Layout(text, x, y);
    if (zoom && IsPlayer(player)) {
        ZoomPopup(words, players[player], rect[0] + rect[2] * 0.5f, rect[1] + rect[3] * 0.5f);
    }
    display->Draw(words);
    display->proportionalNumbers = true;
    display->SetPrintRect(0.0f, 0.0f, screenWidth, screenHeight);
    display->defaultHorizontalAlignment = 0;
    display->PopStyle();
}

void Hud::RenderPlayer(int p) {
    const PlayerState& state = players[p];
    const bool race = gameMode == kGameModeRace || gameMode == kGameModeTwoPlayerRace;
    const bool timeAttack = gameMode == kGameModeTimeAttack;
    const bool showPosition = race;
    const bool showLap = race || timeAttack || gameMode == kGameModeJackBike;
    const float modeOffset = gameMode == kGameModeRace ? 50.0f : 0.0f;

    if (showPosition) {
        DrawElement(positionNumber, Digit(state.racePosition), 0.0f, p, false);
        DrawElement(positionPostfix, PositionPostfix(state.racePosition), 0.0f, p, false);
    }
    if (showLap) {
        const float down = modeOffset * screenHeight / 600.0f;
        DrawElement(lapCurrent, Digit(std::min(state.lap, totalLaps)), down, p, false);
        DrawElement(lapSlash, "/", down, p, false);
        DrawElement(lapTotal, Digit(totalLaps), down, p, false);
    }
    if (race || timeAttack) {
        float shown = state.raceTime;
        if (timeAttack && state.lap >= 2 && state.lap - 2 < kLapTimes) {
            shown = state.lapTimes[state.lap - 2];
        }
        DrawElement(time, FormatTime(shown, true), 0.0f, p, false);
    }
    if (gameMode == kGameModeRace || timeAttack) {
        if (state.lap > 1 && state.lap <= totalLaps && !twoPlayers) {
            const int completed = timeAttack ? state.lap - 1 : state.lap;
            for (int k = 0; k < completed && k < kLapTimes; ++k) {
                DrawElement(lapTimeElements[k], FormatTime(state.lapTimes[k], true), 0.0f, p, false);
            }
        }
    }
    if (!twoPlayers) {
        const int shownSpeed = static_cast<int>(state.speed * speedMultiplicator);
        DrawElement(speedElement, StringUtil::Format("%03d", shownSpeed), 0.0f, p, false);
        DrawElement(speedUnitElement, speedUnit == 1 ? "k" : "m", 0.0f, p, false);
    }
    if (state.popupTimer > 0.0f) {
        auto byte = [](float c) { return static_cast<int>(c * 255.0f); };
        const std::string text =
            StringUtil::Format("<gradient %d %d %d %d  %d %d %d %d>", byte(popupGradientTop.r),
                               byte(popupGradientTop.g), byte(popupGradientTop.b), byte(popupGradientTop.a),
                               byte(popupGradientBottom.r), byte(popupGradientBottom.g),
                               byte(popupGradientBottom.b), byte(popupGradientBottom.a)) +
            state.popupText + "</gradient>";
        DrawElement(state.popupAlternate == 1 ? popupMessageRaceMP : popupMessage, text, 0.0f, p, true);
    }
    if (state.wrongWay) {
        DrawElement(wrongWayElement, TextManager::Instance()->GetText(1007), 0.0f, p, false);
    }
}

void Hud::Render() {
    if (!visible) {
        return;
    }
    TextDisplay* display = TextDisplay::Instance();
    if (!display->HasFonts()) {
        return;
    }
    float viewport[4];
    display->GetViewport(viewport);
    screenWidth = viewport[2];
    screenHeight = viewport[3];
    sx = screenWidth * 0.00125f;
    sy = screenHeight * 0.0016666667f;
    const float globalX = display->globalScaleX, globalY = display->globalScaleY;
    display->globalScaleX = sx;
    display->globalScaleY = sy;
    display->PushStyle();
    display->SetFont("hud");
    const int count = twoPlayers ? 2 : 1;
    for (int p = 0; p < count; ++p) {
        ComputeShake(p);
        RenderPlayer(p);
    }
    display->PopStyle();
    display->globalScaleX = globalX;
    display->globalScaleY = globalY;
}
