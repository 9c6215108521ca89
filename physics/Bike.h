#pragma once
// One rider's motorbike: its model, the vehicle that drives it, its boost store and
// mass shift, and its place on the track in laps. The biker manager owns every bike,
// creates it, sends it messages and runs its per-frame phases; the rider sits on it
// and the rider's BikeController supplies the inputs.
//
// [SECTION] tables: variants, models, chassis bodies
// [SECTION] track position, laps and the start grid
// [SECTION] steering curves, boost and mass shift queries
// [SECTION] respawn placement
// [SECTION] the bike's state, by concern: tuning (the settings file, "car"),
//           trackPlace, the vehicle's readings and inputs, crash, handling (boost,
//           mass shift, wheelie, slide), life, effects, pose
// [SECTION] frame update (BikeUpdate.cpp) and contacts (BikeCollision.cpp)
//
// The rules of lap counting, the grid, the steering curves and the respawn's
// free-spot search are static functions of plain numbers, so tests call them without
// a level.
#include "core/Matrix3.h"
#include "core/MessageListener.h"
#include "core/RenderObject.h"
#include "core/Vector.h"
#include "render/ProjectedShadow.h"

#include <cmath>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

struct Color;
class BikeController;
class BikeLights;
class BikeRider;
class BikeSfx;
class BikeTrack;
class BikeWatchdog;
class Clump;
class ClumpLOD;
class CollisionListener;
class CrashingBike;
class RigidBody;
class SkidMarks;
class Texture;
class ParticleEmitter;
struct ContactAddedData;
struct ContactRemovedData;
class Vehicle;
namespace kit::gfx {
class Frame;
class Material;
} // namespace kit::gfx
namespace kit::phys {
class Body;
} // namespace kit::phys

inline constexpr int kBikeVariantCount = 18;
inline constexpr int kBikeModelCount = 6;
inline constexpr int kGridSlots = 10;
// The crash state machine: riding -> requested (a crash message) -> crashed (the next
// UpdateCrash takes the vehicle out of the world and shows the crash pieces) -> end
// requested ("deactivate crashing bike") -> riding (the next UpdateCrash puts the vehicle back).
enum CrashState : int {
    kCrashRiding = 0,
    kCrashRequested = 1,
    kCrashed = 2,
    kCrashEndRequested = 3,
};
// The listener code of a crash piece's contacts.
inline constexpr int kCrashPieceListenerCode = 111;

class Bike : public RenderObject, public MessageListener {
public:
    // [SECTION] tables
    // The model of a variant 0..17 (variants outside are read as 0).
    static int ModelOfVariant(int variant);
    // "veloka", "kestov", "soltara", "tarsk950", "orvan", "vortan".
    static const char* ModelName(int model);
    // The variant's folder name under "<PP>\Bikes\" ("kestov_2").
    static const char* VariantName(int variant);
    // "<PP>\Bikes\kestov_2\" and "\Bikes\kestov\".
    static std::string VariantFolder(int variant);
    static std::string ModelFolder(int model);
    // A variant outside 0..17 warns (naming the caller) and becomes 0.
    static int CheckVariant(int variant, const char* caller);

    // The chassis bodies of a level, one per rider index (a list that is already
    // built gets the missing bodies only).
    static void LoadCollisionShapes(const std::vector<int>& variants);
    static void ReleaseCollisionShapes();
    static RigidBody* GetChassisBody(int riderIndex);
    static int GetChassisBodyCount();

    Bike();
    ~Bike() override;
    Bike(const Bike&) = delete;
    Bike& operator=(const Bike&) = delete;
    // Loads everything for the variant and takes the rider index's chassis body.
    bool Init(int variant, int riderIndex);
    void InitSfx();
    // The vehicle phase: the driver's inputs to the vehicle, a vehicle step, and the
    // readings back.
    void UpdateVehicle(float dt);
    // Position, rotation and the vehicle readings from the chassis and the vehicle.
    void ReadVehicle();
    Vehicle* GetVehicle() const { return vehicle.get(); }

