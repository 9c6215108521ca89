/*
 * Works out a computer rider's controls. UpdateStrategy steps the strategy of the current mode and
 * then has a mode chosen; UpdateSteering turns the navigation's angle and speed into handlebar,
 * throttle and brake; PostUpdate applies the requested mode and copies the controls to the bike.
 * Steering goes either by formation or along the planned path, and a change between them carries
 * the aim point over as an offset. Strategies and navigations live from Attach or Reset until
 * Detach, hence the null checks. Speeds are in km/h, the braking sums in metres per second.
 */
#include "riders/ai/ComputerBikeController.h"

#include "core/GameModes.h"
#include "core/MathUtil.h"
#include "core/RiderStates.h"
#include "core/Serializer.h"
#include "game/DifficultySettings.h"
#include "game/GameParameters.h"
#include "game/GameSettings.h"
#include "physics/Bike.h"
#include "physics/BikeRiders.h"
#include "physics/BikeTrack.h"
#include "physics/BikeWatchdog.h"
#include "physics/Vehicle.h"
#include "riders/BikerManager.h"
#include "riders/Character.h"
#include "riders/ai/AiBendTable.h"
#include "riders/ai/AiCombatHitController.h"
#include "riders/ai/AiCombatStrategy.h"
#include "riders/ai/AiFormationNavigation.h"
#include "riders/ai/AiFormationStrategy.h"
#include "riders/ai/AiRaceNavigation.h"
#include "riders/ai/AiRaceStrategy.h"
#include "riders/ai/AiScoutStrategy.h"
#include "riders/ai/ComputerBikeAi.h"

#include <algorithm>
#include <cmath>

ComputerBikeController::Settings ComputerBikeController::settings;

namespace {

float Wrap01(float x) { return x - std::floor(x); }

constexpr float kKmhPerMs = 3.6f;

RaceType CurrentRaceType() { return RaceType(GameParameters::Instance()->raceType); }

} // namespace

// One explicit step of a damped follower. A steady input settles at input x gain / damping: 10
// with gain 2 and damping 4 gives 5. A step too long for the damping overshoots, so FilterSteering
// cuts the frame into slices.
float AiDampedValue::Step(float input, float dt) {
    value += (input * gain - damping * value) * dt;
    return value;
}

ComputerBikeController::ComputerBikeController(ComputerBikeAi* plannedPath) : plannedPath(plannedPath) {
    SetComputerControlled(1);
    if (plannedPath)
        plannedPath->SetLookAhead(0.0f);
    ResetSprings();
}

ComputerBikeController::~ComputerBikeController() { Detach(); }

// [SECTION] settings

void ComputerBikeController::Serialize(Serializer& s, const char* name) {
    s.BeginSection("ComputerBikeController", name);
    s.SerializeFloat("velocityBrakeFactor", velocityBrakeFactor);
    s.SerializeFloat("velocityAccelerationFactor", velocityAccelerationFactor);
    s.SerializeFloat("wobbleStiffness", wobbleStiffness);
    s.SerializeFloat("wobbleDamping", wobbleDamping);
    s.SerializeFloat("wobbleStrengthMultiplier", wobbleStrengthMultiplier);
    s.SerializeFloat("swerveStiffness", swerveStiffness);
    s.SerializeFloat("swerveDamping", swerveDamping);
    s.SerializeFloat("swerveStrengthMultiplier", swerveStrengthMultiplier);
    s.SerializeFloat("maxSwerveSpeed", maxSwerveSpeed);
    s.SerializeFloat("formationTorqueMultiplier", settings.formationTorqueMultiplier);
    s.SerializeFloat("formationFrictionMultiplier", settings.formationFrictionMultiplier);
    if (plannedPath)
        s.SerializeObject("ComputerBikeAI", plannedPath);
    const auto nested = [&s](const char* key, Object* object) {
        if (!object)
            return;
        s.Hint("popup", "");
        s.SerializeObject(key, object);
    };
    nested("AiRaceNavigation", raceNavigation.get());
    nested("AiFormationNavigation", formationNavigation.get());
    nested("AiFormationStrategy", formationStrategy.get());
    nested("AiCombatStrategy", combatStrategy.get());
    nested("AiScoutStrategy", scoutStrategy.get());
    nested("AiCombatHitController", hitController.get());
    s.SerializeFloat("scout distance", settings.scoutDistance);
    s.SerializeFloat("summoning nervousness", settings.summoningNervousness);
    s.SerializeFloat("combat vicinity", settings.combatVicinity);
    s.SerializeBool("enable combat mode", settings.enableCombatMode);
    s.SerializeFloat("minSkidEnergySteeringAdjust", settings.minSkidEnergySteeringAdjust);
    s.SerializeFloat("scaleSkidEnergySteeringAdjust", settings.scaleSkidEnergySteeringAdjust);
    s.SerializeFloat("steeringDamping", settings.steeringDamping);
    s.SerializeFloat("steeringSpring", settings.steeringSpring);
    s.SerializeFloat("curvatureDamping", settings.curvatureDamping);
    s.SerializeFloat("curvatureSpring", settings.curvatureSpring);
    s.SerializeFloat("curvatureSteerFactor", settings.curvatureSteerFactor);
    s.SerializeBool("smoothSteering", settings.smoothSteering);
    s.SerializeFloat("brakingDeceleration", settings.brakingDeceleration);
    s.EndSection();
}

