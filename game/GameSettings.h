/*
 * Declares two independent records whose public fields hold the tunables in memory and whose
 * Serialize methods connect them with a Serializer. A record is usable as soon as it is
 * constructed, and a later Serialize can replace the fields that have a key. The fields stand in
 * the same order as the keys, so the declarations and the Serialize calls can be compared side by
 * side. A field, its default and its Serialize line belong together and should change together.
 */
#pragma once
// The two global records of gameplay tunables: damage, combat, crashes, scores,
// boost, weapons, jacking, slow motion, ragdolls, respawns, target arrows, impact
// sounds and the computer riders' stop rules. They hold values only; the bikes,
// riders, weapons, HUD and AI read the fields where they need them. Both live in
// cast "global" ("Game Settings", "Game Settings 2") and are read from "global.txt";
// the constructor values fill whatever the file leaves out.
//
// The keys are written exactly as the file holds them, trailing blank and
// misspellings included ("Min force for health damage ", "woosy", "targetted",
// "Adtv", "pointsbeatLaptime"). GameSettings has two nested sections titled
// "collision damage": the crash values, and after the "popup" hint the target arrows.
#include "core/Color.h"
#include "core/Object.h"
#include "core/Singleton.h"
#include "core/Vector.h"

// The fields are plain public data with no setters, so a write does not notify anything or
// recompute other values. Code that changes a field at run time changes it for whoever reads this
// instance next.
class GameSettings : public Singleton<GameSettings>, public Object {
public:
    // Public so that tools and tests can make a fresh record with the constructor values.
    GameSettings();

    // Works on the fields in place. Those without a key are left as they are, so a second load
    // does not bring them back to their defaults.
    void Serialize(Serializer& serializer, const char* name) override;
    // Returns the same text that Serialize passes to BeginSection as its first argument; keep the
    // two equal.
    const char* GetClassName() const override { return "GameSettings"; }

    // The frame time is divided by this while player 1 is woozy (no key).
    float woozySlowDownFactor = 2.0f;

