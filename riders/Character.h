#pragma once
// One rider of the race, human or computer: the person on a bike. It joins its bike
// (not owned), the controller that steers it (owned), the puppet that shows the body
// (owned) and a ragdoll of the shared pool (not owned); it keeps the rider's state,
// stamina, weapon, timers and its race progress. Its position and rotation are the
// RenderObject's, following the bike every frame (UpdateTransform).
//
// Life: built inactive in CHAR_STATE_NONE; the participant set-up calls CreatePuppet,
// SetController and SetBike, hands it to the biker manager and activates it. "race
// start" moves it to riding. The biker manager's Clear calls ReleaseAll before it
// deletes the rider; the destructor releases what is left (tests, error paths).
//
// The biker manager calls the per-frame operations for all riders, each as its own
// pass, in this order: Update, UpdateStamina, UpdateGunAim, UpdateActions,
// UpdateStates, ProcessCommands, UpdateAnimation, UpdateBandana,
// UpdateWeaponTransform, UpdateRaceProgress, UpdateSoundPositions, UpdateTazer. Each
// does nothing while the rider is inactive or has no bike.
#include "core/AudioVoice.h"
#include "core/MessageListener.h"
#include "core/Quaternion.h"
#include "core/RenderObject.h"
#include "core/RiderStates.h"
#include "physics/BikeRiders.h"
#include "riders/RaceProgress.h"
#include "riders/RiderIds.h"
#include "riders/Weapon.h"

#include <memory>
#include <string>

class CharacterPuppet;
class Clump;
class LightningArc;
class ParticleEmitter;
class Ragdoll;
class Serializer;

class Character : public RenderObject, public MessageListener, public BikeRider {
public:
    static constexpr int kRiderTypes = 6;
    static constexpr int kNoFormationSlot = 0xffff;
    static constexpr int kFormationSlots = 2;
    static constexpr int kNoCommand = 0xffff;
    static constexpr float kCrashTime = 2.0f;
    static constexpr float kNitroPoseEnd = 0.95f;

    // The rider type's voice code ("Kur", "Tre", "Rey", "Cru", "Dar", "Cra"); type 0's
    // for a type outside 0..5.
    static const char* VoiceCode(int riderType);

    Character();
    ~Character() override;
    Character(const Character&) = delete;
    Character& operator=(const Character&) = delete;
    const char* GetClassName() const override { return "Character"; }
    // Section "Character": the controller as the nested object "Controller", then the
    // rider settings shared by all riders.
    void Serialize(Serializer& serializer, const char* name) override;
    intptr_t OnMessage(int messageId, void* data) override;

    // [SECTION] life cycle
    // Stores the type, resets the formation slots, makes the puppet of that type,
    // full stamina, no deferred command, and listens to the race's messages.
    bool CreatePuppet(int riderType);
    // Makes this rider the bike's rider (null: the old bike only forgets its rider);
    // the controller is detached before and attached after.
    void SetBike(Bike* newBike);
    // Takes ownership of the controller (the old one is deleted).
    void SetController(BikeController* newController);
    // The puppet, the listener registration; ReleaseAll also deletes the controller.
    void ReleaseResources();
    void ReleaseAll();
    // Registers the rider for broadcasts while the message server runs.
    void StartListening();
    // Takes part from now on (the set-up, as it hands the rider to the manager).
    void Activate();
    void SetState(CharState newState);

    // [SECTION] formation slots of a gang leader
    void ResetFormationSlots();
    void ClaimFormationSlot(int slot, Character* member);
    int ReleaseFormationSlot(int slot);
    int GetFreeFormationSlotCount() const { return freeFormationSlots; }
    void RestartFormationSlotSearch() { formationSearch = 0; }
    // The next free slot from the search index (the index moves past it), or
    // kNoFormationSlot when none is left.
    int NextFreeFormationSlot();

