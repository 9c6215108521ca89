// The bike's per-frame phases: the crash state machine, model placement, boost, mass
// shift for wheelies and stoppies, skid marks, sounds, sparks, the vehicle step's
// aftermath, the render-slot update, the shadow refresh and the post-physics pass.
//
// [SECTION] rules
// [SECTION] crash state machine
// [SECTION] boost and mass shift
// [SECTION] effects
// [SECTION] vehicle and frame update
// [SECTION] shadow
// [SECTION] after the physics step
#include "core/Debug.h"
#include "core/ForceFeedback.h"
#include "core/GameModes.h"
#include "core/MathUtil.h"
#include "core/MessageNames.h"
#include "core/MessageServer.h"
#include "core/RwAudio.h"
#include "core/TimeInfo.h"
#include "game/GameParameters.h"
#include "game/GameSettings.h"
#include "game/LevelSettings.h"
#include "game/PlayerInfo.h"
#include "kit/gfx/camera.h"
#include "kit/gfx/clump.h"
#include "kit/gfx/frame.h"
#include "physics/Bike.h"
#include "physics/BikeController.h"
#include "physics/BikeLights.h"
#include "physics/BikeRiders.h"
#include "physics/BikeSfx.h"
#include "physics/BikeTrack.h"
#include "physics/BikeWatchdog.h"
#include "physics/CollisionListener.h"
#include "physics/CrashingBike.h"
#include "physics/RaycastVehicle.h"
#include "physics/RigidBody.h"
#include "physics/SkidMarks.h"
#include "physics/Track.h"
#include "physics/Vehicle.h"
#include "render/Camera.h"
#include "render/CameraManager.h"
#include "render/Clump.h"
#include "render/ClumpLOD.h"
#include "render/Hud.h"
#include "render/ParticleEmitter.h"
#include "render/ProjectedShadow.h"
#include "render/RenderContext.h"
#include "render/RwMatrixConvert.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace {

constexpr float kRumbleBoostFall = 0.005f;
constexpr float kRumbleBoostRise = 0.0066667f;
// Seconds since the last boost before the store starts to refill; UpdateBoost compares it with the
// controller's timeSinceLastBoost.
constexpr float kBoostRefillDelay = 4.0f;
// Holding the button with an empty store pins the amount here, just below zero. The refill then
// has to climb back past 0 before the next boost can push.
constexpr float kEmptyBoost = -0.1f;
constexpr float kBoostParticleVelocity = 0.85f;
constexpr float kLifeFactor = 1.00001f;
constexpr float kWheelieDeadZone = 0.2f;
// The lean (either way) that holds a wheelie's pushes on.
constexpr float kWheelieHoldLean = 0.3f;
// Ten physics steps: how long after the last traffic contact FinishVehicleStep still lets the bike
// steer free.
constexpr float kFreeSteerWindow = 10.0f * Bike::kPhysicsStep;
constexpr float kTiltBase = 0.4363323f;
// The slide wobble is the product of two sines of the total time: 25.13 rad/s is 4 cycles a second
// and 15.71 rad/s is 2.5, so the swing does not look like one steady beat.
constexpr float kWobbleFast = 25.13274f;
constexpr float kWobbleSlow = 15.707962f;
constexpr float kSlideRumble = 47.746483f;
// Rolling drag: a deceleration (m/s per second) of 1 % of the speed in km/h, so a
// bike coasting at 100 km/h loses about 11 km/h in the first second.
constexpr float kRollingDrag = -0.01f;
constexpr float kShadowNear = 400.0f; // 20 m, squared
constexpr float kShadowFar = 2025.0f; // 45 m, squared
constexpr float kShadowInterval = 0.5f;
constexpr float kShadowLongest = 10.0f;
constexpr float kFallThroughDelay = 0.5f;
// The fall-through ray: from this far above the bike down to this far below it (m), the
// near part first.
constexpr float kFallThroughRayAbove = 0.5f;
constexpr float kFallThroughNearDepth = 5.0f;
constexpr float kFallThroughDepth = 99.5f;
// The rider's animation cues: a ramp jump above this speed (km/h), a wheelie dropped
// after this long, a landing after this long in the air (and a hard one).
constexpr float kRampJumpMinSpeed = 70.0f;
constexpr float kWheelieDropTime = 0.5f;
constexpr float kLandingAirTime = 0.3f;
constexpr float kHardLandingAirTime = 0.5f;
constexpr int kLandingRumbleEffect = 3;
constexpr float kBrakeLightPedal = 0.3f; // the brake pedal that lights the brake light
// The point the tunnelling guard follows: 0.4 m up the chassis.
const Vector3 kTestPointOffset(0.0f, 0.4f, 0.0f);
// A motion into the track counts as tunnelling above the crash speed over this.
constexpr float kTunnellingSpeedDivisor = 1.8f;
constexpr int kLastShakenRider = 2;
constexpr float kSlideYawSmoothing = 0.05f;
constexpr int kSlideRumbleEffect = 7;
constexpr float kCrashPieceRetriggerTime = 0.5f;
constexpr float kSkidMarkLift = 0.02f;
// Where the heat haze rises: over the exhaust, behind and above the chassis.
const Vector3 kHeatHazeOffset(-1.1f, 0.7f, 0.3f);
const Vector3 kUp(0.0f, 1.0f, 0.0f);
// The model's axes: the chassis turned a quarter round the up axis.
const Quaternion kModelRotation = Quaternion::FromAxisAngle(kPi * 0.5f, kUp);

int DefaultSoundOutput(const char* name, const Vector3& at, float volume) {
    return PlaySoundEventAt(name, at.x, at.y, at.z, volume);
}

// Where PlaySound sends its events. SetSoundOutput puts the default back when given null, so
// PlaySound calls it without a test.
Bike::SoundOutput soundOutput = DefaultSoundOutput;

// A bike without a rider drops the message. Some callers pass the address of a local in data (the
// crash severity, the gear), so a listener must not keep the pointer after the call.
void SendToRider(BikeRider* rider, const MessageName& message, void* data) {
    if (!rider)
        return;
    MessageServer* server = MessageServer::Instance();
    server->SendMessageTo(rider->GetListener(), message.Id(), data);
}

// The contact the tunnelling guard reports for the track the chassis passed into.
ContactAddedData TunnellingContact(const BikeTrack::RayHit& hit, float projectedVelocity,
                                   RigidBody* chassis) {
    // Value initialisation zeroes whatever is not set below. The caller hands in the speed along
    // the normal as a positive number.
    ContactAddedData record{};
    record.projectedVelocity = projectedVelocity;
    record.code = 0;
    record.position[0] = hit.point.x;
    record.position[1] = hit.point.y;
    record.position[2] = hit.point.z;
    record.normal[0] = hit.normal.x;
    record.normal[1] = hit.normal.y;
    record.normal[2] = hit.normal.z;
    record.other = hit.body;
    record.shapeKey = hit.shapeKey;
    record.body = chassis;
    return record;
}

} // namespace

// [SECTION] rules

float Bike::BoostFade(float speedKmh, float minSpeed, float maxSpeed) {
    if (speedKmh <= minSpeed)
        return 1.0f;
    // Reached only above minSpeed, so bounds that are equal or reversed cut the boost off at once
    // instead of dividing by zero or by a negative span. With bounds 100 and 200, a speed of 150
    // gives 0.5.
    if (maxSpeed <= minSpeed)
        return 0.0f;
    return std::clamp(1.0f - (speedKmh - minSpeed) / (maxSpeed - minSpeed), 0.0f, 1.0f);
}

// Equal or reversed bounds turn the ramp into a step at lo, which also keeps the division below
// away from zero. Example: x = 70 between 20 and 120 gives 0.5.
float Bike::LinearRamp(float x, float lo, float hi) {
    if (hi <= lo)
        return x < lo ? 0.0f : 1.0f;
    return std::clamp((x - lo) / (hi - lo), 0.0f, 1.0f);
}

// Moves the shift towards the target by at most rate x dt and stops exactly on it. The sign of the
// target picks the branch: 0.1 towards 0.5 at awayRate 2 and dt 0.1 gives 0.3. A target of 0
// belongs to the second branch, so a negative shift climbs back to 0 at awayRate and a positive
// one falls back at backRate.
float Bike::MassShiftStep(float current, float target, float dt, float awayRate, float backRate) {
    if (target < 0.0f) {
        if (target < current)
            return std::max(current - dt * awayRate, target);
        return std::min(current + dt * backRate, target);
    }
    if (target > current)
        return std::min(current + dt * awayRate, target);
    return std::max(current - dt * backRate, target);
}

// Takes the dead zone off the steering and stretches the remaining 0.8 back to the full range with
// the factor 1.25, so there is no jump at the edge. Steering 0.2 gives 0, 0.6 gives 0.5 and 1
// gives 1.
float Bike::WheelieYawFactor(float steering) {
    float e = 0.0f;
    if (steering > kWheelieDeadZone)
        e = steering - kWheelieDeadZone;
    else if (steering < -kWheelieDeadZone)
        e = steering + kWheelieDeadZone;
    return std::clamp(e * 1.25f, -1.0f, 1.0f);
}

// The highest grade is tested first. With threshold 10 and factors 1.5 and 2, a velocity of 21
// gives 3, 16 gives 2 and 12 gives 1. A velocity under the threshold gives 1 as well, so whether
// there is a crash at all must be decided before the call.
int Bike::CrashSeverity(float velocity, float threshold, float factor2, float factor3) {
    if (velocity > threshold * factor3)
        return 3;
    if (velocity > threshold * factor2)
        return 2;
    return 1;
}

