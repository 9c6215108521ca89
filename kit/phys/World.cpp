// The world: stepping, the layer filter, contact events, ray casts and phantoms.
//
// Contact events: Bullet calls the contact-added callback for every point it adds
// or refreshes; a point is new when its lifetime is 0 and it carries no token yet.
// New points between bodies with listeners get a PointToken in their persistent
// data, so the destroyed callback (a point dropped, a pair separated, a body
// removed) can queue the removed events. Events are delivered after the step, or at
// once for removals outside a step, in the order they arose.
#include "kit/phys/detail/Internal.h"

#include <BulletCollision/CollisionDispatch/btInternalEdgeUtility.h>
#include <BulletCollision/CollisionShapes/btTriangleShape.h>
#include <BulletDynamics/ConstraintSolver/btTypedConstraint.h>

#include <algorithm>
#include <set>

namespace kit::phys {
using namespace detail;

namespace {

std::set<const World*>& LiveWorlds() {
    static std::set<const World*> worlds;
    return worlds;
}

btScalar GeometricMean(const btCollisionObject* a, const btCollisionObject* b, bool friction) {
    float x = friction ? a->getFriction() : a->getRestitution();
    float y = friction ? b->getFriction() : b->getRestitution();
    return x * y > 0 ? std::sqrt(x * y) : 0.0f;
}

btScalar CombinedFriction(const btCollisionObject* a, const btCollisionObject* b) { return GeometricMean(a, b, true); }
btScalar CombinedRestitution(const btCollisionObject* a, const btCollisionObject* b) { return GeometricMean(a, b, false); }

bool ContactAddedCallback(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int part0, int index0,
                          const btCollisionObjectWrapper* w1, int part1, int index1) {
    // Welding of inner mesh edges: the mesh side is always the second object.
    if (w1->getCollisionShape()->getShapeType() == TRIANGLE_SHAPE_PROXYTYPE) {
        btVector3 normal = cp.m_normalWorldOnB;
        btVector3 onMesh = cp.m_positionWorldOnB;
        btAdjustInternalEdgeContacts(cp, w1, w0, part1, index1);
        if (cp.m_normalWorldOnB != normal && w0->getCollisionShape()->getShapeType() == SPHERE_SHAPE_PROXYTYPE) {
            // A sphere touches where the new normal says: move its point there, or a
            // rolling ball's spin would read as an approach and bounce it off the edge.
            const btVector3& n = cp.m_normalWorldOnB;
            float radius = static_cast<const btSphereShape*>(w0->getCollisionShape())->getRadius();
            btVector3 onSphere = w0->getWorldTransform().getOrigin() - n * radius;
            cp.m_distance1 = (onSphere - onMesh).dot(n);
            cp.m_positionWorldOnA = onSphere;
            cp.m_positionWorldOnB = onSphere - n * cp.m_distance1;
            cp.m_localPointA = w0->getWorldTransform().invXform(cp.m_positionWorldOnA);
            cp.m_localPointB = w1->getWorldTransform().invXform(cp.m_positionWorldOnB);
        }
    }
    BodyData* a = BodyOf(w0->getCollisionObject());
    BodyData* b = BodyOf(w1->getCollisionObject());
    if (a && b && a->world) {
        a->world->GetImpl()->OnPointAdded(cp, w0, part0, index0, w1, part1, index1);
    }
    return true;
}

bool ContactDestroyedCallback(void* data) {
    auto* token = static_cast<PointToken*>(data);
    token->world->GetImpl()->OnPointDestroyed(token);
    return true;
}

void NearCallback(btBroadphasePair& pair, btCollisionDispatcher& dispatcher, const btDispatcherInfo& info) {
    auto* a = static_cast<btCollisionObject*>(pair.m_pProxy0->m_clientObject);
    auto* b = static_cast<btCollisionObject*>(pair.m_pProxy1->m_clientObject);
    if (PhantomOf(a) || PhantomOf(b)) {
        return; // phantoms only track overlaps
    }
    btCollisionDispatcher::defaultNearCallback(pair, dispatcher, info);
}

int ShapeKeyOf(const BodyData* body, int part, int index) {
    if (body->shape->type == ShapeType::Mesh) {
        return part == 0 || part == -1 ? body->shape->ShapeKeyOfTriangle(index) : -1;
    }
    return index >= 0 ? index : -1;
}

struct FilteredRay : btCollisionWorld::ClosestRayResultCallback {
    const LayerFilter* filter;
    FilterWord word;
    const std::function<bool(const Body*)>* skip;
    int shapeKey = -1;
    FilteredRay(const btVector3& from, const btVector3& to, const LayerFilter* f, FilterWord w,
                const std::function<bool(const Body*)>* s)
        : ClosestRayResultCallback(from, to), filter(f), word(w), skip(s) {}
    bool Accepts(const btCollisionObject* object) const {
        const BodyData* body = BodyOf(object);
        if (!body) {
            return false;
        }
        if (filter && !filter->IsCollisionEnabled(word, body->filter)) {
            return false;
        }
        return !(skip && *skip && (*skip)(body));
    }
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        return Accepts(static_cast<const btCollisionObject*>(proxy->m_clientObject));
    }
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& result, bool normalInWorldSpace) override {
        const BodyData* body = BodyOf(result.m_collisionObject);
        int part = result.m_localShapeInfo ? result.m_localShapeInfo->m_shapePart : -1;
        int index = result.m_localShapeInfo ? result.m_localShapeInfo->m_triangleIndex : -1;
        shapeKey = body ? ShapeKeyOf(body, part, index) : -1;
        return ClosestRayResultCallback::addSingleResult(result, normalInWorldSpace);
    }
    RayHit Result() const {
        RayHit hit;
        if (!hasHit()) {
            return hit;
        }
        hit.hit = true;
        hit.fraction = m_closestHitFraction;
        hit.point = FromBt(m_hitPointWorld);
        hit.normal = FromBt(m_hitNormalWorld.normalized());
        hit.body = BodyOf(m_collisionObject);
        hit.shapeKey = shapeKey;
        return hit;
    }
};

