/*
 * Burns a patch of road for a set time and keeps it known to the list of live fires and to the
 * obstacle manager. The constructor sets the fire up, makes room in the list and joins it; Update
 * then emits particles, ignites riders nearby and counts the timers down. Burning out takes two
 * updates: one marks the fire done, the next gives up its obstacle and deletes it.
 */
#include "elements/RoadFireExplosion.h"

#include "core/Debug.h"
#include "core/MathUtil.h"
#include "elements/ThrowEffects.h"
#include "game/GameSettings.h"
#include "physics/Track.h"
#include "physics/TrackPath.h"
#include "riders/BikerManager.h"
#include "riders/ai/AiObstacleManager.h"

#include <algorithm>

namespace {

// The side of the burning square (twice the mean of the two ignition radii).
float FireSpread() {
    const GameSettings* settings = GameSettings::Instance();
    return settings->humanFireExplosionRadius + settings->aiFireExplosionRadius;
}

} // namespace

RoadFireExplosion::RoadFireExplosion(const Vector3& at, const Quaternion& turn, int newOwner) {
    Setup(kLive, at, turn);
    owner = newOwner;
    // A limit lowered since the last fire takes off as many of the oldest as it must.
    const float limit = GameSettings::Instance()->maxMolotovRoadFires;
    // With a limit of 3 and 3 fires burning, 3 >= 3 removes one and the new fire makes 3 again. A
    // limit of 0 empties the list, and the new fire still burns.
    while (!fires.empty() && static_cast<float>(fires.size()) >= limit)
        Remove(fires.back());
    fires.push_front(this);
}

RoadFireExplosion::~RoadFireExplosion() {
    if (kind != kCleared)
        ReleaseObstacle();
    // Finds nothing when Remove or ClearAll has already taken the fire out; it matters for a fire
    // deleted directly.
    fires.remove(this);
}

void RoadFireExplosion::Setup(int newKind, const Vector3& at, const Quaternion& turn) {
    const GameSettings* settings = GameSettings::Instance();
    kind = newKind;
    done = false;
    for (float& owed : emission)
        owed = 1.0f;
    SetPosition(at);
    SetRotation(turn);
    lifeTime = settings->molotovRoadFireLifeSpan;
    ownerImmunity = settings->molotovImmunityTime;
    const TrackPath* path = Track::Instance()->GetTrackPath();
    if (!path) {
        obstacleId = AiObstacleManager::kNoObstacle;
        return;
    }
    const TrackSpacePosition place = path->WorldToTrackSpace(at);
    const float width = path->GetWidth(place.distance);
    // The negated test also catches a width that is not a number, which a plain <= 0 would let
    // through to the division.
    if (!(width > 0.0f)) {
        DebugWarning("RoadFireExplosion - the road is %g m wide at lap %g: the fire is no obstacle\n", width,
                     place.distance);
        obstacleId = AiObstacleManager::kNoObstacle;
        return;
    }
    // The width is a share of the road's: a 5 m square on a 10 m road gives 0.5.
    const float lateralWidth = FireSpread() / width;
    obstacleId = AiObstacleManager::Instance()->AddObstacle(place.lateral, place.distance, lateralWidth,
                                                            kObstacleLength, 0.0f, 0.0f, OBSTACLE_HAZARD);
}

void RoadFireExplosion::ReleaseObstacle() {
    if (obstacleId != AiObstacleManager::kNoObstacle)
        AiObstacleManager::Instance()->RemoveObstacle(obstacleId);
    obstacleId = AiObstacleManager::kNoObstacle;
    // Marks the obstacle as given up, so the destructor does not release it again.
    kind = kCleared;
}

void RoadFireExplosion::Update(float dt) {
    if (done) {
        ReleaseObstacle();
        // Deletes this object, so no member may be touched afterwards.
        Remove(this);
        return;
    }
    if (kind == kCleared)
        return;
    for (int index = 0; index < kSources; ++index)
        Emit(index, dt);
    BikerManager::Instance()->IgniteRidersNear(position, owner, IsOwnerProtected(owner) ? owner : -1);
    // Stops at exactly 0, the value IsOwnerProtected compares with; a remainder of -0.01 would
    // protect the thrower for good.
    ownerImmunity = std::max(ownerImmunity - dt, 0.0f);
    lifeTime -= dt;
    if (lifeTime <= 0.0f)
        done = true;
}

void RoadFireExplosion::Emit(int index, float dt) {
    const float spread = FireSpread();
    throw_effects::EmitShare(throw_effects::kRoadFireParticles, index, emission[index], dt, false,
                             [&](EmittedParticle& particle) {
                                 const float across = Random01();
                                 const float along = Random01();
                                 // A spread of 5 gives offsets from -2.5 to 2.5 along the world's
                                 // x and z; the fire's rotation plays no part.
                                 particle.position = Vector3(position.x + (along - 0.5f) * spread, position.y,
                                                             position.z + (across - 0.5f) * spread);
                             });
}

bool RoadFireExplosion::IsOwnerProtected(int riderId) const {
    return riderId == owner && ownerImmunity != 0.0f;
}

void RoadFireExplosion::Remove(RoadFireExplosion* fire) {
    throw_effects::LeaveRenderList(fire);
    fires.remove(fire);
    delete fire;
}

void RoadFireExplosion::ClearAll() {
    std::list<RoadFireExplosion*> burning;
    // Each destructor removes its fire from fires, so the loop walks a separate list that those
    // removals cannot disturb.
    burning.swap(fires);
    for (RoadFireExplosion* fire : burning) {
        throw_effects::LeaveRenderList(fire);
        delete fire;
    }
}

void RoadFireExplosion::DestroyAll() {
    while (!fires.empty())
        Remove(fires.front());
}