// [SECTION] life

Character* ComputerBikeController::Rider() const { return static_cast<Character*>(rider); }

Bike* ComputerBikeController::RiddenBike() const { return rider ? rider->GetBike() : nullptr; }

bool ComputerBikeController::IsGangMember() const {
    return CurrentRaceType() == kRaceTypeGangWar && rider && rider->GetTeamLeader() != nullptr;
}

void ComputerBikeController::DeleteStrategies() {
    formationNavigation.reset();
    combatStrategy.reset();
    raceNavigation.reset();
    hitController.reset();
    scoutStrategy.reset();
    raceStrategy.reset();
    formationStrategy.reset();
}

// The old set goes as a whole before the new one is made, as the strategies are given raw pointers
// to the navigations; a navigation has to exist before the strategy that takes it. `resetPath`
// also drops the plan and its offset, which Reset asks for and Attach does not.
void ComputerBikeController::CreateStrategies(bool resetPath) {
    DeleteStrategies();
    formationNavigation = std::make_unique<AiFormationNavigation>(Rider());
    combatStrategy = std::make_unique<AiCombatStrategy>(Rider(), formationNavigation.get());
    if (resetPath && plannedPath)
        plannedPath->ResetPlanner();
    raceNavigation = std::make_unique<AiRaceNavigation>(Rider(), plannedPath);
    hitController = std::make_unique<AiCombatHitController>(Rider());
    scoutStrategy = std::make_unique<AiScoutStrategy>(Rider(), raceNavigation.get());
    raceStrategy = std::make_unique<AiRaceStrategy>(Rider(), raceNavigation.get());
    formationStrategy = std::make_unique<AiFormationStrategy>(Rider(), formationNavigation.get());
}

bool ComputerBikeController::Attach() {
    CreateStrategies(false);
    ClearCombat();
    SetStartMode();
    return true;
}

bool ComputerBikeController::Detach() {
    EndCombat();
    DeleteStrategies();
    return true;
}

bool ComputerBikeController::Reset() {
    EndCombat();
    ClearStuck();
    CreateStrategies(true);
    // Leave combat without its consequences.
    inCombat = false;
    combatTarget = nullptr;
    SetStartMode();
    ResetSprings();
    return true;
}

void ComputerBikeController::SettingsChanged() {
    if (raceStrategy)
        raceStrategy->ReapplyMode();
}

bool ComputerBikeController::TakeForceReplanRequest() {
    const bool requested = forceReplanRequest;
    forceReplanRequest = false;
    return requested;
}

void ComputerBikeController::OnRespawn() {
    // The slot is given up but the mode stays. The planned path is reset because it still leads
    // from the place before the respawn.
    if (currentMode == AI_MODE_FORMATION && formationStrategy)
        formationStrategy->ReleaseSlot();
    if (plannedPath)
        plannedPath->ResetPlanner();
}