void RayAgainst(const btCollisionObject* object, const btVector3& from, const btVector3& to, FilteredRay& ray) {
    btTransform a(btQuaternion::getIdentity(), from), b(btQuaternion::getIdentity(), to);
    btCollisionWorld::rayTestSingle(a, b, const_cast<btCollisionObject*>(object), object->getCollisionShape(),
                                    object->getWorldTransform(), ray);
}

bool ValidRay(const RayQuery& q) {
    if (!Finite(q.from) || !Finite(q.to)) {
        KIT_PHYS_WARN(kReportNonFinite, "CastRay", "ray end is not finite");
        return false;
    }
    return true;
}

} // namespace

namespace detail {

bool IsLiveWorld(const World* world) { return LiveWorlds().count(world) != 0; }

void InstallCallbacks() {
    gContactAddedCallback = ContactAddedCallback;
    gContactDestroyedCallback = ContactDestroyedCallback;
    gCalculateCombinedFrictionCallback = CombinedFriction;
    gCalculateCombinedRestitutionCallback = CombinedRestitution;
}

} // namespace detail

// ---------------------------------------------------------------- layer filter

LayerFilter::LayerFilter() {
    for (uint32_t& row : table) {
        row = 0xffffffffu;
    }
}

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

void LayerFilter::EnableCollisionsBetween(int a, int b) {
    table[a & 31] |= 1u << (b & 31);
    table[b & 31] |= 1u << (a & 31);
}

void LayerFilter::DisableCollisionsBetween(int a, int b) {
    table[a & 31] &= ~(1u << (b & 31));
    table[b & 31] &= ~(1u << (a & 31));
}

