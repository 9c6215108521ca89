/*
 * Builds one kit world per Init, steps it from the frame time and deletes it in Shutdown. Until
 * Init has run, Update and AddRigidBody do nothing, because both test the world pointer. Frame
 * time too short for a step waits in leftover and joins the next frame's time.
 */
#include "physics/PhysicsEngine.h"

#include "core/Cast.h"
#include "core/CastManager.h"
#include "core/Debug.h"
#include "core/RenderWindow.h"
#include "game/GameParameters.h"
#include "kit/phys/Types.h"
#include "kit/phys/World.h"
#include "physics/PhysicsError.h"
#include "physics/PhysicsParameters.h"
#include "physics/RigidBody.h"

#include <cmath>

namespace {

constexpr int kSolverIterations = 10;
constexpr float kSolverErp = 0.2f;

void RegisterParameters() {
    Cast* global = CastManager::Instance()->GetCast("global");
    if (!global) {
        DebugTrace("PhysicsEngine::Init no cast \"global\"\n");
        return;
    }
    for (const auto& member : global->GetMembers()) {
        // Init can run again while the cast still holds the parameters, so a second entry is
        // avoided here.
        if (member->object == PhysicsParameters::Get()) {
            return;
        }
    }
    global->Add(PhysicsParameters::Get(), "Physics");
}

} // namespace

kit::phys::LayerFilter PhysicsEngine::MakeLayerFilter() {
    kit::phys::LayerFilter filter;
    // The wide masks come first because the pairs below are carved out of them: 0xfe covers layers
    // 1 to 7, 0x1 is layer 0.
    filter.EnableCollisionsUsingBitfield(0xfe, 0xfe);
    filter.EnableCollisionsUsingBitfield(0x1, 0xffffffffu);
    filter.DisableCollisionsBetween(5, 5);
    filter.DisableCollisionsBetween(5, 1);
    filter.DisableCollisionsBetween(7, 7);
    filter.DisableCollisionsBetween(3, 7);
    filter.DisableCollisionsBetween(7, 7);
    filter.DisableCollisionsBetween(6, 7);
    return filter;
}

bool PhysicsEngine::Init() {
    if (initialised) {
        Shutdown();
    }
    RegisterParameters();
    kit::phys::UseProgramAllocator();
    DebugTrace("PhysicsEngine::Init physics base system ok\n");

    auto* handler = new PhysicsError;
    handler->SetEnabled(PhysicsError::kSilencedId, false);
    // Installed before the world is created, so reports raised during its construction already
    // reach this handler.
    kit::phys::SetReportHandler(handler);

    kit::phys::WorldSettings settings;
    settings.gravity = {0, kGravity, 0};
    settings.halfExtent = kWorldHalfExtent;
    settings.solverIterations = kSolverIterations;
    settings.erp = kSolverErp;
    settings.splitImpulse = true;
    world = new kit::phys::World(settings);
    DebugTrace("PhysicsEngine::Init create world ok\n");
    DebugTrace("PhysicsEngine::Init register all agents ok\n");

    world->SetFilter(MakeLayerFilter());
    DebugTrace("PhysicsEngine::Init create group filter ok\n");

    simulatedTime = 0;
    leftover = 0;
    initialised = true;
    DebugTrace("PhysicsEngine::Init done\n");
    return true;
}

bool PhysicsEngine::IsHeld() { return physicsHeld; }

void PhysicsEngine::Update(float dt) {
    if (!world || IsHeld()) {
        return;
    }
    float t = dt * PhysicsParameters::Get()->timeScale;
    // The negated test also catches NaN, which fails every comparison; isfinite then stops
    // infinity.
    if (!(t > 0) || !std::isfinite(t)) {
        t = 0; // a negative or broken scale must not run up a debt the world has to repay
    }
    // The steps per second of the game parameters; a rate below 1 is refused.
    int rate = GameParameters::GetPhysicsRate();
    if (rate < 1) {
        rate = kDefaultPhysicsRate;
    }
    float step = 1.0f / float(rate);
    float d = t + leftover;
    leftover = 0;
    // At 50 steps a second the step is 0.02 s, so anything under 0.0025 s is carried over.
    if (d < step / 8) {
        leftover = d;
        return;
    }
    // Rounds to the nearest count, then stretches or shrinks the sub-steps to use up d exactly:
    // 0.033 s gives int(1.65 + 0.5) = 2 sub-steps of 0.0165 s. A short d such as 0.004 s rounds to
    // 0 and is raised to one.
    int n = int(d / step + 0.5f);
    if (n < 1) {
        n = 1;
    }
    float sub = d / float(n);
    for (int i = 0; i < n; ++i) {
        world->Step(sub);
        simulatedTime += sub;
    }
}

bool PhysicsEngine::Shutdown() {
    // Deleting a null world is harmless, so this may run twice or before Init.
    delete world;
    world = nullptr;
    kit::phys::SetReportHandler(nullptr);
    initialised = false;
    return true;
}

void PhysicsEngine::AddRigidBody(RigidBody* body) {
    if (world && body && body->GetBody() && !body->GetBody()->IsInWorld()) {
        world->AddBody(body->GetBody());
    }
}

void PhysicsEngine::RemoveRigidBody(RigidBody* body) {
    // Uses the world the body itself reports, so a body in no world is skipped.
    if (body && body->GetBody() && body->GetBody()->GetWorld()) {
        body->GetBody()->GetWorld()->RemoveBody(body->GetBody());
    }
}
