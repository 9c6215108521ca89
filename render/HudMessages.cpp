// The HUD's mission and prompt texts: the mission info (a time, or a distance with its
// unit), the checkpoint, bandana and fatal counters, the popup messages, "wrong way"
// and the message of a nitro pick-up that grows and flies to the bar.
#include "render/detail/HudPlan.h"

#include "core/StringUtil.h"
#include "core/TextFormat.h"
#include "render/TextManager.h"

#include <algorithm>
#include <cmath>

using namespace hud_detail;

namespace {

constexpr int kTextWrongWay = 1007;
constexpr int kTextNitroDeposit = 1009;
constexpr int kHighestFatalCount = 9; // the counter shows one digit

// The nitro message's place and size (screen pixels) and its text's scale.
struct NitroMessage {
    float cx = 0.0f, cy = 0.0f, w = 0.0f, h = 0.0f;
    float scale = 1.0f;
};
constexpr float kNitroPulseSpeed = 18.849556f; // three pulses a second
constexpr float kNitroPulse = 0.06f;
constexpr int kBigPickUpPercent = 20;                        // arrives big in the middle of the screen
constexpr int kSwellingPickUpPercent = 10;                   // swells before it flies to the bar
constexpr float kArrivingAfter = 1.2f, kArrivedAfter = 1.3f; // seconds left
constexpr float kSwellsFor = 0.4f, kFliesFor = 0.2f;         // its last seconds

// A large pick-up arrives big in the middle of the screen (of the player's half).
void ArriveInMiddle(NitroMessage& message, float timer, float middleX, float middleY) {
    const float v = timer > kArrivedAfter ? 1.0f : (timer - 1.1f) * 5.0f;
    message.w *= 2.0f;
    message.h *= 2.0f;
    message.cx += (middleX - message.cx) * v;
    message.cy += (middleY - message.cy) * v;
    message.scale += v;
}

// Before it flies the message swells to three times its size.
void Swell(NitroMessage& message, float timer) {
    message.scale += (1.0f - 2.5f * timer) * 2.0f;
    message.w *= 3.0f;
    message.h *= 3.0f;
}

// At its end it flies into the nitro bar, shrinking away.
void FlyToBar(NitroMessage& message, float timer, const float dest[2]) {
    const float v = 5.0f * timer;
    message.cx += (dest[0] - message.cx) * (1.0f - v);
    message.cy += (dest[1] - message.cy) * (1.0f - v);
    message.scale *= v;
}

} // namespace

void Hud::Planner::MissionInfo() {
    if (modes.mode == kGameModeDropOut && !DropOutInfoShown())
        return;
    if (State().missionInfoDistance.empty()) {
        Text(hud.missionInfoTime, State().missionInfoTime);
        return;
    }
    Text(hud.missionInfoDistance, State().missionInfoDistance);
    Text(hud.missionInfoUnit, hud.speedUnit == 1 ? "g" : "f");
}

void Hud::Planner::Checkpoints() { Text(hud.checkpointsElement, Digits(State().checkpoints)); }

// Both teams' bandanas, on each player's screen.
void Hud::Planner::Bandanas() {
    Text(hud.bandanas[0], Digits(hud.players[0].tokens));
    Text(hud.bandanas[1], Digits(hud.players[1].tokens));
}

// The running popup in the layout's gradient; the race's second popup place when asked.
void Hud::Planner::Popup() {
    if (!(State().popupTimer > 0.0f))
        return;
    const Color& top = hud.popupGradientTop;
    const Color& bottom = hud.popupGradientBottom;
    auto byte = [](float c) { return static_cast<int>(c * 255.0f); };
    const std::string text =
        StringUtil::Format("<gradient %d %d %d %d  %d %d %d %d>", byte(top.r), byte(top.g), byte(top.b),
                           byte(top.a), byte(bottom.r), byte(bottom.g), byte(bottom.b), byte(bottom.a)) +
        State().popupText + "</gradient>";
    Text(State().popupAlternate == 1 ? hud.popupMessageRaceMP : hud.popupMessage, text);
}

void Hud::Planner::WrongWay() {
    if (State().wrongWay)
        Text(hud.wrongWayElement, TextManager::Instance()->GetText(kTextWrongWay));
}

void Hud::Planner::FatalCounter() {
    const int value = State().fatalCounter;
    if (value >= 0 && value <= kHighestFatalCount)
        Text(hud.fatalCounterElement, StringUtil::Format("%d", value));
}

// "+N% NITRO": pulsing in its rect; a large pick-up arrives big in the middle of the
// screen, and at its end the message swells and flies into the nitro bar.
void Hud::Planner::NitroDepositMessage() {
    const float deposit = State().nitroDeposit, timer = State().depositTimer;
    const int percent = static_cast<int>(deposit * 100.0f);
    if (!(deposit > 0.0f) || timer < 0.0f || percent <= 0)
        return;
    float rect[4] = {hud.nitroMessageRect[0] * sx, hud.nitroMessageRect[1] * sy, hud.nitroMessageRect[2] * sx,
                     hud.nitroMessageRect[3] * sy};
    float dest[2] = {hud.nitroMessageDest[0] * sx, hud.nitroMessageDest[1] * sy};
    if (TwoPlayers()) {
        const float down = p == 1 ? 55.0f * sy : -frame.screenHeight * 0.5f + 30.0f * sy;
        rect[1] += down;
        dest[1] += down;
    }
    NitroMessage message;
    message.scale = std::sin(frame.gameTime * kNitroPulseSpeed) * kNitroPulse + 1.0f;
    message.cx = rect[0] + rect[2] * 0.5f;
    message.cy = rect[1] + rect[3] * 0.5f;
    message.w = rect[2];
    message.h = rect[3];
    if (timer > kArrivingAfter && percent >= kBigPickUpPercent) {
        float middleY = frame.screenHeight * 0.5f;
        if (TwoPlayers())
            middleY += (p == 0 ? -0.25f : 0.25f) * frame.screenHeight;
        ArriveInMiddle(message, timer, frame.screenWidth * 0.5f, middleY);
    }
    if (timer < kSwellsFor && percent >= kSwellingPickUpPercent)
        Swell(message, timer);
    if (timer < kFliesFor)
        FlyToBar(message, timer, dest);
    Draw& draw = Add(Draw::kText);
    draw.centredPrint = true;
    draw.text = FormatText(TextManager::Instance()->GetText(kTextNitroDeposit),
                           {double(message.scale) * 1.3, percent, double(message.scale) * 0.8});
    draw.printRect[0] = message.cx - message.w * 0.5f;
    draw.printRect[1] = message.cy - message.h * 0.5f;
    draw.printRect[2] = message.w;
    draw.printRect[3] = message.h;
}