    // The model: the variant's dictionary, the shared model of the bike model or a
    // clone of it.
    void LoadModel();
    void ReleaseModel();
    ClumpLOD* GetModel() const { return lod; }
    static int GetModelReferences(int model);
    static ClumpLOD* GetSharedModel(int model);
    // The frames of the active level in hierarchy order (A first), with their rest
    // rotations and positions.
    std::vector<kit::gfx::Frame*> frames;
    std::vector<Quaternion> restRotations;
    std::vector<Vector3> restPositions;
    struct EnvMapFrame {
        kit::gfx::Material* material;
        kit::gfx::Frame* frame;
    };
    std::vector<EnvMapFrame> envMapFrames;
    std::unique_ptr<Clump> shadowModel;
    bool IsMovingForward() const;
    Vector3 GetLinearVelocity() const;
    const char* GetClassName() const override { return "Bike"; }
    void Serialize(Serializer& serializer, const char* name) override;
    // The active model level, or the crashing bike while crashed; nothing while the
    // rider is inactive.
    void Render() override;
    // The ring round the bike: stamina colours, pulsing while woozy, and the marker
    // of a bike that can be won.
    virtual void RenderIndicator();
    // The bike's lights, then the markers over its rider while the camera is nearer
    // than "Distance for fading of 3D HUD", fading with the distance (BikeMarkers.cpp):
    // in gang war its team's (green for team 0, red for the other) and, over a leader
    // whose team holds the bandana, a yellow one that pulses in for 0.75 s after the
    // bandana came (and out after it went); in jack bike a red one over the bike the
    // first player is to take, while its rider still rides it.
    virtual void RenderLights();
    // A camera-facing quad of the texture (untextured without one) over the rider,
    // `size` times kMarkerSize across, its colour's alpha times `alpha`: over a player
    // "player3DHUDHeight" above the bike and turned with its lean, over a computer
    // rider "other3DHUDHeight"; on a split screen scaled by "mp3DHUDScale" and raised by
    // "mp3DHUDHeightOffset".
    void DrawMarker(Texture* texture, float size, float alpha, const Color& colour);
    static constexpr float kMarkerSize = 0.5f; // metres across at size 1
    // The bandana marker `sinceChange` seconds after the bandana came to the leader's
    // team (`holds`) or left it: false when none shows; else its scale and alpha.
    static bool BandanaPulse(bool holds, float sinceChange, float* scale, float* alpha);
    // What the rings and markers draw; the observer is told of each as it is drawn
    // (tests and probes; null: nobody).
    enum class Drawn { kRing, kWoosyRing, kWinnableMarker, kTeamMarker, kBandanaMarker, kTargetMarker };
    using DrawObserver = void (*)(const Bike& bike, Drawn what);
    static inline DrawObserver drawObserver = nullptr;
    void RenderShadow(const Vector3& camera);
    // Alpha of the ring: fading with the camera distance, for a player with the hit
    // fade instead.
    static float IndicatorAlpha(float cameraDistance, float fadeDistance, bool human, float hitFadeTimer,
                                float hitFadeTime);
    static Color StaminaColour(float stamina);
    // The first crash piece while the crashing bike is active, else the bike.
    Vector3 GetDisplayPosition() const;
    // (lateral, total laps) and the same in metres.
    Vector2 GetTrackSpacePosition() const { return {trackPlace.lateral, trackPlace.totalTrackPosition}; }
    Vector2 GetTrackSpaceMetres(float trackLength) const {
        return {trackPlace.lateral * trackPlace.trackWidth, trackPlace.totalTrackPosition * trackLength};
    }
    static inline bool shadowsOn = true;
    void Update(float dt) override;
    intptr_t OnMessage(int messageId, void* data) override;

    // [SECTION] track position, laps and the start grid
    // Total = lap count + fraction; the previous fraction is the fraction.
    void SetTrackPosition(float total);
    void StoreSafeTrackPosition() { trackPlace.lastSafeTrackPosition = trackPlace.totalTrackPosition; }
    // Takes one measured lap fraction through the jump filter and the lap counter.
    void ApplyTrackDistance(float measured);
    // Lateral from the edge points at the bike's fraction (0.5 at a zero width).
    static float LateralBetween(const Vector3& point, const Vector3& left, const Vector3& right,
                                float* width);
    // The start grid: lateral and distance offset (in grid steps of 4 m) of slot 0..9.
    static float GridLateral(int slot);
    static float GridOffsetSteps(int slot);
    // The offset in laps for a slot on a track of that length; in jack-bike mode slot 1
    // starts `rabbitLead` metres ahead.
    static float GridOffset(int slot, float trackLength, int gameMode, float rabbitLead);

    // [SECTION] steering curves, boost and mass shift queries
    // cos(lean x 9/pi x attenuation angle) x speed scale x factor, at |speed| v.
    static float SteeringCurve(float speed, float lean, float factor, float speedFactor,
                               float speedFactorSpeed, float inertiaAngle, float inertiaSpeed);
    float GetSteeringFactor() const;
    float GetSteeringSpeed() const;
    float GetSteeringResetSpeed() const;
    float GetMassShiftFactor() const;
    float GetSmoothedMassShiftFactor() const;
    bool IsBoostFull() const { return handling.boostAmount == tuning.maxBoostAmount; }
    void SetBoostAmount(float amount);
    void AddBoost(float fraction, bool updateHud = true);
    bool IsBoostButtonDown() const;
    // The vehicle's speed (km/h) and lean angle (radians) as last read.
    float GetSpeed() const { return std::fabs(speed); }
    float GetSignedSpeed() const { return speed; }
    float GetLeanAngle() const { return leanAngle; }
    int GetLeanDirection() const;