// Weights the vertical part of the contact normal. With factorY 0.5 a straight up normal doubles
// the threshold, while a horizontal normal leaves it as it is. A scaled normal of zero length
// returns the plain threshold instead of dividing by zero.
float Bike::CrashThreshold(float threshold, const Vector3& normal, float factorY) {
    const Vector3 scaled(normal.x, normal.y * factorY, normal.z);
    const float length = scaled.Length();
    return length != 0.0f ? normal.Length() * threshold / length : threshold;
}

// Turns a fractional amount per frame into whole particles and carries the rest over. The loop
// runs while the sum is above 0, so a particle comes at the start of its interval: from 0, an
// amount of 0.3 gives one at once and leaves -0.7; an amount of 2.5 gives three and leaves -0.5.
// The rest stays above -1 and at most 0 once something was emitted, so the long-term count follows
// the rate.
int Bike::Emit(float& accumulator, float amount) {
    accumulator += amount;
    int count = 0;
    while (accumulator > 0.0f) {
        accumulator -= 1.0f;
        ++count;
    }
    return count;
}

// Decides whether a shadow is redrawn this frame from the squared camera distance: each call under
// 20 m, not at all from 45 m on, and by turns in between. The caller keeps timer and firstCalls
// per bike.
bool Bike::ShadowRefreshDue(float d2, float dt, int frame, int shadowSlot, float& timer, int& firstCalls) {
    // Comes before the distance tests, so the first calls refresh a shadow even when it is far
    // away or there is no camera yet.
    if (firstCalls > 0) {
        --firstCalls;
        return true;
    }
    if (d2 >= kShadowFar)
        return false;
    if (d2 < kShadowNear)
        return true;
    // Only the middle band advances this timer, so it measures the time spent there since the last
    // refresh in that band.
    timer += dt;
    if (timer <= kShadowInterval)
        return false;
    // Spreads the middle band over a cycle of 12 frames. Slot 0 has its turn at frames 0 and 1,
    // slot 1 at 10 and 11, slot 2 at 8 and 9; the test for an even frame then keeps only the first
    // of each pair. After 10 s of waiting the turn no longer matters, but the even frame still
    // does.
    const bool turn = ((frame + 2 * shadowSlot) / 2) % 6 == 0 || timer > kShadowLongest;
    if (turn && frame % 2 == 0) {
        timer = 0.0f;
        return true;
    }
    return false;
}

// The bounds themselves belong to the smaller size: a mass of exactly 100 is size 0 and exactly
// 1000 is size 1.
int Bike::FragmentSize(float mass) {
    if (mass > 1000.0f)
        return 2;
    if (mass > 100.0f)
        return 1;
    return 0;
}

// A bike without a controller counts as not human, so a true result also tells the caller that
// there is a controller.
bool Bike::IsHumanRider() const {
    BikeController* controller = GetController();
    return controller && controller->IsComputerControlled() == 0;
}

// No rider counts as inactive. Methods that return early on this may use the rider afterwards
// without a null test, as UpdateBoost and UpdateWheelParticles do.
bool Bike::IsRiderInactive() const { return !rider || rider->IsInactive(); }

float Bike::GetMass() const { return chassis ? chassis->GetMass() : 0.0f; }

// Keeps particles to bikes near the players. The roster gives the gap as a fraction of the lap, so
// it is multiplied by the track length: 0.02 on a track of 5000 is 100, which is compared with the
// display distance. A gap of zero or less passes at once.
bool Bike::PassesDisplayTest() const {
    const float progress = BikeRoster::Get()->GetWrappedProgressToPlayers(this);
    if (progress <= 0.0f)
        return true;
    BikeTrack* track = BikeTrack::Get();
    const float length = track ? track->GetLength() : 0.0f;
    return progress * length <= GameSettings::Instance()->bikeParticlesDisplayDistance;
}

// The players have separate active camera indices, and the main view has a different number in
// each: 0 for player 0 and 4 for the other.
bool Bike::IsMainCamera() {
    const int player = PlayerInfo::Instance()->currentPlayer;
    const CameraManager* cameras = CameraManager::Instance();
    return player == 0 ? cameras->activeIndex[0] == 0 : cameras->activeIndex[1] == 4;
}

void Bike::SetSoundOutput(SoundOutput output) { soundOutput = output ? output : DefaultSoundOutput; }

int Bike::PlaySound(const char* name, const Vector3& at, float volume) {
    return soundOutput(name, at, volume);
}

// [SECTION] crash state machine

void Bike::UpdateCrash() {
    // Only the two request states do anything here: a crash request ends in kCrashed and an end
    // request in kCrashRiding. In the other states the call changes nothing, so it can run every
    // frame.
    if (IsRiderInactive())
        return;
    MessageServer* server = MessageServer::Instance();
    if (crash.crashState == kCrashRequested) {
        const Vector3 p = position;
        const Quaternion q = rotation;
        // Boost and mass shift are not updated while crashed, so what is left in them now would
        // still be there when the bike rides again.
        handling.boostRamp = 0.0f;
        ClearMassShift();
        if (crashing && crashing->IsActive()) {
            // A second crash while crashed: the pieces start again from where they are.
            crashPieceListener.reset();
            // The place and both velocities are read from the running pieces before Deactivate and
            // handed straight to Activate, so the second crash carries the motion on. Without a
            // first piece it starts with zero velocities.
            const RigidBody* first = crashing->GetFirstPieceBody();
            const Vector3 at = crashing->GetPiecePosition();
            const Quaternion turn = crashing->GetPieceRotation();
            const Vector3 linear = first ? first->GetLinearVelocity() : Vector3();
            const Vector3 angular = first ? first->GetAngularVelocity() : Vector3();
            crashing->Deactivate();
            crashing->Activate(crash.crashVariant, at, turn, linear, angular);
        } else {
            // The riding vehicle leaves the world for as long as the crash lasts; the end of the
            // crash below adds it again. The two calls must stay paired.
            if (vehicle)
                vehicle->RemoveFromWorld();
            // Variant < 0 is the invisible crash: no pieces.
            if (crashing && crash.crashVariant >= 0) {
                crashing->Activate(crash.crashVariant, p, q, crash.crashLinearVelocity,
                                   crash.crashAngularVelocity);
                RigidBody* piece = crashing->GetFirstPieceBody();
                if (crash.crashVariant == 0 && piece) {
                    // Multiplying by the piece's mass makes the extra linear impulse a plain
                    // change of speed, the same for a light and a heavy piece. Only variant 0 gets
                    // these pushes and the listener for further contacts of the piece.
                    const float pieceMass = piece->GetMass();
                    piece->ApplyAngularImpulse(crash.extraCrashAngularImpulse * pieceMass);
                    piece->ApplyLinearImpulse(crash.extraCrashImpulse * pieceMass);
                    crashPieceListener = std::make_unique<CollisionListener>(piece, this, 0);
                    crash.crashRetriggerTimer = kCrashPieceRetriggerTime;
                }
            }
        }
        // Set for the invisible crash and for a bike without pieces too, since the vehicle is out
        // of the world in those cases as well.
        crash.crashState = kCrashed;
    } else if (crash.crashState == kCrashEndRequested) {
        // The listener was made on the body of the first piece, so it goes before the pieces are
        // deactivated.
        crashPieceListener.reset();
        if (crashing)
            crashing->Deactivate();
        if (vehicle)
            vehicle->AddToWorld();
        // The state is back to riding before any reset or respawn is started, so whatever handles
        // those finds a riding bike.
        crash.crashState = kCrashRiding;
        // In a gang war a rider with a team leader is out until its team brings it back;
        // every other rider respawns.
        BikeRider* leader = rider ? rider->GetTeamLeader() : nullptr;
        if (GameParameters::Instance()->raceType == kRaceTypeGangWar && leader) {
            rider->MarkKilled();
            rider->RequestInactive(true);
            rider->UpdateActiveState();
            BikeController* leaderController = leader->GetController();
            const bool computerLeader = leaderController && leaderController->IsComputerControlled() != 0;
            // The killed state is asked again after UpdateActivestate has run: a rider that is no
            // longer killed then goes to its leader, unless a computer controls that leader.
            if (!rider->IsKilled() && !computerLeader)
                rider->RespawnAtLeader();
        } else {
            server->SendMessageTo(this, messages::kReset.Id(), nullptr);
        }
    }
}

void Bike::SyncModelToChassis(float dt) {
    if (IsRiderInactive())
        return;
    // The post-physics pass left the model level on the chassis; the drawn model sits
    // the chassis offset further (worked out from there every frame, so a frame without
    // a physics pass does not move it twice).
    pose.drawPosition = pose.modelPosition + pose.modelRotation.Rotate(tuning.chassisOffset);
    if (chassis)
        pose.chassisMatrix = OrthonormalMatrix(chassis->GetRotation());
    const Vector3 forward = GetForward();
    // The angle about the up axis, with z negated: forward along +x is 0 and forward along -z is a
    // quarter turn.
    trackPlace.heading = std::atan2(-forward.z, forward.x);
    if (lod) {
        // Only the level being drawn is placed, so after a change of level the new one gets its
        // place at the next call.
        if (Clump* level = lod->GetLevel(lod->GetActiveLevel())) {
            level->SetPosition(pose.drawPosition);
            level->SetRotation(pose.modelRotation);
        }
        lod->Update(dt, rider ? rider->GetId() : slot);
    }
    if (shadowModel) {
        shadowModel->SetPosition(pose.drawPosition);
        shadowModel->SetRotation(pose.modelRotation);
        shadowModel->Update(dt);
    }
}