    // [SECTION] the frame
    // Clears the just-respawned flag, feeds the HUD, runs the cooldowns, the jack
    // targets, the bandana and survival countdowns and the delayed voice lines, and
    // keeps the frame time.
    void Update(float dt) override;
    // Time since hit, the AI jack delay, a computer rider's recovery, the cap at 1 and
    // the end of woosy (CharacterMelee.cpp).
    void UpdateStamina(float dt);
    // The shotgun's aim from the controller's look angle; the lock on a rider in its
    // cone while a human shows the gun (CharacterGuns.cpp).
    void UpdateGunAim();
    // The weapon drop timer, then the puppet's fired hit event, carried out by its code
    // (the jack, the melee blows, the shot, the stun gun, the throw).
    void UpdateActions(float dt);
    // The state timers: the fall's countdown, the start hold before the race, the jack
    // timer and the crash timer after a crash.
    void UpdateStates(float dt);
    // Every queued command, newest first, then the deferred one (CharacterCommands.cpp).
    void ProcessCommands(float dt);
    void UpdateAnimation(float dt);
    // A gang-war leader without the bandana tries to take it (CharacterGangWar.cpp).
    void UpdateBandana(float dt);
    // The held weapon's model in the hand while an action holds it, out of sight
    // otherwise.
    void UpdateWeaponTransform(float dt);
    // The weapon's rotation from the hand bone's axes: false when an axis has no
    // length. The axes are normalised; a quaternion far from unit length (the axes
    // sheared) gives the identity.
    static bool HandRotation(Vector3 right, Vector3 up, Vector3 at, Quaternion& rotation);
    // Where a weapon out of the hand is kept.
    static constexpr float kOutOfSight = 1e20f;
    // The race measure (CharacterRace.cpp): laps from the bike's lap fraction, split
    // points, lap times and the lap shown for a human player.
    void UpdateRaceProgress(float dt);
    // The rider's five loops follow it, and a player hears the throws at it
    // (CharacterVoices.cpp).
    void UpdateSoundPositions();
    // The stun gun's arc while it holds: the target drained, the charge spent
    // (CharacterGuns.cpp).
    void UpdateTazer(float dt);
    // Position = the bike model's; rotation = the chassis axes (the model's without
    // its quarter turn); the puppet gets the model's. From 1.2 s into a jack the rider
    // leaps towards the target bike instead (CharacterJack.cpp).
    void UpdateTransform();
    void Render() override;
    // Applies a requested change of activity to the rider and its bike.
    void UpdateActiveState() override;
    void RequestInactive(bool value) override { requestedInactive = value; }
    // Time attack, at a lap boundary: the medal the lap just completed earned or missed.
    void ShowTimeAttackMedal(int lap, int layout);

    // [SECTION] accessors
    int GetId() const override { return id; }
    CharState GetState() const override { return state; }
    bool IsInactive() const override { return inactive; }
    bool IsHuman() const override { return id < humanPlayers; }
    bool IsRiding() const override {
        return state != CHAR_STATE_CRASHED && state != CHAR_STATE_FALLEN && !inactive;
    }
    bool IsWoosy() const override { return state == CHAR_STATE_WOOSY; }
    // A computer rider may jack this woosy rider once its AI jack delay (set as it
    // turned woosy) has run out.
    bool IsAiJackDelayOver() const { return aiJackDelay == 0.0f; }
    // The bike's lap fraction lies on a stretch of the lap that a traffic route covers
    // (TrafficZones.h); false without a bike.
    bool IsInTrafficZone() const;
    // Another active rider is jacking this rider's bike.
    bool IsJackVictim() const override;
    bool IsKilled() const override { return killTime > 0.0f; }
    bool HasClub() const override { return weapon.IsClub(); }
    int GetWeaponKind() const override { return weapon.GetKind(); }
    bool IsThrownKind(int kind) const override { return Weapon::IsThrownKind(kind); }
    // Holds this kind with its charge or ammunition full (clubs: always).
    bool IsWeaponFull(int kind) const;
    bool IsOnFire() const { return burnTime > 0.0f; }
    // Sets the rider alight (a road fire, a petrol bomb): not while burning, nor within
    // "invulnerableTime" of the bike's respawn. A player sees how to put it out.
    void SetOnFire(int owner);
    // Text 3214 with the player's boost control.
    std::string GetBoostKeyPrompt() const;
    static constexpr int kKeyBoost = 4;
    float GetSurvivalTime() const override { return survivalTime; }
    float GetSurvivalExtraBrake() const override { return survivalExtraBrake; }
    float GetStamina() const override { return stamina; }
    void SetStamina(float value) override { stamina = value; }
    void ReduceStamina(float amount) override;
    bool MakeWoosy(BikeRider* attacker) override;
    // The ring of a hit human shows and fades from the hit on.
    float GetHitFadeTimer() const override { return timeSinceHit; }
    Vector3 GetPosition() const override { return position; }
    void SetFellFromWoosy(bool fell) override { fellFromWoosy = fell; }
    void SetLapCounters(int laps) override {
        lap = laps;
        race.laps = static_cast<float>(laps);
    }
    void InitCheckpoints(float startPosition) override;
    void ResumeCheckpoints(float position) override;
    // Past 95 % of the nitro pose the puppet loops fast riding.
    void ContinueNitroAnimation() override;
    // The other rider's bike lies on this bike's left or straight ahead: z <= 0 in this
    // bike's axes.
    bool IsOnLeft(const BikeRider* other) const override;
    MessageListener* GetListener() override { return this; }
    Bike* GetBike() const override { return bike; }
    Bike* GetStartingBike() const { return startingBike; }
    void SetStartingBike(Bike* value) { startingBike = value; }
    BikeController* GetController() const override { return controller; }
    CharacterPuppet* GetPuppet() const { return puppet; }
    // The puppet's level-0 clump (the ragdoll pool builds on it); null without one.
    Clump* GetModelClump() const;

