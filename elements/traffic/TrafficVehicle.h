#pragma once
// One car, van or bus of the road traffic and the tables its kinds share.
//
// Kinds. InitKinds (the traffic manager's Init) reads the kind list
// "<CP>\traffic\trafficList.txt": one kind a line, "name model mass engine horn" ('#'
// starts a comment line); a line of fewer than three words is skipped, one without
// its engine or horn sound keeps its place in the table (the kind letters count lines)
// with a warning. The models "<CP>\traffic\objects\<model>.dff" and "_shadow.dff"
// load once per kind for its first vehicle and go with its last (reference counts).
//
// A vehicle. The traffic manager sets it up on a route (Setup): its kind, colour
// variant, route parameter and speeds; it clones its kind's models (a variant above 0
// draws its model with the alternate textures "<name>_v<variant + 1>" of
// "<PP>\traffic\<TP>\"; the wheels are the leaf frames below the model's root),
// starts its kind's engine sound where it stands, registers its box
// with the computer riders' obstacle registry (OBSTACLE_TRAFFIC, this vehicle its
// owner) and from then on drives the route at its speed: Advance moves the route
// parameter (an open route's end sends it back to the start), UpdateTrackPosition
// moves its box, Update places it on the route (facing along it, +z forward, +y up).
// Its leader is the vehicle ahead of it in its route's ring. RemoveFromRoute takes it
// off the road (inactive, no box, engine silent) when its ring keeps at least two
// others.
//
// Driving (ControlSpeed, each frame before the advance): the speed factor starts from
// the bend ahead (the manager's curvature tunables), and drops for a human player in
// the lane ahead ("stop if way blocked") or in the route's waiting zone while the
// vehicle comes to its wait point ("stopIfPlayerInZone"), for the vehicle ahead (a
// longer gap behind a lorry or bus) and for a forced stop ("accident"; its time runs
// six times as fast in an invalid respawn area). Once standing it waits a moment
// before going again. The speeds close on the factor's share of the base speeds by a
// rate per frame at 50 frames a second, the same per second at any frame rate. Drawn
// near the camera its wheels (the leaf frames) turn with the distance driven.
//
// A bike that crashed into the vehicle's body sends "accident": with the settings'
// "stop after crash" on the vehicle then stands for kAccidentStop seconds.
//
// Engine: the voice moves with the body at the vehicle's speed (the Doppler shift);
// its pitch and volume rise with the share of the base speed it drives.
//
// Drawing: nothing when its track place lies beyond the display settings' traffic
// cull distance (plus offset) from the camera; within the shadow cull distance its
// shadow model (0.1 m above the ground under it) is drawn without writing depth; the
// model is drawn when its first atomic's bounding sphere meets the camera's frustum,
// and with it its head and tail lamps (its kind's light layout, mirrored in x), each
// the brighter the more it faces the camera. The driver flashes the headlights and
// honks (within kHornReach of a human player) once a cycle of frames: every
// kBrakingCycle frames while braking, else every kCruiseCycle, each vehicle at its
// own frame of the cycle (its serial). A vehicle drawn in a frame takes the ground's
// shade under it (TrackShadow) at its next update. While the game runs in slow motion
// the body follows the vehicle softly.
//
// Light sprites: head, tail and brake lights of the vehicles and of the bikes are
// glowing camera-facing quads drawn additively after the world, from three queues (0
// front, 1 rear, 2 brake) that are filled during the frame, drawn once by RenderLights
// and emptied by ClearLights (the frame and ShutdownKinds empty them, never a vehicle).
// InitKinds looks up the three sprite textures "<PP>\bikes\lights\<TP>\front",
// "rear" and "brake" when its count becomes 1, before the kind list is read, so a
// level without traffic shows the bikes' lights too; ShutdownKinds counts down and
// forgets them at 0. Without the textures nothing is drawn.
#include "core/AudioVoice.h"
#include "core/Color.h"
#include "core/Vector.h"
#include "elements/GameElement.h"
#include "physics/TrackSpacePosition.h"
#include "riders/ai/AiObstacleManager.h"

#include <string>
#include <utility>
#include <vector>

namespace kit::gfx {
class Frame;
}

class Clump;
class CollisionListener;
class RigidBody;
class Texture;
class TrafficRoute;

struct TrafficKind {
    std::string name;
    std::string model; // file name under "<CP>\traffic\objects\" without ".dff"
    float mass = 0.0f;
    std::string engineSound; // audio event names ("" when the line has none)
    std::string hornSound;
};

struct LightSprite {
    Vector3 position;        // world
    float brightness = 0.0f; // 0..1, the sprite's alpha
    float size = 0.0f;       // half the diagonal of the drawn quad
};