// Rebuilds the rotation as three unit columns at right angles, so rounding in the quaternion
// cannot skew or scale the matrix. The third column is the cross product of the other two, which
// keeps the system right-handed.
Matrix3 Bike::OrthonormalMatrix(const Quaternion& q) {
    Matrix3 m = q.ToMatrix();
    // Gram-Schmidt on the columns: x, then y off x, then z = x cross y.
    constexpr float kEpsilon = 1e-6f;
    Vector3 x(m.m00, m.m10, m.m20);
    Vector3 y(m.m01, m.m11, m.m21);
    if (x.Length() <= kEpsilon)
        x = Vector3(1.0f, 0.0f, 0.0f);
    x.Normalize();
    y = y - x * y.Dot(x);
    // When nothing is left of y, a new one is made from the up axis with its share along x taken
    // off. If x itself is close to vertical that share would be nearly everything, so the world x
    // axis is used instead.
    if (y.Length() <= kEpsilon)
        y = std::fabs(x.y) < 0.9f ? kUp - x * x.y : Vector3(1.0f, 0.0f, 0.0f) - x * x.x;
    y.Normalize();
    const Vector3 z = x.Cross(y);
    m.SetColumn(0, x.x, x.y, x.z);
    m.SetColumn(1, y.x, y.y, y.z);
    m.SetColumn(2, z.x, z.y, z.z);
    return m;
}

// The wheel animation's frame letters per model: front wheel, rear wheel, front
// suspension, rear swing arm.
const char* Bike::WheelFrameLetters(int modelNumber) {
    static const char kLetters[kBikeModelCount][5] = {"PONL", "HGFE", "GFED", "FEDC", "GFED", "FEDC"};
    // A model number outside the table uses the first row, so the result is never null.
    return kLetters[modelNumber >= 0 && modelNumber < kBikeModelCount ? modelNumber : 0];
}

void Bike::FindWheelFrames() {
    const char* letters = WheelFrameLetters(model);
    std::string missing;
    for (int k = 0; k < 4; ++k) {
        // A letter is a frame index counted from A, so P is frame 15 and needs a model of at least
        // 16 frames. A frame the model does not have is stored as -1, which UpdateWheelFrames
        // tests before each use.
        const int index = letters[k] - 'A';
        pose.wheelFrames[k] = index < static_cast<int>(frames.size()) ? index : -1;
        if (pose.wheelFrames[k] < 0)
            missing += letters[k];
    }
    if (!missing.empty())
        DebugWarning("Bike::Init: model %s has no frames %s, its wheels stay still\n", ModelName(model),
                     missing.c_str());
}

void Bike::UpdateWheelFrames(float dt) {
    if (!vehicle || !vehicle->GetRaycastVehicle())
        return;
    // Brings world directions into the model's axes: the chassis rotation and the model's fixed
    // quarter turn are undone together.
    const Quaternion toModel = (rotation * kModelRotation).Inverse();
    const Quaternion modelAxes = kModelRotation.Inverse();
    Vector3 wheelLocal[2];
    for (int i = 0; i < 2; ++i) {
        const kit::phys::VehicleWheelState& wheel = vehicle->GetRaycastVehicle()->GetWheel(i);
        // On the ground the wheel shows the angle the physics worked out. In the air it turns on
        // by itself and loses 2 % of its spin per call, about 70 % after 60 calls; fmod keeps the
        // angle small so it stays precise.
        if (vehicle->onGround[i]) {
            pose.wheelSpin[i] = wheel.spinSpeed;
            pose.wheelAngle[i] = wheel.rotationAngle;
        } else {
            pose.wheelSpin[i] *= 0.98f;
            pose.wheelAngle[i] = std::fmod(pose.wheelAngle[i] + dt * pose.wheelSpin[i], 2.0f * kPi);
        }
        const Vector3 centre(wheel.transform.position.x, wheel.transform.position.y,
                             wheel.transform.position.z);
        // The wheel turned in chassis axes (steering about up, spin about the side axis),
        // brought into the model's axes.
        const Quaternion turn = Quaternion::FromAxisAngle(-wheel.steeringAngle, kUp) *
                                Quaternion::FromAxisAngle(-pose.wheelAngle[i], Vector3(0.0f, 0.0f, 1.0f));
        // SyncModelToChassis draws the whole model further along by the chassis offset. Taking the
        // offset off here puts the wheel back where the physics has it.
        wheelLocal[i] = toModel.Rotate(centre - position) - tuning.chassisOffset;
        if (pose.wheelFrames[i] >= 0)
            SetFrame(pose.wheelFrames[i], wheelLocal[i], modelAxes * turn * kModelRotation);
    }
    if (const int fork = pose.wheelFrames[2]; fork >= 0) {
        // The front suspension moves as far as the front wheel has moved from its rest place.
        // Without a wheel frame the rest place is taken as the current one, so the suspension
        // stays at rest.
        const Vector3 rest = pose.wheelFrames[0] >= 0 ? restPositions[pose.wheelFrames[0]] : wheelLocal[0];
        SetFrame(fork, restPositions[fork] + (wheelLocal[0] - rest), restRotations[fork]);
    }
    if (const int arm = pose.wheelFrames[3]; arm >= 0) {
        // The swing arm turns in proportion to the rise of the rear wheel: a rise of 0.15 gives
        // 0.2618 rad, which is 15 degrees. Without a rear wheel frame the rise is 0 and the arm
        // keeps its rest rotation.
        const float rise =
            pose.wheelFrames[1] >= 0 ? wheelLocal[1].y - restPositions[pose.wheelFrames[1]].y : 0.0f;
        const Quaternion swing =
            Quaternion::FromAxisAngle(rise * 6.6666665f * 0.26179937f, Vector3(1.0f, 0.0f, 0.0f));
        SetFrame(arm, restPositions[arm], swing * restRotations[arm]);
    }
}

// The index is not checked here; the callers pass only entries that FindWheelFrames found in
// range. The matrix is written in place, so the frame has to be told about the change afterwards.
void Bike::SetFrame(int index, const Vector3& at, const Quaternion& turn) {
    kit::gfx::Frame* frame = frames[index];
    RwMatrixFromPositionRotation(at, turn, frame->modelling);
    kit::gfx::FrameUpdateObjects(frame);
}

// [SECTION] boost and mass shift

void Bike::UpdateBoost(float dt) {
    // No boost pushes a crashed chassis.
    if (IsRiderInactive() || crash.crashState != kCrashRiding)
        return;
    BikeController* controller = GetController();
    if (!controller)
        return;
    const bool down = controller->IsBoostButtonDown();
    // For a computer rider this method only shows the flames. It neither uses up the store nor
    // pushes the chassis.
    if (!IsHumanRider()) {
        if (down)
            UpdateBoostParticles(dt);
        return;
    }
    const GameSettings* settings = GameSettings::Instance();
    // The ramp gains 1 per second while the button is down and loses 1 per second after it, so the
    // push takes a second to build up and fades out after the release instead of stopping at once.
    if (!down) {
        handling.boostRamp -= dt;
        // Waiting refills the store only up to about minBoost; an amount above that is left as it
        // is.
        if (handling.boostAmount < settings->minBoost && controller->timeSinceLastBoost >= kBoostRefillDelay)
            handling.boostAmount += dt * settings->boostRestoreSpeed;
    } else {
        handling.boostRamp += dt;
        if (!handling.jackBoost) {
            if (handling.boostAmount > 0.0f)
                handling.boostAmount -= dt * settings->boostUseSpeed;
            else
                handling.boostAmount = kEmptyBoost;
        }
    }
    handling.boostRamp = std::clamp(handling.boostRamp, 0.0f, 1.0f);
    // A jack boost passes with an empty store, and the code above does not charge it for its time.
    // Its force is still multiplied by the ramp below.
    if ((handling.boostRamp <= 0.0f || handling.boostAmount <= 0.0f) && !handling.jackBoost)
        return;

    // The mass factor cancels the chassis mass, so the tuned force gives the same gain in speed
    // whatever the bike weighs. The fade takes the push away between minBoostSpeed and
    // maxBoostSpeed.
    const float force = handling.jackBoost ? tuning.jackBoostForce : tuning.boostForce;
    const float fade = BoostFade(GetSpeed(), tuning.minBoostSpeed, tuning.maxBoostSpeed);
    if (chassis)
        chassis->ApplyLinearImpulse(GetForward() *
                                    (force * handling.boostRamp * fade * GetMass() * StepScale(dt)));
    // The first rumble strength falls with speed and the second rises. At 60 km/h they are 0.7 and
    // 0.4; the first reaches its floor of 0.3 at 140 km/h and the second its top at 150 km/h.
    const float v = GetSpeed();
    ForceFeedback::Instance()->Rumble(rider->GetId(), 1, std::clamp(1.0f - v * kRumbleBoostFall, 0.3f, 1.0f),
                                      std::clamp(v * kRumbleBoostRise, 0.3f, 1.0f), 0);
    UpdateBoostParticles(dt);
}

void Bike::UpdateBoostParticles(float dt) {
    if (!PassesDisplayTest())
        return;
    const Vector3 velocity = life.storedVelocity;
    const bool mainCamera = IsMainCamera();
    for (int i = 0; i < 3; ++i) {
        ParticleEmitter* emitter = effects.boostEmitters[i];
        if (!emitter)
            continue;
        const int count = Emit(effects.boostAccumulators[i], emitter->GetEmissionRate() * dt);
        for (int n = 0; n < count; ++n) {
            EmittedParticle particle;
            // The particle starts behind the rear contact by the distance it flies in one frame at
            // 85 % of the bike's velocity: 0.34 m at 20 m/s with a dt of 0.02.
            particle.position = life.wheelContact[1] - velocity * (kBoostParticleVelocity * dt);
            if (mainCamera)
                particle.position.y += GameSettings::Instance()->boostMoveUpInMainCam;
            particle.velocity = velocity * kBoostParticleVelocity;
            particle.lifeFactor = kLifeFactor;
            // When the emitter takes no more, the rest of this frame's particles are dropped. Emit
            // has already counted them, so they do not pile up for the next frame.
            if (!emitter->Emit(particle))
                break;
        }
    }
}