    // With the installed track: the lap fraction at the bike's position through the
    // jump filter, then lateral, width, directions and shadow colour there.
    void UpdateTrackPosition();
    void InitTrackPosition();
    Vector3 GetChassisPosition() const;

    // [SECTION] respawn placement
    // Back on the road at (total, lateral): a free spot when `avoid`, the ground under
    // it, the wheels' height, a clean run-time state, and "bike reset to track".
    void ResetBikeToTrackSpacePosition(float total, float lateral, bool avoid);
    // The wheel geometry the height search uses (vehicle axes: forward +x).
    struct WheelGeometry {
        Vector3 hardPoint;
        Vector3 suspensionDirection{0.0f, -1.0f, 0.0f};
        float suspensionLength = 0.3f;
        float radius = 0.4f;
    };
    WheelGeometry wheels[2] = {{{0.7f, -0.1f, 0.0f}}, {{-0.7f, -0.1f, 0.0f}}};
    // The raise of the respawn height from the first i = 0..15 where a wheel ray from
    // h = 0.5 - i/15 hits (h + 1/15); 0 when no ray hits.
    float FindRespawnHeight(const Vector3& position, const Quaternion& rotation) const;
    // Another bike as the free-spot search sees it.
    struct OtherBike {
        Vector3 position;
        float speed = 0.0f;
        float totalTrackPosition = 0.0f;
        float lateral = 0.0f;
    };
    struct SpotSearch {
        float total = 0.0f;   // laps
        float lateral = 0.5f; // the line the spot lies on
        int passes = 0;
        bool valid = false; // false: no free spot after the last pass
    };
    using SpotAt = Vector3 (*)(float lapFraction, float lateral, void* context);
    static constexpr int kMaxSpotPasses = 16;
    // The mirrored line for a fast bike behind on the chosen line: (lateral < 0.5 ?
    // 1.1 : 0.9) - lateral, 0.5 when that leaves 0..1.
    static float MirrorLateral(float lateral);
    // Steps back by `step` laps from a bike within 6 m and mirrors the line for a fast
    // bike up to 40 m behind, until a pass ends valid or after 16 passes. `spotAt` gives
    // the world point of a lap fraction and lateral.
    static SpotSearch FindFreeSpot(float total, float lateral, float step, float trackLength,
                                   const std::vector<OtherBike>& others, SpotAt spotAt, void* context);