    // A default of 0 here and in the fields below marks values that get a non-zero setting from
    // the file or not at all.
    float impulseHitStrength = 0.0f;
    float upComponent = 0.0f;
    float healthRecRateAiGang = 0.01f;
    float healthRecRateAiRace = 0.01f;
    float woosyRecoveryLevel = 0.0f;
    // The enemy values are one and a half times these: 0.3 * 1.5 = 0.45, in race and gang play
    // alike.
    float hitHealthDamageRace = 0.3f;
    float enemyHitHealthDamageRace = 0.45f;
    float hitHealthDamageGang = 0.3f;
    float enemyHitHealthDamageGang = 0.45f;
    float headHeight = 0.0f;
    float bodyHeight = 0.0f;
    float maxCombatDistanceMetres = 0.0f;
    float averageTimeBetweenHits = 0.0f;
    float hitIntervalSpread = 0.0f;
    float minCombatModeSpeedKph = 0.0f;
    float minTimeBetweenCombatWithSameCharacter = 0.0f;
    float gameElementDisplayDistance = 300.0f;
    float bandanaHumanPickUpDistance = 200.0f;
    // Fifty times the human distance of 200, so the two are not meant to be read as one shared
    // setting.
    float bandanaAiPickUpDistance = 10000.0f;
    float steeringDistance = 9.0f;
    float steeringDistanceSpeedFactor = 1000.0f;
    float jackitSteeringDistance = 4.0f;
    float aiFinishingMoveProbability = 0.2f;
    float cameraSpeedDistortionFactor = 0.2f;
    float cameraSpeedDistortionMinSpeed = 20.0f;
    float cameraSpeedDistortionMaxSpeed = 200.0f;
    float cameraSpeedDistortionPower = 2.0f;
    float cameraBoostDistortionMinSpeed = 20.0f;
    float cameraBoostDistortionFactor = 0.2f;
    float cameraDistortionSmoothing = 0.0f;
    float minForceForHealthDamage = 0.2f;
    float healthDamageFactor = 0.2f;
    float minSpeedToCrash = 20.0f;
    float aiTrafficMinSpeedToCrash = 10.0f;
    float crashSpeedFactorY = 1.0f;
    float crashType2Factor = 1.2f;
    float crashType3Factor = 1.5f;
    float vortanUnlockScore = 50000.0f;
    float orvanUnlockScore = 25000.0f;
    // The index is the number in the key, so the order must not change: entry 0 is "Character 0
    // unlock pts" at 350000. The scores are not sorted, and entries 3, 6 and 10 are 0.
    float characterUnlockPoints[11] = {350000.0f, 250000.0f, 70000.0f, 0.0f,      130000.0f, 300000.0f,
                                       0.0f,      90000.0f,  40000.0f, 200000.0f, 0.0f};
    float minBoost = 0.25f;
    // Boost is used four times as fast as it is restored: 0.1 / 0.025 = 4. Changing one of the two
    // speeds shifts that balance.
    float boostRestoreSpeed = 0.025f;
    float boostUseSpeed = 0.1f;
    float criticalSpeedScore = 10.0f;
    float criticalSpeedScoreTime = 1.0f;
    float wildHorseTime = 8.0f;
    float pointsPunch = 20.0f;
    float pointsWeaponPickup = 20.0f;
    float pointsHitEnemyClub = 30.0f;
    float pointsKnockOffEnemy = 40.0f;
    float pointsHitEnemySpecial = 50.0f;
    float pointsHitCriticalSpeed = 100.0f;
    float pointsAboveCriticalSpeed = 1.0f;
    float pointsPerformWheelie = 120.0f;
    float pointsbeatLaptime = 130.0f;
    float pointsJack = 450.0f;
    float pointsFinishingMove = 550.0f;
    float pointsFinish1st = 1000.0f;
    float pointsFinish2nd = 700.0f;
    float pointsFinish3rd = 300.0f;
    float pointsTrackUnlocked = 5000.0f;
    float pointsBikeUnlocked = 2000.0f;
    float thresholdForRandomLaughter = 0.5f;
    float thresholdForHithardTaunt = 0.25f;
    float criticalSpeedMinTime = 5.0f;
    int numWoozyHitsToFallOff = 2;
    float distanceForFadingOf3dHud = 50.0f;
    float playerHitFadeHudTime = 4.0f;
    float fallOffResetTimeHumanGangWar = 3.0f;
    float fallOffResetTimeHumanRace = 3.0f;
    float fallOffResetTimeAiGangWar = 3.0f;
    // Twice the other three reset times, which start at 3.
    float fallOffResetTimeAiRaceMode = 6.0f;
    float preRunTime = 4.0f;
    float afterPreRunTime = 6.0f; // no key; kept beside "preRunTime"
    float recoveryAdd = 0.2f;
    float recoveryDecreaseSpeed = 0.6f;
    float waggleDecay = 0.25f;
    float waggleEffect = 0.2f;
    float waggleMax = 5.0f;
    float initialScreenTime = 8.0f;
    // Entries 0 and 1 start at 0 and 1, the other sixteen at 100. If the array grows without new
    // initialisers, C++ sets the added entries to 0, not 100.
    float bikePercentages[18] = {0.0f,   1.0f,   100.0f, 100.0f, 100.0f, 100.0f, 100.0f, 100.0f, 100.0f,
                                 100.0f, 100.0f, 100.0f, 100.0f, 100.0f, 100.0f, 100.0f, 100.0f, 100.0f};
    float bikeGangPercentages[18] = {100.0f, 100.0f, 100.0f, 100.0f, 100.0f, 100.0f, 100.0f, 100.0f, 100.0f,
                                     100.0f, 100.0f, 100.0f, 100.0f, 100.0f, 100.0f, 100.0f, 100.0f, 100.0f};
    float player3dHudHeight = 0.0f;
    float other3dHudHeight = 1.6f;
    float boostAddFinishMove = 1.0f;
    float boostAddBeatLap = 0.3f;
    float boostAddCollectWeapon = 0.2f;
    float boostAddWeapon = 0.1f;
    float boostAddKick = 0.05f;
    float boostAddJacking = 0.7f;
    float boostAddWildHorse = 0.3f;
    float boostAddCriticalSpeed = 0.3f;
    float boostAddCrate = 1.0f;
    float tiltSpeed = 4.0f;
    float mp3dHudHeightOffset = 0.8f;
    float mp3dHudScale = 0.8f;
    float minWoosySpeed = 20.0f;
    float timeBeforeSpeedStartsToDropInWoosyState = 2.0f;
    float woosyStateDeceleration = -3.0f;
    float timeBeforeAutoSpawn = 5.0f;
    float timeBetweenAutoSpawn = 2.0f;
    // The three numbers are the velocity's components, not a speed and an angle. Their combined
    // length is the square root of 20 * 20 + 7 * 7 = 449, about 21.2; the grenade starts with the
    // same vector.
    Vector3 petrolBombVelocity = Vector3(20.0f, 7.0f, 0.0f);
    Vector3 grenadeVelocity = Vector3(20.0f, 7.0f, 0.0f);
    bool targettedGrenade = false;
    bool targettedPetrolBomb = false;
    float molotovIndicatorOffset = -10.0f;
    float bolaTargetSeekRange = 100.0f;
    float bolaHumanPreference = 2.0f;
    float bolaMinThrowSpeed = 10.0f;
    float bolaMaxThrowSpeed = 80.0f;
    float bolaMaxThrowTime = 3.0f;
    bool fullAiSearch = false;
    int gunAmmunition = 2;
    int grenadeAmmunition = 3;
    int molotovAmmunition = 3;
    float humanFireExplosionRadius = 4.0f;
    float aiFireExplosionRadius = 4.0f;
    float molotovRoadFireLifeSpan = 5.0f;
    float molotovImmunityTime = 1.0f;
    float maxMolotovRoadFires = 2.0f;
    // An angle in radians: 0.785398 is pi / 4, or 45 degrees. A file value in degrees would be far
    // too large.
    float aiMaxSteeringAngle = 0.785398f;
    float aiSteeringAngleFactor = 1.0f;
    float jackitAiSteeringAngleFactor = 0.85f;
    bool aiTeamMembersKillable = false;
    bool humanTeamMembersKillable = false;
    bool loseBandanaIfCrashed = false;
    Vector3 crateSize = Vector3(2.0f, 2.0f, 2.0f);
    float crateRespawnDelay = 10.0f;
    float minJackingRange = 6.0f;
    float maxJackingRange = 20.0f;
    float minAiJackingRange = 6.0f;
    float maxAiJackingRange = 20.0f;
    // The steering input is clamped to +-steeringLimit; a file may set 0..kMaxSteeringLimit.
    static constexpr float kMaxSteeringLimit = 10.0f;
    // With the default of 1, an input of 1.4 becomes 1 and -1.4 becomes -1. A limit of 0.5 would
    // cut both to half, and 0 would leave no steering at all.
    float steeringLimit = 1.0f;
    float skidEnergySmoothSpring = 0.1f;
    float skidEnergySmoothDamp = 0.7f;
    bool slowMotionJacking = true;
    // The world's factor is 12.5 times the character's, 25 against 2, so the two are scaled
    // separately.
    float slowMotionFactorCharacter = 2.0f;
    float slowMotionFactorWorld = 25.0f;
    float lightningWidth = 0.3f;
    float extraTimeForPlayer2 = 30.0f;
    float sparkMinCollVel = 1.0f;
    float sparkCollVelFact = 0.8f;
    float bikeParticlesDisplayDistance = 50.0f;
    // Gang war has its own pair of times. Both pairs start at 2 to 5, and in each the minimum has
    // to stay below the maximum.
    float minAiJackTimeGangWar = 2.0f;
    float maxAiJackTimeGangWar = 5.0f;
    float minAiJackTime = 2.0f;
    float maxAiJackTime = 5.0f;
    float ragdollAirResistance = 0.005f;
    float ragdollAirResistanceDelay = 0.3f;
    float crashingBikeAirResistance = 0.005f;
    float crashingBikeAirResistanceDelay = 0.3f;
    float ragdollStiffnessDefault = 0.3f;
    float ragdollStiffnessGrenade = 0.0f;
    float ragdollStiffnessJack = 0.0f;
    float dangerousDronesTime = 10.0f;
    float jumpDistanceToNitro = 0.02f;
    float jumpDistanceMinimumForNitro = 5.0f;
    float respawnSpeedFactor = 0.66f;
    float respawnMaxSpeed = 100.0f;
    float crashingBikeFriction = 0.2f;
    float crashingBikeRestitution = 0.05f;
    float maxGwSeparationForAiCombat = 400.0f;
    bool circleVisible = true;
    bool arrowCycleDirection = false;
    bool arrowAdtvTransparency = true;
    // The colours have no initialiser here because the GameSettings constructor sets them, so look
    // there for their defaults.
    Color arrowHumanAimOn;
    Color arrowHumanAimOff;
    Color arrowHumanFlyOn;
    Color arrowHumanFlyOff;
    Color arrowAiAimOn;
    Color arrowAiAimOff;
    Color arrowAiFlyOn;
    Color arrowAiFlyOff;
    float wheelieBoostDelay = 0.5f;
    float stoppieBoostDelay = 0.5f;
    // These start at 0 and false, so code that uses one should treat that as its neutral setting.
    float debugFloatValue1 = 0.0f;
    float debugFloatValue2 = 0.0f;
    float debugFloatValue3 = 0.0f;
    float debugFloatValue4 = 0.0f;
    int debugIntValue1 = 0;
    int debugIntValue2 = 0;
    bool debugBoolValue1 = false;
    bool debugBoolValue2 = false;
    float boostMoveUpInMainCam = 0.2f;
    float woozyRecoveryHitMultiply = 0.5f;
    Vector3 ragdollImpulseMultiplier = Vector3(1.0f, 1.0f, 1.0f);
    // This and the multiplier below start at 20 on each axis, while ragdollImpulseMultiplier
    // starts at 1, which leaves a multiplied value unchanged.
    Vector3 ragdollAngularImpulseRange = Vector3(20.0f, 20.0f, 20.0f);
    Vector3 ragdollAngularImpulseMultiplier = Vector3(20.0f, 20.0f, 20.0f);
    float recoveryBarFlashMultiplier = 1.0f;

private:
    // Serialize's groups of keys, in the file's order.
    void SerializeCombat(Serializer& s);
    // Opens a nested section, as do SerializeCrashDamage and SerializeTargetArrows; the other
    // helpers write straight into the section that Serialize has open. They are private because
    // they rely on that section being open.
    void SerializeCameraDistortion(Serializer& s);
    void SerializeCrashDamage(Serializer& s);
    void SerializeScoresAndBoost(Serializer& s);
    void SerializeRidersAndHud(Serializer& s);
    void SerializeWeapons(Serializer& s);
    void SerializeAiJackingAndEffects(Serializer& s);
    void SerializeRagdollsAndRespawns(Serializer& s);
    void SerializeTargetArrows(Serializer& s);
    void SerializeLateValues(Serializer& s);
};