void ComputerBikeController::UpdateEarly(float dt) {
    if (rider && !rider->IsInactive() && formationNavigation && KindOf(currentMode) == AI_STEERING_FORMATION)
        formationNavigation->Update(dt);
}

// [SECTION] strategy

void ComputerBikeController::UpdateStrategy(float dt) {
    if (disabled || !rider)
        return;
    if (!rider->IsRiding() || rider->GetState() != CHAR_STATE_RIDING) {
        if (inCombat)
            EndCombat();
        return;
    }
    switch (currentMode) {
    case AI_MODE_COMBAT:
        if (combatStrategy)
            combatStrategy->Update(dt);
        break;
    case AI_MODE_SCOUT:
        if (scoutStrategy)
            scoutStrategy->Update(dt);
        break;
    case AI_MODE_RACE:
        if (raceStrategy)
            raceStrategy->Update(dt);
        break;
    case AI_MODE_FORMATION:
        if (formationStrategy)
            formationStrategy->Update(dt);
        break;
    case AI_MODE_NONE:
        break;
    }
    // Runs after the strategy's step, so that the choice can go by this frame's result, and before
    // the hit controller, which is handed the combat state.
    ChooseMode(dt);
    if (hitController)
        hitController->Update(dt, inCombat, combatTarget);
}

// [SECTION] lean-over

float ComputerBikeController::LeanOverStep(float angle, bool leaning, float dt, bool* scrape) {
    *scrape = false;
    if (!leaning)
        return kNoLeanOver;
    // An angle above the restart value starts a new lean on a random side. The start angle must
    // not be 0, because the growth below multiplies: with a tilt speed of 2 and 0.05 s, 0.1
    // becomes 0.11 while 0 would stay 0.
    if (angle > kLeanOverRestart)
        return Random01() < 0.5f ? -kLeanOverStart : kLeanOverStart;
    if (std::fabs(angle) < kLeanOverGrowLimit)
        angle *= 1.0f + dt * GameSettings::Instance()->tiltSpeed;
    *scrape = std::fabs(angle) > kLeanOverScrape;
    return angle;
}

void ComputerBikeController::UpdateLeanOver(float dt) {
    Bike* bike = RiddenBike();
    if (!bike)
        return;
    bool scrape = false;
    bike->driverInput.leanOver = LeanOverStep(bike->driverInput.leanOver, leanOver, dt, &scrape);
    if (!rider)
        return;
    if (!leanOver)
        rider->StopScrapeSound();
    else if (scrape)
        rider->StartScrapeSound(dt);
}

// [SECTION] steering

float ComputerBikeController::RadiusOfTurn(float turn) {
    constexpr float kSampleSpacing = kCurvatureFar - kCurvatureNear;
    // An arc's radius is its length over its angle: 5 m turning by 0.1 radians give 50 m. The
    // radius keeps the turn's sign, and turns too small to divide by count as straight.
    return std::fabs(turn) <= kMinTurn ? kStraightRadius : kSampleSpacing / turn;
}

float ComputerBikeController::TurnRadius(const Vector3& nearDirection, const Vector3& farDirection) {
    return RadiusOfTurn(AiBendTable::TurnBetween(nearDirection, farDirection));
}

float ComputerBikeController::TightestTurnRadius(const std::array<float, kHeldStretches>& turns) {
    float tightest = kStraightRadius;
    for (const float turn : turns) {
        const float radius = RadiusOfTurn(turn);
        if (std::fabs(radius) < std::fabs(tightest))
            tightest = radius;
    }
    return tightest;
}

// The highest speed from which steady braking still meets the bend at its limit. The first stretch
// beyond the held ones counts as one step away, not none. A limit of 72 km/h is 20 m/s; with a
// deceleration of 5 and 20 m to go the cap is the root of 600, 24.5 m/s or about 88 km/h. A
// negative deceleration counts as 0 and leaves the bend's own limit.
float ComputerBikeController::BrakingCap(float limit, int stretch, float deceleration) {
    constexpr float kStep = kCurvatureFar - kCurvatureNear;
    const float twiceDeceleration = 2.0f * std::max(deceleration, 0.0f);
    const float bend = limit / kKmhPerMs;
    const float toIt = float(stretch + 1) * kStep;
    return std::sqrt(bend * bend + twiceDeceleration * toIt) * kKmhPerMs;
}