// Puts the wheelie and stoppie state back to the beginning. With wheelieTime at 0,
// TellRiderOfJumps sends no cue for a wheelie ended this way, and with pitchTracked off
// DampWheeliePitch does not measure from an old direction.
void Bike::ClearMassShift() {
    if (vehicle)
        vehicle->ShiftCenterOfMass(Vector3());
    handling.massShift = handling.smoothedMassShift = handling.wheelieTime = 0.0f;
    handling.wheelie = handling.stoppie = false;
    handling.pitchTracked = false;
}

// Solves one frame of damped turning exactly instead of dividing the rate once, so the angle fits
// the damped rate at different frame lengths. A k of 1 or less means no damping, and it or a dt of
// 0 would lead to a division by zero, so the physics values are returned as they came.
Bike::PitchStep Bike::DampedPitchStep(float lastRate, float rate, float turned, float k, float dt) {
    PitchStep step;
    if (k <= 1.0f || !(dt > 0.0f)) {
        step.rate = rate;
        step.angle = turned;
        return step;
    }
    // w' = push - lambda w, with the push even over the frame.
    const float lambda = std::log(k) / kPhysicsStep;
    // The push is recovered from what the physics did: the change of the rate since the last
    // damped one, spread over the frame.
    const float push = (rate - lastRate) / dt;
    const float kept = 1.0f / StepDivisor(k, dt); // exp(-lambda dt)
    // Example with k = 2 and a dt of one physics step, so kept is 0.5: a rate that stayed at 1 has
    // no push and becomes 0.5, and the angle becomes 0.5 / lambda, about 0.72 of what the undamped
    // rate would have turned.
    step.rate = lastRate * kept + push * (1.0f - kept) / lambda;
    step.angle = lastRate * (1.0f - kept) / lambda + push * (dt - (1.0f - kept) / lambda) / lambda;
    return step;
}

// Replaces the pitch the physics gave the chassis, both the rate and the angle, with the damped
// values. The first frame of a hold has no earlier direction to compare with, so there only the
// rate is divided.
void Bike::DampWheeliePitch(const Vector3& side, float dt) {
    Vector3 angular = chassis->GetAngularVelocity();
    const float rate = angular.Dot(side);
    Quaternion turn = chassis->GetRotation();
    const Vector3 forward = turn.Rotate(Vector3(1.0f, 0.0f, 0.0f));
    float damped = rate / StepDivisor(std::max(tuning.wheelieForce, 1.0f), dt);
    if (handling.pitchTracked) {
        // The angle the physics turned the nose about the side axis since the last frame.
        const Vector3 from = handling.pitchForward;
        // The sine and cosine parts of the angle come from the cross and dot products, so atan2
        // also gives the direction of the turn about the side axis.
        const float turned = std::atan2(from.Cross(forward).Dot(side), from.Dot(forward));
        const PitchStep step = DampedPitchStep(handling.pitchRate, rate, turned, tuning.wheelieForce, dt);
        // Turns the chassis by the difference between the damped angle and the one already made,
        // so the sum over the frame is the damped angle. The turn is multiplied from the left
        // because side is a world direction.
        turn = Quaternion::FromAxisAngle(step.angle - turned, side) * turn;
        chassis->SetRotation(turn);
        damped = step.rate;
    }
    chassis->SetAngularVelocity(angular + side * (damped - rate));
    handling.pitchTracked = true;
    // Taken after the correction, so the next frame measures only what the physics adds to the
    // corrected pose.
    handling.pitchForward = turn.Rotate(Vector3(1.0f, 0.0f, 0.0f));
    handling.pitchRate = damped;
}

// Shrinks only the part of the spin about the side axis, which must have unit length. A pitch of 2
// with a step divisor of 4 becomes 0.5, while roll and yaw keep their values.
Vector3 Bike::DividePitch(const Vector3& angular, const Vector3& side, float k, float dt) {
    if (k <= 1.0f)
        return angular;
    const float pitch = angular.Dot(side);
    return angular - side * (pitch * (1.0f - 1.0f / StepDivisor(k, dt)));
}

void Bike::UpdateMassShift(float dt) {
    // A crashed chassis is left alone (its shift was cleared at the crash).
    if (IsRiderInactive() || crash.crashState != kCrashRiding)
        return;
    const BikeController* controller = GetController();
    if (!controller)
        return;
    const MassShiftInput input = ReadMassShiftInput(*controller);
    // The steering limit depends on whether a wheelie is running. Going past it, or starting a
    // slide, drops the whole shift at once instead of easing it back.
    if (handling.sliding || std::fabs(input.steering) > (handling.wheelie ? tuning.maxSteeringForWheelie
                                                                          : tuning.maxSteeringForStoppie)) {
        ClearMassShift();
        return;
    }
    // The order matters: the shift has to move before the pushes, because that step may start a
    // wheelie or stoppie, and the wheels on the ground end it only in the last step, after the
    // pushes.
    MoveMassShift(input, MassShiftTarget(input), dt);
    ApplyBalancingPushes(input, dt);
    SetCentreOfMassShift(input);
}

Bike::MassShiftInput Bike::ReadMassShiftInput(const BikeController& controller) const {
    MassShiftInput input;
    input.lean = controller.GetLean();
    input.accelerator = controller.GetAccelerator();
    input.brake = controller.GetBrake();
    input.steering = controller.steering;
    // Without a vehicle both wheels count as on the ground, so MoveMassShift can start neither a
    // wheelie nor a stoppie.
    input.frontOnGround = vehicle ? vehicle->onGround[0] : true;
    input.rearOnGround = vehicle ? vehicle->onGround[1] : true;
    return input;
}

// The signed shift to aim for: negative for leaning back on the brake, positive for leaning
// forward on the accelerator, and 0 inside the dead band around an upright rider. Lean alone does
// nothing, since it is multiplied by the pedal.
float Bike::MassShiftTarget(const MassShiftInput& input) const {
    const float l = input.lean;
    const float v = GetSignedSpeed();
    if (l < -tuning.massShiftLimit) {
        // The braking shift fades in between 5 and 10 km/h: 7.5 gives half of it. Under 5, and
        // when rolling backwards, it is 0.
        const float ramp = v < 5.0f ? 0.0f : (v < 10.0f ? (v - 5.0f) * 0.2f : 1.0f);
        return std::max(l * input.brake * ramp * tuning.massShiftScaleBackward, -tuning.maxMassShiftBackward);
    }
    if (l > tuning.massShiftLimit) {
        const float x = l * input.accelerator;
        // During a stoppie the shift has its own scale and a fixed limit. Otherwise the limit
        // grows with speed, so a fast bike may shift further.
        return handling.stoppie
                   ? std::min(x * tuning.massShiftScaleForwardStoppie, tuning.maxMassShiftForwardStoppie)
                   : std::min(x * tuning.massShiftScaleForward,
                              GetSpeed() * tuning.maxMassShiftForwardOffset + tuning.maxMassShiftForward);
    }
    return 0.0f;
}

void Bike::MoveMassShift(const MassShiftInput& input, float target, float dt) {
    const float l = input.lean;
    const float r = tuning.massShiftIncrementMaxSpeed > 0.0f
                        ? std::min(GetSpeed() / tuning.massShiftIncrementMaxSpeed, 1.0f)
                        : 1.0f;
    // Both rates are blended by speed from their first setting at standstill to their second at
    // massShiftIncrementMaxSpeed: 1 and 3 at half that speed give 2. If that speed is 0 or less
    // the second settings apply throughout.
    const float away =
        tuning.massShiftIncrementIn1 + (tuning.massShiftIncrementIn2 - tuning.massShiftIncrementIn1) * r;
    const float back =
        tuning.massShiftIncrementOut1 + (tuning.massShiftIncrementOut2 - tuning.massShiftIncrementOut1) * r;
    handling.massShift = MassShiftStep(handling.massShift, target, dt, away, back);
    // Half the full shift with the other wheel off the ground starts a stoppie or a wheelie.
    if (l < -tuning.massShiftLimit && std::fabs(handling.massShift) > 0.5f * tuning.maxMassShiftBackward &&
        !input.rearOnGround)
        handling.stoppie = true;
    // The flag is only switched on here. It goes off when the wheel is back on the ground or when
    // ClearMassShift runs.
    if (l > tuning.massShiftLimit && handling.massShift > 0.5f * tuning.maxMassShiftForward &&
        !input.frontOnGround)
        handling.wheelie = true;
    // A smoothing of 0 follows the shift at once; 0.9 keeps nine tenths of the old value in each
    // call.
    handling.smoothedMassShift = (1.0f - tuning.massOffsetSmoothing) * handling.massShift +
                                 tuning.massOffsetSmoothing * handling.smoothedMassShift;
}

void Bike::ApplyBalancingPushes(const MassShiftInput& input, float dt) {
    const float l = input.lean;
    const float v = GetSignedSpeed();
    const float mass = GetMass();
    const float scale = StepScale(dt);
    const Vector3 side = chassis ? chassis->GetRotation().Rotate(Vector3(0.0f, 0.0f, 1.0f)) : Vector3();
    // While the lean is within the hold limit the pitch is not tracked. The flag is cleared so
    // that a later hold does not take the turning of all the frames between for that of one.
    if (chassis && handling.wheelie && std::fabs(l) > kWheelieHoldLean)
        HoldWheelie(side, vehicle ? vehicle->steering : input.steering, dt);
    else
        handling.pitchTracked = false;
    if (chassis && handling.stoppie && l < 0.0f)
        chassis->SetAngularVelocity(
            DividePitch(chassis->GetAngularVelocity(), side, tuning.stoppieDampenAngularVelocity, dt));
    if (handling.wheelie) {
        if (chassis)
            chassis->ApplyLinearImpulse(GetForward() * (v * v * tuning.wheelieAirResistance * mass * scale));
        // TellRiderOfJumps reads this time once the wheelie is over, to tell a real drop from a
        // short hop.
        handling.wheelieTime += dt;
    }
}