    // [SECTION] the mode rules of one rider (CharacterCheckpoints.cpp)
    // The countdown's text: the time, blinking red below 10 s (at four times the pace
    // below 2 s; the bandana's also below 0); `blinking` tells which.
    static std::string CountdownText(float timer, bool bandana, bool* blinking);
    // A human gang-war leader whose team holds the bandana sees its checkpoint timer
    // run down (Update's step 5); survival's countdown is step 6.
    void UpdateBandanaCountdown(float dt);
    void UpdateSurvivalCountdown(float dt);
    // Survival's end: the time out (the clock at zero or below) with the bike braked to
    // walking pace, or at rest already.
    void UpdateSurvivalEnd();
    // The checkpoint modes (drop out, survival, gang war) after the race measure:
    // the first-lap flag, then a checkpoint passed with its scores and feedback.
    void UpdateCheckpoints();
    void PassCheckpoint();
    // PassCheckpoint's steps: the gang-war claim on the checkpoint (true: it scores),
    // the neutral sound and flash, survival's count, and the gang-war point.
    bool ClaimGangWarCheckpoint(int checkpoint);
    void ShowNeutralCheckpoint(bool first);
    void PassSurvivalCheckpoint(bool first);
    void ScoreGangWarPoint();
    // Drop out: the last rider goes out once it passed a checkpoint; the last human is
    // warned once per split.
    void UpdateDropOut();
    // Jack bike: the messages of the target bike's distance.
    void UpdateJackBikeMessages();
    // The jack-bike messages' flags after this frame's distance d to the target bike
    // (R: "rabbitMaxDistance"); the popup text to show, 0 for none.
    enum JackBikeFlag { kJackBikeNear, kJackBikeFar, kJackBikeVeryFar, kJackBikeFlags };
    static int StepJackBikeMessages(bool flags[kJackBikeFlags], float d, float maxDistance, bool beforeStart);

    // [SECTION] voices and loops (CharacterVoices.cpp)
    // The rider's own sounds, in this order; each null while silent.
    enum RiderVoice {
        kVoiceNitro,
        kVoiceScrape,
        kVoiceWoosy,
        kVoiceAimLockOn,
        kVoiceBurning,
        kVoiceProjectileTarget,
        kVoiceIncomingProjectile,
        kRiderVoices
    };
    // The first kFollowingVoices voices follow the rider; the projectile warnings move
    // with it while they play.
    static constexpr int kFollowingVoices = kVoiceBurning + 1;
    static constexpr int kDelayedVoiceSlots = 5;
    static constexpr int kVoiceNameSize = 32;
    // The line in the rider type's voice ("Kur_laugh"), at once (delay 0 or below) or
    // after the delay in seconds through the shared queue of five slots (a line is
    // dropped when all are taken). A computer rider beyond "maxWalkieTalkieDistance"
    // from the listener says nothing, and a rider type outside 0..5 has no voice.
    void PlayVoice(const char* line, float delay) override;
    // The queued lines of this rider count down; those due play.
    void UpdateDelayedVoices(float dt);
    // Empties the shared queue (every rider's construction does; tests too).
    static void ClearDelayedVoices();
    static int GetPendingVoiceCount();
    // Stops and releases the voice and clears the handle; nothing for a null one.
    void StopVoice(AudioVoiceHandle& voice);
    void StopAllVoices();
    AudioVoiceHandle GetVoice(RiderVoice which) const { return voices[which]; }
    // The event's loop at the rider in that voice, unless one plays there already.
    void StartLoopVoice(RiderVoice which, const char* event);
    // Human riders: the nitro pose (unless the bike suppresses it), "nitro boost start"
    // and the nitro loop, which is never doubled.
    void StartNitro() override;
    void StopNitro() override;
    // Sparks along the bike and the scrape loop while the bike scrapes the scenery.
    void StartScrapeSound(float dt) override;
    void StopScrapeSound() override;
    // The woosy loop; a woosy player of a one-player game hears the world at half pitch.
    void StartWoosyLoop();
    void StopWoosyLoop();

    // [SECTION] hit particles (CharacterParticles.cpp)
    // The seven shared systems: 0 a punch hit, 1 a weapon or head hit, 2 and 3 the
    // shotgun's muzzle, 4 scraping, 5 and 6 crash sparks. The in-game state hands
    // them over at level start and clears them at its exit; a missing one emits
    // nothing. Each system's emission rate is the size of a burst, or the rate per
    // second of the continuous emitters.
    enum HitParticleSystem {
        kPunchParticles,
        kWeaponHitParticles,
        kMuzzleParticles1,
        kMuzzleParticles2,
        kScrapeParticles,
        kCrashSparks1,
        kCrashSparks2,
        kHitParticleSystems
    };
    static constexpr int kMaxBurst = 256;
    static void SetHitParticles(int system, ParticleEmitter* emitter);
    static ParticleEmitter* GetHitParticles(int system);
    static void ClearHitParticles();
    // A burst of the system's emission value at the point (at most kMaxBurst; a full
    // pool ends it), moving with 0.98 of the bike's velocity.
    void EmitParticles(int system, const Vector3& point);
    // The system's rate over the frame at the bike, with 0.6 of its velocity.
    void EmitParticlesAlongBike(int system, float dt);
    // Systems 5 and 6 at the crash piece, with 0.6 of its velocity, for bikes behind
    // the players or within "bikeParticlesDisplayDistance" ahead of them.
    void EmitCrashSparks(float dt, const Vector3& point, const Vector3& velocity) override;
    // A weapon-hit burst at the puppet's head.
    void EmitHeadHitParticles() override;

