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
#include "core/MathUtil.h"
#include "core/MessageServer.h"
#include "core/RwAudio.h"
#include "core/TimeInfo.h"
#include "game/GameParameters.h"
#include "game/GameSettings.h"
#include "game/LevelSettings.h"
#include "game/PlayerInfo.h"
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
constexpr float kBoostRefillDelay = 4.0f;
constexpr float kEmptyBoost = -0.1f;
constexpr float kBoostParticleVelocity = 0.85f;
constexpr float kLifeFactor = 1.00001f;
constexpr float kWheelieDeadZone = 0.2f;
constexpr float kFreeSteerWindow = 10.0f * Bike::kPhysicsStep;
constexpr float kTiltBase = 0.4363323f;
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
constexpr float kCrashPieceRetriggerTime = 0.5f;
constexpr float kSkidMarkLift = 0.02f;
constexpr int kRaceTypeGangWar = 2;
const Vector3 kUp(0.0f, 1.0f, 0.0f);
// The model's axes: the chassis turned a quarter round the up axis.
const Quaternion kModelRotation = Quaternion::FromAxisAngle(kPi * 0.5f, kUp);

int DefaultSoundOutput(const char* name, const Vector3& at, float volume) {
    return PlaySoundEventAt(name, at.x, at.y, at.z, volume);
}

Bike::SoundOutput soundOutput = DefaultSoundOutput;

void SendToRider(BikeRider* rider, const char* message, void* data) {
    if (!rider)
        return;
    MessageServer* server = MessageServer::Instance();
    server->SendMessageTo(rider->GetListener(), server->GetMessageId(message), data);
}

} // namespace

// [SECTION] rules

float Bike::BoostFade(float speedKmh, float minSpeed, float maxSpeed) {
    if (speedKmh <= minSpeed)
        return 1.0f;
    if (maxSpeed <= minSpeed)
        return 0.0f;
    return std::clamp(1.0f - (speedKmh - minSpeed) / (maxSpeed - minSpeed), 0.0f, 1.0f);
}

float Bike::Ramp(float x, float lo, float hi) {
    if (hi <= lo)
        return x < lo ? 0.0f : 1.0f;
    return std::clamp((x - lo) / (hi - lo), 0.0f, 1.0f);
}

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

float Bike::WheelieYawFactor(float steering) {
    float e = 0.0f;
    if (steering > kWheelieDeadZone)
        e = steering - kWheelieDeadZone;
    else if (steering < -kWheelieDeadZone)
        e = steering + kWheelieDeadZone;
    return std::clamp(e * 1.25f, -1.0f, 1.0f);
}

int Bike::CrashSeverity(float velocity, float threshold, float factor2, float factor3) {
    if (velocity > threshold * factor3)
        return 3;
    if (velocity > threshold * factor2)
        return 2;
    return 1;
}

float Bike::CrashThreshold(float threshold, const Vector3& normal, float factorY) {
    const Vector3 scaled(normal.x, normal.y * factorY, normal.z);
    const float length = scaled.Length();
    return length != 0.0f ? normal.Length() * threshold / length : threshold;
}

int Bike::Emit(float& accumulator, float amount) {
    accumulator += amount;
    int count = 0;
    while (accumulator > 0.0f) {
        accumulator -= 1.0f;
        ++count;
    }
    return count;
}

bool Bike::ShadowRefreshDue(float d2, float dt, int frame, int shadowSlot, float& timer, int& firstCalls) {
    if (firstCalls > 0) {
        --firstCalls;
        return true;
    }
    if (d2 >= kShadowFar)
        return false;
    if (d2 < kShadowNear)
        return true;
    timer += dt;
    if (timer <= kShadowInterval)
        return false;
    const bool turn = ((frame + 2 * shadowSlot) / 2) % 6 == 0 || timer > kShadowLongest;
    if (turn && frame % 2 == 0) {
        timer = 0.0f;
        return true;
    }
    return false;
}

int Bike::FragmentSize(float mass) {
    if (mass > 1000.0f)
        return 2;
    if (mass > 100.0f)
        return 1;
    return 0;
}

bool Bike::IsHumanRider() const {
    BikeController* controller = GetController();
    return controller && controller->IsComputerControlled() == 0;
}

bool Bike::IsRiderInactive() const { return !rider || rider->IsInactive(); }

float Bike::GetMass() const { return chassis ? chassis->GetMass() : 0.0f; }

