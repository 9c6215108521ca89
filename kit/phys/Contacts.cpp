// Contact events. Bullet calls the contact-added callback for every point it adds
// or refreshes; a point is new when its lifetime is 0 and it carries no token yet.
// New points between bodies with listeners get a PointToken in their persistent
// data, so the destroyed callback (a point dropped, a pair separated, a body
// removed) can queue the removed events. Events are delivered after the step, or at
// once for removals outside a step, in the order they arose.
#include "kit/phys/detail/Internal.h"
#include "kit/phys/detail/Ray.h"

#include <BulletCollision/CollisionDispatch/btInternalEdgeUtility.h>
#include <BulletCollision/CollisionShapes/btTriangleShape.h>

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

btScalar CombinedFriction(const btCollisionObject* a, const btCollisionObject* b) {
    return GeometricMean(a, b, true);
}
btScalar CombinedRestitution(const btCollisionObject* a, const btCollisionObject* b) {
    return GeometricMean(a, b, false);
}

bool ContactAddedCallback(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int part0, int index0,
                          const btCollisionObjectWrapper* w1, int part1, int index1) {
    // Welding of inner mesh edges: the mesh side is always the second object.
    if (w1->getCollisionShape()->getShapeType() == TRIANGLE_SHAPE_PROXYTYPE) {
        btVector3 normal = cp.m_normalWorldOnB;
        btVector3 onMesh = cp.m_positionWorldOnB;
        btAdjustInternalEdgeContacts(cp, w1, w0, part1, index1);
        if (cp.m_normalWorldOnB != normal &&
            w0->getCollisionShape()->getShapeType() == SPHERE_SHAPE_PROXYTYPE) {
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

} // namespace

namespace detail {

bool IsLiveWorld(const World* world) { return LiveWorlds().count(world) != 0; }
void AddLiveWorld(const World* world) { LiveWorlds().insert(world); }
void RemoveLiveWorld(const World* world) { LiveWorlds().erase(world); }

void InstallCallbacks() {
    gContactAddedCallback = ContactAddedCallback;
    gContactDestroyedCallback = ContactDestroyedCallback;
    gCalculateCombinedFrictionCallback = CombinedFriction;
    gCalculateCombinedRestitutionCallback = CombinedRestitution;
}

} // namespace detail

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
    btVector3 va =
        a->body->getVelocityInLocalPoint(cp.getPositionWorldOnA() - a->body->getCenterOfMassPosition());
    btVector3 vb = b->body->getVelocityInLocalPoint(point - b->body->getCenterOfMassPosition());
    float closing = -(va - vb).dot(n);
    QueuedEvent e{};
    e.added = true;
    if (tellA) {
        e.target = a;
        e.addedEvent =
            ContactAddedEvent{a, b, closing, FromBt(point), FromBt(n), ShapeKeyOf(b, part1, index1)};
        for (ContactListener* l : a->listeners) {
            e.listener = l;
            Queue(e);
        }
    }
    if (tellB) {
        e.target = b;
        e.addedEvent =
            ContactAddedEvent{b, a, closing, FromBt(point), FromBt(-n), ShapeKeyOf(a, part0, index0)};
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

} // namespace kit::phys