class TrafficVehicle : public GameElement, public AiObstacleOwner {
public:
    static constexpr int kNoKind = -1;
    static constexpr int kKindLorry = 3;
    static constexpr int kKindBus = 4;
    // The engine's pitch and volume standing and what the base speed adds.
    static constexpr float kEnginePitchBase = 0.4f, kEnginePitchBySpeed = 0.6f;
    static constexpr float kEngineVolumeBase = 0.5f, kEngineVolumeBySpeed = 0.5f;
    struct EngineLevel {
        float pitch, volume;
    };
    // At a route speed against the base speed (standing without a base speed).
    static EngineLevel EngineLevelAt(float speed, float baseSpeed);
    // The shadow model's height over the vehicle's origin (m).
    static constexpr float kShadowLift = 0.1f;
    // Metres: the vehicle's length on its route, and how far behind its front its
    // heading is read (the bus's longer).
    static constexpr float kVehicleLength = 6.0f;
    static constexpr float kHeadingBack = 4.0f;
    static constexpr float kBusHeadingBack = 15.0f;
    // The element's drawn pose and its body further apart than this (m) teleport it.
    static constexpr float kTeleportDistance = 10.0f;
    // Driving. The speeds close this share of the way to their targets a frame at
    // kRateFrameRate frames a second (the same per second at any frame rate).
    static constexpr float kRateFrameRate = 50.0f;
    static constexpr float kCruiseRate = 0.05f;
    static constexpr float kClosingRate = 0.14f;    // matching a slower vehicle close ahead
    static constexpr float kPlayerStopRate = 0.1f;  // stopping for a player
    static constexpr float kForcedStopRate = 0.06f; // a forced stop ("accident")
    static constexpr float kImmediateRate = 1.0f;
    // A human player in the lane: within this lateral gap (road units); the stop and
    // slow distances (m, x the brake's scale; the route's waiting zone scales them
    // by kZoneBrakeScale) and the slow speed factor.
    static constexpr float kLaneGap = 0.1f;
    static constexpr float kStopMetres = 15.0f;
    static constexpr float kSlowMetres = 40.0f;
    static constexpr float kSlowFactor = 0.5f;
    static constexpr float kLaneBrakeScale = 1.0f;
    static constexpr float kZoneBrakeScale = 2.5f;
    // The gap (m) kept behind a vehicle (a lorry or bus: the long gap) and the bands
    // beyond it: stop, match a slower leader quickly, match it.
    static constexpr float kLeaderGap = 5.0f;
    static constexpr float kLongLeaderGap = 15.0f;
    static constexpr float kStopBand = 5.0f, kCloseBand = 10.0f, kFollowBand = 20.0f;
    // Forced stops (s): the timer counts down to kStopTimerFloor while the vehicle may
    // move, kInvalidAreaExtra times faster again in an invalid respawn area; a vehicle
    // standing over kStandingTime after its last stop waits kStandWait plus up to
    // kStandWaitSpread before it goes again.
    static constexpr float kStopTimerFloor = -10.0f;
    static constexpr float kInvalidAreaExtra = 5.0f;
    static constexpr float kStandingTime = -1.0f;
    static constexpr float kStandWait = 0.75f, kStandWaitSpread = 0.5f;
    static constexpr float kStandingSpeed = 0.0001f;
    // Wheels (m) and their turn near the camera: within kWheelViewDistance (plus
    // offset) of it; each next wheel frame starts kWheelPhaseDegrees further round.
    static constexpr float kWheelRadius = 0.3f;
    static constexpr float kWheelViewDistance = 50.0f, kWheelViewOffset = 15.0f;
    static constexpr float kWheelPhaseDegrees = 50.0f;
    // The traffic's collision layer; the bikes' is 3 (ragdolls use 7).
    static constexpr int kTrafficLayer = 5;
    static constexpr int kBikeLayer = 3;
    // Contact message of the body's collision listener.
    static constexpr int kMessageContactAdded = 272;
    static constexpr int kLightQueues = 3;
    static constexpr int kFrontLights = 0, kRearLights = 1, kBrakeLights = 2;
    // A bike's crash into the vehicle stops it this long (s) with "stop after crash".
    static constexpr float kAccidentStop = 6.0f;
    // The flash and horn cycle (frames): its frame is (serial x kCycleSerialStep +
    // the frame count) mod the cycle; the headlights are doubled in size in the cycle's
    // frames [0, kFlashOn) and [kFlashAgain, kFlashAgainEnd], and the horn sounds at
    // its frame 0 within kHornReach (m) of a human player.
    static constexpr int kCruiseCycle = 500, kBrakingCycle = 70;
    static constexpr int kCycleSerialStep = 37;
    static constexpr int kFlashOn = 7, kFlashAgain = 14, kFlashAgainEnd = 21;
    static constexpr float kFlashSizeFactor = 2.0f;
    static constexpr float kHornReach = 500.0f;
    static constexpr float kHornVolume = 1.0f;
    // A lamp's brightness: nothing until it faces the camera this much (the cosine),
    // full when straight on.
    static constexpr float kLampFacingStart = 0.2f, kLampFacingScale = 1.25f;
    static constexpr float kLampIntensity = 1.0f;
    // Sprites per immediate-mode draw.
    static constexpr int kLightBatch = 256;