void Bike::HoldWheelie(const Vector3& side, float steering, float dt) {
    // Called only with a chassis, so there is no test here. Steering outside the dead zone turns
    // the bike by an impulse about the vertical axis, because the front wheel is off the road and
    // cannot steer it.
    const float e = WheelieYawFactor(steering);
    if (e != 0.0f)
        chassis->ApplyAngularImpulse(
            Vector3(0.0f, -GetMass() * e * tuning.wheelieExtraTorque * StepScale(dt), 0.0f));
    // No sideways slip, the yaw damped and the pitch held.
    Vector3 linear = chassis->GetLinearVelocity();
    chassis->SetLinearVelocity(linear - side * linear.Dot(side));
    Vector3 angular = chassis->GetAngularVelocity();
    if (tuning.wheelieDampenAngularVelocity != 0.0f)
        angular.y /= StepDivisor(tuning.wheelieDampenAngularVelocity, dt);
    chassis->SetAngularVelocity(angular);
    // Must come after the yaw has been written back: it reads the angular velocity from the
    // chassis again and would otherwise work on, and keep, the undamped one.
    DampWheeliePitch(side, dt);
}

void Bike::SetCentreOfMassShift(const MassShiftInput& input) {
    // Forward is +x, so a positive shift moves the centre of mass to the rear, which lightens the
    // front wheel for a wheelie. A negative one moves it forward for a stoppie.
    if (vehicle)
        vehicle->ShiftCenterOfMass(Vector3(-handling.massShift, 0.0f, 0.0f));
    // The lifted wheel back on the ground ends the wheelie or stoppie.
    if (input.frontOnGround)
        handling.wheelie = false;
    if (input.rearOnGround)
        handling.stoppie = false;
}

// [SECTION] effects

void Bike::UpdateSkidMarks() {
    if (IsRiderInactive() || !skidMarks)
        return;
    // Marks get their strength only from a slide. With the steering centred it is 0.2, and with
    // full steering and a full slide amount it is 0.4.
    float strength = 0.0f;
    const BikeController* controller = GetController();
    const float steering = controller ? controller->steering : 0.0f;
    if (handling.sliding)
        strength =
            std::clamp((std::fabs(steering) * handling.slideAmountValue + 1.0f) * 0.5f, 0.0f, 1.0f) * 0.4f;
    // Indexed by the type of the track material, so a new type needs an entry here. Types with 0
    // take no marks, and a wheel whose type is unknown (-1) uses the strength unscaled.
    static constexpr float kMaterialFactor[8] = {0.3f, 0.0f, 0.0f, 1.0f, 1.0f, 0.0f, 0.0f, 0.5f};
    // The mark narrows as the bike leans: 0.1 upright and half of that from 60 degrees on.
    const float width = std::max(std::cos(leanAngle) * 0.1f, 0.05f);
    const Vector3 direction = GetForward();
    for (int i = 0; i < 2; ++i) {
        // The contact point lies on the road: the mark goes just above it.
        const Vector3 point = handling.slideRotation.Rotate(life.wheelContact[i] - position) + position +
                              Vector3(0.0f, kSkidMarkLift, 0.0f);
        // A point is added for a wheel in the air too, with intensity 0, so both marks get one
        // point in each call.
        float intensity = 0.0f;
        if (vehicle && vehicle->onGround[i] && vehicle->wheelMaterial[i] >= 0) {
            const int type = WheelMaterialType(i);
            intensity = type >= 0 ? strength * kMaterialFactor[type] : strength;
        }
        skidMarks->AddPoint(i, point, direction, width, intensity);
    }
}

void Bike::UpdateSfx(float dt) {
    // A vehicle waiting for its rebuild has no revs or gear to follow.
    if (IsRiderInactive() || (vehicle && vehicle->changed))
        return;
    if (sfx)
        sfx->Update(dt);
}

// Gives -1 without a vehicle, without a material under the wheel, or for an index outside the
// track's table. Callers must test for that before using it as an index.
int Bike::WheelMaterialType(int wheel) const {
    const int index = vehicle ? vehicle->wheelMaterial[wheel] : -1;
    const Track* track = Track::Instance();
    if (index < 0 || index >= track->GetMaterialCount())
        return -1;
    return track->GetMaterialType(index);
}

void Bike::UpdateWheelParticles(float dt) {
    BikeTrack* track = BikeTrack::Get();
    if (IsRiderInactive() || !vehicle || !track || !PassesDisplayTest())
        return;
    const int player = rider->GetId();
    // A random wheel goes first, so neither has a lasting claim on the emitters. A wheel without a
    // material ends the loop, and then the other one emits only in the frames where it was drawn
    // first.
    const int first = RandomInt(2);
    for (int k = 0; k < 2; ++k) {
        const int wheel = (first + k) % 2;
        const int index = vehicle->wheelMaterial[wheel];
        if (index == -1)
            break;
        const Track::MaterialProperty* material = Track::Instance()->GetMaterial(index);
        if (!material)
            continue;
        float speedRate = LinearRamp(GetSpeed(), material->particleMinSpeed, material->particleMaxSpeed) *
                          material->particleSpeedEmitterFreq;
        if ((wheel == 0 && handling.wheelie) || (wheel == 1 && handling.stoppie))
            speedRate += 50.0f;
        float skid =
            LinearRamp(vehicle->skidEnergy, material->particleMinSkidEnergy, material->particleMaxSkidEnergy);
        // A running or fading slide replaces the skid energy: the value goes from 0.5 at strength
        // 0 to 1 at full strength.
        if (handling.sliding || handling.slideAmountValue > 0.01f)
            skid = (handling.slideStrength + 1.0f) * 0.5f;
        const float skidRate = skid * 0.4f * material->particleSkidEmitterFreq;
        const float factor = material->particleBikeVelocityFactor;
        struct Effect {
            int number;
            float rate;
            Vector3 at;
            float lifeFactor;
        } const wheelEffects[2] = {
            {material->particleEffect, speedRate, life.wheelContact[wheel], kLifeFactor},
            {material->skidParticleEffect, skidRate, life.wheelContact[1], 1.0f}};
        // The first effect rises at the wheel being handled, the skid effect at the rear contact
        // for either wheel.
        for (const Effect& effect : wheelEffects) {
            ParticleEmitter* emitter = track->GetParticleSystem(effect.number, player);
            if (!emitter)
                continue;
            // The rest is kept per effect number, so two wheels on the same material share one. It
            // is looked up only after a particle system was found for that number.
            const int count = Emit(effects.effectAccumulators[effect.number], effect.rate * dt);
            for (int n = 0; n < count; ++n) {
                EmittedParticle particle;
                particle.position = effect.at - life.storedVelocity * (dt * factor);
                particle.velocity = life.storedVelocity * factor;
                particle.lifeFactor = effect.lifeFactor;
                if (!emitter->Emit(particle))
                    break;
            }
        }
    }
}

void Bike::UpdateSparks(float dt) {
    if (!IsHumanRider())
        return;
    TakePlayerParticles();
    AimSparkTrail();
    if (effects.heatHazeEmitter && PassesDisplayTest())
        EmitHeatHaze(dt);
    if (BikeTrack* track = BikeTrack::Get())
        ScrapeTowardsContactSide(*track);
    // Ageing follows the scrape test, so a burst started this frame already loses one dt, and it
    // comes before the emission, so a burst that has just run out emits nothing.
    AgeSparks(dt);
    if (crash.crashState != kCrashRiding) {
        effects.sparkTimer = effects.sparkIntensity = 0.0f;
        return;
    }
    if (!PassesDisplayTest())
        return;
    // Sparks grow in number with speed up to 50 km/h, where the share reaches 1.
    const float speedShare = std::min(GetSpeed() * 0.02f, 1.0f);
    if (effects.sparkTrailEmitter)
        EmitSparkTrail(speedShare, dt);
    EmitSparkPoints(speedShare, dt);
}

void Bike::AimSparkTrail() {
    // The trail keeps its particles in the bike's axes and draws them at the bike.
    if (!effects.sparkTrailEmitter)
        return;
    effects.sparkTrailEmitter->SetFollowedObject(this);
    // The chassis rotation with slide and tilt but without the model's quarter turn, since the
    // trail's start point is given in chassis axes.
    effects.sparkTrailEmitter->SetEmitterRotation(handling.slideRotation * rotation * handling.tiltRotation);
}

void Bike::EmitHeatHaze(float dt) {
    const int count = Emit(effects.heatHazeAccumulator, effects.heatHazeEmitter->GetEmissionRate() * dt);
    for (int n = 0; n < count; ++n) {
        EmittedParticle particle;
        particle.position = position + rotation.Rotate(kHeatHazeOffset);
        particle.velocity = life.storedVelocity * -0.05f;
        if (!effects.heatHazeEmitter->Emit(particle))
            break;
    }
}

void Bike::ScrapeTowardsContactSide(BikeTrack& track) {
    // A ray half a metre out to the side of the last contact: a wall there scrapes.
    const Vector3 from = position + rotation.Rotate(effects.sparkOffset);
    // The sideways axis is laid flat before it is normalised, so the ray stays level while the
    // bike leans. A contact on the negative z side turns it round.
    Vector3 side = rotation.Rotate(Vector3(0.0f, 0.0f, 1.0f));
    side.y = 0.0f;
    side.Normalize();
    if (effects.sparkOffset.z < 0.0f)
        side = side * -1.0f;
    Vector3 hit;
    // A burst that is still running is not started again. The intensity is 0 up to 50 km/h, 0.5 at
    // 150 and 1 from 250, and a zero intensity sets no timer.
    if (track.CastRay(from, from + side * 0.5f, &hit) && effects.sparkTimer <= 0.0f) {
        effects.sparkIntensity = std::clamp((GetSpeed() - 50.0f) * 0.005f, 0.0f, 1.0f);
        if (effects.sparkIntensity != 0.0f)
            effects.sparkTimer = 0.1f;
    }
}

