#pragma once
// The bike controller of a computer rider. It owns the rider's seven strategies and
// switches between four modes (race along the planned path, formation round the gang
// leader, scouting, combat); each frame the current mode's strategy sets a steering
// target and a speed, damped filters turn them into steering, throttle and brake, the
// bike may tip over slowly when asked, and a bike that does not move while it should
// is reported stuck to its watchdog, which puts it back on the road.
//
// Combat: a rider that stays near an opponent (a human in a race, the other team in
// gang war) grows interested in it, and one hit by a human is enough to anger it at
// full aggression; then it fights that opponent through the combat strategy until the
// fight lasts too long, the opponent gets away, the bike slows, it tires, or (a gang
// member) its leader is too far ahead. Only one computer rider fights an opponent at a
// time, and in gang war no chain of fights leads back to the attacker. Gang members
// ride in their leader's formation, scout ahead in traffic and run back after a fight;
// a gang leader that has the other team near summons its members.
//
// The biker manager runs UpdateEarly before physics and the four frame passes after it,
// for every driven computer rider, in this order: UpdateStrategy, UpdateLeanOver,
// UpdateSteering, PostUpdate. UpdateSteering sets the steering and the target speed
// (through SetTargetSpeed, which turns it into throttle or brake); PostUpdate carries
// out a requested mode change and writes the controls into the bike's driver input.
#include "core/GameModes.h"
#include "core/Vector.h"
#include "physics/BikeController.h"
#include "riders/RiderIds.h"

#include <array>
#include <memory>
#include <span>
#include <vector>

class AiCombatHitController;
class AiCombatStrategy;
class AiFormationNavigation;
class AiFormationStrategy;
class AiRaceNavigation;
class AiRaceStrategy;
class AiScoutStrategy;
class Bike;
class Character;
class ComputerBikeAi;

enum AiMode : int {
    AI_MODE_NONE = 0, // before the first start
    AI_MODE_COMBAT = 1,
    AI_MODE_SCOUT = 2,
    AI_MODE_RACE = 3,
    AI_MODE_FORMATION = 4,
};
inline constexpr int kAiModes = 5;

enum AiSteeringKind : int {
    AI_STEERING_NONE = 0,
    AI_STEERING_PATH = 1,      // the planned path through the race navigation
    AI_STEERING_FORMATION = 2, // a point beside another rider's bike
};

// The first-order damped value of the steering and curvature filters.
struct AiDampedValue {
    float value = 0.0f;
    float damping = 0.0f;
    float gain = 1.0f;
    // value += (input x gain - damping x value) x dt; the new value.
    float Step(float input, float dt);
};

class ComputerBikeController : public BikeController {
public:
    static constexpr float kMaxTargetAngle = 45.0f; // degrees either side
    // The bend ahead: the track directions this far ahead (metres) give the turn radius.
    static constexpr float kCurvatureNear = 20.0f;
    static constexpr float kCurvatureFar = 25.0f;
    static constexpr float kMinTurn = 0.001f; // radians between them; less is straight
    static constexpr float kStraightRadius = 1e20f;
    // The speed is held for the tightest bend from the bike to kCurvatureFar ahead, in
    // stretches of the same 5 m: the bend 20-25 m ahead alone lifts the limit as soon
    // as the bike is in the bend it was for (at 120 km/h into the second half of an
    // S-bend). The bends come from the level's bend table (AiBendTable), whose samples
    // span the same 5 m.
    static constexpr int kSpeedBendSamples = int(kCurvatureFar / (kCurvatureFar - kCurvatureNear)) + 1;
    static constexpr int kHeldStretches = kSpeedBendSamples - 1;
    // Braking ahead looks at most this many 5 m stretches past the held one (400 m: the
    // braking distance from 250 km/h at 6 m/s^2).
    static constexpr int kMaxBrakingStretches = 80;
    static constexpr float kGangMemberForceFactor = 3.0f;
    // The filters step in hundredths of the frame time; the steering filter in frame
    // slices of at most kMaxFilterSlice seconds, so that a long frame cannot make it
    // diverge.
    static constexpr float kFilterTimeScale = 0.01f;
    static constexpr float kMaxFilterSlice = 0.05f;
    static constexpr float kMinSteeringSpeedForSkid = 50.0f; // km/h
    // The driver input's two response values.
    static constexpr float kInputResponse[2] = {1.0f, 0.02f};
    static constexpr float kAccelerationBelowSpeed = 20.0f; // km/h
    // Stuck: moved less than this (metres) in a sample of this length (seconds) while
    // aiming faster than this (km/h).
    static constexpr float kStuckDistance = 0.5f;
    static constexpr float kStuckSampleTime = 1.0f;
    static constexpr float kStuckMinTargetSpeed = 30.0f;
    // Lean-over: the start angle, the restart above kLeanOverRestart, growth below
    // kLeanOverGrowLimit, the scrape above kLeanOverScrape (radians).
    static constexpr float kNoLeanOver = 1e9f;
    static constexpr float kLeanOverRestart = 3.14f;
    static constexpr float kLeanOverStart = 0.1f;
    static constexpr float kLeanOverGrowLimit = 1.57f;
    static constexpr float kLeanOverScrape = 1.0466666666666666f;
    // Aim directions of the hit controller's look commands.
    static constexpr int kCommandAimLeft = 25;
    static constexpr int kCommandAimRight = 26;
    static constexpr int kCommandAimAhead = 27;
    // Gang members' scout runs: the leader's commands, and the run ahead in traffic
    // (members take turns in windows of kScoutWindow seconds by the parity of their id).
    static constexpr float kScoutCommandSpeed = 6.0f; // m/s
    static constexpr float kTrafficScoutDistance = 50.0f;
    static constexpr float kTrafficScoutSpeed = 5.0f;
    static constexpr float kScoutWindow = 6.0f; // seconds
    // Combat.
    static constexpr float kHitCountDecay = 0.01f;     // per second
    static constexpr float kHitThreshold = 0.5f;       // hits, over the aggression
    static constexpr float kInterestThreshold = 10.0f; // over the aggression
    static constexpr float kInterestRate = 20.0f;      // per second at the opponent
    static constexpr float kMinAggression = 0.00001f;
    static constexpr float kTiredStamina = 0.2f;
    static constexpr float kTiredEndDelay = 3.0f;        // seconds
    static constexpr float kBoostingTargetClock = 40.0f; // the clock's rate while the target boosts
    static constexpr float kLeaderAheadLimit = 300.0f;   // metres a member's leader may get ahead
    // A member of a human leader far from the fight for the bandana hardly fights.
    static constexpr float kSeparatedCombatTime = 0.1f;
    static constexpr float kMinSummonDistance = 0.1f; // metres
    static constexpr float kSummonLevel = 1.0f;
    static constexpr int kNoOpponent = -1;

