// The HUD's timed effects, advanced by Update: the popups' timers, the shakes and
// their cool-down, the blinks and flashes, a nitro pick-up's message running out, the
// nitro flames and the medal flashes.
#include "render/detail/HudFlashes.h"

#include "core/MathUtil.h"
#include "render/detail/HudPlan.h"

#include <algorithm>
#include <cmath>

using namespace hud_detail;

namespace {

constexpr float kFlameFramesPerSecond = 20.0f;
// Half periods of the blinks: nitro 0.2 s, arrow and position 0.4 s, medals 0.4 s.
constexpr float kNitroBlinkHalf = 0.1f;
constexpr float kArrowBlinkHalf = 0.2f;
constexpr float kPositionBlinkHalf = 0.2f;
constexpr float kMedalBlinkHalf = 0.2f;
constexpr float kShakeFalloff = 3.0f; // a shake fades with the cube of its time left

// A blink's phase runs from +half down to -half and starts again.
void Swing(float& phase, float dt, float half) {
    phase -= dt;
    if (phase < -half)
        phase = half;
}

// A medal's flash: its phase swings while the timer runs; both 0 afterwards.
void AdvanceMedal(float& timer, float& phase, float dt) {
    if (timer > 0.0f) {
        timer -= dt;
        Swing(phase, dt, kMedalBlinkHalf);
    } else {
        timer = phase = 0.0f;
    }
}

} // namespace

// [SECTION] A player's timers

namespace hud_detail {

void CountDownPopup(Hud::PlayerState& state, float dt) {
    if (state.popupTimer > 0.0f)
        state.popupTimer -= dt;
    if (state.popupAppearTimer > 0.0f)
        state.popupAppearTimer -= dt;
}

void AdvanceShake(Hud::PlayerState& state, float dt, float coolDown) {
    if (state.shakeTimer > 0.0f) {
        state.shakeTimer -= dt;
        if (state.shakeTimer < 0.0f)
            state.shakeTimer = -coolDown;
    } else if (state.shakeTimer < 0.0f) {
        state.shakeTimer = std::min(0.0f, state.shakeTimer + dt);
    }
}

void AdvanceBlinks(Hud::PlayerState& state, float dt) {
    state.nitroFlashTimer = state.nitroFlashTimer > 0.0f ? state.nitroFlashTimer - dt : 0.0f;
    Swing(state.nitroBlinkPhase, dt, kNitroBlinkHalf);
    Swing(state.arrowBlinkPhase, dt, kArrowBlinkHalf);
    if (state.positionBlink)
        Swing(state.positionBlinkPhase, dt, kPositionBlinkHalf);
}

void LandNitroDeposit(Hud::PlayerState& state, float dt) {
    if (!(state.depositTimer > 0.0f))
        return;
    state.depositTimer -= dt;
    if (state.depositTimer <= 0.0f) {
        state.nitroFlashTimer = kNitroFlashSeconds;
        state.nitroDeposit = 0.0f;
        state.depositTimer = 0.0f;
    }
}

// One state machine: start (played forward while the nitro burns, backward when it
// stops), loop (while it burns) and end (played once, back to start).
void AdvanceFlames(Hud::PlayerState& state, float dt) {
    const float frames = dt * kFlameFramesPerSecond;
    switch (state.flameState) {
    case Hud::kFlameStart:
        if (!state.nitroActive) {
            state.flameFrame = std::max(0.0f, state.flameFrame - frames);
            break;
        }
        state.flameFrame += frames;
        if (state.flameFrame >= float(Hud::kFlameStartFrames)) {
            state.flameState = Hud::kFlameLoop;
            state.flameFrame = 0.0f;
        }
        break;
    case Hud::kFlameLoop:
        if (!state.nitroActive) {
            state.flameState = Hud::kFlameEnd;
            state.flameFrame = 0.0f;
            break;
        }
        state.flameFrame += frames;
        if (state.flameFrame >= float(Hud::kFlameLoopFrames))
            state.flameFrame = 0.0f;
        break;
    default:
        state.flameFrame += frames;
        if (state.flameFrame >= float(Hud::kFlameEndFrames)) {
            state.flameState = Hud::kFlameStart;
            state.flameFrame = 0.0f;
        }
        break;
    }
}

void AdvanceMedalFlashes(Hud::PlayerState& state, float dt) {
    AdvanceMedal(state.silverFlashTimer, state.silverPhase, dt);
    AdvanceMedal(state.goldFlashTimer, state.goldPhase, dt);
}

} // namespace hud_detail

// [SECTION] Shakes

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
    currentPlayer = player;
    const float t = players[player].shakeTimer;
    if (t > 0.0f && hudShakeTime > 0.0f) {
        const float b = std::pow(t / hudShakeTime, kShakeFalloff);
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
