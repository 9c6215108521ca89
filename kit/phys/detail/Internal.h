#pragma once
// The kit's private side: the Bullet objects behind the public handles.
#include "kit/phys/Body.h"
#include "kit/phys/Constraint.h"
#include "kit/phys/Report.h"
#include "kit/phys/Shape.h"
#include "kit/phys/World.h"

#include <BulletCollision/CollisionDispatch/btGhostObject.h>
#include <BulletCollision/CollisionShapes/btTriangleInfoMap.h>
#include <btBulletCollisionCommon.h>
#include <btBulletDynamicsCommon.h>

#include <cmath>
#include <deque>
#include <map>
#include <memory>
#include <vector>

namespace kit::phys::detail {

inline btVector3 ToBt(const Vec3& v) { return btVector3(v.x, v.y, v.z); }
inline Vec3 FromBt(const btVector3& v) { return Vec3{v.x(), v.y(), v.z()}; }
inline btQuaternion ToBt(const Quat& q) { return btQuaternion(q.x, q.y, q.z, q.w); }
inline Quat FromBt(const btQuaternion& q) { return Quat{q.w(), q.x(), q.y(), q.z()}; }
inline btTransform ToBt(const Pose& p) { return btTransform(ToBt(p.rotation), ToBt(p.position)); }
inline Pose FromBt(const btTransform& t) { return Pose{FromBt(t.getOrigin()), FromBt(t.getRotation())}; }

inline bool Finite(float v) { return std::isfinite(v); }
inline bool Finite(const Vec3& v) { return Finite(v.x) && Finite(v.y) && Finite(v.z); }
inline bool Finite(const Quat& q) { return Finite(q.w) && Finite(q.x) && Finite(q.y) && Finite(q.z); }
inline bool Finite(const Pose& p) { return Finite(p.position) && Finite(p.rotation); }

// A quaternion of (near) zero length cannot be a rotation.
btQuaternion NormalisedRotation(const Quat& q, bool* ok);

#define KIT_PHYS_WARN(id, subject, text) ::kit::phys::ReportWarning(id, subject, text, __FILE__, __LINE__)

// What the collision objects' user pointers point at.
enum class ObjectKind { Body, Phantom };
struct ObjectTag {
    ObjectKind kind;
    void* object;
};

struct ShapeData : Shape {
    ShapeType type;
    int references = 1;
    std::unique_ptr<btCollisionShape> shape;
    MassProperties unitMass;                             // for mass 1
    btMatrix3x3 unitTensor = btMatrix3x3::getIdentity(); // full inertia about the centre, mass 1
    // Lists: the children's references.
    std::vector<ShapeData*> children;
    // Meshes: our own copies of the arrays the tree is built over.
    std::vector<btVector3> meshVertices; // 16-byte stride
    std::vector<int> meshIndices;
    std::vector<int> subPartStarts; // prefix sums of the sub-part triangle counts
    std::unique_ptr<btTriangleIndexVertexArray> meshArray;
    std::unique_ptr<btTriangleInfoMap> triangleInfo;
    uint32_t meshCrc = 0;
    void* codeBuffer = nullptr; // the in-place tree read from a cache, when used
    ~ShapeData();
    int ShapeKeyOfTriangle(int triangle) const;
};
// CreateHullShape without the report: the reason goes to the caller.
Shape* BuildHull(const Vec3* points, int count, const char** reason);

inline ShapeData* Data(Shape* s) { return static_cast<ShapeData*>(s); }
inline const ShapeData* Data(const Shape* s) { return static_cast<const ShapeData*>(s); }

class WorldImplAccess;

struct BodyData : Body {
    ObjectTag tag{ObjectKind::Body, this};
    int references = 1;
    ShapeData* shape = nullptr;
    std::unique_ptr<btCompoundShape> comWrapper; // present while the centre of mass is off the origin
    std::unique_ptr<btRigidBody> body;
    World* world = nullptr;
    World* eventWorld = nullptr; // whose queue may still name this body
    MotionType motion = MotionType::Fixed;
    float mass = 0;
    Vec3 inertia;
    Vec3 centerOfMass;
    FilterWord filter = 0;
    const Body* ignored = nullptr;
    std::map<int, int32_t> properties;
    void* owner = nullptr;
    std::vector<ContactListener*> listeners;
    Vec3 keyframeLinear, keyframeAngular; // velocities of a keyframed body
    bool outOfWorldReported = false;