    // A rider's aggression A and longest combat T (seconds) in its role.
    struct CombatRole {
        float aggression = 1.0f;
        float combatTime = 0.0f;
    };

    // Class-wide settings (one set for all computer riders).
    struct Settings {
        float formationTorqueMultiplier = 1.0f;
        float formationFrictionMultiplier = 2.0f;
        float scoutDistance = 100.0f;
        float summoningNervousness = 0.05f;
        float combatVicinity = 20.0f;
        bool enableCombatMode = true;
        // Our vehicle's skid energy reads 50-120 in an ordinary fast bend (its skid
        // particles start at 10): from 10, the softened steering ran the riders wide.
        float minSkidEnergySteeringAdjust = 100.0f;
        float scaleSkidEnergySteeringAdjust = 10.0f;
        float steeringDamping = 1400.0f;
        float steeringSpring = 1000.0f;
        float curvatureDamping = 100.0f;
        float curvatureSpring = 50.0f;
        float curvatureSteerFactor = -5.0f;
        bool smoothSteering = true;
        // Braking ahead: a bend beyond the held stretch (kCurvatureFar) allows its own
        // limit plus what braking at "brakingDeceleration" (m/s^2) gains over the
        // distance to it, so the rider slows in time for it. Our bikes brake at about
        // 11 m/s^2 at full brake; the brake input grows with the over-speed, so a rider
        // that follows a falling target speed lags it, and 6 leaves room for that lag.
        // 0 or less looks no farther than the held stretch.
        float brakingDeceleration = 6.0f;
    };
    static Settings& GetSettings() { return settings; }
    // The harness's switch: no fight starts and attack commands are dropped (a fight
    // never changes a run).
    static inline bool noAttacks = false;

    explicit ComputerBikeController(ComputerBikeAi* plannedPath);
    ~ComputerBikeController() override;
    const char* GetClassName() const override { return "ComputerBikeController"; }

    // Section "ComputerBikeController": the two speed factors, the base controller's
    // wobble and swerve values, the planned path and the strategies as nested objects,
    // and the class-wide values.
    void Serialize(Serializer& serializer, const char* name) override;
    void Prepare(float) override {}
    void UpdateEarly(float dt) override;
    bool Attach() override;
    bool Detach() override;
    bool Reset() override;
    void SettingsChanged() override;
    void OnRespawn() override;
    // A human attacker's hit counts towards anger; then the base's wobble and swerve.
    void OnHit(float strength, BikeRider* attacker, bool mirrored) override;
    // A gang member's orders: "scout forward", "change formation", "scout back".
    void OnCommand(const char* text) override;
    // False unless scouting; then whether the run is still going out.
    bool GetScoutDirection(bool* forward) override;
    // The flag-exchange request, taken by the next race strategy made here.
    void ForceReplan(float) override { forceReplanRequest = true; }

