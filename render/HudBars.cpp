// The HUD's bars and icons: the nitro bar with its flames and icon, the recovery
// ("woosy") bar, the weapon icon, the kill count symbol and the gap arrow.
#include "render/detail/HudPlan.h"

#include "core/StringUtil.h"

#include <algorithm>

using namespace hud_detail;

namespace {

constexpr Color kNitroBarBack = Color::FromRGBA(0.0f, 0.0f, 0.0f, 0.6f);
constexpr Color kNitroGlow = Color::FromRGBA(0.0f, 1.0f, 0.0f, 0.2f);
constexpr Color kRecoveryFill = Color::FromRGBA(1.0f, 0.0f, 0.0f, 1.0f);
constexpr float kGlowFramesPerSecond = 20.0f;
constexpr int kLastWeaponWithIcon = 7; // later weapons show the empty icon 0
constexpr int kBlinkedMaterial = 0;    // the arrows' and the nitro icon's
// Two players: the nitro bars stand this much higher (virtual pixels), player 0's in
// the top half.
constexpr float kNitroBarRise[Hud::kPlayers] = {300.0f, 20.0f};
// The recovery bar's frame (pixels) and its blink: on for half of each period.
constexpr float kRecoveryFrame = 2.0f;
constexpr float kRecoveryBlinkMilliseconds = 250.0f;
// Two players: the weapon icons are smaller and move with the players' halves.
constexpr float kTwoPlayerWeaponScale = 0.8f;
constexpr float kScreenShake = 4.0f;

// The flame texture of a frame of a flame state.
std::string FlameTexture(int state, float frame) {
    static const char* const kNames[] = {"Nitro\\burnstart_%02d", "Nitro\\burnloop_%02d",
                                         "Nitro\\burnend_%02d"};
    static const int kCounts[] = {Hud::kFlameStartFrames, Hud::kFlameLoopFrames, Hud::kFlameEndFrames};
    const int index = std::clamp(state, 0, 2);
    const int number = std::clamp(static_cast<int>(frame), 0, kCounts[index] - 1) + 1;
    return StringUtil::Format(kNames[index], number);
}

// A rect of the layout in screen pixels.
void ToScreen(const int layout[4], float y, float sx, float sy, float rect[4]) {
    rect[0] = float(layout[0]) * sx;
    rect[1] = y * sy;
    rect[2] = float(layout[2]) * sx;
    rect[3] = float(layout[3]) * sy;
}

} // namespace

// Up or down to the rider ahead; none while the player's gang holds the bandana.
void Hud::Planner::GapArrow() {
    if (hud.raceType == kRaceTypeGangWar && view->PlayerTeamHoldsBandana(p))
        return;
    const bool up = State().gapArrowUp;
    Draw& draw = TwoPlayers() ? Segment(up ? HudSegment::kMpUpArrow : HudSegment::kMpDownArrow,
                                        p == 1 ? -0.301f : -0.021f)
                              : Segment(up ? HudSegment::kUpArrow : HudSegment::kDownArrow, 0.0f);
    if (hud.gameMode == kGameModeTimedAssault)
        draw.materials.push_back({kBlinkedMaterial, hud.missionInfoTime.colour});
    if (State().arrowBlinkPhase > 0.0f)
        draw.materials.push_back({kBlinkedMaterial, kColorBlack});
}

// The bar's back, the flames as far as the nitro goes with a glow over them, and the
// icon, which blinks while it flashes.
void Hud::Planner::NitroBar() {
    const int* bar = TwoPlayers() ? hud.mpNitroBarRect : hud.nitroBarRect;
    float y = float(bar[1]);
    if (TwoPlayers())
        y -= kNitroBarRise[p];
    float rect[4];
    ToScreen(bar, y, sx, sy, rect);
    Rect(Draw::kBlendedRect, rect[0], rect[1], rect[2], rect[3], kNitroBarBack);
    NitroFlames(rect);
    NitroIcon();
}

