/*
 * Adapts Bullet's closest-hit callback to the kit's bodies. A caller checks the ends with
 * ValidRay, builds a FilteredRay, passes it to the Bullet world or to RayAgainst, and reads
 * Result. The world asks needsCollision about each candidate before testing its shape, while
 * RayAgainst goes straight to the shape, so a caller that wants filtering there must call Accepts
 * itself.
 */
#pragma once
// Ray casts shared by the world and the phantoms: the closest hit among the bodies
// that the layer filter and the skip predicate let through.
#include "kit/phys/detail/Internal.h"

namespace kit::phys::detail {

// For a mesh the key comes from the triangle number, and a part other than 0 or -1 has no key. For
// other shapes the index itself is the key, with -1 for none.
inline int ShapeKeyOf(const BodyData* body, int part, int index) {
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
        // The predicate runs last, so it sees only bodies the layers let through. Both the pointer
        // and the function are tested, because calling an empty std::function throws.
        return !(skip && *skip && (*skip)(body));
    }
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        return Accepts(static_cast<const btCollisionObject*>(proxy->m_clientObject));
    }
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& result, bool normalInWorldSpace) override {
        const BodyData* body = BodyOf(result.m_collisionObject);
        int part = result.m_localShapeInfo ? result.m_localShapeInfo->m_shapePart : -1;
        int index = result.m_localShapeInfo ? result.m_localShapeInfo->m_triangleIndex : -1;
        // Overwritten without comparing distances: Bullet reports only hits nearer than the best
        // so far, so the last key stored belongs to the closest hit.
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

inline void RayAgainst(const btCollisionObject* object, const btVector3& from, const btVector3& to,
                       FilteredRay& ray) {
    // Bullet casts between two transforms; only their origins matter for a ray, hence the identity
    // rotations.
    btTransform a(btQuaternion::getIdentity(), from), b(btQuaternion::getIdentity(), to);
    btCollisionWorld::rayTestSingle(a, b, const_cast<btCollisionObject*>(object), object->getCollisionShape(),
                                    object->getWorldTransform(), ray);
}

inline bool ValidRay(const RayQuery& q) {
    if (!Finite(q.from) || !Finite(q.to)) {
        KIT_PHYS_WARN(kReportNonFinite, "CastRay", "ray end is not finite");
        return false;
    }
    return true;
}

} // namespace kit::phys::detail
