// The raycast vehicle's step. Index:
//   [SECTION] input shaping and engine curves
//   [SECTION] construction and components
//   [SECTION] one update: controls, air, wheel rays, suspension, engine, tyres, damper
//
// The tyres are solved as a few rounds of sequential impulses over the two contacts:
// each round cancels what is left of the contact's side velocity (and, braking, of its
// rolling velocity up to the brake's limit), the drive impulse is added and the sum is
// clipped to the friction circle mu x load. The torque of every tyre impulse about the
// centre of mass is scaled per chassis axis by the torque factors, and the effective
// masses use the same scaling, so the rounds converge on the scaled response.
#include "kit/phys/Vehicle.h"

#include "kit/phys/detail/Internal.h"

#include <algorithm>
#include <cmath>

namespace kit::phys {
using namespace detail;

namespace {

constexpr float kKmhPerMs = 3.6f;
constexpr float kTwoPi = 6.2831853f;
constexpr float kAutoReverseSpeed = 1.0f / 3.6f; // 1 km/h in m/s
constexpr int kTyreRounds = 4;

float Lerp(float a, float b, float t) { return a + (b - a) * t; }

// A piecewise linear curve through (x0, y0), (x1, y1), (x2, y2), flat outside.
float Curve3(float x, float x0, float y0, float x1, float y1, float x2, float y2) {
    if (x <= x0) {
        return y0;
    }
    if (x <= x1) {
        return x1 > x0 ? Lerp(y0, y1, (x - x0) / (x1 - x0)) : y1;
    }
    if (x <= x2) {
        return x2 > x1 ? Lerp(y1, y2, (x - x1) / (x2 - x1)) : y2;
    }
    return y2;
}

// The chassis' response to impulses, with the tyre torque scaled per chassis axis.
struct Response {
    btRigidBody* body;
    btMatrix3x3 rotation;
    btVector3 invInertia; // chassis axes
    btVector3 torqueScale;
    float invMass;