float ComputerBikeController::BrakingSpeedLimit(float heldLimit, std::span<const float> beyondLimits,
                                                float deceleration) {
    float limit = heldLimit;
    for (size_t i = 0; i < beyondLimits.size(); ++i)
        limit = std::min(limit, BrakingCap(beyondLimits[i], int(i), deceleration));
    return limit;
}

// How many stretches braking to a standstill would cover, rounded up: 108 km/h is 30 m/s, which a
// deceleration of 5 stops in 90 m, so 9 stretches of 10 m. The upper bound keeps the count within
// the arrays of SpeedLimitAhead.
int ComputerBikeController::BrakingStretches(float speed) {
    const float deceleration = settings.brakingDeceleration;
    if (!(deceleration > 0.0f))
        return 0;
    constexpr float kStep = kCurvatureFar - kCurvatureNear;
    const float metresPerSecond = std::max(speed, 0.0f) / kKmhPerMs;
    const float brakingDistance = metresPerSecond * metresPerSecond / (2.0f * deceleration);
    return std::min(kMaxBrakingStretches, int(std::ceil(brakingDistance / kStep)));
}

// Reads the turn from the directions of the road's centre line at both ends of the stretch instead
// of from the bend table. Places past the finish wrap into the new lap, and without a track the
// stretch counts as straight.
float ComputerBikeController::WalkedTurn(const Bike& bike, int stretch) {
    constexpr float kStep = kCurvatureFar - kCurvatureNear;
    const BikeTrack* track = BikeTrack::Get();
    const float length = track ? track->GetLength() : 0.0f;
    if (!(length > 0.0f))
        return 0.0f;
    const auto directionAt = [&](float metresAhead) {
        Vector3 direction;
        track->TrackSpaceToWorld(Wrap01(bike.trackPlace.lapFraction + metresAhead / length), 0.5f,
                                 &direction);
        return direction;
    };
    return AiBendTable::TurnBetween(directionAt(float(stretch) * kStep),
                                    directionAt(float(stretch + 1) * kStep));
}

// Finds the lowest speed cap ahead in passes: a rough one from the bend table, then an exact one
// for the stretches that could decide. When the rough cap lies well above `ceiling` it is returned
// as it stands, so a result above the ceiling is only good for taking the minimum of the two, as
// UpdateSteering does.
float ComputerBikeController::SpeedLimitAhead(const Bike& bike, float ceiling) const {
    const bool member = IsGangMember();
    const AiBendTable* bends = AiBendTable::Current();
    if (!bends)
        return CurvatureSpeedLimit(kStraightRadius, member);
    constexpr float kStep = kCurvatureFar - kCurvatureNear;
    constexpr float kStraightTurn = 0.0f;
    const float deceleration = settings.brakingDeceleration;
    // Past the braking distance from the bike's speed no bend can slow it.
    const int stretches = kHeldStretches + BrakingStretches(bike.GetSpeed());
    const auto limitOf = [member](float turn) { return CurvatureSpeedLimit(RadiusOfTurn(turn), member); };
    // 1. Each stretch's cap from the table: the held stretches' limits as they stand,
    // those beyond with what braking gains on the way to them.
    std::array<float, kHeldStretches + kMaxBrakingStretches> caps;
    // The count cannot pass the array's size, as BrakingStretches stops at kMaxBrakingStretches.
    // Later entries are never set, so the minimum below covers the filled part only.
    for (int i = 0; i < stretches; ++i) {
        const float limit = limitOf(bends->TurnAhead(bike.trackPlace.lapFraction, float(i) * kStep));
        caps[size_t(i)] = i < kHeldStretches ? limit : BrakingCap(limit, i - kHeldStretches, deceleration);
    }
    const float rough = *std::min_element(caps.begin(), caps.begin() + stretches);
    // 2. Well above the ceiling the cap cannot bind, whatever the table's error.
    if (rough > ceiling * (1.0f + AiBendTable::kCapError))
        return rough;
    // 3. The stretches that may hold the lowest cap are walked along the track, so that
    // a binding cap is the one the track directions give; the others count as straight.
    const float mayHold = rough * (1.0f + AiBendTable::kCapError) / (1.0f - AiBendTable::kCapError);
    std::array<float, kHeldStretches> heldTurns;
    std::array<float, kMaxBrakingStretches> beyondLimits;
    for (int i = 0; i < stretches; ++i) {
        // With a table error of 0.05 and a rough cap of 100, stretches with a cap up to about
        // 110.5 are walked. Above that the real cap is over 105 even if the table reads 5% too
        // high, while the roughly lowest stretch has at most 105.
        const float turn = caps[size_t(i)] <= mayHold ? WalkedTurn(bike, i) : kStraightTurn;
        if (i < kHeldStretches)
            heldTurns[size_t(i)] = turn;
        else
            beyondLimits[size_t(i - kHeldStretches)] = limitOf(turn);
    }
    // The walked limits beyond go in without the braking gain, as BrakingSpeedLimit adds it.
    const float heldLimit = CurvatureSpeedLimit(TightestTurnRadius(heldTurns), member);
    return BrakingSpeedLimit(heldLimit,
                             std::span<const float>(beyondLimits.data(), size_t(stretches - kHeldStretches)),
                             deceleration);
}