    void UpdateStrategy(float dt);
    void UpdateLeanOver(float dt);
    void UpdateSteering(float dt);
    void PostUpdate(float dt);
    // Throttle or brake for the target speed v (km/h) at the bike's speed.
    void SetTargetSpeed(float v);
    void ApplyMode();
    void SwitchSteeringKind(bool toFormation);
    void SetStartMode();
    void RequestMode(AiMode mode) { requestedMode = mode; }

    // The aggression and combat time of this rider's role (the difficulty settings).
    CombatRole GetCombatRole() const;
    // Starts a fight when combat is on, the target may be attacked and the rider is not
    // woosy; true when it started.
    bool StartCombat(Character* target);
    void EndCombat();
    // No other computer rider fights the target, and in gang war no chain of fights
    // from the target leads back to this rider.
    bool MayAttack(const Character* target) const;
    // Members take turns at scouting in traffic: this id's window is on.
    static bool IsScoutWindow(int id, float totalTime);

    // The steering for a target angle (degrees, right positive), with the game
    // settings' steering angle rules.
    static float SteeringForAngle(float degrees);
    // The speed limit (km/h) of a turn of that radius (metres), tripled force for a
    // gang-war member.
    static float CurvatureSpeedLimit(float radius, bool gangMember = false);
    // The turn radius from two track directions 5 m apart: positive for a bend to the
    // left, so that the curvature lean ("curvatureSteerFactor" below 0) steers into it.
    static float TurnRadius(const Vector3& nearDirection, const Vector3& farDirection);
    // The same from the change of heading over the 5 m (radians, AiBendTable's turn).
    static float RadiusOfTurn(float turn);
    // The tightest turn radius of the consecutive 5 m stretches from the bike on, from
    // their turns.
    static float TightestTurnRadius(const std::array<float, kHeldStretches>& turns);
    // The speed (km/h) the bike may ride now: `heldLimit` (km/h) for the road up to
    // kCurvatureFar, and for each 5 m stretch beyond, `beyondLimits[i]` (km/h) for the one
    // starting (i + 5) x 5 m ahead, that limit plus what braking at `deceleration` (m/s^2)
    // gains on the way to it, sqrt(v^2 + 2ad): d = 5 m for the stretch 25-30 m ahead,
    // which becomes the held stretch 20-25 m 5 m later.
    static float BrakingSpeedLimit(float heldLimit, std::span<const float> beyondLimits, float deceleration);
    // One term of it: the limit (km/h) of the stretch `stretch` beyond the held ones (0:
    // the one 25-30 m ahead) plus what braking at `deceleration` gains on the way.
    static float BrakingCap(float limit, int stretch, float deceleration);
    // The 5 m stretches beyond the held ones that braking from `speed` (km/h) at
    // "brakingDeceleration" reaches, at most kMaxBrakingStretches.
    static int BrakingStretches(float speed);
    // The speed limit (km/h) of the road ahead of the bike: the tightest bend up to
    // kCurvatureFar, and the bends beyond it less what braking gains on the way, as far
    // as braking from the bike's speed reaches (farther bends cannot slow it). The
    // level's bend table gives every stretch's limit; the few that may set a limit at or
    // below `ceiling` (the speed the rider wants) are walked along the track directions,
    // so that a limit that binds is the one the track gives. A limit above the ceiling
    // is the table's.
    float SpeedLimitAhead(const Bike& bike, float ceiling) const;
    // The turn (radians) of 5 m stretch `stretch` from the bike on (0 starts at the
    // bike), from the installed track's directions.
    static float WalkedTurn(const Bike& bike, int stretch);
    // A target angle into [-180, 180] and then [-45, 45]; NaN counts as 0.
    static float ClampTargetAngle(float degrees);
    // One frame of the steering filter towards `angle`: the gain from the skid energy,
    // the step in slices; the result is clamped to +-45.
    float FilterSteering(float angle, float skidEnergy, float speed, float dt);
    // One frame of the lean-over angle (riderless tipping); the scrape sound follows.
    static float LeanOverStep(float angle, bool leaning, float dt, bool* scrape);