// Has the same shape as GameSettings but is a separate singleton with its own section, so a new
// field belongs to the record whose Serialize lists its key.
class GameSettings2 : public Singleton<GameSettings2>, public Object {
public:
    // Can be defaulted because each field below has an initialiser, with no colours left to set in
    // a body.
    GameSettings2() = default;

    void Serialize(Serializer& serializer, const char* name) override;
    const char* GetClassName() const override { return "GameSettings2"; }

    // The three sizes start with the same numbers: speeds from 5 to 15 and volumes from 0.33 to 1.
    // They sound different by these values just when the file sets them apart.
    float smallMinImpactSpeedToMakeSound = 5.0f;
    float smallMaxImpactSpeedToMakeSound = 15.0f;
    float smallMinImpactVolume = 0.33f;
    float smallMaxImpactVolume = 1.0f;
    float medMinImpactSpeedToMakeSound = 5.0f;
    float medMaxImpactSpeedToMakeSound = 15.0f;
    float medMinImpactVolume = 0.33f;
    float medMaxImpactVolume = 1.0f;
    float largeMinImpactSpeedToMakeSound = 5.0f;
    float largeMaxImpactSpeedToMakeSound = 15.0f;
    float largeMinImpactVolume = 0.33f;
    float largeMaxImpactVolume = 1.0f;
    bool stopAfterCrash = false;
    bool stopIfWayBlocked = true;
    bool stopIfPlayerInZone = true;
    float scoutingAiSlowDown = 1.0f;
    bool humansCanScoreTwiceOnSameCheckPoint = true;
    float afterScoreTwice = 5.0f;       // no key; read by the riders
    float attackCommandInterval = 5.0f; // no key; a gang leader's attack call at most this often
    float respawnMetresBackObstacle = 50.0f;
    float respawnMetresBackTraffic = 20.0f;
    // Negative, unlike the 50 and 20 above. Taken as a distance back, -250 points 250 forwards, so
    // code that uses it must not assume a positive number.
    float respawnMetresBackTimedAssault = -250.0f;
    // Three times the AI's look-ahead time of 1 below.
    float respawnTimeAheadCheck = 3.0f;
    float aiRespawnTimeAheadCheck = 1.0f;
    float respawnMetresAheadCheck = 100.0f;
    float respawnMetresBackIterated = 6.0f;
    float failJackAIRespawnDistance = 0.5f;
    float finishingMoveDistanceWindows = 2.0f;
    float finishingMoveDistance = 3.5f;
};
