#pragma once
// The attack decision of one computer rider, made once a frame: a punch, club swing or
// finishing move at a rider within arm's reach, the jack of a woosy rider, a shotgun
// shot at a rider within 20 m, or a petrol bomb or grenade thrown ahead of a rider. In
// combat it also makes the rider glance at its target now and then. The result is one
// pending rider command (kNoCommand: none) that the computer controller takes every
// frame and queues; the rider carries it out. While a throw is lined up it warns the
// human target, and the thrower shows its aiming point.
//
// Each ComputerBikeController owns one and calls Update after its mode choice, only
// while the rider rides. Its random draws all come from the game's generator
// (Random01), so a seeded run repeats. The settings (section "combat strategy", nested
// under "AiCombatHitController") are shared by every instance, except the warning sound
// score.
//
// A throw runs: landing point and aim point in range -> target delay ("targetDelay"
// with half its spread either side) -> ready -> armed for 0.5 to 1 s -> command 33 ->
// hold-off 3 s and "throwIntervalTime" before the next one is lined up. A shot runs:
// best gun score above "aim at character score" -> gun target with 0.5 to 1.5 s of aim
// -> an aim command (25, 26, 27) whenever the sector changes -> command 24.
#include "core/Object.h"
#include "core/Vector.h"

class Character;
class Serializer;

class AiCombatHitController : public Object {
public:
    static constexpr int kNoCommand = 0xffff;
    // The aim direction before the first aim command.
    static constexpr int kNoAimDirection = 100;
    enum AimDirection : int { kAimLeft = -1, kAimAhead = 0, kAimRight = 1 };
    // Metres within which the shotgun is aimed at a rider.
    static constexpr float kGunRange = 20.0f;
    // Below this distance a rider's bearing is straight ahead.
    static constexpr float kMinBearingDistance = 1e-4f;
    // A throw score above this arms the throw.
    static constexpr float kArmScore = 0.2f;
    static constexpr float kThrowHoldOff = 3.0f;     // seconds after a throw
    static constexpr float kThrowWarningTime = 0.6f; // warning kept after a throw

    // Section "combat strategy": one set for all computer riders.
    struct Settings {
        float putGunAwayScore = 400.0f;
        float getGunOutScore = 600.0f;
        float aimAtCharacterScore = 800.0f;
        float humanTargettingPreference = 0.5f;
        float minTimeBetweenJacks = 180.0f; // seconds
        float maxGrenadeDistance = 20.0f;
        float maxMolotovDistance = 20.0f;
        float minProjectileLaunchAheadDistance = 4.0f;
        float maxWarningDistance = 100.0f;
        float maxWarningDistanceBehind = -50.0f;
        float grenadeTargetForward = 1.0f;
        float molotovTargetForward = 2.5f;
        float minimumThrowSpeedKph = 100.0f;
        float targetDelay = 3.0f;
        float targetDelayRandomVariation = 1.0f;
        float throwIntervalTime = 5.0f;
        float punchRangeMaxAlongBike = 1.1f;
        float punchRangeMinAlongBike = 0.3f;
        float punchRangeMaxOutFromBike = 2.8f;
        float punchRangeMinOutFromBike = 0.8f;
        float scoreHitThreshold = 0.1f;
        float hitProbability = 1.0f;
    };
    // Worked out from the reach settings by UpdateDerivedValues.
    struct Derived {
        float alongScale = 0.0f;
        float outScale = 0.0f;
        float reachSquared = 0.0f;
    };
    static Settings& GetSettings() { return settings; }
    static const Derived& GetDerived() { return derived; }
    // A reach whose maximum equals its minimum scales by 0 (logged once per call).
    static void UpdateDerivedValues();

    // The gun score of a rider at `local` (in the own bike's axes: x ahead, y up, z to
    // the right) `distance` metres away, before the human preference, and its sector.
    static float GunScore(const Vector3& local, float distance, int* direction);
    // The melee score of a rider at `local` in the own bike's axes; `left` when it is on
    // the left (or straight ahead).
    static float PunchScore(const Vector3& local, bool* left);

    explicit AiCombatHitController(Character* rider = nullptr);
    const char* GetClassName() const override { return "AiCombatHitController"; }
    void Serialize(Serializer& serializer, const char* name) override;
    // Every field to its start value; the derived values again.
    void Reset();

    // The frame's decision.
    void Update(float dt, bool inCombat, Character* target);
    // The pending attack command, taken; kNoCommand when there is none.
    int TakeCommand();

    // [SECTION] the steps of the frame
    // 1 when a throw at `candidate` is ready this frame, else 0; keeps the landing
    // point and the warning current.
    float GetThrowScore(Character& candidate);
    float GetThrowAimScore(const Character& candidate, float forward, float maxDistance);
    void WarnThrowTarget(Character& candidate);
    float GetGunScore(const Character& candidate, int* direction) const;
    float GetPunchScore(const Character& candidate, bool* left) const;
    void ChoosePunch(const Character& candidate, bool left);
    void UpdateThrow(float score, float dt);
    void SetAimDirection(int direction);
    void LookAtTarget(const Character& target, float gap);

    // [SECTION] state, for the controller's tests and tools
    int PeekCommand() const { return pendingCommand; }
    float GetAttackHoldOff() const { return attackHoldOff; }
    float GetThrowInterval() const { return throwInterval; }
    float GetThrowTargetDelay() const { return throwTargetDelay; }
    bool IsThrowArmed() const { return throwArmed; }
    float GetArmingDelay() const { return armingDelay; }
    Character* GetGunTarget() const { return gunTarget; }
    float GetAimTimer() const { return aimTimer; }
    int GetAimDirection() const { return aimDirection; }
    float GetLookTimer() const { return lookTimer; }
    const Vector3& GetLandingPoint() const { return landingPoint; }
    float GetLandingLead() const { return landingLead; }
    float projectileWarningSfxScore = 0.05f;

private:
    // The walk over every other rider: ranged, melee and jack choices; the best ranged
    // score and its rider and direction.
    void ChooseAttack(float dt, bool gangWar, bool shotgun, float* bestScore, Character** bestRider,
                      int* bestDirection);
    bool MayJack(const Character& candidate, bool gangWar) const;
    void UpdateGun(float bestScore, Character* bestRider, int bestDirection, float dt);
    void UpdateLook(float dt, Character* target);

    static Settings settings;
    static Derived derived;

    Character* rider = nullptr;
    int pendingCommand = kNoCommand;
    float attackHoldOff = 0.0f;
    float throwInterval = 0.0f;
    float lookTimer = 0.0f;
    Character* gunTarget = nullptr;
    float aimTimer = 0.0f;
    int aimDirection = kNoAimDirection;
    bool throwArmed = false;
    float armingDelay = 0.0f;
    float throwTargetDelay = -1.0f;
    Vector3 landingPoint;
    float landingLead = 0.0f;
};