bool LayerFilter::IsCollisionEnabled(int a, int b) const { return (table[a & 31] >> (b & 31)) & 1; }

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
        if (!movesA && !movesB && (bodyA->motion == MotionType::Fixed || bodyB->motion == MotionType::Fixed)) {
            return false; // nothing to solve between a fixed body and a non-dynamic one
        }
    }
    FilterWord fa = bodyA ? bodyA->filter : phantomA->filter;
    FilterWord fb = bodyB ? bodyB->filter : phantomB->filter;
    if (!filter.IsCollisionEnabled(fa, fb)) {
        return false;
    }
    if (phantomA && phantomA->listener) {
        return phantomA->listener->AcceptOverlap(bodyB);
    }
    if (phantomB && phantomB->listener) {
        return phantomB->listener->AcceptOverlap(bodyA);
    }
    return true;
}

void World::Impl::Queue(const QueuedEvent& event) { events.push_back(event); }

void World::Impl::Deliver() {
    ++delivering;
    while (!events.empty()) {
        QueuedEvent e = events.front();
        events.pop_front();
        auto& listeners = e.target->listeners;
        if (std::find(listeners.begin(), listeners.end(), e.listener) == listeners.end()) {
            continue;
        }
        if (e.added) {
            e.listener->ContactAdded(e.addedEvent);
        } else {
            e.listener->ContactRemoved(e.removedEvent);
        }
    }
    --delivering;
}

void World::Impl::ForgetBody(BodyData* body) {
    events.erase(std::remove_if(events.begin(), events.end(),
                                [body](const QueuedEvent& e) {
                                    Body* other = e.added ? e.addedEvent.other : e.removedEvent.other;
                                    return e.target == body || other == body;
                                }),
                 events.end());
}

void World::Impl::OnPointAdded(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int part0, int index0,
                               const btCollisionObjectWrapper* w1, int part1, int index1) {
    if (cp.getLifeTime() != 0 || cp.m_userPersistentData) {
        return;
    }
    BodyData* a = BodyOf(w0->getCollisionObject());
    BodyData* b = BodyOf(w1->getCollisionObject());
    bool tellA = !a->listeners.empty();
    bool tellB = !b->listeners.empty();
    if (!tellA && !tellB) {
        return;
    }
    cp.m_userPersistentData = new PointToken{self, a, b, tellA, tellB};
    btVector3 n = cp.m_normalWorldOnB; // from b towards a
    btVector3 point = cp.getPositionWorldOnB();
    btVector3 va = a->body->getVelocityInLocalPoint(cp.getPositionWorldOnA() - a->body->getCenterOfMassPosition());
    btVector3 vb = b->body->getVelocityInLocalPoint(point - b->body->getCenterOfMassPosition());
    float closing = -(va - vb).dot(n);
    QueuedEvent e{};
    e.added = true;
    if (tellA) {
        e.target = a;
        e.addedEvent = ContactAddedEvent{a, b, closing, FromBt(point), FromBt(n), ShapeKeyOf(b, part1, index1)};
        for (ContactListener* l : a->listeners) {
            e.listener = l;
            Queue(e);
        }
    }
    if (tellB) {
        e.target = b;
        e.addedEvent = ContactAddedEvent{b, a, closing, FromBt(point), FromBt(-n), ShapeKeyOf(a, part0, index0)};
        for (ContactListener* l : b->listeners) {
            e.listener = l;
            Queue(e);
        }
    }
}