float ComputerBikeController::TurnRadiusAhead(const Bike& bike) const {
    const BikeTrack* track = BikeTrack::Get();
    const float length = track ? track->GetLength() : 0.0f;
    if (!(length > 0.0f))
        return kStraightRadius;
    Vector3 nearDirection, farDirection;
    track->TrackSpaceToWorld(Wrap01(bike.trackPlace.lapFraction + kCurvatureNear / length), 0.5f,
                             &nearDirection);
    track->TrackSpaceToWorld(Wrap01(bike.trackPlace.lapFraction + kCurvatureFar / length), 0.5f,
                             &farDirection);
    return TurnRadius(nearDirection, farDirection);
}

float ComputerBikeController::SteeringForAngle(float degrees) {
    const GameSettings* gameSettings = GameSettings::Instance();
    const float factor = GameParameters::Instance()->game_mode == kGameModeJackBike
                             ? gameSettings->jackitAiSteeringAngleFactor
                             : gameSettings->aiSteeringAngleFactor;
    // The setting is in radians, the angle in degrees. With a maximum of 0.5 radians, 28.6
    // degrees, and a factor of 1, an angle of 14.3 degrees gives half the handlebar.
    const float maxDegrees = gameSettings->aiMaxSteeringAngle * kRadToDeg;
    if (!(maxDegrees > 0.0f))
        return 0.0f;
    return std::clamp(degrees / maxDegrees * factor, -1.0f, 1.0f);
}

float ComputerBikeController::CurvatureSpeedLimit(float radius, bool gangMember) {
    float force = DifficultySettings::Instance()->GetMaxCentrifugalForce();
    if (gangMember)
        force *= kGangMemberForceFactor;
    // The braking code takes this root as km/h: a radius of 50 m with a force of 200 gives 100. A
    // gang member's factor acts on the force, so the speed changes by its square root.
    return std::sqrt(std::fabs(radius) * force);
}

// Takes the angle the short way round before clamping: 350 degrees become -10. A value that is not
// a number becomes 0, as the filter would otherwise carry it into later frames.
float ComputerBikeController::ClampTargetAngle(float degrees) {
    if (std::isnan(degrees))
        return 0.0f;
    const float wrapped = std::remainder(degrees, 360.0f);
    return std::clamp(wrapped, -kMaxTargetAngle, kMaxTargetAngle);
}