    // [SECTION] the ragdoll pool (RagdollPool.cpp)
    // `count` ragdolls on the rider's model: the missing ones are built, those there are
    // taken out of the world. Without a model none are built (logged).
    static void CreateRagdollPool(Character* rider, int count);
    // Every ragdoll out of the world, off its model, and deleted (after the riders).
    static void DestroyRagdollPool();
    static int GetRagdollPoolSize();
    // Ragdoll `index` of the pool on this rider's own model; none (logged) beyond the
    // pool or without a model. The rider's earlier ragdoll is let go first.
    Ragdoll* AssignRagdoll(int index);
    Ragdoll* GetRagdoll() const override { return ragdoll; }
    // Out of the world and off the model; the rider has none afterwards.
    void ReleaseRagdoll();
    int GetLap() const override { return race.GetLap(); }
    float GetLapTime(int lapIndex) const { return race.GetLapTime(lapIndex); }
    float GetCurrentLapTime() const { return race.GetCurrentLapTime(); }
    float GetRaceTime(int lastLap) const { return race.GetRaceTime(lastLap); }
    float GetBestLapTime() const { return race.GetBestLapTime(); }
    float GetProgress() const { return race.GetProgress(); }
    bool IsFinished() const { return race.finished; }
    void SetFinished(bool finished) { race.finished = finished; }

    // [SECTION] commands (CharacterCommands.cpp)
    // Carries out one command; `resumed` only for the deferred command.
    void ExecuteCommand(int command, float argument, int flag, bool resumed);
    // Keeps the command with the puppet's current action until that action is 70 %
    // through (or changes).
    void DeferCommand(int command, float argument, int flag);
    void ClearDeferredCommand();
    bool IsLeftAttackPlaying() const;
    bool IsRightAttackPlaying() const;
    // The attack keys by the held weapon: 9 (left) and 10 (right) become a club swing,
    // a stun gun, a shotgun strike or a punch; other commands stay as they are.
    static int TranslateAttack(int command, int heldKind);
    // The lean variant of an animation family: +1 leaning left (above 0.2 rad), +2
    // leaning right (below -0.2), else 0.
    static int LeanOffset(float lean);
    static constexpr float kDeferredProgress = 0.7f;
    // Commands 22 and 23 with a club (CharacterMelee.cpp).
    void StartFinishingMove(int command, float lean);
    // Command 24 with a ready gun: the shot's animation by the lean, its hit event armed
    // (CharacterGuns.cpp).
    void FireShotgun(float lean, bool resumed);
    // Command 33 with ammunition: the throw's animation by the lean, its hit event armed
    // (CharacterWeapons.cpp).
    void StartThrow(float lean, bool resumed);

    // [SECTION] picked-up weapons, guns and throws (CharacterWeapons.cpp, CharacterGuns.cpp)
    static constexpr int kKeyFire = 12;
    // An empty weapon drops this long after its last use (seconds).
    static constexpr float kWeaponDropDelay = 0.3f;
    // What taking a weapon kind gives: ammunition, the stun gun's seconds of arc, and
    // whether the gun is ready (the shotgun only).
    struct Ammunition {
        int ammunition = 0;
        float charge = 0.0f;
        bool gunReady = false;
    };
    static Ammunition AmmunitionFor(int kind);
    // "picked up weapon": 11 drops the held weapon (a pick-up waiting for the weapon to
    // be free follows), 9 is the health pack, 8, 10 and other kinds only warn. While an
    // attack holds the weapon the new kind waits in the puppet. A computer rider takes
    // only the boost of a shotgun.
    void PickUpWeapon(int kind);
    // "picked up boost".
    void PickUpBoost();
    // The drop timer counts down; at its end the rider drops its weapon.
    void UpdateWeaponDropTimer(float dt);
    // Text 3216 with the player's fire control.
    std::string GetFireKeyPrompt() const;
    // The shotgun in the hand and ready.
    bool IsShowingGun() const;
    // The lock-on voice plays while the gun locks onto a rider (null: none).
    void SetAimLock(Character* target);
    // The stun gun's score of a target beside this bike within `range` (0: none) and the
    // side it lies on (-1 left, +1 right).
    float GetAttackScore(const Character* target, int* side, float range) const;
    // The best-scoring rider on that side (not of the own gang-war team); null when none.
    Character* FindAttackTarget(int side, float range) const;
    // The hit events: the shot (60-62), the stun gun (69 left, 72 right), the throw (36).
    void ShotHitEvent();
    void TazerHitEvent(int side);
    void ThrowProjectile();
    // The flight time of a throw with this velocity: 2 |v.y| / 9.8.
    static float ThrowFlightTime(const Vector3& velocity);
    // Where a computer rider's throw of velocity V (bike axes) lands: V.x x the flight
    // time plus `extra` metres along the track from the bike; the bike's own position
    // without a track path.
    Vector3 GetThrowLandingPoint(const Vector3& velocity, float extra) const;
    // Where a player's throw would land: straight ahead by the flight, on the track below
    // (the point on the bike's ground plane when the track is not there).
    Vector3 GetAimLandingPoint(const Vector3& velocity) const;
    // A throw aimed at this rider (launched: in the air); a player hears it while it is
    // renewed every frame. Ignored unless riding, or while a launched one is pending.
    void SetIncomingProjectile(const Vector3& point, float countdown, int kind, bool launched,
                               bool throwerHuman);
    // A computer thrower's aiming point, drawn by the next Render.
    void SetAimMarker(const Vector3& point);
    // The warning loops of throws at a player, once a frame (the voice pass): each
    // plays while its warning is renewed every frame.
    void UpdateProjectileWarnings();
    // The throw markers, with the rider's drawing: a computer thrower's aim once, a
    // player's held throw where it would land.
    void RenderMarkers();
    LightningArc* GetLightningArc() const { return arc.get(); }
    // What this rider's weapons did (the race harness prints them).
    struct WeaponTally {
        int shots = 0;
        int hits = 0;
        int arcs = 0;
        int throws = 0;
    };
    WeaponTally tally;