void World::Impl::OnPointDestroyed(PointToken* token) {
    QueuedEvent e{};
    e.added = false;
    if (token->toldA) {
        e.target = token->a;
        e.removedEvent = ContactRemovedEvent{token->a, token->b};
        for (ContactListener* l : token->a->listeners) {
            e.listener = l;
            Queue(e);
        }
    }
    if (token->toldB) {
        e.target = token->b;
        e.removedEvent = ContactRemovedEvent{token->b, token->a};
        for (ContactListener* l : token->b->listeners) {
            e.listener = l;
            Queue(e);
        }
    }
    delete token;
}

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
    impl->overlapFilter.impl = impl.get();
    impl->configuration = std::make_unique<btDefaultCollisionConfiguration>();
    impl->dispatcher = std::make_unique<btCollisionDispatcher>(impl->configuration.get());
    impl->dispatcher->setNearCallback(NearCallback);
    impl->broadphase = std::make_unique<btDbvtBroadphase>();
    impl->ghostCallback = std::make_unique<btGhostPairCallback>();
    impl->broadphase->getOverlappingPairCache()->setOverlapFilterCallback(&impl->overlapFilter);
    impl->broadphase->getOverlappingPairCache()->setInternalGhostPairCallback(impl->ghostCallback.get());
    impl->solver = std::make_unique<btSequentialImpulseConstraintSolver>();
    impl->world = std::make_unique<btDiscreteDynamicsWorld>(impl->dispatcher.get(), impl->broadphase.get(),
                                                            impl->solver.get(), impl->configuration.get());
    impl->world->setGravity(ToBt(settings.gravity));
    btContactSolverInfo& info = impl->world->getSolverInfo();
    info.m_numIterations = settings.solverIterations;
    info.m_splitImpulse = settings.splitImpulse;
    info.m_erp = settings.erp;
    LiveWorlds().insert(this);
}

World::~World() {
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
    impl->events.clear();
    LiveWorlds().erase(this);
    impl->world.reset();
}

const LayerFilter& World::GetFilter() const { return impl->filter; }

void World::SetFilter(const LayerFilter& filter) { impl->filter = filter; }
Vec3 World::GetGravity() const { return impl->settings.gravity; }

void World::AddBody(Body* body) {
    BodyData* b = body ? Data(body) : nullptr;
    if (!b || b->world) {
        return;
    }
    b->AddReference();
    b->world = this;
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
    impl->world->removeRigidBody(b->body.get());
    impl->bodies.erase(std::find(impl->bodies.begin(), impl->bodies.end(), b));
    b->world = nullptr;
    if (!impl->inSimulation) {
        impl->Deliver();
    }
    b->RemoveReference();
}

int World::GetBodyCount() const { return int(impl->bodies.size()); }

void World::AddAction(Action* action) {
    if (action && std::find(impl->actions.begin(), impl->actions.end(), action) == impl->actions.end()) {
        impl->actions.push_back(action);
    }
}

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
    impl->world->addCollisionObject(p->ghost.get(), btBroadphaseProxy::SensorTrigger,
                                    btBroadphaseProxy::AllFilter);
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
    if (sub <= 0 || impl->inSimulation) {
        return;
    }
    // Keyframed bodies move by their velocities; Bullet takes the velocities back
    // from the move.
    for (BodyData* b : impl->bodies) {
        if (b->motion == MotionType::Keyframed) {
            btTransform moved;
            btTransformUtil::integrateTransform(b->body->getWorldTransform(), ToBt(b->keyframeLinear),
                                                ToBt(b->keyframeAngular), sub, moved);
            b->body->setWorldTransform(moved);
        }
    }
    std::vector<Action*> actions = impl->actions;
    for (Action* action : actions) {
        if (std::find(impl->actions.begin(), impl->actions.end(), action) != impl->actions.end()) {
            action->Apply(*this, sub);
        }
    }
    impl->inSimulation = true;
    impl->world->stepSimulation(sub, 0, sub);
    impl->inSimulation = false;
    float limit = impl->settings.halfExtent;
    for (BodyData* b : impl->bodies) {
        if (b->motion != MotionType::SphereInertia && b->motion != MotionType::BoxInertia) {
            continue;
        }
        btVector3 c = b->body->getCenterOfMassPosition();
        if (std::fabs(c.x()) > limit || std::fabs(c.y()) > limit || std::fabs(c.z()) > limit) {
            if (b->body->isActive()) {
                b->body->setLinearVelocity(btVector3(0, 0, 0));
                b->body->setAngularVelocity(btVector3(0, 0, 0));
                b->body->forceActivationState(ISLAND_SLEEPING);
                if (!b->outOfWorldReported) {
                    b->outOfWorldReported = true;
                    KIT_PHYS_WARN(kReportOutOfWorld, "World::Step", "body left the world box and was stopped");
                }
            }
        }
    }
    impl->Deliver();
}