    // Identity.
    int variant = 0;
    int model = 0;
    int slot = 0;
    BikeRider* rider = nullptr;
    BikeController* GetController() const;
    RigidBody* GetChassis() const { return chassis; }
    RigidBody* chassis = nullptr;
    std::unique_ptr<Vehicle> vehicle;
    std::unique_ptr<CollisionListener> chassisListener;
    std::unique_ptr<BikeLights> lights;
    std::unique_ptr<BikeSfx> sfx;
    std::unique_ptr<CrashingBike> crashing;
    std::unique_ptr<BikeWatchdog> watchdog;
    std::unique_ptr<SkidMarks> skidMarks;
    std::unique_ptr<ProjectedShadow> projectedShadow;

private:
    void FillFrameLists();
    void CreateEnvMapFrames();
    void DestroyEnvMapFrames();
    void LoadShadowModel();
    ClumpLOD* lod = nullptr;

public:
    // [SECTION] the bike's state, by concern
    // The tuning of the bike's settings file ("car"), bound by Serialize; the boost
    // and mass shift part is set again by SetBoostAndMassShiftDefaults (Init).
    struct Tuning {
        Vector3 chassisOffset;
        float linearSteeringFactor = 1.0f;
        float proportionalSteeringSpeed = 3.0f;
        float proportionalResetSpeed = 4.0f;
        float steeringSpeedFactor = 1.0f;
        float steeringSpeedFactorSpeed = 200.0f;
        float steeringInertiaAngle = 1.4835f;
        float steeringInertiaSpeed = 180.0f;
        Vector3 bikeNoise;
        float slideAmount = 0.0f;
        float slideAmount2 = 0.22253f;
        float slideAmount3 = 0.05236f;
        float slideDamperIncrementIn = 0.1f;
        float slideDamperIncrementOut = 0.1f;
        float slideDamperIncrementIn2 = 1.0f;
        float slideDamperIncrementOut2 = 1.5f;
        float slideDamper3Smoothing = 0.1f;
        float minAcceleratorForSliding = 0.9f;
        float minBrakeForSliding = 0.6f;
        float minLeaningForSliding = 0.5f;
        float timeToSlide = 1.0f;
        float leanSlideReduceFactor = 1.0f;
        float steeringWhileSlidingFactor = 0.4f;
        float maxTimeWithoutAccelerator = 0.3f;
        float minSpeedToSlide = 10.0f;
        float maxSteeringForStoppie = 0.2f;
        float maxSteeringForWheelie = 0.2f;
        float minBrakeTimerForSliding = 1.0f;
        float additionalTilt = 0.20944f;
        float slideRandomRotation = 0.01396f;
        float slideRandomRotation2 = 0.02443f;
        float slideAirResistance = -0.0006f;
        float curveSlideMultiplierSteering = 2.0f;
        float curveSlideMultiplierAccelerator = 1.0f;
        float curveSlideAmountStart = 2.7f;
        float curveSlideAmountStop = 2.6f;
        float curveSlideAcceleratorExtra = 0.3f;
        float curveSlideTimer = 0.2f;
        float curveSlideTimerExtra = 0.5f;
        float curveSlideDelayMin = 1.0f;
        float curveSlideDelayMax = 2.0f;
        float curveSlideDelayMaxSpeed = 200.0f;
        float crashDampingTime = 0.5f;
        float crashDampingFactor = 300.0f;
        float trafficCrashDampingTime = 0.4f;
        // "Boost" and "Mass shift" (Init sets their defaults again).
        float boostForce = 20.0f;
        float jackBoostForce = 20.0f;
        float jackBoostTime = 2.5f;
        float minBoostSpeed = 100.0f;
        float maxBoostSpeed = 250.0f;
        float maxBoostAmount = 0.8f;
        float wheelieBoostAmount = 0.02f;
        float massShiftLimit = 0.8f;
        float maxMassShiftForward = 0.8f;
        float maxMassShiftForwardOffset = 0.003333f;
        float massShiftScaleForward = 1.0f;
        float maxMassShiftForwardStoppie = 0.8f;
        float massShiftScaleForwardStoppie = 1.0f;
        float maxMassShiftBackward = 1.2f;
        float massShiftScaleBackward = 1.0f;
        float wheelieExtraTorque = 100.0f;
        float massOffsetSmoothing = 0.95f;
        float minMassShiftSpeed = 120.0f;
        float maxMassShiftSpeed = 180.0f;
        float massShiftIncrementIn1 = 10.0f;
        float massShiftIncrementIn2 = 0.5f;
        float massShiftIncrementOut1 = 10.0f;
        float massShiftIncrementOut2 = 0.5f;
        float massShiftIncrementMaxSpeed = 200.0f;
        float wheelieForce = 3.0f;
        float wheelieDampenAngularVelocity = 2.0f;
        float stoppieDampenAngularVelocity = 2.0f;
        float wheelieAirResistance = 0.0f;
        float torqueLimitingMinSpeed = 100.0f;
        float torqueLimitingMaxSpeed = 200.0f;
    };
    Tuning tuning;
    void SetBoostAndMassShiftDefaults();

    // Where the bike is on the track, in laps and across the road.
    struct TrackPlace {
        // The previous lap fraction of a bike whose place was never measured nor set.
        static constexpr float kNotMeasured = -1.0f;
        float totalTrackPosition = 0.0f;
        int lapCount = 0;
        float lapFraction = 0.0f;
        float previousLapFraction = kNotMeasured;
        float lateral = 0.5f;
        float lastSafeTrackPosition = 0.0f;
        float lastSafeLapFraction = 0.0f;
        float trackWidth = 0.0f;
        Vector3 trackEdgeDirection;
        Vector3 trackDirection;
        uint32_t shadowColor = 0xFFFFFFFFu; // the track's shadow colour at the bike
        float heading = 0.0f;
    };
    TrackPlace trackPlace;

    // The vehicle as the controllers see it: its readings, refreshed from the vehicle
    // each frame, and the driver's inputs, handed to it in the vehicle phase.
    struct VehicleReadings {
        float leanFactor = 0.0f;
        bool groundContact = true;
        int gear = 1;
        float autoDuckStartTime = 2.0f;
        float autoDuckEndTime = 8.0f;
        Vector3 rearWheelContact;
        Vector3 forward{1.0f, 0.0f, 0.0f}; // the bike's forward axis
    };
    struct DriverInput {
        float steering = 0.0f;
        float pedal = 0.0f; // brake - accelerator
        bool handbrake = false;
        bool reverse = false;
        float tuning[2] = {0.0f, 0.0f};
        float wobble = 0.0f; // the wobble spring: the vehicle's controller lean offset
        float duck = 0.0f;   // the drive modifier
        bool brakeModifiers = false;
        float leanOver = 1e9f; // riderless lean-over angle; above 10000 none
    };
    VehicleReadings vehicleReadings;
    DriverInput driverInput;
    float speed = 0.0f;     // signed, km/h
    float leanAngle = 0.0f; // radians