    // [SECTION] jacking (CharacterJack.cpp)
    static constexpr float kJackEventTime = 1.6f;
    static constexpr float kJackEndTime = 1.9f;
    static constexpr float kLeapStartTime = 1.2f;
    static constexpr int kKeyJack = 13;
    // Which riders may be jacked from here, the human's prompt (step 4 of Update).
    void UpdateJackTargets();
    // The nearest allowed target (in gang war the first allowed leader); null when none.
    Character* FindJackTarget(float* distance) const;
    // The allowed flag of one target after this frame's distance d: set below the
    // minimum (unless the target is of the own gang-war team), cleared above the
    // maximum, kept between.
    static bool KeepJackTarget(bool allowed, float distance, float minRange, float maxRange, bool ownTeam);
    // The physics world's ray between the two riders (0.5 m up): a traffic vehicle or a
    // ramp without crashes before its end blocks the jack.
    static bool IsJackBlocked(const Vector3& from, const Vector3& to);
    // Picks the target and starts the state; false when there is none to jack.
    bool PrepareJack();
    // Command 4.
    void StartJack(bool resumed);
    // The jack's hit event: the victim falls off and the bikes change riders.
    void Jack();
    // This rider takes bike b; b's rider gets this rider's bike.
    void SwapBikes(Bike* other);
    // The leap's blend t (own bike to target) and height h at a jack timer.
    struct Leap {
        float t = 0.0f;
        float h = 0.0f;
    };
    static Leap LeapAt(float jackTimer);
    // The frame time of UpdateStates and UpdateAnimation: in a one-player game the
    // jacking rider 0 runs at the frame time over "slowMotionFactorCharacter".
    float CharacterFrameTime(float dt) const;
    // The names of the players' keys (the front end installs its own; until then none).
    using KeyTextSource = std::string (*)(int player, int action);
    static void SetKeyTextSource(KeyTextSource source);
    static std::string GetKeyText(int player, int action);
    // Sound events of the riders (PlaySoundEvent, or at a point; a test may install its
    // own). `at` null: at the listener.
    using SoundOutput = int (*)(const char* name, const Vector3* at, float volume);
    static void SetSoundOutput(SoundOutput output);
    static int PlaySound(const char* name, const Vector3* at, float volume);