    btVector3 ScaledTorque(const btVector3& r, const btVector3& impulse) const {
        btVector3 local = (r.cross(impulse)) * rotation; // = rotation^T (r x J)
        return rotation * (local * torqueScale);
    }
    btVector3 VelocityAt(const btVector3& r) const {
        return body->getLinearVelocity() + body->getAngularVelocity().cross(r);
    }
    // Velocity change at r along dir per unit impulse along dir.
    float InverseMass(const btVector3& r, const btVector3& dir) const {
        btVector3 local = (r.cross(dir)) * rotation;
        btVector3 dw = rotation * (local * torqueScale * invInertia);
        return invMass + dw.cross(r).dot(dir);
    }
    void Apply(const btVector3& r, const btVector3& impulse) const {
        body->applyCentralImpulse(impulse);
        body->applyTorqueImpulse(ScaledTorque(r, impulse));
    }
};

struct Contact {
    btVector3 r, normal, forward, side;
    float load = 0;       // suspension force, N
    float friction = 0;   // mu
    float drive = 0;      // impulse along forward
    float brakeLimit = 0; // impulse, infinite when blocked
    float massForward = 0, massSide = 0;
    float lateral = 0, braking = 0; // accumulated
    float appliedForward = 0, appliedSide = 0;
    float wanted = 0;
    btVector3 groundVelocity{0, 0, 0};
};

// One round of one contact's tyre impulse; its change since the last round goes to the
// chassis.
void SolveTyre(Contact& c, const Response& response, float gravityAssist, const btVector3& gravity,
               float dt) {
    btVector3 rel = response.VelocityAt(c.r) - c.groundVelocity;
    // At low speed the side target also takes the coming step's gravity, so a bike
    // standing across a slope does not creep down it.
    float sideTarget = -gravityAssist * gravity.dot(c.side) * dt;
    float wantedSide = c.lateral + (sideTarget - rel.dot(c.side)) * c.massSide;
    float wantedBrake =
        std::clamp(c.braking - rel.dot(c.forward) * c.massForward, -c.brakeLimit, c.brakeLimit);
    float wantedForward = c.drive + wantedBrake;
    float limit = c.friction * c.load * dt;
    float length = std::sqrt(wantedSide * wantedSide + wantedForward * wantedForward);
    float sideImpulse = wantedSide, forwardImpulse = wantedForward;
    if (length > limit) {
        float s = length > 0 ? limit / length : 0;
        sideImpulse *= s;
        forwardImpulse *= s;
    }
    c.wanted = length;
    c.lateral = sideImpulse;
    c.braking = forwardImpulse - c.drive;
    btVector3 delta =
        c.side * (sideImpulse - c.appliedSide) + c.forward * (forwardImpulse - c.appliedForward);
    response.Apply(c.r, delta);
    c.appliedSide = sideImpulse;
    c.appliedForward = forwardImpulse;
}

} // namespace

// ---------------------------------------------------------------- [SECTION] input shaping and engine curves

float RaycastVehicle::ShapeSteering(const VehicleDriverInput& input, float x) {
    float a = std::fabs(x);
    if (a <= input.deadZone) {
        return 0;
    }
    a = std::min(a, 1.0f);
    float p = input.slopeChangePointX;
    float knee = p * input.initialSlope;
    float shaped;
    if (a <= p || p >= 1) {
        shaped = a * input.initialSlope;
    } else {
        shaped = knee + (a - p) * (1 - knee) / (1 - p);
    }
    shaped = std::clamp(shaped, 0.0f, 1.0f);
    return x < 0 ? -shaped : shaped;
}

float RaycastVehicle::SteeringAngle(const VehicleSteering& data, float value, float speedKmh) {
    float angle = value * data.maxSteeringAngle;
    float full = data.maxSpeedFullSteeringAngle;
    if (speedKmh > full && speedKmh > 0) {
        float f = full / speedKmh;
        angle *= f * f;
    }
    return angle;
}

float RaycastVehicle::TorqueFactor(const VehicleEngine& e, float rpm) {
    if (rpm > e.maxRPM) {
        return 0;
    }
    return Curve3(rpm, e.minRPM, e.torqueFactorAtMinRPM, e.optRPM, 1.0f, e.maxRPM, e.torqueFactorAtMaxRPM);
}

float RaycastVehicle::ResistanceFactor(const VehicleEngine& e, float rpm) {
    return Curve3(rpm, e.minRPM, e.resistanceFactorAtMinRPM, e.optRPM, e.resistanceFactorAtOptRPM, e.maxRPM,
                  e.resistanceFactorAtMaxRPM);
}

// ---------------------------------------------------------------- [SECTION] construction and components

RaycastVehicle::RaycastVehicle(const VehicleSetup& data) : setup(data), chassis(data.chassis) {
    UseProgramAllocator();
    if (chassis) {
        chassis->AddReference();
        SetChassisData(setup.chassisData);
    } else {
        KIT_PHYS_WARN(kReportBadArgument, "RaycastVehicle", "no chassis body");
    }
}

RaycastVehicle::~RaycastVehicle() {
    if (phantom) {
        if (phantomWorld && IsLiveWorld(phantomWorld)) {
            phantomWorld->RemovePhantom(phantom);
        }
        phantom->RemoveReference();
    }
    if (chassis) {
        chassis->RemoveReference();
    }
}

void RaycastVehicle::SetChassisData(const VehicleChassis& data) {
    setup.chassisData = data;
    if (chassis && data.mass > 0) {
        chassis->SetMass(data.mass);
        chassis->SetInertia({data.mass * data.unitInertiaRoll, data.mass * data.unitInertiaYaw,
                             data.mass * data.unitInertiaPitch});
    }
}

void RaycastVehicle::SetPhantomListener(PhantomListener* listener) {
    phantomListener = listener;
    if (phantom) {
        phantom->SetListener(listener);
        if (phantomWorld && IsLiveWorld(phantomWorld)) {
            // Overlaps are filtered when they start: enter again so the listener sees them all.
            phantomWorld->RemovePhantom(phantom);
            phantomWorld->AddPhantom(phantom);
        }
    }
}

void RaycastVehicle::OnWheelHit(int, const RayHit&, float&) {}

// ---------------------------------------------------------------- [SECTION] one update

void RaycastVehicle::ReadControls(float forwardSpeed, float dt) {
    (void)dt;
    steering = ShapeSteering(setup.driverInput, controls.steering);
    float y = std::clamp(controls.brake, 0.0f, 1.0f) - std::clamp(controls.throttle, 0.0f, 1.0f);
    if (setup.driverInput.autoReverse) {
        if (!reversing && y > 0 && forwardSpeed < kAutoReverseSpeed) {
            reversing = true;
        } else if (reversing && y < 0 && forwardSpeed > -kAutoReverseSpeed) {
            reversing = false;
        }
    } else {
        reversing = false;
    }
    if (reversing) {
        accelerator = std::max(0.0f, y);
        brakePedal = std::max(0.0f, -y);
    } else {
        accelerator = std::max(0.0f, -y);
        brakePedal = std::max(0.0f, y);
    }
}

void RaycastVehicle::UpdateTransmission(float dt) {
    const VehicleTransmission& t = setup.transmission;
    if (clutchTimer > 0) {
        clutchTimer = std::max(0.0f, clutchTimer - dt);
    }
    if (reversing) {
        gear = 0;
        return;
    }
    if (rpm > t.upshiftRPM && gear < kVehicleGearCount - 1) {
        ++gear;
        clutchTimer = t.clutchDelayTime;
    } else if (rpm < t.downshiftRPM && gear > 0) {
        --gear;
        clutchTimer = t.clutchDelayTime;
    }
}

// What one update works on: the chassis at the step's start, the wheels' rays, the
// chassis' response to impulses, the contacts and the drive the engine gives.
struct RaycastVehicle::Step {
    float dt = 0;
    BodyData* chassisData = nullptr;
    btRigidBody* body = nullptr;
    btTransform frame;
    btMatrix3x3 rotation;
    btVector3 forwardAxis, upAxis, com;
    float mass = 0;
    btVector3 velocity; // at the step's start
    btVector3 from[kVehicleWheelCount], to[kVehicleWheelCount], dir[kVehicleWheelCount];
    Response response{};
    Contact contacts[kVehicleWheelCount];
    bool grounded[kVehicleWheelCount] = {false, false};
    // The engine's drive and brake torque, the gear's total ratio, -1 in reverse.
    float engineTorque = 0, engineBrake = 0, totalRatio = 0, direction = 1;
};

void RaycastVehicle::Update(World& world, float dt) {
    if (!chassis || !(dt > 0) || chassis->GetWorld() != &world) {
        return;
    }
    Step step;
    BeginStep(step, dt);
    ApplyAir(step);
    PlacePhantomAndRays(world, step);
    MakeResponse(step);
    CastWheelRays(step);
    EqualizeFriction(step);
    UpdateEngine(step);
    ApplyWheelTorques(step);
    SolveTyres(world, step);
    PoseWheels(step);
    if (setup.damper) {
        setup.damper->ApplyDamping(dt, *this);
    }
}

// The chassis' frame and velocity; the controls read against its forward speed.
void RaycastVehicle::BeginStep(Step& s, float dt) {
    s.dt = dt;
    s.chassisData = Data(chassis);
    s.body = s.chassisData->body.get();
    if (!phantom) {
        phantom = Phantom::Create(Aabb{}, s.chassisData->filter);
        phantom->SetListener(phantomListener);
    }
    s.body->activate(true);
    s.frame = s.chassisData->BodyFrame();
    s.rotation = s.frame.getBasis();
    s.forwardAxis = s.rotation.getColumn(0);
    s.upAxis = s.rotation.getColumn(1);
    s.com = s.body->getCenterOfMassPosition();
    s.mass = setup.chassisData.mass > 0 ? setup.chassisData.mass : s.chassisData->mass;
    s.velocity = s.body->getLinearVelocity();
    const float forwardSpeed = s.velocity.dot(s.forwardAxis);
    speed = s.velocity.length() * kKmhPerMs;
    ReadControls(forwardSpeed, dt);
}

// Air: drag against the velocity, lift along chassis up, extra gravity; and the yaw
// torque that helps the bike into (negative factor) or out of the turn.
void RaycastVehicle::ApplyAir(Step& s) {
    const VehicleAerodynamics& air = setup.aerodynamics;
    float v2 = s.velocity.length2();
    float q = 0.5f * air.airDensity * air.frontalArea * v2;
    btVector3 airForce = ToBt(air.extraGravity) * s.mass + s.upAxis * (q * air.liftCoefficient);
    if (v2 > 1e-8f) {
        airForce -= s.velocity.normalized() * (q * air.dragCoefficient);
    }
    s.body->applyCentralImpulse(airForce * s.dt);
    s.body->applyTorqueImpulse(s.upAxis * (setup.friction.extraTorqueFactor * steering * s.mass * s.dt));
}

// The wheels' rays, and the phantom around the chassis and the rays (put into world
// when it is not there yet).
void RaycastVehicle::PlacePhantomAndRays(World& world, Step& s) {
    btVector3 lo, hi;
    s.body->getCollisionShape()->getAabb(s.body->getWorldTransform(), lo, hi);
    const VehicleSuspension& susp = setup.suspension;
    for (int i = 0; i < kVehicleWheelCount; ++i) {
        s.from[i] = s.frame * ToBt(susp.hardpoint[i]);
        btVector3 d = s.rotation * ToBt(susp.direction[i]);
        s.dir[i] = d.length2() > 1e-12f ? d.normalized() : -s.upAxis;
        s.to[i] = s.from[i] + s.dir[i] * (susp.length[i] + setup.wheels.wheel[i].radius);
        lo.setMin(s.from[i]);
        lo.setMin(s.to[i]);
        hi.setMax(s.from[i]);
        hi.setMax(s.to[i]);
    }
    btVector3 margin(0.5f, 0.5f, 0.5f);
    phantom->SetAabb(Aabb{FromBt(lo - margin), FromBt(hi + margin)});
    if (!phantomWorld || !IsLiveWorld(phantomWorld) || Data(phantom)->world != &world) {
        if (Data(phantom)->world) {
            Data(phantom)->world->RemovePhantom(phantom);
        }
        world.AddPhantom(phantom);
        phantomWorld = &world;
    }
}

void RaycastVehicle::MakeResponse(Step& s) {
    s.response = Response{s.body, s.rotation, btVector3(0, 0, 0),
                          btVector3(setup.friction.torqueRollFactor, setup.friction.torqueYawFactor,
                                    setup.friction.torquePitchFactor),
                          s.body->getInvMass()};
    btVector3 inertia = ToBt(s.chassisData->inertia);
    s.response.invInertia =
        btVector3(inertia.x() > 0 ? 1 / inertia.x() : 0, inertia.y() > 0 ? 1 / inertia.y() : 0,
                  inertia.z() > 0 ? 1 / inertia.z() : 0);
}

// Each wheel steers and casts its ray; a wheel off the ground hangs at full length.
void RaycastVehicle::CastWheelRays(Step& s) {
    Body* self = chassis;
    PhantomListener* listener = phantomListener;
    RayQuery query;
    query.filter = s.chassisData->filter;
    query.skip = [self, listener](const Body* b) {
        return b == self || (listener && !listener->AcceptOverlap(b));
    };
    const VehicleSuspension& susp = setup.suspension;
    for (int i = 0; i < kVehicleWheelCount; ++i) {
        VehicleWheelState& w = wheels[i];
        w.steeringAngle = setup.steering.doesSteer[i] ? SteeringAngle(setup.steering, steering, speed) : 0;
        w.groundForce = Vec3{};
        w.skid = 0;
        query.from = FromBt(s.from[i]);
        query.to = FromBt(s.to[i]);
        RayHit hit = phantom->CastRay(query);
        if (!hit.hit) {
            w.onGround = false;
            w.contactBody = nullptr;
            w.contactShapeKey = -1;
            w.suspensionOffset = susp.length[i];
            continue;
        }
        float friction = hit.body ? hit.body->GetFriction() : 1.0f;
        OnWheelHit(i, hit, friction);
        TouchGround(i, hit, friction, s);
    }
}

// A wheel on the ground: its contact (the normal clipped to the clipping angle from
// chassis up, the wheel's forward and side along the ground), the suspension's load and
// the tyre's friction.
void RaycastVehicle::TouchGround(int i, const RayHit& hit, float groundFriction, Step& s) {
    const VehicleSuspension& susp = setup.suspension;
    const VehicleWheel& wheel = setup.wheels.wheel[i];
    VehicleWheelState& w = wheels[i];
    w.onGround = true;
    w.contactBody = hit.body;
    w.contactShapeKey = hit.shapeKey;
    w.contactPoint = hit.point;

    const float cosClip = std::clamp(setup.friction.normalClippingAngle, -1.0f, 1.0f);
    const float sinClip = std::sqrt(std::max(0.0f, 1 - cosClip * cosClip));
    btVector3 n = ToBt(hit.normal);
    float along = n.dot(s.upAxis);
    if (along < cosClip) {
        btVector3 tangent = n - s.upAxis * along;
        tangent = tangent.length2() > 1e-12f ? tangent.normalized() : s.forwardAxis;
        n = s.upAxis * cosClip + tangent * sinClip;
    }
    w.contactNormal = FromBt(n);

    Contact& c = s.contacts[i];
    s.grounded[i] = true;
    c.normal = n;
    c.r = ToBt(hit.point) - s.com;
    btVector3 wheelForward =
        w.steeringAngle != 0 ? s.forwardAxis.rotate(s.upAxis, -w.steeringAngle) : s.forwardAxis;
    c.forward = wheelForward - n * wheelForward.dot(n);
    c.forward = c.forward.length2() > 1e-12f ? c.forward.normalized() : s.forwardAxis;
    c.side = c.forward.cross(n).normalized(); // to the wheel's right
    if (hit.body) {
        const btRigidBody* ground = Data(hit.body)->body.get();
        c.groundVelocity =
            ground->getVelocityInLocalPoint(ToBt(hit.point) - ground->getCenterOfMassPosition());
    }

    const float rayLength = susp.length[i] + wheel.radius;
    float current = std::max(0.0f, hit.fraction * rayLength - wheel.radius);
    w.suspensionOffset = current;
    float compression = susp.length[i] - current;
    btVector3 relative = s.response.VelocityAt(c.r) - c.groundVelocity;
    float compressionSpeed = -relative.dot(n);
    float damping = compressionSpeed > 0 ? susp.dampingCompression[i] : susp.dampingRelaxation[i];
    c.load = std::max(0.0f, s.mass * (susp.strength[i] * compression + damping * compressionSpeed));
    float slip = std::fabs(relative.dot(c.side));
    c.friction =
        std::min(wheel.maxFriction, wheel.friction + wheel.viscosityFriction * slip) * groundFriction;
    w.friction = c.friction;
}

// With both wheels down their friction moves towards the mean of the two.
void RaycastVehicle::EqualizeFriction(Step& s) {
    if (s.grounded[0] && s.grounded[1]) {
        float mean = 0.5f * (s.contacts[0].friction + s.contacts[1].friction);
        for (Contact& c : s.contacts) {
            c.friction += setup.friction.frictionEqualizer * (mean - c.friction);
        }
    }
}

// The mean spin of the driven wheels: those on the ground while any driven wheel
// touches it (a wheel spinning freely in the air would rev the engine past its range
// in a wheelie), else all of them.
float RaycastVehicle::DrivenWheelSpin(const Step& s) const {
    const VehicleTransmission& tr = setup.transmission;
    bool drivenOnGround = false;
    for (int i = 0; i < kVehicleWheelCount; ++i) {
        drivenOnGround = drivenOnGround || (tr.wheelTorqueRatio[i] > 0 && s.grounded[i]);
    }
    float wheelSpin = 0;
    int driven = 0;
    for (int i = 0; i < kVehicleWheelCount; ++i) {
        if (tr.wheelTorqueRatio[i] <= 0 || (drivenOnGround && !s.grounded[i])) {
            continue;
        }
        float spin = wheels[i].spinSpeed;
        if (s.grounded[i]) {
            btVector3 rel = s.response.VelocityAt(s.contacts[i].r) - s.contacts[i].groundVelocity;
            spin = rel.dot(s.contacts[i].forward) / setup.wheels.wheel[i].radius;
        }
        wheelSpin += spin;
        ++driven;
    }
    return driven ? wheelSpin / float(driven) : 0;
}

// The engine's revs from the driven wheels, the gear change, and the drive and engine
// brake torque through the closed clutch.
void RaycastVehicle::UpdateEngine(Step& s) {
    const VehicleTransmission& tr = setup.transmission;
    const VehicleEngine& engine = setup.engine;
    const float wheelSpin = DrivenWheelSpin(s);
    float ratio = reversing ? tr.reverseGearRatio : tr.gearRatio[gear];
    float total = ratio * tr.primaryTransmissionRatio;
    rpm = std::fabs(wheelSpin) * total * 60.0f / kTwoPi;
    rpm = std::max(rpm, engine.minRPM);
    if (accelerator > 0 && rpm < engine.clutchSlipRPM) {
        rpm = engine.clutchSlipRPM;
    }
    UpdateTransmission(s.dt);
    ratio = reversing ? tr.reverseGearRatio : tr.gearRatio[gear];
    s.totalRatio = ratio * tr.primaryTransmissionRatio;
    bool clutchClosed = brakePedal <= 0 && clutchTimer <= 0;
    s.engineTorque = clutchClosed ? engine.torque * accelerator * TorqueFactor(engine, rpm) : 0;
    s.engineBrake = clutchClosed ? engine.torque * ResistanceFactor(engine, rpm) * (1 - accelerator) : 0;
    s.direction = reversing ? -1.0f : 1.0f;
}

// Each wheel's drive and brake torque: on the ground they become the contact's drive
// and brake limit and the suspension pushes the chassis; in the air the wheel spins.
void RaycastVehicle::ApplyWheelTorques(Step& s) {
    const VehicleTransmission& tr = setup.transmission;
    const VehicleBrakes& brakes = setup.brakes;
    const float dt = s.dt;
    for (int i = 0; i < kVehicleWheelCount; ++i) {
        float radius = setup.wheels.wheel[i].radius;
        float wheelDrive = s.direction * s.engineTorque * s.totalRatio * tr.wheelTorqueRatio[i];
        float brakeTorque = brakePedal * brakes.maxBrakingTorque[i];
        if (controls.handbrake && brakes.connectedToHandbrake[i]) {
            brakeTorque = brakes.maxBrakingTorque[i];
        }
        brakeTorque += s.engineBrake * s.totalRatio * tr.wheelTorqueRatio[i];
        if (brakePedal >= brakes.minPedalInputToBlock[i] && brakePedal > 0) {
            blockTimer[i] += dt;
        } else {
            blockTimer[i] = 0;
        }
        bool blocked = blockTimer[i] >= brakes.minTimeToBlock;
        if (!s.grounded[i]) {
            SpinWheelInAir(i, wheelDrive, brakeTorque, blocked, dt);
            continue;
        }
        Contact& c = s.contacts[i];
        c.drive = wheelDrive / radius * dt;
        c.brakeLimit = blocked ? 1e30f : brakeTorque / radius * dt;
        c.massForward = 1.0f / std::max(1e-6f, s.response.InverseMass(c.r, c.forward));
        c.massSide = 1.0f / std::max(1e-6f, s.response.InverseMass(c.r, c.side));
        // Suspension, at the contact point.
        btVector3 j = c.normal * (c.load * dt);
        s.body->applyImpulse(j, c.r);
        wheels[i].groundForce = FromBt(c.normal * c.load);
    }
}

// In the air the wheel spins up or down by its own inertia.
void RaycastVehicle::SpinWheelInAir(int i, float wheelDrive, float brakeTorque, bool blocked, float dt) {
    VehicleWheelState& w = wheels[i];
    float radius = setup.wheels.wheel[i].radius;
    float inertiaW = 0.5f * setup.wheels.wheel[i].mass * radius * radius;
    if (inertiaW > 0) {
        w.spinSpeed += wheelDrive / inertiaW * dt;
        float stop = brakeTorque / inertiaW * dt;
        if (blocked || std::fabs(w.spinSpeed) <= stop) {
            w.spinSpeed = 0;
        } else {
            w.spinSpeed -= std::copysign(stop, w.spinSpeed);
        }
    }
}

// Tyres: rounds of sequential impulses over both contacts.
void RaycastVehicle::SolveTyres(World& world, Step& s) {
    const float gravityAssist =
        s.velocity.length() < setup.friction.maxVelocityForPositionalFriction ? 1.0f : 0.0f;
    const btVector3 gravity = ToBt(world.GetGravity());
    for (int round = 0; round < kTyreRounds; ++round) {
        for (int i = 0; i < kVehicleWheelCount; ++i) {
            if (s.grounded[i]) {
                SolveTyre(s.contacts[i], s.response, gravityAssist, gravity, s.dt);
            }
        }
    }
}

// The wheels' ground force, skid, spin and drawn pose after the tyres.
void RaycastVehicle::PoseWheels(Step& s) {
    const float dt = s.dt;
    for (int i = 0; i < kVehicleWheelCount; ++i) {
        VehicleWheelState& w = wheels[i];
        float radius = setup.wheels.wheel[i].radius;
        if (s.grounded[i]) {
            Contact& c = s.contacts[i];
            btVector3 tyre = c.side * c.appliedSide + c.forward * c.appliedForward;
            w.groundForce = FromBt(ToBt(w.groundForce) + tyre / dt);
            float applied = tyre.length();
            if (c.wanted > applied + 1e-6f) {
                float meanMass = 0.5f * (c.massSide + c.massForward);
                float slideSpeed = (c.wanted - applied) / meanMass;
                w.skid = slideSpeed * (applied / dt) * dt;
            }
            btVector3 rel = s.response.VelocityAt(c.r) - c.groundVelocity;
            w.spinSpeed = rel.dot(c.forward) / radius;
        }
        w.rotationAngle = std::fmod(w.rotationAngle + w.spinSpeed * dt, kTwoPi);
        btVector3 centre = s.from[i] + s.dir[i] * w.suspensionOffset;
        btQuaternion turn = s.frame.getRotation() * btQuaternion(btVector3(0, 1, 0), -w.steeringAngle) *
                            btQuaternion(btVector3(0, 0, 1), -w.rotationAngle);
        w.transform = Pose{FromBt(centre), FromBt(turn)};
    }
}

} // namespace kit::phys