    btTransform BodyFrame() const; // the body frame from Bullet's centre-of-mass frame
    void SetBodyFrame(const btTransform& frame, bool keepInterpolation);
    void ApplyMotion(); // pushes motion type, mass and inertia to Bullet
    ~BodyData();
};
inline BodyData* Data(Body* b) { return static_cast<BodyData*>(b); }
inline const BodyData* Data(const Body* b) { return static_cast<const BodyData*>(b); }
BodyData* BodyOf(const btCollisionObject* object); // null for phantoms
bool IsLiveWorld(const World* world);
void AddLiveWorld(const World* world);
void RemoveLiveWorld(const World* world);
void InstallCallbacks();

struct PhantomData : Phantom {
    ObjectTag tag{ObjectKind::Phantom, this};
    int references = 1;
    std::unique_ptr<btBoxShape> shape;
    std::unique_ptr<btPairCachingGhostObject> ghost;
    FilterWord filter = 0;
    PhantomListener* listener = nullptr;
    World* world = nullptr;
    Aabb box;
};
inline PhantomData* Data(Phantom* p) { return static_cast<PhantomData*>(p); }
inline const PhantomData* Data(const Phantom* p) { return static_cast<const PhantomData*>(p); }
PhantomData* PhantomOf(const btCollisionObject* object);

struct ConstraintData : Constraint {
    int references = 1;
    BodyData* a = nullptr;
    BodyData* b = nullptr;
    std::unique_ptr<btTypedConstraint> constraint;
    World* world = nullptr;
    ~ConstraintData();
};
inline ConstraintData* Data(Constraint* c) { return static_cast<ConstraintData*>(c); }

// A contact point that has been announced: the token kept in the point's persistent
// data until Bullet destroys the point.
struct PointToken {
    World* world;
    BodyData* a;
    BodyData* b;
    bool toldA = false, toldB = false;
};

struct QueuedEvent {
    bool added;
    BodyData* target;
    ContactListener* listener;
    ContactAddedEvent addedEvent;
    ContactRemovedEvent removedEvent;
};

} // namespace kit::phys::detail

namespace kit::phys {

struct World::Impl {
    World* self = nullptr;
    WorldSettings settings;
    LayerFilter filter;
    struct OverlapFilter : btOverlapFilterCallback {
        Impl* impl;
        bool needBroadphaseCollision(btBroadphaseProxy* a, btBroadphaseProxy* b) const override;
    } overlapFilter;
    std::unique_ptr<btDefaultCollisionConfiguration> configuration;
    std::unique_ptr<btCollisionDispatcher> dispatcher;
    std::unique_ptr<btDbvtBroadphase> broadphase;
    std::unique_ptr<btGhostPairCallback> ghostCallback;
    std::unique_ptr<btSequentialImpulseConstraintSolver> solver;
    std::unique_ptr<btDiscreteDynamicsWorld> world;
    std::vector<detail::BodyData*> bodies;
    std::vector<Action*> actions;
    std::vector<detail::ConstraintData*> constraints;
    std::vector<detail::PhantomData*> phantoms;
    std::deque<detail::QueuedEvent> events;
    bool inSimulation = false;
    int delivering = 0;

    bool Collides(const btCollisionObject* a, const btCollisionObject* b) const;
    void Queue(const detail::QueuedEvent& event);
    void Deliver();
    void ForgetBody(detail::BodyData* body); // drops queued events that name it
    void OnPointAdded(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int part0, int index0,
                      const btCollisionObjectWrapper* w1, int part1, int index1);
    void OnPointDestroyed(detail::PointToken* token);
    void ReAddBody(detail::BodyData* body);
};

} // namespace kit::phys