    // What a crash was against: the respawn steps back further from traffic and
    // obstacles (ramps).
    static constexpr int kCrashKindWall = 0;
    static constexpr int kCrashKindTraffic = 1;
    static constexpr int kCrashKindObstacle = 2;
    // The crash state machine and what a crash keeps: the chassis velocities and the
    // extra impulses ("activate final crashing bike") handed to the crash pieces.
    struct Crash {
        CrashState crashState = kCrashRiding;
        int crashVariant = 0;
        int crashKind = kCrashKindWall; // what the last crash was against
        float speedAtCrash = 0.0f;
        Vector3 crashLinearVelocity, crashAngularVelocity;
        Vector3 extraCrashImpulse, extraCrashAngularImpulse;
        float crashRetriggerTimer = 0.0f;
        float crashDampingTimer = 0.0f;
        bool crashKind2Candidate = false;
    };
    Crash crash;

    // Boost, mass shift, wheelie and stoppie, the slide and the model's tilt.
    struct Handling {
        float boostRamp = 0.0f;
        float boostAmount = 0.0f;
        bool jackBoost = false;
        bool noNitro = false; // suppresses the nitro effects
        float massShift = 0.0f;
        float smoothedMassShift = 0.0f;
        bool wheelie = false;
        bool stoppie = false;
        float wheelieTime = 0.0f;
        // The wheelie's pitch damping as of the last frame: the forward axis and the
        // pitch rate it left (tracked from the second frame of a held wheelie on).
        bool pitchTracked = false;
        Vector3 pitchForward;
        float pitchRate = 0.0f;
        bool sliding = false;
        int slideKind = 0;
        float slideAmountState = 0.0f;
        float slideInput = 0.0f;
        float slideStrength = 0.0f;
        float slideBrakeTimer = 0.0f;
        float curveTimer = 0.0f;
        float slideYaw = 0.0f;
        Quaternion slideRotation, tiltRotation;
        float accelYaw = 0.0f; // the accelerator yaw term of a power slide
        float slideYawTarget = 0.0f;
        float wobbleTimer = 0.0f;
        float slideAmountValue = 0.0f; // 0..1: how far the model's slide has grown
        float tiltAngle = 0.0f;
        float waggleFactor = 1.0f;
        int freeSteerCountdown = 0;
        float freeSteerTimer = 0.0f;
        float freeSteerTime = 0.0f; // the free-steer window still open (10 physics steps)
        bool frictionOff = false;
    };
    Handling handling;

    // The run-time state of one life on the road, from one reset to the next.
    struct Life {
        float timeAlive = 0.0f;
        float contactCounter = 0.0f;
        bool resetFlag = false;
        Vector3 resetPosition;
        bool trafficContact = false;
        bool scraping = false;
        bool rampContact = false;
        int wallContacts = 0; // the walls touched riding: the watchdog sees a bike held at one
        float previousSpeed = 0.0f, acceleration = 0.0f;
        float airTime = 0.0f;
        bool jumpFlag = false;
        int lastGear = 1;
        Vector3 previousPosition, previousTestPoint;
        Vector3 wheelContact[2];
        Vector3 storedVelocity;
        float clock = 0.0f; // seconds of Update since creation
        bool fallThroughReported = false;
    };
    Life life;

