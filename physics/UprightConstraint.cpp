#include "physics/UprightConstraint.h"

#include "core/Matrix3.h"
#include "core/Quaternion.h"
#include "kit/phys/Constraint.h"
#include "kit/phys/World.h"
#include "physics/PhysicsEngine.h"
#include "physics/RigidBody.h"

#include <cmath>

UprightConstraint::~UprightConstraint() { Destroy(); }

void UprightConstraint::Create(RigidBody* body) {
    Destroy();
    chassis = body;
    if (!chassis || !chassis->GetBody()) {
        return;
    }
    kit::phys::Pose zero;
    constraint = kit::phys::Constraint::CreateGeneric(chassis->GetBody(), nullptr, zero, zero);
    if (constraint) {
        constraint->SetAngularLimit(0, -kRollLimit, kRollLimit);
    }
    holds = true;
    // The frames of the chassis as it stands, not the world's origin and x axis.
    Update(0.0f);
}

void UprightConstraint::Update(float dt) {
    (void)dt;
    if (!constraint || !chassis) {
        return;
    }
    Quaternion rotation = chassis->GetRotation();
    Vector3 f = rotation.Rotate(Vector3(1, 0, 0));
    f.Normalize();
    const Vector3 up(0, 1, 0);
    holds = !(world && std::fabs(f.Dot(up)) > kMaxHoldingSlope);
    Vector3 s = f.Cross(up);
    if (s.LengthSquared() < 1e-12f) {
        s = rotation.Rotate(Vector3(0, 0, 1)); // nose straight up: any side axis will do
    }
    s.Normalize();
    Vector3 u = s.Cross(f);
    u.Normalize();
    // The world frame's axes are f, u and s; the chassis frame is the chassis axes
    // turned about x by the target, so holding them together holds the roll.
    Matrix3 axes;
    axes.SetColumn(0, f.x, f.y, f.z);
    axes.SetColumn(1, u.x, u.y, u.z);
    axes.SetColumn(2, s.x, s.y, s.z);
    kit::phys::Pose worldFrame{ToKit(chassis->GetPosition()), ToKit(Quaternion::FromMatrix(axes))};
    float half = 0.5f * targetLean;
    kit::phys::Pose chassisFrame{{0, 0, 0}, {std::cos(half), std::sin(half), 0, 0}};
    constraint->SetFrames(chassisFrame, worldFrame);
}

void UprightConstraint::Add() {
    kit::phys::World* target = PhysicsEngine::Instance()->GetWorld();
    if (!constraint || world || !target) {
        return;
    }
    target->AddConstraint(constraint);
    world = target;
}

void UprightConstraint::Remove() {
    if (constraint && world) {
        if (world == PhysicsEngine::Instance()->GetWorld()) {
            world->RemoveConstraint(constraint);
        }
        world = nullptr;
    }
    holds = true;
}

void UprightConstraint::Destroy() {
    Remove();
    if (constraint) {
        constraint->RemoveReference();
        constraint = nullptr;
    }
    chassis = nullptr;
}