float ComputerBikeController::FilterSteering(float angle, float skidEnergy, float speed, float dt) {
    float gain = settings.steeringSpring;
    const float scale = settings.scaleSkidEnergySteeringAdjust;
    if (skidEnergy > settings.minSkidEnergySteeringAdjust && speed > kMinSteeringSpeedForSkid &&
        scale > 0.0f) {
        // The divisor is 1 at the threshold and grows by 1 per `scale`: with threshold 10, scale 5
        // and skid energy 20 it is 3, leaving a third of the gain. So the effect sets in without a
        // jump, and a sliding bike steers more gently.
        const float divisor = (skidEnergy - (settings.minSkidEnergySteeringAdjust - scale)) / scale;
        if (divisor > 0.0f)
            gain /= divisor;
    }
    steeringFilter.gain = gain;
    steeringFilter.damping = settings.steeringDamping;
    // A long frame is split into equal slices of at most kMaxFilterSlice, since one large step
    // could overshoot: 0.05 s at a limit of 0.02 s makes three.
    const int slices = dt > kMaxFilterSlice ? int(std::ceil(dt / kMaxFilterSlice)) : 1;
    const float slice = dt / float(slices) * kFilterTimeScale;
    for (int i = 0; i < slices; ++i)
        steeringFilter.Step(angle, slice);
    // The filter's own state is clamped, not just the result, so it does not build up past the
    // limit and lag on the way back.
    steeringFilter.value = std::clamp(steeringFilter.value, -kMaxTargetAngle, kMaxTargetAngle);
    smoothedSteering = steeringFilter.value;
    return steeringFilter.value;
}

float ComputerBikeController::TargetAngle() const {
    if (KindOf(currentMode) == AI_STEERING_FORMATION)
        return formationNavigation ? formationNavigation->GetSteeringAngle() : 0.0f;
    return raceNavigation ? raceNavigation->GetSteeringAngle() : 0.0f;
}

float ComputerBikeController::DesiredSpeed(float dt) const {
    if (KindOf(currentMode) == AI_STEERING_FORMATION && formationNavigation)
        return formationNavigation->GetDesiredSpeed(dt);
    return raceNavigation ? raceNavigation->GetDesiredSpeed() : AiRaceNavigation::kSpeedScale;
}

void ComputerBikeController::UpdateCurvatureLean(Bike& bike, float radius, float dt) {
    curvatureFilter.damping = settings.curvatureDamping;
    curvatureFilter.gain = settings.curvatureSpring;
    const float input = std::atan(2.0f / radius) * settings.curvatureSteerFactor * kRadToDeg;
    const float lean = curvatureFilter.Step(input, dt * kFilterTimeScale);
    if (Vehicle* vehicle = bike.GetVehicle())
        vehicle->curvatureInput = lean;
}

// The order matters. The controls are cleared first because the throttle branch of SetTargetSpeed
// leaves the brake alone. The stuck check still sees the target speed of the step before. The
// angle is clamped and smoothed before a hit's swerve is added, so the swerve passes the steering
// filter by.
void ComputerBikeController::UpdateSteering(float dt) {
    Bike* bike = RiddenBike();
    if (!bike || !rider->IsRiding())
        return;
    // 1. The controls start cleared.
    accelerator = 0.0f;
    brake = 0.0f;
    steering = 0.0f;
    boostButton = false;
    jump = false;
    // 2. Stuck?
    UpdateStuck(*bike, dt);
    // 3.-5. The target, the bend ahead.
    float angle = TargetAngle();
    const float radius = TurnRadiusAhead(*bike);
    UpdateCurvatureLean(*bike, radius, dt);
    angle = ClampTargetAngle(angle);
    // 6. Smoothed.
    if (settings.smoothSteering)
        angle = FilterSteering(angle, bike->effects.skidEnergy, bike->GetSpeed(), dt);
    // 7. A hit's swerve and wobble.
    angle += swerve.Update(dt);
    bike->driverInput.wobble = wobble.Update(dt);
    // 8. Onto the handlebar.
    steering = SteeringForAngle(angle);
    // 9.-10. The speed, held below what the tightest bend up to 25 m ahead allows and
    // slowing in time for the bends beyond.
    if (rider->IsWoosy()) {
        // Here the speed comes from the rider's own target alone: neither the navigation nor the
        // bends ahead have a say, and a target below 0 counts as 0.
        UpdateWoosySlowdown(dt);
        SetTargetSpeed(std::max(woosyTargetSpeed, 0.0f));
    } else {
        const float desired = DesiredSpeed(dt);
        SetTargetSpeed(std::min(desired, SpeedLimitAhead(*bike, desired)));
    }
    // 11. The hit controller's attack.
    TakeHitCommand();
}