    // [SECTION] frame update (BikeUpdate.cpp) and contacts (BikeCollision.cpp)
    // The per-frame phases in the order the biker manager runs them, then the shadow
    // after every rider's phases and UpdateFromPhysics after every physics step.
    void UpdateCrash();
    void SyncModelToChassis(float dt);
    void UpdateBoost(float dt);
    void UpdateBoostParticles(float dt);
    void UpdateMassShift(float dt);
    // UpdateMassShift's steps: the rider's input read, the shift moved towards its
    // target (and a wheelie or stoppie started), the balance's pushes on the chassis,
    // the vehicle's centre of mass shifted.
    struct MassShiftInput {
        float lean = 0.0f, accelerator = 0.0f, brake = 0.0f, steering = 0.0f;
        bool frontOnGround = true, rearOnGround = true;
    };
    MassShiftInput ReadMassShiftInput(const BikeController& controller) const;
    float MassShiftTarget(const MassShiftInput& input) const;
    void MoveMassShift(const MassShiftInput& input, float target, float dt);
    void ApplyBalancingPushes(const MassShiftInput& input, float dt);
    void HoldWheelie(const Vector3& side, float steering, float dt);
    void SetCentreOfMassShift(const MassShiftInput& input);
    void UpdateSkidMarks();
    void UpdateSfx(float dt);
    void UpdateWheelParticles(float dt);
    void UpdateSparks(float dt);
    // UpdateSparks's steps: the trail turned with the bike, the heat haze, a scrape
    // against a wall beside the bike, the sparks' fade, then the trail and spark particles
    // (at `speedShare` of their rate: the speed over 50 km/h, at most 1).
    void AimSparkTrail();
    void EmitHeatHaze(float dt);
    void ScrapeTowardsContactSide(BikeTrack& track);
    void AgeSparks(float dt);
    void EmitSparkTrail(float speedShare, float dt);
    void EmitSparkPoints(float speedShare, float dt);
    void UpdateShadow(float dt);
    // The shadow textures UpdateShadow left due, drawn for all the bikes at once (at most
    // ProjectedShadow::kMostDrawsPerFrame a frame, the others wait); the frame's render
    // calls it before its scene. Only a shadow drawn is fitted to the model
    // (GetShadowSphere); between drawings it follows the bike. A shadow outside the view
    // of every player camera (as the cameras were last placed, which kShadowViewRadius
    // round the bike allows for) stays due until it comes into view; with no camera every
    // due one may draw. Nothing while shadows are off.
    static void DrawShadowTextures(Bike* const* bikes, int count);
    static constexpr float kShadowViewRadius = 10.0f; // metres: the shadow's reach and a frame's move
    bool ShadowInView() const;
    // The model level drawn now (null without a model), and the sphere round it in
    // world space that the shadow is fitted to (1 m round the bike without atomics).
    Clump* GetActiveClump() const;
    ProjectedShadow::Sphere GetShadowSphere() const;
    void UpdateFromPhysics(float dt); // dt: the physics step just taken
    // UpdateFromPhysics's steps: the chassis kept out of the track and off a fall
    // through it, the model placed on the chassis, then tilted and slid by the rider's
    // input, the drags pushed and the wheel contacts kept.
    void GuardAgainstTunnelling(BikeTrack& track);
    void CheckFallThrough(BikeTrack& track);
    void PlaceModelOnChassis();
    void UpdateTilt(float steering);
    void UpdateSlideAmount(float dt);
    void UpdateSlideYaw(float steering, float accelerator);
    void UpdateSlideRotation(float dt);
    void TurnModelAboutCentreOfMass();
    void ApplySlideAndRollingDrag(float dt);
    void StoreContactsAndVelocity();
    void UpdateSkidEnergy();
    // Update's steps: the clocks and timers, the model's frames (the wheels, or the crash
    // pieces), the lights, and the rider told of ramp jumps, wheelie drops, landings
    // and gear changes for its animations.
    void AdvanceClocks(float dt);
    void UpdateModelFrames(float dt);
    void UpdateLights(float dt);
    void TellRiderOfJumps();
    void TellRiderOfLanding(float dt);
    void TellRiderOfGear();
    void UpdateWheelieParticles(float dt);
    void UpdatePowerSlideParticles(float dt);
    // The rider's player's spark and power-slide systems, when the level published them.
    void TakePlayerParticles();
    // Spins, steers and springs the wheel frames of the most detailed model level from
    // the vehicle's wheels; frames the model lacks are left alone.
    void UpdateWheelFrames(float dt);
    // The front wheel, rear wheel, front suspension and swing arm letters of a model.
    static const char* WheelFrameLetters(int model);
    // The chassis rotation as an orthonormal matrix.
    static Matrix3 OrthonormalMatrix(const Quaternion& rotation);
    void OnCollision(const ContactAddedData& record);
    // OnCollision's judgement of a contact: the speed along the normal it crashes above,
    // whether it may crash or hurt the rider, and what was hit.
    struct ContactRules {
        float threshold = 0.0f;
        bool damageAllowed = true;
        bool crashAllowed = true;
        bool trackContact = false;
        bool ramp = false;
        bool traffic = false;
        bool obstacle = false; // a crash against it is an obstacle's (kCrashKindObstacle)
    };
    // Its steps: the other bike or the track, the crash pieces' hits after a crash, the
    // level's elements, the sparks, then a crash or the knock the rider feels.
    ContactRules JudgeContactedBody(const ContactAddedData& record);
    void RetriggerCrashOnTrack(const ContactRules& rules);
    void JudgeContactedElement(const kit::phys::Body& other, ContactRules& rules);
    void ThrowContactSparks(const ContactAddedData& record);
    // Whether the contact is with a wall (a standing face of the track or of a body that
    // never moves, no ramp), and the wall's normal made level and of unit length.
    bool IsWallContact(const ContactAddedData& record, const ContactRules& rules, Vector3& normal) const;
    // A wall met at a shallow angle: the bike keeps its speed along the wall, less a
    // little friction, is pushed off it and turns along it.
    void GlanceOffWall(const Vector3& normal);
    void TurnAlongWall(const Vector3& normal, const Vector3& forward);
    Vector3 LevelForward() const; // the heading seen from above, of unit length
    void CrashFromContact(const ContactAddedData& record, const ContactRules& rules);
    void FeelContact(float projectedVelocity, const ContactRules& rules);
    void OnCrashPieceImpact(const ContactAddedData& record);
    void OnContactEnded(const ContactRemovedData& record);
    // The vehicle phase's steps after Vehicle::Step (`rebuilt`: the step rebuilt the
    // vehicle instead).
    void FinishVehicleStep(float dt, bool rebuilt);

