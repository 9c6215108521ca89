// The world: the layer filter, bodies, actions, constraints and phantoms, stepping
// and ray casts. Contact events are in Contacts.cpp, phantoms in Phantom.cpp.
#include "kit/phys/detail/Internal.h"
#include "kit/phys/detail/Ray.h"

#include <BulletDynamics/ConstraintSolver/btTypedConstraint.h>

#include <algorithm>

namespace kit::phys {
using namespace detail;

namespace {

// Bullet calls this for overlapping pairs in place of its own narrow phase. Returning early for a
// phantom means no manifold and so no contact response, while the pair stays in the broad-phase
// cache, which is all the overlap tracking needs.
void NearCallback(btBroadphasePair& pair, btCollisionDispatcher& dispatcher, const btDispatcherInfo& info) {
    auto* a = static_cast<btCollisionObject*>(pair.m_pProxy0->m_clientObject);
    auto* b = static_cast<btCollisionObject*>(pair.m_pProxy1->m_clientObject);
    if (PhantomOf(a) || PhantomOf(b)) {
        return; // phantoms only track overlaps
    }
    btCollisionDispatcher::defaultNearCallback(pair, dispatcher, info);
}

} // namespace

// ---------------------------------------------------------------- layer filter

LayerFilter::LayerFilter() {
    // All bits set, so a new filter lets all layers collide until some are disabled.
    for (uint32_t& row : table) {
        row = 0xffffffffu;
    }
}

// Works on bit sets of layers and only ever adds collisions. Each pair is written into both rows
// to keep the table symmetric: layersA 0b0010 with layersB 0b1100 sets bits 2 and 3 in row 1, and
// bit 1 in rows 2 and 3.
void LayerFilter::EnableCollisionsUsingBitfield(uint32_t layersA, uint32_t layersB) {
    for (int i = 0; i < kLayerCount; ++i) {
        for (int j = 0; j < kLayerCount; ++j) {
            if ((layersA >> i & 1) && (layersB >> j & 1)) {
                table[i] |= 1u << j;
                table[j] |= 1u << i;
            }
        }
    }
}

// The mask keeps both the row index and the shift inside 0 to 31, so layer 33 is treated as layer
// 1.
void LayerFilter::EnableCollisionsBetween(int a, int b) {
    table[a & 31] |= 1u << (b & 31);
    table[b & 31] |= 1u << (a & 31);
}

// Both rows must be cleared; with only one cleared, the answer would depend on the order in which
// the two layers are asked about.
void LayerFilter::DisableCollisionsBetween(int a, int b) {
    table[a & 31] &= ~(1u << (b & 31));
    table[b & 31] &= ~(1u << (a & 31));
}

bool LayerFilter::IsCollisionEnabled(int a, int b) const { return (table[a & 31] >> (b & 31)) & 1; }

// The system group comes before the table: two words of the same non-zero group never collide,
// whatever their layers. Group 0 means no group, so it falls through to the layer test.
bool LayerFilter::IsCollisionEnabled(FilterWord a, FilterWord b) const {
    int groupA = SystemGroupOf(a);
    if (groupA != 0 && groupA == SystemGroupOf(b)) {
        return false;
    }
    return IsCollisionEnabled(LayerOf(a), LayerOf(b));
}

// ---------------------------------------------------------------- world

bool World::Impl::OverlapFilter::needBroadphaseCollision(btBroadphaseProxy* a, btBroadphaseProxy* b) const {
    return impl->Collides(static_cast<const btCollisionObject*>(a->m_clientObject),
                          static_cast<const btCollisionObject*>(b->m_clientObject));
}

// Decides whether a pair may exist at all. An object that is neither body nor phantom is refused,
// and so are two phantoms, so past the first test at most one side is a phantom. The cheap tests
// come first and the listener last.
bool World::Impl::Collides(const btCollisionObject* a, const btCollisionObject* b) const {
    const BodyData* bodyA = BodyOf(a);
    const BodyData* bodyB = BodyOf(b);
    const PhantomData* phantomA = bodyA ? nullptr : PhantomOf(a);
    const PhantomData* phantomB = bodyB ? nullptr : PhantomOf(b);
    if ((!bodyA && !phantomA) || (!bodyB && !phantomB) || (phantomA && phantomB)) {
        return false;
    }
    if (bodyA && bodyB) {
        bool movesA = bodyA->motion == MotionType::SphereInertia || bodyA->motion == MotionType::BoxInertia;
        bool movesB = bodyB->motion == MotionType::SphereInertia || bodyB->motion == MotionType::BoxInertia;
        // Fixed against keyframed stops here, but two keyframed bodies go on to the layer test.
        if (!movesA && !movesB &&
            (bodyA->motion == MotionType::Fixed || bodyB->motion == MotionType::Fixed)) {
            return false; // nothing to solve between a fixed body and a non-dynamic one
        }
        // One side naming the other is enough; the relation need not be mutual.
        if (bodyA->ignored == bodyB || bodyB->ignored == bodyA) {
            return false;
        }
    }
    FilterWord fa = bodyA ? bodyA->filter : phantomA->filter;
    FilterWord fb = bodyB ? bodyB->filter : phantomB->filter;
    if (!filter.IsCollisionEnabled(fa, fb)) {
        return false;
    }
    // Asked only once the layers agree. The other side must be a body here, because two phantoms
    // were refused above, so the listener never gets null.
    if (phantomA && phantomA->listener) {
        return phantomA->listener->AcceptOverlap(bodyB);
    }
    if (phantomB && phantomB->listener) {
        return phantomB->listener->AcceptOverlap(bodyA);
    }
    return true;
}

// Taking the body out of Bullet and putting it back drops its cached pairs, so they are decided
// afresh by Collides with its new settings. The bodies list is left alone, so indices and the
// world's reference stay as they were. During a step the queued events wait for the delivery at
// its end.
void World::Impl::ReAddBody(BodyData* body) {
    world->removeRigidBody(body->body.get());
    body->ApplyMotion();
    world->addRigidBody(body->body.get());
    if (!inSimulation) {
        Deliver();
    }
}

World::World(const WorldSettings& settings) : impl(std::make_unique<Impl>()) {
    UseProgramAllocator();
    InstallCallbacks();
    impl->self = this;
    impl->settings = settings;
    // The overlap callback reaches the filter through this pointer, so it must be set before the
    // broad phase can ask.
    impl->overlapFilter.impl = impl.get();
    impl->configuration = std::make_unique<btDefaultCollisionConfiguration>();
    impl->dispatcher = std::make_unique<btCollisionDispatcher>(impl->configuration.get());
    impl->dispatcher->setNearCallback(NearCallback);
    impl->broadphase = std::make_unique<btDbvtBroadphase>();
    // Without this callback Bullet does not tell ghost objects about their pairs, and phantoms
    // would report no overlaps.
    impl->ghostCallback = std::make_unique<btGhostPairCallback>();
    impl->broadphase->getOverlappingPairCache()->setOverlapFilterCallback(&impl->overlapFilter);
    impl->broadphase->getOverlappingPairCache()->setInternalGhostPairCallback(impl->ghostCallback.get());
    impl->solver = std::make_unique<btSequentialImpulseConstraintSolver>();
    // The Bullet world keeps plain pointers to these four parts, so they must outlive it.
    impl->world = std::make_unique<btDiscreteDynamicsWorld>(impl->dispatcher.get(), impl->broadphase.get(),
                                                            impl->solver.get(), impl->configuration.get());
    impl->world->setGravity(ToBt(settings.gravity));
    btContactSolverInfo& info = impl->world->getSolverInfo();
    info.m_numIterations = settings.solverIterations;
    info.m_splitImpulse = settings.splitImpulse;
    info.m_erp = settings.erp;
    AddLiveWorld(this);
}

World::~World() {
    // Constraints go before the bodies they join. Each removal erases the last entry of the list,
    // which is what ends these loops.
    while (!impl->constraints.empty()) {
        RemoveConstraint(impl->constraints.back());
    }
    while (!impl->phantoms.empty()) {
        RemovePhantom(impl->phantoms.back());
    }
    impl->inSimulation = true; // no deliveries while the world goes
    while (!impl->bodies.empty()) {
        RemoveBody(impl->bodies.back());
    }
    // Removing the bodies can queue further events; they are dropped here undelivered.
    impl->events.clear();
    RemoveLiveWorld(this);
    impl->world.reset();
}

const LayerFilter& World::GetFilter() const { return impl->filter; }

// Ray casts use the new table at once. Pairs already in the broad-phase cache were decided by the
// old one; ReAddBody makes a body's pairs be decided again.
void World::SetFilter(const LayerFilter& filter) { impl->filter = filter; }
Vec3 World::GetGravity() const { return impl->settings.gravity; }

void World::AddBody(Body* body) {
    BodyData* b = body ? Data(body) : nullptr;
    if (!b || b->world) {
        return;
    }
    b->AddReference();
    b->world = this;
    // Unlike world, this is not cleared by RemoveBody, since events naming the body can still be
    // queued after it has left.
    b->eventWorld = this;
    impl->bodies.push_back(b);
    impl->world->addRigidBody(b->body.get());
    b->ApplyMotion();
}

void World::RemoveBody(Body* body) {
    BodyData* b = body ? Data(body) : nullptr;
    if (!b || b->world != this) {
        return;
    }
    // Order matters here. Leaving Bullet ends the body's contacts, which may queue events; world
    // is cleared before delivery so that handlers find the body already out; and the reference
    // goes last, because it may be the final one and the body must survive the delivery.
    impl->world->removeRigidBody(b->body.get());
    impl->bodies.erase(std::find(impl->bodies.begin(), impl->bodies.end(), b));
    b->world = nullptr;
    if (!impl->inSimulation) {
        impl->Deliver();
    }
    b->RemoveReference();
}

int World::GetBodyCount() const { return int(impl->bodies.size()); }

Body* World::GetBody(int index) const {
    return index >= 0 && index < GetBodyCount() ? impl->bodies[size_t(index)] : nullptr;
}

void World::AddAction(Action* action) {
    if (action && std::find(impl->actions.begin(), impl->actions.end(), action) == impl->actions.end()) {
        impl->actions.push_back(action);
    }
}

// Removing an action that was not added does nothing. The world keeps a bare pointer, so an action
// must be removed before it is destroyed.
void World::RemoveAction(Action* action) {
    impl->actions.erase(std::remove(impl->actions.begin(), impl->actions.end(), action), impl->actions.end());
}

void World::AddConstraint(Constraint* constraint) {
    ConstraintData* c = constraint ? Data(constraint) : nullptr;
    if (!c || c->world) {
        return;
    }
    c->AddReference();
    c->world = this;
    impl->constraints.push_back(c);
    // The true argument stops the two linked bodies from colliding with each other.
    impl->world->addConstraint(c->constraint.get(), true);
}

void World::RemoveConstraint(Constraint* constraint) {
    ConstraintData* c = constraint ? Data(constraint) : nullptr;
    if (!c || c->world != this) {
        return;
    }
    impl->world->removeConstraint(c->constraint.get());
    impl->constraints.erase(std::find(impl->constraints.begin(), impl->constraints.end(), c));
    c->world = nullptr;
    // May destroy the constraint, so nothing may touch it after this.
    c->RemoveReference();
}

void World::AddPhantom(Phantom* phantom) {
    PhantomData* p = phantom ? Data(phantom) : nullptr;
    if (!p || p->world) {
        return;
    }
    p->AddReference();
    p->world = this;
    impl->phantoms.push_back(p);
    // The group and mask have no say, because the overlap callback replaces Bullet's own test of
    // them.
    impl->world->addCollisionObject(p->ghost.get(), btBroadphaseProxy::SensorTrigger,
                                    btBroadphaseProxy::AllFilter);
    // Brings the overlaps up to date now, so they can be read before the next step.
    impl->broadphase->calculateOverlappingPairs(impl->dispatcher.get());
}

void World::RemovePhantom(Phantom* phantom) {
    PhantomData* p = phantom ? Data(phantom) : nullptr;
    if (!p || p->world != this) {
        return;
    }
    impl->world->removeCollisionObject(p->ghost.get());
    impl->phantoms.erase(std::find(impl->phantoms.begin(), impl->phantoms.end(), p));
    p->world = nullptr;
    p->RemoveReference();
}

void World::Step(float sub) {
    if (!Finite(sub)) {
        KIT_PHYS_WARN(kReportNonFinite, "World::Step", "step time is not finite, ignored");
        return;
    }
    // A call made from inside the solver step is ignored too, as Bullet cannot be stepped again
    // from within itself.
    if (sub <= 0 || impl->inSimulation) {
        return;
    }
    // Keyframed bodies move by their velocities; Bullet takes the velocities back
    // from the move.
    for (BodyData* b : impl->bodies) {
        if (b->motion == MotionType::Keyframed) {
            btTransform moved;
            // Starts from the current pose: a velocity of 2 along x with a sub of 0.5 moves the
            // body by 1.
            btTransformUtil::integrateTransform(b->body->getWorldTransform(), ToBt(b->keyframeLinear),
                                                ToBt(b->keyframeAngular), sub, moved);
            b->body->setWorldTransform(moved);
        }
    }
    // An action may add or remove actions, so the loop runs over a copy. The search skips one that
    // was removed earlier in this loop without touching it, as it may be gone already; one added
    // now first runs in the next step.
    std::vector<Action*> actions = impl->actions;
    for (Action* action : actions) {
        if (std::find(impl->actions.begin(), impl->actions.end(), action) != impl->actions.end()) {
            action->Apply(*this, sub);
        }
    }
    impl->inSimulation = true;
    // Zero substeps puts Bullet in variable-step mode: exactly one step of sub seconds, with no
    // time carried over and no interpolation.
    impl->world->stepSimulation(sub, 0, sub);
    impl->inSimulation = false;
    float limit = impl->settings.halfExtent;
    for (BodyData* b : impl->bodies) {
        if (b->motion != MotionType::SphereInertia && b->motion != MotionType::BoxInertia) {
            continue;
        }
        btVector3 c = b->body->getCenterOfMassPosition();
        // Each axis is tested on its own and the limit itself is still inside: with 3000, a centre
        // at x = 3000.5 is stopped and one at x = -3000 is not.
        if (std::fabs(c.x()) > limit || std::fabs(c.y()) > limit || std::fabs(c.z()) > limit) {
            if (b->body->isActive()) {
                b->body->setLinearVelocity(btVector3(0, 0, 0));
                b->body->setAngularVelocity(btVector3(0, 0, 0));
                // A sleeping body fails the isActive test above, so it is left alone until
                // something wakes it. It is then stopped again, but the flag keeps the warning
                // from being repeated.
                b->body->forceActivationState(ISLAND_SLEEPING);
                if (!b->outOfWorldReported) {
                    b->outOfWorldReported = true;
                    KIT_PHYS_WARN(kReportOutOfWorld, "World::Step",
                                  "body left the world box and was stopped");
                }
            }
        }
    }
    // Must come after the loop over the bodies, since handlers may add or remove bodies and so
    // change that list.
    impl->Deliver();
}

RayHit World::CastRay(const RayQuery& query) const {
    if (!ValidRay(query)) {
        return RayHit{};
    }
    // The ray borrows the filter and the predicate by pointer; both outlive it within this call.
    FilteredRay ray(ToBt(query.from), ToBt(query.to), &impl->filter, query.filter, &query.skip);
    impl->world->rayTest(ToBt(query.from), ToBt(query.to), ray);
    return ray.Result();
}

RayHit CastRay(const Body* body, const Vec3& from, const Vec3& to) {
    RayQuery query{from, to, 0, {}};
    if (!body || !ValidRay(query)) {
        return RayHit{};
    }
    // Without a filter or predicate only the geometry counts. The broad phase is not used either,
    // so the body need not be in a world.
    FilteredRay ray(ToBt(from), ToBt(to), nullptr, 0, nullptr);
    RayAgainst(Data(body)->body.get(), ToBt(from), ToBt(to), ray);
    return ray.Result();
}

} // namespace kit::phys