    // [SECTION] crashes, the fall and respawn (CharacterCrash.cpp, CharacterFall.cpp)
    // Computer riders' bodies fly only while fewer ragdolls than this are in the world.
    static constexpr int kMaxFlyingBodies = 2;
    static constexpr float kLeaderPopupSeconds = 1.5f;
    static constexpr int kLeaderPopupPriority = 10;
    // Whether a player sees a crash at this point (tests install their own; null: the
    // players' cameras).
    using CrashSeenTest = bool (*)(const Vector3& at);
    static void SetCrashSeenTest(CrashSeenTest test);
    bool IsCrashSeen() const;
    // The ragdoll thrown off the bike from the last frame's motion, lifted by the lean,
    // a slow rider thrown up and forward; nothing without a ragdoll with bodies.
    void StartRagdoll(float dt, float stiffness, bool lift);
    // Where the thrown body starts and where it would be one frame later: the last
    // frame's motion, lifted by the lean (less when slow) and, with `lift`, by a share
    // of the motion's length.
    struct ThrowPoints {
        Vector3 from, to;
    };
    static ThrowPoints RagdollThrowPoints(float lean, float speed, const Vector3& previous,
                                          const Vector3& current, bool lift);
    // The fallen rider's wait by its settings: human or crashed alone, race or gang war.
    void SetRespawnDelay();
    static float RespawnDelayFor(bool humanOrAlone, bool gangWar);
    // Back on the bike at its safe track place.
    void Respawn();
    // A rider knocked off, thrown off by a jack or burnt by this rider.
    void CountKnockOff();
    // The change of a body's velocity by the air in one frame of dt: against the motion,
    // k |v|^2 per 50 Hz frame, never more than stopping it.
    static Vector3 AirResistance(const Vector3& velocity, float resistance, float dt);
    // The fire put out: the puppet's flames stop, the player's prompt goes.
    void Extinguish();
    // The fire burns down, boosting puts it out (shown to a player as "%d %%"); burnt
    // out, the bike crashes (kind 5).
    void UpdateBurning(float dt);
    // A team leader close to the other leader (by the other's pick-up range); false for
    // ids 2 and up.
    bool IsNearOtherLeader() const;

    // [SECTION] grenade blasts (CharacterBlast.cpp)
    // A grenade's blast at `point`: ignored while crashed, fallen or jacking; within the
    // knock-off radius (the player's or the computer riders') the rider is blown off,
    // beyond it the bike wobbles. `thrower` may be null.
    void ApplyGrenadeBlast(const Vector3& point, float force, Character* thrower);
    // The force at distance d: full within the radius (or at the blast), then falling
    // with (radius / d)^2.
    static float BlastForce(float force, float distance, float maxForceRadius);

    // [SECTION] gang war (CharacterGangWar.cpp)
    BikeRider* GetTeamLeader() const override { return teamLeader; }
    int GetTeam() const override { return team; }
    float GetBandanaChangeTime() const override { return bandanaChangeTime; }
    bool RidesStartingBike() const override { return bike && bike == startingBike; }
    bool HasTeamBandana() const;
    // A member whose knock-off (not a crash of its own) kills it, by its leader's kind.
    void MarkKilled() override;
    // The member's leader is computer-controlled.
    bool IsComputerLeader() const;
    // On a leader: its first inactive member in the biker manager's order that is not
    // killed (a computer leader takes a killed one too); null when none.
    Character* FindSpawnableMember() const;
    // On a leader: the member (or the spawnable one) rides from 100 m ahead of the
    // leader, on a bike an inactive rider gives when it has none; false before the
    // start, with two members riding, or without a member or a bike (command 20).
    bool SpawnTeamMember(Character* member);
    // The leader spawns this member (the bike's crash end).
    void RespawnAtLeader() override;
    // A human leader's health pack: the earliest killed member may be spawned again,
    // and the leader's stamina rises.
    void ResurrectTeamMember();
    // Every rider hears its pack; a human leader (any player outside gang war too)
    // resurrects.
    void PickUpHealthPack();
    // The bandana passes to this leader when the holder's timer ran out, or the holder
    // is down within reach; popups and sounds for the human sides.
    bool TryTakeBandana();
    // The holder's time to the checkpoint after next (one more with extra above 0).
    void UpdateCheckpointTimer(float extra);
    // The timer's seconds: to the next checkpoint (or the second boundary ahead before
    // one was passed) at the timer speed (km/h), plus 2 s, whole seconds; 1e15 before
    // the start (progress -1) or at a speed of 0 or below. n below 1 counts as 1.
    static float CheckpointSeconds(float progress, float nextCheckpointProgress, int passed, int checkpoints,
                                   float extra, float trackLength, float timerSpeed);
    // Command 15: the members scout forward; the leader's call and a member's answer,
    // at most once in the attack command interval unless a member was not scouting.
    void IssueAttackCommand();