    TrafficVehicle();
    ~TrafficVehicle() override;
    TrafficVehicle(const TrafficVehicle&) = delete;
    TrafficVehicle& operator=(const TrafficVehicle&) = delete;
    const char* GetClassName() const override { return "TrafficVehicle"; }
    void Render() override;
    // Places the vehicle and its models; nothing for a frame of 0 s, without a kind or
    // once inactive.
    void Update(float dt) override;
    // 256 resets the status, 259 wakes the body, "accident" with this vehicle's body
    // may stop it (see above); nothing while without a kind or inactive.
    intptr_t OnMessage(int messageId, void* data) override;

    // [SECTION] kinds
    // Counts up; reads the kind list at the first count (see above).
    static void InitKinds();
    // Counts down; at 0 the kinds and their models go. The light queues are emptied.
    static void ShutdownKinds();
    static int GetKindsCount();
    static const std::vector<TrafficKind>& GetKinds();
    static bool IsKind(int kind);
    // One more vehicle of the kind: its models load at the first (an illegal kind is
    // reported and changes nothing).
    static void CreateKindModels(int kind);
    static int GetKindReferenceCount(int kind);

    // [SECTION] one vehicle
    void Setup(int kind, int variant, float lateral, float routeParam, float lateralSpeed, float routeSpeed,
               float obstacleWidth, float obstacleLength, TrafficRoute* route, float speed);
    // The models, the box and the length of the vehicle's kind (nothing without a kind).
    virtual void Create();
    // Gives back what Create took; the kind is none afterwards.
    virtual void Destroy();
    // Off the road for good: destroyed and inactive.
    virtual void Deactivate();
    // The key-framed body of the kind's shape "<CP>\\traffic\\physics\\<model>.xml"
    // (shared by the kind's vehicles, loaded for the first), on the traffic layer, with
    // kPropertyTraffic, in the physics world; none without the shape file.
    virtual void CreateRigidBody();
    // The body and the vehicle's references to its kind's shapes (every slot).
    virtual void DestroyRigidBody();
    // Teleporting puts the body at the element's pose, at rest; else the body is keyed
    // to reach it in dt (softly while the game runs in slow motion).
    virtual void UpdateRigidBody(float dt);
    // Whether the physics body is one of this vehicle's.
    virtual bool OwnsBody(const void* physicsBody) const;
    RigidBody* GetBody() const { return body; }
    // Shape slots: the vehicle's (a lorry's tractor) and a lorry's trailer.
    static constexpr int kBodySlot = 0, kTrailerSlot = 1, kShapeSlots = 2;
    static int GetShapeReferenceCount(int kind, int slot = kBodySlot);
    // Bodies of traffic vehicles in the physics world.
    static int GetLiveBodyCount();
    // Contacts a bike's body made with a vehicle's since the program started (for the
    // benches' figures).
    static int GetBikeContactCount();
    // The element's pose at its route parameter, facing along the route.
    virtual void PlaceOnRoute();
    // The route parameter `seconds` ahead and whether it passed an end of the route.
    std::pair<float, bool> AdvanceParam(float seconds) const;
    void Advance(float dt);
    // The track-space place of the vehicle's centre, the bend ahead and the box.
    void UpdateTrackPosition(float dt);
    // The speed factor for the bend ahead, the human players in the lane and in the
    // route's waiting zone, the vehicle ahead and a forced stop; the speeds then close
    // on the factor's share of the base speeds.
    void ControlSpeed(float dt);
    // Something `gap` ahead (lap fraction): stop within scale x kStopMetres, at most
    // half speed within scale x kSlowMetres (nothing for a gap not above 0).
    void Brake(float gap, float scale, float& rate);
    // Turns the wheel frames by the distance driven while drawn near the camera.
    void SpinWheels(float dt);
    // Leaves the route when the ring keeps at least two others (true then).
    bool RemoveFromRoute();
    // The frame of the flash and horn cycle this frame, and the cycle's length.
    int CycleFrame() const;
    virtual int LightCycle() const { return braking ? kBrakingCycle : kCruiseCycle; }
    // A rear lamp's place in the model from its place in the light layout.
    virtual Vector3 RearLampInModel(const Vector3& lamp) const { return lamp; }