    // The chassis pushes are given per physics step (1 / 50 s): a frame of dt applies
    // an impulse times dt / step and a divisor k as k^(dt / step), so motion does not
    // depend on the frame rate and a paused frame (dt 0) pushes nothing.
    static constexpr float kPhysicsStep = 0.02f;
    static float StepScale(float dt) { return dt / kPhysicsStep; }
    static float StepDivisor(float k, float dt) { return std::pow(k, dt / kPhysicsStep); }
    // 1 up to minSpeed, falling to 0 at maxSpeed (min >= max: 1 below min, else 0).
    static float BoostFade(float speed, float minSpeed, float maxSpeed);
    // clamp((x - lo) / (hi - lo), 0, 1); with lo >= hi 0 below lo, else 1.
    static float LinearRamp(float x, float lo, float hi);
    // The mass shift moved towards `target`, away from 0 at `awayRate` and back at
    // `backRate` (per second), never past the target.
    static float MassShiftStep(float current, float target, float dt, float awayRate, float backRate);
    // The wheelie yaw factor of a steering input: 0 inside the 0.2 dead zone, beyond it
    // (steering -/+ 0.2) x 1.25 clamped to -1..1.
    static float WheelieYawFactor(float steering);
    // The angular velocity with its pitch (the spin about `side`) divided by k per
    // physics step; k at or below 1 divides nothing.
    static Vector3 DividePitch(const Vector3& angular, const Vector3& side, float k, float dt);
    // One frame of the pitch damping as the continuous damping it stands for (the rate
    // falls by k every physics step's time, 0.02 s), whatever the frame time: from the
    // rate the last frame left, the rate the physics reached and the angle it turned
    // (about the side axis) in dt, with the physics' push taken as even over the frame,
    // the rate and the angle the damped motion gives. The frame's correction of the
    // angle is angle - turned.
    struct PitchStep {
        float rate = 0.0f;
        float angle = 0.0f;
    };
    static PitchStep DampedPitchStep(float lastRate, float rate, float turned, float k, float dt);
    // Centre of mass back, no shift, no wheelie or stoppie.
    void ClearMassShift();
    // The held wheelie's pitch damping (DampedPitchStep) on the chassis.
    void DampWheeliePitch(const Vector3& side, float dt);
    // Crash severity 1..3 of a projected velocity over the threshold T.
    static int CrashSeverity(float velocity, float threshold, float factor2, float factor3);
    // The threshold scaled by the contact normal's y weighting.
    static float CrashThreshold(float threshold, const Vector3& normal, float factorY);
    // The emission rule: adds `amount` and returns the particles to emit; afterwards the
    // accumulator lies in (-1, 0].
    static int Emit(float& accumulator, float amount);
    // The shadow refresh rule at squared camera distance `d2`.
    static bool ShadowRefreshDue(float d2, float dt, int frame, int slot, float& timer, int& firstCalls);
    // Fragment sound size 0 small, 1 medium, 2 big for the other body's mass.
    static int FragmentSize(float mass);
    // The type (0-7) of the track material under a wheel; -1 when the wheel's material
    // index names no material of the track.
    int WheelMaterialType(int wheel) const;
    // The HUD/effects tests.
    bool PassesDisplayTest() const;
    static bool IsMainCamera();
    bool IsHumanRider() const;
    bool IsRiderInactive() const;
    float GetMass() const;
    Vector3 GetForward() const { return rotation.Rotate(Vector3(1.0f, 0.0f, 0.0f)); }

    // Sound output of the bike's effects (PlaySoundEventAt unless a test installs one).
    using SoundOutput = int (*)(const char* name, const Vector3& at, float volume);
    static void SetSoundOutput(SoundOutput output);
    static int PlaySound(const char* name, const Vector3& at, float volume);

    // The particle systems the level publishes for every bike (null: none): a new bike
    // takes the boost, wheelie and heat-haze ones; the power-slide and spark ones are
    // the rider's player's (0, 1), taken at each emission.
    struct SharedParticles {
        ParticleEmitter* boost[3] = {nullptr, nullptr, nullptr};
        ParticleEmitter* wheelie = nullptr;
        ParticleEmitter* powerSlide[2] = {nullptr, nullptr};
        ParticleEmitter* heatHaze = nullptr;
    };
    static void SetSharedParticles(const SharedParticles& systems);
    static void SetSparkParticles(int player, ParticleEmitter* trail, ParticleEmitter* sparks,
                                  ParticleEmitter* glow);