    // [SECTION] melee: strikes, hits and stamina (CharacterMelee.cpp)
    // A strike reaches bikes whose model lies nearer than this to its start (metres).
    static constexpr float kStrikeReach = 2.2f;
    // Strikes run across the bike at this height of the own bike's model.
    static constexpr float kStrikeHeight = 1.4f;
    // A hit's cost is divided by the stamina, never by less than this (blasts too).
    static constexpr float kMinStaminaDivisor = 0.01f;
    static constexpr float kMaxTimeSinceHit = 10000.0f;
    // A woosy rider under a jack stays woosy at this stamina until the jack ends.
    static constexpr float kJackedWoosyStamina = -0.1f;
    // The strike segment from start to end in the own bike model's axes (y up, z across,
    // negative z the rider's left) against every other bike: the ones whose middle plane
    // it crosses within reach are pushed and hit. True when one was hit.
    bool Strike(const Vector3& start, const Vector3& end, bool kick, int kind);
    // The sound of the blow at this rider, the victim's pain voice and hit animation.
    void PlayHitReaction(Character& victim, const Vector3& hitPoint, bool fromLeft, int kind);
    // On the victim: true when the hit made it woosy. A woosy computer rider hit often
    // enough is knocked off.
    bool ReceiveHit(Character* attacker, int kind, bool kick, bool fromLeft);
    // The stamina cost of a hit of this base damage on this rider.
    float GetHitDamage(float damage) const;
    // The stamina loss (none between computer riders outside a gang-war alert) and the
    // woosy check; true when it made the rider woosy.
    bool TakeHit(float damage, Character* attacker);
    // The nearest other rider that is active and not crashed (of the other team when
    // asked, in gang war); its distance into `distance` (1e10 with none).
    Character* FindNearestOpponent(float* distance, bool excludeTeam) const;
    // The finishing move's target: the nearest opponent within
    // "finishingMoveDistanceWindows" becomes the jack target bike with its side.
    bool FindFinishingMoveTarget();
    // The finishing move's hit event: the target's bike crashes.
    void FinishingMoveHit();
    // The attacker's boost, points, voice and popup of a finishing move.
    void FinishingMoveDone();
    // The melee rows of UpdateActions: punches, club swings, the finishing move and the
    // shotgun's butt; other codes do nothing.
    void MeleeHitEvent(int event);
    // A woosy frame: the queued commands are dropped; a human sees how to recover and
    // feels it.
    void UpdateWoosy();
    // The hit event of a finishing move, after its wind-up (seconds).
    static constexpr float kFinishingMoveEventTime = 0.5f;

    // [SECTION] settings shared by all riders (section "Character")
    static inline float gangWarSpecialRecoveryDistance = 100.0f;
    static inline float gangWarSpawnSidePos = 0.5f;
    static inline float humanGrenadeBlastRadius = 20.0f;
    static inline float aiGrenadeBlastRadius = 40.0f;
    static inline float grenadeMaxForceRadius = 2.5f;
    static inline bool grenadeAffectsHealth = false;
    static inline float grenadeRumbleRadius = 30.0f;
    static inline float maxWalkieTalkieDistance = 300.0f;
    static inline float ragdollImpulseScale = 2.5f;
    static inline float bikeImpulseScale = 100.0f;
    static inline float explosionHitDamage = 0.02f;
    static inline float explosionVerticalOffset = 15.0f;
    static inline float burningTime = 4.0f;
    static inline float burningBoostTime = 2.0f;
    static inline float invulnerableTime = 3.0f;
    static inline float gunFireSpreadAngle = 0.7853982f;
    static inline float survivalExtraTime = 3.0f;
    static inline float survivalExtraBrake = 0.3f;

    // [SECTION] members
    int id = 0;
    int riderType = 0;
    int humanPlayers = 1;
    int team = 0;
    Character* teamLeader = nullptr;
    bool gangMember = false;
    int formation = 0;
    int racePosition = 1;
    CharState state = CHAR_STATE_NONE;
    bool inactive = true;
    bool requestedInactive = false;
    bool listening = false;
    CharacterPuppet* puppet = nullptr;
    Ragdoll* ragdoll = nullptr;
    Bike* bike = nullptr;
    Bike* startingBike = nullptr;
    BikeController* controller = nullptr;

    // Weapon and fighting.
    Weapon weapon;
    int ammunition = 0;
    float weaponCharge = 0.0f;
    bool gunReady = false;
    float aimAngle = 0.0f;
    float fireAngle = 0.0f;
    float stamina = 1.0f;
    bool fellFromWoosy = false;
    float timeSinceHit = 0.0f;
    float lastHitTime = 0.0f;
    int woosyHitCount = 0;
    Character* woosyAttacker = nullptr;
    float aiJackDelay = 0.0f;
    float jackTimer = 0.0f;
    int jackSide = 0;
    int jackLap = -1;
    Bike* jackTargetBike = nullptr;
    Bike* takenBike = nullptr;
    bool allowedJackTargets[kMaxRiders] = {};
    bool anyJackTarget = false;
    bool jackPromptShown = false;
    float lastCombatTime[kMaxRiders] = {};
    Character* aimTarget = nullptr;
    Character* aimLockOn = nullptr;
    float stunGunTime = 0.0f;
    Character* stunGunTarget = nullptr;
    int stunGunSide = -1;
    float weaponDropTimer = 0.0f;
    float burnTime = 0.0f;
    float burnBoostTime = 0.0f;
    int fireOwner = -1;
    int lastCrateWeapon = kWeaponNone;
    bool humanControllerFlag = false;

    // Deferred command.
    int deferredCommand = kNoCommand;
    float deferredArgument = 0.0f;
    int deferredFlag = 0;
    int deferredAnimation = -1;

    // Crash, fall and respawn.
    float crashTimer = 0.0f;
    bool crashedAlone = false;
    float killTime = 0.0f;
    float respawnDelay = 1e9f;
    bool justRespawned = false;
    float lastFrameTime = 0.0f;
    Vector3 previousPosition;