    // AiObstacleOwner: the change of the centre's track-space place `seconds` ahead
    // (the distance's change across the start line is the short way round).
    TrackSpacePosition PredictTrackPosition(float seconds) const override;
    void LeaveRoute() override { RemoveFromRoute(); }

    bool DrivesBackwards() const { return baseRouteSpeed < 0.0f; }
    float RouteLength() const;

    int kind = kNoKind;
    int variant = 0;
    float routeParam = 0.0f;
    float lateralSpeed = 0.0f, routeSpeed = 0.0f;
    float baseLateralSpeed = 0.0f, baseRouteSpeed = 0.0f;
    float targetLateralSpeed = 0.0f, targetRouteSpeed = 0.0f;
    float length = 0.0f;         // route parameter
    float obstacleWidth = 0.0f;  // lateral units
    float obstacleLength = 0.0f; // lap fraction
    int obstacleId = AiObstacleManager::kNoObstacle;
    TrafficRoute* route = nullptr; // not owned
    bool teleport = true;
    float lateral = 0.0f, trackDistance = 0.0f;
    float speedMps = 0.0f;
    float speedFactor = 1.0f;
    bool inactive = false;
    bool visible = false;
    bool justCreated = false;
    bool braking = false;
    float stopTimer = 0.0f;
    float bendAhead = 0.0f;
    int serial = 0;                   // one per vehicle made, in order
    float wheelRadius = kWheelRadius; // m
    float wheelAngle = 0.0f;          // radians
    // The ground's shade under the vehicle (bytes), which tints its lights.
    Color shadeColour = Color::FromBytes(255, 255, 255, 255);
    TrafficVehicle* leader = nullptr; // not owned
    Clump* model = nullptr;           // owned
    Clump* shadowModel = nullptr;     // owned
    // The model's wheels: the leaf frames below its root, depth first (not owned).
    std::vector<kit::gfx::Frame*> wheelFrames;
    AudioVoiceHandle engineVoice; // owned

    // The ground's shade at a track place as a colour of bytes (opaque).
    static Color ShadeColourAt(float distance, float lateral);
    // Whether the clump's first atomic's bounding sphere meets the current camera's
    // frustum (true without a camera or atomics).
    static bool InCameraFrustum(const Clump& clump);

    // Horns and the like (PlaySoundEventAt unless a test installs its own output).
    using SoundOutput = void (*)(const char* name, const Vector3& at, float volume);
    static void SetSoundOutput(SoundOutput output);

protected:
    // A body of the shape "<shapeName>.xml" in the slot, its contacts routed through
    // `listener` (made here); null without the shape.
    RigidBody* CreateBodyFromShape(int slot, const std::string& shapeName, CollisionListener*& listener);
    static void RemoveBody(RigidBody*& made, CollisionListener*& listener);
    // The headlights' flash and the horn of this frame, then the lamps.
    void RenderLamps();
    void Honk() const;
    // The kind's engine sound, started where the vehicle stands; stopped and given back.
    void StartEngine();
    void StopEngine();
    // The engine's place, velocity (the body's motion since the model's last place, at
    // the vehicle's speed), pitch and volume by the speed.
    void UpdateEngine(const Vector3& previousModelPosition, float dt);

    // Driving: the steps of ControlSpeed.
    bool Drives(float dt) const { return dt != 0.0f && kind != kNoKind && !inactive; }
    void SlowForBend();
    void BrakeForPlayers(float& rate);
    void FollowLeader(float& rate);
    void CountForcedStop(float dt, float& rate);
    void WaitAfterStanding();
    // The share of the way to the target speeds a frame of dt closes at the rate.
    static float RateOver(float rate, float dt);

    RigidBody* body = nullptr;                      // owned
    CollisionListener* collisionListener = nullptr; // owned

public:
    // [SECTION] light sprites
    // Queues a sprite; ignored for a queue outside 0..2 or a size <= 0.
    static void AddLight(int queue, const Vector3& position, float size, float brightness);
    // The front, rear and brake queues, each with its texture.
    static void RenderLights();
    // Draws one queue in batches of 256 (nothing without its texture or sprites).
    static void RenderLightQueue(int queue, Texture* texture);
    static void ClearLights();
    // Queues a lamp of this vehicle, the brighter the more it shines into the current
    // camera: the intensity times (l . c - kLampFacingStart) x kLampFacingScale, with c
    // the camera's view and l the lamp's beam turned round (the model's back for a
    // headlight, its front for a tail or brake lamp); nothing when that is not above 0,
    // for a queue outside 0..2, a size <= 0 or an inactive vehicle.
    void AddLightFacing(int queue, const Vector3& position, float size, float intensity) const;

    static const std::vector<LightSprite>& GetLights(int queue);
    static Texture* GetLightTexture(int queue);
    // Installs the queues as the bikes' light-sprite queue (at start-up).
    static void InstallBikeLightQueue();
};