RayHit World::CastRay(const RayQuery& query) const {
    if (!ValidRay(query)) {
        return RayHit{};
    }
    FilteredRay ray(ToBt(query.from), ToBt(query.to), &impl->filter, query.filter, &query.skip);
    impl->world->rayTest(ToBt(query.from), ToBt(query.to), ray);
    return ray.Result();
}

RayHit CastRay(const Body* body, const Vec3& from, const Vec3& to) {
    RayQuery query{from, to, 0, {}};
    if (!body || !ValidRay(query)) {
        return RayHit{};
    }
    FilteredRay ray(ToBt(from), ToBt(to), nullptr, 0, nullptr);
    RayAgainst(Data(body)->body.get(), ToBt(from), ToBt(to), ray);
    return ray.Result();
}

// ---------------------------------------------------------------- phantoms

Phantom* Phantom::Create(const Aabb& box, FilterWord filter) {
    UseProgramAllocator();
    auto* p = new PhantomData;
    p->filter = filter;
    p->ghost = std::make_unique<btPairCachingGhostObject>();
    p->ghost->setUserPointer(&p->tag);
    p->ghost->setCollisionFlags(p->ghost->getCollisionFlags() | btCollisionObject::CF_NO_CONTACT_RESPONSE);
    p->SetAabb(box);
    return p;
}

void Phantom::AddReference() { ++Data(this)->references; }

void Phantom::RemoveReference() {
    PhantomData* p = Data(this);
    if (--p->references == 0) {
        if (p->world) {
            p->world->RemovePhantom(this);
        }
        p->ghost.reset();
        delete p;
    }
}

void Phantom::SetAabb(const Aabb& box) {
    PhantomData* p = Data(this);
    if (!Finite(box.min) || !Finite(box.max)) {
        KIT_PHYS_WARN(kReportNonFinite, "Phantom::SetAabb", "box is not finite, ignored");
        return;
    }
    btVector3 lo = ToBt(box.min), hi = ToBt(box.max);
    btVector3 half = ((hi - lo) * 0.5f).absolute();
    p->box = box;
    p->shape = std::make_unique<btBoxShape>(half);
    p->shape->setMargin(0);
    p->ghost->setCollisionShape(p->shape.get());
    p->ghost->setWorldTransform(btTransform(btQuaternion::getIdentity(), (lo + hi) * 0.5f));
    if (p->world) {
        World::Impl* w = p->world->GetImpl();
        w->world->updateSingleAabb(p->ghost.get());
        w->broadphase->calculateOverlappingPairs(w->dispatcher.get());
    }
}

Aabb Phantom::GetAabb() const { return Data(this)->box; }
void Phantom::SetListener(PhantomListener* listener) { Data(this)->listener = listener; }

std::vector<Body*> Phantom::GetOverlaps() const {
    std::vector<Body*> bodies;
    const PhantomData* p = Data(this);
    for (int i = 0; i < p->ghost->getNumOverlappingObjects(); ++i) {
        if (BodyData* b = BodyOf(p->ghost->getOverlappingObject(i))) {
            bodies.push_back(b);
        }
    }
    return bodies;
}

RayHit Phantom::CastRay(const RayQuery& query) const {
    const PhantomData* p = Data(this);
    if (!ValidRay(query)) {
        return RayHit{};
    }
    const LayerFilter* filter = p->world ? &p->world->GetFilter() : nullptr;
    FilteredRay ray(ToBt(query.from), ToBt(query.to), filter, query.filter, &query.skip);
    for (int i = 0; i < p->ghost->getNumOverlappingObjects(); ++i) {
        const btCollisionObject* object = p->ghost->getOverlappingObject(i);
        if (ray.Accepts(object)) {
            RayAgainst(object, ToBt(query.from), ToBt(query.to), ray);
        }
    }
    return ray.Result();
}

} // namespace kit::phys