    // Particles, sparks, skid energy, the shadow, fragment sounds and the ring's marker.
    struct Effects {
        // Particle systems the bike emits into (null: none).
        ParticleEmitter* boostEmitters[3] = {nullptr, nullptr, nullptr};
        ParticleEmitter* wheelieEmitter = nullptr;
        ParticleEmitter* powerSlideEmitter = nullptr;
        ParticleEmitter* heatHazeEmitter = nullptr;
        ParticleEmitter* sparkTrailEmitter = nullptr;
        ParticleEmitter* sparkEmitter = nullptr;
        ParticleEmitter* sparkGlowEmitter = nullptr;
        float boostAccumulators[3] = {0.0f, 0.0f, 0.0f};
        float wheelieAccumulator = 0.0f, powerSlideAccumulator = 0.0f, heatHazeAccumulator = 0.0f;
        float sparkTrailAccumulator = 0.0f, sparkAccumulator = 0.0f, sparkGlowAccumulator = 0.0f;
        // The wheel particles' accumulators by effect number, and the crash pieces' impacts.
        std::map<int, float> effectAccumulators;
        float impactAccumulator = 0.0f;
        float sparkIntensity = 0.0f;
        float sparkTimer = 0.0f;
        Vector3 sparkOffset;
        float skidEnergy = 0.0f, skidEnergyVelocity = 0.0f;
        float shadowTimer = 0.0f;
        bool shadowReady = false;
        int shadowUpdateCountdown = 5;
        bool grenadeShadowHide = false;
        float fragmentSoundTime[3] = {-1e9f, -1e9f, -1e9f};
        float markerChangeTime = 0.0f;
    };
    Effects effects;

    // The model as drawn: where it is and how it turns, and the wheel animation.
    struct Pose {
        Vector3 modelPosition;
        Quaternion modelRotation;
        // Where the model is drawn (the model position plus the chassis offset) and the
        // chassis rotation as a matrix, both set when the model follows the chassis.
        Vector3 drawPosition;
        Matrix3 chassisMatrix;
        // Frame indices of the front wheel, rear wheel, front suspension and swing arm
        // (-1: the model lacks it), the wheels' spin and angle.
        int wheelFrames[4] = {-1, -1, -1, -1};
        float wheelSpin[2] = {0.0f, 0.0f};
        float wheelAngle[2] = {0.0f, 0.0f};
    };
    Pose pose;

    std::unique_ptr<CollisionListener> crashPieceListener;
    // Set by the in-game frame while the game is paused: the model does not shake.
    static inline bool worldPaused = false;

private:
    // Serialize's sections of the settings file, in its order.
    void SerializeBlocks(Serializer& serializer);
    void SerializeControls(Serializer& serializer);
    void SerializeSlides(Serializer& serializer);
    void SerializeCrashDamping(Serializer& serializer);
    void SerializeBoost(Serializer& serializer);
    void SerializeMassShift(Serializer& serializer);
    void SerializeTorqueLimit(Serializer& serializer);

    void FindWheelFrames();
    void SetFrame(int index, const Vector3& at, const Quaternion& turn);

    // The respawn's steps (BikeMessages.cpp): the track position taken, the free spot
    // sought, the bike set on the ground there at rest, the run-time state cleared, the
    // riders told (and the shadow refreshed on the next frames).
    static constexpr int kShadowRefreshesAfterRespawn = 5;
    void StartRespawn(float total);
    float MoveToFreeSpot(BikeTrack& track, float total, float lateral); // the line found
    void PlaceOnGround(BikeTrack& track, float lateral);
    void PlaceAtRest(const Vector3& at, const Quaternion& turn);
    void ClearRunState();
    void AnnounceRespawn();

    // The messages' handlers (one row each in OnMessage's table). The three respawn
    // messages share their steps: the position a grid message carries, the grid slot,
    // the step back from a crash and the launch at the crash speed after a "reset".
    enum class RespawnMessage { kReset, kInitBike, kWrongWayReset };
    intptr_t OnReset(void* data);
    intptr_t OnInitBike(void* data);
    intptr_t OnWrongWayReset(void* data);
    intptr_t RespawnOnTrack(RespawnMessage message, void* trackPosition);
    bool TakeTrackPosition(const void* trackPosition);
    float MoveToGridSlot(float trackLength, bool initBike); // the slot's line
    void StepBackFromCrash(float trackLength, bool reset);
    void LaunchAtRespawnSpeed();
    intptr_t OnResetBike(void* data);
    intptr_t OnRaceStart(void* data);
    intptr_t OnActivateCrashingBike(void* variant);
    intptr_t OnActivateFinalCrashingBike(void* data);
    intptr_t OnActivateInvisibleCrash(void* data);
    intptr_t RequestCrash(int variant);
    intptr_t OnDeactivateCrashingBike(void* data);
    intptr_t OnContactAdded(void* record);
    intptr_t OnContactRemoved(void* record);
    static intptr_t MissingContactRecord();
    bool RiderIsJackVictim() const;

    // The markers over the rider (BikeMarkers.cpp), at the camera's distance with its
    // fade, each told to the draw observer.
    void RenderMarkers();
    void DrawTeamMarkers(float distance, float fade);
    bool IsJackTarget() const;
    void DrawAndTell(Drawn what, Texture* texture, float size, float alpha, const Color& colour);
};
