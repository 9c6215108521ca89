#pragma once
// The simulation world: gravity, a sequential-impulse solver and a dynamic AABB-tree
// broad phase, stepped exactly as asked. World::Step(sub) runs, in order: keyframed
// bodies advance by their velocities, unary actions run in the order added, one
// solver step of sub seconds, then the contact events queued during the step are
// delivered in the order they arose. Handlers may add, remove and delete bodies;
// nothing is delivered to, or names, a body deleted meanwhile.
#include "kit/phys/Types.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace kit::phys {

class Body;
class Constraint;
class Phantom;

// Which layers collide: a 32 x 32 table plus the system-group rule of FilterWord.
// The same test decides overlaps, ray casts, phantoms and shape queries.
class LayerFilter {
public:
    LayerFilter();
    void EnableCollisionsUsingBitfield(uint32_t layersA, uint32_t layersB);
    void EnableCollisionsBetween(int layerA, int layerB);
    void DisableCollisionsBetween(int layerA, int layerB);
    bool IsCollisionEnabled(int layerA, int layerB) const;
    bool IsCollisionEnabled(FilterWord a, FilterWord b) const;

private:
    uint32_t table[kLayerCount];
};

struct ContactAddedEvent {
    Body* body; // the watched body
    Body* other;
    float approachSpeed; // along the normal, positive while closing
    Vec3 point;
    Vec3 normal;       // from the other body towards the watched one
    int otherShapeKey; // mesh key, list child index, or -1
};

struct ContactRemovedEvent {
    Body* body;
    Body* other;
};

class ContactListener {
public:
    virtual ~ContactListener() = default;
    virtual void ContactAdded(const ContactAddedEvent& event) = 0;
    virtual void ContactRemoved(const ContactRemovedEvent& event) = 0;
};

class World;

// Runs once per step, before the solver, with the step time.
class Action {
public:
    virtual ~Action() = default;
    virtual void Apply(World& world, float dt) = 0;
};

struct RayHit {
    bool hit = false;
    float fraction = 1;
    Vec3 point;
    Vec3 normal;
    Body* body = nullptr;
    int shapeKey = -1;
};

struct RayQuery {
    Vec3 from, to;
    FilterWord filter = 0;
    std::function<bool(const Body*)> skip; // true: the body is passed through
};

struct WorldSettings {
    Vec3 gravity{0, -9.8f, 0};
    float halfExtent = 3000; // dynamic bodies whose centre leaves the cube stop
    int solverIterations = 10;
    float erp = 0.2f;
    bool splitImpulse = true;
};

class World {
public:
    explicit World(const WorldSettings& settings = {});
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    const LayerFilter& GetFilter() const;
    void SetFilter(const LayerFilter& filter);
    Vec3 GetGravity() const;

    // The world holds a reference while the body is in it. Adding a body already in
    // a world and removing one that is not in this world do nothing.
    void AddBody(Body* body);
    void RemoveBody(Body* body);
    int GetBodyCount() const;
    // Body `index` (0 to the count - 1, in the order they were added); null outside.
    Body* GetBody(int index) const;

    void AddAction(Action* action); // not owned
    void RemoveAction(Action* action);
    void AddConstraint(Constraint* constraint); // the world holds a reference
    void RemoveConstraint(Constraint* constraint);
    void AddPhantom(Phantom* phantom); // the world holds a reference
    void RemovePhantom(Phantom* phantom);

    void Step(float sub);

    RayHit CastRay(const RayQuery& query) const;

    struct Impl;
    Impl* GetImpl() const { return impl.get(); }

private:
    std::unique_ptr<Impl> impl;
};

// A ray against one body alone, whatever its world.
RayHit CastRay(const Body* body, const Vec3& from, const Vec3& to);

// Phantoms: an axis-aligned box that tracks the bodies overlapping it (by their
// bounding boxes). Its listener may refuse a body; rays test the accepted ones.
class PhantomListener {
public:
    virtual ~PhantomListener() = default;
    virtual bool AcceptOverlap(const Body* body) {
        (void)body;
        return true;
    }
};

class Phantom {
public:
    static Phantom* Create(const Aabb& box, FilterWord filter = 0);
    void AddReference();
    void RemoveReference();
    void SetAabb(const Aabb& box);
    Aabb GetAabb() const;
    void SetListener(PhantomListener* listener); // not owned
    std::vector<Body*> GetOverlaps() const;
    RayHit CastRay(const RayQuery& query) const;

protected:
    Phantom() = default;
    ~Phantom() = default;
};

} // namespace kit::phys