// Without scraping the intensity is held to 0.1 at most. When the timer runs out both values go to
// 0 together, so no intensity outlives its burst.
void Bike::AgeSparks(float dt) {
    if (!life.scraping)
        effects.sparkIntensity = std::min(effects.sparkIntensity, 0.1f);
    if (effects.sparkTimer > 0.0f)
        effects.sparkTimer -= dt;
    if (effects.sparkTimer <= 0.0f)
        effects.sparkTimer = effects.sparkIntensity = 0.0f;
}

void Bike::EmitSparkTrail(float speedShare, float dt) {
    const int count = Emit(effects.sparkTrailAccumulator, effects.sparkTrailEmitter->GetEmissionRate() *
                                                              effects.sparkIntensity * speedShare * dt);
    for (int n = 0; n < count && effects.sparkIntensity > 0.0f; ++n) {
        EmittedParticle particle;
        particle.position = effects.sparkOffset;
        // Backwards in the bike's axes, by 5 plus a seventieth of the speed: 6 at 70 km/h.
        particle.velocity.x -= GetSpeed() * 0.014285714f + 5.0f;
        particle.hasTrail = true;
        // The trail starts with all its points on the particle, so it has no length until the
        // particle moves.
        for (Vector3& point : particle.trail)
            point = particle.position;
        if (!effects.sparkTrailEmitter->Emit(particle))
            break;
    }
}

// Unlike the trail, these particles are placed in world axes and left behind. They drift slightly
// against the ride, and each emitter keeps its own rest so the two rates do not mix.
void Bike::EmitSparkPoints(float speedShare, float dt) {
    ParticleEmitter* const emitters[2] = {effects.sparkEmitter, effects.sparkGlowEmitter};
    float* const accumulators[2] = {&effects.sparkAccumulator, &effects.sparkGlowAccumulator};
    const float slowDown[2] = {0.04f, 0.01f};
    for (int k = 0; k < 2; ++k) {
        if (!emitters[k])
            continue;
        const int count =
            Emit(*accumulators[k], emitters[k]->GetEmissionRate() * effects.sparkIntensity * speedShare * dt);
        for (int n = 0; n < count; ++n) {
            EmittedParticle particle;
            particle.position = position + rotation.Rotate(effects.sparkOffset);
            particle.velocity = life.storedVelocity * -slowDown[k];
            if (!emitters[k]->Emit(particle))
                break;
        }
    }
}

void Bike::UpdateWheelieParticles(float dt) {
    if (!effects.wheelieEmitter || !PassesDisplayTest())
        return;
    // The wheel still on the road: the rear one in a wheelie, the front one in a stoppie. Update
    // calls this only while one of the two is running.
    const Vector3 at = handling.wheelie ? life.wheelContact[1] : life.wheelContact[0];
    const int count = Emit(effects.wheelieAccumulator, effects.wheelieEmitter->GetEmissionRate() * dt);
    for (int n = 0; n < count; ++n) {
        EmittedParticle particle;
        particle.position = at - life.storedVelocity * (kBoostParticleVelocity * dt);
        particle.velocity = life.storedVelocity * kBoostParticleVelocity;
        particle.lifeFactor = kLifeFactor;
        if (!effects.wheelieEmitter->Emit(particle))
            break;
    }
}

void Bike::UpdatePowerSlideParticles(float dt) {
    TakePlayerParticles();
    // Only riders 0 and 1 get these particles, and a slide of kind 1 has none.
    if (!effects.powerSlideEmitter || !rider || rider->GetId() > 1 || !handling.sliding ||
        handling.slideKind == 1 || crash.crashState != kCrashRiding)
        return;
    Vector3 at = life.wheelContact[1];
    if (IsMainCamera())
        at = at + pose.modelRotation.Rotate(Vector3(0.0f, 0.0f, 1.5f));
    const int count = Emit(effects.powerSlideAccumulator, effects.powerSlideEmitter->GetEmissionRate() * dt);
    for (int n = 0; n < count; ++n) {
        EmittedParticle particle;
        particle.position = at;
        if (!effects.powerSlideEmitter->Emit(particle))
            break;
    }
}

// [SECTION] vehicle and frame update

void Bike::FinishVehicleStep(float dt, bool rebuilt) {
    // A rebuilt vehicle only gets its flag cleared, which lets UpdateSfx follow it again. The rest
    // of the step waits for the next call.
    if (rebuilt) {
        DebugTrace("Vehicle recreated\n");
        if (vehicle)
            vehicle->changed = false;
        return;
    }
    // A chassis the upright constraint can no longer hold is a crash for the rider to
    // judge.
    if (vehicle && !vehicle->IsUpright()) {
        // The kind of a crash already running is kept; the rider is told of the fall either way.
        if (crash.crashState != kCrashed)
            crash.crashKind = kCrashKindWall;
        int severity = 1;
        SendToRider(rider, messages::kBikeCrash, &severity);
    }
    // The damping falls in a straight line to 0: half the time left with a factor of 4 gives 2. A
    // damping time of 0 or less means no damping and avoids the division.
    crash.crashDampingTimer = std::max(crash.crashDampingTimer - dt, 0.0f);
    if (vehicle)
        vehicle->crashDamping =
            tuning.crashDampingTime > 0.0f
                ? crash.crashDampingTimer / tuning.crashDampingTime * tuning.crashDampingFactor
                : 0.0f;

    // The free-steer window after a traffic contact lets a slow human bike turn out of it.
    const bool wasFrictionOff = handling.frictionOff;
    // The flag is decided anew in each step, and the old value is kept so that the friction is
    // restored only on the step where it ends.
    handling.frictionOff = false;
    // Two clocks work together: freeSteerTimer is the free steering time a contact grants, and
    // freeSteerTime is the short window after the last contact in which it may be used. A contact
    // refills both, the window only at the end of the step, so the first contact takes effect one
    // step later.
    if (life.trafficContact)
        handling.freeSteerTimer = tuning.trafficCrashDampingTime;
    else
        handling.freeSteerTime = std::max(handling.freeSteerTime - dt, 0.0f);
    const BikeController* controller = GetController();
    const float steering = controller ? controller->steering : 0.0f;
    if (handling.freeSteerTime > 0.0f && handling.freeSteerTimer > 0.0f && IsHumanRider() &&
        crash.crashState == kCrashRiding) {
        handling.freeSteerTimer = std::max(handling.freeSteerTimer - dt, 0.0f);
        // Under 30 km/h with more than half steering the wheels lose their grip. Under 15 km/h the
        // chassis is also pushed level to the steered side, because a bike that slow would hardly
        // turn away by itself.
        if (GetSpeed() < 30.0f && std::fabs(steering) > 0.5f) {
            handling.frictionOff = true;
            if (vehicle)
                vehicle->ScaleWheelFriction(0.0f);
            if (GetSpeed() < 15.0f && chassis) {
                Vector3 push = rotation.Rotate(Vector3(0.0f, 0.0f, steering < -0.5f ? -0.5f : 0.5f));
                push.y = 0.0f;
                chassis->ApplyLinearImpulse(push * (GetMass() * StepScale(dt)));
            }
        }
    }
    if (life.trafficContact)
        handling.freeSteerTime = kFreeSteerWindow;
    if (!handling.frictionOff && wasFrictionOff && vehicle)
        vehicle->ScaleWheelFriction(1.0f);
}

void Bike::Update(float dt) {
    // Cleared even for an inactive rider, so a reset is visible only until the next update.
    life.resetFlag = false;
    if (IsRiderInactive())
        return;
    const bool human = IsHumanRider();
    AdvanceClocks(dt);
    UpdateModelFrames(dt);
    if (human && (handling.wheelie || handling.stoppie))
        UpdateWheelieParticles(dt);
    UpdateLights(dt);
    if (watchdog)
        watchdog->Update(dt);
    // The three methods below use the vehicle without a null test and rely on this one.
    if (vehicle) {
        TellRiderOfJumps();
        TellRiderOfLanding(dt);
        TellRiderOfGear();
    }
    if (human)
        UpdatePowerSlideParticles(dt);
}

void Bike::AdvanceClocks(float dt) {
    const GameSettings* settings = GameSettings::Instance();
    life.clock += dt;
    // The factor decays towards 1; a step that lands below 1 is put back to 1 in the next frame.
    handling.waggleFactor =
        handling.waggleFactor > 1.0f ? handling.waggleFactor - dt * settings->waggleDecay : 1.0f;
    life.timeAlive += dt;
    UpdateSkidEnergy();
    // Must be worked out before previousSpeed is overwritten. A frame of zero length gives 0
    // instead of a division by zero.
    life.acceleration = dt > 0.0f ? (speed - life.previousSpeed) / dt : 0.0f;
    life.previousSpeed = speed;
    life.contactCounter = std::max(life.contactCounter - 0.1f, 0.0f);
    if (crash.crashRetriggerTimer > 0.0f)
        crash.crashRetriggerTimer -= dt;
}

void Bike::UpdateModelFrames(float dt) {
    if (crash.crashState == kCrashRiding) {
        // Wheels are animated only while the most detailed level is drawn.
        if (lod && lod->GetActiveLevel() == 0)
            UpdateWheelFrames(dt);
        if (crashing && crashing->IsActive()) {
            crashing->Deactivate();
            DebugError("CrashingBike was still active, must not happen!\n");
        }
    } else if (crashing && crashing->IsActive()) {
        // The model's frames follow the pieces.
        crashing->Update(dt);
    }
}

void Bike::UpdateLights(float dt) {
    if (!lights)
        return;
    // Set in a crash as well, although the lights themselves are updated only while riding.
    lights->brakeLight = vehicle && vehicle->GetControls().brake > kBrakeLightPedal;
    if (crash.crashState == kCrashRiding)
        lights->Update(dt);
}