    ComputerBikeAi* GetPlannedPath() const { return plannedPath; }
    AiRaceNavigation* GetRaceNavigation() const { return raceNavigation.get(); }
    float GetTargetSpeed() const { return targetSpeed; }
    float GetSmoothedSteering() const { return smoothedSteering; }
    bool IsStuck() const { return stuck; }
    AiMode GetMode() const { return currentMode; }
    AiMode GetRequestedMode() const { return requestedMode; }
    bool HasForceReplanRequest() const { return forceReplanRequest; }
    // The flag-exchange request, cleared; the race strategy takes it when it falls back.
    bool TakeForceReplanRequest();
    AiRaceStrategy* GetRaceStrategy() const { return raceStrategy.get(); }
    AiFormationNavigation* GetFormationNavigation() const { return formationNavigation.get(); }
    AiFormationStrategy* GetFormationStrategy() const { return formationStrategy.get(); }
    AiCombatStrategy* GetCombatStrategy() const { return combatStrategy.get(); }
    AiScoutStrategy* GetScoutStrategy() const { return scoutStrategy.get(); }
    bool IsInCombat() const { return inCombat; }
    Character* GetCombatTarget() const { return combatTarget; }
    float GetCombatTime() const { return combatTime; }
    float GetHitCount() const { return hitCount; }
    BikeRider* GetLastHumanAttacker() const { return lastHumanAttacker; }
    float GetCombatInterest(int id) const { return id >= 0 && id < kMaxRiders ? combatInterest[id] : 0.0f; }
    int GetLastOpponent() const { return lastOpponent; }
    float GetSummoningLevel() const { return summoningLevel; }

    // The rider finished its race and rides on under the computer.
    bool finishedRacer = false;
    float velocityBrakeFactor = 40.0f;
    float velocityAccelerationFactor = 20.0f;
    bool disabled = false;
    // Set: the riderless bike tips over slowly.
    bool leanOver = false;

private:
    Character* Rider() const;
    Bike* RiddenBike() const;
    bool IsGangMember() const;
    AiSteeringKind KindOf(AiMode mode) const { return steeringKinds[mode]; }
    void CreateStrategies(bool resetPath);
    void DeleteStrategies();
    void ClearCombat();
    void ChooseMode(float dt);
    void ChooseGangLeaderProfile();
    void Summon();
    void ScoutInTraffic();
    void EndScoutRun();
    void UpdateCombat(float dt);
    // Not in combat: a human's hits or the interest in a near opponent start a fight.
    void LookForCombat(const CombatRole& role, float dt);
    // In combat: false when the fight is to end.
    bool KeepCombat(const CombatRole& role, float dt);
    // The riders the interest grows for (the skip list of the combat rules).
    bool MayInterest(const Character& other, RaceType raceType) const;
    // The turn radius of the stretch kCurvatureNear to kCurvatureFar ahead of the bike.
    float TurnRadiusAhead(const Bike& bike) const;

    // The curvature lean for the turn radius ahead, into the vehicle.
    void UpdateCurvatureLean(Bike& bike, float radius, float dt);
    float TargetAngle() const;
    float DesiredSpeed(float dt) const;
    // The stuck samples, copied into the bike's watchdog.
    void UpdateStuck(Bike& bike, float dt);
    void ClearStuck();
    void TakeHitCommand();
    void SetEngineLimitFor(AiMode mode);
    // The formation steering point's lateral that many metres ahead of the bike.
    Vector3 FormationPointAhead(float metresAhead) const;

    ComputerBikeAi* plannedPath;
    std::unique_ptr<AiFormationNavigation> formationNavigation;
    std::unique_ptr<AiCombatStrategy> combatStrategy;
    std::unique_ptr<AiRaceNavigation> raceNavigation;
    std::unique_ptr<AiCombatHitController> hitController;
    std::unique_ptr<AiScoutStrategy> scoutStrategy;
    std::unique_ptr<AiRaceStrategy> raceStrategy;
    std::unique_ptr<AiFormationStrategy> formationStrategy;
    // Stuck detection.
    Vector3 samplePosition;
    bool sampleStarted = false;
    float sampleTimer = 0.0f;
    float sampleDistance = 0.0f;
    bool stuck = false;
    // Steering.
    float smoothedSteering = 0.0f;
    AiDampedValue steeringFilter;
    AiDampedValue curvatureFilter;
    float targetSpeed = 0.0f;
    AiMode requestedMode = AI_MODE_NONE;
    AiMode currentMode = AI_MODE_NONE;
    AiSteeringKind steeringKinds[kAiModes] = {AI_STEERING_NONE, AI_STEERING_FORMATION, AI_STEERING_PATH,
                                              AI_STEERING_PATH, AI_STEERING_FORMATION};
    // Combat.
    float combatInterest[kMaxRiders] = {};
    Character* combatTarget = nullptr;
    float hitCount = 0.0f;
    BikeRider* lastHumanAttacker = nullptr;
    float combatEndTimer = 0.0f;
    float combatTime = 0.0f;
    int lastOpponent = kNoOpponent;
    float retargetCooldown = 0.0f;
    bool inCombat = false;
    float summoningLevel = 0.0f;
    float aimDirection = 0.0f;
    bool forceReplanRequest = false;

    static Settings settings;
};