void ComputerBikeController::TakeHitCommand() {
    if (!hitController)
        return;
    // The command is fetched before `noAttacks` is tested, so one that comes up while attacks are
    // off is dropped here.
    const int command = hitController->TakeCommand();
    if (command == AiCombatHitController::kNoCommand || noAttacks)
        return;
    PushCommand({command, 0.0f, 0});
    if (command == kCommandAimLeft)
        aimDirection = -0.5f * kPi;
    else if (command == kCommandAimRight)
        aimDirection = 0.5f * kPi;
    else if (command == kCommandAimAhead)
        aimDirection = 0.0f;
}

// [SECTION] stuck

void ComputerBikeController::ClearStuck() {
    sampleTimer = 0.0f;
    sampleDistance = 0.0f;
    sampleStarted = false;
    stuck = false;
}

// Adds up the way ridden over a sample time and calls the bike stuck when it is short although
// enough speed was asked for. The verdict holds until the next sample ends. A disabled watchdog
// restarts the sample but leaves the verdict, and in states other than riding the sample pauses.
void ComputerBikeController::UpdateStuck(Bike& bike, float dt) {
    BikeWatchdog* watchdog = bike.watchdog.get();
    if (watchdog && !watchdog->IsEnabled()) {
        sampleTimer = 0.0f;
        sampleDistance = 0.0f;
        sampleStarted = false;
    } else if (rider->GetState() == CHAR_STATE_RIDING) {
        if (!sampleStarted) {
            samplePosition = bike.position;
            sampleStarted = true;
        }
        sampleTimer += dt;
        if (sampleTimer > kStuckSampleTime) {
            stuck = sampleDistance < kStuckDistance && targetSpeed > kStuckMinTargetSpeed;
            sampleTimer = 0.0f;
            sampleDistance = 0.0f;
        } else {
            // The lengths of single steps are summed, so a bike going to and fro counts as moving
            // even if it ends where it began.
            sampleDistance += (bike.position - samplePosition).Length();
        }
        samplePosition = bike.position;
    }
    if (watchdog)
        watchdog->SetStuck(stuck);
}

// [SECTION] speed

void ComputerBikeController::SetTargetSpeed(float v) {
    targetSpeed = v;
    const Bike* bike = RiddenBike();
    const float s = std::max(bike ? bike->GetSignedSpeed() : 0.0f, 0.0f);
    float throttle = 1.0f;
    float brakeInput = 0.0f;
    // Both inputs grow with the distance from the target: 10 over it with a brake factor of 20
    // brakes by half. For targets from kAccelerationBelowSpeed up the throttle stays full until
    // the target is reached.
    if (s >= v)
        brakeInput = std::min(1.0f, (s - v) / velocityBrakeFactor);
    else if (v < kAccelerationBelowSpeed)
        throttle = std::min(1.0f, (v - s) / velocityAccelerationFactor);
    // No braking while jacking: a rider over its target gets full throttle instead.
    if (rider && rider->GetState() == CHAR_STATE_JACKING)
        brakeInput = 0.0f;
    if (brakeInput > 0.0f)
        SetBrake(brakeInput);
    else
        accelerator = throttle;
}

// [SECTION] modes

void ComputerBikeController::SetEngineLimitFor(AiMode mode) {
    const Bike* bike = RiddenBike();
    Vehicle* vehicle = bike ? bike->GetVehicle() : nullptr;
    if (!vehicle)
        return;
    // Cleared for every mode, so race ends up without a limit. The others get the engine's torque
    // and the first wheel's friction, each scaled by its formation multiplier.
    vehicle->ClearEngineLimit();
    if (mode == AI_MODE_RACE)
        return;
    const float friction = vehicle->wheels.data.wheel[0].friction;
    vehicle->SetEngineLimit(Vehicle::torqueScale * vehicle->engine.data.torque *
                                settings.formationTorqueMultiplier,
                            friction * settings.formationFrictionMultiplier);
}