bool Bike::PassesDisplayTest() const {
    const float progress = BikeRoster::Get()->GetWrappedProgressToPlayers(this);
    if (progress <= 0.0f)
        return true;
    BikeTrack* track = BikeTrack::Get();
    const float length = track ? track->GetLength() : 0.0f;
    return progress * length <= GameSettings::Instance()->bikeParticlesDisplayDistance;
}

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
    if (IsRiderInactive())
        return;
    MessageServer* server = MessageServer::Instance();
    if (crashState == kCrashRequested) {
        const Vector3 p = position;
        const Quaternion q = rotation;
        boostRamp = 0.0f;
        ClearMassShift();
        if (crashing && crashing->IsActive()) {
            // A second crash while crashed: the pieces start again from where they are.
            crashPieceListener.reset();
            const RigidBody* first = crashing->GetFirstPieceBody();
            const Vector3 at = crashing->GetPiecePosition();
            const Quaternion turn = crashing->GetPieceRotation();
            const Vector3 linear = first ? first->GetLinearVelocity() : Vector3();
            const Vector3 angular = first ? first->GetAngularVelocity() : Vector3();
            crashing->Deactivate();
            crashing->Activate(crashVariant, at, turn, linear, angular);
        } else {
            if (vehicle)
                vehicle->RemoveFromWorld();
            // Variant < 0 is the invisible crash: no pieces.
            if (crashing && crashVariant >= 0) {
                crashing->Activate(crashVariant, p, q, crashLinearVelocity, crashAngularVelocity);
                RigidBody* piece = crashing->GetFirstPieceBody();
                if (crashVariant == 0 && piece) {
                    const float pieceMass = piece->GetMass();
                    piece->ApplyAngularImpulse(extraCrashAngularImpulse * pieceMass);
                    piece->ApplyLinearImpulse(extraCrashImpulse * pieceMass);
                    crashPieceListener = std::make_unique<CollisionListener>(piece, this, 0);
                    crashRetriggerTimer = kCrashPieceRetriggerTime;
                }
            }
        }
        crashState = kCrashed;
    } else if (crashState == kCrashEndRequested) {
        crashPieceListener.reset();
        if (crashing)
            crashing->Deactivate();
        if (vehicle)
            vehicle->AddToWorld();
        crashState = kCrashRiding;
        // In a gang war a rider with a team leader is out until its team brings it back;
        // every other rider respawns.
        BikeRider* leader = rider ? rider->GetTeamLeader() : nullptr;
        if (GameParameters::Instance()->raceType == kRaceTypeGangWar && leader) {
            rider->MarkKilled();
            rider->RequestInactive(true);
            rider->UpdateActiveState();
            BikeController* leaderController = leader->GetController();
            const bool computerLeader = leaderController && leaderController->IsComputerControlled() != 0;
            if (!rider->IsKilled() && !computerLeader)
                rider->RespawnAtLeader();
        } else {
            server->SendMessageTo(this, server->GetMessageId("reset"), nullptr);
        }
    }
}

void Bike::SyncModelToChassis(float dt) {
    if (IsRiderInactive())
        return;
    // The post-physics pass left the model level on the chassis; the drawn model sits
    // the chassis offset further (worked out from there every frame, so a frame without
    // a physics pass does not move it twice).
    drawPosition = modelPosition + modelRotation.Rotate(chassisOffset);
    if (chassis)
        chassisMatrix = OrthonormalMatrix(chassis->GetRotation());
    const Vector3 forward = GetForward();
    heading = std::atan2(-forward.z, forward.x);
    if (lod) {
        if (Clump* level = lod->GetLevel(lod->GetActiveLevel())) {
            level->SetPosition(drawPosition);
            level->SetRotation(modelRotation);
        }
        lod->Update(dt, rider ? rider->GetId() : slot);
    }
    if (shadowModel) {
        shadowModel->SetPosition(drawPosition);
        shadowModel->SetRotation(modelRotation);
        shadowModel->Update(dt);
    }
}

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
    return kLetters[modelNumber >= 0 && modelNumber < kBikeModelCount ? modelNumber : 0];
}

void Bike::FindWheelFrames() {
    const char* letters = WheelFrameLetters(model);
    std::string missing;
    for (int k = 0; k < 4; ++k) {
        const int index = letters[k] - 'A';
        wheelFrames[k] = index < static_cast<int>(frames.size()) ? index : -1;
        if (wheelFrames[k] < 0)
            missing += letters[k];
    }
    if (!missing.empty())
        DebugWarning("Bike::Init: model %s has no frames %s, its wheels stay still\n", ModelName(model),
                     missing.c_str());
}