void Hud::Planner::NitroFlames(const float bar[4]) {
    const float amount = std::clamp(State().nitroAmount, 0.0f, 1.0f);
    if (!(amount > 0.0f))
        return;
    const float uv[4] = {1.0f - amount, 0.0f, amount, 1.0f};
    Draw& flame = Rect(Draw::kTexturedRect, bar[0], bar[1], bar[2] * amount, bar[3], kColorWhite);
    flame.texture = FlameTexture(State().flameState, State().flameFrame);
    std::copy(uv, uv + 4, flame.uv);
    Draw& glow = Rect(Draw::kTexturedRect, bar[0], bar[1], bar[2] * amount, bar[3], kNitroGlow);
    const long long glowFrame =
        static_cast<long long>(frame.gameTime * kGlowFramesPerSecond) % kFlameLoopFrames;
    glow.texture = FlameTexture(kFlameLoop, float(glowFrame));
    std::copy(uv, uv + 4, glow.uv);
}

void Hud::Planner::NitroIcon() {
    Draw& icon = TwoPlayers() ? Segment(HudSegment::kMpBoostIcon, p == 1 ? -0.28f : 0.0f)
                              : Segment(HudSegment::kBoostIcon, 0.021f);
    if (State().nitroFlashTimer > 0.0f && State().nitroBlinkPhase >= 0.0f)
        icon.materials.push_back({kBlinkedMaterial, kColorBlack});
}

// The recovery bar while a knocked rider gets up: a black frame, filled red from the
// left; it blinks when asked.
void Hud::Planner::WoosyBar() {
    if (!(State().woosyBar >= -1.0f))
        return; // hidden
    const int* bar = TwoPlayers() ? hud.mpWoosyRect : hud.woosyRect;
    float y = float(bar[1]);
    if (TwoPlayers() && p == 1)
        y += float(hud.mpWoosyPlayer2Offset);
    float rect[4];
    ToScreen(bar, y, sx, sy, rect);
    Rect(Draw::kRect, rect[0], rect[1], rect[2], rect[3], kColorBlack);
    const float v = std::clamp(State().woosyBar, -1.0f, 1.0f);
    const float fill = (v + 1.0f) * 0.5f * rect[2] - 2.0f * kRecoveryFrame;
    if (fill <= 2.0f * kRecoveryFrame)
        return;
    if (State().woosyBarBlink) {
        // A period below a millisecond draws the fill steadily.
        const float multiplier = hud.recoveryBarFlashMultiplier;
        const long long period = static_cast<long long>(multiplier * kRecoveryBlinkMilliseconds);
        const long long now = static_cast<long long>(frame.gameTime * 1000.0f);
        if (period >= 1 && float(now % period) < multiplier * kRecoveryBlinkMilliseconds * 0.5f)
            return;
    }
    Rect(Draw::kRect, rect[0] + kRecoveryFrame, rect[1] + kRecoveryFrame, fill - 2.0f * kRecoveryFrame,
         rect[3] - 2.0f * kRecoveryFrame, kRecoveryFill);
}

void Hud::Planner::WeaponIcon() {
    const int weapon = State().weapon;
    const int icon = weapon >= 0 && weapon <= kLastWeaponWithIcon ? weapon + 1 : 0;
    float rect[4];
    if (TwoPlayers()) {
        const float* r = hud.mpWeaponRect;
        rect[0] = r[0] * sx;
        rect[1] = r[1] * sy + (p == 1 ? -4.0f * sy : 16.0f * sy - frame.screenHeight * 0.5f);
        rect[2] = r[2] * sx * kTwoPlayerWeaponScale;
        rect[3] = r[3] * sy * kTwoPlayerWeaponScale;
    } else {
        const float* r = hud.weaponRect;
        rect[0] = r[0] * sx;
        rect[1] = r[1] * sy;
        rect[2] = r[2] * sx;
        rect[3] = r[3] * sy;
    }
    Draw& draw = Rect(Draw::kTexturedRect, rect[0] - shakeX * kScreenShake, rect[1] - shakeY * kScreenShake,
                      rect[2], rect[3], kColorWhite);
    draw.texture = StringUtil::Format("weapon_%d_icon", icon);
}

void Hud::Planner::KillCount() {
    const float* r = hud.killSymbolRect;
    Draw& symbol = Rect(Draw::kTexturedRect, r[0] * sx, r[1] * sy, r[2] * sx, r[3] * sy, kColorWhite);
    symbol.texture = "kills";
    Text(hud.killCountElement, Digits(State().killCount));
}