// Ramp jumps, wheelie drops and landings, told to the rider for its animations.
void Bike::TellRiderOfJumps() {
    // The flag remembers that the bike was on a ramp. When the front wheel leaves it at 70 km/h or
    // more, with the rear still on the ramp or the bike in the air, one jump cue is sent and the
    // flag is cleared, so a jump is not told twice.
    const bool onRamp = vehicle->onRamp[0] || vehicle->onRamp[1];
    if (life.jumpFlag && !vehicle->onRamp[0]) {
        if ((!onRamp && vehicle->HasGroundContact()) || GetSpeed() < kRampJumpMinSpeed) {
            life.rampContact = false;
        } else {
            SendToRider(rider, messages::kAnimJump, nullptr);
            life.jumpFlag = false;
        }
    } else if (onRamp) {
        life.jumpFlag = true;
    }
    if (!handling.wheelie && handling.wheelieTime > kWheelieDropTime) {
        SendToRider(rider, messages::kAnimDropWheelie, nullptr);
        handling.wheelieTime = 0.0f;
    }
}

// Adds up the time without ground contact and judges it on the first frame back. After 0.4 s the
// shake is 0.5 and the rumble 0.8; after 0.6 s both are 1. Hops of 0.3 s or less only reset the
// clock.
void Bike::TellRiderOfLanding(float dt) {
    if (!vehicle->HasGroundContact()) {
        life.airTime += dt;
        return;
    }
    if (life.airTime > kLandingAirTime) {
        SendToRider(rider, messages::kAnimLanding, nullptr);
        Hud::Instance()->Shake(rider->GetId(), life.airTime > kHardLandingAirTime ? 1.0f : 0.5f);
        const float v = std::clamp(life.airTime * 2.0f, 0.0f, 1.0f);
        if (IsHumanRider() && v > 0.2f)
            ForceFeedback::Instance()->Rumble(rider->GetId(), kLandingRumbleEffect, v, v, 0);
    }
    life.airTime = 0.0f;
}

void Bike::TellRiderOfGear() {
    if (vehicle->gear == life.lastGear)
        return;
    life.lastGear = vehicle->gear;
    // The message gets a local copy, so a listener that writes to it cannot disturb the gear
    // remembered here.
    int gear = life.lastGear;
    SendToRider(rider, messages::kAnimChangeGear, &gear);
}

// A damped spring makes the value follow the vehicle's skid energy without jumps. Each call is one
// step and dt takes no part. With spring 0.1, damping 0.5 and a target of 10, a start from rest
// gives 1 and then 2.4.
void Bike::UpdateSkidEnergy() {
    const GameSettings* settings = GameSettings::Instance();
    const float target = vehicle ? vehicle->skidEnergy : 0.0f;
    effects.skidEnergyVelocity += (target - effects.skidEnergy) * settings->skidEnergySmoothSpring -
                                  effects.skidEnergyVelocity * settings->skidEnergySmoothDamp;
    effects.skidEnergy += effects.skidEnergyVelocity;
}

// [SECTION] shadow

void Bike::UpdateShadow(float dt) {
    if (!projectedShadow || !shadowsOn)
        return;
    // The nearest player camera (none yet: only the first calls refresh).
    const RenderContext& context = GetRenderContext();
    const int cameras = std::clamp(context.playerCount, 1, RenderContext::kMaxPlayers);
    float d2 = 1e30f;
    for (int i = 0; i < cameras; ++i) {
        if (const Camera* camera = context.playerCameras[i])
            d2 = std::min(d2, (camera->GetPosition() - position).LengthSquared());
    }
    const bool refresh = ShadowRefreshDue(d2, dt, TimeInfo::Instance()->GetFrameCount(), slot,
                                          effects.shadowTimer, effects.shadowUpdateCountdown);
    const LevelSettings* level = LevelSettings::Instance();
    // The angles belong to the class and not to one shadow, so they hold for the shadows of all
    // the bikes.
    ProjectedShadow::SetLightAngles(level->shadowLightAngleX, level->shadowLightAngleY);
    // The frame's render fits the shadow to the model and draws it (DrawShadowTextures).
    projectedShadow->Follow(refresh, position);
    effects.shadowReady = true;
}

// A sphere partly inside a view counts as seen. Without a usable camera the answer is yes, so that
// missing cameras do not hold the shadow back.
bool Bike::ShadowInView() const {
    const RenderContext& context = GetRenderContext();
    const int cameras = std::clamp(context.playerCount, 1, RenderContext::kMaxPlayers);
    bool anyCamera = false;
    for (int i = 0; i < cameras; ++i) {
        const Camera* camera = context.playerCameras[i];
        const kit::gfx::Camera* view = camera ? camera->GetRwCamera() : nullptr;
        if (!view || !view->frame)
            continue;
        anyCamera = true;
        if (kit::gfx::CameraFrustumTestSphere(view, KitFromVector3(position), kShadowViewRadius) !=
            kit::gfx::kFrustumOutside)
            return true;
    }
    return !anyCamera;
}

// Draws the due shadows of the given bikes. The three lists run in parallel, so index i is the
// same bike in each, and a shadow that PickDue leaves out keeps a null caster.
void Bike::DrawShadowTextures(Bike* const* bikes, int count) {
    if (!shadowsOn)
        return;
    std::vector<Bike*> waiting;
    std::vector<ProjectedShadow*> shadows;
    for (int i = 0; i < count; ++i) {
        Bike* bike = bikes[i];
        if (!bike || !bike->projectedShadow || !bike->projectedShadow->IsDrawDue())
            continue;
        // A shadow no player camera sees stays due until one does.
        if (!bike->ShadowInView())
            continue;
        waiting.push_back(bike);
        shadows.push_back(bike->projectedShadow.get());
    }
    // Only the shadows drawn this frame are fitted to their models; the bike's own model
    // is the one caster drawn.
    std::vector<RenderObject*> casters(shadows.size(), nullptr);
    for (int i : ProjectedShadow::PickDue(shadows.data(), int(shadows.size()))) {
        Bike* bike = waiting[size_t(i)];
        const ProjectedShadow::Sphere sphere = bike->GetShadowSphere();
        // The shadow is fitted here and not in UpdateShadow, so that it matches the pose the model
        // has when it is drawn. This must come before DrawDue.
        bike->projectedShadow->Place(false, sphere, sphere.centre, bike->position);
        casters[size_t(i)] = bike->GetActiveClump();
    }
    if (!shadows.empty())
        ProjectedShadow::DrawDue(shadows.data(), casters.data(), int(shadows.size()));
}

Clump* Bike::GetActiveClump() const { return lod ? lod->GetLevel(lod->GetActiveLevel()) : nullptr; }

// A sphere that holds the whole drawn model, for fitting the shadow. Without a model or atomics it
// is one of radius 1 at the bike.
ProjectedShadow::Sphere Bike::GetShadowSphere() const {
    ProjectedShadow::Sphere sphere;
    sphere.centre = position;
    sphere.radius = 1.0f;
    Clump* clump = GetActiveClump();
    std::vector<kit::gfx::Atomic*> atomics;
    if (!clump || clump->GetAtomics(atomics) == 0)
        return sphere;
    // The box round the atomics' spheres, and the sphere round them from its centre.
    Vector3 low(1e30f, 1e30f, 1e30f), high(-1e30f, -1e30f, -1e30f);
    std::vector<kit::gfx::Sphere> parts;
    for (kit::gfx::Atomic* atomic : atomics) {
        const kit::gfx::Sphere part = kit::gfx::AtomicGetWorldBoundingSphere(atomic);
        parts.push_back(part);
        const Vector3 c = Vector3FromKit(part.centre);
        low = Vector3(std::min(low.x, c.x - part.radius), std::min(low.y, c.y - part.radius),
                      std::min(low.z, c.z - part.radius));
        high = Vector3(std::max(high.x, c.x + part.radius), std::max(high.y, c.y + part.radius),
                       std::max(high.z, c.z + part.radius));
    }
    // Example: two parts of radius 1 at x = 0 and x = 4 span -1 to 5, so the centre is 2 and the
    // radius 2 + 1 = 3.
    sphere.centre = (low + high) * 0.5f;
    sphere.radius = 0.0f;
    for (const kit::gfx::Sphere& part : parts)
        sphere.radius =
            std::max(sphere.radius, (Vector3FromKit(part.centre) - sphere.centre).Length() + part.radius);
    return sphere;
}

// [SECTION] after the physics step

void Bike::UpdateFromPhysics(float dt) {
    // Last frame's place is saved before the new one is read from the chassis; the tunnelling
    // guard needs both ends of the motion.
    life.previousPosition = position;
    life.previousTestPoint = position + rotation.Rotate(kTestPointOffset);
    if (IsRiderInactive() || !chassis)
        return;
    position = chassis->GetPosition();
    rotation = chassis->GetRotation();
    if (BikeTrack* track = BikeTrack::Get()) {
        GuardAgainstTunnelling(*track);
        CheckFallThrough(*track);
    }
    PlaceModelOnChassis();
    UpdateTrackPosition();

    const BikeController* controller = GetController();
    const float steering = controller ? controller->steering : 0.0f;
    const float accelerator = controller ? controller->GetAccelerator() : 0.0f;
    // The order carries values along: the tilt still uses last frame's slide amount, the yaw uses
    // the new amount, the slide rotation uses the yaw, and the model is turned last with both
    // rotations.
    UpdateTilt(steering);
    UpdateSlideAmount(dt);
    UpdateSlideYaw(steering, accelerator);
    UpdateSlideRotation(dt);
    TurnModelAboutCentreOfMass();
    ApplySlideAndRollingDrag(dt);
    StoreContactsAndVelocity();
}