void Bike::UpdateWheelFrames(float dt) {
    if (!vehicle || !vehicle->GetRaycastVehicle())
        return;
    const Quaternion toModel = (rotation * kModelRotation).Inverse();
    const Quaternion modelAxes = kModelRotation.Inverse();
    Vector3 wheelLocal[2];
    for (int i = 0; i < 2; ++i) {
        const kit::phys::VehicleWheelState& wheel = vehicle->GetRaycastVehicle()->GetWheel(i);
        if (vehicle->onGround[i]) {
            wheelSpin[i] = wheel.spinSpeed;
            wheelAngle[i] = wheel.rotationAngle;
        } else {
            wheelSpin[i] *= 0.98f;
            wheelAngle[i] = std::fmod(wheelAngle[i] + dt * wheelSpin[i], 2.0f * kPi);
        }
        const Vector3 centre(wheel.transform.position.x, wheel.transform.position.y,
                             wheel.transform.position.z);
        // The wheel turned in chassis axes (steering about up, spin about the side axis),
        // brought into the model's axes.
        const Quaternion turn = Quaternion::FromAxisAngle(-wheel.steeringAngle, kUp) *
                                Quaternion::FromAxisAngle(-wheelAngle[i], Vector3(0.0f, 0.0f, 1.0f));
        wheelLocal[i] = toModel.Rotate(centre - position) - chassisOffset;
        if (wheelFrames[i] >= 0)
            SetFrame(wheelFrames[i], wheelLocal[i], modelAxes * turn * kModelRotation);
    }
    if (const int fork = wheelFrames[2]; fork >= 0) {
        const Vector3 rest = wheelFrames[0] >= 0 ? restPositions[wheelFrames[0]] : wheelLocal[0];
        SetFrame(fork, restPositions[fork] + (wheelLocal[0] - rest), restRotations[fork]);
    }
    if (const int arm = wheelFrames[3]; arm >= 0) {
        const float rise = wheelFrames[1] >= 0 ? wheelLocal[1].y - restPositions[wheelFrames[1]].y : 0.0f;
        const Quaternion swing =
            Quaternion::FromAxisAngle(rise * 6.6666665f * 0.26179937f, Vector3(1.0f, 0.0f, 0.0f));
        SetFrame(arm, restPositions[arm], swing * restRotations[arm]);
    }
}

void Bike::SetFrame(int index, const Vector3& at, const Quaternion& turn) {
    kit::gfx::Frame* frame = frames[index];
    RwMatrixFromPositionRotation(at, turn, frame->modelling);
    kit::gfx::FrameUpdateObjects(frame);
}

// [SECTION] boost and mass shift

void Bike::UpdateBoost(float dt) {
    // No boost pushes a crashed chassis.
    if (IsRiderInactive() || crashState != kCrashRiding)
        return;
    BikeController* controller = GetController();
    if (!controller)
        return;
    const bool down = controller->IsBoostButtonDown();
    if (!IsHumanRider()) {
        if (down)
            UpdateBoostParticles(dt);
        return;
    }
    const GameSettings* settings = GameSettings::Instance();
    if (!down) {
        boostRamp -= dt;
        if (boostAmount < settings->minBoost && controller->timeSinceLastBoost >= kBoostRefillDelay)
            boostAmount += dt * settings->boostRestoreSpeed;
    } else {
        boostRamp += dt;
        if (!jackBoost) {
            if (boostAmount > 0.0f)
                boostAmount -= dt * settings->boostUseSpeed;
            else
                boostAmount = kEmptyBoost;
        }
    }
    boostRamp = std::clamp(boostRamp, 0.0f, 1.0f);
    if ((boostRamp <= 0.0f || boostAmount <= 0.0f) && !jackBoost)
        return;

    const float force = jackBoost ? jackBoostForce : boostForce;
    const float fade = BoostFade(GetSpeed(), minBoostSpeed, maxBoostSpeed);
    if (chassis)
        chassis->ApplyLinearImpulse(GetForward() * (force * boostRamp * fade * GetMass() * StepScale(dt)));
    const float v = GetSpeed();
    ForceFeedback::Instance()->Rumble(rider->GetId(), 1, std::clamp(1.0f - v * kRumbleBoostFall, 0.3f, 1.0f),
                                      std::clamp(v * kRumbleBoostRise, 0.3f, 1.0f), 0);
    UpdateBoostParticles(dt);
}

void Bike::UpdateBoostParticles(float dt) {
    if (!PassesDisplayTest())
        return;
    const Vector3 velocity = storedVelocity;
    const bool mainCamera = IsMainCamera();
    for (int i = 0; i < 3; ++i) {
        ParticleEmitter* emitter = boostEmitters[i];
        if (!emitter)
            continue;
        const int count = Emit(boostAccumulators[i], emitter->GetEmissionRate() * dt);
        for (int n = 0; n < count; ++n) {
            EmittedParticle particle;
            particle.position = wheelContact[1] - velocity * (kBoostParticleVelocity * dt);
            if (mainCamera)
                particle.position.y += GameSettings::Instance()->boostMoveUpInMainCam;
            particle.velocity = velocity * kBoostParticleVelocity;
            particle.lifeFactor = kLifeFactor;
            if (!emitter->Emit(particle))
                break;
        }
    }
}

void Bike::ClearMassShift() {
    if (vehicle)
        vehicle->ShiftCenterOfMass(Vector3());
    massShift = smoothedMassShift = wheelieTime = 0.0f;
    wheelie = stoppie = false;
}