void ComputerBikeController::SetStartMode() {
    const AiMode mode = IsGangMember() ? AI_MODE_SCOUT : AI_MODE_RACE;
    // Both modes are set, so the next ApplyMode sees no change; the engine limit therefore has to
    // be set here.
    currentMode = mode;
    requestedMode = mode;
    SetEngineLimitFor(mode);
}

void ComputerBikeController::SwitchSteeringKind(bool toFormation) {
    if (!raceNavigation || !plannedPath)
        return;
    const float ahead = raceNavigation->GetLookAheadDistance();
    if (toFormation) {
        // Formation steering starts from the path point the rider aims at.
        if (formationNavigation)
            formationNavigation->SetOffsetFromPoint(plannedPath->GetPathPoint(ahead));
        // A fight picks its side point at once.
        if (requestedMode == AI_MODE_COMBAT && combatStrategy)
            combatStrategy->TrackPoint(false, 0.0f);
        return;
    }
    // Path steering starts from the lateral where formation steering left off. The
    // formation's steering point lies its own look-ahead ahead (up to 100 m when fast
    // and skidding): taken as it stands, the path would shift that far along the road
    // and run off it in the next bend, so its lateral is taken at the path's look-ahead.
    const Vector3 from = formationNavigation && formationNavigation->GetTargetBike()
                             ? FormationPointAhead(ahead)
                             : plannedPath->GetPathPoint(ahead);
    // The path point at the look-ahead now falls on `from`; the offset then fades, which leads the
    // rider back to the planned line bit by bit.
    plannedPath->SetOffsetFromPoint(from, ahead);
}

// Joins the lap place that many metres ahead with the lateral the formation steers for. The caller
// has to make sure that the formation navigation exists; without a track or a bike its own target
// point is returned.
Vector3 ComputerBikeController::FormationPointAhead(float metresAhead) const {
    const BikeTrack* track = BikeTrack::Get();
    const Bike* bike = RiddenBike();
    const float length = track ? track->GetLength() : 0.0f;
    if (!bike || !(length > 0.0f))
        return formationNavigation->GetTargetPoint();
    return track->TrackSpaceToWorld(Wrap01(bike->trackPlace.lapFraction + metresAhead / length),
                                    formationNavigation->GetTargetLateral(), nullptr);
}

void ComputerBikeController::ApplyMode() {
    const RaceType raceType = CurrentRaceType();
    if (raceType == kRaceTypeTimeAttack)
        return;
    const bool toFormation = KindOf(requestedMode) == AI_STEERING_FORMATION;
    if (KindOf(requestedMode) != KindOf(currentMode)) {
        SwitchSteeringKind(toFormation);
    } else if (raceType == kRaceTypeGangWar && requestedMode != currentMode && toFormation) {
        // Combat and formation both steer by formation: hand over there and back.
        SwitchSteeringKind(false);
        // The call before put the path's offset on the formation's point; this one starts
        // formation steering anew from there, for the new mode.
        SwitchSteeringKind(true);
    }
    // Still compares with the old mode, so currentMode may change only after this block: it
    // releases the slot on leaving formation and renews the engine limit.
    if (requestedMode != currentMode) {
        if (currentMode == AI_MODE_FORMATION && formationStrategy)
            formationStrategy->ReleaseSlot();
        SetEngineLimitFor(requestedMode);
    }
    currentMode = requestedMode;
    if (plannedPath)
        plannedPath->SetFormationSteering(KindOf(currentMode) == AI_STEERING_FORMATION);
}

void ComputerBikeController::PostUpdate(float) {
    Bike* bike = RiddenBike();
    if (!bike)
        return;
    // A disabled controller keeps its mode, but its controls are still copied to the bike below.
    if (!disabled)
        ApplyMode();
    Bike::DriverInput& input = bike->driverInput;
    input.tuning[0] = kInputResponse[0];
    input.tuning[1] = kInputResponse[1];
    input.reverse = false;
    input.steering = steering;
    // One axis carries both, brake positive and throttle negative: an accelerator of 1 without
    // brake gives -1.
    input.pedal = brake - GetAccelerator();
    input.handbrake = hold;
}
