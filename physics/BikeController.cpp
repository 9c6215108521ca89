/*
 * Turns controller events into state the rider and bike act on: queued commands, boost button
 * changes and spring velocities after a hit. A hit enters through OnHit and goes on to
 * StartWobble, which rearms both springs from the static tunables and then gives each a start
 * velocity. Methods that use the rider pointer accept null and fall back to the stored input or to
 * zero. The springs and the jack boost timers get just their start values here.
 */
#include "physics/BikeController.h"

#include "core/GameModes.h"
#include "game/GameParameters.h"
#include "game/GameSettings.h"
#include "physics/Bike.h"
#include "physics/BikeRiders.h"

#include <algorithm>

// ResetSprings copies stiffness and damping into the springs, so a changed value takes hold at the
// next reset or hit. The multipliers are read when a hit starts.
float BikeController::wobbleStiffness = -4.0f;
float BikeController::wobbleDamping = 7.0f;
float BikeController::wobbleStrengthMultiplier = -0.38f;
float BikeController::swerveStiffness = -0.8f;
float BikeController::swerveDamping = 1.5f;
float BikeController::swerveStrengthMultiplier = 6.0f;
float BikeController::maxSwerveSpeed = 300.0f;

namespace {
constexpr float kMaxHitStrength = 0.6f;
constexpr float kJackBoostCheckTime = 2.0f;
} // namespace

BikeController::BikeController() {}

BikeController::~BikeController() {}

void BikeController::Serialize(Serializer&, const char*) {}

bool BikeController::Reset() {
    ResetSprings();
    return true;
}

void BikeController::OnHit(float strength, BikeRider*, bool mirrored) { StartWobble(strength, mirrored); }

// Looking (5 to 8), scouting (15), spawning a team member (20) and the camera (35) fall to the
// default and stay usable, as does a number not listed.
bool BikeController::IsDroppedInTimeAttack(int command) {
    switch (command) {
    case 0:
    case 1:
    case 3:
    case 4:
    case 9:
    case 10:
    case 11:
    case 12:
    case 22:
    case 23:
    case 24:
    case 28:
    case 29:
    case 30:
    case 31:
    case 33:
    case 34:
        return true;
    default:
        return false;
    }
}

void BikeController::PushCommand(const CharacterCommand& command) {
    if (GameParameters::Instance()->game_mode == kGameModeTimeAttack &&
        IsDroppedInTimeAttack(command.command))
        return;
    commands.push_back(command);
}

bool BikeController::PopCommand(CharacterCommand& out) {
    if (commands.empty())
        return false;
    out = commands.back();
    commands.pop_back();
    return true;
}

void BikeController::SetBoostButton(bool pressed) {
    if (rider) {
        // The nitro call depends on the change since the last call: newly down starts it, still
        // down continues its animation, newly up stops it. boostButton must therefore be
        // overwritten after these tests.
        if (pressed && !boostButton)
            rider->StartNitro();
        else if (pressed && boostButton)
            rider->ContinueNitroAnimation();
        else if (!pressed && boostButton)
            rider->StopNitro();
    }
    boostButton = pressed;
}

bool BikeController::IsBoostButtonDown() const {
    if (rider && rider->GetState() == CHAR_STATE_NONE)
        return false;
    return boostButton;
}

float BikeController::GetLean() const {
    if (rider && rider->GetState() == CHAR_STATE_NONE)
        return 0.0f;
    return lean;
}

void BikeController::SetBrake(float x) { brake = std::clamp(x, 0.0f, 1.0f); }

void BikeController::StartJackBoost(float seconds) {
    jackBoostTimeLeft = seconds;
    const Bike* bike = rider ? rider->GetBike() : nullptr;
    jackBoostStartPosition = bike ? bike->trackPlace.totalTrackPosition : 0.0f;
    jackBoostCheckTimer = kJackBoostCheckTime;
}

void BikeController::ResetSprings() {
    wobble = {0.0f, wobbleDamping, wobbleStiffness, 0.0f};
    swerve = {0.0f, swerveDamping, swerveStiffness, 0.0f};
}

float BikeController::SwerveVelocity(float strength, float speed) {
    if (maxSwerveSpeed <= 0.0f)
        return 0.0f;
    // Falls linearly with speed: strength 0.6 gives 3.6 at standstill, 1.8 at 150 and 0 from 300
    // up, with the default tunables.
    return strength * (maxSwerveSpeed - std::min(speed, maxSwerveSpeed)) / maxSwerveSpeed *
           swerveStrengthMultiplier;
}

void BikeController::StartWobble(float strength, bool mirrored) {
    // Must come first, because it zeroes the velocities set below.
    ResetSprings();
    // The cap applies before the sign: a mirrored hit of 0.9 becomes -0.6, giving a wobble
    // velocity of 0.228.
    float s = std::min(strength, kMaxHitStrength);
    if (mirrored)
        s = -s;
    wobble.velocity = s * wobbleStrengthMultiplier;
    const Bike* bike = rider ? rider->GetBike() : nullptr;
    swerve.velocity = SwerveVelocity(s, bike ? bike->GetSpeed() : 0.0f);
}

void BikeController::UpdateWoosySlowdown(float dt) {
    const GameSettings* settings = GameSettings::Instance();
    woosyTimer += dt;
    // The deceleration is added, so it has to be negative to slow the rider. A target already
    // below minWoosySpeed is left alone, and the max stops a long step from undershooting it.
    if (woosyTimer > settings->timeBeforeSpeedStartsToDropInWoosyState &&
        woosyTargetSpeed >= settings->minWoosySpeed)
        woosyTargetSpeed =
            std::max(woosyTargetSpeed + dt * settings->woosyStateDeceleration, settings->minWoosySpeed);
}