void Bike::GuardAgainstTunnelling(BikeTrack& track) {
    // Motion into the track faster than a crash within one step is pushed back and
    // judged as a contact.
    const Vector3 testPoint = position + rotation.Rotate(kTestPointOffset);
    // The ray covers twice the motion of this frame, so fraction 0.5 is where the bike is now and
    // anything beyond lies ahead. After a motion of 1 m, a wall 1.5 m from the old point is hit at
    // 0.75.
    const Vector3 to = life.previousTestPoint + (testPoint - life.previousTestPoint) * 2.0f;
    BikeTrack::RayHit hit;
    const Vector3 velocity = chassis->GetLinearVelocity();
    const float speedNow = velocity.Length();
    // A standing chassis is left out, which also keeps the division by speedNow below away from
    // zero.
    if (!(speedNow > 0.0f && track.CastRayHit(life.previousTestPoint, to, &hit)))
        return;
    const float normalSpeed = velocity.Dot(hit.normal);
    const float threshold = GameSettings::Instance()->minSpeedToCrash / kTunnellingSpeedDivisor;
    if (std::fabs(normalSpeed) > threshold) {
        // The member and the chassis are both set back, since the model is placed from the member
        // later in this pass.
        position = life.previousPosition;
        chassis->SetPosition(life.previousPosition);
        const float normalShare = normalSpeed / speedNow;
        // Takes off so much that the speed along the normal is left at its share of the threshold.
        // Head-on at 40 with a threshold of 10, 30 is removed and 10 remains; the motion along the
        // wall is not touched.
        chassis->SetLinearVelocity(velocity - hit.normal * (normalShare * (speedNow - threshold)));
        ContactAddedData record = TunnellingContact(hit, std::fabs(normalSpeed), chassis);
        MessageServer::Instance()->SendMessageTo(this, kMessageContactAdded, &record);
    }
    // Track ahead of the bike but not yet reached: the boost is cut so it does not drive the
    // chassis into it.
    if (hit.fraction > 0.5f)
        handling.boostRamp = 0.0f;
}

void Bike::CheckFallThrough(BikeTrack& track) {
    // A bike that was just placed gets half a second before it is judged.
    if (life.timeAlive <= kFallThroughDelay)
        return;
    // Ground just below answers at once; the long ray down is cast only where there is none.
    const Vector3 from = position + Vector3(0.0f, kFallThroughRayAbove, 0.0f);
    Vector3 ground;
    // Both rays start above the bike, so one that has sunk a little into the road still finds it.
    if (track.CastRay(from, position - Vector3(0.0f, kFallThroughNearDepth, 0.0f), &ground))
        return;
    if (!track.CastRay(from, position - Vector3(0.0f, kFallThroughDepth, 0.0f), &ground)) {
        DebugWarning("Reset bike because we fell through the world!\n");
        MessageServer::Instance()->SendMessageTo(this, messages::kReset.Id(), nullptr);
    }
}

void Bike::PlaceModelOnChassis() {
    pose.modelRotation = rotation * kModelRotation;
    pose.modelPosition = position;
    // Riders 0-2 shake on rumbling ground.
    if (rider && rider->GetId() <= kLastShakenRider && !worldPaused && WheelMaterialType(1) >= 0 &&
        ForceFeedback::Instance()->HasRumble(WheelMaterialType(1))) {
        // The shake is in the model's axes and grows with speed, with a factor of 0.4 at 100 km/h.
        // It moves only the model, not the chassis, and stops in a pause.
        const Vector3 shake(RandomSigned() * tuning.bikeNoise.x, RandomSigned() * tuning.bikeNoise.y,
                            RandomSigned() * tuning.bikeNoise.z);
        pose.modelPosition = pose.modelPosition + pose.modelRotation.Rotate(shake * (GetSpeed() * 0.004f));
    }
}

void Bike::UpdateTilt(float steering) {
    const float lean = vehicle ? vehicle->leanFactor : vehicleReadings.leanFactor;
    // Full steering with a full lean factor and no additional tilt gives the base of 0.436 rad, or
    // 25 degrees. The cap of 1 keeps lean and slide together from tilting further.
    handling.tiltAngle =
        steering * (tuning.additionalTilt + kTiltBase) * std::min(lean + handling.slideAmountValue, 1.0f);
    handling.tiltRotation = Quaternion::FromAxisAngle(handling.tiltAngle, Vector3(1.0f, 0.0f, 0.0f));
}

// Moves the slide amount between 0 and 1, with separate rates for the two kinds of slide and for
// going in and out. The vehicle learns here whether a slide runs and, while it does, which kind.
void Bike::UpdateSlideAmount(float dt) {
    const bool firstKind = handling.slideKind == 0;
    if (handling.sliding) {
        handling.slideAmountValue =
            std::min(handling.slideAmountValue +
                         dt * (firstKind ? tuning.slideDamperIncrementIn : tuning.slideDamperIncrementIn2),
                     1.0f);
        if (vehicle) {
            vehicle->inSlide = true;
            vehicle->slideModifierChoice = handling.slideKind == 1;
        }
    } else {
        handling.slideAmountValue =
            std::max(handling.slideAmountValue -
                         dt * (firstKind ? tuning.slideDamperIncrementOut : tuning.slideDamperIncrementOut2),
                     0.0f);
        if (vehicle)
            vehicle->inSlide = false;
    }
}

void Bike::UpdateSlideYaw(float steering, float accelerator) {
    handling.accelYaw +=
        (std::fabs(accelerator) * tuning.slideAmount3 - handling.accelYaw) * tuning.slideDamper3Smoothing;
    // In the first kind the accelerator adds to the yaw and the steering sets the strength. In the
    // other the yaw comes from the slide input alone, and the stronger of steering and accelerator
    // sets a strength of at most half.
    if (handling.slideKind == 0) {
        handling.slideYawTarget = handling.slideInput * tuning.slideAmount + handling.accelYaw;
        handling.slideStrength = std::fabs(steering) * handling.slideAmountValue;
    } else {
        handling.slideYawTarget = handling.slideInput * tuning.slideAmount2;
        handling.slideStrength =
            std::max(std::fabs(steering), std::fabs(accelerator)) * handling.slideAmountValue * 0.5f;
    }
    // Goes 5 % of the way in each call. After the slide the target is 0, so the bike swings back
    // gradually.
    handling.slideYaw +=
        ((handling.sliding ? std::fabs(steering) * handling.slideYawTarget : 0.0f) - handling.slideYaw) *
        kSlideYawSmoothing;
}

void Bike::UpdateSlideRotation(float dt) {
    // Eases out: an amount of 0.5 already gives 0.75 of the turn, and the last part comes slowly.
    const float slideEase = 1.0f - (1.0f - handling.slideAmountValue) * (1.0f - handling.slideAmountValue);
    float wobble = 0.0f;
    if (handling.sliding) {
        const float t = TimeInfo::Instance()->GetTotalTime();
        // The wobble dies down during the slide: the factor is 1 at the start, 0.6 after one
        // second, and 0 from two seconds on.
        const float fade =
            handling.wobbleTimer < 2.0f ? (1.0f - handling.wobbleTimer * 0.5f) * 0.8f + 0.2f : 0.0f;
        wobble = std::sin(t * kWobbleFast) * std::sin(t * kWobbleSlow) *
                 (handling.slideKind == 0 ? tuning.slideRandomRotation : tuning.slideRandomRotation2) * fade *
                 slideEase;
        handling.wobbleTimer += dt;
    } else {
        handling.wobbleTimer = 0.0f;
    }
    handling.slideRotation = Quaternion::FromAxisAngle(wobble - slideEase * handling.slideYaw, kUp);
}

void Bike::TurnModelAboutCentreOfMass() {
    const Vector3 centreOfMass = vehicle ? vehicle->GetCenterOfMass() : Vector3();
    // Turning the model about its origin would swing the centre of mass aside. Adding the centre
    // minus the turned centre cancels that, so the model yaws about its mass.
    pose.modelPosition =
        pose.modelPosition + rotation.Rotate(centreOfMass - handling.slideRotation.Rotate(centreOfMass));
    // Read from the right: first the model's quarter turn, then the tilt about the forward axis,
    // the chassis rotation, and the slide last, about the world's up axis.
    pose.modelRotation = handling.slideRotation * rotation * handling.tiltRotation * kModelRotation;
}

void Bike::ApplySlideAndRollingDrag(float dt) {
    const float mass = GetMass();
    const Vector3 forward = GetForward();
    const bool riding = crash.crashState == kCrashRiding;
    if (riding && handling.sliding && handling.slideKind == 0)
        chassis->ApplyLinearImpulse(forward *
                                    (GetSignedSpeed() * tuning.slideAirResistance * mass * StepScale(dt)));
    if (handling.slideStrength > 0.1f && IsHumanRider() && riding) {
        const float r = handling.slideKind == 0 ? tuning.slideRandomRotation : tuning.slideRandomRotation2;
        // A random rotation of 0.02 at a strength of 0.5 gives 0.48; the clamp keeps the rumble
        // noticeable but short of full.
        const float v = std::clamp(r * handling.slideStrength * kSlideRumble, 0.3f, 0.7f);
        ForceFeedback::Instance()->Rumble(rider->GetId(), kSlideRumbleEffect, v, v, 0);
    }
    // The constant is a rate per second, so it is multiplied by dt directly and not by StepScale.
    // The signed speed makes it slow the bike in either direction.
    if (riding)
        chassis->ApplyLinearImpulse(forward * (GetSignedSpeed() * kRollingDrag * mass * dt));
}

// Runs last, so the velocity includes the correction of the tunnelling guard. The particle and
// skid mark methods work from these values; without a vehicle the old contact points stay.
void Bike::StoreContactsAndVelocity() {
    if (vehicle) {
        life.wheelContact[0] = vehicle->wheelContactPoint[0];
        life.wheelContact[1] = vehicle->wheelContactPoint[1];
    }
    life.storedVelocity = chassis->GetLinearVelocity();
}
