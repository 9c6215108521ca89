// Phantoms: an axis-aligned ghost object whose overlaps the broad phase keeps (the
// world's overlap filter asks the phantom's listener); rays test the overlaps only.
#include "kit/phys/detail/Internal.h"
#include "kit/phys/detail/Ray.h"

#include <LinearMath/btAabbUtil2.h>

namespace kit::phys {
using namespace detail;

// The user pointer leads from the ghost back to this data, and the no-contact flag lets bodies
// pass through while their overlaps are still kept. SetAabb comes last because it fits the shape
// to the ghost made above.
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
        // The world refers to the ghost until the phantom is out of it, so this comes before the
        // ghost is freed.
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
    // Corners swapped on an axis still give a positive half extent. A box from 0 0 0 to 2 4 6 gets
    // half extents 1 2 3 about the centre 1 2 3.
    btVector3 half = ((hi - lo) * 0.5f).absolute();
    p->box = box;
    p->shape = std::make_unique<btBoxShape>(half);
    p->shape->setMargin(0);
    // Any earlier box was freed by the assignment above, so the ghost must get the new one before
    // its shape is read.
    p->ghost->setCollisionShape(p->shape.get());
    p->ghost->setWorldTransform(btTransform(btQuaternion::getIdentity(), (lo + hi) * 0.5f));
    if (p->world) {
        World::Impl* w = p->world->GetImpl();
        // Inside a world the pairs are refreshed at once, so GetOverlaps and CastRay need not wait
        // for a step.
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
        // Objects that BodyOf maps to no body are left out. No reference is added for the caller.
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
        const btBroadphaseProxy* proxy = object->getBroadphaseHandle();
        // Starting at the nearest hit so far lets the box test reject objects further along: after
        // a hit at 0.4, a box entered at 0.6 never reaches RayAgainst.
        btScalar along = ray.m_closestHitFraction;
        btVector3 normal;
        if (ray.Accepts(object) && proxy &&
            btRayAabb(ToBt(query.from), ToBt(query.to), proxy->m_aabbMin, proxy->m_aabbMax, along, normal)) {
            RayAgainst(object, ToBt(query.from), ToBt(query.to), ray);
        }
    }
    return ray.Result();
}

} // namespace kit::phys