Vector3 Bike::DividePitch(const Vector3& angular, const Vector3& side, float k, float dt) {
    if (k <= 1.0f)
        return angular;
    const float pitch = angular.Dot(side);
    return angular - side * (pitch * (1.0f - 1.0f / StepDivisor(k, dt)));
}

void Bike::UpdateMassShift(float dt) {
    // A crashed chassis is left alone (its shift was cleared at the crash).
    if (IsRiderInactive() || crashState != kCrashRiding)
        return;
    BikeController* controller = GetController();
    if (!controller)
        return;
    const float l = controller->GetLean();
    const float a = controller->GetAccelerator();
    const float b = controller->GetBrake();
    const float s = controller->steering;
    const bool front = vehicle ? vehicle->onGround[0] : true;
    const bool rear = vehicle ? vehicle->onGround[1] : true;

    if (sliding || std::fabs(s) > (wheelie ? maxSteeringForWheelie : maxSteeringForStoppie)) {
        ClearMassShift();
        return;
    }

    const float v = GetSignedSpeed();
    float target = 0.0f;
    if (l < -massShiftLimit) {
        const float ramp = v < 5.0f ? 0.0f : (v < 10.0f ? (v - 5.0f) * 0.2f : 1.0f);
        target = std::max(l * b * ramp * massShiftScaleBackward, -maxMassShiftBackward);
    } else if (l > massShiftLimit) {
        const float x = l * a;
        target = stoppie ? std::min(x * massShiftScaleForwardStoppie, maxMassShiftForwardStoppie)
                         : std::min(x * massShiftScaleForward,
                                    GetSpeed() * maxMassShiftForwardOffset + maxMassShiftForward);
    }
    const float r =
        massShiftIncrementMaxSpeed > 0.0f ? std::min(GetSpeed() / massShiftIncrementMaxSpeed, 1.0f) : 1.0f;
    const float away = massShiftIncrementIn1 + (massShiftIncrementIn2 - massShiftIncrementIn1) * r;
    const float back = massShiftIncrementOut1 + (massShiftIncrementOut2 - massShiftIncrementOut1) * r;
    massShift = MassShiftStep(massShift, target, dt, away, back);
    if (l < -massShiftLimit && std::fabs(massShift) > 0.5f * maxMassShiftBackward && !rear)
        stoppie = true;
    if (l > massShiftLimit && massShift > 0.5f * maxMassShiftForward && !front)
        wheelie = true;
    smoothedMassShift = (1.0f - massOffsetSmoothing) * massShift + massOffsetSmoothing * smoothedMassShift;

    const float mass = GetMass();
    const float scale = StepScale(dt);
    const Vector3 forward = GetForward();
    const Vector3 side = chassis ? chassis->GetRotation().Rotate(Vector3(0.0f, 0.0f, 1.0f)) : Vector3();
    if (chassis && wheelie && std::fabs(l) > 0.3f) {
        const float e = WheelieYawFactor(vehicle ? vehicle->steering : s);
        if (e != 0.0f)
            chassis->ApplyAngularImpulse(Vector3(0.0f, -mass * e * wheelieExtraTorque * scale, 0.0f));
        Vector3 linear = chassis->GetLinearVelocity();
        chassis->SetLinearVelocity(linear - side * linear.Dot(side));
        Vector3 angular = chassis->GetAngularVelocity();
        if (wheelieDampenAngularVelocity != 0.0f)
            angular.y /= StepDivisor(wheelieDampenAngularVelocity, dt);
        chassis->SetAngularVelocity(DividePitch(angular, side, wheelieForce, dt));
    }
    if (chassis && stoppie && l < 0.0f)
        chassis->SetAngularVelocity(
            DividePitch(chassis->GetAngularVelocity(), side, stoppieDampenAngularVelocity, dt));
    if (wheelie) {
        if (chassis)
            chassis->ApplyLinearImpulse(forward * (v * v * wheelieAirResistance * mass * scale));
        wheelieTime += dt;
    }
    if (vehicle)
        vehicle->ShiftCenterOfMass(Vector3(-massShift, 0.0f, 0.0f));
    if (front)
        wheelie = false;
    if (rear)
        stoppie = false;
}

// [SECTION] effects