    // Race progress and modes.
    int lap = 0;
    float totalTrackPosition = 0.0f;
    float checkpointStart = -1.0f;
    int checkpointsPassed = 0;
    float nextCheckpoint = 1.0f;
    float checkpointTimer = 1e20f;
    int dropOutCheckpoints = 0;
    // Drop out: a human rider was the last one at a checkpoint (the race goal reads it).
    bool droppedOut = false;
    float survivalTime = 0.0f;
    // Survival: the player's time ran out and the bike has braked to walking pace.
    bool survivalEnded = false;
    bool jackBikeMessagesShown[kJackBikeFlags] = {};
    RaceProgress race;

    // Gang war.
    float droneAlertTime = 0.0f;
    int freeFormationSlots = kFormationSlots;
    int formationSearch = 0;
    Character* formationMembers[kFormationSlots] = {};
    float attackCommandCooldown = 0.0f;
    float bandanaChangeTime = 0.0f;

    // Projectile warnings and particles.
    bool incomingProjectile = false;
    bool incomingLaunched = false;
    Vector3 incomingPoint;
    float incomingCountdown = 0.0f;
    int incomingKind = 0;
    bool incomingFromHuman = false;
    bool aimMarker = false;
    Vector3 aimMarkerPoint;
    float particleAccumulators[kHitParticleSystems] = {};

    // Voices.
    AudioVoiceHandle voices[kRiderVoices];

    // Counted calls (the crash handling comes with the crashes).
    int bikeCrashes = 0;
    int lastCrashSeverity = -1;

private:
    // The puppet's one-shot action (none without a puppet).
    void PlayPuppetAction(int animation);
    // The HUD's weapon, stamina and, on the ground, the gear of the player's bike.
    void UpdateHud();
    // The start hold: the bike stands on its grid spot with its watchdog off.
    void HoldOnGrid();
    // The messages' handlers (one row each in OnMessage's table).
    intptr_t OnBikeCrash(void* severity);
    intptr_t OnFinishingMoveBikeCrash(void* data);
    intptr_t OnRaceStart(void* data);
    intptr_t OnPickedUpHealthpack(void* data);
    intptr_t OnPickedUpWeapon(void* kind);
    intptr_t OnPickedUpBoost(void* data);
    intptr_t OnAnimJump(void* data);
    intptr_t OnAnimLanding(void* data);
    intptr_t OnAnimDropWheelie(void* data);
    intptr_t OnBikeResetToTrack(void* resetBike);
    // A crash the bike reports (its severity in `data`) or a finishing move's.
    void HandleCrash(void* data, bool finishingMove);
    // A human attacker's points and boost for a strike that hit, by the held kind.
    void RewardStrike(const Character& victim);
    // The knock-off of a woosy computer rider hit once too often.
    void KnockOff(Character* attacker, bool fromLeft);
    void SendCrashToBike(int kind, bool seen, bool finishingMove);
    // A finishing move's bike motion onto every body of the ragdoll.
    void PushRagdollWithBike();
    // The held weapon lost (crash, blast, knock-off).
    void DropWeapon();
    // Gang war: the other human leader hears that the bandana's leader is down.
    void ShowLeaderDownPopup(int textOnePlayer, int textTwoPlayers);
    void TakeBackOwnBike();
    void SlowRagdollInAir(float dt);
    void BurnOut();
    void BlowOff(const Vector3& point, float force, Character* thrower);
    // The held weapon becomes `kind` with its ammunition.
    void HoldWeapon(int kind);
    // "picked up weapon" 11 to the rider itself: the empty weapon goes.
    void SendDrop();
    void ShowFirePrompt(int kind);
    void ClearFirePrompt();
    // The stun gun's arc is over: its held pose ends, and an empty stun gun drops after
    // the delay.
    void EndArc();
    // The stun gun held out at the target in its side's loop, by the lean.
    void HoldStunGun();
    // Where the gun's muzzle is (the rider's hand height without a weapon model) and the
    // head the stun gun's arc reaches (above the bike without a rider model).
    Vector3 WeaponTip() const;
    Vector3 HeadPosition() const;
    // The voice's loop, started once, at the rider.
    void FollowWithVoice(RiderVoice which, const char* event);
    std::unique_ptr<LightningArc> arc;
    void ShakeByBlast(float force, float distance);
    // Becoming inactive: the bike's sounds stop, its vehicle leaves the world.
    void LeaveRace();
    int CountRidingMembers() const;
    bool GiveBikeTo(Character& member);
    void UpdateCrashTimer(float dt);
    // True when the rider left the race (a gang-war member after its respawn).
    bool UpdateFallen(float dt);
    void UpdateJackTimer(float dt);
    void ShowJackPrompt();
    void ExecuteAttack(int command, float lean, bool resumed);
    void ExecuteLook(int command);
    void SwitchCamera();
    // Jack's steps on the victim.
    void ThrowOffVictim(Character& victim);
    void PushVictimRagdoll(Character& victim);
    bool released = false;
};
