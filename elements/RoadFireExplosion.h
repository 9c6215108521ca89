#pragma once
// A burning patch of road left by a petrol bomb. For "molotovRoadFireLifeSpan" seconds
// it feeds the three shared "Road fire Particles" sources over a square of side
// "humanFireExplosionRadius" + "aiFireExplosionRadius" and sets alight every rider
// near it (BikerManager::IgniteRidersNear), its thrower only once
// "molotovImmunityTime" has passed. While it burns the computer riders' planner sees
// it as a hazard box (AiObstacleManager, kind OBSTACLE_HAZARD) as wide as the square.
// It draws nothing itself.
//
// Every live fire is in one list, newest first; at most "maxMolotovRoadFires" burn at
// once (at least one): a new fire puts the oldest out. The bomb adds the fire to the
// world's render list; the fire removes and deletes itself when it is burnt out.
// ClearAll (level start) and DestroyAll (exit, restart) put every fire out.
#include "core/RenderObject.h"

#include <list>

class RoadFireExplosion : public RenderObject {
public:
    static constexpr int kLive = 0;
    static constexpr int kCleared = -1;
    static constexpr int kSources = 3;
    // The hazard box's length along the lap.
    static constexpr float kObstacleLength = 0.001f;

    // A fire at the place, thrown by rider `owner`; the oldest fire goes out when
    // "maxMolotovRoadFires" already burn.
    RoadFireExplosion(const Vector3& at, const Quaternion& turn, int owner);
    ~RoadFireExplosion() override;
    RoadFireExplosion(const RoadFireExplosion&) = delete;
    RoadFireExplosion& operator=(const RoadFireExplosion&) = delete;

    const char* GetClassName() const override { return "RoadFireExplosion"; }
    void Render() override {}
    void Update(float dt) override;

    // Live at the place with the settings' life and immunity, and its hazard box.
    void Setup(int newKind, const Vector3& at, const Quaternion& turn);
    // Source i's share of the frame, spread over the fire's square.
    void Emit(int index, float dt);
    // The rider is the thrower and its immunity has not run out.
    bool IsOwnerProtected(int riderId) const;

    int GetKind() const { return kind; }
    int GetOwner() const { return owner; }
    int GetObstacleId() const { return obstacleId; }
    float GetLifeTime() const { return lifeTime; }
    float GetOwnerImmunity() const { return ownerImmunity; }

    // Level start: every fire out of the world's render list and deleted.
    static void ClearAll();
    // Exit and restart: the same, one by one from the front.
    static void DestroyAll();
    // One fire out of the world's render list and the list, and deleted.
    static void Remove(RoadFireExplosion* fire);
    static const std::list<RoadFireExplosion*>& GetFires() { return fires; }

private:
    void ReleaseObstacle();

    bool done = false;
    int kind = kCleared;
    float lifeTime = 0.0f;
    float ownerImmunity = 0.0f;
    int obstacleId = 0;
    int owner = -1;
    float emission[kSources] = {};
    static inline std::list<RoadFireExplosion*> fires;
};