void Bike::UpdateSkidMarks() {
    if (IsRiderInactive() || !skidMarks)
        return;
    float strength = 0.0f;
    const BikeController* controller = GetController();
    const float steering = controller ? controller->steering : 0.0f;
    if (sliding)
        strength = std::clamp((std::fabs(steering) * slideAmountValue + 1.0f) * 0.5f, 0.0f, 1.0f) * 0.4f;
    static constexpr float kMaterialFactor[8] = {0.3f, 0.0f, 0.0f, 1.0f, 1.0f, 0.0f, 0.0f, 0.5f};
    const float width = std::max(std::cos(leanAngle) * 0.1f, 0.05f);
    const Vector3 direction = GetForward();
    for (int i = 0; i < 2; ++i) {
        // The contact point lies on the road: the mark goes just above it.
        const Vector3 point =
            slideRotation.Rotate(wheelContact[i] - position) + position + Vector3(0.0f, kSkidMarkLift, 0.0f);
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
    const int first = RandomInt(2);
    for (int k = 0; k < 2; ++k) {
        const int wheel = (first + k) % 2;
        const int index = vehicle->wheelMaterial[wheel];
        if (index == -1)
            break;
        const Track::MaterialProperty* material = Track::Instance()->GetMaterial(index);
        if (!material)
            continue;
        float speedRate = Ramp(GetSpeed(), material->particleMinSpeed, material->particleMaxSpeed) *
                          material->particleSpeedEmitterFreq;
        if ((wheel == 0 && wheelie) || (wheel == 1 && stoppie))
            speedRate += 50.0f;
        float skid =
            Ramp(vehicle->skidEnergy, material->particleMinSkidEnergy, material->particleMaxSkidEnergy);
        if (sliding || slideAmountValue > 0.01f)
            skid = (slideStrength + 1.0f) * 0.5f;
        const float skidRate = skid * 0.4f * material->particleSkidEmitterFreq;
        const float factor = material->particleBikeVelocityFactor;
        struct Effect {
            int number;
            float rate;
            Vector3 at;
            float lifeFactor;
        } const effects[2] = {{material->particleEffect, speedRate, wheelContact[wheel], kLifeFactor},
                              {material->skidParticleEffect, skidRate, wheelContact[1], 1.0f}};
        for (const Effect& effect : effects) {
            ParticleEmitter* emitter = track->GetParticleSystem(effect.number, player);
            if (!emitter)
                continue;
            const int count = Emit(effectAccumulators[effect.number], effect.rate * dt);
            for (int n = 0; n < count; ++n) {
                EmittedParticle particle;
                particle.position = effect.at - storedVelocity * (dt * factor);
                particle.velocity = storedVelocity * factor;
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
    // The trail keeps its particles in the bike's axes and draws them at the bike.
    if (sparkTrailEmitter) {
        sparkTrailEmitter->SetFollowedObject(this);
        sparkTrailEmitter->SetEmitterRotation(slideRotation * rotation * tiltRotation);
    }
    if (heatHazeEmitter && PassesDisplayTest()) {
        const int count = Emit(heatHazeAccumulator, heatHazeEmitter->GetEmissionRate() * dt);
        for (int n = 0; n < count; ++n) {
            EmittedParticle particle;
            particle.position = position + rotation.Rotate(Vector3(-1.1f, 0.7f, 0.3f));
            particle.velocity = storedVelocity * -0.05f;
            if (!heatHazeEmitter->Emit(particle))
                break;
        }
    }
    // The scrape ray towards the side of the last contact.
    BikeTrack* track = BikeTrack::Get();
    if (track) {
        const Vector3 from = position + rotation.Rotate(sparkOffset);
        Vector3 side = rotation.Rotate(Vector3(0.0f, 0.0f, 1.0f));
        side.y = 0.0f;
        side.Normalize();
        if (sparkOffset.z < 0.0f)
            side = side * -1.0f;
        Vector3 hit;
        if (track->CastRay(from, from + side * 0.5f, &hit) && sparkTimer <= 0.0f) {
            sparkIntensity = std::clamp((GetSpeed() - 50.0f) * 0.005f, 0.0f, 1.0f);
            if (sparkIntensity != 0.0f)
                sparkTimer = 0.1f;
        }
    }
    if (!scraping)
        sparkIntensity = std::min(sparkIntensity, 0.1f);
    if (sparkTimer > 0.0f)
        sparkTimer -= dt;
    if (sparkTimer <= 0.0f)
        sparkTimer = sparkIntensity = 0.0f;
    if (crashState != 0) {
        sparkTimer = sparkIntensity = 0.0f;
        return;
    }
    if (!PassesDisplayTest())
        return;
    const float f = std::min(GetSpeed() * 0.02f, 1.0f);
    if (sparkTrailEmitter) {
        const int count =
            Emit(sparkTrailAccumulator, sparkTrailEmitter->GetEmissionRate() * sparkIntensity * f * dt);
        for (int n = 0; n < count && sparkIntensity > 0.0f; ++n) {
            EmittedParticle particle;
            particle.position = sparkOffset;
            particle.velocity.x -= GetSpeed() * 0.014285714f + 5.0f;
            particle.hasTrail = true;
            for (Vector3& point : particle.trail)
                point = particle.position;
            if (!sparkTrailEmitter->Emit(particle))
                break;
        }
    }
    ParticleEmitter* const emitters[2] = {sparkEmitter, sparkGlowEmitter};
    float* const accumulators[2] = {&sparkAccumulator, &sparkGlowAccumulator};
    const float slowDown[2] = {0.04f, 0.01f};
    for (int k = 0; k < 2; ++k) {
        if (!emitters[k])
            continue;
        const int count = Emit(*accumulators[k], emitters[k]->GetEmissionRate() * sparkIntensity * f * dt);
        for (int n = 0; n < count; ++n) {
            EmittedParticle particle;
            particle.position = position + rotation.Rotate(sparkOffset);
            particle.velocity = storedVelocity * -slowDown[k];
            if (!emitters[k]->Emit(particle))
                break;
        }
    }
}

void Bike::UpdateWheelieParticles(float dt) {
    if (!wheelieEmitter || !PassesDisplayTest())
        return;
    const Vector3 at = wheelie ? wheelContact[1] : wheelContact[0];
    const int count = Emit(wheelieAccumulator, wheelieEmitter->GetEmissionRate() * dt);
    for (int n = 0; n < count; ++n) {
        EmittedParticle particle;
        particle.position = at - storedVelocity * (kBoostParticleVelocity * dt);
        particle.velocity = storedVelocity * kBoostParticleVelocity;
        particle.lifeFactor = kLifeFactor;
        if (!wheelieEmitter->Emit(particle))
            break;
    }
}

void Bike::UpdatePowerSlideParticles(float dt) {
    TakePlayerParticles();
    if (!powerSlideEmitter || !rider || rider->GetId() > 1 || !sliding || slideKind == 1 || crashState != 0)
        return;
    Vector3 at = wheelContact[1];
    if (IsMainCamera())
        at = at + modelRotation.Rotate(Vector3(0.0f, 0.0f, 1.5f));
    const int count = Emit(powerSlideAccumulator, powerSlideEmitter->GetEmissionRate() * dt);
    for (int n = 0; n < count; ++n) {
        EmittedParticle particle;
        particle.position = at;
        if (!powerSlideEmitter->Emit(particle))
            break;
    }
}

// [SECTION] vehicle and frame update

void Bike::FinishVehicleStep(float dt, bool rebuilt) {
    if (rebuilt) {
        DebugTrace("Vehicle recreated\n");
        if (vehicle)
            vehicle->changed = false;
        return;
    }
    // A chassis the upright constraint can no longer hold is a crash for the rider to
    // judge.
    if (vehicle && !vehicle->IsUpright()) {
        if (crashState != 2)
            crashKind = 0;
        int severity = 1;
        SendToRider(rider, "bike crash", &severity);
    }
    crashDampingTimer = std::max(crashDampingTimer - dt, 0.0f);
    if (vehicle)
        vehicle->crashDamping =
            crashDampingTime > 0.0f ? crashDampingTimer / crashDampingTime * crashDampingFactor : 0.0f;

    // The free-steer window after a traffic contact lets a slow human bike turn out of it.
    const bool wasFrictionOff = frictionOff;
    frictionOff = false;
    if (trafficContact)
        freeSteerTimer = trafficCrashDampingTime;
    else
        freeSteerTime = std::max(freeSteerTime - dt, 0.0f);
    const BikeController* controller = GetController();
    const float steering = controller ? controller->steering : 0.0f;
    if (freeSteerTime > 0.0f && freeSteerTimer > 0.0f && IsHumanRider() && crashState == kCrashRiding) {
        freeSteerTimer = std::max(freeSteerTimer - dt, 0.0f);
        if (GetSpeed() < 30.0f && std::fabs(steering) > 0.5f) {
            frictionOff = true;
            if (vehicle)
                vehicle->ScaleWheelFriction(0.0f);
            if (GetSpeed() < 15.0f && chassis) {
                Vector3 push = rotation.Rotate(Vector3(0.0f, 0.0f, steering < -0.5f ? -0.5f : 0.5f));
                push.y = 0.0f;
                chassis->ApplyLinearImpulse(push * (GetMass() * StepScale(dt)));
            }
        }
    }
    if (trafficContact)
        freeSteerTime = kFreeSteerWindow;
    if (!frictionOff && wasFrictionOff && vehicle)
        vehicle->ScaleWheelFriction(1.0f);
}

void Bike::Update(float dt) {
    resetFlag = false;
    if (IsRiderInactive())
        return;
    const GameSettings* settings = GameSettings::Instance();
    const bool human = IsHumanRider();
    clock += dt;
    waggleFactor = waggleFactor > 1.0f ? waggleFactor - dt * settings->waggleDecay : 1.0f;
    timeAlive += dt;
    UpdateSkidEnergy();
    acceleration = dt > 0.0f ? (speed - previousSpeed) / dt : 0.0f;
    previousSpeed = speed;
    contactCounter = std::max(contactCounter - 0.1f, 0.0f);
    if (crashRetriggerTimer > 0.0f)
        crashRetriggerTimer -= dt;

    if (crashState == kCrashRiding) {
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
    if (human && (wheelie || stoppie))
        UpdateWheelieParticles(dt);
    if (lights) {
        lights->brakeLight = vehicle && vehicle->GetControls().brake > 0.3f;
        if (crashState == 0)
            lights->Update(dt);
    }
    if (watchdog)
        watchdog->Update(dt);

    // Ramp jumps, wheelie drops and landings, told to the rider for its animations.
    if (vehicle) {
        const bool onRamp = vehicle->onRamp[0] || vehicle->onRamp[1];
        if (jumpFlag && !vehicle->onRamp[0]) {
            if ((!onRamp && vehicle->HasGroundContact()) || GetSpeed() < 70.0f) {
                rampContact = false;
            } else {
                SendToRider(rider, "anim jump", nullptr);
                jumpFlag = false;
            }
        } else if (onRamp) {
            jumpFlag = true;
        }
        if (!wheelie && wheelieTime > 0.5f) {
            SendToRider(rider, "anim drop wheelie", nullptr);
            wheelieTime = 0.0f;
        }
        if (vehicle->HasGroundContact()) {
            if (airTime > 0.3f) {
                SendToRider(rider, "anim landing", nullptr);
                Hud::Instance()->Shake(rider->GetId(), airTime > 0.5f ? 1.0f : 0.5f);
                const float v = std::clamp(airTime * 2.0f, 0.0f, 1.0f);
                if (human && v > 0.2f)
                    ForceFeedback::Instance()->Rumble(rider->GetId(), 3, v, v, 0);
            }
            airTime = 0.0f;
        } else {
            airTime += dt;
        }
        if (vehicle->gear != lastGear) {
            lastGear = vehicle->gear;
            int gear = lastGear;
            SendToRider(rider, "anim change gear", &gear);
        }
    }
    if (human)
        UpdatePowerSlideParticles(dt);
}

void Bike::UpdateSkidEnergy() {
    const GameSettings* settings = GameSettings::Instance();
    const float target = vehicle ? vehicle->skidEnergy : 0.0f;
    skidEnergyVelocity += (target - skidEnergy) * settings->skidEnergySmoothSpring -
                          skidEnergyVelocity * settings->skidEnergySmoothDamp;
    skidEnergy += skidEnergyVelocity;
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
    const bool refresh = ShadowRefreshDue(d2, dt, TimeInfo::Instance()->GetFrameCount(), slot, shadowTimer,
                                          shadowUpdateCountdown);
    const LevelSettings* level = LevelSettings::Instance();
    ProjectedShadow::SetLightAngles(level->shadowLightAngleX, level->shadowLightAngleY);
    // The bike's own model is the one caster drawn.
    RenderObject* casters[1] = {GetActiveClump()};
    const ProjectedShadow::Sphere sphere = GetShadowSphere();
    projectedShadow->Update(refresh, casters, casters[0] ? 1 : 0, sphere, sphere.centre);
    shadowReady = true;
}

Clump* Bike::GetActiveClump() const { return lod ? lod->GetLevel(lod->GetActiveLevel()) : nullptr; }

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
    sphere.centre = (low + high) * 0.5f;
    sphere.radius = 0.0f;
    for (const kit::gfx::Sphere& part : parts)
        sphere.radius =
            std::max(sphere.radius, (Vector3FromKit(part.centre) - sphere.centre).Length() + part.radius);
    return sphere;
}

// [SECTION] after the physics step

void Bike::UpdateFromPhysics(float dt) {
    previousPosition = position;
    previousTestPoint = position + rotation.Rotate(Vector3(0.0f, 0.4f, 0.0f));
    if (IsRiderInactive() || !chassis)
        return;
    position = chassis->GetPosition();
    rotation = chassis->GetRotation();
    BikeTrack* track = BikeTrack::Get();
    MessageServer* server = MessageServer::Instance();

    // Tunnelling guard: motion into the track faster than a crash within one step is
    // pushed back and judged as a contact.
    if (track) {
        const Vector3 testPoint = position + rotation.Rotate(Vector3(0.0f, 0.4f, 0.0f));
        const Vector3 to = previousTestPoint + (testPoint - previousTestPoint) * 2.0f;
        BikeTrack::RayHit hit;
        const Vector3 velocity = chassis->GetLinearVelocity();
        const float v = velocity.Length();
        if (v > 0.0f && track->CastRayHit(previousTestPoint, to, &hit)) {
            const float c = velocity.Dot(hit.normal);
            const float threshold = GameSettings::Instance()->minSpeedToCrash / 1.8f;
            if (std::fabs(c) > threshold) {
                position = previousPosition;
                chassis->SetPosition(previousPosition);
                const float d = c / v;
                chassis->SetLinearVelocity(velocity - hit.normal * (d * (v - threshold)));
                ContactAddedData record{};
                record.projectedVelocity = std::fabs(c);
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
                server->SendMessageTo(this, kMessageContactAdded, &record);
            }
            if (hit.fraction > 0.5f)
                boostRamp = 0.0f;
        }
        // Fall-through check.
        if (timeAlive > kFallThroughDelay) {
            Vector3 ground;
            if (!track->CastRay(position + Vector3(0.0f, 0.5f, 0.0f), position - Vector3(0.0f, 99.5f, 0.0f),
                                &ground)) {
                DebugWarning("Reset bike because we fell through the world!\n");
                server->SendMessageTo(this, server->GetMessageId("reset"), nullptr);
            }
        }
    }

    modelRotation = rotation * kModelRotation;
    modelPosition = position;
    // Riders 0-2 shake on rumbling ground.
    if (rider && rider->GetId() <= 2 && !worldPaused && WheelMaterialType(1) >= 0 &&
        ForceFeedback::Instance()->HasRumble(WheelMaterialType(1))) {
        const Vector3 shake(RandomSigned() * bikeNoise.x, RandomSigned() * bikeNoise.y,
                            RandomSigned() * bikeNoise.z);
        modelPosition = modelPosition + modelRotation.Rotate(shake * (GetSpeed() * 0.004f));
    }
    UpdateTrackPosition();

    const BikeController* controller = GetController();
    const float steering = controller ? controller->steering : 0.0f;
    const float accelerator = controller ? controller->GetAccelerator() : 0.0f;
    const float lean = vehicle ? vehicle->leanFactor : vehicleReadings.leanFactor;
    tiltAngle = steering * (additionalTilt + kTiltBase) * std::min(lean + slideAmountValue, 1.0f);
    tiltRotation = Quaternion::FromAxisAngle(tiltAngle, Vector3(1.0f, 0.0f, 0.0f));

    if (sliding) {
        slideAmountValue = std::min(
            slideAmountValue + dt * (slideKind == 0 ? slideDamperIncrementIn : slideDamperIncrementIn2),
            1.0f);
        if (vehicle) {
            vehicle->inSlide = true;
            vehicle->slideModifierChoice = slideKind == 1;
        }
    } else {
        slideAmountValue = std::max(
            slideAmountValue - dt * (slideKind == 0 ? slideDamperIncrementOut : slideDamperIncrementOut2),
            0.0f);
        if (vehicle)
            vehicle->inSlide = false;
    }
    accelYaw += (std::fabs(accelerator) * slideAmount3 - accelYaw) * slideDamper3Smoothing;
    if (slideKind == 0) {
        slideYawTarget = slideInput * slideAmount + accelYaw;
        slideStrength = std::fabs(steering) * slideAmountValue;
    } else {
        slideYawTarget = slideInput * slideAmount2;
        slideStrength = std::max(std::fabs(steering), std::fabs(accelerator)) * slideAmountValue * 0.5f;
    }
    slideYaw += ((sliding ? std::fabs(steering) * slideYawTarget : 0.0f) - slideYaw) * 0.05f;

    const float e = 1.0f - (1.0f - slideAmountValue) * (1.0f - slideAmountValue);
    float wobble = 0.0f;
    if (sliding) {
        const float t = TimeInfo::Instance()->GetTotalTime();
        const float fade = wobbleTimer < 2.0f ? (1.0f - wobbleTimer * 0.5f) * 0.8f + 0.2f : 0.0f;
        wobble = std::sin(t * kWobbleFast) * std::sin(t * kWobbleSlow) *
                 (slideKind == 0 ? slideRandomRotation : slideRandomRotation2) * fade * e;
        wobbleTimer += dt;
    } else {
        wobbleTimer = 0.0f;
    }
    slideRotation = Quaternion::FromAxisAngle(wobble - e * slideYaw, kUp);

    // The model turns about the chassis centre of mass.
    const Vector3 c = vehicle ? vehicle->GetCenterOfMass() : Vector3();
    modelPosition = modelPosition + rotation.Rotate(c - slideRotation.Rotate(c));
    modelRotation = slideRotation * rotation * tiltRotation * kModelRotation;

    const float mass = GetMass();
    const float scale = StepScale(dt);
    const Vector3 forward = GetForward();
    const bool human = IsHumanRider();
    const bool riding = crashState == kCrashRiding;
    if (riding && sliding && slideKind == 0)
        chassis->ApplyLinearImpulse(forward * (GetSignedSpeed() * slideAirResistance * mass * scale));
    if (slideStrength > 0.1f && human && riding) {
        const float r = slideKind == 0 ? slideRandomRotation : slideRandomRotation2;
        const float v = std::clamp(r * slideStrength * kSlideRumble, 0.3f, 0.7f);
        ForceFeedback::Instance()->Rumble(rider->GetId(), 7, v, v, 0);
    }
    if (riding)
        chassis->ApplyLinearImpulse(forward * (GetSignedSpeed() * kRollingDrag * mass * dt));

    if (vehicle) {
        wheelContact[0] = vehicle->wheelContactPoint[0];
        wheelContact[1] = vehicle->wheelContactPoint[1];
    }
    storedVelocity = chassis->GetLinearVelocity();
}
