/*
 * Builds the physics world and advances it in equal substeps close to the length the game's
 * physics rate asks for. Init has to come first: without a world, adding a body or updating does
 * nothing. A second Init takes the old world down before making a new one, and Shutdown leaves the
 * engine ready for another Init.
 */
#include "physics/HavokEngine.h"

#include "core/Cast.h"
#include "core/CastManager.h"
#include "core/Debug.h"
#include "game/GameParameters.h"
#include "kit/phys/Types.h"
#include "kit/phys/World.h"
#include "physics/HavokError.h"
#include "physics/HavokParameters.h"
#include "physics/RigidBody.h"

#include <cmath>

namespace {

constexpr int kSolverIterations = 10;
constexpr float kSolverErp = 0.2f;

void RegisterParameters() {
    Cast* global = CastManager::Instance()->GetCast("global");
    if (!global) {
        DebugTrace("HavokEngine::Init no cast \"global\"\n");
        return;
    }
    // The parameters object is a static that outlives each Init, so it is looked for first;
    // otherwise every new Init would list it again.
    for (const auto& member : global->GetMembers()) {
        if (member->object == HavokParameters::Get()) {
            return;
        }
    }
    global->Add(HavokParameters::Get(), "Havok");
}

} // namespace

kit::phys::LayerFilter HavokEngine::MakeLayerFilter() {
    kit::phys::LayerFilter filter;
    // The bits of 0xfe let layers 1 to 7 collide with one another, and the next call lets layer 0
    // collide with everything. The calls after that only take pairs away, so they must follow
    // these two.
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

bool HavokEngine::Init() {
    if (initialised) {
        Shutdown();
    }
    RegisterParameters();
    kit::phys::UseProgramAllocator();
    DebugTrace("HavokEngine::Init hkBaseSystem::init ok\n");

    auto* handler = new HavokError;
    handler->SetEnabled(HavokError::kSilencedId, false);
    kit::phys::SetReportHandler(handler);

    kit::phys::WorldSettings settings;
    settings.gravity = {0, kGravity, 0};
    settings.halfExtent = kWorldHalfExtent;
    settings.solverIterations = kSolverIterations;
    settings.erp = kSolverErp;
    settings.splitImpulse = true;
    world = new kit::phys::World(settings);
    DebugTrace("HavokEngine::Init create world ok\n");
    DebugTrace("HavokEngine::Init register all agents ok\n");

    world->SetFilter(MakeLayerFilter());
    DebugTrace("HavokEngine::Init create group filter ok\n");

    simulatedTime = 0;
    leftover = 0;
    initialised = true;
    DebugTrace("HavokEngine::Init done\n");
    return true;
}

void HavokEngine::Update(float dt) {
    if (!world) {
        return;
    }
    float t = dt * HavokParameters::Get()->timeScale;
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
    // Less than an eighth of a step is saved for the next call instead of being simulated as a
    // tiny step.
    if (d < step / 8) {
        leftover = d;
        return;
    }
    // Rounds to the nearest whole number of steps, then divides all the time among them so nothing
    // is left over. At a rate of 100, 0.034 s gives int(3.4 + 0.5) = 3 substeps of 0.0113 s.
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

bool HavokEngine::Shutdown() {
    delete world;
    world = nullptr;
    kit::phys::SetReportHandler(nullptr);
    initialised = false;
    return true;
}

void HavokEngine::AddRigidBody(RigidBody* body) {
    if (world && body && body->GetBody() && !body->GetBody()->IsInWorld()) {
        world->AddBody(body->GetBody());
    }
}

void HavokEngine::RemoveRigidBody(RigidBody* body) {
    // Goes through the world the body is really in, so a body in no world is skipped.
    if (body && body->GetBody() && body->GetBody()->GetWorld()) {
        body->GetBody()->GetWorld()->RemoveBody(body->GetBody());
    }
}
