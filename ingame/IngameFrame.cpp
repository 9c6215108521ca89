/*
 * Turns plain inputs such as times, speeds and modes into the decisions and numbers of an in-game
 * frame, from race end and volume to slow motion and the fly-by camera. The free functions keep no
 * state; running values belong to the caller and come in by reference. SpeedDistortion does keep
 * state: a base window per player, which Apply widens until Restore puts it back or Forget drops
 * it. For the fly-by, StepFlyBy moves the angles and centre, RaiseFlyByOverRamps may lift the
 * centre, and ApplyFlyByToFrame writes the result to the frame.
 */
#include "ingame/IngameFrame.h"

#include "core/GameModes.h"
#include "core/MathUtil.h"
#include "game/GameSettings.h"
#include "render/Billboard.h"
#include "render/Camera.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr float kBoostBlurScale = 0.588235f; // 1 / 1.7
constexpr float kBoostKickTime = 0.3f;
// Comes to a third, so the kick adds 0.1 a call when boost has just been pressed and shrinks to
// nothing at 0.3 s.
constexpr float kBoostKickScale = 3.33333f * 0.1f;

} // namespace

RaceEndDecision DecideRaceEnd(int choice, int gameMode) {
    RaceEndDecision decision;
    switch (choice) {
    case 0:
        decision.kind = RaceEndDecision::kMenu;
        if (IsOnePlayerMode(gameMode)) {
            decision.nextMenu = "debriefing";
        } else if (IsTwoPlayerMode(gameMode)) {
            decision.nextMenu = "debriefing_mp";
        }
        break;
    case 2:
    case 4:
        decision.kind = RaceEndDecision::kRestart;
        break;
    case 3:
    case 5:
        decision.kind = RaceEndDecision::kMenu;
        decision.nextMenu = "main";
        break;
    // Choice 1 and any number not listed above keep kNone, so neither a menu nor a restart
    // follows.
    default:
        break;
    }
    return decision;
}

float RaceEndOverlayAlpha(float raceEndTime, float fadeTime, bool* startFlyBy) {
    if (startFlyBy) {
        *startFlyBy = false;
    }
    if (!(raceEndTime > fadeTime - 1.0f)) {
        return -1.0f;
    }
    float x = raceEndTime - fadeTime;
    if (x >= 0.0f && startFlyBy) {
        *startFlyBy = true;
    }
    return std::min(std::fabs(x), 1.0f);
}

float RaceEndVolume(float raceEndTime, float fadeTime) {
    if (raceEndTime > fadeTime) {
        return 0.0f;
    }
    if (raceEndTime > 0.0f && fadeTime > 0.0f) {
        // With a fade time of 4, one second after the race end gives 0.75. The test above keeps a
        // zero fade time out of the division.
        return std::clamp((fadeTime - raceEndTime) / fadeTime, 0.0f, 1.0f);
    }
    return 1.0f;
}

float BoostMotionBlur(float heldTime, float boostFactor) {
    if (!(heldTime < kBoostBlurTime)) {
        return -1.0f;
    }
    return (kBoostBlurTime - heldTime) * kBoostBlurScale * boostFactor;
}

bool UpdateTwoPlayerIdle(float& idleTime, bool anyInput, float dt) {
    idleTime = anyInput ? 0.0f : idleTime + dt;
    return idleTime >= kTwoPlayerIdleLimit;
}

void SpeedDistortion::Apply(int player, Camera* camera, const Input& input) {
    if (!camera || player < 0 || player >= kPlayers) {
        return;
    }
    Base& base = bases[player];
    if (base.camera != camera) {
        // First use of this camera in the level: its window is the base.
        base.camera = camera;
        camera->GetViewWindow(base.width, base.height);
        amount[player][0] = amount[player][1] = 0.0f;
    } else if (input.baseEveryFrame) {
        camera->GetViewWindow(base.width, base.height);
    }
    const GameSettings& settings = *GameSettings::Instance();
    float t = 0.0f;
    float range = settings.cameraSpeedDistortionMaxSpeed - settings.cameraSpeedDistortionMinSpeed;
    if (input.signedSpeed > settings.cameraSpeedDistortionMinSpeed) {
        t = range > 0.0f
                ? std::min(1.0f, (input.signedSpeed - settings.cameraSpeedDistortionMinSpeed) / range)
                : 1.0f;
    }
    // With speed limits of 100 and 300, 200 km/h gives t = 0.5, and a power of 2 turns that into
    // 0.25 of the factor.
    float a = std::pow(t, settings.cameraSpeedDistortionPower) * settings.cameraSpeedDistortionFactor;
    if (input.hasBike) {
        float b = input.boostRamp;
        // Below the minimum speed the boost share shrinks in proportion: at 30 km/h with a minimum
        // of 60, half the ramp counts.
        if (input.vehicleSpeed < settings.cameraBoostDistortionMinSpeed &&
            settings.cameraBoostDistortionMinSpeed > 0.0f) {
            b = b * input.vehicleSpeed / settings.cameraBoostDistortionMinSpeed;
        }
        a += b * settings.cameraBoostDistortionFactor;
    }
    for (float& value : amount[player]) {
        // Each call closes a fixed share of the gap: a smoothing of 0.9 moves a tenth of the way,
        // whatever the frame time.
        value += (a - value) * (1.0f - settings.cameraDistortionSmoothing);
        if (input.boostDown && input.boostHeldTime < kBoostKickTime) {
            value += (kBoostKickTime - input.boostHeldTime) * kBoostKickScale;
        }
    }
    // Set from the base and not from the current window, or the widening would add up frame after
    // frame.
    camera->SetViewWindow(base.width + amount[player][0], base.height + amount[player][1]);
}

// Calls into the cameras, so it must run while they still exist. The amounts can stay, because the
// next Apply finds no stored camera and clears them.
void SpeedDistortion::Restore() {
    for (Base& base : bases) {
        if (base.camera) {
            base.camera->SetViewWindow(base.width, base.height);
        }
        base = Base();
    }
}

void SpeedDistortion::Forget() {
    for (Base& base : bases) {
        base = Base();
    }
}

SlowMotion ChooseSlowMotion(bool jackingSetting, bool jacking, float jackTime, bool woozy,
                            float worldFactor) {
    SlowMotion slow;
    if (jackingSetting && jacking && jackTime < kSlowMotionJackTime && worldFactor > 0.0f) {
        slow.active = true;
        slow.divisor = worldFactor;
        slow.effectsMode = 2;
    }
    // Comes second so that being woozy overrides jacking when both hold.
    if (woozy) {
        slow.active = true;
        slow.divisor = kWoozySlowDown;
        slow.effectsMode = 3;
    }
    return slow;
}

float GateScrollStep(float trackLength, float frameTime, bool raceOver) {
    if (!(trackLength > 0.0f)) {
        return 0.0f;
    }
    // On a 1000 m lap, a frame of 0.02 s before the race is over moves 1 m, which is 0.001 of the
    // lap.
    return (1.0f / trackLength) * frameTime * (raceOver ? 20.0f : 50.0f);
}

CheckpointGates ChooseCheckpointGates(int gameMode, int trackCheckpoints, bool gatesShowScores) {
    const bool ridesCheckpoints = gameMode == kGameModeGangWar || gameMode == kGameModeDropOut ||
                                  gameMode == kGameModeSurvival || gameMode == kGameModeTwoPlayerGangWar;
    if (!ridesCheckpoints) {
        return {};
    }
    return {trackCheckpoints, gatesShowScores};
}

void StepFlyBy(float& yaw, float& bank, Vector3& centre, const Vector3& p, float heading) {
    if (yaw == kFlyByUnset) {
        yaw = heading;
    }
    if (bank == kFlyByUnset) {
        bank = 0.0f;
    }
    // Must come before yaw moves: the bank follows the gap between the heading and the old yaw,
    // which the next line narrows.
    bank = LerpAngle(bank, AngleDifference(heading, yaw), 0.05f);
    yaw = LerpAngle(yaw, heading, 0.1f);
    if (centre.x == 0.0f && centre.y == 0.0f && centre.z == 0.0f) {
        centre = p;
    }
    centre = centre + (p - centre) * 0.1f;
}

bool RaiseFlyByOverRamps(Vector3& centre, const std::vector<Vector3>& ramps) {
    for (const Vector3& ramp : ramps) {
        if ((ramp - centre).Length() < kFlyByRampReach) {
            centre.y += kFlyByRampRise;
            return true;
        }
    }
    return false;
}

void ApplyFlyByToFrame(RwFrameWrapper& frame, float yaw, float bank, const Vector3& centre) {
    // Unset angles count as 0, so the frame can be set before the first StepFlyBy. The move comes
    // last, so the rotations do not swing the 3 m offset away from straight up.
    frame.SetAxisRotation(Vector3(0.0f, 0.0f, 1.0f), bank == kFlyByUnset ? 0.0f : bank);
    frame.Rotate(Vector3(0.0f, 1.0f, 0.0f), yaw == kFlyByUnset ? 0.0f : yaw, RwFrameWrapper::kPostConcat);
    frame.Translate(centre + Vector3(0.0f, 3.0f, 0.0f), RwFrameWrapper::kPostConcat);
}
